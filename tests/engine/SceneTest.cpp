/*
 * These tests load scenes from short definition texts and check what comes out of them: virtual
 * screen, windows, cameras, physics world and light. LoadScene parses the text, loads the scene
 * from its first node and hands it to the fixture, which releases it at the end. Camera and
 * physics tests then call Update with chosen times, where the first call only sets the starting
 * point and later ones show the movement. Scenes of one test share one WindowManager, and the
 * physics SDK must exist before a scene is made and until the last one is released.
 */
#include "core/IdCatalog.h"
#include "core/MathUtil.h"
#include "core/ResourceManager.h"
#include "render/RenderDevice.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "tests/support/TestPaths.h"
#include "world/SceneEnv.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/Node.h"
#include "tests/engine/SceneTestSupport.h"
#include "ui/WindowManager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace scene_test;

namespace {

// The fixture keeps a reference to each scene it is given, and a test must not release such a
// scene itself. The factory map has to be installed before a scene with windows is loaded, since
// window nodes are turned into widgets through it.
class SceneTest : public ::testing::Test {
protected:
    SceneTest() { CreatePhysicsSdk(); }

    // Loads a fresh scene from the first child of the text.
    Scene* LoadScene(const char* text, Scene* scene = nullptr)
    {
        // A second call replaces the tree of the first one. Check whatever depends on a scene's
        // definition nodes before loading the next scene.
        definition = Parse(text);
        // Without a scene of the caller's own, one that asks for physics is made, as most tests
        // here need its environment.
        if (!scene)
            scene = new Scene(Scene::kPhysics);
        scenes.emplace_back(scene);
        scene->Load(definition->FirstChild(), &windows);
        return scene;
    }

    // The scenes go first, because their physics worlds need the SDK. The body runs before the
    // members are destroyed, so the window manager and the last definition are still there during
    // the release.
    ~SceneTest() override
    {
        for (Scene* scene : scenes)
            scene->Release();
        ReleasePhysicsSdk();
    }

