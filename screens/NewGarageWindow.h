#pragma once
// NewGarageWindow: the player's garage ("newGarageWin" of the garage scene). The owned cars stand
// in a grid (MyCarListWindow "myCarListWin") behind a shutter whose open rows are the garage's
// slots; the car picked from it stands on the shared preview's garage stage ("garage.Garage01")
// with its figures compared against the car chosen for racing (power and mass coloured, three
// two-value gauges: racing car first, shown car second). Its actions:
//
//     selectCar ITEM CAR          show the car and choose it for racing
//     confirmSellCar / sellCar    sell the shown car (its refund, parts at their wear)
//     confirmBuySlots / buySlots  one more garage extension (3 cars)
//     confirmRepairCar            repair the shown car's damage (the scene's "repairCar" asks)
//     openInfoWin                 the shown car's details, or the chosen hired staff member's
//     confirmFireStaff / fireStaff      dismiss the chosen hired member (never the own driver)
//     confirmRenewStaff / renewStaff    renew the chosen member's contract for its period, at
//                                       the member's price (the answer: OnRenewStaffResult)
//
// Local checks refuse with a message before anything is asked of the session; a slot purchase
// and a repair wait for the server's answer (OnBuySlotResult, the scene's repair result). The
// part and staff lists of the window's management mode belong to the part selection panel
// ("newPartSelectionWin"): "manageCar" brings it out for the shown car, and the member it
// points at ("setStaff") is shown in the description panel with its contract.
// Main thread only.

#include "ui/WindowWidget.h"

#include "net/ProtocolFields.h"

#include <cstdint>

class CardWidget;
class Gauge2Widget;
class GarageHost;
class LabelWidget;
class MyCarListWindow;
class NewPartSelectionWindow;
class PreviewWidget;
struct IdPair;
struct StaffItem;

class NewGarageWindow : public WindowWidget {
public:
    static constexpr const char* kGarageStage = "garage.Garage01";

    NewGarageWindow() = default;

    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    void Show() override;
    void Hide() override;

    // Once, when the scene loads; a second call is refused ("SetPreview is called twice.").
    void SetPreview(PreviewWidget* widget);
    // The figures again for the shown car (after the racing car changed).
    void UpdateCarInfo();
    // The answer to a slot purchase: 0 bought.
    void OnBuySlotResult(int result, int count);
    // The answer to a renewal: 7 renewed (the money and the contract already the session's).
    void OnRenewStaffResult(int result, int count, const IdPair* entries);

    std::uint32_t GetShownItemId() const { return shownItemId; }
    std::int32_t GetSellPrice() const { return sellPrice; }
    PreviewWidget* GetPreview() const { return preview; }

private:
    void ShowCar(std::uint32_t itemId);
    void ShowFigures(std::uint32_t itemId);
    void OpenConfirm(const char16_t* text, const Price& price, const char* action);
    void UpdateConfirmPrice();
    // Garage mode: the car's buttons. Managing: the part or staff buttons by the panel's
    // category and chosen member (the own driver, staff id 1, is neither fired nor renewed).
    void ShowButtons(bool garageMode);
    // The chosen hired member in the description panel (-1: the panel's choice); data gaps are
    // logged and leave the panel as it was.
    void ShowStaffDetail(int staffId);
    // The description panel's title: the car's (with its figures) or the staff member's.
    void ShowTitleLayout(bool staff);
    // The panel's chosen hired member, or null (logged with the action's own line).
    const StaffItem* ChosenStaff() const;
    // The chosen member a renewal is for (null, logged, for nobody or the own driver) and its
    // period (-1, logged, when the staff data lack the member).
    const StaffItem* ChosenForRenewal(int& period) const;
    void UpdateGarageSlotLabel();
    void ResetShutter();
    void OpenShutterRows(int rows);
    void ConfirmSellCar();
    void SellCar();
    void ConfirmBuySlots();
    void ConfirmRepairCar();
    void Message(const char* key, int flag);
    // The car the management mode works on: the shown one, else the one chosen for racing.
    std::uint32_t ManagedCarItemId() const;
    // The decal slot of "clickDecal SLOT" / "removeDecal SLOT"; false, logged, outside the 144.
    static bool DecalSlotOf(const DataNode* action, long& slot);

