// ClientSimulator::Step: everything of the car that the physics step does not move: effect
// timers and forced induction, clutch lock-up and engine speed, wheel rotation, the ground rays
// with the road's bumps, force feedback, the automatic clutch and the shift sequence; then the
// outputs the presentation reads: skid levels, smoke, tyre wear, fuel, engine life, the
// car-contact penalty, backfires and brake heat.

#include "car/ClientSimulator.h"

#include "core/Units.h"

#include "car/BumpProfile.h"
#include "car/CarClutch.h"
#include "car/CarEngine.h"
#include "car/CarGround.h"
#include "car/CarTyre.h"

#include "world/PhysicsActor.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kGroundRayLength = 1.0f;        // m from above the mount
constexpr float kWallNormalUp = 0.2f;           // a hit this steep is a wall: the wheel is in the air
constexpr float kBumpKeyScale = 10.0f;          // the profile spans 0..10 over one bump period
constexpr float kLongBumpPeriod = 215.0f;       // m, the road's own long undulations...
constexpr float kLongBumpHeight = 0.03f;        // m
constexpr float kShortBumpPeriod = 159.0f;      // m
constexpr float kShortBumpHeight = 0.02f;       // m
constexpr float kBumpPeriodScale = 10.0f;
constexpr float kFrontFrictionFeedback = 0.15f; // per front wheel on the ground
constexpr float kSkidMinContactSpeed = 1.0f;    // m/s
constexpr float kSkidLongScale = 7.0f / 10.0f;  // levels per optimum slip ratio
constexpr float kSkidLatScale = 7.0f / 6.0f;    // levels per optimum slip angle
constexpr float kSkidMinRollSpeed = 3.0f;       // m/s of rim plus car below which no long mark
constexpr float kSkidMinLatSpeed = 1.0f;        // m/s
constexpr int kMaxSkidLevel = 7;
constexpr float kSmokeLevel = 2.0f;
constexpr float kLooseSurfaceSmokeSpeed = 3.0f; // m/s
constexpr float kSkidSoundScale = 8.0f;
constexpr float kLateralWearShare = 1.0f;       // wear of a lateral skid mark...
constexpr float kLongWearShare = 0.7f;          // ...and of a longitudinal one only
constexpr float kLifespanCountDistance = 100.0f;  // m between engine-life updates
constexpr int kCarContactStep = 2;
constexpr int kCarContactMax = 50;
constexpr int kLimpContacts = 20;
constexpr float kLimpMinSpeed = 10.0f;          // m/s

float Fraction(float x) { return x - std::floor(x); }

bool IsLooseSurface(std::int32_t surface)
{
    return surface == kSurfaceGrass || surface == kSurfaceGravel || surface == kSurfaceMud || surface == kSurfaceSand;
}

// (0, 0), (1, 0), (2, 1), held at the ends: how much of a slip value a sliding speed lets show.
float SlideShare(float slidingSpeed) { return std::clamp(slidingSpeed - 1.0f, 0.0f, 1.0f); }

}  // namespace

void ClientSimulator::Step(float seconds, CarForces& forces, CarGround& ground)
{
    const float dt = seconds;
    RefreshBodyFrame();
    forceCopy = forces;

    // --- The physics sub-step -----------------------------------------------------------------
    feedback.bumpMagnitude = feedback.bumpPeriod = 0.0f;
    UpdateEffectTimers();
    UpdateForcedInduction(dt);
    EngageClutch();
    UpdateEngineSpeed(forces, dt);

    // Wheels: rotation, slip, and the ground under each.
    int bumpyContacts = 0;
    for (int i = 0; i < kWheelCount; ++i) {
        TurnWheel(i, forces, dt);
        bumpyContacts += FindWheelGround(i, ground, dt) ? 1 : 0;
    }
    const float carSpeed = frame.velocity.Length();
    UpdateFeedback(bumpyContacts, carSpeed);
    UpdateGroundFrame();
    StorePresentationForces(dt);
    UpdateAutoClutch(dt);
    UpdateShift();
    if (holdInPlace) {
        actor->SetLinearVelocity(Vector3{});
        actor->SetAngularVelocity(Vector3{});
        RefreshBodyFrame();
    }

    // --- The presentation's values ------------------------------------------------------------
    UpdateGroundFrame();
    SkidAndSmoke();
    DetectSlipSign();
    const float metres = carSpeed * dt;
    WearTyres(metres, dt);
    wear.fuel = std::max(0.0f, wear.fuel - GetFuelUse(GetEngineRpm()) * metres);
    ReportDamage();
    CountEngineLife(metres);
    CountCarContacts(carSpeed);
    Backfire(dt);
    presentation.effectFlag = engine.GetInduction().blowOff;
    BrakeAidState& brakeAids = brakes.GetAids();
    presentation.tractionLight = brakeAids.tractionLight;
    presentation.stabilityLight = brakeAids.stabilityLight;
    brakeAids.tractionLight = brakeAids.stabilityLight = 0;
    HeatBrakes(dt);
}

