#pragma once
// RaceProgress: where every car of a race stands on the course: the gates it passed, its laps and
// lap times, its finish, the order of the field, the time gaps at each checkpoint, the board of
// the three best laps and the wrong-way check. It follows the cars through the gate set of the
// course's direction (course/Trackpoint.h) and owns no window: what the player sees or the
// session hears goes to its owner through RaceProgressEvents.
//
//   RaceProgress progress;
//   progress.Setup(&track->GetTrackpoints(false), laps, mySlot, viewSlot, teamCount);
//   progress.AddRacer(slot, team);                       // every racer, in slot order
//   progress.SetRaceStart(startMs);                      // when the start signal shows
//   ... each step, per car: racer.position = ...; racer.velocity = ...;
//                           progress.TrackProgress(racer, t);
//   ... the local player's lap as the session answers it: progress.OnLapUpdate(slot, lap, ms);
//   ... each frame: progress.UpdateRanking();
//
// Main thread only.

#include "core/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

class Trackpoint;
class TrackpointSet;

constexpr int kRaceFinishWaitMs = 15000;     // a finished player waits so long for the race end
constexpr int kWrongWayResetMs = 5000;       // driving the wrong way so long puts the car back
constexpr float kWrongWayAngle = 2.094395f;  // rad (120 degrees)
constexpr float kWrongWaySpeed = 1.0f;       // m/s: slower clears the hint
constexpr int kPitGhostMs = 36000000;        // a car in the pit lane is a ghost so long
constexpr float kGhostEndDistance = 25.0f;   // m: a ghost ends only with no other car this near
constexpr int kGhostFadeMs = 2000;

// The progress of one racer (the progress fields of the race's racer record).
struct RacerProgress {
    int slot = 0;                // room slot
    int team = 0;                // team games: the slot's team
    std::u16string name;         // for the best-lap board
    bool ghost = false;          // the car is a ghost (no wrong-way check)
    Vector3 position;            // m, the car body's position, set by the owner before each check
    Vector3 velocity;            // m/s
    int lap = 0;                 // laps begun: 0 before the first crossing of the lap line
    std::int32_t lapStart = 0;   // simulated ms at which the current lap began
    int prevTrackpoint = -1;
    int trackpoint = 0;          // current gate
    int resetTrackpoint = -1;    // the gate a reset puts the car back at
    int checkpoints = 0;         // checkpoints passed
    int sinceCheckpoint = 0;     // gates passed since the last checkpoint
    std::int32_t bestLap = 0;    // ms, 0 = none
    std::int32_t totalTime = 0;  // ms of the completed laps
    std::int32_t lastLap = 0;    // ms of the last completed lap, 0 = none
    int rank = 0;                // position, 0-based
    std::int32_t finishTime = 0; // total time at the finish; 0 while racing
    bool inPitLane = false;      // the car was made a ghost for the pit lane
    bool Finished() const { return finishTime > 0; }
};

// The three best laps of the race.
struct BestLapBoard {
    std::int32_t times[3] = {};  // ms, ascending; 0 = empty
    int slots[3] = {-1, -1, -1};
    std::int32_t ownBest = 0;    // the viewed racer's best, 0 = none
    // Enters a lap; the place it took (0-2) or -1 when the board is unchanged.
    int Enter(std::int32_t lapMs, int slot, bool own);
};

// What the progress tells its owner (the race scene); all empty by default.
class RaceProgressEvents {
public:
    virtual ~RaceProgressEvents() = default;
    // The local player began lap (1-based, shown as the lap label).
    virtual void OnLapLabel(int /*lap*/) {}
    // The local player began the last lap ("finalLapWin").
    virtual void OnFinalLap() {}
    // A racer passed a gate (its index in the gate set).
    virtual void OnGatePassed(int /*slot*/, int /*gate*/) {}
    // The local player completed a lap: the session hears it and answers with OnLapUpdate.
    virtual void OnReportLap(int /*lap*/, std::int32_t /*lapMs*/) {}
    // A racer's lap was counted (the last-lap label for the viewed racer).
    virtual void OnLapCompleted(int /*slot*/, int /*lap*/, std::int32_t /*lapMs*/) {}
    // A racer finished; the local player's car goes to its autopilot.
    virtual void OnRacerFinished(int /*slot*/) {}
    // The local player (and every team-mate) finished: the race ends at finishDeadline unless the
    // server ends it first.
    virtual void OnLocalFinished(std::int32_t /*finishDeadline*/) {}
    // The corner sign of a gate the viewed racer passed: the texture's path.
    virtual void OnSign(const std::string& /*texture*/) {}
    // A gap at a checkpoint: key "behind_leader", "behind_fore" or "ahead_back", in seconds.
    virtual void OnGap(const char* /*key*/, float /*seconds*/) {}
    // The wrong-way hint shows or hides.
    virtual void OnWrongWay(bool /*show*/) {}
    // The local car is put back onto gate.
    virtual void OnResetCar(int /*slot*/, int /*gate*/) {}
    // The best-lap board took a lap at place (0-2).
    virtual void OnBestLap(int /*place*/, std::int32_t /*lapMs*/, int /*slot*/) {}
    // Team games: the scores of the other team and the own team.
    virtual void OnTeamScore(int /*other*/, int /*own*/, bool /*open*/) {}
    // A time attack's lap as the session answered it: newRecord when it beat the best known.
    virtual void OnTimeAttackResult(std::int32_t /*lapMs*/, bool /*newRecord*/) {}
    // A racer's position changed (improved: it moved up).
    virtual void OnRank(int /*slot*/, int /*rank*/, bool /*improved*/) {}
};

