#pragma once
// GarageSceneFixture: the garage scene ("newGarage" of ui.g) made from the game's own data and
// English texts, headless, for the tests of the garage and the windows it holds: the physics,
// the widget and scene registries, the resources, the ID catalogue, the audio on a loopback
// device, the garage rules and a game session with its null scene, all undone in reverse order.
//
//     class ShopSceneTest : public scene_test::GarageSceneFixture {
//     protected:
//         ShopSceneTest() : GarageSceneFixture(kWithMissions) {}
//     };
//     TEST_F(ShopSceneTest, ...) { NewGarageScene* garage = Show(); ... Open("newCarShopWin") ... }
//
// kWithMissions first loads two licence missions beside the game's catalogue (an introduction
// "license.none.intro" and a real test "license.b.first"), for the garage's first-window rules.

#include "app/Registry.h"
#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "device/Audio.h"
#include "engine/SceneManager.h"
#include "game/CarStats.h"
#include "game/session/GameSession.h"
#include "platform/AudioDevice.h"
#include "scenes/garage/GarageScene.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ListWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace scene_test {

class GarageSceneFixture : public ::testing::Test {
protected:
    enum Missions { kGameMissions, kWithMissions };

    explicit GarageSceneFixture(Missions missions = kGameMissions)
    {
        CreatePhysicsSdk();
        RegisterWidgetClasses(factories.map);
        SetSceneManager(manager.get());
        if (missions == kWithMissions) {
            std::ofstream("missions.g") << "mission\n    1 license.none.intro\n    2 license.b.first\n";
            CreateResourceManager(".");
            IdCatalog::Clear();
            EXPECT_TRUE(IdCatalog::Load("missions.g"));
            DestroyResourceManager();
        }
        CreateResourceManager(GameRunPath("/Resource"));
        CreateDataRoot(GameSourcePath("/Asset/Data"));
        if (missions == kGameMissions)
            IdCatalog::Clear();
        EXPECT_TRUE(IdCatalog::Load("Data/id.g"));
        EXPECT_TRUE(LoadStringTable("Data/string/english.g"));
        StartAudio(AudioDevice::OpenLoopback(22050));
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        nullScene = new NullScene();
        session->SetNullScene(nullScene);
        RegisterWidgetsAndScenes();
        manager->Render();
    }
    ~GarageSceneFixture() override
    {
        SetSceneManager(nullptr);
        manager.reset();
        DestroyGameSession();
        nullScene->Release();
        StopAudio();
        ClearCarStats();
        ClearStringTable();
        IdCatalog::Clear();
        DestroyDataRoot();
        DestroyResourceManager();
        ClearConfigValues();
        ReleasePhysicsSdk();
        NewGarageScene::SetClock(nullptr);
    }

    NewGarageScene* Show()
    {
        manager->ShowScene("newGarage", true);
        manager->Render();
        return dynamic_cast<NewGarageScene*>(manager->GetCurrentScene());
    }
    WindowManager* Windows() { return manager->GetWindowManager(); }
    template <class T>
    T* Find(const char* id)
    {
        return dynamic_cast<T*>(Windows()->FindWidget(id));
    }
    // Windows opened in a frame join the open ones at the next draw.
    bool Open(const char* id)
    {
        Windows()->Draw();
        return Windows()->IsWindowOpen(Find<WindowWidget>(id));
    }
    bool ModalOpen(const char* id)
    {
        Windows()->Draw();
        return Windows()->IsModalOpenByName(id);
    }
    // The only row of the information box (or the warning box).
    std::u16string Message(bool warning = false)
    {
        auto* list = Find<ListWidget>(warning ? "warningMessageList" : "informMessageList");
        return list && list->GetRowCount() == 1 ? list->GetCellText(0, 0) : u"";
    }
    // An action the scene gets when no window consumed it.
    bool Act(NewGarageScene* scene, const char* text, Widget* source = nullptr)
    {
        DataNode root("__none__");
        EXPECT_TRUE(root.ParseBuffer(text, std::strlen(text)));
        return scene->OnAction(source, root.FirstChild());
    }

    LogCapture log;
    FactoryMapScope factories;
    ui_test::GlRecorder recorder{ui_test::GlRecorder::Mode::Count};
    std::unique_ptr<SceneManager> manager = std::make_unique<SceneManager>();
    GameSession* session = nullptr;
    NullScene* nullScene = nullptr;
};

}  // namespace scene_test
