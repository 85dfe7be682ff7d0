#pragma once
// ReplayRebuild: the race's bookkeeping rebuilt from a replay's car states. A replay holds every
// car's states but not the race's laps and ranks; one pass over the frame table writes into every
// present record what the display reads at the play position: the lap, the current lap's time
// (frozen at the finish), the best lap, the race position, the gate reached, the engine's rpm and
// two speeds in miles per hour. It also fills the per-user results, the three best laps of every
// frame, and, for a jump contest, the jump results and the jumpers' ranks.
//
//   ReplayRebuildInput input{&forwardGates, &reverseGates};
//   ReplayRaceResults results;
//   RebuildReplayRace(replay.info, replay.users, replay.states, framesPerUser, input, results);
//
// Lap times count from the info's race start; a lap line crossed inside a frame interval takes
// off the part of the interval driven after the line (0 .. interval). Cars that finished rank
// first, in finishing order; the others by (laps, gate, half metres past the gate) as a tuple,
// equal cars in user order. Main thread only.

#include "car/ReplayFile.h"

#include <cstdint>
#include <functional>
#include <vector>

class TrackpointSet;

constexpr std::int32_t kNoBestLap = 2147483647;

struct ReplayRebuildInput {
    const TrackpointSet* forward = nullptr;   // the gates; null or empty: no laps are counted
    const TrackpointSet* reverse = nullptr;   // the second side of a dual race drives these
    // Called for each present record in order, with the user whose car it moves (the current
    // jumper in a jump contest): the scene steps the hanging toy there. May be empty.
    std::function<void(int user, CarStateRecord& record)> stepToy;
};

struct ReplayUserResult {
    int rank = 0;
    std::int32_t finishTime = 0;        // ms, 0 until finished
    std::int32_t bestLap = kNoBestLap;  // ms
    float jumpDistance = 0.0f;          // m
    bool jumpCollision = false;
    bool jumpExpired = false;
};

// The three best laps up to a frame: times in ms (0 for none) and their users (-1 for none).
struct BestLapsEntry {
    std::int32_t times[3] = {0, 0, 0};
    int users[3] = {-1, -1, -1};
};

struct ReplayRaceResults {
    std::vector<ReplayUserResult> users;
    std::vector<BestLapsEntry> bestLaps;   // one per frame
    // Jump contests: the frame-table index at which each jumper's attempt ends (the end of the
    // table for those that never ended).
    std::vector<std::size_t> jumpStarts;
    // Present records whose position was no number or no place on a course (a thousand
    // kilometres off), or whose jump distance was no number: taken as no move (and no distance),
    // never into the laps and ranks.
    int refusedStates = 0;
};

// The pass: states holds framesPerUser frames of users.size() records (a jump replay may have a
// tail short of a frame: it is left alone).
void RebuildReplayRace(const ReplayInfo& info, const std::vector<ReplayUser>& users,
                       std::vector<CarStateRecord>& states, int framesPerUser, const ReplayRebuildInput& input,
                       ReplayRaceResults& results);

// Whether the user's car drove the second side of a dual race (the course the other way round):
// its seat modulo the info's team count is 1, as the room seats the sides; a race of single
// racers (a team count below 2) has two sides, every other seat on the second.
bool IsSecondSideUser(const ReplayInfo& info, const ReplayUser& user);

// The jumpers' ranks over the racing users: valid jumps by distance (equal distances share the
// worse rank), then the failed ones in user order.
void RankJumps(std::vector<ReplayUserResult>& users, int racingUsers);

// miles per hour of metres per second, and rpm of radians per second.
constexpr float kMphPerMetrePerSecond = 2.25f;
constexpr float kRpmPerRadianPerSecond = 60.0f / 6.2831855f;
