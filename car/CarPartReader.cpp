// Reading one part section into its block of `installed`: every number falls back to the value
// the same field has in `defaults` (the car with its default parts) unless a constant default is
// given, and "<key>X" multiplies a value in place of replacing it.

#include "car/CarEngine.h"
#include "car/CarPhysicsData.h"
#include "car/PartCatalogue.h"

#include "core/DataNode.h"
#include "core/Text.h"
#include "core/Units.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// ReadEngine falls back to this constant because engines take nothing from `defaults`.
constexpr float kDefaultEngineFriction = 0.007f;  // N m per rpm
// ReadTransmission writes this to drivelineFric and to the gearLoss of each gear it accepts from a
// "gears" list; no key of the section overrides it.
constexpr float kGearInertia = 0.005f;            // kg m^2 each gear and the driveline turn
constexpr float kTyreInertiaScale = 5.0f;
constexpr float kDefaultConcealAngle = 30.0f;     // degrees
// A stiffness of 20000 N/m gives 2000 N s/m of damping.
constexpr float kDefaultDampingShare = 0.1f;      // anti-roll damping per stiffness

// A part section and the two blocks it reads between.
class PartReader {
public:
    // The pointer is borrowed and must not be null, since the methods use it unchecked; ReadPart
    // returns before building a reader for a null part.
    explicit PartReader(const DataNode* part) : node(part) {}

    // The fallback passes through whatever conversion the caller applies to the result, so it must
    // be in the data's unit, not in the record's.
    float Number(const char* key, float fallback) const { return node->GetFloat(key, fallback); }
    int Integer(const char* key, int fallback) const { return node->GetInt(key, fallback); }
    // A key that is present but empty still counts as there, which matters to callers that copy
    // from `defaults` only when the key is missing.
    bool Has(const char* key) const { return node->Find(key) != nullptr; }
    // A file key: unchanged when the key is missing or empty.
    void File(const char* key, FixedPath& field) const { ResolveFilePath(node->FindFirstChildAt(key), field); }
    // A text key, copied as it is (empty when missing).
    void Text(const char* key, FixedPath& field) const { field.Set(node->GetString(key, "")); }
    // "<key>X" multiplies value when it is there and not 0.
    void Multiply(const char* key, float& value) const
    {
        // The fallback 0 stands for "no factor", so an explicit 0 cannot zero a value. With
        // "massX" at 1.2 a mass of 50 becomes 60. Call this after the value itself has been read,
        // or the read overwrites the product.
        const float factor = node->GetFloat((std::string(key) + "X").c_str(), 0.0f);
        if (factor != 0.0f)
            value *= factor;
    }
    // Up to kCurvePointCapacity children of key, each a point of "rpm" and "value" (0 each).
    int Curve(const char* key, CurvePoint* points, float rpmScale) const
    {
        // A missing key gives a null curve, which the loop turns into a count of 0.
        const DataNode* curve = node->Find(key);
        int count = 0;
        // The capacity test keeps writes inside the caller's array; children past the twentieth
        // are dropped. Points keep the data's order, as nothing sorts them here.
        for (const DataNode* p = curve ? curve->FirstChild() : nullptr; p && count < kCurvePointCapacity; p = p->Next()) {
            // The scale applies to the rpm alone, so a curve can be stored over another unit of
            // speed while its values stay as given.
            points[count].rpm = p->GetFloat("rpm", 0.0f) * rpmScale;
            points[count].value = p->GetFloat("value", 0.0f);
            ++count;
        }
        // Points from the count onwards keep what the array held before, so readers of the curve
        // must stop at the count.
        return count;
    }
    // Gives access to the lists of child nodes, such as arms and gears, which the keyed getters
    // cannot walk.
    const DataNode* Node() const { return node; }

private:
    const DataNode* node;
};

// Joins "front." and "mass" into "front.mass". The result is a temporary at most call sites: its
// c_str() lasts only to the end of that full expression and must not be stored.
std::string Prefixed(const char* prefix, const char* key)
{
    return std::string(prefix) + key;
}

