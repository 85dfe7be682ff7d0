/*
 * Builds a grid of item cells from a template and keeps one selection over them as a pair, the
 * entry index and the entry id. Eval makes the cells; the refresh methods fill them with entries,
 * and clicks or keyboard moves change the pair. RefreshByIndex trusts the position and drops the
 * selection when another id is found there, while RefreshById trusts the id and looks for it among
 * the cells. An index of -1 means nothing is selected, whatever the id holds.
 */
#include "screens/ChannelListWidget.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionModels.h"
#include "screens/ChannelListItemWidget.h"
#include "screens/PlayerListItemWidget.h"
#include "ui/UiContext.h"
#include "ui/WidgetData.h"
#include "ui/WindowManager.h"

#include <cstring>

ChannelListWidget::~ChannelListWidget()
{
    delete selectAction;
}

ListItemWidget* ChannelListWidget::CreateItem(const char* type)
{
    if (std::strcmp(type, "channel") == 0)
        return new ChannelListItemWidget();
    if (std::strcmp(type, "player") == 0)
        return new PlayerListItemWidget();
    LogError("Cann't know list item type.");
    return nullptr;
}

void ChannelListWidget::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    if (!node)
        return;
    if (DataNode* select = GetWidgetAttribute(node, "selectAction")) {
        // A further evaluation replaces the earlier copy. The clone keeps the action independent
        // of the node tree being evaluated.
        delete selectAction;
        selectAction = select->Clone();
    }
    DataNode* itemTemplate = node->FindChild("listItem");
    if (!itemTemplate)
        return;
    const float left = node->GetFloat("margin.left", 0.0f);
    const float right = node->GetFloat("margin.right", 0.0f);
    const float top = node->GetFloat("margin.top", 0.0f);
    const float bottom = node->GetFloat("margin.bottom", 0.0f);
    const float columnGap = node->GetFloat("margin.columnGab", 0.0f);
    const float rowGap = node->GetFloat("margin.rowGab", 0.0f);
    const float width = node->GetFloat("size.x", 0.0f);
    const float height = node->GetFloat("size.y", 0.0f);
    // Each step must move on, or the grid would never end.
    if (!(width + columnGap > 0.0f) || !(height + rowGap > 0.0f)) {
        LogError("ChannelListWidget: an item size and gap that do not move on; id=%s", GetName());
        return;
    }
    const char* type = node->GetString("itemType", "channel");
    const float w = GetWidth(), h = GetHeight();
    // Only whole cells are placed. In a 560 by 340 list with margins 6, cells 270 by 80 and gaps 8
    // and 4, x takes 6 and 284 and y takes 334, 250 and 166, which makes six cells; the next y,
    // 82, would reach down to 2, below the margin. y is a cell's top edge and falls, since y grows
    // upwards here.
    for (float x = left; x + width <= w - right; x += width + columnGap) {
        for (float y = h - top; y - height >= bottom; y -= height + rowGap) {
            ListItemWidget* item = CreateItem(type);
            if (!item)
                continue;
            AddItem(item);
            item->Eval(itemTemplate);
            item->SetBounds(x, y - height, x + width, y);
            item->SetVisible(true);
            ++itemCount;
        }
    }
}

void ChannelListWidget::AddItem(ListItemWidget* item)
{
    if (selectAction)
        item->SetData(selectAction);
    if (HasAnchorGrid())
        RegisterAnchor(item, 0, static_cast<int>(items.size()), false);
    items.push_back(item);
    AddChild(item, false);
}

void ChannelListWidget::ShowSelection(ListItemWidget* item, bool on)
{
    if (item)
        item->SetSelected(on);
}

void ChannelListWidget::SelectItem(int i)
{
    ListItemWidget* item = GetItem(i);
    if (!item)
        return;
    // The old mark goes before the new one is set, so that choosing the same cell again leaves it
    // marked. The remainder turns an entry index into a cell: with six cells, entry 8 sits in cell
    // 2.
    if (selectedIndex != -1 && itemCount > 0)
        ShowSelection(GetItem(selectedIndex % itemCount), false);
    // The reverse step: page 1 and cell 2 of six give entry 8.
    selectedIndex = page * itemCount + i;
    selectedId = item->GetEntryId();
    ShowSelection(item, true);
}

