/*
 * Turns the player's input into simulator motion in two halves. Update takes the next control
 * record from the ring, applies it and computes the forces; Step then advances the simulator with
 * those same forces, so Update has to come first in each physics step. Horn, reset and backfire
 * events are latched as they happen and cleared by the upload that carries them. The control mode
 * acts twice: on the simulator's aids when it changes, and on each record as it is read.
 */
#include "car/LocalController.h"

#include "car/Car.h"
#include "car/CarInputCodec.h"
#include "car/CarSnapshot.h"
#include "car/CarStateSink.h"
#include "car/CarVisualState.h"
#include "car/ClientSimulator.h"
#include "car/DriverInput.h"
#include "core/PacketBuffer.h"
#include "core/Units.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMsToSeconds = 0.001f;
constexpr float kSpeedLimitThrottle = 100.0f;   // km/h: no throttle above it (modes 3, 5)
constexpr float kSpeedLimitBrake = 110.0f;      // km/h: at least half brake above it
constexpr float kSpeedLimitBrakeValue = 0.5f;
constexpr int kPitTractionMode = 2;
constexpr float kAligningFullSpeed = 3.0f;      // m/s: the aligning torque is whole from here
constexpr float kEngineVibrationPeriod = 100000.0f;  // ms x rpm
constexpr float kEngineVibrationMagnitude = 500.0f;  // x 1/rpm

// Projects the velocity on the car's own y axis, its forward direction: sideways sliding adds
// nothing, and rolling backwards gives a negative speed.
float ForwardSpeed(const CarVisualState& state)
{
    return Vector3::Dot(state.velocity, state.orientation.RotateVector(Vector3{0.0f, 1.0f, 0.0f}));
}

}  // namespace

LocalController::LocalController(bool allowReset, CarFollowCamera* followCamera)
    : camera(followCamera), inputBuffer(NewPacketBuffer(kInputBufferSize)), resetAllowed(allowReset)
{
}

LocalController::~LocalController() = default;

bool LocalController::CanStep(std::uint32_t /*clockMs*/) { return true; }

// Empties the ring and zeroes the sample countdown, so the next Update that drives the car reads
// fresh controls rather than records meant for the previous car. The car's auto-reverse setting is
// saved here because the held, pit box and finished modes switch it off and the other modes
// restore it.
void LocalController::OnCarChanged()
{
    ringRead = ringWrite = sampleCountdown = 0;
    uploadCountdown = kUploadSteps;
    ClientSimulator* simulator = car ? car->GetSimulator() : nullptr;
    savedAutoReverse = simulator && simulator->GetDrivingAids().autoReverse;
}

void LocalController::OnControlModeChanged()
{
    ClientSimulator* simulator = car ? car->GetSimulator() : nullptr;
    if (!simulator)
        return;
    switch (controlMode) {
    case kControlHeld:
    case kControlPitBox:
    case kControlFinished:
        simulator->SetInputEnabled(false);
        simulator->SetAutoReverse(false);
        break;
    case kControlPitLane:
        simulator->SetInputEnabled(true);
        simulator->SetAutoReverse(savedAutoReverse);
        // Saved before the pit mode overwrites it; pit exit puts this value back, so it relies on
        // the pit lane mode having come first.
        savedTractionMode = simulator->GetDrivingAids().tractionControlMode;
        simulator->SetTractionControlMode(kPitTractionMode);
        break;
    case kControlPitExit:
        simulator->SetInputEnabled(true);
        simulator->SetAutoReverse(savedAutoReverse);
        simulator->SetTractionControlMode(savedTractionMode);
        break;
    default:
        simulator->SetInputEnabled(true);
        simulator->SetAutoReverse(savedAutoReverse);
        break;
    }
}

// Axes go back to rest so that steering or throttle from before the reset does not carry on, and
// the latch marks the next upload as following a reset.
void LocalController::ResetAtTrackpoint(int index, SceneEnv* world)
{
    CarController::ResetAtTrackpoint(index, world);
    GetDriverInput().ResetAxes();
    resetLatch = true;
}

