// The car dealer over the game's own definition and the run directory's data, offline: a car's
// figures and the locked look, the paint dialog's rows, the purchase checks in their order, the
// purchase and the gift answered by the session, and a car bought selected.

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "game/CarStats.h"
#include "game/session/GameSession.h"
#include "render/Font.h"
#include "screens/GarageHost.h"
#include "screens/garage/CarInfoWindow.h"
#include "screens/lists/MakerListWidget.h"
#include "screens/lists/NewListWindow.h"
#include "screens/shop/NewCarShopWindow.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/screens/ScreensTestSupport.h"
#include "tests/screens/ShopTestFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ButtonWidget.h"
#include "ui/CardWidget.h"
#include "ui/ClassFactory.h"
#include "ui/CompositeDrawable.h"
#include "ui/EditWidget.h"
#include "ui/GaugeWidgets.h"
#include "ui/ImageDrawable.h"
#include "ui/LabelWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WidgetData.h"
#include "ui/WindowManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Exercises the dealer window with an offline session and a host that writes down what the window
// asks for. The suite loads the shop data once, adds paints to three cars and gives one a cash
// price; SetUp then makes the UI and the window for each test. Tests send action texts or call the
// window directly, then read its widgets, the session and the host. Where the garage scene would
// pass a purchase or gift answer on, the test calls OnBuyCarResult or OnGiftCarResult itself, and
// the balance is checked after that.
constexpr int kSampleCar = 101;
constexpr int kTurboCar = 102;
// The paint log line and the selectCar action in the tests spell this id out as 103, so they have
// to change with it.
constexpr int kGripCar = 103;

// What the window asks of the garage scene, written down.
class RecordingHost : public GarageHost {
public:
    void OpenInputWindow(const char16_t*, int, const char*, const char*) override {}
    void StartWhisper(const char16_t*) override {}
    void ShowMessage(const char16_t* text, int flag) override
    {
        // A null text is kept as an empty string, since a string cannot be built from a null
        // pointer. Each call adds one entry to both lists.
        messages.push_back(text ? text : u"");
        flags.push_back(flag);
    }
    void ShowWaitResponse(int) override { ++waits; }
    void HideWaitResponse() override { ++waitsEnded; }
    void OpenConfirmWindow(const char16_t*, const char*, const char*, const Price*) override {}
    void UpdateMoneyDisplay() override { ++moneyShown; }
    void UpdateCurrentCarLabel() override { ++carShown; }
    void UnloadGarageCar() override {}

    std::vector<std::u16string> messages;
    std::vector<int> flags;
    int waits = 0;
    int waitsEnded = 0;
    int moneyShown = 0;
    int carShown = 0;
};

// Paints for the dialog's rows: the sample car gets 19 more (21 in all), the turbo 18 more (20),
// the grip car 43 more (45, past the 40 buttons).
std::string ExtraPaintCatalog()
{
    std::string text = "paint\n";
    // Names the ids 10 to 89. The highest paint grafted onto a car is 82 (40 + 43 - 1), so each
    // grafted name has its id here.
    for (int id = 10; id < 90; ++id)
        text += "    " + std::to_string(id) + " xp" + std::to_string(id) + "\n";
    return text;
}
std::string ExtraPaints(int first, int count)
{
    std::string text;
    // The end is left out: first 10 with count 19 writes xp10 to xp28. The ranges of the turbo and
    // the grip car share 40 to 47, which is no clash because each car has its own paint node.
    for (int id = first; id < first + count; ++id)
        text += "xp" + std::to_string(id) + " ( money 10, diffuse ( r 0.5, g 0.2, b 0.1, a 1 ) )\n";
    return text;
}

