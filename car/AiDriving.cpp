// The AI driver's race step: activation and re-snapping, offset requests, the per-step Update
// and Step, the reaction to a car ahead and the driving step that follows the main line.

#include "car/AiController.h"

#include "car/Car.h"
#include "car/CarPhysicsParams.h"
#include "car/CarVisualState.h"
#include "car/ClientSimulator.h"
#include "core/MathCurve.h"
#include "core/MathUtil.h"
#include "core/Random.h"
#include "core/Units.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kSenseIntervalMs = 50;
constexpr float kActivationHold = 8.0f;   // s
constexpr float kResnapHold = 3.0f;       // s
constexpr float kMaxAiClock = 1000.0f;    // s
constexpr std::int32_t kStuckCheckMs = 6000;
constexpr float kStuckDistanceSq = 25.0f; // m^2
constexpr float kSwitchReachSq = 10.0f;   // m^2
constexpr std::uint32_t kLineFlagEdge = 2;  // bit 1: the offset was clamped to the road edge
constexpr Vector3 kUp{0.0f, 0.0f, 1.0f};
constexpr std::uint32_t kGroundKind = 1;
// Diagnostic lines of the driving step: a step's lines last 1 ms, a pull-out's 200 ms.
constexpr int kDebugStepMs = 1;
constexpr int kDebugPullOutMs = 200;
constexpr float kDebugReadingReach = 10.0f;  // m: readings nearer than this are drawn
constexpr Color kDebugFrontColor{1.0f, 0.2f, 0.2f, 1.0f};
constexpr Color kDebugSideColor{1.0f, 0.6f, 0.1f, 1.0f};
constexpr Color kDebugTargetColor{0.2f, 1.0f, 0.2f, 1.0f};
constexpr Color kDebugCommandColor{0.2f, 0.6f, 1.0f, 1.0f};
constexpr Color kDebugMeasuredColor{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kDebugStraightColor{1.0f, 1.0f, 0.2f, 1.0f};
constexpr Color kDebugAimColor{1.0f, 0.2f, 1.0f, 1.0f};
constexpr Color kDebugPullOutColor{1.0f, 0.0f, 0.0f, 1.0f};
// The driving step's steering.
constexpr float kAiStraightRadius = 2000.0f;   // m: a line point this straight is on a straight
constexpr float kAiStraightWidthSq = 0.25f;    // m^2: how far a straight's points may stray
constexpr float kAiWallCheckHeight = 0.5f;     // m above the ground of the wall check's ray
constexpr float kAiWallCheckReach = 5.0f;      // m
constexpr float kAiTurnAroundSteer = 0.7f;     // rad of steering while turning around
constexpr float kAiTurnFreeAhead = 5.0f;       // m of room ahead to turn forwards...
constexpr float kAiTurnBlockedAhead = 3.0f;    // ...and below which to turn backwards
constexpr float kAiTurnSideFree = 4.0f;        // m aside that frees a blocked turn
constexpr float kAiTurnSideBlocked = 1.0f;     // m aside that blocks a turn to that side
constexpr float kAiTurnRollSpeed = 1.0f;       // m/s of rolling the wrong way that is braked
constexpr float kAiWideCornerRadius = 500.0f;  // m: corners aimed across three points...
constexpr float kAiCornerRadius = 100.0f;      // ...two points; tighter ones one
constexpr float kAiLookTurnSpeed = 20.0f;      // m/s per point looked ahead for the turn
constexpr int kAiMaxLookTurns = 5;
constexpr float kAiBlockedHeading = 0.6f;      // cos of the heading along the line when blocked
constexpr float kAiBlockedCarSpeed = 3.0f;     // m/s of the car ahead along the line
constexpr float kAiBlockedOwnSpeed = 10.0f;    // m/s
constexpr float kAiBlockedTime = 2.0f;         // s blocked before pulling out
constexpr float kAiFanFreeReach = 30.0f;       // m: a fan ray this long is free
constexpr float kAiPullOutOffset = 3.0f;       // m of offset asked for
constexpr float kAiPullOutRoom = 1.0f;         // m aside below which that side is shut
constexpr float kAiSlideCorrectionSpeed = 20.0f;  // m/s from which the rear's slide is steered into
constexpr float kAiSlideCorrection = 0.8f;     // of the rear's mean slip angle
constexpr float kAiOffsetReachSpeed = 30.0f;   // m/s at which the offset is steered for over...
constexpr float kAiOffsetReachBase = 15.0f;    // ...this many metres
constexpr float kAiOffsetReachMin = 3.0f;      // m
constexpr float kAiOffsetReachMax = 30.0f;     // m
constexpr float kAiReverseSteerSpeed = 2.0f;   // m/s backwards from which the steering mirrors
// The driving step's pedals: tables of two points (x0, y0, x1, y1), held at their ends.
constexpr float kAiOffLineOffset = 0.5f;       // m off the line that slows for the inside
constexpr float kAiInsideSpeedShare = 0.99f;   // of the inside radius's cornering speed
constexpr float kAiBrakeByExcess[4] = {0.0f, 0.0f, 1.0f, 1.0f};      // m/s over the target -> brake
constexpr float kAiThrottleByExcess[4] = {-2.0f, 1.0f, -0.5f, 0.0f}; // m/s over the target -> throttle
constexpr float kAiThrottleBySteer[4] = {0.1f, 1.0f, 0.3f, 0.0f};    // rad of steer (scaled) -> throttle share
constexpr float kAiClosingGapBySpeed[4] = {0.0f, 0.5f, 20.0f, 3.0f}; // m/s -> m of gap per aggression step
constexpr float kAiFullThrottleRatio = 0.5f;   // below this share of the target speed, steering costs no throttle
constexpr float kAiSteerFactorSpeed = 30.0f;   // m/s at which the steer counts fully
constexpr float kAiSteerFactorMin = 0.5f;
constexpr float kAiSteerFactorMax = 1.5f;
constexpr float kAiBackAwayRoom = 1.0f;        // m ahead of the nose that starts backing away
constexpr float kAiBackAwayCarSpeed = 2.0f;    // m/s of a car ahead that is not waited for
constexpr float kAiBackAwayMaxSpeed = 5.0f;    // m/s
constexpr float kAiBackAwayEnough = 5.0f;      // m ahead that ends it
constexpr float kAiBackAwayRearRoom = 1.0f;    // m behind that ends it

Vector3 Unit(const Vector3& v)
{
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : Vector3{};
}

// The angle toward x seen from b in the frame q: positive to the left.
float AngleToward(const Quaternion& q, const Vector3& b, const Vector3& x)
{
    const Vector3 l = q.Conjugate().RotateVector(x - b);
    if (l.y == 0.0f)
        return 0.0f;
    const float a = std::atan(std::fabs(l.x / l.y));
    return l.x > 0.0f ? -a : a;
}

float Table2(float x0, float y0, float x1, float y1, float x)
{
    const float table[4] = {x0, y0, x1, y1};
    return InterpolateTableClamped(2, table, x);
}

}  // namespace

