// The tuning shop over the game's own definition and the run directory's data, offline, with the
// sample car owned and selected: the categories and their default types, the purchase checks in
// their order, boosters, decal placements and their records, the number decal's digits.

#include "car/CarGrade.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "game/CarStats.h"
#include "game/GameDataHelpers.h"
#include "game/PartRules.h"
#include "game/session/GameSession.h"
#include "game/session/SessionHelpers.h"
#include "platform/Gl.h"
#include "render/Font.h"
#include "render/Node.h"
#include "screens/GarageHost.h"
#include "screens/lists/MakerListWidget.h"
#include "screens/lists/NewListWindow.h"
#include "screens/lists/ShopData.h"
#include "screens/shop/NewPartShopWindow.h"
#include "screens/shop/NumberDecalWidget.h"
#include "screens/shop/ShopPreviews.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/screens/ScreensTestSupport.h"
#include "tests/screens/ShopTestFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ButtonWidget.h"
#include "ui/ClassFactory.h"
#include "ui/LabelWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Tests the shop by sending it action text, as its buttons would, and reads the outcome from its
// getters, its named child widgets, the session's parts and money, the host's messages and the
// log. A purchase has two entries: "confirmBuyPart" runs the checks and opens the question, while
// "buyPart" sends the request at once. Offline the session answers within that request, so a test
// that wants the shop's reaction calls OnBuyPartsResult itself. A second fixture leaves the shop
// out: it draws the mirror and dashboard previews through GL and judges them by single pixels.
constexpr std::uint32_t kSampleCar = 101;
constexpr std::uint32_t kGripCar = 103;
constexpr std::uint32_t kCarItem = 50;
// A second owned car, so that a muffler can be owned without sitting on the selected car.
constexpr std::uint32_t kOtherCarItem = 51;

// Keeps the message texts and drops their flags; the other calls do nothing, so a test does not
// see them.
class RecordingHost : public GarageHost {
public:
    void OpenInputWindow(const char16_t*, int, const char*, const char*) override {}
    void StartWhisper(const char16_t*) override {}
    void ShowMessage(const char16_t* text, int) override { messages.push_back(text ? text : u""); }
    void ShowWaitResponse(int) override {}
    void HideWaitResponse() override {}
    void OpenConfirmWindow(const char16_t*, const char*, const char*, const Price*) override {}
    void UpdateMoneyDisplay() override {}
    void UpdateCurrentCarLabel() override {}
    void UnloadGarageCar() override {}
    std::vector<std::u16string> messages;
};