// Builds one record from the current input. The caller must have checked that the car has a
// simulator, since the speed is read from it unconditionally.
CarControls LocalController::ReadControls(std::uint32_t timeMs)
{
    CarControls c;
    c.horn = GetDriverInput().ConsumeActionPress(kButtonHorn) ? 1 : 0;
    // Without resets a pending press stays pending.
    c.reset = resetAllowed && GetDriverInput().ConsumeActionPress(kButtonReset) ? 1 : 0;
    c.time = timeMs;
    c.resetTrackpoint = resetTrackpoint;
    c.gear = kNoGearRequest;
    // On a reset the driver's controls are not read, so the record keeps its initial values for
    // them and shift presses are not taken.
    if (!c.reset) {
        GetDriverInput().ReadDriverControls(c);
        // The reverse gear button wins over the numbered ones, and among those the lowest gear
        // held wins. Gear 3, for example, is button 33 + 3 - 1 = 35.
        if (GetDriverInput().IsActionDown(kButtonGearR)) {
            c.gear = 0;
        } else {
            for (int g = 1; g <= kMaxDirectGear; ++g) {
                if (GetDriverInput().IsActionDown(kButtonGear1 + g - 1)) {
                    c.gear = g;
                    break;
                }
            }
        }
    }
    const float kmh = car->GetSimulator()->GetLinearVelocity().Length() * kMsToKmh;
    switch (controlMode) {
    case kControlHeld:
        c.reset = 0;
        break;
    case kControlPitLane:
    case kControlPitExit:
        c.reset = 0;
        // Between 100 and 110 km/h the car only loses its throttle. Above 110 a brake of 0.2 is
        // raised to 0.5, while one of 0.8 stays.
        if (kmh > kSpeedLimitThrottle)
            c.accel = 0.0f;
        if (kmh > kSpeedLimitBrake)
            c.brake = std::max(c.brake, kSpeedLimitBrakeValue);
        break;
    case kControlPitBox:
        c.reset = 0;
        c.brake = 1.0f;
        c.ebrake = 1;
        break;
    case kControlFinished:
        c.reset = 0;
        c.accel = 0.0f;
        c.brake = 0.0f;
        c.ebrake = 1;
        break;
    default:
        break;
    }
    return c;
}

void LocalController::Update(std::uint32_t timeMs, int stepMs, SceneEnv* world)
{
    ClientSimulator* simulator = car ? car->GetSimulator() : nullptr;
    if (!simulator)
        return;
    // Axes are evaluated even in the ignored mode, which returns just below, before the ring and
    // its countdown are touched.
    GetDriverInput().UpdateAxes(float(stepMs) * kMsToSeconds, simulator->GetCurrentSpeed());
    if (controlMode == kControlIgnored)
        return;

    // Four records are written for every four steps that consume one, so the read index never
    // overtakes the write index and the ring of eight cannot overflow.
    if (--sampleCountdown <= 0) {
        sampleCountdown = kSampleSteps;
        CarControls record = ReadControls(timeMs);
        for (int i = 0; i < kSampleSteps; ++i) {
            inputRing[ringWrite] = record;
            ringWrite = (ringWrite + 1) % kRingSize;
            // Each press acts once, with the first copy.
            record.time += std::uint32_t(stepMs);
            // Without this, one shift press would change gear on four steps in a row. Held values
            // such as steering, throttle and the requested gear stay in all four copies, whose
            // times run t, t + 5, t + 10, t + 15 with 5 ms steps.
            record.shiftUp = record.shiftDown = record.reset = record.horn = record.reverse = 0;
        }
    }

    CarControls& record = inputRing[ringRead];
    // The record carries what a peer's copy would: the codec's steps. The reset point, the gear
    // and the handbrake are the controller's own and keep their values.
    const std::int32_t trackpoint = record.resetTrackpoint;
    // Written and read back in place, so the ring entry itself takes the codec's rounding; the
    // buffer is then cleared for the next step's record.
    WriteCarInput(record, *inputBuffer);
    ReadCarInput(record, *inputBuffer);
    inputBuffer->Clear();
    record.resetTrackpoint = trackpoint;

    if (record.reset) {
        ResetAtTrackpoint(record.resetTrackpoint, world);
        if (camera)
            camera->RequestSnap();
        // Fetched again so that the record goes to the simulator the car has after the reset.
        simulator = car->GetSimulator();
    }
    simulator->ApplyControls(record);
    if (record.horn) {
        simulator->SetHorn(true);
        hornLatch = true;
    }
    applied = record;
    ringRead = (ringRead + 1) % kRingSize;

    simulator->ComputeForces(forces);
    Entity* entity = car->GetEntity();
    PhysicsActor* actor = entity->GetActor();
    if (ApplyCarForces(*actor, forces, controlMode == kControlHeld)) {
        const float mass = actor->GetMass();
        // Adds this step's force to the actor's velocity: 12000 N on 1200 kg over 5 ms gives 0.05
        // m/s more. A mass of zero adds nothing instead of dividing by it.
        predictedVelocity = actor->GetLinearVelocity() +
                            (mass > 0.0f ? forces.force * (float(stepMs) * kMsToSeconds / mass) : Vector3{});
        predictedAngularVelocity = actor->GetAngularVelocity();
    } else {
        predictedVelocity = predictedAngularVelocity = Vector3{};
    }
    entity->SetVelocity(predictedVelocity);
    entity->SetAngularVelocity(predictedAngularVelocity);
    simulator->SetCurrentSpeed(predictedVelocity.Length());
}

