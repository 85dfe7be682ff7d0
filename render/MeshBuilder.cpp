#include "render/MeshBuilder.h"

#include "render/Mesh.h"

#include <cstring>

namespace {

constexpr int kFirstCapacity = 16;

void PutFloats(std::uint8_t* at, const float* values, int count)
{
    std::memcpy(at, values, sizeof(float) * static_cast<std::size_t>(count));
}

}  // namespace

void MeshBuilder::SetNormal(const Vector3& value)
{
    normal = value;
    if (vertexCount == 0)
        hasNormal = true;
}

void MeshBuilder::SetColor(std::uint32_t rgba)
{
    color = rgba;
    if (vertexCount == 0)
        hasColor = true;
}

void MeshBuilder::SetTexCoord(float u, float v)
{
    texCoord[0] = u;
    texCoord[1] = v;
    if (vertexCount == 0)
        hasTexCoord = true;
}

void MeshBuilder::FixLayout()
{
    format = VertexFormatDesc{};
    std::uint32_t offset = 0;
    format.slots[kSlotPosition] = {kComponentFloat3, offset};
    offset += 12;
    if (hasNormal) {
        format.slots[kSlotNormal] = {kComponentFloat3, offset};
        offset += 12;
        if (hasTexCoord) {
            format.slots[kSlotTangent] = {kComponentFloat3, offset};
            format.slots[kSlotBinormal] = {kComponentFloat3, offset + 12};
            offset += 24;
        }
    }
    if (hasColor) {
        format.slots[kSlotColor] = {kComponentUByte4, offset};
        offset += 4;
    }
    if (hasTexCoord) {
        format.slots[kSlotTexCoord0] = {kComponentFloat2, offset};
        offset += 8;
    }
    format.stride = offset;
}

void MeshBuilder::AddVertex(float x, float y, float z)
{
    if (vertexCount == 0)
        FixLayout();
    if (vertexCount == vertexCapacity) {
        vertexCapacity = vertexCapacity == 0 ? kFirstCapacity : vertexCapacity * 2;
        vertices.resize(static_cast<std::size_t>(vertexCapacity) * format.stride);
    }
    std::uint8_t* vertex = vertices.data() + static_cast<std::size_t>(vertexCount) * format.stride;
    std::memset(vertex, 0, format.stride);
    const float position[3] = {x, y, z};
    PutFloats(vertex + format.slots[kSlotPosition].offset, position, 3);
    bounds = BoundingBox::Extend(bounds, Vector3(x, y, z));
    if (format.slots[kSlotNormal].kind != kComponentNone) {
        const float n[3] = {normal.x, normal.y, normal.z};
        PutFloats(vertex + format.slots[kSlotNormal].offset, n, 3);
    }
    if (format.slots[kSlotColor].kind != kComponentNone)
        std::memcpy(vertex + format.slots[kSlotColor].offset, &color, sizeof color);
    if (format.slots[kSlotTexCoord0].kind != kComponentNone)
        PutFloats(vertex + format.slots[kSlotTexCoord0].offset, texCoord, 2);
    ++vertexCount;
}

void MeshBuilder::AddIndex(std::uint16_t index)
{
    if (indexCount == indexCapacity) {
        indexCapacity = indexCapacity == 0 ? kFirstCapacity : indexCapacity * 2;
        indices.resize(static_cast<std::size_t>(indexCapacity));
    }
    indices[static_cast<std::size_t>(indexCount++)] = index;
}

bool MeshBuilder::Build(Mesh& mesh, std::uint32_t primitiveMode)
{
    MeshGeometryDesc desc;
    desc.format = format;
    desc.box = bounds;
    desc.primitiveMode = primitiveMode;
    desc.vertexCount = static_cast<std::uint32_t>(vertexCount);
    desc.indexCount = static_cast<std::uint32_t>(indexCount);
    desc.vertexData = vertices.data();
    desc.indexData = indices.data();
    GenerateTangents(desc);
    return mesh.Init(desc);
}

bool MakeQuadMesh(Mesh& mesh)
{
    MeshBuilder builder;
    builder.SetNormal(Vector3(0, 0, 1));
    builder.SetTexCoord(1, 1);
    builder.AddVertex(1, 1, 0);
    builder.SetTexCoord(0, 1);
    builder.AddVertex(-1, 1, 0);
    builder.SetTexCoord(0, 0);
    builder.AddVertex(-1, -1, 0);
    builder.SetTexCoord(1, 0);
    builder.AddVertex(1, -1, 0);
    return builder.Build(mesh, kPrimitiveQuads);
}

bool MakeCubeMesh(Mesh& mesh)
{
    struct Face {
        Vector3 normal;
        Vector3 corners[4];
    };
    static const Face kFaces[6] = {
        {{1, 0, 0}, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}},
        {{-1, 0, 0}, {{-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}}},
        {{0, 1, 0}, {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}}},
        {{0, -1, 0}, {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}},
        {{0, 0, 1}, {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}},
        {{0, 0, -1}, {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}},
    };
    static const float kCoordinates[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

    MeshBuilder builder;
    for (int face = 0; face < 6; ++face) {
        builder.SetNormal(kFaces[face].normal);
        for (int corner = 0; corner < 4; ++corner) {
            builder.SetTexCoord(kCoordinates[corner][0], kCoordinates[corner][1]);
            const Vector3& p = kFaces[face].corners[corner];
            builder.AddVertex(p.x, p.y, p.z);
        }
        const std::uint16_t base = static_cast<std::uint16_t>(4 * face);
        for (std::uint16_t offset : {0, 1, 2, 0, 2, 3})
            builder.AddIndex(static_cast<std::uint16_t>(base + offset));
    }
    return builder.Build(mesh, kPrimitiveTriangles);
}
