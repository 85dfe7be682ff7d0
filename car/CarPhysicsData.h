#pragma once
// CarPhysicsData: everything the data tree says about one car as a player owns it.
//
// The record holds the same data set twice: `defaults`, the car with its default parts, and
// `installed`, the car as owned; consumers read `installed`. Each data set is the car's own
// section (identity, files, body, drive layout, tuning tables), one block per part type, the
// decal slots and the driver's weight. Every block begins with a `valid` byte: a block that was
// not read stays 0 and its consumer keeps its own defaults. The record owns no pointers, so it is
// copied and embedded freely; it is large (two data sets of about 90 KB), so keep it off small
// stacks.
//
//   auto data = std::make_unique<CarPhysicsData>();   // tyre wear defaults from "carphysics"
//   data->LoadDefault(IdCatalog::IdOf("car", "car.sample"));
//   BuildSimulationParams(params, *data);
//
// Text fields are fixed arrays (FixedPath), always terminated; a field that names a file holds
// the data's value joined to the nearest "folder" key. Numbers are SI units unless a field says
// otherwise: engine speeds in rpm, the transmission's shift time in milliseconds.

#include "core/Vector.h"

#include <cstdint>

// Fixed capacities of the record.
constexpr int kFixedPathLength = 260;     // bytes of a text field, terminator included
constexpr int kCarNameLength = 64;        // bytes of the car's name, terminator included
constexpr int kCurvePointCapacity = 20;   // points of a torque or friction curve
constexpr int kGearCapacity = 10;         // gear indices 0 (reverse) to 9
constexpr int kDecalSlotCount = 144;      // decal locations
constexpr int kPartTypeCount = 45;        // part type ids 0 to 44
constexpr int kArmMeshCapacity = 4;       // suspension arm meshes per axle
constexpr int kRimBlurTextureCount = 4;   // rim textures for growing wheel speeds
constexpr int kTuningEntryCount = 4;      // entry 0 untuned, 1 to 3 the tuning stages

// A terminated text of at most kFixedPathLength - 1 bytes.
struct FixedPath {
    char text[kFixedPathLength];

    // Copies at most kFixedPathLength - 1 bytes of value (null: the empty text) and a terminator.
    void Set(const char* value);
    const char* Get() const { return text; }
    bool IsEmpty() const { return text[0] == 0; }
    // Whether the field holds a text; its text.
    bool IsSet() const { return text[0] != 0; }
    const char* CStr() const { return text; }
};

// One point of a curve; in a driveline friction curve the first member is an angular speed.
struct CurvePoint {
    float rpm;    // rpm (rad/s in drivelineFricCurve)
    float value;  // N m, or a factor
};

// Part type 1, one per axle.
struct TireSpec {
    std::uint8_t valid;
    FixedPath mesh;
    float mass;                   // kg
    float inertia;                // kg m^2, five times the data's value
    float radius;                 // m
    float latFriction;
    float longFriction;
    float orgWheelDiameter;       // inches
    float wheelDiameter;          // inches
    float aspectRatio;            // percent
    float optimumSA;              // rad, the slip angle of the most grip
    float optimumSR;              // the slip ratio of the most grip
    float loadInfluLongFriction;
    float loadInfluLatFriction;
    float absSR;                  // the slip ratio at which ABS takes hold
    float absOffSR;
    float newPeriod;              // s of skidding per wear stage
    float goodPeriod;
    float weakPeriod;
    float goodFriction;           // grip factors of the worn stages
    float weakFriction;
    float badFriction;
};

// Part type 10, one per axle.
struct SuspensionSpec {
    std::uint8_t valid;
    float springCoeff;            // N/m
    float dampBound;              // N s/m, compressing
    float dampRebound;            // N s/m, extending
    float maxDisp;                // m of travel before the bump stop
    std::int32_t armCount;
    FixedPath armMesh[kArmMeshCapacity];
    FixedPath hubMesh;
};

struct RimSpec {  // part type 2
    std::uint8_t valid;
    FixedPath meshHigh;
    FixedPath meshLow;
    FixedPath textureLow;
    FixedPath blurTexture[kRimBlurTextureCount];
    float diameter;  // inches
};

