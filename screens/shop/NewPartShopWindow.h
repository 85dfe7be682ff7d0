#pragma once
// NewPartShopWindow: the garage's tuning shop ("newPartShopWin"). It sells parts for the current
// car in six categories ("dressUp", "engine", "driveline", "wheel", "decal", "etc"; tabs
// "<name>PartBtn" / "<name>PartSelBtn" over the pages "<name>PartWin"): each part chosen is shown
// on the car in the shared preview with its price and the car's power and mass with it, and a
// warning when it would change the car's class. Decals are chosen from the strip and square lists
// or made from three digits (the number decals 121..1120) and placed on the car's decal locations
// ("clickDecal <location>"); one purchase carries every placed decal. Its actions:
//
//     selectPart / focusPart ID, selectWheel / focusWheel ID, selectDecal ID
//     partType NAME                   another part type of the page
//     selectMaker / focusMaker NAME   the wheels of a maker
//     confirmBuyPart, buyPart         the checks and the confirmation, then the purchase
//     show one|ten|hundred, updateNumber
//
// Local checks refuse with one message; the purchase's answer comes back through the garage
// scene (OnBuyPartsResult). Main thread only.

#include "screens/shop/ShopWindow.h"

#include "car/PartCounts.h"
#include "net/ProtocolFields.h"

#include <cstdint>
#include <string>
#include <vector>

class ButtonWidget;
class DashboardWidget;
class GarageHost;
class LabelWidget;
class ListWidget;
class MakerListWidget;
class NewDecalListWindow;
class NewListWindow;
class NewPaintListWindow;
class NewPartListWindow;
class NewWheelListWindow;
class NumberDecalWidget;
class PreviewWidget;
class RoomMirrorWidget;
class Sound;
class TabbedWindowWidget;
struct OwnedPart;

class NewPartShopWindow : public ShopWindow {
public:
    static constexpr int kCategories = 6;
    static constexpr int kNoPage = 6;
    static constexpr int kDecalLocations = kDecalSlotCount;
    static constexpr int kNumberDecalBase = 121;
    static constexpr const char* kCategoryNames[kCategories] = {"dressUp", "engine", "driveline",
                                                                "wheel",   "decal",  "etc"};

    NewPartShopWindow() = default;
    ~NewPartShopWindow() override;

    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    void Show() override;

    void OnBuyPartsResult(int result, int count, const OwnedPart* records);
    void OnCurrentCarChanged();

    void ShowCategory(int page);
    void SelectPartType(int type);
    void ShowWheels(int makerId);
    void SelectPart(int type, int id);
    void ConfirmBuyPart();
    void BuyParts();
    void ShowDecalPage(bool reset);
    void SelectDecal(int id);
    void ClickDecalLocation(int location);
    void UpdateNumberDecal();
    void PlayHorn(int id);

    // The category of a part type (kNoPage for none) and a page's default type.
    static int CategoryOf(int partType);
    static int DefaultTypeOf(int page);

    int GetPage() const { return page; }
    int GetPartType() const { return partType; }
    int GetPartId() const { return partId; }
    int GetDecalAt(int location) const;
    NumberDecalWidget* GetDigit(int index) const { return digits[index]; }

private:
    // The category open (engine when none) again from the list that came.
    void FillShopItems() override;
    void Message(const char* key, int flag = 0);
    void UpdatePartDetails(bool owned);
    void ShowPartInfo(bool owned);
    void ShowWheelInfo(bool owned);
    void ShowDecalInfo();
    void ShowSimplePartInfo(bool owned);
    void ShowPrice(const Price& price);
    void ShowPartIcon(int type);
    void UpdateListVisibility();
    void UpdatePageLabel();
    void OpenConfirmBuy(const char16_t* text, const Price& price, const char* action);
    void UpdateBuyWidgets();
    void ShowSetupOnPreview(int type, int id);
    // The car with its decal locations on the preview: its own decals and those placed here, the
    // empty locations blinking, a click on one placing the chosen decal.
    void ShowDecalSlotsOnPreview();
    void ClassWarning(int type, int id);
    std::uint32_t SelectedCarItem() const;
    int SelectedCarId() const;
    bool OwnsPart(int type, int id) const;
    // The item number after the action's name; false, logged, when it is none.
    static bool ItemNumberOf(DataNode* action, int& value);

