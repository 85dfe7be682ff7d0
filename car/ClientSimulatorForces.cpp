// ClientSimulator::ComputeForces: the forces of one step from the car's state, component by
// component: air, suspension, anti-roll bars, engine and clutch, driveline, tyres, rolling
// resistance, brakes and their aids, the wheels' angular accelerations, the differential, and
// the body's stabilising torques. Runs once per car per 5 ms step: nothing here allocates.

#include "car/ClientSimulator.h"

#include "core/Units.h"

#include "car/CarAero.h"
#include "car/CarBrake.h"
#include "car/CarClutch.h"
#include "car/CarDrivetrain.h"
#include "car/CarEngine.h"
#include "car/CarSuspension.h"
#include "car/CarTyre.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRollingResistance = 0.011f;      // N per N of load
constexpr float kMinRollingImpulse = 0.001f;      // N s below which the plain resistance applies
constexpr float kNonDrivenWheelDamping = 10.0f;   // a free wheel's acceleration is divided by this
constexpr float kFullSlidingSpeed = 1.0f;         // m/s of sliding for the full tyre force
constexpr float kSideStopShare = 0.5f;            // of the side force that stops a wheel's side slide in a step
constexpr float kSideStopSpeed = 2.0f;            // m/s of rolling below which that limit holds
constexpr float kRearTractionMinShare = 0.8f;     // lateral grip a mode-2 spinning rear wheel keeps
constexpr float kSteeringFeedbackGain = 0.0001f;  // per N of front lateral force
constexpr float kFrontRollCenterShare = -0.3f;    // of rollCenterBack for the front wheels
constexpr float kRollCenterLimit = 25.0f;         // K of the roll-centre moment's soft limit
constexpr float kRollCenterGain = 0.8f;
constexpr float kRollDamping = 1000.0f;           // N m per rad/s of roll
constexpr float kYawLimitBase = 7.0f;             // K of the yaw soft limit at no body slip
constexpr float kYawLimitPerSlip = 10.0f;         // K added per quarter turn of body slip
constexpr float kYawLimitMin = 4.0f;
constexpr float kYawLimitMax = 100.0f;
constexpr float kRestSpeed = 0.1f;                // m/s and rad/s
constexpr float kRestForce = 500.0f;              // N and N m
constexpr float kHoldLiftAccel = 30.0f;           // m/s^2 per wheel still in the ground
constexpr float kHoldPenetration = -0.2f;         // m
constexpr float kTractionFastK = 0.5f;            // slip-angle factor of traction control from 30 m/s
constexpr float kTractionSlowSpeed = 30.0f;       // m/s
constexpr float kTractionKSpeed = 15.0f;          // m/s: K = 15 / speed below kTractionSlowSpeed
constexpr float kTractionKMax = 3.0f;


// A soft limit that follows c for small values and never exceeds k x inertia / 4.
float SoftLimit(float c, float k, float inertia)
{
    if (!(k * inertia > 0.0f))
        return 0.0f;
    const float x = std::min(std::fabs(c) / inertia / k, 0.5f);
    return (x - x * x) * k * inertia * Sign(c);
}

}  // namespace

// The values one force computation passes from stage to stage (body axes, SI units).
struct ClientSimulator::ForceStep {
    float speed = 0.0f;                          // m/s of the centre of mass
    Vector3 direction;                           // its unit direction, zero at standstill
    float dt = 0.0f;                             // s of the step
    float beta = 0.0f;                           // rad of body slip
    // Engine and driveline.
    float ratio = 0.0f;                          // the current gear's ratio
    float finalRatio = 0.0f;
    float engineInertia = 0.0f;                  // kg m^2
    float wheelSideSpeed = 0.0f;                 // rad/s the engine would turn at with the wheels
    bool clutchLocked = false;
    float gearboxTorque = 0.0f;                  // N m into the gearbox
    float drivelineInertia = 0.0f;               // kg m^2 seen by each driven wheel
    float driveTotal = 0.0f;                     // N m at the driven wheels, after the friction
    // Per wheel.
    float slipAngle[kWheelCount] = {};           // rad
    float rearSlipAngle = 0.0f;                  // rad, the rear pair's mean
    float load[kWheelCount] = {};                // N on the tyre
    float slipRatio[kWheelCount] = {};
    float tyreLongForce[kWheelCount] = {};       // N, before the rolling resistance
    Vector3 contactVelocity[kWheelCount];        // m/s in the wheel's frame
    float wheelInertia[kWheelCount] = {};        // kg m^2
    float resistance[kWheelCount] = {};          // N m of rolling resistance
    float brakeTorque[kWheelCount] = {};         // N m against the spin: brakes and aids
    // Body.
    float lateralForce[kWheelCount] = {};        // N of each tyre along the body's x
    float rollMoment[kWheelCount] = {};          // N m of each tyre about the body's y
    float rollCentre[kWheelCount] = {};          // each wheel's roll-centre factor
    float rollCorrection = 0.0f;                 // N m the roll centres change the roll torque by
};

