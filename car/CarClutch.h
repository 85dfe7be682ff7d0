#pragma once
// The clutch between engine and gearbox: when it can hold both sides at one speed, the torque it
// passes while it slips, and the common speed of a lock-up.
//
// Speeds here are engine-side: the wheel-side engine speed is the driven wheels' mean angular
// speed times the gear ratio and the final drive ratio.

#include <cmath>

// True when the clutch torque (N m, at clutch value 0..1) can bring the engine (inertia kg m^2)
// to the wheel-side speed within seconds; a gear without a ratio never locks.
inline bool ClutchCanLock(float gearRatio, float wheelSideSpeed, float engineSpeed, float clutchTorque, float clutchValue,
                          float engineInertia, float seconds)
{
    if (gearRatio == 0.0f || !(engineInertia > 0.0f))
        return false;
    return std::fabs(wheelSideSpeed - engineSpeed) < clutchTorque * clutchValue / engineInertia * seconds;
}

// The torque (N m) a slipping clutch puts on the engine: towards the wheel side's speed.
inline float SlippingClutchTorque(float gearRatio, float wheelSideSpeed, float engineSpeed, float clutchTorque,
                                  float clutchValue)
{
    if (gearRatio == 0.0f)
        return 0.0f;
    const float torque = clutchTorque * clutchValue;
    const float difference = wheelSideSpeed - engineSpeed;
    return difference > 0.0f ? torque : difference < 0.0f ? -torque : 0.0f;
}

// The speed engine and wheels share after a lock-up that keeps their angular momentum (both
// inertias seen from the engine side).
inline float LockUpSpeed(float engineSpeed, float engineInertia, float wheelSideSpeed, float wheelSideInertia)
{
    const float total = engineInertia + wheelSideInertia;
    if (!(total > 0.0f))
        return wheelSideSpeed;
    return (engineSpeed * engineInertia + wheelSideSpeed * wheelSideInertia) / total;
}