// Reads one axle's tyre, with d as the same axle's default. It leaves t.valid and the inertia
// scaling to ReadChassisPart, which must call it before doing either.
void ReadTire(const PartReader& in, const char* prefix, TireSpec& t, const TireSpec& d)
{
    const std::string mesh = Prefixed(prefix, "mesh");
    // File leaves the field alone when the key is missing, which would keep the mesh of the part
    // read before; the other branch replaces it with the default tyre's.
    if (in.Has(mesh.c_str()))
        in.File(mesh.c_str(), t.mesh);
    else
        t.mesh = d.mesh;
    // Pairs each key with the member it fills, so one loop serves both axles and both data sets. A
    // new number in TireSpec needs a row here to be read.
    struct Key {
        const char* name;
        float TireSpec::*field;
    } static const kKeys[] = {
        {"mass", &TireSpec::mass},
        {"inertia", &TireSpec::inertia},
        {"radius", &TireSpec::radius},
        {"latFriction", &TireSpec::latFriction},
        {"longFriction", &TireSpec::longFriction},
        {"orgWheelDiameter", &TireSpec::orgWheelDiameter},
        {"wheelDiameter", &TireSpec::wheelDiameter},
        {"aspectRatio", &TireSpec::aspectRatio},
        {"optimumSA", &TireSpec::optimumSA},
        {"optimumSR", &TireSpec::optimumSR},
        {"loadInfluLongFriction", &TireSpec::loadInfluLongFriction},
        {"loadInfluLatFriction", &TireSpec::loadInfluLatFriction},
        {"absSR", &TireSpec::absSR},
        {"absOffSR", &TireSpec::absOffSR},
        {"newPeriod", &TireSpec::newPeriod},
        {"goodPeriod", &TireSpec::goodPeriod},
        {"weakPeriod", &TireSpec::weakPeriod},
        {"goodFriction", &TireSpec::goodFriction},
        {"weakFriction", &TireSpec::weakFriction},
        {"badFriction", &TireSpec::badFriction},
    };
    // The same member pointer picks the target in t and the fallback in d, so the two cannot get
    // out of step.
    for (const Key& key : kKeys)
        t.*key.field = in.Number(Prefixed(prefix, key.name).c_str(), d.*key.field);
}

// Reads one axle. The numbers fall back to d, but the hub and arm meshes do not: a missing path
// keeps what s held. The "X" factors are applied afterwards by ReadChassisPart.
void ReadSuspension(const PartReader& in, const char* prefix, SuspensionSpec& s, const SuspensionSpec& d)
{
    s.springCoeff = in.Number(Prefixed(prefix, "springCoeff").c_str(), d.springCoeff);
    s.dampBound = in.Number(Prefixed(prefix, "dampBound").c_str(), d.dampBound);
    s.dampRebound = in.Number(Prefixed(prefix, "dampRebound").c_str(), d.dampRebound);
    s.maxDisp = in.Number(Prefixed(prefix, "maxDisp").c_str(), d.maxDisp);
    in.File(Prefixed(prefix, "hubMesh").c_str(), s.hubMesh);
    // The arm list is taken whole from this section. Without an "arm" key armCount becomes 0, even
    // if the part read before had arms.
    const DataNode* arms = in.Node()->Find(Prefixed(prefix, "arm").c_str());
    int count = 0;
    // An arm takes a slot even when it has no "mesh"; that slot then keeps its former path. Arms
    // beyond kArmMeshCapacity are ignored.
    for (const DataNode* arm = arms ? arms->FirstChild() : nullptr; arm && count < kArmMeshCapacity; arm = arm->Next())
        ResolveFilePath(arm->FindFirstChildAt("mesh"), s.armMesh[count++]);
    s.armCount = count;
    s.valid = 1;
}

// Missing files leave the paths as they were, and the block is marked valid either way.
void ReadMeshPart(const PartReader& in, MeshPartSpec& p)
{
    in.File("mesh", p.mesh);
    in.File("texture", p.texture);
    p.valid = 1;
}

