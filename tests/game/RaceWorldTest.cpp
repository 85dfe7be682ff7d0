// The race assembly: the AI oval's race run through RaceWorld gives, byte for byte, the snapshot
// stream the oval's own assembly gave before RaceWorld existed (fixtures/ai_oval_snapshots.bin.gz:
// both cars' 200-byte snapshots every 100 ms of 60 s, the stamp set to the race time); the clock
// carries what a frame cannot use; the recorder hears every step; bad racers are refused.
//
// A change of the car's behaviour that is meant to change the race re-records the stream, from
// the build directory's tests/game/work:
//     GAME_WRITE_GOLDEN=1 SDL_VIDEODRIVER=offscreen ../test_game --gtest_filter='RaceWorldTest.*'
// and says so in its commit message.

#include "car/AiController.h"
#include "car/Car.h"
#include "car/CarSnapshot.h"
#include "car/ClientSimulator.h"
#include "core/DataRoot.h"
#include "render/Locator.h"
#include "render/Node.h"
#include "game/RaceWorld.h"
#include "tests/support/GoldenStream.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tools/aioval/AiOvalPicture.h"
#include "tools/carsupport/FlatRoad.h"
#include "tools/carsupport/RoadCar.h"
#include "tools/carsupport/SampleCar.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kRaceMs = 60000;
constexpr int kSnapshotEveryMs = 100;

class RaceWorldTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CreateDataRoot(GameSourcePath("/Asset/Data"));
        if (!GetPhysicsSdk()) {
            ASSERT_TRUE(CreatePhysicsSdk());
        }
    }
    static void TearDownTestSuite()
    {
        ReleasePhysicsSdk();
        DestroyDataRoot();
    }
};

// The flat road with the sample car on n slots 10 m apart.
RaceCourse FlatCourse(int slots)
{
    RaceCourse course;
    course.buildTrack = [](SceneEnv& env) { return BuildFlatRoad(env) != nullptr; };
    for (int i = 0; i < slots; ++i)
        course.grid.push_back({Vector3{10.0f * float(i), 0.0f, 0.0f}, Quaternion::Identity()});
    return course;
}

RacerSetup SampleRacer(RacerControl control, int slot)
{
    RacerSetup racer;
    BuildSampleCarParams(racer.params);
    racer.control = control;
    racer.startSlot = slot;
    racer.makeBody = [](Entity& entity, const CarPhysicsParams& params) { AddBodyBox(entity, params); };
    return racer;
}

TEST_F(RaceWorldTest, TheOvalRaceGivesTheRecordedSnapshotStream)
{
    RaceWorld race;
    ASSERT_TRUE(StartOvalRace(race));
    ASSERT_EQ(race.GetCarCount(), 2);
    std::string stream;
    for (int t = 0; t < kRaceMs; t += kRaceStepMs) {
        race.Advance(kRaceStepMs);
        for (int i = 0; i < race.GetCarCount(); ++i)
            race.GetController(i)->ConsumeFlag();
        if ((t + kRaceStepMs) % kSnapshotEveryMs != 0)
            continue;
        for (int i = 0; i < race.GetCarCount(); ++i) {
            CarSnapshot snapshot{};
            race.GetCar(i)->GetSimulator()->GetSnapshot(snapshot);
            snapshot.stamp = std::uint32_t(t + kRaceStepMs);
            stream.append(reinterpret_cast<const char*>(&snapshot), sizeof(snapshot));
        }
    }
    EXPECT_EQ(stream.size(), std::size_t(kRaceMs / kSnapshotEveryMs) * 2 * sizeof(CarSnapshot));
    EXPECT_TRUE(CheckGoldenStream(TestSourcePath("/fixtures/ai_oval_snapshots.bin.gz"), stream));
}

