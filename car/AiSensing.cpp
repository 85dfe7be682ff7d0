// The AI driver's probes and its look at the traffic around it.

#include "car/AiController.h"

#include "car/Car.h"
#include "car/CarPhysicsParams.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr Vector3 kSensingUp{0.0f, 0.0f, 1.0f};
constexpr float kProbeLift = 0.6f;           // m above the body origin
constexpr float kFrontRayLength = 30.0f;     // m, the middle front ray
constexpr float kFrontSideRayLength = 20.0f; // m, the two outer front rays
// A |cos| of 0.2 is about 78 degrees from the normal, so the ray runs within about 12 degrees of
// the wall's surface.
constexpr float kParallelWall = 0.2f;        // |cos| between the normal and the ray below this
constexpr float kParallelWallReach = 5.0f;   // m: a parallel wall nearer than this still counts
constexpr float kSideStaticLength = 10.0f;   // m
constexpr float kSideCarLength = 5.0f;       // m
constexpr float kCarRayLength = 20.0f;       // m
constexpr float kLineRayLength = 20.0f;      // m
constexpr float kEdgeRayLength = 10.0f;      // m
constexpr float kEdgeRayLift = 0.5f;         // m
constexpr float kTrafficReach = 10.0f;       // m
constexpr float kAlongsideGap = 4.0f;        // m
constexpr Color kFanColor{0.5f, 0.9f, 0.9f, 1.0f};
constexpr int kFanLineMs = 200;

// A vector of zero length comes back as the zero vector, which avoids a division by zero; callers
// get no other sign of it.
Vector3 SensingUnit(const Vector3& v)
{
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : Vector3{};
}

}  // namespace

// The hit marks in these records are what most probes test to see whether they have already run.
// Until they are reset here, those probes return at once and the old readings stand.
void AiController::ClearSensing()
{
    nearSense = NearSensing{};
    fanSense = FanSensing{};
}

// The outputs are written only on success. A true result also proves that car is not null, which
// the probes rely on when they call car->GetParams() right after it.
bool AiController::BodyFrame(Vector3& position, Quaternion& orientation, Vector3& velocity) const
{
    const Entity* entity = car ? car->GetEntity() : nullptr;
    const PhysicsActor* actor = entity ? entity->GetActor() : nullptr;
    if (!actor)
        return false;
    position = actor->GetPosition();
    orientation = actor->GetOrientation();
    velocity = actor->GetLinearVelocity();
    return true;
}

bool AiController::CastStatic(const Vector3& origin, const Vector3& direction, float length, RaycastHit* hit)
{
    if (!world)
        return false;
    // Counts rays cast, not rays that struck something; a call without a world is not counted.
    ++rayCount;
    // The timer lives until the function returns, so its destructor runs after the raycast in the
    // return statement and the cast is included in the total.
    const AiWorkTimer timer(workTimes ? &workTimes->raySeconds : nullptr);
    return world->Raycast(origin, direction, length, hit);
}

bool AiController::CastCar(const Vector3& origin, const Vector3& direction, float length, DynamicRayHit* hit)
{
    if (!world)
        return false;
    ++rayCount;
    const Entity* self = car ? car->GetEntity() : nullptr;
    const AiWorkTimer timer(workTimes ? &workTimes->raySeconds : nullptr);
    return world->CastCars(origin, direction, length, hit, self);
}

