/*
 * Builds a list by stamping items and separators from cloned templates, restacks it after each
 * addition, and turns clicks and actions from inside an item into one action with the item's
 * index. Eval stores the templates first, since AddItem works from them. The two vectors hold bare
 * pointers to children, so DeleteChildren has to empty them together with the children. Selection
 * keeps the chosen item's own colour aside, and mouse, anchor and focus handling go through Select
 * so that it is put back.
 */
#include "ui/WListWidget.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "device/InputEvent.h"
#include "ui/AnchorGrid.h"
#include "ui/ClassFactory.h"
#include "ui/UiContext.h"
#include "ui/WidgetData.h"
#include "ui/WindowManager.h"

#include <cstring>

WListWidget::~WListWidget()
{
    // The placeholder is not owned by the window part: take it out of the drawing order first.
    WindowWidget::DeleteChildren();
    // The qualified call above skips this class's override, which would attach the placeholder
    // again just before its deletion.
    delete emptyWidget;
    delete itemTemplate;
    delete separatorTemplate;
    delete itemAction;
}

void WListWidget::Eval(DataNode* node)
{
    ScrollWindowWidget::Eval(node);
    if (!node)
        return;
    DataNode* item = GetWidgetAttribute(node, "item");
    if (!item) {
        LogError("WListWidget(%s) does not have item field.", GetName());
        return;
    }
    delete itemTemplate;
    itemTemplate = item->Clone();
    delete separatorTemplate;
    separatorTemplate = nullptr;
    if (DataNode* separator = GetWidgetAttribute(node, "separator"))
        separatorTemplate = separator->Clone();
    delete itemAction;
    if (DataNode* actionNode = GetWidgetAttribute(node, "itemAction")) {
        itemAction = actionNode->Clone();
    } else {
        itemAction = new DataNode("itemAction");
        itemAction->ParseText(GetName());
    }
    if (DataNode* empty = GetWidgetAttribute(node, "empty")) {
        if (DataNode* value = empty->FirstChild()) {
            if (Widget* widget = CreateWidget(value->NameString())) {
                delete emptyWidget;
                emptyWidget = widget;
                AttachChild(widget, false);
                widget->Eval(value);
            }
        }
    }
    SetVisible(true);
    int count = GetWidgetAttribute(node, "numItems") ? std::atoi(GetWidgetAttributeText(node, "numItems", "0")) : 0;
    // An excessive count is not clamped: 1000 asks for 1000 items, 1001 gives none.
    if (count < 0 || count > kMaxDataItems) {
        LogError("WListWidget(%s): numItems out of range; numItems=%d", GetName(), count);
        count = 0;
    }
    for (int i = 0; i < count; ++i) {
        // The same template would fail again, so one failure ends the loop.
        if (!AddItem())
            break;
    }
    selected = GetItemCount() - 1;
    // The last item counts as selected without a highlight: its own colour is what it gets back.
    if (Widget* last = GetItem(selected))
        std::memcpy(savedColor, last->GetBgColor(), sizeof(savedColor));
}

Widget* WListWidget::MakeFromTemplate(DataNode* templ)
{
    DataNode* value = templ ? templ->FirstChild() : nullptr;
    if (!value)
        return nullptr;
    Widget* widget = CreateWidget(value->NameString());
    if (!widget) {
        LogError("WListWidget(%s): unknown item class %s", GetName(), value->Name());
        return nullptr;
    }
    // Added before Eval, because Widget::Eval takes style, links and anchor registration from the
    // parent.
    AddChild(widget, false);
    widget->Eval(value);
    return widget;
}

Widget* WListWidget::AddItem()
{
    if (!itemTemplate)
        return nullptr;
    // The base version, because this class's own would bring the placeholder back.
    if (items.empty() && emptyWidget)
        ScrollWindowWidget::DeleteChildren();
    Widget* item = MakeFromTemplate(itemTemplate);
    if (!item)
        return nullptr;
    items.push_back(item);
    item->SetPassthruMouseEvent(IsPassthruMouseEvent());
    RegisterAnchor(item, GetItemCount() - 1, 0, false);
    // Separator i lies between items i and i + 1, so the first item gets none.
    if (separatorTemplate && items.size() > 1) {
        if (Widget* separator = MakeFromTemplate(separatorTemplate))
            separators.push_back(separator);
    }
    Restack();
    UpdateScrollRange();
    return item;
}

