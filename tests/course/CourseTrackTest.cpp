// The course objects of a track built on the fixture courses (tests/course/CourseTestSupport.h)
// in a real physics world, with audio on the loopback device: start lights, gates and cameras,
// sounds and trigger lines, light and sun, movable and animated objects, the sky, the pits and
// the pit stop, fog modes. The meshes live on the test program's GL device (Mesa); nothing is
// drawn, so no shader programs are loaded.

#include "CourseTestSupport.h"
#include "tests/support/TestPaths.h"

#include "course/Course.h"
#include "course/CourseTrack.h"

#include "core/ConfigValue.h"
#include "core/DataRoot.h"
#include "device/Audio.h"
#include "render/RenderDevice.h"
#include "device/Sound.h"
#include "platform/AudioDevice.h"
#include "platform/Physics.h"
#include "render/AnimationManager.h"
#include "render/AnimationRegistry.h"
#include "render/MaterialCache.h"
#include "render/Light.h"
#include "render/MeshDrawable.h"
#include "render/Node.h"
#include "render/SkyElem.h"
#include "render/TransAnim.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using render_test::GlTest;

using namespace course_test;

// Builds a fixture course and its track in a fresh physics world for each test, then checks
// through the track's getters what loading made of the data. SetUp raises the global services in
// order of dependence and TearDown takes them down again. A test calls Build, which makes the
// Course and has it create a CourseTrack in the shared env and animation manager. From there the
// test drives the track directly with signals, listener positions, resets and animation times, or
// lets Run step the physics. Messages logged on the way are checked through the shared log, which
// keeps what several Builds in one test wrote.
class CourseTrackTest : public GlTest {
protected:
    // The base class goes first because the device is used on the next lines. Its night flag is
    // cleared on the way in and out, as a flag left on by one test would change the lightmaps of
    // the next. The physics SDK must exist before the SceneEnv is created. If an assertion fails
    // here, the test body is skipped but TearDown still runs.
    void SetUp() override
    {
        GlTest::SetUp();
        RegisterStandardMaterialClass();
        device->SetNight(false);
        CreateDataRoot(TestSourcePath("/data/Data"));
        CreateResourceManager(kFixtureRoot);
        BuildFixtureCourses();
        CreateAnimationRegistry();
        ASSERT_TRUE(StartAudio(AudioDevice::OpenLoopback(22050)));
        ASSERT_TRUE(CreatePhysicsSdk());
        env = SceneEnv::Create(0.0f);
        ASSERT_NE(env, nullptr);
    }
    // The track goes before the course that made it, and both go while the world, audio and
    // animation services they use are still up. Leaving them to the member destructors would be
    // too late: those run after this method, when env is already destroyed.
    void TearDown() override
    {
        track.reset();
        course.reset();
        SceneEnv::Destroy(env);
        ReleasePhysicsSdk();
        StopAudio();
        DestroyAnimationRegistry();
        device->ClearCaches();
        device->SetNight(false);
        ClearMaterialClasses();
        DestroyResourceManager();
        DestroyDataRoot();
        ClearConfigValues();
        GlTest::TearDown();
    }

    // The night flag goes to the course and the fog flag to the track. Night here is separate from
    // the device's own night flag, which a test sets by itself. Building again within a test
    // replaces both objects but keeps env, animations and log.
    void Build(const char* path, bool fog = true, bool night = false)
    {
        course.reset(CreateCourse(path, night));
        ASSERT_NE(course, nullptr);
        track.reset(course->CreateTrack(env, false, fog, &animations));
    }

    // Frames of the given length, as a scene runs them.
    void Run(int frames, int ms = 20)
    {
        for (int i = 0; i < frames; ++i) {
            env->AdvanceTime(ms);
            // Time is added once a frame, but the world decides how many steps that makes, so a
            // frame may run none or several. Interpolation comes after the last step so that
            // entities take their places from finished physics states.
            while (env->NeedsStep())
                env->StepPhysics();
            env->InterpolateEntities();
        }
    }