// Casts one static ray and one car ray from the same start and keeps the nearer result in record k
// of group g. The static summary is updated before the car ray, so it never takes a car's
// distance. With a wall at 12 m and a car at 8 m, the record ends at 8 m with byCar set, while the
// static summary is offered 12 m.
void AiController::CastInto(int g, int k, const Vector3& origin, const Vector3& direction, float staticLength,
                            float carLength, bool frontFilter)
{
    SenseHit& record = nearSense.groups[g][k];
    RaycastHit wall{};
    if (CastStatic(origin, direction, staticLength, &wall)) {
        bool counts = true;
        // A ray that nearly grazes a wall would otherwise report the side of the road as an
        // obstacle ahead. With a |cos| of 0.1, a wall at 12 m only sets sideWall, but one at 4 m
        // is recorded as well.
        if (frontFilter && std::fabs(Vector3::Dot(wall.normal, direction)) < kParallelWall) {
            record.sideWall = 1;
            counts = wall.distance < kParallelWallReach;
        }
        if (counts)
            record.distance = wall.distance;
        if (record.distance < nearSense.staticSummary[g].distance)
            nearSense.staticSummary[g] = record;
    }
    DynamicRayHit other{};
    if (CastCar(origin, direction, carLength, &other) && other.distance < record.distance) {
        record.distance = other.distance;
        record.velocity = other.velocity;
        record.byCar = 1;
    }
    if (record.distance < nearSense.summary[g].distance)
        nearSense.summary[g] = record;
    // Here hit means that the probe has been made, even if both rays met nothing. The summaries
    // are marked after the copies above, because a copied record still carries its unmarked hit
    // and would overwrite the mark.
    record.hit = 1;
    nearSense.summary[g].hit = 1;
    nearSense.staticSummary[g].hit = 1;
}

// Runs once per clearing, guarded by the group summary's hit mark. In the body frame +y is forward
// and +x is right, and bodySize.y is used as the width and bodySize.x as the length.
void AiController::ProbeFront(std::uint32_t)
{
    Vector3 p, v;
    Quaternion q;
    if (nearSense.summary[kSenseFront].hit || !BodyFrame(p, q, v) || !car->GetParams())
        return;
    const float w = car->GetParams()->bodySize.y;
    const Vector3 f = q.RotateVector(Vector3{0.0f, 1.0f, 0.0f});
    const Vector3 o = p + q.RotateVector(Vector3{0.0f, -kFrontProbeBack, kProbeLift});
    CastInto(kSenseFront, 0, o, f, kFrontRayLength, kFrontRayLength, true);
    // The outer rays start at 0.55 of the width from the middle, just outside the body: 1.1 m out
    // for a car 2 m wide, whose side is at 1.0 m.
    CastInto(kSenseFront, 1, o + q.RotateVector(Vector3{0.55f * w, 0.0f, 0.0f}), f, kFrontSideRayLength, kFrontSideRayLength, true);
    CastInto(kSenseFront, 2, o + q.RotateVector(Vector3{-0.55f * w, 0.0f, 0.0f}), f, kFrontSideRayLength, kFrontSideRayLength, true);
}

// Turns a front reading, measured from a start kFrontProbeBack behind the body origin, into a
// distance from the nose by taking off that setback and half the length. Readings of kSenseNothing
// or more pass unchanged, so they still compare as nothing seen. The result is not clamped and can
// be negative.
float AiController::FrontFromNose(float front) const
{
    const CarPhysicsParams* params = car ? car->GetParams() : nullptr;
    if (!params || front >= kSenseNothing)
        return front;
    return front - (0.5f * params->bodySize.x + kFrontProbeBack);
}

void AiController::ProbeSides(std::uint32_t)
{
    Vector3 p, v;
    Quaternion q;
    // Testing the left group is enough, since one call fills both sides and the left one last.
    if (nearSense.summary[kSenseLeft].hit || !BodyFrame(p, q, v) || !car->GetParams())
        return;
    const float w = car->GetParams()->bodySize.y;
    const float l = car->GetParams()->bodySize.x;
    const Vector3 s = q.RotateVector(Vector3{1.0f, 0.0f, 0.0f});
    const Vector3 o = p + q.RotateVector(Vector3{0.0f, 0.0f, kProbeLift});
    // The rays leave level with the origin, at the tail and behind the tail: at 0, -2 and -4.4 m
    // for a car 4 m long. The last one looks across the road just behind the car.
    const float along[3] = {0.0f, -0.5f * l, -1.1f * l};
    for (int side = 0; side < 2; ++side) {
        const int group = side == 0 ? kSenseRight : kSenseLeft;
        const float sign = side == 0 ? 1.0f : -1.0f;
        // Each ray starts at 0.4 of the width, inside the body, so a reading includes the last
        // tenth of the width: 0.2 m for a car 2 m wide.
        for (int k = 0; k < 3; ++k)
            CastInto(group, k, o + q.RotateVector(Vector3{sign * 0.4f * w, along[k], 0.0f}), s * sign, kSideStaticLength,
                     kSideCarLength, false);
    }
}

