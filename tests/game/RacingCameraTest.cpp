// The racing camera: the mode each camera key selects, the helicopter view, the shake at speed,
// the head tilt, the modes that need a track, and, on "harbourLoop" as the build makes it, the
// trackside camera chosen at most every 500 ms and the OpenAL listener that follows the camera.

#include "game/RacingCamera.h"

#include "car/Car.h"
#include "car/CarPhysicsParams.h"
#include "car/CarVisualState.h"
#include "core/Matrix.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/OptionCatalogue.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "core/Units.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "device/Audio.h"
#include "device/Sound.h"
#include "game/RaceSim.h"
#include "platform/AudioDevice.h"
#include "render/AnimationManager.h"
#include "render/AnimationRegistry.h"
#include "render/Camera.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "world/Entity.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/GameDataGlTest.h"
#include "tests/support/LogCapture.h"
#include "world/ScenePhysics.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

RefPtr<Camera> NewCamera()
{
    return RefPtr<Camera>::Adopt(new Camera(Vector3(), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f),
                                            Matrix4::Perspective(0.785f, 4.0f / 3.0f, 0.1f, 1000.0f)));
}

// --- The camera keys ---------------------------------------------------------------------------

struct CodeCase {
    int code;
    int current;
    bool stationary;
    bool track;
    int expected;
};

TEST(RacingCameraModes, EachCameraCodeSelectsItsMode)
{
    const int ctrl = kCameraCodeCtrl;
    const int shift = kCameraCodeShift;
    const CodeCase cases[] = {
        {18, 2, false, true, 0},           {19, 2, false, true, 1},  {20, 0, false, true, 2},
        {21, 0, false, true, 3},           {22, 0, false, true, 4},
        {23, 2, false, true, -1},          {23, 2, true, true, 5},   // stationary only when allowed
        {25, 4, false, true, 0},           {25, 4, true, true, 0},   // next: the five driving views,
        {26, 0, false, true, 4},           {26, 0, true, true, 4},   // trackside cameras or not
        {25, 6, false, true, 2},           {25, 7, false, true, 3},  // from free or orbit: (m + 1) mod 5
        {26, 7, true, true, 1},            {25, 5, true, true, 1},
        {24, 2, false, true, -1},          {24 + ctrl, 2, false, true, 7},   // plain "orbit" nothing
        {23 + ctrl, 2, false, true, 5},    {23 + ctrl, 2, false, false, 7},  // Ctrl+stationary
        {18 + ctrl, 2, false, true, -1},   {18 + shift, 2, false, true, -1}, // modifiers make new codes
        {24 + ctrl + shift, 2, false, true, -1},
        {17, 2, false, true, -1},          {27, 2, false, true, -1},
    };
    for (const CodeCase& c : cases)
        EXPECT_EQ(CameraModeForCode(c.code, c.current, c.stationary, c.track), c.expected)
            << "code " << c.code << " from " << c.current << " stationary " << c.stationary;
}

TEST(RacingCameraViews, HelicopterAtRestHangsTenMetresBehindAndThirtyUpLookingTenAhead)
{
    const Vector3 target(5.0f, -3.0f, 1.0f);
    const Vector3 forward(0.0f, 1.0f, 0.0f);
    const CameraView view = HelicopterView(target, forward, 0.0f, false);
    EXPECT_NEAR(view.position.x, 5.0f, 1e-4f);
    EXPECT_NEAR(view.position.y, -13.0f, 1e-4f);
    EXPECT_NEAR(view.position.z, 31.0f, 1e-4f);
    // Looking at T + 10 F.
    const Vector3 lookAt(5.0f, 7.0f, 1.0f);
    const Vector3 expected = (lookAt - view.position).Normalized();
    EXPECT_NEAR(view.direction.x, expected.x, 1e-5f);
    EXPECT_NEAR(view.direction.y, expected.y, 1e-5f);
    EXPECT_NEAR(view.direction.z, expected.z, 1e-5f);
    EXPECT_FLOAT_EQ(view.up.y, 1.0f);
    // Looking back: 20 m behind, looking at T itself.
    const CameraView back = HelicopterView(target, forward, 0.0f, true);
    EXPECT_NEAR(back.position.y, -23.0f, 1e-4f);
    const Vector3 d = (target - back.position).Normalized();
    EXPECT_NEAR(back.direction.y, d.y, 1e-5f);
    // Faster: higher and further (q at 30 m/s is 15).
    const CameraView fast = HelicopterView(target, forward, 30.0f, false);
    EXPECT_NEAR(fast.position.z, 1.0f + 35.0f, 1e-3f);
    EXPECT_NEAR(fast.position.y, -3.0f - 13.0f, 1e-3f);
}

