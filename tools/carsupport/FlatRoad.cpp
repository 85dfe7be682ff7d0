/*
 * Makes static ground and obstacles for test cars out of plain triangle lists. BuildFlatRoad lays
 * out a level grid of points and passes it to BuildStaticMesh, which cooks the triangles, wraps
 * them in a childless node with their bounds and hangs that node on a new entity. The surface type
 * travels along as the shape's flag.
 */
#include "tools/carsupport/FlatRoad.h"

#include "core/Log.h"
#include "render/NodePhysicsData.h"
#include "render/NodePhysicsLink.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kStaticWorldFlags = 1;  // static world geometry

// A node that is nothing but its mesh's collision data.
class MeshNode final : public NodePhysicsLink {
public:
    ~MeshNode() override = default;
    const Matrix4& GetLocalTransform() const override { return local; }
    NodePhysicsData* GetPhysicsData() const override { return const_cast<NodePhysicsData*>(&physics); }
    int GetChildCount() const override { return 0; }
    NodePhysicsLink* GetChild(int) const override { return nullptr; }

    Matrix4 local = Matrix4::Identity();
    NodePhysicsData physics;
};

}  // namespace

Entity* BuildFlatRoad(SceneEnv& env, SurfaceType surface)
{
    // 4 columns and 60 rows, so 5 x 61 = 305 points and 480 triangles. The casts drop any
    // remainder: a size that is no multiple of the cell would give a shorter road.
    const int columns = int(kFlatRoadWidth / kFlatRoadCell);
    const int rows = int(kFlatRoadLength / kFlatRoadCell);
    std::vector<Vector3> points;
    points.reserve(std::size_t((columns + 1) * (rows + 1)));
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c)
            points.push_back(Vector3{-0.5f * kFlatRoadWidth + float(c) * kFlatRoadCell, kFlatRoadStartY + float(r) * kFlatRoadCell, 0.0f});
    }
    std::vector<std::uint32_t> triangles;
    triangles.reserve(std::size_t(columns * rows * 6));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Points are stored row by row, columns + 1 to a row. Cell r = 1, c = 2 has a = 7, b =
            // 8, and d = 12, e = 13 one row further along y.
            const std::uint32_t a = std::uint32_t(r * (columns + 1) + c);
            const std::uint32_t b = a + 1;
            const std::uint32_t d = a + std::uint32_t(columns + 1);
            const std::uint32_t e = d + 1;
            triangles.insert(triangles.end(), {a, b, e, a, e, d});  // counter-clockwise seen from above
        }
    }
    return BuildStaticMesh(env, points, triangles, surface);
}

Entity* BuildStaticMesh(SceneEnv& env, const std::vector<Vector3>& points, const std::vector<std::uint32_t>& triangles,
                        SurfaceType surface)
{
    std::vector<std::uint8_t> cooked;
    const char* failure = "";
    // Cooking comes before the node and the entity exist, so a failure leaves nothing to undo.
    if (!CookTriangleMeshData(points, triangles, cooked, &failure)) {
        LogError("StaticMesh: cannot cook the mesh; reason=%s", failure ? failure : "");
        return nullptr;
    }
    PhysicsDataDesc desc;
    desc.shapes.resize(1);
    desc.shapes[0].type = kShapeTriangleMesh;
    desc.shapes[0].flag = std::uint32_t(surface);
    desc.shapes[0].data = cooked.data();
    desc.shapes[0].dataSize = std::uint32_t(cooked.size());
    auto* node = new MeshNode();
    node->physics.SetFromDesc(desc);
    // Starts from the first point, since a box started at zero would always take in the origin.
    // Without points it stays a zero box.
    BoundingBox box{points.empty() ? Vector3{} : points[0], points.empty() ? Vector3{} : points[0]};
    for (const Vector3& p : points) {
        box.min = Vector3{std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
        box.max = Vector3{std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
    }
    node->physics.box = box;
    Entity* entity = env.CreateEntity(kStaticWorldFlags);
    entity->SetNode(node);
    node->Release();
    // Reads the node, so the node must be filled and set on the entity before this.
    entity->CreateShapesFromNode();
    return entity;
}