// Looks for cars only, along two lines parallel to the car and 1 m outside its sides. There is no
// hit guard, so each call casts again, and the summaries keep the nearest distance found since
// they were last cleared.
void AiController::ProbeCarsAhead(std::uint32_t)
{
    Vector3 p, v;
    Quaternion q;
    if (!BodyFrame(p, q, v) || !car->GetParams())
        return;
    const float reach = 0.5f * car->GetParams()->bodySize.y + 1.0f;
    const Vector3 f = q.RotateVector(Vector3{0.0f, 1.0f, 0.0f});
    const Vector3 o = p + q.RotateVector(Vector3{0.0f, 0.0f, kProbeLift});
    for (int side = 0; side < 2; ++side) {
        SenseHit& summary = nearSense.summary[side == 0 ? kSenseCarsRight : kSenseCarsLeft];
        DynamicRayHit other{};
        if (!CastCar(o + q.RotateVector(Vector3{side == 0 ? reach : -reach, 0.0f, 0.0f}), f, kCarRayLength, &other))
            continue;
        summary.byCar = 1;
        if (other.distance < summary.distance) {
            summary.distance = other.distance;
            summary.velocity = other.velocity;
        }
    }
}

// Compares with currentIndex + 1 so that an empty line fails without an unsigned subtraction. The
// line is not wrapped, so its last point has no direction. Two coinciding points still return
// true, with a zero direction.
bool AiController::LineDirection(Vector3& direction) const
{
    if (mainLine.size() <= currentIndex + 1)
        return false;
    direction = SensingUnit(mainLine[currentIndex + 1].Position() - mainLine[currentIndex].Position());
    return true;
}

// Measures the room across the reference line, not across the car: the starts are offset along the
// car's own side axis, but the rays follow the line's right and left. ProbeFans needs these
// distances to know how far out it may look.
void AiController::ProbeLineSides(std::uint32_t)
{
    Vector3 p, v, d;
    Quaternion q;
    if ((fanSense.groups[kFanLineRight][0].hit && fanSense.groups[kFanLineLeft][0].hit) || !LineDirection(d) ||
        !BodyFrame(p, q, v) || !car->GetParams())
        return;
    const float w = car->GetParams()->bodySize.y;
    const Vector3 o = p + q.RotateVector(Vector3{0.0f, 0.0f, kProbeLift});
    // Direction cross up points right: a line along +y gives +x. On a slope the product is shorter
    // than 1, hence the scaling back to unit length.
    const Vector3 t = SensingUnit(Vector3::Cross(d, kSensingUp));
    for (int side = 0; side < 2; ++side) {
        const int group = side == 0 ? kFanLineRight : kFanLineLeft;
        const float sign = side == 0 ? 1.0f : -1.0f;
        const Vector3 start = o + q.RotateVector(Vector3{sign * 0.4f * w, 0.0f, 0.0f});
        SenseHit& record = fanSense.groups[group][0];
        RaycastHit wall{};
        if (CastStatic(start, t * sign, kLineRayLength, &wall))
            record.distance = wall.distance;
        DynamicRayHit other{};
        if (CastCar(start, t * sign, kLineRayLength, &other) && other.distance < record.distance) {
            record.distance = other.distance;
            record.velocity = other.velocity;
            record.byCar = 1;
        }
        if (record.distance < fanSense.summary[group].distance)
            fanSense.summary[group] = record;
        record.hit = 1;
        fanSense.summary[group].hit = 1;
    }
}

