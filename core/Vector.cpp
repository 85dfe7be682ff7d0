#include "core/Vector.h"

#include "core/MathUtil.h"

Vector3 Vector3::Perpendicular() const
{
    float ax = AbsFloat(x);
    if (ax > AbsFloat(y) && ax > AbsFloat(z))
        return {-z, 0.0f, x};
    return {0.0f, -z, y};
}

void Vector3::ToSpherical(float* azimuth, float* inclination) const
{
    *azimuth = Atan2(y, x);
    *inclination = kHalfPi - Atan2(z, Sqrt(1.0f - z * z));
}

Vector3 Vector3::Clamp(const Vector3& v, float low, float high)
{
    return {ClampFloat(v.x, low, high), ClampFloat(v.y, low, high), ClampFloat(v.z, low, high)};
}

float Vector3::AngleBetween(const Vector3& a, const Vector3& b)
{
    float d = Dot(a.Normalized(), b.Normalized());
    if (d <= -1.0f)
        return kPi;
    if (d >= 1.0f)
        return 0.0f;
    return Acos(d);
}

Vector3 Vector3::FromSpherical(float azimuth, float inclination)
{
    float sinInclination = Sin(inclination);
    return {Cos(azimuth) * sinInclination, Sin(azimuth) * sinInclination, Cos(inclination)};
}

void Color::SetHsv(float h, float s, float v)
{
    if (s == 0.0f) {
        r = g = b = v;
        return;
    }
    // Hues outside [0, 1) wrap around the colour circle; a non-finite hue counts as red.
    if (!IsFinite(h))
        h = 0.0f;
    else if (h < 0.0f || h >= 1.0f)
        h -= Floor(h);
    float scaled = h * 6.0f;
    int sector = static_cast<int>(scaled);
    float f = scaled - static_cast<float>(sector);
    if (sector > 5)
        sector = 0;
    float p = v * (1.0f - s);
    float q = v * (1.0f - s * f);
    float u = v * (1.0f - s * (1.0f - f));
    switch (sector) {
    case 0: r = v; g = u; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = u; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = u; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
}

void Color::GetHsv(float* h, float* s, float* v) const
{
    float high = MaxFloat(r, MaxFloat(g, b));
    float low = MinFloat(r, MinFloat(g, b));
    float delta = high - low;
    *v = high;
    if (delta == 0.0f) {
        *h = 0.0f;
        *s = 0.0f;
        return;
    }
    *s = delta / high;
    float dr = ((high - r) / 6.0f + delta / 2.0f) / delta;
    float dg = ((high - g) / 6.0f + delta / 2.0f) / delta;
    float db = ((high - b) / 6.0f + delta / 2.0f) / delta;
    float hue = 0.0f;
    if (high == r)
        hue = db - dg;
    else if (high == g)
        hue = 1.0f / 3.0f + dr - db;
    else
        hue = 2.0f / 3.0f + dg - dr;
    if (AbsFloat(hue) <= 0.001f) {
        hue = 0.0f;
    } else {
        if (hue < 0.0f)
            hue += 1.0f;
        if (hue > 1.0f)
            hue -= 1.0f;
    }
    *h = hue;
}
