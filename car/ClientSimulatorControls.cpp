// ClientSimulator's controls: the control record with the automatic reverse, shift requests and
// direct gears, and the steering aid with its speed-dependent steering range.

#include "car/ClientSimulator.h"

#include "core/Units.h"

#include "car/CarEngine.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns one control record into pedal, gear and steering requests. ApplyControls first passes the
// record through FilterControls, which may swap the pedals and add a shift, then settles the
// shifts before handing on the rest. SetSteering bends the asked angle to a window that
// SteeringWindow builds from the front tyres' slip and the car's speed. GetSteeringRange reports
// limits from that same window without steering.
constexpr float kAidMaxAngle = 30.0f * kDegreesToRadians;  // the aid never steers further
constexpr float kOptimumSlipMargin = 1.05f;                // of the front tyres' optimum slip angle
constexpr float kCurveRadiusMargin = 1.2f;                 // the curve the aid allows is this much wider
constexpr float kCurveWheelbaseFactor = 1.3f;
constexpr float kPartialAidShare = 0.9f;                   // level 2 keeps this much of the window's lean
constexpr float kAidBlendLowSpeed = 5.0f;                  // m/s: below it the aid steers L x q alone
constexpr float kAidBlendSpan = 5.0f;                      // m/s: fully the window's from 10 m/s
constexpr float kReverseStopSpeed = 1.0f;                  // m/s: slower counts as standing
constexpr float kReverseBrakeMin = 0.1f;                   // brake held harder asks for reverse

// 0 below 5 m/s, rising to 1 at 10 m/s.
float AidBlend(float speed) { return std::min(std::max((speed - kAidBlendLowSpeed) / kAidBlendSpan, 0.0f), 1.0f); }

}  // namespace

// Leaves in untouched. After the swap, out.brake is the accelerator pedal when in reverse, so the
// same standstill test below serves both directions.
void ClientSimulator::FilterControls(CarControls& out, const CarControls& in)
{
    out = in;
    if (!aids.autoTransmission || !aids.autoReverse)
        return;
    const int gear = gearbox.GetGear();
    const int pendingGear = gearbox.GetPendingGear();
    if (gear == 0)
        std::swap(out.accel, out.brake);
    // Moving or easing off drops a running countdown; while it is positive, it delays the request
    // by that many milliseconds.
    if (frame.velocity.Length() >= kReverseStopSpeed || out.brake <= kReverseBrakeMin) {
        reverseCountdown = 0;
        return;
    }
    reverseCountdown -= stepMs;
    if (reverseCountdown > 0)
        return;
    // The pending gear is checked so that a change already asked for is not requested again.
    if (gear == 0 && pendingGear < 1)
        out.shiftUp = 1;
    else if (gear == 1 && (pendingGear > 0 || pendingGear == -1))
        out.shiftDown = 1;
}

void ClientSimulator::ApplyControls(const CarControls& controls)
{
    CarControls c;
    FilterControls(c, controls);

    const int gear = gearbox.GetGear();
    int shifts = 0;
    // With automatic shifting an up-shift is accepted out of reverse only, which the automatic
    // reverse needs; AutoShift does the others.
    if (c.shiftUp && (!aids.autoTransmission || gear == 0))
        shifts = 1;
    if (c.shiftDown) {
        bool refused = false;
        // At 5500 rpm, going from ratio 1.5 to 2.0 means 7333 rpm, refused if the shift-up point
        // is 7000. The test needs a closed clutch, as otherwise the engine's revs don't tell the
        // wheels' speed. Manual shifting is not checked.
        if (aids.autoTransmission && clutch == 1.0f && gear > 1 && params->gearRatio[gear] != 0.0f) {
            // The engine would over-rev in the lower gear.
            const float rpm = GetEngineRpm() / params->gearRatio[gear] * params->gearRatio[gear - 1];
            refused = rpm > params->GetShiftUpRpm();
        }
        if (!refused)
            shifts -= 1;
    }
    // Shifts is -1, 0 or 1: up and down in one record cancel out.
    for (int i = 0; i < shifts; ++i)
        ShiftUp();
    for (int i = 0; i < -shifts; ++i)
        ShiftDown();

    SetThrottle(c.accel);
    gearbox.GetAutoClutch().ceiling = c.clutch;
    SetSteering(c.steer);
    SetBrake(c.brake);
    SetHandbrake(c.ebrake != 0);
    if (!aids.inputEnabled)
        clutch = 0.0f;
    if (c.gear != kNoGearRequest)
        RequestGear(c.gear >= 0 && c.gear <= kMaxDirectGear ? c.gear : gear);
    // Bypasses the shift sequence. First gear and reverse are kept.
    if (wear.fuel == 0.0f && gearbox.GetGear() > 1)
        gearbox.PutInGear(1);
}