// Looks along the line's direction in up to four lanes on each side of the car, for cars only.
// Lanes left out for lack of room keep their hit mark unset.
void AiController::ProbeFans(std::uint32_t timeMs)
{
    if (fanSense.groups[kFanRight][0].hit)
        return;
    // Has to come first, because the room for each side is taken from the summaries it fills.
    ProbeLineSides(timeMs);
    Vector3 p, v, d;
    Quaternion q;
    if (!LineDirection(d) || !BodyFrame(p, q, v) || !car->GetParams())
        return;
    const float halfWidth = 0.5f * car->GetParams()->bodySize.y;
    const Vector3 o = p + q.RotateVector(Vector3{0.0f, 0.0f, kProbeLift});
    const Vector3 n = Vector3::Cross(d, kSensingUp);
    const bool drawing = world && world->IsDebugDrawing();
    for (int side = 0; side < 2; ++side) {
        const int group = side == 0 ? kFanRight : kFanLeft;
        // The offsets on a level line are 2, 3, 4 and 5 m. With a half width of 1 m and a side
        // reading of 2.5 m the room is 3.5 m, so the lanes at 2 and 3 m are cast and the other two
        // skipped.
        const float room = halfWidth + fanSense.summary[side == 0 ? kFanLineRight : kFanLineLeft].distance;
        for (int r = 0; r < 4; ++r) {
            const float k = float(r + 2) * (side == 0 ? 1.0f : -1.0f);
            const Vector3 offset = n * k;
            if (offset.Length() > room)
                continue;
            const Vector3 start = o + offset;
            SenseHit& record = fanSense.groups[group][r];
            DynamicRayHit other{};
            if (CastCar(start, d, kCarRayLength, &other)) {
                record.distance = other.distance;
                record.velocity = other.velocity;
                record.byCar = 1;
            }
            record.hit = 1;
            if (drawing)
                world->AddDebugLine(start, start + d * std::min(record.distance, kCarRayLength), kFanColor, kFanLineMs);
        }
    }
}

// Gathers the space around the current line point in two ways: four short static rays from just
// above it, and the smallest clearances already stored in the points ahead. It describes the
// line's surroundings and takes only the speed from the car.
void AiController::ProbeLineEdges(std::uint32_t)
{
    Vector3 d;
    if (nearSense.line[kEdgeAhead].hit || !LineDirection(d))
        return;
    const Vector3 o = mainLine[currentIndex].Position() + Vector3{0.0f, 0.0f, kEdgeRayLift};
    const Vector3 right = Vector3::Cross(d, kSensingUp);
    const Vector3 directions[4] = {d, d * -1.0f, right, right * -1.0f};
    for (int i = 0; i < 4; ++i) {
        SenseHit& record = nearSense.line[i];
        RaycastHit wall{};
        if (CastStatic(o, directions[i], kEdgeRayLength, &wall))
            record.distance = wall.distance;
        record.hit = 1;
    }
    Vector3 p, v;
    Quaternion q;
    const float speed = BodyFrame(p, q, v) ? v.Length() : 0.0f;
    // The look-ahead is counted in line points and grows with speed: at 30 m/s the near count is 5
    // and the far count 10. Without a body the speed is 0 and the lower limits, 2 and 5, apply.
    const std::size_t nearCount = std::size_t(std::clamp(int(speed / 6.0f), 2, 8));
    const std::size_t farCount = std::size_t(std::clamp(int(speed / 3.0f), 5, 30));
    const std::size_t count = mainLine.size();
    // A window that would run too close to the line's end is skipped whole, not shortened. The
    // near one starts after the current point, so a count of 5 reads four points.
    if (currentIndex + nearCount + 2 < count) {
        for (std::size_t i = currentIndex + 1; i < currentIndex + nearCount; ++i) {
            nearSense.line[kEdgeNearRight].distance = std::min(nearSense.line[kEdgeNearRight].distance, mainLine[i].rightClearance);
            nearSense.line[kEdgeNearLeft].distance = std::min(nearSense.line[kEdgeNearLeft].distance, mainLine[i].leftClearance);
        }
    }
    if (currentIndex + farCount + 2 < count) {
        for (std::size_t i = currentIndex; i < currentIndex + farCount; ++i) {
            nearSense.line[kEdgeFarRight].distance = std::min(nearSense.line[kEdgeFarRight].distance, mainLine[i].rightClearance);
            nearSense.line[kEdgeFarLeft].distance = std::min(nearSense.line[kEdgeFarLeft].distance, mainLine[i].leftClearance);
        }
        // Marked only when the far window was read, so near the line's end this step leaves both
        // marks as they were.
        nearSense.line[kEdgeFarRight].hit = 1;
        nearSense.line[kEdgeFarLeft].hit = 1;
    }
}

