#include "core/Matrix.h"

#include "core/MathUtil.h"
#include "core/Quaternion.h"

#include <cstring>

namespace {

// Rotation rows of a unit quaternion, written through a row/column setter.
template <typename Set>
void RotationFromQuaternion(const Quaternion& q, Set set)
{
    float w = q.w, x = q.x, y = q.y, z = q.z;
    set(0, 0, 1.0f - 2.0f * (y * y + z * z));
    set(0, 1, 2.0f * (x * y - w * z));
    set(0, 2, 2.0f * (x * z + w * y));
    set(1, 0, 2.0f * (x * y + w * z));
    set(1, 1, 1.0f - 2.0f * (x * x + z * z));
    set(1, 2, 2.0f * (y * z - w * x));
    set(2, 0, 2.0f * (x * z - w * y));
    set(2, 1, 2.0f * (y * z + w * x));
    set(2, 2, 1.0f - 2.0f * (x * x + y * y));
}

// Rodrigues' rotation about a unit axis.
template <typename Set>
void RotationFromAxisAngle(const Vector3& axis, float angle, Set set)
{
    float c = Cos(angle), s = Sin(angle), t = 1.0f - c;
    float x = axis.x, y = axis.y, z = axis.z;
    set(0, 0, t * x * x + c);
    set(0, 1, t * x * y - s * z);
    set(0, 2, t * x * z + s * y);
    set(1, 0, t * x * y + s * z);
    set(1, 1, t * y * y + c);
    set(1, 2, t * y * z - s * x);
    set(2, 0, t * x * z - s * y);
    set(2, 1, t * y * z + s * x);
    set(2, 2, t * z * z + c);
}

}  // namespace

// ---- Matrix3 ----

Matrix3::Matrix3() : m{1, 0, 0, 0, 1, 0, 0, 0, 1} {}

Matrix3::Matrix3(const float* elements)
{
    std::memcpy(m, elements, sizeof m);
}

Matrix3 Matrix3::Identity()
{
    return Matrix3();
}

Matrix3 Matrix3::Translation2D(const Vector2& t)
{
    Matrix3 r;
    r.m[6] = t.x;
    r.m[7] = t.y;
    return r;
}

Matrix3 Matrix3::Scale2D(const Vector2& s)
{
    Matrix3 r;
    r.m[0] = s.x;
    r.m[4] = s.y;
    return r;
}

Matrix3 Matrix3::FromQuaternion(const Quaternion& q)
{
    Matrix3 r;
    RotationFromQuaternion(q, [&r](int row, int column, float v) { r.At(row, column) = v; });
    return r;
}

Matrix3 Matrix3::FromAxisAngle(const Vector3& axis, float angle)
{
    Matrix3 r;
    RotationFromAxisAngle(axis, angle, [&r](int row, int column, float v) { r.At(row, column) = v; });
    return r;
}

Matrix3 Matrix3::RotationZ(float angle)
{
    return FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), angle);
}

float Matrix3::Determinant() const
{
    return m[0] * (m[4] * m[8] - m[7] * m[5]) - m[3] * (m[1] * m[8] - m[7] * m[2]) + m[6] * (m[1] * m[5] - m[4] * m[2]);
}

Matrix3 Matrix3::Inverse() const
{
    Matrix3 r;
    float inverse = 1.0f / Determinant();
    r.m[0] = (m[4] * m[8] - m[5] * m[7]) * inverse;
    r.m[1] = (m[2] * m[7] - m[1] * m[8]) * inverse;
    r.m[2] = (m[1] * m[5] - m[2] * m[4]) * inverse;
    r.m[3] = (m[5] * m[6] - m[3] * m[8]) * inverse;
    r.m[4] = (m[0] * m[8] - m[2] * m[6]) * inverse;
    r.m[5] = (m[2] * m[3] - m[0] * m[5]) * inverse;
    r.m[6] = (m[3] * m[7] - m[4] * m[6]) * inverse;
    r.m[7] = (m[1] * m[6] - m[0] * m[7]) * inverse;
    r.m[8] = (m[0] * m[4] - m[1] * m[3]) * inverse;
    return r;
}

Matrix3 Matrix3::Transposed() const
{
    Matrix3 r;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            r.At(row, column) = At(column, row);
    return r;
}

Matrix3 Matrix3::operator*(const Matrix3& o) const
{
    Matrix3 r;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            r.At(row, column) = At(row, 0) * o.At(0, column) + At(row, 1) * o.At(1, column) + At(row, 2) * o.At(2, column);
    return r;
}

Vector3 Matrix3::operator*(const Vector3& v) const
{
    return {m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
            m[2] * v.x + m[5] * v.y + m[8] * v.z};
}