void ClientSimulator::ComputeForces(CarForces& f)
{
    RefreshBodyFrame();
    ForceStep s;
    f = CarForces{};
    s.speed = frame.velocity.Length();
    s.direction = s.speed > 0.0f ? frame.velocity * (1.0f / s.speed) : Vector3{};
    s.dt = float(stepMs) * 0.001f;
    s.beta = GetBodySlipAngle();
    steeringFeedback = 0.0f;

    ComputeAirAndWeight(f, s);
    ComputeSuspension(f);
    TransferAntiRoll(f, 0, 1, params->antiRoll.frontK, params->antiRoll.frontD);
    TransferAntiRoll(f, 2, 3, params->antiRoll.rearK, params->antiRoll.rearD);
    ComputeEngineAndClutch(f, s);
    ComputeDriveline(s);
    for (int i = 0; i < kWheelCount; ++i)
        s.slipAngle[i] = GetWheelSlipAngle(i);
    s.rearSlipAngle = 0.5f * (s.slipAngle[2] + s.slipAngle[3]);
    for (int i = kWheelCount - 1; i >= 0; --i)
        ComputeTyre(f, s, i);
    AddDriveAndRolling(f, s);
    ComputeBrakes(s);
    ApplyTractionControl(f, s);
    ApplyStabilityControl(s);
    ComputeWheelAccelerations(f, s);
    ApplyDifferential(f);
    ApplyContactForces(f, s);
    LimitBodyTorques(f, s);
    ApplyRestRule(f, s);

    // The accelerations the force gives, in g.
    const Vector3 bodyForce = frame.ToBody(f.force);
    const float weight = params->GetMass() * kRoundedGravity;
    f.latAccelG = weight > 0.0f ? bodyForce.x / weight : 0.0f;
    f.longAccelG = weight > 0.0f ? bodyForce.y / weight : 0.0f;
}

// Drag (N, against the motion) and the weight with the downforce (N, along the world's down).
void ClientSimulator::ComputeAirAndWeight(CarForces& f, const ForceStep& s) const
{
    const CarPhysicsParams& p = *params;
    const float density = AirDensity(slipstreamShare);
    const float area = EffectiveFrontalArea(p.frontalArea, areaFactor, extraArea);
    f.dragForce = s.direction * -AeroForce(p.aeroCd, density, area, s.speed);
    const float downforce = p.Grip().downForce * AeroForce(p.downforceCd, density, p.frontalArea, s.speed);
    f.weightForce = frame.ToBody(Vector3{0.0f, 0.0f, -1.0f}) * (p.GetMass() * kStandardGravity + downforce);
}

// Each wheel's spring and damper force (N, body up), which is also the tyre's load.
void ClientSimulator::ComputeSuspension(CarForces& f)
{
    const CarPhysicsParams& p = *params;
    const float suspensionFactor = p.Grip().suspension * p.Accel().suspension;
    for (int i = 0; i < kWheelCount; ++i) {
        WheelState& wheel = wheels[i];
        float force = SuspensionForce(i < 2 ? p.frontSuspension : p.backSuspension, wheel.compression,
                                      wheel.compressionVelocity, rollTransfer[i], suspensionFactor,
                                      (forceFlags & kForceNoSprings) != 0, frame.mass);
        if (!wheel.inContact || (forceFlags & kForceNoSuspension))
            force = 0.0f;
        f.suspensionForce[i] = Vector3{0.0f, 0.0f, force};
        f.wheelLoadNeg[i] = -force;
        wheel.currentLoad = force;
    }
}

