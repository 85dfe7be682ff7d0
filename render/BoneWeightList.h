#pragma once
// BoneWeightList: the bind pose and the bone influences of a skinned mesh, from which skeletal
// animation recomputes the mesh's positions and normals.
//
// Made from the mesh's vertex data (the position slot and the normal slot of each vertex), then
// given the influences, vertex by vertex. A mesh made with influences makes its own (Mesh::Init)
// and shares it with its copies; skinning reads the bind pose from here and writes the skinned
// positions and normals into each mesh's vertex copy (Mesh::UpdateSkin).
//
//     BoneWeightList* weights = new BoneWeightList(mesh);   // bind pose as the vertices hold it now
//     weights->SetInfluences(2, influences);                // vertexCount x 2 records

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

class Mesh;

class BoneWeightList final : public RefObject {
public:
    // The bind pose of every vertex of mesh: three floats of its position (slot 0) and of its
    // normal (slot 3). A slot that does not hold three floats gives zero vectors.
    explicit BoneWeightList(const Mesh& mesh);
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
