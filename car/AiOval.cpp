#include "car/AiOval.h"

#include "car/FlatRoad.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr float kSampleStep = 2.0f;  // m of centreline between two mesh sections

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
    return BuildStaticMesh(env, points, triangles);
}