TEST_F(RaceWorldTest, TheClockCarriesWhatAFrameCannotUse)
{
    RaceWorld race;
    std::vector<RacerSetup> racers;
    racers.push_back(SampleRacer(kRacerAi, 0));
    ASSERT_TRUE(race.Start(FlatCourse(1), std::move(racers)));
    // The first frame also runs the step at time 0. 2.5 s in one frame: one second now, one
    // carried, the last half second dropped.
    EXPECT_EQ(race.Advance(2500), 201);
    EXPECT_EQ(race.GetCarryMs(), kMaxRaceCarryMs);
    EXPECT_EQ(race.Advance(0), 200);
    EXPECT_EQ(race.GetCarryMs(), 0);
    EXPECT_EQ(race.GetEnv()->GetClock(), 2000);
    // A step's remainder stays with the physics clock: 7 ms run one step, the next 3 ms another.
    EXPECT_EQ(race.Advance(7), 1);
    EXPECT_EQ(race.Advance(3), 1);
    EXPECT_EQ(race.GetCarryMs(), 0);
    EXPECT_EQ(race.GetEnv()->GetClock(), 2010);
    // A long stall: one second now, one carried; a late negative frame counts nothing itself.
    EXPECT_EQ(race.Advance(10000), 200);
    EXPECT_EQ(race.GetCarryMs(), kMaxRaceCarryMs);
    EXPECT_EQ(race.Advance(-5), 200);
    EXPECT_EQ(race.GetCarryMs(), 0);
    EXPECT_EQ(race.GetEnv()->GetClock(), 4010);
}

class StepLog : public RaceRecorder {
public:
    void OnRaceStep(const RaceWorld& race, std::uint32_t timeMs) override
    {
        times.push_back(timeMs);
        cars = race.GetCarCount();
    }
    std::vector<std::uint32_t> times;
    int cars = 0;
};

TEST_F(RaceWorldTest, TheRecorderHearsEveryStepOnceEveryCarHasStepped)
{
    RaceWorld race;
    std::vector<RacerSetup> racers;
    racers.push_back(SampleRacer(kRacerAi, 1));
    racers.push_back(SampleRacer(kRacerLocal, 0));
    ASSERT_TRUE(race.Start(FlatCourse(2), std::move(racers)));
    // Each car stands on the slot its racer named.
    EXPECT_NEAR(race.GetCar(0)->GetEntity()->GetPosition().x, 10.0f, 1e-3f);
    EXPECT_NEAR(race.GetCar(1)->GetEntity()->GetPosition().x, 0.0f, 1e-3f);
    StepLog log;
    race.SetRecorder(&log);
    EXPECT_EQ(race.Advance(23), 5);
    EXPECT_EQ(log.times, (std::vector<std::uint32_t>{0, 5, 10, 15, 20}));
    EXPECT_EQ(log.cars, 2);
    race.SetRecorder(nullptr);
    race.Advance(20);
    EXPECT_EQ(log.times.size(), 5u);
}

// A peer's car as the session would drive it: steps whenever its input is in.
class PeerController : public CarController {
public:
    bool CanStep(std::uint32_t) override { return inputIn; }
    void Update(std::uint32_t, int, SceneEnv*) override { ++updates; }
    bool inputIn = true;
    int updates = 0;
};

TEST_F(RaceWorldTest, ARemoteRacerIsDrivenByTheControllerItCameWith)
{
    auto peer = std::make_unique<PeerController>();
    PeerController* controller = peer.get();
    std::vector<RacerSetup> racers;
    racers.push_back(SampleRacer(kRacerAi, 0));
    racers.push_back(SampleRacer(kRacerRemote, 1));
    racers.back().controller = std::move(peer);
    RaceWorld race;
    ASSERT_TRUE(race.Start(FlatCourse(2), std::move(racers)));
    EXPECT_EQ(race.GetController(1), controller);
    EXPECT_EQ(controller->GetCar(), race.GetCar(1));
    EXPECT_EQ(controller->GetControlMode(), kControlRacing);
    EXPECT_EQ(race.Advance(10), 3);
    EXPECT_EQ(controller->updates, 3);
    // While the peer's input is missing the race waits and owes the time; it runs once it comes.
    controller->inputIn = false;
    EXPECT_EQ(race.Advance(20), 0);
    EXPECT_EQ(race.GetCarryMs(), 20);
    controller->inputIn = true;
    EXPECT_EQ(race.Advance(5), 5);
    EXPECT_EQ(race.GetCarryMs(), 0);
    EXPECT_EQ(controller->updates, 8);
}