// The numbers fall back to 0 and not to `defaults`: a fitted wing without "downforceCd" adds no
// downforce, whatever the car's default wing gives.
void ReadAeroPart(const PartReader& in, AeroPartSpec& p)
{
    in.File("mesh", p.mesh);
    in.File("texture", p.texture);
    p.mass = in.Number("mass", 0.0f);
    p.aeroCd = in.Number("aeroCd", 0.0f);
    p.downforceCd = in.Number("downforceCd", 0.0f);
    p.valid = 1;
}

// The scale of 1 keeps the curve's first member as the data gives it. Unlike the engine, the block
// is valid even with no points, so torqueCount must be checked too.
void ReadRpmCurve(const PartReader& in, RpmCurveSpec& p)
{
    p.torqueCount = in.Curve("torqueCurve", p.torqueCurve, 1.0f);
    p.valid = 1;
}

// Reads numbers first, then the friction curve and the gears, each list either wholly from the
// section or wholly from d. The "X" factors come last, so they also act on values taken from d.
void ReadTransmission(const PartReader& in, TransmissionSpec& g, const TransmissionSpec& d)
{
    g.mass = in.Number("mass", d.mass);
    // The data is in seconds and the record in milliseconds. The default is already in
    // milliseconds, so it is divided first to survive the multiplication: 400 becomes 0.4 and then
    // 400 again.
    g.shiftTime = in.Number("shiftTime", d.shiftTime / 1000.0f) * 1000.0f;
    g.differentialRatio = in.Number("differentialRatio", d.differentialRatio);
    // This is a rotating inertia, separate from the friction curve that the key "drivelineFric"
    // holds.
    g.drivelineFric = kGearInertia;
    if (in.Has("drivelineFric")) {
        // Turns the curve's rpm into rad/s; 1000 rpm is stored as about 104.7.
        g.drivelineFricPointCount = in.Curve("drivelineFric", g.drivelineFricCurve, kRpmToRadPerSec);
    } else {
        // The default curve was converted when it was read, so it is copied without scaling.
        g.drivelineFricPointCount = d.drivelineFricPointCount;
        std::copy(std::begin(d.drivelineFricCurve), std::end(d.drivelineFricCurve), std::begin(g.drivelineFricCurve));
    }
    // Below every gear index, so a "gears" list without a usable entry leaves -1 and the block
    // ends up invalid.
    g.topGear = -1;
    if (const DataNode* gears = in.Node()->Find("gears")) {
        for (const DataNode* gear = gears->FirstChild(); gear; gear = gear->Next()) {
            // A gear without "step" counts as step 0, which is reverse.
            const int step = gear->GetInt("step", 0);
            // The step indexes arrays of kGearCapacity entries, so anything outside 0 to 9 is
            // skipped before it can write past them.
            if (step < 0 || step >= kGearCapacity)
                continue;
            // The highest step wins whatever the order: steps 0, 2, 1 give topGear 2. If a step
            // appears twice, the later ratio replaces the earlier one.
            g.topGear = std::max(g.topGear, step);
            g.gearRatio[step] = gear->GetFloat("ratio", 0.0f);
            g.gearLoss[step] = kGearInertia;
        }
    } else {
        g.topGear = d.topGear;
        // A default topGear of -1 copies nothing, and the second bound keeps the index inside the
        // arrays.
        for (int i = 0; i <= d.topGear && i < kGearCapacity; ++i) {
            g.gearRatio[i] = d.gearRatio[i];
            g.gearLoss[i] = d.gearLoss[i];
        }
    }
    // With a default ratio of 4.0, a section holding only "differentialRatioX" at 1.1 ends at 4.4.
    in.Multiply("mass", g.mass);
    in.Multiply("shiftTime", g.shiftTime);
    in.Multiply("differentialRatio", g.differentialRatio);
    // A gearbox without a single gear cannot drive the car.
    g.valid = g.topGear >= 0 ? 1 : 0;
}

