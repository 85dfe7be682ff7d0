#include "render/NodePieces.h"

#include "core/Log.h"
#include "core/MathGeometry.h"
#include "core/RefPtr.h"
#include "render/Material.h"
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

// The fewest triangles a look's pieces hold on average; below it the grid coarsens for that look.
constexpr std::size_t kSmallestPieceTriangles = 25;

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

// The meshes of one look laid out again by the grid: per cell, one mesh of the triangles whose
// centroids fall in it, from every source mesh, with only the vertices they use (more than one
// mesh where 16-bit indices would not reach). A single mesh inside one cell gives itself back.
class CellBuilder {
public:
    CellBuilder(const VertexFormat& format) : format(format.Describe()), stride(format.GetStride()) {}

    // The triangles (their first corners) of mesh that fall in this cell.
    void Add(const Mesh& mesh, const std::vector<std::uint32_t>& triangles, std::vector<std::int32_t>& remap)
    {
        const bool indexed = mesh.GetIndexCount() > 0;
        const auto corner = [&](std::uint32_t i) { return indexed ? std::uint32_t(mesh.GetIndexData()[i]) : i; };
        std::uint32_t unique = 0;
        for (std::uint32_t first : triangles)
            for (std::uint32_t k = 0; k < 3; ++k)
                if (remap[corner(first + k)] == -1) {
                    remap[corner(first + k)] = -2;
                    ++unique;
                }
        if (vertexCount + unique > kMaxVertices)
            Flush();
        std::vector<std::uint32_t> used;
        for (std::uint32_t first : triangles) {
            for (std::uint32_t k = 0; k < 3; ++k) {
                const std::uint32_t v = corner(first + k);
                if (remap[v] < 0) {
                    remap[v] = std::int32_t(vertexCount++);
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
    }

    std::vector<RefPtr<Mesh>> Finish()
    {
        Flush();
        return std::move(meshes);
    }

private:
    static constexpr std::uint32_t kMaxVertices = 65535;

    void Flush()
    {
        if (vertexCount == 0)
            return;
        MeshGeometryDesc desc;
        desc.format = format;
        desc.box = box;
        desc.vertexCount = vertexCount;
        desc.vertexData = vertices.data();
        desc.indexCount = std::uint32_t(indices.size());
        desc.indexData = indices.data();
        RefPtr<Mesh> piece = RefPtr<Mesh>::Adopt(new Mesh);
        if (piece->Init(desc))
            meshes.push_back(piece);
        else
            LogWarning("NodePieces: a piece was refused; its triangles are not drawn");
        vertices.clear();
        indices.clear();
        vertexCount = 0;
        box = BoundingBox::Empty();
    }

    VertexFormatDesc format;
    std::uint32_t stride;
    std::vector<std::uint8_t> vertices;
    std::vector<std::uint16_t> indices;
    std::uint32_t vertexCount = 0;
    BoundingBox box = BoundingBox::Empty();
    std::vector<RefPtr<Mesh>> meshes;
};

using Cells = std::map<CellKey, std::vector<std::pair<const Mesh*, std::vector<std::uint32_t>>>>;

// The triangles of the sources by the cell of their centroids; the triangle count in total.
Cells SortIntoCells(const std::vector<Mesh*>& sources, float cell, std::size_t* triangleCount)
{
    Cells cells;
    *triangleCount = 0;
    for (const Mesh* mesh : sources) {
        const bool indexed = mesh->GetIndexCount() > 0;
        const std::uint32_t cornerCount = indexed ? mesh->GetIndexCount() : mesh->GetVertexCount();
        const auto corner = [&](std::uint32_t i) { return indexed ? std::uint32_t(mesh->GetIndexData()[i]) : i; };
        std::map<CellKey, std::vector<std::uint32_t>> own;   // the first corner of each triangle
        for (std::uint32_t i = 0; i + 2 < cornerCount; i += 3) {
            const Vector3 centroid = (ReadPosition(*mesh, corner(i)) + ReadPosition(*mesh, corner(i + 1)) +
                                      ReadPosition(*mesh, corner(i + 2))) *
                                     (1.0f / 3.0f);
            own[CellOf(centroid, cell)].push_back(i);
        }
        for (auto& [key, triangles] : own) {
            *triangleCount += triangles.size();
            cells[key].emplace_back(mesh, std::move(triangles));
        }
    }
    return cells;
}

std::vector<RefPtr<Mesh>> LayOut(const std::vector<Mesh*>& sources, float cell)
{
    // A piece of a few triangles costs a view more as a draw of its own than its triangles
    // would: a look whose pieces come out that small is laid out on a grid twice as coarse.
    std::size_t triangleCount = 0;
    Cells cells = SortIntoCells(sources, cell, &triangleCount);
    while (cells.size() > 1 && triangleCount < kSmallestPieceTriangles * cells.size()) {
        cell *= 2.0f;
        cells = SortIntoCells(sources, cell, &triangleCount);
    }
    if (sources.size() == 1 && cells.size() <= 1)
        return {RefPtr<Mesh>(sources.front())};
    std::vector<RefPtr<Mesh>> pieces;
    for (const auto& [key, parts] : cells) {
        CellBuilder builder(sources.front()->GetFormat());
        for (const auto& [mesh, triangles] : parts) {
            std::vector<std::int32_t> remap(mesh->GetVertexCount(), -1);
            builder.Add(*mesh, triangles, remap);
        }
        for (RefPtr<Mesh>& piece : builder.Finish())
            pieces.push_back(std::move(piece));
    }
    return pieces;
}

bool SameFormat(const VertexFormat& a, const VertexFormat& b)
{
    const VertexFormatDesc x = a.Describe();
    const VertexFormatDesc y = b.Describe();
    if (x.stride != y.stride)
        return false;
    for (int slot = 0; slot < kVertexSlotCount; ++slot)
        if (x.slots[slot].kind != y.slots[slot].kind || x.slots[slot].offset != y.slots[slot].offset)
            return false;
    return true;
}

// Whether two drawables draw alike: the same material, textures, factor, fog and vertex layout.
bool SameLook(MeshDrawable& a, MeshDrawable& b)
{
    const MaterialParams& p = a.GetParams();
    const MaterialParams& q = b.GetParams();
    return a.GetMaterial() == b.GetMaterial() && p.lightmap.Get() == q.lightmap.Get() &&
           p.environment.Get() == q.environment.Get() && p.hasFactor == q.hasFactor && p.factor == q.factor &&
           a.GetFogMode() == b.GetFogMode() && a.GetFogDensity() == b.GetFogDensity() &&
           SameFormat(a.GetMesh()->GetFormat(), b.GetMesh()->GetFormat());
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
    // The node's drawables in order, those of one look that a grid lays out gathered at the place
    // of the first of them.
    struct Look {
        MeshDrawable* drawable;
        std::vector<Mesh*> meshes;   // empty: the drawable is kept as it is
    };
    std::vector<Look> looks;
    for (int i = 0; i < source.GetMeshCount(); ++i) {
        MeshDrawable& drawable = *source.GetMesh(i);
        Look* same = nullptr;
        if (IsCuttable(drawable.GetMesh()))
            for (Look& look : looks)
                if (!look.meshes.empty() && SameLook(*look.drawable, drawable))
                    same = &look;
        if (same)
            same->meshes.push_back(drawable.GetMesh());
        else if (IsCuttable(drawable.GetMesh()))
            looks.push_back({&drawable, {drawable.GetMesh()}});
        else
            looks.push_back({&drawable, {}});
    }
    std::vector<MeshDrawable*> drawables;
    for (const Look& look : looks) {
        if (look.meshes.empty()) {
            drawables.push_back(DrawnAs(*look.drawable, nullptr));
            continue;
        }
        for (const RefPtr<Mesh>& piece : LayOut(look.meshes, cell))
            drawables.push_back(DrawnAs(*look.drawable, piece.Get()));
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
