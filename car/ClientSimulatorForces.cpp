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

void ClientSimulator::ComputeForces(CarForces& f)
{
    RefreshBodyFrame();
    const CarPhysicsParams& p = *params;

    // 1. A fresh record; the body's motion.
    f = CarForces{};
    const Vector3 velocity = frame.velocity;
    const float speed = velocity.Length();
    const Vector3 direction = speed > 0.0f ? velocity * (1.0f / speed) : Vector3{};
    const float dt = float(stepMs) * 0.001f;
    const float beta = GetBodySlipAngle();
    steeringFeedback = 0.0f;

    // 2. Air and weight.
    const float density = AirDensity(slipstreamShare);
    const float area = EffectiveFrontalArea(p.frontalArea, areaFactor, extraArea);
    f.dragForce = direction * -AeroForce(p.aeroCd, density, area, speed);
    const float downforce = p.Grip().downForce * AeroForce(p.downforceCd, density, p.frontalArea, speed);
    f.weightForce = frame.ToBody(Vector3{0.0f, 0.0f, -1.0f}) * (p.GetMass() * kStandardGravity + downforce);

    // 3. Suspension.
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

    // 4. Anti-roll bars: a transfer that would lift a wheel off its spring is not made.
    auto antiRoll = [&](int left, int right, float k, float d) {
        WheelState& l = wheels[left];
        WheelState& r = wheels[right];
        const float transfer = AntiRollTransfer(k, d, l.compression, r.compression, l.compressionVelocity,
                                                r.compressionVelocity, p.rollCenterBack);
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
    };
    antiRoll(0, 1, p.antiRoll.frontK, p.antiRoll.frontD);
    antiRoll(2, 3, p.antiRoll.rearK, p.antiRoll.rearD);

    // 5. Engine and clutch.
    const float rpm = engineSpeed * kRadPerSecToRpm;
    const float engineTorque = GetEngineTorque(rpm, throttle);
    const float engineInertia = p.GetDrivetrainInertia();
    const float ratio = p.gearRatio[gear];
    const float finalRatio = p.GetFinalDriveRatio();
    const float wheelSideSpeed = GetWheelEngineSpeed();
    const bool locked = ClutchCanLock();
    const float clutchTorque = SlippingClutchTorque(ratio, wheelSideSpeed, engineSpeed, p.clutchTorque, clutch);
    float gearboxTorque;
    if (locked) {
        f.engineAccel = engineInertia > 0.0f ? engineTorque / engineInertia : 0.0f;
        gearboxTorque = engineTorque;
    } else {
        f.engineAccel = engineInertia > 0.0f ? (clutchTorque + engineTorque) / engineInertia : 0.0f;
        gearboxTorque = -clutchTorque;
    }

    // 6. The driveline behind the driven wheels.
    const float drivelineInertia = DrivelineInertiaAtWheels(p.gearInertia[gear], ratio, locked, engineInertia,
                                                            p.drivelineInertia, finalRatio, p.GetDrivenWheelsInertia());
    float drivenSpeed = 0.0f;
    int drivenCount = 0;
    for (int i = 0; i < kWheelCount; ++i) {
        if (p.IsDrivenWheel(i)) {
            drivenSpeed += wheels[i].wheelSpeed;
            ++drivenCount;
        }
    }
    drivenSpeed = drivenCount > 0 ? drivenSpeed / float(drivenCount) : 0.0f;
    const float drivelineFriction = DrivelineFriction(p.drivelineFricCurve, p.drivelineFricPointCount, wheelSideSpeed,
                                                      drivenSpeed, drivelineInertia, dt);
    const float driveTotal = gearboxTorque * ratio * p.driveRatioFactor * finalRatio - Sign(drivenSpeed) * drivelineFriction;

    // 7. Slip angles; the rear's mean serves stability control.
    float slipAngle[kWheelCount];
    for (int i = 0; i < kWheelCount; ++i)
        slipAngle[i] = GetWheelSlipAngle(i);
    const float rearSlipAngle = 0.5f * (slipAngle[2] + slipAngle[3]);

    // 8. Tyres.
    float load[kWheelCount] = {};
    float slipRatio[kWheelCount] = {};
    float tyreLongForce[kWheelCount] = {};
    Vector3 contactVelocity[kWheelCount];
    for (int i = kWheelCount - 1; i >= 0; --i) {
        const WheelState& wheel = wheels[i];
        const TireParams& tire = p.tire[i];
        f.wheels[i].compressionVelocity = wheel.compressionVelocity;
        f.wheels[i].wheelSpeed = wheel.wheelSpeed;
        load[i] = std::min(std::max(-f.wheelLoadNeg[i], 0.0f), kMaxTyreLoad);
        contactVelocity[i] = ToWheelFrame(GetContactVelocity(i), i);
        if (!wheel.inContact)
            continue;
        const float s = GetSlipRatio(i);
        const float a = slipAngle[i];
        const float s0 = std::max(GetOptimumSlipRatio(i), 0.0f);
        const float a0 = GetOptimumSlipAngle(i);
        slipRatio[i] = s;
        const float latOverLong = tire.longFriction != 0.0f ? tire.latFriction / tire.longFriction : 1.0f;
        const float longCurve = LongitudinalCurve(s, s0, latOverLong);
        const float latCurve = LateralCurve(a, a0);
        const float ground = std::clamp(surfaces[wheel.surface].friction, 0.0f, 1.0f);
        const float worn = WearFrictionFactor(tire, wear.stage[i], wear.progress[i]);
        const float grip = load[i] * ground * rules.ruleGripFactor * worn;
        float longForce = grip * std::max(p.GetLongFrictionAtLoad(i, load[i]) * longCurve, 0.0f) * p.Grip().longFriction *
                          p.compoundFactor[kCompoundLongFriction];
        float latForce = grip * std::max(p.GetLatFrictionAtLoad(i, load[i]) * latCurve, 0.0f) * p.Grip().latFriction *
                         p.compoundFactor[kCompoundLatFriction];
        // The sliding velocity of the tread over the road, in the road's plane.
        const float slideLong = tire.radius * wheel.wheelSpeed - contactVelocity[i].y;
        const float slideLat = -contactVelocity[i].x;
        longForce *= Sign(slideLong);
        latForce *= Sign(slideLat);
        const float sliding = std::sqrt(slideLong * slideLong + slideLat * slideLat);
        const float x = sliding > 0.0f ? slideLong / sliding : 0.0f;
        const float y = sliding > 0.0f ? slideLat / sliding : 0.0f;
        const float rising = std::fabs(s) < s0 ? longCurve : 1.0f;
        const float coupling = std::clamp((latCurve * rising) * (latCurve * rising), 0.0f, 1.0f);
        const GripShares shares = CombinedSlipShares(x, y, coupling);
        float longShare = std::fabs(shares.longitudinal);
        float latShare = std::fabs(shares.lateral);
        if (slipSignChanged[i])
            latShare = 1.0f;
        if (i >= 2 && aids.tractionControlMode == 2 && ratio * s < 0.0f)
            latShare = std::max(latShare, kRearTractionMinShare);
        longForce *= std::min(longShare, 1.0f);
        latForce *= std::min(latShare, 1.0f);
        if (sliding < kFullSlidingSpeed) {
            longForce *= sliding;
            latForce *= sliding;
        }
        f.longForce[i] = tyreLongForce[i] = longForce;
        f.latForce[i] = latForce;
    }

    // 9. Drive and reaction torques; 10. rolling resistance.
    float wheelInertia[kWheelCount];
    float resistance[kWheelCount] = {};
    for (int i = 0; i < kWheelCount; ++i) {
        const TireParams& tire = p.tire[i];
        if (p.IsDrivenWheel(i)) {
            f.driveTorque[i] = driveTotal / float(p.GetDrivenWheelCount());
            wheelInertia[i] = drivelineInertia;
        } else {
            f.driveTorque[i] = 0.0f;
            wheelInertia[i] = tire.inertia;
        }
        f.reactionTorque[i] = -tyreLongForce[i] * tire.radius;
        if (!wheels[i].inContact)
            continue;
        const float rolling = kRollingResistance * load[i];
        resistance[i] = -Sign(wheels[i].wheelSpeed) * rolling * tire.radius;
        const float u = contactVelocity[i].y;
        if (rolling * dt < kMinRollingImpulse)
            f.longForce[i] += -Sign(u) * rolling;
        else
            f.longForce[i] += -Sign(u) * rolling * std::min(1.0f, (frame.mass / 4.0f) * std::fabs(u) / (dt * rolling));
    }

    // 11. Brakes and ABS; 12. traction control; 13. stability control: torques against the spin.
    float brakeTorque[kWheelCount] = {};
    const bool braking = brake > 0.0f || handbrake;
    for (int i = 0; i < kWheelCount; ++i) {
        const TireParams& tire = p.tire[i];
        float torque = 0.0f;
        if (braking) {
            torque = (i < 2 ? p.brakeTorqueFront : p.brakeTorqueRear) * brake;
            if (aids.absEnabled && speed > kAbsMinSpeed && torque > 0.0f) {
                const float threshold = tire.optimumSR != 0.0f ? tire.absSR * GetOptimumSlipRatio(i) / tire.optimumSR : 0.0f;
                bool engaged = absEngaged[i] != 0;
                torque = AbsBrakeTorque(torque, slipRatio[i], threshold, std::fabs(tyreLongForce[i] * tire.radius), engaged);
                absEngaged[i] = engaged ? 1 : 0;
            } else {
                absEngaged[i] = 0;
            }
            if (handbrake && i >= 2)
                torque += 2.0f * p.brakeTorqueRear;
        } else {
            absEngaged[i] = 0;
        }
        brakeTorque[i] = torque;
    }
    if ((aids.tractionControlMode != 0 || aids.aiDriving) && aids.tractionControlEnabled && speed > kTractionMinSpeed) {
        for (int i = 0; i < kWheelCount; ++i) {
            const TireParams& tire = p.tire[i];
            const float s = slipRatio[i];
            const float a = slipAngle[i];
            const bool spinning = throttle != 0.0f && clutch != 0.0f && ratio * s < 0.0f && !slipSignChanged[i];
            if (!spinning)
                continue;
            float factor = 1.0f;
            if (aids.tractionControlMode == 1 && !aids.aiDriving && std::fabs(a) < kTractionAngleRange)
                factor = TractionAngleFactor(a);
            bool apply;
            if (speed >= kTractionFastSpeed && std::fabs(s) > tire.optimumSR) {
                factor *= kTractionFastBoost;
                apply = true;
            } else {
                const float k = speed < kTractionSlowSpeed ? std::clamp(kTractionKSpeed / speed, kTractionFastK, kTractionKMax)
                                                           : kTractionFastK;
                apply = tire.optimumSA * k < std::fabs(a);
            }
            if (apply && factor > 0.0f) {
                brakeTorque[i] += factor * std::fabs(f.driveTorque[i]);
                tractionLightStep = 1;
            }
        }
    }
    if ((aids.stabilityControl || aids.aiDriving) && speed > kStabilityMinSpeed) {
        if (stabilityThreshold < 0.0f)
            stabilityThreshold = kStabilityThresholdShare * p.tire[2].optimumSA;
        const float yawRate = frame.angularVelocity.z;
        if (std::fabs(rearSlipAngle) > stabilityThreshold && yawRate * rearSlipAngle < 0.0f) {
            const float share = StabilityShare(rearSlipAngle, stabilityThreshold);
            for (int i = 0; i < kWheelCount; ++i) {
                if (!(wheels[i].wheelSpeed > 0.0f))
                    continue;
                const bool left = i % 2 == 0;
                if ((rearSlipAngle > 0.0f) == left)
                    brakeTorque[i] += p.GetMass() * share;
                stabilityLightStep = 1;
            }
        }
    }

    // 14. Each wheel's angular acceleration: the resisting torques can at most stop it this step.
    // A free wheel answers torques ten times slower; the torque that stops it in one step is
    // counted with that same slowness, so that a brake can hold it still.
    for (int i = 0; i < kWheelCount; ++i) {
        const float spin = wheels[i].wheelSpeed;
        const float slowness = p.IsDrivenWheel(i) ? 1.0f : kNonDrivenWheelDamping;
        float resisting = resistance[i] - Sign(spin) * brakeTorque[i];
        const float most = std::fabs(spin) * wheelInertia[i] * slowness / dt;
        resisting = std::clamp(resisting, -most, most);
        float accel = wheelInertia[i] > 0.0f ? (resisting + f.driveTorque[i] + f.reactionTorque[i]) / wheelInertia[i] : 0.0f;
        accel /= slowness;
        f.wheels[i].angularAccel = accel;
        f.wheels[i].loadTerm = p.tire[i].mass != 0.0f ? f.wheelLoadNeg[i] / p.tire[i].mass : 0.0f;
    }

    // 15. Limited-slip differential between the driven pair.
    {
        const int first = p.IsDrivenWheel(2) && p.IsDrivenWheel(3) ? 2 : 0;
        const float lsd = f.engineAccel > 0.0f ? p.lsdAccel : p.lsdDeaccel;
        const float coupling = LsdAcceleration(lsd, wheels[first].wheelSpeed, wheels[first + 1].wheelSpeed, p.tire[0].inertia);
        f.wheels[first].angularAccel -= coupling;
        f.wheels[first + 1].angularAccel += coupling;
    }

    // 16. The forces at the contact points, then the body's own.
    float lateralForce[kWheelCount];
    float rollMoment[kWheelCount];
    float rollCentre[kWheelCount];
    for (int i = 0; i < kWheelCount; ++i) {
        const Vector3 point = GetWheelContactPoint(i);
        const float angle = GetWheelSteerAngle(i);
        Vector3 longAxis{0.0f, 1.0f, 0.0f};
        Vector3 latAxis{1.0f, 0.0f, 0.0f};
        if (angle != 0.0f) {
            const float c = std::cos(angle);
            const float s = std::sin(angle);
            longAxis = Vector3{-s, c, 0.0f};
            latAxis = Vector3{c, s, 0.0f};
        }
        const Vector3 tyreForce = longAxis * f.longForce[i] + latAxis * f.latForce[i];
        AddForceAtPosition(f, point, tyreForce);
        lateralForce[i] = tyreForce.x;
        rollMoment[i] = Vector3::Cross(point - p.cgPosition, tyreForce).y;
        AddForceAtPosition(f, point, f.suspensionForce[i]);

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
        if (i < 2)
            steeringFeedback += kSteeringFeedbackGain * f.latForce[i];
        rollCentre[i] = i < 2 ? kFrontRollCenterShare * p.rollCenterBack : p.rollCenterBack;
    }
    AddExtraForces(f);
    AddForceAtPosition(f, p.cgPosition, f.dragForce);
    AddForceAtPosition(f, p.cgPosition, f.weightForce);
    AddForceAtPosition(f, p.cgPosition, Vector3{0.0f, pushForce, 0.0f});
    float rollCorrection = 0.0f;  // the change the roll centres make to the body's roll torque
    for (int i = 0; i < kWheelCount; ++i) {
        rollTransfer[i] = 0.5f * lateralForce[i] * rollCentre[i] * (i % 2 == 1 ? -1.0f : 1.0f);
        rollCorrection -= rollMoment[i] * rollCentre[i];
    }

    // 17. Torque limits in body axes: yaw softly limited, the roll-centre moment replaced by its
    // softly limited share, roll damped.
    Vector3 torque = frame.ToBody(f.torque);
    torque.y += rollCorrection;
    const float yawK = std::clamp(std::fabs(beta) / kHalfPi * kYawLimitPerSlip + kYawLimitBase, kYawLimitMin, kYawLimitMax);
    torque.z = SoftLimit(torque.z, yawK, frame.inertia.z);
    torque.y += kRollCenterGain * SoftLimit(rollCorrection, kRollCenterLimit, frame.inertia.y) - rollCorrection;
    torque.y -= kRollDamping * frame.angularVelocity.y;
    f.torque = frame.ToWorld(torque);

    // 18. A car standing still stays where it is.
    if (speed < kRestSpeed && frame.angularVelocity.Length() < kRestSpeed && f.force.Length() < kRestForce &&
        f.torque.Length() < kRestForce) {
        f.atRest = 1;
        f.force = f.torque = Vector3{};
    }
    if (holdInPlace) {
        f.force = f.torque = Vector3{};
        for (int i = 0; i < kWheelCount; ++i) {
            if (heldPenetration[i] > kHoldPenetration)
                AddForceAtPosition(f, p.cgPosition, Vector3{0.0f, 0.0f, p.GetMass() * kHoldLiftAccel});
        }
    }

    // 19. The accelerations the force gives, in g.
    const Vector3 bodyForce = frame.ToBody(f.force);
    const float weight = p.GetMass() * kRoundedGravity;
    f.latAccelG = weight > 0.0f ? bodyForce.x / weight : 0.0f;
    f.longAccelG = weight > 0.0f ? bodyForce.y / weight : 0.0f;
}