struct EngineSpec {  // part type 5
    std::uint8_t valid;
    float inertia;        // kg m^2
    float idleRPM;
    float peakRPM;
    float redRPM;
    float mass;           // kg
    std::int32_t torqueCount;
    float frictionCoeff;  // N m per rpm
    CurvePoint torqueCurve[kCurvePointCapacity];  // (rpm, N m)
    FixedPath engineSound;
    FixedPath soundLow;
    FixedPath soundHigh;
    std::int32_t displacement;  // cc
    std::int32_t backfireRate;  // 0..100
    FixedPath blowOffValveSound;
    std::uint8_t turbo;         // a turbocharged engine of its own (a "turbo" node), not a fitted charger
};

struct ClutchSpec {  // part type 6
    std::uint8_t valid;
    float torqueX;     // factor of the clutch torque
    float shiftTimeX;  // factor of the shift time
};

struct TransmissionSpec {  // part type 7
    std::uint8_t valid;
    float mass;                   // kg
    float shiftTime;              // ms
    float drivelineFric;          // kg m^2: the driveline's rotating inertia
    float differentialRatio;
    std::int32_t topGear;
    float gearRatio[kGearCapacity];  // index 0 is reverse
    float gearLoss[kGearCapacity];   // kg m^2: each gear's rotating inertia
    std::int32_t drivelineFricPointCount;
    CurvePoint drivelineFricCurve[kCurvePointCapacity];  // (rad/s, N m)
};

struct MeshPartSpec {  // part types 9, 17, 20, 32
    std::uint8_t valid;
    FixedPath mesh;
    FixedPath texture;
};

struct AntiRollSpec {  // part type 11
    std::uint8_t valid;
    float frontK;  // N/m
    float frontD;  // N s/m
    float rearK;
    float rearD;
};

struct AeroPartSpec {  // part types 12, 13, 18, 19
    std::uint8_t valid;
    FixedPath mesh;
    FixedPath texture;
    float mass;
    float aeroCd;
    float downforceCd;
};

struct BonnetSpec {  // part type 14
    std::uint8_t valid;
    FixedPath mesh;
    FixedPath texture;
    float mass;
};

struct HeadlightSpec {  // part type 15
    std::uint8_t valid;
    FixedPath mesh;
    FixedPath litMesh;
    FixedPath texture;
    std::int32_t concealTime;  // ms
    float concealAngle;        // rad
};

struct TaillightSpec {  // part type 16
    std::uint8_t valid;
    FixedPath mesh;
    FixedPath litMesh;
    FixedPath brakeMesh;
    FixedPath texture;
};

struct PaintSpec {  // part type 21
    std::uint8_t valid;
    float diffuse[4];   // r, g, b, a
    float specular[4];
    float reflect;
    float shininess;
};

struct ForcedInductionSpec {  // part type 22
    std::uint8_t valid;
    float torque;           // percent of torque gained above lagRPM
    float mass;
    float inertia;
    float lagRPM;
    float fuelConsumption;  // factor
    std::uint8_t isTurbo;
};

struct RevLimitSpec {  // part type 23
    std::uint8_t valid;
    float rpmLimitShift;  // rpm added to the top of the rev range
    float mass;
};

struct RpmCurveSpec {  // part types 24 (exhaust) and 25 (intake)
    std::uint8_t valid;
    CurvePoint torqueCurve[kCurvePointCapacity];  // (rpm / top rpm, factor)
    std::int32_t torqueCount;
};

struct BrakeSpec {  // part type 26
    std::uint8_t valid;
    FixedPath discMesh;
    FixedPath heatedDiscMesh;
    FixedPath caliperFLMesh;
    FixedPath caliperFRMesh;
    FixedPath caliperBLMesh;
    FixedPath caliperBRMesh;
    float torque;     // N m
    float frontBias;  // percent on the front axle
    float eBrake;     // N m of the handbrake
};

struct EngineFrictionSpec {  // part type 27
    std::uint8_t valid;
    float engineFrictionX;
};

struct TorqueBoostSpec {  // part type 28
    std::uint8_t valid;
    float torqueBoost;
};

struct FlywheelSpec {  // part type 29
    std::uint8_t valid;
    float inertia;
    float mass;
};

struct LsdSpec {  // part type 30
    std::uint8_t valid;
    float lsdAccel;
    float lsdDeaccel;
    float mass;
};

struct HornSpec {  // part type 31
    std::uint8_t valid;
    FixedPath sound;
};

