#pragma once
// RaceFlow: the race's state machine from the loaded course to the return to the garage: the
// loading frames, the clock agreement with the server, the transfer of best runs, the ready
// report, the countdown on simulated time, the race, the finish, the race end with its results
// and the way out. It owns the frame clock and the clock agreement and no window: what is shown,
// heard, stepped or reported goes through its host (the race scene, or a tool that runs a race
// without one).
//
//   RaceFlow flow;
//   flow.Setup(&host, online, hasRacers);
//   ... each frame: flow.Update(nowMs);            // the host's Simulate runs in states 5-8
//   ... the session's events: flow.OnRestartRace(); flow.BeginRace(serverMs, nowMs) + StartCountdown(5000);
//                             flow.OnEndRace(); flow.OnRaceEnding();
//
// Main thread only.

#include "game/RaceClock.h"

#include <cstdint>

enum RaceState : std::int32_t {
    kRaceLoading = 0,
    kRaceClockSync = 1,
    kRaceTransfer = 2,
    kRaceReadyDelay = 3,
    kRaceWaitBegin = 4,
    kRaceCountdown = 5,
    kRaceRacing = 6,
    kRaceJumpTurnOver = 7,
    kRaceFinished = 8,
    kRaceEnded = 9,
    kRaceResults = 10,
    kRaceToGarage = 11,
    kRaceTransferOut = 12,
};

constexpr int kRaceLoadFrames = 10;          // frames of Loading and of ReadyDelay
constexpr int kRaceCountdownMs = 5000;       // the begin-race countdown
constexpr int kRaceShortCountdownMs = 3000;  // the short begin (jump courses)
constexpr int kRaceResultsMs = 10000;        // the results stay so long before the garage
constexpr int kRaceEndDeadlineMs = 20000;
constexpr int kRaceTransferOutMs = 30000;    // the longest wait for the time attack's upload

// What the flow asks of its owner; all empty by default except the simulated clock.
class RaceFlowHost {
public:
    virtual ~RaceFlowHost() = default;
    // The simulated race time (ms): the physics environment's clock.
    virtual std::int32_t GetSimulatedTime() const = 0;
    // Steps the race by frameMs (the simulation of a frame: controllers, physics, progress).
    virtual void Simulate(int /*frameMs*/) {}
    // Every frame of the states before the countdown: the opening camera plays.
    virtual void PlayOpening(int /*frameMs*/) {}
    // Online: a time-sync request carrying the local clock.
    virtual void SendTimeSync(std::uint32_t /*nowMs*/) {}
    // "taTransferWin" opens and the session fetches the best runs (it answers OnRestartRace).
    virtual void OnTransfer() {}
    // The transfer window closes; input goes back to the race.
    virtual void OnTransferDone() {}
    // The loading is over: the session hears that this client is ready.
    virtual void ReportReady() {}
    // The countdown began ("raceReadyWin" opens with the seconds).
    virtual void OnCountdownStart(int /*seconds*/) {}
    // A countdown second passed: seconds left (1..), with "sound.countdown".
    virtual void OnCountdownTick(int /*secondsLeft*/) {}
    // The start signal: "startSignWin", "sound.start", the lap start times.
    virtual void OnStart(std::int32_t /*raceStartTime*/) {}
    // The race is over (OnEndRace): the finishing order goes to the session.
    virtual void OnRaceOver() {}
    // The results show (once).
    virtual void OnResults() {}
    // Back to the garage.
    virtual void OnLeave() {}
    // The time attack's upload got no answer in time: leave the room for the garage.
    virtual void OnTransferOutTimeout() {}
};

class RaceFlow {
public:
    // online: the clock agreement and the server's begin time count; hasRacers: false leaves the
    // flow idle (a race without course data).
    void Setup(RaceFlowHost* host, bool online, bool hasRacers);

    // One frame at the device clock nowMs.
    void Update(std::uint32_t nowMs);

    // The session's events.
    void OnTimeSyncReply(std::uint32_t sentMs, std::uint32_t serverMs, std::uint32_t nowMs);
    void OnRestartRace();
    // The common head of the begin events; false (logged) in Countdown or later.
    bool BeginRace(std::uint32_t serverMs, std::uint32_t nowMs);
    void StartCountdown(int durationMs);
    // The local player (and the team) finished: the race ends at deadline unless the server ends
    // it first.
    void OnLocalFinished(std::int32_t deadline);
    // The player ended the race from the menu after the finish: the deadline is now.
    void SetFinishDeadline(std::int32_t deadline) { finishDeadline = deadline; }
    // The race is over; logged and ignored before Racing.
    void OnEndRace();
    // The results arrived.
    void OnRaceEnding();
    // A time attack is left: its files go up, and the session's answer leaves the room. Without
    // an answer in kRaceTransferOutMs the flow gives up (logged) and asks the host to leave.
    void BeginTransferOut();
    // A jump contest: after a jump's result the turn passes (Racing to JumpTurnOver, logged and
    // ignored in any other state); the host then counts the turn down and starts the next
    // jumper's countdown, or ends the contest with OnJumpsOver.
    void BeginJumpTurnOver();
    // The last jump is over: Finished now (offline the race ends at once).
    void OnJumpsOver();
    // While the player types a name for the replay the results stay: their time starts again.
    void HoldResults();
    // The player continued from the results: on to the garage now.
    void EndResults();

    // How far this race runs behind the clock agreed with the server (positive: behind), at
    // clockMs of the clock the time-sync replies were measured with, with frameMs about to be
    // simulated; 0 offline and before the begin. Peers' stamps are mapped through it.
    std::int32_t GetClockLagMs(std::uint32_t clockMs, int frameMs) const;

    RaceState GetState() const { return state; }
    int GetFrameCounter() const { return frameCounter; }
    std::int32_t GetRaceStartTime() const { return raceStartTime; }
    std::int32_t GetFinishDeadline() const { return finishDeadline; }
    const RaceFrameClock& GetClock() const { return clock; }
    RaceFrameClock& GetClock() { return clock; }
    const RaceClockSync& GetSync() const { return sync; }

private:
    void BeginTransfer();
    void CountdownTick();

    RaceFlowHost* host = nullptr;
    RaceFrameClock clock;
    RaceClockSync sync;
    RaceState state = kRaceLoading;
    bool online = false;
    bool hasRacers = false;
    int frameCounter = kRaceLoadFrames;
    std::int32_t countdownLast = 0;
    std::int32_t raceStartTime = 0;
    bool begun = false;                 // a begin event set the two below
    std::int64_t beginServerMs = 0;     // the server's begin time
    std::int32_t beginSimulatedMs = 0;  // the simulated time the countdown started at (that begin)
    std::int32_t finishDeadline = 0;
    std::int32_t endDeadline = 0;
    int stateTimer = 0;
};
