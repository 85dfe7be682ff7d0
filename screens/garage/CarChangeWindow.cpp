/*
 * Lets the player pick a car from a filtered grid and makes it the session's current one. Open
 * sets the mode flags and filter marks, then RefillList fills the grid from them and RefreshSpec
 * redraws the details from the grid's selection. The visibility of the class marks is itself the
 * filter state; it is read from the options on opening and written back by ChangeCar. Widget
 * pointers are set in Eval and mostly used unchecked, so Eval must come before the rest.
 */
#include "screens/garage/CarChangeWindow.h"

#include "car/CarGrade.h"
#include "core/DataNode.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "game/CarStats.h"
#include "game/DrivingControls.h"
#include "game/PartRules.h"
#include "game/session/GameSession.h"
#include "screens/CarWidget.h"
#include "screens/GarageHost.h"
#include "screens/MyCarListWindow.h"
#include "screens/garage/CarInfoWindow.h"
#include "screens/garage/CarFiguresTable.h"
#include "screens/garage/GarageWindowText.h"
#include "ui/ActionTable.h"
#include "ui/CardWidget.h"
#include "ui/CheckWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"

#include <string>

namespace {

// Entry n belongs to mark n + 1. Open reads these options and ChangeCar writes them, both by the
// same index as classMarks.
constexpr BoolOption kClassFilters[CarChangeWindow::kClassMarks] = {
    kOptionClassFilter1, kOptionClassFilter2, kOptionClassFilter3,
    kOptionClassFilter4, kOptionClassFilter5, kOptionClassFilter6};

// The kilometres label takes at most this many characters.
constexpr std::size_t kLifespanChars = 200;

}  // namespace

void CarChangeWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    host = FindGarageHost();
    // Ids count from 1 and the array from 0, so "l1SelectionLabel" lands in classMarks[0].
    for (int n = 1; n <= kClassMarks; ++n) {
        char name[32];
        SafeSnprintf(name, sizeof name, "l%dSelectionLabel", n);
        RequireChild(name, classMarks[n - 1]);
    }
    RequireChild("carChangeList", carList);
    RequireChild("ownedCarCheck", ownedCarCheck);
    RequireChild("basicCarCheck", basicCarCheck);
    RequireChild("displayCar", displayCar);
    RequireChild("carTitleLabel", carTitleLabel);
    RequireChild("carClassCard", carClassCard);
    RequireChild("specWin", specWin);
    RequireChild("carMakerLabel", carMakerLabel);
    RequireChild("carLifespanLabel", carLifespanLabel);
    RequireChild("carDetailSpecList", carDetailSpecList);
    RequireChild("cancelBtn", cancelBtn);
    RequireChild("carSpecBtn", carSpecBtn);
}

// Takes the 1-based mark number. The null test makes it answer false before Eval has found the
// marks.
bool CarChangeWindow::IsClassMarkShown(int n) const
{
    return n >= 1 && n <= kClassMarks && classMarks[n - 1] && classMarks[n - 1]->IsVisible();
}

void CarChangeWindow::Open(bool room, int select)
{
    if (WindowManager* windows = GetUiWindowManager())
        windows->OpenModal(this);
    // The flags, checks and marks must all be in place before RefillList at the end, which builds
    // the list from them.
    roomMode = room;
    mustSelect = select != 0;
    // Both checks are hidden below, but their values still go to the list's Fill: owned cars on,
    // basic cars off.
    basicCarCheck->isChecked = false;
    ownedCarCheck->isChecked = true;
    basicCarCheck->SetVisible(false);
    ownedCarCheck->SetVisible(false);
    for (int n = 0; n < kClassMarks; ++n)
        classMarks[n]->SetVisible(GetOption(kClassFilters[n]));
    // Disabling the button also blocks Escape, because OnMenuCommand tests the button and not
    // mustSelect.
    cancelBtn->SetEnabled(!mustSelect);
    RefillList();
}

