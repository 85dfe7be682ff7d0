#pragma once
// ListItemWidget: one item of the lobby's grids (a race room of the channel list, a seat of a
// room; the championship lists' items derive from it too). It is a small window with three
// background looks (normal, hover, selected), a selected flag, and a data node it dispatches as
// its action when clicked; the list that made it asks it about the model entry it shows through
// the virtual operations below. A click selects (the data node reaches the list, then its
// window); a double click fires the item's own "action"; a right click on an item whose
// GetPopupAction gives a node also sends that node with the pointer's screen position written
// into its first child as "x" and "y".
//
// Its definition, after the window's own keys:
//
//     defaultItem ( listItemDef ( normal ( color "#..." ), over ( ... ), select ( ... ) ) )
//
// A missing "select" reuses the normal look. Main thread only.

#include "ui/WindowWidget.h"

class WidgetDrawable;

class ListItemWidget : public WindowWidget {
public:
    ListItemWidget() = default;
    ~ListItemWidget() override;

    void Eval(DataNode* node) override;
    bool HandleMouse(const InputEvent& event) override;
    void OnEnter() override;
    void OnLeave() override;

    // The node sent with the pointer on a right click; null (the default) sends none.
    virtual DataNode* GetPopupAction() { return nullptr; }
    // Shows model entry index, or an empty item when the model has none there.
    virtual void ShowEntry(int index) = 0;
    // The model index of the entry shown while the item is enabled and selected; else -1.
    virtual int GetSelectedEntry() const = 0;
    // -1 for an empty model; at or past the end the last index; -1 gives 0; else unchanged.
    virtual int ClampEntryIndex(int index) const = 0;
    // The id of the entry shown.
    virtual int GetEntryId() const = 0;
    virtual int GetEntryCount() const = 0;

    // Takes the three looks (any may be null; each given one gets a reference) and shows the
    // normal one.
    void SetDrawables(WidgetDrawable* normal, WidgetDrawable* selectedLook, WidgetDrawable* hover);
    // A copy of node becomes the item's data node; null leaves none.
    void SetData(const DataNode* node);
    // The item's sound; a double click (2) fires the item's own action, anything else sends
    // the data node (an empty action without one).
    void ActivateItem(int clickCount);
    // The selected or the normal look; selecting makes the item the keyboard anchor unless a
    // text field holds the keyboard.
    void SetSelected(bool on);

    bool IsSelected() const { return selected; }
    DataNode* GetData() const { return data; }
    WidgetDrawable* GetNormalLook() const { return normalLook; }
    WidgetDrawable* GetSelectedLook() const { return selectedLook; }
    WidgetDrawable* GetHoverLook() const { return hoverLook; }

    // The rule of ClampEntryIndex over a model of count entries.
    static int ClampIndex(int index, int count);

private:
    bool pressed = false;                   // the left button went down here; the mouse is held
    bool selected = false;
    DataNode* data = nullptr;               // owned copy
    WidgetDrawable* normalLook = nullptr;   // one reference each
    WidgetDrawable* selectedLook = nullptr;
    WidgetDrawable* hoverLook = nullptr;
};
