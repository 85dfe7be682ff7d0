#pragma once
// SpinWidget: a one-line chooser showing one item of a list between a left and a right arrow
// button ("spin" in data); screens use it for choices such as channel or championship options:
//
//     spin
//         id laps
//         bounds ( x 0  y 0  width 160  height 20 )
//         margin ( x 2  y 2 )
//         alwaysShowButtons                          // arrows dimmed until focused, not hidden
//         label ( font default  align center )
//         item ( text "3"  value three )
//         item ( text "5"  value five  selected )
//         action ( lapsChanged )                     // fired when an arrow changes the item
//
//     laps->SelectValue("five");  laps->GetSelection();
//
// The arrows show only while the spin is focused, unless "alwaysShowButtons". Keyboard moves step
// through the items while it is focused (no action then). Main thread only.

#include "ui/Widget.h"

#include <string>
#include <vector>

class ButtonWidget;
class LabelWidget;

class SpinWidget : public Widget {
public:
    struct SpinItem {
        std::u16string text;
        std::string value;
    };

    SpinWidget();
    ~SpinWidget() override;

    const char* GetTypeName() const override { return "spin"; }
    void Create(float x0, float y0, float x1, float y1) override;
    // The widget's attributes, "left", "right", "alwaysShowButtons", "margin", "label", "item".
    void Eval(DataNode* node) override;
    bool HandleMouse(const InputEvent& event) override;
    bool HandleKey(const KeyMessage&) override { return false; }
    // The arrows' clicks step the selection; true for them.
    bool HandleAction(Widget* source, DataNode* action) override;
    bool OnStateChanged(int oldState) override;
    bool HasContent() const override { return true; }
    void DrawContent() override;
    void Layout() override;
    bool HandleAnchorMove(int columnStep, int rowStep) override;
    Widget* HitTest(const InputEvent& event) override;

    void AddItem(const char16_t* text, const char* value);
    void AddItem(const SpinItem& item) { items.push_back(item); }
    void Clear();
    // Clamped to the items, shown, no action; nothing without items.
    void SetSelection(int n);
    // The first item of that value, else the first item.
    void SelectValue(const char* value);
    int FindItemByText(const char16_t* text) const;
    int FindItemByValue(const char* value) const;
    int GetSelection() const { return selection; }
    // The value text of item n, "" outside the list.
    const char* GetItemValue(int n) const { return n >= 0 && n < GetItemCount() ? items[n].value.c_str() : ""; }
    int GetItemCount() const { return static_cast<int>(items.size()); }
    ButtonWidget* GetLeftButton() const { return leftButton; }
    ButtonWidget* GetRightButton() const { return rightButton; }
    LabelWidget* GetLabel() const { return label; }

private:
    void SetButtonAlpha(float alpha);

    ButtonWidget* leftButton = nullptr;   // owned
    ButtonWidget* rightButton = nullptr;
    LabelWidget* label = nullptr;
    std::vector<SpinItem> items;
    int selection = 0;
    float marginX = 2.0f;
    float marginY = 2.0f;
    bool alwaysShowButtons = false;
};
