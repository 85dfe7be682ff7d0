// The shops in the garage scene from the game's own definition, offline: the main menu opens the
// car dealer, a new player without a car buys the cheap car of the second maker and the garage
// has it as the current car; the tuning shop opens on the engines for it.

#include "app/Registry.h"
#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Error.h"
#include "core/IdCatalog.h"
#include "core/OptionCatalogue.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "device/Audio.h"
#include "engine/SceneManager.h"
#include "game/CarStats.h"
#include "game/SessionGarageRules.h"
#include "net/session/GarageRules.h"
#include "net/GameSession.h"
#include "platform/AudioDevice.h"
#include "scenes/garage/GarageScene.h"
#include "screens/GameWindows.h"
#include "screens/PreviewWidget.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ButtonWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

using namespace scene_test;

namespace {

constexpr std::uint32_t kSampleCar = 101;

class ShopSceneTest : public ::testing::Test {
protected:
    ShopSceneTest()
    {
        CreatePhysicsSdk();
        RegisterWidgetClasses(factories.map);
        SetSceneManager(manager.get());
        // Two licence missions beside the game's catalogue: an introduction and a real test.
        {
            std::ofstream("missions.g") << "mission\n    1 license.none.intro\n    2 license.b.first\n";
            CreateResourceManager(".");
            IdCatalog::Clear();
            EXPECT_TRUE(IdCatalog::Load("missions.g"));
            DestroyResourceManager();
        }
        CreateResourceManager(GAME_RUN_DIR "/Resource");
        CreateDataRoot(GAME_SOURCE_DIR "/Asset/Data");
        EXPECT_TRUE(IdCatalog::Load("Data/id.g"));
        EXPECT_TRUE(LoadStringTable("Data/string/english.g"));
        StartAudio(AudioDevice::OpenLoopback(22050));
        SetGarageRules(GetGameGarageRules());
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        nullScene = new NullScene();
        session->SetNullScene(nullScene);
        RegisterWidgetsAndScenes();
        manager->Render();
    }
    ~ShopSceneTest() override
    {
        SetSceneManager(nullptr);
        manager.reset();
        DestroyGameSession();
        SetGarageRules(nullptr);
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

TEST_F(ShopSceneTest, ANewPlayerBuysACarAtTheDealerAndTheGarageHasIt)
{
    session->Offline().Start();
    PlayerInfo info;
    info.money = 1000;
    info.garageSlots = 3;
    session->Garage().SetPlayerInfo(info);
    session->Garage().SetItemList({});
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr) << log.All();
    ASSERT_EQ(session->GetOwnedCarCount(), 0);
    // The main menu's button opens the dealer.
    auto* carShopBtn = Find<ButtonWidget>("carShopBtn");
    ASSERT_NE(carShopBtn, nullptr);
    carShopBtn->Click();
    ASSERT_TRUE(Open("newCarShopWin")) << log.All();
    auto* shop = Find<NewCarShopWindow>("newCarShopWin");
    ASSERT_NE(shop, nullptr);
    EXPECT_NE(shop->GetPreview(), nullptr);
    // The second maker's cheap car, its second paint.
    auto act = [&](const std::string& text, Widget* source) {
        DataNode root("__none__");
        EXPECT_TRUE(root.ParseBuffer(text.c_str(), text.size()));
        return shop->HandleAction(source, root.FirstChild());
    };
    EXPECT_TRUE(act("focusMaker sorvanda", shop));
    const int gripCar = IdCatalog::IdOf("car", "car.sampleGrip");
    EXPECT_TRUE(act("selectCar " + std::to_string(gripCar), shop));
    EXPECT_EQ(shop->GetCarId(), gripCar);
    act("startOpenPaintWin", shop);
    ASSERT_GE(shop->GetPaintCount(), 2);
    act("paint", shop->GetPaintButton(1));
    act("paintWinBuy", shop);
    ASSERT_EQ(session->GetOwnedCarCount(), 1) << log.All();
    const OwnedCar& car = session->GetOwnedCars().front();
    EXPECT_EQ(static_cast<int>(car.carId), gripCar);
    EXPECT_EQ(session->GetSelectedCarItemId(), car.itemId);
    EXPECT_EQ(session->GetMoney(), 100) << "paid once";
    EXPECT_EQ(Message(), std::u16string(LookupString("str_con_purchase")));
    // The garage shows it as the current car.
    EXPECT_TRUE(Find<LabelWidget>("currentCarLabel")->GetText().find(LookupString("car.sampleGrip")) !=
                std::u16string::npos);
}

TEST_F(ShopSceneTest, TheTuningShopOpensOnTheEnginesOfTheCurrentCar)
{
    session->Offline().Start();
    session->AddOwnedCar(OwnedCar{kSampleCar, 40, 0, 0}, true);
    session->SelectCar(40, 0);
    session->Garage().SetItemList({});
    NewGarageScene* garage = Show();
    ASSERT_NE(garage, nullptr) << log.All();
    Find<ButtonWidget>("partShopBtn")->Click();
    ASSERT_TRUE(Open("newPartShopWin")) << log.All();
    auto* shop = Find<NewPartShopWindow>("newPartShopWin");
    EXPECT_EQ(shop->GetPage(), 1);
    EXPECT_EQ(shop->GetPartType(), 5);
}

}  // namespace
