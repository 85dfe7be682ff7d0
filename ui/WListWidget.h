#pragma once
// WListWidget: a scrolling list of item windows stamped from an "item" template, with optional
// separators between the items and a placeholder while the list is empty. The shop, garage and
// lobby screens fill such lists at run time (AddItem) and receive one action per click, carrying
// the item's index:
//
//     wlist
//         id carList                        // the action's word unless "itemAction" names one
//         bounds ( x 0  y 0  width 300  height 400 )
//         item ( window ( bounds ( width 300  height 40 )  button ( id buy  action ( buy ) ) ) )
//         separator ( label ( bounds ( width 300  height 2 )  background ( color "#FFFFFF40" ) ) )
//         empty ( label ( text "No cars" ) )
//         numItems 3
//
// A click on an item sends "carList ( index 1  type click )"; an action from a widget inside
// item 1 sends "carList ( index 1  type childAction  action ( buy ) )" instead. Items stack from
// the top: item 0 is the highest. Main thread only.

#include "ui/ScrollWidgets.h"

#include <vector>

class WListWidget : public ScrollWindowWidget {
public:
    // The background colour of the selected item.
    static constexpr float kSelectedColor[4] = {1.0f, 0.8f, 0.0f, 0.1f};
    // The most items "numItems" may ask for; more is a broken definition (the screens fill their
    // lists with AddItem).
    static constexpr int kMaxDataItems = 1000;

    WListWidget() = default;
    ~WListWidget() override;

    const char* GetTypeName() const override { return "wlist"; }
    // The scroll window's attributes, then "item", "separator", "itemAction", "empty",
    // "numItems".
    void Eval(DataNode* node) override;
    bool HandleMouse(const InputEvent& event) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    bool OnStateChanged(int) override { return true; }
    bool HandleAnchorMove(int columnStep, int rowStep) override;
    Widget* GetDefaultAnchor() override { return GetItem(selected); }
    bool OnAnchorActivated(Widget* anchor) override;
    void DeleteChildren() override;
    void SetFocusChild(Widget* child) override;

    // Creates one item from the template (with a separator above it when there are others);
    // null without a template or when the class is unknown.
    Widget* AddItem();
    int GetItemCount() const { return static_cast<int>(items.size()); }
    Widget* GetItem(int n) const { return n >= 0 && n < GetItemCount() ? items[n] : nullptr; }
    int GetSeparatorCount() const { return static_cast<int>(separators.size()); }
    Widget* GetSeparator(int n) const { return n >= 0 && n < GetSeparatorCount() ? separators[n] : nullptr; }
    Widget* GetEmptyWidget() const { return emptyWidget; }
    // Highlights item n and gives the previous one its own colour back; false out of range.
    bool Select(int n);
    int GetSelected() const { return selected; }

private:
    // Sends itemAction with "index" and "type" (and a copy of child as "action").
    void SendItemAction(int index, const char* type, DataNode* child);
    Widget* MakeFromTemplate(DataNode* templ);
    void Restack();

    DataNode* itemTemplate = nullptr;        // owned copies; may be null
    DataNode* separatorTemplate = nullptr;
    DataNode* itemAction = nullptr;
    std::vector<Widget*> items;              // children of the list
    std::vector<Widget*> separators;
    Widget* emptyWidget = nullptr;           // owned, attached while the list is empty
    bool childActionSent = false;
    int selected = -1;
    float savedColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
