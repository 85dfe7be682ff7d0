#pragma once
// The value types the physics world computes with: Vector3, Quaternion, Matrix3, Matrix4,
// BoundingBox and Color, with the layouts every subsystem shares.
//
// Plain 32-bit float records without virtual operations, copied freely:
//   Vector3 (x, y, z); Quaternion (w, x, y, z), the scalar part first;
//   Matrix3 and Matrix4 in column order (OpenGL order): element index = column * rows + row,
//   so the translation of a Matrix4 is in elements 12, 13, 14;
//   BoundingBox (minimum corner, then maximum corner); Color (r, g, b, a), usually 0..1.
// Besides the component-wise arithmetic, three helpers build the affine matrices of poses.

struct Vector3 {
    float x, y, z;
};

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator-(const Vector3& a) { return Vector3{-a.x, -a.y, -a.z}; }
inline Vector3 operator*(const Vector3& a, float s) { return Vector3{a.x * s, a.y * s, a.z * s}; }
inline Vector3 operator*(float s, const Vector3& a) { return Vector3{a.x * s, a.y * s, a.z * s}; }
inline Vector3& operator+=(Vector3& a, const Vector3& b) { a = a + b; return a; }
inline Vector3& operator-=(Vector3& a, const Vector3& b) { a = a - b; return a; }
inline Vector3& operator*=(Vector3& a, float s) { a = a * s; return a; }
inline bool operator==(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }

struct Quaternion {
    float w, x, y, z;  // (1, 0, 0, 0) is the identity
};

struct Matrix3 {
    float m[9];  // index = column * 3 + row
};

struct Matrix4 {
    float m[16];  // index = column * 4 + row; translation in 12, 13, 14
};

struct BoundingBox {
    Vector3 min;  // minimum corner
    Vector3 max;  // maximum corner
};

struct Color {
    float r, g, b, a;
};

// The identity matrix.
inline Matrix4 IdentityMatrix4()
{
    return Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

// translation(position) x rotation(orientation) for a unit quaternion.
inline Matrix4 PoseMatrix(const Vector3& position, const Quaternion& q)
{
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    return Matrix4{{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0,
                    2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0,
                    2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0,
                    position.x, position.y, position.z, 1}};
}

// a x b for two affine matrices (b acts first); the bottom row is written (0, 0, 0, 1).
inline Matrix4 AffineProduct(const Matrix4& a, const Matrix4& b)
{
    Matrix4 r{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 3; ++row) {
            float sum = a.m[row] * b.m[column * 4] + a.m[4 + row] * b.m[column * 4 + 1] + a.m[8 + row] * b.m[column * 4 + 2];
            r.m[column * 4 + row] = column == 3 ? sum + a.m[12 + row] : sum;
        }
    }
    r.m[15] = 1;
    return r;
}
