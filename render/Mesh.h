#pragma once
// Mesh: a reference-counted block of geometry in GL buffer objects.
//
// A mesh holds interleaved vertices in a VertexFormat, 16-bit indices, a primitive mode, a
// bounding box and sphere and, for skinned meshes, the bone influences of each vertex. It is
// made from a MeshGeometryDesc (node files, text node files, procedural shapes and the resource
// build fill these in), keeps copies of the data, and draws itself with one GL call:
//
//     Mesh* mesh = new Mesh;
//     if (!mesh->Init(desc)) ...;          // refused after a log line: the mesh stays empty
//     ... bind the vertex buffer, a material binds the format ...
//     mesh->DrawPrimitives();
//     mesh->Release();
//
// Static meshes are shared by every copy of a node; dynamic (skinned) meshes are copied, since
// their vertices are rewritten and uploaded again each frame. A mesh made with influences keeps
// its bind pose and influences in a BoneWeightList shared with its copies; UpdateSkin rewrites
// the positions and normals from it for a bone animation's pose:
//
//     mesh->UpdateSkin(animation);         // nothing for a mesh without skin data
//
// The device's buffer byte totals always equal the sum over living meshes. Main thread only,
// with the GL context current; without GL entry points (no context) a mesh keeps its data and
// box and makes no buffers, so nodes can be read and measured headless.

#include "core/MathGeometry.h"
#include "core/RefObject.h"
#include "core/Vector.h"
#include "render/BoneWeightList.h"  // BoneInfluence
#include "render/VertexFormat.h"

#include <cstdint>
#include <vector>

class BoneAnimation;
class TextReader;

// A description of a mesh; the data pointers are not owned.
struct MeshGeometryDesc {
    static constexpr std::uint32_t kTriangles = 4;  // GL_TRIANGLES

    bool dynamic = false;                     // the vertices change after creation (skinning)
    std::uint32_t primitiveMode = kTriangles; // an OpenGL primitive mode
    VertexFormatDesc format;
    BoundingBox box = BoundingBox::Empty();
    std::uint32_t indexCount = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t influencesPerVertex = 0;    // 0 = not skinned
    const std::uint16_t* indexData = nullptr;       // indexCount indices
    std::uint8_t* vertexData = nullptr;             // vertexCount * stride bytes
    const BoneInfluence* influenceData = nullptr;   // vertexCount * influencesPerVertex records
};

class Mesh : public RefObject {
public:
    Mesh();
    ~Mesh() override;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Takes the description's content and creates the buffers. A description whose format is
    // refused, whose data is missing, or whose indices reach past the vertices is refused with a
    // log line: the mesh is then empty. Buffer names that cannot be made throw Error.
    bool Init(const MeshGeometryDesc& desc);
    // Reads the mesh of a text node file that follows its material index (render/TextNodeFile.h):
    // positions, normals, texture sets, the bone influences when skinned, faces; lays it out as
    // the format fixes it (tangents filled for a textured mesh, dynamic when skinned) and calls
    // Init. A malformed text throws Error with the line reader's message and line, leaving the
    // mesh as it was; false when Init refuses the mesh.
    bool ReadText(TextReader& reader, bool skinned);
    // The same content as other, with buffers of its own; the skin data is shared.
    void CopyFrom(const Mesh& other);
    // Frees the data, releases the skin data and deletes the buffers.
    void ReleaseData();

    // Rewrites the positions (slot 0) and normals (slot 3) of the vertex copy from the bind pose
    // for the animation's pose, then uploads the vertices again. A mesh without skin data is
    // left untouched.
    void UpdateSkin(const BoneAnimation& animation);

    // (Re)creates and fills both buffers; throws Error "Cannot create vertex buffer : 0x%X" or
    // "Cannot create index buffer : 0x%X" when GL gives no name.
    void CreateBuffers();
    void DeleteBuffers();
    // Uploads the vertex copy again after it changed: a dynamic mesh into its buffer, a static
    // one by creating its buffers anew.
    void UploadVertices();
    // A new bounding box (and the sphere round it) after the vertices were moved.
    void SetBounds(const BoundingBox& value);
    // Binds the vertex buffer to GL_ARRAY_BUFFER (before a material binds the format).
    void BindVertexBuffer() const;
    // One draw call (indexed when the mesh has indices); counts the frame statistics.
    void DrawPrimitives() const;

    bool IsDynamic() const { return dynamic; }
    std::uint32_t GetPrimitiveMode() const { return primitiveMode; }
    const VertexFormat& GetFormat() const { return format; }
    std::uint32_t GetVertexCount() const { return vertexCount; }
    std::uint32_t GetIndexCount() const { return indexCount; }
    std::uint8_t* GetVertexData() { return vertexData.data(); }
    const std::uint8_t* GetVertexData() const { return vertexData.data(); }
    const std::uint16_t* GetIndexData() const { return indexData.data(); }
    const BoundingBox& GetBox() const { return box; }
    const Vector3& GetSphereCentre() const { return sphereCentre; }
    float GetSphereRadius() const { return sphereRadius; }
    unsigned GetVertexBuffer() const { return vertexBuffer; }
    unsigned GetIndexBuffer() const { return indexBuffer; }
    // The skin data (bind pose and influences), or null for a mesh that is not skinned.
    BoneWeightList* GetBoneWeights() const { return boneWeights; }
    std::uint32_t GetInfluencesPerVertex() const;
    // vertexCount x GetInfluencesPerVertex records, vertex by vertex; empty without skin data.
    const std::vector<BoneInfluence>& GetInfluences() const;

private:
    bool dynamic = false;
    unsigned vertexBuffer = 0;                 // GL buffer name, 0 = none
    unsigned indexBuffer = 0;
    std::uint32_t primitiveMode = MeshGeometryDesc::kTriangles;
    VertexFormat format;
    std::uint32_t vertexCount = 0;
    std::vector<std::uint8_t> vertexData;      // vertexCount * stride bytes
    std::uint32_t indexCount = 0;
    std::vector<std::uint16_t> indexData;
    BoundingBox box = BoundingBox::Empty();
    Vector3 sphereCentre;
    float sphereRadius = 0.0f;                 // from the centre to the box's maximum corner
    BoneWeightList* boneWeights = nullptr;     // skin data, one reference; null = not skinned
};

// Fills the tangents (slot 4) and binormals (slot 5) of the description's vertices from
// positions (slot 0), normals (slot 3, (0, 0, 1) when absent or zero) and texture coordinate set 0
// (slot 8). Only for triangle lists whose slot 8 holds two floats and whose slots 4 and 5 hold at
// least three; anything else is left as it is.
void GenerateTangents(MeshGeometryDesc& desc);
