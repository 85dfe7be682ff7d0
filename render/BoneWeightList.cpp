#include "render/BoneWeightList.h"

#include "platform/Gl.h"
#include "render/Mesh.h"

#include <cstring>

namespace {

// Where a slot's three floats lie in each vertex, or -1 when the slot does not hold them.
int ThreeFloatOffset(const VertexFormat& format, int slot)
{
    const VertexFormat::Attribute& attribute = format.GetAttribute(slot);
    if (!attribute.enabled || attribute.type != GL_FLOAT || attribute.components < 3)
        return -1;
    return static_cast<int>(attribute.offset);
}

}  // namespace

BoneWeightList::BoneWeightList(const Mesh& mesh)
    : vertexCount(static_cast<int>(mesh.GetVertexCount()))
{
    const VertexFormat& format = mesh.GetFormat();
    const int positionOffset = ThreeFloatOffset(format, kSlotPosition);
    const int normalOffset = ThreeFloatOffset(format, kSlotNormal);
    const std::size_t stride = format.GetStride();
    const std::uint8_t* bytes = mesh.GetVertexData();
    basePositions.resize(std::size_t(vertexCount));
    baseNormals.resize(std::size_t(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        const std::uint8_t* vertex = bytes + std::size_t(i) * stride;
        if (positionOffset >= 0)
            std::memcpy(&basePositions[std::size_t(i)], vertex + positionOffset, 12);
        if (normalOffset >= 0)
            std::memcpy(&baseNormals[std::size_t(i)], vertex + normalOffset, 12);
    }
}

BoneWeightList::BoneWeightList(const void* vertexData, int count, int stride, int positionOffset, int normalOffset)
    : vertexCount(count > 0 && vertexData ? count : 0)
{
    const auto* bytes = static_cast<const std::uint8_t*>(vertexData);
    basePositions.resize(std::size_t(vertexCount));
    baseNormals.resize(std::size_t(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        std::memcpy(&basePositions[std::size_t(i)], bytes + std::size_t(i) * std::size_t(stride) + std::size_t(positionOffset), 12);
        std::memcpy(&baseNormals[std::size_t(i)], bytes + std::size_t(i) * std::size_t(stride) + std::size_t(normalOffset), 12);
    }
}

void BoneWeightList::SetInfluences(int perVertex, const BoneInfluence* data)
{
    influencesPerVertex = perVertex > 0 && data ? perVertex : 0;
    std::size_t count = std::size_t(vertexCount) * std::size_t(influencesPerVertex);
    influences.assign(data, data + (influencesPerVertex ? count : 0));
}
