/*
 * Builds the vertex and edge blocks that ShadowVolume reads, by two routes with the same record
 * layout but different rules. BuildShadowVolumeBlocks welds equal positions, pairs triangle sides
 * by welded index and refuses a mesh that is not closed, giving one record per edge.
 * BuildShadowEdgeRecords keeps the given numbering, pairs sides by position through a hash map and
 * accepts unpaired ones as open, giving one record per triangle corner. Both empty the output
 * first and fill it only after the last check that can fail. The box builder feeds its corners to
 * the first route.
 */
#include "render/ShadowVolumeBuilder.h"

#include "core/Log.h"

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace {

// Byte offsets that must match the ones ReadShadowVolumeData uses; the state byte sits at 0 and
// the second normal ends at byte 36.
constexpr std::size_t kBuiltEdgeVertexA = 4;
constexpr std::size_t kBuiltEdgeVertexB = 8;
constexpr std::size_t kBuiltEdgeNormal1 = 12;
constexpr std::size_t kBuiltEdgeNormal2 = 24;

// The length of the list decides how much is written: three values fill the 12 bytes of a normal,
// four the 16 bytes of a position.
void PutEdgeFloats(std::uint8_t* at, std::initializer_list<float> values)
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

// The result points into the two vectors, so rebuilding or resizing them invalidates it. An empty
// block is given as null, which the reader takes as zero records.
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
        // Has to come before the map insert: a NaN compares false with everything, which breaks
        // the ordering std::map depends on.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            LogError("ShadowVolumeBuilder: position is not finite; vertex=%zu", i);
            return false;
        }
        // emplace keeps an existing entry, so a repeated position gets the number of its first
        // appearance: A, B, A gives welded 0, 1, 0 and two unique positions. Since +0 and -0
        // compare equal, they weld too.
        auto [it, added] = byPosition.emplace(std::make_tuple(p.x, p.y, p.z), std::uint32_t(unique.size()));
        if (added)
            unique.push_back(p);
        welded[i] = it->second;
    }
    // Checked after welding, so a mesh with corners split per face is measured by its distinct
    // positions.
    if (unique.size() > ShadowVolume::kMaxVertexPairs) {
        LogError("ShadowVolumeBuilder: more vertices than 16-bit indices hold; vertexCount=%zu", unique.size());
        return false;
    }

    std::vector<Vector3> normals(triangleCount);
    // Keyed by (smaller, larger) index so that both directions of an edge meet in one entry: 5 to
    // 2 and 2 to 5 both go under (2, 5), told apart by the forward flag. The ordered map also
    // makes the record order depend only on the welded indices.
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
        // A triangle without area keeps a zero normal. Its dot product with any light is zero,
        // which the silhouette test treats as facing away.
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
        // On a closed, consistently wound surface each edge has two sides running opposite ways.
        // Equal directions mean that one neighbour is wound the other way round, so its normal
        // would point to the wrong side.
        if (sides.size() != 2 || sides[0].forward == sides[1].forward) {
            LogError("ShadowVolumeBuilder: mesh is not closed; edge=%u-%u triangles=%zu", key.first, key.second,
                     sides.size());
            return false;
        }
        // a -> b as the first triangle runs it.
        const std::uint32_t a = sides[0].forward ? key.first : key.second;
        // The quad winding in BuildSides depends on this order. In the box below, triangle 1, 3, 7
        // runs its last side from 7 to 1, against the key (1, 7), so a = 7 and b = 1.
        const std::uint32_t b = sides[0].forward ? key.second : key.first;
        const Vector3& n1 = normals[std::size_t(sides[0].triangle)];
        const Vector3& n2 = normals[std::size_t(sides[1].triangle)];
        std::uint8_t record[ShadowVolume::kEdgeBytes] = {};
        record[0] = kShadowEdgeShared;
        // The fields are four bytes wide, but only two are copied; the zeroed record supplies the
        // upper half, which on a little-endian machine reads back as the same 32-bit index.
        const std::uint16_t a16 = std::uint16_t(a), b16 = std::uint16_t(b);
        std::memcpy(record + kBuiltEdgeVertexA, &a16, sizeof a16);
        std::memcpy(record + kBuiltEdgeVertexB, &b16, sizeof b16);
        PutEdgeFloats(record + kBuiltEdgeNormal1, {n1.x, n1.y, n1.z});
        PutEdgeFloats(record + kBuiltEdgeNormal2, {n2.x, n2.y, n2.z});
        edgeBlock.insert(edgeBlock.end(), record, record + sizeof record);
    }

    const std::size_t n = unique.size();
    out.vertexBlock.assign(n * ShadowVolume::kVertexPairBytes, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3& p = unique[i];
        PutEdgeFloats(out.vertexBlock.data() + 16 * i, {p.x, p.y, p.z, 1.0f});
        // Partners follow all the vertices rather than alternating with them, which is what makes
        // index i + n work. With n = 8, position 3 starts at byte 48 and its partner at byte 176.
        PutEdgeFloats(out.vertexBlock.data() + 16 * (n + i), {p.x, p.y, p.z, 0.0f});
    }
    out.edgeBlock = std::move(edgeBlock);
    return true;
}