    // The handlers of the window's action table (HandleAction). The part and staff actions are
    // the management panel's: without the panel they are not taken.
    bool DoSelectCar(Widget* source, DataNode* action);
    bool DoConfirmSellCar(Widget* source, DataNode* action);
    bool DoSellCar(Widget* source, DataNode* action);
    bool DoConfirmBuySlots(Widget* source, DataNode* action);
    bool DoBuySlots(Widget* source, DataNode* action);
    bool DoConfirmRepairCar(Widget* source, DataNode* action);
    bool DoRepairCar(Widget* source, DataNode* action);
    bool DoManageCar(Widget* source, DataNode* action);
    bool DoReturnCar(Widget* source, DataNode* action);
    // "setPart ID" / "installPart": the panel points at a part.
    bool DoPointAtPart(Widget* source, DataNode* action);
    // "setStaff ITEM" / "installStaff": the panel points at a staff member.
    bool DoPointAtStaff(Widget* source, DataNode* action);
    bool DoConfirmChangePart(Widget* source, DataNode* action);
    bool DoChangePart(Widget* source, DataNode* action);
    bool DoConfirmSelectStaff(Widget* source, DataNode* action);
    bool DoSelectStaff(Widget* source, DataNode* action);
    bool DoEndPartAnim(Widget* source, DataNode* action);
    bool DoUpdateBuyWidgets(Widget* source, DataNode* action);
    bool DoClickDecal(Widget* source, DataNode* action);
    bool DoRemoveDecal(Widget* source, DataNode* action);
    // "openInfoWin": the shown car's information, or in the staff category the chosen hired
    // member's ("staffInfoWin").
    bool DoOpenInfoWin(Widget* source, DataNode* action);
    bool DoConfirmFireStaff(Widget* source, DataNode* action);
    bool DoFireStaff(Widget* source, DataNode* action);
    bool DoConfirmRenewStaff(Widget* source, DataNode* action);
    bool DoRenewStaff(Widget* source, DataNode* action);

    float previewBounds[4] = {};
    GarageHost* host = nullptr;
    PreviewWidget* preview = nullptr;      // the scene's; not owned
    Widget* shutterWin = nullptr;
    LabelWidget* garageSlotLabel = nullptr;
    MyCarListWindow* myCarListWin = nullptr;
    WindowWidget* garageDescWin = nullptr;
    LabelWidget* iconLabel = nullptr;
    LabelWidget* titleLabel = nullptr;
    CardWidget* carEdt = nullptr;
    LabelWidget* carPowerLabel = nullptr;
    LabelWidget* carMassLabel = nullptr;
    Widget* hpLabel = nullptr;
    Widget* kgLabel = nullptr;
    Widget* descLabel = nullptr;
    WindowWidget* confirmBuyWin = nullptr;
    LabelWidget* confirmMsgLabel = nullptr;
    Widget* moneyImageLabel = nullptr;
    Widget* cashImageLabel = nullptr;
    LabelWidget* confirmMoneyLabel = nullptr;
    Widget* confirmOkayBtn = nullptr;
    CardWidget* carClassCard = nullptr;
    Gauge2Widget* carSpeedGauge = nullptr;
    Gauge2Widget* carAccelGauge = nullptr;
    Gauge2Widget* carFrictionGauge = nullptr;
    WindowWidget* newPartSelectionWin = nullptr;   // the part selection panel (or a plain window)
    WindowWidget* garageCategoryWin = nullptr;
    Widget* manageCarBtn = nullptr;
    Widget* confirmSellCarBtn = nullptr;
    Widget* confirmBuySlotsBtn = nullptr;
    Widget* usePartBtn = nullptr;
    Widget* useStaffBtn = nullptr;
    Widget* returnCarBtn = nullptr;
    Widget* confirmFireStaffBtn = nullptr;
    Widget* confirmRepairCar = nullptr;
    Widget* renewStaffBtn = nullptr;
    Widget* carTitleWin = nullptr;
    Widget* staffTitleWin = nullptr;
    Widget* staffIconLabel = nullptr;
    LabelWidget* staffNameLabel = nullptr;
    LabelWidget* staffStatLabel = nullptr;
    LabelWidget* staffExpirationLabel = nullptr;
    WindowWidget* staffInfoWin = nullptr;         // the staff card (or a plain window)
    WindowWidget* detailPartWin = nullptr;
    Widget* detailDesc = nullptr;
    WindowWidget* warnClassChangeWin = nullptr;
    Widget* warnClassChangeLabel = nullptr;

    std::uint32_t shownItemId = 0;         // the owned car shown; 0 none yet
    std::int32_t sellPrice = 0;            // what the shown car fetches
    float shutterTop = 0.0f;               // the shutter's top as laid out
    float shutterStep = 0.0f;              // how far one row of slots moves it
    Price pendingPrice;                    // the price in the confirmation
    bool manageMode = false;
};