TEST(RacingCameraViews, HeadTiltFollowsThePullWithItsSign)
{
    EXPECT_FLOAT_EQ(HeadTiltAngle(0.0f, 0.2f), 0.0f);
    EXPECT_NEAR(HeadTiltAngle(1.0f, 0.2f), 0.2f * 1.0f / 1.4f, 1e-6f);
    EXPECT_NEAR(HeadTiltAngle(-1.0f, 0.2f), -0.2f / 1.4f, 1e-6f);
    EXPECT_NEAR(HeadTiltAngle(100.0f, 1.0f), 1.0f, 1e-4f);   // saturates at the factor
}

// --- Shake ---------------------------------------------------------------------------------------

CameraShakeSettings ShakeSettings()
{
    CameraShakeSettings s;
    s.strength[0] = 1.0f;
    s.strength[1] = 0.8f;
    s.strength[2] = 0.0f;   // the follow view keeps still
    s.strength[3] = 0.25f;
    s.distance = 2.0f;
    s.angle = 1.5f;
    const float curve[] = {0.0f, 0.5f, 100.0f, 1.0f};   // shakes even at the lowest speeds
    s.curveCount = 2;
    std::copy(std::begin(curve), std::end(curve), s.curve);
    return s;
}

TEST(RacingCameraShake, AlmostStillCarNeverShakes)
{
    const CameraShakeSettings settings = ShakeSettings();
    MersenneTwister random;
    random.Seed(4711);
    for (int frame = 0; frame < 10000; ++frame)
        ASSERT_FALSE(ComputeCameraShake(settings, 0, 0.05f, 16, 1.0f, random).shaking) << "frame " << frame;
}

TEST(RacingCameraShake, FastCarShakesWithinTheModesAmplitudeAndStrengthZeroKeepsStill)
{
    const CameraShakeSettings settings = ShakeSettings();
    MersenneTwister random;
    random.Seed(99);
    int shaking = 0;
    const float m = settings.distance * settings.strength[0] * 0.01f;
    for (int frame = 0; frame < 2000; ++frame) {
        const CameraShake shake = ComputeCameraShake(settings, 0, 250.0f, 16, 1.0f, random);
        if (!shake.shaking)
            continue;
        ++shaking;
        EXPECT_LE(std::fabs(shake.offset.x), m + 1e-6f);
        EXPECT_LE(std::fabs(shake.offset.y), m + 1e-6f);
        EXPECT_LE(std::fabs(shake.offset.z), m + 1e-6f);
    }
    // k = 0.64 and rate 1: about two frames in three shake.
    EXPECT_GT(shaking, 1100);
    EXPECT_LT(shaking, 1500);

    // Strength 0 (the follow view, and every mode past 3 or past 7): shaking frames move nothing.
    for (int mode : {2, 4, 7, 8, 42}) {
        int shook = 0;
        for (int frame = 0; frame < 500; ++frame) {
            const CameraShake shake = ComputeCameraShake(settings, mode, 250.0f, 16, 1.0f, random);
            if (!shake.shaking)
                continue;
            ++shook;
            EXPECT_EQ(shake.offset.LengthSquared(), 0.0f) << "mode " << mode;
            EXPECT_FLOAT_EQ(shake.turn.w, 1.0f) << "mode " << mode;
        }
        EXPECT_GT(shook, 0) << "mode " << mode;
    }
    // Scale 0 never shakes.
    for (int frame = 0; frame < 500; ++frame)
        EXPECT_FALSE(ComputeCameraShake(settings, 0, 250.0f, 16, 0.0f, random).shaking);
}