struct RoomMirrorSpec {  // part type 33
    std::uint8_t valid;
    FixedPath mask;
    FixedPath decoration;
};

struct DashboardSpec {  // part type 34
    std::uint8_t valid;
    FixedPath file;
};

struct DriverSpec {  // part type 35
    std::uint8_t valid;
    FixedPath mesh;
    float driverWeight;  // kg
};

struct RocketSpec {  // part type 36
    std::uint8_t valid;
    std::int32_t time;
    std::int32_t rechargeTime;
    float torque;
    std::int32_t delay;
    std::int32_t seconds;
    float gravity;
    FixedPath sound;
    FixedPath beginSound;
    FixedPath endSound;
};

struct EcuSpec {  // part type 38
    std::uint8_t valid;
    float torque;
    float fuelConsumption;
};

struct TireCompoundSpec {  // part type 39
    std::uint8_t valid;
    float longFriction;
    float latFriction;
    float newPeriod;
    float goodPeriod;
    float weakPeriod;
};

struct MassHarden40Spec {  // part type 40
    std::uint8_t valid;
    float massX;
    float hardenX;
};

struct MassHarden41Spec {  // part type 41
    std::uint8_t valid;
    float hardenX;
    float massX;
};

struct SpringLengthSpec {  // part type 42
    std::uint8_t valid;
    float springLen;
};

struct InchUpSpec {  // part type 43, the wheel
    std::uint8_t valid;
    float optimumSA;  // factors of the tyres' values
    float optimumSR;
    float inchUp;     // inches added to the wheel diameter
    float mass;       // kg per wheel
    float friction;
};

struct ToySpec {  // part type 44
    std::uint8_t valid;
    FixedPath toyMesh;
    float toyMass;
    Vector3 toyInertia;
    FixedPath chainMesh;
    float chainMass;
    float chainLength;
    std::int32_t chainCount;
    float chainSpringK;
    float chainSpringD;
    float chainDamp;
    float toyDamp;
    float toyAngDamp;
    float chainTwistK;
};

// One entry of a car's decal list, per decal location: the decal part's id (0: no decal) and a
// word the car data does not read.
struct DecalEntry {
    std::uint32_t partId;
    std::uint32_t extra;
};

struct DecalSlot {
    std::uint8_t valid;
    FixedPath placement;
    FixedPath texture;
};

// The tuning tables: entry 0 is untuned (every factor 1.0), entries 1 to 3 the stages.
struct TuningPowerEntry {
    float torqueBoost;
    float diffRatio;
    float weight;
    float fuelConsumption;
};

struct TuningAccelEntry {
    float flyWheel;
    float shiftingTime;
    float weight;
    float suspension;
};

struct TuningGripEntry {
    float latFriction;
    float longFriction;
    float downForce;
    float clearance;
    float suspension;
};

struct CarDataSet {
    // The car's own section.
    char name[kCarNameLength];
    std::int32_t carId;
    std::int32_t manufacturerId;
    std::int32_t nationId;
    FixedPath icon;
    FixedPath screenImage;
    FixedPath textureLayoutPath;
    FixedPath dynamicTexture;
    FixedPath bodyMesh;
    float bodyMass;        // kg
    float frontLoadRatio;  // share of the weight on the front axle (the data's percent / 100)
    float cgHeight;        // m
    float aeroCd;
    float downforceCd;
    float aeroHeight;      // m
    float frontalArea;     // m^2
    Vector3 inertia;       // kg m^2 about the lateral, forward and up axes
    std::int32_t engineLocation;  // 0 front, 1 middle, 2 rear
    std::int32_t driveType;       // 0 front wheels, 1 rear wheels, 2 all four
    float rollCenterBack;
    float camberFront;     // degrees
    float camberBack;

