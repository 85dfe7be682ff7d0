#pragma once
// Quaternion: a rotation stored (w, x, y, z), the scalar part first.
//
// A unit quaternion rotates by 2 acos(w) about (x, y, z); the identity is (1, 0, 0, 0). In a
// product q1 * q2, q2 rotates first. Angles are radians, positive counter-clockwise seen from
// the axis' tip. The physics library stores (x, y, z, w); every crossing converts.
//
//   Quaternion turn = Quaternion::FromAxisAngle(Vector3(0, 0, 1), kHalfPi);
//   Vector3 left = turn.RotateVector(Vector3(1, 0, 0));   // (0, 1, 0)

#include "core/Vector.h"

struct Matrix3;
struct Matrix4;

struct Quaternion {
    float w, x, y, z;

    constexpr Quaternion() : w(1.0f), x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Quaternion(float w, float x, float y, float z) : w(w), x(x), y(y), z(z) {}

    static constexpr Quaternion Identity() { return {1.0f, 0.0f, 0.0f, 0.0f}; }

    // Hamilton product: rotates by other first, then by this.
    constexpr Quaternion operator*(const Quaternion& o) const
    {
        return {w * o.w - x * o.x - y * o.y - z * o.z,
                w * o.x + x * o.w + y * o.z - z * o.y,
                w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w};
    }
    Quaternion& operator*=(const Quaternion& o) { return *this = *this * o; }
    constexpr Quaternion operator-() const { return {-w, -x, -y, -z}; }
    constexpr bool operator==(const Quaternion& o) const { return w == o.w && x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Quaternion& o) const { return !(*this == o); }

    constexpr Quaternion Conjugate() const { return {w, -x, -y, -z}; }
    constexpr float NormSquared() const { return w * w + x * x + y * y + z * z; }
    float Norm() const;
    // The vector part of q * (0, v) * conjugate(q).
    Vector3 RotateVector(const Vector3& v) const;
    // The vector part of q * (1, v) * conjugate(q); the same as RotateVector for a unit q.
    Vector3 RotatePoint(const Vector3& v) const;
    // Conjugate divided by the squared norm.
    Quaternion Inverse() const;
    // q divided by its norm; a zero quaternion gives non-finite components.
    Quaternion Normalized() const;
    // Norm above 1e-4.
    bool IsNonZero() const;

    static float Dot(const Quaternion& a, const Quaternion& b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }
    // (cos(a/2), axis sin(a/2)) of a unit axis.
    static Quaternion FromAxisAngle(const Vector3& axis, float angle);
    // Of axis * angle: the identity when the length is 1e-4 or less.
    static Quaternion FromRotationVector(const Vector3& v);
    // The shortest rotation taking unit a to unit b; a half turn for nearly opposite vectors.
    static Quaternion FromTwoVectors(const Vector3& a, const Vector3& b);
    static Quaternion FromMatrix3(const Matrix3& m);
    static Quaternion FromMatrix4(const Matrix4& m);
    // Spherical interpolation along the shorter arc; t = 0 gives a.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
};
