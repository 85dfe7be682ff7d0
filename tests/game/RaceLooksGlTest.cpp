// The race's car looks on "harbourLoop" as the build makes it: the sample car with its picture
// slides sideways across the start straight; its wheels leave skid marks under the course node
// and throw up particles, and its shadow lies on the road. The frame is written to
// "race_slide.png" in the work directory for a look.

#include "game/RaceCarViews.h"
#include "game/RaceSim.h"

#include "car/Car.h"
#include "car/looks/CarParticles.h"
#include "car/looks/SkidMarks.h"
#include "car/looks/UnderShadow.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "device/Screenshot.h"
#include "platform/Gl.h"
#include "render/AnimationManager.h"
#include "render/AnimationRegistry.h"
#include "render/Camera.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "tests/game/HarbourRaceGlTest.h"
#include "tests/render/RenderTestSupport.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class RaceLooksGlTest : public HarbourRaceGlTest {
protected:
    static void SetUpTestSuite()
    {
        HarbourRaceGlTest::SetUpTestSuite();
        LoadParticleSettings();
    }
};

TEST_F(RaceLooksGlTest, ASlidingCarLeavesSkidMarksThrowsUpParticlesAndCastsItsShadow)
{
    RaceSimSetup setup;
    setup.courseId = 1;
    setup.course = course.get();
    setup.env = env;
    setup.animations = &animations;
    setup.localAutopilot = true;
    RaceSimRacer racer;
    racer.slot = 0;
    racer.carId = kSampleCar;
    racer.local = true;
    setup.racers.push_back(racer);
    race = RaceSim::Create();
    ASSERT_TRUE(race->Start(setup));
    Car* car = race->GetCar(0);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->GetRootNode(), nullptr);
    Entity* courseEntity = race->GetTrack()->GetCourseEntity();
    ASSERT_NE(courseEntity, nullptr);
    SetupRaceCarLooks(*race, 0, 1, courseEntity->GetSceneNode());
    ASSERT_NE(car->GetUnderShadow(), nullptr);
    race->SetRaceStart(0);
    for (int frame = 0; frame < 100; ++frame) {   // 2 s away from the grid
        race->Simulate(20);
        race->UpdateCars(20);
    }
    // Thrown sideways at 15 m/s, turning: the tyres slide.
    Vector3 position, velocity;
    Quaternion orientation;
    ASSERT_TRUE(GetCarFrame(car, position, orientation, velocity));
    car->PlaceAt(env, kPlaceExact, position, orientation, velocity + orientation.RotateVector(Vector3(15.0f, 0.0f, 0.0f)),
                 Vector3(0.0f, 0.0f, 1.5f));
    int particlesSeen = 0;
    for (int frame = 0; frame < 40; ++frame) {
        race->Simulate(20);
        race->UpdateCars(20);
        particlesSeen = std::max(particlesSeen, car->GetParticles() ? car->GetParticles()->GetTotalCount() : 0);
    }
    int marked = 0;
    for (int i = 0; i < 4; ++i)
        if (car->GetSkidMarks(i) && !car->GetSkidMarks(i)->IsEmpty())
            ++marked;
    EXPECT_GE(marked, 2);
    EXPECT_GT(particlesSeen, 0);
    EXPECT_TRUE(car->GetUnderShadow()->IsValid());

    // The picture: from behind and above the slide.
    ASSERT_TRUE(GetCarFrame(car, position, orientation, velocity));
    const std::int32_t* viewport = device->GetViewport();
    const int width = viewport[2] - viewport[0];
    const int height = viewport[1] - viewport[3];
    const Vector3 eye = position + Vector3(-5.0f, -12.0f, 13.0f);
    RefPtr<Camera> camera = RefPtr<Camera>::Adopt(
        new Camera(eye, (position - eye).Normalized(), Vector3(0.0f, 0.0f, 1.0f),
                   Matrix4::Perspective(0.785f, float(width) / float(height), 0.1f, 1000.0f)));
    gl.Viewport(0, 0, width, height);
    gl.ClearColor(0.3f, 0.4f, 0.6f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    env->InterpolateEntities();
    env->Submit(*camera);
    env->Draw(*camera, viewport);
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(ReadFramebufferRgba(0, 0, width, height, rgba));
    EXPECT_TRUE(WriteRgbaPngFile("race_slide.png", width, height, rgba.data()));
}

}  // namespace
