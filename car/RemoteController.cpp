/*
 * Shows a car driven on another machine from the states and inputs the network brings. Accepted
 * states go into a ring ordered by local race time; each Step shows the car some time behind the
 * race clock, so that a state on either side is usually at hand to interpolate between. The pose
 * found there goes to the physics body, with sudden differences blended away, and the rest of the
 * state to the simulator for wheels, sound and visuals. When states stop coming, a computer driver
 * takes over until the next accepted one. Step also sets how far TakePathSample may read.
 */
#include "car/RemoteController.h"

#include "car/AiController.h"
#include "car/Car.h"
#include "car/CarPhysicsParams.h"
#include "car/CarVisualState.h"
#include "car/ClientSimulator.h"
#include "core/Log.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr float kRemoteMsToSeconds = 0.001f;

bool IsFiniteRemote(float x) { return std::isfinite(x); }
bool IsFiniteRemote(const Vector3& v) { return IsFiniteRemote(v.x) && IsFiniteRemote(v.y) && IsFiniteRemote(v.z); }

// Every float a snapshot carries is finite.
bool FiniteState(const CarSnapshot& s)
{
    // A NaN would pass the range tests in Check, since each comparison with it is false, and would
    // then spread into the body's pose.
    bool finite = IsFiniteRemote(s.position) && IsFiniteRemote(s.orientation.w) && IsFiniteRemote(s.orientation.x) && IsFiniteRemote(s.orientation.y) &&
                  IsFiniteRemote(s.orientation.z) && IsFiniteRemote(s.linearVelocity) && IsFiniteRemote(s.angularVelocity) &&
                  IsFiniteRemote(s.engineSpeed) && IsFiniteRemote(s.steering) && IsFiniteRemote(s.throttle) && IsFiniteRemote(s.brake) &&
                  IsFiniteRemote(s.effectValue) && IsFiniteRemote(s.fuel) && IsFiniteRemote(s.durability);
    for (int i = 0; i < 4 && finite; ++i)
        finite = IsFiniteRemote(s.wheels[i].compression) && IsFiniteRemote(s.wheels[i].wheelSpeed) && IsFiniteRemote(s.wearProgress[i]) &&
                 IsFiniteRemote(s.brakeHeat[i]);
    return finite;
}

const char* RefusalName(RemoteRefusal reason)
{
    switch (reason) {
    case RemoteRefusal::NotFinite:
        return "not finite";
    case RemoteRefusal::OutOfRange:
        return "out of range";
    case RemoteRefusal::BadRotation:
        return "not a rotation";
    case RemoteRefusal::FarStamp:
        return "stamp far from the race clock";
    case RemoteRefusal::None:
        break;
    }
    return "none";
}

float LerpRemote(float a, float b, float t) { return a + (b - a) * t; }

// The same rotation on the side of the shorter arc from reference.
Quaternion NearSide(const Quaternion& q, const Quaternion& reference)
{
    return Quaternion::Dot(q, reference) < 0.0f ? -q : q;
}

// The angle of the rotation a unit quaternion makes (0 .. pi).
float TurnAngle(const Quaternion& q)
{
    // Rounding can push |w| a little above 1, where acos gives NaN. A w of 0.9962 is a turn of
    // about 0.174 rad, or 10 degrees.
    return 2.0f * std::acos(std::min(std::fabs(q.w), 1.0f));
}

// A share of 1 gives the whole turn, 0 gives none.
Quaternion ScaledTurn(const Quaternion& turn, float share)
{
    return Quaternion::Slerp(Quaternion::Identity(), turn, share);
}

}  // namespace

RemoteController::RemoteController(int seatIndex) : seat(seatIndex) {}

// Covers a race left before the finished mode came; CloseTotals does nothing if the line has been
// logged already.
RemoteController::~RemoteController()
{
    CloseTotals();
}

// Logs the race totals once. From then on the totals are frozen, while the window tallies run on.
// With no steps counted nothing is logged and the totals stay open.
void RemoteController::CloseTotals()
{
    if (totalsClosed || totals.steps <= 0)
        return;
    totalsClosed = true;
    // In 64 bits, as n * 100 passes the 32-bit range from about 21 million on. Rounds down: 2 of 3
    // steps give 66.
    const auto percent = [this](std::int32_t n) { return int(std::int64_t(n) * 100 / totals.steps); };
    // The delay sum grows only on these steps, so the mean delay is taken over them; without one,
    // the current delay is logged instead.
    const std::int32_t placedSteps = totals.interpolated + totals.extrapolated;
    LogInfo("RemoteCar[%d]: race totals; steps=%d packet=%d%% interpolated=%d%% extrapolated=%d%% lost=%d%% "
            "computer=%d%% states=%d inputs=%d late=%d refused=%d delayMs=%d maxDelayMs=%d",
            seat, totals.steps, percent(placedSteps), percent(totals.interpolated), percent(totals.extrapolated),
            percent(totals.lost), percent(totals.computer), totals.states, totals.inputs, totals.late, totals.refused,
            placedSteps > 0 ? int(delaySum / placedSteps) : int(renderDelayMs), int(delayMax));
}