    // The handlers of the shop's action table (HandleAction).
    bool DoPartType(Widget* source, DataNode* action);
    bool DoSelectPart(Widget* source, DataNode* action);
    bool DoSelectWheel(Widget* source, DataNode* action);
    bool DoSelectDecal(Widget* source, DataNode* action);
    bool DoPrevMaker(Widget* source, DataNode* action);
    bool DoNextMaker(Widget* source, DataNode* action);
    bool DoSelectMaker(Widget* source, DataNode* action);
    bool DoConfirmBuyPart(Widget* source, DataNode* action);
    bool DoBuyPart(Widget* source, DataNode* action);
    bool DoTurnPage(Widget* source, DataNode* action);
    bool DoClickDecal(Widget* source, DataNode* action);
    // Not taken for a digit it does not know.
    bool DoShowDigit(Widget* source, DataNode* action);
    bool DoUpdateBuyWidgets(Widget* source, DataNode* action);
    bool DoUpdateNumber(Widget* source, DataNode* action);

    int page = kNoPage;                        // the category shown
    int partType = kNoPartType;                // the type being shopped
    int partId = -1;                           // the part or decal chosen; -1 none
    int wheelMaker = -1;                       // manufacturer id of the wheel list
    int decalPlacements[kDecalLocations] = {}; // decal id placed on each location; 0 empty
    std::uint32_t openedCarItemId = 0;
    ButtonWidget* categoryButtons[kCategories] = {};
    ButtonWidget* categorySelButtons[kCategories] = {};
    WindowWidget* categoryWindows[kCategories] = {};
    NewPartListWindow* newPartListWin = nullptr;
    NewPartListWindow* newEngineListWin = nullptr;
    NewPartListWindow* newHangingToyListWin = nullptr;
    NewPaintListWindow* newPaintListWin = nullptr;
    NewWheelListWindow* newWheelListWin = nullptr;
    MakerListWidget* wheelList = nullptr;
    TabbedWindowWidget* decalTabbedWin = nullptr;
    NewDecalListWindow* newStripDecalListWin = nullptr;
    NewDecalListWindow* newSquareDecalListWin = nullptr;
    LabelWidget* perPageLabel = nullptr;
    NumberDecalWidget* digits[3] = {};
    LabelWidget* numberDecalLabel = nullptr;
    WindowWidget* partDescWin = nullptr;
    ButtonWidget* confirmBuyPartBtn = nullptr;
    LabelWidget* partIconLabel = nullptr;
    LabelWidget* wheelIconLabel = nullptr;
    LabelWidget* partTitleLabel = nullptr;
    LabelWidget* carPowerLabel = nullptr;
    LabelWidget* carMassLabel = nullptr;
    LabelWidget* hpLabel = nullptr;
    LabelWidget* kgLabel = nullptr;
    LabelWidget* descPartLabel = nullptr;
    LabelWidget* partPriceMoneyImageLabel = nullptr;
    LabelWidget* partPriceMoneyLabel = nullptr;
    LabelWidget* partPriceCashImageLabel = nullptr;
    LabelWidget* partPriceCashLabel = nullptr;
    WindowWidget* detailPartWin = nullptr;
    ListWidget* detailDesc = nullptr;
    WindowWidget* roomMirrorPreviewWin = nullptr;
    WindowWidget* dashboardPreviewWin = nullptr;
    RoomMirrorWidget* roomMirrorPreview = nullptr;
    DashboardWidget* dashboardPreview = nullptr;
    WindowWidget* confirmBuyWin = nullptr;
    LabelWidget* confirmMsgLabel = nullptr;
    LabelWidget* moneyImageLabel = nullptr;
    LabelWidget* cashImageLabel = nullptr;
    LabelWidget* confirmMoneyLabel = nullptr;
    ButtonWidget* confirmOkayBtn = nullptr;
    WindowWidget* warnClassChangeWin = nullptr;
    LabelWidget* warnClassChangeLabel = nullptr;
    Sound* hornSound = nullptr;                // owned
    Price pendingPrice;                        // of the purchase being confirmed
};
