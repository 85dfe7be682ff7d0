#pragma once
// Scalar helpers of the math library: float minimum and maximum (with their NaN rules), clamping,
// signs, powers of two, angle wrapping and conversion, tolerant comparisons, and single-precision
// wrappers of the elementary functions. Integers and doubles use std::min, std::max, std::abs.
//
// The elementary functions compute in double precision and round to float, so every platform
// gives the same float for the same argument; use them rather than the <cmath> overloads where
// results feed simulation or data.

#include <cstdint>

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kHalfPi = 1.57079632679489661923f;

// b when b <= a, else a (a NaN in b gives a).
inline float MinFloat(float a, float b) { return b <= a ? b : a; }
// a when a > b, else b.
inline float MaxFloat(float a, float b) { return a > b ? a : b; }

// low when v < low, else the smaller of v and high.
inline int ClampInt(int v, int low, int high) { return v < low ? low : (v < high ? v : high); }
// low when v < low, high when v > high, else v.
inline float ClampFloat(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }

// 1 for positive, -1 for negative, 0 for zero.
inline float Sign(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }
inline float Square(float x) { return x * x; }
inline float AbsFloat(float x) { return x < 0.0f ? -x : x; }
// Neither infinite nor NaN.
bool IsFinite(float x);

// Exactly one bit of the (non-negative) value set; false for 0.
inline bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }
// 1 for n < 2, else the smallest power of two >= n (n up to 2^30).
int NextPowerOfTwo(int n);
// Widens a colour channel of fromBits to toBits by repeating its high bits (5-bit 31 becomes
// 8-bit 255); fromBits <= toBits <= 2 * fromBits.
inline std::uint32_t ExpandBits(std::uint32_t value, int fromBits, int toBits)
{
    return (value << (toBits - fromBits)) | (value >> (2 * fromBits - toBits));
}

// One step of wrapping into [-pi, pi]: a + 2 pi below -pi, a - 2 pi above pi.
float WrapAngle(float radians);
inline float DegToRad(float degrees) { return degrees * 0.0174532925199432958f; }
inline float RadToDeg(float radians) { return radians * 57.2957795130823208768f; }

inline bool IsNearZero(float value, float tolerance) { return AbsFloat(value) <= tolerance; }
// a == b, or the difference within both the absolute bound and relative * the larger magnitude.
bool NearlyEqual(float a, float b, float relative, float absolute);

// Elementary functions on floats, computed in double precision and rounded to float.
float Acos(float x);  // as pi/2 - atan2(x, sqrt(1 - x^2))
float Asin(float x);
float Atan(float x);
float Atan2(float y, float x);
float Cos(float x);
float Sin(float x);
float Tan(float x);
float Exp(float x);
float Pow(float base, float exponent);
float Sqrt(float x);
float Floor(float x);
float Fmod(float x, float y);
