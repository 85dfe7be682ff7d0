/*
 * Picks the decal slot under the pointer by putting each slot's mesh through tests of rising cost:
 * enough vertices, the eight corners of its bounding box, then every vertex. A slot that passes
 * must also face the viewer, and the survivors compete by depth. Nothing is kept between calls, so
 * the result depends on the arguments and the meshes alone.
 */
#include "screens/DecalPick.h"

#include "render/Mesh.h"
#include "render/VertexFormat.h"

#include <algorithm>
#include <cstring>

namespace {

// The vertex's position projected: x, y in -1..1 across the view, z the depth.
Vector3 Projected(const Mesh& mesh, const Matrix4& modelViewProjection, std::uint32_t vertex)
{
    float p[3];
    std::memcpy(p, mesh.GetVertexData() + mesh.GetFormat().GetAttribOffset(kSlotPosition, vertex), sizeof p);
    const Vector4 clip = modelViewProjection * Vector4{p[0], p[1], p[2], 1.0f};
    // A w of exactly zero is replaced by a tiny value, so the divisions below stay finite for
    // ordinary coordinates.
    const float w = clip.w != 0.0f ? clip.w : 1e-6f;
    return Vector3{clip.x / w, clip.y / w, clip.z / w};
}

// Whether the mesh's first triangle, projected, is wound counter-clockwise (faces the viewer).
bool FirstTriangleFaces(const Mesh& mesh, const Matrix4& modelViewProjection)
{
    // A mesh without at least three indices is judged by its first three vertices.
    std::uint32_t corner[3] = {0, 1, 2};
    if (mesh.GetIndexCount() >= 3) {
        const std::uint16_t* indices = mesh.GetIndexData();
        corner[0] = indices[0];
        corner[1] = indices[1];
        corner[2] = indices[2];
    }
    for (std::uint32_t c : corner) {
        // An index past the vertices would read outside the vertex data; such a mesh counts as
        // facing away.
        if (c >= mesh.GetVertexCount())
            return false;
    }
    const Vector3 a = Projected(mesh, modelViewProjection, corner[0]);
    const Vector3 b = Projected(mesh, modelViewProjection, corner[1]);
    const Vector3 c = Projected(mesh, modelViewProjection, corner[2]);
    // Twice the signed area: a (0,0), b (1,0), c (0,1) gives 1 and faces the viewer, while
    // swapping b and c gives -1. A triangle seen edge-on gives 0 and still counts.
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) >= 0.0f;
}

// Whether the pointer may lie inside the screen box of the mesh's vertices: it lies inside the
// screen box of the corners of their bounding box (which holds theirs) when every corner is in
// front of the viewer; otherwise the vertices decide.
bool MayCover(const BoundingBox& box, const Matrix4& modelViewProjection, float width, float height, float x, float y)
{
    if (box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z)
        return true;   // no box kept
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of corner choose max or min for each axis: corner 5 takes max x, min y
        // and max z.
        const Vector4 clip = modelViewProjection * Vector4{corner & 1 ? box.max.x : box.min.x,
                                                           corner & 2 ? box.max.y : box.min.y,
                                                           corner & 4 ? box.max.z : box.min.z, 1.0f};
        // Dividing by a w that is zero or negative would give a screen box that no longer encloses
        // the mesh, so the quick test gives no verdict here.
        if (clip.w <= 0.0f)
            return true;
        // Maps -1..1 to 0..width: with width 800, a projected x of 0.5 lands at 600.
        const float sx = width * (clip.x / clip.w + 1.0f) * 0.5f;
        const float sy = height * (clip.y / clip.w + 1.0f) * 0.5f;
        minX = std::min(minX, sx);
        maxX = std::max(maxX, sx);
        minY = std::min(minY, sy);
        maxY = std::max(maxY, sy);
    }
    return x > minX && x < maxX && y > minY && y < maxY;
}

}  // namespace

int PickDecalSlot(const DecalPickTarget targets[kDecalSlotCount], const Matrix4& viewProjection, float width,
                  float height, float x, float y)
{
    int picked = -1;
    // Also the far limit: a slot whose depth is 1000 or more is never picked.
    float nearest = kDecalPickFarDepth;
    for (int slot = 0; slot < kDecalSlotCount; ++slot) {
        const Mesh* mesh = targets[slot].mesh;
        if (!mesh || mesh->GetVertexCount() < 3)
            continue;
        const Matrix4 mvp = viewProjection * targets[slot].model;
        if (!MayCover(mesh->GetBox(), mvp, width, height, x, y))
            continue;
        float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f, depth = -1e30f;
        for (std::uint32_t v = 0; v < mesh->GetVertexCount(); ++v) {
            const Vector3 p = Projected(*mesh, mvp, v);
            const float sx = width * (p.x + 1.0f) * 0.5f;
            const float sy = height * (p.y + 1.0f) * 0.5f;
            minX = std::min(minX, sx);
            maxX = std::max(maxX, sx);
            minY = std::min(minY, sy);
            maxY = std::max(maxY, sy);
            depth = std::max(depth, p.z);
        }
        if (!(x > minX && x < maxX && y > minY && y < maxY))
            continue;
        if (!FirstTriangleFaces(*mesh, mvp))
            continue;
        // The depth compared is that of the slot's farthest vertex: 0.7 beats 0.9. On a tie the
        // lower slot stays, as the comparison is strict.
        if (depth < nearest) {
            nearest = depth;
            picked = slot;
        }
    }
    return picked;
}
