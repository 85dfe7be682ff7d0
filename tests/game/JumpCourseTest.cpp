// The jump course, "jumpField", as the build makes it, raced as a jump contest through RaceSim
// without the cars' pictures: its jump block and gates, every car waiting on the start gate, the
// computer's jump measured past the jump gate's plane, the recorded states of a finished jump
// marked, the turn passing to the next racer, a jump that never leaves the start expiring with
// -1, and results for seats without a racer ignored.

#include "game/RaceSim.h"

#include "car/CarStateRecord.h"
#include "car/Replay.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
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
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr int kSampleCar = 101;

class JumpCourseTest : public GameDataGlTest {
protected:
    void SetUp() override
    {
        GameDataGlTest::SetUp();
        course.reset(CreateCourse("course.jumpField"));
        ASSERT_NE(course, nullptr);
    }
    void TearDown() override
    {
        course.reset();
        GameDataGlTest::TearDown();
    }

    // Racers in slots 0, 3 and 7, the first the local one; autopilot: the computer drives it.
    RaceSimSetup Setup(bool autopilot, const std::string& replay = std::string())
    {
        RaceSimSetup setup;
        setup.courseId = IdCatalog::IdOf("course", "course.jumpField");
        setup.course = course.get();
        setup.animations = &animations;
        setup.lapCount = 1;
        setup.localSlot = 0;
        setup.viewSlot = 0;
        setup.localAutopilot = autopilot;
        setup.pictures = false;
        setup.raceMode = false;
        setup.jumpMode = course->IsJumpMode();
        setup.jumpStartGate = course->GetJumpStart();
        setup.jumpGate = course->GetJump();
        setup.jumpExpireMs = course->GetJumpExpire();
        setup.replayPath = replay;
        for (int slot : {0, 3, 7}) {
            RaceSimRacer racer;
            racer.slot = slot;
            racer.carId = kSampleCar;
            racer.local = slot == 0;
            setup.racers.push_back(racer);
        }
        return setup;
    }

    // Runs 20 ms frames until the local jump is measured or maxMs passed.
    static bool RunUntilJump(RaceSim& race, JumpOutcome& out, int maxMs)
    {
        for (int t = 0; t < maxMs; t += 20) {
            race.Simulate(20);
            if (race.TakeLocalJump(out))
                return true;
        }
        return false;
    }

    AnimationManager animations;
    std::unique_ptr<Course> course;
};

TEST_F(JumpCourseTest, TheCourseCarriesItsJumpBlockAndTheJumpGateAtTheRampsLip)
{
    ASSERT_TRUE(course->IsJumpMode());
    EXPECT_EQ(course->GetJumpStart(), 0);
    EXPECT_EQ(course->GetJump(), 3);
    EXPECT_EQ(course->GetJumpExpire(), 8000);
    std::unique_ptr<RaceSim> race = RaceSim::Create();
    ASSERT_TRUE(race->Start(Setup(false)));
    const TrackpointSet& gates = race->GetTrack()->GetTrackpoints(false);
    ASSERT_EQ(gates.GetCount(), 6);
    const Trackpoint* lip = gates.GetGate(3);
    EXPECT_NEAR(lip->position.y, 70.0f, 0.01f);
    EXPECT_GT(lip->position.z, 2.5f) << "the jump gate stands on the ramp's lip";
    // Every car waits on the start gate; the first in racer order jumps first.
    for (int slot : {0, 3, 7}) {
        Vector3 position, forward, velocity;
        ASSERT_TRUE(race->GetCarPose(slot, position, forward, velocity));
        EXPECT_NEAR(position.y, gates.GetGate(0)->position.y, 1.0f) << slot;
    }
    EXPECT_EQ(race->Jumps().CurrentSlot(), 0);
}