// Each mesh and number missing here comes from d. Torque and front bias then take their "X"
// factors; the handbrake's eBrake has none.
void ReadBrakes(const PartReader& in, BrakeSpec& b, const BrakeSpec& d)
{
    struct Mesh {
        const char* key;
        FixedPath BrakeSpec::*field;
        const FixedPath BrakeSpec::*fallback;  // what a missing key copies from `defaults`
    } static const kMeshes[] = {
        {"discMesh", &BrakeSpec::discMesh, &BrakeSpec::discMesh},
        {"heatedDiscMesh", &BrakeSpec::heatedDiscMesh, &BrakeSpec::heatedDiscMesh},
        {"caliperFLMesh", &BrakeSpec::caliperFLMesh, &BrakeSpec::caliperFLMesh},
        {"caliperFRMesh", &BrakeSpec::caliperFRMesh, &BrakeSpec::caliperFLMesh},
        {"caliperBLMesh", &BrakeSpec::caliperBLMesh, &BrakeSpec::caliperFLMesh},
        {"caliperBRMesh", &BrakeSpec::caliperBRMesh, &BrakeSpec::caliperFLMesh},
    };
    // An existing but empty key goes to File, which leaves the path already in the block.
    for (const Mesh& mesh : kMeshes) {
        if (in.Has(mesh.key))
            in.File(mesh.key, b.*mesh.field);
        else
            b.*mesh.field = d.*mesh.fallback;
    }
    b.torque = in.Number("torque", d.torque);
    b.frontBias = in.Number("frontBias", d.frontBias);
    b.eBrake = in.Number("eBrake", d.eBrake);
    // Must stay before the valid test below, which judges the final torque.
    in.Multiply("torque", b.torque);
    in.Multiply("frontBias", b.frontBias);
    // Brakes without torque are marked as not read, so the consumer keeps its own.
    b.valid = b.torque > 0.0f ? 1 : 0;
}

// The rim: its meshes and textures from one base name, and its diameter.
void ReadRim(const PartReader& in, RimSpec& rim)
{
    // File does not touch its target when "meshBase" is missing, so the local text has to be
    // emptied first or it would be read uninitialised.
    FixedPath base;
    base.Set("");
    in.File("meshBase", base);
    // The extra 16 bytes hold the longest suffix, "_B3.tex", after a base of up to 259 bytes. Set
    // then cuts the result to 259 bytes, so a very long base loses the end of its suffix.
    char file[kFixedPathLength + 16];
    std::snprintf(file, sizeof file, "%s_H.nod", base.Get());
    rim.meshHigh.Set(file);
    std::snprintf(file, sizeof file, "%s_L.nod", base.Get());
    rim.meshLow.Set(file);
    std::snprintf(file, sizeof file, "%s_L.tex", base.Get());
    rim.textureLow.Set(file);
    // The textures are numbered from 0, giving "_B0.tex" to "_B3.tex".
    for (int i = 0; i < kRimBlurTextureCount; ++i) {
        std::snprintf(file, sizeof file, "%s_B%d.tex", base.Get(), i);
        rim.blurTexture[i].Set(file);
    }
    rim.diameter = in.Number("diameter", 0.0f);
    rim.valid = 1;
}

// The engine: sounds, rev range, mass and the torque curve (N m over rpm).
void ReadEngine(const PartReader& in, EngineSpec& e)
{
    // Sounds are copied as written, without joining a folder, and a missing key empties the field
    // instead of keeping it.
    in.Text("soundLow", e.soundLow);
    in.Text("soundHigh", e.soundHigh);
    e.inertia = in.Number("inertia", 0.0f);
    e.idleRPM = in.Number("idleRPM", 0.0f);
    e.peakRPM = in.Number("peakRPM", 0.0f);
    e.redRPM = in.Number("redRPM", 0.0f);
    e.mass = in.Number("mass", 0.0f);
    e.displacement = in.Integer("displacement", 0);
    e.backfireRate = in.Integer("backfireRate", 0);
    in.Text("blowOffValveSound", e.blowOffValveSound);
    e.frictionCoeff = in.Number("frictionCoeff", kDefaultEngineFriction);
    e.torqueCount = in.Curve("torqueCurve", e.torqueCurve, 1.0f);
    // An engine without a torque point is marked as not read, even if its other numbers are
    // present.
    e.valid = e.torqueCount > 0 ? 1 : 0;
}

