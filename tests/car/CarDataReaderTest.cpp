// Reading cars and parts from the data: the sample car against its hand-filled record, a car of
// the tests with its corner cases (tests/car/data/cars), each part reading rule, the catalogue
// helpers and the drive layout names.

#include "CarTestSupport.h"
#include "tests/support/TestPaths.h"

#include "car/CarDataNames.h"
#include "car/CarPhysicsData.h"
#include "car/PartCatalogue.h"
#include "car/looks/CarParticles.h"
#include "core/DataNode.h"
#include "core/IdCatalog.h"
#include "core/MathUtil.h"
#include "core/ResourceManager.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The data root, the resource prefix and the catalogue of one data directory ("<prefix>/Data").
class CatalogueTest : public testing::Test {
protected:
    // The resource manager comes first because the catalogue path, "Data/id.g", is relative to its
    // prefix, while the data root gets the full path. The catalogue is static, so it is cleared
    // before loading in case ids of an earlier test remain. If the load fails, ASSERT_TRUE leaves
    // this helper before the data root is made; the failure is fatal, so googletest skips the test
    // body and still runs TearDown.
    void UseData(const char* prefix)
    {
        CreateResourceManager(prefix);
        IdCatalog::Clear();
        ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
        CreateDataRoot((std::string(prefix) + "/Data").c_str());
    }
    // Undoes UseData for the next test, which may load another data directory. The resource
    // manager was created first and goes last.
    void TearDown() override
    {
        IdCatalog::Clear();
        DestroyDataRoot();
        DestroyResourceManager();
    }
};