    LogCapture log;
    FactoryMapScope factories;
    WindowManager windows;
    std::unique_ptr<DataNode> definition;
    std::vector<Scene*> scenes;
};

// A single value is taken as the width; the missing height becomes 100, giving 800 by 100. The
// four numbers are ordered left, top, right, bottom.
TEST_F(SceneTest, TheVirtualScreenComesFromDimensionWithMissingValues100)
{
    Scene* scene = LoadScene("scene\n    id garage\n    dimension 800\n");
    EXPECT_EQ(scene->GetId(), "garage");
    const std::int32_t* screen = scene->GetVirtualScreen();
    EXPECT_EQ(screen[0], 0);    // left
    EXPECT_EQ(screen[1], 100);  // top
    EXPECT_EQ(screen[2], 800);  // right
    EXPECT_EQ(screen[3], 0);    // bottom
    // The UI camera projects exactly that screen: its corners land on the clip corners.
    const Matrix4& p = scene->GetUiCamera()->GetProjection();
    // Element 0 scales x and element 12 shifts it. For a width of 800 that is 2/800 * 800 - 1 = 1,
    // the right clip edge; the next line does the same for the top with 100.
    EXPECT_NEAR(p.m[0] * 800 + p.m[12], 1.0f, 1e-5f);
    EXPECT_NEAR(p.m[5] * 100 + p.m[13], 1.0f, 1e-5f);
}

// No dimension at all gives the configured window size, here 1024 by 768, whereas one with values
// that are not positive gives 100 for each bad value and a log line.
TEST_F(SceneTest, WithoutDimensionTheConfiguredWindowSizeIsTheVirtualScreen)
{
    Scene* scene = LoadScene("scene\n    id plain\n");
    EXPECT_EQ(scene->GetVirtualScreen()[2], 1024);
    EXPECT_EQ(scene->GetVirtualScreen()[1], 768);

    Scene* bad = LoadScene("scene\n    id bad\n    dimension ( 0, -5 )\n");
    EXPECT_EQ(bad->GetVirtualScreen()[2], 100);
    EXPECT_TRUE(log.Has("Scene 'bad': bad dimension 0x-5; using 100x100"));
}

// Load returns early for a null definition, so the id stays empty and the virtual screen keeps its
// zeros. The scene is added to the list by hand, since LoadScene needs a text to parse.
TEST_F(SceneTest, ANullDefinitionOnlyKeepsTheWindowManager)
{
    Scene* scene = new Scene();
    scenes.push_back(scene);
    scene->Load(nullptr, &windows);
    EXPECT_EQ(scene->GetWindowManager(), &windows);
    EXPECT_EQ(scene->GetId(), "");
    EXPECT_EQ(scene->GetVirtualScreen()[2], 0);
}

// Of the window nodes only "first" and "second" survive. The repeated "first" and the one without
// an id are refused with a message, and "unknownClass" is not in the factory map. The tooltip node
// makes no window but is kept as a definition.
TEST_F(SceneTest, WindowChildrenBecomeTopLevelWindowsAndOtherNamesAreSkipped)
{
    LoadScene(R"(scene
    id garage
    tooltip
        style tip
    window
        id first
    window
        id first
    window
        name noId
    unknownClass
        id ghost
    recordingWindow
        id second
)");
    EXPECT_EQ(windows.GetWindowCount(), 2);
    EXPECT_NE(windows.FindWindow("first"), nullptr);
    EXPECT_NE(dynamic_cast<RecordingWindow*>(windows.FindWindow("second")), nullptr);
    EXPECT_EQ(windows.FindWindow("ghost"), nullptr);
    EXPECT_TRUE(log.Has("same window 'first' exists."));
    EXPECT_TRUE(log.Has("top level window should have id."));
    ASSERT_NE(scenes.back()->GetTooltipDefinition(), nullptr);
    EXPECT_STREQ(scenes.back()->GetTooltipDefinition()->GetString("style", ""), "tip");
}

// Values that are left out count as 0, so the target is the origin and a camera at (10, 0, 0)
// looks along (-1, 0, 0).
TEST_F(SceneTest, AFixedCameraLooksAtItsTarget)
{
    Scene* scene = LoadScene(R"(scene
    id debug
    fixed
        posX 10
        posY 0
        posZ 0
        lookAtX 0
        upZ 1
)");
    const Camera& camera = *scene->GetMainCamera();
    EXPECT_EQ(camera.GetPosition(), (Vector3{10, 0, 0}));
    EXPECT_NEAR(camera.GetDirection().x, -1.0f, 1e-6f);
    EXPECT_EQ(camera.GetUp(), (Vector3{0, 0, 1}));
    // The perspective of the viewport, 45 degrees high: 1 / tan(22.5 degrees) in element 5.
    EXPECT_NEAR(camera.GetProjection().m[5], 1.0f / std::tan(kPi / 8.0f), 1e-4f);

    // Position and target are both (1, 0, 0), which leaves no direction to normalize. The camera
    // then falls back to looking down negative z and the scene logs it.
    Scene* same = LoadScene("scene\n    id still\n    fixed\n        posX 1\n        lookAtX 1\n");
    EXPECT_EQ(same->GetMainCamera()->GetDirection(), (Vector3{0, 0, -1}));
    EXPECT_TRUE(log.Has("Scene 'still': fixed camera looks at its own position"));
}

// Keys 30 frames apart at 30 fps last 1000 ms each. Values missing from a key are 0, so the
// rotation runs from 90 back to 0 between the first two keys.
constexpr const char* kSequenceScene = R"(scene
    id garage
    camera
        sequence
            fps 30
            key
                frame 0
                x 0
                rotz 90
            key
                frame 30
                x 10
            key
                frame 60
                x 10
                y 20
)";