Vector3 AiController::Probe() const
{
    const Entity* entity = car ? car->GetEntity() : nullptr;
    if (!entity)
        return Vector3{};
    return entity->GetPosition() + entity->GetOrientation().RotateVector(Vector3{0.0f, 1.0f, 0.0f});
}

float AiController::MeasureOffset(const ReferencePoint& p, const Vector3& from) const
{
    const Vector3 d = p.Position() - from;
    const float offset = (d - p.direction * Vector3::Dot(d, p.direction)).Length();
    return Vector3::Cross(d, p.direction).z > 0.0f ? -offset : offset;
}

void AiController::SetActive(bool value)
{
    active = value && !mainLine.empty();
    ClearSensing();
    if (!active)
        return;
    currentIndex = FindNearestPoint();
    lateralOffset = MeasureOffset(mainLine[currentIndex], Probe());
    targetOffset = commandedOffset = lateralOffset;
    offsetHold = kActivationHold;
    blockedTimer = 0.0f;
    aiClock = 0.0f;
    StartStuckCheck();
}

void AiController::StartStuckCheck()
{
    const Entity* entity = car ? car->GetEntity() : nullptr;
    if (!entity)
        return;
    stuckCheckPosition = entity->GetPosition();
    stuckTimer = 0;
    stuckCheckSet = true;
}

void AiController::Resnap()
{
    ClearSensing();
    if (mainLine.empty())
        return;
    currentIndex = FindNearestPoint();
    lateralOffset = MeasureOffset(mainLine[currentIndex], Probe());
    targetOffset = commandedOffset = lateralOffset;
    offsetHold = kResnapHold;
}

void AiController::RequestOffset(float shift, float hold, float weight)
{
    if (shift > 0.0f)
        targetOffset = std::max(targetOffset, lateralOffset + shift);
    else if (shift < 0.0f)
        targetOffset = std::min(targetOffset, lateralOffset + shift);
    offsetHold = std::max(offsetHold, hold);
    offsetWeight = std::max(offsetWeight, weight);
}

void AiController::SwitchLine(int k)
{
    if (k < 0 || k >= GetAltLineCount())
        return;
    const ReferenceLine& line = GetAltLine(k);
    const Vector3 probe = Probe();
    const std::size_t nearest = FindNearestLinePoint(line, probe);
    if (line.empty() || Vector3::DistanceSquared(line[nearest].Position(), probe) > kSwitchReachSq)
        return;
    DriveAlong(line, world);
    Resnap();
}

void AiController::OnControlModeChanged()
{
    if (controlMode != kControlRacing)
        return;
    if (ClientSimulator* simulator = car ? car->GetSimulator() : nullptr)
        simulator->SetClutch(1.0f);
    SetActive(true);
}

void AiController::Update(std::uint32_t timeMs, int stepMs, SceneEnv* stepWorld)
{
    world = stepWorld;
    lineFlags = 0;
    ClientSimulator* simulator = car ? car->GetSimulator() : nullptr;
    Entity* entity = car ? car->GetEntity() : nullptr;
    PhysicsActor* actor = entity ? entity->GetActor() : nullptr;
    if (!simulator || !actor)
        return;
    if (!active) {
        simulator->SetAiDriving(false);
    } else {
        const float dt = float(stepMs) / 1000.0f;
        aiClock = std::min(aiClock + dt, kMaxAiClock);
        simulator->SetAiDriving(true);
        traffic = TrafficSummary{};
        AssessTraffic();
        if (timeMs % kSenseIntervalMs == 0) {
            ClearSensing();
            ProbeFront(timeMs);
        }
        AssessCarAhead(timeMs);
        // The bits as the step began: a pit stop that ends here races on from the next step.
        const std::int32_t bits = behaviour;
        if (bits & kAiBehaviourPit)
            DrivePit(timeMs, dt);
        if (bits & kAiBehaviourRace)
            DriveStep(timeMs, dt);

        const float speed = actor->GetLinearVelocity().Length();
        switch (controlMode) {
        case kControlHeld: {
            const bool revving = launchThreshold < 1.0f || GlobalRandom().RandomInt(0, 100) < 20;
            simulator->SetThrottle(revving ? 1.0f : 0.0f);
            simulator->SetBrake(1.0f);
            simulator->SetClutch(0.0f);
            simulator->SetSteering(0.0f);
            break;
        }
        case kControlPitLane:
        case kControlPitExit:
            if (speed * kMsToKmh >= 100.0f)
                simulator->SetThrottle(0.0f);
            if (speed * kMsToKmh >= 110.0f)
                simulator->SetBrake(0.5f);
            break;
        case kControlFinished:
            simulator->SetThrottle(0.0f);
            simulator->SetBrake(1.0f);
            break;
        default:
            break;
        }

        CheckPitStop();
        if (!(behaviour & kAiBehaviourPit) && GetAltLineCount() > 1 && offsetHold == 0.0f &&
            GlobalRandom().RandomInt(0, 10000) < 3)
            SwitchLine(GlobalRandom().RandomIntBelow(0, GetAltLineCount()));
        if (controlMode != kControlHeld && controlMode != kControlPitBox) {
            if (!stuckCheckSet)
                StartStuckCheck();
            stuckTimer += stepMs;
            if (stuckTimer > kStuckCheckMs) {
                if (Vector3::DistanceSquared(entity->GetPosition(), stuckCheckPosition) < kStuckDistanceSq) {
                    ResetToTrackpoint(world);
                    simulator = car->GetSimulator();
                    entity = car->GetEntity();
                    actor = entity ? entity->GetActor() : nullptr;
                    if (!simulator || !actor)
                        return;
                }
                stuckCheckPosition = entity->GetPosition();
                stuckTimer = 0;
            }
        }
    }
    {
        const AiWorkTimer timer(workTimes ? &workTimes->forceSeconds : nullptr);
        simulator->ComputeForces(forces);
    }
    ApplyCarForces(*actor, forces, controlMode == kControlHeld);
}

