#pragma once
// PitService: what happens to a racing car between the gates, without windows: the pit lane's
// control modes, the timed pit stop (fuel, booster charge, tyres; its length set by the driver's
// intelligence, with a chance of a fumbled stop), the emergency refuel on the track, and the
// sound, volume and flags a physics contact gives. The race (and the licence scene) feeds it
// the car's values each step and applies what comes back.
//
//   PitRecord pit;                                          // per racer, from the start
//   PitReport shown = UpdatePitStop(pit, car, rules, nowMs, stepMs, draw);
//   car.mode = PitLaneMode(car.mode, gateHasPitFlag);       // on each gate
//   ContactSound sound = ClassifyContact(cars, massA + massB, impulse);
//
// Main thread only.

#include <cstdint>
#include <functional>

struct CarWear;

// The controller's control modes the pit uses.
constexpr int kPitModeDriving = 2;
constexpr int kPitModeLane = 3;
constexpr int kPitModeStopped = 4;
constexpr int kPitModeLeaving = 5;
constexpr int kPitModeHeld = 6;

constexpr std::int32_t kPitBaseMs = 12000;       // a stop by a driver of intelligence 0
constexpr std::int32_t kPitShortestMs = 1000;    // no stop is planned shorter
constexpr float kPitStopSpeed = 10.0f;           // m/s: a car in its pit slower than this stops
constexpr float kRefuelMovingSpeed = 1.0f;       // m/s: a refuel waits for the car to stand
constexpr float kRefuelLimit = 0.2f;             // fuel an emergency refuel adds at most, and below which it runs
constexpr std::int32_t kRefuelFullMs = 5000;     // ms to add the whole limit

// A draw of the global generator: low + truncate(uniform x (high - low)).
using PitDraw = std::function<int(int low, int high)>;

// A racer's pit stop.
struct PitRecord {
    std::int32_t pitEnd = 0;               // simulated ms
    std::int32_t pitDuration = kPitBaseMs;
    bool pitMistake = false;
    std::int32_t pitExtra = 0;             // ms a fumbled stop adds
};

// The car's values the pit reads and changes.
struct PitCar {
    int mode = kPitModeDriving;            // the controller's control mode
    float speed = 0.0f;                    // m/s of the body
    bool nearOwnPit = false;               // within 2 m of its pit (pit number slot + 1)
    float fuel = 1.0f;                     // 0..1
    float wear[4] = {};                    // 0..1 per wheel
    int wearFlag[4] = {};                  // per wheel
    bool jacked = false;
    bool hasBooster = false;
    std::int32_t boosterCharge = 0;        // ms
    std::int32_t boosterCapacity = 0;      // ms
};

// What the local player's pit window shows after a step.
struct PitReport {
    bool stopped = false;        // the stop began this step ("Pit In ..." and the window opens)
    bool left = false;           // the stop ended this step (the pit time plays)
    bool extraShown = false;     // a fumbled stop's extra time runs
    float extraSeconds = 0.0f;   // pitExtra in s, for "Pit In (+%2.2f sec.)..."
    float elapsedSeconds = 0.0f; // since the stop began
};

// The stop's planned length: 12000 - truncate(draw / 100 x (intelligence / 3) x 1000), the
// division by 3 truncating, but never below kPitShortestMs (a very clever driver would plan 0 or
// less, and the service divides by it).
std::int32_t PlanPitDuration(int intelligence, int draw);

// One step of a racer in its pit (nothing while it is on no gate: onTrack false). In the pit lane
// (mode 3), outside a time attack, slower than 10 m/s and within 2 m of its pit: the stop begins
// (mode 4). Stopped: jacked up below 95 % left; fuel, booster and, by chance or when little time
// is left, each tyre serviced; done, the car leaves (mode 5), a fumbled stop first waiting its
// extra time.
PitReport UpdatePitStop(PitRecord& pit, PitCar& car, bool onTrack, bool timeAttack, int intelligence,
                        std::int32_t nowMs, std::int32_t stepMs, const PitDraw& draw);

// The car's fuel set to level, kept within 0 (empty) and 1 (full): the pit stops fill it so.
void SetFuelLevel(CarWear& wear, float level);

// The mode after a gate: on a gate without the pit flag, pit-lane and leaving cars drive again;
// on a pit gate a driving car enters the lane.
int PitLaneMode(int mode, bool pitGate);

// The emergency refuel on the track ("emergencyRefuel").
struct Refuel {
    bool active = false;
    float refuelled = 0.0f;   // fuel added by this refuel so far
};
struct RefuelReport {
    bool windowShown = false;   // the car still moves: "wait until the car stands"
    bool hintShown = false;     // the car stands and takes fuel
};
// One step: a moving car waits; a standing one is held (mode 6) and takes up to 0.2 fuel over
// 5000 ms while both the amount added and the fuel stay below 0.2; then the refuel ends and the
// car drives again (mode 2).
RefuelReport UpdateRefuel(Refuel& refuel, float speed, float& fuel, int& mode, std::int32_t stepMs);

// Per-step event flags of a car (recorded with its state).
constexpr std::uint32_t kEventStrongCarContact = 0x200;
constexpr std::uint32_t kEventWeakCarContact = 0x400;
constexpr std::uint32_t kEventTerrainContact = 0x800;

// The sound of a new contact: one car (the terrain) or two, the masses of both and the impulse
// (N s as the contact report gives it).
struct ContactSound {
    const char* sound = nullptr;   // the sound table key
    float volume = 0.0f;
    std::uint32_t flags = 0;       // the car event flag(s) it sets
    int kind = 0;                  // the collision kind told to the server (0 terrain, 1 car)
};
ContactSound ClassifyContact(int cars, float totalMass, float impulse);
