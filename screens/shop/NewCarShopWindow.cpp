/*
 * Runs the car dealer window: it lists a maker's cars, sets a chosen model's figures against the
 * player's current car, offers its paints and sends a purchase, gift or test drive to the session.
 * Widget actions enter through HandleAction, which answers the paint buttons itself and passes the
 * rest to the small Do handlers. ShowCar fixes carId and a default paintId, and SelectPaint may
 * replace the paint; BuyCar and GiftCar then send both, StartTestDrive the car alone.
 * OnBuyCarResult and OnGiftCarResult deduct the price only on success. Eval has to run first,
 * since it binds the widgets.
 */
#include "screens/shop/NewCarShopWindow.h"

#include "car/CarDataNames.h"
#include "car/CarGrade.h"
#include "car/PartTypes.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "game/CarStats.h"
#include "game/GameDataHelpers.h"
#include "game/GarageWindowRules.h"
#include "game/PartRules.h"
#include "game/session/GameSession.h"
#include "game/session/SessionModels.h"
#include "game/session/WideCopy.h"
#include "screens/GarageHost.h"
#include "screens/garage/CarInfoWindow.h"
#include "screens/PreviewWidget.h"
#include "screens/lists/MakerListWidget.h"
#include "screens/lists/NewListWindow.h"
#include "screens/lists/ShopData.h"
#include "ui/ActionTable.h"
#include "ui/AnchorGrid.h"
#include "ui/ButtonWidget.h"
#include "ui/CardWidget.h"
#include "ui/CompositeDrawable.h"
#include "ui/EditWidget.h"
#include "ui/GaugeWidgets.h"
#include "ui/LabelWidget.h"
#include "ui/UiContext.h"
#include "ui/WidgetData.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Widest price text, in UTF-16 units.
constexpr std::size_t kPriceUnits = 20;

WindowManager* CarShopWindowManager()
{
    return GetUiWindowManager();
}

}  // namespace

// Binds the child widgets by name and reads the layout's own settings. The later methods use these
// widget pointers without a null test, so a new child has to be bound here before Show or an
// action can reach it; host and preview are tested at each use instead.
void NewCarShopWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    host = FindGarageHost();
    RequireChild("makerList", makerList);
    RequireChild("carListWindow", carListWindow);
    RequireChild("carClassCard", carClassCard);
    RequireChild("carSpeedGauge", carSpeedGauge);
    RequireChild("carAccelGauge", carAccelGauge);
    RequireChild("carFrictionGauge", carFrictionGauge);
    RequireChild("carDescWin", carDescWin);
    RequireChild("carEdt", carEdt);
    RequireChild("carTitleLabel", carTitleLabel);
    RequireChild("carPowerLabel", carPowerLabel);
    RequireChild("carMassLabel", carMassLabel);
    RequireChild("carPriceMoneyLabel", carPriceMoneyLabel);
    RequireChild("carPriceCashLabel", carPriceCashLabel);
    RequireChild("carPriceMoneyImageLabel", carPriceMoneyImageLabel);
    RequireChild("carPriceCashImageLabel", carPriceCashImageLabel);
    RequireChild("tryCarBtn", tryCarBtn);
    RequireChild("buyCarBtn", buyCarBtn);
    RequireChild("nameEdit", nameEdit);
    RequireChild("giftWin", giftWin);
    RequireChild("paintWin", paintWin);
    // The number in the button's name becomes its array index, and the same index later picks the
    // entry of paints in SelectPaint, so the two orders must stay equal.
    for (int i = 0; i < kPaintButtons; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "paint%dBtn", i);
        RequireChild(name, paintButtons[i]);
    }
    // Taken before OpenPaintWindow first resizes the dialog, so that each opening computes its
    // height from the defined one and does not grow on the last.
    paintWinHeight = paintWin->GetHeight();
    paintBtnWrap = std::atoi(GetWidgetAttributeText(node, "paintBtnWrap", "20"));
    // atoi gives 0 for text that is not a number, so such an attribute ends up here too and falls
    // back to 20.
    if (paintBtnWrap < 1) {
        LogError("NewCarShopWindow: paintBtnWrap must be 1 or more; 20 taken");
        paintBtnWrap = 20;
    }
    const char* gap = GetWidgetAttributeText(node, "paintBtnRowGab", "10.0");
    paintBtnRowGab = static_cast<float>(std::atof(gap));
    ReadPreviewBounds(node, *this, previewRect);
}

