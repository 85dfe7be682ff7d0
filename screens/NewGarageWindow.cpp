/*
 * Runs the garage window: the owned cars and their figures, part, decal and staff changes, car
 * sales, repairs and extra slots. Widgets send named actions to HandleAction, whose table picks
 * the handler. Steps that need consent go in two halves: a confirm handler fills the shared dialog
 * through OpenConfirm, and its OK button then sends the action that does the work. Handlers share
 * shownItemId (the car on display), manageMode (panel instead of grid) and the category, staff
 * type and selection held by the part panel. Slot purchases and staff renewals finish in their
 * result callbacks. Eval has to run first, because it binds the child widgets.
 */
#include "screens/NewGarageWindow.h"

#include "car/CarDataNames.h"
#include "car/CarGrade.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "game/CarStats.h"
#include "game/GarageWindowRules.h"
#include "game/PartRules.h"
#include "game/session/GameSession.h"
#include "game/session/SessionModels.h"
#include "net/RecordKinds.h"
#include "game/session/SessionHelpers.h"
#include "screens/GarageHost.h"
#include "screens/MyCarListWindow.h"
#include "screens/PreviewWidget.h"
#include "screens/garage/CarInfoWindow.h"
#include "screens/garage/NewPartSelectionWindow.h"
#include "screens/lists/NewListWindow.h"
#include "screens/staff/DriverWindow.h"
#include "screens/staff/NewAgencyShopWindow.h"
#include "ui/ActionTable.h"
#include "ui/CardWidget.h"
#include "ui/GaugeWidgets.h"
#include "ui/LabelWidget.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"
#include "ui/WindowManager.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// How far one row of garage slots moves the shutter without a step in the data, UI units.
constexpr float kDefaultShutterStep = 40.0f;
// The player's own driver, who comes with the garage and never leaves it.
constexpr int kOwnDriverId = 1;
// A contract's races when the staff data give no period.
constexpr int kDefaultStaffPeriod = 7;

// Turns action text such as "removeDecal 12" into a node tree. The result is released from its
// unique_ptr, so it reaches the caller as a raw owning pointer; null text or text that does not
// parse gives null, and the half-built node is freed on the way out.
DataNode* ParseAction(const char* text)
{
    auto node = std::make_unique<DataNode>("__none__");
    if (!text || !node->ParseBuffer(text, std::strlen(text)))
        return nullptr;
    return node.release();
}

WindowManager* GarageWindowManager()
{
    SceneManager* manager = GetSceneManager();
    return manager ? manager->GetWindowManager() : nullptr;
}

}  // namespace

// Gives null both when there is no scene manager and when the current scene is not a GarageHost.
// The window can therefore run under another scene, which is why uses of host are guarded by a
// null test.
GarageHost* FindGarageHost()
{
    SceneManager* manager = GetSceneManager();
    return manager ? dynamic_cast<GarageHost*>(manager->GetCurrentScene()) : nullptr;
}

// Binds the members to the widgets of the definition by name. Later methods use these pointers
// without testing them, so a widget renamed in the data must be renamed here too. The host is
// looked up once and kept, not searched for again on each Show.
void NewGarageWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    host = FindGarageHost();
    RequireChild("shutterWin", shutterWin);
    RequireChild("garageSlotLabel", garageSlotLabel);
    RequireChild("myCarListWin", myCarListWin);
    RequireChild("garageDescWin", garageDescWin);
    RequireChild("iconLabel", iconLabel);
    RequireChild("titleLabel", titleLabel);
    RequireChild("carEdt", carEdt);
    RequireChild("carPowerLabel", carPowerLabel);
    RequireChild("carMassLabel", carMassLabel);
    RequireChild("hpLabel", hpLabel);
    RequireChild("kgLabel", kgLabel);
    RequireChild("descLabel", descLabel);
    RequireChild("confirmBuyWin", confirmBuyWin);
    RequireChild("confirmMsgLabel", confirmMsgLabel);
    RequireChild("moneyImageLabel", moneyImageLabel);
    RequireChild("cashImageLabel", cashImageLabel);
    RequireChild("confirmMoneyLabel", confirmMoneyLabel);
    RequireChild("confirmOkayBtn", confirmOkayBtn);
    RequireChild("carClassCard", carClassCard);
    RequireChild("carSpeedGauge", carSpeedGauge);
    RequireChild("carAccelGauge", carAccelGauge);
    RequireChild("carFrictionGauge", carFrictionGauge);
    RequireChild("newPartSelectionWin", newPartSelectionWin);
    RequireChild("garageCategoryWin", garageCategoryWin);
    RequireChild("manageCarBtn", manageCarBtn);
    RequireChild("confirmSellCarBtn", confirmSellCarBtn);
    RequireChild("confirmBuySlotsBtn", confirmBuySlotsBtn);
    RequireChild("usePartBtn", usePartBtn);
    RequireChild("useStaffBtn", useStaffBtn);
    RequireChild("returnCarBtn", returnCarBtn);
    RequireChild("confirmFireStaffBtn", confirmFireStaffBtn);
    RequireChild("confirmRepairCar", confirmRepairCar);
    RequireChild("renewStaffBtn", renewStaffBtn);
    RequireChild("carTitleWin", carTitleWin);
    RequireChild("staffTitleWin", staffTitleWin);
    RequireChild("staffIconLabel", staffIconLabel);
    RequireChild("staffNameLabel", staffNameLabel);
    RequireChild("staffStatLabel", staffStatLabel);
    RequireChild("staffExpirationLabel", staffExpirationLabel);
    RequireChild("staffInfoWin", staffInfoWin);
    RequireChild("detailPartWin", detailPartWin);
    RequireChild("detailDesc", detailDesc);
    RequireChild("warnClassChangeWin", warnClassChangeWin);
    RequireChild("warnClassChangeLabel", warnClassChangeLabel);
    // Remembers the shutter's closed position before anything has moved it. ResetShutter rebuilds
    // the bounds from this value, so it must be read here and not after OpenShutterRows has run.
    shutterTop = shutterWin->GetBounds().max.y;
    ReadPreviewBounds(node, *this, previewBounds);
    shutterStep = node ? node->GetFloat("shutterStep", kDefaultShutterStep) : kDefaultShutterStep;
}