class RaceProgress {
public:
    // The gates (not owned; null or empty: nothing is followed), the lap count, the local and the
    // viewed slot (the local one -1 for an observer), the team count (above 1: a team game).
    void Setup(const TrackpointSet* gates, int lapCount, int localSlot, int viewSlot, int teamCount);
    void SetEvents(RaceProgressEvents* value) { events = value; }
    // A racer at the course's start gate (the lap end, so that the first crossing starts lap 1).
    RacerProgress& AddRacer(int slot, int team = 0);
    // Removes a racer that left; the others keep their order.
    void RemoveRacer(int slot);
    // The start signal: every racer's lap starts at startMs.
    void SetRaceStart(std::int32_t startMs);
    // Whether the ranking and the finish still matter (false once the race has ended).
    void SetEnded(bool value) { ended = value; }

    // One step of a racer at simulated time t: the gates passed since the last step, with their
    // checkpoints, laps, signs and gaps.
    void TrackProgress(RacerProgress& racer, std::int32_t t);
    // A lap of a slot is complete.
    void LapCompleted(int slot, int lapNum, std::int32_t lapMs);
    // The session's lap event: only the local seat's lap counts here (the others' laps come from
    // their gates); a lap for an empty seat is logged once per seat.
    void OnLapUpdate(int slot, int lapNum, std::int32_t lapMs);
    // Sorts the field (CompareRacers) and sets every racer's rank.
    void UpdateRanking();
    // 1 when a ranks ahead of b, -1 or 0 otherwise.
    int CompareRacers(const RacerProgress& a, const RacerProgress& b) const;
    // Metres to the end of the current lap; 0 (logged once, handicaps off) without gate distances.
    float DistanceToLapEnd(const RacerProgress& racer) const;
    // Metres to the finish.
    float DistanceToGo(const RacerProgress& racer) const;
    // Whether the course gives distances (the handicaps need them).
    // The gates the racers are tracked through (null without).
    const TrackpointSet* GetGates() const { return set; }
    bool HasDistances() const;
    // The viewed racer's wrong-way check at simulated time t.
    void CheckWrongWay(RacerProgress& racer, std::int32_t t);
    // Pit-lane ghosts (racers other than the viewed one): +1 when the racer's gate is a pit gate
    // and it was not in the pit lane (its car becomes a ghost for kPitGhostMs), -1 when it left
    // the pit lane (the ghost ends), 0 otherwise.
    int PitGhostChange(RacerProgress& racer) const;

    RacerProgress* Find(int slot);
    const RacerProgress* Find(int slot) const;
    std::vector<RacerProgress>& Racers() { return racers; }
    const std::vector<RacerProgress>& Racers() const { return racers; }
    // The racers in ranking order (after UpdateRanking).
    const std::vector<int>& GetOrder() const { return order; }
    const BestLapBoard& GetBestLaps() const { return board; }
    int GetLapCount() const { return lapCount; }
    std::int32_t GetRaceStart() const { return raceStart; }
    bool IsWrongWayShown() const { return stuckSet; }
    bool IsLocalFinished() const { return localFinished; }
    std::int32_t GetFinishDeadline() const { return finishDeadline; }
    // The sign texture of a sign code: "<sign.folder>/<name>.tex"; empty (logged once per code)
    // for a code outside the sign table or without the folder.
    static std::string SignTexture(int code);

private:
    struct Timing {
        std::int32_t leaderTime = 0;
        std::int32_t myTime = 0;
        std::int32_t lastOtherTime = 0;
        bool followerShown = false;
    };
    void ShowGaps(RacerProgress& racer, std::int32_t t, bool show);
    void ScoreTeams(int slot, int lapNum);
    bool TeamFinished(int team) const;
    float PlaneDistanceToNext(const Vector3& position, int gate, float start) const;

    const TrackpointSet* set = nullptr;
    RaceProgressEvents* events = nullptr;
    std::vector<RacerProgress> racers;
    std::vector<int> order;                 // indexes into racers, by rank
    std::vector<int> sortScratch;           // UpdateRanking's, kept so a frame allocates nothing
    std::vector<Timing> timing;             // by checkpoints passed
    std::vector<Trackpoint*> passed;        // scratch of TrackProgress
    BestLapBoard board;
    int lapCount = 1;
    int localSlot = -1;
    int viewSlot = -1;
    int teamCount = 1;
    std::int32_t raceStart = 0;
    std::int32_t finishDeadline = 0;
    std::int32_t stuckSince = 0;
    bool stuckSet = false;
    bool localFinished = false;
    bool gapsOff = false;                   // the local player's final lap began: no more gaps
    bool ended = false;
    mutable bool distancesLogged = false;
    std::uint32_t emptyLapLogged = 0;       // seats whose empty-seat lap was logged
};
