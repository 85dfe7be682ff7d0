/*
 * Keeps the state of one simulated car between steps and answers the step's questions about it:
 * where each wheel is, how it slips, what the engine delivers. Init binds the physics actor and
 * the parameter block and must run first, since most methods use both pointers without a test.
 * RefreshBodyFrame copies the actor's pose and velocities into `frame`; the contact and slip
 * getters read that copy, so it has to be refreshed after the actor moves. Visual states and
 * snapshots carry the same state in and out of the simulator, and the setters clamp the gear and
 * surface they are given.
 */
#include "car/CarSimulator.h"

#include "car/CarClutch.h"
#include "car/CarEngine.h"
#include "car/CarGround.h"
#include "car/CarTyre.h"

#include "core/DataRoot.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "world/PhysicsActor.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPlaceRayLength = 3.0f;          // m below each hub
constexpr float kInnerWheelSteer = 0.3f;         // extra steering of the inner wheel (Ackermann)
constexpr float kTravelAngleMinSpeed = 1.0f;     // m/s from which the contact velocity is normalised
// Turns the watts of GetMaxPower into PS: 100000 W gives about 136.
constexpr float kMetricHorsepower = 0.0013596f;  // PS per watt
constexpr float kWornEngineDurability = 70.0f;   // percent below which the engine loses torque
// Share of the curve torque left to a limping engine; booster torque is added afterwards and is
// not cut.
constexpr float kLimpTorqueShare = 0.1f;
constexpr float kGroundFrameMinLength = 1e-4f;   // m


// One NaN or infinite component is enough to make a whole vector or quaternion count as not
// finite.
bool Finite(float x) { return std::isfinite(x); }
bool Finite(const Vector3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const Quaternion& q) { return Finite(q.w) && Finite(q.x) && Finite(q.y) && Finite(q.z); }

}  // namespace

// Fuel and durability start full here and not in Init, so a second Init on the same object leaves
// them as they were.
CarSimulator::CarSimulator()
{
    for (WheelState& wheel : wheels) {
        wheel = WheelState{};
        wheel.contactNormal = Vector3{0.0f, 0.0f, 1.0f};
    }
    presentation.lastContactNormal = Vector3{0.0f, 0.0f, 1.0f};
    wear.fuel = 1.0f;
    wear.durability = kFullDurability;
    previousBody = SavedBody{};
}

CarSimulator::~CarSimulator() = default;

// The ground adapter lives only for this call, so the step must not keep a reference to it.
void CarSimulator::Step(float seconds, CarForces& forces, SceneEnv* world)
{
    SceneEnvGround ground(world);
    Step(seconds, forces, ground);
}

// Result in kilograms, half of the axle's share, so left and right are equal. With a tuned mass of
// 1400 and a front ratio of 0.54, each front wheel gets 0.54 * 0.5 * 1400 = 378 and each rear
// wheel 322, which add up to 1400 again.
float CarSimulator::StaticWheelShare(int i) const
{
    const float axle = i < 2 ? params->frontLoadRatio : 1.0f - params->frontLoadRatio;
    return axle * 0.5f * params->GetMass();
}

