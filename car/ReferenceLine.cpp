/*
 * Turns a recorded race into driving lines with a target speed at each point. Extraction thins the
 * lead records into points and gives each the direction to the next. Preparation then works on the
 * line in place: it bends the start to meet the end, reads the ground, computes speeds and
 * measures the room to either side. The order matters, since the join moves points, the speeds
 * need the ground's tilt and bank, and each speed pass builds on what the passes before it left.
 * Braking is worked out from the end backwards, so a slow point slows those leading up to it.
 */
#include "car/ReferenceLine.h"
#include "core/MathUtil.h"

#include "car/CarPhysicsParams.h"
#include "core/BezierSpline.h"
#include "core/Units.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Vector3 kLineUp{0.0f, 0.0f, 1.0f};
// Compared with squared lengths, so no root is taken: 25 stands for 5 m.
constexpr float kLoopCloseDistanceSq = 25.0f;   // m^2 around the first point
// Points lie more than 3 m apart, so the line is some 300 m long before it may close. Without this
// the second point, perhaps 4 m past the first, would end the lap at once.
constexpr std::size_t kLoopMinPoints = 100;     // a loop closes only past this many points
// The downward ray starts this far above the point, so a recorded position at or slightly below
// the surface still finds it; the reach below the point is then 4.7 m.
constexpr float kGroundRayLift = 0.3f;          // m
constexpr float kLineGroundRayLength = 5.0f;        // m
constexpr float kSideRayLift = 0.5f;            // m
constexpr float kChicaneRadius = 500.0f;        // m
constexpr float kChicaneFactor = 0.8f;          // of the lateral acceleration
// With handles of about a third of the span, a straight joint runs evenly from end to end, which
// keeps its points about equally spaced.
constexpr float kJoinHandle = 0.33f;            // of the joint's span
constexpr Color kJoinColor{1.0f, 1.0f, 0.0f, 1.0f};

// A zero vector gives a zero vector instead of a division by zero; it then drops out of the dot
// products it is used in.
Vector3 UnitOrZero(const Vector3& v)
{
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : Vector3{};
}

// Appends a point made from record, unless it lies no more than 3 m from the last point; the
// previous last point then points to the new one.
bool AppendThinned(ReferenceLine& line, const CarStateRecord& record)
{
    // Compares squares: a record 2.9 m away (8.41 against 9) is dropped, one 3.1 m away (9.61) is
    // kept. The first record goes in wherever it lies.
    if (!line.empty() && Vector3::DistanceSquared(record.position, line.back().Position()) <= kLinePointSpacing * kLinePointSpacing)
        return false;
    ReferencePoint point;
    point.state = record;
    // Must come before the push, while back() is still the point that needs its direction.
    if (!line.empty())
        line.back().direction = UnitOrZero(record.position - line.back().Position());
    line.push_back(point);
    return true;
}

// Runs once the whole line is extracted: AppendThinned sets a direction only when the next point
// arrives, which leaves the last point without one. A line of one point stays as it is.
void FinishDirections(ReferenceLine& line)
{
    if (line.size() >= 2)
        line.back().direction = line[line.size() - 2].direction;
}

// The radius through three points from their chords; the turn angle of the chords on the side.
float ChordRadius(const Vector3& d1, const Vector3& d2, float* turnAngle)
{
    // For two equal chords of length l with a turn a between them, the radius is l / (2 cos((pi -
    // a) / 2)); unequal chords give the mean of their two results. Two chords of 4 m with a turn
    // of 0.1 rad: half is about 1.521, its cosine 0.05, the radius 40 m.
    const float l1 = d1.Length();
    const float l2 = d2.Length();
    float angle = 0.0f;
    if (l1 > 0.0f && l2 > 0.0f) {
        const float c = Vector3::Dot(d1 * (1.0f / l1), d2 * (1.0f / l2));
        // A cosine rounded past 1 would make acos return NaN, and one of 0 or less is a turn of 90
        // degrees or more; both leave the angle at 0.
        if (c > 0.0f && c < 1.0f)
            angle = std::acos(c);
    }
    if (turnAngle)
        *turnAngle = angle;
    const float half = (kPi - angle) * 0.5f;
    // An angle of 0 makes half equal to pi / 2, where the cosine is about 0 and the division below
    // would blow up. Written as a negated test, it catches NaN as well.
    if (!(half > 0.0f && half < kPi * 0.5f))
        return kLineStraightRadius;
    const float cosHalf = std::cos(half);
    return ((l1 / cosHalf) * 0.5f + (l2 / cosHalf) * 0.5f) * 0.5f;
}