void RemoteController::SetStandIn(std::unique_ptr<AiController> driver)
{
    standIn = std::move(driver);
    standInDriving = false;
    if (standIn) {
        standIn->SetCar(car);
        standIn->SetControlMode(controlMode);
    }
}

// What was remembered of the old body does not fit the new one: without placed the next step
// snaps, the waiting pose is read again, and the speed filter starts afresh. The states in the
// ring are kept.
void RemoteController::OnCarChanged()
{
    placed = false;
    correcting = false;
    waitPoseTaken = false;
    speedFilter.Reset();
    if (standIn)
        standIn->SetCar(car);
}

void RemoteController::OnControlModeChanged()
{
    if (standIn)
        standIn->SetControlMode(controlMode);
    // The race is over for this car, so the steps after it do not count towards its totals.
    if (controlMode == kControlFinished)
        CloseTotals();
}

// Concerns only the computer driver; a reset by the remote driver arrives with the states, as
// their resetFlag.
void RemoteController::ResetAtTrackpoint(int index, SceneEnv* world)
{
    if (standInDriving && standIn)
        standIn->ResetAtTrackpoint(index, world);
}

// --- What the network brings ------------------------------------------------------------------

Vector3 RemoteController::FrameVelocity(const CarSnapshot& state) const
{
    // The state carries the centre of mass's velocity; the pose is the body frame's origin's,
    // which moves with it plus the turn about the centre of mass.
    const CarPhysicsParams* params = car ? car->GetParams() : nullptr;
    if (!params)
        return state.linearVelocity;
    // The vector from the centre of mass to the frame's origin, in world axes. With the centre 0.5
    // m ahead and a turn of 1 rad/s about the upward axis, the origin moves 0.5 m/s sideways on
    // top of the linear velocity.
    const Vector3 toFrame = -state.orientation.RotateVector(params->cgPosition);
    return state.linearVelocity + Vector3::Cross(state.angularVelocity, toFrame);
}

RemoteRefusal RemoteController::Check(const CarSnapshot& state) const
{
    // First, because the comparisons below let NaN through.
    if (!FiniteState(state))
        return RemoteRefusal::NotFinite;
    const Vector3& p = state.position;
    if (std::fabs(p.x) > kMaxCoordinate || std::fabs(p.y) > kMaxCoordinate || std::fabs(p.z) > kMaxCoordinate ||
        state.linearVelocity.Length() > kMaxSpeed || state.angularVelocity.Length() > kMaxTurnRate)
        return RemoteRefusal::OutOfRange;
    const float norm = state.orientation.NormSquared();
    // Accepts a quaternion of length 0.5 to 2, which OnNetworkState then scales to 1; one near
    // zero holds no usable rotation.
    if (norm < 0.25f || norm > 4.0f)
        return RemoteRefusal::BadRotation;
    return RemoteRefusal::None;
}

void RemoteController::Refuse(RemoteRefusal reason, const CarSnapshot& state)
{
    lastRefusal = reason;
    ++window.refused;
    totals.refused += totalsClosed ? 0 : 1;
    // Only the first refusal is logged, so a stream of bad states cannot fill the log; the others
    // show in the counts and in lastRefusal.
    if (refusalLogged)
        return;
    refusalLogged = true;
    LogError("RemoteCar[%d]: car state refused, the car keeps its last pose; reason=%s stamp=%u", seat,
             RefusalName(reason), unsigned(state.stamp));
}