namespace {

// The management panel when the definition made one (a plain window in its place has none).
NewPartSelectionWindow* Panel(WindowWidget* window)
{
    // A dynamic_cast of null or of a plain window gives null, so callers test the result before
    // reading the panel's fields. The window itself can still be shown and hidden through
    // newPartSelectionWin.
    return dynamic_cast<NewPartSelectionWindow*>(window);
}

}  // namespace

void NewGarageWindow::SetPreview(PreviewWidget* widget)
{
    // When the preview is not adopted the panel keeps what it had. Otherwise it gets the member,
    // not the argument, so that this window and the panel work with the same widget.
    if (!AdoptSharedPreview(*this, preview, widget))
        return;
    if (NewPartSelectionWindow* panel = Panel(newPartSelectionWin))
        panel->SetPreview(preview);
}

void NewGarageWindow::Message(const char* key, int flag)
{
    if (host)
        host->ShowMessage(LookupString(key), flag);
}

// --- Showing ---------------------------------------------------------------------------------------

void NewGarageWindow::Show()
{
    WindowWidget::Show();
    GameSession* session = GetGameSession();
    if (host)
        host->UnloadGarageCar();
    if (preview) {
        // The shared preview is drawn by whichever of its windows is open; its place is this one's.
        preview->MoveInto(this, previewBounds);
        preview->SetGarageStage(kGarageStage);
        preview->ShowStaff("garage");
    }
    if (session) {
        // The grid lists the cars by their statistics records; a car the session has not
        // measured yet is measured now.
        for (const OwnedCar& car : session->GetOwnedCars()) {
            // The second CarSpec argument tells what the number is: true for the item id of an
            // owned car, false for a plain car id, as ShowFigures uses it. A spec that did not
            // load is skipped, so that car stays without a statistics record.
            if (!FindOwnedCarStat(car.itemId)) {
                const CarSpec spec(car.itemId, true);
                if (spec.Loaded())
                    ComputeOwnedCarStat(spec);
            }
        }
        ShowCar(session->GetSelectedCarItemId());
    }
    // Child windows wait hidden until shown: the grid and the category panel belong to the garage.
    myCarListWin->SetVisible(true);
    garageCategoryWin->SetVisible(true);
    // The grid is filled after the loop above has completed the missing statistics records, since
    // it lists cars by them.
    myCarListWin->FillAllClasses(false, false, true);
    ShowButtons(true);
    // OpenShutterRows moves the shutter from wherever it stands now. Without the reset first, each
    // Show would add the same rows again: with two extra slots and a step of 40, the second
    // showing would stand 160 units up instead of 80.
    ResetShutter();
    if (session)
        OpenShutterRows(static_cast<int>(session->GetExtraGarageSlots()));
    // The garage's own slot counts as one beside the extra ones, hence the + 1: with two extra
    // slots the limit is three times kGarageCarsPerSlot. Exactly reaching the limit is allowed;
    // the message comes for one car more.
    if (session && session->GetOwnedCarCount() >
                       static_cast<int>(kGarageCarsPerSlot * (session->GetExtraGarageSlots() + 1)))
        Message("str_over_garageslot", 0);
    // This matters when the session has no selected car or there is no session: ShowCar(0) leaves
    // shownItemId alone, so the car from the last showing comes back. Otherwise it repeats the
    // selected car shown above.
    if (shownItemId > 0)
        ShowCar(shownItemId);
}

void NewGarageWindow::Hide()
{
    WindowWidget::Hide();
    if (preview)
        preview->StopUpdating();
    // Leaves part management without going through DoReturnCar. The category window is made
    // visible again because DoEndPartAnim may have hidden it, and the panel is hidden so that it
    // does not cover the grid at the next Show.
    manageMode = false;
    garageCategoryWin->SetVisible(true);
    newPartSelectionWin->SetVisible(false);
}

// Puts one car on display: figures, preview and car title. Item id 0 hides the part detail and
// stops there, leaving shownItemId as it was, so a caller that must forget the old car clears the
// field itself, as SellCar does.
void NewGarageWindow::ShowCar(std::uint32_t itemId)
{
    detailPartWin->SetVisible(false);
    if (itemId == 0)
        return;
    ShowFigures(itemId);
    if (preview) {
        const OwnedCar* car = GetGameSession() ? GetGameSession()->FindOwnedCar(itemId) : nullptr;
        // The car id goes along when the session owns the item; 0 stands for a car it does not
        // list.
        preview->ShowShownCar(itemId, car ? static_cast<int>(car->carId) : 0);
    }
    garageDescWin->SetVisible(true);
    shownItemId = itemId;
    ShowTitleLayout(false);
}

// Switches the shared title area between a car and a staff member. The icon and description labels
// are hidden in both layouts, so code that wants them must show them after this call.
void NewGarageWindow::ShowTitleLayout(bool staff)
{
    carTitleWin->SetVisible(!staff);
    staffTitleWin->SetVisible(staff);
    carEdt->SetVisible(!staff);
    carPowerLabel->SetVisible(!staff);
    carMassLabel->SetVisible(!staff);
    hpLabel->SetVisible(!staff);
    kgLabel->SetVisible(!staff);
    iconLabel->SetVisible(false);
    descLabel->SetVisible(false);
}

