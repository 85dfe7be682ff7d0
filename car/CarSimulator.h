#pragma once
// CarSimulator: the vehicle simulation of one car on fixed 5 ms steps, over one rigid actor.
//
// The simulator owns the car's dynamic state (wheels, clutch, controls, tyre wear, fuel,
// presentation values) and its components, each of which keeps its own state and is stepped by
// the simulator: the engine (CarEngine.h: speed, limp, forced induction, backfires), the race's
// booster (CarBooster.h), the gearbox with its shift sequence (CarGearbox.h) and the brakes with
// their heat and aids (CarBrake.h). It reads its constants from the car's CarPhysicsParams and
// drives the car's PhysicsActor. The client variant (ClientSimulator)
// supplies the force model, the step and the gear changes. Each physics step the car's
// controller runs, in this order:
//
//   simulator.SetThrottle(t); simulator.SetBrake(b); simulator.SetSteering(angle);
//   simulator.ComputeForces(forces);                 // before the physics step
//   ApplyCarForces(*actor, forces);                  // or stops a car at rest (CarForces.h)
//   env->StepPhysics();
//   simulator.Step(stepMs / 1000.0f, forces, env);   // wheels, rays, engine, gears, wear
//
// and reads back a CarVisualState or a CarSnapshot. The actor's centre of mass must sit at the
// parameter block's cgPosition and its gravity must be off: the simulator applies the car's
// weight itself. The car's body frame is the actor frame: x right, y forward, z up, its origin
// on the ground between the wheels when the car stands at rest.
//
// The actor's state is read once per computation and once per step into a body frame cache;
// the wheel helpers (GetContactVelocity, GetSlipRatio, ...) answer from it.
//
// Main thread only. Nothing here is shared between simulators: two cars, or two runs of one,
// never see each other's state.

#include "car/CarBooster.h"
#include "car/CarBrake.h"
#include "car/CarEngine.h"
#include "car/CarForces.h"
#include "car/CarGearbox.h"
#include "car/CarPhysicsParams.h"
#include "car/CarSnapshot.h"
#include "car/CarVisualState.h"
#include "car/RigidBodyState.h"
#include "car/SurfaceParams.h"

#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

#include <cstdint>

class CarGround;
class PhysicsActor;
class SceneEnv;
struct ContactPairInfo;

constexpr int kDefaultStepMs = 5;
constexpr float kMaxSteeringAngle = 0.6981317f;  // rad, 40 degrees either way
constexpr float kFullDurability = 100.0f;        // percent
constexpr int kTyreStageBad = 3;

struct WheelState {
    float contactLoad;           // N of the previous computation (kg of static share after Init)
    float currentLoad;           // N of the latest computation (the tyre's load)
    float compression;           // m
    float compressionVelocity;   // m/s, positive while compressing
    float wheelAngle;            // rad of rotation
    float wheelSpeed;            // rad/s
    float slipRatio;
    std::uint8_t inContact;
    std::int32_t surface;        // 0..9
    Vector3 contactPoint;        // world
    Vector3 contactNormal;       // world
    float restCompression;       // m
};

// The driving aids, copied by the race from the room's options.
struct DrivingAidSettings {
    std::uint8_t inputEnabled = 1;            // controls are taken; clear forces the clutch open
    std::uint8_t autoTransmission = 1;        // automatic shifting
    std::uint8_t autoReverse = 1;
    std::int32_t tractionControlMode = 0;     // 0 off, 1 or 2
    std::uint8_t stabilityControl = 0;
    std::uint8_t absEnabled = 1;
    std::uint8_t tractionControlEnabled = 1;  // master switch of traction control
    std::int32_t steerAidLevel = 1;           // 0 none, 1 full, 2 partial
    std::uint8_t aiDriving = 0;               // the AI drives: traction and stability control act,
                                              // shifting is automatic
};

// Race-rule multipliers.
struct RaceRules {
    float ruleTorqueFactor = 1.0f;
    float ruleTireWearFactor = 1.0f;
    float ruleFuelFactor = 1.0f;
    float ruleDamageFactor = 1.0f;
    float ruleGripFactor = 1.0f;
};

// Tyre wear, fuel and engine life.
struct CarWear {
    float progress[4];       // 0..1 into the wear stage
    float fuel;              // 0..1
    float durability;        // percent
    float lifespan;          // km left
    std::int32_t stage[4];   // 0 new, 1 good, 2 weak, 3 bad
};