Matrix3& Matrix3::operator*=(const Matrix3& o)
{
    return *this = *this * o;
}

Matrix3 Matrix3::MultiplyTransposed(const Matrix3& o) const
{
    Matrix3 r;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            r.At(row, column) = At(row, 0) * o.At(column, 0) + At(row, 1) * o.At(column, 1) + At(row, 2) * o.At(column, 2);
    return r;
}

bool Matrix3::operator==(const Matrix3& o) const
{
    for (int i = 0; i < 9; ++i)
        if (m[i] != o.m[i])
            return false;
    return true;
}

// ---- Matrix4 ----

Matrix4::Matrix4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

Matrix4::Matrix4(const float* elements)
{
    std::memcpy(m, elements, sizeof m);
}

Matrix4 Matrix4::Identity()
{
    return Matrix4();
}

Matrix4 Matrix4::Translation(const Vector3& t)
{
    Matrix4 r;
    r.SetTranslation(t);
    return r;
}

Matrix4 Matrix4::Scaling(const Vector3& s)
{
    Matrix4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

Matrix4 Matrix4::FromQuaternion(const Quaternion& q)
{
    Matrix4 r;
    RotationFromQuaternion(q, [&r](int row, int column, float v) { r.At(row, column) = v; });
    return r;
}

Matrix4 Matrix4::FromPose(const Vector3& position, const Quaternion& orientation)
{
    Matrix4 r = FromQuaternion(orientation);
    r.SetTranslation(position);
    return r;
}

Matrix4 Matrix4::FromAxisAngle(const Vector3& axis, float angle)
{
    Matrix4 r;
    RotationFromAxisAngle(axis, angle, [&r](int row, int column, float v) { r.At(row, column) = v; });
    return r;
}

Matrix4 Matrix4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4 r;
    std::memset(r.m, 0, sizeof r.m);
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = -2.0f / (zFar - zNear);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(zFar + zNear) / (zFar - zNear);
    r.m[15] = 1.0f;
    return r;
}

Matrix4 Matrix4::Perspective(float fovY, float aspect, float zNear, float zFar)
{
    Matrix4 r;
    std::memset(r.m, 0, sizeof r.m);
    float c = 1.0f / Tan(fovY * 0.5f);
    r.m[0] = c / aspect;
    r.m[5] = c;
    r.m[10] = -(zFar + zNear) / (zFar - zNear);
    r.m[11] = -1.0f;
    r.m[14] = -2.0f * zNear * zFar / (zFar - zNear);
    return r;
}

Matrix4 Matrix4::FromCameraBasis(const Vector3& eye, const Vector3& right, const Vector3& up, const Vector3& forward)
{
    Matrix4 r;
    r.m[0] = right.x;
    r.m[4] = right.y;
    r.m[8] = right.z;
    r.m[1] = up.x;
    r.m[5] = up.y;
    r.m[9] = up.z;
    r.m[2] = -forward.x;
    r.m[6] = -forward.y;
    r.m[10] = -forward.z;
    r.m[12] = -Vector3::Dot(right, eye);
    r.m[13] = -Vector3::Dot(up, eye);
    r.m[14] = Vector3::Dot(forward, eye);
    return r;
}

Matrix4 Matrix4::LookAt(const Vector3& eye, const Vector3& forward, const Vector3& up)
{
    Vector3 right = Vector3::Cross(forward, up).Normalized();
    Vector3 trueUp = Vector3::Cross(right, forward);
    return FromCameraBasis(eye, right, trueUp, forward);
}

Matrix4 Matrix4::PlanarShadow(const Vector4& plane, const Vector3& lightDirection)
{
    Vector3 normal(plane.x, plane.y, plane.z);
    Vector3 l = lightDirection;
    if (Vector3::Dot(normal, l) > 0.0f)
        l = -l;
    float k = -Vector3::Dot(normal, l);
    const float p[4] = {plane.x, plane.y, plane.z, plane.w};
    const float light[3] = {l.x, l.y, l.z};
    Matrix4 r;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            r.At(row, column) = light[row] * p[column] + (row == column ? k : 0.0f);
    r.m[3] = r.m[7] = r.m[11] = 0.0f;
    r.m[15] = k;
    return r;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const
{
    Matrix4 r;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            r.At(row, column) = At(row, 0) * o.At(0, column) + At(row, 1) * o.At(1, column) +
                                At(row, 2) * o.At(2, column) + At(row, 3) * o.At(3, column);
    return r;
}

Matrix4 Matrix4::MultiplyAffine(const Matrix4& a, const Matrix4& b)
{
    Matrix4 r;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 3; ++row) {
            float v = a.At(row, 0) * b.At(0, column) + a.At(row, 1) * b.At(1, column) + a.At(row, 2) * b.At(2, column);
            if (column == 3)
                v += a.At(row, 3);
            r.At(row, column) = v;
        }
    }
    r.m[3] = r.m[7] = r.m[11] = 0.0f;
    r.m[15] = 1.0f;
    return r;
}

