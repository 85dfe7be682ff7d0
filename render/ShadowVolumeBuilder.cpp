#include "render/ShadowVolumeBuilder.h"

#include "core/Log.h"

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

namespace {

constexpr std::size_t kEdgeVertexA = 4;
constexpr std::size_t kEdgeVertexB = 8;
constexpr std::size_t kEdgeNormal1 = 12;
constexpr std::size_t kEdgeNormal2 = 24;

void PutFloats(std::uint8_t* at, std::initializer_list<float> values)
{
    for (float value : values) {
        std::memcpy(at, &value, sizeof value);
        at += sizeof value;
    }
}

// One side of a triangle: the triangle and the direction it runs along the edge.
struct EdgeUse {
    int triangle = -1;
    bool forward = false;  // runs from the smaller welded index to the larger
};

}  // namespace

ShadowVolumeData ShadowVolumeBlocks::View() const
{
    ShadowVolumeData data;
    data.vertexBlockBytes = std::uint32_t(vertexBlock.size());
    data.vertexBlock = vertexBlock.empty() ? nullptr : vertexBlock.data();
    data.edgeBlockBytes = std::uint32_t(edgeBlock.size());
    data.edgeBlock = edgeBlock.empty() ? nullptr : edgeBlock.data();
    return data;
}

bool BuildShadowVolumeBlocks(const std::vector<Vector3>& positions, const std::vector<std::uint16_t>& triangles,
                             ShadowVolumeBlocks& out)
{
    out.vertexBlock.clear();
    out.edgeBlock.clear();
    const std::size_t triangleCount = triangles.size() / 3;

    // Weld equal positions; welded[i] is the block index of position i.
    std::map<std::tuple<float, float, float>, std::uint32_t> byPosition;
    std::vector<std::uint32_t> welded(positions.size());
    std::vector<Vector3> unique;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const Vector3& p = positions[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            LogError("ShadowVolumeBuilder: position is not finite; vertex=%zu", i);
            return false;
        }
        auto [it, added] = byPosition.emplace(std::make_tuple(p.x, p.y, p.z), std::uint32_t(unique.size()));
        if (added)
            unique.push_back(p);
        welded[i] = it->second;
    }
    if (unique.size() > ShadowVolume::kMaxVertexPairs) {
        LogError("ShadowVolumeBuilder: more vertices than 16-bit indices hold; vertexCount=%zu", unique.size());
        return false;
    }

    std::vector<Vector3> normals(triangleCount);
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<EdgeUse>> uses;
    for (std::size_t t = 0; t < triangleCount; ++t) {
        std::uint32_t corner[3];
        for (int k = 0; k < 3; ++k) {
            const std::uint16_t index = triangles[3 * t + std::size_t(k)];
            if (index >= positions.size()) {
                LogError("ShadowVolumeBuilder: triangle index out of range; triangle=%zu index=%u vertexCount=%zu", t,
                         index, positions.size());
                return false;
            }
            corner[k] = welded[index];
        }
        const Vector3 cross = Vector3::Cross(unique[corner[1]] - unique[corner[0]], unique[corner[2]] - unique[corner[0]]);
        normals[t] = cross.IsNonZero() ? cross.Normalized() : Vector3();
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t from = corner[k], to = corner[(k + 1) % 3];
            if (from == to)
                continue;  // a collapsed side bounds nothing
            const bool forward = from < to;
            uses[forward ? std::make_pair(from, to) : std::make_pair(to, from)].push_back({int(t), forward});
        }
    }

    std::vector<std::uint8_t> edgeBlock;
    edgeBlock.reserve(uses.size() * ShadowVolume::kEdgeBytes);
    for (const auto& [key, sides] : uses) {
        if (sides.size() != 2 || sides[0].forward == sides[1].forward) {
            LogError("ShadowVolumeBuilder: mesh is not closed; edge=%u-%u triangles=%zu", key.first, key.second,
                     sides.size());
            return false;
        }
        // a -> b as the first triangle runs it.
        const std::uint32_t a = sides[0].forward ? key.first : key.second;
        const std::uint32_t b = sides[0].forward ? key.second : key.first;
        const Vector3& n1 = normals[std::size_t(sides[0].triangle)];
        const Vector3& n2 = normals[std::size_t(sides[1].triangle)];
        std::uint8_t record[ShadowVolume::kEdgeBytes] = {};
        const std::uint16_t a16 = std::uint16_t(a), b16 = std::uint16_t(b);
        std::memcpy(record + kEdgeVertexA, &a16, sizeof a16);
        std::memcpy(record + kEdgeVertexB, &b16, sizeof b16);
        PutFloats(record + kEdgeNormal1, {n1.x, n1.y, n1.z});
        PutFloats(record + kEdgeNormal2, {n2.x, n2.y, n2.z});
        edgeBlock.insert(edgeBlock.end(), record, record + sizeof record);
    }

    const std::size_t n = unique.size();
    out.vertexBlock.assign(n * ShadowVolume::kVertexPairBytes, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3& p = unique[i];
        PutFloats(out.vertexBlock.data() + 16 * i, {p.x, p.y, p.z, 1.0f});
        PutFloats(out.vertexBlock.data() + 16 * (n + i), {p.x, p.y, p.z, 0.0f});
    }
    out.edgeBlock = std::move(edgeBlock);
    return true;
}

bool BuildBoxShadowVolumeBlocks(const Vector3& centre, const Vector3& halfExtents, ShadowVolumeBlocks& out)
{
    std::vector<Vector3> corners;
    for (int i = 0; i < 8; ++i) {
        corners.push_back(centre + Vector3((i & 1) ? halfExtents.x : -halfExtents.x,
                                           (i & 2) ? halfExtents.y : -halfExtents.y,
                                           (i & 4) ? halfExtents.z : -halfExtents.z));
    }
    // Corner i has x from bit 0, y from bit 1, z from bit 2; each face as two counter-clockwise
    // triangles seen from outside.
    const std::vector<std::uint16_t> triangles = {
        1, 3, 7, 1, 7, 5,  // +x
        0, 4, 6, 0, 6, 2,  // -x
        2, 6, 7, 2, 7, 3,  // +y
        0, 1, 5, 0, 5, 4,  // -y
        4, 5, 7, 4, 7, 6,  // +z
        0, 2, 3, 0, 3, 1,  // -z
    };
    return BuildShadowVolumeBlocks(corners, triangles, out);
}