bool DebugDrawing(SceneEnv* env) { return env && env->IsDebugDrawing(); }

// From a = v * v / r: a radius of 100 m with 9 m/s^2 gives 30 m/s. A zero radius or a negative
// acceleration ends at the minimum speed.
float SpeedFromRadius(float radius, float accel)
{
    const float v = radius != 0.0f ? std::sqrt(std::max(0.0f, radius * accel)) : 0.0f;
    return std::clamp(v, kLineMinSpeed, kLineMaxSpeed);
}

// Lays the first k points on a curve from the last point of the line to point k - 1, so that the
// lap runs on into itself. Needs at least 23 points, as the search reads index 22 when j is 19.
// Only positions and directions change; the rest of the recorded state stays.
void JoinLoop(ReferenceLine& line, SceneEnv* env)
{
    // The joint ends before the first turn tighter than 100 m, whose point j keeps its recorded
    // place; with no such turn in reach it takes 20 points.
    std::size_t k = 20;
    for (std::size_t j = 3; j < 20; ++j) {
        if (LineRadius(line, j - 3, j, j + 3) < 100.0f) {
            k = j;
            break;
        }
    }
    BezierSpline<Vector3, float> joint;
    const Vector3 p0 = line.back().Position();
    const Vector3 p3 = line[k - 1].Position();
    const float span = (p3 - p0).Length();
    joint.control[0] = p0;
    // The inner control points lie along the directions at both ends, so the joint leaves and
    // meets the line without a kink.
    joint.control[1] = p0 + line.back().direction * (span * kJoinHandle);
    joint.control[2] = p3 - line[k - 1].direction * (span * kJoinHandle);
    joint.control[3] = p3;
    for (std::size_t i = 0; i < k; ++i) {
        // Starts at 1 / k rather than 0, or the first point would fall on the last one. At i = k -
        // 1 the value is 1 and that point stays where it was.
        line[i].state.position = joint.Evaluate(float(i + 1) / float(k));
        if (DebugDrawing(env))
            env->AddDebugLine(line[i].Position(), line[i].Position() + Vector3{0.0f, 0.0f, 10.0f}, kJoinColor, 0);
    }
    // A second loop, because each direction needs the new place of the point after it.
    for (std::size_t i = 0; i < k; ++i)
        line[i].direction = UnitOrZero(line[i + 1].Position() - line[i].Position());
}

// Needs the final positions and directions. Without a world, or where the ray misses, the point
// counts as level ground and its vertical radius and crest speed are left as they were.
void ReadGround(ReferenceLine& line, SceneEnv* env)
{
    const std::size_t count = line.size();
    for (std::size_t i = 0; i < count; ++i) {
        ReferencePoint& point = line[i];
        point.tiltCos = 1.0f;
        point.bank = 0.0f;
        RaycastHit hit{};
        if (!env || !env->Raycast(point.Position() + Vector3{0.0f, 0.0f, kGroundRayLift}, Vector3{0.0f, 0.0f, -1.0f},
                                  kLineGroundRayLength, &hit))
            continue;
        // Flattened, so that heading and side are both level and a climb does not tip the axes the
        // ground is measured against.
        const Vector3 heading = UnitOrZero(Vector3{point.direction.x, point.direction.y, 0.0f});
        const Vector3 side = Vector3::Cross(heading, kLineUp);
        // Works out as the upward part of the ground normal: 1 on level ground, about 0.995 on
        // ground tilted by 0.1 rad.
        point.tiltCos = Vector3::Dot(Vector3::Cross(hit.normal, side), heading);
        // Works out as the rightward part of the normal: ground falling to the right by 0.1 rad
        // gives about 0.1, falling to the left about -0.1.
        point.bank = Vector3::Dot(Vector3::Cross(heading, hit.normal), Vector3{0.0f, 0.0f, -1.0f});
        point.verticalRadius = kLineNotComputed;
        point.crestSpeed = kLineNotComputed;
        if (i > 2 && i + 2 < count) {
            point.verticalRadius = LineVerticalRadius(line, i - 1, i, i + 1);
            // From v * v / r = g: the speed at which following this curve would take all of
            // gravity.
            point.crestSpeed = point.verticalRadius != 0.0f ? std::sqrt(point.verticalRadius * kRoundedGravity) : 0.0f;
        }
    }
}