int AiController::Step(std::uint32_t, int stepMs, SceneEnv* stepWorld)
{
    ClientSimulator* simulator = car ? car->GetSimulator() : nullptr;
    if (!simulator)
        return 0;
    simulator->Step(float(stepMs) / 1000.0f, forces, stepWorld);
    CarVisualState state;
    state.Reset();
    simulator->GetVisualState(state);
    speedFilter.Update(stepMs, Vector3::Dot(state.velocity, state.orientation.RotateVector(Vector3{0.0f, 1.0f, 0.0f})));
    state.SetPull(speedFilter.GetRate());
    car->PushState(state);
    return 0;
}

void AiController::AssessCarAhead(std::uint32_t timeMs)
{
    offsetFlag = 0;
    ProbeFront(timeMs);
    Vector3 p, v;
    Quaternion q;
    if (!BodyFrame(p, q, v) || !car->GetParams())
        return;
    const float speed = v.Length();
    if (speed < 1.0f)
        return;
    const float w = car->GetParams()->bodySize.y;
    const Vector3 f = q.RotateVector(Vector3{0.0f, 1.0f, 0.0f});
    const SenseHit& front = nearSense.summary[kSenseFront];
    if (front.byCar && Vector3::Dot(v - front.velocity, f) > 0.0f && front.distance < 30.0f) {
        ProbeSides(timeMs);
        ProbeCarsAhead(timeMs);
        const float c = Vector3::Dot(f * Vector3::Dot(v, f) - front.velocity, f);
        const float threshold = aiClock < 10.0f ? 1.0f : -5.0f;
        if (c > threshold) {
            const float ttc = front.distance / c;
            float g = ttc > 0.0f ? 20.0f / ttc : 1.0f;
            if (front.distance < 10.0f)
                g += 2.0f / front.distance;
            g = std::clamp(g, 0.01f, 1.0f);
            if (speed < 10.0f)
                g *= speed / 10.0f;
            const float rightRoom = nearSense.summary[kSenseRight].distance;
            const float leftRoom = nearSense.summary[kSenseLeft].distance;
            if (std::max(rightRoom, leftRoom) > w + 0.5f) {
                const Entity* entity = car->GetEntity();
                const Vector3 base = entity->GetPosition() + kUp;
                bool blocked[2] = {false, false};  // right, left
                for (int side = 0; side < 2; ++side) {
                    RaycastHit hit{};
                    const Vector3 start = base + entity->GetOrientation().RotateVector(Vector3{(side == 0 ? 1.0f : -1.0f) * (w + 1.0f), 0.0f, 0.0f});
                    if (CastStatic(start, Vector3{0.0f, 0.0f, -1.0f}, 2.0f, &hit) && hit.kind != kGroundKind)
                        blocked[side] = true;
                }
                if (leftRoom < rightRoom && !blocked[0])
                    RequestOffset(g, 3.0f, 1.0f);
                else if (!blocked[1])
                    RequestOffset(-g, 3.0f, 1.0f);
                else if (blocked[0])
                    offsetFlag = 1;
            } else {
                offsetFlag = 1;
            }
            if (speed > 10.0f && ttc > 0.0f && ttc < 2.0f)
                offsetFlag = 1;
        }
    }
    if (speed > 10.0f) {
        ProbeSides(timeMs);
        const float a = 1.0f - aggressive;
        const float rightRoom = nearSense.summary[kSenseRight].distance;
        const float leftRoom = nearSense.summary[kSenseLeft].distance;
        if (nearSense.summary[kSenseRight].byCar && rightRoom < a && leftRoom > a)
            RequestOffset(rightRoom - 1.5f * a, 2.0f, 1.0f);
        if (nearSense.summary[kSenseLeft].byCar && leftRoom < 1.5f * a && rightRoom > 1.5f * a)
            RequestOffset(1.5f * a - leftRoom, 2.0f, 1.0f);
    }
}