// Bits of CarSimulator::forceFlags.
enum CarForceFlag : std::uint32_t {
    kForceNoSuspension = 1,  // every suspension force off
    kForceNoSprings = 2,     // spring, damper and roll transfer off
};

// The body as the computation sees it, read from the actor once.
struct BodyFrame {
    Matrix3 rotation;        // body axes to world axes
    Vector3 position;        // m, the body frame's origin in the world
    Vector3 velocity;        // m/s of the centre of mass, body axes
    Vector3 angularVelocity; // rad/s, body axes
    Vector3 centerOfMass;    // m, body frame
    float mass = 0.0f;       // kg
    Vector3 inertia;         // kg m^2, the mass-space diagonal

    Vector3 ToWorld(const Vector3& v) const { return rotation * v; }
    Vector3 ToBody(const Vector3& v) const { return rotation.Transposed() * v; }
    Vector3 PointToWorld(const Vector3& p) const { return rotation * p + position; }
    // The velocity of a body-frame point, in body axes.
    Vector3 PointVelocity(const Vector3& p) const { return velocity + Vector3::Cross(angularVelocity, p - centerOfMass); }
};

class CarSimulator {
public:
    CarSimulator();
    virtual ~CarSimulator();
    CarSimulator(const CarSimulator&) = delete;
    CarSimulator& operator=(const CarSimulator&) = delete;

    // --- Virtual operations -----------------------------------------------------------------
    virtual void GetSnapshot(CarSnapshot& snapshot) const;
    // The step's forces, from the state the last Step left; allocates nothing.
    virtual void ComputeForces(CarForces& forces) = 0;
    // One step after the physics step, with the forces ComputeForces gave for it.
    virtual void Step(float seconds, CarForces& forces, CarGround& ground) = 0;
    void Step(float seconds, CarForces& forces, SceneEnv* world);
    // Each wheel's rotation angle += seconds x its angular speed.
    virtual void IntegrateWheels(float seconds) = 0;
    // Restores a peer's snapshot (not the actor's pose, which is the caller's): false, after one
    // log line, for a record with a value that is not finite; gear, surfaces and wear stages are
    // kept inside their ranges.
    virtual bool SetSnapshot(const CarSnapshot& snapshot);
    float GetThrottle() const { return throttle; }
    virtual void ShiftUp();
    virtual void ShiftDown();
    virtual void SetThrottle(float value) { throttle = value; }
    virtual void SetSteering(float angle) { steering = angle; }
    void SetBrake(float value) { brakes.SetPedal(value); }
    void SetSkidSoundLevel(int level) { presentation.skidSoundLevel = level; }
    void ToggleLights() { presentation.lightsOn = presentation.lightsOn ? 0 : 1; }
    void SetHorn(bool on) { presentation.hornOn = on ? 1 : 0; }
    void SetHandbrake(bool on);
    // The durability lost to a contact of the step, the two cars' masses summed in massSum.
    virtual float ApplyCollisionDamage(const ContactPairInfo& contact, float massSum) = 0;
    // After any change of the tuning stages: mass and inertia of the actor, engine life, forced
    // induction, the surface table.
    virtual void ApplyTuning();
    // Forward, side and normal of the ground from the contact points of wheels 0, 1 and 2.
    virtual void UpdateGroundFrame();
    // Called once per computation with the record: a place for further forces.
    virtual void AddExtraForces(CarForces& forces);

    // --- Set-up and state ---------------------------------------------------------------------
    // Binds the actor and the parameter block (neither owned) and resets the state: engine at
    // rpm, the given gear, wheels at their rest compression with their static load share.
    void Init(PhysicsActor* actor, CarPhysicsParams* params, int gear, float rpm, int stepMs);
    // Finds each wheel's ground with a 3 m ray down from its hub and fills `body` from the actor.
    void PlaceOnGround(CarGround& ground);
    void PlaceOnGround(SceneEnv* env);
    void GetVisualState(CarVisualState& state) const;
    void ApplyVisualState(const CarVisualState& state);
    // Reads the actor into the body frame cache (the step and the computation do this).
    void RefreshBodyFrame();
    const BodyFrame& GetBodyFrame() const { return frame; }

