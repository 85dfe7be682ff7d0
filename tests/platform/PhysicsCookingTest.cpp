#include "PhysicsTestSupport.h"

#include <cmath>
#include <limits>

namespace {

std::vector<float> CubeCorners(float half)
{
    std::vector<float> points;
    for (int i = 0; i < 8; ++i) {
        points.push_back(i & 1 ? half : -half);
        points.push_back(i & 2 ? half : -half);
        points.push_back(i & 4 ? half : -half);
    }
    return points;
}

MemoryStream CookConvex(const std::vector<float>& points)
{
    ConvexMeshDesc desc;
    desc.pointCount = std::uint32_t(points.size() / 3);
    desc.points = points.data();
    MemoryStream cooked;
    EXPECT_TRUE(CookConvexMesh(desc, cooked));
    return cooked;
}

MemoryStream CookGrid()
{
    const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const std::uint32_t triangles[] = {0, 1, 3, 0, 3, 2};
    TriangleMeshDesc desc;
    desc.pointCount = 4;
    desc.points = points;
    desc.triangleCount = 2;
    desc.triangles = triangles;
    MemoryStream cooked;
    EXPECT_TRUE(CookTriangleMesh(desc, cooked));
    return cooked;
}

TEST_F(PhysicsSceneTest, CookedConvexHullCollidesWhereItsPointsAre)
{
    // Interior points do not change the hull.
    std::vector<float> points = CubeCorners(0.5f);
    points.insert(points.end(), {0.1f, 0.2f, -0.1f, 0, 0, 0});
    MemoryStream cooked = CookConvex(points);
    ConvexMesh* mesh = sdk->CreateConvexMesh(cooked);
    ASSERT_NE(mesh, nullptr);

    ActorShapeDesc shape;
    shape.type = PhysicsShapeType::Convex;
    shape.convexMesh = mesh;
    AddStatic(PoseAt(0, 0, -1), BoxShape(5, 5, 1));
    RigidActor* body = AddDynamic(PoseAt(0, 0, 1), shape);
    ASSERT_NE(body, nullptr);
    sdk->ReleaseConvexMesh(mesh);  // the shape keeps its own hull
    Step(200);
    EXPECT_NEAR(body->GetGlobalPosition().z, 0.5f, 0.01f);
    PhysicsRayHit hit{};
    ASSERT_EQ(scene->RaycastClosestShape({0, 0, 5}, {0, 0, -1}, kDynamicShapes, ~0u, 10, &hit), body->GetShape(0));
    EXPECT_NEAR(hit.point.z, body->GetGlobalPosition().z + 0.5f, 0.005f);
}

TEST(PhysicsCookingTest, CookingRefusesWhatMakesNoMesh)
{
    std::vector<float> flat = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0.5f, 0.5f, 0};
    std::vector<float> nan = CubeCorners(1);
    nan[4] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> cube = CubeCorners(1);
    struct Case {
        const char* name;
        std::uint32_t count;
        const float* points;
    } cases[] = {
        {"three points", 3, cube.data()},
        {"a flat set", 5, flat.data()},
        {"a NaN", 8, nan.data()},
        {"no points", 8, nullptr},
    };
    for (const Case& c : cases) {
        ConvexMeshDesc desc;
        desc.pointCount = c.count;
        desc.points = c.points;
        MemoryStream out;
        const char* failure = nullptr;
        EXPECT_FALSE(CookConvexMesh(desc, out, &failure)) << c.name;
        EXPECT_NE(failure, nullptr) << c.name;
        EXPECT_TRUE(out.bytes.empty()) << c.name;
    }

    const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::uint32_t outside[] = {0, 1, 3};
    TriangleMeshDesc desc;
    desc.pointCount = 3;
    desc.points = points;
    desc.triangleCount = 1;
    desc.triangles = outside;
    MemoryStream out;
    EXPECT_FALSE(CookTriangleMesh(desc, out));
    desc.triangleCount = 0;
    EXPECT_FALSE(CookTriangleMesh(desc, out));
    EXPECT_TRUE(out.bytes.empty());
}

TEST(PhysicsCookingTest, EveryTruncationOfACookedMeshIsRefused)
{
    std::unique_ptr<PhysicsSdk> sdk(NewPhysicsSdk());
    std::vector<std::uint8_t> convex = CookConvex(CubeCorners(1)).bytes;
    std::vector<std::uint8_t> triangles = CookGrid().bytes;
    {
        MemoryStream whole(convex);
        ConvexMesh* mesh = sdk->CreateConvexMesh(whole);
        EXPECT_NE(mesh, nullptr);
        sdk->ReleaseConvexMesh(mesh);
        MemoryStream wholeMesh(triangles);
        EXPECT_NE(sdk->CreateTriangleMesh(wholeMesh), nullptr);
    }
    for (std::size_t length = 0; length < convex.size(); ++length) {
        MemoryStream cut(std::vector<std::uint8_t>(convex.begin(), convex.begin() + std::ptrdiff_t(length)));
        EXPECT_EQ(sdk->CreateConvexMesh(cut), nullptr) << length;
    }
    for (std::size_t length = 0; length < triangles.size(); ++length) {
        MemoryStream cut(std::vector<std::uint8_t>(triangles.begin(), triangles.begin() + std::ptrdiff_t(length)));
        EXPECT_EQ(sdk->CreateTriangleMesh(cut), nullptr) << length;
    }
    // Each kind of blob is refused by the other reader.
    MemoryStream swapped(convex);
    EXPECT_EQ(sdk->CreateTriangleMesh(swapped), nullptr);
}

TEST(PhysicsCookingTest, CorruptCookedMeshesAreRefused)
{
    std::unique_ptr<PhysicsSdk> sdk(NewPhysicsSdk());
    std::vector<std::uint8_t> triangles = CookGrid().bytes;
    // Header: magic 0-3, version 4-7, points 8-11, triangles 12-15; 48 bytes of points; indices.
    auto patched = [&](std::size_t offset, std::uint32_t value) {
        std::vector<std::uint8_t> bytes = triangles;
        std::memcpy(&bytes[offset], &value, 4);
        return bytes;
    };
    float nan = std::numeric_limits<float>::quiet_NaN();
    std::uint32_t nanBits;
    std::memcpy(&nanBits, &nan, 4);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"bad magic", patched(0, 0x4D495254u + 1)},
        {"bad version", patched(4, 2)},
        {"no points", patched(8, 0)},
        {"a huge point count", patched(8, 0xFFFFFFFFu)},
        {"more points than stored", patched(8, 1u << 20)},
        {"more triangles than stored", patched(12, 1u << 20)},
        {"an index out of range", patched(16 + 48 + 4, 4)},
        {"a NaN point", patched(16 + 4, nanBits)},
    };
    for (Case& c : cases) {
        MemoryStream in(c.bytes);
        EXPECT_EQ(sdk->CreateTriangleMesh(in), nullptr) << c.name;
    }
}

}  // namespace