TEST_F(JumpCourseTest, TheComputersJumpIsMeasuredPastTheJumpGateAndTheTurnPasses)
{
    const std::string path = "jump_course.qvr";
    std::unique_ptr<RaceSim> race = RaceSim::Create();
    ASSERT_TRUE(race->Start(Setup(true, path)));
    race->SetRaceStart(3000);
    JumpOutcome jump;
    ASSERT_TRUE(RunUntilJump(*race, jump, 3000 + 8000 + 200));
    EXPECT_EQ(jump.slot, 0);
    Vector3 position, forward, velocity;
    race->GetCarPose(0, position, forward, velocity);
    ASSERT_FALSE(jump.expired) << "the computer reaches the field in time; y=" << position.y
                               << " speed=" << velocity.Length();
    EXPECT_GT(jump.distance, 0.0f);
    EXPECT_LT(jump.distance, 170.0f) << "within the landing field";
    // The server's answer: ranked first, then the turn passes two seconds later.
    ASSERT_TRUE(race->ApplyJumpResult(jump));
    EXPECT_EQ(race->Jumps().Find(0)->rank, 0);
    EXPECT_EQ(race->Progress().Find(0)->rank, 0) << "the standings show the jump ranking";
    for (int t = 0; t < 300; t += 20)
        race->Simulate(20);   // recorded states after the result
    EXPECT_EQ(race->NextJumper(1999), JumpTurn::Stay);
    EXPECT_EQ(race->NextJumper(1), JumpTurn::Next);
    EXPECT_EQ(race->Jumps().CurrentSlot(), 3);
    ASSERT_TRUE(race->StopRecording());
    // A contest's replay: one car a frame, the jumper; its states after the result carry the jump
    // flag, no lap and the result.
    ReplayData replay;
    LogCapture log;
    ASSERT_TRUE(ReadReplay(replay, path.c_str())) << log.All();
    EXPECT_TRUE(replay.info.singleCar);
    ASSERT_EQ(replay.users.size(), 3u);
    int marked = 0;
    for (const CarStateRecord& state : replay.states) {
        if (state.flags & kRecordFinish) {
            ++marked;
            EXPECT_EQ(state.eventCode, 0);
            EXPECT_FLOAT_EQ(state.finishTime, jump.distance);
        }
    }
    EXPECT_GT(marked, 0);
}

TEST_F(JumpCourseTest, AJumpThatNeverGetsGoingExpiresWithMinusOne)
{
    std::unique_ptr<RaceSim> race = RaceSim::Create();
    ASSERT_TRUE(race->Start(Setup(false)));   // the player touches nothing
    race->SetRaceStart(1000);
    JumpOutcome jump;
    ASSERT_TRUE(RunUntilJump(*race, jump, 1000 + 8000 + 100));
    EXPECT_EQ(jump.slot, 0);
    EXPECT_TRUE(jump.expired);
    EXPECT_FALSE(jump.collision);
    EXPECT_FLOAT_EQ(jump.distance, -1.0f);
    EXPECT_EQ(race->GetJumpTimeLeft(), 0);
    EXPECT_FALSE(race->TakeLocalJump(jump)) << "once";
}

TEST_F(JumpCourseTest, AResultForASeatWithoutARacerIsIgnored)
{
    std::unique_ptr<RaceSim> race = RaceSim::Create();
    ASSERT_TRUE(race->Start(Setup(false)));
    LogCapture log;
    EXPECT_FALSE(race->ApplyJumpResult(JumpOutcome{5, false, false, 30.0f}));
    EXPECT_TRUE(log.Has("Received OnJumpResult for bad slotNum=5")) << log.All();
    EXPECT_FALSE(race->Jumps().IsResultReceived());
    // Another seat's result is applied (it is not reported again from here).
    EXPECT_TRUE(race->ApplyJumpResult(JumpOutcome{3, false, false, 12.5f}));
    JumpOutcome jump;
    EXPECT_FALSE(race->TakeLocalJump(jump));
    EXPECT_EQ(race->Jumps().Find(3)->rank, 0);
}

}  // namespace