TEST(RacingCameraShake, SettingsComeFromTheDataSortedAndBounded)
{
    const CameraShakeSettings before = GetCameraShakeSettings();
    DataNode root;
    ASSERT_TRUE(root.ParseText("camera\n"
                           "    shake\n"
                           "        strength\n"
                           "            bumper 1\n"
                           "            longFollow 0.5\n"
                           "        distance 3\n"
                           "        angle 2\n"
                           "        velCurve\n"
                           "            p ( velocity 200, rate 0.5 )\n"
                           "            p ( velocity 0, rate 0 )\n"
                           "            p ( velocity 100, rate 0.2 )\n"));
    LogCapture log;
    LoadCameraShakeSettings(&root);
    const CameraShakeSettings& s = GetCameraShakeSettings();
    EXPECT_FLOAT_EQ(s.strength[0], 1.0f);
    EXPECT_FLOAT_EQ(s.strength[1], 0.0f);
    EXPECT_FLOAT_EQ(s.strength[3], 0.5f);
    EXPECT_FLOAT_EQ(s.distance, 3.0f);
    ASSERT_EQ(s.curveCount, 3);
    EXPECT_FLOAT_EQ(s.curve[0], 0.0f);
    EXPECT_FLOAT_EQ(s.curve[2], 100.0f);
    EXPECT_FLOAT_EQ(s.curve[5], 0.5f);
    EXPECT_TRUE(log.Contains("velCurve points out of order"));
    // Without "camera.shake" the settings stay.
    DataNode empty;
    LoadCameraShakeSettings(&empty);
    EXPECT_EQ(GetCameraShakeSettings().curveCount, 3);
    SetCameraShakeSettings(before);
}

// --- The widget ------------------------------------------------------------------------------------

