#pragma once
// BoneWeightList: the bind pose and the bone influences of a skinned mesh, from which skeletal
// animation recomputes the mesh's positions and normals.
//
// Made from the mesh's vertex data (the position slot and the normal slot of each vertex), then
// given the influences, vertex by vertex. Shared between a skinned mesh and its copies.

#include "core/MathGeometry.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "core/RefObject.h"

#include <cstdint>
#include <vector>

// One bone influence of a skinned vertex (meshes and node files use the same record).
struct BoneInfluence {
    std::uint32_t bone = 0;  // index into the skeleton
    float weight = 0.0f;
};

class BoneWeightList final : public RefObject {
public:
    // Copies three floats at positionOffset and three at normalOffset of each of vertexCount
    // vertices, stride bytes apart.
    BoneWeightList(const void* vertexData, int vertexCount, int stride, int positionOffset, int normalOffset);

    // Copies vertexCount x perVertex influences, vertex by vertex.
    void SetInfluences(int perVertex, const BoneInfluence* data);

    int vertexCount;
    std::vector<Vector3> basePositions;  // bind pose
    std::vector<Vector3> baseNormals;    // bind pose
    int influencesPerVertex = 0;
    std::vector<BoneInfluence> influences;
};
