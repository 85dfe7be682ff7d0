// The consumables shop over the game's own definition and the run directory's data, offline,
// with the sample car owned and selected: the categories, an item's price and description, the
// purchase checks in their order, the record one purchase sends and the answer's handling; then
// against the protocol test server (a real process): a purchase asks once and its answer pays.

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "game/CarStats.h"
#include "game/PartRules.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "game/session/SessionHelpers.h"
#include "game/session/ConnectionListener.h"
#include "game/session/SessionListeners.h"
#include "render/Font.h"
#include "screens/GarageHost.h"
#include "screens/garage/ConsumptionItemWindow.h"
#include "screens/lists/NewListWindow.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/screens/ScreensTestSupport.h"
#include "tests/screens/ShopTestFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestServer.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ButtonWidget.h"
#include "ui/ClassFactory.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kCarItem = 50;
constexpr int kBooster = 36;
constexpr int kGas = 38;
constexpr int kTire = 39;

class RecordingHost : public GarageHost {
public:
    void OpenInputWindow(const char16_t*, int, const char*, const char*) override {}
    void StartWhisper(const char16_t*) override {}
    void ShowMessage(const char16_t* text, int flag) override
    {
        messages.push_back(text ? text : u"");
        flags.push_back(flag);
    }
    void ShowWaitResponse(int ms) override { waits.push_back(ms); }
    void HideWaitResponse() override { ++waitsEnded; }
    void OpenConfirmWindow(const char16_t* text, const char* ok, const char* cancel, const Price* price) override
    {
        confirmText = text ? text : u"";
        confirmOk = ok ? ok : "";
        confirmCancel = cancel ? cancel : "";
        confirmPrice = price ? *price : Price{};
        ++confirms;
    }
    void UpdateMoneyDisplay() override { ++moneyUpdates; }
    void UpdateCurrentCarLabel() override { ++carLabelUpdates; }
    void UnloadGarageCar() override {}

    std::vector<std::u16string> messages;
    std::vector<int> flags;
    std::vector<int> waits;
    int waitsEnded = 0;
    std::u16string confirmText;
    std::string confirmOk;
    std::string confirmCancel;
    Price confirmPrice;
    int confirms = 0;
    int moneyUpdates = 0;
    int carLabelUpdates = 0;
};