TEST(RacingCameraWidget, ModesThatNeedATrackFallBackToTheOrbitAndTheModeIsSaved)
{
    RefPtr<Camera> camera = NewCamera();
    RacingCamera view;
    view.SetCamera(camera.Get());
    const int saved = GetOption(kOptionCameraMode);
    view.SetMode(kCameraStationary);
    EXPECT_EQ(view.GetMode(), kCameraOrbit);
    EXPECT_EQ(GetOption(kOptionCameraMode), kCameraOrbit);
    view.SetMode(kCameraHelicopter);
    EXPECT_EQ(GetOption(kOptionCameraMode), kCameraHelicopter);
    // Without a car the helicopter hangs over the fixed position (0, 0, 2).
    view.Update(16);
    EXPECT_NEAR(camera->GetPosition().z, 2.0f + 30.0f, 1e-3f);
    EXPECT_NEAR(camera->GetPosition().y, -10.0f, 1e-3f);
    view.SetSaveMode(false);
    view.SetMode(kCameraFollow);
    EXPECT_EQ(GetOption(kOptionCameraMode), kCameraHelicopter);
    // Mode 8 (none) places nothing.
    view.SetMode(kCameraNone);
    camera->SetPosition(Vector3(1.0f, 2.0f, 3.0f));
    view.Update(16);
    EXPECT_FLOAT_EQ(camera->GetPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(camera->GetPosition().z, 3.0f);
    SetOption(kOptionCameraMode, saved);
}

TEST(RacingCameraWidget, InsideAndCloseViewsByMode)
{
    RacingCamera view;
    view.SetSaveMode(false);
    view.SetMode(kCameraInCar);
    EXPECT_TRUE(view.IsInsideView());
    view.SetMode(kCameraBonnet);
    EXPECT_FALSE(view.IsInsideView());
    view.SetLook(kLookBack);
    EXPECT_TRUE(view.IsInsideView());
    for (int mode : {0, 1, 2, 3, 7}) {
        view.SetMode(mode);
        EXPECT_TRUE(view.IsCloseView()) << mode;
    }
    for (int mode : {4, 6}) {
        view.SetMode(mode);
        EXPECT_FALSE(view.IsCloseView()) << mode;
    }
}

// --- On the course ---------------------------------------------------------------------------------

constexpr int kSampleCar = 101;

class RacingCameraTrackTest : public GameDataGlTest {
protected:
    void SetUp() override
    {
        GameDataGlTest::SetUp();
        course.reset(CreateCourse("course.harbourLoop"));
        ASSERT_NE(course, nullptr);
        StartRace();
        camera = NewCamera();
        view = std::make_unique<RacingCamera>();
        view->SetCamera(camera.Get());
        view->SetTrack(race->GetTrack());
        view->SetSaveMode(false);
        view->SetStationaryAvailable(true);
    }
    // The cars' sounds are made when they load with their pictures: a test that listens starts
    // the audio and then such a race afresh.
    void StartRace(bool pictures = false)
    {
        RaceSimSetup setup;
        setup.courseId = 1;
        setup.course = course.get();
        setup.animations = &animations;
        setup.localAutopilot = true;
        setup.pictures = pictures;
        RaceSimRacer racer;
        racer.slot = 0;
        racer.carId = kSampleCar;
        racer.local = true;
        setup.racers.push_back(racer);
        race.reset();
        race = RaceSim::Create();
        ASSERT_TRUE(race->Start(setup));
        ASSERT_NE(race->GetTrack(), nullptr);
    }
    void TearDown() override
    {
        view.reset();
        race.reset();
        course.reset();
        GameDataGlTest::TearDown();
    }

    AnimationManager animations;
    std::unique_ptr<Course> course;
    std::unique_ptr<RaceSim> race;
    RefPtr<Camera> camera;
    std::unique_ptr<RacingCamera> view;
};

TEST_F(RacingCameraTrackTest, TheTracksideCameraIsChosenAtMostEveryHalfSecond)
{
    const auto& cameras = race->GetTrack()->GetCameras();
    ASSERT_GE(cameras.size(), 2u);
    // The target jumps between two trackside cameras every frame.
    const Vector3 a = cameras[0].position + Vector3(0.0f, 0.0f, -1.0f);
    const Vector3 b = cameras[1].position + Vector3(0.0f, 0.0f, -1.0f);
    view->SetFixedPosition(a);
    view->SetMode(kCameraStationary);
    ASSERT_EQ(view->GetMode(), kCameraStationary);
    EXPECT_EQ(view->GetStationaryChoices(), 1);
    int lastChoiceMs = 0;
    int choices = view->GetStationaryChoices();
    for (int ms = 20; ms <= 3000; ms += 20) {
        view->SetFixedPosition((ms / 20) % 2 ? b : a);
        view->Update(20);
        if (view->GetStationaryChoices() != choices) {
            EXPECT_GE(ms - lastChoiceMs, RacingCamera::kStationarySwitchMs) << "at " << ms;
            lastChoiceMs = ms;
            choices = view->GetStationaryChoices();
        }
        // The camera stands at one of the trackside cameras and looks at the target.
        const Vector3 p = camera->GetPosition();
        EXPECT_TRUE(Vector3::Distance(p, cameras[0].position) < 1e-3f || Vector3::Distance(p, cameras[1].position) < 1e-3f);
    }
    EXPECT_GE(choices, 5);   // it does move on
}

// A saved orbit view (a mouse drag in an earlier race selects it) opens behind the car, wherever
// the car stands and whichever way it faces, never on a fixed side of it: on the grid that side
// was beside the gantry's pillar.
TEST_F(RacingCameraTrackTest, TheOrbitViewOpensBehindTheCar)
{
    Car* car = race->GetCar(0);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->GetEntity(), nullptr);
    view->SetCar(car);
    race->SetRaceStart(0);
    for (int drivenMs : {0, 24000}) {
        for (int ms = 0; ms < drivenMs; ms += 20)
            race->Simulate(20);
        race->UpdateCars(20);
        view->SetMode(kCameraFollow);
        view->SetMode(kCameraOrbit);
        ASSERT_EQ(view->GetMode(), kCameraOrbit);
        view->Update(16);
        const Entity* entity = car->GetEntity();
        Vector3 forward = entity->GetOrientation().RotateVector(Vector3(0.0f, 1.0f, 0.0f));
        forward.z = 0.0f;
        forward = forward.Normalized();
        const Vector3 toCar = entity->GetPosition() - camera->GetPosition();
        const float along = toCar.x * forward.x + toCar.y * forward.y;
        const float aside = toCar.x * forward.y - toCar.y * forward.x;
        SCOPED_TRACE("after " + std::to_string(drivenMs) + " ms");
        EXPECT_NEAR(along, 7.0f, 0.5f);
        EXPECT_NEAR(aside, 0.0f, 0.5f);
        EXPECT_NEAR(-toCar.z, 1.5f, 0.5f);
        // Looking at the car.
        const Vector3 look = camera->GetDirection();
        EXPECT_GT(look.x * forward.x + look.y * forward.y, 0.9f);
    }
}

