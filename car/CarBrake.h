#pragma once
// Brakes and the driving aids that act through them: ABS, traction control and stability
// control. Each gives a brake torque magnitude (N m); the force model turns it against the
// wheel's spin. CarBrakes holds the brakes' state (the pedal, each wheel's heat, what the aids
// keep between steps) and heats or cools them each step.

#include <algorithm>
#include <cmath>
#include <cstdint>

constexpr float kAbsMinSpeed = 5.0f;              // m/s below which ABS leaves the brakes alone
constexpr float kAbsHoldShare = 1.2f;             // of the tyre's torque, while the slip is in range
constexpr float kAbsReleaseShare = 0.5f;          // of the tyre's torque, while the slip is too high
constexpr float kTractionMinSpeed = 3.0f;         // m/s
constexpr float kTractionFastSpeed = 20.0f;       // m/s from which a spinning wheel is braked at once
constexpr float kTractionFastBoost = 1.1f;
constexpr float kTractionAngleRange = 0.4f;       // rad of slip angle the mode-1 table spans
constexpr float kStabilityMinSpeed = 15.0f;       // m/s
constexpr float kStabilityThresholdShare = 1.5f;  // of the rear tyre's optimum slip angle
constexpr float kStabilityGain = 3.0f;

// The brake torque (magnitude) ABS lets through for a wheel at slip ratio |s| with threshold q,
// the tyre holding tyreTorque N m; engaged keeps ABS's hold on the wheel between steps.
inline float AbsBrakeTorque(float torque, float slip, float threshold, float tyreTorque, bool& engaged)
{
    const float x = std::fabs(slip);
    if (x > threshold)
        engaged = true;
    if (!engaged)
        return torque;
    if (x > threshold)
        return std::min(torque, kAbsReleaseShare * tyreTorque);
    if (x > threshold * 0.5f)
        return std::min(torque, kAbsHoldShare * tyreTorque);
    if (x < threshold * 0.5f)
        engaged = false;
    return torque;
}

// The mode-1 traction-control factor of a wheel at slip angle |a|: (0, 0), (0.8, 0.2), (1, 1)
// over |a| / kTractionAngleRange, held at the ends.
inline float TractionAngleFactor(float slipAngle)
{
    const float x = std::fabs(slipAngle) / kTractionAngleRange;
    if (x <= 0.0f)
        return 0.0f;
    if (x < 0.8f)
        return x / 0.8f * 0.2f;
    if (x < 1.0f)
        return 0.2f + (x - 0.8f) / 0.2f * 0.8f;
    return 1.0f;
}

// The stability-control share (0..1) for a rear slip angle b (rad) over the threshold.
inline float StabilityShare(float rearSlipAngle, float threshold)
{
    if (!(threshold > 0.0f))
        return 0.0f;
    return std::clamp((std::fabs(rearSlipAngle) - threshold) / threshold * kStabilityGain, 0.0f, 1.0f);
}

// The state the brake aids keep between steps: ABS's hold per wheel, the aid lights of the step
// (shown by the presentation, then cleared), and the stability threshold taken from the car's
// rear tyre at its first use.
struct BrakeAidState {
    std::uint8_t absEngaged[4] = {};   // per wheel
    std::uint8_t tractionLight = 0;    // traction control acted this step
    std::uint8_t stabilityLight = 0;   // stability control looked at a wheel this step
    float stabilityThreshold = -1.0f;  // rad of rear slip angle; below 0 until first use
};

constexpr float kBrakeHeatMinSpeed = 5.0f;      // rad/s of the wheel below which a brake cools
constexpr float kBrakeHeatRate = 0.01f;
constexpr float kBrakeCoolRate = 2.0f;          // per second

// The brakes as they stand: the pedal, each wheel's heat and the aids' state.
class CarBrakes {
public:
    float GetPedal() const { return pedal; }                  // 0..1
    void SetPedal(float value) { pedal = value; }
    float GetHeat(int i) const { return heat[i]; }            // 0..1
    void SetHeat(int i, float value) { heat[i] = value; }
    BrakeAidState& GetAids() { return aids; }
    const BrakeAidState& GetAids() const { return aids; }

    // One step of seconds: a brake heats by the pedal, its wheel's spin (rad/s) and its axle's
    // share of the brake torque (front and rear N m) while braked above kBrakeHeatMinSpeed, and
    // cools otherwise.
    void Heat(float seconds, float frontTorque, float rearTorque, const float (&wheelSpeed)[4])
    {
        const float total = frontTorque + rearTorque;
        const float frontShare = total != 0.0f ? frontTorque / total : 0.0f;
        for (int i = 0; i < 4; ++i) {
            const float share = i < 2 ? frontShare : (total != 0.0f ? 1.0f - frontShare : 0.0f);
            float h = heat[i];
            const float spin = std::fabs(wheelSpeed[i]);
            if (pedal > 0.0f && spin > kBrakeHeatMinSpeed)
                h += seconds * pedal * spin * kBrakeHeatRate * share;
            else
                h -= kBrakeCoolRate * seconds;
            heat[i] = std::clamp(h, 0.0f, 1.0f);
        }
    }

private:
    float pedal = 0.0f;             // 0..1
    float heat[4] = {};             // 0..1 per wheel
    BrakeAidState aids;
};
