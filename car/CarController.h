#pragma once
// CarController: what drives one car of a race. The race scene owns one per car and never
// touches a car's simulator itself: it runs the race step (RunRaceFrame below) through the
// controllers' operations, in a fixed order that every controller obeys:
//
//   1. CanStep(clock before the frame + frame ms) of every controller, in creation order; one
//      false and nothing else of the simulation runs this frame;
//   2. PreStep(frame ms) of every controller; the environment's clock advances by the frame;
//   3. while the environment owes a physics step, with t its simulated time: Update(t, step) of
//      every controller (the driver's input and the forces onto the body), one physics step,
//      Step(t, step) of every controller (the car's own simulation over step / 1000 s).
//
// This base holds the car, the control mode, the track-point routes with the point a reset puts
// the car back at, the smoothed forward speed, the motion peaks of the statistics table and the
// reset onto the track. It refuses to step: only concrete controllers do.
//
//   controller->SetCar(car);
//   controller->SetControlMode(kControlHeld);
//   controller->SetTrack(&routes);
//   ... each frame: RunRaceFrame(*env, controllers, count, frameMs, &sceneHooks);
//
// Main thread only.

#include "car/SpeedFilter.h"
#include "core/Vector.h"

#include <cstdint>

class Car;
class SceneEnv;
struct CarControls;
struct CarSnapshot;
struct TrackRoutes;

// What a controller lets the driver do (its effect belongs to each controller).
enum ControlMode : std::int32_t {
    kControlIgnored = 0,    // inputs ignored
    kControlHeld = 1,       // held at the start
    kControlRacing = 2,
    kControlPitLane = 3,    // speed-limited
    kControlPitBox = 4,     // held in the pit box
    kControlPitExit = 5,    // leaving the pit, speed-limited
    kControlFinished = 6,
};

constexpr std::int32_t kPeakHoldMs = 10000;      // a peak holds this long after its last rise
constexpr int kResetGhostMs = 3000;              // a car put back on the track is a ghost so long
constexpr float kResetLift = 10.0f;              // m above a track point a reset drops the car
constexpr int kMaxFrameMs = 1000;                // a frame counts at most this much simulated time

class CarController {
public:
    CarController() = default;
    virtual ~CarController() = default;
    CarController(const CarController&) = delete;
    CarController& operator=(const CarController&) = delete;

    // --- The race step --------------------------------------------------------------------------
    virtual void PreStep(int frameMs);
    // Before the physics step of simulated time timeMs.
    virtual void Update(std::uint32_t timeMs, int stepMs, SceneEnv* world);
    // After it; the remaining peak hold time (see TrackMotionPeaks) or 0.
    virtual int Step(std::uint32_t timeMs, int stepMs, SceneEnv* world);
    // --- The network: a car driven from another client's states (car/RemoteController.h) -----
    // A car state received at the local race clock nowMs; true when it was taken. A car driven
    // here takes none.
    virtual bool OnNetworkState(const CarSnapshot& state, std::int32_t nowMs);
    // Input records received at nowMs.
    virtual void OnNetworkInput(const CarControls* inputs, int count, std::int32_t nowMs);
    // The peers' race time plus offsetMs is the local race time of their stamps.
    virtual void SetNetworkClockOffset(std::int32_t offsetMs);
    // Whether the controller can step up to clockMs; the base never can.
    virtual bool CanStep(std::uint32_t clockMs);

    // --- Statistics (a local car shows 0, 0, 100, 0, 0, 0.0, 0.0) --------------------------------
    virtual float GetInputRatio() const { return 0.0f; }
    virtual float GetPacketRatio() const { return 0.0f; }
    virtual float GetSimulatedRatio() const { return 1.0f; }
    virtual float GetInterpolatedRatio() const { return 0.0f; }
    virtual float GetExtrapolatedRatio() const { return 0.0f; }
    virtual float GetPacketRate() const { return 0.0f; }
    virtual float GetInputRate() const { return 0.0f; }
    virtual float GetPeakVerticalSpeed() const { return peakVerticalSpeed; }
    virtual float GetPeakYawRate() const { return peakYawRate; }
    virtual float GetPeakRollPitchRate() const { return peakRollPitchRate; }