// The views aim at the car's reference point (its centre of gravity in the body's frame), not at
// the body's origin: the helicopter at rest hangs 10 m behind it and 30 m above it.
TEST_F(RacingCameraTrackTest, TheViewsAimAtTheCarsReferencePoint)
{
    Car* car = race->GetCar(0);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->GetEntity(), nullptr);
    ASSERT_NE(car->GetParams(), nullptr);
    const Vector3 cg = car->GetParams()->cgPosition;
    ASSERT_GT(cg.Length(), 0.01f);   // the sample's weight sits ahead of the body's origin
    race->UpdateCars(20);
    view->SetCar(car);
    view->SetMode(kCameraHelicopter);
    view->Update(16);
    const Entity* entity = car->GetEntity();
    const Vector3 target = Matrix4::FromPose(entity->GetPosition(), entity->GetOrientation()).TransformPoint(cg);
    const Vector3 forward = entity->GetOrientation().RotateVector(Vector3(0.0f, 1.0f, 0.0f)).Normalized();
    const float q = 10.0f;   // at rest on the grid
    const Vector3 expected = target - forward * (0.6f * q + 4.0f) + Vector3(0.0f, 0.0f, q + 20.0f);
    EXPECT_LT(Vector3::Distance(camera->GetPosition(), expected), 0.05f)
        << camera->GetPosition().x << " " << camera->GetPosition().y << " " << camera->GetPosition().z;
}

// The in-car view nods with the car's pull: at rest it looks along the car, on a hard launch its
// drawn state carries a tilt value and the view turns up by the head-tilt angle of that value.
TEST_F(RacingCameraTrackTest, TheInCarViewTiltsWithTheDrawnStatesPull)
{
    Car* car = race->GetCar(0);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->GetEntity(), nullptr);
    view->SetCar(car);
    view->SetShakeScale(0.0f);
    view->SetMode(kCameraInCar);
    ASSERT_EQ(view->GetMode(), kCameraInCar);
    // The view's pitch in the car's own frame (its forward +y, up +z).
    const auto pitch = [&] {
        const Vector3 local = car->GetEntity()->GetOrientation().Conjugate().RotateVector(camera->GetDirection());
        return std::atan2(local.z, local.y);
    };
    race->UpdateCars(20);
    view->Update(20);
    EXPECT_NEAR(car->GetDrawnState().tilt, 0.0f, 0.01f);
    EXPECT_NEAR(pitch(), 0.0f, 0.005f);
    // The autopilot launches the car off the grid.
    race->SetRaceStart(0);
    float tilt = 0.0f;
    for (int ms = 0; ms < 1500 && tilt < 0.2f; ms += 20) {
        race->Simulate(20);
        race->UpdateCars(20);
        tilt = car->GetDrawnState().tilt;
    }
    ASSERT_GT(tilt, 0.1f) << "the launch pulls the car forward";
    const CarVisualState& state = car->GetDrawnState();
    EXPECT_NEAR(state.tilt, state.accel * 1000.0f / kStandardGravity * CarVisualState::kTiltPerG, 1e-5f);
    view->Update(20);
    EXPECT_NEAR(pitch(), HeadTiltAngle(state.tilt, GetOption(kOptionHeadTiltFactor)), 0.002f);
    EXPECT_GT(pitch(), 0.01f);
}

