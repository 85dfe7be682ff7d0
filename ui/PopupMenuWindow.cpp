/*
 * Builds a context menu from data, fills a child list with the visible items when it opens, and
 * turns the list's choice back into an item's action. Eval must run first, as it creates the list
 * without which Popup does nothing. Popup and HandleAction are tied by row order: one adds a row
 * for each visible item, the other counts visible items to find the chosen one. The items own
 * clones of their actions, freed by the destructor and before a reload.
 */
#include "ui/PopupMenuWindow.h"

#include "core/DataNode.h"
#include "core/StringTable.h"
#include "ui/ListWidget.h"
#include "ui/UiContext.h"
#include "ui/WidgetData.h"
#include "ui/WindowManager.h"

#include <cstring>

PopupMenuWindow::~PopupMenuWindow()
{
    // MenuItem has no destructor, so the vector can move items without freeing their actions; the
    // menu has to free them itself.
    for (MenuItem& item : menuItems)
        delete item.action;
}

void PopupMenuWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    if (!node)
        return;
    DataNode* margin = GetWidgetAttribute(node, "margin");
    const float marginX = margin ? margin->GetFloat("x", 0.0f) : 0.0f;
    const float marginY = margin ? margin->GetFloat("y", 0.0f) : 0.0f;
    // The negative alpha marks "no colour given": unless the text raises it to 0 or more, the list
    // keeps its own selected colour.
    float selectedColor[4] = {0.0f, 0.0f, 0.0f, -1.0f};
    if (const char* text = GetWidgetAttributeText(node, "selectedColor", nullptr))
        ParseColor(text, selectedColor);
    if (!list) {
        list = new ListWidget();
        AddChild(list, false);
        list->Create(0.0f, 0.0f, 0.0f, 0.0f);
    }
    list->SetMargin(marginX, marginY);
    if (selectedColor[3] >= 0.0f)
        list->SetSelectedColor(selectedColor);
    list->SetMenuMouse(true);
    if (const char* text = GetWidgetAttributeText(node, "disabledColor", nullptr)) {
        float disabled[4];
        ParseColor(text, disabled);
        list->SetDisabledColor(disabled);
    }
    // The actions go before the vector is cleared, since clear would only drop the pointers.
    for (MenuItem& item : menuItems)
        delete item.action;
    menuItems.clear();
    DataNode* menu = GetWidgetAttribute(node, "menu");
    for (DataNode* child = menu ? menu->FirstChild() : nullptr; child; child = child->Next()) {
        MenuItem item;
        item.id = child->GetString("id", "");
        ExpandStringVariables(&item.name, child->GetString("name", ""));
        if (DataNode* action = child->FindChild("action"))
            item.action = action->Clone();
        menuItems.push_back(std::move(item));
    }
}

// A null id finds nothing, and of several items sharing an id the first is returned.
PopupMenuWindow::MenuItem* PopupMenuWindow::FindItem(const char* id)
{
    for (MenuItem& item : menuItems) {
        if (id && item.id == id)
            return &item;
    }
    return nullptr;
}

void PopupMenuWindow::SetItemEnabled(const char* id, bool enabled)
{
    if (MenuItem* item = FindItem(id))
        item->enabled = enabled;
}

void PopupMenuWindow::SetAllItemsEnabled(bool enabled)
{
    for (MenuItem& item : menuItems)
        item.enabled = enabled;
}

void PopupMenuWindow::SetItemVisible(const char* id, bool visible)
{
    if (MenuItem* item = FindItem(id))
        item->visible = visible;
}

void PopupMenuWindow::Popup(float x, float y)
{
    if (!list)
        return;
    list->Clear();
    for (const MenuItem& item : menuItems) {
        if (!item.visible)
            continue;
        if (item.id == "separator") {
            list->AddItem(u"&-");
        } else {
            const int row = list->AddItem(item.name.c_str());
            list->SetRowEnabled(row, item.enabled);
        }
    }
    // The list is sized first, then the menu around it, and only the finished size is placed by
    // its top-left corner.
    list->FitToContent();
    SetVisible(true);
    FitToChildren();
    SetTopLeft(x, y);
    if (WindowManager* manager = GetUiWindowManager())
        manager->OpenPopup(this);
}

bool PopupMenuWindow::HandleAction(Widget* source, DataNode*)
{
    if (!list || source != list)
        return false;
    if (WindowManager* manager = GetUiWindowManager(); manager && manager->GetPopup() == this)
        manager->ClosePopup();
    const int chosen = list->GetSelectedIndex();
    list->ResetScroll();
    // Hidden items take no number and separators do, as in Popup: with whisper hidden, the
    // separator is row 0 and remove is row 1, so chosen 1 sends remove's action.
    int row = 0;
    for (const MenuItem& item : menuItems) {
        if (!item.visible)
            continue;
        if (row++ != chosen)
            continue;
        // A disabled row cannot be selected; a stale index is refused all the same.
        if (!item.enabled || item.id == "separator")
            break;
        if (actionTarget) {
            if (item.action) {
                // The target gets the children of a private copy one by one, so changes it makes
                // to them do not reach the stored action.
                DataNode* copy = item.action->Clone();
                for (DataNode* child = copy->FirstChild(); child; child = child->Next())
                    actionTarget->HandleAction(this, child);
                delete copy;
            }
        } else if (item.action) {
            DispatchAction(item.action);
        }
        break;
    }
    return true;
}
