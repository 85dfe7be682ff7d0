#pragma once
// JumpContest: a jump course raced as a contest, without windows: the racers jump one after the
// other, each from the jump start gate over the jump gate; the local player's landing (the
// farthest touching wheel past the jump gate's plane), a contact after the jump gate or the
// expiry gives the jump's result, the results rank the racers, and the turn passes on two
// seconds after each result. The race scene sends the results it gives (1166), shows the cars
// it names and applies the results the server sends back.
//
//   JumpContest contest;
//   contest.Setup(jumpers, localSlot, expireMs, gatePlane);
//   each step: if (contest.MeasureLanding(wheels, touching, result)) session.ReportJump(result);
//   on a result event: contest.OnResult(result);
//   each frame of JumpTurnOver: JumpTurn turn = contest.NextJumper(frameMs);
//
// Main thread only.

#include "core/Vector.h"

#include <cstdint>
#include <vector>

constexpr std::int32_t kJumpTurnOverMs = 2000;      // from a result to the next jumper
constexpr std::int32_t kJumpCountdownMs = 3000;     // each jumper's countdown
constexpr float kJumpExpiredDistance = -1.0f;

// A jump's result as the race sends and receives it (1166 carries it as JumpResult): slot,
// expired, collision, metres.
struct JumpOutcome {
    std::int32_t slot = -1;
    bool expired = false;
    bool collision = false;
    float distance = 0.0f;
};

struct Jumper {
    int slot = 0;
    float maxPower = 0.0f;          // the car's engine power (W): equal jumps rank the weaker first
    float distance = -1.0f;         // m; below 0: no valid jump yet
    bool collision = false;
    bool expired = false;
    bool pastJumpGate = false;      // passed the jump gate and not yet measured
    bool hasResult = false;         // the server's result for this racer arrived
    int rank = -1;
    bool improved = false;          // the last ranking moved it up
};

// The jump gate's plane: a point on it and its normal along the course.
struct JumpPlane {
    Vector3 point;
    Vector3 normal{0.0f, 1.0f, 0.0f};
    float Distance(const Vector3& at) const { return Vector3::Dot(at - point, normal); }
};

// What the turn does next.
enum class JumpTurn {
    Stay,       // nothing changes
    Next,       // the current jumper is a new one: show and view it, then a 3 s countdown
    Finished,   // no jumper follows: the local car is held and the contest ends
};

class JumpContest {
public:
    // The racers in racer order; localSlot -1 for an observer.
    void Setup(std::vector<Jumper> racers, int localSlot, std::int32_t expireMs, const JumpPlane& plane);

    // Offline this client drives every car (the computer's too): it then measures whoever jumps,
    // not only the local player.
    void SetMeasuresEveryone(bool on) { measuresEveryone = on; }
    // The racer whose jump this client measures and reports: the local player, or offline the
    // current jumper.
    int Measured() const { return measuresEveryone ? CurrentSlot() : localSlot; }

    // The gate logic: a racer passed the jump gate.
    void OnJumpGate(int slot);
    // The local player's landing after the jump gate: the farthest of the touching wheels past
    // the plane; a result when it lies past it (the jump is then measured).
    bool MeasureLanding(const Vector3* wheels, const bool* touching, int count, JumpOutcome& out);
    // A contact of a racer's car after the jump gate: a result at the contact's distance, but
    // only for the local player's own jump (every client sees the contact; one reports it).
    bool CheckJumpContact(int slot, const Vector3& at, JumpOutcome& out);
    // The expiry: elapsedMs since the jumper's start; the local player's jump that reached no
    // result by expireMs gives -1.0 with the expired flag, once. The time left (never below 0).
    std::int32_t CheckExpiry(std::int32_t elapsedMs, JumpOutcome& out, bool& expiredNow);

    // A result from the server: false (logged, ignored) for a slot without a racer. Else the
    // racer takes it, the ranking follows and the turn passes after kJumpTurnOverMs.
    bool OnResult(const JumpOutcome& result);
    bool IsResultReceived() const { return resultReceived; }
    // The turn change: counts the 2000 ms after a result down; then the next jumper, or the end.
    JumpTurn NextJumper(std::int32_t frameMs);
    // A racer left the room (before the race forgets it): decided by its place in the list.
    JumpTurn OnJumperLeft(int slot);

    // The racers by jump: no valid jump (both below 0) by slot; else the farther first; equal
    // distances the weaker car first. Each racer takes its rank.
    void UpdateRanking();

    const std::vector<Jumper>& Jumpers() const { return racers; }
    // The racers in ranking order (indexes into Jumpers).
    const std::vector<int>& Order() const { return order; }
    int GetTurnIndex() const { return turnIndex; }
    int CurrentSlot() const;
    bool IsFinished() const { return finished; }
    const Jumper* Find(int slot) const;

private:
    Jumper* FindMutable(int slot);

    std::vector<Jumper> racers;
    std::vector<int> order;
    int localSlot = -1;
    int turnIndex = 0;
    std::int32_t expireMs = 0;
    std::int32_t turnTimer = 0;
    bool resultReceived = false;
    bool turnOver = false;
    bool finished = false;
    bool measuresEveryone = false;
    JumpPlane plane;
};