class PartShopWindowTest : public screens_test::ShopWindowTest {
protected:
    static void SetUpTestSuite()
    {
        // A booster sold without shots; tail pipes the data gives no text of their own.
        LoadShopData("zeroBooster.g", "rocket\n    9 zeroShot\nmuffler\n    9 bareMuffler\n");
        DataNode* root = GetDataRoot();
        // The grafted muffler has a price but no text, which is the case the title test at the end
        // of the file needs.
        Graft(root->FindPath("car.sample.muffler"), "bareMuffler ( money 100, cash 0 )\n");
        // A global part needs two entries, its name under globalParts.rocket and its data under
        // part.rocket. With repeat 0 it can be chosen and then has to be stopped at the purchase.
        root->FindPath("globalParts.rocket")->AppendChild(new DataNode("zeroShot"));
        Graft(root->FindPath("part.rocket"), "zeroShot ( text $part_nitroShot, money 10, repeat 0 )\n");
    }
    static void TearDownTestSuite() { UnloadShopData(); }
    void SetUp() override
    {
        // The class factories have to be known before LoadWindow reads the definition, because the
        // definition's node names choose the classes that Child later casts to.
        LoadShopUi({{"newPartShopWindow", &CreateInstance<Widget, NewPartShopWindow>},
                    {"newPartListWindow", &CreateInstance<Widget, NewPartListWindow>},
                    {"newPaintListWindow", &CreateInstance<Widget, NewPaintListWindow>},
                    {"newWheelListWindow", &CreateInstance<Widget, NewWheelListWindow>},
                    {"newDecalListWindow", &CreateInstance<Widget, NewDecalListWindow>},
                    {"makerList", &CreateInstance<Widget, MakerListWidget>},
                    {"numberDecal", &CreateInstance<Widget, NumberDecalWidget>},
                    {"roomMirrorPreview", &CreateInstance<Widget, RoomMirrorWidget>},
                    {"dashboardPreview", &CreateInstance<Widget, DashboardWidget>}});
        StartOfflinePlayer(100000, 100, {kCarItem, kOtherCarItem});
        shop = LoadWindow<NewPartShopWindow>("newPartShopWindow", "newPartShopWin");
        ASSERT_NE(shop, nullptr);
        // The host comes before Show, so that it is in place for whatever the shop reports from
        // then on.
        shop->SetHost(&host);
        shop->Show();
    }
    void TearDown() override { UnloadShopUi(); }
    // The source defaults to the shop. A bare "category" names no page, so there the tab button
    // must be passed as the source.
    bool Act(const char* text, Widget* source = nullptr)
    {
        DataNode root("__none__");
        EXPECT_TRUE(root.ParseBuffer(text, std::strlen(text)));
        return shop->HandleAction(source ? source : shop, root.FirstChild());
    }
    // A missing name and a widget of another class both end as null. The failure is recorded but
    // does not stop the test, so a caller that goes on to use a doubtful pointer should check it
    // with ASSERT first.
    template <class T>
    T* Child(const char* name)
    {
        auto* widget = dynamic_cast<T*>(shop->FindWidget(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    std::u16string LastMessage() const { return host.messages.empty() ? u"" : host.messages.back(); }
    static std::u16string Text(const char* key) { return LookupString(key); }
    // A window just asked for may still be pending rather than open; either state counts as the
    // question having been put.
    bool ConfirmOpen() { return hooks.GetWindowManager()->IsModalOpen(Child<WindowWidget>("confirmBuyWin")) ||
                                hooks.GetWindowManager()->IsPending(Child<WindowWidget>("confirmBuyWin")); }
    // Returns copies in the session's order, filtered by type alone. Which car a part belongs to
    // has to be read from its parentId.
    std::vector<OwnedPart> Parts(std::uint32_t type) const
    {
        std::vector<OwnedPart> parts;
        for (const OwnedPart& part : session->GetOwnedParts())
            if (part.partType == type)
                parts.push_back(part);
        return parts;
    }

    NewPartShopWindow* shop = nullptr;
    RecordingHost host;
};

TEST_F(PartShopWindowTest, CategoriesOpenOnTheirDefaultTypes)
{
    EXPECT_EQ(shop->GetPage(), 1) << "the engines first";
    EXPECT_EQ(shop->GetPartType(), 5);
    struct Case {
        int page;
        int type;
    };
    // Page 1 comes last because it is already open at the start: by then three other pages have
    // been shown, so coming back to type 5 is a real change.
    for (const Case& c : {Case{0, 13}, Case{2, 11}, Case{5, 34}, Case{1, 5}}) {
        shop->ShowCategory(c.page);
        EXPECT_EQ(shop->GetPartType(), c.type) << c.page;
        for (int i = 0; i < NewPartShopWindow::kCategories; ++i) {
            // The widget names are put together from the category's name. An open page shows its
            // window and its "SelBtn" tab and hides the plain "Btn" tab; for the other pages it is
            // the other way round.
            const std::string name = NewPartShopWindow::kCategoryNames[i];
            EXPECT_EQ(Child<Widget>((name + "PartWin").c_str())->IsVisible(), i == c.page) << name;
            EXPECT_EQ(Child<Widget>((name + "PartSelBtn").c_str())->IsVisible(), i == c.page) << name;
            EXPECT_EQ(Child<Widget>((name + "PartBtn").c_str())->IsVisible(), i != c.page) << name;
        }
    }
    // The paint shows the paint list alone; the dress-up page keeps it.
    shop->ShowCategory(0);
    EXPECT_TRUE(Act("partType paint"));
    EXPECT_EQ(shop->GetPartType(), 21);
    EXPECT_TRUE(Child<Widget>("newPaintListWin")->IsVisible());
    EXPECT_FALSE(Child<Widget>("newPartListWin")->IsVisible());
    EXPECT_FALSE(Child<Widget>("newEngineListWin")->IsVisible());
    // The engine page replaces the paint's type 21 with its own 5. That type has no place on page
    // 0, which therefore falls back to its default 13 instead of returning to the paint.
    shop->ShowCategory(1);
    shop->ShowCategory(0);
    EXPECT_EQ(shop->GetPartType(), 13) << "the engine is no dress-up type";
    // A category tab as the sender opens its page.
    EXPECT_TRUE(Act("category", Child<Widget>("etcPartBtn")));
    EXPECT_EQ(shop->GetPage(), 5);
}

TEST_F(PartShopWindowTest, TheChecksComeInOrderNoneOwnedLockedFunds)
{
    // The ids are looked up by name, so the test does not depend on how the catalog numbers its
    // parts.
    const int muffler = IdCatalog::IdOf("muffler", "sampleMuffler");
    const int carbon = IdCatalog::IdOf("bonnet", "carbonBonnet");
    shop->ShowCategory(0);
    Act("partType muffler");
    Act("confirmBuyPart");
    EXPECT_EQ(LastMessage(), Text("str_dont_select_part"));
    // The muffler owned on the other car still sells for this one.
    session->Garage().SetOwnedParts(
        {OwnedPart{70, kSampleCar, 9, static_cast<std::uint32_t>(muffler), kOtherCarItem, 0, 0}});
    Act(("selectPart " + std::to_string(muffler)).c_str());
    // The message about the missing selection is still recorded and would make the check for
    // silence below fail.
    host.messages.clear();
    Act("confirmBuyPart");
    EXPECT_TRUE(host.messages.empty()) << Utf16ToUtf8(LastMessage());
    EXPECT_TRUE(ConfirmOpen());
    // Closed so that the next "confirmBuyPart" starts without a question on the screen.
    hooks.GetWindowManager()->CloseTopModal();
    // The same part as before, but with the selected car as its parent. That one field turns a
    // permitted purchase into "already bought"; the selection itself still stands from above.
    session->Garage().SetOwnedParts({OwnedPart{70, kSampleCar, 9, static_cast<std::uint32_t>(muffler), kCarItem, 0, 0}});
    Act("confirmBuyPart");
    EXPECT_EQ(LastMessage(), Text("str_already_bought_part"));
    Act("partType bonnet");
    Act(("selectPart " + std::to_string(carbon)).c_str());
    Act("confirmBuyPart");
    EXPECT_EQ(LastMessage(), Text("str_cant_buy_locked_part"));
    // Player info as it is constructed, without the fixture's money. Together with the unlock item
    // below it leaves the funds as the check that fails.
    PlayerInfo poor;
    session->Garage().SetPlayerInfo(poor);
    ItemInfo unlock;
    // Names the model, type 14 and the bonnet's id, so the lock is lifted for this one part on
    // this model.
    unlock.SetPart(static_cast<int>(kSampleCar), 14, carbon, 1);
    session->Garage().AddItem(unlock);
    Act("confirmBuyPart");
    EXPECT_EQ(LastMessage(), Text("str_insufficient_funds"));
    Act("selectPart x1");
    EXPECT_TRUE(log.Contains("selectPart \"x1\" refused"));
}

TEST_F(PartShopWindowTest, ABoughtPartIsPaidOnceAndTheListRefills)
{
    const int muffler = IdCatalog::IdOf("muffler", "sampleMuffler");
    shop->ShowCategory(0);
    Act("partType muffler");
    Act(("selectPart " + std::to_string(muffler)).c_str());
    Price price;
    // Takes the price from the game's data, so the sum expected below follows the data instead of
    // a number written here.
    GetPartPrice(static_cast<int>(kSampleCar), 9, muffler, price);
    const std::int64_t money = session->GetMoney();
    // Goes straight to the request without the question, so no modal window has to be answered
    // first.
    Act("buyPart");
    ASSERT_EQ(Parts(9).size(), 1u);
    EXPECT_EQ(Parts(9)[0].parentId, kCarItem);
    // Offline the session answered inside the request; the scene hands the answer on.
    const OwnedPart bought = Parts(9)[0];
    // The first argument is the result: 0 leads to the purchase message, 1 further down to the
    // failure message. The part was copied above because its address is passed and the vector
    // returned by Parts is gone by now.
    shop->OnBuyPartsResult(0, 1, &bought);
    // The session took the money within the request. The result handler must not take it again,
    // which would leave the balance one price too low.
    EXPECT_EQ(session->GetMoney(), money - price.money);
    EXPECT_EQ(LastMessage(), Text("str_con_purchase"));
    EXPECT_EQ(shop->GetPartId(), -1) << "the list starts afresh";
    // A failed result changes the message but not the balance, which still shows the one purchase.
    shop->OnBuyPartsResult(1, 1, &bought);
    EXPECT_EQ(LastMessage(), Text("purchase_failed"));
    EXPECT_EQ(session->GetMoney(), money - price.money);
}

TEST_F(PartShopWindowTest, ABoosterWithoutShotsIsNotSent)
{
    shop->ShowCategory(5);
    Act("partType rocket");
    // 9 is the id the suite's setup gave zeroShot in the catalog.
    Act("selectPart 9");
    Act("buyPart");
    // The refusal happens before anything is sent, so no part of type 36 may turn up in the
    // session.
    EXPECT_TRUE(log.Contains("booster's repeat count is 0")) << log.All();
    EXPECT_TRUE(Parts(36).empty());
    const int nitro = IdCatalog::IdOf("rocket", "nitroShot");
    Act(("selectPart " + std::to_string(nitro)).c_str());
    Act("buyPart");
    ASSERT_EQ(Parts(36).size(), 1u);
    // For a booster the flag field holds the number of uses, here 3 from the data; for a decal the
    // same field holds its placement.
    EXPECT_EQ(Parts(36)[0].flag, 3u) << "its repeat count";
    EXPECT_EQ(Parts(36)[0].parentId, 0u) << "a global part belongs to no car";
}

TEST_F(PartShopWindowTest, DecalsToggleOnTheirLocationsAndGoOutInLocationOrder)
{
    shop->ShowCategory(4);
    // A click without a chosen decal is logged and leaves the location at 0, the value of an empty
    // one.
    Act("clickDecal 3");
    EXPECT_TRUE(log.Contains("First, select decal!"));
    EXPECT_EQ(shop->GetDecalAt(3), 0);
    const int stripe = IdCatalog::IdOf("decal", "stripe");
    const int plate = IdCatalog::IdOf("decal", "numberPlate");
    // The choice stays in force over several clicks, so the stripe goes to 5 and to 1 without
    // being selected again.
    Act(("selectDecal " + std::to_string(stripe)).c_str());
    Act("clickDecal 5");
    Act("clickDecal 1");
    EXPECT_EQ(shop->GetDecalAt(5), stripe);
    Act("clickDecal 5");
    EXPECT_EQ(shop->GetDecalAt(5), 0) << "the same decal again empties it";
    Act(("selectDecal " + std::to_string(plate)).c_str());
    Act("clickDecal 1");
    EXPECT_EQ(shop->GetDecalAt(1), plate) << "another decal replaces it";
    // The plate now lies on 1 and 0, clicked in that order. The purchase has to send them as 0 and
    // then 1, so the click order cannot pass for the location order.
    Act("clickDecal 0");
    Act("clickDecal 144");
    EXPECT_TRUE(log.Contains("decal location 144 refused"));
    Act("buyPart");
    const std::vector<OwnedPart> decals = Parts(37);
    ASSERT_EQ(decals.size(), 2u);
    OwnedCarSetup setup;
    // The setup tells which part the car wears for each type; the loop needs it to work out the
    // key each decal should carry.
    session->MakeCarSetup(true, kCarItem, setup);
    for (std::size_t n = 0; n < decals.size(); ++n) {
        // The low 16 bits of the flag are the location; the whole flag is compared with
        // ItemKeyMake below, which joins the location with the id of the part carrying it.
        const std::uint32_t location = decals[n].flag & 0xFFFFu;
        EXPECT_EQ(location, n) << "locations 0 then 1";
        EXPECT_EQ(decals[n].partId, static_cast<std::uint32_t>(plate));
        const char* carrier = GetDecalLocationPartType(static_cast<int>(location));
        ASSERT_NE(carrier, nullptr);
        // A decal on the body has no separate part to lie on, so the car's model id takes its
        // place. For the other carriers the type name is turned into an index into the setup's
        // parts.
        const std::uint32_t part = std::strcmp(carrier, "body") == 0 ? kSampleCar : setup.parts[PartTypeIdFromName(carrier)];
        EXPECT_EQ(decals[n].flag, ItemKeyMake(part, location));
    }
}

TEST_F(PartShopWindowTest, TheDigitsMakeTheNumberDecal)
{
    shop->ShowCategory(4);
    NumberDecalWidget* one = shop->GetDigit(0);
    NumberDecalWidget* ten = shop->GetDigit(1);
    NumberDecalWidget* hundred = shop->GetDigit(2);
    shop->UpdateNumberDecal();
    // The decal id is 121 plus the number shown: 000 gives 121, 001 gives 122 and 999 gives 1120.
    EXPECT_EQ(shop->GetPartId(), 121);
    one->GetUpButton()->Click();
    EXPECT_EQ(shop->GetPartId(), 122) << "\"updateNumber\" reached the shop";
    for (NumberDecalWidget* digit : {one, ten, hundred}) {
        // Counts down because 0 wraps to 9. The ones digit stands at 1 and takes two clicks, the
        // other two take one each.
        while (digit->GetValue() != 9)
            digit->GetDownButton()->Click();
    }
    EXPECT_TRUE(log.Contains("no number decal 1120")) << "999 is decal 1120, which the data lacks";
    one->GetUpButton()->Click();
    EXPECT_EQ(one->GetValue(), 0) << "up at 9 gives 0";
    // "show" picks one digit by name: it goes into the over state and shows its arrows, while the
    // others return to normal. A name that belongs to no digit gives false.
    Act("show ten");
    EXPECT_EQ(ten->GetState(), Widget::kStateOver);
    EXPECT_EQ(one->GetState(), Widget::kStateNormal);
    EXPECT_TRUE(ten->GetUpButton()->IsVisible());
    EXPECT_FALSE(one->GetUpButton()->IsVisible());
    EXPECT_FALSE(Act("show thousand"));
}

TEST_F(PartShopWindowTest, ADigitWithoutAParentSendsNothing)
{
    // A definition with just the three buttons the digit looks for, since the shop's own would
    // bring a parent with it.
    const char text[] = "numberDecal ( id loneDigit, bounds ( x 0, y 0, width 60, height 150 ), "
                        "button ( id upBtn ), button ( id numberBtn ), button ( id downBtn ) )\n";
    DataNode root("__none__");
    // sizeof counts the array's closing zero, which is not part of the text, hence the 1 taken
    // off.
    ASSERT_TRUE(root.ParseBuffer(text, sizeof text - 1));
    // Loaded as a top-level window, the digit has no parent to send "updateNumber" to. It must
    // still count and redraw, and do so without using the null parent.
    auto* digit = new NumberDecalWidget();
    ASSERT_TRUE(hooks.GetWindowManager()->LoadTopLevelWindow(root.FirstChild(), digit));
    ASSERT_EQ(digit->GetParent(), nullptr);
    hooks.actions.clear();
    DataNode click("click");
    EXPECT_TRUE(digit->HandleAction(digit->GetDownButton(), &click));
    EXPECT_EQ(digit->GetValue(), 9) << "down at 0 gives 9";
    EXPECT_NE(digit->GetNumberButton()->GetBackground(), nullptr) << "the figure changes";
    EXPECT_TRUE(hooks.actions.empty());
    // The same click with the digit itself as its source returns false, so the source and not the
    // action's name is what is tested.
    EXPECT_FALSE(digit->HandleAction(digit, &click)) << "only its two buttons count";
}

TEST_F(PartShopWindowTest, AMissingRoomMirrorOrDashboardKeepsThePreview)
{
    auto* mirror = Child<RoomMirrorWidget>("roomMirrorPreview");
    // Nothing has been shown yet, so keeping the preview means that the decoration is still null
    // after the failed call.
    mirror->ShowRoomMirror(7);
    EXPECT_TRUE(log.Contains("no room mirror 7"));
    EXPECT_EQ(mirror->GetDecoration(), nullptr);
    auto* dashboard = Child<DashboardWidget>("dashboardPreview");
    dashboard->ShowDashboard(7);
    EXPECT_TRUE(log.Contains("no dashboard 7"));
    EXPECT_EQ(dashboard->GetDashboard(), nullptr);
    // A horn without data says so; the first horn's data names its sound.
    shop->PlayHorn(7);
    EXPECT_TRUE(log.Contains("no sound of horn 7"));
    shop->PlayHorn(1);
    // The log is searched for the exact horn number, so the line already written for horn 7 does
    // not disturb this check.
    EXPECT_FALSE(log.Contains("no sound of horn 1"));
    EXPECT_STREQ(GetDataRoot()->GetString("part.horn.horn01.sound", ""), "sampleHorn");
}

TEST_F(PartShopWindowTest, TheCarsRoomMirrorAndDashboardAreTheOnesThePreviewsShow)
{
    // The race finds the installed parts by name, the shop by id: one node each.
    EXPECT_EQ(ShopPartData(static_cast<int>(kSampleCar), 33, 1), GetDataRoot()->FindPath("part.roomMirror.roomMirror01"));
    EXPECT_STREQ(IdCatalog::NameOf("dashboard", 1), "dashboard01");
    // Indexed by part type id, so it needs kPartTypeCount entries; the entries of room mirror (33)
    // and dashboard (34) are checked below.
    std::int32_t defaults[kPartTypeCount] = {};
    ShopDefaultParts(static_cast<int>(kSampleCar), defaults);
    EXPECT_EQ(defaults[33], 1);
    EXPECT_EQ(defaults[34], 1);

    auto* mirror = Child<RoomMirrorWidget>("roomMirrorPreview");
    mirror->ShowRoomMirror(1);
    ASSERT_NE(mirror->GetDecoration(), nullptr) << log.All();
    ASSERT_NE(mirror->GetMask(), nullptr) << log.All();
    EXPECT_GT(mirror->GetDecoration()->GetMeshCount(), 0) << "the frame's mesh was read";
    EXPECT_GT(mirror->GetMask()->GetMeshCount(), 0) << "the glass's mesh was read";
    // Shown again: new nodes, the old ones released.
    Node* oldDecoration = mirror->GetDecoration();
    Node* oldMask = mirror->GetMask();
    // The extra references keep the old nodes alive once the widget drops them, so that their
    // counts can still be read. They also stop the new node from landing at the old address, which
    // would make the comparison of pointers meaningless.
    oldDecoration->AddRef();
    oldMask->AddRef();
    mirror->ShowRoomMirror(1);
    EXPECT_NE(mirror->GetDecoration(), oldDecoration);
    EXPECT_EQ(oldDecoration->RefCount(), 1) << "only the test holds the old frame";
    EXPECT_EQ(oldMask->RefCount(), 1) << "only the test holds the old glass";
    // Gives back the test's references, the last ones on the old nodes.
    oldDecoration->Release();
    oldMask->Release();

    auto* dashboard = Child<DashboardWidget>("dashboardPreview");
    EXPECT_FALSE(dashboard->GetDials().IsBuilt());
    dashboard->ShowDashboard(1);
    EXPECT_EQ(dashboard->GetDashboard(), GetDataRoot()->FindPath("dashboard.dashboard01"));
    EXPECT_TRUE(dashboard->GetDials().IsBuilt());
    EXPECT_FALSE(dashboard->GetDials().Tachometer().marks.empty());
    // The shop sells a second of each; choosing one shows its preview in place of the details.
    shop->ShowCategory(5);
    Act("partType dashboard");
    EXPECT_NE(Child<NewPartListWindow>("newPartListWin")->FindItemButton(2), nullptr) << "the sports dashboard";
    Act("selectPart 2");
    // Choosing a part with a preview swaps the panels; choosing a mirror below must swap the
    // dashboard's preview out again.
    EXPECT_TRUE(Child<Widget>("dashboardPreviewWin")->IsVisible());
    EXPECT_FALSE(Child<Widget>("detailPartWin")->IsVisible());
    EXPECT_EQ(dashboard->GetDashboard(), GetDataRoot()->FindPath("dashboard.dashboard02"));
    EXPECT_TRUE(dashboard->GetDials().IsBuilt());
    Act("partType roomMirror");
    EXPECT_NE(Child<NewPartListWindow>("newPartListWin")->FindItemButton(2), nullptr) << "the wide mirror";
    Act("selectPart 2");
    EXPECT_TRUE(Child<Widget>("roomMirrorPreviewWin")->IsVisible());
    EXPECT_FALSE(Child<Widget>("dashboardPreviewWin")->IsVisible());
    ASSERT_NE(mirror->GetDecoration(), nullptr);
    // The mesh width tells the mirrors apart: 0.62 is the wide one, so a preview still showing
    // mirror 1 would be noticed.
    const BoundingBox wide = mirror->GetDecoration()->GetMeshBounds();
    EXPECT_NEAR(wide.max.x - wide.min.x, 0.62f, 0.001f) << "the wide frame's mesh";
    // These cover the whole test: neither widget may have logged a complaint and no node may have
    // failed to load on the way here.
    EXPECT_FALSE(log.Contains("RoomMirrorWidget")) << log.All();
    EXPECT_FALSE(log.Contains("DashboardWidget")) << log.All();
    EXPECT_FALSE(log.Contains("failed to load node")) << log.All();
}

TEST_F(PartShopWindowTest, TheWheelMakersSellTheirRimsAndTheEtcPageTheConsumables)
{
    shop->ShowCategory(3);
    auto* makers = Child<MakerListWidget>("wheelList");
    makers->SetCar(kCarItem);
    // The selector pads its row with as many dummy buttons behind the makers as in front, so twice
    // the leading count is taken off to leave the real makers.
    EXPECT_EQ(makers->GetButtonCount() - 2 * makers->GetLeadingDummies(), 2) << "the two makers with rims";
    auto* wheels = Child<NewWheelListWindow>("newWheelListWin");
    const int ardane = IdCatalog::IdOf("rim", "ardaneFive");
    const int velmora = IdCatalog::IdOf("rim", "velmoraSpoke");
    struct Case {
        const char* maker;
        int sold;
        int other;
    };
    // Each maker is checked for a rim it sells and for the other maker's rim, which shows that the
    // second choice replaced the first list instead of adding to it.
    for (const Case& c : {Case{"ardane", ardane, velmora}, Case{"velmora", velmora, ardane}}) {
        EXPECT_TRUE(Act((std::string("selectMaker ") + c.maker).c_str())) << c.maker;
        EXPECT_NE(wheels->FindItemButton(c.sold), nullptr) << c.maker;
        EXPECT_EQ(wheels->FindItemButton(c.other), nullptr) << c.maker;
    }
    Act(("selectWheel " + std::to_string(velmora)).c_str());
    Price price;
    GetPartPrice(static_cast<int>(kSampleCar), 2, velmora, price);
    EXPECT_EQ(price.money, 2400);
    // Premium gas and tyres sit on the etc page beside the boosters, each with its uses.
    shop->ShowCategory(5);
    struct Consumable {
        const char* type;
        int typeId;
        const char* part;
        int repeat;
    };
    // For both kinds the data's repeat count must end up in the bought part's flag, as with the
    // boosters: 3 for the fuel and 2 for the tyres.
    for (const Consumable& c : {Consumable{"ecu", 38, "premiumFuel", 3}, Consumable{"compound", 39, "softCompound", 2}}) {
        EXPECT_NE(Child<ButtonWidget>((std::string(c.type) + "TypeBtn").c_str()), nullptr) << c.type;
        EXPECT_TRUE(Act((std::string("partType ") + c.type).c_str())) << c.type;
        EXPECT_EQ(shop->GetPartType(), c.typeId) << c.type;
        const int id = IdCatalog::IdOf(c.type, c.part);
        EXPECT_NE(Child<NewPartListWindow>("newPartListWin")->FindItemButton(id), nullptr) << c.type;
        Act(("selectPart " + std::to_string(id)).c_str());
        Act("buyPart");
        ASSERT_EQ(Parts(static_cast<std::uint32_t>(c.typeId)).size(), 1u) << c.type;
        EXPECT_EQ(Parts(static_cast<std::uint32_t>(c.typeId))[0].flag, static_cast<std::uint32_t>(c.repeat)) << c.type;
    }
}

TEST_F(PartShopWindowTest, TheWheelPageListsTheMakersAndTheFirstMakersRimsAsItOpens)
{
    // Opened as a player opens it: the shop shown, then its wheel tab.
    EXPECT_TRUE(Act("category", Child<Widget>("wheelPartBtn")));
    EXPECT_EQ(shop->GetPage(), 3);
    auto* makers = Child<MakerListWidget>("wheelList");
    EXPECT_EQ(makers->GetButtonCount() - 2 * makers->GetLeadingDummies(), 2) << "the two makers with rims";
    EXPECT_EQ(makers->GetSelectedMaker(), "ardane");
    EXPECT_NE(Child<NewWheelListWindow>("newWheelListWin")->FindItemButton(IdCatalog::IdOf("rim", "ardaneFive")), nullptr);
    EXPECT_TRUE(Child<Widget>("wheelList")->IsShown());
    EXPECT_TRUE(Child<Widget>("newWheelListWin")->IsShown()) << "the rims are listed where nobody sees them";
    // Away and back: still there.
    shop->ShowCategory(1);
    // Opening the page a second time must neither lose the makers nor add them again, so the count
    // stays 2.
    shop->ShowCategory(3);
    EXPECT_EQ(makers->GetButtonCount() - 2 * makers->GetLeadingDummies(), 2);
}

TEST_F(PartShopWindowTest, AKindTheCarTakesNothingOfSaysSoInsteadOfABlankList)
{
    // The sample coupe has an exhaust for sale but no turbocharger and no chip.
    shop->ShowCategory(1);
    auto* list = Child<NewPartListWindow>("newPartListWin");
    ASSERT_NE(list, nullptr);
    Widget* empty = list->FindWidget("emptyLabel");
    ASSERT_NE(empty, nullptr);
    struct Case {
        const char* type;
        bool nothing;
    };
    // Empty and filled kinds alternate, so the label has to disappear again as well as appear. The
    // exhaust comes twice to show that the list recovers after each empty kind.
    for (const Case& c : {Case{"forcedInduction", true}, Case{"exhaust", false}, Case{"chip", true}, Case{"exhaust", false}}) {
        ASSERT_TRUE(Act((std::string("partType ") + c.type).c_str())) << c.type;
        EXPECT_EQ(list->GetItems().empty(), c.nothing) << c.type;
        EXPECT_EQ(empty->IsVisible(), c.nothing) << c.type;
    }
}

TEST_F(PartShopWindowTest, AClassChangingPartNamesBothClassesInItsWarningAndQuestion)
{
    // The turbo engine lifts the sample coupe into another class.
    const int turbo = IdCatalog::IdOf("engine", "sampleTurbo");
    shop->ShowCategory(1);
    // No "partType" is needed first, because page 1 opens on type 5, the engines.
    Act(("selectPart " + std::to_string(turbo)).c_str());
    const int current = static_cast<int>(session->Garage().GetSelectedCarClass());
    // Works out the car as it would be with the turbo fitted: the owned car's item, with type 5
    // replaced by this part. Nothing is bought or installed for it.
    const CarSpec tuned(kCarItem, true, 5, turbo);
    ASSERT_TRUE(tuned.Loaded());
    // Without a change of class there would be no warning to test, so data that no longer provides
    // one ends the test here with a clear reason.
    ASSERT_NE(current, tuned.carClass) << "the data's turbo engine should change the class";
    const std::u16string from = Utf8ToUtf16(CarGradeName(current));
    const std::u16string to = Utf8ToUtf16(CarGradeName(tuned.carClass));
    auto* warning = Child<LabelWidget>("warnClassChangeLabel");
    EXPECT_TRUE(Child<Widget>("warnClassChangeWin")->IsVisible());
    const std::u16string shown = warning->GetText();
    // A percent sign left in the text would be a placeholder that was not filled in.
    EXPECT_EQ(shown.find(u"%"), std::u16string::npos) << Utf16ToUtf8(shown);
    EXPECT_NE(shown.find(from), std::u16string::npos) << Utf16ToUtf8(shown);
    EXPECT_NE(shown.find(to), std::u16string::npos) << Utf16ToUtf8(shown);
    // The purchase asks with both names too.
    Act("confirmBuyPart");
    ASSERT_TRUE(ConfirmOpen()) << Utf16ToUtf8(LastMessage());
    const std::u16string question = Child<LabelWidget>("confirmMsgLabel")->GetText();
    EXPECT_EQ(question.find(u"%"), std::u16string::npos) << Utf16ToUtf8(question);
    EXPECT_NE(question.find(to), std::u16string::npos) << Utf16ToUtf8(question);
}

// The two previews drawn, one UI unit a pixel, from node files and data of the test's own.
class ShopPreviewGlTest : public render_test::GlTest {
protected:
    static void SetUpTestSuite()
    {
        // The base suite is set up before anything of this one, and its teardown comes last.
        GlTest::SetUpTestSuite();
        namespace fs = std::filesystem;
        // The path is relative to the working directory, and the folder has to exist before the
        // mesh files are written into it.
        fs::create_directories("Resource/Test");
        // The glass and the frame of a mirror 400 x 30 units about the origin, and a flat one.
        render_test::WriteResource("Test/wideGlass.vrt", Quads("material.car.roomMirror", {{-200, -15, 200, 15}}));
        // Four bars round an open middle: top and bottom 5 units high, left and right 10 wide.
        // Pixels in the middle therefore show the glass and those at the rim the frame.
        render_test::WriteResource("Test/wideFrame.vrt",
                                   Quads("material.car.roomMirrorFrame",
                                         {{-200, 10, 200, 15}, {-200, -15, 200, -10}, {-200, -10, -190, 10}, {190, -10, 200, 10}}));
        // Both y values are 5, so the mesh has width but no height and cannot be scaled to a
        // widget.
        render_test::WriteResource("Test/flatFrame.vrt", Quads("material.car.roomMirrorFrame", {{-200, 5, 200, 5}}));
        // The game's data with two mirrors of the test's own. The test's folder holds its own files
        // and reaches the game's through links, so that the dashboards' dials load from the game's
        // files whichever test runs first.
        for (const fs::directory_entry& entry : fs::directory_iterator(GameRunPath("/Resource"))) {
            const fs::path link = fs::path("Resource") / entry.path().filename();
            std::error_code error;
            // symlink_status looks at the link itself and not at its target, so a link left by an
            // earlier run counts as present even if it leads nowhere; creating it again would
            // throw. The Test folder made above is kept the same way.
            if (!fs::exists(fs::symlink_status(link, error)))
                fs::create_symlink(entry.path(), link);
        }
        // The resource manager comes before the data root and the fonts, and all three follow the
        // links, so that the game's files are found under Resource.
        CreateResourceManager("Resource");
        CreateDataRoot("Resource/Data");
        InitFonts();
        DataNode parsed("__none__");
        const char text[] = "roomMirror08 ( mask Test/wideGlass.vrt, decoration Test/wideFrame.vrt )\n"
                            "roomMirror09 ( mask Test/wideGlass.vrt, decoration Test/flatFrame.vrt )\n";
        ASSERT_TRUE(parsed.ParseBuffer(text, sizeof text - 1));
        // Moves the nodes over one at a time. Each pass takes the first child out of the parsed
        // tree, which lets the loop end and leaves every node with a single parent.
        while (parsed.FirstChild())
            GetDataRoot()->FindPath("part.roomMirror")->AppendChild(parsed.RemoveChild(parsed.FirstChild()));
    }
    static void TearDownTestSuite()
    {
        ShutdownFonts();
        DestroyDataRoot();
        GlTest::TearDownTestSuite();
    }
    // A mesh of flat quads {x0, y0, x1, y1} facing the viewer, in the text node format.
    static std::string Quads(const char* material, const std::vector<std::vector<int>>& quads)
    {
        std::string text = "3\n0\n1\n1\n" + std::string(material) + "\n0\n1\n0\n";
        // Every quad brings its own four vertices and shares none, so the one glass quad gives 4
        // and the four-bar frame gives 16.
        text += std::to_string(quads.size() * 4) + "\n";
        // The corners run (x0, y0), (x1, y0), (x1, y1), (x0, y1), counter-clockwise for x0 < x1
        // and y0 < y1. The triangles below rely on this order.
        for (const std::vector<int>& q : quads)
            for (int corner = 0; corner < 4; ++corner)
                text += std::to_string(corner == 0 || corner == 3 ? q[0] : q[2]) + " " +
                        std::to_string(corner < 2 ? q[1] : q[3]) + " 0\n";
        // One direction per vertex, straight along z, in the same number as the positions above.
        for (std::size_t i = 0; i < quads.size() * 4; ++i)
            text += "0 0 1\n";
        text += "0\n" + std::to_string(quads.size() * 2) + "\n";
        for (std::size_t i = 0; i < quads.size(); ++i) {
            // Splits each quad along the diagonal from its first to its third corner. The second
            // quad starts at b = 4 and gives the triangles 4 5 6 and 4 6 7.
            const std::size_t b = i * 4;
            text += std::to_string(b) + " " + std::to_string(b + 1) + " " + std::to_string(b + 2) + "\n";
            text += std::to_string(b) + " " + std::to_string(b + 2) + " " + std::to_string(b + 3) + "\n";
        }
        return text + "0\n0\n0\n";
    }
    void SetUp() override
    {
        GlTest::SetUp();
        const std::int32_t* viewport = device->GetViewport();
        // The viewport holds edges, not sizes: the width is the third entry less the first, the
        // height the second less the fourth.
        width = viewport[2] - viewport[0];
        height = viewport[1] - viewport[3];
        // The tests read pixels up to x 305 and y 166, which must lie inside the drawing area.
        ASSERT_GE(width, 320);
        ASSERT_GE(height, 180);
        hooks.SetScreen(width, height);
        host.Create(0, 0, static_cast<float>(width), static_cast<float>(height));
        host.SetVisible(true);
    }
    void TearDown() override
    {
        // Deletes the previews before the base class tears down its part, as they hold nodes
        // loaded for drawing.
        host.DeleteChildren();
        GlTest::TearDown();
    }
    // Gives each preview the same 200 by 60 bounds at (100, 100), on which the pixel positions in
    // the tests rest. The host keeps the widget as its child, so the caller must not delete it.
    template <class T>
    T* AddPreview(const char* kind)
    {
        auto* widget = new T();
        host.AddChild(widget, false);
        DataNode definition(kind);
        definition.ParseText("bounds ( x 100, y 100, width 200, height 60 )\n");
        widget->Eval(&definition);
        widget->SetVisible(true);
        return widget;
    }
    void DrawHost()
    {
        gl.Viewport(0, 0, width, height);
        gl.ClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        // One unit is one pixel with the origin at the bottom left, so UI coordinates can be used
        // directly to read pixels, and a larger y is higher up.
        gl.Ortho(0, width, 0, height, -2, 2);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        host.Draw();
    }
    // The clear colour 0.5 falls between 127 and 128 in eight bits, so a difference of 2 is
    // allowed per channel. Alpha is not looked at.
    static bool IsBackground(const std::vector<std::uint8_t>& rgba)
    {
        return std::abs(int(rgba[0]) - 128) <= 2 && std::abs(int(rgba[1]) - 128) <= 2 && std::abs(int(rgba[2]) - 128) <= 2;
    }

    LogCapture log;
    ui_test::UiHooks hooks;
    WindowWidget host;
    int width = 0;
    int height = 0;
};

TEST_F(ShopPreviewGlTest, AMirrorTwiceAsWideAsItsWidgetIsDrawnAtHalfWidthCentred)
{
    auto* mirror = AddPreview<RoomMirrorWidget>("roomMirrorPreview");
    // The axes are fitted separately: 400 units to 200 is a factor of 0.5, 30 units to 60 a factor
    // of 2. The top bar at y 10 to 15 therefore lands on 150 to 160, and the left bar, 10 units
    // wide, on x 100 to 105.
    mirror->ShowRoomMirror(8);
    ASSERT_NE(mirror->GetDecoration(), nullptr) << log.All();
    ASSERT_NE(mirror->GetMask(), nullptr) << log.All();
    DrawHost();
    // The widget spans x 100..300, y 100..160: the frame's bars at its edges, the glass inside.
    for (int x : {102, 200, 297})
        EXPECT_FALSE(IsBackground(render_test::ReadPixel(x, 157))) << "top bar at x " << x;
    EXPECT_FALSE(IsBackground(render_test::ReadPixel(102, 130))) << "left bar";
    EXPECT_FALSE(IsBackground(render_test::ReadPixel(297, 130))) << "right bar";
    // The glass lighter than the frame round it.
    const std::vector<std::uint8_t> glass = render_test::ReadPixel(200, 130);
    const std::vector<std::uint8_t> frame = render_test::ReadPixel(200, 157);
    // Compares the blue channel and asks for a gap of more than 40, so that a small difference in
    // shading does not pass for lighter glass.
    EXPECT_GT(int(glass[2]), int(frame[2]) + 40) << "glass " << int(glass[2]) << ", frame " << int(frame[2]);
    for (int x : {95, 305})
        EXPECT_TRUE(IsBackground(render_test::ReadPixel(x, 130))) << "nothing past the widget at x " << x;
    EXPECT_TRUE(IsBackground(render_test::ReadPixel(200, 166))) << "nothing above it";
    EXPECT_TRUE(IsBackground(render_test::ReadPixel(200, 94))) << "nothing below it";
}

TEST_F(ShopPreviewGlTest, AFlatMirrorFrameIsRefusedAndTheShownOneKept)
{
    auto* mirror = AddPreview<RoomMirrorWidget>("roomMirrorPreview");
    mirror->ShowRoomMirror(8);
    // The node itself is remembered, so that the refusal can be shown to leave the same object in
    // place and not an equal one.
    Node* shown = mirror->GetDecoration();
    ASSERT_NE(shown, nullptr);
    // Mirror 9 has a usable glass and a flat frame. The frame has to be judged before the shown
    // mirror is given up, or the widget would be left without one.
    mirror->ShowRoomMirror(9);
    EXPECT_TRUE(log.Contains("the decoration of room mirror 9 has no area")) << log.All();
    EXPECT_EQ(mirror->GetDecoration(), shown);
    DrawHost();
    EXPECT_FALSE(IsBackground(render_test::ReadPixel(200, 157))) << "still drawn as before";
}

TEST_F(ShopPreviewGlTest, TheDashboardPreviewDrawsItsDials)
{
    auto* dashboard = AddPreview<DashboardWidget>("dashboardPreview");
    DrawHost();
    // Taken where the speedometer will be, so the same pixel shows the difference once the
    // dashboard has been loaded.
    EXPECT_TRUE(IsBackground(render_test::ReadPixel(245, 130))) << "nothing before a dashboard is shown";
    dashboard->ShowDashboard(1);
    ASSERT_TRUE(dashboard->GetDials().IsBuilt()) << log.All();
    DrawHost();
    // Both dials fill the widget (x 100..300, y 100..160) side by side on its bottom margin of
    // 8: the tachometer left about (149, 127), the speedometer right about (245, 130).
    const Dashboard& dials = dashboard->GetDials();
    // The centres are relative to the widget, which starts at x 100: 48.6 gives the pixel 149 and
    // 144.6 the pixel 245 that are read below.
    EXPECT_NEAR(dials.Tachometer().centre.x, 48.6f, 1.0f);
    EXPECT_NEAR(dials.Speedometer().centre.x, 144.6f, 1.0f);
    EXPECT_FALSE(IsBackground(render_test::ReadPixel(245, 130))) << "speedometer";
    EXPECT_FALSE(IsBackground(render_test::ReadPixel(149, 127))) << "tachometer";
    EXPECT_TRUE(IsBackground(render_test::ReadPixel(103, 130))) << "the margin at the widget's left end";
    EXPECT_TRUE(IsBackground(render_test::ReadPixel(200, 94))) << "nothing below the widget";
}

}  // namespace

// A part's title is its own text, its string-table variables filled in; a part without one is
// named by its item's text.
TEST_F(PartShopWindowTest, APartsTitleIsItsOwnTextElseItsItemsName)
{
    shop->ShowCategory(0);
    ASSERT_TRUE(Act("partType muffler"));
    std::u16string own;
    // Expanded by the string table here too, so the expected title follows the game's texts.
    ExpandStringVariables(&own, "$part_sampleMuffler");
    ASSERT_FALSE(own.empty());
    const struct {
        const char* part;
        std::u16string name;
    } cases[] = {{"sampleMuffler", own}, {"bareMuffler", LookupString("bareMuffler")}};
    for (const auto& c : cases) {
        // The second case is the muffler added in the suite's setup. It has no text in the data,
        // so its title must fall back on the string found under the item's name.
        const int id = IdCatalog::IdOf("muffler", c.part);
        ASSERT_GT(id, 0) << c.part;
        Act(("selectPart " + std::to_string(id)).c_str());
        // The title is the type's text, a colon and a space, and then the name, so both cases
        // differ in the last part alone.
        EXPECT_EQ(std::u16string(Child<LabelWidget>("partTitleLabel")->GetText()),
                  Text("part_muffler") + u": " + c.name)
            << c.part;
    }
}