// Shows the member the panel points at. A staffId of -1 keeps the panel's selection, while another
// value is stored there first. The member, its catalogue name and its data node are all looked up
// before the title area is touched, so a failed lookup leaves the previous title standing, with
// just the part detail hidden.
void NewGarageWindow::ShowStaffDetail(int staffId)
{
    detailPartWin->SetVisible(false);
    NewPartSelectionWindow* panel = Panel(newPartSelectionWin);
    GameSession* session = GetGameSession();
    if (!panel || !session)
        return;
    const int type = panel->staffType;
    if (staffId != -1)
        panel->selection = staffId;
    const int id = panel->selection;
    const StaffItem* member = session->FindStaff(type, id);
    if (!member) {
        LogError("Cannot find staff in my staffs: staffType=%d staffId=%d", type, id);
        return;
    }
    const char* typeName = StaffTypeName(type);
    const char* name = typeName ? IdCatalog::NameOf(typeName, id) : nullptr;
    if (!name) {
        LogError("Cannot find staff string; staffType=%d staffId=%d", type, id);
        return;
    }
    DataNode* root = GetDataRoot();
    const DataNode* node = root ? root->FindPathf("staff.%s", name) : nullptr;
    if (!node) {
        LogError("Cannot find staff data; staff.%s", name);
        return;
    }
    staffNameLabel->SetText(member->name);
    // The picture depends on the staff type alone: the type name is set between "image ref " and
    // "StaffImg", and the text is parsed like a drawable written in the data.
    const std::string picture = std::string("image ref ") + typeName + "StaffImg";
    DataNode look("__none__");
    if (look.ParseBuffer(picture.c_str(), picture.size())) {
        if (WidgetDrawable* drawable = CreateDrawable(&look)) {
            staffIconLabel->SetBackground(drawable);
            // Gives back the reference that came from CreateDrawable, once the label has been
            // handed the drawable.
            drawable->Release();
        }
    }
    staffStatLabel->SetText(NewAgencyShopWindow::StaffSkillText(type, node->FindChild("skills")));
    // A permanent member has no term, so the label is hidden. For the others a count of 3 is put
    // into the remaining-time text, while 0 or less reads as expired.
    if (member->permanence) {
        staffExpirationLabel->SetVisible(false);
    } else {
        staffExpirationLabel->SetVisible(true);
        if (member->expirations <= 0) {
            staffExpirationLabel->SetText(LookupString("str_expired"));
        } else {
            char16_t text[128];
            SafeSwprintfArgs(text, 128, LookupString("str_staff_remaining"), {member->expirations});
            staffExpirationLabel->SetText(text);
        }
    }
    ShowTitleLayout(true);
    // ShowButtons takes garage mode, the opposite of manageMode. It runs again here because the
    // dismiss and renew buttons depend on the selection, which may have just changed.
    ShowButtons(!manageMode);
}

void NewGarageWindow::UpdateCarInfo()
{
    if (shownItemId != 0)
        ShowFigures(shownItemId);
}

// Fills the labels and gauges for one car, measured against the car the player has selected. It
// leaves shownItemId alone, so it can refresh the numbers without changing what is on display.
void NewGarageWindow::ShowFigures(std::uint32_t itemId)
{
    GameSession* session = GetGameSession();
    if (!session)
        return;
    const CarSpec shown(itemId, true);
    const std::uint32_t selectedItem = session->GetSelectedCarItemId();
    // With no selected item (id 0) the comparison falls back to the selected car id, loaded as a
    // plain car instead of an owned one.
    const CarSpec racing =
        selectedItem >= 1 ? CarSpec(selectedItem, true) : CarSpec(session->GetSelectedCarId(), false);
    // Tested before any label is written, so a car that cannot be loaded leaves the old figures
    // whole instead of mixing two cars.
    if (!shown.Loaded())
        return;
    const char* name = IdCatalog::NameOf("car", shown.carId);
    const char16_t* turbo = LookupString(shown.turbo ? "turbo_yes" : "turbo_no");
    titleLabel->SetTextF(u"%s(%s)", name ? LookupString(name) : u"", turbo);
    carEdt->ShowCard(DriveTypeName(shown.drivetrain));
    float colour[4];
    carPowerLabel->SetTextF(u"%d", shown.powerInt);
    CompareColour(shown.powerInt, racing.powerInt, true, colour);
    carPowerLabel->SetColorRGBA(colour);
    carMassLabel->SetTextF(u"%d", shown.massInt);
    CompareColour(shown.massInt, racing.massInt, false, colour);
    carMassLabel->SetColorRGBA(colour);
    // The selected car's value goes first and the shown car's second, in each of the three gauges.
    // When the shown car is the selected one the two values are equal.
    carSpeedGauge->SetValues(racing.speedGauge, shown.speedGauge, false);
    carAccelGauge->SetValues(racing.accelGauge, shown.accelGauge, false);
    carFrictionGauge->SetValues(racing.gripGauge, shown.gripGauge, false);
    carClassCard->ShowCard(CarGradeName(shown.carClass));
}

// --- Buttons, the shutter, the confirmation --------------------------------------------------------