void NewCarShopWindow::Message(const char* key)
{
    if (host)
        host->ShowMessage(LookupString(key), 0);
}

void NewCarShopWindow::CloseTopModal()
{
    if (WindowManager* manager = CarShopWindowManager())
        manager->CloseTopModal();
}

// --- Showing ---------------------------------------------------------------------------------------

void NewCarShopWindow::Show()
{
    WindowWidget::Show();
    GameSession* session = GetGameSession();
    // The stage is set before ShowCar, at the end of this method, puts a model on it.
    if (PreviewWidget* shown = TakePreview())
        shown->SetCarShopStage();
    RequestShopItems();
    carListWindow->SetVisible(true);
    carListWindow->ShowCarsOfMaker(makerList->GetSelectedMaker().c_str(), "selectCar");
    makerList->SetState(kStateOver);
    if (session && GetGarageModel()->IsTestDriveReturn()) {
        // Back from a test drive: the car driven, its maker, and the car chosen before.
        carId = static_cast<int>(GetGarageModel()->GetTestDriveCar());
        makerList->SelectMakerAt(static_cast<int>(GetGarageModel()->GetTestDriveMakerIndex()));
        session->SelectCar(GetGarageModel()->GetTestDriveCarItem(), 0);
        // Clears the stored test drive only after its car, maker index and previous item have been
        // read above.
        session->SetTestDrive(0, 0, 0);
        if (host)
            host->UpdateCurrentCarLabel();
    }
    // carId outlives hiding the window, so reopening the shop returns to the model last shown; 0
    // means none has been picked yet.
    if (carId != 0)
        ShowCar(carId);
}

// Makes the model the current choice and fills the window in one of two ways: the full figures, or
// a locked look with empty gauges. The choice of paint starts over with each call, so a paint
// picked for the model before is not carried along.
void NewCarShopWindow::ShowCar(int id)
{
    carId = id;
    std::int32_t defaults[kPartTypeCount] = {};
    ShopDefaultParts(carId, defaults);
    paintId = defaults[kPartPaint];
    GameSession* session = GetGameSession();
    // The second argument tells how CarSpec reads the id: false for a model, as here, true for an
    // owned item. The current car uses its item id when one is selected and its model id
    // otherwise; without a session it stays a default CarSpec, and the comparisons run against
    // that.
    const CarSpec offered(static_cast<std::uint32_t>(carId), false);
    CarSpec current;
    if (session) {
        const std::uint32_t item = session->GetSelectedCarItemId();
        current = item > 0 ? CarSpec(item, true) : CarSpec(session->GetSelectedCarId(), false);
    }
    if (preview)
        ShopShowCar(*preview, carId, 0);
    Price price;
    GetCarPrice(carId, price);
    // A lock in the price data is lifted when the session's shop items contain this car, so the
    // same model can be locked for one session and open for another.
    if (price.locked && session) {
        for (const ItemInfo& item : session->GetShopItems()) {
            if (item.IsCar(carId)) {
                price.locked = false;
                break;
            }
        }
    }
    // This path returns before the labels are filled, so the title, figures and prices still hold
    // the text of an earlier model; carDescWin is hidden along with them being out of date.
    if (price.locked) {
        if (preview)
            ShopShowLockedLook(*preview);
        carSpeedGauge->Reset();
        carAccelGauge->Reset();
        carFrictionGauge->Reset();
        carClassCard->ShowCard("L0");
        carDescWin->SetShown(false);
        return;
    }
    tryCarBtn->SetVisible(true);
    buyCarBtn->SetVisible(true);
    const char* name = IdCatalog::NameOf("car", carId);
    // A model without a catalog name gets an empty name, which leaves just the turbo word in its
    // brackets.
    carTitleLabel->SetTextF(u"%s(%s)", name ? LookupString(name) : u"",
                            LookupString(offered.turbo ? "turbo_yes" : "turbo_no"));
    carEdt->ShowCard(DriveTypeName(offered.drivetrain));
    carPowerLabel->SetTextF(u"%d", offered.powerInt);
    carMassLabel->SetTextF(u"%d", offered.massInt);
    float colour[4];
    // One colour buffer serves both labels, so the power label must take its colour before the
    // mass comparison overwrites it. The flag differs because the two figures are judged in
    // opposite directions.
    CompareColour(offered.powerInt, current.powerInt, true, colour);
    carPowerLabel->SetColorRGBA(colour);
    CompareColour(offered.massInt, current.massInt, false, colour);
    carMassLabel->SetColorRGBA(colour);
    char16_t amount[kPriceUnits] = {};
    FormatThousands(amount, kPriceUnits, price.money);
    carPriceMoneyLabel->SetText(amount);
    FormatThousands(amount, kPriceUnits, price.cash);
    carPriceCashLabel->SetText(amount);
    // A price part of 0 hides its amount and its image together: 12000 money and 0 cash shows the
    // money pair alone.
    carPriceMoneyLabel->SetVisible(price.money > 0);
    carPriceMoneyImageLabel->SetVisible(price.money > 0);
    carPriceCashLabel->SetVisible(price.cash > 0);
    carPriceCashImageLabel->SetVisible(price.cash > 0);
    carClassCard->ShowCard(CarGradeName(offered.carClass));
    carSpeedGauge->SetValues(current.speedGauge, offered.speedGauge, false);
    carAccelGauge->SetValues(current.accelGauge, offered.accelGauge, false);
    carFrictionGauge->SetValues(current.gripGauge, offered.gripGauge, false);
    carDescWin->SetShown(true);
}