void Matrix4::MultiplyAffineAssign(const Matrix4& o)
{
    *this = MultiplyAffine(*this, o);
}

Matrix4 Matrix4::MultiplyByAffine(const Matrix4& o) const
{
    Matrix4 r;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float v = At(row, 0) * o.At(0, column) + At(row, 1) * o.At(1, column) + At(row, 2) * o.At(2, column);
            if (column == 3)
                v += At(row, 3);
            r.At(row, column) = v;
        }
    }
    return r;
}

Matrix4 Matrix4::AffineTimes(const Matrix4& o) const
{
    Matrix4 r;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 3; ++row)
            r.At(row, column) = At(row, 0) * o.At(0, column) + At(row, 1) * o.At(1, column) +
                                At(row, 2) * o.At(2, column) + At(row, 3) * o.At(3, column);
        r.At(3, column) = o.At(3, column);
    }
    return r;
}

void Matrix4::MultiplyRotation(const Matrix3& rotation)
{
    Matrix3 product = GetRotation() * rotation;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            At(row, column) = product.At(row, column);
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
}

void Matrix4::SetAffine(const Matrix4& o)
{
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 3; ++row)
            At(row, column) = o.At(row, column);
        At(3, column) = column == 3 ? 1.0f : 0.0f;
    }
}

Vector3 Matrix4::TransformPoint(const Vector3& p) const
{
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vector3 Matrix4::TransformVector(const Vector3& v) const
{
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Vector3 Matrix4::TransformPointProjective(const Vector3& p) const
{
    Vector4 r = *this * Vector4(p.x, p.y, p.z, 1.0f);
    float inverse = 1.0f / r.w;
    return {r.x * inverse, r.y * inverse, r.z * inverse};
}

Vector4 Matrix4::operator*(const Vector4& v) const
{
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Matrix3 Matrix4::GetRotation() const
{
    Matrix3 r;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            r.At(row, column) = At(row, column);
    return r;
}

Matrix3 Matrix4::GetRotationTransposed() const
{
    return GetRotation().Transposed();
}

Matrix4 Matrix4::Transposed() const
{
    Matrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            r.At(row, column) = At(column, row);
    return r;
}

bool Matrix4::EqualsAffine(const Matrix4& o) const
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
            if (At(row, column) != o.At(row, column))
                return false;
    return true;
}

bool Matrix4::operator==(const Matrix4& o) const
{
    for (int i = 0; i < 16; ++i)
        if (m[i] != o.m[i])
            return false;
    return true;
}

Matrix4 Matrix4::Inverse() const
{
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    float determinant = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    float scale = 1.0f / determinant;
    Matrix4 r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = inv[i] * scale;
    return r;
}

Matrix4 Matrix4::InverseAffine() const
{
    Matrix3 inverse = GetRotation().Inverse();
    Vector3 t = inverse * GetTranslation();
    Matrix4 r;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            r.At(row, column) = inverse.At(row, column);
    r.SetTranslation(-t);
    return r;
}

bool Matrix4::Decompose(Vector3* scale, Quaternion* rotation, Vector3* translation) const
{
    Matrix3 r = GetRotation();
    if (r.Determinant() == 0.0f)
        return false;
    Vector3 columns[3] = {GetColumn(0), GetColumn(1), GetColumn(2)};
    Vector3 lengths(columns[0].Length(), columns[1].Length(), columns[2].Length());
    columns[0] *= 1.0f / lengths.x;
    columns[1] *= 1.0f / lengths.y;
    columns[2] *= 1.0f / lengths.z;
    if (Vector3::Dot(Vector3::Cross(columns[0], columns[1]), columns[2]) < 0.0f) {
        lengths = -lengths;
        for (Vector3& column : columns)
            column = -column;
    }
    Matrix3 basis;
    for (int column = 0; column < 3; ++column) {
        basis.At(0, column) = columns[column].x;
        basis.At(1, column) = columns[column].y;
        basis.At(2, column) = columns[column].z;
    }
    *translation = GetTranslation();
    *scale = lengths;
    *rotation = Quaternion::FromMatrix3(basis);
    return true;
}

Matrix4 operator*(float s, const Matrix4& matrix)
{
    Matrix4 r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = s * matrix.m[i];
    return r;
}