// A key's duration is the distance to the next key's frame divided by the rate: (30 - 0) / 30 s
// and (60 - 30) / 30 s, both 1000 ms. Angles are stored in radians with the sign turned round, so
// rotz 90 becomes -90 degrees.
TEST_F(SceneTest, CameraKeysLastTheirFramesAtTheSequenceRate)
{
    Scene* scene = LoadScene(kSequenceScene);
    ASSERT_EQ(scene->GetCameraSequences().size(), 1u);
    const CameraSequence& keys = scene->GetCameraSequences()[0];
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_FLOAT_EQ(keys[0].durationMs, 1000.0f);
    EXPECT_FLOAT_EQ(keys[1].durationMs, 1000.0f);
    EXPECT_NEAR(keys[0].angles.z, -DegToRad(90.0f), 1e-6f);
    // The camera starts at the first key, turned by its angles: up is (0, 1, 0) turned by -90
    // degrees about z.
    EXPECT_EQ(scene->GetMainCamera()->GetPosition(), (Vector3{0, 0, 0}));
    EXPECT_NEAR(scene->GetMainCamera()->GetUp().x, 1.0f, 1e-5f);
}

// The first update fixes the start at 1000, so 1500 is halfway to key 1 and x is 5. Key 1 begins
// at 2000, and at 2500 y is halfway from 0 to 20. The last key is only a target: at 3000 its
// position is reached and the sequence wraps to key 0.
TEST_F(SceneTest, TheCameraMovesFromKeyToKeyAndLoops)
{
    Scene* scene = LoadScene(kSequenceScene);
    scene->Update(1000);  // the first key starts
    scene->Update(1500);
    EXPECT_NEAR(scene->GetMainCamera()->GetPosition().x, 5.0f, 1e-4f);
    // Half way from -90 to 0 degrees about z.
    EXPECT_NEAR(scene->GetMainCamera()->GetUp().x, std::sin(kPi / 4.0f), 1e-5f);
    scene->Update(2000);  // key 1 starts
    EXPECT_EQ(scene->GetKeyIndex(), 1);
    EXPECT_NEAR(scene->GetMainCamera()->GetPosition().x, 10.0f, 1e-4f);
    scene->Update(2500);
    EXPECT_NEAR(scene->GetMainCamera()->GetPosition().y, 10.0f, 1e-4f);
    scene->Update(3000);  // the only sequence starts over
    EXPECT_EQ(scene->GetSequenceIndex(), 0);
    EXPECT_EQ(scene->GetKeyIndex(), 0);
    EXPECT_NEAR(scene->GetMainCamera()->GetPosition().x, 0.0f, 1e-4f);
}

// One key has no next key to move to and no duration to divide by, so the position must stay put
// however far apart the updates are.
TEST_F(SceneTest, AOneKeySequenceHoldsTheCameraAtItsKey)
{
    Scene* scene = LoadScene(R"(scene
    id single
    camera
        sequence
            fps 30
            key
                frame 0
                x 3
                y 4
                z 5
)");
    ASSERT_EQ(scene->GetCameraSequences().size(), 1u);
    for (std::uint32_t now : {100u, 5000u, 90000u}) {
        scene->Update(now);
        EXPECT_EQ(scene->GetMainCamera()->GetPosition(), (Vector3{3, 4, 5}));
    }
}

// The first sequence has a rate but no keys, the second has keys but no rate, which reads as 0.
// Neither can be played, so the list ends up empty.
TEST_F(SceneTest, SequencesWithoutKeysOrRateAreDropped)
{
    Scene* scene = LoadScene(R"(scene
    id odd
    camera
        sequence
            fps 30
        sequence
            key
                frame 0
            key
                frame 10
)");
    EXPECT_TRUE(scene->GetCameraSequences().empty());
    EXPECT_TRUE(log.Has("Scene 'odd': camera sequence without a positive fps; fps=0"));
}

// The first update has no earlier time to compare with and adds nothing. The next adds 5016 - 5000
// = 16, and the third spans 2000 ms but is cut to 100, giving 116.
TEST_F(SceneTest, AFrameAdvancesThePhysicsClockByAtMost100Milliseconds)
{
    Scene* scene = LoadScene("scene\n    id race\n");
    SceneEnv* env = scene->GetEnvironment();
    ASSERT_NE(env, nullptr);
    scene->Update(5000);
    EXPECT_EQ(env->GetClock(), 0);
    scene->Update(5016);
    EXPECT_EQ(env->GetClock(), 16);
    scene->Update(7016);
    EXPECT_EQ(env->GetClock(), 116);
    // The physics steps caught up with the clock.
    EXPECT_FALSE(env->NeedsStep());
}

