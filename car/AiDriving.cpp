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
    if (k < 0 || k >= altLineCount)
        return;
    const ReferenceLine& line = altLines[std::size_t(k)];
    const Vector3 probe = Probe();
    const std::size_t nearest = FindNearestLinePoint(line, probe);
    if (line.empty() || Vector3::DistanceSquared(line[nearest].Position(), probe) > kSwitchReachSq)
        return;
    mainLine = line;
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
        simulator->aids.aiDriving = 0;
    } else {
        const float dt = float(stepMs) / 1000.0f;
        aiClock = std::min(aiClock + dt, kMaxAiClock);
        simulator->aids.aiDriving = 1;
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
            if (speed * 3.6f >= 100.0f)
                simulator->SetThrottle(0.0f);
            if (speed * 3.6f >= 110.0f)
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
        if (!(behaviour & kAiBehaviourPit) && altLineCount > 1 && offsetHold == 0.0f &&
            GlobalRandom().RandomInt(0, 10000) < 3)
            SwitchLine(GlobalRandom().RandomIntBelow(0, altLineCount));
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
    state.accel = speedFilter.GetRate();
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

    // 1. Set up.
    offsetHold = std::max(offsetHold - dt, 0.0f);
    const float lookAhead = std::clamp(speed * speed / 300.0f, 1.0f, 8.0f);
    const Vector3 u = Unit(simulator->GetLinearVelocity());
    Vector3 A = P + u * lookAhead;
    Vector3 A2 = P + mainLine[currentIndex].direction * lookAhead;
    ProbeSides(timeMs);
    const float rate = std::clamp(offsetWeight * 0.02f, 0.01f, 1.0f);
    const float rightRoom = nearSense.summary[kSenseRight].distance;
    const float leftRoom = nearSense.summary[kSenseLeft].distance;

    // 2. Offset toward the target.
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
    // 3. Back to the line.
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
    // 4. Road edges.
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
    // 5. Cars alongside.
    if (traffic.timeToAhead < 3.0f) {
        if (traffic.leftGap < 3.0f && traffic.alongsideLeft)
            RequestOffset(0.1f, 1.0f, 10.0f);
        if (traffic.rightGap < 3.0f && traffic.alongsideRight)
            RequestOffset(-0.1f, 1.0f, 10.0f);
    }
    // 6. Shift by the offset.
    const Vector3 s = entity->GetOrientation().RotateVector(Vector3{1.0f, 0.0f, 0.0f});
    A = A - s * commandedOffset;
    A2 = A2 - s * commandedOffset;
    const Vector3 shifted = P - s * commandedOffset;
    const float front = nearSense.summary[kSenseFront].distance;
    const float headingWeight = front <= 10.0f ? (speed > 0.0f ? std::clamp(5.0f / speed, 0.0f, 2.0f) : 2.0f) : 0.0f;

    // 7. Target search.
    const Vector3 f = entity->GetOrientation().RotateVector(Vector3{0.0f, 1.0f, 0.0f});
    const std::size_t end = std::min(searchEnd, count - 1);
    std::size_t nearIndex = currentIndex;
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
        const Vector3& axis = speed < 10.0f ? f : u;
        float t = 0.0f;
        if (Vector3::Dot(D, axis) > 0.0f && Vector3::Dot(seg, axis) > 0.0f && v.LengthSquared() > 0.0001f && speed > 0.0f)
            t = Vector3::Dot(D, axis) / speed;
        const float a = AngleToward(entity->GetOrientation(), A2, pi);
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
    currentIndex = target;
    SteerAndPedals(timeMs, dt, nearIndex, A, A2, shifted);
}

