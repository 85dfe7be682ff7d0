// Shadow-volume blocks from node files, and the closed meshes the asset build turns into them:
// the reader must refuse edges outside the vertex block, and every block the builder makes
// must read back whole.

#include "render/ShadowVolume.h"
#include "render/ShadowVolumeBuilder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void CheckRead(const ShadowVolumeData& data, bool mustRead)
{
    std::uint32_t vertexCount = 0;
    std::vector<ShadowEdge> edges;
    if (!ReadShadowVolumeData(data, &vertexCount, edges)) {
        if (mustRead)
            std::abort();
        return;
    }
    // Twin records are skipped, so at most one edge comes from each record.
    if (vertexCount > ShadowVolume::kMaxVertexPairs || edges.size() > data.edgeBlockBytes / ShadowVolume::kEdgeBytes)
        std::abort();
    for (const ShadowEdge& edge : edges) {
        if (edge.a >= vertexCount || edge.b >= vertexCount)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    // The first word splits the rest into the vertex block and the edge block.
    std::uint32_t split;
    std::memcpy(&split, data, 4);
    const std::uint8_t* rest = data + 4;
    const std::size_t restSize = size - 4;
    const std::size_t vertexBytes = restSize ? split % (restSize + 1) : 0;
    ShadowVolumeData blocks{std::uint32_t(vertexBytes), rest, std::uint32_t(restSize - vertexBytes), rest + vertexBytes};
    CheckRead(blocks, false);

    // The same bytes as a mesh: a position count, positions, then triangle indices.
    const std::size_t positionCount = std::min<std::size_t>(split & 0xFF, restSize / 12);
    std::vector<Vector3> positions(positionCount);
    for (std::size_t i = 0; i < positionCount; ++i) {
        float p[3];
        std::memcpy(p, rest + 12 * i, sizeof p);
        positions[i] = Vector3(p[0], p[1], p[2]);
    }
    const std::size_t indexBytes = restSize - 12 * positionCount;
    std::vector<std::uint16_t> triangles(indexBytes / 2);
    if (!triangles.empty())
        std::memcpy(triangles.data(), rest + 12 * positionCount, 2 * triangles.size());
    ShadowVolumeBlocks built;
    if (BuildShadowVolumeBlocks(positions, triangles, built))
        CheckRead(built.View(), true);
    return 0;
}
