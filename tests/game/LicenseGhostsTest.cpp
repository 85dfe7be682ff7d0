// The licence test's replays and ghosts over a replay made field by field: a car put at a
// replay's state at its start, between two records, on a record and past the end; the ghosts'
// refusals with their one log line each; and which ghosts the two check boxes show, with the
// option they leave, in and out of the demonstration mode. The car is the sample car, headless,
// in a world of its own.

#include "game/LicenseGhosts.h"
#include "game/LicenseRules.h"

#include "car/Car.h"
#include "car/ClientSimulator.h"
#include "car/CarPhysicsParams.h"
#include "car/PartCatalogue.h"
#include "core/IdCatalog.h"
#include "game/GhostCar.h"
#include "game/RaceWorld.h"
#include "render/Node.h"
#include "tests/support/GameDataGlTest.h"
#include "tests/support/LogCapture.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kInterval = 250;

// Three records 10 m apart along x, at 4 m/s, then at rest at the last.
LicenseReplay StraightReplay(int carId)
{
    LicenseReplay replay;
    replay.info.interval = kInterval;
    replay.info.userCount = 1;
    ReplayUser user{};
    user.carId = carId;
    replay.users.push_back(user);
    for (int i = 0; i < 3; ++i) {
        CarStateRecord state;
        state.Clear();
        state.orientation = Quaternion::Identity();
        state.position = Vector3(10.0f * float(i), 5.0f, 1.0f);
        state.velocity = i < 2 ? Vector3(4.0f, 0.0f, 0.0f) : Vector3{};
        state.throttle = 0.5f * float(i);
        replay.states.push_back(state);
    }
    return replay;
}

class LicenseGhostsTest : public GameDataGlTest {
protected:
    void SetUp() override
    {
        GameDataGlTest::SetUp();
        RaceCourse course;
        course.buildTrack = [](SceneEnv&) { return true; };
        ASSERT_TRUE(world.Start(course, {}));
        carId = IdCatalog::IdOf("car", "car.sample");
        ASSERT_GE(carId, 0);
    }
    void TearDown() override
    {
        ghost.Destroy();
        world.Stop();
        GameDataGlTest::TearDown();
    }

    RaceWorld world;
    GhostCar ghost;
    int carId = 0;
    LogCapture log;
};

TEST_F(LicenseGhostsTest, ACarStandsWhereTheReplayWasAtThatTime)
{
    const LicenseReplay replay = StraightReplay(carId);
    ASSERT_TRUE(CreateGhostCar(ghost, world.GetEnv(), replay, 0, false)) << log.All();
    Car* car = ghost.GetCar();
    ASSERT_NE(car, nullptr);
    struct Case {
        std::int32_t timeMs;
        float x;          // m
        float speed;      // m/s
        float throttle;
    };
    const Case cases[] = {
        {0, 0.0f, 4.0f, 0.0f},          // the start
        {125, 5.0f, 4.0f, 0.25f},       // half way between the first two records
        {250, 10.0f, 4.0f, 0.5f},       // on a record
        {400, 16.0f, 1.6f, 0.8f},       // into the last interval, slowing to rest
        {500, 20.0f, 0.0f, 1.0f},       // the last record: at rest
        {60000, 20.0f, 0.0f, 1.0f},     // past the end it stays there
        {-100, 0.0f, 4.0f, 0.0f},       // before the start: the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeMs);
        PlaceCarAtReplayTime(car, &replay, c.timeMs);
        EXPECT_NEAR(car->GetEntity()->GetPosition().x, c.x, 1e-3f);
        EXPECT_NEAR(car->GetEntity()->GetPosition().y, 5.0f, 1e-3f);
        const PhysicsActor* actor = car->GetEntity()->GetActor();
        ASSERT_NE(actor, nullptr);
        EXPECT_NEAR(actor->GetPosition().x, c.x, 1e-3f);
        EXPECT_NEAR(actor->GetLinearVelocity().Length(), c.speed, 1e-3f);
        EXPECT_NEAR(car->GetLatestState().position.x, c.x, 1e-3f);
        ASSERT_NE(car->GetSimulator(), nullptr);
        EXPECT_NEAR(car->GetSimulator()->GetThrottle(), c.throttle, 1e-4f);
    }
    // Nothing to place: nothing moves.
    PlaceCarAtReplayTime(car, &replay, 250);
    LicenseReplay empty = StraightReplay(carId);
    empty.states.clear();
    PlaceCarAtReplayTime(car, &empty, 0);
    PlaceCarAtReplayTime(car, nullptr, 0);
    PlaceCarAtReplayTime(nullptr, &replay, 0);
    EXPECT_NEAR(car->GetEntity()->GetPosition().x, 10.0f, 1e-3f);
}

