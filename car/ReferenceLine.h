#pragma once
// Reference lines of the AI driver: laps of a recorded race thinned to points more than 3 m
// apart, each point prepared once with the ground under it, the curvature of the line there, a
// target speed from the car's cornering and braking limits and the free room to either side.
//
//   ReferenceLine line;
//   if (ExtractLapLine(replay, lap, line)) {
//       LineLimits limits = ComputeLineLimits(params, gripFactor, attemptLatG, attemptLongG);
//       PrepareReferenceLine(line, limits, env, jumpMode);
//       std::size_t at = FindNearestLinePoint(line, probe);
//   }
//
// The lap of a record is the 32-bit value at byte 348 (CarStateRecord::eventCode), where the
// race scene keeps it in the replays it records for the AI. "Right" of a point is
// direction x (0, 0, 1). The controller (AiController) owns the lines; this file only makes them.

#include "car/CarStateRecord.h"
#include "core/Vector.h"

#include <cstddef>
#include <vector>

struct CarPhysicsParams;
struct ReplayData;
class SceneEnv;

constexpr float kLinePointSpacing = 3.0f;        // m: a record this near the last point is dropped
constexpr float kLineStraightRadius = 100000.0f; // m: the radius of a straight
constexpr float kLineMinSpeed = 5.0f;            // m/s
constexpr float kLineMaxSpeed = 150.0f;          // m/s
constexpr float kLineNoClearance = 100000.0f;    // m: no wall within the side rays
constexpr float kLineNotComputed = 999999.0f;    // verticalRadius and crestSpeed left alone
constexpr float kLineSideRayLength = 10.0f;      // m
constexpr int kLineMinJoinPoints = 23;           // shorter lines are not joined into a loop

struct ReferencePoint {
    CarStateRecord state;         // the recorded state; state.position is the point
    float turnAngle = 0.0f;       // rad between the chords in and out; positive turning right
    float targetSpeed = 200.0f;   // m/s
    Vector3 direction;            // unit, toward the next point (the last copies the one before)
    float radius = 10000.0f;      // m, horizontal curvature radius
    float leftClearance = kLineNoClearance;
    float rightClearance = kLineNoClearance;
    float verticalRadius = kLineNotComputed;
    float crestSpeed = kLineNotComputed;
    float tiltCos = 1.0f;         // cos of the ground's tilt under the point
    float bank = 0.0f;            // sin of the sideways tilt, positive falling to the right
    float lateralG = 0.0f;        // g at targetSpeed

    const Vector3& Position() const { return state.position; }
};

using ReferenceLine = std::vector<ReferencePoint>;

// The lap number a record carries.
inline int RecordLap(const CarStateRecord& record) { return record.eventCode; }

// The first user's records of a replay (every userCount-th), in order, handed to visit until it
// returns false.
template <class Visit>
void ForEachLeadRecord(const ReplayData& replay, Visit&& visit);

// One lap of the replay into line (emptied first). False when the line stays empty, or when lap
// is not 0 and the lap ends neither with a later lap nor by closing its loop (a record within
// 5 m ahead of the first point once the line holds more than 100 points).
bool ExtractLapLine(const ReplayData& replay, int lap, ReferenceLine& line);
// The start of the recording up to and including lap 2, thinned the same way; the result is the
// index of the first point of lap 2 (0 when no point of lap 2 was kept).
std::size_t ExtractBaseLine(const ReplayData& replay, ReferenceLine& line);

// Radius of the circle through points i, j, k (100000 for a straight or a turn of 90 degrees
// or more); the vertical radius measures the same in the vertical plane along point j.
float LineRadius(const ReferenceLine& line, std::size_t i, std::size_t j, std::size_t k);
float LineVerticalRadius(const ReferenceLine& line, std::size_t i, std::size_t j, std::size_t k);

// The car's limits for the speed profile.
struct LineLimits {
    const CarPhysicsParams* params = nullptr;
    float mass = 0.0f;
    float gripScale = 0.0f;   // the simulator's grip factor x 0.95
    float latStatic = 0.0f;   // g without downforce
    float brakeEff = 0.0f;
    float latSkill = 1.0f;    // attemptLatG
    float longSkill = 1.0f;   // attemptLongG

    // m/s^2 the car may brake with at speed v on point's ground.
    float LongCap(float v, const ReferencePoint& point) const;
    // m/s^2 of lateral grip at speed v on point's ground.
    float LatCap(float v, const ReferencePoint& point) const;
};

LineLimits ComputeLineLimits(const CarPhysicsParams& params, float gripFactor, float latSkill, float longSkill);

// Joins the line's start to its end (unless jumpMode, or the line is shorter than 23 points),
// reads the ground, curvature, speed profile and clearances. env may be null (no ground, no
// walls). Debug lines are queued only while the environment's debug drawing is on.
void PrepareReferenceLine(ReferenceLine& line, const LineLimits& limits, SceneEnv* env, bool jumpMode);
// The car-dependent part of the preparation: curvature, target speeds and braking from the
// limits, on a line whose ground is already read. A line prepared for one car is fitted to
// another by this alone (joining it again would move its points).
void ProfileReferenceLine(ReferenceLine& line, const LineLimits& limits, SceneEnv* env);

// The index of the point nearest to probe among 0 .. count - 2 (the earliest of equal ones),
// stopping once the best lies within sqrt(10) m and the current point beyond sqrt(20) m; 0 for
// a line of fewer than two points.
std::size_t FindNearestLinePoint(const ReferenceLine& line, const Vector3& probe);

// --- template definition ---
#include "car/Replay.h"

template <class Visit>
void ForEachLeadRecord(const ReplayData& replay, Visit&& visit)
{
    // A single-car replay holds one record per frame whatever its user count says.
    const std::size_t users = replay.info.userCount > 0 && !replay.info.singleCar ? std::size_t(replay.info.userCount) : 1;
    for (std::size_t i = 0; i < replay.states.size(); i += users) {
        if (!visit(replay.states[i]))
            return;
    }
}