void AiController::DriveStep(std::uint32_t timeMs, float dt)
{
    Vector3 pos, v;
    Quaternion bodyQ;
    const Entity* entity = car ? car->GetEntity() : nullptr;
    ClientSimulator* simulator = car ? car->GetSimulator() : nullptr;
    if (!entity || !simulator || mainLine.size() < 2 || !BodyFrame(pos, bodyQ, v))
        return;
    const Vector3 P = entity->GetPosition();
    const float speed = v.Length();
    const std::size_t count = mainLine.size();
    currentIndex = std::min(currentIndex, count - 1);

    offsetHold = std::max(offsetHold - dt, 0.0f);
    const float lookAhead = std::clamp(speed * speed / 300.0f, 1.0f, 8.0f);
    const Vector3 u = Unit(simulator->GetLinearVelocity());
    Vector3 A = P + u * lookAhead;
    Vector3 A2 = P + mainLine[currentIndex].direction * lookAhead;
    ProbeSides(timeMs);
    const float rate = std::clamp(offsetWeight * 0.02f, 0.01f, 1.0f);
    const float rightRoom = nearSense.summary[kSenseRight].distance;
    const float leftRoom = nearSense.summary[kSenseLeft].distance;

    FollowTargetOffset(timeMs, rate, rightRoom, leftRoom);
    ReturnToLine();
    KeepOffRoadEdges(timeMs);
    MakeRoomAlongside();
    // Aim from where the offset puts the car.
    const Vector3 s = entity->GetOrientation().RotateVector(Vector3{1.0f, 0.0f, 0.0f});
    A = A - s * commandedOffset;
    A2 = A2 - s * commandedOffset;
    const Vector3 shifted = P - s * commandedOffset;
    const float front = nearSense.summary[kSenseFront].distance;
    const float headingWeight = front <= 10.0f ? (speed > 0.0f ? std::clamp(5.0f / speed, 0.0f, 2.0f) : 2.0f) : 0.0f;

    const Vector3 f = entity->GetOrientation().RotateVector(Vector3{0.0f, 1.0f, 0.0f});
    std::size_t nearIndex = currentIndex;
    const std::size_t target = SearchTarget(P, A2, speed, speed < 10.0f ? f : u, v.LengthSquared() > 0.0001f && speed > 0.0f,
                                            headingWeight, nearIndex);
    currentIndex = target;
    SteerAndPedals(timeMs, dt, nearIndex, A, A2, shifted);
}

// Moves the commanded offset toward the target offset (rate m a step), keeping the target off
// walls and road edges and, once its hold is over, letting it fall back to the line unless cars
// or walls aside keep it.
void AiController::FollowTargetOffset(std::uint32_t timeMs, float rate, float rightRoom, float leftRoom)
{
    if (targetOffset != 0.0f) {
        const float d = targetOffset - lateralOffset;
        if (d < 0.0f && leftRoom < 0.5f + std::fabs(d))
            targetOffset = lateralOffset - (leftRoom - 0.8f);
        if (d > 0.0f && rightRoom < 0.5f + d)
            targetOffset = lateralOffset + (rightRoom - 0.8f);
        const float farLeft = nearSense.line[kEdgeFarLeft].distance;
        const float farRight = nearSense.line[kEdgeFarRight].distance;
        if (targetOffset < 0.0f && 1.5f - targetOffset > farLeft)
            targetOffset = std::max(targetOffset, 1.8f - farLeft);
        if (targetOffset > 0.0f && targetOffset + 1.5f > farRight)
            targetOffset = std::min(targetOffset, farRight - 1.8f);
        commandedOffset = commandedOffset < targetOffset ? std::min(commandedOffset + rate, targetOffset)
                                                         : std::max(commandedOffset - rate, targetOffset);
        if (offsetHold == 0.0f) {
            offsetWeight = 1.0f;
            ProbeCarsAhead(timeMs);
            ProbeSides(timeMs);
            const float carRight = nearSense.summary[kSenseCarsRight].distance;
            const float carLeft = nearSense.summary[kSenseCarsLeft].distance;
            const bool keep = (targetOffset > 0.0f && carRight < 10.0f) || (targetOffset < 0.0f && carLeft < 10.0f) ||
                              (targetOffset > 0.0f && nearSense.summary[kSenseRight].distance < 0.8f) ||
                              (targetOffset < 0.0f && nearSense.summary[kSenseLeft].distance < 0.8f) ||
                              (targetOffset > 0.0f && traffic.rightGap < 4.0f) || (targetOffset < 0.0f && traffic.leftGap < 4.0f);
            if (!keep) {
                const float back = rate * 0.3f;
                targetOffset = back > std::fabs(targetOffset) ? 0.0f : targetOffset - Sign(targetOffset) * back;
            }
        }
    }
}

// With no target offset, the commanded offset returns to the line: slower where the line speeds
// up, and in tight corners.
void AiController::ReturnToLine()
{
    if (targetOffset == 0.0f && commandedOffset != 0.0f) {
        const ReferencePoint& cur = mainLine[currentIndex];
        // At the first point there is none before it: the point itself stands for it.
        const ReferencePoint& prev = mainLine[currentIndex > 0 ? currentIndex - 1 : 0];
        float k = cur.targetSpeed > 0.0f ? 0.2f / cur.targetSpeed : 0.1f;
        if (prev.targetSpeed <= cur.targetSpeed)
            k /= 20.0f;
        k = std::clamp(k, 0.02f, 0.1f);
        if (cur.radius < 500.0f)
            k *= cur.radius / 500.0f;
        commandedOffset = 1.5f * k > std::fabs(commandedOffset) ? 0.0f : commandedOffset - Sign(commandedOffset) * k;
    }
}

// An offset that would put the car over a road edge is drawn back (and flagged); closing on a car
// ahead near the edge holds the offset.
void AiController::KeepOffRoadEdges(std::uint32_t timeMs)
{
    if (commandedOffset != 0.0f) {
        ProbeLineEdges(timeMs);
        const float step = nearSense.staticSummary[kSenseFront].distance < 20.0f ? 0.2f : 0.05f;
        const float farLeft = nearSense.line[kEdgeFarLeft].distance;
        const float farRight = nearSense.line[kEdgeFarRight].distance;
        if (commandedOffset < 0.0f && 1.5f - commandedOffset > farLeft) {
            commandedOffset = std::min(commandedOffset + step, 1.6f - farLeft);
            lineFlags |= kLineFlagEdge;
        } else if (commandedOffset > 0.0f && commandedOffset + 1.5f > farRight) {
            commandedOffset = std::max(commandedOffset - step, farRight - 1.6f);
            lineFlags |= kLineFlagEdge;
        }
        const bool closing = traffic.nearestAhead < 8.0f && traffic.timeToAhead < 2.0f;
        if (closing && ((commandedOffset < 0.0f && (1.2f - commandedOffset > farLeft || 1.2f - lateralOffset > farLeft)) ||
                        (commandedOffset > 0.0f && (commandedOffset + 1.2f > farRight || lateralOffset + 1.2f > farRight))))
            offsetFlag = 1;
        ProbeSides(timeMs);
    }
}

