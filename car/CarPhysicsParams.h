#pragma once
// CarPhysicsParams: the per-car block of numbers the vehicle simulation reads every step.
//
// Body geometry and mass, the engine's torque curve and friction, drivetrain and gears, brakes,
// per-wheel tyres, suspension and anti-roll bars, the three tuning tables with the stage chosen
// in each, and the derived mounting points, centre of gravity and top speed. It is built once per
// car from the car's data record, completed by the car's measured geometry and closed by
// Finalize; garage, race, network and AI code read its derived figures (mass, power, top speed,
// grip, balance, rating).
//
//   CarPhysicsParams params;                  // defaults: a plausible car, untuned
//   BuildSimulationParams(params, data);      // from data.installed; ends with Finalize
//   params.wheelbase = measured; ...          // the car's own geometry
//   params.Finalize();
//   int rating = ComputePerformanceRating(params);
//
// Units: metres, kilograms, newtons, newton-metres, seconds; engine speeds in rpm unless a field
// says rad/s; `shiftTime` in milliseconds. Wheels: 0 front-left, 1 front-right, 2 rear-left,
// 3 rear-right. Axes: x right, y forward, z up.

#include "car/CarGrade.h"  // kCarGradeCount
#include "car/CarPhysicsData.h"
#include "core/Vector.h"

#include <cstdint>
#include <vector>

class DataNode;

constexpr int kWheelCount = 4;
constexpr int kRpmCurveNameLength = 52;
constexpr int kCompoundFactorCount = 5;
constexpr float kMaxEstimatedTopSpeed = 150.0f;  // m/s (540 km/h), past any car of the game

// Indices of CarPhysicsParams::compoundFactor.
enum CompoundFactor {
    kCompoundLongFriction = 0,
    kCompoundLatFriction = 1,
    kCompoundNewPeriod = 2,
    kCompoundGoodPeriod = 3,
    kCompoundWeakPeriod = 4,
};

// The tyre of one wheel.
struct TireParams {
    float mass = 24.0f;                     // kg
    float inertia = 0.8f;                   // kg m^2
    float radius = 0.272f;                  // m
    float width = 0.0f;                     // m, set by the car
    float longFriction = 1.35f;
    float latFriction = 1.35f;
    float aspectRatio = 70.0f;              // percent
    float optimumSA = 0.2f;                 // rad
    float optimumSR = 0.1f;
    float loadInfluLongFriction = -30.0f;
    float loadInfluLatFriction = -30.0f;
    float absSR = 0.1f;                     // slip ratio (at the nominal optimum) where ABS takes hold
    float absOffSR = 0.5f;
    float newPeriod = 20.0f;                // s of skidding per wear stage
    float goodPeriod = 20.0f;
    float weakPeriod = 20.0f;
    float goodFriction = 1.1f;              // grip factors of the worn stages
    float weakFriction = 0.9f;
    float badFriction = 0.8f;
};

struct SuspensionParams {
    float springCoeff;   // N/m
    float dampBound;     // N s/m while compressing
    float dampRebound;   // N s/m while extending
    float maxDisp;       // m of travel before the bump stop
};

struct AntiRollParams {
    float frontK;  // N/m of compression difference
    float frontD;  // N s/m
    float rearK;
    float rearD;
};

// A torque factor over engine speed / top rpm ("exhaust", "intake").
struct RpmCurve {
    char name[kRpmCurveNameLength];
    int pointCount;
    CurvePoint points[kCurvePointCapacity];  // (rpm / top rpm, factor)
};

struct CarPhysicsParams {
    CarPhysicsParams();