// The anti-roll bar of one axle moves load (N) from one wheel to the other; a transfer that
// would lift a wheel off its spring is not made, and that wheel follows the other's travel.
void ClientSimulator::TransferAntiRoll(CarForces& f, int left, int right, float k, float d)
{
    WheelState& l = wheels[left];
    WheelState& r = wheels[right];
    const float transfer = AntiRollTransfer(k, d, l.compression, r.compression, l.compressionVelocity,
                                            r.compressionVelocity, params->rollCenterBack);
    const float loadLeft = -f.wheelLoadNeg[left];
    const float loadRight = -f.wheelLoadNeg[right];
    if (loadLeft + transfer >= 0.0f && loadRight - transfer >= 0.0f) {
        f.suspensionForce[left].z += transfer;
        f.suspensionForce[right].z -= transfer;
        f.wheelLoadNeg[left] -= transfer;
        f.wheelLoadNeg[right] += transfer;
    } else if (loadLeft + transfer < 0.0f) {
        l.compression = r.compression;
    } else {
        r.compression = l.compression;
    }
}

// The engine's angular acceleration (rad/s^2) and the torque (N m) it passes to the gearbox:
// all of it while the clutch holds, the slipping clutch's torque otherwise.
void ClientSimulator::ComputeEngineAndClutch(CarForces& f, ForceStep& s) const
{
    const CarPhysicsParams& p = *params;
    const float rpm = engine.GetRpm();
    const float engineTorque = GetEngineTorque(rpm, throttle);
    s.engineInertia = p.GetDrivetrainInertia();
    s.ratio = p.gearRatio[gearbox.GetGear()];
    s.finalRatio = p.GetFinalDriveRatio();
    s.wheelSideSpeed = GetWheelEngineSpeed();
    s.clutchLocked = ClutchCanLock();
    const float clutchTorque = SlippingClutchTorque(s.ratio, s.wheelSideSpeed, engine.GetSpeed(), p.clutchTorque, clutch);
    if (s.clutchLocked) {
        f.engineAccel = s.engineInertia > 0.0f ? engineTorque / s.engineInertia : 0.0f;
        s.gearboxTorque = engineTorque;
    } else {
        f.engineAccel = s.engineInertia > 0.0f ? (clutchTorque + engineTorque) / s.engineInertia : 0.0f;
        s.gearboxTorque = -clutchTorque;
    }
}

// The driveline behind the driven wheels: its inertia (kg m^2) and the drive torque (N m) left
// after its friction.
void ClientSimulator::ComputeDriveline(ForceStep& s) const
{
    const CarPhysicsParams& p = *params;
    s.drivelineInertia = DrivelineInertiaAtWheels(p.gearInertia[gearbox.GetGear()], s.ratio, s.clutchLocked, s.engineInertia,
                                                  p.drivelineInertia, s.finalRatio, p.GetDrivenWheelsInertia());
    float drivenSpeed = 0.0f;
    int drivenCount = 0;
    for (int i = 0; i < kWheelCount; ++i) {
        if (p.IsDrivenWheel(i)) {
            drivenSpeed += wheels[i].wheelSpeed;
            ++drivenCount;
        }
    }
    drivenSpeed = drivenCount > 0 ? drivenSpeed / float(drivenCount) : 0.0f;
    const float drivelineFriction = DrivelineFriction(p.drivelineFricCurve, p.drivelineFricPointCount, s.wheelSideSpeed,
                                                      drivenSpeed, s.drivelineInertia, s.dt);
    s.driveTotal = s.gearboxTorque * s.ratio * p.driveRatioFactor * s.finalRatio - Sign(drivenSpeed) * drivelineFriction;
}

