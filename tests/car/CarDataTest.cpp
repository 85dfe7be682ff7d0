// The car data: the record's constructor, the sample car's file against the record the shared
// function fills, and the surface and simulation settings files.

#include "CarTestSupport.h"
#include "tests/support/TestPaths.h"

#include "car/CarEngine.h"
#include "car/CarPhysicsData.h"
#include "car/SurfaceParams.h"
#include "core/DataNode.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Checks that the numbers in the game's data files and the values the car code holds in memory
// agree. The constructor's tyre defaults, the sample car's record, the surface table and the
// simulation settings are each compared with data reached through the global data root. That root
// is shared state: a record takes its defaults from whichever root is up when it is constructed,
// so a test that swaps the root has to put the game's one back. Missing keys are read with
// fallbacks that cannot match the expected numbers, so an absent entry shows up as a failed
// comparison.
class CarDataFilesTest : public CarDataTest {};

// Builds two records under two different data roots. The second settings file holds only two keys,
// which shows both that the file is used and what happens to keys it leaves out.
TEST_F(CarDataFilesTest, RecordTakesTheTyreWearDefaultsFromTheSettings)
{
    auto data = std::make_unique<CarPhysicsData>();
    const TireSpec& front = data->defaults.tireFront;
    EXPECT_EQ(front.newPeriod, 10.0f);
    EXPECT_EQ(front.weakPeriod, 10.0f);
    EXPECT_EQ(front.goodFriction, 1.1f);
    EXPECT_EQ(front.badFriction, 0.8f);
    // A byte comparison of the whole struct, so a field added to TireSpec is covered without a new
    // line here. Both axles must start out identical.
    EXPECT_EQ(std::memcmp(&data->defaults.tireBack, &front, sizeof(TireSpec)), 0);
    // Only the defaults carry wear numbers after construction; the installed tyre's period stays
    // zero until something fills it.
    EXPECT_EQ(data->installed.tireFront.newPeriod, 0.0f);

    // Settings of another data directory, with two keys changed.
    std::filesystem::create_directories("wear/Data");
    // The indentation makes the nesting: simulation, then tolve, then the two keys. The stream is
    // a temporary, so the file is flushed and closed at the end of this statement, before the data
    // root below reads it.
    std::ofstream("wear/Data/carphysics.g") << "simulation\n    tolve\n        defaultTireNewPeriod 4\n"
                                               "        defaultTireBadFriction 0.5\n";
    CreateDataRoot("wear/Data");
    auto other = std::make_unique<CarPhysicsData>();
    // The game's root is back before the checks run, so they also show that the record keeps its
    // own numbers and does not look them up again.
    CreateDataRoot(GameSourcePath("/Asset/Data"));
    EXPECT_EQ(other->defaults.tireFront.newPeriod, 4.0f);
    // One key serves both axles: the single defaultTireNewPeriod of 4 arrives in the front and the
    // back tyre.
    EXPECT_EQ(other->defaults.tireBack.newPeriod, 4.0f);
    // The small file has no key for this period or for the weak friction below, so both keep their
    // built-in values, 10 and 0.9.
    EXPECT_EQ(other->defaults.tireFront.goodPeriod, 10.0f);
    EXPECT_EQ(other->defaults.tireFront.badFriction, 0.5f);
    EXPECT_EQ(other->defaults.tireFront.weakFriction, 0.9f);
}