// The anti-roll bars: stiffness per axle, damping a share of it unless given.
void ReadAntiRoll(const PartReader& in, AntiRollSpec& a, const AntiRollSpec& defaults)
{
    a.frontK = in.Number("frontK", defaults.frontK);
    a.rearK = in.Number("rearK", defaults.rearK);
    // The factors go in before the damping is derived, so the damping follows the final stiffness:
    // 20000 with "frontKX" at 1.5 gives 30000, and a damping of 3000 unless "frontD" is given.
    in.Multiply("frontK", a.frontK);
    in.Multiply("rearK", a.rearK);
    a.frontD = in.Number("frontD", kDefaultDampingShare * a.frontK);
    a.rearD = in.Number("rearD", kDefaultDampingShare * a.rearK);
    a.valid = 1;
}

// The headlights and how they are concealed.
void ReadHeadlight(const PartReader& in, HeadlightSpec& h)
{
    in.File("mesh", h.mesh);
    in.File("litMesh", h.litMesh);
    in.File("texture", h.texture);
    h.concealTime = in.Integer("concealTime", 0);
    // Both the data's angle and the fallback are in degrees here; 30 is stored as about 0.524 rad.
    h.concealAngle = in.Number("concealAngle", kDefaultConcealAngle) * kDegreesToRadians;
    h.valid = 1;
}

// The paint: diffuse and specular colours, reflection and shininess.
void ReadPaint(const PartReader& in, PaintSpec& p)
{
    // Each channel is a key of its own, such as "diffuse.r", and a missing one is 0, alpha
    // included.
    const char* channels[4] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i) {
        p.diffuse[i] = in.Number(Prefixed("diffuse.", channels[i]).c_str(), 0.0f);
        p.specular[i] = in.Number(Prefixed("specular.", channels[i]).c_str(), 0.0f);
    }
    p.reflect = in.Number("reflect", 0.0f);
    p.shininess = in.Number("shininess", 0.0f);
    p.valid = 1;
}

// Forced induction: its torque (percent above the lag rpm), inertia, mass and fuel factor.
void ReadForcedInduction(const PartReader& in, ForcedInductionSpec& f, const DataNode* part)
{
    f.torque = in.Number("torque", 0.0f);
    f.inertia = in.Number("inertia", 0.0f);
    f.mass = in.Number("mass", 0.0f);
    f.lagRPM = in.Number("lagRPM", 0.0f);
    // A missing factor is 1, which leaves the fuel use unchanged.
    f.fuelConsumption = in.Number("fuelConsumption", 1.0f);
    // The presence of a "turbo" child is enough; its content is not read.
    f.isTurbo = part->FindChild("turbo") ? 1 : 0;
    f.valid = 1;
}

// The rocket: its times, torque, gravity and sounds.
void ReadRocket(const PartReader& in, RocketSpec& r, const DataNode* part)
{
    r.time = in.Integer("time", 0);
    r.rechargeTime = in.Integer("rechargeTime", 0);
    // Read as text and handed to ParseValueOrPercent, unlike the plain numbers around it.
    r.torque = ParseValueOrPercent(part->GetString("torque", ""), 1.0f);
    r.gravity = in.Number("rocket.gravity", 0.0f);
    r.delay = in.Integer("rocket.delay", 0);
    r.seconds = in.Integer("rocket.seconds", 0);
    in.Text("sound", r.sound);
    in.Text("beginSound", r.beginSound);
    in.Text("endSound", r.endSound);
    r.valid = 1;
}