int LocalController::Step(std::uint32_t timeMs, int stepMs, SceneEnv* world)
{
    ClientSimulator* simulator = car ? car->GetSimulator() : nullptr;
    if (!simulator)
        return 0;
    CarVisualState state;
    state.Reset();
    // In this mode the simulator is not stepped and nothing is pushed or sent; the filter still
    // follows the speed, so its rate does not jump when control returns.
    if (controlMode == kControlIgnored) {
        simulator->GetVisualState(state);
        speedFilter.Update(stepMs, ForwardSpeed(state));
        return 0;
    }
    simulator->Step(float(stepMs) / 1000.0f, forces, world);
    simulator->GetVisualState(state);
    speedFilter.Update(stepMs, ForwardSpeed(state));
    // The pull is the filter's rate of change of forward speed, so the filter has to be updated
    // with this state first.
    state.SetPull(speedFilter.GetRate());
    car->PushState(state);

    FeedSteeringForces(state);
    if (simulator->GetPresentation().backfire)
        backfireLatch = true;

    if (--uploadCountdown < 1) {
        uploadCountdown = kUploadSteps;
        CarSnapshot snapshot{};
        simulator->GetSnapshot(snapshot);
        snapshot.stamp = timeMs;
        snapshot.resetFlag = resetLatch ? 1 : 0;
        snapshot.hornLatch = hornLatch ? 1 : 0;
        snapshot.backfire = backfireLatch ? 1 : 0;
        SendCarStateToPeers(snapshot);
        hornLatch = resetLatch = backfireLatch = false;
    }
    return TrackMotionPeaks(stepMs);
}

void LocalController::FeedSteeringForces(const CarVisualState& state)
{
    const float speed = state.velocity.Length();
    // Scales the aligning torque with speed, so it vanishes at standstill: 1.5 m/s gives half of
    // it, 3 m/s and above the whole.
    const float fade = std::min(speed / kAligningFullSpeed, 1.0f);
    GetDriverInput().SetSteeringForce(state.feedback.aligningTorque * fade);
    GetDriverInput().SetSteeringSpring(state.feedback.frictionFeedback);
    GetDriverInput().SetRoadVibration(state.feedback.bumpPeriod, state.feedback.bumpMagnitude);
    const float rpm = state.engineSpeed * kRadPerSecToRpm;
    // Faster engines give shorter, weaker pulses: 6000 rpm means a period of about 16.7 ms and a
    // magnitude of about 0.083. A stopped engine is handled apart, as it would divide by zero.
    if (rpm > 0.0f)
        GetDriverInput().SetEngineVibration(kEngineVibrationPeriod / rpm, kEngineVibrationMagnitude / rpm);
    else
        GetDriverInput().SetEngineVibration(0.0f, 0.0f);
}