// One tyre's longitudinal and lateral force (N, the wheel's frame): the slip curves, the grip of
// load, road and wear, combined slip, and the limits at walking pace.
void ClientSimulator::ComputeTyre(CarForces& f, ForceStep& s, int i) const
{
    const CarPhysicsParams& p = *params;
    const WheelState& wheel = wheels[i];
    const TireParams& tire = p.tire[i];
    f.wheels[i].compressionVelocity = wheel.compressionVelocity;
    f.wheels[i].wheelSpeed = wheel.wheelSpeed;
    s.load[i] = std::min(std::max(-f.wheelLoadNeg[i], 0.0f), kMaxTyreLoad);
    s.contactVelocity[i] = ToWheelFrame(GetContactVelocity(i), i);
    if (!wheel.inContact)
        return;
    const float slip = GetSlipRatio(i);
    const float a = s.slipAngle[i];
    const float s0 = std::max(GetOptimumSlipRatio(i), 0.0f);
    const float a0 = GetOptimumSlipAngle(i);
    s.slipRatio[i] = slip;
    const float latOverLong = tire.longFriction != 0.0f ? tire.latFriction / tire.longFriction : 1.0f;
    const float longCurve = LongitudinalCurve(slip, s0, latOverLong);
    const float latCurve = LateralCurve(a, a0);
    const float ground = std::clamp(surfaces[wheel.surface].friction, 0.0f, 1.0f);
    const float worn = WearFrictionFactor(tire, wear.stage[i], wear.progress[i]);
    const float grip = s.load[i] * ground * rules.ruleGripFactor * worn;
    float longForce = grip * std::max(p.GetLongFrictionAtLoad(i, s.load[i]) * longCurve, 0.0f) * p.Grip().longFriction *
                      p.compoundFactor[kCompoundLongFriction];
    float latForce = grip * std::max(p.GetLatFrictionAtLoad(i, s.load[i]) * latCurve, 0.0f) * p.Grip().latFriction *
                     p.compoundFactor[kCompoundLatFriction];
    // The sliding velocity of the tread over the road, in the road's plane.
    const Vector3& contact = s.contactVelocity[i];
    const float slideLong = tire.radius * wheel.wheelSpeed - contact.y;
    const float slideLat = -contact.x;
    longForce *= Sign(slideLong);
    latForce *= Sign(slideLat);
    const float sliding = std::sqrt(slideLong * slideLong + slideLat * slideLat);
    const float x = sliding > 0.0f ? slideLong / sliding : 0.0f;
    const float y = sliding > 0.0f ? slideLat / sliding : 0.0f;
    const float rising = std::fabs(slip) < s0 ? longCurve : 1.0f;
    const float coupling = std::clamp((latCurve * rising) * (latCurve * rising), 0.0f, 1.0f);
    const GripShares shares = CombinedSlipShares(x, y, coupling);
    float longShare = std::fabs(shares.longitudinal);
    float latShare = std::fabs(shares.lateral);
    if (slipSign[i].changed)
        latShare = 1.0f;
    if (i >= 2 && aids.tractionControlMode == 2 && s.ratio * slip < 0.0f)
        latShare = std::max(latShare, kRearTractionMinShare);
    longForce *= std::min(longShare, 1.0f);
    latForce *= std::min(latShare, 1.0f);
    if (sliding < kFullSlidingSpeed) {
        longForce *= sliding;
        latForce *= sliding;
    }
    // At walking pace a spinning or locked wheel slides fast along its tread while its side
    // slide is tiny: the side force, scaled by the whole slide, would push the contact point
    // past still within one step and the next step back (a shimmy at rest). The side force
    // stops at half of what brings this wheel's share of the car to no side slide in one step
    // (below 2 m/s; faster, the side slide of any real slip angle is far beyond the limit).
    if (std::fabs(contact.y) < kSideStopSpeed) {
        const float sideStop = kSideStopShare * (frame.mass / 4.0f) * std::fabs(slideLat) / s.dt;
        latForce = std::clamp(latForce, -sideStop, sideStop);
    }
    f.longForce[i] = s.tyreLongForce[i] = longForce;
    f.latForce[i] = latForce;
}