void NewGarageWindow::ShowButtons(bool garageMode)
{
    // The first group belongs to the car grid, the second to part management. The rest also
    // depends on the panel's category, staff type and selection, so callers change those first and
    // then call this.
    manageCarBtn->SetVisible(garageMode);
    confirmSellCarBtn->SetVisible(garageMode);
    confirmBuySlotsBtn->SetVisible(garageMode);
    returnCarBtn->SetVisible(!garageMode);
    confirmRepairCar->SetVisible(!garageMode);
    const NewPartSelectionWindow* panel = Panel(newPartSelectionWin);
    const bool managing = !garageMode && panel;
    // The managing test comes first and already includes the panel's null test, so the panel's
    // fields are not read when a plain window stands in its place.
    const bool staff = managing && panel->category == NewPartSelectionWindow::kStaffCategory;
    // A global part is used up in races, not fitted: nothing to change.
    usePartBtn->SetVisible(managing && !staff && !IsGlobalPartType(panel->category));
    const bool driver = staff && panel->staffType == kStaffDriver;
    useStaffBtn->SetVisible(driver);
    // Only a chosen member can go or stay on; the own driver always stays.
    const bool member = staff && panel->staffType >= 0 && panel->staffType < kStaffTypeCount &&
                        (!driver || panel->selection != kOwnDriverId);
    // Worked through: driver 1 gives false and driver 4 gives true. Id 1 of another staff type
    // also gives true, because the own-driver test applies to drivers alone.
    confirmFireStaffBtn->SetVisible(member);
    renewStaffBtn->SetVisible(member);
}

void NewGarageWindow::UpdateGarageSlotLabel()
{
    GameSession* session = GetGameSession();
    if (!session)
        return;
    char16_t text[260];
    SafeSwprintfArgs(text, 260, LookupString("str_garage_space_fmt"),
                     {session->GetOwnedCarCount(),
                      static_cast<int>(kGarageCarsPerSlot * (session->GetExtraGarageSlots() + 1))});
    garageSlotLabel->SetText(text);
}

// Puts the shutter back to its closed place. The height is taken from the current bounds and set
// below shutterTop: closed at 100 to 500 and now at 20 to 420, it has height 400 and returns to
// 100 to 500.
void NewGarageWindow::ResetShutter()
{
    const Rect& r = shutterWin->GetBounds();
    const float height = r.max.y - r.min.y;
    shutterWin->SetBounds(r.min.x, shutterTop - height, r.max.x, shutterTop);
    UpdateGarageSlotLabel();
}

// Opens further rows from the present position; zero or a negative count does nothing. With a step
// of 40, two rows lower both min.y and max.y by 80, so the size stays the same. The car list is
// given the same distance to keep it in line with the shutter.
void NewGarageWindow::OpenShutterRows(int rows)
{
    if (rows <= 0)
        return;
    const float distance = shutterStep * static_cast<float>(rows);
    const Rect& r = shutterWin->GetBounds();
    shutterWin->SetBounds(r.min.x, r.min.y - distance, r.max.x, r.max.y - distance);
    myCarListWin->RevealRows(distance);
}

// Prepares the one dialog that all confirmations share. The action text becomes the OK button's
// action and replaces the one from the last question; pressing OK then brings it back through
// HandleAction. Null text is shown as an empty message.
void NewGarageWindow::OpenConfirm(const char16_t* text, const Price& price, const char* action)
{
    confirmMsgLabel->SetText(text ? text : u"");
    confirmOkayBtn->SetAction(ParseAction(action));
    // Stored before UpdateConfirmPrice, which reads the member. It is kept there so that the
    // "updateBuyWidgets" action can draw the price again later without knowing the question.
    pendingPrice = price;
    UpdateConfirmPrice();
    if (WindowManager* manager = GarageWindowManager())
        manager->OpenModal(confirmBuyWin);
}

// Shows one currency, cash before money: a price of 5 cash and 1000 money shows 5 with the cash
// picture. A price with neither, as for fitting a part, hides both pictures and leaves the amount
// empty, since the buffer starts zeroed.
void NewGarageWindow::UpdateConfirmPrice()
{
    char16_t amount[20] = {};
    if (pendingPrice.cash != 0) {
        cashImageLabel->SetVisible(true);
        moneyImageLabel->SetVisible(false);
        FormatThousands(amount, 20, pendingPrice.cash);
    } else if (pendingPrice.money != 0) {
        moneyImageLabel->SetVisible(true);
        cashImageLabel->SetVisible(false);
        FormatThousands(amount, 20, pendingPrice.money);
    } else {
        moneyImageLabel->SetVisible(false);
        cashImageLabel->SetVisible(false);
    }
    confirmMoneyLabel->SetText(amount);
}

// --- Actions ---------------------------------------------------------------------------------------

bool NewGarageWindow::HandleAction(Widget* source, DataNode* action)
{
    using Self = NewGarageWindow;
    // Built once, on the first action, and shared by later calls. "setPart" and "installPart" lead
    // to the same handler, as do "setStaff" and "installStaff"; those handlers look at the
    // action's name to tell the two apart.
    static const ActionTable<Self> kActions = {
        {"selectCar", &Self::DoSelectCar},
        {"confirmSellCar", &Self::DoConfirmSellCar},
        {"sellCar", &Self::DoSellCar},
        {"confirmBuySlots", &Self::DoConfirmBuySlots},
        {"buySlots", &Self::DoBuySlots},
        {"confirmRepairCar", &Self::DoConfirmRepairCar},
        {"repairCar", &Self::DoRepairCar},
        {"manageCar", &Self::DoManageCar},
        {"returnCar", &Self::DoReturnCar},
        {"setPart", &Self::DoPointAtPart},
        {"installPart", &Self::DoPointAtPart},
        {"setStaff", &Self::DoPointAtStaff},
        {"installStaff", &Self::DoPointAtStaff},
        {"confirmChangePart", &Self::DoConfirmChangePart},
        {"changePart", &Self::DoChangePart},
        {"confirmSelectStaff", &Self::DoConfirmSelectStaff},
        {"selectStaff", &Self::DoSelectStaff},
        {"endPartAnim", &Self::DoEndPartAnim},
        {"updateBuyWidgets", &Self::DoUpdateBuyWidgets},
        {"clickDecal", &Self::DoClickDecal},
        {"removeDecal", &Self::DoRemoveDecal},
        {"openInfoWin", &Self::DoOpenInfoWin},
        {"confirmFireStaff", &Self::DoConfirmFireStaff},
        {"fireStaff", &Self::DoFireStaff},
        {"confirmRenewStaff", &Self::DoConfirmRenewStaff},
        {"renewStaff", &Self::DoRenewStaff},
    };
    return kActions.Run(*this, source, action);
}