TEST_F(RacingCameraTrackTest, TheListenerStandsAtTheCameraAndIsStillInTheTracksideView)
{
    ASSERT_TRUE(StartAudio(AudioDevice::OpenLoopback(22050)));
    view->SetCar(race->GetCar(0));
    race->SetRaceStart(0);
    for (int i = 0; i < 150; ++i)
        race->Simulate(20);
    race->UpdateCars(20);
    for (int mode : {kCameraFollow, kCameraHelicopter, kCameraStationary}) {
        view->SetMode(mode);
        view->Update(20);
        ALfloat position[3] = {};
        ALfloat velocity[3] = {};
        alGetListenerfv(AL_POSITION, position);
        alGetListenerfv(AL_VELOCITY, velocity);
        const Vector3 p = camera->GetPosition();
        EXPECT_NEAR(position[0], p.x, 1e-3f) << "mode " << mode;
        EXPECT_NEAR(position[1], p.y, 1e-3f) << "mode " << mode;
        EXPECT_NEAR(position[2], p.z, 1e-3f) << "mode " << mode;
        const float speed = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2]);
        if (mode == kCameraStationary)
            EXPECT_EQ(speed, 0.0f);
        else
            EXPECT_GT(speed, 1.0f) << "mode " << mode;   // the car is under way
    }
    StopAudio();
}

// The wind is heard from the viewed car in the close views only; a car the view leaves falls
// silent at once.
TEST_F(RacingCameraTrackTest, TheWindIsHeardFromTheViewedCarInTheCloseViewsOnly)
{
    ASSERT_TRUE(StartAudio(AudioDevice::OpenLoopback(22050)));
    StartRace(true);
    view->SetTrack(race->GetTrack());
    Car* car = race->GetCar(0);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->GetWindSound(), nullptr);
    view->SetCar(car);
    race->SetRaceStart(0);
    for (int ms = 0; ms < 8000 && car->GetDrawnState().velocity.Length() * 3.6f < 60.0f; ms += 20) {
        race->Simulate(20);
        race->UpdateCars(20);
    }
    ASSERT_GT(car->GetDrawnState().velocity.Length() * 3.6f, 60.0f) << "the autopilot is under way";
    const struct {
        int mode;
        bool heard;
    } cases[] = {
        {kCameraInCar, true},       {kCameraBonnet, true},      {kCameraFollow, true},
        {kCameraLongFollow, true},  {kCameraHelicopter, false}, {kCameraStationary, false},
        {kCameraOrbit, true},
    };
    for (const auto& c : cases) {
        view->SetMode(c.mode);
        ASSERT_EQ(view->GetMode(), c.mode);
        view->Update(20);
        view->ApplyAmbientSounds(car);
        race->Simulate(20);
        race->UpdateCars(20);
        EXPECT_EQ(Sound::IsPlaying(car->GetWindSound()), c.heard) << "mode " << c.mode;
    }
    // The view moves on to another car: this one's wind stops, even in a close view.
    view->SetMode(kCameraFollow);
    view->Update(20);
    view->ApplyAmbientSounds(car);
    race->UpdateCars(20);
    ASSERT_TRUE(Sound::IsPlaying(car->GetWindSound()));
    view->SetCar(nullptr);
    view->ApplyAmbientSounds(car);
    EXPECT_FALSE(Sound::IsPlaying(car->GetWindSound()));
    race->UpdateCars(20);
    EXPECT_FALSE(Sound::IsPlaying(car->GetWindSound()));
    view->ApplyAmbientSounds(nullptr);   // a slot without a car is passed over
    StopAudio();
}

}  // namespace
