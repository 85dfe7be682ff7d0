#pragma once
// Air on the body: drag against the motion and downforce onto the road.

#include <algorithm>

constexpr float kAirDensity = 1.29f;       // kg/m^3
constexpr float kMaxFrontalArea = 30.0f;   // m^2, the most any adjustment makes of the front

// kg/m^3 the car meets when the cars ahead take slipstreamShare (0..1) of the drag away.
inline float AirDensity(float slipstreamShare) { return (1.0f - slipstreamShare) * kAirDensity; }

// m^2 of frontal area after the race's adjustments.
inline float EffectiveFrontalArea(float frontalArea, float areaFactor, float extraArea)
{
    return std::clamp(frontalArea * areaFactor + extraArea, 0.0f, kMaxFrontalArea);
}

// N of drag (cd x 1/2 rho x area x v^2), or of downforce with the downforce coefficient.
inline float AeroForce(float coefficient, float density, float area, float speed)
{
    return coefficient * 0.5f * density * area * speed * speed;
}