// Drive (N m, shared by the driven wheels) and tyre reaction torques; the rolling resistance as
// a torque on the wheel and a force (N) that cannot reverse a quarter of the car in one step.
void ClientSimulator::AddDriveAndRolling(CarForces& f, ForceStep& s) const
{
    const CarPhysicsParams& p = *params;
    for (int i = 0; i < kWheelCount; ++i) {
        const TireParams& tire = p.tire[i];
        if (p.IsDrivenWheel(i)) {
            f.driveTorque[i] = s.driveTotal / float(p.GetDrivenWheelCount());
            s.wheelInertia[i] = s.drivelineInertia;
        } else {
            f.driveTorque[i] = 0.0f;
            s.wheelInertia[i] = tire.inertia;
        }
        f.reactionTorque[i] = -s.tyreLongForce[i] * tire.radius;
        if (!wheels[i].inContact)
            continue;
        const float rolling = kRollingResistance * s.load[i];
        s.resistance[i] = -Sign(wheels[i].wheelSpeed) * rolling * tire.radius;
        const float u = s.contactVelocity[i].y;
        if (rolling * s.dt < kMinRollingImpulse)
            f.longForce[i] += -Sign(u) * rolling;
        else
            f.longForce[i] += -Sign(u) * rolling * std::min(1.0f, (frame.mass / 4.0f) * std::fabs(u) / (s.dt * rolling));
    }
}

// The brake torques (N m against the spin), through ABS, and the handbrake on the rear wheels.
void ClientSimulator::ComputeBrakes(ForceStep& s)
{
    const CarPhysicsParams& p = *params;
    const float brake = brakes.GetPedal();
    BrakeAidState& brakeAids = brakes.GetAids();
    const bool braking = brake > 0.0f || handbrake;
    for (int i = 0; i < kWheelCount; ++i) {
        const TireParams& tire = p.tire[i];
        float torque = 0.0f;
        if (braking) {
            torque = (i < 2 ? p.brakeTorqueFront : p.brakeTorqueRear) * brake;
            if (aids.absEnabled && s.speed > kAbsMinSpeed && torque > 0.0f) {
                const float threshold = tire.optimumSR != 0.0f ? tire.absSR * GetOptimumSlipRatio(i) / tire.optimumSR : 0.0f;
                bool engaged = brakeAids.absEngaged[i] != 0;
                torque = AbsBrakeTorque(torque, s.slipRatio[i], threshold, std::fabs(s.tyreLongForce[i] * tire.radius), engaged);
                brakeAids.absEngaged[i] = engaged ? 1 : 0;
            } else {
                brakeAids.absEngaged[i] = 0;
            }
            if (handbrake && i >= 2)
                torque += 2.0f * p.brakeTorqueRear;
        } else {
            brakeAids.absEngaged[i] = 0;
        }
        s.brakeTorque[i] = torque;
    }
}

// Traction control brakes a spinning driven wheel by a share of its drive torque (N m).
void ClientSimulator::ApplyTractionControl(const CarForces& f, ForceStep& s)
{
    if (!((aids.tractionControlMode != 0 || aids.aiDriving) && aids.tractionControlEnabled && s.speed > kTractionMinSpeed))
        return;
    const CarPhysicsParams& p = *params;
    for (int i = 0; i < kWheelCount; ++i) {
        const TireParams& tire = p.tire[i];
        const float slip = s.slipRatio[i];
        const float a = s.slipAngle[i];
        const bool spinning = throttle != 0.0f && clutch != 0.0f && s.ratio * slip < 0.0f && !slipSign[i].changed;
        if (!spinning)
            continue;
        float factor = 1.0f;
        if (aids.tractionControlMode == 1 && !aids.aiDriving && std::fabs(a) < kTractionAngleRange)
            factor = TractionAngleFactor(a);
        bool apply;
        if (s.speed >= kTractionFastSpeed && std::fabs(slip) > tire.optimumSR) {
            factor *= kTractionFastBoost;
            apply = true;
        } else {
            const float k = s.speed < kTractionSlowSpeed ? std::clamp(kTractionKSpeed / s.speed, kTractionFastK, kTractionKMax)
                                                         : kTractionFastK;
            apply = tire.optimumSA * k < std::fabs(a);
        }
        if (apply && factor > 0.0f) {
            s.brakeTorque[i] += factor * std::fabs(f.driveTorque[i]);
            brakes.GetAids().tractionLight = 1;
        }
    }
}