    float lifespan = 1000.0f;          // km of engine life
    float fuelConsumption = 0.0f;      // factor of the fuel use
    float hardenFactor = 1.0f;         // divides collision damage
    std::int32_t manufacturerId = 0;
    std::int32_t nationId = 0;
    float wheelbase = 2.55f;           // m, front-left to rear-left wheel
    float frontTrack = 1.8f;           // m
    float rearTrack = 1.8f;            // m
    float frontLoadRatio = 0.54f;      // share of the weight on the front axle
    Vector2 frontLeftWheelPos{-0.9f, 1.25f};  // (lateral, longitudinal) m
    Vector2 rearLeftWheelPos{0.0f, 0.0f};
    float cgHeight = 0.2f;             // m
    float aeroCd = 0.3f;
    float downforceCd = 0.0f;
    float aeroHeight = 0.7f;           // m
    float frontalArea = 2.2f;          // m^2
    Vector3 bodySize{1.0f, 1.0f, 1.0f};  // length, width, height (m)
    float clearanceScale = 0.0f;       // m of ride height per unit of the clearance factors
    float rollCenterBack = 0.0f;
    float camberFront = 0.0f;          // degrees
    float camberBack = 0.0f;
    Vector3 bodyInertia{1800.0f, 400.0f, 1900.0f};  // kg m^2 about x, y, z
    float driveRatioFactor = 1.0f;     // scales the drive torque at the wheels
    float engineInertia = 0.2f;        // kg m^2
    float idleRPM = 1000.0f;
    float peakRPM = 0.0f;
    float redRPM = 0.0f;
    std::int32_t torquePointCount = 4;
    CurvePoint torqueCurve[kCurvePointCapacity];  // (rpm, N m net)
    float frictionCoeff = 0.007f;      // engine friction torque, N m per rpm
    std::int32_t displacement = 0;     // cc
    std::int32_t backfireRate = 0;     // 0..100
    std::uint8_t isSupercharged = 0;
    std::uint8_t isTurbocharged = 0;
    float clutchTorque = 0.0f;         // N m the closed clutch holds
    float shiftTime = 0.0f;            // ms
    float flywheelInertia = 0.0f;      // kg m^2
    std::int32_t driveType = 1;        // 0 front wheels, 1 rear wheels, 2 all four
    std::int32_t topGear = 5;
    float gearRatio[kGearCapacity];    // index 0 is reverse
    float gearInertia[kGearCapacity];  // kg m^2
    std::int32_t engineLocation = 0;   // 0 front, 1 middle, 2 rear
    std::int32_t drivetrainLayout = 1; // 0 front drive, 1 front engine rear drive, 2 rear drive
                                       // with the engine elsewhere, 3 four-wheel drive
    float drivelineInertia = 0.05f;    // kg m^2
    std::int32_t drivelineFricPointCount = 3;
    CurvePoint drivelineFricCurve[kCurvePointCapacity];  // (rad/s, N m)
    float lsdAccel = 0.0f;
    float lsdDeaccel = 0.0f;
    float differentialRatio = 3.42f;
    TireParams tire[kWheelCount];
    TuningPowerEntry tuningPower[kTuningEntryCount];
    TuningAccelEntry tuningAccel[kTuningEntryCount];
    TuningGripEntry tuningGrip[kTuningEntryCount];
    float brakeTorqueFront = 2000.0f;  // N m per front wheel at full brake
    float brakeTorqueRear = 1000.0f;   // N m per rear wheel
    float handbrakeTorque = 3000.0f;   // N m
    SuspensionParams backSuspension{30000.0f, 2000.0f, 4000.0f, 0.25f};
    SuspensionParams frontSuspension{40000.0f, 2000.0f, 4000.0f, 0.25f};
    AntiRollParams antiRoll{1000.0f, 100.0f, 0.0f, 0.0f};
    float springLenFactor = 1.0f;
    float ecuTorqueFactor = 1.0f;
    float ecuFuelFactor = 1.0f;
    float compoundFactor[kCompoundFactorCount];  // CompoundFactor order
    Vector3 suspensionMount[kWheelCount];  // body frame, the inner mounting point (Finalize)
    Vector3 hubPosition[kWheelCount];      // body frame, the hub at rest (Finalize)
    Vector3 cgPosition{0.0f, 0.0f, 0.0f};  // body frame (Finalize)
    float estTopSpeed = 0.0f;              // m/s (Finalize)
    std::vector<RpmCurve> rpmCurves;
    std::int32_t powerStage = 0;           // tuning entry 0..3 of each table
    std::int32_t accelStage = 0;
    std::int32_t gripStage = 0;
    float mass = 1400.0f;                  // kg, untuned

