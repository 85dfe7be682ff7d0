#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "render/RenderDevice.h"
#include "engine/EngineStartUp.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "scenes/debug/DebugScene.h"
#include "tests/support/TestPaths.h"
#include "world/SceneEnv.h"
#include "platform/Gl.h"
#include "render/Material.h"
#include "render/MaterialCache.h"
#include "render/MeshDrawable.h"
#include "render/Node.h"
#include "tests/engine/SceneTestSupport.h"
#include "ui/ClassFactory.h"

#include <gtest/gtest.h>

using namespace scene_test;

namespace {

const char* const kResourceDir = TestSourcePath("/data/Resource");
const char* const kDataDir = TestSourcePath("/data/Resource/Data");

// A scene that asks for a 3-D world, so its "render" entries become entities.
class WorldScene : public Scene {
public:
    WorldScene() : Scene(kPhysics) {}
};

// A device with a small window, and the resource manager its start-up reads "Data/id.g" through.
class EngineStartUpTest : public ::testing::Test {
protected:
    EngineStartUpTest()
    {
        settings.fullscreen = false;
        settings.windowWidth = 320;
        settings.windowHeight = 240;
        device.SetDisplaySettings(&settings);
        gRenderDevice = &device;
        CreateResourceManager(kResourceDir);
        IdCatalog::Clear();
    }
    ~EngineStartUpTest() override
    {
        EngineShutDown(device);
        SetEnginePostWindowHook(nullptr);
        gRenderDevice = nullptr;
        DestroyResourceManager();
        IdCatalog::Clear();
    }

