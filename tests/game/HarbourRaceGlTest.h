#pragma once
// The fixture of the GL tests that race sample cars on "harbourLoop" as the build makes it: the
// course, a scene environment under the scenes' light, and a race of the first cars started
// on it by StartRace (slots 0, 1, ... on the grid, the first one viewed).

#include "game/RaceSim.h"

#include "course/Course.h"
#include "render/AnimationManager.h"
#include "render/Light.h"
#include "tests/support/GameDataGlTest.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <memory>

class HarbourRaceGlTest : public GameDataGlTest {
protected:
    static constexpr int kSampleCar = 101;

    void SetUp() override
    {
        GameDataGlTest::SetUp();
        course.reset(CreateCourse("course.harbourLoop"));
        ASSERT_NE(course, nullptr);
        env = SceneEnv::Create(0.0f);
        ASSERT_NE(env, nullptr);
        // The scenes' light, falling from (+1, +1, +1).
        LightDesc desc;
        desc.direction = -Vector3(0.5f, 0.5f, 0.5f).Normalized();
        auto* light = new Light;
        light->SetDesc(desc);
        env->SetLight(light);
        light->Release();
    }
    void TearDown() override
    {
        race.reset();
        course.reset();
        SceneEnv::Destroy(env);
        GameDataGlTest::TearDown();
    }

    // A race of cars sample cars in slots 0 .. cars - 1, slot 0 viewed; false when it will not start.
    bool StartRace(int cars)
    {
        RaceSimSetup setup;
        setup.courseId = 1;
        setup.course = course.get();
        setup.env = env;
        setup.animations = &animations;
        setup.localSlot = -1;
        setup.viewSlot = 0;
        for (int slot = 0; slot < cars; ++slot) {
            RaceSimRacer racer;
            racer.slot = slot;
            racer.carId = kSampleCar;
            setup.racers.push_back(racer);
        }
        race = RaceSim::Create();
        return race->Start(setup);
    }

    AnimationManager animations;
    std::unique_ptr<Course> course;
    std::unique_ptr<RaceSim> race;
    SceneEnv* env = nullptr;
};
