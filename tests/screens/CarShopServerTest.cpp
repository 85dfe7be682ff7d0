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
#include "game/SessionGarageRules.h"
#include "net/GameSession.h"
#include "net/Network.h"
#include "net/session/ConnectionListener.h"
#include "net/session/GarageRules.h"
#include "net/session/SessionListeners.h"
#include "render/Font.h"
#include "screens/GarageHost.h"
#include "screens/lists/MakerListWidget.h"
#include "screens/lists/NewListWindow.h"
#include "screens/shop/NewCarShopWindow.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/screens/ScreensTestSupport.h"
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

class CarShopServerTest : public render_test::GlTest {
protected:
    static void SetUpTestSuite()
    {
        GlTest::SetUpTestSuite();
        CreateResourceManager(GAME_RUN_DIR "/Resource");
        IdCatalog::Clear();
        ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
        CreateDataRoot(GAME_RUN_DIR "/Resource/Data");
        ASSERT_TRUE(LoadStringTable("Data/string/english.g"));
        InitFonts();
    }
    static void TearDownTestSuite()
    {
        ClearCarStats();
        ShutdownFonts();
        ClearStringTable();
        DestroyDataRoot();
        IdCatalog::Clear();
        GlTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        GlTest::SetUp();
        RegisterWidgetClasses(map);
        ClassFactory::Register(map, "newCarShopWindow", &CreateInstance<Widget, NewCarShopWindow>);
        ClassFactory::Register(map, "newCarListWindow", &CreateInstance<Widget, NewCarListWindow>);
        ClassFactory::Register(map, "makerList", &CreateInstance<Widget, MakerListWidget>);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
        uiText = screens_test::ReadText(GAME_SOURCE_DIR "/Asset/Data/ui.g");
        hooks.Load(uiText, "client");
        SetGarageRules(GetGameGarageRules());
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        session->SetNullScene(&events);
        shop = new NewCarShopWindow();
        ASSERT_TRUE(hooks.GetWindowManager()->LoadTopLevelWindow(hooks.GetById("newCarShopWindow", "newCarShopWin"),
                                                                 shop));
        shop->SetHost(&host);
        events.shop = shop;
    }
    void TearDown() override
    {
        hooks.GetWindowManager()->Clear();
        DestroyNetwork();
        SetNetEvents(nullptr);
        DestroyGameSession();
        SetGarageRules(nullptr);
        SetWidgetFactoryMap(nullptr);
        GlTest::TearDown();
    }
    bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            UpdateNetwork(now);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    bool Act(const char* text)
    {
        DataNode root("__none__");
        EXPECT_TRUE(root.ParseBuffer(text, std::strlen(text)));
        return shop->HandleAction(shop, root.FirstChild());
    }
    static int Count(const std::string& text, const std::string& part)
    {
        int count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    LogCapture log;
    WidgetFactoryMap map;
    ui_test::UiHooks hooks;
    std::string uiText;
    TestServer server;
    ShopEvents events;
    ShopHost host;
    GameSession* session = nullptr;
    NewCarShopWindow* shop = nullptr;
    std::uint32_t now = 1000;
    TestServer::Pump pump = [this] { UpdateNetwork(now); };
};

TEST_F(CarShopServerTest, TheItemListIsAskedOnceAndEachAnswerPaysAsItSays)
{
    ASSERT_TRUE(server.IsRunning());
    StartNetwork();
    SetNetEvents(session);
    ASSERT_NE(ConnectLoginServer(server.LoginAddress(), "alice", "wonderland"), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return events.loggedIn && events.partsChanged == 1; })) << log.All() << server.All();

    shop->Show();
    EXPECT_EQ(host.waits, 1);
    EXPECT_FALSE(server.Await("packet port=channel type=1070", pump).empty()) << server.All();
    ASSERT_TRUE(PumpUntil([&] { return events.itemLists == 1; })) << server.All();
    EXPECT_TRUE(session->HasShopItems());
    EXPECT_EQ(host.waitsEnded, 1);
    shop->Hide();
    shop->Show();
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(Count(server.All(), "type=1070"), 1) << "the second showing does not ask";

    const int gripCar = IdCatalog::IdOf("car", "car.sampleGrip");
    Price price;
    GetCarPrice(gripCar, price);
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
    EXPECT_EQ(session->GetSelectedCarItemId(), session->GetOwnedCars().back().itemId);
}

}  // namespace
