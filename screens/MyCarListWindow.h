#pragma once
// MyCarListWindow: a grid of car buttons, one per car, each with the car's icon, sending
// "selectCar ITEM CAR" when pressed (item 0 for a car not owned). The garage window lists the
// owned cars in it behind its shutter; the car change window lists owned and basic cars by class
// and by the race room's grade range. Filling reads the car statistics records only (FindCarStat,
// FindOwnedCarStat), never the car data:
//
//     myCarListWindow
//         id myCarListWin
//         cols 3   rows 15   margin ( x 10, y 10 )   gab ( x 5, y 5 )   zoom ( x 5, y 5 )
//
// The selected button grows by "zoom" on every side and shows its icon at full colour; the
// others are dimmed. Only the first `revealed` buttons show (cols at first; RevealRows adds the
// rows a height uncovers, in the order the buttons were added). Main thread only.

#include "ui/ScrollWidgets.h"

#include <cstdint>
#include <vector>

class ButtonWidget;

class MyCarListWindow : public ScrollWindowWidget {
public:
    MyCarListWindow() = default;

    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    Widget* GetDefaultAnchor() override;

    // Rebuilds the grid; classes[k] admits class k (0..5).
    void Fill(bool roomMode, bool withBasic, bool withOwned, const bool classes[6]);
    void FillAllClasses(bool roomMode, bool withBasic, bool withOwned);
    // The item and car id of the selected button; 0 and 0 without one.
    void GetSelection(std::uint32_t& itemId, int& carId) const;
    void RevealRows(float height);
    void RevealAll();

    const std::vector<ButtonWidget*>& GetButtons() const { return buttons; }
    int GetSelected() const { return selected; }
    int GetRevealed() const { return revealed; }
    float GetCellWidth() const { return cellWidth; }
    float GetCellHeight() const { return cellHeight; }

private:
    void AddButton(std::uint32_t itemId, int carId, bool highlight);
    void Highlight(ButtonWidget* button, bool on);
    void ApplyReveal();

    int cols = 3;
    int rows = 15;
    int gridRows = 15;   // rows of the anchor grid: rows, or more when the cars need more
    float marginX = 10.0f, marginY = 10.0f;
    float gapX = 5.0f, gapY = 5.0f;
    float zoomX = 5.0f, zoomY = 5.0f;
    float cellWidth = 0.0f, cellHeight = 0.0f;
    bool scrollable = false;
    std::vector<ButtonWidget*> buttons;   // children, in the order added
    std::vector<std::uint32_t> itemIds;   // per button
    std::vector<int> carIds;              // per button
    int selected = -1;
    int revealed = 0;
};
