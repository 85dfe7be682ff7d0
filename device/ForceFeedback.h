#pragma once
// ForceFeedback: the five effects a game controller plays, and the strengths the game asks for.
//
// The effects are a constant force, a friction (the "spring" of the driving controls), two
// endless triangle vibrations and a short triangle jolt, all along the steering axis. The game
// sets strengths whenever it likes; Update, at the end of each poll of the controller, sends
// them, so the device hears at most one change per effect per frame:
//   - the constant force and the friction are re-sent and restarted every update;
//   - a vibration plays while its magnitude is above 0 and stops when it is 0;
//   - a jolt request plays for up to 300 ms; one no stronger than the jolt sent within the last
//     300 ms waits until those 300 ms have passed, a stronger one plays at once; an update that
//     finds no request cuts the jolt.
// Without a haptic device every operation is harmless and nothing is sent.

#include <cstdint>
#include <memory>
#include <string>

class HapticSink;
struct HapticEffect;

// Milliseconds since some fixed start; differences are taken modulo 2^32.
using ForceFeedbackClock = std::uint32_t (*)();

class ForceFeedback {
public:
    // How long one jolt lasts and shuts out weaker ones.
    static constexpr std::uint32_t kJoltMs = 300;
    // The jolt's wave starts 500 degrees in, which neither SDL nor DirectInput accepts; they
    // play the same wave from 140 degrees.
    static constexpr std::uint32_t kJoltPhase = 50000 % 36000;

    // sink null: a controller without force feedback. deviceName is for the log.
    ForceFeedback(std::unique_ptr<HapticSink> sink, ForceFeedbackClock clock, const std::string& deviceName);
    // Zeroes every strength, tells the device and releases the effects.
    ~ForceFeedback();

    ForceFeedback(const ForceFeedback&) = delete;
    ForceFeedback& operator=(const ForceFeedback&) = delete;

    void SetConstantForce(float force);                   // -1 .. 1
    void SetSpringStrength(float strength);               // -1 .. 1, drives the friction
    void SetVibration(float periodMs, float magnitude);   // 50 .. 4000 ms, 0 .. 1
    void SetVibration2(float periodMs, float magnitude);
    void SetEffectGain(float gain);                       // the jolt's strength, 0 .. 1
    // Zeroes every strength and the running jolt, and updates the device at once.
    void StopForces();

    // Sends the strengths to the device.
    void Update();

    bool HasDevice() const { return sink != nullptr; }

private:
    enum Slot { kConstantSlot, kFrictionSlot, kVibration1Slot, kVibration2Slot, kJoltSlot, kSlotCount };

    struct Vibration {
        std::uint32_t periodUs = 200000;
        std::int32_t magnitude = 0;  // 0 .. 10000
    };

    void UpdateVibration(Slot slot, const Vibration& vibration);
    void UpdateJolt();
    // Logs a refused change; the next update tries again.
    void SetParameters(Slot slot, const HapticEffect& effect, bool start);

    std::unique_ptr<HapticSink> sink;
    ForceFeedbackClock clock;
    int effects[kSlotCount];           // effect ids, -1 where the device refused one

    std::int32_t constantForce = 0;    // -10000 .. 10000
    std::int32_t friction = 0;         // coefficient, -10000 .. 10000
    Vibration vibration1;
    Vibration vibration2;
    std::int32_t joltRequest = 0;      // 0 .. 10000, 0 when nothing waits
    std::int32_t joltMagnitude = 0;    // the running jolt's, 0 .. 10000
    std::uint32_t lastJoltMs = 0;      // clock time the running jolt was sent
    bool joltStopped = true;           // the jolt effect is not playing since it was last sent
};