    Vector3 GetLinearVelocity() const;
    WheelState* GetWheel(int i) { return &wheels[i]; }
    const WheelState& GetWheelState(int i) const { return wheels[i]; }
    void SetWheelAngularSpeed(int i, float speed) { wheels[i].wheelSpeed = speed; }
    void SetClutch(float value) { clutch = value; }
    // Puts the gearbox straight into gear g (0 reverse), with no shift sequence (the AI driver).
    void SetGear(int g) { gearbox.PutInGear(g); }
    void SaveBodyState();
    // The body as SaveBodyState kept it, as 19 floats: position, orientation (w, x, y, z),
    // velocity, angular velocity, the last force, the last torque.
    void GetPreviousBody(float out[19]) const;
    void SetLastContact(const Vector3& point, const Vector3& normal);
    float GetGroundForwardSpeed() const;
    void UpdateEffectTimers();
    // The race's boost and push effects: torque (N m) or force (N) for a number of milliseconds.
    void SetBoost(float torque, int ms) { booster.Fire(torque, ms); }
    void SetPush(float force, int ms) { booster.Push(force, ms); }

    // --- Wheel geometry and kinematics (body frame, from the cache) ---------------------------
    float GetWheelSteerAngle(int i) const;
    Vector3 ToWheelFrame(const Vector3& v, int i) const;
    Vector3 GetWheelHubPoint(int i) const;
    Vector3 GetWheelContactPoint(int i) const;
    Vector3 GetWheelContactPointWorld(int i) const;
    // The velocity of the actor at the wheel's contact point, body axes.
    Vector3 GetContactVelocity(int i) const;
    float GetSlipRatio(int i) const;
    float GetWheelSlipAngle(int i) const;
    float GetOptimumSlipRatio(int i) const;
    float GetOptimumSlipAngle(int i) const;
    float GetWheelTravelAngle(int i) const;
    float GetBodySlipAngle() const;
    Vector3 GetCgVelocityLocal() const { return frame.velocity; }
    // Adds a body-frame force at a body-frame point to the record's totals (world axes), with its
    // moment about cgPosition.
    void AddForceAtPosition(CarForces& forces, const Vector3& point, const Vector3& force) const;

    // --- Engine and clutch --------------------------------------------------------------------
    // rad/s the engine would turn at with the driven wheels as they are.
    float GetWheelEngineSpeed() const;
    bool ClutchCanLock() const;
    // N m of net engine torque at rpm and throttle after the rules, boost, damage and friction.
    float GetEngineTorque(float rpm, float throttleValue) const;
    void LoadSurfaceParams();

    // --- Readings -------------------------------------------------------------------------------
    const CarPhysicsParams* GetParams() const { return params; }
    PhysicsActor* GetActor() const { return actor; }
    int GetStepMs() const { return stepMs; }
    float GetEngineSpeed() const { return engine.GetSpeed(); }  // rad/s
    float GetEngineRpm() const { return engine.GetRpm(); }
    int GetGear() const { return gearbox.GetGear(); }
    int GetRequestedGear() const { return gearbox.GetRequestedGear(); }
    float GetClutch() const { return clutch; }
    float GetBrake() const { return brakes.GetPedal(); }
    float GetSteering() const { return steering; }
    bool IsHandbrakeOn() const { return handbrake != 0; }
    const CarWear& GetWear() const { return wear; }
    const CarPresentation& GetPresentation() const { return presentation; }
    const CarFeedback& GetFeedback() const { return feedback; }
    float GetBrakeHeat(int i) const { return brakes.GetHeat(i); }
    const CarForces& GetForceCopy() const { return forceCopy; }
    const RigidBodyState& GetBodyState() const { return body; }
    const SurfaceTable& GetSurfaces() const { return surfaces; }
    bool IsLimping() const { return engine.IsLimping(); }
    void SetFuel(float value) { wear.fuel = value; }
    void SetDurability(float value) { wear.durability = value; }
    void SetWear(const CarWear& value) { wear = value; }
    // The step's event flags (CarEventFlag): the race clears them once a step, the controllers
    // and the race raise bits.
    void RaiseEvents(std::uint32_t bits) { presentation.eventFlags |= bits; }
    void ClearEvents() { presentation.eventFlags = 0; }