// Reads the steering still in force, so SetSteering must call it before storing a new angle. With
// straight wheels, no slip and an optimum of 8 degrees, the window is 8.4 degrees either way.
float ClientSimulator::SteeringWindow(float& lo, float& hi) const
{
    const float margin = kOptimumSlipMargin * std::max(GetOptimumSlipAngle(0), GetOptimumSlipAngle(1));
    const float a0 = GetWheelSlipAngle(0);
    const float a1 = GetWheelSlipAngle(1);
    lo = steering + std::min(a0, a1) - margin;
    hi = steering + std::max(a0, a1) + margin;

    const float speed = frame.velocity.Length();
    const float lateralG = params->GetMaxLateralG(speed);
    const float radius = lateralG > 0.0f ? speed * speed / (lateralG * kRoundedGravity) / kCurveRadiusMargin : 0.0f;
    // At 20 m/s and 1 g the radius is about 34 m, and a 2.6 m wheelbase needs nearly 6 degrees.
    // The side already reaching further is widened. At standstill the radius is 0 and the step is
    // skipped.
    if (radius != 0.0f && std::isfinite(radius)) {
        const float theta = std::atan(kCurveWheelbaseFactor * params->wheelbase / radius);
        if (std::fabs(hi) < std::fabs(lo))
            lo = std::min(lo, -theta);
        else
            hi = std::max(hi, theta);
    }
    return std::max(std::fabs(lo), std::fabs(hi));
}

void ClientSimulator::SetSteering(float angle)
{
    const float clamped = std::clamp(angle, -kMaxSteeringAngle, kMaxSteeringAngle);
    const float q = clamped / kMaxSteeringAngle;
    steeringRequest = q;
    if (aids.steerAidLevel == 0) {
        steering = clamped;
        return;
    }
    float lo = 0.0f;
    float hi = 0.0f;
    const float reach = SteeringWindow(lo, hi);
    float low = lo;
    float high = hi;
    // Level 1, or rolling backwards, gets the same reach on both sides.
    if (aids.steerAidLevel == 1 || frame.velocity.y < 0.0f) {
        low = -reach;
        high = reach;
    } else if (aids.steerAidLevel == 2) {
        // Moves each end a tenth of the way to the full reach: with lo -4, hi 10 and reach 10
        // degrees, low becomes -4.6 and high stays 10.
        low = (lo + reach) * kPartialAidShare - reach;
        high = (hi - reach) * kPartialAidShare + reach;
    }
    float aided = std::min(std::max(reach * q, low), high);
    aided = std::clamp(aided, -kAidMaxAngle, kAidMaxAngle);
    const float direct = kAidMaxAngle * q;
    const float speed = frame.velocity.Length();
    // At 7.5 m/s the result is midway between the direct and the aided angle.
    steering = direct + AidBlend(speed) * (aided - direct);
}

void ClientSimulator::GetSteeringRange(float& minAngle, float& maxAngle) const
{
    float lo = 0.0f;
    float hi = 0.0f;
    const float reach = SteeringWindow(lo, hi);
    const float t = AidBlend(frame.velocity.Length());
    minAngle = std::max(-reach, -kMaxSteeringAngle);
    maxAngle = std::min(reach, kMaxSteeringAngle);
    // Fades from full lock at 5 m/s to the reach at 10: with a reach of 10 degrees, 7.5 m/s gives
    // 25 either way.
    minAngle = -kMaxSteeringAngle + t * (minAngle + kMaxSteeringAngle);
    maxAngle = kMaxSteeringAngle + t * (maxAngle - kMaxSteeringAngle);
}