    // Declared first among the members, so it already listens while SetUp runs and outlives the
    // track and course, whose messages it may receive.
    LogCapture log;
    // Owned by the fixture although it is a raw pointer: SceneEnv::Destroy in TearDown frees it.
    SceneEnv* env = nullptr;
    // The track gets this manager's address and takes its animations out when it dies, so the
    // manager must outlive the track.
    AnimationManager animations;
    std::unique_ptr<Course> course;
    std::unique_ptr<CourseTrack> track;
};

TEST_F(CourseTrackTest, TheCourseStandsInBothPhysicsScenesAndOnlyRedShows)
{
    Build("course.fixture");
    ASSERT_NE(track->GetCourseEntity(), nullptr);
    EXPECT_EQ(track->GetCourseEntity()->GetSceneNode(), track->GetCourseNode());
    // Each comparison adds 0 or 1, so this counts the entities that share the course's scene node.
    int courseEntities = 0;
    for (Entity* entity : env->GetEntities())
        courseEntities += entity->GetSceneNode() == track->GetCourseNode();
    EXPECT_EQ(courseEntities, 2) << "the course and its copy in the second physics scene";
    RaycastHit hit;
    ASSERT_TRUE(env->Raycast(Vector3(3, 4, 10), Vector3(0, 0, -1), 100.0f, &hit));
    EXPECT_EQ(hit.surface, 1u) << "the ground is road";

    for (int i = 0; i < 3; ++i)
        ASSERT_NE(track->GetSignalNode(i), nullptr);
    // The state is also the index of the node that shows: 0 green, 1 yellow, 2 red. State 3 lies
    // past the last node and hides all three. The -1 row sets nothing and checks how the track
    // starts, so it has to stay first.
    const struct {
        int state;
        bool green, yellow, red;
    } cases[] = {{-1, false, false, true}, {1, false, true, false}, {0, true, false, false},
                 {2, false, false, true},  {3, false, false, false}};
    for (const auto& c : cases) {
        if (c.state >= 0)
            track->SetSignal(c.state);
        EXPECT_EQ(track->GetSignalNode(0)->IsVisible(), c.green) << c.state;
        EXPECT_EQ(track->GetSignalNode(1)->IsVisible(), c.yellow) << c.state;
        EXPECT_EQ(track->GetSignalNode(2)->IsVisible(), c.red) << c.state;
    }
    EXPECT_EQ(track->GetTrackpoints(false).GetCount(), kFixtureGates);
    EXPECT_EQ(track->GetTrackpoints(true).GetCount(), 0) << "no reverse set outside dual mode";
}

TEST_F(CourseTrackTest, CamerasCoverTheGatesUpToTheNextCamerasFirstGate)
{
    Build("course.fixture");
    const std::vector<TrackCamera>& cameras = track->GetCameras();
    ASSERT_EQ(cameras.size(), 5u);
    // Both ends are included: range(0, 9) gives ten gates.
    auto range = [](int from, int to) {
        std::vector<int> gates;
        for (int g = from; g <= to; ++g)
            gates.push_back(g);
        return gates;
    };
    // Camera 0 ends at gate 9 because camera 1 begins at gate 10.
    EXPECT_EQ(cameras[0].gates, range(0, 9));
    EXPECT_EQ(cameras[1].gates, range(10, 19));
    EXPECT_EQ(cameras[2].gates, range(20, 29));
    // A camera may have no gate at all: its first gate is then -1 and its list empty. It still
    // keeps its place among the five, so indexes into the list do not shift.
    EXPECT_EQ(cameras[3].firstGate, -1);
    EXPECT_TRUE(cameras[3].gates.empty());
    // Indexes count from 0 and camera numbers from 1, so index 4 holds number 5.
    EXPECT_EQ(cameras[4].number, 5);
}