// Both pointers are stored as given and must stay valid while the simulator is used. `carParams`
// may not be null; a null actor is tolerated here, but not by the methods that read or move the
// body. Driver options fall back to defaults, so a caller who wants to keep them calls
// KeepDriverOptions afterwards.
void CarSimulator::Init(PhysicsActor* bodyActor, CarPhysicsParams* carParams, int startGear, float rpm, int step)
{
    actor = bodyActor;
    params = carParams;
    // A zero or negative step falls back to the default, because the clutch test needs a real step
    // duration.
    stepMs = step > 0 ? step : kDefaultStepMs;
    stateCounter = 0;
    booster.Reset();
    handbrake = 0;
    clutch = throttle = steering = 0.0f;
    brakes.SetPedal(0.0f);
    steeringRequest = 0.0f;
    feedback.aligningTorque = feedback.feedbackExtra = 0.0f;
    aids.inputEnabled = aids.autoTransmission = aids.autoReverse = 1;
    aids.tractionControlMode = 0;
    aids.stabilityControl = 0;
    reverseCountdown = 0;
    engine.Start(rpm);
    // Gear 0 is reverse; the clamp keeps the gear a valid index into gearRatio.
    gearbox.Reset(std::clamp(startGear, 0, params->topGear));
    presentation = CarPresentation{};
    presentation.lastContactNormal = Vector3{0.0f, 0.0f, 1.0f};
    for (int i = 0; i < kWheelCount; ++i) {
        WheelState& wheel = wheels[i];
        wheel = WheelState{};
        // Springs start at their rest compression and tyres at their static share, so a freshly
        // placed car begins near balance.
        wheel.compression = wheel.restCompression = params->GetRestCompression(i);
        wheel.contactLoad = wheel.currentLoad = StaticWheelShare(i);
        wheel.surface = 0;
        wheel.contactNormal = Vector3{0.0f, 0.0f, 1.0f};
    }
    RefreshBodyFrame();
    // Comes last because it needs the actor and params set above, and it reads the body frame
    // again once the mass is written.
    ApplyTuning();
}

// Order matters: ToBody needs the rotation set first, and the centre of mass is taken relative to
// the position just read. Velocities end up in body axes (x right, y forward, z up). Without an
// actor the old frame stays.
void CarSimulator::RefreshBodyFrame()
{
    if (!actor)
        return;
    const Quaternion orientation = actor->GetOrientation();
    frame.rotation = Matrix3::FromQuaternion(orientation);
    frame.position = actor->GetPosition();
    frame.velocity = frame.ToBody(actor->GetLinearVelocity());
    frame.angularVelocity = frame.ToBody(actor->GetAngularVelocity());
    frame.centerOfMass = frame.ToBody(actor->GetCenterOfMassPosition() - frame.position);
    frame.mass = actor->GetMass();
    const Matrix3 inertia = actor->GetMassSpaceInertia();
    // Elements 0, 4 and 8 are the diagonal of the 3x3 matrix, the moments about x, y and z; the
    // off-diagonal terms are not kept.
    frame.inertia = Vector3{inertia.m[0], inertia.m[4], inertia.m[8]};
}

// Besides applying the tuned figures this puts the engine's lifespan back to its full value and
// clears aiDriving, so a caller who wants to keep either must set it again afterwards, as
// Car::PlaceAt does with the wear.
void CarSimulator::ApplyTuning()
{
    aids.aiDriving = 0;
    wear.lifespan = params->lifespan;
    aids.steerAidLevel = GetOption(kOptionSteerAid);
    engine.ResetInduction(params->GetMaxPower(nullptr) * kMetricHorsepower);
    // Must precede RefreshBodyFrame below, which reads mass and inertia back from the actor.
    if (actor)
        actor->SetMass(params->GetMass(), params->bodyInertia);
    std::fill(std::begin(rollTransfer), std::end(rollTransfer), 0.0f);
    LoadSurfaceParams();
    RefreshBodyFrame();
    UpdateGroundFrame();
}

// The leading :: is needed: inside the class the plain name finds this member and hides the free
// function.
void CarSimulator::LoadSurfaceParams() { ::LoadSurfaceParams(surfaces, GetDataRoot()); }

// Spans the ground plane from three contact points: rear-left to front-left gives forward,
// front-left to front-right gives side. Wheel 3 has no influence. The three axes are replaced
// together or not at all, so readers never see a half-updated frame.
void CarSimulator::UpdateGroundFrame()
{
    Vector3 forward = wheels[0].contactPoint - wheels[2].contactPoint;
    Vector3 side = wheels[1].contactPoint - wheels[0].contactPoint;
    const float forwardLength = forward.Length();
    const float sideLength = side.Length();
    // Written as negated comparisons so that a NaN length also returns early.
    if (!(forwardLength > kGroundFrameMinLength) || !(sideLength > kGroundFrameMinLength))
        return;  // no ground under the wheels yet: the last frame stays
    forward *= 1.0f / forwardLength;
    side *= 1.0f / sideLength;
    // Side cross forward points up, as x cross y gives z. The two edges need not be perpendicular,
    // so the product is shorter than one and is normalised below; nearly parallel edges leave the
    // old frame in place.
    Vector3 normal = Vector3::Cross(side, forward);
    const float normalLength = normal.Length();
    if (!(normalLength > kGroundFrameMinLength))
        return;
    groundForward = forward;
    groundSide = side;
    groundNormal = normal * (1.0f / normalLength);
}

