#pragma once
// MeshBuilder: small meshes made vertex by vertex, and the engine's procedural quad and cube.
//
// Set the attributes a vertex carries before the first AddVertex (a normal, a colour, a texture
// coordinate); the first vertex fixes the layout, and every later vertex takes the current
// values of those attributes. With a normal and a texture coordinate the layout also holds a
// tangent and a binormal, which Build computes.
//
//     MeshBuilder builder;
//     builder.SetNormal(Vector3(0, 0, 1));
//     builder.SetTexCoord(0, 0);  builder.AddVertex(-1, -1, 0);
//     ...
//     Mesh* mesh = new Mesh;
//     builder.Build(*mesh, kPrimitiveQuads);
//
// The device builds its shared unit quad and unit box with MakeQuadMesh and MakeCubeMesh.

#include "core/MathGeometry.h"
#include "core/Vector.h"
#include "render/VertexFormat.h"

#include <cstdint>
#include <vector>

class Mesh;

// GL primitive modes the builder's users pass.
constexpr std::uint32_t kPrimitiveTriangles = 4;  // GL_TRIANGLES
constexpr std::uint32_t kPrimitiveQuads = 7;      // GL_QUADS

class MeshBuilder {
public:
    // The current attributes; the first call of each before the first vertex adds it to the layout.
    void SetNormal(const Vector3& normal);
    void SetColor(std::uint32_t rgba);  // four bytes in memory order r, g, b, a
    void SetTexCoord(float u, float v);

    void AddVertex(float x, float y, float z);
    void AddIndex(std::uint16_t index);
    // Describes the vertices and indices, generates tangents and binormals and initialises mesh
    // with them in the primitive mode. False when the mesh refused them (logged).
    bool Build(Mesh& mesh, std::uint32_t primitiveMode);

    int GetVertexCount() const { return vertexCount; }
    int GetIndexCount() const { return indexCount; }
    const VertexFormatDesc& GetFormat() const { return format; }
    const BoundingBox& GetBounds() const { return bounds; }

private:
    void FixLayout();

    int vertexCount = 0;
    int vertexCapacity = 0;
    int indexCount = 0;
    int indexCapacity = 0;
    std::vector<std::uint8_t> vertices;  // vertexCapacity * stride bytes
    std::vector<std::uint16_t> indices;  // indexCapacity entries
    BoundingBox bounds = BoundingBox::Empty();
    VertexFormatDesc format;
    Vector3 normal;
    std::uint32_t color = 0xFFFFFFFFu;
    float texCoord[2] = {0.0f, 0.0f};
    bool hasNormal = false;
    bool hasColor = false;
    bool hasTexCoord = false;
};

// The unit quad: one GL_QUADS face from (-1, -1, 0) to (1, 1, 0) facing +z, texture coordinates
// 0 to 1. False when the mesh refused it.
bool MakeQuadMesh(Mesh& mesh);
// The cube from -1 to 1: six faces of four vertices with their outward normals and texture
// coordinates 0 to 1, drawn as 12 triangles wound counter-clockwise seen from outside.
bool MakeCubeMesh(Mesh& mesh);