TEST_F(CourseTrackTest, TheNextCameraIsChosenAmongTheCurrentAndItsNeighbours)
{
    Build("course.fixture");
    const std::vector<TrackCamera>& cameras = track->GetCameras();
    Vector3 chosen;
    // Asking from 1 m beside the camera shows that the result is the camera's own position and not
    // the point asked about.
    ASSERT_TRUE(track->FindNearestCamera(cameras[0].position + Vector3(1, 0, 0), &chosen));
    EXPECT_EQ(track->GetCurrentCamera(), 0);
    EXPECT_EQ(chosen, cameras[0].position);

    // From camera 0 of 5 the candidates are 4, 0 and 1: camera 2's own place picks 1.
    ASSERT_TRUE(track->NextNearestCamera(cameras[2].position, &chosen));
    EXPECT_EQ(track->GetCurrentCamera(), 1);
    // Puts the current camera back to 0. From camera 1, where the last call ended, the candidates
    // would be 0, 1 and 2, and camera 4 could not be chosen.
    track->FindNearestCamera(cameras[0].position, &chosen);
    ASSERT_TRUE(track->NextNearestCamera(cameras[4].position, &chosen));
    EXPECT_EQ(track->GetCurrentCamera(), 4) << "camera 0's neighbour before it is the last";
    EXPECT_EQ(chosen, cameras[4].position);
    // Finding forgets the current camera: all are candidates.
    ASSERT_TRUE(track->FindNearestCamera(cameras[2].position, &chosen));
    EXPECT_EQ(track->GetCurrentCamera(), 2);
}

TEST_F(CourseTrackTest, ACourseWithoutCamerasChoosesNone)
{
    Build("course.fixtureDark");
    // A value no camera would give, so that a write to the output on failure is noticed.
    Vector3 chosen(7, 7, 7);
    EXPECT_FALSE(track->FindNearestCamera(Vector3(), &chosen));
    EXPECT_FALSE(track->NextNearestCamera(Vector3(), &chosen));
    EXPECT_EQ(chosen, Vector3(7, 7, 7));
    EXPECT_EQ(track->GetCurrentCamera(), -1);
}

TEST_F(CourseTrackTest, TheListenerIsTestedOnlyAfterMovingAFifthOfAMetre)
{
    Build("course.fixture");
    const Vector3 start(0, -100, 1);
    // The first position given is taken at once and becomes the point later moves are measured
    // from.
    track->UpdateSounds(start);
    ASSERT_EQ(track->GetLastListener(), start);

    // 0.11 m a frame: exactly every second frame.
    for (int frame = 1; frame <= 10; ++frame) {
        // Distance counts from the last tested position, not from the previous frame: 0.11 m is
        // under the 0.2 m limit, 0.22 m is over it, and the count starts again from there.
        const Vector3 listener = start + Vector3(0.11f * float(frame), 0, 0);
        track->UpdateSounds(listener);
        EXPECT_EQ(track->GetLastListener() == listener, frame % 2 == 0) << frame;
    }
    // 0.1 m a frame: never two frames running, about every second one.
    const Vector3 from = track->GetLastListener();
    // Two frames make almost exactly 0.2 m, so rounding decides whether the second or the third
    // one is tested. Over 40 frames that gives between 40 / 3 = 13 and 40 / 2 = 20 tests, hence
    // the bounds below.
    int tested = 0;
    bool previous = false;
    for (int frame = 1; frame <= 40; ++frame) {
        const Vector3 listener = from + Vector3(0, 0.1f * float(frame), 0);
        track->UpdateSounds(listener);
        const bool now = track->GetLastListener() == listener;
        EXPECT_FALSE(now && previous) << frame;
        tested += now;
        previous = now;
    }
    EXPECT_GE(tested, 13);
    EXPECT_LE(tested, 20);
}

TEST_F(CourseTrackTest, ASoundPlaysWhileTheListenerIsWithinItsRadius)
{
    Build("course.fixture");
    const std::vector<SoundLocator*>& locators = track->GetSoundLocators();
    ASSERT_EQ(locators.size(), 2u);
    ASSERT_NE(locators[0]->sound, nullptr) << log.All();
    // The radius is kept squared: 25 stands for 5 m.
    EXPECT_FLOAT_EQ(locators[0]->radiusSquared, 25.0f);
    // A locator without attributes stays in the list with a null sound, so code that walks the
    // list has to allow for it.
    EXPECT_EQ(locators[1]->sound, nullptr);
    EXPECT_TRUE(log.Has("Can't Find Sound Locator Attributes!"));
    EXPECT_TRUE(log.Has("Can't find Sound trigger Attributes!"));

    // The moves between these calls are 7 m and 3 m, well over the 0.2 m below which a new
    // position is not tested.
    track->UpdateSounds(Vector3(0, 10, 1));
    EXPECT_FALSE(Sound::IsPlaying(locators[0]->sound));
    track->UpdateSounds(Vector3(0, 3, 1));
    EXPECT_TRUE(Sound::IsPlaying(locators[0]->sound));
    track->UpdateSounds(Vector3(0, 6, 1));
    EXPECT_FALSE(Sound::IsPlaying(locators[0]->sound));
}

