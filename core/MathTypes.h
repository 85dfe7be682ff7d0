#pragma once
// The value types the physics world computes with: Vector3, Quaternion, Matrix3, Matrix4 and
// BoundingBox, with the layouts every subsystem shares.
//
// Plain 32-bit float records without virtual operations, copied freely:
//   Vector3 (x, y, z); Quaternion (w, x, y, z), the scalar part first;
//   Matrix3 and Matrix4 in column order (OpenGL order): element index = column * rows + row,
//   so the translation of a Matrix4 is in elements 12, 13, 14;
//   BoundingBox (minimum corner, then maximum corner).
// Only the component-wise arithmetic lives here; the rest of the math library (products,
// inversions, interpolation) is written where it is used.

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
