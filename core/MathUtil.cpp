#include "core/MathUtil.h"

#include <cmath>

bool IsFinite(float x)
{
    return std::isfinite(x);
}

int NextPowerOfTwo(int n)
{
    int power = 1;
    while (power < n && power < (1 << 30))
        power <<= 1;
    return power;
}

float WrapAngle(float radians)
{
    if (radians < -kPi)
        return radians + kTwoPi;
    if (radians > kPi)
        return radians - kTwoPi;
    return radians;
}

bool NearlyEqual(float a, float b, float relative, float absolute)
{
    if (a == b)
        return true;
    float difference = AbsFloat(a - b);
    return difference <= absolute && difference <= relative * MaxFloat(AbsFloat(a), AbsFloat(b));
}

float Acos(float x)
{
    double d = x;
    return static_cast<float>(M_PI / 2 - std::atan2(d, std::sqrt(1.0 - d * d)));
}

float Asin(float x) { return static_cast<float>(std::asin(static_cast<double>(x))); }
float Atan(float x) { return static_cast<float>(std::atan(static_cast<double>(x))); }
float Atan2(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }
float Cos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
float Sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float Tan(float x) { return static_cast<float>(std::tan(static_cast<double>(x))); }
float Exp(float x) { return static_cast<float>(std::exp(static_cast<double>(x))); }
float Pow(float base, float exponent)
{
    return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}
float Sqrt(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }
float Floor(float x) { return static_cast<float>(std::floor(static_cast<double>(x))); }
float Fmod(float x, float y) { return static_cast<float>(std::fmod(static_cast<double>(x), static_cast<double>(y))); }