void CarSimulator::AddExtraForces(CarForces&) {}

// Only pulling the handbrake raises the event; releasing it leaves the flag as it is.
void CarSimulator::SetHandbrake(bool on)
{
    handbrake = on ? 1 : 0;
    if (on)
        presentation.eventFlags |= kEventHandbrake;
}

// Copies just the listed fields; others, aiDriving among them, keep the value Init gave them. Call
// it after Init, which would otherwise overwrite the driver's choices.
void CarSimulator::KeepDriverOptions(const DrivingAidSettings& driver)
{
    aids.inputEnabled = driver.inputEnabled;
    aids.autoTransmission = driver.autoTransmission;
    aids.autoReverse = driver.autoReverse;
    aids.tractionControlMode = driver.tractionControlMode;
    aids.tractionControlEnabled = driver.tractionControlEnabled;
    aids.absEnabled = driver.absEnabled;
    aids.steerAidLevel = driver.steerAidLevel;
}

void CarSimulator::ShiftUp() { gearbox.StepUp(params->topGear, params->shiftTime); }

void CarSimulator::ShiftDown() { gearbox.StepDown(params->shiftTime); }

void CarSimulator::PlaceOnGround(SceneEnv* env)
{
    SceneEnvGround ground(env);
    PlaceOnGround(ground);
}

// Finds the ground below each hub along the car's own down axis, not the world's, so a tilted car
// looks along its suspension. The actor is not moved: it must already stand where it belongs. A
// wheel whose ray misses loses its contact flag but keeps its old point and normal.
void CarSimulator::PlaceOnGround(CarGround& ground)
{
    RefreshBodyFrame();
    const Vector3 down = frame.ToWorld(Vector3{0.0f, 0.0f, -1.0f});
    for (int i = 0; i < kWheelCount; ++i) {
        WheelState& wheel = wheels[i];
        const Vector3 origin = frame.PointToWorld(GetWheelHubPoint(i));
        GroundHit hit;
        if (ground.CastRay(origin, down, kPlaceRayLength, &hit)) {
            wheel.contactPoint = origin + down * hit.distance;
            wheel.contactNormal = hit.normal;
            wheel.inContact = 1;
        } else {
            wheel.inContact = 0;
        }
    }
    body.Init(actor->GetMass(), actor->GetGlobalInertia(), 0.0f, 0.0f, actor->GetPosition(), actor->GetOrientation(),
              actor->GetLinearVelocity(), actor->GetAngularVelocity());
}

// Pose and velocities come from the actor rather than from `frame`, so they are current even if
// the frame has not been refreshed.
void CarSimulator::GetVisualState(CarVisualState& state) const
{
    state.position = actor->GetPosition();
    state.orientation = actor->GetOrientation();
    state.velocity = actor->GetLinearVelocity();
    state.angularVelocity = actor->GetAngularVelocity();
    for (int i = 0; i < kWheelCount; ++i) {
        const WheelState& wheel = wheels[i];
        state.compression[i] = wheel.compression;
        state.wheelAngle[i] = wheel.wheelAngle;
        state.wheelSpeed[i] = wheel.wheelSpeed;
        state.surface[i] = wheel.surface;
        state.contactPoint[i] = wheel.contactPoint;
        state.contactNormal[i] = wheel.contactNormal;
        state.brakeHeat[i] = brakes.GetHeat(i);
        state.tyreWear[i] = wear.progress[i];
        state.tyreStage[i] = wear.stage[i];
    }
    state.throttle = throttle;
    state.brake = brakes.GetPedal();
    state.engineSpeed = engine.GetSpeed();
    state.steering = steering;
    state.feedback = feedback;
    state.gear = gearbox.GetGear();
    state.effects = presentation;
    state.stateCounter = stateCounter;
    state.lastContactPoint = presentation.lastContactPoint;
    state.lastContactNormal = presentation.lastContactNormal;
    state.effectValues[0] = booster.GetEffectValue();
    state.effectValues[1] = booster.GetTorque();
    state.effectValues[2] = booster.GetPushForce();
    state.fuel = wear.fuel;
    state.durability = wear.durability;
    state.lifespan = wear.lifespan;
}