void ReadClearances(ReferenceLine& line, SceneEnv* env)
{
    for (ReferencePoint& point : line) {
        point.leftClearance = kLineNoClearance;
        point.rightClearance = kLineNoClearance;
        if (!env)
            continue;
        const Vector3 origin = point.Position() + Vector3{0.0f, 0.0f, kSideRayLift};
        // On a slope the cross product is shorter than 1, hence the scaling. A vertical or zero
        // direction has no right side, and such a point keeps the no-wall distances.
        const Vector3 right = UnitOrZero(Vector3::Cross(point.direction, kLineUp));
        if (!right.IsNonZero())
            continue;
        RaycastHit hit{};
        if (env->Raycast(origin, right, kLineSideRayLength, &hit))
            point.rightClearance = hit.distance;
        if (env->Raycast(origin, right * -1.0f, kLineSideRayLength, &hit))
            point.leftClearance = hit.distance;
    }
}

}  // namespace

bool ExtractLapLine(const ReplayData& replay, int lap, ReferenceLine& line)
{
    line.clear();
    bool ended = false;
    ForEachLeadRecord(replay, [&](const CarStateRecord& record) {
        const int recordLap = RecordLap(record);
        if (recordLap > lap) {
            ended = true;
            return false;
        }
        // Only earlier laps get here, as a later one has already ended the walk; they are passed
        // over until the wanted lap begins.
        if (recordLap != lap)
            return true;
        if (line.size() > kLoopMinPoints) {
            const ReferencePoint& first = line.front();
            const Vector3 offset = record.position - first.Position();
            // A record closes the loop only when level with the first point or past it; those
            // still coming up to it are kept, so the line reaches right up to its start.
            if (offset.LengthSquared() < kLoopCloseDistanceSq && Vector3::Dot(offset, first.direction) >= 0.0f) {
                ended = true;
                return false;
            }
        }
        AppendThinned(line, record);
        return true;
    });
    // A lap cut off by the end of the recording is thrown away, since its line would stop
    // somewhere on the track; lap 0 is let through without that test.
    if (line.empty() || (lap != 0 && !ended)) {
        line.clear();
        return false;
    }
    FinishDirections(line);
    // The line is kept for the whole race: the room its growth left over goes back.
    line.shrink_to_fit();
    return true;
}

std::size_t ExtractBaseLine(const ReplayData& replay, ReferenceLine& line)
{
    line.clear();
    std::size_t pitLapIndex = 0;
    ForEachLeadRecord(replay, [&](const CarStateRecord& record) {
        if (RecordLap(record) > 2)
            return false;
        // The index the new point gets if it is kept: with 120 points so far, a first kept record
        // of lap 2 makes the result 120.
        const std::size_t before = line.size();
        if (AppendThinned(line, record) && RecordLap(record) == 2 && pitLapIndex == 0)
            pitLapIndex = before;
        return true;
    });
    FinishDirections(line);
    line.shrink_to_fit();
    return pitLapIndex;
}

// Expects three valid indices in line order and does not check them. Points further apart even out
// the small wobbles of a recorded path.
float LineRadius(const ReferenceLine& line, std::size_t i, std::size_t j, std::size_t k)
{
    return ChordRadius(line[j].Position() - line[i].Position(), line[k].Position() - line[j].Position(), nullptr);
}

float LineVerticalRadius(const ReferenceLine& line, std::size_t i, std::size_t j, std::size_t k)
{
    Vector3 d1 = line[j].Position() - line[i].Position();
    Vector3 d2 = line[k].Position() - line[j].Position();
    const float l1 = d1.Length();
    const float l2 = d2.Length();
    // Taking the sideways part out of both chords leaves mainly their rise and fall, so a level
    // turn hardly counts. The direction of point j must be up to date.
    const Vector3 side = Vector3::Cross(line[j].direction, kLineUp);
    d1 = d1 - side * Vector3::Dot(side, d1);
    d2 = d2 - side * Vector3::Dot(side, d2);
    // The chords keep their full lengths; only the angle is taken in the vertical plane.
    float angle = 0.0f;
    if (d1.IsNonZero() && d2.IsNonZero()) {
        const float c = Vector3::Dot(d1.Normalized(), d2.Normalized());
        if (c > 0.0f && c < 1.0f)
            angle = std::acos(c);
    }
    const float half = (kPi - angle) * 0.5f;
    if (!(half > 0.0f && half < kPi * 0.5f))
        return kLineStraightRadius;
    const float cosHalf = std::cos(half);
    return ((l1 / cosHalf) * 0.5f + (l2 / cosHalf) * 0.5f) * 0.5f;
}

