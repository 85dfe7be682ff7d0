#include "render/NodePieces.h"

#include "core/Log.h"
#include "core/MathGeometry.h"
#include "core/RefPtr.h"
#include "render/Mesh.h"
#include "render/MeshDrawable.h"
#include "render/Node.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

Vector3 ReadPosition(const Mesh& mesh, std::uint32_t vertex)
{
    float p[3];
    std::memcpy(p, mesh.GetVertexData() + mesh.GetFormat().GetAttribOffset(kSlotPosition, vertex), sizeof(p));
    return Vector3(p[0], p[1], p[2]);
}

// Whether the mesh is one of static triangles with positions of three floats: what a grid cuts.
bool IsCuttable(const Mesh* mesh)
{
    if (!mesh || mesh->IsDynamic() || mesh->GetPrimitiveMode() != MeshGeometryDesc::kTriangles)
        return false;
    const VertexFormat::Attribute& position = mesh->GetFormat().GetAttribute(kSlotPosition);
    return position.enabled && !position.normalized && position.components >= 3 && mesh->GetVertexCount() > 0;
}

// The cell a triangle's centroid lies in, as one ordered key (row, then column).
using CellKey = std::pair<std::int64_t, std::int64_t>;

CellKey CellOf(const Vector3& point, float cell)
{
    return {std::int64_t(std::floor(point.y / cell)), std::int64_t(std::floor(point.x / cell))};
}

// The pieces of one mesh: one mesh per cell its triangles' centroids fall in, each holding those
// triangles and only the vertices they use. A mesh that lies in one cell gives itself back.
std::vector<RefPtr<Mesh>> CutMesh(Mesh& mesh, float cell)
{
    const std::uint32_t vertexCount = mesh.GetVertexCount();
    const bool indexed = mesh.GetIndexCount() > 0;
    const std::uint32_t cornerCount = indexed ? mesh.GetIndexCount() : vertexCount;
    const auto corner = [&](std::uint32_t i) { return indexed ? std::uint32_t(mesh.GetIndexData()[i]) : i; };

    std::map<CellKey, std::vector<std::uint32_t>> cells;   // the first corner of each triangle
    for (std::uint32_t i = 0; i + 2 < cornerCount; i += 3) {
        const Vector3 centroid =
            (ReadPosition(mesh, corner(i)) + ReadPosition(mesh, corner(i + 1)) + ReadPosition(mesh, corner(i + 2))) *
            (1.0f / 3.0f);
        cells[CellOf(centroid, cell)].push_back(i);
    }
    if (cells.size() <= 1)
        return {RefPtr<Mesh>(&mesh)};

    const std::uint32_t stride = mesh.GetFormat().GetStride();
    const VertexFormatDesc format = mesh.GetFormat().Describe();
    std::vector<std::int32_t> remap(vertexCount, -1);
    std::vector<RefPtr<Mesh>> pieces;
    for (const auto& [key, triangles] : cells) {
        std::vector<std::uint8_t> vertices;
        std::vector<std::uint16_t> indices;
        std::vector<std::uint32_t> used;
        BoundingBox box = BoundingBox::Empty();
        for (std::uint32_t first : triangles) {
            for (std::uint32_t k = 0; k < 3; ++k) {
                const std::uint32_t v = corner(first + k);
                if (remap[v] < 0) {
                    remap[v] = std::int32_t(used.size());
                    used.push_back(v);
                    const std::uint8_t* at = mesh.GetVertexData() + std::size_t(v) * stride;
                    vertices.insert(vertices.end(), at, at + stride);
                    box = BoundingBox::Extend(box, ReadPosition(mesh, v));
                }
                indices.push_back(std::uint16_t(remap[v]));
            }
        }
        for (std::uint32_t v : used)
            remap[v] = -1;
        MeshGeometryDesc desc;
        desc.format = format;
        desc.box = box;
        desc.vertexCount = std::uint32_t(used.size());
        desc.vertexData = vertices.data();
        desc.indexCount = std::uint32_t(indices.size());
        desc.indexData = indices.data();
        RefPtr<Mesh> piece = RefPtr<Mesh>::Adopt(new Mesh);
        if (!piece->Init(desc)) {
            // The source's own layout cannot be refused; should it be, the mesh stays whole.
            LogWarning("NodePieces: a piece of a mesh was refused; the mesh is kept whole");
            return {RefPtr<Mesh>(&mesh)};
        }
        pieces.push_back(piece);
    }
    return pieces;
}

// A drawable as source draws, on mesh: its material, textures, factor and fog.
MeshDrawable* DrawnAs(MeshDrawable& source, Mesh* mesh)
{
    auto* drawable = new MeshDrawable;
    drawable->CopyFrom(source);
    if (mesh)
        drawable->SetMesh(mesh);
    // A params copy leaves the factor behind; the piece draws as its source did.
    drawable->GetParams().factor = source.GetParams().factor;
    return drawable;
}

// Gives the copy (made from source, the same tree) the pieces of source's cuttable drawables in
// place of their copies, each drawn as its source is, then does the same for the children.
void CutNode(Node& copy, const Node& source, float cell)
{
    std::vector<MeshDrawable*> drawables;
    for (int i = 0; i < source.GetMeshCount(); ++i) {
        MeshDrawable& drawable = *source.GetMesh(i);
        if (!IsCuttable(drawable.GetMesh())) {
            drawables.push_back(DrawnAs(drawable, nullptr));
            continue;
        }
        for (const RefPtr<Mesh>& piece : CutMesh(*drawable.GetMesh(), cell))
            drawables.push_back(DrawnAs(drawable, piece.Get()));
    }
    while (copy.GetMeshCount() > 0)
        copy.RemoveMesh(copy.GetDrawableMesh(0));
    for (MeshDrawable* drawable : drawables)
        copy.AddDrawable(drawable);
    copy.MarkBoundsDirty();
    for (int i = 0; i < copy.GetChildCount() && i < source.GetChildCount(); ++i)
        if (copy.GetChild(i) && source.GetChild(i))
            CutNode(*copy.GetChild(i), *source.GetChild(i), cell);
}

}  // namespace

Node* MakeGridPieces(Node& source, float cell)
{
    Node* copy = source.CreateInstance();
    copy->CopyFrom(source);
    if (cell > 0.0f && std::isfinite(cell))
        CutNode(*copy, source, cell);
    return copy;
}