    // --- Settings the race and the scenes change ----------------------------------------------
    // The driving aids (DrivingAidSettings): the driver's options, the control modes' changes and
    // the AI driver's flag. ApplyTuning reads the steering aid from the options again.
    const DrivingAidSettings& GetDrivingAids() const { return aids; }
    void SetInputEnabled(bool on) { aids.inputEnabled = on ? 1 : 0; }
    void SetAutoTransmission(bool on) { aids.autoTransmission = on ? 1 : 0; }
    void SetAutoReverse(bool on) { aids.autoReverse = on ? 1 : 0; }
    void SetTractionControlMode(int mode) { aids.tractionControlMode = mode; }
    void SetStabilityControl(bool on) { aids.stabilityControl = on ? 1 : 0; }
    void SetAbsEnabled(bool on) { aids.absEnabled = on ? 1 : 0; }
    void SetSteerAidLevel(int level) { aids.steerAidLevel = level; }
    void SetAiDriving(bool on) { aids.aiDriving = on ? 1 : 0; }
    // A car placed again gets a new simulator that keeps the driver's options of the old one;
    // stability control and AI driving are the race's to set and stay as they are.
    void KeepDriverOptions(const DrivingAidSettings& driver);

    // The race's rule multipliers (RaceRules), 1.0 unless the race sets them.
    const RaceRules& GetRaceRules() const { return rules; }
    void SetRuleTorqueFactor(float value) { rules.ruleTorqueFactor = value; }
    void SetRuleTireWearFactor(float value) { rules.ruleTireWearFactor = value; }
    void SetRuleFuelFactor(float value) { rules.ruleFuelFactor = value; }
    void SetRuleDamageFactor(float value) { rules.ruleDamageFactor = value; }
    void SetRuleGripFactor(float value) { rules.ruleGripFactor = value; }

    // Keeps the car where it is (a car on the pit's jacks): the force computation only lifts
    // wheels out of the ground and the step stops the body.
    void SetHoldInPlace(bool on) { holdInPlace = on ? 1 : 0; }
    bool IsHeldInPlace() const { return holdInPlace != 0; }

    // The air the car drives through: the share of the drag the cars ahead take away (0..1),
    // and the frontal area's factor and extra square metres the race's rules give.
    void SetSlipstreamShare(float share) { slipstreamShare = share; }
    float GetSlipstreamShare() const { return slipstreamShare; }
    void SetAreaFactor(float factor) { areaFactor = factor; }
    float GetAreaFactor() const { return areaFactor; }
    void SetExtraArea(float squareMetres) { extraArea = squareMetres; }
    float GetExtraArea() const { return extraArea; }

    // m/s the controller predicts for the body after its forces; recorded, never simulated.
    void SetCurrentSpeed(float value) { currentSpeed = value; }
    float GetCurrentSpeed() const { return currentSpeed; }

protected:
    // The wheel's share of the weight at rest (kg).
    float StaticWheelShare(int i) const;

    DrivingAidSettings aids;
    RaceRules rules;
    std::uint8_t holdInPlace = 0;
    std::uint32_t forceFlags = 0;            // CarForceFlag
    float slipstreamShare = 0.0f;            // 0..1
    float extraArea = 0.0f;                  // m^2 added to the frontal area
    float areaFactor = 1.0f;
    float currentSpeed = 0.0f;               // m/s, stored by the controller
    std::int32_t stateCounter = 0;           // passed through to the visual state

    CarPhysicsParams* params = nullptr;      // not owned
    int stepMs = kDefaultStepMs;
    WheelState wheels[kWheelCount];
    CarEngine engine;
    PhysicsActor* actor = nullptr;           // not owned
    RigidBodyState body;
    Vector3 groundForward{0.0f, 1.0f, 0.0f};
    Vector3 groundSide{1.0f, 0.0f, 0.0f};
    Vector3 groundNormal{0.0f, 0.0f, 1.0f};
    int reverseCountdown = 0;                // ms
    CarBooster booster;
    struct SavedBody {
        Vector3 position;
        Quaternion orientation;
        Vector3 velocity;
        Vector3 angularVelocity;
        Vector3 force;                       // the actor's last force and torque
        Vector3 torque;
    } previousBody;
    std::uint8_t handbrake = 0;
    float steeringRequest = 0.0f;            // -1..1
    CarGearbox gearbox;
    float clutch = 0.0f;                     // 0 open .. 1 closed
    float throttle = 0.0f;                   // 0..1
    float steering = 0.0f;                   // rad, positive to the left
    CarFeedback feedback{};
    float steeringFeedback = 0.0f;           // accumulated by each computation
    CarBrakes brakes;
    CarPresentation presentation{};
    CarForces forceCopy{};
    CarWear wear{};
    float rollTransfer[kWheelCount] = {};    // N, left by each computation for the next
    float toeAngle[kWheelCount] = {};        // rad
    float ackermannReduction = 0.0f;
    SurfaceTable surfaces;
    BodyFrame frame;
};
