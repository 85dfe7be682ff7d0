/*
 * Turns a NodeRecord into the byte image of a packed node file and back. Save calls Write, which
 * runs CheckFits over the whole record before an ImageWriter appends the first byte, because the
 * writer's narrowing casts report nothing. Load walks an image with one ImageReader whose end mark
 * is sticky, so the helpers read several fields and test once. The write and read sides must keep
 * the same field order, since the image has no tags to resynchronise on. A read fails in one of
 * two ways, the end mark or a LoadFault text, and Load logs whichever was set.
 */
#include "render/NodeFile.h"

#include "core/Log.h"
#include "core/SafeFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>


namespace {

constexpr std::size_t kMaxU16 = std::numeric_limits<std::uint16_t>::max();
constexpr std::size_t kMaxU8 = std::numeric_limits<std::uint8_t>::max();
// The fixed fields before a mesh's blocks: 4+1+1+2+4+2+2 = 16 bytes, then 24 for the box, which
// leaves 32 bytes or 16 two-byte slots. It must change together with WriteMesh and ReadMesh.
constexpr std::size_t kMeshHeaderBytes = 72;
constexpr std::uint32_t kShadowVertexBytes = ShadowVolume::kVertexPairBytes;
constexpr std::uint32_t kShadowEdgeBytes = ShadowVolume::kEdgeBytes;
constexpr std::size_t kShadowEdgeVertexA = 4;     // u16 offsets inside an edge record
constexpr std::size_t kShadowEdgeVertexB = 8;
// ReadMesh refuses kinds above this before it asks KindSize for their size.
constexpr std::uint32_t kMaxVertexKind = kComponentUByte4;

// Reads the file image front to back. A read that would pass the end takes nothing, yields
// zero and marks the reader, which the caller checks once per item.
class ImageReader {
public:
    ImageReader(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    // Returns a pointer into the image, not a copy, so it lives as long as the image and may be
    // unaligned. A request for zero bytes succeeds while the reader is unmarked.
    const std::uint8_t* Take(std::size_t bytes)
    {
        // Compares with the bytes left instead of adding to offset, so a huge count cannot wrap
        // the sum. This relies on offset never exceeding size. Once pastEnd is set even a read
        // that would fit is refused.
        if (pastEnd || bytes > size - offset) {
            pastEnd = true;
            return nullptr;
        }
        const std::uint8_t* p = data + offset;
        offset += bytes;
        return p;
    }
    template <class T>
    T Value()
    {
        T value{};
        // memcpy because a field can lie at any address; a plain cast would need alignment.
        if (const std::uint8_t* p = Take(sizeof(T)))
            std::memcpy(&value, p, sizeof(T));
        return value;
    }
    std::uint8_t U8() { return Value<std::uint8_t>(); }
    std::uint16_t U16() { return Value<std::uint16_t>(); }
    std::uint32_t U32() { return Value<std::uint32_t>(); }
    float F32() { return Value<float>(); }

    // A length word and that many bytes; the text ends at its first zero byte and keeps at
    // most keep characters.
    std::string String(std::size_t keep)
    {
        // If the length word itself is missing, length is 0 and Take still returns null because
        // the reader is marked.
        const std::uint16_t length = U16();
        const std::uint8_t* text = Take(length);
        if (!text)
            return std::string();
        // Take has already moved past the full stored length, so padding or characters cut by keep
        // do not shift the next field. For example, length 8 holding "abcd" and four zeros gives
        // "abcd" and advances 8 bytes.
        std::size_t n = 0;
        while (n < length && n < keep && text[n] != 0)
            ++n;
        return std::string(reinterpret_cast<const char*>(text), n);
    }
    Matrix4 Matrix()
    {
        Matrix4 m;
        // The 12 stored floats, 48 bytes, are the elements that vary in an affine matrix. Elements
        // 3, 7, 11 and 15 are not in the file and are set to 0, 0, 0, 1 below. ImageWriter::Matrix
        // must list the same indices in the same order.
        static constexpr int kStored[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
        for (int index : kStored)
            m.m[index] = F32();
        m.m[3] = m.m[7] = m.m[11] = 0.0f;
        m.m[15] = 1.0f;
        return m;
    }

    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset = 0;
    bool pastEnd = false;
};

// Appends the file's fields little-endian, as the host holds them.
class ImageWriter {
public:
    // Holds a reference, so code that appends to the same vector directly, as Write does for the
    // physics block, stays in sequence with the writer.
    explicit ImageWriter(std::vector<std::uint8_t>& out) : out(out) {}

    void Bytes(const void* p, std::size_t n)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), bytes, bytes + n);
    }
    template <class T>
    void Value(T value)
    {
        Bytes(&value, sizeof value);
    }
    // The casts of U8 and U16 drop high bits silently: 65536 would be stored as 0. CheckFits has
    // to have accepted the value before.
    void U8(std::size_t v) { Value(static_cast<std::uint8_t>(v)); }
    void U16(std::size_t v) { Value(static_cast<std::uint16_t>(v)); }
    void U32(std::uint32_t v) { Value(v); }
    void F32(float v) { Value(v); }
    void String(const std::string& text)
    {
        // One byte for the closing zero, then rounded up to a multiple of 4. The rounding must
        // stay equal to StoredStringLength, which CheckFits uses to judge whether the length word
        // can hold it.
        const std::size_t length = (text.size() + 1 + 3) & ~std::size_t(3);
        U16(length);
        Bytes(text.data(), text.size());
        out.insert(out.end(), length - text.size(), 0);
    }
    void Matrix(const Matrix4& m)
    {
        for (int index : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14})
            F32(m.m[index]);
    }

    std::vector<std::uint8_t>& out;
};

