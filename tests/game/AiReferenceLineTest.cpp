// The AI reference lines the build records ("<course folder>/ai01.qvr", tools/airecord) for the
// circuits, "harbourLoop" and "pineValley", read from the run directory's Resource/: each is a
// replay of one car, ten frames a second, out of pit box 1, through the pit lane in lap 2 and
// whole laps on the main path up to lap 7, the lap at byte 348 of every record; an AiController
// takes it as its lines; AI cars on those lines get round the course, a race of AI cars on
// the second circuit through RaceSim, as the game runs one, is finished by every racer, and an
// AI car short of fuel (or the player's autopilot, taking the car mid-race) takes the pit lane,
// stops in its box, is refuelled and rejoins.

#include "game/RaceSim.h"
#include "game/PitService.h"
#include "game/RaceWorld.h"
#include "tests/support/TestPaths.h"

#include "car/AiController.h"
#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "car/ClientSimulator.h"
#include "car/ReferenceLine.h"
#include "car/Replay.h"
#include "car/ReplayFile.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "course/Trackpoint.h"
#include "render/AnimationManager.h"
#include "render/AnimationRegistry.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/GameDataGlTest.h"
#include "tests/support/LogCapture.h"
#include "tools/airecord/ReferenceRecording.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSampleCar = 101;

struct Circuit {
    const char* name;     // the course's data name
    const char* folder;   // its resource folder
};
const Circuit kCircuits[] = {
    {"course.harbourLoop", "Course/HarbourLoop"},
    {"course.pineValley", "Course/PineValley"},
};