// Moves the actor as well as the simulator's own fields. The booster values and the state counter
// in the record are not read back, so those two keep their present state.
void CarSimulator::ApplyVisualState(const CarVisualState& state)
{
    actor->SetPosition(state.position);
    actor->SetOrientation(state.orientation);
    actor->SetLinearVelocity(state.velocity);
    actor->SetAngularVelocity(state.angularVelocity);
    for (int i = 0; i < kWheelCount; ++i) {
        WheelState& wheel = wheels[i];
        wheel.compression = state.compression[i];
        wheel.wheelAngle = state.wheelAngle[i];
        wheel.wheelSpeed = state.wheelSpeed[i];
        wheel.surface = std::clamp(state.surface[i], 0, kSurfaceCount - 1);
        wheel.contactPoint = state.contactPoint[i];
        wheel.contactNormal = state.contactNormal[i];
        brakes.SetHeat(i, state.brakeHeat[i]);
        wear.progress[i] = state.tyreWear[i];
        wear.stage[i] = state.tyreStage[i];
    }
    throttle = state.throttle;
    brakes.SetPedal(state.brake);
    steering = state.steering;
    engine.SetSpeed(state.engineSpeed);
    // The clamp guards gearRatio, which GetWheelEngineSpeed indexes with this gear.
    gearbox.PutInGear(std::clamp(state.gear, 0, params->topGear));
    presentation = state.effects;
    feedback = state.feedback;
    wear.fuel = state.fuel;
    wear.durability = state.durability;
    wear.lifespan = state.lifespan;
    // The actor and the contact points have both changed, so the frames derived from them are
    // rebuilt before anyone reads them.
    RefreshBodyFrame();
    UpdateGroundFrame();
}

// Writes a smaller record than GetVisualState: contact points, wheel angles and the engine's
// lifespan are left out.
void CarSimulator::GetSnapshot(CarSnapshot& s) const
{
    s.position = actor->GetPosition();
    s.orientation = actor->GetOrientation();
    s.linearVelocity = actor->GetLinearVelocity();
    s.angularVelocity = actor->GetAngularVelocity();
    for (int i = 0; i < kWheelCount; ++i) {
        s.wheels[i] = SnapshotWheel{wheels[i].compression, wheels[i].wheelSpeed, wheels[i].surface};
        // The skid level shrinks to a yes or no here: 7 is sent as 1, while 6 is sent as 0 and
        // comes back from SetSnapshot as 0.
        s.skidding[i] = presentation.skidLevels[i] == 7 ? 1 : 0;
        s.smokeFlags[i] = presentation.smokeFlags[i];
        s.wearStage[i] = wear.stage[i];
        s.wearProgress[i] = wear.progress[i];
        s.brakeHeat[i] = brakes.GetHeat(i);
    }
    s.engineSpeed = engine.GetSpeed();
    s.steering = steering;
    s.gear = gearbox.GetGear();
    s.throttle = throttle;
    s.brake = brakes.GetPedal();
    s.lightsOn = presentation.lightsOn;
    s.resetFlag = (presentation.eventFlags & kEventReset) ? 1 : 0;
    s.backfire = presentation.backfire;
    s.boostActive = presentation.boostActive;
    s.effect2Active = presentation.effect2Active;
    s.effectValue = presentation.effectValue;
    s.fuel = wear.fuel;
    s.durability = wear.durability;
}

