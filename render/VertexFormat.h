#pragma once
// VertexFormat: the layout of an interleaved vertex in 16 attribute slots, and the GL vertex
// arrays that feed it to the draw.
//
// A vertex format travels in two forms: the compact VertexFormatDesc that node files carry and
// meshes are built from (a component kind and a byte offset per slot), and the expanded
// VertexFormat that the draw path binds (count, GL type and normalisation per slot). Slots:
//     0 position, 1 and 2 free, 3 normal, 4 tangent, 5 binormal, 6 colour,
//     7 secondary colour, 8 to 15 texture-coordinate sets 0 to 7.
//
//     VertexFormat format;
//     if (!format.Init(desc)) ...;                  // refused after one log line
//     glBindBuffer(GL_ARRAY_BUFFER, mesh buffer);   // the offsets are relative to it
//     format.BindArrays(device.GetStageTexCoordSets());
//
// BindArrays keeps one process-wide table of which arrays are enabled, so that consecutive
// draws switch arrays on and off only where their formats differ. The table describes the
// current GL context: after making a new context current, call ResetArrays. Main thread only.

#include <cstdint>

// Attribute slots of a vertex.
enum VertexSlot {
    kSlotPosition = 0,
    kSlotFree1 = 1,
    kSlotFree2 = 2,
    kSlotNormal = 3,
    kSlotTangent = 4,
    kSlotBinormal = 5,
    kSlotColor = 6,
    kSlotSecondaryColor = 7,
    kSlotTexCoord0 = 8,  // texture-coordinate set s is slot 8 + s
};
constexpr int kVertexSlotCount = 16;
constexpr int kTexCoordSetCount = 8;

// Component kinds of VertexFormatDesc.
enum VertexComponentKind : std::uint32_t {
    kComponentNone = 0,    // the slot is absent
    kComponentFloat2 = 1,
    kComponentFloat3 = 2,
    kComponentFloat4 = 3,
    kComponentUByte4 = 4,  // four bytes, normalised to 0..1
};

// The layout as node files and mesh descriptions give it.
struct VertexFormatDesc {
    struct Slot {
        std::uint32_t kind = kComponentNone;  // VertexComponentKind
        std::uint32_t offset = 0;             // bytes from the vertex's start
    };

    std::uint32_t stride = 0;  // bytes per vertex
    Slot slots[kVertexSlotCount];
};

class VertexFormat {
public:
    struct Attribute {
        bool enabled = false;
        std::uint32_t components = 0;
        std::uint32_t type = 0;       // GL_FLOAT or GL_UNSIGNED_BYTE
        bool normalized = false;
        std::uint32_t offset = 0;     // bytes from the vertex's start
    };

    // Expands desc. A kind outside 0..4, or an attribute that does not end within the stride,
    // is refused with one log line: the format is then empty (stride 0, no slot) and false is
    // returned.
    bool Init(const VertexFormatDesc& desc);

    std::uint32_t GetStride() const { return stride; }
    // The compact form of this layout, from which Init makes it again (meshes made from others).
    VertexFormatDesc Describe() const;
    // stride * vertexIndex + offset of the slot.
    std::uint32_t GetAttribOffset(int slot, std::uint32_t vertexIndex) const;
    const Attribute& GetAttribute(int slot) const { return attributes[slot]; }
    // Bytes one attribute of this kind takes (0 for an absent or unknown kind).
    static std::uint32_t KindSize(std::uint32_t kind);

    // Sets the GL arrays of this format for the bound GL_ARRAY_BUFFER: texture unit u reads
    // coordinate set textureSetPerUnit[u] (-1 = none), for every unit the device has.
    void BindArrays(const std::int32_t textureSetPerUnit[]) const;
    // Switches every array off in the current context and clears the table.
    static void ResetArrays();
    // Switches off the arrays the table holds enabled (and only those), for drawing that feeds
    // its own arrays and switches them off again afterwards.
    static void DisableArrays();

private:
    std::uint32_t stride = 0;
    Attribute attributes[kVertexSlotCount];
};