// The forced induction's pressure and output, and its blow-off valve (presentation only: its
// torque is in the parameter block).
void ClientSimulator::UpdateForcedInduction(float seconds)
{
    const CarPhysicsParams& p = *params;
    if (!(p.isSupercharged || p.isTurbocharged))
        return;
    engine.UpdateInduction(throttle, seconds);
}

// The clutch takes hold: engine and driven wheels meet at the speed (rad/s) that keeps their
// angular momentum.
void ClientSimulator::EngageClutch()
{
    const CarPhysicsParams& p = *params;
    const float ratio = p.gearRatio[gearbox.GetGear()];
    const float finalRatio = p.GetFinalDriveRatio();
    if (!clutchEngaged && (ClutchCanLock() || clutch == 1.0f)) {
        clutch = 1.0f;
        const float wheelSide = GetWheelEngineSpeed();
        const float through = ratio * finalRatio;
        if (wheelSide != engine.GetSpeed() && through != 0.0f) {
            const float wheelInertia = (p.GetDrivenWheelsInertia() + finalRatio * finalRatio * p.drivelineInertia) / (through * through);
            const float common = LockUpSpeed(engine.GetSpeed(), p.GetDrivetrainInertia(), wheelSide, wheelInertia);
            const float change = (common - wheelSide) / through;
            for (int i = 0; i < kWheelCount; ++i) {
                if (p.IsDrivenWheel(i))
                    wheels[i].wheelSpeed += change;
            }
            engine.SetSpeed(common);
        }
    }
    clutchEngaged = clutch == 1.0f ? 1 : 0;
}

// Engine speed (rad/s): its own while the clutch slips, the wheels' while it holds; never below
// idle.
void ClientSimulator::UpdateEngineSpeed(const CarForces& forces, float seconds)
{
    if (!ClutchCanLock())
        engine.Accelerate(forces.engineAccel, seconds);
    else
        engine.SetSpeed(GetWheelEngineSpeed());
    engine.KeepAbove(params->idleRPM * kRpmToRadPerSec);
}

// The wheel's rotation angle (rad), angular speed (rad/s) and slip ratio over the step.
void ClientSimulator::TurnWheel(int i, const CarForces& forces, float seconds)
{
    WheelState& wheel = wheels[i];
    const float radius = params->tire[i].radius;
    const float spin = forces.wheels[i].wheelSpeed;
    const float accel = forces.wheels[i].angularAccel;
    if (slipSign[i].changed && radius > 0.0f)
        wheel.wheelAngle += ToWheelFrame(GetContactVelocity(i), i).y / radius * seconds;
    else
        wheel.wheelAngle += (spin + 0.5f * accel * seconds) * seconds;
    wheel.wheelSpeed += accel * seconds;
    wheel.slipRatio = GetSlipRatio(i);
}

