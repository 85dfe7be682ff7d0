#pragma once
// ClientSimulator: the vehicle model run on this client for every locally simulated car.
//
// It supplies CarSimulator's force model and step, composed from the car's components in the
// manner of a dynamics class over its parts:
//   - aerodynamics (CarAero.h): drag and downforce;
//   - suspension and anti-roll bars (CarSuspension.h), fed by one ground ray per wheel and the
//     road's bump profile (BumpProfile.h, SurfaceParams.h);
//   - engine (CarEngine.h, with its backfires) and clutch (CarClutch.h), the gearbox's shift
//     sequence with its throttle cut, rev-matching blip and automatic clutch (CarGearbox.h);
//   - driveline and differential (CarDrivetrain.h);
//   - tyres (CarTyre.h): slip, grip curves, combined slip, rolling resistance, wear, the watch
//     on the slip's sign;
//   - brakes with ABS, traction and stability control and their state (CarBrake.h);
//   - body stabilising torques and the resting rule.
// Around them the step keeps the presentation values: skid levels, smoke, tyre wear, fuel,
// brake heat, backfires, the car-contact penalty and collision damage.
//
//   ClientSimulator simulator;                    // reads "carphysics.simulation.tolve"
//   simulator.Init(actor, &params, 1, 1000.0f, 5);
//   ... the controller's step, as CarSimulator's header shows ...
//
// ComputeForces and Step read as their stages in the order of the model; each component that
// keeps state between steps (the engine with its backfires and forced induction, the gearbox
// with its shift sequence and automatic clutch, the brakes with their heat and aids, the
// slip-sign watch) owns it and is stepped by its stage. Two cars, or two runs of one, never
// share state.

#include "car/CarBrake.h"
#include "car/CarControls.h"
#include "car/CarEngine.h"
#include "car/CarGearbox.h"
#include "car/CarTyre.h"
#include "car/CarSimulator.h"
#include "core/Random.h"

#include <cstdint>

// The variant tuning values of "carphysics.simulation.tolve".
struct SimulatorVariant {
    float tireWearByDist[4] = {10.0f, 10.0f, 10.0f, 10.0f};  // km per wear stage (new .. bad)
    float damageMinVel = 10.0f;           // compared squared with the contact's force per kg
    float damageMaxVel = 100.0f;
    float fuelCapacity = 50.0f;
    float fuelConsumptionByRPM = 2.0f;    // fuel factor at 20000 rpm (1.0 at 500 rpm)
    float rearGripAid = 1.1f;
    float longSlidingFrictionBias = 0.9f;
    float tireSkidSoundBias = 1.0f;
    float tireSmokeBias = 1.0f;
    float tireSkidLongBias = 1.0f;
    float tireSkidLatBias = 1.0f;

    // Each key read from the node with the current value as its default; null leaves all.
    void Read(const DataNode* variant);
};

class ClientSimulator : public CarSimulator {
public:
    ClientSimulator();
    ~ClientSimulator() override;

    using CarSimulator::Step;
    void ComputeForces(CarForces& forces) override;
    void Step(float seconds, CarForces& forces, CarGround& ground) override;
    void IntegrateWheels(float seconds) override;
    // Request the next gear up or down from the pending request (or the current gear).
    void ShiftUp() override;
    void ShiftDown() override;
    // The throttle request (0..1); the shift sequence turns it into the throttle.
    void SetThrottle(float value) override;
    // The steering angle asked for, within 40 degrees either way (radians, positive to the left):
    // taken as it is without the steering aid, else the aid's angle for it (below).
    void SetSteering(float angle) override;
    void SetSteering2(float angle) { CarSimulator::SetSteering(angle); }
    float ApplyCollisionDamage(const ContactPairInfo& contact, float massSum) override;
    void ApplyTuning() override;

    // --- Controls -------------------------------------------------------------------------------
    // One step's control record: the automatic reverse (FilterControls), shift requests, pedals,
    // steering, handbrake, a direct gear, and first gear for a car out of fuel.
    void ApplyControls(const CarControls& controls);
    // out = in, then the automatic reverse: with automatic shifting and automatic reverse, throttle
    // and brake trade places in reverse, and braking at a standstill asks for reverse (from first)
    // or for first (from reverse).
    void FilterControls(CarControls& out, const CarControls& in);
    // The steering window the aid allows at this speed (radians), both ends within 40 degrees.
    void GetSteeringRange(float& minAngle, float& maxAngle) const;