// Downforce changes the tyre's friction through the load and adds to the weight it brakes with,
// which 1 + ratio brings in. The load is a quarter of the whole weight plus one percent: a mass of
// 1000 without downforce gives 2525. Needs params set and a mass other than 0.
float LineLimits::LongCap(float v, const ReferencePoint& point) const
{
    const float downforce = params->GetDownforce(v);
    const float ratio = downforce / (mass * kRoundedGravity);
    const float load = (downforce / kRoundedGravity + mass) * 10.0f * 0.25f * 1.01f;
    const float mu = params->GetLongFrictionAtLoad(0, load);
    return mu * kRoundedGravity * brakeEff * longSkill * (1.0f + ratio) * point.tiltCos;
}

float LineLimits::LatCap(float v, const ReferencePoint& point) const
{
    return params->GetMaxLateralG(v) * gripScale * kRoundedGravity * latSkill * point.tiltCos;
}

// The result keeps a pointer to params, which must therefore outlive it.
LineLimits ComputeLineLimits(const CarPhysicsParams& params, float gripFactor, float latSkill, float longSkill)
{
    LineLimits limits;
    limits.params = &params;
    limits.mass = params.GetMass();
    const float weight = limits.mass * kRoundedGravity;
    const float halfWidth = params.bodySize.y * 0.5f;
    // The load moved across the car when it corners at its friction limit; a body without width
    // counts as moving none.
    const float transfer = halfWidth != 0.0f ? params.tire[0].latFriction * weight * params.cgHeight / halfWidth : 0.0f;
    const float g0 = params.ComputeCorneringG(weight, transfer);
    const float mu0 = params.GetLongFrictionAtLoad(0, limits.mass * 10.0f * 0.25f * 1.01f);
    limits.gripScale = gripFactor * 0.95f;
    limits.latStatic = limits.gripScale * g0;
    const float absShare = params.tire[0].optimumSR != 0.0f ? std::clamp(params.tire[0].absSR / params.tire[0].optimumSR, 0.0f, 1.0f) : 1.0f;
    // The first factor runs from 0.7 to 1 as absSR nears optimumSR, the second adds a tenth of the
    // ratio of cornering g to braking friction. With absSR at 0.8 of optimumSR and g0 equal to mu0
    // this is 0.94 * 1.0 = 0.94.
    limits.brakeEff = (0.7f + 0.3f * absShare) * (0.9f + (mu0 != 0.0f ? 0.1f * g0 / mu0 : 0.0f));
    limits.latSkill = latSkill;
    limits.longSkill = longSkill;
    return limits;
}