bool RemoteController::OnNetworkState(const CarSnapshot& state, std::int32_t nowMs)
{
    // In 64 bits: a hostile stamp may lie anywhere in the 32-bit range.
    const std::int64_t localTime = std::int64_t(state.stamp) + clockOffsetMs;
    RemoteRefusal reason = Check(state);
    if (reason == RemoteRefusal::None && (localTime > std::int64_t(nowMs) + kStampWindowMs ||
                                          localTime < std::int64_t(nowMs) - kStampWindowMs))
        reason = RemoteRefusal::FarStamp;
    if (reason != RemoteRefusal::None) {
        Refuse(reason, state);
        return false;
    }
    const std::int32_t time = std::int32_t(localTime);
    // Times in the ring rise strictly: duplicates and states overtaken on the way are dropped.
    // SampleAt relies on this, as it divides by the time between two neighbours.
    if (stateCount > 0 && time <= At(stateCount - 1).time) {
        ++window.late;
        totals.late += totalsClosed ? 0 : 1;
        return false;
    }
    // A full ring lets go of its oldest state to make room.
    if (stateCount == kStateRing) {
        first = (first + 1) % kStateRing;
        --stateCount;
    }
    Record& record = records[(first + stateCount) % kStateRing];
    record.state = state;
    // Must come before FrameVelocity, which rotates a vector with this orientation.
    record.state.orientation = state.orientation.Normalized();
    record.time = time;
    record.frameVelocity = FrameVelocity(record.state);
    record.jump = state.resetFlag != 0;
    if (stateCount > 0 && !record.jump) {
        // Where the car before would have come with the mean of the two velocities (exact for a
        // steady acceleration): further off than a car drifts, it jumped.
        const Record& before = At(stateCount - 1);
        const float seconds = float(time - before.time) * kRemoteMsToSeconds;
        // At 20 and then 22 m/s with 100 ms between the states, the car is expected 2.1 m further
        // on.
        const Vector3 predicted = before.state.position + (before.frameVelocity + record.frameVelocity) * (0.5f * seconds);
        record.jump = Vector3::Distance(predicted, record.state.position) > kJumpDistance;
    }
    ++stateCount;
    lastArrivalMs = nowMs;
    silenceStarted = true;
    ++window.states;
    totals.states += totalsClosed ? 0 : 1;
    if (standInDriving) {
        // What the driver did before the silence is no path to show: the car goes on from its
        // first new state.
        first = (first + stateCount - 1) % kStateRing;
        stateCount = 1;
        // With the earlier states gone there is nothing to measure a distance from, so only the
        // sender's flag still makes this a jump.
        records[first].jump = state.resetFlag != 0;
        // The gates the computer's car passed stay passed: the path goes on from here.
        pathTime = std::max(pathTime, time);
        TakeBack(nowMs);
    }
    return true;
}

void RemoteController::OnNetworkInput(const CarControls* received, int count, std::int32_t nowMs)
{
    for (int n = 0; received && n < count; ++n) {
        const CarControls& input = received[n];
        const std::int64_t localTime = std::int64_t(input.time) + clockOffsetMs;
        if (!IsFiniteRemote(input.steer) || !IsFiniteRemote(input.accel) || !IsFiniteRemote(input.brake) ||
            localTime > std::int64_t(nowMs) + kStampWindowMs || localTime < std::int64_t(nowMs) - kStampWindowMs)
            continue;
        const std::int32_t time = std::int32_t(localTime);
        // Times rise strictly here too, which lets InputFor stop at the first record that is old
        // enough.
        if (inputCount > 0 && time <= inputTimes[(inputFirst + inputCount - 1) % kInputRing])
            continue;
        if (inputCount == kInputRing) {
            inputFirst = (inputFirst + 1) % kInputRing;
            --inputCount;
        }
        // One index serves both arrays; a record and its local time must be written together.
        const int at = (inputFirst + inputCount) % kInputRing;
        inputs[at] = input;
        inputTimes[at] = time;
        ++inputCount;
        ++window.inputs;
        totals.inputs += totalsClosed ? 0 : 1;
    }
}

// Runs when a state is accepted while the computer drives; the next Step places the car from the
// states again.
void RemoteController::TakeBack(std::int32_t nowMs)
{
    standInDriving = false;
    if (standIn)
        standIn->SetActive(false);
    LogInfo("RemoteCar[%d]: states again, the driver has the car back; raceMs=%d", seat, nowMs);
}

// --- Where the car is shown ---------------------------------------------------------------------

void RemoteController::Extrapolate(const Record& from, std::int32_t ms, Sample& out) const
{
    // Beyond the limit the pose stays at the one reached there, so the car stops instead of
    // driving on blindly.
    const std::int32_t used = std::clamp(ms, 0, kMaxExtrapolationMs);
    const float seconds = float(used) * kRemoteMsToSeconds;
    out.position = from.state.position + from.frameVelocity * seconds;
    // Multiplied from the left because the angular velocity is in world axes, as FrameVelocity
    // uses it.
    out.orientation = (Quaternion::FromRotationVector(from.state.angularVelocity * seconds) * from.state.orientation).Normalized();
    // Points into the ring, so a sample holds only until the next state is stored.
    out.source = &from;
    out.next = nullptr;
    out.share = 0.0f;
    if (ms > kMaxExtrapolationMs) {
        out.velocity = out.frameVelocity = out.angularVelocity = Vector3{};
        out.kind = RemotePlacement::Lost;
    } else {
        out.velocity = from.state.linearVelocity;
        out.frameVelocity = from.frameVelocity;
        out.angularVelocity = from.state.angularVelocity;
        out.kind = RemotePlacement::Extrapolated;
    }
}