// Stability control brakes the wheels of one side (N m) against a rear slide that the yaw does
// not follow.
void ClientSimulator::ApplyStabilityControl(ForceStep& s)
{
    if (!((aids.stabilityControl || aids.aiDriving) && s.speed > kStabilityMinSpeed))
        return;
    const CarPhysicsParams& p = *params;
    BrakeAidState& brakeAids = brakes.GetAids();
    if (brakeAids.stabilityThreshold < 0.0f)
        brakeAids.stabilityThreshold = kStabilityThresholdShare * p.tire[2].optimumSA;
    const float yawRate = frame.angularVelocity.z;
    if (!(std::fabs(s.rearSlipAngle) > brakeAids.stabilityThreshold && yawRate * s.rearSlipAngle < 0.0f))
        return;
    const float share = StabilityShare(s.rearSlipAngle, brakeAids.stabilityThreshold);
    for (int i = 0; i < kWheelCount; ++i) {
        if (!(wheels[i].wheelSpeed > 0.0f))
            continue;
        const bool left = i % 2 == 0;
        if ((s.rearSlipAngle > 0.0f) == left)
            s.brakeTorque[i] += p.GetMass() * share;
        brakeAids.stabilityLight = 1;
    }
}

// Each wheel's angular acceleration (rad/s^2): the resisting torques can at most stop it this
// step. A free wheel answers torques ten times slower; the torque that stops it in one step is
// counted with that same slowness, so that a brake can hold it still.
void ClientSimulator::ComputeWheelAccelerations(CarForces& f, const ForceStep& s) const
{
    const CarPhysicsParams& p = *params;
    for (int i = 0; i < kWheelCount; ++i) {
        const float spin = wheels[i].wheelSpeed;
        const float slowness = p.IsDrivenWheel(i) ? 1.0f : kNonDrivenWheelDamping;
        float resisting = s.resistance[i] - Sign(spin) * s.brakeTorque[i];
        const float most = std::fabs(spin) * s.wheelInertia[i] * slowness / s.dt;
        resisting = std::clamp(resisting, -most, most);
        float accel =
            s.wheelInertia[i] > 0.0f ? (resisting + f.driveTorque[i] + f.reactionTorque[i]) / s.wheelInertia[i] : 0.0f;
        accel /= slowness;
        f.wheels[i].angularAccel = accel;
        f.wheels[i].loadTerm = p.tire[i].mass != 0.0f ? f.wheelLoadNeg[i] / p.tire[i].mass : 0.0f;
    }
}

// The limited-slip differential pulls the driven pair's angular speeds together (rad/s^2).
void ClientSimulator::ApplyDifferential(CarForces& f) const
{
    const CarPhysicsParams& p = *params;
    const int first = p.IsDrivenWheel(2) && p.IsDrivenWheel(3) ? 2 : 0;
    const float lsd = f.engineAccel > 0.0f ? p.lsdAccel : p.lsdDeaccel;
    const float coupling = LsdAcceleration(lsd, wheels[first].wheelSpeed, wheels[first + 1].wheelSpeed, p.tire[0].inertia);
    f.wheels[first].angularAccel -= coupling;
    f.wheels[first + 1].angularAccel += coupling;
}