namespace {

// m from point i of the line to the next.
float SegmentLength(const ReferenceLine& line, std::size_t i) { return (line[i + 1].Position() - line[i].Position()).Length(); }

// Each inner point's turn (rad), radius (m) and the speed (m/s) the static grip allows there.
void MeasureCurvature(ReferenceLine& line, const LineLimits& limits)
{
    const std::size_t count = line.size();
    for (std::size_t i = 1; i + 1 < count; ++i) {
        ReferencePoint& point = line[i];
        const Vector3 d1 = point.Position() - line[i - 1].Position();
        const Vector3 d2 = line[i + 1].Position() - point.Position();
        float angle = 0.0f;
        float r = ChordRadius(d1, d2, &angle);
        // Over a few metres a small wobble looks like a tight turn, so the radius across five
        // points each way may raise the value but not lower it: a local 40 m with 100 m across the
        // wider span becomes 98 m.
        if (r > 10.0f && i > 5 && i + 5 < count)
            r = std::max(r, 0.98f * LineRadius(line, i - 5, i, i + 5));
        // The first chord crossed with up points right; a second chord leaning the other way is a
        // left turn.
        if (Vector3::Dot(Vector3::Cross(UnitOrZero(d1), kLineUp), UnitOrZero(d2)) < 0.0f)
            angle = -angle;
        point.turnAngle = angle;
        point.targetSpeed = SpeedFromRadius(r, limits.latSkill * limits.latStatic * kRoundedGravity * point.tiltCos);
        point.radius = std::fabs(r);
    }
}

// The speed again with the downforce at that speed, and the help of a banked turn.
void AddDownforceAndBanking(ReferenceLine& line, const LineLimits& limits)
{
    const std::size_t count = line.size();
    for (std::size_t i = 1; i + 1 < count; ++i) {
        ReferencePoint& point = line[i];
        // One step on from the static speed; it is not repeated until speed and downforce agree.
        float a = limits.LatCap(point.targetSpeed, point);
        // A bank leaning into the turn adds its sine: 0.1 raises the acceleration by 10% and the
        // speed by about 5%. A bank leaning outwards takes nothing off here.
        if (Sign(point.turnAngle) == Sign(point.bank))
            a *= 1.0f + std::fabs(point.bank);
        point.targetSpeed = SpeedFromRadius(point.radius, a);
    }
}

// Braking in a straight line, twice, from each point to the slower one after it.
void BrakeInAStraightLine(ReferenceLine& line, const LineLimits& limits)
{
    const std::size_t count = line.size();
    for (int pass = 0; pass < 2; ++pass) {
        // Runs backwards so that vn already holds its lowered speed. The line must not be empty,
        // or count - 1 would wrap around.
        for (std::size_t n = count - 1; n-- > 0;) {
            ReferencePoint& point = line[n];
            const float vi = point.targetSpeed;
            const float vn = line[n + 1].targetSpeed;
            const float d = SegmentLength(line, n);
            if (!(vn < vi) || d <= 0.0f)
                continue;
            // Speed times change of speed over distance is the acceleration needed: from 50 to 40
            // m/s within 5 m it is -100 m/s^2. With a cap of 10 the point may have only 40 + 10 *
            // 5 / 40 = 41.25 m/s.
            const float need = vi * (vn - vi) / d;
            const float cap = limits.LongCap(vn, point);
            if (need < -cap) {
                const float v = vn + cap * d / vn;
                if (v < vi)
                    point.targetSpeed = v;
            }
        }
    }
}

// Braking with the grip the turn leaves; each point's lateral g.
void BrakeInTurns(ReferenceLine& line, const LineLimits& limits)
{
    const std::size_t count = line.size();
    for (std::size_t n = count - 1; n-- > 0;) {
        ReferencePoint& point = line[n];
        const float vi = point.targetSpeed;
        const float vn = line[n + 1].targetSpeed;
        const float d = SegmentLength(line, n);
        const float lat = point.radius != 0.0f ? vi * vi / point.radius : 0.0f;
        const float need = d > 0.0f ? vi * (vn - vi) / d : 0.0f;
        const float latCap = limits.LatCap(vi, point);
        const float lc = limits.LongCap(vn, point);
        const float share = latCap != 0.0f ? std::clamp(std::fabs(lat) / std::fabs(latCap), 0.0f, 1.0f) : 1.0f;
        // The grip limit slides from the braking cap on a straight to the lateral cap in a turn at
        // its limit. With lat 6, latCap 12 and lc 10 the share is 0.5 and the total 11.
        const float total = lc + share * (latCap - lc);
        // Stored from the speed before this pass lowers it; BrakeFinally takes it off the braking
        // grip and then writes it anew.
        point.lateralG = lat / kRoundedGravity;
        if (need < 0.0f && need * need + lat * lat > total * total) {
            // Half of what the turn leaves: a total of 11 with lat 6 leaves 9.2, so 4.6 for
            // braking. With nothing left, b is 0 and the point takes the next one's speed.
            const float b = total >= lat ? 0.5f * std::sqrt(total * total - lat * lat) : 0.0f;
            const float v = vn + b * d / vn;
            if (v < vi)
                point.targetSpeed = v;
        }
    }
}

// Chicanes: a quick change of direction between tight turns.
void SlowForChicanes(ReferenceLine& line)
{
    const std::size_t count = line.size();
    for (std::size_t i = 6; i + 5 < count; ++i) {
        ReferencePoint& point = line[i];
        const ReferencePoint& before = line[i - 5];
        const ReferencePoint& after = line[i + 5];
        if (point.radius < kChicaneRadius && before.radius < kChicaneRadius && after.radius < kChicaneRadius &&
            Sign(before.turnAngle) != Sign(after.turnAngle)) {
            // The radius cancels out, so the speed falls by the root of 0.8, about 11%: 40 m/s
            // becomes 35.8. Neighbours are read for radius and turn only, so the order of the loop
            // does not matter.
            const float lat = point.radius != 0.0f ? point.targetSpeed * point.targetSpeed / point.radius : 0.0f;
            point.targetSpeed = std::max(kLineMinSpeed, std::sqrt(lat * point.radius * kChicaneFactor));
        }
    }
}

// Final braking with the turn's lateral share taken off; the speeds drawn while the world draws.
void BrakeFinally(ReferenceLine& line, const LineLimits& limits, SceneEnv* env)
{
    const std::size_t count = line.size();
    const bool drawing = DebugDrawing(env);
    // Braking once more, because the chicanes have lowered speeds that the points before them must
    // now slow down for.
    for (std::size_t n = count - 1; n-- > 0;) {
        ReferencePoint& point = line[n];
        const float vi = point.targetSpeed;
        const float vn = line[n + 1].targetSpeed;
        const float d = SegmentLength(line, n);
        if (vn < vi && d > 0.0f) {
            const float need = vi * (vn - vi) / d;
            const float lc = limits.LongCap(vn, point);
            const float lat = point.lateralG * kRoundedGravity;
            // No braking grip is left over a turn taken at its limit: the speed stays.
            if (lc * lc > lat * lat) {
                // Friction circle: a cap of 10 with 6 taken by the turn leaves 8 for braking.
                const float cap = std::sqrt(lc * lc - lat * lat);
                if (need < -cap) {
                    const float v = vn + cap * d / vn;
                    if (v < vi)
                        point.targetSpeed = v;
                }
            }
        }
        point.lateralG = point.radius != 0.0f ? point.targetSpeed * point.targetSpeed / point.radius / kRoundedGravity : 0.0f;
        if (drawing) {
            const float v = point.targetSpeed;
            env->AddDebugLine(point.Position(), point.Position() + Vector3{0.0f, 0.0f, 1.0f},
                              Color{1.0f - v / 100.0f, v / 100.0f, 0.0f, 1.0f}, 0);
        }
    }
}

}  // namespace