TEST_F(CarDataFilesTest, SampleCarFileHoldsTheNumbersOfTheSharedRecord)
{
    const DataNode* car = GetDataRoot()->Find(kSampleCarPath);
    ASSERT_NE(car, nullptr);
    // Engines and room mirrors are not the car's own: they live in "part.engine", "part.roomMirror".
    const DataNode* root = GetDataRoot();
    // Picks the tree to search by the path's first part. The lengths 7 and 11 take in the dot, so
    // only a whole first name matches: "engine.sampleEngine.idleRPM" is looked up from the root as
    // "part.engine.sampleEngine.idleRPM", while "body.mass" is looked up under the car.
    auto find = [&](const char* path) {
        const bool shared = std::strncmp(path, "engine.", 7) == 0 || std::strncmp(path, "roomMirror.", 11) == 0;
        return shared ? root->FindPathf("part.%s", path) : car->Find(path);
    };
    auto data = std::make_unique<CarPhysicsData>();
    FillSampleCarPhysicsData(*data);
    // Refers into the record that data owns, so data must outlive every use of it.
    const CarDataSet& d = data->installed;

    // The file's value, converted the way the readers will, against the record's.
    struct Key {
        const char* path;
        // Factor from the file's unit to the record's. With 0.01 a load ratio written as 52
        // becomes 0.52; with 1000 a shift time written as 0.2 becomes 200.
        float scale;
        float expected;
    } keys[] = {
        {"lifespan", 1.0f, d.lifespan},
        {"fuelConsumption", 1.0f, d.fuelConsumption},
        {"body.mass", 1.0f, d.bodyMass},
        {"body.frontLoadRatio", 0.01f, d.frontLoadRatio},
        {"body.cgHeight", 1.0f, d.cgHeight},
        {"body.aeroCd", 1.0f, d.aeroCd},
        {"body.downforceCd", 1.0f, d.downforceCd},
        {"body.aeroHeight", 1.0f, d.aeroHeight},
        {"body.frontalArea", 1.0f, d.frontalArea},
        {"body.inertia.x", 1.0f, d.inertia.x},
        {"body.inertia.y", 1.0f, d.inertia.y},
        {"body.inertia.z", 1.0f, d.inertia.z},
        {"engine.sampleEngine.idleRPM", 1.0f, d.engine.idleRPM},
        {"engine.sampleEngine.peakRPM", 1.0f, d.engine.peakRPM},
        {"engine.sampleEngine.redRPM", 1.0f, d.engine.redRPM},
        {"engine.sampleEngine.inertia", 1.0f, d.engine.inertia},
        {"engine.sampleEngine.mass", 1.0f, d.engine.mass},
        {"engine.sampleEngine.frictionCoeff", 1.0f, d.engine.frictionCoeff},
        {"engine.sampleEngine.displacement", 1.0f, float(d.engine.displacement)},
        {"engine.sampleEngine.backfireRate", 1.0f, float(d.engine.backfireRate)},
        {"clutch.sampleClutch.torqueX", 1.0f, d.clutch.torqueX},
        {"clutch.sampleClutch.shiftTimeX", 1.0f, d.clutch.shiftTimeX},
        {"transmission.sampleGearbox.mass", 1.0f, d.transmission.mass},
        {"transmission.sampleGearbox.shiftTime", 1000.0f, d.transmission.shiftTime},
        {"transmission.sampleGearbox.differentialRatio", 1.0f, d.transmission.differentialRatio},
        {"suspension.sampleSuspension.front.springCoeff", 1.0f, d.suspensionFront.springCoeff},
        {"suspension.sampleSuspension.front.dampBound", 1.0f, d.suspensionFront.dampBound},
        {"suspension.sampleSuspension.front.dampRebound", 1.0f, d.suspensionFront.dampRebound},
        {"suspension.sampleSuspension.front.maxDisp", 1.0f, d.suspensionFront.maxDisp},
        {"suspension.sampleSuspension.back.springCoeff", 1.0f, d.suspensionBack.springCoeff},
        {"suspension.sampleSuspension.back.dampBound", 1.0f, d.suspensionBack.dampBound},
        {"suspension.sampleSuspension.back.dampRebound", 1.0f, d.suspensionBack.dampRebound},
        {"suspension.sampleSuspension.back.maxDisp", 1.0f, d.suspensionBack.maxDisp},
        {"brake.sampleBrake.torque", 1.0f, d.brakes.torque},
        {"brake.sampleBrake.frontBias", 1.0f, d.brakes.frontBias},
        {"brake.sampleBrake.eBrake", 1.0f, d.brakes.eBrake},
    };
    for (const Key& key : keys) {
        const DataNode* node = find(key.path);
        // Stops the test at the first missing key, since the next line dereferences the node.
        ASSERT_NE(node, nullptr) << key.path;
        // The product is a double while the record holds floats, so a decimal such as 0.3 differs
        // slightly between the two and needs the tolerance.
        EXPECT_NEAR(std::atof(node->Value("-1")) * key.scale, key.expected, 1e-5f) << key.path;
    }
    EXPECT_STREQ(car->GetString("body.engineLocation", ""), "F");
    // The record keeps a code in place of the file's text: "F" goes with 0 here, and "RWD" with 1
    // for the drive type.
    EXPECT_EQ(d.engineLocation, 0);
    EXPECT_STREQ(car->GetString("body.driveType", ""), "RWD");
    EXPECT_EQ(d.driveType, 1);

    // Tyres: every key of both axles; the reader keeps five times the inertia.
    static const char* const kTyreKeys[] = {"mass", "inertia", "radius", "latFriction", "longFriction",
                                            "orgWheelDiameter", "wheelDiameter", "aspectRatio", "optimumSA",
                                            "optimumSR", "loadInfluLongFriction", "loadInfluLatFriction", "absSR",
                                            "absOffSR", "newPeriod", "goodPeriod", "weakPeriod", "goodFriction",
                                            "weakFriction", "badFriction"};
    for (const char* axle : {"front", "back"}) {
        const TireSpec& spec = std::strcmp(axle, "front") == 0 ? d.tireFront : d.tireBack;
        // Walks the struct's floats by position, so kTyreKeys has to follow the declaration order
        // in TireSpec: values[0] is mass, values[1] inertia, values[19] badFriction. A field
        // inserted or moved among them shifts every later comparison.
        const float* values = &spec.mass;  // the 20 numbers follow the mesh in the key order
        for (int k = 0; k < 20; ++k) {
            const std::string path = std::string("tire.sampleTire.") + axle + "." + kTyreKeys[k];
            // An inertia of 1.2 in the file must be 6 in the record; the other keys are compared
            // unscaled.
            const float scale = std::strcmp(kTyreKeys[k], "inertia") == 0 ? 5.0f : 1.0f;
            EXPECT_NEAR(car->GetFloat(path.c_str(), -1.0f) * scale, values[k], 1e-5f) << path;
        }
    }

    // Curves and gears.
    const std::vector<DataNode*> torque = root->FindAll("part.engine.sampleEngine.torqueCurve.point[]");
    // Equal counts are required before the loop, because it indexes the record's curve by the
    // file's point number.
    ASSERT_EQ(int(torque.size()), d.engine.torqueCount);
    for (std::size_t i = 0; i < torque.size(); ++i) {
        EXPECT_EQ(torque[i]->GetFloat("rpm", -1), d.engine.torqueCurve[i].rpm);
        EXPECT_EQ(torque[i]->GetFloat("value", -1), d.engine.torqueCurve[i].value);
    }
    const std::vector<DataNode*> friction = car->FindAll("transmission.sampleGearbox.drivelineFric.point[]");
    ASSERT_EQ(int(friction.size()), d.transmission.drivelineFricPointCount);
    for (std::size_t i = 0; i < friction.size(); ++i) {
        // Only the rpm column is converted to radians per second, 1000 rpm being about 104.72, so
        // it gets a tolerance while the value column is compared exactly.
        EXPECT_NEAR(friction[i]->GetFloat("rpm", -1) * kRpmToRadPerSec, d.transmission.drivelineFricCurve[i].rpm, 1e-4f);
        EXPECT_EQ(friction[i]->GetFloat("value", -1), d.transmission.drivelineFricCurve[i].value);
    }
    // Starts below any valid step, so that a first gear with step 0 already raises it.
    int topGear = -1;
    for (const DataNode* gear : car->FindAll("transmission.sampleGearbox.gears.gear[]")) {
        const int step = gear->GetInt("step", -1);
        // The step is used directly as an index into gearRatio, so a gear without one, read as -1,
        // must end the test here. Indexing by step also means the gears may stand in any order in
        // the file.
        ASSERT_GE(step, 0);
        topGear = std::max(topGear, step);
        EXPECT_EQ(gear->GetFloat("ratio", 0), d.transmission.gearRatio[step]) << step;
    }
    EXPECT_EQ(topGear, d.transmission.topGear);

    // Every default part is where the part lookup finds it.
    const DataNode* parts = car->FindChild("defaultParts");
    ASSERT_NE(parts, nullptr);
    int count = 0;
    for (const DataNode* part = parts->FirstChild(); part; part = part->Next(), ++count) {
        // The entry's name is the kind of part and its value the chosen one: an engine entry with
        // the value sampleEngine gives "engine.sampleEngine", which find then takes from the
        // shared parts.
        const std::string path = std::string(part->Name()) + "." + part->Value("");
        EXPECT_NE(find(path.c_str()), nullptr) << path;
    }
    // The loop steps count together with the node, so this is the exact number of entries; adding
    // or dropping a default part in the car's file changes it.
    EXPECT_EQ(count, 11);
}

