#include "core/Quaternion.h"

#include "core/Matrix.h"
#include "core/MathUtil.h"

namespace {

// The rotation of a 3x3 rotation part given by its rows; ties between the diagonal elements fall
// through to the later branch.
Quaternion FromRotationRows(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                            float m22)
{
    float trace = m00 + m11 + m22;
    if (trace > 0.001f) {
        float s = Sqrt(trace + 1.0f);
        float t = 0.5f / s;
        return {s * 0.5f, (m21 - m12) * t, (m02 - m20) * t, (m10 - m01) * t};
    }
    if (m00 > m11 && m00 > m22) {
        float s = Sqrt(m00 - m11 - m22 + 1.0f);
        float t = 0.5f / s;
        return {(m21 - m12) * t, s * 0.5f, (m01 + m10) * t, (m02 + m20) * t};
    }
    if (m11 > m00 && m11 > m22) {
        float s = Sqrt(m11 - m22 - m00 + 1.0f);
        float t = 0.5f / s;
        return {(m02 - m20) * t, (m01 + m10) * t, s * 0.5f, (m12 + m21) * t};
    }
    float s = Sqrt(m22 - m00 - m11 + 1.0f);
    float t = 0.5f / s;
    return {(m10 - m01) * t, (m02 + m20) * t, (m12 + m21) * t, s * 0.5f};
}

}  // namespace

float Quaternion::Norm() const
{
    return Sqrt(NormSquared());
}

Vector3 Quaternion::RotateVector(const Vector3& v) const
{
    Quaternion r = *this * Quaternion(0.0f, v.x, v.y, v.z) * Conjugate();
    return {r.x, r.y, r.z};
}

Vector3 Quaternion::RotatePoint(const Vector3& v) const
{
    Quaternion r = *this * Quaternion(1.0f, v.x, v.y, v.z) * Conjugate();
    return {r.x, r.y, r.z};
}

Quaternion Quaternion::Inverse() const
{
    float inverse = 1.0f / NormSquared();
    return {w * inverse, -x * inverse, -y * inverse, -z * inverse};
}

Quaternion Quaternion::Normalized() const
{
    float inverse = 1.0f / Norm();
    return {w * inverse, x * inverse, y * inverse, z * inverse};
}

bool Quaternion::IsNonZero() const
{
    return Norm() > 1e-4f;
}

Quaternion Quaternion::FromAxisAngle(const Vector3& axis, float angle)
{
    float c = Cos(angle * 0.5f);
    if (c == 1.0f)
        return Identity();
    float s = Sin(angle * 0.5f);
    return {c, axis.x * s, axis.y * s, axis.z * s};
}

Quaternion Quaternion::FromRotationVector(const Vector3& v)
{
    float length = v.Length();
    if (length > 1e-4f)
        return FromAxisAngle(v * (1.0f / length), length);
    return Identity();
}

Quaternion Quaternion::FromTwoVectors(const Vector3& a, const Vector3& b)
{
    float d = Vector3::Dot(a, b);
    if (d >= -0.9997f) {
        Vector3 c = Vector3::Cross(a, b);
        float s = 1.0f / Sqrt(2.0f * (1.0f + d));
        return {1.0f / (2.0f * s), c.x * s, c.y * s, c.z * s};
    }
    Vector3 n = a.Perpendicular().Normalized();
    return {0.0f, n.x, n.y, n.z};
}

Quaternion Quaternion::FromMatrix3(const Matrix3& m)
{
    return FromRotationRows(m.At(0, 0), m.At(0, 1), m.At(0, 2), m.At(1, 0), m.At(1, 1), m.At(1, 2), m.At(2, 0),
                            m.At(2, 1), m.At(2, 2));
}

Quaternion Quaternion::FromMatrix4(const Matrix4& m)
{
    return FromRotationRows(m.At(0, 0), m.At(0, 1), m.At(0, 2), m.At(1, 0), m.At(1, 1), m.At(1, 2), m.At(2, 0),
                            m.At(2, 1), m.At(2, 2));
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t)
{
    float d = Dot(a, b);
    Quaternion to = b;
    if (d < 0.0f) {
        d = -d;
        to = -b;
    }
    if (1.0f - d < 1e-7f)
        return a;
    float angle = Acos(d);
    float inverseSin = 1.0f / Sin(angle);
    float wa = Sin((1.0f - t) * angle) * inverseSin;
    float wb = Sin(t * angle) * inverseSin;
    return {a.w * wa + to.w * wb, a.x * wa + to.x * wb, a.y * wa + to.y * wb, a.z * wa + to.z * wb};
}
