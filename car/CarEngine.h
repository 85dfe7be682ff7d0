#pragma once
// The engine of the force model: rpm and rad/s, the torque below the curve, the engine's own
// friction and how much of it one step can use; and CarEngine, the engine's running state (its
// speed, the limp, the forced induction and the backfires), which the simulator steps.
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
#include <cstdint>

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

constexpr float kBoostReferencePower = 300.0f;  // PS at which forced induction blows at full power
constexpr float kBlowOffThreshold = 1.5f;
constexpr float kBoostRate = 2.0f;              // 1/s the boost pressure follows the engine
constexpr float kBoostBase = 0.7f;              // share of the boost response without power
constexpr float kBoostOutputScale = 0.01f * 0.05f;
constexpr float kBlowOffOutputScale = 0.02f * 0.05f / 6.0f * 0.5f;
constexpr float kBlowOffRelease = 0.8f;         // of the threshold: the blow-off valve closes

// The forced induction's pressure and output and its blow-off valve: what the presentation shows
// of a turbo or supercharger (its torque is in the parameter block's curve).
struct ForcedInduction {
    float blowOffThreshold = kBlowOffThreshold;
    float powerFactor = 0.0f;       // 0..1, the engine's power against kBoostReferencePower
    float pressure = 0.0f;
    float output = 0.0f;
    std::uint8_t blowOff = 0;       // the valve is open

    // After a tuning change: an engine of maxPowerPs metric horsepower, nothing blown yet.
    void Reset(float maxPowerPs)
    {
        powerFactor = std::min(1.0f, maxPowerPs / kBoostReferencePower);
        blowOffThreshold = kBlowOffThreshold;
        pressure = output = 0.0f;
        blowOff = 0;
    }

    // One step of seconds at rpm and throttle (0..1).
    void Update(float rpm, float throttle, float seconds)
    {
        const float response = kBoostBase + (1.0f - kBoostBase) * powerFactor;
        pressure += kBoostRate * (rpm * throttle - pressure) * seconds;
        output = (pressure - (throttle * response + 1.0f - response) * rpm) * kBoostOutputScale;
        if (!blowOff) {
            if (output > blowOffThreshold) {
                blowOff = 1;
                output = (pressure - rpm) * kBlowOffOutputScale;
            }
        } else if (output < kBlowOffRelease * blowOffThreshold) {
            blowOff = 0;
        }
    }
};

// The engine as it runs: its speed, the limp after too many car contacts, the forced induction
// and the backfires. The simulator starts it at Init and steps it each physics step.
class CarEngine {
public:
    // The engine turning at rpm (limp, induction and backfires as they were).
    void Start(float rpm) { speed = rpm * kRpmToRadPerSec; }
    float GetSpeed() const { return speed; }                   // rad/s
    float GetRpm() const { return speed * kRadPerSecToRpm; }
    void SetSpeed(float radPerSec) { speed = radPerSec; }
    // The engine's own acceleration (rad/s^2) over seconds, while the clutch slips.
    void Accelerate(float accel, float seconds) { speed += accel * seconds; }
    // Never slower than idle (rad/s).
    void KeepAbove(float idle) { speed = std::max(speed, idle); }

    bool IsLimping() const { return limp != 0; }
    void SetLimping(bool on) { limp = on ? 1 : 0; }

    const ForcedInduction& GetInduction() const { return induction; }
    void ResetInduction(float maxPowerPs) { induction.Reset(maxPowerPs); }
    void UpdateInduction(float throttle, float seconds) { induction.Update(GetRpm(), throttle, seconds); }

    // One step of the exhaust at throttle; true when a backfire goes off (EngineBackfire::Update).
    template <typename Draw>
    bool UpdateBackfire(float throttle, float seconds, int backfireRate, Draw&& draw)
    {
        return backfire.Update(throttle, GetRpm(), seconds, backfireRate, draw);
    }

private:
    float speed = 0.0f;             // rad/s
    std::uint8_t limp = 0;          // torque at a tenth after too many car contacts
    ForcedInduction induction;
    EngineBackfire backfire;
};
