#pragma once
// The gearbox: its gear, the shift sequence and the automatic clutch's own state.
//
// A shift runs over the tuned shift time T (ms): the throttle fades out over the first fifth,
// stays cut, and fades back in over the last fifth; the gear changes at half of T; on a
// down-shift a blip of throttle matches the revs meanwhile. The simulator owns one CarGearbox and
// steps its sequence once per physics step, after the wheels:
//
//   gearbox.Request(3);                      // the sequence starts
//   float cut = gearbox.StepShift(shiftTime);    // the gear changes at half time
//   ... the blip while gearbox.WantsBlip(shiftTime) ...
//   gearbox.EndShiftStep(shiftTime, stepMs);

#include <algorithm>
#include <cstdint>

// Shift states.
enum ShiftState : std::int32_t {
    kShiftIdle = 0,
    kShiftIdleReverse = 1,
    kShiftShifting = 2,
};

constexpr float kShiftCutShare = 0.2f;     // of the shift time: throttle fading out / in
constexpr float kShiftSwitchShare = 0.5f;  // of the shift time: the gear changes

struct ShiftSequence {
    float throttleRequest = 0.0f;          // 0..1, what the driver asks for
    std::int32_t state = kShiftIdle;       // ShiftState
    std::int32_t pendingGear = -1;         // the gear being shifted to, -1 none
    std::uint8_t gearSwitched = 0;         // the gear of this shift has changed
    float elapsed = 0.0f;                  // ms since the shift started

    // Starts (or restarts) a shift to gear g.
    void Request(int g)
    {
        gearSwitched = 0;
        elapsed = 0.0f;
        pendingGear = g;
        state = kShiftShifting;
    }
};

// The most throttle (0..1) the sequence lets through at elapsed ms of a shift of shiftTime ms.
inline float ShiftThrottleCut(float elapsed, float shiftTime)
{
    const float t = shiftTime;
    if (!(t > 0.0f))
        return 1.0f;
    if (elapsed <= kShiftCutShare * t)
        return 1.0f - (elapsed / t) / kShiftCutShare;
    if (elapsed < (1.0f - kShiftCutShare) * t)
        return 0.0f;
    return 1.0f - ((t - elapsed) / t) / kShiftCutShare;
}

// The automatic clutch's own state.
struct AutoClutch {
    float ceiling = 1.0f;                  // the most clutch the controls allow (1 - the pedal)
    float timer = 0.0f;                    // s, 0..5: how long a launch has bogged down
};

// The gearbox's state and its shift sequence.
class CarGearbox {
public:
    // In gear startGear (0 reverse), no shift timer running.
    void Reset(int startGear)
    {
        gear = requestedGear = startGear;
        shiftTimer = -1.0f;
    }
    int GetGear() const { return gear; }                       // index into gearRatio, 0 reverse
    int GetRequestedGear() const { return requestedGear; }
    // Straight into gear g, with no shift sequence (the AI driver, a restored state).
    void PutInGear(int g) { gear = requestedGear = g; }
    // The direct shifts without a sequence: the gear at once, the shift timer set to shiftTime ms.
    void StepUp(int topGear, float shiftTime)
    {
        gear = std::min(gear + 1, topGear);
        requestedGear = gear;
        shiftTimer = shiftTime;
    }
    void StepDown(float shiftTime)
    {
        gear = std::max(0, gear - 1);
        requestedGear = gear;
        shiftTimer = shiftTime;
    }

    // --- The shift sequence ---
    // Starts a shift to gear g, unless g is the gear or the one being shifted to.
    void Request(int g)
    {
        if (g == gear || (shift.state == kShiftShifting && g == shift.pendingGear))
            return;
        shift.Request(g);
    }
    // The gear a further shift up or down counts from: the one being shifted to, else the gear.
    int GetTargetGear() const { return shift.pendingGear != -1 ? shift.pendingGear : gear; }
    bool IsShifting() const { return shift.state == kShiftShifting; }
    int GetShiftState() const { return shift.state; }
    int GetPendingGear() const { return shift.pendingGear; }   // -1 none
    float GetShiftElapsed() const { return shift.elapsed; }    // ms
    // What the driver asks of the throttle (0..1); the sequence cuts it.
    float GetThrottleRequest() const { return shift.throttleRequest; }
    void SetThrottleRequest(float value) { shift.throttleRequest = value; }

    // One step of a running sequence of shiftTime ms: the gear changes once past its share of
    // the time; the most throttle (0..1) the sequence lets through now.
    float StepShift(float shiftTime)
    {
        if (shift.state != kShiftShifting)
            return 1.0f;
        const float e = shift.elapsed;
        const float t = shiftTime > 0.0f ? shiftTime : 0.0f;
        if ((e > kShiftSwitchShare * t || t == 0.0f) && !shift.gearSwitched && shift.pendingGear >= 0) {
            gear = requestedGear = shift.pendingGear;
            shift.pendingGear = -1;
            shift.gearSwitched = 1;
        }
        return ShiftThrottleCut(e, t);
    }
    // A down-shift still to come, while the throttle is cut: the revs are to be matched.
    bool WantsBlip(float shiftTime) const
    {
        if (shift.state != kShiftShifting)
            return false;
        const float e = shift.elapsed;
        const float t = shiftTime > 0.0f ? shiftTime : 0.0f;
        return shift.pendingGear > 0 && shift.pendingGear < gear && e > kShiftCutShare * t &&
               e < (1.0f - kShiftCutShare) * t;
    }
    // Ends a sequence that has run its time and counts stepMs on.
    void EndShiftStep(float shiftTime, float stepMs)
    {
        const float t = shiftTime > 0.0f ? shiftTime : 0.0f;
        if (shift.state == kShiftShifting && shift.elapsed > t)
            shift.state = gear == 0 ? kShiftIdleReverse : kShiftIdle;
        shift.elapsed += stepMs;
    }

    // The automatic clutch's own state.
    AutoClutch& GetAutoClutch() { return autoClutch; }
    const AutoClutch& GetAutoClutch() const { return autoClutch; }

private:
    int gear = 1;                   // index into gearRatio, 0 reverse
    int requestedGear = 1;
    float shiftTimer = -1.0f;       // ms of the direct shifts
    ShiftSequence shift;
    AutoClutch autoClutch;
};