std::uint32_t NewGarageWindow::ManagedCarItemId() const
{
    // The car on display wins over the selected one, so parts go to the car the player is looking
    // at. The result is 0 when neither is known, which callers must take as no car.
    if (shownItemId != 0)
        return shownItemId;
    GameSession* session = GetGameSession();
    return session ? session->GetSelectedCarItemId() : 0;
}

bool NewGarageWindow::DoSelectCar(Widget*, DataNode* action)
{
    const DataNode* arg1 = action->FirstChild();
    // The argument arrives as the name of the first child: "selectCar 37" gives 37. A missing
    // argument or text without a number gives 0, and then no car is shown or selected.
    const std::uint32_t itemId = arg1 ? static_cast<std::uint32_t>(std::strtoul(arg1->Name(), nullptr, 10)) : 0;
    // Shown before it is selected, so ShowFigures still compares the new car with the previously
    // selected one. The other way round, the car would be compared with itself and show no
    // difference.
    ShowCar(itemId);
    GameSession* session = GetGameSession();
    if (session && itemId != 0)
        session->SelectCar(itemId, 1);
    if (host)
        host->UpdateCurrentCarLabel();
    return true;
}

bool NewGarageWindow::DoConfirmSellCar(Widget*, DataNode*)
{
    ConfirmSellCar();
    return true;
}

bool NewGarageWindow::DoSellCar(Widget*, DataNode*)
{
    SellCar();
    return true;
}

bool NewGarageWindow::DoConfirmBuySlots(Widget*, DataNode*)
{
    ConfirmBuySlots();
    return true;
}

bool NewGarageWindow::DoBuySlots(Widget*, DataNode*)
{
    // The confirmation stays open while the request runs. OnBuySlotResult takes away both the wait
    // and the dialog, whether the purchase succeeded or not.
    if (GameSession* session = GetGameSession())
        session->BuyGarageSlot();
    if (host)
        host->ShowWaitResponse(5000);
    return true;
}

bool NewGarageWindow::DoConfirmRepairCar(Widget*, DataNode*)
{
    ConfirmRepairCar();
    return true;
}

bool NewGarageWindow::DoRepairCar(Widget*, DataNode*)
{
    if (host)
        host->ShowWaitResponse(5000);
    GameSession* session = GetGameSession();
    if (session && shownItemId != 0)
        session->RepairCar(shownItemId);
    return true;
}

bool NewGarageWindow::DoManageCar(Widget*, DataNode*)
{
    NewPartSelectionWindow* panel = Panel(newPartSelectionWin);
    // The panel needs its car before Refresh. ShowButtons comes last because it reads the panel's
    // category and selection. The category window is still visible at this point; DoEndPartAnim
    // hides it when the panel's animation has ended.
    if (panel)
        panel->carItemId = ManagedCarItemId();
    newPartSelectionWin->SetVisible(true);
    // The part chooser takes the car grid's place, the locked slots' shutter with it.
    shutterWin->SetVisible(false);
    if (panel)
        panel->Refresh(false, false);
    manageMode = true;
    ShowButtons(false);
    return true;
}

bool NewGarageWindow::DoReturnCar(Widget*, DataNode*)
{
    ShowCar(ManagedCarItemId());
    ShowButtons(true);
    // Cleared before the category window is shown, so an "endPartAnim" that comes after the return
    // finds manageMode false and does not hide the window again.
    manageMode = false;
    newPartSelectionWin->SetVisible(false);
    shutterWin->SetVisible(true);
    garageCategoryWin->SetVisible(true);
    return true;
}

bool NewGarageWindow::DoPointAtPart(Widget*, DataNode* action)
{
    // The part the panel points at: the change button fits it (any part but a global one).
    NewPartSelectionWindow* panel = Panel(newPartSelectionWin);
    if (!panel)
        return false;
    const DataNode* arg1 = action->FirstChild();
    // "setPart" brings the part's number, while "installPart" carries on with the selection the
    // panel already has.
    if (std::strcmp(action->Name(), "setPart") == 0 && arg1)
        panel->selection = static_cast<int>(std::strtol(arg1->Name(), nullptr, 10));
    // Back from a staff member: the car's title and figures again.
    if (staffTitleWin->IsVisible())
        ShowTitleLayout(false);
    ShowButtons(!manageMode);
    return true;
}

bool NewGarageWindow::DoPointAtStaff(Widget*, DataNode* action)
{
    NewPartSelectionWindow* panel = Panel(newPartSelectionWin);
    if (!panel)
        return false;
    const DataNode* arg1 = action->FirstChild();
    if (std::strcmp(action->Name(), "setStaff") == 0 && arg1) {
        int staffId = 0;
        // One number holds both the staff type and the staff id. The type is written straight into
        // the panel and the id follows below, so ShowStaffDetail(-1) finds the complete pair
        // there.
        DecodeStaffItemId(static_cast<int>(std::strtol(arg1->Name(), nullptr, 10)), panel->staffType, staffId);
        panel->selection = staffId;
    }
    ShowStaffDetail(-1);
    // Called here as well because ShowStaffDetail returns before its own call when a lookup fails,
    // and the buttons must still follow the new selection.
    ShowButtons(!manageMode);
    return true;
}