// The ground under the wheel by a ray down from above its mount: surface, contact and, on a
// surface with bumps, the compression (m) with the road's bump profile. True for a bumpy contact
// (which the force feedback counts).
bool ClientSimulator::FindWheelGround(int i, CarGround& ground, float seconds)
{
    const CarPhysicsParams& p = *params;
    WheelState& wheel = wheels[i];
    const float radius = p.tire[i].radius;
    const Vector3 up = frame.ToWorld(Vector3{0.0f, 0.0f, 1.0f});
    const Vector3 down = -up;
    const Vector3 origin = frame.PointToWorld(p.suspensionMount[i]) + up * radius;
    GroundHit hit;
    const bool found = ground.CastRay(origin, down, kGroundRayLength, &hit);
    if (holdInPlace) {
        if (found)
            heldPenetration[i] = 2.0f * radius - hit.distance;
    } else {
        heldPenetration[i] = 0.0f;
    }
    if (!found || hit.normal.z <= kWallNormalUp) {
        wheel.surface = 0;
        wheel.inContact = 0;
        wheel.compression = wheel.compressionVelocity = 0.0f;
        return false;
    }
    // A course mesh may carry any value: only 0..9 index the surface table.
    wheel.surface = std::int32_t(std::min<std::uint32_t>(hit.surface, kSurfaceCount - 1));
    wheel.contactPoint = origin + down * hit.distance;
    wheel.contactNormal = hit.normal;
    wheel.contactLoad = forceCopy.suspensionForce[i].z;
    const SurfaceParams& surface = surfaces[wheel.surface];
    if (!(surface.bumpWidth > 0.0f))
        return false;
    const BumpProfile& bumps = BumpProfile::Shared();
    const float along = std::fabs(wheel.contactPoint.x) + std::fabs(wheel.contactPoint.y);
    float compression = 2.0f * radius - hit.distance +
                        bumps.Evaluate(kBumpKeyScale * Fraction(along / surface.bumpWidth)) * surface.bumpHeight +
                        bumps.Evaluate(kBumpKeyScale * Fraction(along / kLongBumpPeriod)) * kLongBumpHeight +
                        bumps.Evaluate(kBumpKeyScale * Fraction(along / kShortBumpPeriod)) * kShortBumpHeight;
    compression = std::max(compression, 0.0f);
    wheel.compressionVelocity = wheel.inContact && seconds > 0.0f ? (compression - wheel.compression) / seconds : 0.0f;
    wheel.compression = compression;
    wheel.inContact = compression > 0.0f ? 1 : 0;
    feedback.bumpMagnitude += std::fabs(surface.bumpHeight);
    feedback.bumpPeriod += surface.bumpWidth;
    return true;
}

// The force feedback of the step: the bumps' period (ms at this speed), the aligning torque the
// computation gathered, the front wheels' friction.
void ClientSimulator::UpdateFeedback(int bumpyContacts, float carSpeed)
{
    if (bumpyContacts > 0)
        feedback.bumpPeriod /= float(bumpyContacts);
    feedback.bumpPeriod = carSpeed > 0.0f ? feedback.bumpPeriod * kBumpPeriodScale / carSpeed : 0.0f;
    feedback.aligningTorque = steeringFeedback;
    feedback.feedbackExtra = 0.0f;
    feedback.frictionFeedback = kFrontFrictionFeedback * float(wheels[0].inContact + wheels[1].inContact);
}

// The acceleration in g over the step and the boost, for the presentation.
void ClientSimulator::StorePresentationForces(float seconds)
{
    const Vector3 worldVelocity = frame.ToWorld(frame.velocity);
    forceCopy.presentation[kForceAccelG] =
        seconds > 0.0f ? (worldVelocity - previousVelocity).Length() / seconds / kRoundedGravity : 0.0f;
    forceCopy.presentation[1] = 0.0f;
    forceCopy.presentation[kForceBoostPressure] = engine.GetInduction().pressure;
    forceCopy.presentation[kForceBoostOutput] = engine.GetInduction().output;
    previousVelocity = worldVelocity;
}

// The step's event code from the largest damage of its collisions.
void ClientSimulator::ReportDamage()
{
    presentation.eventCode = 0;
    if (damageCode > 0) {
        presentation.eventCode = damageCode == 5 ? 2 : 1;
        damageCode = 0;
    }
}

// The engine's remaining life (km), counted every kLifespanCountDistance metres driven.
void ClientSimulator::CountEngineLife(float metres)
{
    distanceAccumulator += metres;
    if (distanceAccumulator > kLifespanCountDistance) {
        wear.lifespan = std::max(0.0f, wear.lifespan - distanceAccumulator / 1000.0f);
        distanceAccumulator = 0.0f;
    }
}

// Contacts with other cars add up; too many at speed and the engine limps.
void ClientSimulator::CountCarContacts(float carSpeed)
{
    carContactCounter = std::clamp(carContactCounter + (hitByCar ? kCarContactStep : -1), 0, kCarContactMax);
    engine.SetLimping(carContactCounter > kLimpContacts && carSpeed > kLimpMinSpeed);
    hitByCar = 0;
}