// A car alongside with the traffic ahead close: a little room is asked for on its side.
void AiController::MakeRoomAlongside()
{
    if (traffic.timeToAhead < 3.0f) {
        if (traffic.leftGap < 3.0f && traffic.alongsideLeft)
            RequestOffset(0.1f, 1.0f, 10.0f);
        if (traffic.rightGap < 3.0f && traffic.alongsideRight)
            RequestOffset(-0.1f, 1.0f, 10.0f);
    }
}

// The line point to drive for: among the points within 30 m of the search point A2 (from
// searchStart), the one reached soonest along axis at speed, with its heading weighed by
// headingWeight; else the nearest ahead. nearIndex receives the point nearest to the car.
std::size_t AiController::SearchTarget(const Vector3& P, const Vector3& A2, float speed, const Vector3& axis, bool moving,
                                       float headingWeight, std::size_t& nearIndex) const
{
    const std::size_t count = mainLine.size();
    const Quaternion orientation = car->GetEntity()->GetOrientation();
    const std::size_t end = std::min(searchEnd, count - 1);
    float nearSq = 1e18f;
    float best = 1e9f;
    std::size_t bestIndex = 0;
    float bestCost = 1e9f;
    bool targetFound = false;
    std::size_t target = 0;
    for (std::size_t i = searchStart; i < end; ++i) {
        const Vector3& pi = mainLine[i].Position();
        if (std::fabs(pi.x - A2.x) > 30.0f || std::fabs(pi.y - A2.y) > 30.0f)
            continue;
        const Vector3 D = pi - A2;
        const float dSq = D.LengthSquared();
        if (dSq > 900.0f)
            continue;
        if (best < 15.0f && dSq > 400.0f)
            break;
        const Vector3 seg = mainLine[i + 1].Position() - pi;
        if (Vector3::Dot(D, seg) < 0.0f)
            continue;
        float t = 0.0f;
        if (Vector3::Dot(D, axis) > 0.0f && Vector3::Dot(seg, axis) > 0.0f && moving)
            t = Vector3::Dot(D, axis) / speed;
        const float a = AngleToward(orientation, A2, pi);
        const float carSq = Vector3::DistanceSquared(pi, P);
        if (carSq < nearSq) {
            nearSq = carSq;
            nearIndex = i;
        }
        const float dist = std::sqrt(dSq);
        if (dist < best && Vector3::Dot(D, seg) > 0.0f) {
            best = dist;
            bestIndex = i;
        }
        if (t > 0.0f) {
            const float cost = t + std::fabs(a) * headingWeight * 30.0f;
            if (cost > 0.0f && cost < bestCost && a >= -0.6f && a <= 0.6f) {
                bestCost = cost;
                target = i;
                targetFound = true;
            }
        }
    }
    if (searchStart >= end)
        target = 0;
    else if (!targetFound || bestCost > 3.0f)
        target = bestIndex;
    if (aiClock < 1.0f && count > target + 4)
        target += 3;
    return target;
}

// What the driving step's decisions share: the car's pose and motion, the line point it steers
// for, its readings around it.
struct AiController::DriveFrame {
    Vector3 P;                      // m, the entity's position
    Quaternion Q;                   // the entity's orientation
    Vector3 f;                      // its forward axis
    Vector3 v;                      // m/s of the body
    float speed = 0.0f;             // m/s
    float fs = 0.0f;                // m/s along the forward axis
    std::size_t steerIndex = 0;     // the main line's point steered for
    const SenseHit* frontHit = nullptr;
    float front = 0.0f;             // m of room ahead
    float rightRoom = 0.0f;         // m
    float leftRoom = 0.0f;          // m
    bool drawing = false;           // the world draws the diagnostic lines
};

void AiController::SteerAndPedals(std::uint32_t timeMs, float dt, std::size_t nearIndex, const Vector3& A,
                                  const Vector3& A2, const Vector3& shifted)
{
    DriveFrame d;
    Quaternion bodyQ;
    const Entity* entity = car->GetEntity();
    ClientSimulator* simulator = car->GetSimulator();
    Vector3 pos;
    BodyFrame(pos, bodyQ, d.v);
    d.P = entity->GetPosition();
    d.Q = entity->GetOrientation();
    d.f = d.Q.RotateVector(Vector3{0.0f, 1.0f, 0.0f});
    d.speed = d.v.Length();
    d.fs = Vector3::Dot(d.f, d.v);
    d.frontHit = &nearSense.summary[kSenseFront];
    d.front = d.frontHit->distance;
    const std::size_t target = currentIndex;

    d.steerIndex = ChooseSteerIndex(target);
    const ReferencePoint& steerPoint = mainLine[d.steerIndex];
    // Diagnostics only while the world draws them, so a race step never grows a list nobody drains.
    d.drawing = world && world->IsDebugDrawing();
    if (d.drawing && d.steerIndex != target)
        world->AddDebugLine(mainLine[target].Position(), steerPoint.Position(), kDebugStraightColor, kDebugStepMs);
    if (WallBeforeSteerPoint(timeMs, d))
        return;

    // Steering toward the steer point.
    float steer = AngleToward(d.Q, shifted, steerPoint.Position());
    MeasureLateralOffset(nearIndex, d.P);
    d.rightRoom = nearSense.summary[kSenseRight].distance;
    d.leftRoom = nearSense.summary[kSenseLeft].distance;
    if (d.drawing)
        DrawReadings(d);
    if (TurnAround(d))
        return;
    Vector3 aim = steerPoint.Position();
    steer = AimIntoCorner(d, A, A2, steer, aim);
    steer = KeepTurning(d, A, steer);
    const bool pullOut = PullOutFromBehind(timeMs, dt, d);
    steer = CorrectSteering(d, steer, aim);
    float out = SteeringOutput(d, steer, pullOut);
    Pedals(d, nearIndex, steer);
    if (BackAway(d))
        out = 0.0f;
    simulator->SetSteering2(out);
}