// --- Paints ----------------------------------------------------------------------------------------

void NewCarShopWindow::OpenPaintWindow()
{
    paints.clear();
    const char* carName = IdCatalog::NameOf("car", carId);
    const char* paintType = ShopPartTypeName(kPartPaint);
    DataNode* root = GetDataRoot();
    const DataNode* list =
        carName && paintType && root ? root->FindPathf("%s.%s", carName, paintType) : nullptr;
    if (list)
        CollectIds(list, paintType, paints, false, false);
    // There is one button per paint and only kPaintButtons of them, so the list is cut before the
    // loop below indexes paintButtons with it.
    if (static_cast<int>(paints.size()) > kPaintButtons) {
        LogError("NewCarShopWindow: car %d has %d paints; the first %d are offered", carId,
                 static_cast<int>(paints.size()), kPaintButtons);
        paints.resize(kPaintButtons);
    }
    paintCount = static_cast<int>(paints.size());
    for (int i = 0; i < paintCount; ++i) {
        // White is the starting value, used as it is if ShopPaintColour leaves the array alone.
        float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        ShopPaintColour(carId, paints[static_cast<std::size_t>(i)], colour);
        ButtonWidget* button = paintButtons[i];
        if (WidgetDrawable* front = button->GetFront()) {
            // On a composite front only the first layer is tinted, which leaves the other layers
            // their own colours; a plain front is tinted whole, and a composite without layers is
            // left as it is.
            auto* composite = dynamic_cast<CompositeDrawable*>(front);
            if (composite && !composite->GetChildren().empty())
                composite->GetChildren().front()->SetColor(colour);
            else if (!composite)
                front->SetColor(colour);
        }
        button->SetVisible(true);
    }
    const Rect& r = paintWin->GetBounds();
    // Adds room for one more row at most. With a defined height of 200, buttons 40 high, a gap of
    // 10 and a wrap of 20, 25 paints give 200 + 40 + 10 = 250, while 20 paints keep 200.
    const float height = paintCount <= paintBtnWrap ? paintWinHeight
                                                    : paintWinHeight + paintButtons[0]->GetHeight() + paintBtnRowGab;
    paintWin->SetBounds(r.min.x, r.min.y, r.max.x, r.min.y + height);
    if (WindowManager* manager = CarShopWindowManager())
        manager->OpenModal(paintWin);
    // The dialog's opening animation ends with "endOpenPaintWin"; without one the rows are
    // placed now.
    LayoutPaintButtons();
}

// Places count buttons side by side from index start, centred in the width of carDescWin. The
// first button's width is used for the whole row: with a width of 800 and 13 buttons of 40, x
// starts at (800 - 520) / 2 = 140. Heights stay each button's own.
void NewCarShopWindow::LayoutPaintButtonRow(int start, int count, float top)
{
    if (count <= 0)
        return;
    const float w = paintButtons[start]->GetWidth();
    float x = (carDescWin->GetWidth() - static_cast<float>(count) * w) * 0.5f;
    for (int i = start; i < start + count; ++i) {
        ButtonWidget* button = paintButtons[i];
        const float h = button->GetHeight();
        button->SetBounds(x, top, x + w, top + h);
        x += w;
    }
}