void ClientSimulator::SkidAndSmoke()
{
    const CarPhysicsParams& p = *params;
    const float carSpeed = frame.velocity.Length();
    presentation.skidSoundLevel = 0;
    presentation.effectLevel = 0;
    for (int i = 0; i < kWheelCount; ++i) {
        const WheelState& wheel = wheels[i];
        const TireParams& tire = p.tire[i];
        presentation.skidLevels[i] = 0;
        presentation.smokeFlags[i] = 0;
        presentation.skidMarkFlags[i] = 0;
        const Vector3 contact = GetContactVelocity(i);
        if (!wheel.inContact || (contact.Length() < kSkidMinContactSpeed && slipSign[i].changed))
            continue;
        const float rim = tire.radius * wheel.wheelSpeed;
        float longSkid = tire.optimumSR != 0.0f ? std::fabs(wheel.slipRatio) / tire.optimumSR * kSkidLongScale * variant.tireSkidLongBias
                                                : 0.0f;
        float latSkid = tire.optimumSA != 0.0f ? std::fabs(GetWheelSlipAngle(i)) / tire.optimumSA * kSkidLatScale *
                                                     variant.tireSkidLatBias
                                               : 0.0f;
        if (slipSign[i].changed || rim + carSpeed < kSkidMinRollSpeed)
            longSkid = 0.0f;
        if (carSpeed < kSkidMinLatSpeed)
            latSkid = 0.0f;
        const Vector3 inWheel = ToWheelFrame(contact, i);
        const float longValue = SlideShare(std::fabs(rim - inWheel.y)) * longSkid;
        const float latValue = SlideShare(std::fabs(inWheel.x)) * latSkid;
        const float level = std::max(longValue, latValue);
        presentation.skidLevels[i] = std::min(int(level), kMaxSkidLevel);
        const bool loose = IsLooseSurface(wheel.surface);
        if ((variant.tireSmokeBias != 0.0f && level >= kSmokeLevel / variant.tireSmokeBias) ||
            (loose && carSpeed > kLooseSurfaceSmokeSpeed))
            presentation.smokeFlags[i] = 1;
        if (int(longValue) > 0)
            presentation.skidMarkFlags[i] |= 1;
        if (int(latValue) > 0)
            presentation.skidMarkFlags[i] |= 2;
        if (!loose) {
            presentation.skidSoundLevel += int(level * kSkidSoundScale * variant.tireSkidSoundBias);
            presentation.skidSoundLevel = std::min(presentation.skidSoundLevel, kMaxSkidLevel);
        }
    }
}

void ClientSimulator::DetectSlipSign()
{
    for (int i = 0; i < kWheelCount; ++i)
        slipSign[i].Update(wheels[i].slipRatio);
}

void ClientSimulator::WearTyres(float metres, float seconds)
{
    const CarPhysicsParams& p = *params;
    for (int i = 0; i < kWheelCount; ++i) {
        const int stage = std::clamp(wear.stage[i], 0, kTyreStageBad);
        float progress = wear.progress[i];
        const float distance = variant.tireWearByDist[stage];
        if (distance > 0.0f)
            progress += metres / distance / 1000.0f * rules.ruleTireWearFactor;
        if (presentation.skidMarkFlags[i] && stage != kTyreStageBad) {
            const TireParams& tire = p.tire[i];
            const float period = stage == 0 ? tire.newPeriod : stage == 1 ? tire.goodPeriod : tire.weakPeriod;
            const float compound = p.compoundFactor[kCompoundNewPeriod + stage];
            const float share = (presentation.skidMarkFlags[i] & 2) ? kLateralWearShare : kLongWearShare;
            if (period * compound > 0.0f)
                progress += rules.ruleTireWearFactor * share * seconds / (period * compound);
        }
        progress = std::clamp(progress, 0.0f, 1.0f);
        if (progress >= 1.0f && stage < kTyreStageBad) {
            wear.stage[i] = stage + 1;
            progress = 0.0f;
        }
        wear.progress[i] = progress;
    }
}

void ClientSimulator::Backfire(float seconds)
{
    const bool fired = engine.UpdateBackfire(throttle, seconds, params->backfireRate,
                                       [this](int n) { return random.RandomIntBelow(0, n); });
    presentation.backfire = fired ? 1 : 0;
}

void ClientSimulator::HeatBrakes(float seconds)
{
    const float spin[kWheelCount] = {wheels[0].wheelSpeed, wheels[1].wheelSpeed, wheels[2].wheelSpeed, wheels[3].wheelSpeed};
    brakes.Heat(seconds, params->brakeTorqueFront, params->brakeTorqueRear, spin);
}