TEST_F(CourseTrackTest, CrossingATriggerLineThereAndBackSwitchesTheFilterOnAndOff)
{
    Build("course.fixture");
    ASSERT_EQ(track->GetSoundTriggers().size(), 2u);
    const SoundTrigger& trigger = *track->GetSoundTriggers()[0];
    // The line runs along x, 5 m to either side of its centre, so a crossing is a change of sign
    // in y while x is within 5.
    EXPECT_EQ(trigger.p1, kTriggerCentre + Vector3(-5, 0, 0));
    EXPECT_EQ(trigger.p2, kTriggerCentre + Vector3(5, 0, 0));

    // This call only places the listener on the near side. A crossing needs two positions, so the
    // filter cannot change yet.
    track->UpdateSounds(kTriggerCentre + Vector3(1, -1, 0));
    EXPECT_EQ(GetAudioFilter(), kAudioFilterNone);
    track->UpdateSounds(kTriggerCentre + Vector3(1, 1, 0));
    EXPECT_EQ(GetAudioFilter(), kAudioFilterPhaser);
    EXPECT_TRUE(trigger.on);
    track->UpdateSounds(kTriggerCentre + Vector3(2, 2, 0));
    EXPECT_EQ(GetAudioFilter(), kAudioFilterPhaser) << "moving on without crossing changes nothing";
    // From (2, 2) to (2, -2) the path meets the line at x = 2, this time from the other side,
    // which switches the filter off.
    track->UpdateSounds(kTriggerCentre + Vector3(2, -2, 0));
    EXPECT_EQ(GetAudioFilter(), kAudioFilterNone);
    EXPECT_FALSE(trigger.on);
    // Across the line's extension, outside its half width: nothing.
    track->UpdateSounds(kTriggerCentre + Vector3(7, 1, 0));
    // The move before this one, from (2, -2) to (7, 1), already passed y = 0 at x = 2 + 5 * 2/3 =
    // 5.33, just beyond the line's end at 5. This one passes it at x = 7.
    track->UpdateSounds(kTriggerCentre + Vector3(7, -1, 0));
    EXPECT_EQ(GetAudioFilter(), kAudioFilterNone);
}

TEST_F(CourseTrackTest, TheLightComesFromTheCourseAndTheSunFollowsIt)
{
    Build("course.fixture");
    ASSERT_NE(track->GetLight(), nullptr);
    EXPECT_NEAR(track->GetLight()->GetToLight().x, 0.6f, 1e-3f);
    EXPECT_NEAR(track->GetLight()->GetDiffuse()[0], 1.0f, 1e-6f);
    // The sun stands 25 units along the direction to the light: 0.6 * 25 = 15 in x and 0.8 * 25 =
    // 20 in z.
    const Vector3 sun = track->GetSunPosition();
    EXPECT_NEAR(sun.x, 15.0f, 1e-3f);
    EXPECT_NEAR(sun.z, 20.0f, 1e-3f);
    EXPECT_FALSE(log.Has("Course has no light information."));

    // At night the light is dimmed to a tenth, its ambient kept; each track dims its own light,
    // not the course node's that the node cache hands the next track.
    for (int night = 0; night < 2; ++night) {
        // If the dimming were written into the shared light, the second round would read 0.01
        // instead of 0.1.
        Build("course.fixture", true, true);
        EXPECT_NEAR(track->GetLight()->GetDiffuse()[0], 0.1f, 1e-6f) << night;
        EXPECT_NEAR(track->GetLight()->GetAmbient()[0], 0.4f, 1e-6f) << night;
    }
    Build("course.fixture");
    EXPECT_NEAR(track->GetLight()->GetDiffuse()[0], 1.0f, 1e-6f) << "by day after two night races";
    device->SetNight(true);  // the render device's flag picks lightmaps only
    Build("course.fixture");
    EXPECT_NEAR(track->GetLight()->GetDiffuse()[0], 1.0f, 1e-6f) << "a day course with night lightmaps";
    device->SetNight(false);
}

