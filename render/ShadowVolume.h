#pragma once
// ShadowVolume: the extrudable silhouette geometry of a node that casts stencil shadows.
//
// The asset build prepares it and stores it in the node file's shadow block: n vertex pairs
// (each vertex and its extruded partner, four floats each) and the edges between faces, each
// with the normals of its two faces. Every draw rebuilds the quads along the edges where one
// face sees the light and the other does not (the silhouette), between each edge and its
// extruded copy, and draws them with the device's shadow-volume program:
//
//     ShadowVolume* volume = new ShadowVolume;
//     if (!volume->Init(group.shadowData)) ...;   // refused blocks: logged, nothing to draw
//     volume->Draw(lightDirectionInNodeSpace);
//
// The block holds the n vertices (w = 1) and then their n partners (w = 0); vertex i is index
// i, its partner index i + n; indices are 16-bit, so n is at most 32,768. Each 36-byte edge
// record holds a state byte (1: the twin of an earlier record, not drawn; 2: shared by two
// faces; 3: open), the two vertex indices (u32 at bytes 4 and 8) and the two face normals.
//
// Light directions point towards the light. The shadow-volume program keeps a vertex with w = 1
// and sends its partner to infinity away from the light, so the side quads reach from the
// silhouette down the light's rays; each quad is wound counter-clockwise seen from outside the
// volume when the edge's vertex a comes before b in its first face's counter-clockwise order.

#include "core/MathGeometry.h"
#include "core/RefObject.h"
#include "core/Vector.h"
#include "render/VertexFormat.h"

#include <cstdint>
#include <vector>

// The shadow-volume blocks of a node file's mesh group (both empty = no shadow volume).
struct ShadowVolumeData {
    std::uint32_t vertexBlockBytes = 0;         // kVertexPairBytes per vertex pair
    const std::uint8_t* vertexBlock = nullptr;
    std::uint32_t edgeBlockBytes = 0;           // kEdgeBytes per edge
    const std::uint8_t* edgeBlock = nullptr;
};

// One edge of the edge block: its two vertices and the normals of the faces sharing it.
struct ShadowEdge {
    std::uint16_t a = 0;
    std::uint16_t b = 0;
    Vector3 normal1;  // of the first face sharing the edge
    Vector3 normal2;  // of the second
};

// Reads the blocks: *vertexCount = the vertex pairs, edges = every whole edge record but the
// twins (state 1), which repeat an edge stored before them. False (logged) when the pairs do not
// fit 16-bit indices or an edge names a vertex outside the block.
bool ReadShadowVolumeData(const ShadowVolumeData& data, std::uint32_t* vertexCount, std::vector<ShadowEdge>& edges);

class ShadowVolume : public RefObject {
public:
    static constexpr std::uint32_t kVertexPairBytes = 32;
    static constexpr std::uint32_t kEdgeBytes = 36;
    static constexpr std::uint32_t kMaxVertexPairs = 32768;  // 2n positions under 16-bit indices

    ShadowVolume();
    ~ShadowVolume() override;
    ShadowVolume(const ShadowVolume&) = delete;
    ShadowVolume& operator=(const ShadowVolume&) = delete;

    // Copies both blocks and creates the buffers. False (logged, nothing kept) when the vertex
    // pairs do not fit 16-bit indices or an edge names a vertex outside the block. Buffers that
    // cannot be made throw Error.
    bool Init(const ShadowVolumeData& data);
    // The side quads of the silhouette seen along lightDirection (node space), drawn.
    void Draw(const Vector3& lightDirection);
    // The silhouette edges as lines, for debugging.
    void DrawSilhouette(const Vector3& lightDirection);

    // The quads (a, a + n, b + n, b) or (a + n, a, b, b + n) of the silhouette, uploaded.
    void BuildSides(const Vector3& lightDirection);
    // The pairs (a, b) of the silhouette, uploaded.
    void BuildSilhouetteLines(const Vector3& lightDirection);

    int GetVertexCount() const { return vertexCount; }
    int GetEdgeCount() const { return static_cast<int>(edges.size()); }
    int GetIndexCount() const { return indexCount; }
    const std::uint16_t* GetIndices() const { return indices.data(); }

private:
    void CreateBuffers(const std::uint8_t* vertexBlock);
    void DeleteBuffers();
    void UploadIndices();
    void DrawIndexed(unsigned mode, int indicesPerTriangle, int indicesPerPrimitive);

    unsigned vertexBuffer = 0;       // GL buffer names, 0 = none
    unsigned indexBuffer = 0;
    VertexFormat format;             // the position as four floats, stride 16
    int indexCount = 0;
    int uploadedIndexCount = 0;      // what the device's index total holds for this volume
    std::vector<std::uint16_t> indices;  // room for 4 per edge
    int vertexCount = 0;             // n
    std::vector<ShadowEdge> edges;
};

// The eight corners of the frustum of six planes (left, right, bottom, top, near, far, as the
// frustum extraction orders them): corner i lies on planes (left or right, bottom or top, near
// or far) = (i < 4 ? 0 : 1, i % 4 < 2 ? 2 : 3, i % 4 == 0 || i % 4 == 3 ? 4 : 5).
void ComputeFrustumCorners(const Plane* planes, Vector3 corners[8]);
// Draws the frustum's twelve edges as lines in the current matrices, for debugging: the left
// face's edges blue, the right face's green, the four edges between them red.
void DrawFrustumLines(const Plane* planes);
