#pragma once
// Linear interpolation in the car's curves (torque curves, driveline friction, rpm factors) and
// the small table lookups of the force model. Hot: no logging, no allocation.
//
//   float torque = InterpolateCurve(params.torqueCurve, params.torquePointCount, rpm, 100.0f, 0.0f);

#include "car/CarPhysicsData.h"

// The value at x between the points (sorted by rpm); below before the first point, above after
// the last; a point's own x gives its value.
inline float InterpolateCurve(const CurvePoint* points, int count, float x, float below, float above)
{
    if (count < 1 || x < points[0].rpm)
        return below;
    for (int i = 1; i < count; ++i) {
        const CurvePoint& b = points[i];
        if (x <= b.rpm) {
            const CurvePoint& a = points[i - 1];
            float span = b.rpm - a.rpm;
            return span > 0.0f ? a.value + (b.value - a.value) * (x - a.rpm) / span : b.value;
        }
    }
    return x == points[count - 1].rpm ? points[count - 1].value : above;
}

// The same held at the end values outside the points.
inline float InterpolateCurveClamped(const CurvePoint* points, int count, float x)
{
    if (count < 1)
        return 0.0f;
    return InterpolateCurve(points, count, x, points[0].value, points[count - 1].value);
}
