#pragma once
// NewCarShopWindow: the garage's car dealer ("newCarShopWin"). The player picks a maker in the
// maker list ("makerList"), a model in the car list ("carListWindow"), sees it on the shared
// preview's car-shop stage with its figures set against the current car, picks one of its paints
// in the paint dialog ("paintWin", buttons "paint0Btn".."paint39Btn") and buys it, or gives it to
// another player ("giftWin", "nameEdit"). Its actions:
//
//     selectMaker / focusMaker NAME    the maker's cars
//     selectCar ID                     the model on the stage with its figures
//     startOpenPaintWin, paintWinBuy   the paint dialog, then the purchase (or the gift dialog
//     confirmGift, gift                after "confirmGift")
//     testDrive                        a one-lap drive of the model on course 1, back here after
//
// Local checks refuse with one message before anything is asked of the session; the answers come
// back through the garage scene (OnBuyCarResult, OnGiftCarResult, OnShopItems). Main thread only.

#include "screens/shop/ShopWindow.h"

#include "net/ProtocolFields.h"
#include "net/RecordKinds.h"

#include <cstdint>
#include <vector>

class ButtonWidget;
class CardWidget;
class EditWidget;
class GarageHost;
class Gauge2Widget;
class LabelWidget;
class MakerListWidget;
class NewCarListWindow;
class PreviewWidget;
struct MailItem;

class NewCarShopWindow : public ShopWindow {
public:
    static constexpr int kPaintButtons = 40;
    static constexpr int kMaxOwnedCars = 45;
    static constexpr int kCarsPerGarageSlot = 3;
    static constexpr int kMaxGiftNameLength = 17;
    // The test drive: a time attack room of its own on the first course, one lap, no opponents.
    static constexpr const char16_t* kTestDriveTitle = u"test drive";
    static constexpr std::uint32_t kTestDrivePlayers = 10;
    static constexpr std::uint32_t kTestDriveCourse = 1;
    static constexpr std::uint32_t kTestDriveGradeMax = 1000000;

    NewCarShopWindow() = default;

    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    void Show() override;
    void ShowCar(int carId);
    void OpenPaintWindow();
    void LayoutPaintButtons();
    void SelectPaint(int index);
    void BuyCar();
    void GiftCar();
    void StartTestDrive();

    // The garage scene's answers.
    void OnBuyCarResult(int result, int carId, std::uint32_t itemId);
    void OnGiftCarResult(int result, int carId);

    int GetCarId() const { return carId; }
    int GetPaintId() const { return paintId; }
    int GetPaintCount() const { return paintCount; }
    bool IsGiftMode() const { return giftMode; }
    const std::vector<int>& GetPaints() const { return paints; }
    ButtonWidget* GetPaintButton(int index) const { return paintButtons[index]; }

private:
    void Message(const char* key);
    bool CheckFunds(const Price& price);
    void LayoutPaintButtonRow(int start, int count, float top);
    void CloseTopModal();

    // The handlers of the shop's action table (HandleAction); each takes the action.
    bool DoPrevMaker(Widget* source, DataNode* action);
    bool DoNextMaker(Widget* source, DataNode* action);
    bool DoSelectMaker(Widget* source, DataNode* action);
    bool DoSelectCar(Widget* source, DataNode* action);
    bool DoTestDrive(Widget* source, DataNode* action);
    bool DoStartOpenPaintWin(Widget* source, DataNode* action);
    bool DoEndOpenPaintWin(Widget* source, DataNode* action);
    bool DoConfirmGift(Widget* source, DataNode* action);
    bool DoPaintWinBuy(Widget* source, DataNode* action);
    bool DoGift(Widget* source, DataNode* action);
    bool DoPaintWinCancel(Widget* source, DataNode* action);
    bool DoOpenCarInfoWin(Widget* source, DataNode* action);

    MakerListWidget* makerList = nullptr;
    NewCarListWindow* carListWindow = nullptr;
    CardWidget* carClassCard = nullptr;
    Gauge2Widget* carSpeedGauge = nullptr;
    Gauge2Widget* carAccelGauge = nullptr;
    Gauge2Widget* carFrictionGauge = nullptr;
    WindowWidget* carDescWin = nullptr;
    CardWidget* carEdt = nullptr;
    LabelWidget* carTitleLabel = nullptr;
    LabelWidget* carPowerLabel = nullptr;
    LabelWidget* carMassLabel = nullptr;
    LabelWidget* carPriceMoneyLabel = nullptr;
    LabelWidget* carPriceCashLabel = nullptr;
    LabelWidget* carPriceMoneyImageLabel = nullptr;
    LabelWidget* carPriceCashImageLabel = nullptr;
    ButtonWidget* tryCarBtn = nullptr;
    ButtonWidget* buyCarBtn = nullptr;
    EditWidget* nameEdit = nullptr;
    WindowWidget* giftWin = nullptr;
    WindowWidget* paintWin = nullptr;
    ButtonWidget* paintButtons[kPaintButtons] = {};
    int paintBtnWrap = 20;                  // paints in one row before a second one starts
    float paintBtnRowGab = 10.0f;           // between the two rows, UI units
    float paintWinHeight = 0.0f;            // as defined
    int carId = 0;                          // the model shown (0 none)
    int paintId = 0;                        // the paint chosen for the purchase
    int paintCount = 0;                     // paint buttons in use
    bool giftMode = false;                  // the paint dialog leads on to the gift dialog
    std::vector<int> paints;                // the paint ids of the dialog's buttons
};
