#pragma once
// CarInfoWindow: the modal window with one car's details ("carInfoWin"): an owned car or a car
// model, its figures beside the stock car of its model (column 1 the stock car, column 2
// the car), its class, maker, nation, the kilometres its engine has left and its description
// ("<car name>.desc"). The garage window's "openInfoWin", the status bar's car and the car shop
// open it:
//
//     carInfoWin->Open(itemId, true);    // an owned car
//     carInfoWin->Open(carId, false);    // a car model: 0 Km, both columns alike
//
// It handles no actions of its own. Main thread only.

#include "ui/WindowWidget.h"

#include <cstdint>

class CardWidget;
class LabelWidget;
class ListWidget;

class CarInfoWindow : public WindowWidget {
public:
    CarInfoWindow() = default;
    ~CarInfoWindow() override = default;

    void Eval(DataNode* node) override;

    // isItem: id is an owned-car item id; else a car id. Refreshes, then opens as modal.
    void Open(std::uint32_t id, bool isItem);
    void Refresh();

    std::uint32_t GetItemId() const { return itemId; }
    int GetCarId() const { return carId; }

private:
    std::uint32_t itemId = 0;   // 0 for a car model
    int carId = 0;
    LabelWidget* carSpecTitleLabel = nullptr;
    LabelWidget* carHistoryTitleLabel = nullptr;
    CardWidget* carClassCard = nullptr;
    LabelWidget* carMakerLabel = nullptr;
    LabelWidget* carNationLabel = nullptr;
    LabelWidget* carLifespanLabel = nullptr;
    ListWidget* carDetailSpecList = nullptr;
    ListWidget* carDescList = nullptr;
};
