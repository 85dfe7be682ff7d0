/*
 * Describes a closed track by one number, the distance along its centreline, and derives road,
 * walls, pit lane and track points from it. OvalCentreline turns a distance into a place and a
 * driving direction, and OvalDistanceAt goes the other way. Sideways offsets run along heading x
 * up, which points to the driver's right. The functions that widen the road and swing a car into
 * the lane first count the distance around the start, because both changes begin before distance
 * 0.
 */
#include "tools/carsupport/AiOval.h"

#include "tools/carsupport/FlatRoad.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// An upper limit, as section counts are rounded up. On the bends a 2 m chord strays only about 1
// cm from the arc.
constexpr float kSampleStep = 2.0f;  // m of centreline between two mesh sections

// Flat at both ends, so a swing starts and stops without a kink: 0.25 gives about 0.16, 0.5 gives
// 0.5.
float SmoothStep(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float WrapLap(float distance)
{
    // std::fmod keeps the sign of its input, so -10 stays -10 and needs one lap added to become
    // about 590.
    float s = std::fmod(distance, kOvalLength);
    return s < 0.0f ? s + kOvalLength : s;
}

// s of one lap as a distance from the start of the start straight, -half a lap .. half a lap.
float AroundStart(float s)
{
    s = WrapLap(s);
    return s > 0.5f * kOvalLength ? s - kOvalLength : s;
}

}  // namespace

float OvalDistanceAt(const Vector3& position)
{
    const float pi = 3.14159265358979f;
    const float half = 0.5f * kOvalStraight;
    const float bend = pi * kOvalRadius;
    // Beside the straights the sign of x picks the side. At x = -47.75, y = 0 the result is 150 +
    // 150 + 75, about 375 m.
    if (std::fabs(position.y) <= half)
        return position.x >= 0.0f ? position.y + half : kOvalStraight + bend + (half - position.y);
    if (position.y > half)
        return kOvalStraight + std::atan2(position.y - half, position.x) * kOvalRadius;
    float a = std::atan2(position.y + half, position.x);  // -pi .. 0
    // Turns the angle into pi .. 2 pi, so that a - pi is the part of the second bend already
    // driven. At the bend's middle that is a quarter turn, 75 m, giving about 525 m.
    a += 2.0f * pi;
    return WrapLap(2.0f * kOvalStraight + bend + (a - pi) * kOvalRadius);
}

float OvalOuterHalfWidth(float s)
{
    s = AroundStart(s);
    if (s < kOvalPitWallStart || s > kOvalStraight)
        return kOvalHalfWidth;
    // The smallest of the two ramps and 1 wins, so the wall steps out, holds and steps back in. At
    // s = -20 the first ramp is 10 / 20, and the half width is 7 + 9 x 0.5 = 11.5 m.
    const float out = std::min({(s - kOvalPitWallStart) / (kOvalPitWallFull - kOvalPitWallStart),
                                (kOvalStraight - s) / kOvalPitWallIn, 1.0f});
    return kOvalHalfWidth + (kOvalPitHalfWidth - kOvalHalfWidth) * out;
}

float OvalPitLaneOffset(float distance)
{
    const float s = AroundStart(distance);
    if (s < kOvalPitEntry || s > kOvalPitExit)
        return 0.0f;
    const float in = SmoothStep((s - kOvalPitEntry) / kOvalPitEntrySwing);
    const float out = SmoothStep((kOvalPitExit - s) / kOvalPitExitSwing);
    // The swing in ends at 15 m and the swing out starts at 117 m, so the boxes, at 52 to 108 m,
    // lie where the offset is full.
    return kOvalPitLaneOffset * std::min(in, out);
}

// n counts from 1 and is not checked: box 1 stands at 52 m, box 8 at 52 + 7 x 8 = 108 m. The
// identity rotation fits only because these places lie on the straight driven toward +y.
PitBox OvalPitBox(int n)
{
    const OvalPose pose = OvalCentreline(kOvalFirstBox + kOvalBoxSpacing * float(n - 1));
    const Vector3 right = Vector3::Cross(pose.heading, Vector3{0.0f, 0.0f, 1.0f});
    return PitBox{pose.position + right * kOvalPitLaneOffset, Quaternion::Identity()};
}

AiCourse OvalCourse()
{
    AiCourse course;
    for (int n = 1; n <= kOvalPitBoxes; ++n)
        course.pitBoxes.push_back(OvalPitBox(n));
    course.laps.push_back(kOvalLength);
    return course;
}

