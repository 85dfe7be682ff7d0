#pragma once
// Vector2, Vector3, Vector4 and Color: plain value types of 32-bit floats, copied freely.
//
// Vectors are columns (a matrix transforms them as M * v). Positions, directions and velocities
// are Vector3 in metres and metres per second, right-handed with z up. Color is (r, g, b, a),
// usually 0..1, laid out like Vector4 and sharing its arithmetic.
//
//   Vector3 forward = Vector3::Cross(up, right).Normalized();
//   float speed = velocity.Length();

#include <cmath>

struct Vector2 {
    float x, y;

    constexpr Vector2() : x(0.0f), y(0.0f) {}
    constexpr Vector2(float x, float y) : x(x), y(y) {}

    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2& operator+=(const Vector2& o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(const Vector2& o) { x -= o.x; y -= o.y; return *this; }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vector2& o) const { return !(*this == o); }

    float Length() const { return std::sqrt(x * x + y * y); }
    // The vector times 1 / length; a zero vector gives non-finite components.
    Vector2 Normalized() const { return *this * (1.0f / Length()); }

    static constexpr Vector2 Min(const Vector2& a, const Vector2& b)
    {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
    }
    static constexpr Vector2 Max(const Vector2& a, const Vector2& b)
    {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
    }
};

inline constexpr Vector2 operator*(float s, const Vector2& v) { return v * s; }

struct Vector3 {
    float x, y, z;

    constexpr Vector3() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vector3& o) const { return !(*this == o); }

    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float LengthSquared() const { return x * x + y * y + z * z; }
    // The vector times 1 / length; a zero vector gives non-finite components.
    Vector3 Normalized() const { return *this * (1.0f / Length()); }
    // Squared length above (1e-4)^2.
    constexpr bool IsNonZero() const { return LengthSquared() > 1e-4f * 1e-4f; }
    // (-z, 0, x) when |x| exceeds both |y| and |z|, else (0, -z, y); not normalised.
    Vector3 Perpendicular() const;
    // Of a unit vector: azimuth = atan2(y, x), inclination from +z.
    void ToSpherical(float* azimuth, float* inclination) const;

    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Length(); }
    static constexpr float DistanceSquared(const Vector3& a, const Vector3& b) { return (a - b).LengthSquared(); }
    static constexpr Vector3 Min(const Vector3& a, const Vector3& b)
    {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    static constexpr Vector3 Max(const Vector3& a, const Vector3& b)
    {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }
    // Each component limited to [low, high].
    static Vector3 Clamp(const Vector3& v, float low, float high);
    // The angle in radians between two non-zero vectors, 0..pi.
    static float AngleBetween(const Vector3& a, const Vector3& b);
    // The unit vector of the spherical angles (inclination measured from +z).
    static Vector3 FromSpherical(float azimuth, float inclination);
};

inline constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

struct Vector4 {
    float x, y, z, w;

    constexpr Vector4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vector4 operator+(const Vector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(const Vector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    Vector4& operator+=(const Vector4& o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
    Vector4& operator-=(const Vector4& o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
    Vector4& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    constexpr bool operator==(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    constexpr bool operator!=(const Vector4& o) const { return !(*this == o); }

    void Set(float nx, float ny, float nz, float nw) { x = nx; y = ny; z = nz; w = nw; }
    void Zero() { x = y = z = w = 0.0f; }

    static constexpr Vector4 Min(const Vector4& a, const Vector4& b)
    {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, a.w < b.w ? a.w : b.w};
    }
    static constexpr Vector4 Max(const Vector4& a, const Vector4& b)
    {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w > b.w ? a.w : b.w};
    }
};

inline constexpr Vector4 operator*(float s, const Vector4& v) { return v * s; }

struct Color {
    float r, g, b, a;

    constexpr Color() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    constexpr Color(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
    constexpr explicit Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    constexpr Vector4 ToVector4() const { return {r, g, b, a}; }

    constexpr Color operator-() const { return {-r, -g, -b, -a}; }
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color& operator+=(const Color& o) { r += o.r; g += o.g; b += o.b; a += o.a; return *this; }
    Color& operator-=(const Color& o) { r -= o.r; g -= o.g; b -= o.b; a -= o.a; return *this; }
    Color& operator*=(float s) { r *= s; g *= s; b *= s; a *= s; return *this; }
    constexpr bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color& o) const { return !(*this == o); }

    constexpr float Luminance() const { return 0.2125f * r + 0.7154f * g + 0.0721f * b; }
    // Sets r, g, b from hue, saturation and value, each 0..1 (a hue of 1 is red again); a is kept.
    void SetHsv(float h, float s, float v);
    // Hue, saturation and value of r, g, b; the hue lies in [0, 1].
    void GetHsv(float* h, float* s, float* v) const;
};

inline constexpr Color operator*(float s, const Color& c) { return c * s; }
