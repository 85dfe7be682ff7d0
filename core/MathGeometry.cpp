#include "core/MathGeometry.h"

#include "core/MathUtil.h"
#include "core/Matrix.h"

#include <cstring>
#include <limits>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

Plane PlaneFromRows(const Matrix4& m, int row, float sign)
{
    // Row i of the matrix is elements i, i + 4, i + 8, i + 12; the planes are row3 +/- row.
    return Plane(m.m[3] + sign * m.m[row], m.m[7] + sign * m.m[row + 4], m.m[11] + sign * m.m[row + 8],
                 m.m[15] + sign * m.m[row + 12])
        .Normalized();
}

}  // namespace

// ---- Rect ----

Rect Rect::FromCenterExtent(const Vector2& center, const Vector2& halfSize)
{
    return Rect(center - halfSize, center + halfSize);
}

Rect Rect::Empty()
{
    return Rect(kInfinity, kInfinity, -kInfinity, -kInfinity);
}

bool Rect::Contains(const Vector2& point) const
{
    return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
}

bool Rect::Intersects(const Rect& a, const Rect& b)
{
    return b.max.x >= a.min.x && b.max.y >= a.min.y && a.max.x >= b.min.x && a.max.y >= b.min.y;
}

Rect Rect::Union(const Rect& a, const Rect& b)
{
    return Rect(Vector2::Min(a.min, b.min), Vector2::Max(a.max, b.max));
}

// ---- BoundingBox ----

BoundingBox BoundingBox::Empty()
{
    return BoundingBox(Vector3(kInfinity, kInfinity, kInfinity), Vector3(-kInfinity, -kInfinity, -kInfinity));
}

BoundingBox BoundingBox::FromPoints(int count, const void* points, int stride)
{
    BoundingBox box = Empty();
    const unsigned char* bytes = static_cast<const unsigned char*>(points);
    for (int i = 0; i < count; ++i) {
        Vector3 p;
        std::memcpy(&p, bytes + static_cast<long>(i) * stride, sizeof p);
        box = Extend(box, p);
    }
    return box;
}

void BoundingBox::GetCorners(Vector3 corners[8]) const
{
    for (int level = 0; level < 2; ++level) {
        float z = level == 0 ? min.z : max.z;
        corners[level * 4 + 0] = Vector3(min.x, min.y, z);
        corners[level * 4 + 1] = Vector3(max.x, min.y, z);
        corners[level * 4 + 2] = Vector3(max.x, max.y, z);
        corners[level * 4 + 3] = Vector3(min.x, max.y, z);
    }
}

BoundingBox BoundingBox::Union(const BoundingBox& a, const BoundingBox& b)
{
    return BoundingBox(Vector3::Min(a.min, b.min), Vector3::Max(a.max, b.max));
}

BoundingBox BoundingBox::Extend(const BoundingBox& box, const Vector3& point)
{
    return BoundingBox(Vector3::Min(box.min, point), Vector3::Max(box.max, point));
}

bool BoundingBox::IntersectsSegment(const BoundingBox& box, const Vector3& p0, const Vector3& p1)
{
    Vector3 mid = (p0 + p1) * 0.5f;
    Vector3 h = p1 - mid;
    Vector3 ah(AbsFloat(h.x), AbsFloat(h.y), AbsFloat(h.z));
    Vector3 e = box.HalfSize();
    Vector3 d = mid - box.Center();
    if (AbsFloat(d.x) > e.x + ah.x || AbsFloat(d.y) > e.y + ah.y || AbsFloat(d.z) > e.z + ah.z)
        return false;
    if (AbsFloat(d.y * h.z - d.z * h.y) > e.y * ah.z + e.z * ah.y)
        return false;
    if (AbsFloat(d.x * h.z - d.z * h.x) > e.x * ah.z + e.z * ah.x)
        return false;
    if (AbsFloat(d.x * h.y - d.y * h.x) > e.x * ah.y + e.y * ah.x)
        return false;
    return true;
}

// ---- Plane ----

void Plane::SetFromPointNormal(const Vector3& point, const Vector3& normal)
{
    a = normal.x;
    b = normal.y;
    c = normal.z;
    d = -Vector3::Dot(normal, point);
}

Plane Plane::Normalized() const
{
    float inverse = 1.0f / Normal().Length();
    return Plane(a * inverse, b * inverse, c * inverse, d * inverse);
}

bool Plane::IntersectLine(const Vector3& point, const Vector3& direction, Vector3* out) const
{
    float distance = Distance(point);
    if (AbsFloat(distance) <= 0.001f) {
        *out = point;
        return true;
    }
    float denominator = Vector3::Dot(Normal(), direction);
    if (AbsFloat(denominator) <= 0.001f)
        return false;
    *out = point - direction * (distance / denominator);
    return true;
}

Vector3 Plane::IntersectThree(const Plane& p1, const Plane& p2, const Plane& p3)
{
    // Solves n_i . x = -d_i; each component is a determinant with one column replaced.
    Vector3 n1 = p1.Normal(), n2 = p2.Normal(), n3 = p3.Normal();
    Vector3 n2xn3 = Vector3::Cross(n2, n3);
    float determinant = Vector3::Dot(n1, n2xn3);
    Vector3 sum = n2xn3 * -p1.d + Vector3::Cross(n3, n1) * -p2.d + Vector3::Cross(n1, n2) * -p3.d;
    return sum * (1.0f / determinant);
}

// ---- Frustum ----

void Frustum::SetFromMatrix(const Matrix4& m)
{
    planes[kLeft] = PlaneFromRows(m, 0, 1.0f);
    planes[kRight] = PlaneFromRows(m, 0, -1.0f);
    planes[kBottom] = PlaneFromRows(m, 1, 1.0f);
    planes[kTop] = PlaneFromRows(m, 1, -1.0f);
    planes[kNear] = PlaneFromRows(m, 2, 1.0f);
    planes[kFar] = PlaneFromRows(m, 2, -1.0f);
}

int Frustum::TestSphere(const Sphere& sphere) const
{
    int result = kFrustumInside;
    for (const Plane& plane : planes) {
        float distance = plane.Distance(sphere.center);
        if (distance < -sphere.radius)
            return kFrustumOutside;
        if (distance < sphere.radius)
            result = kFrustumIntersecting;
    }
    return result;
}

// ---- Triangle2D ----

bool Triangle2D::Contains(const Vector2& point) const
{
    float determinant = edge1.x * edge2.y - edge1.y * edge2.x;
    Vector2 q = point - origin;
    float u = (edge2.y * q.x - edge2.x * q.y) / determinant;
    float v = (edge1.x * q.y - edge1.y * q.x) / determinant;
    return u >= 0.0f && v >= 0.0f && u + v <= 1.0f;
}