RemoteController::Sample RemoteController::SampleAt(std::int32_t time) const
{
    Sample out;
    if (stateCount == 0)
        return out;
    const Record& oldest = At(0);
    if (time < oldest.time) {
        // Nothing as old: the first state kept, standing.
        out.position = oldest.state.position;
        out.orientation = oldest.state.orientation;
        out.source = &oldest;
        return out;
    }
    // Finds the newest state not after time; the test against the oldest one guarantees that there
    // is one.
    int i = stateCount - 1;
    while (i > 0 && At(i).time > time)
        --i;
    const Record& a = At(i);
    if (i == stateCount - 1) {
        Extrapolate(a, time - a.time, out);
        return out;
    }
    const Record& b = At(i + 1);
    if (b.jump) {
        // The car goes on as it went until the jump's time, then snaps.
        Extrapolate(a, time - a.time, out);
        return out;
    }
    // Not zero, since times in the ring rise strictly. With states at 1000 and 1100, time 1025
    // gives u = 0.25.
    const float span = float(b.time - a.time);
    const float u = float(time - a.time) / span;
    const float seconds = span * kRemoteMsToSeconds;
    // Cubic Hermite between the two poses with their velocities.
    const float u2 = u * u;
    const float u3 = u2 * u;
    // Weights of the two positions and two velocities. At u = 0.5 they are 0.5, 0.125, 0.5 and
    // -0.125, so with equal velocities the car is exactly midway. The velocities are multiplied by
    // the span in seconds because u runs from 0 to 1 across it.
    const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    const float h10 = u3 - 2.0f * u2 + u;
    const float h01 = -2.0f * u3 + 3.0f * u2;
    const float h11 = u3 - u2;
    out.position = a.state.position * h00 + a.frameVelocity * (h10 * seconds) + b.state.position * h01 +
                   b.frameVelocity * (h11 * seconds);
    // The curve's own slope, so that the step after this one is predicted along it.
    const float d00 = 6.0f * u2 - 6.0f * u;
    const float d10 = 3.0f * u2 - 4.0f * u + 1.0f;
    const float d01 = -d00;
    const float d11 = 3.0f * u2 - 2.0f * u;
    // The position terms are slopes per unit of u, so they are divided by the span in seconds; for
    // the velocity terms that factor cancels out.
    out.frameVelocity = (a.state.position * d00 + b.state.position * d01) * (1.0f / seconds) + a.frameVelocity * d10 +
                        b.frameVelocity * d11;
    out.orientation = Quaternion::Slerp(a.state.orientation, b.state.orientation, u);
    // The centre of mass's velocity for the body and visuals, apart from frameVelocity, which says
    // how the pose moves.
    out.velocity = a.state.linearVelocity + (b.state.linearVelocity - a.state.linearVelocity) * u;
    out.angularVelocity = a.state.angularVelocity + (b.state.angularVelocity - a.state.angularVelocity) * u;
    out.source = &a;
    out.next = &b;
    out.share = u;
    out.kind = RemotePlacement::Interpolated;
    return out;
}

// Picks the newest input not after the shown time, unless the shown state is newer, whose own
// controls then stand. With a state at 1000 and inputs at 1010 and 1030, time 1020 gives the one
// at 1010; a lone input at 990 gives null. The result points into the ring.
const CarControls* RemoteController::InputFor(const Sample& sample, std::int32_t time) const
{
    if (!sample.source || inputCount == 0)
        return nullptr;
    for (int n = inputCount - 1; n >= 0; --n) {
        const int at = (inputFirst + n) % kInputRing;
        if (inputTimes[at] > time)
            continue;
        // A record meant for the shown state's own step or a later one: the driver's hands since.
        return inputTimes[at] >= sample.source->time ? &inputs[at] : nullptr;
    }
    return nullptr;
}