// The floats are tested before anything is written, so a rejected snapshot returns false and
// leaves the car unchanged. Pose and velocities are tested but not applied to the actor here;
// moving the body is left to the caller.
bool CarSimulator::SetSnapshot(const CarSnapshot& s)
{
    bool finite = Finite(s.position) && Finite(s.orientation) && Finite(s.linearVelocity) && Finite(s.angularVelocity) &&
                  Finite(s.engineSpeed) && Finite(s.steering) && Finite(s.throttle) && Finite(s.brake) &&
                  Finite(s.effectValue) && Finite(s.fuel) && Finite(s.durability);
    // The loop condition includes `finite`, so the first bad wheel ends the search and its result
    // is not overwritten by a later good one.
    for (int i = 0; i < kWheelCount && finite; ++i) {
        finite = Finite(s.wheels[i].compression) && Finite(s.wheels[i].wheelSpeed) && Finite(s.wearProgress[i]) &&
                 Finite(s.brakeHeat[i]);
    }
    if (!finite) {
        LogError("CarSimulator: snapshot dropped; reason=non-finite value");
        return false;
    }
    for (int i = 0; i < kWheelCount; ++i) {
        wheels[i].compression = s.wheels[i].compression;
        wheels[i].wheelSpeed = s.wheels[i].wheelSpeed;
        wheels[i].surface = std::clamp(s.wheels[i].surface, 0, kSurfaceCount - 1);
        presentation.skidLevels[i] = s.skidding[i] ? 7 : 0;
        presentation.smokeFlags[i] = s.smokeFlags[i];
        wear.stage[i] = std::clamp(s.wearStage[i], 0, kTyreStageBad);
        wear.progress[i] = s.wearProgress[i];
        brakes.SetHeat(i, s.brakeHeat[i]);
    }
    engine.SetSpeed(s.engineSpeed);
    gearbox.PutInGear(std::clamp(s.gear, 0, params->topGear));
    // The sender's steering is already its aid's result: it is restored as it stands, not aided again.
    steering = std::clamp(s.steering, -kMaxSteeringAngle, kMaxSteeringAngle);
    // Keeps request and angle in agreement: the clamped angle over its maximum lies in -1..1, so
    // half the maximum lock gives 0.5.
    steeringRequest = steering / kMaxSteeringAngle;
    throttle = s.throttle;
    SetBrake(s.brake);
    presentation.lightsOn = s.lightsOn;
    presentation.backfire = s.backfire;
    presentation.boostActive = s.boostActive;
    presentation.effect2Active = s.effect2Active;
    presentation.effectValue = s.effectValue;
    wear.fuel = s.fuel;
    wear.durability = s.durability;
    UpdateGroundFrame();
    return true;
}

Vector3 CarSimulator::GetLinearVelocity() const { return actor->GetLinearVelocity(); }

// Has to run before the actor is advanced, or the saved state would be the new one.
void CarSimulator::SaveBodyState()
{
    previousBody.position = actor->GetPosition();
    previousBody.orientation = actor->GetOrientation();
    previousBody.velocity = actor->GetLinearVelocity();
    previousBody.angularVelocity = actor->GetAngularVelocity();
    previousBody.force = actor->GetLastForce();
    previousBody.torque = actor->GetLastTorque();
}

// Layout of `out`: position 0-2, orientation 3-6 with w first, velocity 7-9, angular velocity
// 10-12, force 13-15, torque 16-18. The array parameter is really a pointer, so the compiler does
// not check that the caller has room for 19 floats.
void CarSimulator::GetPreviousBody(float out[19]) const
{
    const SavedBody& b = previousBody;
    const float values[19] = {b.position.x, b.position.y, b.position.z,
                              b.orientation.w, b.orientation.x, b.orientation.y, b.orientation.z,
                              b.velocity.x, b.velocity.y, b.velocity.z,
                              b.angularVelocity.x, b.angularVelocity.y, b.angularVelocity.z,
                              b.force.x, b.force.y, b.force.z,
                              b.torque.x, b.torque.y, b.torque.z};
    for (int i = 0; i < 19; ++i)
        out[i] = values[i];
}