void NewCarShopWindow::LayoutPaintButtons()
{
    // The last button marks where the rows go. It is copied because that button may itself be
    // moved below. With all 40 in use it lands in the row at reference.min.y, its old height on
    // the screen, so laying out twice, as happens when the opening animation ends, does not shift
    // the rows.
    const Rect reference = paintButtons[kPaintButtons - 1]->GetBounds();
    if (paintCount <= paintBtnWrap) {
        LayoutPaintButtonRow(0, paintCount, reference.min.y);
    } else {
        // Splits the paints in half, the odd one going to the first group: 25 paints give 25 - 12
        // = 13 buttons at reference.max.y plus the gap and 12 at reference.min.y. It stays at two
        // rows however small the wrap is.
        const int first = paintCount - paintCount / 2;
        LayoutPaintButtonRow(0, first, reference.max.y + paintBtnRowGab);
        LayoutPaintButtonRow(first, paintCount - first, reference.min.y);
    }
    // Hides what a car with more paints may have left visible, since OpenPaintWindow only turns
    // buttons on.
    for (int i = paintCount; i < kPaintButtons; ++i)
        paintButtons[i]->SetVisible(false);
}

// Changes the paint to be bought and redraws the model with it. An index outside paints is logged
// and leaves the earlier choice in place.
void NewCarShopWindow::SelectPaint(int index)
{
    if (index < 0 || index >= static_cast<int>(paints.size())) {
        LogError("NewCarShopWindow: paint %d of %d refused", index, static_cast<int>(paints.size()));
        return;
    }
    paintId = paints[static_cast<std::size_t>(index)];
    if (preview)
        ShopShowCar(*preview, carId, paintId);
}

// --- Buying ----------------------------------------------------------------------------------------

bool NewCarShopWindow::CheckFunds(const Price& price)
{
    // Both balances must cover their part of the price; without a session the answer is no.
    GameSession* session = GetGameSession();
    return session && session->GetMoney() >= price.money && session->GetCash() >= price.cash;
}

void NewCarShopWindow::BuyCar()
{
    GameSession* session = GetGameSession();
    if (!session || carId == 0)
        return;
    const int owned = session->GetOwnedCarCount();
    // The garage holds three cars plus three for each extra slot: with 2 extra slots the limit is
    // 3 * 2 + 3 = 9, so a player who owns 9 is refused here. The fixed limit of kMaxOwnedCars is
    // tested separately, after the funds.
    if (owned >= kCarsPerGarageSlot * static_cast<int>(session->GetExtraGarageSlots()) + kCarsPerGarageSlot) {
        Message("str_insufficient_garage_slot");
        return;
    }
    Price price;
    GetCarPrice(carId, price);
    if (!CheckFunds(price)) {
        Message("str_insufficient_funds");
        return;
    }
    if (owned >= kMaxOwnedCars) {
        Message("str_cant_buy_more_car");
        return;
    }
    const std::uint32_t key = ItemKeyMake(0, static_cast<std::uint32_t>(GetCarLifespan(carId)));
    session->BuyCar(static_cast<std::uint32_t>(carId), static_cast<std::uint32_t>(paintId), key);
    // Offline the answer came inside the request and the host starts no wait.
    if (host)
        host->ShowWaitResponse(kWaitMs);
}

// Settles a purchase. The price is looked up by the car id in the answer, not by carId, as another
// model may be on show by then. On failure the balances, the selection and the open dialog stay
// untouched.
void NewCarShopWindow::OnBuyCarResult(int result, int boughtCarId, std::uint32_t itemId)
{
    if (host)
        host->HideWaitResponse();
    if (result != 0) {
        Message("purchase_failed");
        return;
    }
    GameSession* session = GetGameSession();
    Price price;
    GetCarPrice(boughtCarId, price);
    if (session) {
        session->SpendMoney(price.money);
        session->SpendCash(price.cash);
        session->SelectCar(itemId, 1);
    }
    // The balances and the selected car are changed above so that the host's displays pick up the
    // new values. The message comes after the close, so that a message shown as a modal is not the
    // one closed.
    CloseTopModal();
    if (host) {
        host->UpdateMoneyDisplay();
        host->UpdateCurrentCarLabel();
    }
    Message("str_con_purchase");
}