    LogCapture log;
    DisplaySettings settings;
    RenderDevice device;
};

TEST_F(EngineStartUpTest, BringsUpTheWindowTheDataAndTheSceneManager)
{
    ASSERT_TRUE(EngineStartUp(device, u" Tarvenne", kDataDir));
    EXPECT_NE(device.GetWindow(), nullptr);
    ASSERT_NE(GetSceneManager(), nullptr);
    ASSERT_NE(GetWidgetFactoryMap(), nullptr);
    for (const char* name : {"label", "scrollWindow", "window"})
        EXPECT_EQ(GetWidgetFactoryMap()->count(name), 1u) << name;
    ASSERT_NE(GetDataRoot(), nullptr);
    EXPECT_NE(GetDataRoot()->Find("ui.client"), nullptr);
    EXPECT_EQ(IdCatalog::IdOf("car", "testCoupe"), 101);
    // The device asks the scene manager about the current scene's screen.
    EXPECT_FLOAT_EQ(device.GetUiScaleX(), 1.0f);

    EngineShutDown(device);
    EXPECT_EQ(GetSceneManager(), nullptr);
    EXPECT_EQ(GetWidgetFactoryMap(), nullptr);
    EXPECT_EQ(GetDataRoot(), nullptr);
    EXPECT_EQ(device.GetWindow(), nullptr);
}

// Start-up joins the program cache: the engine's program pairs exist while the engine runs, and
// the device's quad and box nodes share one mesh each.
TEST_F(EngineStartUpTest, TheEngineProgramsAndTheSharedMeshesLiveWithTheEngine)
{
    ASSERT_TRUE(EngineStartUp(device, u" Tarvenne", kDataDir));
    ASSERT_TRUE(device.UseShaders());
    for (int i = 0; i < RenderDevice::kEngineProgramCount; ++i)
        EXPECT_NE(device.GetEngineProgram(static_cast<RenderDevice::EngineProgram>(i)), nullptr) << i;

    Material* material = CreateMaterialOfClass("standard");
    ASSERT_NE(material, nullptr);
    Node* box1 = device.CreateBoxNode(material);
    Node* box2 = device.CreateBoxNode(material);
    Node* quad = device.CreateQuadNode(material);
    ASSERT_TRUE(box1 && box2 && quad);
    ASSERT_EQ(box1->GetMeshCount(), 1);
    EXPECT_EQ(box1->GetMesh(0)->GetMesh(), box2->GetMesh(0)->GetMesh());
    EXPECT_NE(box1->GetMesh(0)->GetMesh(), quad->GetMesh(0)->GetMesh());
    EXPECT_EQ(box1->GetMesh(0)->GetMaterial(), material);
    box1->Release();
    box2->Release();
    quad->Release();
    material->Release();

    EngineShutDown(device);
    for (int i = 0; i < RenderDevice::kEngineProgramCount; ++i)
        EXPECT_EQ(device.GetEngineProgram(static_cast<RenderDevice::EngineProgram>(i)), nullptr) << i;
    EXPECT_EQ(device.CreateBoxNode(nullptr), nullptr);  // no hooks after shut-down
}

TEST_F(EngineStartUpTest, TheUiScaleFollowsTheCurrentScene)
{
    ASSERT_TRUE(EngineStartUp(device, u" Tarvenne", kDataDir));
    SceneManager* manager = GetSceneManager();
    RegisterClass<Scene>(manager->GetSceneRegistry(), "plain");
    manager->BuildIdRegistry(GetDataRoot()->Find("ui.client"));
    manager->ShowScene("plain", true);
    manager->Render();
    ASSERT_NE(manager->GetCurrentScene(), nullptr);
    // 640 UI units over 320 pixels.
    EXPECT_FLOAT_EQ(device.GetUiScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(device.GetUiScaleY(), 2.0f);
}

TEST_F(EngineStartUpTest, AMissingCatalogFailsAndShutDownTakesDownWhatWasMade)
{
    DestroyResourceManager();
    CreateResourceManager(TestSourcePath("/data"));  // no "Data/id.g" under it
    EXPECT_FALSE(EngineStartUp(device, u" Tarvenne", kDataDir));
    EXPECT_TRUE(log.Has("Can't load ID catalog; file=Data/id.g"));
    EXPECT_EQ(GetSceneManager(), nullptr);
    EngineShutDown(device);
    EngineShutDown(device);
    EXPECT_EQ(device.GetWindow(), nullptr);
    EXPECT_EQ(GetDataRoot(), nullptr);
}

TEST_F(EngineStartUpTest, APostWindowHookThatFailsStopsStartUp)
{
    static int calls = 0;
    calls = 0;
    SetEnginePostWindowHook([]() {
        ++calls;
        return false;
    });
    EXPECT_FALSE(EngineStartUp(device, u" Tarvenne", kDataDir));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(GetDataRoot(), nullptr);
}

// The colour in the middle of the window, read before the frame is presented.
void ReadCentre(const RenderDevice& device, unsigned char rgba[4])
{
    const std::int32_t* viewport = device.GetViewport();
    gl.ReadPixels(viewport[2] / 2, viewport[1] / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// What an earlier frame left in the colour buffer; the clear colour stays the scenes' grey.
void PaintPreviousFrameRed()
{
    GLfloat clear[4] = {};
    gl.GetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    gl.ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.ClearColor(clear[0], clear[1], clear[2], clear[3]);
}

using SceneGlTest = EngineStartUpTest;

TEST_F(SceneGlTest, TheDebugSceneClearsToGreyAndOtherScenesKeepTheColour)
{
    ASSERT_TRUE(EngineStartUp(device, u" Tarvenne", kDataDir));
    SceneManager* manager = GetSceneManager();
    RegisterClass<DebugScene>(manager->GetSceneRegistry(), "debug");
    RegisterClass<Scene>(manager->GetSceneRegistry(), "plain");
    manager->BuildIdRegistry(GetDataRoot()->Find("ui.client"));

    manager->ShowScene("debug", true);
    manager->Render();
    ASSERT_NE(manager->GetCurrentScene(), nullptr);
    PaintPreviousFrameRed();
    manager->GetCurrentScene()->Draw();
    unsigned char rgba[4] = {};
    ReadCentre(device, rgba);
    EXPECT_NEAR(rgba[0], 128, 2);
    EXPECT_NEAR(rgba[1], 128, 2);
    EXPECT_NEAR(rgba[2], 128, 2);
    manager->Render();
    EXPECT_TRUE(manager->DrewLastFrame());

    manager->ShowScene("plain", true);
    manager->Render();
    PaintPreviousFrameRed();
    manager->GetCurrentScene()->Draw();
    ReadCentre(device, rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A "render" model that is missing, or whose text is cut short, is refused with one line naming
// the file: the scene shows the placeholder cube and goes on to the next frame.
TEST_F(SceneGlTest, AModelThatCannotBeReadShowsThePlaceholderInTheWorld)
{
    struct Case {
        const char* scene;
        const char* line;  // the log line
    };
    const Case cases[] = {
        {"model", "failed to load node: Model/missing.nod"},
        {"broken", "failed to load node: Model/truncated.vrt; Can't read point at line 37"},
    };
    ASSERT_TRUE(EngineStartUp(device, u" Tarvenne", kDataDir));
    SceneManager* manager = GetSceneManager();
    RegisterClass<WorldScene>(manager->GetSceneRegistry(), "model");
    RegisterClass<WorldScene>(manager->GetSceneRegistry(), "broken");
    manager->BuildIdRegistry(GetDataRoot()->Find("ui.client"));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        log.Clear();
        manager->ShowScene(c.scene, true);
        manager->Render();
        Scene* scene = manager->GetCurrentScene();
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->GetEnvironment()->GetEntities().size(), 1u);
        const Entity* entity = scene->GetEnvironment()->GetEntities()[0];
        EXPECT_EQ(entity->GetFlags(), 1u);
        ASSERT_NE(entity->GetSceneNode(), nullptr);
        EXPECT_TRUE(entity->GetSceneNode()->IsPlaceholder());
        EXPECT_EQ(log.Count(c.line), 1) << log.All();

        // The placeholder cube stands at the origin, where the fixed camera looks.
        PaintPreviousFrameRed();
        scene->Draw();
        unsigned char rgba[4] = {};
        ReadCentre(device, rgba);
        EXPECT_FALSE(rgba[0] == 255 && rgba[1] == 0 && rgba[2] == 0);
        EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));

        // The next frame runs, and the file is not read or reported again.
        manager->Render();
        EXPECT_TRUE(manager->DrewLastFrame());
        EXPECT_EQ(log.Count(c.line), 1) << log.All();
    }
}

}  // namespace