void RemoteController::Place(const Sample& sample, std::int32_t timeMs, int stepMs, float rate)
{
    Entity* entity = car->GetEntity();
    PhysicsActor* actor = entity ? entity->GetActor() : nullptr;
    if (!actor)
        return;
    // Where the physics left the body, which after a contact differs from where the last step put
    // it.
    const Vector3 bodyPosition = actor->GetPosition();
    const Quaternion bodyOrientation = actor->GetOrientation();
    const float seconds = float(stepMs) * kRemoteMsToSeconds;

    // The path's pose this step.
    Vector3 path = sample.position;
    Quaternion pathTurn = sample.orientation;
    // While the delay changes, the shown time runs slower or faster than the race: the body
    // moves as the path does.
    Vector3 velocity = sample.velocity * rate;
    Vector3 frameVelocity = sample.frameVelocity * rate;
    Vector3 angularVelocity = sample.angularVelocity * rate;
    // No state has come yet: the car is held at the pose it had on the first such step, so that
    // pushes do not carry it off.
    if (sample.kind == RemotePlacement::Waiting && !sample.source) {
        if (!waitPoseTaken) {
            waitPosition = bodyPosition;
            waitOrientation = bodyOrientation;
            waitPoseTaken = true;
        }
        path = waitPosition;
        pathTurn = waitOrientation;
        velocity = frameVelocity = angularVelocity = Vector3{};
    }

    bool snap = !placed;
    // A jump of the driver's car (put back onto the track): there at once, and a ghost for a
    // while as in the driver's own game (the state saying so may be the one that was lost).
    const Record* source = sample.source;
    // The same record stays the source for several steps; snappedTime makes its jump happen once.
    if (source && source->jump && source->time > snappedTime && sample.kind != RemotePlacement::Waiting) {
        snappedTime = source->time;
        snap = true;
        car->SetGhostMode(true, kResetGhostMs);
        if (ClientSimulator* simulator = car->GetSimulator())
            simulator->RaiseEvents(kEventReset);
        resetHappened = true;
    }
    Vector3 position = path;
    Quaternion orientation = pathTurn;
    Vector3 offset = bodyPosition - path;
    // The turn that leads from the path's orientation to the body's, so turn * pathTurn gives back
    // the body. NearSide keeps it on the shorter way round.
    Quaternion turn = (NearSide(bodyOrientation, pathTurn) * pathTurn.Conjugate()).Normalized();
    if (snap || offset.Length() > kMaxBlendDistance) {
        // No glide across the course (a reset, or the computer drove the car elsewhere).
        correcting = false;
    } else {
        // The path moved otherwise than it went (a late state, the end of a hold): the body's
        // offset from it is blended away anew. A contact that pushed the body folds into the
        // correction running, which still ends when it would: the body is never off the path for
        // longer than kBlendMs after a push.
        const Vector3 pathExpected = pathPosition + pathVelocity * seconds;
        // Last step's path pose carried on with its velocities. If the new pose lies elsewhere,
        // the path itself has changed, for instance because a new state replaced a guess.
        const Quaternion pathTurnExpected = Quaternion::FromRotationVector(pathAngularVelocity * seconds) * pathOrientation;
        const bool pathMoved =
            Vector3::Distance(pathExpected, path) > kDriftTolerance ||
            TurnAngle((NearSide(pathTurn, pathTurnExpected) * pathTurnExpected.Conjugate()).Normalized()) > kTurnTolerance;
        // The same test for the body: away from where the last placement would have carried it,
        // something pushed it.
        const Vector3 bodyExpected = placedPosition + placedVelocity * seconds;
        const Quaternion bodyTurnExpected = Quaternion::FromRotationVector(placedAngularVelocity * seconds) * placedOrientation;
        const bool pushed =
            Vector3::Distance(bodyExpected, bodyPosition) > kDriftTolerance ||
            TurnAngle((NearSide(bodyOrientation, bodyTurnExpected) * bodyTurnExpected.Conjugate()).Normalized()) > kTurnTolerance;
        const bool off = offset.Length() > kDriftTolerance || TurnAngle(turn) > kTurnTolerance;
        // Past its end a correction is over and the body goes onto the path; this also keeps the
        // share below from turning negative.
        if (correcting && timeMs >= correctionEnd)
            correcting = false;
        if (off && (pathMoved || (pushed && !correcting))) {
            // This step leaves the body where it is; the following ones shrink the offset.
            correcting = true;
            correctionEnd = timeMs + kBlendMs;
        } else if (correcting) {
            // The offset is measured afresh each step, so the share is the time left over the time
            // left a step ago. With 100 ms to go and steps of 10 ms: 90/100, then 80/90, which
            // takes the offset down evenly to 0 at the end.
            const float share = float(correctionEnd - timeMs) / float(correctionEnd - timeMs + stepMs);
            offset = offset * share;
            turn = ScaledTurn(turn, share);
        }
        if (correcting) {
            position = path + offset;
            orientation = (turn * pathTurn).Normalized();
        }
    }
    // Kept for the next step's test of whether the path moved as expected; the frame's velocity is
    // used because the pose is that of the frame's origin.
    pathPosition = path;
    pathOrientation = pathTurn;
    pathVelocity = frameVelocity;
    pathAngularVelocity = angularVelocity;

    // The pose is set directly, while the velocities let the physics carry the body along the path
    // until the next step.
    actor->SetPose(position, orientation);
    actor->SetLinearVelocity(velocity);
    actor->SetAngularVelocity(angularVelocity);
    predictedVelocity = velocity;
    predictedAngularVelocity = angularVelocity;
    entity->SetVelocity(velocity);
    entity->SetAngularVelocity(angularVelocity);
    placed = true;
    placedPosition = position;
    placedOrientation = orientation;
    // The frame's velocity, not the centre of mass's, since the next step predicts the frame's
    // origin from it.
    placedVelocity = frameVelocity;
    placedAngularVelocity = angularVelocity;
}

