#pragma once
// ChampItemWidget: what the two item classes of the championship screen share: a window stamped
// from a list's "listItem" template that shows one entry, wears one of three background colours
// (normal, over, select) and fires its action when clicked.
//
//     championshipListItem
//         bounds ( width 180, height 64 )
//         normal ( color "#20283080" )  over ( color "#30405080" )  select ( color "#806020C0" )
//         label ( id titleItem ... )
//
// The list-item operations: the shown entry (index), the entry when shown and selected (else
// -1), an index clamped into the entries, and the entry count. Main thread only.

#include "ui/WindowWidget.h"

#include <string>

class ChampItemWidget : public WindowWidget {
public:
    ChampItemWidget() = default;

    // The window's attributes, then the three colours.
    void Eval(DataNode* node) override;
    // A left click selects the item and sends its action.
    bool HandleMouse(const InputEvent& event) override;
    void OnEnter() override;
    void OnLeave() override;

    void SetSelected(bool on);
    bool IsSelected() const { return selected; }
    // The action text sent when clicked ("" sends nothing).
    void SetClickAction(const std::string& text) { clickAction = text; }
    const std::string& GetClickAction() const { return clickAction; }

    // The entry shown, or -1 when hidden or not selected.
    int GetShownSelection() const { return IsVisible() && selected ? GetItemIndex() : -1; }
    // index into 0 .. count - 1; -1 for an empty list, 0 for -1.
    int ClampItemIndex(int index) const;
    virtual int GetItemIndex() const = 0;
    virtual int GetItemCount() const = 0;

private:
    void ApplyColour();

    float normalColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float overColour[4] = {1.0f, 1.0f, 1.0f, 0.15f};
    float selectColour[4] = {1.0f, 0.8f, 0.0f, 0.35f};
    bool selected = false;
    bool over = false;
    std::string clickAction;
};