// The bytes a string takes in its length word.
std::size_t StoredStringLength(const std::string& text)
{
    // "abc" takes 4 bytes, "abcd" takes 8 and an empty text takes 4, since there is always room
    // for a closing zero.
    return (text.size() + 1 + 3) & ~std::size_t(3);
}

// Logs why a record does not fit the file format; always false.
bool DoesNotFit(const char* field, std::size_t value, int bits)
{
    LogError("Cannot save node: %s=%zu does not fit its %d-bit field", field, value, bits);
    return false;
}

bool Fits16(const char* field, std::size_t value)
{
    // The right side runs only when the value is too large, so a fitting value logs nothing.
    return value <= kMaxU16 || DoesNotFit(field, value, 16);
}

bool StringFits(const char* field, const std::string& text)
{
    // Judges the padded length but logs the text's own. 65531 characters pad to 65532 and fit;
    // 65532 pad to 65536 and are refused, with 65532 in the log.
    return StoredStringLength(text) <= kMaxU16 || DoesNotFit(field, text.size(), 16);
}

// Everything Write would cut or could not write: counts, lengths, the stride, missing blocks.
bool CheckFits(const NodeRecord& record)
{
    if (!Fits16("groupCount", record.groups.size()) || !Fits16("locatorCount", record.locators.size()) ||
        !Fits16("lightCount", record.lights.size()))
        return false;
    for (const MeshGroupRecord& group : record.groups) {
        if (!Fits16("materialCount", group.materials.size()) || !Fits16("meshCount", group.meshes.size()) ||
            !Fits16("instanceCount", group.instances.size()) || !Fits16("shapeCount", group.physics.shapes.size()))
            return false;
        for (const MaterialNameRecord& material : group.materials) {
            if (!StringFits("materialName length", material.materialName) ||
                !StringFits("lightmapName length", material.lightmapName))
                return false;
        }
        for (const MeshRecord& mesh : group.meshes) {
            const MeshGeometryDesc& g = mesh.geometry;
            // The stride goes first of the geometry checks and is stored in one byte, so 255 is
            // the largest.
            if (g.format.stride > kMaxU8)
                return DoesNotFit("stride", g.format.stride, 8);
            if (!Fits16("vertexCount", g.vertexCount) || !Fits16("influencesPerVertex", g.influencesPerVertex) ||
                !Fits16("primitiveMode", g.primitiveMode))
                return false;
            for (const VertexFormatDesc::Slot& slot : g.format.slots) {
                // Names the kind in the log if that is too large, otherwise the offset.
                if (slot.kind > kMaxU8 || slot.offset > kMaxU8)
                    return DoesNotFit("vertex slot", slot.kind > kMaxU8 ? slot.kind : slot.offset, 8);
            }
            // Tests the byte products rather than the counts alone, so a null pointer is accepted
            // where nothing would be copied, such as vertices with stride 0. The factors are
            // widened before multiplying.
            if ((g.indexCount > 0 && !g.indexData) || (std::size_t(g.vertexCount) * g.format.stride > 0 && !g.vertexData) ||
                (std::size_t(g.vertexCount) * g.influencesPerVertex > 0 && !g.influenceData)) {
                LogError("Cannot save node: a mesh has counts without data; vertexCount=%u indexCount=%u",
                         g.vertexCount, g.indexCount);
                return false;
            }
        }
        for (const PhysicsShapeDesc& shape : group.physics.shapes) {
            if (shape.type > kMaxU16)
                return DoesNotFit("shape type", shape.type, 16);
            if (shape.flag > kMaxU8)
                return DoesNotFit("shape flag", shape.flag, 8);
        }
        const ShadowVolumeData& shadow = group.shadowData;
        // A null block is fine with size 0, because Write then appends nothing from it.
        if ((shadow.vertexBlockBytes > 0 && !shadow.vertexBlock) || (shadow.edgeBlockBytes > 0 && !shadow.edgeBlock)) {
            LogError("Cannot save node: a shadow block has a size without data");
            return false;
        }
    }
    for (const Locator& locator : record.locators) {
        if (!Fits16("attributeCount", locator.attributes.size()) || !StringFits("locator name length", locator.name))
            return false;
        for (const std::string& attribute : locator.attributes) {
            if (!StringFits("locator attribute length", attribute))
                return false;
        }
    }
    return true;
}