// Compares the car with every other one whose origin is less than 10 m away and notes distances,
// closing time and cars drawing alongside. Distances run between body origins, not between
// bodywork. The traffic record is not reset here, so earlier values carry over.
void AiController::AssessTraffic()
{
    Vector3 p, v;
    Quaternion q;
    if (!BodyFrame(p, q, v))
        return;
    const Vector3 s = q.RotateVector(Vector3{1.0f, 0.0f, 0.0f});
    const Vector3 f = q.RotateVector(Vector3{0.0f, 1.0f, 0.0f});
    for (Car* other : otherCars) {
        if (!other || other == car)
            continue;
        const Entity* entity = other->GetEntity();
        const PhysicsActor* actor = entity ? entity->GetActor() : nullptr;
        if (!actor)
            continue;
        const Vector3 r = actor->GetPosition() - p;
        const float dist = r.Length();
        if (dist >= kTrafficReach)
            continue;
        const Vector3 s2 = actor->GetOrientation().RotateVector(Vector3{1.0f, 0.0f, 0.0f});
        const Vector3 w = actor->GetLinearVelocity() - v;
        const float lateral = Vector3::Dot(r, s);
        const float ahead = Vector3::Dot(r, f);
        // The sideways offset is taken along both cars' side axes and the smaller one kept, which
        // matters when the other car is turned: offsets of 3 m and 4 m give 3 m.
        const float sideGap = std::min(std::fabs(Vector3::Dot(r, s2)), std::fabs(lateral));
        // Points toward the other car, so a negative sideClosing means the sideways gap is
        // shrinking.
        const Vector3 side = lateral > 0.0f ? s : s * -1.0f;
        const float sideClosing = Vector3::Dot(w, side);
        if (ahead > 0.0f) {
            traffic.nearestAhead = std::min(traffic.nearestAhead, dist);
            const float closing = w.Length();
            // A negative product means the other car is getting nearer. The full relative speed is
            // used, not just its part along the gap: a single car 8 m away at 4 m/s gives 2 s.
            if (closing > 0.0f && Vector3::Dot(w, r) < 0.0f)
                traffic.timeToAhead = traffic.nearestAhead / closing;
        }
        // A car counts as alongside only while it draws nearer sideways; one holding its distance
        // does not set the flag.
        if (sideClosing < 0.0f && sideGap < kAlongsideGap) {
            if (lateral > 0.0f)
                traffic.alongsideRight = 1;
            else
                traffic.alongsideLeft = 1;
        }
        if (lateral > 0.0f)
            traffic.rightGap = sideGap;
        else
            traffic.leftGap = sideGap;
    }
}

// A null total turns the timer off, and the clock is then not read at all.
AiWorkTimer::AiWorkTimer(double* totalSeconds) : total(totalSeconds)
{
    if (total)
        startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Adds to the total instead of setting it, so many short scopes sum up: 250000 ns adds 0.00025 s.
// The double pointed to must outlive the timer.
AiWorkTimer::~AiWorkTimer()
{
    if (!total)
        return;
    const std::int64_t endNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    *total += double(endNs - startNs) * 1e-9;
}
