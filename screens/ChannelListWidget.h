#pragma once
// ChannelListWidget ("channelListWidget"): a grid of list items (ListItemWidget) that it makes
// itself from a template when evaluated, down each column first, then column by column; it keeps
// the selection by entry index and by entry id, and lets the item's action bubble on to the
// window that owns the list. The items never change afterwards; the list only refills them.
//
//     channelListWidget
//         id channelList
//         bounds ( x 16, y 300, width 560, height 340 )
//         itemType channel                       // "channel" or "player"
//         size ( x 270, y 80 )                   // every item's width and height
//         margin ( left 6, right 6, top 6, bottom 6, columnGab 8, rowGab 4 )
//         selectAction ( selectChannel )         // each item's data node
//         listItem ( ... )                       // the template of every item
//
// A size whose width plus column gap or height plus row gap is not positive makes no items
// (logged). An unknown "itemType" logs "Cann't know list item type." and makes no item there.
// Main thread only.

#include "ui/WindowWidget.h"

#include <vector>

class ListItemWidget;

class ChannelListWidget : public WindowWidget {
public:
    ChannelListWidget() = default;
    ~ChannelListWidget() override;

    const char* GetTypeName() const override { return "channelListWidget"; }
    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    bool HandleAnchorMove(int columnStep, int rowStep) override;
    bool OnAnchorActivated(Widget* anchor) override;

    // Each item shows entry page * items + i, the selection kept by index; a selection whose
    // entry went away or changed is dropped, and "selectAction" goes out once to say so.
    void RefreshByIndex();
    // Each item shows entry i, selected exactly when it shows the selected id: the selection
    // follows its entry to its new place on a new page.
    void RefreshById();
    // Every item shows entry i, nothing selected, page 0.
    void Reset();
    // Selects item i of the page, as a click on it does (without sending its action).
    void SelectItem(int item);

    int GetSelectedIndex() const { return selectedIndex; }
    int GetSelectedId() const { return selectedId; }
    int GetItemCount() const { return itemCount; }
    int GetPage() const { return page; }
    void SetPage(int value) { page = value; }
    ListItemWidget* GetItem(int i) const
    {
        return i >= 0 && i < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(i)] : nullptr;
    }

private:
    ListItemWidget* CreateItem(const char* type);
    void AddItem(ListItemWidget* item);
    // The item's looks for the selection and, when selected, the keyboard anchor.
    void ShowSelection(ListItemWidget* item, bool on);

    DataNode* selectAction = nullptr;     // owned
    int itemCount = 0;
    int page = 0;
    int selectedIndex = -1;               // entry index of the selection
    int selectedId = 0;                   // the selected item's entry id when it was chosen
    std::vector<ListItemWidget*> items;   // owned as children
};
