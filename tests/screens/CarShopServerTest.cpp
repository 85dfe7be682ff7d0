// The car dealer against the protocol test server (a real process, with its sample accounts):
// Alice logs in, the first showing of the dealer asks for the shop's item list and later ones do
// not; a refused purchase shows the failure and spends nothing, an accepted one spends once and
// selects the new car.

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "game/CarStats.h"
#include "game/PartRules.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "game/session/ConnectionListener.h"
#include "game/session/SessionListeners.h"
#include "render/Font.h"
#include "screens/GarageHost.h"
#include "screens/lists/MakerListWidget.h"
#include "screens/lists/NewListWindow.h"
#include "screens/shop/NewCarShopWindow.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/screens/ScreensTestSupport.h"
#include "tests/screens/ShopTestFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestServer.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drives the dealer window against a server process and checks how each answer changes the
// session, the window and what the player is told. An action handed to the window leads to a
// request, the test pumps until the session calls ShopEvents, and ShopEvents passes the answer to
// the window, which reports back through ShopHost. ShopHost writes down messages and counts waits,
// and its other calls do nothing. Login has to be complete before the window is shown, and the
// server is told its result before a purchase is sent.
class ShopHost : public GarageHost {
public:
    void OpenInputWindow(const char16_t*, int, const char*, const char*) override {}
    void StartWhisper(const char16_t*) override {}
    void ShowMessage(const char16_t* text, int) override { messages.push_back(text ? text : u""); }
    void ShowWaitResponse(int) override { ++waits; }
    void HideWaitResponse() override { ++waitsEnded; }
    void OpenConfirmWindow(const char16_t*, const char*, const char*, const Price*) override {}
    void UpdateMoneyDisplay() override {}
    void UpdateCurrentCarLabel() override {}
    void UnloadGarageCar() override {}
    std::vector<std::u16string> messages;
    int waits = 0;
    int waitsEnded = 0;
};

// What the garage scene does with the answers: hands them to the dealer.
class ShopEvents : public SessionListener, public ConnectionListener, public GarageListener {
public:
    void OnLoginComplete() override { loggedIn = true; }
    void OnCarPartsChanged(const std::vector<OwnedPart>&) override { ++partsChanged; }
    void OnShopItems(const std::vector<ItemInfo>&, const char* shopName) override
    {
        ++itemLists;
        // The count above takes in each list that arrives, but the window hears of a list only
        // when it carries the dealer's own window name. The null checks cover an answer that comes
        // before SetUp has set the pointer, and one without a shop name.
        if (shop && shopName && std::strcmp(shopName, "newCarShopWin") == 0)
            shop->OnShopItems();
    }
    void OnRecv1062(std::uint8_t result, int carId, std::uint32_t itemId, std::uint32_t, std::uint32_t) override
    {
        ++carResults;
        if (shop)
            shop->OnBuyCarResult(result, carId, itemId);
    }

    NewCarShopWindow* shop = nullptr;
    bool loggedIn = false;
    int partsChanged = 0;
    int itemLists = 0;
    int carResults = 0;
};

class CarShopServerTest : public screens_test::ShopServerTest {
protected:
    void SetUp() override
    {
        // The listener goes in before the window exists, so events.shop stays null until the
        // window has been loaded and given its host.
        LoadServerShopUi({{"newCarShopWindow", &CreateInstance<Widget, NewCarShopWindow>},
                          {"newCarListWindow", &CreateInstance<Widget, NewCarListWindow>},
                          {"makerList", &CreateInstance<Widget, MakerListWidget>}},
                         &events);
        shop = LoadWindow<NewCarShopWindow>("newCarShopWindow", "newCarShopWin");
        ASSERT_NE(shop, nullptr);
        shop->SetHost(&host);
        events.shop = shop;
    }
    // Runs before the fixture's members are destroyed, so events and host still exist while the
    // session is being stopped.
    void TearDown() override { StopServerSession(); }
    bool Act(const char* text)
    {
        // The parsed tree lives for this one call, so the node passed to HandleAction is gone once
        // Act returns.
        DataNode root("__none__");
        EXPECT_TRUE(root.ParseBuffer(text, std::strlen(text)));
        return shop->HandleAction(shop, root.FirstChild());
    }

    ShopEvents events;
    ShopHost host;
    NewCarShopWindow* shop = nullptr;
};

TEST_F(CarShopServerTest, TheItemListIsAskedOnceAndEachAnswerPaysAsItSays)
{
    // Login alone is not enough: the wait also needs the first parts list.
    ASSERT_NO_FATAL_FAILURE(LogInAlice([&] { return events.loggedIn && events.partsChanged == 1; }));

    shop->Show();
    EXPECT_EQ(host.waits, 1);
    EXPECT_FALSE(server.Await("packet port=channel type=1070", pump).empty()) << server.All();
    ASSERT_TRUE(PumpUntil([&] { return events.itemLists == 1; })) << server.All();
    EXPECT_TRUE(session->HasShopItems());
    EXPECT_EQ(host.waitsEnded, 1);
    shop->Hide();
    shop->Show();
    // The condition is false throughout, so this pumps for the whole limit of 200 and gives a
    // second request time to show up in the server's record.
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(Count(server.All(), "type=1070"), 1) << "the second showing does not ask";

    const int gripCar = IdCatalog::IdOf("car", "car.sampleGrip");
    Price price;
    GetCarPrice(gripCar, price);
    // Taken before both purchases: the refused one must leave these figures alone, and the
    // accepted one is measured from the same start.
    const std::int64_t money = session->GetMoney();
    const int cars = session->GetOwnedCarCount();
    ASSERT_TRUE(server.Command("garage result=1"));
    shop->ShowCar(gripCar);
    Act("startOpenPaintWin");
    Act("paintWinBuy");
    ASSERT_TRUE(PumpUntil([&] { return events.carResults == 1; })) << server.All();
    EXPECT_EQ(host.messages.back(), std::u16string(LookupString("purchase_failed")));
    EXPECT_EQ(session->GetMoney(), money);
    EXPECT_EQ(session->GetOwnedCarCount(), cars);

    ASSERT_TRUE(server.Command("garage result=0"));
    Act("startOpenPaintWin");
    Act("paintWinBuy");
    ASSERT_TRUE(PumpUntil([&] { return events.carResults == 2; })) << server.All();
    EXPECT_EQ(host.messages.back(), std::u16string(LookupString("str_con_purchase")));
    EXPECT_EQ(session->GetMoney(), money - price.money) << "paid once";
    ASSERT_EQ(session->GetOwnedCarCount(), cars + 1);
    // The bought car stands last in the list, and its item id must now be the selected one.
    EXPECT_EQ(session->GetSelectedCarItemId(), session->GetOwnedCars().back().itemId);
}

}  // namespace
