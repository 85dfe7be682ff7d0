#include "core/MathGeometry.h"
#include "core/MathUtil.h"
#include "core/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(MathUtilTest, ScalarHelpers)
{
    EXPECT_EQ(ClampFloat(5, 0, 1), 1);
    EXPECT_EQ(ClampFloat(-5, 0, 1), 0);
    EXPECT_EQ(ClampInt(-3, 0, 10), 0);
    EXPECT_EQ(ClampInt(30, 0, 10), 10);
    EXPECT_EQ(Sign(-0.5f), -1.0f);
    EXPECT_EQ(Sign(0.0f), 0.0f);
    EXPECT_EQ(Sign(2.0f), 1.0f);
    EXPECT_FLOAT_EQ(WrapAngle(4), 4 - kTwoPi);
    EXPECT_EQ(WrapAngle(kPi), kPi);
    EXPECT_FLOAT_EQ(WrapAngle(-4), -4 + kTwoPi);
    EXPECT_EQ(NextPowerOfTwo(0), 1);
    EXPECT_EQ(NextPowerOfTwo(5), 8);
    EXPECT_EQ(NextPowerOfTwo(8), 8);
    EXPECT_EQ(NextPowerOfTwo(1 << 30), 1 << 30);
    EXPECT_FALSE(IsPowerOfTwo(0));
    EXPECT_TRUE(IsPowerOfTwo(256));
    EXPECT_FALSE(IsPowerOfTwo(96));
    EXPECT_EQ(ExpandBits(31, 5, 8), 255u);
    EXPECT_EQ(ExpandBits(0, 5, 8), 0u);
    EXPECT_EQ(ExpandBits(63, 6, 8), 255u);
    EXPECT_EQ(ExpandBits(16, 5, 8), 132u);
    EXPECT_FALSE(NearlyEqual(100, 100.5f, 0.01f, 0.1f));
    EXPECT_TRUE(NearlyEqual(100, 100.05f, 0.01f, 0.1f));
    EXPECT_FALSE(NearlyEqual(0.001f, 0.002f, 0.01f, 0.1f));  // the relative bound fails
    EXPECT_TRUE(IsNearZero(-0.01f, 0.01f));
    EXPECT_FALSE(IsFinite(std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(IsFinite(std::nanf("")));
    EXPECT_TRUE(IsFinite(1e30f));
    EXPECT_FLOAT_EQ(Acos(0.5f), kPi / 3);
    EXPECT_FLOAT_EQ(Acos(-1.0f), kPi);
    EXPECT_FLOAT_EQ(RadToDeg(DegToRad(90)), 90);
    EXPECT_FLOAT_EQ(Fmod(7.5f, 2), 1.5f);
    EXPECT_EQ(MinFloat(2, 1), 1);
    EXPECT_EQ(MaxFloat(2, 1), 2);
}

TEST(RectTest, EdgesCountAndEmptyIsNeutral)
{
    Rect r(0, 0, 10, 5);
    EXPECT_TRUE(r.Contains(Vector2(10, 2)));
    EXPECT_TRUE(r.Contains(Vector2(0, 5)));
    EXPECT_FALSE(r.Contains(Vector2(10.01f, 2)));
    EXPECT_TRUE(Rect::Intersects(r, Rect(10, 0, 20, 5)));  // sharing an edge
    EXPECT_FALSE(Rect::Intersects(r, Rect(10.5f, 0, 20, 5)));
    EXPECT_EQ(Rect::Union(Rect::Empty(), r), r);
    EXPECT_EQ(Rect::Union(r, Rect(-1, 2, 3, 9)), Rect(-1, 0, 10, 9));
    Rect centred = Rect::FromCenterExtent(Vector2(5, 5), Vector2(2, 1));
    EXPECT_EQ(centred, Rect(3, 4, 7, 6));
    EXPECT_EQ(centred.Center(), Vector2(5, 5));
    EXPECT_EQ(centred.HalfSize(), Vector2(2, 1));
    EXPECT_EQ(centred.Width(), 4);
    EXPECT_EQ(centred.Height(), 2);
}

TEST(BoundingBoxTest, ExtendUnionCornersAndPoints)
{
    BoundingBox point = BoundingBox::Extend(BoundingBox::Empty(), Vector3(1, 2, 3));
    EXPECT_EQ(point, BoundingBox(Vector3(1, 2, 3), Vector3(1, 2, 3)));
    BoundingBox box(Vector3(0, 0, 0), Vector3(2, 4, 6));
    EXPECT_EQ(BoundingBox::Union(BoundingBox::Empty(), box), box);
    EXPECT_EQ(box.Center(), Vector3(1, 2, 3));
    EXPECT_EQ(box.HalfSize(), Vector3(1, 2, 3));
    EXPECT_EQ(box.SizeX(), 2);
    EXPECT_EQ(box.SizeY(), 4);

    Vector3 corners[8];
    box.GetCorners(corners);
    EXPECT_EQ(corners[0], Vector3(0, 0, 0));
    EXPECT_EQ(corners[1], Vector3(2, 0, 0));
    EXPECT_EQ(corners[2], Vector3(2, 4, 0));
    EXPECT_EQ(corners[3], Vector3(0, 4, 0));
    EXPECT_EQ(corners[6], Vector3(2, 4, 6));

    // Points inside interleaved vertices: position, then a normal.
    struct Vertex {
        Vector3 position;
        Vector3 normal;
    } vertices[3] = {{{1, 5, -2}, {9, 9, 9}}, {{-3, 0, 4}, {9, 9, 9}}, {{2, 1, 0}, {-9, -9, -9}}};
    EXPECT_EQ(BoundingBox::FromPoints(3, vertices, sizeof(Vertex)), BoundingBox(Vector3(-3, 0, -2), Vector3(2, 5, 4)));
}

TEST(BoundingBoxTest, SegmentTestOnTheBoundaries)
{
    BoundingBox box(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    struct Case {
        Vector3 p0, p1;
        bool expected;
    } cases[] = {
        {{-5, 0, 0}, {5, 0, 0}, true},       // straight through
        {{-5, 0, 0}, {-1, 0, 0}, true},      // ends exactly on a face
        {{-5, 0, 0}, {-1.01f, 0, 0}, false}, // stops short
        {{-5, 2, 0}, {5, 2, 0}, false},      // parallel to a face, one unit outside it
        {{-5, 1, 0}, {5, 1, 0}, true},       // sliding along a face
        {{0, 0, 0}, {0.1f, 0.1f, 0}, true},  // inside
        {{-3, 0, 0}, {0, 3, 0}, false},      // passes the corner diagonally outside
        {{-2, 0, 0}, {0, 2, 0}, true},       // touches the edge at (-1, 1)
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoundingBox::IntersectsSegment(box, c.p0, c.p1), c.expected)
            << c.p0.x << "," << c.p0.y << " -> " << c.p1.x << "," << c.p1.y;
}

TEST(PlaneTest, DistanceIntersectionsAndNormalising)
{
    Plane plane;
    plane.SetFromPointNormal(Vector3(0, 0, 2), Vector3(0, 0, 1));
    EXPECT_EQ(plane.Distance(Vector3(5, 5, 5)), 3);
    Plane scaled = Plane(0, 0, 4, -8).Normalized();
    EXPECT_EQ(scaled.c, 1);
    EXPECT_EQ(scaled.d, -2);

    Vector3 out(7, 7, 7);
    EXPECT_TRUE(plane.IntersectLine(Vector3(1, 1, 2.0005f), Vector3(0, 0, 1), &out));
    EXPECT_EQ(out, Vector3(1, 1, 2.0005f));  // already on the plane
    EXPECT_TRUE(plane.IntersectLine(Vector3(1, 1, 5), Vector3(0, 1, -1), &out));
    EXPECT_NEAR(out.z, 2, 1e-6);
    EXPECT_NEAR(out.y, 4, 1e-6);
    out = Vector3(7, 7, 7);
    EXPECT_FALSE(plane.IntersectLine(Vector3(1, 1, 5), Vector3(1, 0, 0), &out));
    EXPECT_EQ(out, Vector3(7, 7, 7));

    Vector3 corner = Plane::IntersectThree(Plane(1, 0, 0, -1), Plane(0, 1, 0, -2), Plane(0, 0, 1, -3));
    EXPECT_NEAR(corner.x, 1, 1e-6);
    EXPECT_NEAR(corner.y, 2, 1e-6);
    EXPECT_NEAR(corner.z, 3, 1e-6);
    Vector3 skew = Plane::IntersectThree(Plane(1, 1, 0, -3), Plane(0, 1, 1, -5), Plane(1, 0, 1, -4));
    EXPECT_NEAR(skew.x, 1, 1e-5);
    EXPECT_NEAR(skew.y, 2, 1e-5);
    EXPECT_NEAR(skew.z, 3, 1e-5);
}

TEST(FrustumTest, SphereTestOnThePlanes)
{
    Frustum frustum;
    frustum.SetFromMatrix(Matrix4::Ortho(-10, 10, -10, 10, 1, 100));
    // Normals point inward: the left plane is x = -10 facing +x.
    EXPECT_NEAR(frustum.planes[Frustum::kLeft].a, 1, 1e-6);
    EXPECT_NEAR(frustum.planes[Frustum::kLeft].Distance(Vector3(-10, 0, -50)), 0, 1e-5);
    EXPECT_NEAR(frustum.planes[Frustum::kNear].Distance(Vector3(0, 0, -1)), 0, 1e-5);

    struct Case {
        Sphere sphere;
        int expected;
    } cases[] = {
        {{{0, 0, -50}, 1}, kFrustumInside},
        {{{-12, 0, -50}, 2}, kFrustumIntersecting},   // centre exactly radius outside the left plane
        {{{-12.5f, 0, -50}, 2}, kFrustumOutside},
        {{{9.5f, 0, -50}, 1}, kFrustumIntersecting},
        {{{0, 0, -101.5f}, 1}, kFrustumOutside},      // beyond the far plane
        {{{0, 0, 0}, 1.01f}, kFrustumIntersecting},    // reaching past the near plane
        {{{0, 0, 0}, 0.99f}, kFrustumOutside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frustum.TestSphere(c.sphere), c.expected) << c.sphere.center.x << " " << c.sphere.center.z;

    // A perspective frustum in world space: the camera at the origin looks down -z.
    frustum.SetFromMatrix(Matrix4::Perspective(kHalfPi, 1, 1, 100));
    EXPECT_EQ(frustum.TestSphere({{0, 0, -10}, 1}), kFrustumInside);
    EXPECT_EQ(frustum.TestSphere({{0, 0, 10}, 1}), kFrustumOutside);
    EXPECT_EQ(frustum.TestSphere({{30, 0, -10}, 1}), kFrustumOutside);
}

TEST(Triangle2DTest, CornersAndEdgesAreInside)
{
    Triangle2D triangle(Vector2(0, 0), Vector2(4, 0), Vector2(0, 4));
    EXPECT_TRUE(triangle.Contains(Vector2(0, 0)));
    EXPECT_TRUE(triangle.Contains(Vector2(4, 0)));
    EXPECT_TRUE(triangle.Contains(Vector2(2, 2)));  // midpoint of the long edge
    EXPECT_TRUE(triangle.Contains(Vector2(1, 1)));
    EXPECT_FALSE(triangle.Contains(Vector2(2.1f, 2)));
    EXPECT_FALSE(triangle.Contains(Vector2(-0.1f, 1)));
    EXPECT_FALSE(Triangle2D(Vector2(0, 0), Vector2(1, 1), Vector2(2, 2)).Contains(Vector2(5, 0)));
}

}  // namespace