class ConsumptionItemWindowTest : public screens_test::ShopWindowTest {
protected:
    static void SetUpTestSuite()
    {
        // Two boosters of the test's own: one sold without shots, one not for sale yet.
        LoadShopData("testBoosters.g", "rocket\n    9 zeroShot\n    10 lockedShot\n");
        DataNode* root = GetDataRoot();
        DataNode parsed("__none__");
        const char text[] = "zeroShot ( text $part_nitroShot, money 10, repeat 0 )\n"
                            "lockedShot ( text $part_nitroShot, money 10, repeat 1, locked true )\n";
        ASSERT_TRUE(parsed.ParseBuffer(text, sizeof text - 1));
        for (const char* name : {"zeroShot", "lockedShot"}) {
            root->FindPath("globalParts.rocket")->AppendChild(new DataNode(name));
            root->FindPath("part.rocket")->AppendChild(parsed.RemoveChild(parsed.FirstChild()));
        }
    }
    static void TearDownTestSuite() { UnloadShopData(); }
    void SetUp() override
    {
        LoadShopUi({{"consumptionItemWindow", &CreateInstance<Widget, ConsumptionItemWindow>},
                    {"newPartListWindow", &CreateInstance<Widget, NewPartListWindow>}});
        StartOfflinePlayer(100000, 100, {kCarItem});
        window = LoadWindow<ConsumptionItemWindow>("consumptionItemWindow", "consumptionItemWin");
        ASSERT_NE(window, nullptr);
        window->SetHost(&host);
        window->Show();
    }
    void TearDown() override { UnloadShopUi(); }
    bool Act(const char* text)
    {
        DataNode root("__none__");
        EXPECT_TRUE(root.ParseBuffer(text, std::strlen(text)));
        return window->HandleAction(window, root.FirstChild());
    }
    template <class T>
    T* Child(const char* name)
    {
        auto* widget = dynamic_cast<T*>(window->FindWidget(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    std::u16string Label(const char* name) { return Child<LabelWidget>(name)->GetText(); }
    std::u16string LastMessage() const { return host.messages.empty() ? u"" : host.messages.back(); }
    static std::u16string Text(const char* key) { return LookupString(key); }
    std::vector<OwnedPart> Parts(std::uint32_t type) const
    {
        std::vector<OwnedPart> parts;
        for (const OwnedPart& part : session->GetOwnedParts())
            if (part.partType == type)
                parts.push_back(part);
        return parts;
    }
    static int Id(const char* type, const char* name) { return IdCatalog::IdOf(type, name); }

    ConsumptionItemWindow* window = nullptr;
    RecordingHost host;
};

TEST_F(ConsumptionItemWindowTest, OpensOnTheBoostersWithNothingChosen)
{
    EXPECT_EQ(window->GetCategory(), kBooster);
    EXPECT_EQ(window->GetItem(), 0);
    EXPECT_EQ(Label("itemNameLabel"), Text("part_rocket"));
    NewPartListWindow* list = window->GetItemList();
    EXPECT_TRUE(list->IsVisible());
    EXPECT_NE(list->FindItemButton(Id("rocket", "nitroShot")), nullptr);
    EXPECT_NE(list->FindItemButton(Id("rocket", "sampleRocket")), nullptr);
    EXPECT_EQ(Child<ListWidget>("itemDescList")->GetRowCount(), 0);
}

TEST_F(ConsumptionItemWindowTest, EachCategoryButtonListsItsItems)
{
    struct Case {
        const char* word;
        int type;
        const char* item;
        const char* title;
    };
    for (const Case& c : {Case{"ecu", kGas, "premiumFuel", "part_ecu"}, Case{"compound", kTire, "softCompound", "part_compound"},
                          Case{"rocket", kBooster, "nitroShot", "part_rocket"}}) {
        EXPECT_TRUE(Act(c.word)) << c.word;
        EXPECT_EQ(window->GetCategory(), c.type) << c.word;
        EXPECT_NE(window->GetItemList()->FindItemButton(Id(c.word, c.item)), nullptr) << c.word;
        EXPECT_EQ(Label("itemNameLabel"), Text(c.title)) << c.word;
    }
    // The buttons of the definition carry those words.
    for (const char* button : {"boosterBtn", "premiumGasBtn", "premiumTireBtn"})
        EXPECT_NE(Child<ButtonWidget>(button)->GetAction(), nullptr) << button;
}

TEST_F(ConsumptionItemWindowTest, TheSameCategoryTwiceKeepsItsListAndAnUnknownWordTravelsOn)
{
    ButtonWidget* before = window->GetItemList()->FindItemButton(Id("rocket", "nitroShot"));
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(Act("rocket")) << "consumed";
    EXPECT_EQ(window->GetItemList()->FindItemButton(Id("rocket", "nitroShot")), before) << "not filled again";
    EXPECT_FALSE(Act("closeModeless")) << "no part type: the scene's";
    EXPECT_FALSE(Act("paintTheTown"));
    EXPECT_EQ(window->GetCategory(), kBooster);
}

TEST_F(ConsumptionItemWindowTest, AnItemShowsItsPriceAndDescription)
{
    Act("ecu");
    const int fuel = Id("ecu", "premiumFuel");
    EXPECT_TRUE(Act(("ItemId " + std::to_string(fuel)).c_str()));
    EXPECT_EQ(window->GetItem(), fuel);
    Price price;
    GetPartPrice(0, kGas, fuel, price);
    EXPECT_EQ(price.money, 600);
    EXPECT_EQ(Label("itemMoneyLabel"), u"600");
    EXPECT_EQ(Label("itemCashLabel"), u"0");
    auto* desc = Child<ListWidget>("itemDescList");
    ASSERT_GE(desc->GetRowCount(), 1);
    std::u16string joined;
    for (int row = 0; row < desc->GetRowCount(); ++row)
        joined += (row ? u" " : u"") + std::u16string(desc->GetCellText(row, 0));
    EXPECT_EQ(joined, Text("premiumFuel_desc"));
    // A number that is none is refused.
    for (const char* text : {"ItemId x1", "ItemId", "ItemId -3"}) {
        EXPECT_TRUE(Act(text)) << text;
        EXPECT_EQ(window->GetItem(), fuel) << text;
    }
    EXPECT_TRUE(log.Contains("the item id is no number")) << log.All();
    // Another category clears the description.
    Act("compound");
    EXPECT_EQ(desc->GetRowCount(), 0);
}

TEST_F(ConsumptionItemWindowTest, ThePurchaseChecksComeInTheirOrder)
{
    // Nothing chosen is said first, even for a player who could not pay.
    PlayerInfo poor;
    session->Garage().SetPlayerInfo(poor);
    EXPECT_TRUE(Act("askBuyItem"));
    EXPECT_EQ(LastMessage(), Text("str_dont_select_part"));
    Act("ItemId 10");
    Act("askBuyItem");
    EXPECT_EQ(LastMessage(), Text("str_cant_buy_locked_part"));
    const int nitro = Id("rocket", "nitroShot");
    Act(("ItemId " + std::to_string(nitro)).c_str());
    Act("askBuyItem");
    EXPECT_EQ(LastMessage(), Text("str_insufficient_funds"));
    EXPECT_EQ(host.confirms, 0);
    PlayerInfo rich;
    rich.money = 100000;
    session->Garage().SetPlayerInfo(rich);
    Act("askBuyItem");
    ASSERT_EQ(host.confirms, 1) << "every check passed";
    EXPECT_EQ(host.confirmOk, "buyItem");
    EXPECT_EQ(host.confirmCancel, "closeModal");
    EXPECT_EQ(host.confirmPrice.money, 1500);
    char16_t expected[260];
    SafeSwprintfPositional(expected, 260, LookupString("str_confirm_buy_fmt"), LookupString("nitroShot_desc_short"));
    EXPECT_EQ(host.confirmText, expected);
    EXPECT_NE(host.confirmText.find(Text("nitroShot_desc_short")), std::u16string::npos);
    // One owned already.
    OwnedPart owned;
    owned.itemId = 77;
    owned.partType = kBooster;
    owned.partId = static_cast<std::uint32_t>(nitro);
    owned.flag = 2;
    session->Garage().SetOwnedParts({owned});
    Act("askBuyItem");
    EXPECT_EQ(LastMessage(), Text("str_already_bought_part"));
    EXPECT_EQ(host.confirms, 1);
    for (int flag : host.flags)
        EXPECT_EQ(flag, 0);
}

TEST_F(ConsumptionItemWindowTest, APurchaseSendsOneRecordOfTheItemsUses)
{
    Act("ItemId 9");
    window->BuyItem();
    EXPECT_TRUE(log.Contains("booster's repeat count is 0")) << log.All();
    EXPECT_TRUE(Parts(kBooster).empty()) << "nothing sent";
    EXPECT_TRUE(host.waits.empty());
    Act("compound");
    const int soft = Id("compound", "softCompound");
    Act(("ItemId " + std::to_string(soft)).c_str());
    window->BuyItem();
    ASSERT_EQ(Parts(kTire).size(), 1u);
    const OwnedPart record = Parts(kTire)[0];
    EXPECT_EQ(record.partId, static_cast<std::uint32_t>(soft));
    EXPECT_EQ(record.flag, 2u) << "its repeat count";
    EXPECT_EQ(record.parentId, 0u) << "for no car";
    EXPECT_EQ(record.partState, 0u);
    EXPECT_EQ(host.waits, std::vector<int>{5000});
}

TEST_F(ConsumptionItemWindowTest, TheAnswerSpendsOnceOrNothing)
{
    Act("ecu");
    const int fuel = Id("ecu", "premiumFuel");
    Act(("ItemId " + std::to_string(fuel)).c_str());
    const std::int64_t money = session->GetMoney();
    OwnedPart bought;
    bought.partType = kGas;
    bought.partId = static_cast<std::uint32_t>(fuel);
    bought.flag = 3;
    window->OnBuyItemResult(1, 1, &bought);
    EXPECT_EQ(LastMessage(), Text("purchase_failed"));
    EXPECT_EQ(session->GetMoney(), money);
    EXPECT_EQ(host.moneyUpdates, 0);
    // No records: nothing spent, the rest done all the same.
    window->OnBuyItemResult(0, 0, nullptr);
    EXPECT_EQ(session->GetMoney(), money);
    EXPECT_EQ(LastMessage(), Text("purchase_success"));
    EXPECT_EQ(host.flags.back(), 1);
    EXPECT_EQ(host.moneyUpdates, 1);
    EXPECT_EQ(host.carLabelUpdates, 1);
    EXPECT_NE(window->GetItemList()->FindItemButton(fuel), nullptr) << "the list filled again";
    window->OnBuyItemResult(0, 1, &bought);
    EXPECT_EQ(session->GetMoney(), money - 600);
    EXPECT_EQ(host.waitsEnded, 3) << "every answer ends the wait";
}

// What the garage scene does with the answers: hands the purchase's to the open window.
class ItemEvents : public SessionListener, public ConnectionListener, public GarageListener {
public:
    void OnLoginComplete() override { loggedIn = true; }
    void OnCarPartsChanged(const std::vector<OwnedPart>&) override { ++partsChanged; }
    void OnRecv1075(std::uint8_t result, int count, const OwnedPart* parts) override
    {
        ++results;
        if (window)
            window->OnBuyItemResult(result, count, parts);
    }

    ConsumptionItemWindow* window = nullptr;
    bool loggedIn = false;
    int partsChanged = 0;
    int results = 0;
};

class ConsumptionItemServerTest : public screens_test::ShopServerTest {
protected:
    void SetUp() override
    {
        LoadServerShopUi({{"consumptionItemWindow", &CreateInstance<Widget, ConsumptionItemWindow>},
                          {"newPartListWindow", &CreateInstance<Widget, NewPartListWindow>}},
                         &events);
        window = LoadWindow<ConsumptionItemWindow>("consumptionItemWindow", "consumptionItemWin");
        ASSERT_NE(window, nullptr);
        window->SetHost(&host);
        events.window = window;
    }
    void TearDown() override { StopServerSession(); }
    bool Act(const char* text)
    {
        DataNode root("__none__");
        EXPECT_TRUE(root.ParseBuffer(text, std::strlen(text)));
        return window->HandleAction(window, root.FirstChild());
    }

    ItemEvents events;
    RecordingHost host;
    ConsumptionItemWindow* window = nullptr;
};

TEST_F(ConsumptionItemServerTest, APurchaseIsAskedOnceAndItsAnswerPaysAsItSays)
{
    ASSERT_NO_FATAL_FAILURE(LogInAlice([&] { return events.loggedIn && events.partsChanged == 1; }));

    window->Show();
    Act("ecu");
    const int fuel = IdCatalog::IdOf("ecu", "premiumFuel");
    Act(("ItemId " + std::to_string(fuel)).c_str());
    const std::int64_t money = session->GetMoney();
    ASSERT_GE(money, 600);

    ASSERT_TRUE(server.Command("garage result=1"));
    window->BuyItem();
    EXPECT_EQ(host.waits, std::vector<int>{5000});
    ASSERT_TRUE(PumpUntil([&] { return events.results == 1; })) << server.All();
    EXPECT_EQ(Count(server.All(), "type=1074"), 1) << server.All();
    EXPECT_EQ(host.waitsEnded, 1);
    EXPECT_EQ(host.messages.back(), std::u16string(LookupString("purchase_failed")));
    EXPECT_EQ(session->GetMoney(), money);

    ASSERT_TRUE(server.Command("garage result=0"));
    window->BuyItem();
    ASSERT_TRUE(PumpUntil([&] { return events.results == 2; })) << server.All();
    EXPECT_EQ(Count(server.All(), "type=1074"), 2) << "one request a purchase";
    EXPECT_EQ(host.messages.back(), std::u16string(LookupString("purchase_success")));
    EXPECT_EQ(session->GetMoney(), money - 600) << "paid once";
}

}  // namespace