class CarShopWindowTest : public screens_test::ShopWindowTest {
protected:
    static void SetUpTestSuite()
    {
        // The catalogue is handed over with the data, ahead of the grafts that use its names; the
        // grafts also need the cars' paint nodes to be in the data root already.
        LoadShopData("extraPaints.g", ExtraPaintCatalog());
        DataNode* root = GetDataRoot();
        Graft(root->FindPath("car.sample.paint"), ExtraPaints(10, 19));
        Graft(root->FindPath("car.sampleTurbo.paint"), ExtraPaints(30, 18));
        Graft(root->FindPath("car.sampleGrip.paint"), ExtraPaints(40, 43));
        // The game's cars cost money alone; an online shop may ask cash as well, as here the
        // sample car's 10.
        root->FindPath("car.sample")->SetInt("cash", 10);
    }
    static void TearDownTestSuite() { UnloadShopData(); }
    void SetUp() override
    {
        LoadShopUi({{"newCarShopWindow", &CreateInstance<Widget, NewCarShopWindow>},
                    {"newCarListWindow", &CreateInstance<Widget, NewCarListWindow>},
                    {"makerList", &CreateInstance<Widget, MakerListWidget>},
                    {"carInfoWindow", &CreateInstance<Widget, CarInfoWindow>}});
        session->Offline().Start();
        shop = LoadWindow<NewCarShopWindow>("newCarShopWindow", "newCarShopWin");
        ASSERT_NE(shop, nullptr);
        shop->SetHost(&host);
    }
    void TearDown() override { UnloadShopUi(); }