bool ChannelListWidget::HandleAction(Widget* source, DataNode* action)
{
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        if (items[static_cast<std::size_t>(i)] != source)
            continue;
        // The selection changes before the action travels on, so whoever handles the action
        // already reads the new one.
        SelectItem(i);
        // The item's copy of "selectAction" goes on to the window.
        return action == nullptr;
    }
    return WindowWidget::HandleAction(source, action);
}

void ChannelListWidget::RefreshByIndex()
{
    const RoomModel* room = GetRoomModel();
    // Checked before the cells are filled, so that a dropped selection is not marked again. If
    // entry 4 was chosen with id 17 and now carries id 20, the selection goes.
    if (selectedIndex > -1) {
        const ChannelInfo* entry = room ? room->GetChannelListEntry(selectedIndex) : nullptr;
        if (!entry || static_cast<int>(entry->roomId) != selectedId) {
            selectedIndex = -1;
            selectedId = 0;
            // Sent after the pair is cleared, so a handler that asks for the selection gets -1.
            if (selectAction)
                DispatchAction(selectAction);
        }
    }
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        ListItemWidget* item = items[static_cast<std::size_t>(i)];
        const int index = page * itemCount + i;
        item->ShowEntry(index);
        ShowSelection(item, index == selectedIndex);
    }
}

void ChannelListWidget::RefreshById()
{
    bool found = false;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        ListItemWidget* item = items[static_cast<std::size_t>(i)];
        item->ShowEntry(i);
        // The index test is needed because selectedId falls back to 0, which alone could match an
        // entry whose id is 0.
        const bool on = selectedIndex != -1 && item->GetEntryId() == selectedId;
        if (on) {
            selectedIndex = page * itemCount + i;
            found = true;
        }
        ShowSelection(item, on);
    }
    // The chosen room is gone from the page: nothing is chosen, and the window hears it once.
    if (selectedIndex != -1 && !found) {
        selectedIndex = -1;
        selectedId = 0;
        if (selectAction)
            DispatchAction(selectAction);
    }
}

// Clears the selection silently: unlike the two refresh methods it does not send "selectAction".
void ChannelListWidget::Reset()
{
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        ListItemWidget* item = items[static_cast<std::size_t>(i)];
        item->ShowEntry(i);
        ShowSelection(item, false);
    }
    selectedId = 0;
    page = 0;
    selectedIndex = -1;
}

bool ChannelListWidget::HandleAnchorMove(int columnStep, int rowStep)
{
    const int count = static_cast<int>(items.size());
    if ((columnStep == 0 && rowStep == 0) || count == 0)
        return false;
    // A row step wins when both steps are given.
    const int step = rowStep != 0 ? rowStep : columnStep;
    if (selectedIndex < 0) {
        // From no selection a step forward takes the first item, a step back the last.
        selectedIndex = step > 0 ? 0 : count - 1;
    } else {
        // A remainder that never turns negative.
        selectedIndex = ((selectedIndex + step) % count + count) % count;
    }
    // The id has to follow the index before RefreshByIndex runs, which compares the two and would
    // drop the selection over an outdated id.
    if (ListItemWidget* item = GetItem(selectedIndex % count))
        selectedId = item->GetEntryId();
    RefreshByIndex();
    return true;
}

bool ChannelListWidget::OnAnchorActivated(Widget* anchor)
{
    // Besides the missing selection this keeps the remainder below from dividing by zero. Only the
    // selected cell fires; activating another anchor is left unhandled.
    if (selectedIndex < 0 || itemCount == 0)
        return false;
    ListItemWidget* item = GetItem(selectedIndex % itemCount);
    if (!item || item != anchor)
        return false;
    item->FireAction();
    return true;
}