bool NewGarageWindow::DoConfirmChangePart(Widget*, DataNode*)
{
    NewPartSelectionWindow* panel = Panel(newPartSelectionWin);
    if (!panel)
        return false;
    const int category = panel->category;
    const int selection = panel->selection;
    // Staff, global parts and a negative selection, meaning nothing chosen, open no dialog. A
    // selection of 0 does pass: it stands for taking the part off, so 0 asks the unequip question
    // and 15 the equip one.
    if (category == NewPartSelectionWindow::kStaffCategory || IsGlobalPartType(category) || selection < 0)
        return true;
    OpenConfirm(LookupString(selection != 0 ? "str_equip_current_car" : "str_unequip_current_car"), Price{},
                "changePart");
    return true;
}

bool NewGarageWindow::DoChangePart(Widget*, DataNode*)
{
    NewPartSelectionWindow* panel = Panel(newPartSelectionWin);
    if (!panel)
        return false;
    if (WindowManager* manager = GarageWindowManager())
        manager->CloseTopModal();
    // The car, category and selection are read again here, not carried in the action. The session
    // changes the part before the preview and the panel are refreshed, so that both show the new
    // state.
    const std::uint32_t car = ManagedCarItemId();
    GameSession* session = GetGameSession();
    if (session && car != 0)
        session->ChangePart(car, static_cast<std::uint32_t>(panel->category),
                            static_cast<std::uint32_t>(panel->selection));
    if (host)
        host->UpdateCurrentCarLabel();
    if (preview && car != 0)
        preview->ShowShownCar(car, 0);
    panel->Refresh(true, false);
    return true;
}

bool NewGarageWindow::DoConfirmSelectStaff(Widget*, DataNode*)
{
    if (!Panel(newPartSelectionWin))
        return false;
    OpenConfirm(LookupString("str_select_driver"), Price{}, "selectStaff");
    return true;
}

bool NewGarageWindow::DoSelectStaff(Widget*, DataNode*)
{
    // The confirmed choice (the panel keeps its own "selectStaff" for its selector).
    NewPartSelectionWindow* panel = Panel(newPartSelectionWin);
    if (!panel)
        return false;
    if (WindowManager* manager = GarageWindowManager())
        manager->CloseTopModal();
    const int type = panel->staffType;
    const int id = panel->selection;
    GameSession* session = GetGameSession();
    // A member who is already installed is not installed again, and a staff type outside 0 to
    // kStaffTypeCount - 1 is left alone. The panel is refreshed in each case.
    if (session && type >= 0 && type < kStaffTypeCount && !session->IsStaffInstalled(type, id))
        session->InstallStaff(type, id);
    panel->Refresh(false, false);
    return true;
}

bool NewGarageWindow::DoEndPartAnim(Widget*, DataNode*)
{
    if (manageMode)
        garageCategoryWin->SetVisible(false);
    return true;
}

bool NewGarageWindow::DoUpdateBuyWidgets(Widget*, DataNode*)
{
    UpdateConfirmPrice();
    return true;
}

bool NewGarageWindow::DecalSlotOf(const DataNode* action, long& slot)
{
    // A slot outside the 144 decal locations is nobody's.
    const DataNode* arg1 = action->FirstChild();
    // A missing argument becomes -1 and so fails the range test below. Slot 0 is valid, and
    // kDecalSlotCount is the first value refused. The output is written even when the result is
    // false, so callers must look at the result first.
    slot = arg1 ? std::strtol(arg1->Name(), nullptr, 10) : -1;
    if (slot < 0 || slot >= kDecalSlotCount) {
        LogError("NewGarageWindow: decal slot out of range; action=%s slot=%ld", action->Name(), slot);
        return false;
    }
    return true;
}

bool NewGarageWindow::DoClickDecal(Widget*, DataNode* action)
{
    long slot = 0;
    if (!DecalSlotOf(action, slot))
        return true;
    GameSession* session = GetGameSession();
    // An empty slot asks nothing. The slot number travels inside the action text, so OK sends for
    // example "removeDecal 12" and DoRemoveDecal checks the number again. The longest text, with
    // three digits, takes 15 characters and the terminator, well within the buffer.
    if (session && session->FindDecalItem(shownItemId, static_cast<std::uint32_t>(slot)) > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "removeDecal %ld", slot);
        OpenConfirm(LookupString("str_confirm_remove_decal"), Price{}, text);
    }
    return true;
}

bool NewGarageWindow::DoRemoveDecal(Widget*, DataNode* action)
{
    long slot = 0;
    if (!DecalSlotOf(action, slot))
        return true;
    if (WindowManager* manager = GarageWindowManager())
        manager->CloseTopModal();
    // The panel removes it and shows the car's decal locations again.
    NewPartSelectionWindow* panel = Panel(newPartSelectionWin);
    // The panel does the removal when it manages the car on display, because its decal view has to
    // change too. Otherwise the session is told directly.
    if (panel && panel->carItemId == shownItemId)
        panel->RemoveDecal(static_cast<int>(slot));
    else if (GameSession* session = GetGameSession())
        session->RemoveDecal(shownItemId, static_cast<std::uint32_t>(slot));
    return true;
}

void NewGarageWindow::ConfirmSellCar()
{
    GameSession* session = GetGameSession();
    if (!session || shownItemId == 0)
        return;
    if (session->GetOwnedCarCount() <= 1) {
        Message("str_cannot_sell_one_car", 1);
        return;
    }
    // Kept in the member until SellCar, so the player is paid the amount the dialog showed and not
    // one worked out afresh. A garage down to its last car does not get this far.
    sellPrice = ComputeSellPrice(session->Garage(), shownItemId);
    Price price;
    price.money = sellPrice;
    OpenConfirm(LookupString("str_confirm_sell_car"), price, "sellCar");
}