// On a straight (radius above kAiStraightRadius) the car steers for the straight's end instead
// of the point just ahead.
std::size_t AiController::ChooseSteerIndex(std::size_t target) const
{
    const std::size_t count = mainLine.size();
    std::size_t steerIndex = target;
    if (mainLine[target].radius > kAiStraightRadius) {
        const ReferencePoint& t = mainLine[target];
        std::size_t j = target + 2;
        for (; j < count - 1; ++j) {
            const ReferencePoint& pj = mainLine[j];
            const Vector3 d = pj.Position() - t.Position();
            const float off = (d - t.direction * Vector3::Dot(d, t.direction)).LengthSquared();
            if (pj.radius < kAiStraightRadius || pj.targetSpeed < t.targetSpeed || off > kAiStraightWidthSq)
                break;
        }
        if (j < count - 1)
            steerIndex = j - 2;
    }
    return std::min(steerIndex, count - 2);
}

// A wall between the car and the steer point puts it back on the course (checked every sensing
// interval); true when it did.
bool AiController::WallBeforeSteerPoint(std::uint32_t timeMs, const DriveFrame& d)
{
    if (timeMs % kSenseIntervalMs != 0)
        return false;
    const Vector3 from = d.P + Vector3{0.0f, 0.0f, kAiWallCheckHeight};
    const Vector3 to = mainLine[d.steerIndex].Position() + Vector3{0.0f, 0.0f, kAiWallCheckHeight};
    RaycastHit hit{};
    const float reach = std::min((to - from).Length(), kAiWallCheckReach);
    if (reach > 0.0f && CastStatic(from, Unit(to - from), reach, &hit) && hit.kind != kGroundKind) {
        ResetToTrackpoint(world);
        return true;
    }
    return false;
}

// The car's offset (m, positive to the right) from the nearest point of the main line.
void AiController::MeasureLateralOffset(std::size_t nearIndex, const Vector3& P)
{
    const ReferencePoint& n = mainLine[nearIndex];
    const Vector3 d = n.Position() - P;
    const float offset = (d - n.direction * Vector3::Dot(d, n.direction)).Length();
    lateralOffset = Vector3::Cross(d, n.direction).z > 0.0f ? -offset : offset;
}

// The readings ahead and aside, and the three offsets as bars across the car, one above the other.
void AiController::DrawReadings(const DriveFrame& d) const
{
    const Vector3 s = d.Q.RotateVector(Vector3{1.0f, 0.0f, 0.0f});
    const Vector3 eye = d.P + Vector3{0.0f, 0.0f, 0.6f};
    if (d.front < kDebugReadingReach)
        world->AddDebugLine(eye, eye + d.f * d.front, kDebugFrontColor, kDebugStepMs);
    if (d.rightRoom < kDebugReadingReach)
        world->AddDebugLine(eye, eye + s * d.rightRoom, kDebugSideColor, kDebugStepMs);
    if (d.leftRoom < kDebugReadingReach)
        world->AddDebugLine(eye, eye - s * d.leftRoom, kDebugSideColor, kDebugStepMs);
    const struct {
        float offset;
        float height;
        Color color;
    } bars[] = {{targetOffset, 1.6f, kDebugTargetColor},
                {commandedOffset, 1.8f, kDebugCommandColor},
                {lateralOffset, 2.0f, kDebugMeasuredColor}};
    for (const auto& bar : bars) {
        const Vector3 at = d.P + Vector3{0.0f, 0.0f, bar.height};
        world->AddDebugLine(at, at + s * bar.offset, bar.color, kDebugStepMs);
    }
}

// Facing the wrong way (the steer point behind, or the line running against the car): turn
// around, forwards while there is room ahead, else backwards, away from a blocked side. True
// when the car is turning around.
bool AiController::TurnAround(const DriveFrame& d)
{
    ClientSimulator* simulator = car->GetSimulator();
    const ReferencePoint& steerPoint = mainLine[d.steerIndex];
    const Vector3 lineAhead = mainLine[d.steerIndex + 1].Position() - steerPoint.Position();
    if (!(Vector3::Dot(steerPoint.Position() - d.P, d.f) < 1.0f || Vector3::Dot(lineAhead, d.f) < 0.0f))
        return false;
    float turn = Vector3::Dot(d.Q.RotateVector(Vector3{-1.0f, 0.0f, 0.0f}), lineAhead) > 0.0f ? kAiTurnAroundSteer
                                                                                              : -kAiTurnAroundSteer;
    if (d.front > kAiTurnFreeAhead)
        forwardFree = 1;
    else if (d.front < kAiTurnBlockedAhead)
        forwardFree = 0;
    if (leftTurnBlocked && (turn < 0.0f || d.leftRoom > kAiTurnSideFree))
        leftTurnBlocked = 0;
    if (rightTurnBlocked && (turn > 0.0f || d.rightRoom > kAiTurnSideFree))
        rightTurnBlocked = 0;
    if (d.leftRoom < kAiTurnSideBlocked && turn > 0.0f)
        leftTurnBlocked = 1;
    if (d.rightRoom < kAiTurnSideBlocked && turn < 0.0f)
        rightTurnBlocked = 1;
    if (leftTurnBlocked || rightTurnBlocked)
        turn = -turn;
    if (forwardFree) {
        simulator->SetGear(1);
        const bool rollingBack = d.fs < -kAiTurnRollSpeed;
        simulator->SetThrottle(rollingBack ? 0.0f : 1.0f);
        simulator->SetBrake(rollingBack ? 1.0f : 0.0f);
        simulator->SetSteering(rollingBack ? -turn : turn);
    } else {
        simulator->SetGear(0);
        const bool rollingOn = d.fs >= kAiTurnRollSpeed;
        simulator->SetThrottle(rollingOn ? 0.0f : 1.0f);
        simulator->SetBrake(rollingOn ? 1.0f : 0.0f);
        simulator->SetSteering(rollingOn ? turn : -turn);
    }
    return true;
}