TEST_F(CourseTrackTest, WithoutALightTheDefaultOneIsUsedAndSaid)
{
    Build("course.fixtureDark");
    EXPECT_TRUE(log.Has("Course has no light information.")) << log.All();
    ASSERT_NE(track->GetLight(), nullptr);
    EXPECT_EQ(track->GetLight()->GetToLight(), Vector3(0, 0, 1));
    // The same 25 units as with a course light, here straight up along the default direction.
    EXPECT_EQ(track->GetSunPosition(), Vector3(0, 0, 25));
    EXPECT_TRUE(log.Has("Dynamic object Course/FixtureDark/twoLocators.nod should have 1 locator.")) << log.All();
    EXPECT_TRUE(log.Has("Animation broken should have 1 locator.")) << log.All();
    EXPECT_TRUE(log.HasPrefix("failed to load node: Course/FixtureDark/broken.vrt; ")) << log.All();
    // A faulty object or animation is logged and left out of its list, unlike a faulty sound
    // locator, which stays in with a null sound. Loading goes on in both cases.
    EXPECT_TRUE(track->GetDynamicObjects().empty());
    EXPECT_TRUE(track->GetAnimations().empty());
}

TEST_F(CourseTrackTest, PitsFillTheirSlotsUntilTheFirstMissingNumber)
{
    Build("course.fixture");
    // Pits are numbered from 1, and pit n stands at x = 10 * n.
    EXPECT_EQ(track->GetPitCount(), 3);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(track->GetPitPosition(n), Vector3(10.0f * float(n), -80.0f, 0.5f)) << n;
    // A missing pit reads as the origin and not as an error, so a caller cannot tell it from a pit
    // placed there.
    EXPECT_EQ(track->GetPitPosition(4), Vector3(0, 0, 0));
    // The limit lies at 2 m: 21.9 is 1.9 m from pit 2 at x = 20, and 22.1 is 2.1 m away.
    EXPECT_TRUE(track->IsNearPit(2, Vector3(21.9f, -80.0f, 0.5f)));
    EXPECT_FALSE(track->IsNearPit(2, Vector3(22.1f, -80.0f, 0.5f)));
    // Since a missing pit's position can read as the origin, a check by distance alone might match
    // here. The number has to be checked as well.
    EXPECT_FALSE(track->IsNearPit(20, Vector3()));

    ASSERT_NE(track->GetPitStopEntity(), nullptr);
    EXPECT_FALSE(track->GetPitStopEntity()->GetSceneNode()->IsVisible());
    track->PlacePitStop(2);
    EXPECT_EQ(track->GetPitStopEntity()->GetPosition(), Vector3(20.0f, -80.0f, 0.5f));
    EXPECT_TRUE(track->IsNearPitStop(Vector3(21.0f, -80.0f, 0.5f)));
    // The locator faces +x: its x axis points to -y, a quarter turn clockwise.
    const Vector3 forward = track->GetPitStopEntity()->GetOrientation().RotateVector(Vector3(0, 1, 0));
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    // Pit 4 does not exist: the call logs that and leaves the pit stop at pit 2, where the call
    // before put it.
    track->PlacePitStop(4);
    EXPECT_TRUE(log.Has("Can't find Pit04.")) << log.All();
    EXPECT_EQ(track->GetPitStopEntity()->GetPosition(), Vector3(20.0f, -80.0f, 0.5f));
    track->SetPitStopVisible(true);
    EXPECT_TRUE(track->GetPitStopEntity()->GetSceneNode()->IsVisible());
}

