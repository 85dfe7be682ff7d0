#pragma once
// The engine of the force model: rpm and rad/s, the torque below the curve, the engine's own
// friction and how much of it one step can use.
//
// The torque curve gives net torque (what reaches the clutch); the gross torque is the net plus
// the friction, and the step subtracts the friction again, limited to what stops a spinning
// engine within one 5 ms step, so that friction never spins the engine backwards.
//
//   float friction = LimitedEngineFriction(params.frictionCoeff, rpm, engineSpeed, inertia);

#include "core/MathUtil.h"
#include "core/Units.h"  // kRpmToRadPerSec, kRadPerSecToRpm

#include <algorithm>
#include <cmath>

constexpr float kTorqueBelowCurve = 100.0f;         // N m below the first curve point
constexpr float kEngineFrictionBase = 10.0f;        // N m of friction at standstill
constexpr float kEngineFrictionStopTime = 0.005f;   // s: friction may stop the engine within this

// N m of friction at rpm.
inline float EngineFrictionTorque(float frictionCoeff, float rpm)
{
    return frictionCoeff * rpm + kEngineFrictionBase;
}

// The friction at rpm limited to the torque that stops an engine of engineSpeed rad/s and
// inertia kg m^2 within kEngineFrictionStopTime.
inline float LimitedEngineFriction(float frictionCoeff, float rpm, float engineSpeed, float inertia)
{
    const float most = std::fabs(engineSpeed) * inertia / kEngineFrictionStopTime;
    return std::clamp(EngineFrictionTorque(frictionCoeff, rpm), -most, most);
}
