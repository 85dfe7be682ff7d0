#pragma once
// ShadowVolumeBuilder: the shadow block of a closed triangle mesh, as the asset build writes it
// into a node file and ShadowVolume::Init reads it.
//
//     ShadowVolumeBlocks blocks;
//     if (BuildShadowVolumeBlocks(positions, triangles, blocks))
//         volume->Init(blocks.View());
//
// Positions are welded by exact equality first, so meshes whose corners are split per face
// (for their normals or texture coordinates) give the same volume as their shared-corner form.
// The vertex block holds the welded positions with w = 1, then the same positions with w = 0
// (the partners the shadow-volume program extrudes). Each edge shared by two triangles gives
// one record: vertex a and b in the first triangle's counter-clockwise order, the first
// triangle's normal, then the second's. A mesh that is not closed (an edge of one triangle, or
// of more than two, or two triangles running an edge the same way) is refused with a log line.

#include "core/Vector.h"
#include "render/ShadowVolume.h"

#include <cstdint>
#include <vector>

struct ShadowVolumeBlocks {
    std::vector<std::uint8_t> vertexBlock;  // ShadowVolume::kVertexPairBytes per welded position
    std::vector<std::uint8_t> edgeBlock;    // ShadowVolume::kEdgeBytes per edge

    int GetVertexCount() const { return int(vertexBlock.size() / ShadowVolume::kVertexPairBytes); }
    int GetEdgeCount() const { return int(edgeBlock.size() / ShadowVolume::kEdgeBytes); }
    // The blocks as a node file's group hands them over (valid while this object lives).
    ShadowVolumeData View() const;
};

// triangles: three indices into positions per triangle, counter-clockwise seen from outside.
// False (logged, out emptied) for a position that is not finite, an index outside positions,
// more welded positions than 16-bit indices hold, or a mesh that is not closed.
bool BuildShadowVolumeBlocks(const std::vector<Vector3>& positions, const std::vector<std::uint16_t>& triangles,
                             ShadowVolumeBlocks& out);

// The shadow blocks of a sub node as the mesh build writes them into node files: positions
// as given (not welded; one vertex pair each) and one edge record per triangle corner, for the
// edge from that corner to the next, in its state:
//   2  the edge is shared: the first later triangle running the same two positions the other
//      way is its twin; the record holds this face's normal, then the twin's;
//   1  the twin of an edge stored earlier (vertices and normals swapped), which ShadowVolume
//      skips: the edge is drawn once, from its state-2 record;
//   3  an open edge (no twin): this face's normal and its negation, so it always casts.
// indices: three per triangle into positions. A degenerate triangle (no normal) and a twin
// that is degenerate are logged with source and the build goes on. False (logged, out empty)
// with more positions than 16-bit indices hold in pairs, or an index outside positions.
bool BuildShadowEdgeRecords(const std::vector<Vector3>& positions, const std::vector<std::uint32_t>& indices,
                            const char* source, ShadowVolumeBlocks& out);

// Edge record states of the node file's shadow block.
constexpr std::uint8_t kShadowEdgeTwin = 1;
constexpr std::uint8_t kShadowEdgeShared = 2;
constexpr std::uint8_t kShadowEdgeOpen = 3;

// The box from -halfExtents to +halfExtents around centre: 8 corners, 12 triangles, 18 edges.
bool BuildBoxShadowVolumeBlocks(const Vector3& centre, const Vector3& halfExtents, ShadowVolumeBlocks& out);