// The tyre compound's factors of grip and wear periods.
void ReadTireCompound(const PartReader& in, TireCompoundSpec& c)
{
    c.longFriction = in.Number("longFriction", 0.0f);
    c.latFriction = in.Number("latFriction", 0.0f);
    c.newPeriod = in.Number("newPeriod", 0.0f);
    c.goodPeriod = in.Number("goodPeriod", 0.0f);
    c.weakPeriod = in.Number("weakPeriod", 0.0f);
    c.valid = 1;
}

// The wheel size part: its factors of optimum slips and grip, and its mass.
void ReadInchUp(const PartReader& in, InchUpSpec& w)
{
    // Factors default to 1 and the added inches to 0, so a section that omits them leaves the
    // tyres' slips, grip and diameter unchanged.
    w.optimumSA = in.Number("optimumSA", 1.0f);
    w.optimumSR = in.Number("optimumSR", 1.0f);
    w.inchUp = in.Number("inchUp", 0.0f);
    w.mass = in.Number("mass", 1.0f);
    w.friction = in.Number("friction", 1.0f);
    w.valid = 1;
}

// The toy hanging from its chain: meshes, masses, springs and damping.
void ReadToy(const PartReader& in, ToySpec& t)
{
    // The keys reach into the "toy" and "chain" groups of one section, and both fill the same
    // block.
    in.File("toy.mesh", t.toyMesh);
    in.File("chain.mesh", t.chainMesh);
    t.toyMass = in.Number("toy.mass", 0.0f);
    t.toyInertia = Vector3{in.Number("toy.inertia.x", 0.0f), in.Number("toy.inertia.y", 0.0f),
                           in.Number("toy.inertia.z", 0.0f)};
    t.toyDamp = in.Number("toy.damp", 0.0f);
    t.toyAngDamp = in.Number("toy.angDamp", 0.0f);
    t.chainMass = in.Number("chain.mass", 0.0f);
    t.chainLength = in.Number("chain.length", 0.0f);
    t.chainSpringK = in.Number("chain.spring.k", 0.0f);
    t.chainSpringD = in.Number("chain.spring.d", 0.0f);
    t.chainDamp = in.Number("chain.damp", 0.0f);
    t.chainTwistK = in.Number("chain.twistK", 0.0f);
    t.chainCount = in.Integer("chain.count", 0);
    t.valid = 1;
}

// The engine and drivetrain parts the simulation reads; false for any other type.
bool ReadEnginePart(int partType, const PartReader& in, const DataNode* part, CarDataSet& o, const CarDataSet& d)
{
    // The return value tells ReadPart whether the type was handled, not whether the block became
    // valid; an engine without a torque curve still returns true.
    switch (partType) {
    case kPartEngine:
        ReadEngine(in, o.engine);
        o.engine.turbo = part->FindChild("turbo") ? 1 : 0;
        return true;
    case kPartClutch:
        // Both are factors, so a missing key leaves torque and shift time as they are.
        o.clutch.torqueX = in.Number("torqueX", 1.0f);
        o.clutch.shiftTimeX = in.Number("shiftTimeX", 1.0f);
        o.clutch.valid = 1;
        return true;
    case kPartTransmission:
        ReadTransmission(in, o.transmission, d.transmission);
        return true;
    case kPartForcedInduction:
        ReadForcedInduction(in, o.forcedInduction, part);
        return true;
    case kPartRevLimit:
        o.revLimit.mass = in.Number("mass", 0.0f);
        o.revLimit.rpmLimitShift = in.Number("rpmLimitShift", 0.0f);
        o.revLimit.valid = 1;
        return true;
    case kPartExhaust:
        ReadRpmCurve(in, o.exhaust);
        return true;
    case kPartIntake:
        ReadRpmCurve(in, o.intake);
        return true;
    case kPartEngineFriction:
        // Limits the factor to 0.8 to 1.0; a missing key reads as 0 and so ends at 0.8.
        o.engineFriction.engineFrictionX = std::clamp(in.Number("engineFrictionX", 0.0f), 0.8f, 1.0f);
        o.engineFriction.valid = 1;
        return true;
    case kPartTorqueBoost:
        o.torqueBoost.torqueBoost = in.Number("torqueBoost", 0.0f);
        o.torqueBoost.valid = 1;
        return true;
    case kPartFlywheel:
        o.flywheel.inertia = in.Number("inertia", 0.0f);
        o.flywheel.mass = in.Number("mass", 0.0f);
        o.flywheel.valid = 1;
        return true;
    case kPartLsd:
        // Accel and deaccel fall back to the car's default differential; the mass does too and may
        // then be scaled by "massX".
        o.lsd.lsdAccel = in.Number("lsdAccel", d.lsd.lsdAccel);
        o.lsd.lsdDeaccel = in.Number("lsdDeaccel", d.lsd.lsdDeaccel);
        o.lsd.mass = in.Number("mass", d.lsd.mass);
        in.Multiply("mass", o.lsd.mass);
        o.lsd.valid = 1;
        return true;
    case kPartEcu:
        o.ecu.torque = in.Number("torque", 0.0f);
        o.ecu.fuelConsumption = in.Number("fuelConsumption", 0.0f);
        o.ecu.valid = 1;
        return true;
    default:
        return false;
    }
}

