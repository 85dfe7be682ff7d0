#include "car/AiOval.h"

#include "car/SurfaceParams.h"
#include "core/Log.h"
#include "render/NodePhysicsData.h"
#include "render/NodePhysicsLink.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kStaticWorldFlags = 1;
constexpr float kSampleStep = 2.0f;  // m of centreline between two mesh sections

class OvalNode final : public NodePhysicsLink {
public:
    ~OvalNode() override = default;
    const Matrix4& GetLocalTransform() const override { return local; }
    NodePhysicsData* GetPhysicsData() const override { return const_cast<NodePhysicsData*>(&physics); }
    int GetChildCount() const override { return 0; }
    NodePhysicsLink* GetChild(int) const override { return nullptr; }

    Matrix4 local = Matrix4::Identity();
    NodePhysicsData physics;
};

}  // namespace

OvalPose OvalCentreline(float distance)
{
    float s = std::fmod(distance, kOvalLength);
    if (s < 0.0f)
        s += kOvalLength;
    const float bend = 3.14159265358979f * kOvalRadius;
    const float half = 0.5f * kOvalStraight;
    if (s < kOvalStraight)
        return {Vector3{kOvalRadius, -half + s, 0.0f}, Vector3{0.0f, 1.0f, 0.0f}};
    s -= kOvalStraight;
    if (s < bend) {
        const float a = s / kOvalRadius;
        return {Vector3{kOvalRadius * std::cos(a), half + kOvalRadius * std::sin(a), 0.0f}, Vector3{-std::sin(a), std::cos(a), 0.0f}};
    }
    s -= bend;
    if (s < kOvalStraight)
        return {Vector3{-kOvalRadius, half - s, 0.0f}, Vector3{0.0f, -1.0f, 0.0f}};
    s -= kOvalStraight;
    const float a = 3.14159265358979f + s / kOvalRadius;
    return {Vector3{kOvalRadius * std::cos(a), -half + kOvalRadius * std::sin(a), 0.0f}, Vector3{-std::sin(a), std::cos(a), 0.0f}};
}

Entity* BuildAiOval(SceneEnv& env)
{
    const int sections = int(std::ceil(kOvalLength / kSampleStep));
    // Per section: inner edge, outer edge, inner wall top, outer wall top.
    std::vector<Vector3> points;
    points.reserve(std::size_t(sections) * 4);
    for (int i = 0; i < sections; ++i) {
        const OvalPose pose = OvalCentreline(kOvalLength * float(i) / float(sections));
        const Vector3 right = Vector3::Cross(pose.heading, Vector3{0.0f, 0.0f, 1.0f});
        const Vector3 inner = pose.position - right * kOvalHalfWidth;
        const Vector3 outer = pose.position + right * kOvalHalfWidth;
        points.push_back(inner);
        points.push_back(outer);
        points.push_back(inner + Vector3{0.0f, 0.0f, kOvalWallHeight});
        points.push_back(outer + Vector3{0.0f, 0.0f, kOvalWallHeight});
    }
    std::vector<std::uint32_t> triangles;
    triangles.reserve(std::size_t(sections) * 18);
    for (int i = 0; i < sections; ++i) {
        const std::uint32_t a = std::uint32_t(i * 4);
        const std::uint32_t b = std::uint32_t(((i + 1) % sections) * 4);
        // Road, counter-clockwise seen from above (the inner edge is on the left).
        triangles.insert(triangles.end(), {a + 1, b + 1, b, a + 1, b, a});
        // The inner wall faces the road (to the right), the outer one faces it to the left.
        triangles.insert(triangles.end(), {a, b, b + 2, a, b + 2, a + 2});
        triangles.insert(triangles.end(), {a + 1, a + 3, b + 3, a + 1, b + 3, b + 1});
    }
    return BuildCourseMesh(env, points, triangles);
}

Entity* BuildCourseMesh(SceneEnv& env, const std::vector<Vector3>& points, const std::vector<std::uint32_t>& triangles)
{
    std::vector<std::uint8_t> cooked;
    const char* failure = "";
    if (!CookTriangleMeshData(points, triangles, cooked, &failure)) {
        LogError("AiOval: cannot cook the course; reason=%s", failure ? failure : "");
        return nullptr;
    }
    PhysicsDataDesc desc;
    desc.shapes.resize(1);
    desc.shapes[0].type = kShapeTriangleMesh;
    desc.shapes[0].flag = std::uint32_t(kSurfaceRoad);
    desc.shapes[0].data = cooked.data();
    desc.shapes[0].dataSize = std::uint32_t(cooked.size());
    auto* node = new OvalNode();
    node->physics.SetFromDesc(desc);
    BoundingBox box{points.empty() ? Vector3{} : points[0], points.empty() ? Vector3{} : points[0]};
    for (const Vector3& p : points) {
        box.min = Vector3{std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
        box.max = Vector3{std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
    }
    node->physics.box = box;
    Entity* course = env.CreateEntity(kStaticWorldFlags);
    course->SetNode(node);
    node->Release();
    course->CreateShapesFromNode();
    return course;
}