    // Recomputes the mounting and hub points, the centre of gravity and estTopSpeed.
    void Finalize();

    // The tuning entries of the chosen stages (a stage outside 0..3 reads entry 0).
    const TuningPowerEntry& Power() const;
    const TuningAccelEntry& Accel() const;
    const TuningGripEntry& Grip() const;

    float GetMass() const;                 // kg, tuned
    float GetMaxRpm() const;               // the last torque-curve point
    float GetRedRpm() const { return redRPM; }
    float GetShiftUpRpm() const;           // 0.9 of the top rpm
    float GetFinalDriveRatio() const;
    float GetDrivetrainInertia() const;    // kg m^2 of engine and flywheel
    float GetShiftTime() const;            // ms, tuned
    float GetFuelConsumption() const;
    bool IsDrivenWheel(int i) const;
    int GetDrivenWheelCount() const;
    float GetDrivenWheelsInertia() const;  // kg m^2
    float GetTrack(int i) const;
    float GetDrivenAxleTrack() const;
    float GetWheelLatGrip(int i) const;
    float GetWheelLongGrip(int i) const;
    float GetLatFrictionAtLoad(int i, float load) const;   // load in N
    float GetLongFrictionAtLoad(int i, float load) const;
    float GetDownforce(float speed) const;                 // N at speed m/s
    float GetRideHeightOffset() const;                     // m
    float GetRestCompression(int i) const;                 // m
    // Gross engine torque (N m) at rpm for throttle scale; 0 above the top rpm. The engine's own
    // friction is included, so that the step, which subtracts it, delivers the curve torque.
    float GetTorque(float rpm, float scale) const;
    // W, and the rpm where it occurs (0 when no rpm from idle to the top qualifies).
    float GetMaxPower(int* rpmOut) const;
    // The largest net torque over the curve points, and its rpm.
    float GetMaxNetTorque(int* rpmOut) const;
    // m/s: 0.95 of the speed where the drag takes the whole peak power, at most
    // kMaxEstimatedTopSpeed (which a car without drag reaches).
    float EstimateTopSpeed() const;
    float EstimateAccelTime() const;       // s from standstill to 100 km/h
    float GetTractionLimit() const;        // g the driven wheels can pass on at a launch
    float GetGripRating() const;           // 0..1
    float GetBalance() const;              // front share of the roll resistance, grip weighted
    float GetMaxLateralG(float speed) const;
    float ComputeCorneringG(float weight, float transfer) const;  // N, N -> g
};

// Fills params from data.installed and ends with Finalize. A part block that is missing logs one
// line ("no valid engine for %s", ...) with the car's name and leaves that block's defaults.
void BuildSimulationParams(CarPhysicsParams& params, const CarPhysicsData& data);
// The same from one data set (what the car object builds from).
void BuildSimulationParams(CarPhysicsParams& params, const CarDataSet& data);

// The slowest rating: the figure of a car whose performance figure is tiny but positive.
constexpr int kMaxPerformanceRating = 1000000;

// Lower is faster; 0 when the car has no performance figure, at most kMaxPerformanceRating.
int ComputePerformanceRating(const CarPhysicsParams& params);

// The rating thresholds of the six car grades ("channel.carGrade").
class CarGradeTable {
public:
    // Reads one number per grade name under "channel" then "carGrade" of root (truncated; 0 when
    // missing). Nothing changes when either node is missing.
    void LoadCarGradeThresholds(const DataNode* root);
    // The first grade whose threshold is at most rating, else kCarGradeCount.
    int GetCarGrade(int rating) const;

    int thresholds[kCarGradeCount] = {};
};