TEST_F(CourseTrackTest, ResettingPutsTheMovableObjectsBackAtRestAndAsleep)
{
    Build("course.fixture");
    const std::vector<DynamicObject>& objects = track->GetDynamicObjects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].restPosition, Vector3(20, 20, 0.5f)) << "no rest state: the locator, upright";
    EXPECT_EQ(objects[0].restOrientation, Quaternion::Identity());
    EXPECT_EQ(objects[1].restPosition, Vector3(1, 2, 3));
    EXPECT_EQ(objects[1].restOrientation, Quaternion(0, 0, 0, 1));
    for (const DynamicObject& object : objects) {
        EXPECT_EQ(object.entity->GetFlags(), 10u);
        EXPECT_EQ(object.entity->GetPosition(), object.restPosition);
        EXPECT_TRUE(object.entity->GetMainActor()->IsSleeping());
    }

    // Knocked about: thrown and left to fall.
    for (const DynamicObject& object : objects) {
        object.entity->GetActor()->SetLinearVelocity(Vector3(5, 0, 8));
        object.entity->GetActor()->SetAngularVelocity(Vector3(1, 2, 3));
    }
    // 30 frames of 20 ms are 0.6 s of simulated time, enough to carry the thrown objects off their
    // places.
    Run(30);
    EXPECT_NE(objects[0].entity->GetActor()->GetPosition(), objects[0].restPosition);

    track->ResetDynamicObjects();
    for (const DynamicObject& object : objects) {
        // Entity and actor each hold a position, and the reset has to put back both. The entity's
        // is compared exactly, while the actor's comes back from the physics engine and is allowed
        // a small error.
        PhysicsActor* actor = object.entity->GetActor();
        EXPECT_EQ(object.entity->GetPosition(), object.restPosition);
        EXPECT_EQ(object.entity->GetOrientation(), object.restOrientation);
        EXPECT_LT(Vector3::Distance(actor->GetPosition(), object.restPosition), 1e-4f);
        // Without clearing the velocities, the object would go on with its old motion as soon as
        // something woke it.
        EXPECT_EQ(actor->GetLinearVelocity(), Vector3());
        EXPECT_EQ(actor->GetAngularVelocity(), Vector3());
        EXPECT_TRUE(object.entity->GetMainActor()->IsSleeping());
    }
}

TEST_F(CourseTrackTest, AnimatedObjectsAndTheTurningSkyRunInTheManager)
{
    Build("course.fixture");
    ASSERT_EQ(track->GetAnimations().size(), 2u) << "the flag and the turning sky element";
    // Creating the track has already started both animations; the test starts nothing itself.
    EXPECT_EQ(animations.GetRunningCount(), 2);
    ASSERT_EQ(track->GetSkyNodes().size(), 2u);
    for (Node* sky : track->GetSkyNodes())
        EXPECT_NE(dynamic_cast<SkyElem*>(sky), nullptr);

    auto* flag = dynamic_cast<TransAnim*>(track->GetAnimations()[0]);
    ASSERT_NE(flag, nullptr);
    animations.Update(1000);
    animations.Update(1500);
    // -20 is the flag's own x and 5 the offset its animation adds, so the path is relative to the
    // locator.
    EXPECT_NEAR(flag->GetNode()->GetLocalTransform().GetTranslation().x, -20.0f + 5.0f, 1e-3f)
        << "halfway along its path, from the flag's locator";
    track.reset();
    EXPECT_EQ(animations.GetRunningCount(), 0) << "the track stops what it started";
}

TEST_F(CourseTrackTest, FogReachesEveryDrawableOfTheCourseUnlessSwitchedOff)
{
    // Walks the node tree with a stack of its own and collects the fog mode of each mesh. The
    // order of the result has no meaning, as callers compare all entries with one value.
    auto fogModes = [](Node* node) {
        std::vector<int> modes;
        std::vector<Node*> stack{node};
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            for (int i = 0; i < n->GetMeshCount(); ++i)
                modes.push_back(n->GetMesh(i)->GetFogMode());
            for (int i = 0; i < n->GetChildCount(); ++i)
                stack.push_back(n->GetChild(i));
        }
        return modes;
    };
    Build("course.fixture");
    EXPECT_TRUE(track->IsFogEnabled());
    std::vector<int> modes = fogModes(track->GetCourseNode());
    // The loop below would pass on an empty list, so the number of meshes is checked first.
    ASSERT_GT(modes.size(), 4u) << "ground, sky, start lights";
    for (int mode : modes)
        EXPECT_EQ(mode, 1);

    Build("course.fixture", false);
    EXPECT_FALSE(track->IsFogEnabled());
    // Creating a track without fog changes the course object itself, so a later track made from
    // the same Course would have none either.
    EXPECT_FALSE(course->GetFog().enabled) << "switched off for good";
    for (int mode : fogModes(track->GetCourseNode()))
        EXPECT_EQ(mode, 0);
}

}  // namespace
