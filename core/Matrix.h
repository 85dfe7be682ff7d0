#pragma once
// Matrix3 and Matrix4: column-major matrices in the OpenGL element order.
//
// Element index = column * rows + row. Vectors are columns, transformed as M * v; in A * B, B acts
// first. The columns of a rotation part are the images of the x, y and z axes. A Matrix4's
// translation is in elements 12, 13, 14 and its bottom row is elements 3, 7, 11, 15; an affine
// matrix has the bottom row (0, 0, 0, 1), which the affine operations assume and write.
// Projections map the view volume (the camera looks along -z) to clip z from -w to +w.
//
//   Matrix4 world = Matrix4::MultiplyAffine(Matrix4::Translation(position), Matrix4::FromQuaternion(turn));
//   Vector3 p = world.TransformPoint(local);

#include "core/Vector.h"

struct Quaternion;

struct Matrix3 {
    float m[9];  // column * 3 + row

    // The identity.
    Matrix3();
    explicit Matrix3(const float* elements);

    // Row r, column c.
    float& At(int row, int column) { return m[column * 3 + row]; }
    float At(int row, int column) const { return m[column * 3 + row]; }

    static Matrix3 Identity();
    // The 2-D homogeneous translation: identity with elements 6, 7 = t.
    static Matrix3 Translation2D(const Vector2& t);
    // Diagonal (s.x, s.y, 1).
    static Matrix3 Scale2D(const Vector2& s);
    static Matrix3 FromQuaternion(const Quaternion& q);
    static Matrix3 FromAxisAngle(const Vector3& axis, float angle);
    static Matrix3 RotationZ(float angle);

    // Adjugate / determinant (a singular matrix gives non-finite elements).
    Matrix3 Inverse() const;
    float Determinant() const;
    Matrix3 Transposed() const;
    Matrix3 operator*(const Matrix3& o) const;
    Vector3 operator*(const Vector3& v) const;
    Matrix3& operator*=(const Matrix3& o);
    // this * transpose(other).
    Matrix3 MultiplyTransposed(const Matrix3& o) const;
    bool operator==(const Matrix3& o) const;
};

struct Matrix4 {
    float m[16];  // column * 4 + row

    // The identity.
    Matrix4();
    explicit Matrix4(const float* elements);

    // Row r, column c.
    float& At(int row, int column) { return m[column * 4 + row]; }
    float At(int row, int column) const { return m[column * 4 + row]; }

    static Matrix4 Identity();
    static Matrix4 Translation(const Vector3& t);
    // s on the diagonal, 1 last.
    static Matrix4 Scaling(const Vector3& s);
    static Matrix4 FromQuaternion(const Quaternion& q);
    // Translation(position) x rotation(orientation): the pose of a body as a matrix.
    static Matrix4 FromPose(const Vector3& position, const Quaternion& orientation);
    static Matrix4 FromAxisAngle(const Vector3& axis, float angle);
    static Matrix4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // fovY in radians.
    static Matrix4 Perspective(float fovY, float aspect, float zNear, float zFar);
    // A view matrix: rotation rows right, up, -forward; the eye moved to the origin.
    static Matrix4 FromCameraBasis(const Vector3& eye, const Vector3& right, const Vector3& up, const Vector3& forward);
    static Matrix4 LookAt(const Vector3& eye, const Vector3& forward, const Vector3& up);
    // Projects points along a light direction onto the plane (a, b, c, d); divide by w afterwards.
    static Matrix4 PlanarShadow(const Vector4& plane, const Vector3& lightDirection);
    // The product of two affine matrices, bottom row (0, 0, 0, 1).
    static Matrix4 MultiplyAffine(const Matrix4& a, const Matrix4& b);

    // General 4x4 product.
    Matrix4 operator*(const Matrix4& o) const;
    // this = this * other, both affine.
    void MultiplyAffineAssign(const Matrix4& o);
    // this * other with other's bottom row taken as (0, 0, 0, 1); this may be a projection.
    Matrix4 MultiplyByAffine(const Matrix4& o) const;
    // this * other with this's bottom row taken as (0, 0, 0, 1); the result's bottom row is other's.
    Matrix4 AffineTimes(const Matrix4& o) const;
    // Rotation part R becomes R * rotation; the translation is kept.
    void MultiplyRotation(const Matrix3& rotation);
    // Copies the upper three rows of other and writes the bottom row (0, 0, 0, 1).
    void SetAffine(const Matrix4& o);

    // R * p + t (the bottom row ignored).
    Vector3 TransformPoint(const Vector3& p) const;
    // R * v.
    Vector3 TransformVector(const Vector3& v) const;
    // (M * (p, 1)).xyz / w.
    Vector3 TransformPointProjective(const Vector3& p) const;
    Vector4 operator*(const Vector4& v) const;

    // Column n: 0 x axis, 1 y axis, 2 z axis, 3 translation.
    Vector3 GetColumn(int n) const { return {m[4 * n], m[4 * n + 1], m[4 * n + 2]}; }
    void SetColumn(int n, const Vector3& v) { m[4 * n] = v.x; m[4 * n + 1] = v.y; m[4 * n + 2] = v.z; }
    Vector3 GetTranslation() const { return {m[12], m[13], m[14]}; }
    void SetTranslation(const Vector3& t) { m[12] = t.x; m[13] = t.y; m[14] = t.z; }
    // The rotation part, and its transpose.
    Matrix3 GetRotation() const;
    Matrix3 GetRotationTransposed() const;
    Matrix4 Transposed() const;

    // Exact equality of the twelve elements outside the bottom row.
    bool EqualsAffine(const Matrix4& o) const;
    bool operator==(const Matrix4& o) const;
    // General inverse by cofactors (a singular matrix gives non-finite elements).
    Matrix4 Inverse() const;
    // Inverse of an affine matrix: rotation part inverted, translation -R^-1 t.
    Matrix4 InverseAffine() const;
    // Splits an affine matrix into scale, rotation and translation; false for a singular rotation
    // part, leaving the outputs unwritten. A mirroring matrix gives negative scales.
    bool Decompose(Vector3* scale, Quaternion* rotation, Vector3* translation) const;
};

Matrix4 operator*(float s, const Matrix4& matrix);