void CarSimulator::SetLastContact(const Vector3& point, const Vector3& normal)
{
    presentation.lastContactPoint = point;
    presentation.lastContactNormal = normal;
}

// Negative while the car rolls backwards. The axis is the last one UpdateGroundFrame accepted, so
// in the air the speed is still measured along the old ground direction.
float CarSimulator::GetGroundForwardSpeed() const { return Vector3::Dot(actor->GetLinearVelocity(), groundForward); }

void CarSimulator::UpdateEffectTimers() { booster.Step(stepMs, presentation.boostActive, presentation.effect2Active); }

// Positive angles turn to the left, which makes wheel 0 the inner one for positive steering. The
// inner wheel turns further: steering 0.4 with ackermannReduction 0 gives 0.4 * 1.3 = 0.52, and
// with a reduction of 1 it stays 0.4. Rear wheels have toe only.
float CarSimulator::GetWheelSteerAngle(int i) const
{
    float angle = 0.0f;
    if (i < 2) {
        angle = steering;
        const bool inner = (i == 0 && steering > 0.0f) || (i == 1 && steering < 0.0f);
        if (inner)
            angle *= (1.0f - ackermannReduction) * kInnerWheelSteer + 1.0f;
    }
    // The opposite signs mirror the toe: a positive value turns the right wheels left and the left
    // wheels right, so the front edges point inwards.
    return i % 2 == 1 ? angle + toeAngle[i] : angle - toeAngle[i];
}

Vector3 CarSimulator::ToWheelFrame(const Vector3& v, int i) const
{
    const float angle = GetWheelSteerAngle(i);
    if (angle == 0.0f)
        return v;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Vector3{v.x * c + v.y * s, v.y * c - v.x * s, v.z};
}

// Compression lifts the hub in the body frame. With 0.05 m of compression and a radius of 0.272 m,
// the contact point below comes out 0.222 m under the mount.
Vector3 CarSimulator::GetWheelHubPoint(int i) const
{
    return params->suspensionMount[i] + Vector3{0.0f, 0.0f, wheels[i].compression};
}

Vector3 CarSimulator::GetWheelContactPoint(int i) const
{
    return GetWheelHubPoint(i) - Vector3{0.0f, 0.0f, params->tire[i].radius};
}

Vector3 CarSimulator::GetWheelContactPointWorld(int i) const { return frame.PointToWorld(GetWheelContactPoint(i)); }

Vector3 CarSimulator::GetContactVelocity(int i) const { return frame.PointVelocity(GetWheelContactPoint(i)); }

// Compares the tyre's surface speed, radius times wheel speed, with the ground speed along the
// wheel's own rolling direction, so steering is taken into account.
float CarSimulator::GetSlipRatio(int i) const
{
    const float rim = params->tire[i].radius * wheels[i].wheelSpeed;
    const float ground = ToWheelFrame(GetContactVelocity(i), i).y;
    return SlipRatio(rim, ground);
}

// A wheel in the air reports zero, since it has no ground to slip over.
float CarSimulator::GetWheelSlipAngle(int i) const
{
    if (!wheels[i].inContact)
        return 0.0f;
    const Vector3 v = ToWheelFrame(GetContactVelocity(i), i);
    return SlipAngle(v.x, v.y);
}

// The tyre's nominal optimum is combined with the load the wheel carries now, so it shifts as
// weight transfers.
float CarSimulator::GetOptimumSlipRatio(int i) const
{
    return OptimumSlipRatio(params->tire[i].optimumSR, wheels[i].currentLoad);
}

float CarSimulator::GetOptimumSlipAngle(int i) const
{
    return OptimumSlipAngle(params->tire[i].optimumSA, wheels[i].currentLoad);
}