TEST_F(LicenseGhostsTest, AGhostIsMadeHiddenAndRefusedWithItsReason)
{
    const LicenseReplay good = StraightReplay(carId);
    LicenseReplay twoUsers = good;
    twoUsers.info.userCount = 2;
    twoUsers.users.push_back(twoUsers.users.front());
    LicenseReplay noStates = good;
    noStates.states.clear();
    struct Case {
        const LicenseReplay* replay;
        std::int32_t startMs;
        const char* line;   // null: made
    };
    const Case cases[] = {
        {&good, 0, nullptr},
        {&good, 500, nullptr},
        {&twoUsers, 0, "Invalid numUsers; numUsers=2"},
        {&noStates, 0, "No states in ghost car replay"},
        {&good, 750, "Invalid startTime; startTime=750"},
        {&good, -1, "Invalid startTime; startTime=-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "made");
        log.Clear();
        ghost.Destroy();
        const bool made = CreateGhostCar(ghost, world.GetEnv(), *c.replay, c.startMs, false);
        EXPECT_EQ(made, c.line == nullptr);
        if (c.line) {
            EXPECT_TRUE(log.Has(c.line)) << log.All();
            EXPECT_FALSE(ghost.IsCreated());
            continue;
        }
        // Made at the start time's state, passing through the cars (group 4), hidden.
        EXPECT_NEAR(ghost.GetCar()->GetEntity()->GetPosition().x, float(c.startMs) / 25.0f, 1e-3f);
        EXPECT_EQ(ghost.GetCar()->GetEntity()->GetCollisionGroup(), 4u);
        EXPECT_FALSE(ghost.IsShown());
        ghost.SetVisible(true);
        EXPECT_TRUE(ghost.IsShown());
    }
}

// The ghost of a recorded run weighs what the run's car weighed: the car with its parts and the
// driver its user record names among them (driver1 of the staff, 75 kg); a record without a
// driver part gives the car alone.
TEST_F(LicenseGhostsTest, AGhostCarriesTheRecordedDriversWeight)
{
    const int driver = IdCatalog::IdOf("driver", "driver1");
    ASSERT_GT(driver, 0);
    float masses[2] = {};
    for (bool withDriver : {false, true}) {
        SCOPED_TRACE(withDriver ? "driver1 installed" : "no driver");
        LicenseReplay replay = StraightReplay(carId);
        GetDefaultParts(carId, replay.users.front().parts);
        replay.users.front().parts[kPartDriver] = withDriver ? driver : 0;
        ghost.Destroy();
        ASSERT_TRUE(CreateGhostCar(ghost, world.GetEnv(), replay, 0, false)) << log.All();
        masses[withDriver ? 1 : 0] = ghost.GetCar()->GetParams()->GetMass();
    }
    EXPECT_NEAR(masses[1] - masses[0], 75.0f, 1e-3f);
}

TEST(LicenseGhostVisibilityTest, TheCheckBoxesChooseTheGhostAndTheOptionKeepsTheChoice)
{
    struct Case {
        bool playerTicked;
        bool demoTicked;
        bool demonstrationMode;
        bool player;
        bool demo;
        int ghostCarType;
    };
    const Case cases[] = {
        {false, false, false, false, false, kGhostCarNone},
        {true, false, false, true, false, kGhostCarPlayer},
        {false, true, false, false, true, kGhostCarDemo},
        // Both ticked (never by the scene's boxes, which exclude each other): the player's first.
        {true, true, false, true, true, kGhostCarPlayer},
        // The demonstration mode shows none, and the option keeps what the player chose.
        {true, false, true, false, false, kGhostCarPlayer},
        {false, true, true, false, false, kGhostCarDemo},
        {false, false, true, false, false, kGhostCarNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.playerTicked << c.demoTicked << c.demonstrationMode);
        const GhostVisibility shown = ResolveGhostVisibility(c.playerTicked, c.demoTicked, c.demonstrationMode);
        EXPECT_EQ(shown.player, c.player);
        EXPECT_EQ(shown.demo, c.demo);
        EXPECT_EQ(shown.ghostCarType, c.ghostCarType);
    }
}

}  // namespace