    // Starts a shift to gear g (0..topGear, not the current gear nor the one being shifted to).
    void RequestGear(int g);
    // The clutch: closing when idle, opening for a stall or a launch, following the shift.
    void UpdateAutoClutch(float seconds);
    // The shift sequence (with AutoShift first when shifting is automatic): throttle cut, gear
    // change at half the shift time, rev-matching blip on down-shifts.
    void UpdateShift();
    void AutoShift();
    // Fuel used per metre driven at rpm.
    float GetFuelUse(float rpm) const;
    // The most clutch the controls allow (1 - the clutch pedal).
    void SetClutchCeiling(float value) { gearbox.GetAutoClutch().ceiling = value; }

    int GetShiftState() const { return gearbox.GetShiftState(); }
    int GetPendingGear() const { return gearbox.GetPendingGear(); }
    float GetShiftElapsed() const { return gearbox.GetShiftElapsed(); }  // ms
    float GetThrottleRequest() const { return gearbox.GetThrottleRequest(); }
    bool IsAbsEngaged(int i) const { return brakes.GetAids().absEngaged[i] != 0; }
    const SimulatorVariant& GetVariant() const { return variant; }
    int GetHitCounter() const { return hitCounter; }
    int GetCarContactCounter() const { return carContactCounter; }
    float GetStabilityThreshold() const { return brakes.GetAids().stabilityThreshold; }

private:
    // The stages of ComputeForces, in their order (ClientSimulatorForces.cpp); ForceStep carries
    // one computation's values from stage to stage.
    struct ForceStep;
    void ComputeAirAndWeight(CarForces& forces, const ForceStep& step) const;
    void ComputeSuspension(CarForces& forces);
    void TransferAntiRoll(CarForces& forces, int left, int right, float k, float d);
    void ComputeEngineAndClutch(CarForces& forces, ForceStep& step) const;
    void ComputeDriveline(ForceStep& step) const;
    void ComputeTyre(CarForces& forces, ForceStep& step, int i) const;
    void AddDriveAndRolling(CarForces& forces, ForceStep& step) const;
    void ComputeBrakes(ForceStep& step);
    void ApplyTractionControl(const CarForces& forces, ForceStep& step);
    void ApplyStabilityControl(ForceStep& step);
    void ComputeWheelAccelerations(CarForces& forces, const ForceStep& step) const;
    void ApplyDifferential(CarForces& forces) const;
    void ApplyContactForces(CarForces& forces, ForceStep& step);
    void AddSurfaceDrag(CarForces& forces, int i, const Vector3& point) const;
    void LimitBodyTorques(CarForces& forces, const ForceStep& step) const;
    void ApplyRestRule(CarForces& forces, const ForceStep& step) const;

    // The aid's front slip window (lo, hi) around the current steering, widened to the angle a
    // curve at this speed needs; returns its reach r = max(|lo|, |hi|).
    float SteeringWindow(float& lo, float& hi) const;
    // The stages of Step (ClientSimulatorStep.cpp), in their order.
    void UpdateForcedInduction(float seconds);
    void EngageClutch();
    void UpdateEngineSpeed(const CarForces& forces, float seconds);
    void TurnWheel(int i, const CarForces& forces, float seconds);
    bool FindWheelGround(int i, CarGround& ground, float seconds);
    void UpdateFeedback(int bumpyContacts, float carSpeed);
    void StorePresentationForces(float seconds);
    void ReportDamage();
    void CountEngineLife(float metres);
    void CountCarContacts(float carSpeed);
    void SkidAndSmoke();
    void DetectSlipSign();
    void WearTyres(float metres, float seconds);
    void Backfire(float seconds);
    void HeatBrakes(float seconds);

    SimulatorVariant variant;
    // Per wheel.
    SlipSignDetector slipSign[kWheelCount];
    float heldPenetration[kWheelCount] = {}; // m, while holdInPlace
    std::uint8_t clutchEngaged = 0;
    float distanceAccumulator = 0.0f;        // m driven since the engine life was last counted
    // Collisions.
    std::int32_t hitCounter = 0;             // medium hits, 0..5
    std::int32_t damageCode = 0;             // the step's largest damage
    std::uint8_t hitByCar = 0;
    // Engine and presentation.
    std::int32_t carContactCounter = 0;      // 0..50
    float rearGripAid = 1.1f;
    Vector3 previousVelocity;                // m/s, for the acceleration in g
    MersenneTwister random;                  // the backfire draws, seeded per simulator
};