// Passes on what the car shows besides its pose. The order matters: the snapshot goes in first,
// the wheels are turned from it, and only then is the visual state read. Without a source the
// simulator keeps what it has.
void RemoteController::ShowState(const Sample& sample, const CarControls* input, int stepMs)
{
    ClientSimulator* simulator = car->GetSimulator();
    if (sample.source) {
        // Values that cannot be blended, such as the skid flags, come whole from the nearer state:
        // at a share of 0.5 or more that is the later one.
        const Record& near = sample.next && sample.share >= 0.5f ? *sample.next : *sample.source;
        CarSnapshot shown = near.state;
        if (sample.next) {
            const CarSnapshot& a = sample.source->state;
            const CarSnapshot& b = sample.next->state;
            const float u = sample.share;
            for (int w = 0; w < 4; ++w) {
                shown.wheels[w].compression = LerpRemote(a.wheels[w].compression, b.wheels[w].compression, u);
                shown.wheels[w].wheelSpeed = LerpRemote(a.wheels[w].wheelSpeed, b.wheels[w].wheelSpeed, u);
                shown.wearProgress[w] = LerpRemote(a.wearProgress[w], b.wearProgress[w], u);
                shown.brakeHeat[w] = LerpRemote(a.brakeHeat[w], b.brakeHeat[w], u);
            }
            shown.engineSpeed = LerpRemote(a.engineSpeed, b.engineSpeed, u);
            shown.steering = LerpRemote(a.steering, b.steering, u);
            shown.throttle = LerpRemote(a.throttle, b.throttle, u);
            shown.brake = LerpRemote(a.brake, b.brake, u);
            shown.effectValue = LerpRemote(a.effectValue, b.effectValue, u);
            shown.fuel = LerpRemote(a.fuel, b.fuel, u);
            shown.durability = LerpRemote(a.durability, b.durability, u);
        }
        // The recorded hands of the driver are closer to the shown time than the blend between two
        // states.
        if (input) {
            shown.steering = input->steer;
            shown.throttle = input->accel;
            shown.brake = input->brake;
        }
        if (sample.kind == RemotePlacement::Lost) {
            // Held: the wheels stand too.
            for (SnapshotWheel& wheel : shown.wheels)
                wheel.wheelSpeed = 0.0f;
        }
        simulator->SetSnapshot(shown);
        bool skidding = false;
        for (std::uint8_t flag : shown.skidding)
            skidding = skidding || flag != 0;
        simulator->SetSkidSoundLevel(skidding ? 7 : 0);
    }
    simulator->IntegrateWheels(float(stepMs) * kRemoteMsToSeconds);
    CarVisualState state;
    state.Reset();
    simulator->GetVisualState(state);
    // The speed along the car's own forward axis (local y), so sliding sideways adds no pull; the
    // filter turns it into a rate of change.
    speedFilter.Update(stepMs, Vector3::Dot(state.velocity, state.orientation.RotateVector(Vector3{0.0f, 1.0f, 0.0f})));
    state.SetPull(speedFilter.GetRate());
    car->PushState(state);
}

// Counts the step in the running window and the race totals. A full window is copied to shown,
// which the getters read, so their figures hold still for a whole period. The step that closes a
// window is counted in the next.
void RemoteController::Count(RemotePlacement kind, bool fromInput, std::int32_t timeMs)
{
    lastPlacement = kind;
    if (!windowStarted) {
        windowStarted = true;
        windowStart = timeMs;
    } else if (timeMs - windowStart >= kTallyPeriodMs) {
        shown = window;
        hasShown = true;
        window = RemoteTally{};
        windowStart = timeMs;
    }
    for (RemoteTally* tally : {&window, &totals}) {
        if (tally == &totals && totalsClosed)
            continue;
        ++tally->steps;
        tally->fromInput += fromInput ? 1 : 0;
        switch (kind) {
        case RemotePlacement::Interpolated:
            ++tally->interpolated;
            break;
        case RemotePlacement::Extrapolated:
            ++tally->extrapolated;
            break;
        case RemotePlacement::Lost:
            ++tally->lost;
            break;
        case RemotePlacement::Computer:
            ++tally->computer;
            break;
        // Adds to the steps but to no kind, so the kinds need not sum up to all steps.
        case RemotePlacement::Waiting:
            break;
        }
    }
}

