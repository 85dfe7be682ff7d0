/*
 * Colours a list entry's background from its selected and hover flags and sends a stored action on
 * a click. Each flag change is followed by ApplyColour, which must run for it to show.
 */
#include "screens/champ/ChampItemWidget.h"

#include "core/DataNode.h"
#include "device/InputEvent.h"
#include "ui/WidgetData.h"

#include <algorithm>

namespace {

void ReadColour(DataNode* node, const char* key, float rgba[4])
{
    // An absent or empty colour leaves the array alone, so the defaults survive.
    DataNode* entry = node ? node->Find(key) : nullptr;
    const char* text = entry ? entry->GetString("color", "") : "";
    if (text[0])
        ParseColor(text, rgba);
}

}  // namespace

void ChampItemWidget::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    ReadColour(node, "normal", normalColour);
    ReadColour(node, "over", overColour);
    ReadColour(node, "select", selectColour);
    ApplyColour();
}

bool ChampItemWidget::HandleMouse(const InputEvent& event)
{
    const bool handled = WindowWidget::HandleMouse(event);
    // The click counts on release over the item. It only sends the action; selected changes
    // through SetSelected.
    if (event.type != InputEvent::kButtonUp || event.button != InputEvent::kLeft || !HitTest(event))
        return handled;
    if (!clickAction.empty())
        SendAction("%s", clickAction.c_str());
    return true;
}

void ChampItemWidget::OnEnter()
{
    WindowWidget::OnEnter();
    over = true;
    ApplyColour();
}

void ChampItemWidget::OnLeave()
{
    WindowWidget::OnLeave();
    over = false;
    ApplyColour();
}

void ChampItemWidget::SetSelected(bool on)
{
    selected = on;
    ApplyColour();
}

int ChampItemWidget::ClampItemIndex(int index) const
{
    const int count = GetItemCount();
    if (count <= 0)
        return -1;
    return std::clamp(index, 0, count - 1);
}

void ChampItemWidget::ApplyColour()
{
    // Selection outranks hovering, so a selected item keeps its colour under the mouse.
    SetBackgroundColorDrawable(selected ? selectColour : over ? overColour : normalColour);
}
