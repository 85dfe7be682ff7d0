/*
 * Runs the fixed-step race loop over a set of controllers and supplies the base behaviour they
 * share: setters with change hooks, held motion peaks and the reset onto the track. RunRaceFrame
 * asks every controller for permission first, then advances the clock and repeats update, physics
 * and car step until the environment owes no more steps. The base CanStep refuses, so one
 * controller that doesn't override it holds up the whole frame. A reset leaves a flag behind that
 * ConsumeFlag hands out once.
 */
#include "car/CarController.h"

#include "car/Car.h"
#include "car/ClientSimulator.h"
#include "car/TrackRoute.h"
#include "core/Log.h"
#include "render/FrameProfiler.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cmath>

void CarController::PreStep(int /*frameMs*/) {}
void CarController::Update(std::uint32_t /*timeMs*/, int /*stepMs*/, SceneEnv* /*world*/) {}
int CarController::Step(std::uint32_t /*timeMs*/, int /*stepMs*/, SceneEnv* /*world*/) { return 0; }
bool CarController::OnNetworkState(const CarSnapshot& /*state*/, std::int32_t /*nowMs*/) { return false; }
void CarController::OnNetworkInput(const CarControls* /*inputs*/, int /*count*/, std::int32_t /*nowMs*/) {}
void CarController::SetNetworkClockOffset(std::int32_t /*offsetMs*/) {}
bool CarController::CanStep(std::uint32_t /*clockMs*/) { return false; }

// The new car is stored before the hook runs, so an override of OnCarChanged already sees it
// through the member. The hook also runs for null or for the same car again.
void CarController::SetCar(Car* value)
{
    car = value;
    OnCarChanged();
}

void CarController::SetControlMode(int mode)
{
    controlMode = mode;
    OnControlModeChanged();
}

// The direction is read here, so SetReverse has to come first for the start index to match the
// route. Null routes leave the old reset point in place.
void CarController::SetTrack(const TrackRoutes* routes)
{
    trackRoutes = routes;
    if (routes)
        resetTrackpoint = reverse ? routes->reverse.startIndex : routes->forward.startIndex;
}

// Reading clears the flag: several resets between two calls count as one, and a second caller gets
// false.
bool CarController::ConsumeFlag()
{
    const bool happened = resetHappened;
    resetHappened = false;
    return happened;
}

// A rise in any one peak restarts the hold shared by all three. Without a body the peaks can't
// rise, but the hold still counts down.
int CarController::TrackMotionPeaks(int stepMs)
{
    const Entity* entity = car ? car->GetEntity() : nullptr;
    const PhysicsActor* actor = entity ? entity->GetActor() : nullptr;
    if (actor) {
        const Vector3 v = actor->GetLinearVelocity();
        const Vector3 w = actor->GetAngularVelocity();
        const float candidates[3] = {std::fabs(v.z), std::fabs(w.z), std::fabs(w.x) + std::fabs(w.y)};
        float* peaks[3] = {&peakVerticalSpeed, &peakYawRate, &peakRollPitchRate};
        for (int i = 0; i < 3; ++i) {
            if (*peaks[i] < candidates[i]) {
                *peaks[i] = candidates[i];
                peakHoldMs = kPeakHoldMs;
            }
        }
    }
    // The call that takes the hold below 0 still leaves the peaks standing; the next one clears
    // them unless a peak rises first. With 10 ms steps a hold of 0 returns -10, then the following
    // call clears and returns -10 again.
    if (peakHoldMs < 0) {
        const int ranOut = peakHoldMs;
        peakVerticalSpeed = peakYawRate = peakRollPitchRate = 0.0f;
        peakHoldMs = kPeakHoldMs;
        return ranOut;
    }
    peakHoldMs -= stepMs;
    return peakHoldMs;
}