// --- The race step ------------------------------------------------------------------------------

void RemoteController::Update(std::uint32_t timeMs, int stepMs, SceneEnv* world)
{
    // The car shown from states needs no update of its own; only the computer driver does.
    if (standInDriving && standIn)
        standIn->Update(timeMs, stepMs, world);
}

int RemoteController::Step(std::uint32_t timeMs, int stepMs, SceneEnv* world)
{
    // Place and ShowState use the car, its simulator, entity and actor without testing them, so
    // this test has to stay ahead of them.
    if (!car || !car->GetSimulator() || !car->GetEntity() || !car->GetEntity()->GetActor())
        return 0;
    const std::int32_t now = std::int32_t(timeMs);
    if (!silenceStarted) {
        // The silence counts from the first step: a driver whose states never come is stood in for too.
        silenceStarted = true;
        lastArrivalMs = now;
    }
    // The mode is handed over again before the driver is activated, so it starts with the current
    // one.
    if (!standInDriving && standIn && now - lastArrivalMs > kStandInAfterMs) {
        standInDriving = true;
        LogInfo("RemoteCar[%d]: no car state for %d ms, the computer drives on from where the car is; raceMs=%d", seat,
                int(now - lastArrivalMs), now);
        standIn->SetControlMode(controlMode);
        standIn->SetActive(true);
    }
    if (standInDriving) {
        // While the computer drives, the delay and the path limit stand still.
        standIn->Step(timeMs, stepMs, world);
        Count(RemotePlacement::Computer, false, now);
        return TrackMotionPeaks(stepMs);
    }
    // Before the shown time is taken, as it changes renderDelayMs; the rate returned belongs to
    // that same change.
    const float rate = AdaptDelay(now, stepMs);
    const std::int32_t shownTime = now - renderDelayMs;
    if (stateCount > 0)
        pathLimit = std::min(shownTime, At(stateCount - 1).time);
    const Sample sample = SampleAt(shownTime);
    const CarControls* input = InputFor(sample, shownTime);
    Place(sample, now, stepMs, rate);
    ShowState(sample, input, stepMs);
    Count(sample.kind, input != nullptr, now);
    if (sample.kind == RemotePlacement::Interpolated || sample.kind == RemotePlacement::Extrapolated) {
        delaySum += renderDelayMs;
        delayMax = std::max(delayMax, renderDelayMs);
    }
    return TrackMotionPeaks(stepMs);
}