    template <class T>
    T* Child(const char* name)
    {
        // The cast gives null both for a missing widget and for one of another type. An EXPECT is
        // used because ASSERT macros cannot stand in a function that returns a value, so the test
        // runs on after a failure.
        auto* widget = dynamic_cast<T*>(shop->FindWidget(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    bool Act(const char* text, Widget* source = nullptr)
    {
        DataNode root("__none__");
        EXPECT_TRUE(root.ParseBuffer(text, std::strlen(text)));
        // The source stands for the widget that sent the action. It matters for "paint", whose
        // text holds no index: the window has to tell the paint from the button. Without a source
        // the window itself is the sender.
        return shop->HandleAction(source ? source : shop, root.FirstChild());
    }
    void Own(int cars)
    {
        // Item ids run from 500, so Own(3) adds 500, 501 and 502. They must differ, because a car
        // is selected by its item id.
        for (int i = 0; i < cars; ++i)
            session->AddOwnedCar(OwnedCar{kSampleCar, static_cast<std::uint32_t>(500 + i), 0, 0}, false);
    }
    void Balance(std::uint32_t money, std::uint32_t cash, std::uint32_t slots)
    {
        // Starts from a new PlayerInfo, so a call sets the three figures outright and does not add
        // to earlier ones.
        PlayerInfo info;
        info.money = money;
        info.cash = cash;
        info.garageSlots = slots;
        session->Garage().SetPlayerInfo(info);
    }
    // The empty case is tested first because back() on an empty vector is undefined; a test
    // expecting a text then simply fails.
    std::u16string LastMessage() const { return host.messages.empty() ? u"" : host.messages.back(); }
    static std::u16string Text(const char* key) { return LookupString(key); }

    NewCarShopWindow* shop = nullptr;
    RecordingHost host;
};

TEST_F(CarShopWindowTest, ACarShowsItsFiguresAgainstTheCurrentCar)
{
    shop->ShowCar(kSampleCar);
    EXPECT_EQ(shop->GetCarId(), kSampleCar);
    EXPECT_TRUE(Child<WindowWidget>("carDescWin")->IsVisible());
    const std::u16string title = Child<LabelWidget>("carTitleLabel")->GetText();
    EXPECT_EQ(title, Text("car.sample") + u"(" + Text("turbo_no") + u")");
    const CarSpec spec(kSampleCar, false);
    EXPECT_EQ(Child<LabelWidget>("carPowerLabel")->GetText(), std::u16string(u"") + Utf8ToUtf16(std::to_string(spec.powerInt)));
    // No current car: more power reads as better (blue).
    EXPECT_FLOAT_EQ(Child<LabelWidget>("carPowerLabel")->GetColor()[0], 0.6f);
    // The figure is shown with a thousands separator. The purchase checks further down lean on the
    // same price, with a balance of 19999.
    EXPECT_EQ(Child<LabelWidget>("carPriceMoneyLabel")->GetText(), u"20,000");
    EXPECT_TRUE(Child<LabelWidget>("carPriceCashLabel")->IsVisible());
    // The sample car has the cash price of 10 set for the suite and the grip car has none, so
    // moving from one to the other shows that the cash labels are hidden again and not just left
    // as they were.
    shop->ShowCar(kGripCar);
    EXPECT_FALSE(Child<LabelWidget>("carPriceCashLabel")->IsVisible()) << "no cash price";
    EXPECT_FALSE(Child<LabelWidget>("carPriceCashImageLabel")->IsVisible());
    EXPECT_TRUE(Child<LabelWidget>("carPriceMoneyLabel")->IsVisible());
}

TEST_F(CarShopWindowTest, TheDetailsButtonOpensTheCarInformationForTheModelOnShow)
{
    auto* info = LoadWindow<CarInfoWindow>("carInfoWindow", "carInfoWin");
    ASSERT_NE(info, nullptr);
    WindowManager* windows = hooks.GetWindowManager();
    // Nothing on show: nothing to tell about.
    Child<ButtonWidget>("carInfoBtn")->FireAction();
    // A frame is drawn before the modal state is read, here and after the second press, so that
    // both readings are taken under the same conditions.
    windows->Draw();
    EXPECT_FALSE(windows->IsModalOpen(info));
    shop->ShowCar(kTurboCar);
    Child<ButtonWidget>("carInfoBtn")->FireAction();
    windows->Draw();
    EXPECT_TRUE(windows->IsModalOpen(info));
    EXPECT_EQ(info->GetCarId(), kTurboCar);
    EXPECT_EQ(info->GetItemId(), 0u) << "a model, not an owned car";
    EXPECT_FALSE(log.Contains("Unhandled action")) << log.All();
    // The button is not under the class card beside it.
    auto onScreen = [](Widget* widget) {
        // Bounds are relative to the parent. Adding the parent's origin puts both rectangles in
        // one space, so they can be compared even if the widgets have different parents.
        float x = 0.0f, y = 0.0f;
        widget->GetParentOrigin(x, y);
        const Rect& b = widget->GetBounds();
        return Rect(b.min.x + x, b.min.y + y, b.max.x + x, b.max.y + y);
    };
    const Rect button = onScreen(Child<ButtonWidget>("carInfoBtn"));
    const Rect card = onScreen(Child<Widget>("carClassCard"));
    // Two rectangles are apart when one ends before the other begins along x or along y, so one
    // true term is enough. Touching edges pass: a button ending at x 100 beside a card starting at
    // x 100 is not under it.
    EXPECT_TRUE(button.max.x <= card.min.x || card.max.x <= button.min.x || button.max.y <= card.min.y ||
                card.max.y <= button.min.y);
}

TEST_F(CarShopWindowTest, ALockedCarShowsL0ResetGaugesAndNoDetailsUntilAnItemUnlocksIt)
{
    // An open car is shown first so that the details and gauges have been filled; the hidden
    // window and the zeros checked below then come from the switch to the locked car.
    shop->ShowCar(kSampleCar);
    shop->ShowCar(kTurboCar);
    auto* card = Child<CardWidget>("carClassCard");
    auto* image = dynamic_cast<ImageDrawable*>(card->GetBackground());
    ASSERT_NE(image, nullptr);
    // The "L0" card of the definition: its part of the cards' picture.
    DataNode definition("__none__");
    const char* text = "image ref cardL0";
    ASSERT_TRUE(definition.ParseBuffer(text, std::strlen(text)));
    WidgetDrawable* l0 = CreateDrawable(&definition);
    auto* expected = dynamic_cast<ImageDrawable*>(l0);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(image->GetTexture(), expected->GetTexture()) << "the L0 card";
    // The same texture does not prove the same card, as the cards share one picture. The four
    // corner coordinates tell which part of it is drawn.
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_FLOAT_EQ(image->GetTexCoordU()[corner], expected->GetTexCoordU()[corner]) << corner;
        EXPECT_FLOAT_EQ(image->GetTexCoordV()[corner], expected->GetTexCoordV()[corner]) << corner;
    }
    // Gives back the reference that came with CreateDrawable. The pointer named expected is the
    // same object, so it must not be used after this line.
    l0->Release();
    EXPECT_FALSE(Child<WindowWidget>("carDescWin")->IsVisible());
    auto* speed = Child<Gauge2Widget>("carSpeedGauge");
    EXPECT_FLOAT_EQ(speed->GetValue1(), 0.0f) << "the minimum of the definition";
    EXPECT_FLOAT_EQ(speed->GetValue2(), 0.0f);
    // An item that holds the car is what unlocks it. The window is told to show the car again
    // afterwards, and the details are checked on that second showing.
    ItemInfo unlock;
    unlock.SetCar(kTurboCar, 1);
    session->Garage().AddItem(unlock);
    shop->ShowCar(kTurboCar);
    EXPECT_TRUE(Child<WindowWidget>("carDescWin")->IsVisible());
    const CarSpec turbo(kTurboCar, false);
    EXPECT_EQ(Child<LabelWidget>("carTitleLabel")->GetText(),
              Text("car.sampleTurbo") + u"(" + Text(turbo.turbo ? "turbo_yes" : "turbo_no") + u")");
}

TEST_F(CarShopWindowTest, PaintRowsSplitPastTheWrapAndTheRestHide)
{
    struct Case {
        int car;
        int paints;
        int firstRow;
    };
    // More than 20 paints make two rows, with the odd one in the first: 21 gives 11 and 10.
    // Exactly 20 stay in one row, and the grip car's 45 are cut to 40, giving 20 and 20.
    for (const Case& c : {Case{kSampleCar, 21, 11}, Case{kTurboCar, 20, 20}, Case{kGripCar, 40, 20}}) {
        SCOPED_TRACE(c.car);
        ItemInfo unlock;
        unlock.SetCar(kTurboCar, 1);
        session->Garage().AddItem(unlock);
        shop->ShowCar(c.car);
        EXPECT_TRUE(Act("startOpenPaintWin"));
        ASSERT_EQ(shop->GetPaintCount(), c.paints);
        // Button 0 is in the first row and the last paint's button in the last one, so with a
        // single row the two tops are the same.
        const float firstTop = shop->GetPaintButton(0)->GetBounds().min.y;
        const float lastTop = shop->GetPaintButton(c.paints - 1)->GetBounds().min.y;
        int inFirstRow = 0;
        for (int i = 0; i < c.paints; ++i) {
            EXPECT_TRUE(shop->GetPaintButton(i)->IsVisible()) << i;
            inFirstRow += shop->GetPaintButton(i)->GetBounds().min.y == firstTop ? 1 : 0;
        }
        EXPECT_EQ(inFirstRow, c.firstRow);
        if (c.paints > 20) {
            EXPECT_GT(firstTop, lastTop) << "the larger half above";
        }
        // The buttons are reused from car to car. Going from 21 paints to 20, the button at index
        // 20 was visible in the pass before and has to be hidden now.
        for (int i = c.paints; i < NewCarShopWindow::kPaintButtons; ++i)
            EXPECT_FALSE(shop->GetPaintButton(i)->IsVisible()) << i;
        // One row is centred in the dialog, buttons side by side.
        const float w = shop->GetPaintButton(0)->GetWidth();
        EXPECT_FLOAT_EQ(shop->GetPaintButton(1)->GetBounds().min.x - shop->GetPaintButton(0)->GetBounds().min.x, w);
        // The dialog is modal, so it is closed before the next pass opens it for another car.
        hooks.GetWindowManager()->CloseTopModal();
    }
    EXPECT_TRUE(log.Contains("car 103 has 45 paints; the first 40 are offered")) << log.All();
}

TEST_F(CarShopWindowTest, APaintButtonChoosesThePaintAndOnlyListedIndicesCount)
{
    shop->ShowCar(kSampleCar);
    Act("startOpenPaintWin");
    // Buttons and paints share their index, so pressing button 1 must choose the paint at index 1.
    const int second = shop->GetPaints()[1];
    // The swatch takes the colour the car gets with the paint (racing red).
    auto* swatch = dynamic_cast<CompositeDrawable*>(shop->GetPaintButton(1)->GetFront());
    ASSERT_NE(swatch, nullptr);
    auto* colour = dynamic_cast<ImageDrawable*>(swatch->GetChildren().front());
    ASSERT_NE(colour, nullptr);
    EXPECT_NEAR(colour->GetColor()[0], 0.78f, 1e-3);
    EXPECT_NEAR(colour->GetColor()[1], 0.12f, 1e-3);
    EXPECT_TRUE(Act("paint", shop->GetPaintButton(1)));
    EXPECT_EQ(shop->GetPaintId(), second);
    // The sample car has 21 paints, so index 99 is out of range: it is logged and the earlier
    // choice stays.
    shop->SelectPaint(99);
    EXPECT_EQ(shop->GetPaintId(), second);
    EXPECT_TRUE(log.Contains("paint 99 of 21 refused"));
    // The action counts as handled although its argument is refused. "1x" is not taken as car 1,
    // so the car on show stays.
    EXPECT_TRUE(Act("selectCar 1x"));
    EXPECT_TRUE(log.Contains("selectCar \"1x\" refused"));
    EXPECT_EQ(shop->GetCarId(), kSampleCar);
}

TEST_F(CarShopWindowTest, PurchaseChecksComeInTheirOrder)
{
    struct Case {
        const char* what;
        int cars;
        std::uint32_t money, cash, slots;
        const char* message;
    };
    // The sample car costs 20,000 and 10 cash, so 19999 and 9 each fall short by one. The first
    // case lacks both a slot and money and must report the slot, which shows that this check comes
    // before the funds.
    const Case cases[] = {
        {"three cars, no extension, poor", 3, 0, 0, 0, "str_insufficient_garage_slot"},
        {"room but poor", 2, 19999, 100, 0, "str_insufficient_funds"},
        {"no cash", 2, 50000, 9, 0, "str_insufficient_funds"},
        {"45 cars with room and money", 45, 50000, 100, 15, "str_cant_buy_more_car"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The session is replaced so that cars from the case before do not add up: 3 and then 2
        // would make 5. The fixture's pointer must be fetched again because the old session is
        // gone, while the window stays the same.
        DestroyGameSession();
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        session->Offline().Start();
        Balance(c.money, c.cash, c.slots);
        Own(c.cars);
        shop->ShowCar(kSampleCar);
        Act("startOpenPaintWin");
        Act("paintWinBuy");
        EXPECT_EQ(LastMessage(), Text(c.message));
        // The count must equal what Own added; a refusal that still handed over a car would show
        // here.
        EXPECT_EQ(session->GetOwnedCarCount(), c.cars) << "nothing bought";
    }
}

TEST_F(CarShopWindowTest, AnOfflinePurchaseSpendsOnceAndSelectsTheNewCar)
{
    Balance(1000, 0, 0);
    shop->ShowCar(kGripCar);
    Act("startOpenPaintWin");
    // The paint is picked after the dialog opens and read back at once, so that it can be looked
    // for among the new car's parts.
    Act("paint", shop->GetPaintButton(1));
    const int paint = shop->GetPaintId();
    // The scene hands the session's answer back; here the answer is taken straight from it.
    const int owned = session->GetOwnedCarCount();
    Act("paintWinBuy");
    ASSERT_EQ(session->GetOwnedCarCount(), owned + 1);
    const OwnedCar& car = session->GetOwnedCars().back();
    // The new car's item id goes in with result 0, which means success. The window then selects
    // that car and has the host refresh the money and the car label, once each.
    shop->OnBuyCarResult(0, kGripCar, car.itemId);
    // 1000 less the 900 spent. A second charge in the request or in the answer would not leave
    // 100.
    EXPECT_EQ(session->GetMoney(), 100);
    EXPECT_EQ(session->GetSelectedCarItemId(), car.itemId);
    EXPECT_EQ(LastMessage(), Text("str_con_purchase"));
    EXPECT_EQ(host.moneyShown, 1);
    EXPECT_EQ(host.carShown, 1);
    bool painted = false;
    // Parts are held in one list for all cars, so the match needs the new car as parent, the type
    // 21 and the chosen paint's id together.
    for (const OwnedPart& part : session->GetOwnedParts())
        painted = painted || (part.parentId == car.itemId && part.partType == 21 && static_cast<int>(part.partId) == paint);
    EXPECT_TRUE(painted) << "the chosen paint comes with the car";
    // A result other than 0 is a failure and comes with item id 0, as there is no car to select.
    shop->OnBuyCarResult(1, kGripCar, 0);
    EXPECT_EQ(LastMessage(), Text("purchase_failed"));
    EXPECT_EQ(session->GetMoney(), 100) << "a failure spends nothing";
}

TEST_F(CarShopWindowTest, AGiftNeedsANameOfOneToSeventeenCharactersAndTheMoney)
{
    Balance(1000, 0, 0);
    shop->ShowCar(kGripCar);
    auto* name = Child<EditWidget>("nameEdit");
    Act("startOpenPaintWin");
    Act("confirmGift");
    EXPECT_TRUE(shop->IsGiftMode());
    // In gift mode this does not buy the car for the player: the balance of 100 checked after the
    // loop leaves room for a single charge of 900, the gift's.
    Act("paintWinBuy");
    struct Case {
        const char16_t* name;
        const char* message;
    };
    // The limits are tried from both sides: no character and 18 are refused, 17 are accepted. Both
    // refusals come before the good name, so the final balance also shows that they cost nothing.
    for (const Case& c : {Case{u"", "str_invalid_username"}, Case{u"ABCDEFGHIJKLMNOPQR", "str_invalid_username"},
                          Case{u"ABCDEFGHIJKLMNOPQ", "str_gift_success"}}) {
        name->SetText(c.name);
        // The first two cases expect the same text. Without clearing, the second could pass on the
        // message left by the first.
        host.messages.clear();
        Act("gift");
        // Offline the gift is answered inside the request, through the scene; here by hand.
        if (std::string(c.message) == "str_gift_success") {
            shop->OnGiftCarResult(0, kGripCar);
        }
        EXPECT_EQ(LastMessage(), Text(c.message)) << Utf16ToUtf8(c.name);
    }
    EXPECT_EQ(session->GetMoney(), 100);
    Act("startOpenPaintWin");
    EXPECT_FALSE(shop->IsGiftMode()) << "the buy button clears the gift";
    shop->OnGiftCarResult(2, kGripCar);
    EXPECT_EQ(LastMessage(), Text("str_gift_failure"));
}

TEST_F(CarShopWindowTest, ATestDriveMakesItsRoomAndTheShopComesBackToIt)
{
    // An owned car is selected first, so there is an item, 77, for the shop to select again after
    // the test drive.
    session->AddOwnedCar(OwnedCar{kSampleCar, 77, 0, 0}, true);
    session->SelectCar(77, 0);
    shop->Show();
    auto* makers = Child<MakerListWidget>("makerList");
    // The dummies come before the real makers. Counting from 0, one past them is the second real
    // maker, so a list that fell back to its first entry would be noticed on the return.
    makers->SelectMakerAt(makers->GetLeadingDummies() + 1);
    makers->Update(1000);
    Act("selectCar 103");
    EXPECT_TRUE(Act("testDrive"));
    EXPECT_EQ(session->Room().GetGameMode(), 2u);
    EXPECT_EQ(session->GetPlayerLimit(), 10u);
    EXPECT_EQ(session->GetCourseId(), 1u);
    EXPECT_EQ(session->GetLapCount(), 1u);
    EXPECT_EQ(session->Offline().GetAiCount(), 0u);
    // The test drive selects the grip car by its model and with item id 0, which takes the place
    // of the owned car 77 for the time being.
    EXPECT_EQ(session->GetSelectedCarId(), static_cast<std::uint32_t>(kGripCar));
    EXPECT_EQ(session->GetSelectedCarItemId(), 0u) << "the shop's car is no owned car";
    // The flag links the two halves of the test: the test drive sets it, and the next Show acts on
    // it and clears it.
    ASSERT_TRUE(session->Garage().IsTestDriveReturn());
    // Back in the garage: that car, its maker, the old car selected.
    shop->Hide();
    // Another car is put on show while the window is hidden, so the grip car seen after Show must
    // come from the stored return and not from what the window last held.
    shop->ShowCar(kSampleCar);
    shop->Show();
    makers->Update(1000);
    EXPECT_EQ(shop->GetCarId(), kGripCar);
    EXPECT_EQ(makers->GetSelectedMaker(), "sorvanda");
    EXPECT_EQ(session->GetSelectedCarItemId(), 77u);
    EXPECT_FALSE(session->Garage().IsTestDriveReturn());
}

}  // namespace
