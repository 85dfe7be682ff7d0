#pragma once
// Geometric records and tests: 2-D rectangles (widget bounds, screen areas), axis-aligned boxes
// (node and mesh bounds), planes and view frustums with their culling test, and a 2-D triangle.
//
// Rect and BoundingBox store the minimum corner, then the maximum corner; widgets read a Rect as
// left, top, right, bottom. The empty records have every minimum at +infinity and every maximum
// at -infinity, so the union with anything is that thing:
//
//   BoundingBox bounds = BoundingBox::Empty();
//   for (const Vector3& p : points) bounds = BoundingBox::Extend(bounds, p);
//   if (frustum.TestSphere(sphere) == kFrustumOutside) return;

#include "core/Vector.h"

struct Matrix4;

struct Rect {
    Vector2 min;  // left, top in widget use
    Vector2 max;  // right, bottom in widget use

    constexpr Rect() : min(), max() {}
    constexpr Rect(const Vector2& min, const Vector2& max) : min(min), max(max) {}
    constexpr Rect(float minX, float minY, float maxX, float maxY) : min(minX, minY), max(maxX, maxY) {}

    static Rect FromCenterExtent(const Vector2& center, const Vector2& halfSize);
    static Rect Empty();

    Vector2 Center() const { return (min + max) * 0.5f; }
    Vector2 HalfSize() const { return max - Center(); }
    float Width() const { return max.x - min.x; }
    float Height() const { return max.y - min.y; }
    // Edges included.
    bool Contains(const Vector2& point) const;
    bool operator==(const Rect& o) const { return min == o.min && max == o.max; }

    // Overlapping or touching.
    static bool Intersects(const Rect& a, const Rect& b);
    static Rect Union(const Rect& a, const Rect& b);
};

struct BoundingBox {
    Vector3 min;
    Vector3 max;

    constexpr BoundingBox() : min(), max() {}
    constexpr BoundingBox(const Vector3& min, const Vector3& max) : min(min), max(max) {}

    static BoundingBox Empty();
    // The box of count points (count at least 1) read every stride bytes from points.
    static BoundingBox FromPoints(int count, const void* points, int stride);

    Vector3 Center() const { return (min + max) * 0.5f; }
    Vector3 HalfSize() const { return max - Center(); }
    float SizeX() const { return max.x - min.x; }
    float SizeY() const { return max.y - min.y; }
    float SizeZ() const { return max.z - min.z; }
    // The four corners at min z (min x min y, max x min y, max x max y, min x max y), then at max z.
    void GetCorners(Vector3 corners[8]) const;
    bool operator==(const BoundingBox& o) const { return min == o.min && max == o.max; }

    static BoundingBox Union(const BoundingBox& a, const BoundingBox& b);
    static BoundingBox Extend(const BoundingBox& box, const Vector3& point);
    // Whether the segment p0-p1 touches the box (separating axes, no tolerance).
    static bool IntersectsSegment(const BoundingBox& box, const Vector3& p0, const Vector3& p1);
};

// a x + b y + c z + d = 0; with a unit normal the value at a point is its signed distance.
struct Plane {
    float a, b, c, d;

    constexpr Plane() : a(0.0f), b(0.0f), c(0.0f), d(0.0f) {}
    constexpr Plane(float a, float b, float c, float d) : a(a), b(b), c(c), d(d) {}

    Vector3 Normal() const { return {a, b, c}; }
    void SetFromPointNormal(const Vector3& point, const Vector3& normal);
    float Distance(const Vector3& point) const { return a * point.x + b * point.y + c * point.z + d; }
    // The four values divided by the length of the normal.
    Plane Normalized() const;
    // Where the line through point along direction meets the plane: the point itself when it is
    // within 0.001 of the plane; false (out untouched) when the line runs along the plane.
    bool IntersectLine(const Vector3& point, const Vector3& direction, Vector3* out) const;

    // The point on all three planes (Cramer's rule; parallel planes give non-finite values).
    static Vector3 IntersectThree(const Plane& p1, const Plane& p2, const Plane& p3);
};

struct Sphere {
    Vector3 center;
    float radius;
};

// Results of Frustum::TestSphere.
constexpr int kFrustumOutside = 0;
constexpr int kFrustumIntersecting = 1;
constexpr int kFrustumInside = 2;

struct Frustum {
    enum PlaneIndex { kLeft, kRight, kBottom, kTop, kNear, kFar, kPlaneCount };

    Plane planes[kPlaneCount];  // normals point inward, normalised

    // The planes of a projection matrix (view space) or of projection * view (world space).
    void SetFromMatrix(const Matrix4& m);
    // kFrustumOutside, kFrustumIntersecting or kFrustumInside.
    int TestSphere(const Sphere& sphere) const;
};

// A 2-D triangle given by a corner and its two edge vectors.
struct Triangle2D {
    Vector2 origin;
    Vector2 edge1;
    Vector2 edge2;

    Triangle2D(const Vector2& p0, const Vector2& p1, const Vector2& p2) : origin(p0), edge1(p1 - p0), edge2(p2 - p0) {}

    // Edges included.
    bool Contains(const Vector2& point) const;
};