void CarChangeWindow::RefillList()
{
    bool classes[kClassMarks];
    for (int n = 0; n < kClassMarks; ++n)
        classes[n] = classMarks[n]->IsVisible();
    carList->Fill(roomMode, basicCarCheck->isChecked, ownedCarCheck->isChecked, classes);
    carList->RevealAll();
    // Refilling can change what is selected, so the details are redrawn last.
    RefreshSpec();
}

// The selection is a pair: a nonzero itemId means an owned car, otherwise a nonzero carId means a
// basic car, and two zeros mean no car. ChangeCar and ShowCarInfo read it the same way.
void CarChangeWindow::RefreshSpec()
{
    std::uint32_t itemId = 0;
    int carId = 0;
    carList->GetSelection(itemId, carId);
    if (itemId == 0 && carId == 0) {
        carTitleLabel->SetText(LookupString("str_nocar"));
        specWin->SetVisible(false);
        displayCar->RemoveCar();
        carClassCard->ClearBackground();
        carSpecBtn->SetVisible(false);
        return;
    }
    carSpecBtn->SetVisible(true);
    const CarSpec spec = itemId > 0 ? CarSpec(itemId, true) : CarSpec(static_cast<std::uint32_t>(carId), false);
    // If the spec did not load, the title and lifespan fall back to the selection's own car id.
    const int shownCarId = spec.Loaded() ? spec.carId : carId;
    carTitleLabel->SetText(CarDisplayText(shownCarId));
    // A car of no class shows no card (ShowCard would leave the last car's).
    if (const char* card = CarGradeName(spec.carClass))
        carClassCard->ShowCard(card);
    else
        carClassCard->ClearBackground();
    carMakerLabel->SetText(CatalogText("manufacturer", spec.manufacturer, "manufacturer."));
    // Only an owned car has wear to look up, so a basic car shows "0 Km". Without a session the
    // wear counts as 0 and an owned car shows its full lifespan.
    int kilometres = 0;
    if (itemId > 0) {
        GameSession* session = GetGameSession();
        const std::uint32_t wear = session ? session->FindOwnedCarWear(itemId) : 0;
        kilometres = KilometresLeft(GetCarLifespan(shownCarId), wear);
    }
    char16_t text[kLifespanChars];
    SafeSwprintf(text, kLifespanChars, u"%d Km", kilometres);
    carLifespanLabel->SetText(text);
    // The change window compares with nothing: column 1 stays empty.
    carDetailSpecList->SetCellText(0, 1, u"");
    FillSpecColumn(carDetailSpecList, 1, nullptr);
    // A null spec blanks the column, so a car whose spec failed to load does not keep the previous
    // car's figures.
    FillSpecColumn(carDetailSpecList, 2, spec.Loaded() ? &spec : nullptr);
    displayCar->SetShownCar(itemId, carId);
}

// An owned car takes precedence over a basic one. With no car chosen, mustSelect shows the message
// and returns early, leaving the window open and the options untouched; otherwise the session's
// car stays as it is, but the filters are still stored and the window closes.
void CarChangeWindow::ChangeCar()
{
    GameSession* session = GetGameSession();
    std::uint32_t itemId = 0;
    int carId = 0;
    carList->GetSelection(itemId, carId);
    if (itemId > 0) {
        if (session)
            session->SelectCar(itemId, 1);
    } else if (carId > 0) {
        if (session)
            session->SelectBasicCar(static_cast<std::uint32_t>(carId));
    } else if (mustSelect) {
        if (host)
            host->ShowMessage(LookupString("str_must_select_car"), 0);
        return;
    }
    if (host)
        host->UpdateCurrentCarLabel();
    SetOption(kOptionExtraCarFilter, ownedCarCheck->isChecked);
    for (int n = 0; n < kClassMarks; ++n)
        SetOption(kClassFilters[n], classMarks[n]->IsVisible());
    // This closes whichever modal is on top, so this window has to be the top one by now.
    if (WindowManager* windows = GetUiWindowManager())
        windows->CloseTopModal();
}