    // The part blocks.
    AntiRollSpec antiRoll;            // 11
    AeroPartSpec apronFront;          // 13
    AeroPartSpec apronBack;           // 12
    TorqueBoostSpec torqueBoost;      // 28
    BonnetSpec bonnet;                // 14
    BrakeSpec brakes;                 // 26
    ForcedInductionSpec forcedInduction;  // 22
    ClutchSpec clutch;                // 6
    RevLimitSpec revLimit;            // 23
    DashboardSpec dashboard;          // 34
    SpringLengthSpec springLength;    // 42
    LsdSpec lsd;                      // 30
    EngineSpec engine;                // 5
    FlywheelSpec flywheel;            // 29
    ToySpec toy;                      // 44
    MassHarden41Spec massHardenPart41;  // 41
    HeadlightSpec headlight;          // 15
    HornSpec horn;                    // 31
    RpmCurveSpec intake;              // 25
    InchUpSpec inchUp;                // 43
    MeshPartSpec meshPart32;          // 32
    MeshPartSpec mirror;              // 17
    MeshPartSpec muffler;             // 9
    RpmCurveSpec exhaust;             // 24
    PaintSpec paint;                  // 21
    DriverSpec driver;                // 35
    EngineFrictionSpec engineFriction;  // 27
    RimSpec rim;                      // 2
    RoomMirrorSpec roomMirror;        // 33
    AeroPartSpec skirt;               // 18
    SuspensionSpec suspensionFront;   // 10
    SuspensionSpec suspensionBack;
    TaillightSpec taillight;          // 16
    TireSpec tireFront;               // 1
    TireSpec tireBack;
    TransmissionSpec transmission;    // 7
    MassHarden40Spec massHardenPart40;  // 40
    AeroPartSpec wing;                // 19
    MeshPartSpec meshPart20;          // 20
    RocketSpec rocket;                // 36
    EcuSpec ecu;                      // 38
    TireCompoundSpec tireCompound;    // 39

    DecalSlot decals[kDecalSlotCount];

    std::uint8_t tuningValid;
    TuningPowerEntry tuningPower[kTuningEntryCount];
    TuningAccelEntry tuningAccel[kTuningEntryCount];
    TuningGripEntry tuningGrip[kTuningEntryCount];

    float lifespan;         // km of engine life
    float fuelConsumption;  // factor of the fuel use
};

class DataNode;

class CarPhysicsData {
public:
    // Both halves zeroed; then the tyre wear defaults of the front tyre of `defaults` from
    // "carphysics.simulation.tolve" of the data root (periods 10 s, frictions 1.1, 0.9, 0.8 when
    // missing), copied over its back tyre.
    CarPhysicsData();

    // Reads the car of the ID catalog's type "car" (its name is the car's path in the data
    // root): its own section, then its default parts into `installed`, which becomes `defaults`,
    // then the installed parts (a part id per part type, 0 for none) over it, then the decals
    // (a decal entry per decal location). Nothing is cleared first: a second load starts from
    // what the first left in `defaults`. An unknown car or path is logged and leaves the record
    // as it was; a part or decal whose data is missing is skipped.
    void Load(int carId, const std::int32_t installedParts[kPartTypeCount], const DecalEntry decals[kDecalSlotCount]);
    // Load with the car's default parts and no decals.
    void LoadDefault(int carId);
    // Load, then the weight of the driver (ID catalog type "driver", "staff.<name>.weight") into
    // the driver block of `installed`; driver 0 is no driver.
    void LoadWithDriver(int carId, int driverId, const std::int32_t installedParts[kPartTypeCount],
                        const DecalEntry decals[kDecalSlotCount]);
    // One part read into `installed` (a garage preview), when its data is found.
    void ReadPartById(int carId, int partType, int partId);

    // The steps of Load, each into `installed`:
    // the car's own section (identity, files, body, drive layout, tuning, life);
    void ReadCar(const DataNode* car);
    // the tuning tables: stages "stage0".."stage2" of "power", "accel" and "grip" as entries 1..3;
    void ReadTuning(const DataNode* tuning);
    // one part section of a part type, every missing number taking the value of `defaults`
    // and "<key>X" multiplying it (part types 3, 4, 8, 37 and those outside 1..44 read nothing);
    void ReadPart(int partType, const DataNode* part);
    // the decal part of entry at a decal location, placed by the placement file's value node.
    void ReadDecal(int carId, const DataNode* placementValue, int slot, const DecalEntry& entry);

    CarDataSet defaults;   // the car with its default parts
    CarDataSet installed;  // the car as owned
};

// The "folder" value of the node or of its nearest ancestor that has one; null when none.
const char* FindFolderKey(const DataNode* node);
// A file named by a value node: its name joined to the folder that applies to it, into field.
// A null value node or an empty name leaves field as it was.
void ResolveFilePath(const DataNode* value, FixedPath& field);
