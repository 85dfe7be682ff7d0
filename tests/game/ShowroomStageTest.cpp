// Cars and figures put on a showroom stage on the shared GL test device (Mesa) from the run
// directory's resources: a shown car keeps its place however long the world runs, casts the
// stage's shadow only when asked, says why it is missing, and leaves no entity behind.

#include "game/ShowroomStage.h"

#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "render/Locator.h"
#include "tests/support/GameDataGlTest.h"
#include "tests/support/LogCapture.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kSampleCar = 101;

class ShowroomStageTest : public GameDataGlTest {
protected:
    void SetUp() override
    {
        GameDataGlTest::SetUp();
        env = SceneEnv::Create(0.0f);
        ASSERT_NE(env, nullptr);
    }
    void TearDown() override
    {
        SceneEnv::Destroy(env);
        GameDataGlTest::TearDown();
    }

    SceneEnv* env = nullptr;
    LogCapture log;
};

TEST_F(ShowroomStageTest, AShownCarStaysWhereItIsPutAndLeavesNoEntityBehind)
{
    CarPhysicsData data;
    data.LoadDefault(kSampleCar);
    const ShowroomStage stage(env);
    const std::size_t before = env->GetEntities().size();
    struct Case {
        bool shadow;
        std::uint32_t shadowMode;
    } cases[] = {{false, 0}, {true, 1}};
    for (const Case& c : cases) {
        ShowroomLook look;
        look.shadow = c.shadow;
        look.hideDriver = true;
        look.silent = true;
        ShowroomStage::Failure why = ShowroomStage::kNotLoaded;
        Car* car = stage.PutCarAtOrigin(data.installed, look, &why);
        ASSERT_NE(car, nullptr) << log.All();
        EXPECT_EQ(why, ShowroomStage::kNone);
        ASSERT_NE(car->GetEntity(), nullptr);
        EXPECT_EQ(car->GetEntity()->GetShadowMode(), c.shadowMode);
        EXPECT_EQ(env->GetEntities().size(), before + 1);
        // A second of the world's steps: nothing pulls the car off its place.
        const Vector3 at = car->GetEntity()->GetPosition();
        for (int step = 0; step < 200; ++step)
            env->StepPhysics();
        EXPECT_NEAR(car->GetEntity()->GetPosition().z, at.z, 1e-4);
        stage.TakeCarOff(car);
        EXPECT_EQ(car, nullptr);
        EXPECT_EQ(env->GetEntities().size(), before);
    }
    Car* none = nullptr;
    stage.TakeCarOff(none);   // nothing on the stage: nothing happens
}

TEST_F(ShowroomStageTest, ACarThatCannotBeBuiltIsToldApartFromAStageWithoutAWorld)
{
    CarPhysicsData data;
    data.LoadDefault(kSampleCar);
    data.installed.tireFront.valid = 0;   // a car without tyres is not built
    ShowroomStage::Failure why = ShowroomStage::kNone;
    EXPECT_EQ(ShowroomStage(env).PutCar(data.installed, ShowroomLook(), &why), nullptr);
    EXPECT_EQ(why, ShowroomStage::kNotLoaded);
    CarPhysicsData good;
    good.LoadDefault(kSampleCar);
    EXPECT_EQ(ShowroomStage(nullptr).PutCar(good.installed, ShowroomLook(), &why), nullptr);
    EXPECT_EQ(why, ShowroomStage::kNoEntity);
}

TEST_F(ShowroomStageTest, AFigureWithoutItsRootLocatorIsRefused)
{
    Locator place;
    place.transform = Matrix4::Identity();
    // A type and id the data does not know: nothing stands on the stage.
    EXPECT_EQ(ShowroomStage(env).PutFigure(nullptr, "driver", 999999, "garage", place), nullptr);
    EXPECT_TRUE(env->GetEntities().empty());
}

}  // namespace