// The forces at the contact points (tyre, suspension, surface drag), then the body's own (drag,
// weight, push), and the roll-centre transfer left for the next computation.
void ClientSimulator::ApplyContactForces(CarForces& f, ForceStep& s)
{
    const CarPhysicsParams& p = *params;
    for (int i = 0; i < kWheelCount; ++i) {
        const Vector3 point = GetWheelContactPoint(i);
        const float angle = GetWheelSteerAngle(i);
        Vector3 longAxis{0.0f, 1.0f, 0.0f};
        Vector3 latAxis{1.0f, 0.0f, 0.0f};
        if (angle != 0.0f) {
            const float c = std::cos(angle);
            const float sine = std::sin(angle);
            longAxis = Vector3{-sine, c, 0.0f};
            latAxis = Vector3{c, sine, 0.0f};
        }
        const Vector3 tyreForce = longAxis * f.longForce[i] + latAxis * f.latForce[i];
        AddForceAtPosition(f, point, tyreForce);
        s.lateralForce[i] = tyreForce.x;
        s.rollMoment[i] = Vector3::Cross(point - p.cgPosition, tyreForce).y;
        AddForceAtPosition(f, point, f.suspensionForce[i]);
        AddSurfaceDrag(f, i, point);
        if (i < 2)
            steeringFeedback += kSteeringFeedbackGain * f.latForce[i];
        s.rollCentre[i] = i < 2 ? kFrontRollCenterShare * p.rollCenterBack : p.rollCenterBack;
    }
    AddExtraForces(f);
    AddForceAtPosition(f, p.cgPosition, f.dragForce);
    AddForceAtPosition(f, p.cgPosition, f.weightForce);
    AddForceAtPosition(f, p.cgPosition, Vector3{0.0f, booster.GetPushForce(), 0.0f});
    s.rollCorrection = 0.0f;
    for (int i = 0; i < kWheelCount; ++i) {
        rollTransfer[i] = 0.5f * s.lateralForce[i] * s.rollCentre[i] * (i % 2 == 1 ? -1.0f : 1.0f);
        s.rollCorrection -= s.rollMoment[i] * s.rollCentre[i];
    }
}

// A loose surface's drag on a wheel (N against the contact point's motion, by the wheel's load),
// weaker below the surface's full-drag speed.
void ClientSimulator::AddSurfaceDrag(CarForces& f, int i, const Vector3& point) const
{
    const SurfaceParams& surface = surfaces[wheels[i].surface];
    const float wheelLoad = std::max(0.0f, -f.wheelLoadNeg[i]);
    const Vector3 pointVelocity = frame.PointVelocity(point);
    const float pointSpeed = pointVelocity.Length();
    if (pointSpeed > 0.0f && surface.resistive != 0.0f && wheelLoad > 0.0f) {
        Vector3 drag = pointVelocity * (-surface.resistive * wheelLoad / pointSpeed);
        if (surface.resistiveVel != 0.0f && surface.resistiveVel > pointSpeed)
            drag *= pointSpeed / surface.resistiveVel;
        AddForceAtPosition(f, point, drag);
    }
}

// Torque limits in body axes (N m): yaw softly limited, the roll-centre moment replaced by its
// softly limited share, roll damped.
void ClientSimulator::LimitBodyTorques(CarForces& f, const ForceStep& s) const
{
    Vector3 torque = frame.ToBody(f.torque);
    torque.y += s.rollCorrection;
    const float yawK = std::clamp(std::fabs(s.beta) / kHalfPi * kYawLimitPerSlip + kYawLimitBase, kYawLimitMin, kYawLimitMax);
    torque.z = SoftLimit(torque.z, yawK, frame.inertia.z);
    torque.y += kRollCenterGain * SoftLimit(s.rollCorrection, kRollCenterLimit, frame.inertia.y) - s.rollCorrection;
    torque.y -= kRollDamping * frame.angularVelocity.y;
    f.torque = frame.ToWorld(torque);
}

// A car standing still stays where it is; a held car only lifts its wheels out of the ground.
void ClientSimulator::ApplyRestRule(CarForces& f, const ForceStep& s) const
{
    if (s.speed < kRestSpeed && frame.angularVelocity.Length() < kRestSpeed && f.force.Length() < kRestForce &&
        f.torque.Length() < kRestForce) {
        f.atRest = 1;
        f.force = f.torque = Vector3{};
    }
    if (!holdInPlace)
        return;
    f.force = f.torque = Vector3{};
    for (int i = 0; i < kWheelCount; ++i) {
        if (heldPenetration[i] > kHoldPenetration)
            AddForceAtPosition(f, params->cgPosition, Vector3{0.0f, 0.0f, params->GetMass() * kHoldLiftAccel});
    }
}
