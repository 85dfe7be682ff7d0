// The booster's burn blurs the race's view by the factors the race scene gives it: the player's
// sample rocket (first thrust 0.5 x 400, second 1) on "harbourLoop" through RaceSim, on a world of
// the test's own whose normal blur is 0.1. Each burn shows min(thrust2 x rocket factor + thrust x
// torque factor + the blur the last burn showed, the maximum); between burns the normal blur is
// back.

#include "game/RaceSim.h"

#include "game/RaceBooster.h"
#include "core/IdCatalog.h"
#include "course/Course.h"
#include "render/AnimationManager.h"
#include "tests/support/GameDataGlTest.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class BoosterBlurRaceTest : public GameDataGlTest {
protected:
    void SetUp() override
    {
        GameDataGlTest::SetUp();
        course.reset(CreateCourse("course.harbourLoop"));
        ASSERT_NE(course, nullptr);
    }
    void TearDown() override
    {
        course.reset();
        GameDataGlTest::TearDown();
    }

    AnimationManager animations;
    std::unique_ptr<Course> course;
};

TEST_F(BoosterBlurRaceTest, EachBurnBlursByTheFactorsOnTopOfTheLastBurnUpToTheMaximum)
{
    const int rocketId = IdCatalog::IdOf("rocket", "sampleRocket");
    ASSERT_GT(rocketId, 0);
    SceneEnv* env = SceneEnv::Create(0.0f);
    ASSERT_NE(env, nullptr);
    env->SetMotionBlurStrength(0.1f);
    {
        RaceSimSetup setup;
        setup.courseId = 1;
        setup.course = course.get();
        setup.env = env;
        setup.animations = &animations;
        setup.localSlot = 0;
        setup.viewSlot = 0;
        setup.localAutopilot = true;
        setup.pictures = false;
        RaceSimRacer racer;
        racer.slot = 0;
        racer.carId = 101;
        racer.local = true;
        racer.parts[kPartRocket] = rocketId;
        setup.racers.push_back(racer);
        std::unique_ptr<RaceSim> race = RaceSim::Create();
        ASSERT_TRUE(race->Start(setup));
        ASSERT_TRUE(race->HasBooster());
        // The factors of "gfx.motionBlur.intensity.booster" as the race scene passes them.
        race->SetBoosterBlur(0.05f, 0.0005f, 0.42f);
        race->SetRaceStart(100);
        for (int t = 0; t < 1000; t += 20)
            race->Simulate(20);
        EXPECT_FLOAT_EQ(env->GetMotionBlurStrength(), 0.1f) << "no burn yet";
        // 1 x 0.05 + 200 x 0.0005 = 0.15 over each burn's start, up to 0.42.
        for (const float burning : {0.15f, 0.30f, 0.42f}) {
            race->SetTurbo(true);
            race->Simulate(20);
            EXPECT_NEAR(env->GetMotionBlurStrength(), burning, 1e-5f) << "while burning";
            race->SetTurbo(false);
            race->Simulate(20);
            EXPECT_FLOAT_EQ(env->GetMotionBlurStrength(), 0.1f) << "after the burn of " << burning;
            // Ready again 2 s after the burn.
            for (int t = 0; t < 2100; t += 20)
                race->Simulate(20);
        }
    }
    SceneEnv::Destroy(env);
}

}  // namespace