void NewGarageWindow::SellCar()
{
    GameSession* session = GetGameSession();
    if (!session || shownItemId == 0)
        return;
    if (WindowManager* manager = GarageWindowManager())
        manager->CloseTopModal();
    // The money comes only for a car the session really sold.
    if (session->SellCar(shownItemId))
        session->AddMoney(sellPrice);
    else
        LogError("NewGarageWindow: the car was not sold; itemId=%u", shownItemId);
    // The grid, the money and the slot label are refreshed after a failed sale as well, so they
    // show what the session really holds.
    myCarListWin->FillAllClasses(false, false, true);
    if (host) {
        host->UpdateCurrentCarLabel();
        host->UpdateMoneyDisplay();
    }
    UpdateGarageSlotLabel();
    // Cleared first because ShowCar(0) would keep the sold car's id, and later repairs or part
    // changes would then aim at a car that is gone.
    shownItemId = 0;
    ShowCar(session->GetSelectedCarItemId());
}

void NewGarageWindow::ConfirmBuySlots()
{
    GameSession* session = GetGameSession();
    if (!session)
        return;
    Price price;
    // The check also fills in the price, which the two refusals put into their texts and the
    // dialog shows. Every result but kOk ends in a message, so the dialog opens just for a slot
    // the player can pay for.
    switch (CheckGarageSlotPurchase(session->GetExtraGarageSlots(), session->GetMoney(), session->GetCash(), price)) {
    case SlotPurchase::kNeedMoney: {
        char16_t text[260];
        SafeSwprintfArgs(text, 260, LookupString("str_need_money_fmt"), {price.money});
        if (host)
            host->ShowMessage(text, 1);
        return;
    }
    case SlotPurchase::kNoMoreSlots:
        Message("str_cannot_buy_more_slot", 1);
        return;
    case SlotPurchase::kNeedCash: {
        char16_t text[260];
        SafeSwprintfArgs(text, 260, LookupString("str_need_cash_fmt"), {price.cash});
        if (host)
            host->ShowMessage(text, 1);
        return;
    }
    case SlotPurchase::kOk:
        break;
    }
    OpenConfirm(LookupString("str_confirm_buy_slot"), price, "buySlots");
}

void NewGarageWindow::ConfirmRepairCar()
{
    GameSession* session = GetGameSession();
    if (!session || shownItemId == 0)
        return;
    // Damage sits in the upper 16 bits of the wear value: 0x00050003 gives 5. The lower half is
    // dropped, so 0x0000FFFF counts as no damage and the player is told the car is fine.
    const std::uint32_t damage = session->FindOwnedCarWear(shownItemId) >> 16;
    if (damage == 0) {
        Message("str_car_ok", 0);
        return;
    }
    const CarStat* stat = FindOwnedCarStat(shownItemId);
    // A car without a statistics record is priced as class 6, so the repair can still be offered.
    const int grade = stat ? stat->carClass : 6;
    Price cost;
    ComputeRepairCost(grade, static_cast<float>(damage), cost);
    LogInfo("NewGarageWindow: repair priced; item=%u damage=%u class=%s money=%d", shownItemId, damage,
            CarGradeName(grade) ? CarGradeName(grade) : "?", cost.money);
    // Both currencies must suffice, and having exactly the amount is enough: a cost of 500 money
    // with 500 in hand opens the dialog.
    if (cost.money <= session->GetMoney() && cost.cash <= session->GetCash())
        OpenConfirm(LookupString("str_repair_car"), cost, "repairCar");
    else
        Message("str_insufficient_funds", 0);
}

// --- Answers ---------------------------------------------------------------------------------------

void NewGarageWindow::OnBuySlotResult(int result, int)
{
    // The wait and the confirmation go away before the result is looked at, so a failed purchase
    // does not leave the player behind an open dialog.
    if (host)
        host->HideWaitResponse();
    if (WindowManager* manager = GarageWindowManager())
        manager->CloseTopModal();
    if (result != 0) {
        Message("purchase_failed", 0);
        return;
    }
    GameSession* session = GetGameSession();
    if (!session)
        return;
    Price price;
    GetGarageSlotPrice(static_cast<int>(session->GetExtraGarageSlots()), price);
    session->SpendMoney(price.money);
    session->SpendCash(price.cash);
    // Opens one row beyond those already open, since Show has moved the shutter for the earlier
    // slots.
    OpenShutterRows(1);
    UpdateGarageSlotLabel();
    if (host) {
        host->UpdateMoneyDisplay();
        host->UpdateCurrentCarLabel();
        char16_t text[260];
        SafeSwprintfArgs(text, 260, LookupString("str_con_purchase_slot_fmt"),
                         {static_cast<int>(kGarageCarsPerSlot * (session->GetExtraGarageSlots() + 1))});
        host->ShowMessage(text, 1);
    }
}

void NewGarageWindow::OnRenewStaffResult(int result, int, const IdPair*)
{
    if (host)
        host->HideWaitResponse();
    if (WindowManager* manager = GarageWindowManager())
        manager->CloseTopModal();
    if (result != GarageModel::kStaffRenewed) {
        Message("str_renew_failure", 0);
        LogError("Failed to renew the period of employment");
        return;
    }
    Message("str_renew_success", 0);
    // Reads the member again, so the remaining term on the label is the renewed one. No money is
    // taken here; the host's display is just brought up to date.
    ShowStaffDetail(-1);
    if (NewPartSelectionWindow* panel = Panel(newPartSelectionWin))
        panel->Refresh(false, false);
    if (host)
        host->UpdateMoneyDisplay();
}

const StaffItem* NewGarageWindow::ChosenStaff() const
{
    const NewPartSelectionWindow* panel = Panel(newPartSelectionWin);
    GameSession* session = GetGameSession();
    if (!panel || !session)
        return nullptr;
    // The pointer leads into the session's own staff list, so it should not be used after a call
    // that changes the list. Null means no panel, no session or, with a log line, no such member.
    const StaffItem* member = session->FindStaff(panel->staffType, panel->selection);
    if (!member)
        LogError("Cannot get staff information in my staffs[type=%d, id=%d].", panel->staffType, panel->selection);
    return member;
}