// Uses no fixture, because the fixture would create the physics SDK. The scene asks for physics,
// gets a null environment with a log line, and its updates must cope with that.
TEST(SceneWithoutPhysicsTest, AScenePlaysWithoutAnEnvironmentWhenNoSdkRuns)
{
    LogCapture log;
    Scene* scene = new Scene(Scene::kPhysics);
    EXPECT_EQ(scene->GetEnvironment(), nullptr);
    EXPECT_TRUE(log.Has("SceneEnv: no physics SDK; restitution=0"));
    scene->Update(10);
    scene->Update(30);
    scene->Release();
}

// The constructor's flags carry two things: the physics bit, and a clamp method in the remaining
// bits. 'B' alone thus gives the method without a world, and kPhysics | 'C' gives both.
TEST_F(SceneTest, OnlyASceneThatAsksForPhysicsHasAWorld)
{
    struct Case {
        int flags;
        bool world;
        int clampMethod;
    };
    const Case cases[] = {
        {Scene::kNoWorld, false, 0},
        {Scene::kPhysics, true, 0},
        {'B', false, 'B'},
        {Scene::kPhysics | 'C', true, 'C'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // The log is shared by all rounds, so it is emptied to make the check at the end speak for
        // this case only.
        log.Clear();
        // The shadow entry concerns the environment, so for a scene without a world it must be
        // passed over silently.
        Scene* scene = LoadScene("scene\n    id plain\n    shadow 0.5\n", new Scene(c.flags));
        EXPECT_EQ(scene->GetEnvironment() != nullptr, c.world);
        EXPECT_EQ(scene->GetClampMethod(), c.clampMethod);
        // A scene without a world plays its frames all the same.
        scene->Update(10);
        scene->Update(30);
        EXPECT_FALSE(log.Has("SceneEnv")) << log.All();
    }
}

// The render entry names its car by text, and the catalog turns testCoupe into the number 101. The
// catalog is global, so it is emptied before loading and again at the end.
TEST_F(SceneTest, TheRenderEntryNamesTheSceneCar)
{
    IdCatalog::Clear();
    CreateResourceManager(TestSourcePath("/data/Resource"));
    // The catalog file is found through the resource manager, which must therefore be created
    // first.
    ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    Scene* scene = LoadScene("scene\n    id garage\n    render\n        car testCoupe\n        file Car/coupe.nod\n");
    EXPECT_EQ(scene->GetCarId(), 101);
    // Models are GL resources: a scene made without a context loads none.
    EXPECT_TRUE(scene->GetEnvironment()->GetEntities().empty());
    DestroyResourceManager();
    IdCatalog::Clear();
}

}  // namespace

// The direction towards the light is (1, 1, 1) brought to length 1, so each part is 1 / sqrt(3),
// about 0.577. Shadows are off by default; a shadow entry turns them on and its value becomes the
// intensity.
TEST_F(SceneTest, TheSceneLightFallsFromPlusOnesAndShadowTurnsShadowsOn)
{
    Scene* plain = LoadScene("scene\n    id plain\n");
    SceneEnv* env = plain->GetEnvironment();
    ASSERT_NE(env->GetLight(), nullptr);
    const Vector3 toLight = env->GetLight()->GetToLight();
    const float third = 1.0f / std::sqrt(3.0f);
    EXPECT_NEAR(toLight.x, third, 1e-6f);
    EXPECT_NEAR(toLight.y, third, 1e-6f);
    EXPECT_NEAR(toLight.z, third, 1e-6f);
    EXPECT_FALSE(env->GetShadowsEnabled());

    Scene* shadowed = LoadScene("scene\n    id race\n    shadow 0.45\n");
    EXPECT_TRUE(shadowed->GetEnvironment()->GetShadowsEnabled());
    EXPECT_FLOAT_EQ(shadowed->GetEnvironment()->GetShadowIntensity(), 0.45f);
}
