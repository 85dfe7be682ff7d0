#pragma once
// ComboWidget: a button showing the selected entry of a list that drops down below it (above it
// when there is no room below) as the window manager's popup; ListExpansionWindow is that
// drop-down. Choosing a row fires the combo's "action"; Escape closes it without a change:
//
//     combo
//         id camera
//         bounds ( x 0  y 0  width 160  height 20 )
//         text ( "${str_cam_near}" "${str_cam_far}" )   // the entries, in order
//         list ( font default )                          // the drop-down list's look
//         action ( cameraChanged )
//
//     camera->AddItem(u"Top");  camera->SetSelection(2);  camera->selected;
//
// The drop-down belongs to the combo; deleting the combo while it is open leaves no popup
// behind. Main thread only.

#include "ui/ButtonWidget.h"
#include "ui/WindowWidget.h"

class ComboWidget;
class ListWidget;

class ListExpansionWindow : public WindowWidget {
public:
    explicit ListExpansionWindow(ComboWidget* owner);

    // The list over the whole window, in the drop-down's colours and the combo's font.
    void Create(float x0, float y0, float x1, float y1) override;
    // The combo's look, then the "list" definition, for the list.
    void Eval(DataNode* node) override;
    // Escape closes the drop-down.
    bool HandleKey(const KeyMessage& message) override;
    // A choice from the list commits it to the combo; its keyboard moves ("key") do nothing.
    bool HandleAction(Widget* source, DataNode* action) override;
    void Layout() override;
    void DeleteChildren() override;

    ListWidget* GetList() const { return list; }
    bool NeedsResize() const { return needsResize; }
    void SetNeedsResize() { needsResize = true; }

private:
    bool needsResize = true;
    ComboWidget* combo;            // not owned
    ListWidget* list = nullptr;    // a child of the window
};

class ComboWidget : public ButtonWidget {
public:
    ComboWidget();
    ~ComboWidget() override;

    void Create(float x0, float y0, float x1, float y1) override;
    // The button's attributes, then "list" and "text".
    void Eval(DataNode* node) override;
    // A left press opens the drop-down.
    bool HandleMouse(const InputEvent& event) override;
    // Enter opens the drop-down; while it is shown keys go to it.
    bool HandleKey(const KeyMessage& message) override;
    // The button with a down arrow at its right end.
    void DrawContent() override;

    void AddItem(const char16_t* text);
    void Clear();
    void SetSelection(int n);
    int GetItemCount() const;
    int FindItem(const char16_t* text) const;
    void OpenDropDown();
    ListExpansionWindow* GetDropDown() const { return dropDown; }

    int selected = -1;

private:
    ListExpansionWindow* dropDown = nullptr;  // owned
};
