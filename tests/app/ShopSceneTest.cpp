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
#include "game/session/GameSession.h"
#include "platform/AudioDevice.h"
#include "scenes/garage/GarageScene.h"
#include "screens/GameWindows.h"
#include "screens/PreviewWidget.h"
#include "tests/app/GarageSceneFixture.h"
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

class ShopSceneTest : public GarageSceneFixture {
protected:
    ShopSceneTest() : GarageSceneFixture(kWithMissions) {}

    // The garage offline with the sample car owned and chosen, nothing bought from the shops.
    NewGarageScene* ShowWithACar()
    {
        session->Offline().Start();
        session->AddOwnedCar(OwnedCar{kSampleCar, 40, 0, 0}, true);
        session->SelectCar(40, 0);
        session->Garage().SetItemList({});
        return Show();
    }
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
    NewGarageScene* garage = ShowWithACar();
    ASSERT_NE(garage, nullptr) << log.All();
    Find<ButtonWidget>("partShopBtn")->Click();
    ASSERT_TRUE(Open("newPartShopWin")) << log.All();
    auto* shop = Find<NewPartShopWindow>("newPartShopWin");
    EXPECT_EQ(shop->GetPage(), 1);
    EXPECT_EQ(shop->GetPartType(), 5);
}

// The windows right of the main menu take one place: each main-menu button's window replaces the
// one shown there (the shops' backgrounds are translucent: one left open beneath shows through
// as faint labels), and the quick race's room replaces the last of them.
TEST_F(ShopSceneTest, EachMainMenuWindowTakesThePlaceOfTheOneShownBeside)
{
    NewGarageScene* garage = ShowWithACar();
    ASSERT_NE(garage, nullptr) << log.All();
    const char* const stage[] = {"newCarShopWin", "newPartShopWin",      "newAgencyShopWin", "newGarageWin",
                                 "newCommunityWin", "championshipListWin", "newLicenseWin",   "newChannelWin"};
    auto shown = [&] {
        std::string names;
        for (const char* name : stage)
            if (Open(name))
                names += std::string(names.empty() ? "" : " ") + name;
        return names;
    };
    const struct {
        const char* button;
        const char* window;
    } steps[] = {
        {"garageBtn", "newGarageWin"},          {"partShopBtn", "newPartShopWin"},
        {"carShopBtn", "newCarShopWin"},        {"agencyBtn", "newAgencyShopWin"},
        {"communityMenuBtn", "newCommunityWin"}, {"championshipMenuBtn", "championshipListWin"},
        {"partShopBtn", "newPartShopWin"},      {"licenseMenuBtn", "newLicenseWin"},
    };
    for (const auto& step : steps) {
        auto* button = Find<ButtonWidget>(step.button);
        ASSERT_NE(button, nullptr) << step.button;
        button->Click();
        EXPECT_EQ(shown(), step.window) << "after " << step.button;
    }
    Find<ButtonWidget>("partShopBtn")->Click();
    ASSERT_EQ(shown(), "newPartShopWin");
    EXPECT_TRUE(Act(garage, "setRaceType quickRace"));
    EXPECT_TRUE(Act(garage, "createQuickRace"));
    EXPECT_EQ(shown(), "newChannelWin");
}

}  // namespace