void CarController::ResetAtTrackpoint(int index, SceneEnv* world)
{
    if (!trackRoutes || !car || !car->GetSimulator())
        return;
    const TrackRoute& route = reverse ? trackRoutes->reverse : trackRoutes->forward;
    const TrackRoutePoint* point = route.Get(index);
    if (!point) {
        LogError("CarController: reset at a track point outside the route refused; index=%d points=%d", index,
                 int(route.points.size()));
        return;
    }
    Vector3 position = point->position + Vector3{0.0f, 0.0f, kResetLift};
    Vector3 direction = point->direction;
    // Only a point with exactly one successor gives a segment to place the car along; with none or
    // several, the car goes on the point itself, without the lift.
    if (point->nexts.size() == 1) {
        if (const TrackRoutePoint* next = route.Get(point->nexts[0])) {
            const Vector3 segment = next->position - point->position;
            const float length = segment.Length();
            if (length > 0.0f) {
                const Vector3 along = segment * (1.0f / length);
                const Vector3 body = car->GetEntity()->GetActor()->GetPosition();
                // The body's offset from the point, reduced to its part along the segment. On a 20
                // m segment with the body 5 m along, the share is 0.25 and the car lands 5 m past
                // the point, its direction a quarter of the way to the next point's.
                const Vector3 projection = along * Vector3::Dot(body - point->position, along);
                if (Vector3::Dot(projection, segment) < 0.0f) {
                    // The car lies before the point: it goes back onto the point.
                } else if (projection.LengthSquared() > segment.LengthSquared()) {
                    LogError("trying reset at impossible position. maybe wrong trackpoint");
                } else {
                    position = position + projection;
                    const float share = projection.Length() / length;
                    const Vector3 blended = point->direction + (next->direction - point->direction) * share;
                    // Opposite directions can cancel out in the blend; the point's own direction
                    // then stands.
                    if (blended.IsNonZero())
                        direction = blended.Normalized();
                }
            }
        }
    } else {
        position = point->position;
    }
    const Quaternion orientation = Quaternion::FromTwoVectors(Vector3{0.0f, 1.0f, 0.0f}, direction);

    ClientSimulator* simulator = car->GetSimulator();
    // The aid settings are saved before the car is placed and put back afterwards, on the
    // simulator fetched anew from the car.
    const DrivingAidSettings kept = simulator->GetDrivingAids();
    car->BreakSkidMarks();
    car->PlaceAt(world, kPlaceFitWheels, position, orientation, Vector3{}, Vector3{});
    car->SetGhostMode(true, kResetGhostMs);

    resetHappened = true;
    simulator = car->GetSimulator();
    simulator->RaiseEvents(kEventReset);
    simulator->SetAutoTransmission(kept.autoTransmission);
    simulator->SetTractionControlMode(kept.tractionControlMode);
    simulator->SetStabilityControl(kept.stabilityControl);
    // Speeds from before the jump must not run on into the smoothed forward speed.
    speedFilter.Reset();
}

int RunRaceFrame(SceneEnv& env, CarController* const* controllers, int count, int frameMs, RaceStepHooks* hooks)
{
    const int frame = std::clamp(frameMs, 0, kMaxFrameMs);
    const std::uint32_t clock = std::uint32_t(env.GetClock() + frame);
    // All controllers are asked before anything changes, so a refusal leaves the clock and every
    // controller's PreStep untouched.
    for (int i = 0; i < count; ++i) {
        if (!controllers[i]->CanStep(clock))
            return 0;
    }
    for (int i = 0; i < count; ++i)
        controllers[i]->PreStep(frame);
    env.AdvanceTime(frame);
    int steps = 0;
    // The frame profiler's rows of the race's steps: the drivers (the AI's decisions, the
    // player's input), the physics world, the cars' own models.
    ProfileTally drivers("Cars: drivers and AI");
    ProfileTally physics("Physics world step");
    ProfileTally cars("Cars: car models");
    while (env.NeedsStep()) {
        // Read once before the physics step, so Update, Step and the hooks of one pass all get the
        // same time.
        const std::uint32_t t = std::uint32_t(env.GetSimulatedTime());
        const int step = env.GetPhysicsStep();
        drivers.Start();
        // Every controller updates before the single physics step, and none runs its own Step
        // until that is done, so all cars move through the same step together.
        for (int i = 0; i < count; ++i) {
            controllers[i]->Update(t, step, &env);
            if (hooks)
                hooks->AfterUpdate(*controllers[i], t);
        }
        drivers.Stop();
        physics.Start();
        env.StepPhysics();
        if (hooks)
            hooks->AfterPhysics(t);
        physics.Stop();
        cars.Start();
        for (int i = 0; i < count; ++i) {
            controllers[i]->Step(t, step, &env);
            // What the car makes of the step: its drift score, the blow-off and backfire flags.
            if (Car* car = controllers[i]->GetCar())
                car->OnSimulationStep(step);
            if (hooks)
                hooks->AfterStep(*controllers[i], t);
        }
        cars.Stop();
        ++steps;
    }
    return steps;
}
