/*
 * Moves a racing car through its pit stop and emergency refuel one step at a time, and grades
 * contacts by impulse against weight. The functions keep no state: it all sits in the caller's
 * records, and the control mode links the calls. PitLaneMode turns driving into lane at a pit
 * gate, UpdatePitStop takes lane to stopped and then leaving, and a later gate without the flag
 * returns the car to driving.
 */
#include "game/PitService.h"

#include "car/CarSimulator.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kGravity = 9.80665f;

// A three-point volume table, linear between the points and clamped outside them.
float VolumeAt(const float (&impulses)[3], float impulse)
{
    static const float kVolumes[3] = {0.5f, 0.75f, 1.0f};
    if (impulse <= impulses[0])
        return kVolumes[0];
    for (int i = 1; i < 3; ++i)
        if (impulse <= impulses[i]) {
            const float span = impulses[i] - impulses[i - 1];
            const float t = span > 0.0f ? (impulse - impulses[i - 1]) / span : 1.0f;
            return kVolumes[i - 1] + t * (kVolumes[i] - kVolumes[i - 1]);
        }
    return kVolumes[2];
}

// The exact comparisons hold because servicing clamps fuel to 1 and the charge to capacity, and
// sets wear to exactly 0.
bool Serviced(const PitCar& car)
{
    if (car.fuel < 1.0f)
        return false;
    if (car.hasBooster && car.boosterCharge < car.boosterCapacity)
        return false;
    for (int w = 0; w < 4; ++w)
        if (car.wear[w] != 0.0f || car.wearFlag[w] != 0)
            return false;
    return true;
}

}  // namespace

std::int32_t PlanPitDuration(int intelligence, int draw)
{
    // The integer division makes intelligence count in steps of three: 20 gives 6, so a draw of 50
    // saves 3000 ms and plans 9000.
    const float saved = float(draw) / 100.0f * float(intelligence / 3) * 1000.0f;
    const std::int32_t planned = kPitBaseMs - std::int32_t(saved);
    return std::max(planned, kPitShortestMs);
}

PitReport UpdatePitStop(PitRecord& pit, PitCar& car, bool onTrack, bool timeAttack, int intelligence,
                        std::int32_t nowMs, std::int32_t stepMs, const PitDraw& draw)
{
    PitReport report;
    if (!onTrack)
        return report;
    if (car.mode == kPitModeLane && !timeAttack && car.speed < kPitStopSpeed && car.nearOwnPit) {
        car.mode = kPitModeStopped;
        pit.pitDuration = PlanPitDuration(intelligence, draw(0, 101));
        // Up to intelligence 10 the bound stays 4, a one in three chance of a fumble; at 20 it is
        // 64, one in 63.
        pit.pitMistake = draw(1, std::max(6 * intelligence - 56, 4)) == 1;
        if (pit.pitMistake)
            pit.pitExtra = draw(2000, 7000);
        pit.pitEnd = nowMs + pit.pitDuration;
        report.stopped = true;
        // Servicing starts with the next step.
        return report;
    }
    if (car.mode != kPitModeStopped)
        return report;
    const float duration = float(std::max(pit.pitDuration, kPitShortestMs));
    const float remaining = float(pit.pitEnd - nowMs) / duration * 100.0f;
    if (remaining < 95.0f)
        car.jacked = true;
    // A whole tank takes the full planned time, so a car arriving half full is fuelled in half of
    // it and may leave early.
    car.fuel = std::min(car.fuel + float(stepMs) / duration, 1.0f);
    if (car.hasBooster && car.boosterCapacity > 0) {
        const std::int32_t add = std::int32_t(float(car.boosterCapacity) * float(stepMs) / duration);
        car.boosterCharge = std::min(car.boosterCharge + add, car.boosterCapacity);
    }
    for (int w = 0; w < 4; ++w) {
        // The range shrinks as the step grows, keeping the chance per second about equal: a 20 ms
        // step draws from 500 values, 1 % per wheel.
        const int r = draw(0, 10000 / std::max(stepMs, 1));
        if ((remaining < 70.0f && r < 5) || remaining < 40.0f) {
            car.wear[w] = 0.0f;
            car.wearFlag[w] = 0;
        }
    }
    bool done = Serviced(car);
    if (done && pit.pitMistake) {
        // As nowMs grows, the minimum keeps the deadline set when servicing finished, and never
        // passes the planned end.
        pit.pitEnd = std::min(pit.pitEnd, nowMs + pit.pitExtra);
        if (nowMs < pit.pitEnd) {
            done = false;
            report.extraShown = true;
            report.extraSeconds = float(pit.pitExtra) / 1000.0f;
        }
    }
    report.elapsedSeconds = float(nowMs - (pit.pitEnd - pit.pitDuration)) / 1000.0f;
    // Reaching pitEnd releases the car even if something is still unserviced.
    if (pit.pitEnd <= nowMs || done) {
        car.mode = kPitModeLeaving;
        car.jacked = false;
        report.left = true;
    }
    return report;
}

void SetFuelLevel(CarWear& wear, float level)
{
    wear.fuel = std::clamp(level, 0.0f, 1.0f);
}

int PitLaneMode(int mode, bool pitGate)
{
    if (!pitGate)
        return mode == kPitModeLane || mode == kPitModeLeaving ? kPitModeDriving : mode;
    // Stopped and held cars pass through unchanged, so a gate can't break off a stop or a refuel.
    return mode == kPitModeDriving ? kPitModeLane : mode;
}

RefuelReport UpdateRefuel(Refuel& refuel, float speed, float& fuel, int& mode, std::int32_t stepMs)
{
    RefuelReport report;
    if (!refuel.active)
        return report;
    if (speed > kRefuelMovingSpeed) {
        report.windowShown = true;
        return report;
    }
    mode = kPitModeHeld;
    report.hintShown = true;
    if (refuel.refuelled < kRefuelLimit && fuel < kRefuelLimit) {
        // The minimum lands fuel exactly on the limit, so the next standing step fails the test
        // above and ends the refuel. From 0.05 only 0.15 is added.
        const float next = std::min(fuel + float(stepMs) / float(kRefuelFullMs) * kRefuelLimit, kRefuelLimit);
        refuel.refuelled += next - fuel;
        fuel = next;
        return report;
    }
    refuel.active = false;
    mode = kPitModeDriving;
    report.hintShown = false;
    return report;
}

ContactSound ClassifyContact(int cars, float totalMass, float impulse)
{
    ContactSound sound;
    // Scaling by weight lets heavy and light cars share the same thresholds.
    const float w = totalMass * kGravity;
    if (cars == 1) {
        const float table[3] = {0.0f, 20.0f * w, 40.0f * w};
        sound.sound = "sound.cartoterrain";
        sound.volume = VolumeAt(table, impulse);
        sound.flags = kEventTerrainContact;
        sound.kind = 0;
        return sound;
    }
    sound.kind = 1;
    if (impulse <= 10.0f * w) {
        const float table[3] = {0.0f, 5.0f * w, 10.0f * w};
        sound.sound = "sound.weakcartocar";
        sound.volume = VolumeAt(table, impulse);
        sound.flags = kEventWeakCarContact;
    } else {
        const float table[3] = {10.0f * w, 20.0f * w, 30.0f * w};
        sound.sound = "sound.strongcartocar";
        sound.volume = VolumeAt(table, impulse);
        sound.flags = kEventStrongCarContact;
    }
    return sound;
}