TEST_F(CarDataFilesTest, EverySurfaceCarriesAWheel)
{
    SurfaceTable table;
    LoadSurfaceParams(table, GetDataRoot());
    for (int i = 0; i < kSurfaceCount; ++i)
        EXPECT_GT(table.entries[i].bumpWidth, 0.0f) << SurfaceTypeName(i);
    const SurfaceParams& road = table[kSurfaceRoad];
    EXPECT_EQ(road.friction, 1.0f);
    EXPECT_EQ(road.bumpWidth, 10.0f);
    EXPECT_EQ(road.bumpHeight, 0.0f);
    EXPECT_EQ(road.resistive, 0.0f);
    const SurfaceParams& grass = table[kSurfaceGrass];
    EXPECT_EQ(grass.friction, 0.7f);
    EXPECT_EQ(grass.bumpWidth, 3.0f);
    EXPECT_EQ(grass.bumpHeight, 0.02f);
    EXPECT_EQ(grass.resistive, 0.3f);
    EXPECT_EQ(grass.resistiveVel, 5.0f);
    // Values outside the table read the first entry.
    EXPECT_EQ(&table[42], &table.entries[0]);

    // Without surface data the table stays as it was, and says so once.
    DataNode empty("Data");
    // Capturing begins after the successful load above, so the counts below cover only the loads
    // without surface data.
    LogCapture log;
    LoadSurfaceParams(table, &empty);
    EXPECT_EQ(log.Errors().size(), 1u);
    // The failed load must not clear the table: grass still has the friction read from the real
    // data.
    EXPECT_EQ(table[kSurfaceGrass].friction, 0.7f);
    // Tuning again (every ApplyTuning reloads the table) says nothing more for the same car.
    LoadSurfaceParams(table, &empty);
    // A null root is treated like an empty one, and stays silent here because this table has
    // already reported.
    LoadSurfaceParams(table, nullptr);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(table[kSurfaceGrass].friction, 0.7f);
    // Another car's table says it once for itself.
    SurfaceTable other;
    LoadSurfaceParams(other, &empty);
    // The count goes from 1 to 2, so the memory of having reported belongs to each table and is
    // not shared between them.
    EXPECT_EQ(log.Errors().size(), 2u);
}