void WriteMesh(ImageWriter& out, const MeshRecord& mesh)
{
    // The order and widths here are what ReadMesh expects; the three blocks follow the header
    // without padding, which is why they can land on odd addresses.
    const MeshGeometryDesc& g = mesh.geometry;
    out.U32(std::uint32_t(mesh.materialIndex));
    out.U8(g.dynamic ? 1 : 0);
    out.U8(g.format.stride);
    out.U16(g.primitiveMode);
    out.U32(g.indexCount);
    out.U16(g.vertexCount);
    out.U16(g.influencesPerVertex);
    for (float v : {g.box.min.x, g.box.min.y, g.box.min.z, g.box.max.x, g.box.max.y, g.box.max.z})
        out.F32(v);
    for (const VertexFormatDesc::Slot& slot : g.format.slots) {
        out.U8(slot.kind);
        out.U8(slot.offset);
    }
    out.Bytes(g.indexData, std::size_t(g.indexCount) * 2);
    out.Bytes(g.vertexData, std::size_t(g.vertexCount) * g.format.stride);
    out.Bytes(g.influenceData, std::size_t(g.vertexCount) * g.influencesPerVertex * kNodeFileInfluenceBytes);
}

// What made Load refuse an item inside the image; null while nothing did.
struct LoadFault {
    // vsnprintf cuts a longer message to 159 characters and always ends it with a zero.
    char text[160] = {};
    // The format is argument 2 because a member function's hidden this counts as 1. Returning
    // false lets a reader write "return fault.Set(...)".
    bool Set(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        return false;
    }
};