void AiController::SteerAndPedals(std::uint32_t timeMs, float dt, std::size_t nearIndex, const Vector3& A,
                                  const Vector3& A2, const Vector3& shifted)
{
    Vector3 pos, v;
    Quaternion bodyQ;
    const Entity* entity = car->GetEntity();
    ClientSimulator* simulator = car->GetSimulator();
    BodyFrame(pos, bodyQ, v);
    const Vector3 P = entity->GetPosition();
    const Quaternion& Q = entity->GetOrientation();
    const Vector3 f = Q.RotateVector(Vector3{0.0f, 1.0f, 0.0f});
    const float speed = v.Length();
    const float fs = Vector3::Dot(f, v);
    const std::size_t count = mainLine.size();
    const std::size_t target = currentIndex;
    const SenseHit& frontHit = nearSense.summary[kSenseFront];
    const float front = frontHit.distance;

    // 8. Straights: steer for the end of the straight stretch.
    std::size_t steerIndex = target;
    if (mainLine[target].radius > 2000.0f) {
        const ReferencePoint& t = mainLine[target];
        std::size_t j = target + 2;
        for (; j < count - 1; ++j) {
            const ReferencePoint& pj = mainLine[j];
            const Vector3 d = pj.Position() - t.Position();
            const float off = (d - t.direction * Vector3::Dot(d, t.direction)).LengthSquared();
            if (pj.radius < 2000.0f || pj.targetSpeed < t.targetSpeed || off > 0.25f)
                break;
        }
        if (j < count - 1)
            steerIndex = j - 2;
    }
    steerIndex = std::min(steerIndex, count - 2);
    const ReferencePoint& steerPoint = mainLine[steerIndex];
    // Diagnostics only while the world draws them, so a race step never grows a list nobody drains.
    const bool drawing = world && world->IsDebugDrawing();
    if (drawing && steerIndex != target)
        world->AddDebugLine(mainLine[target].Position(), steerPoint.Position(), kDebugStraightColor, kDebugStepMs);

    // 9. A wall between the car and the steer point puts it back on the course.
    if (timeMs % kSenseIntervalMs == 0) {
        const Vector3 from = P + Vector3{0.0f, 0.0f, 0.5f};
        const Vector3 to = steerPoint.Position() + Vector3{0.0f, 0.0f, 0.5f};
        RaycastHit hit{};
        const float reach = std::min((to - from).Length(), 5.0f);
        if (reach > 0.0f && CastStatic(from, Unit(to - from), reach, &hit) && hit.kind != kGroundKind) {
            ResetToTrackpoint(world);
            return;
        }
    }

    // 10. Steering toward the steer point.
    float steer = AngleToward(Q, shifted, steerPoint.Position());
    const Vector3 dir = Unit(mainLine[steerIndex + 1].Position() - steerPoint.Position());
    {
        const ReferencePoint& n = mainLine[nearIndex];
        const Vector3 d = n.Position() - P;
        const float offset = (d - n.direction * Vector3::Dot(d, n.direction)).Length();
        lateralOffset = Vector3::Cross(d, n.direction).z > 0.0f ? -offset : offset;
    }
    const float rightRoom = nearSense.summary[kSenseRight].distance;
    const float leftRoom = nearSense.summary[kSenseLeft].distance;
    if (drawing) {
        const Vector3 s = Q.RotateVector(Vector3{1.0f, 0.0f, 0.0f});
        const Vector3 eye = P + Vector3{0.0f, 0.0f, 0.6f};
        if (front < kDebugReadingReach)
            world->AddDebugLine(eye, eye + f * front, kDebugFrontColor, kDebugStepMs);
        if (rightRoom < kDebugReadingReach)
            world->AddDebugLine(eye, eye + s * rightRoom, kDebugSideColor, kDebugStepMs);
        if (leftRoom < kDebugReadingReach)
            world->AddDebugLine(eye, eye - s * leftRoom, kDebugSideColor, kDebugStepMs);
        // The three offsets as bars across the car, one above the other.
        const struct {
            float offset;
            float height;
            Color color;
        } bars[] = {{targetOffset, 1.6f, kDebugTargetColor},
                    {commandedOffset, 1.8f, kDebugCommandColor},
                    {lateralOffset, 2.0f, kDebugMeasuredColor}};
        for (const auto& bar : bars) {
            const Vector3 at = P + Vector3{0.0f, 0.0f, bar.height};
            world->AddDebugLine(at, at + s * bar.offset, bar.color, kDebugStepMs);
        }
    }

    // 11. Wrong way: turn around.
    const Vector3 lineAhead = mainLine[steerIndex + 1].Position() - steerPoint.Position();
    if (Vector3::Dot(steerPoint.Position() - P, f) < 1.0f || Vector3::Dot(lineAhead, f) < 0.0f) {
        float turn = Vector3::Dot(Q.RotateVector(Vector3{-1.0f, 0.0f, 0.0f}), lineAhead) > 0.0f ? 0.7f : -0.7f;
        if (front > 5.0f)
            forwardFree = 1;
        else if (front < 3.0f)
            forwardFree = 0;
        if (leftTurnBlocked && (turn < 0.0f || leftRoom > 4.0f))
            leftTurnBlocked = 0;
        if (rightTurnBlocked && (turn > 0.0f || rightRoom > 4.0f))
            rightTurnBlocked = 0;
        if (leftRoom < 1.0f && turn > 0.0f)
            leftTurnBlocked = 1;
        if (rightRoom < 1.0f && turn < 0.0f)
            rightTurnBlocked = 1;
        if (leftTurnBlocked || rightTurnBlocked)
            turn = -turn;
        if (forwardFree) {
            simulator->SetGear(1);
            const bool rollingBack = fs < -1.0f;
            simulator->SetThrottle(rollingBack ? 0.0f : 1.0f);
            simulator->SetBrake(rollingBack ? 1.0f : 0.0f);
            simulator->SetSteering(rollingBack ? -turn : turn);
        } else {
            simulator->SetGear(0);
            const bool rollingOn = fs >= 1.0f;
            simulator->SetThrottle(rollingOn ? 0.0f : 1.0f);
            simulator->SetBrake(rollingOn ? 1.0f : 0.0f);
            simulator->SetSteering(rollingOn ? turn : -turn);
        }
        return;
    }

    // 12. Corner aim.
    Vector3 aim = steerPoint.Position();
    const std::size_t span = steerPoint.radius > 500.0f ? 3 : (steerPoint.radius > 100.0f ? 2 : 1);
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
        steer = AngleToward(Q, A, aim);
    }
    if (drawing)
        world->AddDebugLine(aim, aim + Vector3{0.0f, 0.0f, 3.0f}, kDebugAimColor, kDebugStepMs);
    // 13. Turn consistency.
    const int lookTurns = std::clamp(int(speed / 20.0f), 0, 5);
    for (int j = 1; j <= lookTurns && steerIndex + std::size_t(j) < count; ++j) {
        const ReferencePoint& q = mainLine[steerIndex + std::size_t(j)];
        const float toward = AngleToward(Q, A, q.Position());
        if (Sign(steer) == Sign(q.turnAngle) && Sign(toward) != Sign(steer))
            steer = toward;
    }
    // 14. Stuck behind a slow car: pull out.
    bool pullOut = false;
    if (frontHit.byCar) {
        if (Vector3::Dot(f, steerPoint.direction) > 0.6f && Vector3::Dot(frontHit.velocity, steerPoint.direction) < 3.0f && fs < 10.0f)
            blockedTimer += dt;
        else
            blockedTimer -= dt;
        blockedTimer = std::clamp(blockedTimer, 0.0f, 2.0f);
        if (blockedTimer >= 2.0f) {
            ProbeFans(timeMs);
            int freeCount[2] = {0, 0};
            float farthest[2] = {0.0f, 0.0f};
            for (int side = 0; side < 2; ++side) {
                for (const SenseHit& r : fanSense.groups[side == 0 ? kFanRight : kFanLeft]) {
                    if (!r.hit)
                        continue;
                    if (r.distance > 30.0f)
                        ++freeCount[side];
                    farthest[side] = std::max(farthest[side], r.distance);
                }
            }
            float shift = freeCount[0] != freeCount[1] ? (freeCount[0] > freeCount[1] ? 3.0f : -3.0f)
                                                       : (farthest[0] >= farthest[1] ? 3.0f : -3.0f);
            if (std::max(rightRoom, leftRoom) < 1.0f) {
                RequestOffset(0.0f, 1.0f, 1.0f);
            } else {
                if (shift < 0.0f && leftRoom < 1.0f)
                    shift = 3.0f;
                else if (shift > 0.0f && rightRoom < 1.0f)
                    shift = -3.0f;
                RequestOffset(shift, 1.0f, 1.0f);
            }
            pullOut = true;
            if (drawing) {
                const Vector3 from = P + Vector3{0.0f, 0.0f, 1.0f};
                world->AddDebugLine(from, from + Q.RotateVector(Vector3{targetOffset - lateralOffset, 0.0f, 0.0f}),
                                    kDebugPullOutColor, kDebugPullOutMs);
            }
        }
    }
    // 15. Target speed.
    const ReferencePoint& n = mainLine[nearIndex];
    float vT = n.targetSpeed;
    if (std::fabs(lateralOffset) > 0.5f && Sign(lateralOffset) == Sign(steerPoint.turnAngle))
        vT = 0.99f * std::sqrt(std::max(0.0f, (n.radius - std::fabs(lateralOffset)) * n.lateralG * kRoundedGravity));
    const float excess = speed - vT;
    const float ratio = vT != 0.0f ? std::fabs(speed / vT) : 1e9f;
    // 16. Steering corrections.
    if (speed > 20.0f)
        steer += 0.8f * (simulator->GetWheelSlipAngle(3) + simulator->GetWheelSlipAngle(2)) * 0.5f;
    if ((lineFlags & kLineFlagEdge) || (commandedOffset != 0.0f && Sign(commandedOffset - lateralOffset) == Sign(commandedOffset)) ||
        steerPoint.turnAngle * lateralOffset < 0.0f) {
        const float reach = std::clamp(speed / 30.0f * 15.0f, 3.0f, 30.0f);
        const float dist = (aim - P).Length();
        if (dist > reach) {
            const float e = commandedOffset - lateralOffset;
            steer -= std::atan(e / reach) - std::atan(e / dist);
        }
    }
    // 17. Steering output.
    float out = pullOut ? (targetOffset > lateralOffset ? -1.0f : 1.0f) : steer;
    float minSteer = 0.0f, maxSteer = 0.0f;
    simulator->GetSteeringRange(minSteer, maxSteer);
    out = std::clamp(out, minSteer, maxSteer);
    if (fs < -2.0f)
        out = -out;
    else if (fs < 0.0f)
        out = 0.0f;
    // 18. Pedals.
    const float k2 = std::clamp(speed / 30.0f, 0.5f, 1.5f);
    const float brake = Table2(0.0f, 0.0f, 1.0f, 1.0f, excess);
    float throttle = Table2(-2.0f, 1.0f, -0.5f, 0.0f, excess);
    const float steerFactor = ratio < 0.5f ? 1.0f : Table2(0.1f, 1.0f, 0.3f, 0.0f, std::fabs(steer) * k2);
    throttle *= steerFactor;
    float scale = 1.0f;
    float brakeFloor = 0.0f;
    if (offsetFlag) {
        scale = 0.0f;
        brakeFloor = 1.0f;
    }
    if (frontHit.byCar && Vector3::Dot(v - frontHit.velocity, f) > 0.0f &&
        front < (aggressive + 1.0f) * Table2(0.0f, 0.5f, 20.0f, 3.0f, speed)) {
        scale = 0.0f;
        brakeFloor = 1.0f;
    }
    if (simulator->GetGear() == 0)
        simulator->SetGear(1);
    simulator->SetThrottle(scale * throttle);
    simulator->SetBrake(std::max(brake, brakeFloor));
    // 19. Backing away from an obstacle ahead. The room is measured from the nose: the front
    // rays start behind the body's middle, so a reading under 1 m from there could never come
    // from anything in front of the car.
    const float rear = nearSense.summary[kSenseBehind].distance;
    const float room = FrontFromNose(front);
    if (room < 1.0f && (!frontHit.byCar || Vector3::Dot(frontHit.velocity, f) < 2.0f) && !frontHit.sideWall && speed < 5.0f)
        reversing = 1;
    else if (reversing && room > 5.0f)
        reversing = 0;
    if (rear < 1.0f)
        reversing = 0;
    if (reversing) {
        simulator->SetGear(0);
        simulator->SetThrottle(1.0f);
        simulator->SetBrake(0.0f);
        out = 0.0f;
    } else if (fs < -1.0f) {
        simulator->SetBrake(1.0f);
    }
    // 20.
    simulator->SetSteering2(out);
}
