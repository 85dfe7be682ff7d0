#pragma once
// RaceAssists: what a race adjusts in the cars' simulation to keep the field together and to
// show the installed driver's character: the slip stream behind other cars, the catch-up of the
// other cars by their distance behind the local player, the local player's frontal-area handicap
// by position and spirit, the tyre wear by concentration, the driver's fatigue and mood, and the
// booster refill by the distance to the leader. Pure rules over numbers; the race scene reads
// the distances (RaceProgress) and writes the results into the cars.
//
//   AssistTables tables = AssistTables::Read(GetDataRoot());   // "carphysics.cheatBonus", "ai.setup.catchUpCurve"
//   ComputeSlipStream(positions, velocities, count, slip);      // each step
//   float skill = tables.CatchUp(diffMetres);                   // each frame, each other car
//
// Main thread only.

#include "core/Vector.h"

#include <cstdint>
#include <vector>

class DataNode;
class MersenneTwister;

constexpr int kMaxBoosterRefill = 10;   // "boosterRefill" entries read
constexpr int kMaxCatchUpPoints = 20;   // "catchUpCurve" entries read

struct AssistTables {
    struct Point {
        float distance;   // m
        float value;      // skill factor, or refill value (s of booster per s)
    };
    float frontalAreaByRank = 0.1f;
    float frontalAreaByRankIgnore = 200.0f;   // m behind the leader from which rank counts nothing
    std::vector<Point> boosterRefill;         // at most kMaxBoosterRefill, in data order
    std::vector<Point> catchUpCurve;          // at most kMaxCatchUpPoints, in data order

    // The tables from the data root; missing keys give the defaults and empty tables.
    static AssistTables Read(const DataNode* root);
    // The catch-up skill at diff metres behind the local player: linear between the points,
    // clamped to the first and the last outside them; 1 without points.
    float CatchUp(float diff) const;
    // The refill rate (ms of booster per s) for a gap to the leader: of the first entry whose
    // distance covers the gap; 0 when none does.
    int RefillRate(float leaderGap) const;
    // The smallest rate of the table, at least 1 (a value below 0.001 would make it 0).
    int MinRefillRate() const;
};

// The slip stream of count cars from their positions and velocities into slip (0..1 each).
void ComputeSlipStream(const Vector3* positions, const Vector3* velocities, int count, float* slip);

// The booster refill: while the booster waits, its amount grows by the table's rate.
struct BoosterRefill {
    int accumulatorMs = 0;        // time not yet turned into booster
    int indicatedMs = 0;          // refilled since the last indication
    std::int32_t lastIndication = 0;
    // One frame: rate 0 empties the accumulator; otherwise amount grows in periods of
    // 1000 / minRate ms (at least 1 ms) by period x rate / 1000, up to capacity. True when an
    // indication is due (more than 1000 ms refilled and 200 ms since the last).
    bool Run(int frameMs, int rate, int minRate, int& amount, int capacity, std::int32_t clockMs);
};

// The installed driver's abilities: 0-2 unused, 3 strength, 4 concentration, 5 stamina,
// 6 condition, 7 spirit, 8 intelligence, 9 attraction.
struct DriverAbilities {
    enum { kStrength = 3, kConcentration = 4, kStamina = 5, kCondition = 6, kSpirit = 7, kIntelligence = 8,
           kAttraction = 9, kCount = 10 };
    std::int32_t base[kCount] = {};
    std::int32_t effective[kCount] = {};
    int mood = 1;                 // 0 bad .. 3 best
    // The day's mood from the generator (1..10): it shifts the abilities by the condition.
    void RollDriverMood(MersenneTwister& random);
    // Fatigue: strength falls by amount; at 0 the other abilities drop to 0.3 of their base, at
    // 10 or below to 0.6, above 10 they stay.
    void ApplyFatigue(std::int32_t amount);
};

// The local player's handicaps of one frame.
struct LocalAssists {
    float frontalArea = 0.0f;     // m^2 added, -10..10
    float tyreWear = 1.0f;        // 0..100
    float rankAdjust = 0.0f;      // of the position alone
    float spiritAdjust = 0.0f;    // of the driver's spirit, far behind the leader
    bool rankIgnored = false;
};

// The assists of the last frame as the developer's debug window lists them: ten rows and the
// distances' line, written in place (no allocation a frame).
struct AssistReadout {
    static constexpr int kRows = 10;
    char rows[kRows][64] = {};
    char total[64] = {};
};
// From the racer count, the local rank, the gap to the leader (m, 0 when leading) and whether a
// leader was found, with the driver's effective abilities.
LocalAssists ComputeLocalAssists(const AssistTables& tables, int racerCount, int localRank, float leaderGap,
                                 bool leaderFound, const DriverAbilities& driver);