// The corner aim: a point between the tangents of the line before and after the steer point,
// further along the exit the further the car is through the corner. Returns the steering (rad)
// for it and stores the aim.
float AiController::AimIntoCorner(const DriveFrame& d, const Vector3& A, const Vector3& A2, float steer, Vector3& aim) const
{
    const std::size_t count = mainLine.size();
    const std::size_t steerIndex = d.steerIndex;
    const ReferencePoint& steerPoint = mainLine[steerIndex];
    const Vector3 dir = Unit(mainLine[steerIndex + 1].Position() - steerPoint.Position());
    const std::size_t span = steerPoint.radius > kAiWideCornerRadius ? 3 : (steerPoint.radius > kAiCornerRadius ? 2 : 1);
    if (steerIndex > 2 * span && steerIndex + span < count) {
        const Vector3& pa = mainLine[steerIndex - 2 * span].Position();
        const Vector3& pb = mainLine[steerIndex - span].Position();
        const Vector3& pc = steerPoint.Position();
        const Vector3 u1 = Unit(pb - pa);
        const Vector3 u2 = Unit(pc - pb);
        const Vector3 q1 = pb + u1 * (pb - pc).Length();
        const Vector3 q2 = pc + u2 * (pc - mainLine[steerIndex + span].Position()).Length();
        const float x1 = Vector3::Dot(A2 - pb, dir);
        const float x2 = Vector3::Dot(pc - A2, dir);
        float share = (x1 + x2) != 0.0f ? x1 / (x1 + x2) : 0.0f;
        if (x1 < 0.0f)
            share = 0.0f;
        if (x2 < 0.0f)
            share = 1.0f;
        share = std::clamp(1.0f - Vector3::Dot(u1, u2) + share, 0.0f, 1.0f);
        aim = q1 + (q2 - q1) * share;
        steer = AngleToward(d.Q, A, aim);
    }
    if (d.drawing)
        world->AddDebugLine(aim, aim + Vector3{0.0f, 0.0f, 3.0f}, kDebugAimColor, kDebugStepMs);
    return steer;
}

// Turn consistency: looking further ahead the faster the car goes (one point per
// kAiLookTurnSpeed m/s), a steer that turns against a turn of the line takes that point's angle.
float AiController::KeepTurning(const DriveFrame& d, const Vector3& A, float steer) const
{
    const std::size_t count = mainLine.size();
    const int lookTurns = std::clamp(int(d.speed / kAiLookTurnSpeed), 0, kAiMaxLookTurns);
    for (int j = 1; j <= lookTurns && d.steerIndex + std::size_t(j) < count; ++j) {
        const ReferencePoint& q = mainLine[d.steerIndex + std::size_t(j)];
        const float toward = AngleToward(d.Q, A, q.Position());
        if (Sign(steer) == Sign(q.turnAngle) && Sign(toward) != Sign(steer))
            steer = toward;
    }
    return steer;
}

// Stuck behind a slow car for kAiBlockedTime: pull out to the side with more free fan rays (or
// the farther reading), unless that side has no room. True while pulling out.
bool AiController::PullOutFromBehind(std::uint32_t timeMs, float dt, const DriveFrame& d)
{
    const SenseHit& frontHit = *d.frontHit;
    if (!frontHit.byCar)
        return false;
    const ReferencePoint& steerPoint = mainLine[d.steerIndex];
    if (Vector3::Dot(d.f, steerPoint.direction) > kAiBlockedHeading &&
        Vector3::Dot(frontHit.velocity, steerPoint.direction) < kAiBlockedCarSpeed && d.fs < kAiBlockedOwnSpeed)
        blockedTimer += dt;
    else
        blockedTimer -= dt;
    blockedTimer = std::clamp(blockedTimer, 0.0f, kAiBlockedTime);
    if (blockedTimer < kAiBlockedTime)
        return false;
    ProbeFans(timeMs);
    int freeCount[2] = {0, 0};
    float farthest[2] = {0.0f, 0.0f};
    for (int side = 0; side < 2; ++side) {
        for (const SenseHit& r : fanSense.groups[side == 0 ? kFanRight : kFanLeft]) {
            if (!r.hit)
                continue;
            if (r.distance > kAiFanFreeReach)
                ++freeCount[side];
            farthest[side] = std::max(farthest[side], r.distance);
        }
    }
    float shift = freeCount[0] != freeCount[1] ? (freeCount[0] > freeCount[1] ? kAiPullOutOffset : -kAiPullOutOffset)
                                               : (farthest[0] >= farthest[1] ? kAiPullOutOffset : -kAiPullOutOffset);
    if (std::max(d.rightRoom, d.leftRoom) < kAiPullOutRoom) {
        RequestOffset(0.0f, 1.0f, 1.0f);
    } else {
        if (shift < 0.0f && d.leftRoom < kAiPullOutRoom)
            shift = kAiPullOutOffset;
        else if (shift > 0.0f && d.rightRoom < kAiPullOutRoom)
            shift = -kAiPullOutOffset;
        RequestOffset(shift, 1.0f, 1.0f);
    }
    if (d.drawing) {
        const Vector3 from = d.P + Vector3{0.0f, 0.0f, 1.0f};
        world->AddDebugLine(from, from + d.Q.RotateVector(Vector3{targetOffset - lateralOffset, 0.0f, 0.0f}),
                            kDebugPullOutColor, kDebugPullOutMs);
    }
    return true;
}