void NewCarShopWindow::GiftCar()
{
    GameSession* session = GetGameSession();
    if (!session || carId == 0)
        return;
    // The receiver's name must have 1 to 17 UTF-16 units; a null text counts as empty. Unlike
    // BuyCar, a gift is not held to the player's own garage limits.
    const char16_t* receiver = nameEdit->GetText();
    const std::size_t length = receiver ? std::char_traits<char16_t>::length(receiver) : 0;
    if (length == 0 || length > static_cast<std::size_t>(kMaxGiftNameLength)) {
        Message("str_invalid_username");
        return;
    }
    Price price;
    GetCarPrice(carId, price);
    if (!CheckFunds(price)) {
        Message("str_insufficient_funds");
        return;
    }
    const std::uint32_t key = ItemKeyMake(0, static_cast<std::uint32_t>(GetCarLifespan(carId)));
    session->GiftCar(receiver, LookupString("str_gift_car_subject"), LookupString("str_gift_car_content"),
                     static_cast<std::uint32_t>(carId), static_cast<std::uint32_t>(paintId), key);
    if (host)
        host->ShowWaitResponse(kWaitMs);
}

// Settles a gift like a purchase, except that the selected car stays as it was, because the player
// gains no car.
void NewCarShopWindow::OnGiftCarResult(int result, int giftCarId)
{
    if (host)
        host->HideWaitResponse();
    if (result != 0) {
        Message("str_gift_failure");
        return;
    }
    if (GameSession* session = GetGameSession()) {
        Price price;
        GetCarPrice(giftCarId, price);
        session->SpendMoney(price.money);
        session->SpendCash(price.cash);
    }
    CloseTopModal();
    if (host) {
        host->UpdateMoneyDisplay();
        host->UpdateCurrentCarLabel();
    }
    Message("str_gift_success");
}

// --- Actions ---------------------------------------------------------------------------------------

bool NewCarShopWindow::HandleAction(Widget* source, DataNode* action)
{
    using Self = NewCarShopWindow;
    static const ActionTable<Self> kActions = {
        {"prevMaker", &Self::DoPrevMaker},
        {"nextMaker", &Self::DoNextMaker},
        {"selectMaker", &Self::DoSelectMaker},
        {"focusMaker", &Self::DoSelectMaker},
        {"selectCar", &Self::DoSelectCar},
        {"testDrive", &Self::DoTestDrive},
        {"startOpenPaintWin", &Self::DoStartOpenPaintWin},
        {"endOpenPaintWin", &Self::DoEndOpenPaintWin},
        {"confirmGift", &Self::DoConfirmGift},
        {"paintWinBuy", &Self::DoPaintWinBuy},
        {"gift", &Self::DoGift},
        {"paintWinCancel", &Self::DoPaintWinCancel},
        {"openCarInfoWin", &Self::DoOpenCarInfoWin},
    };
    // Paint buttons are recognised by the widget itself, ahead of the table, so an action name on
    // one of them is not looked up. The null test keeps an action without a source from matching
    // an unbound button.
    for (int i = 0; i < kPaintButtons; ++i) {
        if (source && source == paintButtons[i]) {
            SelectPaint(i);
            return true;
        }
    }
    return kActions.Run(*this, source, action);
}

bool NewCarShopWindow::DoPrevMaker(Widget*, DataNode*)
{
    makerList->SelectPrevMaker();
    return true;
}

bool NewCarShopWindow::DoNextMaker(Widget*, DataNode*)
{
    makerList->SelectNextMaker();
    return true;
}

bool NewCarShopWindow::DoSelectMaker(Widget*, DataNode* action)
{
    carListWindow->ShowCarsOfMaker(ActionWord(action, 0), "selectCar");
    // Both action names share this handler. Focus moves only after the list has been refilled, so
    // that it lands on an entry of the new maker.
    if (std::strcmp(action->Name(), "focusMaker") == 0)
        FocusFirstEntry(carListWindow->GetAnchorGrid());
    return true;
}