// False means either that in.pastEnd is set or that fault has a text. materialCount is the number
// of materials already read for the group, so those must come first.
bool ReadMesh(ImageReader& in, MeshRecord& mesh, std::size_t materialCount, LoadFault& fault)
{
    // Checks the whole header at once; afterwards the field reads below cannot run short. The
    // subtraction is sound because offset stays within size.
    if (in.pastEnd || in.size - in.offset < kMeshHeaderBytes) {
        in.pastEnd = true;
        return false;
    }
    MeshGeometryDesc& g = mesh.geometry;
    // Kept unsigned until it is checked, so a stored negative index such as -1 becomes 4294967295
    // and is refused by the one upper bound.
    const std::uint32_t materialIndex = in.U32();
    g.dynamic = in.U8() != 0;
    g.format.stride = in.U8();
    g.primitiveMode = in.U16();
    g.indexCount = in.U32();
    g.vertexCount = in.U16();
    g.influencesPerVertex = in.U16();
    float box[6];
    for (float& v : box)
        v = in.F32();
    g.box = BoundingBox(Vector3(box[0], box[1], box[2]), Vector3(box[3], box[4], box[5]));
    for (VertexFormatDesc::Slot& slot : g.format.slots) {
        slot.kind = in.U8();
        slot.offset = in.U8();
    }
    // The blocks stay in the image; only memcpy reads them here (they may be unaligned).
    const std::uint8_t* indices = in.Take(std::size_t(g.indexCount) * 2);
    // The counts are widened first: 65535 vertices with 65535 influences of 8 bytes pass 32 bits.
    const std::uint8_t* vertices = in.Take(std::size_t(g.vertexCount) * g.format.stride);
    const std::uint8_t* influences =
        in.Take(std::size_t(g.vertexCount) * g.influencesPerVertex * kNodeFileInfluenceBytes);
    // One test covers all three blocks, as a failed Take makes the later ones fail too. The
    // pointers may be null until this point.
    if (in.pastEnd)
        return false;
    g.indexData = reinterpret_cast<const std::uint16_t*>(indices);
    g.vertexData = const_cast<std::uint8_t*>(vertices);
    g.influenceData = reinterpret_cast<const BoneInfluence*>(influences);

    if (materialIndex >= materialCount)
        return fault.Set("material index out of range; index=%u materialCount=%zu", materialIndex, materialCount);
    mesh.materialIndex = std::int32_t(materialIndex);  // below the 16-bit material count
    for (int slot = 0; slot < kVertexSlotCount; ++slot) {
        const VertexFormatDesc::Slot& s = g.format.slots[slot];
        if (s.kind > kMaxVertexKind)
            return fault.Set("unknown vertex kind; slot=%d kind=%u", slot, s.kind);
        // An attribute may end exactly at the stride. With stride 24, a 12-byte kind at offset 12
        // ends at 24 and passes, while at offset 16 it ends at 28 and is refused. Unused slots may
        // hold any offset.
        if (s.kind != kComponentNone && s.offset + VertexFormat::KindSize(s.kind) > g.format.stride)
            return fault.Set("vertex attribute beyond the stride; slot=%d offset=%u stride=%u", slot, s.offset,
                             g.format.stride);
    }
    // Each index is checked, so with no vertices a single index is enough to refuse the mesh.
    for (std::uint32_t i = 0; i < g.indexCount; ++i) {
        std::uint16_t index;
        std::memcpy(&index, indices + 2 * std::size_t(i), sizeof index);
        if (index >= g.vertexCount)
            return fault.Set("vertex index out of range; index=%u vertexCount=%u", index, g.vertexCount);
    }
    return true;
}