// The steering (rad) corrected for the rear's slide at speed and, off the line or at its edge,
// toward the commanded offset.
float AiController::CorrectSteering(const DriveFrame& d, float steer, const Vector3& aim) const
{
    const ClientSimulator* simulator = car->GetSimulator();
    const ReferencePoint& steerPoint = mainLine[d.steerIndex];
    if (d.speed > kAiSlideCorrectionSpeed)
        steer += kAiSlideCorrection * (simulator->GetWheelSlipAngle(3) + simulator->GetWheelSlipAngle(2)) * 0.5f;
    if ((lineFlags & kLineFlagEdge) || (commandedOffset != 0.0f && Sign(commandedOffset - lateralOffset) == Sign(commandedOffset)) ||
        steerPoint.turnAngle * lateralOffset < 0.0f) {
        const float reach = std::clamp(d.speed / kAiOffsetReachSpeed * kAiOffsetReachBase, kAiOffsetReachMin, kAiOffsetReachMax);
        const float dist = (aim - d.P).Length();
        if (dist > reach) {
            const float e = commandedOffset - lateralOffset;
            steer -= std::atan(e / reach) - std::atan(e / dist);
        }
    }
    return steer;
}

// The steering (rad) sent: full lock toward the side while pulling out, else the steer, within
// the simulator's range; mirrored while rolling backwards, none while creeping back.
float AiController::SteeringOutput(const DriveFrame& d, float steer, bool pullOut) const
{
    float out = pullOut ? (targetOffset > lateralOffset ? -1.0f : 1.0f) : steer;
    float minSteer = 0.0f, maxSteer = 0.0f;
    car->GetSimulator()->GetSteeringRange(minSteer, maxSteer);
    out = std::clamp(out, minSteer, maxSteer);
    if (d.fs < -kAiReverseSteerSpeed)
        out = -out;
    else if (d.fs < 0.0f)
        out = 0.0f;
    return out;
}

// Throttle and brake from the speed over the target (m/s): the target speed of the nearest line
// point, lower on the inside of a turn when off the line; less throttle the more the car
// steers; no throttle and full brake while an offset is held or when closing on a car ahead
// within the aggression's reach.
void AiController::Pedals(const DriveFrame& d, std::size_t nearIndex, float steer)
{
    ClientSimulator* simulator = car->GetSimulator();
    const SenseHit& frontHit = *d.frontHit;
    const ReferencePoint& n = mainLine[nearIndex];
    float vT = n.targetSpeed;
    if (std::fabs(lateralOffset) > kAiOffLineOffset && Sign(lateralOffset) == Sign(mainLine[d.steerIndex].turnAngle))
        vT = kAiInsideSpeedShare * std::sqrt(std::max(0.0f, (n.radius - std::fabs(lateralOffset)) * n.lateralG * kRoundedGravity));
    vT *= skillFactor;
    const float excess = d.speed - vT;
    const float ratio = vT != 0.0f ? std::fabs(d.speed / vT) : 1e9f;
    const float k2 = std::clamp(d.speed / kAiSteerFactorSpeed, kAiSteerFactorMin, kAiSteerFactorMax);
    const float brake = Table2(kAiBrakeByExcess[0], kAiBrakeByExcess[1], kAiBrakeByExcess[2], kAiBrakeByExcess[3], excess);
    float throttle =
        Table2(kAiThrottleByExcess[0], kAiThrottleByExcess[1], kAiThrottleByExcess[2], kAiThrottleByExcess[3], excess);
    const float steerFactor = ratio < kAiFullThrottleRatio ? 1.0f
                                                           : Table2(kAiThrottleBySteer[0], kAiThrottleBySteer[1], kAiThrottleBySteer[2],
                                                                    kAiThrottleBySteer[3], std::fabs(steer) * k2);
    throttle *= steerFactor;
    float scale = 1.0f;
    float brakeFloor = 0.0f;
    if (offsetFlag) {
        scale = 0.0f;
        brakeFloor = 1.0f;
    }
    if (frontHit.byCar && Vector3::Dot(d.v - frontHit.velocity, d.f) > 0.0f &&
        d.front < (aggressive + 1.0f) *
                      Table2(kAiClosingGapBySpeed[0], kAiClosingGapBySpeed[1], kAiClosingGapBySpeed[2], kAiClosingGapBySpeed[3], d.speed)) {
        scale = 0.0f;
        brakeFloor = 1.0f;
    }
    if (simulator->GetGear() == 0)
        simulator->SetGear(1);
    simulator->SetThrottle(scale * throttle);
    simulator->SetBrake(std::max(brake, brakeFloor));
}

// Backing away from an obstacle ahead, until there is room or something close behind. The room
// is measured from the nose: the front rays start behind the body's middle, so a reading under
// 1 m from there could never come from anything in front of the car. True while backing away
// (the steering is then straight); a car rolling backwards otherwise brakes.
bool AiController::BackAway(const DriveFrame& d)
{
    ClientSimulator* simulator = car->GetSimulator();
    const SenseHit& frontHit = *d.frontHit;
    const float rear = nearSense.summary[kSenseBehind].distance;
    const float room = FrontFromNose(d.front);
    if (room < kAiBackAwayRoom && (!frontHit.byCar || Vector3::Dot(frontHit.velocity, d.f) < kAiBackAwayCarSpeed) &&
        !frontHit.sideWall && d.speed < kAiBackAwayMaxSpeed)
        reversing = 1;
    else if (reversing && room > kAiBackAwayEnough)
        reversing = 0;
    if (rear < kAiBackAwayRearRoom)
        reversing = 0;
    if (reversing) {
        simulator->SetGear(0);
        simulator->SetThrottle(1.0f);
        simulator->SetBrake(0.0f);
        return true;
    }
    if (d.fs < -kAiTurnRollSpeed)
        simulator->SetBrake(1.0f);
    return false;
}