bool NewCarShopWindow::DoSelectCar(Widget*, DataNode* action)
{
    const char* text = ActionWord(action, 0);
    int id = 0;
    // A refused id still returns true: the action belonged to this window, and the model on show
    // stays.
    if (!ParseItemNumber(text, id)) {
        LogError("NewCarShopWindow: selectCar \"%s\" refused", text);
        return true;
    }
    ShowCar(id);
    return true;
}

bool NewCarShopWindow::DoTestDrive(Widget*, DataNode*)
{
    StartTestDrive();
    return true;
}

bool NewCarShopWindow::DoStartOpenPaintWin(Widget*, DataNode*)
{
    // Each opening starts as a purchase. confirmGift has to run after this action, or its flag is
    // cleared again here.
    giftMode = false;
    OpenPaintWindow();
    return true;
}

bool NewCarShopWindow::DoEndOpenPaintWin(Widget*, DataNode*)
{
    LayoutPaintButtons();
    return true;
}

bool NewCarShopWindow::DoConfirmGift(Widget*, DataNode*)
{
    // Sets the flag alone and opens nothing; the next paintWinBuy acts on it.
    giftMode = true;
    return true;
}

bool NewCarShopWindow::DoPaintWinBuy(Widget*, DataNode*)
{
    if (giftMode) {
        // The paint dialog is closed before the gift dialog opens, because CloseTopModal takes
        // whichever is on top. In a purchase the paint dialog stays open until OnBuyCarResult
        // reports success.
        CloseTopModal();
        if (WindowManager* manager = CarShopWindowManager())
            manager->OpenModal(giftWin);
    } else {
        BuyCar();
    }
    return true;
}

bool NewCarShopWindow::DoGift(Widget*, DataNode*)
{
    GiftCar();
    return true;
}

bool NewCarShopWindow::DoPaintWinCancel(Widget*, DataNode*)
{
    CloseTopModal();
    return true;
}

bool NewCarShopWindow::DoOpenCarInfoWin(Widget*, DataNode*)
{
    // The garage's car information window, for the model on show (no owned car: its stock
    // figures and no history).
    WindowManager* manager = GetUiWindowManager();
    auto* info = manager ? dynamic_cast<CarInfoWindow*>(manager->FindWindow("carInfoWin")) : nullptr;
    if (carId != 0 && info)
        info->Open(static_cast<std::uint32_t>(carId), false);
    return true;
}

void NewCarShopWindow::StartTestDrive()
{
    GameSession* session = GetGameSession();
    if (!session || carId == 0)
        return;
    ChannelSettings settings;
    CopyWide(settings.title, kTestDriveTitle);
    settings.gameMode = kGameModeTimeAttack;
    settings.teamCount = 0;
    settings.playerLimit = kTestDrivePlayers;
    settings.roomFlagA = 1;
    settings.roomFlagB = 1;
    settings.roomFlagC = 1;
    settings.roomFlagD = 0;
    settings.privateRoom = 0;
    settings.courseId = kTestDriveCourse;
    settings.stage = 0;
    settings.laps = 1;
    settings.gradeMin = 0;
    settings.gradeMax = kTestDriveGradeMax;
    settings.wideRange = 1;
    // Negative values are raised to 0 first, since converting a negative float to an unsigned
    // integer is undefined in C++.
    settings.furtherValue1 = static_cast<std::uint32_t>(std::max(0.0f, GetGarageModel()->GetSelectedCarMass()));
    settings.furtherValue2 = static_cast<std::uint32_t>(std::max(0.0f, GetGarageModel()->GetSelectedCarPower()));
    // The car chosen before is chosen again when the drive is over.
    const std::uint32_t previousItem = session->GetSelectedCarItemId();
    // Replaces the selected car, which is why previousItem is read before it. SetTestDrive below
    // stores that item with the model and the maker's index, and Show uses the three to restore
    // the shop.
    session->SelectBasicCar(static_cast<std::uint32_t>(carId));
    GetRoomModel()->SetGameMode(kGameModeTimeAttack);
    session->CreateChannel(settings);
    session->SetAiCount(0);
    session->SetTestDrive(static_cast<std::uint32_t>(carId),
                                static_cast<std::uint32_t>(makerList->GetSelectedIndex()), previousItem);
    session->SetCourse(kTestDriveCourse);
    session->SetRaceStage(0);
    session->SetRoomFlagB(true);
    session->InitiateCourseLoading();
    if (host)
        host->ShowWaitResponse(kWaitMs);
}
