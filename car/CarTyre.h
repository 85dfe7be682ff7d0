#pragma once
// The tyre of the force model: slip ratio and slip angle at the contact, the optimum slips that
// move with the load, the longitudinal and lateral grip curves, the grip of a worn tyre and the
// sharing of grip between the two directions.
//
// Velocities are in the wheel's frame: x lateral (to the right), y longitudinal (forwards).
// A tyre's force is its load times the friction, shaped by the curves; the force model
// (ClientSimulator::ComputeForces) puts the pieces together.

#include "car/CarPhysicsParams.h"

#include "core/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

constexpr float kOptimumSlipRatioLoad = 40000.0f;   // N of load that adds one optimum to the slip ratio's
constexpr float kOptimumSlipRatioBase = 0.9f;       // share of the optimum slip ratio at no load
constexpr float kOptimumSlipAngleLoad = 30000.0f;   // N of load that adds one optimum to the slip angle's
constexpr float kOptimumSlipAngleBase = 0.3f;       // share of the optimum slip angle at no load
constexpr float kRisingCurveScale = 0.999f;         // the rising branch meets 1 at the optimum...
constexpr float kRisingCurveSlope = 0.000999987f;   // ...with this straight part added
constexpr float kMaxTyreLoad = 10000.0f;            // N a tyre can carry into the model
constexpr int kSlipSignHoldSteps = 40;              // steps a sign change of the slip ratio is remembered

// The slip ratio of a wheel whose rim moves at rimSpeed m/s over ground passing at groundSpeed
// m/s: 1 when either is 0 or they oppose; else 1 - smaller / larger magnitude, negated when the
// rim is faster than the ground (wheel spin).
inline float SlipRatio(float rimSpeed, float groundSpeed)
{
    if (rimSpeed == 0.0f || groundSpeed == 0.0f || (rimSpeed > 0.0f) != (groundSpeed > 0.0f))
        return 1.0f;
    const float a = std::fabs(rimSpeed);
    const float b = std::fabs(groundSpeed);
    const float ratio = 1.0f - std::min(a, b) / std::max(a, b);
    return groundSpeed < rimSpeed ? -ratio : ratio;
}

// rad between the wheel's heading and its contact velocity (lateral, longitudinal m/s); 0 when
// the wheel does not roll along; negative for a contact moving to the right.
inline float SlipAngle(float lateral, float longitudinal)
{
    if (longitudinal == 0.0f)
        return 0.0f;
    const float angle = std::atan(std::fabs(lateral) / std::fabs(longitudinal));
    return lateral > 0.0f ? -angle : angle;
}

inline float OptimumSlipRatio(float optimumSR, float load)
{
    return std::clamp(optimumSR * load / kOptimumSlipRatioLoad + optimumSR * kOptimumSlipRatioBase, optimumSR / 10.0f,
                      optimumSR * 4.0f);
}

inline float OptimumSlipAngle(float optimumSA, float load)
{
    return std::clamp(optimumSA * load / kOptimumSlipAngleLoad + optimumSA * kOptimumSlipAngleBase, optimumSA / 10.0f,
                      optimumSA * 4.0f);
}

// Share of the longitudinal grip at slip ratio s (optimum s0 > 0): rising smoothly to 1 at s0,
// then falling linearly to latFriction / longFriction at |s| = 1.
inline float LongitudinalCurve(float s, float s0, float latOverLong)
{
    const float x = std::fabs(s);
    if (x < s0) {
        const float u = x / s0;
        return kRisingCurveScale * std::sin(kHalfPi * std::sin(kHalfPi * u)) + kRisingCurveSlope * u;
    }
    if (!(s0 < 1.0f))
        return 1.0f;
    return 1.0f - (x - s0) / (1.0f - s0) * (1.0f - latOverLong);
}

// Share of the lateral grip at slip angle a (optimum a0): rising to 1 at a0 and held there.
inline float LateralCurve(float a, float a0)
{
    const float x = std::fabs(a);
    if (x < a0)
        return std::min(std::sin(kHalfPi * std::sin(kHalfPi * x / a0)), 1.0f);
    return 1.0f;
}

// The grip factor of a tyre in wear stage (0 new, 1 good, 2 weak, 3 bad) with progress 0..1 into it.
inline float WearFrictionFactor(const TireParams& tire, int stage, float progress)
{
    float from = 1.0f, to = tire.goodFriction;
    switch (stage) {
    case 0: from = 1.0f; to = tire.goodFriction; break;
    case 1: from = tire.goodFriction; to = tire.weakFriction; break;
    case 2: from = tire.weakFriction; to = tire.badFriction; break;
    default: from = to = tire.badFriction; break;
    }
    return from + progress * (to - from);
}

// How the grip is shared between the two directions of the sliding velocity (unit components x
// longitudinal, y lateral): with a coupling weight k of 0 each direction keeps its full grip, with
// 1 the two share one friction circle.
struct GripShares {
    float longitudinal;
    float lateral;
};

inline GripShares CombinedSlipShares(float x, float y, float k)
{
    GripShares shares{x, y};
    const float longDenominator = std::sqrt(x * x + k * y * y);
    const float latDenominator = std::sqrt(y * y + k * x * x);
    if (longDenominator != 0.0f)
        shares.longitudinal = x / longDenominator;
    if (latDenominator != 0.0f)
        shares.lateral = y / latDenominator;
    return shares;
}

// One tyre's watch on its slip ratio: a change of sign (the wheel going from driving to braking
// or back) is remembered for kSlipSignHoldSteps steps, while which the tyre's forces and marks
// treat the wheel as rolling along.
struct SlipSignDetector {
    std::uint8_t changed = 0;    // the sign changed within the last kSlipSignHoldSteps steps
    std::int32_t counter = 0;    // steps since the sign last changed
    float lastSlipRatio = 0.0f;  // the previous step's

    // Once per step with the step's slip ratio.
    void Update(float slipRatio)
    {
        if ((slipRatio > 0.0f && lastSlipRatio < 0.0f) || (slipRatio < 0.0f && lastSlipRatio > 0.0f)) {
            changed = 1;
            counter = 0;
        } else if (++counter > kSlipSignHoldSteps) {
            changed = 0;
        }
        lastSlipRatio = slipRatio;
    }
    // Forgets the change (a new tuning), keeping the last ratio.
    void Clear()
    {
        changed = 0;
        counter = 0;
    }
};