// Sets how far behind the clock the car is shown, from how old the newest state was at recent
// steps. Ages are counted in bins over two windows used in turn, so the figures reach back between
// one and two window lengths. Returns the pace of the shown time for Place to scale the velocities
// with.
float RemoteController::AdaptDelay(std::int32_t timeMs, int stepMs)
{
    if (!ageWindowStarted || timeMs - ageWindowStart >= kDelayWindowMs) {
        // The older window makes room for a new one.
        ageWindow = ageWindowStarted ? 1 - ageWindow : 0;
        ageWindowStarted = true;
        ageWindowStart = timeMs;
        std::fill(std::begin(ageCounts[ageWindow]), std::end(ageCounts[ageWindow]), std::uint16_t(0));
        ageTotals[ageWindow] = 0;
    }
    if (stateCount > 0) {
        // How old the newest state is: the shown time has to stay that far behind to have a state
        // after it. A silence longer than any delay covers is no measure of it.
        const std::int32_t age = std::max<std::int32_t>(timeMs - At(stateCount - 1).time, 0);
        // Also keeps the bin index from growing with the length of a silence.
        if (age < kMaxRenderDelayMs) {
            ++ageCounts[ageWindow][age / kAgeBinMs];
            ++ageTotals[ageWindow];
        }
    }
    const int total = ageTotals[0] + ageTotals[1];
    // Waits until a quarter of a window's steps has been counted, then works the target out about
    // every 100 ms: with steps of 10 ms, when the last two digits of the time are 0 to 9.
    if (total >= kDelayWindowMs / kPathStepMs / 4 && timeMs % 100 < stepMs) {
        // Nine ages in ten fit under the delay.
        const int wanted = (total * 9 + 9) / 10;
        int counted = 0;
        int bin = 0;
        for (; bin < kAgeBins; ++bin) {
            counted += ageCounts[0][bin] + ageCounts[1][bin];
            if (counted >= wanted)
                break;
        }
        // The upper edge of the bin, since ages within it may come close to that, plus a margin.
        targetDelayMs = std::clamp((bin + 1) * kAgeBinMs + kDelayMarginMs, kRenderDelayMs, kMaxRenderDelayMs);
    }
    // One millisecond a step at most, and shrinking four times slower: the shown time runs at
    // 0.8 to 1.05 of the race clock's pace.
    std::int32_t change = 0;
    ++delayFallSteps;
    if (targetDelayMs > renderDelayMs) {
        change = 1;
        delayFallSteps = 0;
    } else if (targetDelayMs < renderDelayMs && delayFallSteps >= 4) {
        // A fall waits for at least four steps since the last change, so a delay cut too early
        // does not have to grow back at once.
        change = -1;
        delayFallSteps = 0;
    }
    renderDelayMs += change;
    // Logged only once it has moved 10 ms from the last logged value, not at each step of one
    // millisecond.
    if (std::abs(renderDelayMs - loggedDelayMs) >= 10) {
        loggedDelayMs = renderDelayMs;
        LogInfo("RemoteCar[%d]: render delay; ms=%d raceMs=%d", seat, renderDelayMs, timeMs);
    }
    // With steps of 5 ms, a delay growing by 1 gives 4/5 = 0.8 and one shrinking by 1 gives 6/5 =
    // 1.2 for that single step.
    return float(stepMs - change) / float(stepMs);
}

// Hands out the path in even time steps, one point a call, for the caller to repeat until it
// returns false. The times are put back on the driver's own clock. While the computer drives there
// is no path to give.
bool RemoteController::TakePathSample(std::int32_t& driverTimeMs, Vector3& position)
{
    if (standInDriving || stateCount == 0)
        return false;
    // Not before the states kept (the first, or those the ring let go).
    if (!pathStarted || pathTime < At(0).time) {
        pathStarted = true;
        // Never goes back, so no part of the path is given out twice.
        pathTime = std::max(pathTime, At(0).time);
    }
    while (pathTime <= pathLimit) {
        const Sample sample = SampleAt(pathTime);
        const std::int32_t time = pathTime;
        // Moved on before the test below, so a skipped time is not tried again forever.
        pathTime += kPathStepMs;
        // Before a jump after a long silence the path is not known: the jump shows where it went on.
        if (sample.kind == RemotePlacement::Lost || sample.kind == RemotePlacement::Waiting)
            continue;
        position = sample.position;
        driverTimeMs = time - clockOffsetMs;
        return true;
    }
    return false;
}

// --- Statistics ---------------------------------------------------------------------------------

namespace {

// An empty tally gives 0 instead of a division by zero.
float Share(std::int32_t part, std::int32_t whole)
{
    return whole > 0 ? float(part) / float(whole) : 0.0f;
}

}  // namespace

float RemoteController::GetInputRatio() const
{
    // Until a first window is full, the figures come from the one still running.
    const RemoteTally& t = hasShown ? shown : window;
    return Share(t.fromInput, t.steps);
}

float RemoteController::GetPacketRatio() const
{
    const RemoteTally& t = hasShown ? shown : window;
    return Share(t.interpolated + t.extrapolated, t.steps);
}

float RemoteController::GetSimulatedRatio() const
{
    const RemoteTally& t = hasShown ? shown : window;
    // Whatever did not come from states: lost, computer and waiting steps alike. With no steps
    // counted it is 1, as nothing has been shown from a state.
    return t.steps > 0 ? Share(t.steps - t.interpolated - t.extrapolated, t.steps) : 1.0f;
}

float RemoteController::GetInterpolatedRatio() const
{
    const RemoteTally& t = hasShown ? shown : window;
    return Share(t.interpolated, t.steps);
}

float RemoteController::GetExtrapolatedRatio() const
{
    const RemoteTally& t = hasShown ? shown : window;
    return Share(t.extrapolated, t.steps);
}

float RemoteController::GetPacketRate() const
{
    // States per second, from a full window only; a running one would make the rate seem too low.
    return hasShown ? float(shown.states) * 1000.0f / float(kTallyPeriodMs) : 0.0f;
}

float RemoteController::GetInputRate() const
{
    return hasShown ? float(shown.inputs) * 1000.0f / float(kTallyPeriodMs) : 0.0f;
}
