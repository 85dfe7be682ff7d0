// Vertex layouts and mesh descriptions as node files carry them, made from arbitrary bytes:
// a layout must be refused when an attribute reaches past its stride, and tangent generation
// must stay inside the vertex block whatever the layout, indices and coordinates.
//
// Input: stride (u32), 16 slots of {kind (u32), offset (u32)}, primitive mode (u32), vertex
// count (u16), index count (u16), then indices and vertex bytes as far as the input goes.

#include "render/Mesh.h"
#include "render/VertexFormat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

template <class T>
T Take(const std::uint8_t*& data, std::size_t& size)
{
    T value{};
    const std::size_t n = std::min(sizeof(T), size);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MeshGeometryDesc desc;
    desc.format.stride = Take<std::uint32_t>(data, size) % 257;
    for (VertexFormatDesc::Slot& slot : desc.format.slots) {
        slot.kind = Take<std::uint32_t>(data, size) % 6;
        slot.offset = Take<std::uint32_t>(data, size);
        if (slot.offset > 0x10000u && slot.offset < 0xFFFF0000u)
            slot.offset %= 300;  // mostly near the stride, sometimes wrapping round
    }
    desc.primitiveMode = Take<std::uint32_t>(data, size) % 8;
    desc.vertexCount = Take<std::uint16_t>(data, size) % 512;
    desc.indexCount = Take<std::uint16_t>(data, size) % 1024;

    VertexFormat format;
    const bool accepted = format.Init(desc.format);
    if (accepted) {
        for (int slot = 0; slot < kVertexSlotCount; ++slot) {
            const VertexFormat::Attribute& a = format.GetAttribute(slot);
            if (a.enabled && a.offset + VertexFormat::KindSize(desc.format.slots[slot].kind) > format.GetStride())
                __builtin_trap();  // an accepted layout must fit its stride
        }
    }

    std::vector<std::uint16_t> indices(desc.indexCount);
    for (std::uint16_t& index : indices)
        index = Take<std::uint16_t>(data, size);
    // The vertex block is exactly vertexCount * stride bytes, so the sanitizer sees any overrun.
    std::vector<std::uint8_t> vertices(static_cast<std::size_t>(desc.vertexCount) * desc.format.stride);
    const std::size_t copied = std::min(vertices.size(), size);
    if (copied)
        std::memcpy(vertices.data(), data, copied);
    desc.indexData = indices.data();
    desc.vertexData = vertices.empty() ? nullptr : vertices.data();
    GenerateTangents(desc);
    return 0;
}