bool CarChangeWindow::HandleAction(Widget* source, DataNode* action)
{
    using Self = CarChangeWindow;
    static const ActionTable<Self> kActions = {
        {"carClassChanged", &Self::DoCarClassChanged},
        {"updateCarList", &Self::DoUpdateCarList},
        {"selectCar", &Self::DoSelectCar},
        {"changeCar", &Self::DoChangeCar},
        {"toggleSpecWin", &Self::DoToggleSpecWin},
        {"showCarInfo", &Self::DoShowCarInfo},
        {"cancelBtn", &Self::DoCancel},
    };
    return kActions.Run(*this, source, action);
}

bool CarChangeWindow::OnMenuCommand(int command)
{
    switch (command) {
    case kUiMainMenu:
        // As a click on the cancel button: its own action closes the window (and has the room
        // look at the car again). A window the player must choose in cannot be cancelled.
        if (cancelBtn->IsEnabled())
            cancelBtn->FireAction();
        // Escape is reported as handled even when the button is disabled and nothing happened.
        return true;
    case kUiSelConfirm:
        ChangeCar();
        return true;
    default:
        return false;
    }
}

bool CarChangeWindow::DoCarClassChanged(Widget*, DataNode* action)
{
    const char* mark = ActionWord(action, 0);
    int n = 0;
    // The range test must precede the n - 1 index below: "carClassChanged 7" is logged and changes
    // nothing, yet still counts as handled.
    if (!ParseActionNumber(mark, n) || n < 1 || n > kClassMarks) {
        LogError("CarChangeWindow: no such class mark; carClassChanged=%s", mark);
        return true;
    }
    // Flipping the visibility is the whole filter change; RefillList reads it back from the marks.
    classMarks[n - 1]->SetVisible(!classMarks[n - 1]->IsVisible());
    RefillList();
    return true;
}

bool CarChangeWindow::DoUpdateCarList(Widget*, DataNode*)
{
    RefillList();
    return true;
}

bool CarChangeWindow::DoSelectCar(Widget*, DataNode*)
{
    RefreshSpec();
    return true;
}

bool CarChangeWindow::DoChangeCar(Widget*, DataNode*)
{
    ChangeCar();
    return true;
}

bool CarChangeWindow::DoToggleSpecWin(Widget*, DataNode*)
{
    specWin->SetVisible(!specWin->IsVisible());
    return true;
}

bool CarChangeWindow::DoShowCarInfo(Widget*, DataNode*)
{
    ShowCarInfo();
    return true;
}

// The cancel button closes through its own action; the word itself asks nothing more.
bool CarChangeWindow::DoCancel(Widget*, DataNode*)
{
    return true;
}

void CarChangeWindow::ShowCarInfo()
{
    std::uint32_t itemId = 0;
    int carId = 0;
    carList->GetSelection(itemId, carId);
    WindowManager* windows = GetUiWindowManager();
    // The cast gives null both when no such widget exists and when it is of another type, so one
    // test below covers either case.
    auto* info = windows ? dynamic_cast<CarInfoWindow*>(windows->FindWidget("carInfoWin")) : nullptr;
    if (!info || (itemId == 0 && carId == 0))
        return;
    // The flag tells Open which kind of id it receives: an owned item or a car.
    if (itemId > 0)
        info->Open(itemId, true);
    else
        info->Open(static_cast<std::uint32_t>(carId), false);
}

// The preview car is registered for updates only while the window is shown. Hide undoes both
// steps, so the two methods must stay paired.
void CarChangeWindow::Show()
{
    WindowWidget::Show();
    SendAction("shadow off");
    if (UiContext* context = GetUiContext())
        context->AddUpdatedWidget(displayCar);
}

void CarChangeWindow::Hide()
{
    WindowWidget::Hide();
    SendAction("shadow on");
    if (UiContext* context = GetUiContext())
        context->RemoveUpdatedWidget(displayCar);
}
