#include "render/BoneWeightList.h"

#include <cstring>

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