TEST_F(CarDataFilesTest, SimulationSettingsHoldTheVariantValues)
{
    const DataNode* node = GetDataRoot()->Find("carphysics.simulation.tolve");
    ASSERT_NE(node, nullptr);
    SimulatorVariant read;
    const SimulatorVariant initial;
    // The file names every key, each with the value the simulator starts from, but for the
    // hard-hit threshold: a 5 ms step takes only part of a wall hit's speed off at its first
    // moment, so the game's data sets it lower than the simulator's own 100.
    for (const char* key : {"tireWearByDistNew", "tireWearByDistGood", "tireWearByDistWeak", "tireWearByDistBad",
                            "damageMinVel", "damageMaxVel", "fuelCapacity", "fuelConsumptionByRPM", "rearGripAid",
                            "longSlidingFrictionBias", "tireSkidSoundBias", "tireSmokeBias", "tireSkidLongBias",
                            "tireSkidLatBias", "FWDrearToeIn"})
        EXPECT_NE(node->FindChild(key), nullptr) << key;
    // Spoils three fields first. Without this, a Read that did nothing would leave the starting
    // values in place and still pass the byte comparison below.
    read.damageMinVel = read.fuelCapacity = read.tireSmokeBias = -1.0f;
    read.Read(node);
    EXPECT_EQ(read.damageMaxVel, 20.0f);
    // Levels the one field that is meant to differ, 20 from the data, so that the byte comparison
    // can cover the rest of the struct at once.
    read.damageMaxVel = initial.damageMaxVel;
    EXPECT_EQ(std::memcmp(&read, &initial, sizeof(SimulatorVariant)), 0);

    const DataNode* drift = GetDataRoot()->Find("carphysics.driftPoint");
    ASSERT_NE(drift, nullptr);
    // The fallback is 0 in these reads and none of the expected values is 0, so a missing key
    // fails its line.
    EXPECT_EQ(drift->GetInt("minTime", 0), 500);
    EXPECT_EQ(drift->GetFloat("minAngle", 0), 0.2f);
    EXPECT_EQ(drift->GetFloat("pointPerSec", 0), 1000.0f);
    EXPECT_EQ(drift->GetFloat("minSideVelRate", 0), 0.3f);
    EXPECT_EQ(drift->GetFloat("minVelRate", 0), 0.3f);
    EXPECT_EQ(drift->GetFloat("pointByAngle", 0), 0.01f);
    EXPECT_EQ(drift->GetFloat("pointByVel", 0), 0.01f);
}

}  // namespace
