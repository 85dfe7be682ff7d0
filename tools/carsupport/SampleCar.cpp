/*
 * Puts together a complete sample car from the constants below, without reading any data files.
 * The constants first fill a catalogue record, the form in which a car's data is held, and
 * BuildSimulationParams turns that record into the simulator's parameter block. The dimensions
 * that would come from a body mesh are then written straight into the block. That order matters:
 * the wheel positions depend on the load share already in the block, and Finalize has to come
 * after them. A caller that wants only the record can stop after FillSampleCarPhysicsData.
 */
#include "tools/carsupport/SampleCar.h"

#include "car/CarEngine.h"
#include "car/CarPhysicsData.h"
#include "car/CarPhysicsParams.h"

#include <cstring>
#include <iterator>
#include <memory>

namespace {

// The catalogue ids of the car, its manufacturer and its nation ("Data/id.g").
constexpr int kSampleManufacturerId = 1;
constexpr int kSampleNationId = 1;

// The numbers of sample.g (and of its engine in part/engine.g), in the units of the data.
constexpr float kBodyMass = 1150.0f;          // kg
constexpr float kFrontLoadPercent = 55.0f;
constexpr float kCgHeight = 0.5f;             // m
constexpr float kAeroCd = 0.30f;
constexpr float kDownforceCd = 0.10f;
constexpr float kAeroHeight = 0.7f;           // m
constexpr float kFrontalArea = 2.0f;          // m^2
constexpr Vector3 kBodyInertia{2000.0f, 500.0f, 2200.0f};  // kg m^2 pitch, roll, yaw

constexpr float kIdleRpm = 900.0f;
constexpr float kPeakRpm = 5000.0f;
constexpr float kRedRpm = 6500.0f;
constexpr float kEngineInertia = 0.2f;        // kg m^2
constexpr float kEngineMass = 150.0f;         // kg
constexpr float kEngineFriction = 0.007f;     // N m per rpm
constexpr CurvePoint kTorqueCurve[] = {{1000.0f, 200.0f}, {3000.0f, 260.0f}, {5000.0f, 280.0f}, {7000.0f, 240.0f}};
constexpr int kDisplacement = 2000;           // cc
constexpr int kBackfireRate = 20;

// The index is the gear number, with reverse at 0 and its ratio negative. With the final ratio of
// 4, first gear turns the engine 14 times per wheel turn.
constexpr float kGearRatios[] = {-3.2f, 3.5f, 2.2f, 1.5f, 1.1f, 0.7f};  // reverse, 1st .. 5th
constexpr float kGearInertia = 0.005f;        // kg m^2, what the gearbox reader sets per gear
constexpr float kDrivelineInertia = 0.005f;   // kg m^2, what the gearbox reader sets
constexpr float kFinalRatio = 4.0f;
constexpr float kShiftTimeSeconds = 0.2f;
// Written in rpm for reading; FillSet converts the speeds to rad/s.
constexpr CurvePoint kDrivelineFriction[] = {{0.0f, 12.0f}, {400.0f, 52.0f}, {1400.0f, 130.0f}};  // (rpm, N m)

constexpr float kTyreMass = 20.0f;            // kg
constexpr float kTyreInertia = 0.1f;          // kg m^2 as the data gives it; the reader takes five times
constexpr float kTyreInertiaScale = 5.0f;
constexpr float kTyreRadius = 0.3f;           // m
constexpr float kTyreFriction = 1.3f;
constexpr float kWheelDiameter = 16.0f;       // inches
constexpr float kAspectRatio = 55.0f;
constexpr float kOptimumSA = 0.15f;           // rad
constexpr float kOptimumSR = 0.1f;
constexpr float kLoadInfluence = -30.0f;
constexpr float kAbsSR = 0.1f;
constexpr float kAbsOffSR = 0.5f;
constexpr float kWearPeriod = 10.0f;          // s of skidding per stage
constexpr float kGoodFriction = 1.1f;
constexpr float kWeakFriction = 0.9f;
constexpr float kBadFriction = 0.8f;

constexpr float kFrontSpring = 40000.0f;      // N/m
constexpr float kBackSpring = 30000.0f;
constexpr float kDampBound = 2000.0f;         // N s/m
constexpr float kDampRebound = 4000.0f;
constexpr float kMaxTravel = 0.25f;           // m

constexpr float kBrakeTorque = 3000.0f;       // N m
constexpr float kBrakeFrontBias = 60.0f;      // percent
constexpr float kHandbrakeTorque = 3000.0f;   // N m

// The geometry a body mesh will measure.
constexpr float kWheelbase = 2.6f;            // m
constexpr float kTrack = 1.5f;                // m
// Length comes first here, although the car's forward axis is y, so AddBodyBox swaps the first two
// when it makes the collision box.
constexpr Vector3 kBodySize{4.4f, 1.8f, 1.3f};  // length, width, height (m)
constexpr float kTyreWidth = 0.2f;            // m

// Puts the sample car's folder in front of a file name: "hub.nod" becomes "Car/Sample/hub.nod".
// The strncat bound leaves room for the terminator, so a name too long for the buffer is cut
// short, not written past its end.
void SetFile(FixedPath& field, const char* file)
{
    char path[kFixedPathLength];
    std::strcpy(path, "Car/Sample/");
    std::strncat(path, file, sizeof(path) - std::strlen(path) - 1);
    field.Set(path);
}

void FillTyre(TireSpec& t)
{
    t.valid = 1;
    SetFile(t.mesh, "tire.nod");
    t.mass = kTyreMass;
    // This record does not pass through the data reader, so the reader's factor is applied here:
    // 0.1 x 5 = 0.5 kg m^2.
    t.inertia = kTyreInertia * kTyreInertiaScale;
    t.radius = kTyreRadius;
    t.latFriction = kTyreFriction;
    t.longFriction = kTyreFriction;
    t.orgWheelDiameter = kWheelDiameter;
    // Equal to the original diameter, so the car counts as being on wheels of its original size.
    t.wheelDiameter = kWheelDiameter;
    t.aspectRatio = kAspectRatio;
    t.optimumSA = kOptimumSA;
    t.optimumSR = kOptimumSR;
    t.loadInfluLongFriction = kLoadInfluence;
    t.loadInfluLatFriction = kLoadInfluence;
    t.absSR = kAbsSR;
    t.absOffSR = kAbsOffSR;
    // Three timed stages of 10 s each; the bad stage has no period because nothing follows it.
    t.newPeriod = t.goodPeriod = t.weakPeriod = kWearPeriod;
    t.goodFriction = kGoodFriction;
    t.weakFriction = kWeakFriction;
    t.badFriction = kBadFriction;
}

void FillSuspension(SuspensionSpec& s, float spring)
{
    s.valid = 1;
    s.springCoeff = spring;
    s.dampBound = kDampBound;
    s.dampRebound = kDampRebound;
    s.maxDisp = kMaxTravel;
    s.armCount = 0;
    SetFile(s.hubMesh, "hub.nod");
}

// Writes the record member by member and does not clear it first, so whatever is not assigned here
// keeps the value the caller's record had.
void FillSet(CarDataSet& d)
{
    std::strcpy(d.name, kSampleCarName);
    d.carId = kSampleCarId;
    d.manufacturerId = kSampleManufacturerId;
    d.nationId = kSampleNationId;
    SetFile(d.icon, "icon.tex");
    SetFile(d.screenImage, "screen.tex");
    d.textureLayoutPath.Set("car.sample.textureLayout");
    SetFile(d.dynamicTexture, "sample.tex");
    SetFile(d.bodyMesh, "body.nod");
    d.bodyMass = kBodyMass;
    // Stored as a fraction, 0.55, whereas the brakes' front bias below stays in percent.
    d.frontLoadRatio = kFrontLoadPercent / 100.0f;
    d.cgHeight = kCgHeight;
    d.aeroCd = kAeroCd;
    d.downforceCd = kDownforceCd;
    d.aeroHeight = kAeroHeight;
    d.frontalArea = kFrontalArea;
    d.inertia = kBodyInertia;
    d.engineLocation = 0;
    d.driveType = 1;
    d.rollCenterBack = 0.0f;
    d.camberFront = d.camberBack = 0.0f;

    EngineSpec& e = d.engine;
    e.valid = 1;
    e.inertia = kEngineInertia;
    e.idleRPM = kIdleRpm;
    e.peakRPM = kPeakRpm;
    e.redRPM = kRedRpm;
    e.mass = kEngineMass;
    e.frictionCoeff = kEngineFriction;
    // The count comes from the table, so a point can be added there alone, as long as the record's
    // array has room for it.
    e.torqueCount = int(std::size(kTorqueCurve));
    for (int i = 0; i < e.torqueCount; ++i)
        e.torqueCurve[i] = kTorqueCurve[i];
    e.soundLow.Set("sampleEngineLow");
    e.soundHigh.Set("sampleEngineHigh");
    e.displacement = kDisplacement;
    e.backfireRate = kBackfireRate;

    d.clutch.valid = 1;  // member by member: the record's padding stays zero
    d.clutch.torqueX = 1.0f;
    d.clutch.shiftTimeX = 1.0f;

    TransmissionSpec& g = d.transmission;
    g.valid = 1;
    g.mass = 0.0f;
    // The record holds milliseconds: 0.2 s becomes 200.
    g.shiftTime = kShiftTimeSeconds * 1000.0f;
    // An inertia, whatever the field is called; the friction itself goes into the curve below.
    g.drivelineFric = kDrivelineInertia;
    g.differentialRatio = kFinalRatio;
    // Six ratios with reverse among them make fifth the top gear, which is why the loop below runs
    // up to and including topGear.
    g.topGear = int(std::size(kGearRatios)) - 1;
    for (int i = 0; i <= g.topGear; ++i) {
        g.gearRatio[i] = kGearRatios[i];
        g.gearLoss[i] = kGearInertia;
    }
    g.drivelineFricPointCount = int(std::size(kDrivelineFriction));
    // Only the speed changes unit: the point at 400 rpm is stored at about 41.9 rad/s, still with
    // 52 N m.
    for (int i = 0; i < g.drivelineFricPointCount; ++i)
        g.drivelineFricCurve[i] = CurvePoint{kDrivelineFriction[i].rpm * kRpmToRadPerSec, kDrivelineFriction[i].value};

    FillSuspension(d.suspensionFront, kFrontSpring);
    FillSuspension(d.suspensionBack, kBackSpring);
    FillTyre(d.tireFront);
    FillTyre(d.tireBack);

    BrakeSpec& b = d.brakes;
    b.valid = 1;
    SetFile(b.discMesh, "disc.nod");
    SetFile(b.heatedDiscMesh, "discHeated.nod");
    SetFile(b.caliperFLMesh, "caliper.nod");
    // One caliper model serves all four wheels.
    b.caliperFRMesh = b.caliperBLMesh = b.caliperBRMesh = b.caliperFLMesh;
    b.torque = kBrakeTorque;
    b.frontBias = kBrakeFrontBias;
    b.eBrake = kHandbrakeTorque;

    RimSpec& r = d.rim;
    r.valid = 1;
    SetFile(r.meshHigh, "rim_H.nod");
    SetFile(r.meshLow, "rim_L.nod");
    SetFile(r.textureLow, "rim_L.tex");
    for (int i = 0; i < kRimBlurTextureCount; ++i) {
        char blur[32] = "rim_B0.tex";
        // Character 5 is the digit in "rim_B0.tex", so the names run rim_B0, rim_B1 and so on. A
        // single character can number ten textures at most.
        blur[5] = char('0' + i);
        SetFile(r.blurTexture[i], blur);
    }
    r.diameter = kWheelDiameter;

    d.headlight.valid = 1;
    SetFile(d.headlight.mesh, "headlight.nod");
    SetFile(d.headlight.litMesh, "headlightLit.nod");
    SetFile(d.headlight.texture, "headlight.tex");
    d.headlight.concealTime = 0;
    // 30 degrees in radians, about 0.524.
    d.headlight.concealAngle = 30.0f * 0.017453292f;
    d.taillight.valid = 1;
    SetFile(d.taillight.mesh, "taillight.nod");
    SetFile(d.taillight.litMesh, "taillightLit.nod");
    SetFile(d.taillight.brakeMesh, "taillightBrake.nod");
    SetFile(d.taillight.texture, "taillight.tex");
    d.roomMirror.valid = 1;
    SetFile(d.roomMirror.mask, "roomMirrorMask.nod");
    SetFile(d.roomMirror.decoration, "roomMirrorFrame.nod");
    d.dashboard.valid = 1;
    SetFile(d.dashboard.file, "dashboard.nod");

    d.tuningValid = 1;
    // Each entry gets the same ones, so it makes no difference to this car which entry is picked.
    for (int i = 0; i < kTuningEntryCount; ++i) {
        d.tuningPower[i] = TuningPowerEntry{1.0f, 1.0f, 1.0f, 1.0f};
        d.tuningAccel[i] = TuningAccelEntry{1.0f, 1.0f, 1.0f, 1.0f};
        d.tuningGrip[i] = TuningGripEntry{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    }
    d.lifespan = 1000.0f;
    d.fuelConsumption = 1.0f;
}

}  // namespace

void FillSampleCarPhysicsData(CarPhysicsData& data)
{
    FillSet(data.installed);
    // The installed parts are the default ones: the sample car carries no changed parts.
    data.defaults = data.installed;
}

// Needs frontLoadRatio already set in p, so it belongs after BuildSimulationParams.
void ApplySampleCarGeometry(CarPhysicsParams& p)
{
    p.wheelbase = kWheelbase;
    p.frontTrack = p.rearTrack = kTrack;
    // Distance of the front axle ahead of the origin: 0.45 x 2.6 = 1.17 m, which leaves the rear
    // axle at -1.43 m. By the lever rule the front then carries 1.43 / 2.6 = 55 percent, as asked.
    const float front = (1.0f - p.frontLoadRatio) * kWheelbase;  // the centre of gravity over the origin
    // x is negative to the left; only the left wheels are given a position here.
    p.frontLeftWheelPos = Vector2{-0.5f * kTrack, front};
    p.rearLeftWheelPos = Vector2{-0.5f * kTrack, front - kWheelbase};
    p.bodySize = kBodySize;
    p.clearanceScale = 0.0f;
    for (TireParams& tire : p.tire)
        tire.width = kTyreWidth;
    // Comes last, so that it works on the dimensions set above; a change to them afterwards would
    // need another call.
    p.Finalize();
}

void BuildSampleCarParams(CarPhysicsParams& params)
{
    auto data = std::make_unique<CarPhysicsData>();
    FillSampleCarPhysicsData(*data);
    BuildSimulationParams(params, *data);
    ApplySampleCarGeometry(params);
}