bool NewGarageWindow::DoConfirmFireStaff(Widget*, DataNode*)
{
    const StaffItem* member = ChosenStaff();
    if (!member)
        return true;
    if (member->permanence) {
        Message("str_cannot_fire_one_driver", 1);
        return true;
    }
    OpenConfirm(LookupString("str_confirm_fire"), Price{}, "fireStaff");
    return true;
}

bool NewGarageWindow::DoFireStaff(Widget*, DataNode*)
{
    // Closed before the checks, so the dialog goes away even when nobody is dismissed. The
    // permanence test is repeated because the member is looked up anew from the panel's present
    // selection.
    if (WindowManager* manager = GarageWindowManager())
        manager->CloseTopModal();
    const StaffItem* chosen = ChosenStaff();
    GameSession* session = GetGameSession();
    if (!chosen || !session)
        return true;
    if (chosen->permanence) {
        LogError("Cannot fire staff[type=%d, id=%d]", chosen->staffType, chosen->staffId);
        return true;
    }
    const StaffItem member = *chosen;   // the session's list changes under the pointer
    session->FireStaff(member);
    // The garage never stands without a driver: the own one takes a dismissed driver's seat.
    if (member.staffType == kStaffDriver && member.isInstalled)
        session->InstallStaff(kStaffDriver, session->GetDefaultDriverId());
    if (preview)
        preview->ShowStaff("garage");
    if (NewPartSelectionWindow* panel = Panel(newPartSelectionWin))
        panel->Refresh(false, false);
    return true;
}

// The chosen member a renewal is for, and its period from the member's data ("period", 7 without
// one; -1, logged, without data). Null, logged, for nobody or the own driver.
const StaffItem* NewGarageWindow::ChosenForRenewal(int& period) const
{
    // Set first, so a caller that gets null also finds a negative period and cannot take it for a
    // real one.
    period = -1;
    const StaffItem* member = ChosenStaff();
    if (!member)
        return nullptr;
    if (member->permanence) {
        LogError("Cannot renew staff[type=%d, id=%d]", member->staffType, member->staffId);
        return nullptr;
    }
    const char* typeName = StaffTypeName(member->staffType);
    const char* name = typeName ? IdCatalog::NameOf(typeName, member->staffId) : nullptr;
    DataNode* root = GetDataRoot();
    const DataNode* node = name && root ? root->FindPathf("staff.%s", name) : nullptr;
    if (node)
        period = node->GetInt("period", kDefaultStaffPeriod);
    else
        LogError("Cannot find staff.%s", name ? name : "");
    return member;
}

bool NewGarageWindow::DoConfirmRenewStaff(Widget*, DataNode*)
{
    int period = 0;
    const StaffItem* member = ChosenForRenewal(period);
    GameSession* session = GetGameSession();
    if (!member || !session)
        return true;
    // Unlike a missing member, which ends silently, a member without staff data gets a message, as
    // the question could not name a period.
    if (period < 0) {
        Message("str_invalid_data", 1);
        return true;
    }
    Price price;
    GetStaffPrice(member->staffType, member->staffId, price);
    // Asked before the server is: a renewal the money cannot pay would only be refused.
    if (price.money > session->GetMoney() || price.cash > session->GetCash()) {
        Message("str_insufficient_funds", 0);
        return true;
    }
    char16_t text[260];
    SafeSwprintfArgs(text, 260, LookupString("str_confirm_renew_staff_fmt"), {period});
    OpenConfirm(text, price, "renewStaff");
    return true;
}

bool NewGarageWindow::DoRenewStaff(Widget*, DataNode*)
{
    int period = 0;
    const StaffItem* member = ChosenForRenewal(period);
    GameSession* session = GetGameSession();
    // The period is tested before the cast below: -1 turned into an unsigned 32-bit number would
    // ask for 4294967295.
    if (!member || !session || period < 0)
        return true;
    // The renewal names the member by item id, not by staff type and id, and pairs it with the
    // period. The list sent holds this one entry.
    const IdPair entry{static_cast<std::uint32_t>(member->itemId), static_cast<std::uint32_t>(period)};
    // The wait first: offline the answer (and its message) comes inside the request. The
    // confirmation stays open until the answer closes it.
    if (host)
        host->ShowWaitResponse(5000);
    session->RenewStaff(1, &entry);
    return true;
}

bool NewGarageWindow::DoOpenInfoWin(Widget*, DataNode*)
{
    WindowManager* windows = GarageWindowManager();
    NewPartSelectionWindow* panel = Panel(newPartSelectionWin);
    // Staff details need the panel on screen with the staff category chosen. In the other cases
    // the car details open, and they stay closed if there is no car or "carInfoWin" is another
    // kind of window.
    const bool staff = newPartSelectionWin->IsShown() && panel &&
                       panel->category == NewPartSelectionWindow::kStaffCategory;
    if (!staff) {
        // Among the parts the details are the managed car's, as the button's place says.
        const std::uint32_t car = newPartSelectionWin->IsShown() ? ManagedCarItemId() : shownItemId;
        auto* info = windows ? dynamic_cast<CarInfoWindow*>(windows->FindWidget("carInfoWin")) : nullptr;
        if (info && car != 0)
            info->Open(car, true);
        return true;
    }
    auto* card = dynamic_cast<DriverWindow*>(staffInfoWin);
    // Staff ids start at 1 here, so 0 or a negative selection means nobody is chosen and the card
    // stays closed.
    if (!card || panel->selection < 1)
        return true;
    // A member the session no longer lists leaves the card cleared; it opens all the same.
    card->ShowHiredStaff(panel->staffType, panel->selection);
    if (windows)
        windows->OpenModal(card);
    return true;
}