bool ReadShadowData(ImageReader& in, ShadowVolumeData& shadow, LoadFault& fault)
{
    // Both sizes come before both blocks, so the second size must be read before the first Take.
    shadow.vertexBlockBytes = in.U32();
    shadow.edgeBlockBytes = in.U32();
    shadow.vertexBlock = in.Take(shadow.vertexBlockBytes);
    shadow.edgeBlock = in.Take(shadow.edgeBlockBytes);
    if (in.pastEnd)
        return false;
    // Whole records only: the division drops leftover bytes at a block's end, and they take no
    // part in the check. Edge vertices are counted in records of kShadowVertexBytes.
    const std::uint32_t vertexCount = shadow.vertexBlockBytes / kShadowVertexBytes;
    const std::uint32_t edgeCount = shadow.edgeBlockBytes / kShadowEdgeBytes;
    for (std::uint32_t e = 0; e < edgeCount; ++e) {
        const std::uint8_t* edge = shadow.edgeBlock + std::size_t(e) * kShadowEdgeBytes;
        std::uint16_t a, b;
        std::memcpy(&a, edge + kShadowEdgeVertexA, sizeof a);
        std::memcpy(&b, edge + kShadowEdgeVertexB, sizeof b);
        if (a >= vertexCount || b >= vertexCount)
            return fault.Set("shadow edge vertex out of range; edge=%u a=%u b=%u vertexCount=%u", e, a, b, vertexCount);
    }
    return true;
}

bool ReadGroup(ImageReader& in, MeshGroupRecord& group, LoadFault& fault)
{
    // The fourth word, written as 0, is read just to step over it.
    const std::uint16_t materialCount = in.U16();
    const std::uint16_t meshCount = in.U16();
    const std::uint16_t instanceCount = in.U16();
    in.U16();
    // Stopping at the end mark keeps a short image with a large count from adding up to 65535
    // empty entries.
    for (std::uint16_t i = 0; i < materialCount && !in.pastEnd; ++i) {
        MaterialNameRecord material;
        material.materialName = in.String(MaterialNameRecord::kNameSize - 1);
        material.lightmapName = in.String(MaterialNameRecord::kNameSize - 1);
        group.materials.push_back(std::move(material));
    }
    for (std::uint16_t i = 0; i < meshCount && !in.pastEnd; ++i) {
        MeshRecord mesh;
        if (!ReadMesh(in, mesh, group.materials.size(), fault))
            return false;
        group.meshes.push_back(mesh);
    }
    for (std::uint16_t i = 0; i < instanceCount && !in.pastEnd; ++i)
        group.instances.push_back(in.Matrix());
    // Must come before the physics block, which gets the raw data, size and offset and so does not
    // see the mark.
    if (in.pastEnd)
        return false;
    // ReadShadowData goes on from in.offset, so this call has to leave it just past the physics
    // block. A refusal here is turned into the end mark and logged by Load as an early end.
    if (!ReadPhysicsBlock(in.data, in.size, in.offset, group.physics)) {
        in.pastEnd = true;
        return false;
    }
    return ReadShadowData(in, group.shadowData, fault);
}

}  // namespace

void NodeRecord::Clear()
{
    groups.clear();
    locators.clear();
    lights.clear();
}

bool NodeRecord::Write(std::vector<std::uint8_t>& bytes) const
{
    // Emptied before the check, so a refused record gives no bytes, not those of an earlier call.
    bytes.clear();
    if (!CheckFits(*this))
        return false;
    ImageWriter out(bytes);
    // Three counts and a zero word: an empty record gives an 8-byte image, which Load accepts.
    out.U16(groups.size());
    out.U16(locators.size());
    out.U16(lights.size());
    out.U16(0);
    for (const MeshGroupRecord& group : groups) {
        out.U16(group.materials.size());
        out.U16(group.meshes.size());
        out.U16(group.instances.size());
        out.U16(0);
        for (const MaterialNameRecord& material : group.materials) {
            out.String(material.materialName);
            out.String(material.lightmapName);
        }
        for (const MeshRecord& mesh : group.meshes)
            WriteMesh(out, mesh);
        for (const Matrix4& instance : group.instances)
            out.Matrix(instance);
        // Appends to the vector that out refers to, hence lands between the instances and the
        // shadow sizes.
        WritePhysicsBlock(bytes, group.physics);  // the shape count was checked above
        out.U32(group.shadowData.vertexBlockBytes);
        out.U32(group.shadowData.edgeBlockBytes);
        out.Bytes(group.shadowData.vertexBlock, group.shadowData.vertexBlockBytes);
        out.Bytes(group.shadowData.edgeBlock, group.shadowData.edgeBlockBytes);
    }
    for (const Locator& locator : locators) {
        // The attribute count leads, but the attributes themselves come after the name and both
        // matrices, as Load reads them.
        out.U16(locator.attributes.size());
        out.U16(0);
        out.String(locator.name);
        out.Matrix(locator.transform);
        out.Matrix(locator.inverse);
        for (const std::string& attribute : locator.attributes)
            out.String(attribute);
    }
    for (const LightRecord& light : lights) {
        for (float v : {light.direction.x, light.direction.y, light.direction.z})
            out.F32(v);
        for (int i = 0; i < 3; ++i)
            out.F32(light.ambient[i]);
        // The diffuse colour goes out twice, making 12 floats per light with direction and
        // ambient. Load uses the first copy. The fourth components are not stored.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < 3; ++i)
                out.F32(light.diffuse[i]);
        }
    }
    return true;
}

