#pragma once
// MakerListWidget ("makerList"): a vertical selector whose picked button rests in the enlarged
// middle slot while the others stand dimmed above and below it. Picking another button (a click
// or the keyboard) scrolls the column slot by slot ("speed" ms a slot) until that button reaches
// the middle; only then its action goes on to the hosting window. Three kinds by "type":
// - "maker" (default): one picture button per car maker with "maker.<name>.image" and a visible
//   car; actions "focusMaker <name>" (click) and "selectMaker <name>" (keyboard);
// - "wheel": the same for the wheel makers of the selected car, built when shown;
// - "part": a staff button and one button per part type the car holds besides its stock part;
//   "focusStaff 0" / "selectStaff 0", "focusPart <type>" / "selectPart <type>".
// While a scroll runs the widget sends "wait"; at its end the pending action, then "continue".
//
//     makerList
//         id makerList
//         type maker
//         displayButton 9   speed 100   buttonGab ( width 10, height 4 )
//         dimmer ( unselect 0.3, dummy 0.05 )
//         emptyImage ( image ( ref makerEmpty ) )
//         anchorNode ( )
//
// (displayButton - 1) / 2 disabled dummy buttons stand before and after the real ones so that
// the first and the last real button can reach the middle slot. displayButton below 1 takes the
// default (logged). Main thread only.

#include "ui/WindowWidget.h"

#include "core/MathGeometry.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ButtonWidget;
class DataNode;
class LabelWidget;
class WidgetDrawable;

class MakerListWidget : public WindowWidget {
public:
    static constexpr int kTypeMaker = 0;
    static constexpr int kTypeWheel = 1;
    static constexpr int kTypePart = 2;
    static constexpr int kDefaultDisplayButtons = 10;
    static constexpr int kDefaultSpeedMs = 100;
    // Part types of the category buttons, in their order.
    static constexpr int kPartButtonTypes[38] = {13, 12, 14, 9,  18, 19, 17, 15, 16, 20, 21, 5,  28,
                                                 27, 22, 23, 25, 24, 11, 26, 6,  42, 30, 29, 41, 43,
                                                 10, 7,  40, 2,  44, 34, 31, 33, 37, 36, 38, 39};

    MakerListWidget() = default;
    ~MakerListWidget() override;

    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    void DrawContent() override;
    void Update(std::uint32_t elapsedMs) override;
    bool HandleAnchorMove(int columnStep, int rowStep) override;
    void Show() override;
    void Hide() override;

    // Keyboard moves to the previous or next enabled real button.
    void SelectPrevMaker();
    void SelectNextMaker();
    // Scrolls to the button (an index over all buttons, dummies included), then its focus
    // action. An index outside the real buttons is refused (logged).
    void SelectMakerAt(int index);
    // "selectMaker" of the selected button's select action; "" when none.
    std::string GetSelectedMaker() const;
    // The selected button's own (focus) action at once, no scroll.
    void FireSelected();
    // The car whose categories (type part) are shown; rebuilds and fires the selection.
    void SetCar(std::uint32_t carItemId);

    void BuildMakerButtons();
    void BuildWheelMakerButtons();
    void BuildPartButtons(std::uint32_t carItemId);

    int GetType() const { return type; }
    int GetDisplayButton() const { return displayButton; }
    int GetSelectedIndex() const { return selectedIndex; }
    int GetButtonCount() const { return static_cast<int>(buttons.size()); }
    ButtonWidget* GetButton(int index) const;
    // The leading dummy count, which is also the middle slot.
    int GetLeadingDummies() const { return (displayButton - 1) / 2; }
    bool IsScrolling() const { return scrolling; }
    const Rect& GetSlotRect(int slot) const;

private:
    void ClearButtons();
    void AddButton(ButtonWidget* button, DataNode* selectAction, DataNode* focusAction);
    void AddDummyButtons();
    void LayoutButtons();
    void StartScroll(int index, bool keyboard);
    bool IsDummy(int index) const;
    void SetButtonAlpha(ButtonWidget* button, float alpha);
    void PlaceBackImage(int index, const Rect* r);
    void RefreshHover();

    int displayButton = kDefaultDisplayButtons;  // slots in view
    int speed = kDefaultSpeedMs;                 // ms per slot
    float gapWidth = 10.0f;
    float gapHeight = 4.0f;
    float unselectAlpha = 0.3f;
    float dummyAlpha = 0.05f;
    int type = kTypeMaker;
    int selectedIndex = 0;
    int previousIndex = 0;
    int elapsed = 0;                             // ms into the current scroll
    bool scrolling = false;
    DataNode* pendingAction = nullptr;           // not owned
    std::vector<ButtonWidget*> buttons;          // dummies, real buttons, dummies (children)
    std::vector<LabelWidget*> backImages;        // type part: one per real button (children)
    std::vector<DataNode*> selectActions;        // owned
    std::vector<DataNode*> focusActions;         // the buttons' own actions
    std::map<int, Rect> slotRects;               // keys -1 .. displayButton
    WidgetDrawable* emptyImage = nullptr;        // one reference
    DataNode* partBackImage = nullptr;           // definition tree's
    std::uint32_t carItemId = 0;
    int anchorRow = -1;
};