// The tyre, suspension, brake, aero and body parts the simulation reads; false for any other type.
bool ReadChassisPart(int partType, const PartReader& in, CarDataSet& o, const CarDataSet& d)
{
    switch (partType) {
    case kPartTire:
        ReadTire(in, "front.", o.tireFront, d.tireFront);
        ReadTire(in, "back.", o.tireBack, d.tireBack);
        // The slip angle is in radians and must lie above 0 and at most 1: 0.15 passes, 8 does
        // not.
        o.tireFront.valid = o.tireFront.optimumSA > 0.0f && o.tireFront.optimumSA <= 1.0f ? 1 : 0;
        o.tireBack.valid = 1;
        o.tireFront.inertia *= kTyreInertiaScale;
        o.tireBack.inertia *= kTyreInertiaScale;
        return true;
    case kPartSuspension:
        ReadSuspension(in, "front.", o.suspensionFront, d.suspensionFront);
        ReadSuspension(in, "back.", o.suspensionBack, d.suspensionBack);
        // Applied after both axles are read, so a factor also scales a coefficient taken from
        // `defaults`. Travel, maxDisp, has no factor.
        in.Multiply("front.springCoeff", o.suspensionFront.springCoeff);
        in.Multiply("front.dampBound", o.suspensionFront.dampBound);
        in.Multiply("front.dampRebound", o.suspensionFront.dampRebound);
        in.Multiply("back.springCoeff", o.suspensionBack.springCoeff);
        in.Multiply("back.dampBound", o.suspensionBack.dampBound);
        in.Multiply("back.dampRebound", o.suspensionBack.dampRebound);
        return true;
    case kPartAntiRoll:
        ReadAntiRoll(in, o.antiRoll, d.antiRoll);
        return true;
    case kPartApronBack:
        ReadAeroPart(in, o.apronBack);
        return true;
    case kPartApronFront:
        ReadAeroPart(in, o.apronFront);
        return true;
    case kPartSkirt:
        ReadAeroPart(in, o.skirt);
        return true;
    case kPartWing:
        ReadAeroPart(in, o.wing);
        return true;
    case kPartBrake:
        ReadBrakes(in, o.brakes, d.brakes);
        return true;
    case kPartTireCompound:
        ReadTireCompound(in, o.tireCompound);
        return true;
    case kPartMassHarden40:
        // The two mass and hardness parts differ in their upper limit, 2 here and 5 for the next
        // type. The lower limit of 0.1 is also what a missing key gives.
        o.massHardenPart40.massX = std::clamp(in.Number("massX", 0.0f), 0.1f, 2.0f);
        o.massHardenPart40.hardenX = std::clamp(in.Number("hardenX", 0.0f), 0.1f, 2.0f);
        o.massHardenPart40.valid = 1;
        return true;
    case kPartMassHarden41:
        o.massHardenPart41.hardenX = std::clamp(in.Number("hardenX", 0.0f), 0.1f, 5.0f);
        o.massHardenPart41.massX = std::clamp(in.Number("massX", 0.0f), 0.1f, 5.0f);
        o.massHardenPart41.valid = 1;
        return true;
    case kPartSpringLength:
        o.springLength.springLen = in.Number("springLen", 0.0f);
        o.springLength.valid = 1;
        return true;
    case kPartInchUp:
        ReadInchUp(in, o.inchUp);
        return true;
    default:
        return false;
    }
}

