/*
 * Runs one booster through idle, first phase and second phase, and reports each change through the
 * output interface. A press starts the burn, Update advances it, and either a release or a spent
 * charge ends it through the same method. The charge is not lowered during a burn: elapsed time is
 * counted beside it and subtracted at the end. Each burn restarts the ready timer, which must
 * reach the delay before the next one.
 */
#include "game/RaceBooster.h"

#include "car/CarPhysicsData.h"

#include <algorithm>

BoosterRecord MakeBoosterRecord(const RocketSpec& rocket, std::int32_t partId)
{
    BoosterRecord record;
    record.capacity = std::max(rocket.time, 0);
    record.readyDelay = std::max(rocket.rechargeTime, 0);
    record.thrust = rocket.torque * kBoosterThrustScale;
    record.thrust2 = rocket.gravity;
    record.phase1Time = std::max(rocket.delay, 0);
    record.phase2Value = std::max(rocket.seconds, 0);
    record.partId = partId;
    return record;
}

bool RaceBooster::SetupBooster(bool allowed, std::int32_t partId, const RocketSpec* rocket)
{
    // State is cleared before the checks, so a failed setup leaves no booster from an earlier race
    // usable.
    hasRecord = false;
    phase = 0;
    charge = 0;
    elapsed = 0;
    readyTimer = 0;
    if (!allowed || partId <= 0 || !rocket || !rocket->valid)
        return false;
    SetRecord(MakeBoosterRecord(*rocket, partId));
    return true;
}

void RaceBooster::SetRecord(const BoosterRecord& value)
{
    record = value;
    hasRecord = true;
    phase = 0;
    elapsed = 0;
    // The timer starts at zero, so the full delay applies unless OnCountdownEnd is called.
    readyTimer = 0;
    charge = record.capacity;
}

float RaceBooster::GetGauge() const
{
    return record.capacity > 0 ? float(charge) / float(record.capacity) : 0.0f;
}

bool RaceBooster::FireBooster(BoosterOutput& out, bool racing)
{
    if (!hasRecord || !racing)
        return false;
    if (phase != 0)
        return false;
    if (readyTimer < record.readyDelay) {
        out.PlayDenied();
        return false;
    }
    if (!record.used) {
        charge = record.capacity;
        record.used = true;
        out.ConsumePart(record.partId);
    }
    if (charge == 0) {
        out.PlayDenied();
        return false;
    }
    elapsed = 0;
    phase = 1;
    out.SetBurn(charge, record.thrust);
    const float burnBlur =
        std::min(record.thrust2 * blur.rocketFactor + record.thrust * blur.torqueFactor + blur.stored, blur.maxValue);
    // The exchange returns the scene's previous blur, kept so that EndBooster can hand it back.
    blur.stored = out.ExchangeBlur(burnBlur);
    return true;
}

void RaceBooster::EndBooster(BoosterOutput& out)
{
    if (!hasRecord || phase == 0)
        return;
    // A burn costs at least its two phases, however short the press.
    elapsed = std::max(elapsed, record.phase2Value + record.phase1Time);
    // With a charge of 5000 and phases of 300 and 700, a release after 200 ms still costs 1000 and
    // leaves 4000.
    charge = charge > elapsed ? charge - elapsed : 0;
    out.SetBurn(0, 0.0f);
    // A release during the first phase has not yet sent the second-phase values, so they go out
    // here.
    if (phase == 1)
        out.SetSecondPhase(record.phase2Value, record.thrust2);
    phase = 0;
    readyTimer = 0;
    out.SetGauge(GetGauge());
    blur.stored = out.ExchangeBlur(blur.stored);
}

void RaceBooster::AddCharge(BoosterOutput& out, std::int32_t ms)
{
    if (!hasRecord || ms <= 0)
        return;
    // Limiting ms first keeps the sum from overflowing on a very large refill.
    charge = std::min(charge + std::min(ms, record.capacity), record.capacity);
    out.SetGauge(GetGauge());
}

BoosterDisplay RaceBooster::Update(BoosterOutput& out, std::int32_t frameMs, bool racing, bool observer,
                                   std::int32_t clockMs, std::int32_t lastRefillMs)
{
    BoosterDisplay shown;
    if (!hasRecord)
        return shown;
    shown.window = true;
    // The cap stops the timer from growing without end while staying far above the delay.
    if (!observer)
        readyTimer = std::min(readyTimer + std::max(frameMs, 0), record.readyDelay + 1000000);
    if (readyTimer >= record.readyDelay || !racing) {
        shown.iconShown = clockMs - lastRefillMs >= kBoosterBlinkMs;
        shown.iconRed = charge == 0;
        shown.emptyWarning = charge == 0;
    } else {
        shown.iconShown = true;
        shown.iconRed = true;
        shown.charging = true;
    }
    if (phase != 0) {
        elapsed += std::max(frameMs, 0);
        if (phase == 1 && elapsed > record.phase1Time) {
            phase = 2;
            out.SetSecondPhase(record.phase2Value, record.thrust2);
        }
        // Tested after the phase change, so one long frame can pass through both phases and end
        // the burn.
        if (phase == 2 && elapsed > charge) {
            EndBooster(out);
            // EndBooster has already set the gauge from the reduced charge; going on would
            // subtract the elapsed time twice.
            return shown;
        }
        out.SetGauge(record.capacity > 0 ? float(std::max(charge - elapsed, 0)) / float(record.capacity) : 0.0f);
    }
    return shown;
}