void PrepareReferenceLine(ReferenceLine& line, const LineLimits& limits, SceneEnv* env, bool jumpMode)
{
    const std::size_t count = line.size();
    if (count == 0 || !limits.params)
        return;
    if (!jumpMode && count >= std::size_t(kLineMinJoinPoints))
        JoinLoop(line, env);
    // After the join, which moves points, and before the profile, which reads tilt and bank.
    ReadGround(line, env);
    ProfileReferenceLine(line, limits, env);
    ReadClearances(line, env);
}

void ProfileReferenceLine(ReferenceLine& line, const LineLimits& limits, SceneEnv* env)
{
    if (line.empty() || !limits.params)
        return;
    if (line.size() < 3) {
        // No curvature to measure: a straight at the top speed.
        for (ReferencePoint& point : line)
            point.targetSpeed = kLineMaxSpeed;
        return;
    }

    // Gives each inner point the radius, turn and first speed that the later passes read, so it
    // has to come first.
    MeasureCurvature(line, limits);
    AddDownforceAndBanking(line, limits);
    // The two ends get no speed of their own: they start at the top of the range and brake.
    line.front().targetSpeed = kLineMaxSpeed;
    line.back().targetSpeed = kLineMaxSpeed;

    BrakeInAStraightLine(line, limits);
    BrakeInTurns(line, limits);
    SlowForChicanes(line);
    // The end of the lap runs into its start, so the last point takes the speed the first has been
    // braked down to; the final pass then slows the end of the lap for it.
    line.back().targetSpeed = line.front().targetSpeed;
    BrakeFinally(line, limits, env);
}

std::size_t FindNearestLinePoint(const ReferenceLine& line, const Vector3& probe)
{
    if (line.size() < 2)
        return 0;
    std::size_t best = 0;
    float bestSq = Vector3::DistanceSquared(line[0].Position(), probe);
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
        const float sq = Vector3::DistanceSquared(line[i].Position(), probe);
        if (sq < bestSq) {
            bestSq = sq;
            best = i;
        }
        // Ends the search once it has passed a near point and moved away: best 2 m off (4) and the
        // current one 4.5 m off (20.25). A later stretch of track running close by is then not
        // looked at.
        if (bestSq < 10.0f && sq > 20.0f)
            break;
    }
    return best;
}