// The parts the car's looks and sounds read; false for any other type.
bool ReadLooksPart(int partType, const PartReader& in, const DataNode* part, CarDataSet& o)
{
    // These blocks read nothing from `defaults`: missing numbers take constants, and missing file
    // keys keep the path already in the block.
    switch (partType) {
    case kPartRim:
        ReadRim(in, o.rim);
        return true;
    case kPartMuffler:
        ReadMeshPart(in, o.muffler);
        return true;
    case kPartMirror:
        ReadMeshPart(in, o.mirror);
        return true;
    case kPartMesh20:
        ReadMeshPart(in, o.meshPart20);
        return true;
    case kPartMesh32:
        ReadMeshPart(in, o.meshPart32);
        return true;
    case kPartBonnet:
        in.File("mesh", o.bonnet.mesh);
        in.File("texture", o.bonnet.texture);
        o.bonnet.mass = in.Number("mass", 0.0f);
        o.bonnet.valid = 1;
        return true;
    case kPartHeadlight:
        ReadHeadlight(in, o.headlight);
        return true;
    case kPartTaillight:
        in.File("mesh", o.taillight.mesh);
        in.File("litMesh", o.taillight.litMesh);
        in.File("brakeMesh", o.taillight.brakeMesh);
        in.File("texture", o.taillight.texture);
        o.taillight.valid = 1;
        return true;
    case kPartPaint:
        ReadPaint(in, o.paint);
        return true;
    case kPartHorn: {
        // Stores the horn as a dotted path, so a value of "horn1" becomes "sound.horn1". The text
        // is not joined to a folder.
        char sound[kFixedPathLength + 8];
        std::snprintf(sound, sizeof sound, "sound.%s", part->GetString("sound", ""));
        o.horn.sound.Set(sound);
        o.horn.valid = 1;
        return true;
    }
    case kPartRoomMirror:
        in.File("mask", o.roomMirror.mask);
        in.File("decoration", o.roomMirror.decoration);
        o.roomMirror.valid = 1;
        return true;
    case kPartDashboard:
        in.File("file", o.dashboard.file);
        o.dashboard.valid = 1;
        return true;
    case kPartDriver:
        in.File("mesh", o.driver.mesh);
        // The weight belongs to the driver, not to this part. LoadWithDriver writes it after Load,
        // so reading a driver part later sets it back to 0.
        o.driver.driverWeight = 0.0f;
        o.driver.valid = 1;
        return true;
    case kPartRocket:
        ReadRocket(in, o.rocket, part);
        return true;
    case kPartToy:
        ReadToy(in, o.toy);
        return true;
    default:
        return false;
    }
}

}  // namespace

// Tries the three groups in turn and stops at the one that knows the type. Fallbacks come from
// `defaults`, so that set must be complete before installed parts are read; only `installed` is
// written. A type none of them knows changes nothing.
void CarPhysicsData::ReadPart(int partType, const DataNode* part)
{
    // A part without data leaves its block as it was, and the reader below relies on the pointer
    // not being null.
    if (!part)
        return;
    const PartReader in(part);
    // Types 0, 3, 4 and 8 carry nothing kept here; decals (37) are placed by Load.
    if (!ReadEnginePart(partType, in, part, installed, defaults) && !ReadChassisPart(partType, in, installed, defaults))
        ReadLooksPart(partType, in, part, installed);
}