float Flat(const Vector3& a, const Vector3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

class AiReferenceLineTest : public GameDataGlTest {
protected:
    void SetUp() override
    {
        GameDataGlTest::SetUp();
    }
    void TearDown() override
    {
        GameDataGlTest::TearDown();
    }

    // A race world of count AI cars of the sample car on the course's grid, without a main line,
    // their lines read from the reference folder's recording when one is named.
    bool StartAiRace(RaceWorld& race, Course& course, int count, const char* referenceFolder = "")
    {
        RaceCourse setup;
        setup.referenceFolder = referenceFolder;
        setup.course = &course;
        setup.animations = &animations;
        setup.gridFromTrack = count;
        std::vector<RacerSetup> racers;
        for (int i = 0; i < count; ++i) {
            CarPhysicsData data;
            data.LoadDefault(kSampleCar);
            auto car = std::make_unique<Car>();
            if (!car->CreateForSimulation(data.installed))
                return false;
            RacerSetup racer;
            racer.startSlot = i;
            racer.control = kRacerAi;
            racer.params = *car->GetParams();
            racer.car = std::move(car);
            racer.makeBody = [](Entity& entity, const CarPhysicsParams& params) { AddCarBodyBox(entity, params); };
            racers.push_back(std::move(racer));
        }
        return race.Start(setup, std::move(racers));
    }

    LogCapture log;
    AnimationManager animations;
};

TEST_F(AiReferenceLineTest, TheBuildRecordsSevenLapsOutOfTheBoxAndThroughThePitLaneInLapTwo)
{
    for (const Circuit& circuit : kCircuits) {
        SCOPED_TRACE(circuit.name);
        std::unique_ptr<Course> course(CreateCourse(circuit.name));
        ASSERT_NE(course, nullptr);
        RaceWorld world;
        ASSERT_TRUE(StartAiRace(world, *course, 0));
        const CourseTrack& track = *world.GetTrack();
        const TrackpointSet& gates = track.GetTrackpoints(false);

        ReplayData replay;
        ASSERT_TRUE(ReadReplay(replay, (std::string(GameRunPath("/Resource/")) + circuit.folder + "/ai01.qvr").c_str()));
        EXPECT_EQ(replay.info.interval, 100);
        EXPECT_EQ(replay.info.lapCount, kReferenceLaps);
        EXPECT_EQ(replay.info.courseId, IdCatalog::IdOf("course", circuit.name));
        ASSERT_EQ(replay.info.userCount, 1);
        ASSERT_GT(replay.states.size(), 1000u);
        // Out of pit box 1 in lap 1, the laps one after another up to a short run into lap 8.
        EXPECT_LT(Flat(replay.states.front().position, track.GetPitPosition(1)), 1.0f);
        EXPECT_EQ(RecordLap(replay.states.front()), 1);
        EXPECT_EQ(RecordLap(replay.states.back()), kReferenceLaps + 1);
        std::vector<float> lapPath(kReferenceLaps + 2, 0.0f);
        for (std::size_t i = 1; i < replay.states.size(); ++i) {
            const int lap = RecordLap(replay.states[i]);
            const int before = RecordLap(replay.states[i - 1]);
            ASSERT_TRUE(lap == before || lap == before + 1) << "record " << i << ": lap " << before << " then " << lap;
            lapPath[std::size_t(lap)] += Flat(replay.states[i].position, replay.states[i - 1].position);
        }
        // Each whole lap on the main path is about as long as the path along its gates.
        ASSERT_FALSE(gates.gateDistances.empty());
        const float lapLength = gates.gateDistances[0];
        for (int lap = 3; lap <= kReferenceLaps; ++lap)
            EXPECT_NEAR(lapPath[std::size_t(lap)], lapLength, 0.06f * lapLength) << "lap " << lap;
        EXPECT_LT(lapPath[kReferenceLaps + 1], 100.0f);
        // Lap 2 passes every pit gate; the laps after it none.
        int pitGates = 0;
        for (const Trackpoint* gate : gates.gates) {
            if (!gate->pit)
                continue;
            ++pitGates;
            float lap2 = 1e9f, later = 1e9f;
            for (const CarStateRecord& r : replay.states) {
                const float d = Flat(r.position, gate->centre);
                if (RecordLap(r) == 2)
                    lap2 = std::min(lap2, d);
                else if (RecordLap(r) >= 3)
                    later = std::min(later, d);
            }
            EXPECT_LT(lap2, 3.0f) << "pit gate " << gate->index;
            EXPECT_GT(later, 10.0f) << "pit gate " << gate->index;
        }
        EXPECT_GE(pitGates, 2);
    }
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(AiReferenceLineTest, AnAiControllerTakesTheRecordingAsItsLines)
{
    for (const Circuit& circuit : kCircuits) {
        SCOPED_TRACE(circuit.name);
        std::unique_ptr<Course> course(CreateCourse(circuit.name));
        ASSERT_NE(course, nullptr);
        RaceWorld world;
        // The race world reads the lines for its AI drivers, as the game's races do.
        ASSERT_TRUE(StartAiRace(world, *course, 1, circuit.folder));
        auto* ai = dynamic_cast<AiController*>(world.GetController(0));
        ASSERT_NE(ai, nullptr);
        EXPECT_EQ(ai->GetFirstLap(), 3);
        EXPECT_EQ(ai->GetAltLineCount(), 5) << "laps 3 to 7";
        ASSERT_FALSE(ai->GetMainLine().empty());
        // The base line runs out of the box and through the pit lane: it reaches every pit gate.
        const ReferenceLine& base = ai->GetBaseLine();
        EXPECT_GT(ai->GetPitLapIndex(), 0u);
        const TrackpointSet& gates = world.GetTrack()->GetTrackpoints(false);
        for (const Trackpoint* gate : gates.gates) {
            if (!gate->pit)
                continue;
            float nearest = 1e9f;
            for (const ReferencePoint& point : base)
                nearest = std::min(nearest, Flat(point.Position(), gate->centre));
            EXPECT_LT(nearest, kLinePointSpacing + 1.0f) << "pit gate " << gate->index;
        }
        // A main line is one lap: it ends where it began.
        const ReferenceLine& line = ai->GetMainLine();
        EXPECT_LT(Flat(line.front().Position(), line.back().Position()), 10.0f);
        EXPECT_TRUE(ai->IsActive());
    }
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(AiReferenceLineTest, AiCarsOnTheRecordedLinesGetRoundTheCourse)
{
    constexpr int kCars = 3;
    constexpr int kLaps = 2;
    for (const Circuit& circuit : kCircuits) {
        SCOPED_TRACE(circuit.name);
        GlobalRandom().Seed(2718);
        std::unique_ptr<Course> course(CreateCourse(circuit.name));
        ASSERT_NE(course, nullptr);
        RaceWorld world;
        ASSERT_TRUE(StartAiRace(world, *course, kCars));
        for (int i = 0; i < kCars; ++i) {
            auto* ai = dynamic_cast<AiController*>(world.GetController(i));
            ASSERT_NE(ai, nullptr);
            ai->LoadReferenceLine(circuit.folder, world.GetEnv(), false);
            ASSERT_EQ(ai->GetAltLineCount(), 5);
            ai->SetActive(true);
        }
        // Each car followed through the gates; a lap is a crossing of the lap line.
        const TrackpointSet& gates = world.GetTrack()->GetTrackpoints(false);
        std::vector<int> gate(kCars, gates.lapEnd);
        std::vector<std::vector<int>> crossings(kCars);
        std::vector<Trackpoint*> passed;
        bool done = false;
        for (int t = 0; t < 400000 && !done; t += 100) {
            world.Advance(100);
            done = true;
            for (int i = 0; i < kCars; ++i) {
                passed.clear();
                gate[std::size_t(i)] = gates.Advance(world.GetCar(i)->GetEntity()->GetPosition(), gate[std::size_t(i)], passed);
                for (const Trackpoint* p : passed)
                    if (p->index == 0)
                        crossings[std::size_t(i)].push_back(t);
                done = done && int(crossings[std::size_t(i)].size()) > kLaps;
            }
        }
        for (int i = 0; i < kCars; ++i) {
            const std::vector<int>& c = crossings[std::size_t(i)];
            ASSERT_GT(int(c.size()), kLaps) << "car " << i << " got round " << c.size() << " times";
            const int lapMs = c[kLaps] - c[kLaps - 1];
            std::printf("%s: car %d lap %d in %.1f s\n", circuit.name, i + 1, kLaps, lapMs / 1000.0);
            // Near the lap the recording drove; a car that goes astray loses far more.
            EXPECT_GT(lapMs, 20000);
            EXPECT_LT(lapMs, 120000);
        }
    }
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

// A course whose reference replay gives no line: the race's AI drivers keep the main line (the
// gate centres) and drive on it; a replay without a lap says so in one line for the whole race,
// a file that is no replay is refused by the replay reader's own line.
TEST_F(AiReferenceLineTest, ARecordingWithoutALapLeavesTheAiDriversOnTheMainLine)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::current_path() / "ailine_fixture";
    fs::create_directories(folder);
    const std::string relative = fs::relative(folder, GameRunPath("/Resource")).string();
    std::unique_ptr<Course> course(CreateCourse("course.pineValley"));
    ASSERT_NE(course, nullptr);
    struct Case {
        const char* what;
        bool replay;              // a replay of one car standing in lap 0, else bytes that are none
        const char* logged;       // the start of the one error line
    };
    const Case cases[] = {
        {"no lap", true, "RaceWorld: no lap in the course's reference line, the AI keeps the main line; folder="},
        {"no replay", false, "Incorrect replay header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (folder / "ai01.qvr").string();
        if (c.replay) {
            std::unique_ptr<ReplayFile> file = ReplayFile::OpenWrite(path.c_str());
            ASSERT_NE(file, nullptr);
            ReplayInfo info{};
            info.interval = 100;
            info.userCount = 1;
            info.carCount = 1;
            info.teamCount = 1;
            info.lapCount = 1;
            file->WriteHeader();
            file->WriteInfo(info);
            ReplayUser user{};
            user.carId = kSampleCar;
            file->WriteUser(user);
            for (int frame = 0; frame < 50; ++frame) {
                CarStateRecord record;
                record.Clear();
                record.position = Vector3(float(frame), 0.0f, 0.5f);
                record.eventCode = 0;
                file->WriteFrame(1u);
                file->WriteCarState(record);
            }
            ASSERT_TRUE(ReplayFile::Close(file));
        } else {
            std::FILE* out = std::fopen(path.c_str(), "wb");
            ASSERT_NE(out, nullptr);
            std::fputs("this file is a note, not a replay of a race", out);
            std::fclose(out);
        }
        LogCapture caseLog;
        RaceWorld world;
        RaceCourse setup;
        setup.course = course.get();
        setup.animations = &animations;
        setup.gridFromTrack = 2;
        setup.referenceFolder = relative;
        CarPhysicsParams params;
        std::vector<RacerSetup> racers;
        for (int i = 0; i < 2; ++i) {
            CarPhysicsData data;
            data.LoadDefault(kSampleCar);
            auto car = std::make_unique<Car>();
            ASSERT_TRUE(car->CreateForSimulation(data.installed));
            RacerSetup racer;
            racer.startSlot = i;
            racer.params = params = *car->GetParams();
            racer.car = std::move(car);
            racer.makeBody = [](Entity& entity, const CarPhysicsParams& p) { AddCarBodyBox(entity, p); };
            racers.push_back(std::move(racer));
        }
        setup.mainLine = [&world, params](SceneEnv& env) {
            return GateCentreLine(world.GetTrack()->GetTrackpoints(false), params, env);
        };
        ASSERT_TRUE(world.Start(setup, std::move(racers)));
        ASSERT_FALSE(world.GetMainLine().empty());
        for (int i = 0; i < 2; ++i) {
            auto* ai = dynamic_cast<AiController*>(world.GetController(i));
            ASSERT_NE(ai, nullptr);
            EXPECT_EQ(ai->GetAltLineCount(), 0);
            EXPECT_EQ(ai->GetMainLine().size(), world.GetMainLine().size()) << "racer " << i;
            EXPECT_TRUE(ai->IsActive()) << "racer " << i;
        }
        const std::vector<std::string> errors = caseLog.Errors();
        ASSERT_EQ(errors.size(), 1u) << caseLog.All();
        EXPECT_EQ(errors.front().rfind(c.logged, 0), 0u) << errors.front();
        // And they drive: a few seconds take both cars well off the grid.
        std::vector<Vector3> grid;
        for (int i = 0; i < 2; ++i)
            grid.push_back(world.GetCar(i)->GetEntity()->GetPosition());
        for (int t = 0; t < 6000; t += 100)
            world.Advance(100);
        for (int i = 0; i < 2; ++i)
            EXPECT_GT(Flat(world.GetCar(i)->GetEntity()->GetPosition(), grid[std::size_t(i)]), 20.0f) << "racer " << i;
    }
    fs::remove_all(folder);
}

// Answers the local player's laps as the offline session does.
class OfflineLaps : public RaceProgressEvents {
public:
    void OnReportLap(int lap, std::int32_t lapMs) override { race->OnLapUpdate(0, lap, lapMs); }
    RaceSim* race = nullptr;
};

// A race of sample cars, two laps on a circuit, the player's car in slot 0 on its autopilot,
// without the cars' pictures, the player's laps answered as the offline session does.
struct SampleRace {
    // Loads the course and fills the setup for racers cars; false (a failure added) without it.
    bool Prepare(AnimationManager& animations, const char* courseName, int racers)
    {
        course.reset(CreateCourse(courseName));
        if (!course) {
            ADD_FAILURE() << "no course " << courseName;
            return false;
        }
        setup.courseId = IdCatalog::IdOf("course", courseName);
        setup.course = course.get();
        setup.animations = &animations;
        setup.lapCount = 2;
        setup.localSlot = 0;
        setup.viewSlot = 0;
        setup.localAutopilot = true;
        setup.pictures = false;
        for (int slot = 0; slot < racers; ++slot) {
            RaceSimRacer racer;
            racer.slot = slot;
            racer.carId = kSampleCar;
            racer.local = slot == 0;
            setup.racers.push_back(racer);
        }
        return true;
    }
    bool Start()
    {
        laps.race = race.get();
        race->SetEvents(&laps);
        return race->Start(setup);
    }
    bool Finished() const
    {
        for (const RacerProgress& racer : race->Progress().Racers())
            if (!racer.Finished())
                return false;
        return true;
    }
    // 20 ms frames from a start signal at 1 s until every racer has finished, at most 400 s;
    // afterFrame runs after each.
    void RunToTheFinish(const std::function<void()>& afterFrame = {})
    {
        race->SetRaceStart(1000);
        for (int t = 0; t < 400000 && !Finished(); t += 20) {
            race->Simulate(20);
            if (afterFrame)
                afterFrame();
        }
    }

    std::unique_ptr<Course> course;
    RaceSimSetup setup;
    std::unique_ptr<RaceSim> race = RaceSim::Create();
    OfflineLaps laps;
};

// The player's car on its autopilot and three AI cars, two laps, as the quick race runs them.
TEST_F(AiReferenceLineTest, EveryRacerFinishesARaceOnTheSecondCircuit)
{
    GlobalRandom().Seed(1618);
    SampleRace sample;
    ASSERT_TRUE(sample.Prepare(animations, "course.pineValley", 4));
    ASSERT_TRUE(sample.Start());
    sample.RunToTheFinish();
    for (const RacerProgress& racer : sample.race->Progress().Racers()) {
        EXPECT_TRUE(racer.Finished()) << "slot " << racer.slot << " lap " << racer.lap;
        EXPECT_GT(racer.bestLap, 0) << "slot " << racer.slot;
        std::printf("pineValley: slot %d finished in %.1f s, best lap %.1f s\n", racer.slot, racer.finishTime / 1000.0,
                    racer.bestLap / 1000.0);
    }
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

// An AI car left with fuel for about one lap heads for the pit on the recorded line and drives
// down the pit lane; the player's car beside it, on the same recording with a full tank, keeps
// to the course.
TEST_F(AiReferenceLineTest, AnAiCarShortOfFuelTakesThePitLane)
{
    GlobalRandom().Seed(4242);
    SampleRace sample;
    ASSERT_TRUE(sample.Prepare(animations, "course.harbourLoop", 2));
    ASSERT_TRUE(sample.Start());
    RaceSim* race = sample.race.get();
    const TrackpointSet& gates = race->GetTrack()->GetTrackpoints(false);
    ASSERT_FALSE(gates.gateDistances.empty());
    const float lap = gates.gateDistances.front();
    ASSERT_GT(lap, 0.0f);

    Car* car = race->GetCar(1);
    ASSERT_NE(car, nullptr);
    ClientSimulator* simulator = car->GetSimulator();
    CarWear wear = simulator->GetWear();
    const float onceRound = simulator->GetFuelUse(car->GetParams()->GetMaxRpm()) * lap;
    ASSERT_GT(onceRound, 0.0f);
    SetFuelLevel(wear, onceRound * 1.05f);
    simulator->SetWear(wear);

    bool inLane[2] = {false, false};
    sample.RunToTheFinish([&]() {
        for (const RacerProgress& racer : race->Progress().Racers())
            if (racer.slot >= 0 && racer.slot < 2 && racer.trackpoint >= 0 && racer.trackpoint < gates.GetCount() &&
                gates.GetGate(racer.trackpoint)->pit)
                inLane[racer.slot] = true;
    });
    EXPECT_TRUE(sample.Finished());
    EXPECT_TRUE(inLane[1]) << "the car short of fuel never entered the pit lane";
    EXPECT_FALSE(inLane[0]) << "the car with a full tank entered the pit lane";
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}


// What a race showed of one car's pit stop.
struct PitWatch {
    std::vector<int> modes;          // the control modes the car went through, each change once
    int framesInBox = 0;             // frames held in the box (mode 4)
    float farthestInBox = 0.0f;      // m from its box, the most while held there
    float fastestInBox = 0.0f;       // m/s, the most while held there from its second second on
    float fuelLeaving = -1.0f;       // as it left the box
    bool finished = false;
    std::int32_t finishTime = 0;
    std::vector<std::int32_t> others;   // the other racers' finish times (0: not finished)
};

// A two-lap race of racers cars of the sample car on a circuit, every car on the course's
// recorded line (the player's on its autopilot, from autopilotAfterMs after the start when that
// is 0 or more, standing still until then), the car of slot low left with fuel for 1.05 laps.
// Watches that car from the start to the end of the race.
PitWatch RunPitRace(AnimationManager& animations, const char* courseName, int racers, int low,
                    std::int32_t autopilotAfterMs = -1)
{
    PitWatch watch;
    SampleRace sample;
    if (!sample.Prepare(animations, courseName, racers))
        return watch;
    sample.setup.localAutopilot = autopilotAfterMs < 0;
    sample.setup.localAutopilotAfterMs = autopilotAfterMs;
    sample.setup.localKeysFirst = autopilotAfterMs >= 0;
    if (!sample.Start()) {
        ADD_FAILURE() << "the race did not start";
        return watch;
    }
    RaceSim* race = sample.race.get();
    const CourseTrack* track = race->GetTrack();
    const TrackpointSet& gates = track->GetTrackpoints(false);
    Car* car = race->GetCar(low);
    ClientSimulator* simulator = car ? car->GetSimulator() : nullptr;
    if (!simulator || gates.gateDistances.empty()) {
        ADD_FAILURE() << "no car in slot " << low;
        return watch;
    }
    CarWear wear = simulator->GetWear();
    SetFuelLevel(wear, simulator->GetFuelUse(car->GetParams()->GetMaxRpm()) * gates.gateDistances.front() * 1.05f);
    simulator->SetWear(wear);
    const Vector3 box = track->GetPitPosition(low + 1);
    sample.RunToTheFinish([&]() {
        RaceSimGauges gauges;
        if (!race->GetGauges(low, gauges))
            return;
        if (watch.modes.empty() || watch.modes.back() != gauges.controlMode) {
            if (!watch.modes.empty() && watch.modes.back() == kControlPitBox)
                watch.fuelLeaving = simulator->GetWear().fuel;
            watch.modes.push_back(gauges.controlMode);
        }
        if (gauges.controlMode == kControlPitBox) {
            Vector3 position, forward, velocity;
            race->GetCarPose(low, position, forward, velocity);
            ++watch.framesInBox;
            watch.farthestInBox = std::max(watch.farthestInBox, Flat(position, box));
            // It rolls in at under 10 m/s; a second later the crew has it up on the jack.
            if (watch.framesInBox > 50)
                watch.fastestInBox = std::max(watch.fastestInBox, velocity.Length());
        }
    });
    for (const RacerProgress& racer : race->Progress().Racers()) {
        if (racer.slot == low) {
            watch.finished = racer.Finished();
            watch.finishTime = racer.Finished() ? racer.finishTime : 0;
        } else {
            watch.others.push_back(racer.Finished() ? racer.finishTime : 0);
        }
    }
    return watch;
}

// The modes a car short of fuel goes through: racing, down the pit lane, held in its box,
// leaving it, racing again.
bool StopsAndRejoins(const std::vector<int>& modes)
{
    const int wanted[] = {kControlRacing, kControlPitLane, kControlPitBox, kControlPitExit, kControlRacing};
    std::size_t next = 0;
    for (int mode : modes)
        if (next < std::size(wanted) && mode == wanted[next])
            ++next;
    return next == std::size(wanted);
}

std::string ModeList(const std::vector<int>& modes)
{
    std::string list;
    for (int mode : modes)
        list += std::to_string(mode) + " ";
    return list;
}

// A computer driver short of fuel brakes down the pit lane, stops in its own box (within the 2 m
// a stop needs, under 10 m/s), stands there while the crew fills the tank, and rejoins to finish
// the race behind the cars that never stopped. On both circuits, in the first box and a later one.
TEST_F(AiReferenceLineTest, AnAiCarShortOfFuelStopsInItsBoxIsRefuelledAndRejoins)
{
    struct Case {
        const char* course;
        int racers;
        int low;   // the slot short of fuel; its box is low + 1
    };
    const Case cases[] = {
        {"course.harbourLoop", 3, 1},
        {"course.harbourLoop", 4, 3},
        {"course.pineValley", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.course) + " box " + std::to_string(c.low + 1));
        GlobalRandom().Seed(4242);
        const PitWatch watch = RunPitRace(animations, c.course, c.racers, c.low);
        EXPECT_TRUE(StopsAndRejoins(watch.modes)) << "modes: " << ModeList(watch.modes);
        EXPECT_GT(watch.framesInBox, 50);
        EXPECT_LT(watch.farthestInBox, 2.0f);
        EXPECT_LT(watch.fastestInBox, 0.1f);
        EXPECT_GE(watch.fuelLeaving, 0.99f);
        EXPECT_TRUE(watch.finished);
        for (std::int32_t other : watch.others) {
            EXPECT_GT(other, 0) << "a car that never stopped did not finish";
            EXPECT_GT(watch.finishTime, other) << "the car that stopped finished ahead of one that did not";
        }
    }
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

// The computer that takes the player's car in the middle of a race drives the course's recorded
// line: short of fuel, it stops in the player's box as a computer driver does.
TEST_F(AiReferenceLineTest, TheAutopilotThatTakesThePlayersCarMidRaceStopsInItsBox)
{
    GlobalRandom().Seed(4242);
    const PitWatch watch = RunPitRace(animations, "course.harbourLoop", 2, 0, 3000);
    EXPECT_TRUE(StopsAndRejoins(watch.modes)) << "modes: " << ModeList(watch.modes);
    EXPECT_LT(watch.farthestInBox, 2.0f);
    EXPECT_LT(watch.fastestInBox, 0.1f);
    EXPECT_GE(watch.fuelLeaving, 0.99f);
    EXPECT_TRUE(watch.finished);
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

}  // namespace