bool NodeRecord::Save(const char* path) const
{
    std::vector<std::uint8_t> bytes;
    // The image is complete in memory before the file is opened, so a record that does not fit
    // touches no file.
    if (!Write(bytes))
        return false;
    SafeFileWriter out(path);
    if (!out.IsOpen()) {
        LogError("Cannot open file for writing: %s", out.TempName());
        return false;
    }
    // Commit runs only after the whole image was written.
    if (!out.Write(bytes.data(), bytes.size()) || !out.Commit()) {
        LogError("Error reading node");
        return false;
    }
    return true;
}

bool NodeRecord::Load(const void* data, std::size_t size)
{
    Clear();
    // Null data counts as an empty image: the first U16 then sets the end mark.
    ImageReader in(static_cast<const std::uint8_t*>(data), data ? size : 0);
    LoadFault fault;
    const std::uint16_t groupCount = in.U16();
    const std::uint16_t locatorCount = in.U16();
    const std::uint16_t lightCount = in.U16();
    in.U16();

    // From here ok carries the first failure through the three loops, and each later loop is
    // skipped once it is false.
    bool ok = !in.pastEnd;
    for (std::uint16_t i = 0; ok && i < groupCount; ++i) {
        // Built apart and moved in only when whole, so a fault halfway drops this group and keeps
        // the earlier ones.
        MeshGroupRecord group;
        ok = ReadGroup(in, group, fault);
        if (ok)
            groups.push_back(std::move(group));
    }
    for (std::uint16_t i = 0; ok && i < locatorCount; ++i) {
        Locator locator;
        const std::uint16_t attributeCount = in.U16();
        in.U16();
        locator.name = in.String(Locator::kNameSize - 1);
        locator.transform = in.Matrix();
        locator.inverse = in.Matrix();
        for (std::uint16_t a = 0; a < attributeCount && !in.pastEnd; ++a)
            locator.attributes.push_back(in.String(Locator::kNameSize - 1));
        // Tested once per locator; the strings and matrices read after the end are empty or zero
        // and are dropped with it.
        ok = !in.pastEnd;
        if (ok)
            locators.push_back(std::move(locator));
    }
    for (std::uint16_t i = 0; ok && i < lightCount; ++i) {
        LightRecord light;
        // values[0..2] are the direction, 3..5 ambient and 6..8 diffuse. 9..11 are read to reach
        // the next light but not used.
        float values[12];
        for (float& v : values)
            v = in.F32();
        light.direction = Vector3(values[0], values[1], values[2]);
        for (int c = 0; c < 3; ++c) {
            light.ambient[c] = values[3 + c];
            light.diffuse[c] = values[6 + c];
        }
        light.ambient[3] = light.diffuse[3] = 1.0f;
        ok = !in.pastEnd;
        if (ok)
            lights.push_back(light);
    }
    // Tested before ok, because a reader that ran out of image leaves fault.text empty. Bytes left
    // over after the last light are not an error.
    if (in.pastEnd) {
        LogError("Error reading node (read past end of file)");
        return false;
    }
    if (!ok) {
        LogError("Error reading node (%s)", fault.text);
        return false;
    }
    return true;
}
