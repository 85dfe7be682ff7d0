#pragma once
// Gearbox, driveline and differential as the driven wheels feel them: the inertia behind the
// wheels, the driveline's friction and the limited-slip differential's coupling.

#include "car/CarCurve.h"

#include <algorithm>
#include <cmath>

// kg m^2 the driven wheels turn together: each gear's own inertia, the engine while the clutch
// holds, the driveline, all seen through the ratios, and the wheels themselves.
inline float DrivelineInertiaAtWheels(float gearInertia, float gearRatio, bool clutchHolds, float engineInertia,
                                      float drivelineInertia, float finalRatio, float drivenWheelsInertia)
{
    const float ratio2 = gearRatio * gearRatio;
    const float engineSide = gearInertia * ratio2 + (clutchHolds ? engineInertia * ratio2 : 0.0f) + drivelineInertia;
    return engineSide * finalRatio * finalRatio + drivenWheelsInertia;
}

// N m of driveline friction at the wheels for the wheel-side engine speed (rad/s), limited to the
// torque that stops the driveline (inertia kg m^2, turning at wheelSpeed rad/s) within seconds.
inline float DrivelineFriction(const CurvePoint* curve, int count, float wheelSideSpeed, float wheelSpeed, float inertia,
                               float seconds)
{
    const float friction = InterpolateCurveClamped(curve, count, std::fabs(wheelSideSpeed));
    const float most = std::fabs(wheelSpeed) * inertia / seconds;
    return std::min(friction, most);
}

// rad/s^2 the differential moves from the faster wheel of a pair to the slower one.
inline float LsdAcceleration(float lsd, float firstWheelSpeed, float secondWheelSpeed, float tyreInertia)
{
    if (!(tyreInertia > 0.0f))
        return 0.0f;
    return lsd * (firstWheelSpeed - secondWheelSpeed) / (2.0f * tyreInertia);
}
