#pragma once
// PopupMenuWindow: a context menu on a list. The screens show it at the mouse (for instance from
// a list's "rButtonAction") and receive the chosen item's action, bubbling from the menu or
// handed to an action target:
//
//     popupMenuWindow
//         id friendMenu
//         margin ( x 4  y 2 )
//         selectedColor "#FFCC00FF"  disabledColor "#808080FF"
//         menu
//             item ( id whisper  name "${str_whisper}"  action ( whisper ) )
//             item ( id separator )                  // a separator line
//             item ( id remove  name "Remove"  action ( removeFriend ) )
//
//     menu->SetItemEnabled("remove", isFriend);
//     menu->Popup(x, y);            // top-left corner at (x, y), opened as the window manager's popup
//
// Items are read once; hidden items (SetItemVisible) take no row. Main thread only.

#include "ui/WindowWidget.h"

#include <string>
#include <vector>

class ListWidget;

class PopupMenuWindow : public WindowWidget {
public:
    struct MenuItem {
        std::string id;
        std::u16string name;
        DataNode* action = nullptr;  // owned copy; may be null
        bool visible = true;
        bool enabled = true;
    };

    PopupMenuWindow() = default;
    ~PopupMenuWindow() override;

    // The window's attributes, then "margin", "selectedColor", the list, "disabledColor", "menu".
    void Eval(DataNode* node) override;
    // The list's choice: closes the menu and sends the chosen item's action.
    bool HandleAction(Widget* source, DataNode* action) override;

    // Fills the list with the visible items and opens the menu with its top-left corner at (x, y).
    void Popup(float x, float y);
    // The first item whose id is exactly id; nothing when none is.
    void SetItemEnabled(const char* id, bool enabled);
    void SetAllItemsEnabled(bool enabled);
    void SetItemVisible(const char* id, bool visible);
    // Chosen actions go to target's HandleAction instead of bubbling (null: bubbling).
    void SetActionTarget(Widget* target) { actionTarget = target; }
    const std::vector<MenuItem>& GetItems() const { return menuItems; }
    ListWidget* GetList() const { return list; }

private:
    MenuItem* FindItem(const char* id);

    std::vector<MenuItem> menuItems;
    ListWidget* list = nullptr;      // a child of the menu
    Widget* actionTarget = nullptr;  // not owned
};