    // Puts the car back on the track, 10 m above track point index of the active route (or on it
    // at a fork), a ghost for 3 s. Nothing without routes; an index outside the route is refused
    // with one log line.
    virtual void ResetAtTrackpoint(int index, SceneEnv* world);
    virtual void OnCarChanged() {}
    virtual void OnControlModeChanged() {}

    // --- Set by the scenes ----------------------------------------------------------------------
    void SetCar(Car* value);
    void SetControlMode(int mode);
    void SetResetTrackpoint(int index) { resetTrackpoint = index; }
    // How hard the driver pushes: an AI driver aims for its line's speeds times this (the race's
    // catch-up moves it each frame; 1.0 drives the line as prepared). A local driver ignores it.
    void SetSkillFactor(float value) { skillFactor = value; }
    float GetSkillFactor() const { return skillFactor; }
    // The routes (not owned); the reset point becomes the active route's start.
    void SetTrack(const TrackRoutes* routes);
    // The reverse route instead of the forward one; takes effect at the next SetTrack or reset.
    void SetReverse(bool value) { reverse = value; }
    void ResetToTrackpoint(SceneEnv* world) { ResetAtTrackpoint(resetTrackpoint, world); }
    // Whether a reset happened since the last question.
    bool ConsumeFlag();
    // Raises the held peaks from the body's motion; returns the hold time left, or the negative
    // time that ran out when the peaks fell back to 0.
    int TrackMotionPeaks(int stepMs);

    Car* GetCar() const { return car; }
    int GetControlMode() const { return controlMode; }
    int GetResetTrackpoint() const { return resetTrackpoint; }
    const TrackRoutes* GetTrack() const { return trackRoutes; }
    bool IsReverse() const { return reverse; }
    const SpeedFilter& GetSpeedFilter() const { return speedFilter; }
    const Vector3& GetPredictedVelocity() const { return predictedVelocity; }
    const Vector3& GetPredictedAngularVelocity() const { return predictedAngularVelocity; }
    int GetPeakHoldMs() const { return peakHoldMs; }

protected:
    Car* car = nullptr;                        // not owned
    SpeedFilter speedFilter;                   // forward speed, fed by Step
    std::int32_t controlMode = kControlHeld;
    std::int32_t resetTrackpoint = -1;
    const TrackRoutes* trackRoutes = nullptr;  // not owned
    bool reverse = false;
    Vector3 predictedVelocity;                 // m/s handed to the entity for drawing
    Vector3 predictedAngularVelocity;          // rad/s
    float peakVerticalSpeed = 0.0f;            // m/s, |v.z|
    float peakYawRate = 0.0f;                  // rad/s, |w.z|
    float peakRollPitchRate = 0.0f;            // rad/s, |w.x| + |w.y|
    std::int32_t peakHoldMs = kPeakHoldMs;
    bool resetHappened = false;
    float skillFactor = 1.0f;
};

// What the race scene does between the controllers' calls of a race step.
class RaceStepHooks {
public:
    virtual ~RaceStepHooks() = default;
    // After a controller's Update (the scene copies the entity's pose, reacts to ConsumeFlag and
    // saves the body's previous state).
    virtual void AfterUpdate(CarController& /*controller*/, std::uint32_t /*timeMs*/) {}
    // After the physics step of simulated time timeMs (a replay frame every 100 ms).
    virtual void AfterPhysics(std::uint32_t /*timeMs*/) {}
    // After a controller's Step (track points, the car's state record, the step's event flags).
    virtual void AfterStep(CarController& /*controller*/, std::uint32_t /*timeMs*/) {}
};

// One frame of the race over frameMs (at most kMaxFrameMs counts; the rest is the caller's to
// carry), in the order above; hooks may be null. The number of physics steps run, 0 when a
// controller refused to step.
int RunRaceFrame(SceneEnv& env, CarController* const* controllers, int count, int frameMs, RaceStepHooks* hooks);