namespace {

// A directed edge between two positions, compared exactly, as the hash key of the twin search.
struct PositionEdge {
    float a[3];
    float b[3];
    // Comparing bytes works because six floats leave no padding, and it agrees with the hash,
    // which reads the same bytes. It would tell +0 from -0, so keys have to come from MakeEdge.
    bool operator==(const PositionEdge& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

struct PositionEdgeHash {
    std::size_t operator()(const PositionEdge& e) const
    {
        std::uint32_t words[6];
        std::memcpy(words, &e, sizeof words);
        std::size_t h = 1469598103934665603ull;
        for (std::uint32_t w : words)
            h = (h ^ w) * 1099511628211ull;
        return h;
    }
};

PositionEdge MakeEdge(const Vector3& a, const Vector3& b)
{
    // +0 and -0 are the same place: compare them as equal.
    auto clean = [](float v) { return v == 0.0f ? 0.0f : v; };
    return PositionEdge{{clean(a.x), clean(a.y), clean(a.z)}, {clean(b.x), clean(b.y), clean(b.z)}};
}

// Leaves bytes 1 to 3 alone, so the caller has to pass a record that is already zeroed.
void PutEdgeRecord(std::uint8_t* record, std::uint8_t state, std::uint32_t a, std::uint32_t b, const Vector3& n1,
                   const Vector3& n2)
{
    record[0] = state;
    std::memcpy(record + kBuiltEdgeVertexA, &a, sizeof a);
    std::memcpy(record + kBuiltEdgeVertexB, &b, sizeof b);
    PutEdgeFloats(record + kBuiltEdgeNormal1, {n1.x, n1.y, n1.z});
    PutEdgeFloats(record + kBuiltEdgeNormal2, {n2.x, n2.y, n2.z});
}

}  // namespace

bool BuildShadowEdgeRecords(const std::vector<Vector3>& positions, const std::vector<std::uint32_t>& indices,
                            const char* source, ShadowVolumeBlocks& out)
{
    out.vertexBlock.clear();
    out.edgeBlock.clear();
    const std::size_t vertexCount = positions.size();
    if (vertexCount > ShadowVolume::kMaxVertexPairs) {
        LogError("Shadow volume has more vertices than 16-bit indices hold; vertices=%zu src=%s", vertexCount, source);
        return false;
    }
    const std::size_t triangleCount = indices.size() / 3;
    // All indices are checked up front, because the corner lambda and the loops below read
    // positions without a test of their own.
    for (std::uint32_t index : indices) {
        if (index >= vertexCount) {
            LogError("Shadow volume index out of range; index=%u vertices=%zu src=%s", index, vertexCount, source);
            return false;
        }
    }
    auto corner = [&](std::size_t t, int k) -> const Vector3& { return positions[indices[3 * t + std::size_t(k)]]; };

    std::vector<Vector3> normals(triangleCount);
    for (std::size_t t = 0; t < triangleCount; ++t) {
        const Vector3& v0 = corner(t, 0);
        const Vector3& v1 = corner(t, 1);
        const Vector3& v2 = corner(t, 2);
        const Vector3 cross = Vector3::Cross(v1 - v0, v2 - v0);
        if (cross.IsNonZero()) {
            normals[t] = cross.Normalized();
        } else {
            LogError("Can't get normal of the face while building shadow volume; v0=(%f,%f,%f) v1=(%f,%f,%f) "
                     "v2=(%f,%f,%f) src=%s",
                     v0.x, v0.y, v0.z, v1.x, v1.y, v1.z, v2.x, v2.y, v2.z, source);
        }
    }

    // Every corner's edge by its two positions, in triangle order, for the twin search.
    std::unordered_map<PositionEdge, std::vector<std::uint32_t>, PositionEdgeHash> edgesByPosition;
    edgesByPosition.reserve(indices.size());
    for (std::size_t t = 0; t < triangleCount; ++t) {
        // Each side is filed under its corner number 3t + k. Numbers are added in rising order, so
        // the first match in a list is also the earliest triangle.
        for (int k = 0; k < 3; ++k)
            edgesByPosition[MakeEdge(corner(t, k), corner(t, (k + 1) % 3))].push_back(std::uint32_t(3 * t + k));
    }

    // Zero means undecided; it also shows the twin search which sides are still free to be paired.
    std::vector<std::uint8_t> state(indices.size(), 0);
    // Record r belongs to corner r, so a twin can be written ahead of its turn: corner 1 of
    // triangle 2 is record 7, at byte 252. The zero fill covers bytes that PutEdgeRecord does not
    // write.
    out.edgeBlock.assign(indices.size() * ShadowVolume::kEdgeBytes, 0);
    for (std::size_t t = 0; t < triangleCount; ++t) {
        for (int k = 0; k < 3; ++k) {
            const std::size_t record = 3 * t + std::size_t(k);
            if (state[record] == kShadowEdgeTwin)
                continue;
            const std::uint32_t a = indices[record];
            const std::uint32_t b = indices[3 * t + std::size_t((k + 1) % 3)];
            // The first later triangle running the same positions the other way, not yet taken.
            std::size_t twin = SIZE_MAX;
            // Looks up the reversed positions, not indices, so faces with their own copies of a
            // corner still pair. For triangles 0, 1, 2 and 2, 1, 3 with distinct positions, record
            // 1 (1 to 2) finds record 3 (2 to 1); the other four sides stay open.
            const auto found = edgesByPosition.find(MakeEdge(positions[b], positions[a]));
            if (found != edgesByPosition.end()) {
                for (std::uint32_t candidate : found->second) {
                    // Requiring a later triangle keeps a face from pairing with itself, and the
                    // state test keeps a side from being used twice. A third face on the same edge
                    // therefore pairs with another free side or becomes open.
                    if (candidate / 3 > t && state[candidate] == 0) {
                        twin = candidate;
                        break;
                    }
                }
            }
            const Vector3& normal = normals[t];
            if (twin == SIZE_MAX) {
                state[record] = kShadowEdgeOpen;
                // With opposite normals the two dot products have opposite signs whenever the
                // light is not parallel to the face, so exactly one of them is positive and the
                // edge yields a quad.
                PutEdgeRecord(&out.edgeBlock[record * ShadowVolume::kEdgeBytes], kShadowEdgeOpen, a, b, normal,
                              -normal);
                continue;
            }
            const Vector3& twinNormal = normals[twin / 3];
            if (!twinNormal.IsNonZero()) {
                const Vector3& v0 = corner(t, 0);
                const Vector3& v1 = corner(t, 1);
                const Vector3& v2 = corner(t, 2);
                LogError("Can't find store edge while building shadow volume; v0=(%f,%f,%f) v1=(%f,%f,%f) "
                         "v2=(%f,%f,%f) src=%s",
                         v0.x, v0.y, v0.z, v1.x, v1.y, v1.z, v2.x, v2.y, v2.z, source);
                // The record keeps its zero bytes, and zero normals produce neither quad nor line.
                // The candidate is not marked, so it is handled in its own turn.
                continue;
            }
            state[record] = kShadowEdgeShared;
            state[twin] = kShadowEdgeTwin;
            PutEdgeRecord(&out.edgeBlock[record * ShadowVolume::kEdgeBytes], kShadowEdgeShared, a, b, normal, twinNormal);
            // The twin's record mirrors the shared one, with vertices and normals swapped. Its
            // state lets the outer loop pass over it later.
            PutEdgeRecord(&out.edgeBlock[twin * ShadowVolume::kEdgeBytes], kShadowEdgeTwin, b, a, twinNormal, normal);
        }
    }

    // One pair per given position, duplicates included, so the indices stored in the records need
    // no renumbering.
    out.vertexBlock.assign(vertexCount * ShadowVolume::kVertexPairBytes, 0);
    for (std::size_t i = 0; i < vertexCount; ++i) {
        const Vector3& p = positions[i];
        PutEdgeFloats(out.vertexBlock.data() + 16 * i, {p.x, p.y, p.z, 1.0f});
        PutEdgeFloats(out.vertexBlock.data() + 16 * (vertexCount + i), {p.x, p.y, p.z, 0.0f});
    }
    return true;
}

// Expects positive half extents: a single negative one mirrors the corners, and the fixed triangle
// list then faces inwards.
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
    // The 18 edges are the box's 12 plus one diagonal per face. Both triangles at a diagonal have
    // the same normal, so it does not show up in the silhouette.
    return BuildShadowVolumeBlocks(corners, triangles, out);
}
