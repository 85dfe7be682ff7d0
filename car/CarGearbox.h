#pragma once
// The gearbox's shift sequence and the automatic clutch that follows it.
//
// A shift runs over the tuned shift time T (ms): the throttle fades out over the first fifth,
// stays cut, and fades back in over the last fifth; the gear changes at half of T; on a
// down-shift a blip of throttle matches the revs meanwhile. The simulator (ClientSimulator) owns
// one ShiftSequence and one AutoClutch and steps them once per physics step, after the wheels.
//
//   shift.Request(3);                        // RequestGear: the sequence starts
//   float cut = ShiftThrottleCut(shift.elapsed, shiftTime);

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
