#pragma once
// RaceBooster: the local player's rocket booster during a race, without windows. It holds the
// charge (ms of burn), fires a burn in two phases, ends it on release or when the charge is
// spent, waits the ready delay after the start and after each burn, takes the refill of the
// race's assists and the pit's recharge, and exchanges the scene's motion blur for a burn's own.
// What it changes goes out through BoosterOutput: the car's thrust values, the gauge, the blur
// and the one use of the part in a race.
//
//   RaceBooster booster;
//   if (booster.SetupBooster(allowed, partId, rocket)) ...      // at load: the car's rocket block
//   booster.OnCountdownEnd();                           // ready at the start
//   each frame: if (turboPressed) booster.FireBooster(out, racing); if (turboReleased) booster.EndBooster(out);
//               BoosterDisplay shown = booster.Update(out, frameMs, racing, clock, lastRefillMs);
//
// Main thread only.

#include "car/PartTypes.h"

#include <cstdint>

struct RocketSpec;

constexpr float kBoosterThrustScale = 400.0f;    // the car data's torque to the first thrust (x 4 x 100)
constexpr std::int32_t kBoosterBlinkMs = 200;    // the icon hides so long after each refilled second

// The booster of one race, from the car's rocket block (part type 36).
struct BoosterRecord {
    std::int32_t capacity = 0;       // full charge, ms of burn
    std::int32_t readyDelay = 0;     // ms after the start or a burn before it can fire
    float thrust = 0.0f;             // first phase
    float thrust2 = 0.0f;            // second phase
    std::int32_t phase1Time = 0;     // ms of the first phase
    std::int32_t phase2Value = 0;    // the second phase's value (ms of push)
    std::int32_t partId = 0;         // the installed booster part
    bool used = false;               // the part was consumed in this race
};

// The record of a rocket block: capacity "time", ready delay "rechargeTime", thrust "torque" x
// 400, first phase "rocket.delay", second value "rocket.seconds", second thrust "rocket.gravity".
BoosterRecord MakeBoosterRecord(const RocketSpec& rocket, std::int32_t partId);

// The burn's motion blur: the burn shows min(thrust2 x rocketFactor + thrust x torqueFactor +
// stored, maxValue); stored keeps the value the other side of the exchange had.
struct BoosterBlur {
    float stored = 0.0f;
    float rocketFactor = 0.0f;
    float torqueFactor = 0.0f;
    float maxValue = 1.0f;
};

// Where the booster's changes go: the car's simulator, the gauge, the scene, the session.
class BoosterOutput {
public:
    virtual ~BoosterOutput() = default;
    // The first phase: burn ms of thrust (0, 0.0 ends it).
    virtual void SetBurn(std::int32_t burnMs, float thrust) = 0;
    // The second phase's value and thrust.
    virtual void SetSecondPhase(std::int32_t value, float thrust2) = 0;
    virtual void SetGauge(float fraction) = 0;
    // Sets the scene's motion blur; the value it had.
    virtual float ExchangeBlur(float value) = 0;
    // The first burn of a race uses the part up (the session's UseBooster).
    virtual void ConsumePart(std::int32_t partId) = 0;
    // A press while the booster is empty or not ready.
    virtual void PlayDenied() = 0;
};

// What the booster window shows this frame.
struct BoosterDisplay {
    bool window = false;       // the booster window at all (a record exists)
    bool charging = false;     // the charging animation plays (the ready delay runs while racing)
    bool iconShown = false;
    bool iconRed = false;      // empty or charging
    bool emptyWarning = false; // shown and playing
};

class RaceBooster {
public:
    // The record, when the player races (not an observer), the room allows boosters (option byte
    // D), the own seat races a car and has a booster part installed (partId above 0) and the car
    // has a rocket block; else none. The charge is full, the gauge 1.0. False without a record.
    bool SetupBooster(bool allowed, std::int32_t partId, const RocketSpec* rocket);
    // The same from a record made elsewhere (tests, the licence scene).
    void SetRecord(const BoosterRecord& value);
    void SetBlur(const BoosterBlur& value) { blur = value; }

    // The countdown's end: ready at the start.
    void OnCountdownEnd() { readyTimer = record.readyDelay; }
    // A press of "turbo" in Racing or Finished (racing true): fires when ready and idle; the
    // first burn uses the part up. A press while empty or not ready plays the denied sound. True
    // when a burn started.
    bool FireBooster(BoosterOutput& out, bool racing);
    // Ends a burn (the release of "turbo", or the charge spent): at least the two phases' time
    // comes off the charge; the ready delay runs again and the scene's blur comes back.
    void EndBooster(BoosterOutput& out);
    // Once a frame: the ready delay (not for an observer), the burn's phases and the window.
    BoosterDisplay Update(BoosterOutput& out, std::int32_t frameMs, bool racing, bool observer, std::int32_t clockMs,
                          std::int32_t lastRefillMs);
    // A refill or the pit's recharge: ms of charge, up to the capacity; the gauge follows.
    void AddCharge(BoosterOutput& out, std::int32_t ms);

    bool HasRecord() const { return hasRecord; }
    // Whether the refill may run: a booster that is neither burning nor waiting its delay.
    bool CanRefill() const { return hasRecord && phase == 0 && readyTimer >= record.readyDelay; }
    const BoosterRecord& GetRecord() const { return record; }
    const BoosterBlur& GetBlur() const { return blur; }
    int GetPhase() const { return phase; }
    std::int32_t GetCharge() const { return charge; }
    std::int32_t GetElapsed() const { return elapsed; }
    std::int32_t GetReadyTimer() const { return readyTimer; }
    float GetGauge() const;

private:
    BoosterRecord record;
    BoosterBlur blur;
    bool hasRecord = false;
    int phase = 0;                 // 0 idle, 1 first phase, 2 second phase
    std::int32_t charge = 0;       // ms, 0 .. capacity
    std::int32_t elapsed = 0;      // ms of the current burn
    std::int32_t readyTimer = 0;   // ms
};