TEST_F(RaceWorldTest, ARaceThatCannotStandIsRefusedWithOneLine)
{
    struct Case {
        const char* name;
        int slot;
        RacerControl control;
        bool track;
        const char* line;
    };
    const Case cases[] = {
        {"a slot past the grid", 2, kRacerAi, true, "RaceWorld: no such start slot; racer=1 slot=2 slots=2"},
        {"a negative slot", -1, kRacerLocal, true, "RaceWorld: no such start slot; racer=1 slot=-1 slots=2"},
        {"a remote racer without its controller", 0, kRacerRemote, true, "RaceWorld: a remote racer came without its controller; racer=1"},
        {"no track", 0, kRacerAi, false, "RaceWorld: the track could not be made; course=(built)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        RaceCourse course = FlatCourse(2);
        if (!c.track)
            course.buildTrack = [](SceneEnv&) { return false; };
        std::vector<RacerSetup> racers;
        racers.push_back(SampleRacer(c.control, c.slot));
        RaceWorld race;
        EXPECT_FALSE(race.Start(course, std::move(racers)));
        EXPECT_TRUE(log.Has(c.line)) << log.All();
        EXPECT_EQ(race.GetCarCount(), 0);
        EXPECT_EQ(race.GetEnv(), nullptr);
        EXPECT_EQ(race.Advance(100), 0);
    }
}

// Two cars side by side 1 m apart, their bodies overlapping: where they collide the physics
// pushes them apart, where they pass through each other they stay where they are.
float SeparationAfterASecond(bool carsCollide, bool teamMatesCollide, int firstTeam, int secondTeam)
{
    RaceCourse course = FlatCourse(1);
    course.grid.push_back({Vector3{1.0f, 0.0f, 0.0f}, Quaternion::Identity()});
    std::vector<RacerSetup> racers;
    racers.push_back(SampleRacer(kRacerAi, 0));
    racers.push_back(SampleRacer(kRacerAi, 1));
    racers[0].team = firstTeam;
    racers[1].team = secondTeam;
    RaceWorld race;
    if (!race.Start(course, std::move(racers)))
        return -1.0f;
    race.SetCollisionGroups(carsCollide, teamMatesCollide);
    for (int i = 0; i < 50; ++i)
        race.RunFrame(20);
    const Vector3 a = race.GetCar(0)->GetEntity()->GetPosition();
    const Vector3 b = race.GetCar(1)->GetEntity()->GetPosition();
    return std::hypot(a.x - b.x, a.y - b.y);
}

TEST_F(RaceWorldTest, TheRoomsOptionsDecideWhichCarsPassThroughEachOther)
{
    struct Case {
        const char* what;
        bool carsCollide;      // option byte A
        bool teamMatesCollide; // option byte C
        int firstTeam, secondTeam;
        bool together;
    };
    const Case cases[] = {
        {"byte A 1: cars collide", true, true, -1, -1, false},
        {"byte A 0: cars pass through", false, true, -1, -1, true},
        {"byte C 0: team-mates pass through", true, false, 0, 0, true},
        {"byte C 0: opponents still collide", true, false, 0, 1, false},
        {"byte C 1: team-mates collide", true, true, 1, 1, false},
    };
    for (const Case& c : cases) {
        const float separation = SeparationAfterASecond(c.carsCollide, c.teamMatesCollide, c.firstTeam, c.secondTeam);
        ASSERT_GE(separation, 0.0f) << c.what;
        if (c.together)
            EXPECT_LT(separation, 1.2f) << c.what;
        else
            EXPECT_GT(separation, 1.5f) << c.what;
    }
}

TEST_F(RaceWorldTest, RacersKeepTheirSlotsAndALeavingCarIsForgottenByEveryDriver)
{
    std::vector<RacerSetup> racers;
    for (int slot : {0, 3, 7}) {
        racers.push_back(SampleRacer(kRacerAi, int(racers.size())));
        racers.back().slot = slot;
    }
    RaceWorld race;
    ASSERT_TRUE(race.Start(FlatCourse(3), std::move(racers)));
    EXPECT_EQ(race.GetSlot(0), 0);
    EXPECT_EQ(race.GetSlot(1), 3);
    EXPECT_EQ(race.GetSlot(2), 7);
    EXPECT_EQ(race.IndexOfSlot(7), 2);
    EXPECT_EQ(race.IndexOfSlot(5), -1);
    // Each car's copy in the effects scene follows it step by step.
    const auto followed = [&race] {
        for (int i = 0; i < race.GetCarCount(); ++i) {
            Entity* proxy = race.GetProxy(i);
            ASSERT_NE(proxy, nullptr) << "racer " << i;
            const Vector3 car = race.GetCar(i)->GetEntity()->GetActor()->GetPosition();
            // One step behind at most (5 ms at the AI's speed).
            EXPECT_LT((proxy->GetActor()->GetPosition() - car).Length(), 0.2f) << "racer " << i;
        }
    };
    race.RunFrame(1000);
    followed();
    Car* leaving = race.GetCar(1);
    Entity* leavingProxy = race.GetProxy(1);
    const std::vector<Entity*>& entities = race.GetEnv()->GetEntities();
    race.RemoveRacer(1);
    EXPECT_EQ(std::find(entities.begin(), entities.end(), leavingProxy), entities.end()) << "its copy went with it";
    ASSERT_EQ(race.GetCarCount(), 2);
    EXPECT_EQ(race.GetSlot(1), 7);
    EXPECT_EQ(race.GetProxy(2), nullptr);
    for (int i = 0; i < race.GetCarCount(); ++i) {
        auto* ai = dynamic_cast<AiController*>(race.GetController(i));
        ASSERT_NE(ai, nullptr);
        for (Car* car : ai->OtherCars())
            EXPECT_NE(car, leaving) << "racer " << i;
    }
    // The race goes on with the others.
    EXPECT_EQ(race.RunFrame(100), 20);
    followed();
}

TEST_F(RaceWorldTest, ARefusedFrameIsDroppedAndTheClockStays)
{
    auto peer = std::make_unique<PeerController>();
    PeerController* controller = peer.get();
    std::vector<RacerSetup> racers;
    racers.push_back(SampleRacer(kRacerRemote, 0));
    racers.back().controller = std::move(peer);
    RaceWorld race;
    ASSERT_TRUE(race.Start(FlatCourse(1), std::move(racers)));
    EXPECT_EQ(race.RunFrame(20), 5);
    const int clock = race.GetEnv()->GetClock();
    controller->inputIn = false;
    EXPECT_EQ(race.RunFrame(20), 0);
    EXPECT_EQ(race.GetEnv()->GetClock(), clock);
    controller->inputIn = true;
    EXPECT_EQ(race.RunFrame(20), 4) << "the dropped frame is not run later";
    EXPECT_EQ(race.GetEnv()->GetClock(), clock + 20);
}

TEST_F(RaceWorldTest, AMissingGridPlaceStandsEightMetresBehindTheOneBefore)
{
    // Grid01 at the origin and Grid03 10 m on, both facing +x; Grid02 and Grid04 are missing.
    auto place = [](const char* name, float x) {
        Locator locator;
        locator.name = name;
        locator.transform = Matrix4::Identity();
        locator.transform.SetColumn(0, Vector3(0, -1, 0));
        locator.transform.SetColumn(1, Vector3(1, 0, 0));
        locator.transform.SetTranslation(Vector3(x, 0, 0));
        locator.inverse = locator.transform.InverseAffine();
        return locator;
    };
    Node node;
    node.SetLocators({place("Grid01", 0.0f), place("Grid03", 10.0f)});
    LogCapture log;
    const std::vector<GridSlot> grid = CourseGrid(&node, false, 4);
    ASSERT_EQ(grid.size(), 4u);
    EXPECT_TRUE(log.Has("RaceWorld: missing grid locator; name=Grid02")) << log.All();
    EXPECT_TRUE(log.Has("RaceWorld: missing grid locator; name=Grid04")) << log.All();
    EXPECT_NEAR(grid[1].position.x, -8.0f, 1e-4f);
    EXPECT_NEAR(grid[3].position.x, 2.0f, 1e-4f);
    // A car on a slot faces along the locator's y axis.
    const Vector3 forward = grid[2].orientation.RotateVector(Vector3(0, 1, 0));
    EXPECT_NEAR(forward.x, 1.0f, 1e-4f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-4f);
    // No course node: every slot at the origin.
    EXPECT_EQ(CourseGrid(nullptr, false, 2)[1].position.x, 0.0f);
}

}  // namespace
