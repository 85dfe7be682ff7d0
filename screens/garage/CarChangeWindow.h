#pragma once
// CarChangeWindow: the garage's modal window in which the player chooses the car to race with
// ("carChangeWin"). The owned cars stand in a car grid ("carChangeList", a MyCarListWindow),
// limited to the classes whose marks are shown ("l1SelectionLabel".."l6SelectionLabel", kept in
// the settings "classFilter1".."classFilter6"; a car below every class counts under the sixth)
// and, in a race room the player does not own, to the room's grade range. The chosen car turns
// in "displayCar" beside its figures ("specWin"); "changeCar" makes it the session's car.
//
//     carChangeWin->Open(roomMode, mustSelect);   // the garage scene's OpenCarChangeWindow
//
// Actions: "carClassChanged N" toggles mark N (1..6), "updateCarList" refills, "selectCar"
// (a grid button) shows the car, "changeCar", "toggleSpecWin", "showCarInfo" (the car information
// window for the chosen car), "cancelBtn". Escape is the cancel button and Return the change
// button, with cars listed or none (OnMenuCommand; the garage hands Return on). With mustSelect
// the window cannot be cancelled and "changeCar" without a car is refused with
// "str_must_select_car". Main thread only.

#include "ui/WindowWidget.h"

#include <cstdint>

class CardWidget;
class CarWidget;
class CheckWidget;
class GarageHost;
class LabelWidget;
class ListWidget;
class MyCarListWindow;

class CarChangeWindow : public WindowWidget {
public:
    static constexpr int kClassMarks = 6;

    CarChangeWindow() = default;
    ~CarChangeWindow() override = default;

    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    // Escape is the cancel button's (nothing while it is disabled, in the must-select mode);
    // confirm with nothing to press (an empty list) is "changeCar".
    bool OnMenuCommand(int command) override;
    void Show() override;
    void Hide() override;

    // Opens the window as modal. roomMode: only cars within the current room's grade range;
    // mustSelect 1: the player has to choose a car (no cancel).
    void Open(bool roomMode, int mustSelect);
    void RefillList();
    void RefreshSpec();
    void ChangeCar();
    // The car information window ("carInfoWin") for the chosen car; nothing without one.
    void ShowCarInfo();

    // The garage's shared dialogs (the current scene at Eval; tests set their own).
    void SetHost(GarageHost* garageHost) { host = garageHost; }
    bool IsClassMarkShown(int n) const;
    MyCarListWindow* GetCarList() const { return carList; }
    bool IsRoomMode() const { return roomMode; }
    bool IsMustSelect() const { return mustSelect; }

private:
    // The actions, by the UI definition's words.
    bool DoCarClassChanged(Widget* source, DataNode* action);
    bool DoUpdateCarList(Widget* source, DataNode* action);
    bool DoSelectCar(Widget* source, DataNode* action);
    bool DoChangeCar(Widget* source, DataNode* action);
    bool DoToggleSpecWin(Widget* source, DataNode* action);
    bool DoShowCarInfo(Widget* source, DataNode* action);
    bool DoCancel(Widget* source, DataNode* action);

    GarageHost* host = nullptr;
    Widget* classMarks[kClassMarks] = {};   // "l%dSelectionLabel": a shown mark lists its class
    MyCarListWindow* carList = nullptr;
    CheckWidget* ownedCarCheck = nullptr;
    CheckWidget* basicCarCheck = nullptr;
    CarWidget* displayCar = nullptr;
    LabelWidget* carTitleLabel = nullptr;
    CardWidget* carClassCard = nullptr;
    Widget* specWin = nullptr;
    LabelWidget* carMakerLabel = nullptr;
    LabelWidget* carLifespanLabel = nullptr;
    ListWidget* carDetailSpecList = nullptr;
    Widget* cancelBtn = nullptr;
    Widget* carSpecBtn = nullptr;
    bool roomMode = false;
    bool mustSelect = false;
};