// The angle's sine is the lateral share of the contact speed, and the result has the opposite sign
// to the lateral motion: 2 m/s sideways at 10 m/s gives about -0.201 rad.
float CarSimulator::GetWheelTravelAngle(int i) const
{
    const Vector3 velocity = GetContactVelocity(i);
    float lateral = ToWheelFrame(velocity, i).x;
    const float speed = velocity.Length();
    // Below 1 m/s the lateral speed is used undivided, which avoids dividing by almost nothing and
    // lets the angle fade out: 0.5 m/s straight sideways gives 0.52 rad instead of 1.57. Both
    // branches agree at exactly 1 m/s.
    if (speed >= kTravelAngleMinSpeed)
        lateral /= speed;
    // Rounding can push the ratio slightly above 1, where asin would return NaN; hence the clamp.
    return -std::asin(std::clamp(std::fabs(lateral), 0.0f, 1.0f)) * Sign(lateral);
}

float CarSimulator::GetBodySlipAngle() const
{
    const Vector3& v = frame.velocity;
    if (v.x == 0.0f)
        return 0.0f;
    const float angle = std::atan2(std::fabs(v.x), std::fabs(v.y));
    return v.y > 0.0f ? -angle : angle;
}

// Point and force are in the body frame, the accumulated sums in world axes. The lever arm starts
// at the centre of gravity, so a force through that point adds no torque.
void CarSimulator::AddForceAtPosition(CarForces& forces, const Vector3& point, const Vector3& force) const
{
    forces.force += frame.ToWorld(force);
    forces.torque += frame.ToWorld(Vector3::Cross(point - params->cgPosition, force));
}

// The speed, in rad/s, the engine would have if it were rigidly joined to the driven wheels. A
// mean wheel speed of 50 with a gear ratio of 2 and a final drive of 3.42 gives 342. Without
// driven wheels it is 0.
float CarSimulator::GetWheelEngineSpeed() const
{
    float sum = 0.0f;
    int count = 0;
    for (int i = 0; i < kWheelCount; ++i) {
        if (params->IsDrivenWheel(i)) {
            sum += wheels[i].wheelSpeed;
            ++count;
        }
    }
    const float mean = count > 0 ? sum / float(count) : 0.0f;
    return mean * params->gearRatio[gearbox.GetGear()] * params->GetFinalDriveRatio();
}

// The step length is passed in seconds, so the answer applies to one simulation step of this car.
bool CarSimulator::ClutchCanLock() const
{
    return ::ClutchCanLock(params->gearRatio[gearbox.GetGear()], GetWheelEngineSpeed(), engine.GetSpeed(), params->clutchTorque, clutch,
                           params->GetDrivetrainInertia(), float(stepMs) * 0.001f);
}

// Net torque at the crankshaft. The order of the steps decides what each one affects: limping
// reduces only the curve torque, wear reduces the booster's share too, and friction is taken off
// last and in full.
float CarSimulator::GetEngineTorque(float rpm, float throttleValue) const
{
    float torque = params->GetTorque(rpm, throttleValue) * rules.ruleTorqueFactor;
    if (engine.IsLimping())
        torque *= kLimpTorqueShare;
    torque += booster.GetTorque();
    // Wear costs at most a tenth: just under 70 percent the factor is about 0.97, and at 0 it is
    // 0.9.
    if (wear.durability < kWornEngineDurability)
        torque *= wear.durability * 0.1f / 100.0f + 0.9f;
    // Past the last curve point the booster torque is dropped as well, and only friction remains
    // to pull the engine back down.
    if (rpm > params->GetMaxRpm())
        torque = 0.0f;
    const float speed = engine.GetSpeed();
    const float friction = LimitedEngineFriction(params->frictionCoeff, rpm, speed, params->GetDrivetrainInertia());
    // Friction acts against the direction of rotation. At 3000 rpm the default coefficient of
    // 0.007 amounts to 21 N m before limiting; GetTorque already includes that friction, so
    // subtracting it leaves the curve's net torque.
    return torque - Sign(speed) * friction;
}
