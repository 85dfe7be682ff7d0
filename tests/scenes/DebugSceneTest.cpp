// The debug scene: its gallery toggled by G and filled as it opens, popup menus opened by name
// where a list says it was clicked, and R reloading the scene behind the loading screen.

#include "core/DataNode.h"
#include "engine/SceneManager.h"
#include "scenes/debug/DebugScene.h"
#include "tests/engine/SceneTestSupport.h"
#include "ui/BgLoadingScreen.h"
#include "ui/ImageTextWidget.h"
#include "ui/KeyMessage.h"
#include "ui/PopupMenuWindow.h"
#include "ui/WindowManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace scene_test;

namespace {

class DebugSceneTest : public ::testing::Test {
protected:
    // Loads scene from the first child of the text.
    Scene* LoadScene(const char* text, Scene* scene)
    {
        definition = Parse(text);
        scenes.emplace_back(scene);
        scene->Load(definition->FirstChild(), &windows);
        return scene;
    }
    ~DebugSceneTest() override
    {
        for (Scene* scene : scenes)
            scene->Release();
    }

    LogCapture log;
    FactoryMapScope factories;
    WindowManager windows;
    std::unique_ptr<DataNode> definition;
    std::vector<Scene*> scenes;
};

TEST_F(DebugSceneTest, TheGalleryTogglesByGAndMenusOpenByName)
{
    RegisterClass<PopupMenuWindow>(factories.map, "popupMenuWindow");
    RegisterClass<ImageTimeWidget>(factories.map, "imageTime");
    auto* scene = new DebugScene();
    LoadScene(R"(scene
    id debug
    window
        id galleryWin
        imageTime ( id galleryTime, bounds ( x 0, y 0, width 90, height 20 ) )
    popupMenuWindow
        id galleryMenu
        bounds ( x 0, y 0, width 80, height 40 )
        menu ( item ( id a, name "A", action ( a ) ) )
    window
        id plainWin
)", scene);
    WindowWidget* gallery = windows.FindWindow("galleryWin");
    ASSERT_NE(gallery, nullptr);
    EXPECT_FALSE(windows.IsWindowOpen(gallery));
    KeyMessage key;
    key.message = kWmKeyDown;
    key.wParam = 'G';
    EXPECT_TRUE(scene->OnKey(key));
    windows.Draw();  // shown from the next frame on
    EXPECT_TRUE(windows.IsWindowOpen(gallery));
    auto* time = dynamic_cast<ImageTimeWidget*>(gallery->FindWidget("galleryTime"));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetTime(), 83456);  // filled as it opens
    EXPECT_TRUE(scene->OnKey(key));
    EXPECT_FALSE(windows.IsWindowOpen(gallery));
    EXPECT_TRUE(scene->OnKey(key));  // opened and closed again within one frame
    EXPECT_TRUE(scene->OnKey(key));
    windows.Draw();
    EXPECT_FALSE(windows.IsWindowOpen(gallery));

    // A list's right click: the menu's top-left corner where the list says it was clicked.
    const std::unique_ptr<DataNode> actions = Parse("popupMenu ( galleryMenu, x 100, y 300 )\npopupMenu ( plainWin )\n");
    auto* menu = dynamic_cast<PopupMenuWindow*>(windows.FindWindow("galleryMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(scene->OnAction(nullptr, actions->FirstChild()));
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_FLOAT_EQ(menu->GetBounds().min.x, 100.0f);
    EXPECT_FLOAT_EQ(menu->GetBounds().max.y, 300.0f);
    // A window that is no menu is refused.
    EXPECT_FALSE(scene->OnAction(nullptr, actions->FirstChild()->Next()));
    EXPECT_TRUE(log.Has("DebugScene: no popup menu of that name; name=plainWin"));
}

TEST_F(DebugSceneTest, EAndCToggleTheDataEditorAndTheCullingWindow)
{
    auto* scene = new DebugScene();
    LoadScene(R"(scene
    id debug
    window ( id dataEditorWin )
    window ( id cullingWin )
)", scene);
    KeyMessage key;
    key.message = kWmKeyDown;
    for (const auto& [code, name] : {std::pair<int, const char*>{'E', "dataEditorWin"}, {'C', "cullingWin"}}) {
        SCOPED_TRACE(name);
        WindowWidget* window = windows.FindWindow(name);
        ASSERT_NE(window, nullptr);
        key.wParam = static_cast<std::uintptr_t>(code);
        EXPECT_TRUE(scene->OnKey(key));
        windows.Draw();
        EXPECT_TRUE(windows.IsWindowOpen(window));
        EXPECT_TRUE(scene->OnKey(key));
        windows.Draw();
        EXPECT_FALSE(windows.IsWindowOpen(window));
    }
    // Without a device the culling window opens without a world of its own.
    EXPECT_EQ(scene->GetEnvironment(), nullptr);
}

TEST_F(DebugSceneTest, AMissingEditorWindowIsOneLine)
{
    auto* scene = new DebugScene();
    LoadScene("scene\n    id debug\n", scene);
    KeyMessage key;
    key.message = kWmKeyDown;
    key.wParam = 'E';
    EXPECT_FALSE(scene->OnKey(key));
    EXPECT_TRUE(log.Has("DebugScene: no window of that name; name=dataEditorWin")) << log.All();
}

TEST(DebugSceneKeysTest, RRequestsAReloadBehindTheLoadingScreenAndOtherKeysPass)
{
    SceneManager manager;
    SetSceneManager(&manager);
    DebugScene scene;
    EXPECT_TRUE(scene.ClearsColor());
    KeyMessage key;
    key.message = kWmKeyDown;
    key.wParam = 'Q';
    EXPECT_FALSE(scene.OnKey(key));
    key.message = kWmKeyUp;
    key.wParam = 'R';
    EXPECT_FALSE(scene.OnKey(key));
    EXPECT_EQ(manager.GetLoadingScreen(), nullptr);
    key.message = kWmKeyDown;
    EXPECT_TRUE(scene.OnKey(key));
    ASSERT_NE(manager.GetLoadingScreen(), nullptr);
    EXPECT_TRUE(manager.GetLoadingScreen()->IsPendingScene("debug"));
    SetSceneManager(nullptr);
}

}  // namespace
