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

constexpr float kBackfireMinRpm = 3000.0f;
constexpr float kThrottleOffArmed = 3000.0f;    // the throttle-off timer after a throttle rise
constexpr float kThrottleOffMax = 5000.0f;
constexpr float kBackfireTrigger = 30.0f;       // throttle dropped per second, accumulated
constexpr float kBackfireMax = 100.0f;
constexpr float kBackfireDecay = 0.02f;         // per step second
constexpr int kBackfireDrawMax = 100;           // the draw against the car's backfire rate: 0..100

// The exhaust's backfires: a quick lift of the throttle at high rpm, after the throttle has been
// held, builds up until a backfire may go off (by the car's rate, 0..100).
struct EngineBackfire {
    float accumulator = 0.0f;       // 0..kBackfireMax
    float previousRpm = 0.0f;
    float previousThrottle = 0.0f;  // 0..1
    float throttleOffTimer = 0.0f;  // 0..kThrottleOffMax

    // One step of seconds at throttle and rpm; draw(n) gives an integer in 0..n - 1 and is asked
    // only when a backfire may go off. True when it goes off.
    template <typename Draw>
    bool Update(float throttle, float rpm, float seconds, int backfireRate, Draw&& draw)
    {
        bool fired = false;
        const float change = throttle - previousThrottle;
        if (previousRpm > kBackfireMinRpm && change < 0.0f && throttleOffTimer > kThrottleOffArmed && seconds > 0.0f) {
            accumulator += -change / seconds;
            if (accumulator >= kBackfireTrigger) {
                accumulator = 0.0f;
                throttleOffTimer = 0.0f;
                if (draw(kBackfireDrawMax + 1) <= backfireRate)
                    fired = true;
            }
        }
        throttleOffTimer += seconds;
        if (change > 0.0f)
            throttleOffTimer = kThrottleOffArmed;
        throttleOffTimer = std::clamp(throttleOffTimer, 0.0f, kThrottleOffMax);
        if (seconds > 0.0f)
            accumulator -= kBackfireDecay / seconds;
        accumulator = std::clamp(accumulator, 0.0f, kBackfireMax);
        previousRpm = rpm;
        previousThrottle = throttle;
        return fired;
    }
};