TrackRoutes OvalTrackRoutes()
{
    TrackRoutes routes;
    // Rounds down to 30 points, so the closing gap takes the few centimetres left over. The modulo
    // below sends point 29 back to point 0.
    const int count = int(kOvalLength / kOvalTrackPointSpacing);
    for (int i = 0; i < count; ++i) {
        const OvalPose pose = OvalCentreline(kOvalTrackPointSpacing * float(i));
        routes.forward.points.push_back({pose.position, pose.heading, {(i + 1) % count}});
    }
    routes.forward.startIndex = 0;
    return routes;
}

// Takes each piece's length off s in turn, so every branch sees the distance within its own piece.
// The bends turn about (0, 75) and (0, -75), the second starting at angle pi.
OvalPose OvalCentreline(float distance)
{
    float s = WrapLap(distance);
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

Entity* BuildAiOval(SceneEnv& env, bool pitLane)
{
    // About 600.02 m in steps of at most 2 m makes 301 sections, spaced evenly so that the closing
    // one is no shorter than the rest.
    const int sections = int(std::ceil(kOvalLength / kSampleStep));
    // Per section: inner edge, outer edge, inner wall top, outer wall top.
    std::vector<Vector3> points;
    points.reserve(std::size_t(sections) * 4);
    for (int i = 0; i < sections; ++i) {
        const float s = kOvalLength * float(i) / float(sections);
        const OvalPose pose = OvalCentreline(s);
        const Vector3 right = Vector3::Cross(pose.heading, Vector3{0.0f, 0.0f, 1.0f});
        const Vector3 inner = pose.position - right * kOvalHalfWidth;
        const Vector3 outer = pose.position + right * (pitLane ? OvalOuterHalfWidth(s) : kOvalHalfWidth);
        points.push_back(inner);
        points.push_back(outer);
        points.push_back(inner + Vector3{0.0f, 0.0f, kOvalWallHeight});
        points.push_back(outer + Vector3{0.0f, 0.0f, kOvalWallHeight});
    }
    std::vector<std::uint32_t> triangles;
    triangles.reserve(std::size_t(sections) * 18);
    for (int i = 0; i < sections; ++i) {
        const std::uint32_t a = std::uint32_t(i * 4);
        // The last section joins the first one's vertices, which closes the ring without a doubled
        // seam.
        const std::uint32_t b = std::uint32_t(((i + 1) % sections) * 4);
        // Road, counter-clockwise seen from above (the inner edge is on the left).
        triangles.insert(triangles.end(), {a + 1, b + 1, b, a + 1, b, a});
        // The inner wall faces the road (to the right), the outer one faces it to the left.
        triangles.insert(triangles.end(), {a, b, b + 2, a, b + 2, a + 2});
        triangles.insert(triangles.end(), {a + 1, a + 3, b + 3, a + 1, b + 3, b + 1});
    }
    if (!pitLane)
        return BuildStaticMesh(env, points, triangles);
    // The pit wall: a face toward the road, a face toward the lane, a top and two end caps.
    const std::uint32_t first = std::uint32_t(points.size());
    // The extra one counts both ends: 115 m gives 58 steps and 59 cross-sections. Dividing by
    // wallSections - 1 below puts the last exactly at kOvalPitWallTo.
    const int wallSections = int(std::ceil((kOvalPitWallTo - kOvalPitWallFrom) / kSampleStep)) + 1;
    for (int i = 0; i < wallSections; ++i) {
        const float s = kOvalPitWallFrom + (kOvalPitWallTo - kOvalPitWallFrom) * float(i) / float(wallSections - 1);
        const OvalPose pose = OvalCentreline(s);
        const Vector3 right = Vector3::Cross(pose.heading, Vector3{0.0f, 0.0f, 1.0f});
        const Vector3 road = pose.position + right * kOvalHalfWidth;
        const Vector3 lane = road + right * kOvalPitWallThickness;
        const Vector3 up{0.0f, 0.0f, kOvalWallHeight};
        points.insert(points.end(), {road, lane, road + up, lane + up});
    }
    for (int i = 0; i + 1 < wallSections; ++i) {
        const std::uint32_t a = first + std::uint32_t(i * 4);
        const std::uint32_t b = a + 4;
        triangles.insert(triangles.end(), {a, a + 2, b + 2, a, b + 2, b});          // toward the road
        triangles.insert(triangles.end(), {a + 1, b + 1, b + 3, a + 1, b + 3, a + 3});  // toward the lane
        triangles.insert(triangles.end(), {a + 2, a + 3, b + 3, a + 2, b + 3, b + 2});  // top
    }
    const std::uint32_t last = first + std::uint32_t((wallSections - 1) * 4);
    // The pit wall does not close into a ring, so its ends need caps: this one faces back down the
    // straight, the next one forward.
    triangles.insert(triangles.end(), {first, first + 1, first + 3, first, first + 3, first + 2});
    triangles.insert(triangles.end(), {last, last + 2, last + 3, last, last + 3, last + 1});
    return BuildStaticMesh(env, points, triangles);
}