// The first byte at which two data sets differ, with the block it lies in; "" when equal.
std::string FirstDifference(const CarDataSet& a, const CarDataSet& b)
{
    // The comparison is byte by byte, so it also sees padding, characters behind a string's
    // terminator and the sign of a zero. Two records are equal here only if both were filled the
    // same way from the same starting bytes. To place a reported offset, compare it with the three
    // block offsets in the message.
    const unsigned char* x = reinterpret_cast<const unsigned char*>(&a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(&b);
    for (std::size_t i = 0; i < sizeof(CarDataSet); ++i) {
        if (x[i] != y[i])
            return "offset " + std::to_string(i) + " (tyres at " + std::to_string(offsetof(CarDataSet, tireFront)) +
                   ", brakes at " + std::to_string(offsetof(CarDataSet, brakes)) + ", decals at " +
                   std::to_string(offsetof(CarDataSet, decals)) + ")";
    }
    return "";
}

// The text's top-level word becomes a child of the "part" node, so callers pass FirstChild() on.
// The caller owns the tree, and its nodes die with the returned pointer. The check is an EXPECT
// because the ASSERT macros cannot be used in a function that returns a value.
std::unique_ptr<DataNode> Parse(const char* text)
{
    auto node = std::make_unique<DataNode>("part");
    EXPECT_TRUE(node->ParseText(text)) << text;
    return node;
}

// --- The sample car -----------------------------------------------------------------------------

class SampleCarDataTest : public CatalogueTest {
protected:
    void SetUp() override { UseData(GameSourcePath("/Asset")); }
};

TEST_F(SampleCarDataTest, DefaultLoadEqualsTheHandFilledRecord)
{
    // Nothing installed over the default parts: two equal halves.
    const std::int32_t none[kPartTypeCount] = {};
    // Zeroed entries mean no decal and zeroed part ids mean nothing installed, so the installed
    // half has to come out as a copy of the defaults.
    const DecalEntry noDecals[kDecalSlotCount] = {};
    auto bare = std::make_unique<CarPhysicsData>();
    bare->Load(kSampleCarId, none, noDecals);
    EXPECT_EQ(FirstDifference(bare->defaults, bare->installed), "");
    EXPECT_STREQ(bare->installed.brakes.caliperBRMesh.Get(), "");  // one pass: no defaults' caliper yet

    // The default parts read once more over themselves: the record the model's tests use.
    auto loaded = std::make_unique<CarPhysicsData>();
    LogCapture log;
    // LoadDefault reads the default parts twice: first into the defaults, then into the installed
    // half with those defaults as the fallback. The rear right caliper shows the difference. It is
    // empty after the single pass above, but the second pass finds the front left mesh of the
    // first and takes it over.
    loaded->LoadDefault(kSampleCarId);
    EXPECT_TRUE(log.Lines().empty()) << log.All();

    auto filled = std::make_unique<CarPhysicsData>();
    FillSampleCarPhysicsData(*filled);
    EXPECT_EQ(FirstDifference(loaded->installed, filled->installed), "");
    EXPECT_STREQ(loaded->installed.name, "sample");
    EXPECT_EQ(loaded->installed.carId, 101);
    EXPECT_EQ(loaded->installed.frontLoadRatio, 0.55f);
    EXPECT_STREQ(loaded->installed.brakes.caliperBRMesh.Get(), "Car/Sample/caliper.nod");
    EXPECT_STREQ(loaded->installed.rim.blurTexture[3].Get(), "Car/Sample/rim_B3.tex");

    // Carries the loaded record through to the simulation: a value that is read correctly but
    // converted wrongly would show up in the top speed.
    CarPhysicsParams params;
    BuildSimulationParams(params, *loaded);
    ApplySampleCarGeometry(params);
    EXPECT_NEAR(params.EstimateTopSpeed(), 72.90f, 0.01f);
}

TEST_F(SampleCarDataTest, DriverWeightAndDecalsGoToTheInstalledHalfOnly)
{
    // The array is left uninitialised, so GetDefaultParts has to fill it before a single entry is
    // replaced.
    std::int32_t parts[kPartTypeCount];
    GetDefaultParts(kSampleCarId, parts);
    parts[kPartDriver] = IdCatalog::IdOf("driver", "driver1");
    DecalEntry decals[kDecalSlotCount] = {};
    const int stripe = IdCatalog::IdOf("decal", "stripe");
    const int plate = IdCatalog::IdOf("decal", "numberPlate");
    // The index of a decal entry is the catalogue id of its location, and the entry holds the id
    // of the decal. The four locations cover a body decal with a placement file, one without, one
    // on an installed part and one on a part this car lacks.
    decals[IdCatalog::IdOf("decalLoc", "bodyLeft")] = DecalEntry{std::uint32_t(stripe), 0};
    decals[IdCatalog::IdOf("decalLoc", "bodyFront")] = DecalEntry{std::uint32_t(plate), 0};      // no placement
    decals[IdCatalog::IdOf("decalLoc", "headlightLeft")] = DecalEntry{std::uint32_t(plate), 0};
    decals[IdCatalog::IdOf("decalLoc", "bonnetCenter")] = DecalEntry{std::uint32_t(stripe), 0};  // no bonnet

    auto data = std::make_unique<CarPhysicsData>();
    data->LoadWithDriver(kSampleCarId, parts[kPartDriver], parts, decals);
    const CarDataSet& car = data->installed;
    EXPECT_EQ(car.driver.valid, 1);
    EXPECT_STREQ(car.driver.mesh.Get(), "Car/Sample/driver.nod");
    EXPECT_EQ(car.driver.driverWeight, 75.0f);
    EXPECT_EQ(data->defaults.driver.driverWeight, 0.0f);
    EXPECT_EQ(data->defaults.driver.valid, 0);

    const DecalSlot& left = car.decals[IdCatalog::IdOf("decalLoc", "bodyLeft")];
    EXPECT_EQ(left.valid, 1);
    EXPECT_STREQ(left.placement.Get(), "Car/Sample/decalBodyLeft.nod");
    EXPECT_STREQ(left.texture.Get(), "Car/Decal/stripe.tex");
    const DecalSlot& front = car.decals[IdCatalog::IdOf("decalLoc", "bodyFront")];
    EXPECT_EQ(front.valid, 1);
    EXPECT_STREQ(front.placement.Get(), "");
    const DecalSlot& light = car.decals[IdCatalog::IdOf("decalLoc", "headlightLeft")];
    EXPECT_EQ(light.valid, 1);
    EXPECT_STREQ(light.placement.Get(), "Car/Sample/decalHeadlightLeft.nod");
    EXPECT_STREQ(light.texture.Get(), "Car/Decal/numberPlate.tex");
    // The stripe itself exists, but no bonnet is installed to carry it, so the slot stays invalid.
    // Compare bodyFront, where the carrier exists and just the placement file is missing: that
    // slot is valid with an empty path.
    EXPECT_EQ(car.decals[IdCatalog::IdOf("decalLoc", "bonnetCenter")].valid, 0);
    for (const DecalSlot& slot : data->defaults.decals)
        EXPECT_EQ(slot.valid, 0);

    // The driver's weight makes the car heavier; the car with its default parts is not.
    CarPhysicsParams withDriver, without;
    BuildSimulationParams(withDriver, *data);
    auto plain = std::make_unique<CarPhysicsData>();
    plain->LoadDefault(kSampleCarId);
    BuildSimulationParams(without, *plain);
    // Compared exactly: the driver's 75 enters the mass once and unscaled.
    EXPECT_EQ(withDriver.mass, without.mass + 75.0f);
}

TEST_F(SampleCarDataTest, CatalogueNamesPartTypesAndDecalLocations)
{
    // Pins the catalogue's numbers to the part type names. Part ids are stored in arrays indexed
    // by these numbers, so renumbering a type in the data would shift parts into the wrong
    // entries.
    struct Fixed {
        int id;
        const char* name;
    } fixed[] = {{9, "muffler"},   {12, "apronBack"}, {13, "apronFront"}, {14, "bonnet"}, {15, "headlight"},
                 {16, "taillight"}, {17, "mirror"},   {18, "skirt"},      {19, "wing"},   {1, "tire"},
                 {2, "rim"},       {5, "engine"},    {6, "clutch"},      {7, "transmission"}, {10, "suspension"},
                 {26, "brake"},    {33, "roomMirror"}, {34, "dashboard"}, {35, "driver"}, {37, "decal"}};
    for (const Fixed& f : fixed)
        EXPECT_STREQ(PartTypeName(f.id), f.name) << f.id;
    // Together with the two checks below this fixes the range: each id under kPartTypeCount has a
    // name, while 45 and negative ids give null instead of reading outside the table.
    for (int id = 0; id < kPartTypeCount; ++id)
        EXPECT_NE(PartTypeName(id), nullptr) << id;
    EXPECT_EQ(PartTypeName(45), nullptr);
    EXPECT_EQ(PartTypeName(-1), nullptr);

    // Every decal location begins with the part type that carries it, or "body".
    std::vector<std::string> locations;
    IdCatalog::GetNames("decalLoc", locations);
    ASSERT_FALSE(locations.empty());
    for (const std::string& location : locations) {
        const char* type = FindPartTypeInName(location.c_str());
        ASSERT_NE(type, nullptr) << location;
        // rfind with position 0 can match at the start alone, so this is a prefix test: it gives 0
        // if the location begins with the type, npos otherwise.
        EXPECT_EQ(location.rfind(type, 0), 0u) << location;
    }
    EXPECT_STREQ(DecalLocationName(0), "bodyLeft");
    EXPECT_EQ(DecalLocationName(kDecalSlotCount), nullptr);
    EXPECT_STREQ(FindPartTypeInName("wingTop"), "wing");
    // "body" wins even when another part type stands earlier in the name, here "mirror" at the
    // very start.
    EXPECT_STREQ(FindPartTypeInName("mirrorbody"), "body");
    EXPECT_EQ(FindPartTypeInName("nothing"), nullptr);
    EXPECT_EQ(FindPartTypeInName(nullptr), nullptr);

    std::int32_t parts[kPartTypeCount];
    GetDefaultParts(kSampleCarId, parts);
    EXPECT_EQ(parts[kPartEngine], IdCatalog::IdOf("engine", "sampleEngine"));
    EXPECT_GT(parts[kPartEngine], 0);
    EXPECT_GT(parts[kPartDashboard], 0);
    // 0 stands for no part: type 0 is no part type, and the sample car has no default bonnet. A
    // default that is named but cannot be found gives -1 instead, as the kit car's bonnet shows.
    EXPECT_EQ(parts[0], 0);
    EXPECT_EQ(parts[kPartBonnet], 0);
    // Parts are looked up in two places. The engine and the decal come from the global "part"
    // list, the brake from the car's own section. An unknown part id or an unknown car gives null,
    // the latter even when the part id is good.
    EXPECT_EQ(FindPartData(kSampleCarId, kPartEngine, parts[kPartEngine]), GetDataRoot()->Find("part.engine.sampleEngine"));
    EXPECT_EQ(FindPartData(kSampleCarId, kPartBrake, parts[kPartBrake]), GetDataRoot()->Find("car.sample.brake.sampleBrake"));
    EXPECT_EQ(FindPartData(kSampleCarId, kPartDecal, 1), GetDataRoot()->Find("part.decal.stripe"));
    EXPECT_EQ(FindPartData(kSampleCarId, kPartBrake, 99), nullptr);
    EXPECT_EQ(FindPartData(555, kPartBrake, parts[kPartBrake]), nullptr);
}

// --- The car of the tests -------------------------------------------------------------------------

class KitCarDataTest : public CatalogueTest {
protected:
    void SetUp() override { UseData(TestSourcePath("/data/cars")); }

    static constexpr int kKit = 7;
};

TEST_F(KitCarDataTest, CarSectionDefaultsAndMessages)
{
    // The kit car's section has deliberate gaps. Loading goes on past each of them: an unknown
    // manufacturer is stored as -1, the unknown engine location X as 0, and the missing bonnet is
    // reported, while the rest of the record is still filled.
    auto data = std::make_unique<CarPhysicsData>();
    LogCapture log;
    data->LoadDefault(kKit);
    const CarDataSet& car = data->installed;
    EXPECT_STREQ(car.name, "kit");
    EXPECT_EQ(car.carId, kKit);
    EXPECT_EQ(car.manufacturerId, -1);
    EXPECT_TRUE(log.Has("manufacturer nobody of car kit has not been defined")) << log.All();
    EXPECT_TRUE(log.Has("engineLocation X of car kit has not been defined")) << log.All();
    EXPECT_FALSE(log.Has("driveType")) << log.All();
    EXPECT_EQ(car.nationId, 1);
    EXPECT_TRUE(log.Has("can't find default part : car(kit), part(bonnet)")) << log.All();
    EXPECT_STREQ(car.icon.Get(), "Car/Kit/kit.tex");
    EXPECT_STREQ(car.screenImage.Get(), "Car/Kit/poster.tex");
    EXPECT_STREQ(car.textureLayoutPath.Get(), "car.kit.textureLayout");
    EXPECT_EQ(car.lifespan, 1000.0f);
    EXPECT_EQ(car.fuelConsumption, 1.0f);
    EXPECT_EQ(car.frontLoadRatio, 0.55f);
    EXPECT_EQ(car.inertia.y, 400.0f);
    EXPECT_EQ(car.driveType, 2);
    EXPECT_EQ(car.engineLocation, 0);
    EXPECT_EQ(car.tuningValid, 1);
    // Entry 3 belongs to "stage2" in the data, since stage n fills entry n + 1. A stage or key
    // that is not given reads as the neutral factor 1.
    EXPECT_EQ(car.tuningGrip[3].latFriction, 1.2f);
    EXPECT_EQ(car.tuningGrip[2].latFriction, 1.0f);
    EXPECT_EQ(car.tuningGrip[3].longFriction, 1.0f);
    EXPECT_EQ(car.tuningPower[1].torqueBoost, 1.0f);
    EXPECT_EQ(car.engine.idleRPM, 800.0f);
    EXPECT_EQ(car.transmission.shiftTime, 250.0f);
    EXPECT_EQ(car.transmission.topGear, 1);
    EXPECT_EQ(car.tireFront.inertia, 1.0f);
    EXPECT_EQ(car.tireBack.inertia, 1.5f);
    // The kit brake names no rear right caliper. The first pass leaves it empty, and the second
    // takes the front left mesh that the first pass stored in the defaults.
    EXPECT_STREQ(car.brakes.caliperBRMesh.Get(), "Car/Kit/fl.nod");  // the first pass's front-left
}

// A drive train the data does not name is said once and read as rear drive; a known engine
// location in any letter case is no message.
TEST_F(KitCarDataTest, AnUnknownDriveTrainIsSaidAndReadAsRearDrive)
{
    auto data = std::make_unique<CarPhysicsData>();
    LogCapture log;
    data->LoadDefault(9);
    // Exactly one message, although LoadDefault reads the parts twice.
    EXPECT_EQ(log.Count("driveType 4WD of car odd has not been defined"), 1) << log.All();
    EXPECT_FALSE(log.Has("engineLocation")) << log.All();
    EXPECT_EQ(data->installed.driveType, 1);
    EXPECT_EQ(data->installed.engineLocation, 0);
    EXPECT_TRUE(IsDriveTrainName("awd"));
    // "4WD" is the name of a finished layout, as DriveTypeName gives it, and not a drive train
    // name the data may use; the data says "awd".
    EXPECT_FALSE(IsDriveTrainName("4WD"));
    EXPECT_FALSE(IsDriveTrainName(""));
    EXPECT_TRUE(IsEngineLocationName("M"));
    EXPECT_FALSE(IsEngineLocationName("X"));
}

TEST_F(KitCarDataTest, InstalledPartsLayerOverTheDefaults)
{
    std::int32_t parts[kPartTypeCount];
    GetDefaultParts(kKit, parts);
    // -1 marks the default bonnet the car names but the data lacks. The test replaces it with a
    // real part, and that also gives the decal in slot 1 something to sit on.
    EXPECT_EQ(parts[kPartBonnet], -1);
    parts[kPartBonnet] = 1;
    parts[kPartBrake] = 2;
    parts[kPartEcu] = 1;
    parts[kPartRocket] = 1;
    DecalEntry decals[kDecalSlotCount] = {};
    // The same decal goes into five slots, so any difference between them below comes from the
    // location and its carrier, not from the decal.
    for (int slot = 0; slot < 5; ++slot)
        decals[slot] = DecalEntry{1, 0};

    auto data = std::make_unique<CarPhysicsData>();
    LogCapture log;
    // The driver id is passed apart from the part list. Here no driver part is installed, and the
    // weight of driver 3 is still expected in the record.
    data->LoadWithDriver(kKit, 3, parts, decals);
    const CarDataSet& car = data->installed;
    // The strong brake names only its multiplier: torque and meshes come from the kit brake.
    EXPECT_EQ(car.brakes.torque, 2000.0f);
    EXPECT_EQ(car.brakes.valid, 1);
    EXPECT_STREQ(car.brakes.caliperFLMesh.Get(), "Car/Kit/fl.nod");
    EXPECT_STREQ(car.brakes.caliperBRMesh.Get(), "Car/Kit/fl.nod");
    EXPECT_STREQ(car.brakes.discMesh.Get(), "Car/Kit/disc.nod");
    EXPECT_EQ(data->defaults.brakes.torque, 1000.0f);
    // A global part of the car's own list, and one of the global list.
    EXPECT_EQ(car.ecu.valid, 1);
    EXPECT_EQ(car.ecu.torque, 1.1f);
    EXPECT_EQ(car.rocket.torque, 0.5f);
    EXPECT_EQ(car.rocket.time, 3000);
    EXPECT_STREQ(car.bonnet.mesh.Get(), "Car/Kit/bonnet.nod");
    // The driver's weight, without a driver part.
    EXPECT_EQ(car.driver.driverWeight, 90.0f);
    EXPECT_EQ(data->defaults.driver.driverWeight, 0.0f);

    // Decals: on the body and on the installed bonnet; part type 0 and names of no part type are
    // refused; a location the car places nothing at is valid without a placement file.
    EXPECT_STREQ(car.decals[0].placement.Get(), "Car/Kit/star.nod");
    EXPECT_STREQ(car.decals[0].texture.Get(), "Decal/star.tex");
    EXPECT_STREQ(car.decals[1].placement.Get(), "Car/Kit/bonnetStar.nod");
    EXPECT_EQ(car.decals[2].valid, 0);
    EXPECT_EQ(car.decals[3].valid, 0);
    EXPECT_EQ(car.decals[4].valid, 1);
    EXPECT_STREQ(car.decals[4].placement.Get(), "");
    // One message for each refused slot, 2 and 3.
    EXPECT_EQ(log.Count("Unknown part type"), 2) << log.All();
}

TEST_F(KitCarDataTest, UnknownCarsLeaveAFreshRecord)
{
    const auto fresh = std::make_unique<CarPhysicsData>();
    struct Case {
        int carId;
        const char* line;
    } cases[] = {{99, "Unknown car id=99"}, {8, "Could not find car path: 'car.ghost'"}};
    for (const Case& c : cases) {
        auto data = std::make_unique<CarPhysicsData>();
        LogCapture log;
        data->LoadDefault(c.carId);
        EXPECT_TRUE(log.Has(c.line)) << log.All();
        EXPECT_EQ(log.Lines().size(), 1u) << log.All();
        EXPECT_EQ(FirstDifference(data->installed, fresh->installed), "") << c.carId;
        EXPECT_EQ(FirstDifference(data->defaults, fresh->defaults), "") << c.carId;
        // A fresh record is not all zeros. It starts with usable values such as this friction, and
        // a failed load has to keep them.
        EXPECT_EQ(data->defaults.tireFront.goodFriction, 1.1f);
    }
}

// --- Part reading rules ---------------------------------------------------------------------------

class PartReadTest : public testing::Test {
protected:
    // Must stay declared before the two references, since members are initialised in order of
    // declaration and both refer into this object. googletest builds a new fixture per test, but
    // within one test successive reads pile up in the same record.
    std::unique_ptr<CarPhysicsData> data = std::make_unique<CarPhysicsData>();
    // The two halves as ReadPart uses them: it writes into o and takes missing keys from d. A test
    // sets d by hand to control the fallback.
    CarDataSet& d = data->defaults;
    CarDataSet& o = data->installed;

    // The parsed tree is a temporary that lives until the call ends, so ReadPart has to copy what
    // it keeps. The type alone chooses the block; the node's own name, such as "t" or "b", does
    // not matter.
    void Read(int type, const char* text) { data->ReadPart(type, Parse(text)->FirstChild()); }
};

TEST_F(PartReadTest, FrontTyreValidOnlyForASlipAngleUpToOne)
{
    // The front tyre is valid for 0 < optimumSA <= 1, with 1 itself included. The back tyre is
    // given 5 throughout and stays valid, so the limit does not apply to it.
    struct Case {
        const char* optimumSA;
        int valid;
    } cases[] = {{"0", 0}, {"-1", 0}, {"1.5", 0}, {"1", 1}, {"0.15", 1}};
    for (const Case& c : cases) {
        Read(kPartTire, (std::string("tire\n  front\n    optimumSA ") + c.optimumSA + "\n  back\n    optimumSA 5\n").c_str());
        EXPECT_EQ(o.tireFront.valid, c.valid) << c.optimumSA;
        EXPECT_EQ(o.tireBack.valid, 1) << c.optimumSA;
    }
    // A missing key takes the defaults' value, which already holds five times the data's inertia.
    d.tireFront.inertia = 2.5f;
    d.tireFront.mass = 18.0f;
    std::strcpy(d.tireFront.mesh.text, "Car/x.nod");
    Read(kPartTire, "tire\n  front\n    optimumSA 0.1\n  back\n    inertia 0.2\n");
    // Inertia is multiplied by five after the fallback: the inherited 2.5 becomes 12.5, and the
    // 0.2 read for the back tyre becomes 1.0. Mass has no such factor and is taken over as 18.
    EXPECT_EQ(o.tireFront.inertia, 12.5f);
    EXPECT_EQ(o.tireFront.mass, 18.0f);
    EXPECT_STREQ(o.tireFront.mesh.Get(), "Car/x.nod");
    EXPECT_EQ(o.tireBack.inertia, 1.0f);
}

TEST_F(PartReadTest, GearboxTakesItsGearsByStep)
{
    // The steps are out of order on purpose. "step" picks the entry, whatever the position in the
    // list, and the top gear is the highest accepted step: 6, although 3 follows it. Step 12 lies
    // outside the table and is dropped.
    Read(kPartTransmission, "t\n  shiftTime 0.25\n  gears\n    g\n      step 0\n      ratio -3\n    g\n      step 6\n      ratio 0.8\n"
                            "    g\n      step 3\n      ratio 1.4\n    g\n      step 12\n      ratio 9\n");
    EXPECT_EQ(o.transmission.topGear, 6);
    EXPECT_EQ(o.transmission.gearRatio[6], 0.8f);
    EXPECT_EQ(o.transmission.gearLoss[3], 0.005f);
    // The data gives seconds and the record holds milliseconds: 0.25 becomes 250.
    EXPECT_EQ(o.transmission.shiftTime, 250.0f);
    EXPECT_EQ(o.transmission.drivelineFric, 0.005f);
    EXPECT_EQ(o.transmission.valid, 1);

    // Without "gears" the table of the defaults, its top gear included.
    d.transmission = o.transmission;
    d.transmission.shiftTime = 300.0f;
    d.transmission.drivelineFricPointCount = 1;
    d.transmission.drivelineFricCurve[0] = CurvePoint{10.0f, 20.0f};
    // Clears the gears of the first read, so the values found below can only have come from the
    // defaults.
    o.transmission = TransmissionSpec{};
    Read(kPartTransmission, "t\n  massX 2\n  mass 10\n");
    EXPECT_EQ(o.transmission.topGear, 6);
    EXPECT_EQ(o.transmission.gearRatio[0], -3.0f);
    EXPECT_EQ(o.transmission.gearRatio[6], 0.8f);
    // The inherited time is already in milliseconds and is not converted a second time.
    EXPECT_EQ(o.transmission.shiftTime, 300.0f);
    EXPECT_EQ(o.transmission.mass, 20.0f);
    EXPECT_EQ(o.transmission.drivelineFricPointCount, 1);
    EXPECT_EQ(o.transmission.drivelineFricCurve[0].value, 20.0f);

    // Driveline friction speeds are given in rpm; a "gears" node without gears cannot drive.
    Read(kPartTransmission, "t\n  drivelineFric\n    p\n      rpm 600\n      value 5\n  gears\n");
    // 600 rpm x 2 pi / 60 = 62.83185 rad/s, so despite its name the field holds rad/s. An empty
    // "gears" node still counts as given: it does not fall back on the six gears of the defaults
    // but leaves a top gear of -1.
    EXPECT_NEAR(o.transmission.drivelineFricCurve[0].rpm, 62.83185f, 1e-4f);
    EXPECT_EQ(o.transmission.topGear, -1);
    EXPECT_EQ(o.transmission.valid, 0);
}

TEST_F(PartReadTest, BrakesTakeMissingMeshesAndNumbersFromTheDefaults)
{
    d.brakes.torque = 1000.0f;
    d.brakes.caliperFLMesh.Set("Car/fl.nod");
    d.brakes.caliperBRMesh.Set("Car/br.nod");
    d.brakes.discMesh.Set("Car/disc.nod");
    // Stands for a brake read earlier. A missing mesh must be replaced by the one of the defaults,
    // not left as it was.
    o.brakes.caliperFLMesh.Set("Car/old.nod");
    Read(kPartBrake, "b\n  folder Car/New\n  caliperBLMesh bl.nod\n  torqueX 1.5\n");
    // The rear right caliper falls back on the front left mesh of the defaults, so their own
    // br.nod is not used.
    EXPECT_STREQ(o.brakes.caliperBRMesh.Get(), "Car/fl.nod");  // not the part's own front-left
    EXPECT_STREQ(o.brakes.caliperFLMesh.Get(), "Car/fl.nod");
    // The folder is put before names given in this part. Inherited meshes already carry their full
    // path and do not get the new folder.
    EXPECT_STREQ(o.brakes.caliperBLMesh.Get(), "Car/New/bl.nod");
    EXPECT_STREQ(o.brakes.discMesh.Get(), "Car/disc.nod");
    EXPECT_EQ(o.brakes.torque, 1500.0f);
    EXPECT_EQ(o.brakes.valid, 1);

    // Validity is decided on the final torque, which must be above 0. A multiplier of 0 counts as
    // not given and leaves the inherited 1000. The product 1e-30 x 1e-30 is too small for a float
    // and becomes 0, hence invalid, while a small but real 0.001 is valid.
    struct Case {
        const char* text;
        float torque;
        int valid;
    } cases[] = {{"b\n  torqueX 0\n", 1000.0f, 1},
                 {"b\n  torque 0\n", 0.0f, 0},
                 {"b\n  torqueX -1\n", -1000.0f, 0},
                 {"b\n  torque 1e-30\n  torqueX 1e-30\n", 0.0f, 0},  // a multiplier that makes it 0
                 {"b\n  torque 10\n  torqueX 0.0001\n", 0.001f, 1}};
    for (const Case& c : cases) {
        Read(kPartBrake, c.text);
        EXPECT_NEAR(o.brakes.torque, c.torque, 1e-6f) << c.text;
        EXPECT_EQ(o.brakes.valid, c.valid) << c.text;
    }
}

TEST_F(PartReadTest, EngineAndCurves)
{
    std::string curve = "e\n  torqueCurve\n";
    for (int i = 0; i < 25; ++i)
        curve += "    p\n      rpm " + std::to_string(1000 + 100 * i) + "\n      value " + std::to_string(i) + "\n";
    Read(kPartEngine, curve.c_str());
    // The curve holds 20 points, and the remaining five are dropped without failing the part. The
    // last one kept is number 19: 1000 + 100 x 19 = 2900 rpm.
    EXPECT_EQ(o.engine.torqueCount, 20);
    EXPECT_EQ(o.engine.torqueCurve[19].rpm, 2900.0f);
    EXPECT_EQ(o.engine.frictionCoeff, 0.007f);
    EXPECT_EQ(o.engine.valid, 1);

    Read(kPartEngine, "e\n  idleRPM 700\n  soundLow low\n");
    // An engine needs a torque curve to be valid. The 20 points of the read before must not
    // survive either, as the count of 0 shows. The exhaust below is valid without a curve.
    EXPECT_EQ(o.engine.valid, 0);
    EXPECT_EQ(o.engine.torqueCount, 0);
    EXPECT_STREQ(o.engine.soundLow.Get(), "low");
    EXPECT_STREQ(o.engine.soundHigh.Get(), "");

    Read(kPartExhaust, "x\n  mass 3\n");
    EXPECT_EQ(o.exhaust.valid, 1);
    EXPECT_EQ(o.exhaust.torqueCount, 0);
}

TEST_F(PartReadTest, LimitsMultipliersAndOddKeys)
{
    struct Case {
        const char* value;
        // The factor is held within 0.8 and 1.0: 0.5 is raised, 1.2 is lowered and 0.9 passes
        // unchanged.
        float stored;
    } friction[] = {{"0.5", 0.8f}, {"1.2", 1.0f}, {"0.9", 0.9f}};
    for (const Case& c : friction) {
        Read(kPartEngineFriction, (std::string("f\n  engineFrictionX ") + c.value + "\n").c_str());
        EXPECT_EQ(o.engineFriction.engineFrictionX, c.stored) << c.value;
    }
    struct Rocket {
        const char* torque;
        float stored;
    } rockets[] = {{"50%", 0.5f}, {"2", 2.0f}, {"", 0.0f}};
    // A percent sign divides by 100, and a plain number is taken as it is with no upper limit at
    // 1. The delay is read from the nested "rocket" node, the torque from the part itself.
    for (const Rocket& r : rockets) {
        Read(kPartRocket, (std::string("r\n  torque ") + r.torque + "\n  rocket\n    delay 40\n").c_str());
        EXPECT_EQ(o.rocket.torque, r.stored) << r.torque;
        EXPECT_EQ(o.rocket.delay, 40);
    }

    // Six arms are given and four are kept, so a5 is dropped. An arm without a mesh still takes
    // its place, which keeps a3 at index 2. On the back, the multiplier applies to a coefficient
    // from the same part: 100 x 3 = 300.
    Read(kPartSuspension, "s\n  folder Car/S\n  front\n    arm\n      a\n        mesh a1.nod\n      a\n      a\n        mesh a3.nod\n"
                          "      a\n      a\n        mesh a5.nod\n      a\n  back\n    springCoeff 100\n    springCoeffX 3\n");
    EXPECT_EQ(o.suspensionFront.armCount, 4);
    EXPECT_STREQ(o.suspensionFront.armMesh[0].Get(), "Car/S/a1.nod");
    EXPECT_STREQ(o.suspensionFront.armMesh[1].Get(), "");
    EXPECT_STREQ(o.suspensionFront.armMesh[2].Get(), "Car/S/a3.nod");
    EXPECT_EQ(o.suspensionBack.armCount, 0);
    EXPECT_EQ(o.suspensionBack.springCoeff, 300.0f);
    EXPECT_EQ(o.suspensionFront.valid, 1);

    Read(kPartHeadlight, "h\n  mesh h.nod\n");
    // Without the key, the angle is 30 degrees, stored in radians.
    EXPECT_NEAR(o.headlight.concealAngle, kPi / 6.0f, 1e-6f);
    EXPECT_STREQ(o.headlight.mesh.Get(), "h.nod");  // no folder anywhere above

    d.antiRoll.frontK = 1000.0f;
    Read(kPartAntiRoll, "a\n  frontKX 2\n  rearK 50\n  rearD 7\n");
    // 1000 from the defaults x 2. frontD is given nowhere in this test, so its 200 is the value a
    // fresh record starts with.
    EXPECT_EQ(o.antiRoll.frontK, 2000.0f);
    EXPECT_EQ(o.antiRoll.frontD, 200.0f);
    EXPECT_EQ(o.antiRoll.rearD, 7.0f);

    Read(kPartForcedInduction, "f\n  turbo\n  torque 20\n");
    // The key has no value here; its presence is enough.
    EXPECT_EQ(o.forcedInduction.isTurbo, 1);
    EXPECT_EQ(o.forcedInduction.fuelConsumption, 1.0f);
    Read(kPartHorn, "h\n  sound klaxon\n");
    // A horn's sound gets the prefix "sound.", unlike the engine's soundLow above, which is stored
    // as written.
    EXPECT_STREQ(o.horn.sound.Get(), "sound.klaxon");
    Read(kPartRim, "r\n  folder Car/R\n  meshBase wheel\n  diameter 17\n");
    // meshBase is a stem from which the file names are built: "_H" for the high mesh and "_B" with
    // the index for a blur texture, each behind the folder.
    EXPECT_STREQ(o.rim.meshHigh.Get(), "Car/R/wheel_H.nod");
    EXPECT_STREQ(o.rim.blurTexture[2].Get(), "Car/R/wheel_B2.tex");
    Read(kPartMassHarden40, "m\n  massX 5\n");
    // massX is capped at 2, so the given 5 is cut. hardenX is missing and reads 0.1.
    EXPECT_EQ(o.massHardenPart40.massX, 2.0f);
    EXPECT_EQ(o.massHardenPart40.hardenX, 0.1f);
    Read(kPartInchUp, "w\n  inchUp 1\n");
    EXPECT_EQ(o.inchUp.optimumSA, 1.0f);
    EXPECT_EQ(o.inchUp.inchUp, 1.0f);
    Read(kPartDriver, "d\n  mesh d.nod\n");
    // The driver part gives a mesh but no weight; the weight comes with the driver id passed to
    // LoadWithDriver.
    EXPECT_EQ(o.driver.driverWeight, 0.0f);
}

TEST_F(PartReadTest, PartTypesWithoutABlockReadNothing)
{
    // Puts something other than starting values into the record first. A read that wrongly reset a
    // block would otherwise leave no trace in the comparison.
    Read(kPartEngine, "e\n  torqueCurve\n    p\n      rpm 1\n");
    const auto before = std::make_unique<CarPhysicsData>(*data);
    // Known types without a block, such as 37 for decals, are mixed with ids outside the range.
    // The text carries keys that real parts use, so a read that went to a wrong block would change
    // it.
    for (int type : {0, 3, 4, 8, 37, 45, -1, 1000})
        Read(type, "x\n  mesh m.nod\n  torque 5\n  front\n    optimumSA 0.5\n");
    EXPECT_EQ(FirstDifference(data->installed, before->installed), "");
    // A null node for a type that does have a block leaves the block as it is, and does not even
    // reset it to the defaults.
    data->ReadPart(kPartEngine, nullptr);
    EXPECT_EQ(FirstDifference(data->installed, before->installed), "");
}

TEST_F(PartReadTest, TuningStagesFillTheirEntries)
{
    // A value the data below does not mention, to show that it is overwritten rather than kept.
    o.tuningPower[2].diffRatio = 5.0f;
    data->ReadTuning(Parse("tuning\n  power\n    stage1\n      weight 0.9\n  grip\n    stage2\n      latFriction 1.2\n")->FirstChild());
    // "stage1" fills entry 2 and "stage2" entry 3.
    EXPECT_EQ(o.tuningPower[2].weight, 0.9f);
    EXPECT_EQ(o.tuningPower[2].diffRatio, 1.0f);  // a read stage sets every key
    EXPECT_EQ(o.tuningGrip[3].latFriction, 1.2f);
    EXPECT_EQ(o.tuningValid, 1);
}

// --- Names ------------------------------------------------------------------------------------------

TEST(CarDataNamesTest, DriveLayouts)
{
    // Each name goes through both functions, so a drive train name is also an unknown location and
    // the other way round. Letter case is ignored. Unknown, empty and null names give rear drive,
    // 1, and location 0.
    struct Train {
        const char* name;
        int driveTrain;
        int location;
    } trains[] = {{"FWD", 0, 0}, {"rwd", 1, 0}, {"awd", 2, 0}, {"XWD", 1, 0}, {"", 1, 0}, {nullptr, 1, 0},
                  {"F", 1, 0},   {"m", 1, 1},   {"R", 1, 2},   {"X", 1, 0}};
    for (const Train& t : trains) {
        EXPECT_EQ(DriveTrainFromName(t.name), t.driveTrain) << (t.name ? t.name : "null");
        EXPECT_EQ(EngineLocationFromName(t.name), t.location) << (t.name ? t.name : "null");
    }
    struct Layout {
        // The index joins both fields. Front and all-wheel drive have one index each, while rear
        // drive splits by location: 0 gives FR, and both 1 and 2 give MR. The names lead back to
        // the same index.
        int driveType, engineLocation, index;
        const char* name;
    } layouts[] = {{0, 0, 0, "FF"}, {1, 0, 1, "FR"}, {1, 2, 2, "MR"}, {1, 1, 2, "MR"}, {2, 2, 3, "4WD"}};
    CarDataSet set{};
    for (const Layout& l : layouts) {
        set.driveType = l.driveType;
        set.engineLocation = l.engineLocation;
        EXPECT_EQ(DriveTypeIndexOf(set), l.index);
        EXPECT_STREQ(DriveTypeName(l.index), l.name);
        EXPECT_EQ(DriveTypeFromName(l.name), l.index);
    }
    // engineLocation is still 2 from the last layout. The result is nevertheless 1 and not the 2
    // of MR, so an unknown drive type goes straight to FR without looking at the location.
    set.driveType = 7;
    LogCapture log;
    EXPECT_EQ(DriveTypeIndexOf(set), 1);
    EXPECT_TRUE(log.Has("unknown driveType=7")) << log.All();
    // 4 is one past the last index, and such an index reads as FR. So does a name outside the
    // table, such as "RR" below.
    EXPECT_STREQ(DriveTypeName(4), "FR");
    EXPECT_EQ(DriveTypeFromName("4wd"), 3);
    EXPECT_EQ(DriveTypeFromName("RR"), 1);

    const char* kinds[] = {"pebble", "dust", "smoke", "grass", "Dust", "sand", nullptr};
    // Parallel to kinds. 4 is the answer for anything unknown, null included. Unlike the drive
    // names, these are compared with their letter case, so "Dust" is not "dust".
    const int expected[] = {0, 1, 2, 3, 4, 4, 4};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(SurfaceParticleKindFromName(kinds[i]), expected[i]) << i;
}

}  // namespace