// Stacks from the bottom, as y points up and item 0 belongs on top. With three items 40 high and
// separators 2 high, item 2 lands at 0, separator 1 at 40, item 1 at 42, separator 0 at 82 and
// item 0 at 84.
void WListWidget::Restack()
{
    float y = 0.0f;
    for (int i = GetItemCount() - 1; i >= 0; --i) {
        Widget* item = items[i];
        item->SetPosition(item->GetBounds().min.x, y);
        y += item->GetHeight();
        if (Widget* separator = GetSeparator(i - 1)) {
            separator->SetPosition(separator->GetBounds().min.x, y);
            y += separator->GetHeight();
        }
    }
}

bool WListWidget::Select(int n)
{
    Widget* item = GetItem(n);
    if (!item)
        return false;
    // Selecting the same item again must not save the highlight as the item's own colour.
    if (n != selected) {
        if (Widget* previous = GetItem(selected))
            previous->SetBackgroundColor(savedColor);
        // Each item gets its own colour back, whatever the others had.
        std::memcpy(savedColor, item->GetBgColor(), sizeof(savedColor));
    }
    item->SetBackgroundColor(kSelectedColor);
    selected = n;
    return true;
}

void WListWidget::SendItemAction(int index, const char* type, DataNode* child)
{
    DataNode* first = itemAction ? itemAction->FirstChild() : nullptr;
    if (!first)
        return;
    // Drops the index and type of the last send, along with arguments the definition gave this
    // word.
    first->ClearChildren();
    first->SetInt("index", index);
    first->SetString("type", type);
    if (child) {
        auto* holder = new DataNode("action");
        holder->AppendChild(child->Clone());
        first->AppendChild(holder);
    }
    DispatchAction(itemAction);
}

bool WListWidget::HandleAction(Widget* source, DataNode* action)
{
    if (ScrollWindowWidget::HandleAction(source, action))
        return true;
    for (int i = 0; i < GetItemCount(); ++i) {
        if (source && items[i]->Contains(source)) {
            SendItemAction(i, "childAction", action);
            // Tells HandleMouse that this event has already produced an action.
            childActionSent = true;
            return true;
        }
    }
    return false;
}

bool WListWidget::HandleMouse(const InputEvent& event)
{
    // Cleared before the children see the event: one of them may act on it and come back through
    // HandleAction, and then no click is sent as well.
    childActionSent = false;
    const bool handled = ScrollWindowWidget::HandleMouse(event);
    if (event.type != InputEvent::kButtonUp || event.button != InputEvent::kLeft || childActionSent)
        return handled;
    InputEvent local = event;
    local.Translate(bounds.min.x, bounds.min.y);
    for (int i = 0; i < GetItemCount(); ++i) {
        if (items[i]->GetBounds().Contains(Vector2(local.x, local.y))) {
            Select(i);
            SendItemAction(i, "click", nullptr);
            return true;
        }
    }
    return handled;
}

bool WListWidget::OnAnchorActivated(Widget* anchor)
{
    if (anchor && anchor == GetItem(selected))
        SendItemAction(selected, "click", nullptr);
    return true;
}

bool WListWidget::HandleAnchorMove(int columnStep, int rowStep)
{
    if (columnStep == 0 && rowStep == 0)
        return false;
    // At either end Select fails and the selection stays; the move still counts as handled.
    if (Select(selected + rowStep)) {
        if (WindowManager* manager = GetUiWindowManager())
            manager->SetActiveAnchor(items[selected], GetAnchorGrid());
    }
    return true;
}

void WListWidget::SetFocusChild(Widget* child)
{
    for (Widget* w = child; w && w != this; w = w->GetParent()) {
        // Climbs to the direct child of the list; if that is no item, such as a separator, the
        // selection stays.
        if (w->GetParent() == this) {
            for (int i = 0; i < GetItemCount(); ++i) {
                if (items[i] == w) {
                    Select(i);
                    break;
                }
            }
            break;
        }
    }
    WindowWidget::SetFocusChild(child);
}

void WListWidget::DeleteChildren()
{
    WindowManager* manager = GetUiWindowManager();
    // The active anchor may be one of the items, so the manager lets go of it before they are
    // deleted.
    if (manager && GetAnchorGrid() && manager->GetActiveGrid() == GetAnchorGrid()) {
        GetAnchorGrid()->Clear();
        manager->SetActiveAnchor(nullptr, nullptr);
        manager->RestoreAnchor();
    }
    ScrollWindowWidget::DeleteChildren();
    if (emptyWidget) {
        AttachChild(emptyWidget, false);
        emptyWidget->SetVisible(true);
    }
    items.clear();
    separators.clear();
    selected = -1;
}
