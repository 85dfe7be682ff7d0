/*
 * Turns mouse events over one list item into actions and chooses which of its three looks is the
 * background. Eval builds the looks and SetDrawables keeps them, while the selected flag decides
 * whether the pointer entering or leaving may change the background. A left press is remembered in
 * pressed until the release, which activates the item or, outside it, just ends the press. Other
 * events inside the item go on to the children and then to the popup check.
 */
#include "screens/ListItemWidget.h"

#include "core/DataNode.h"
#include "device/InputEvent.h"
#include "ui/TextFocus.h"
#include "ui/UiContext.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"
#include "ui/WindowManager.h"

ListItemWidget::~ListItemWidget()
{
    SafeRelease(normalLook);
    SafeRelease(selectedLook);
    SafeRelease(hoverLook);
    delete data;
}

void ListItemWidget::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    DataNode* item = node ? node->FindChild("defaultItem") : nullptr;
    DataNode* looks = item ? GetWidgetAttribute(item, "listItemDef") : nullptr;
    if (!looks)
        return;
    WidgetDrawable* normal = CreateDrawable(looks->FindChild("normal"));
    WidgetDrawable* over = CreateDrawable(looks->FindChild("over"));
    // select stays null when the definition has none, instead of pointing at normal, so the
    // creation reference of normal is released just once below.
    WidgetDrawable* select = looks->FindChild("select") ? CreateDrawable(looks->FindChild("select")) : nullptr;
    SetDrawables(normal, select ? select : normal, over);
    // SetDrawables took its own references.
    SafeRelease(normal);
    SafeRelease(over);
    SafeRelease(select);
}

void ListItemWidget::SetDrawables(WidgetDrawable* normal, WidgetDrawable* selectedOne, WidgetDrawable* hover)
{
    // The new references are taken before the old ones are dropped, so a look that is passed in
    // again cannot be destroyed in between.
    if (normal)
        normal->AddRef();
    if (selectedOne)
        selectedOne->AddRef();
    if (hover)
        hover->AddRef();
    SafeRelease(normalLook);
    SafeRelease(selectedLook);
    SafeRelease(hoverLook);
    normalLook = normal;
    selectedLook = selectedOne;
    hoverLook = hover;
    SetBackground(normalLook);
}

void ListItemWidget::SetData(const DataNode* node)
{
    delete data;
    data = node ? node->Clone() : nullptr;
}

void ListItemWidget::ActivateItem(int clickCount)
{
    PlaySound();
    if (clickCount == 2)
        FireAction();
    else
        DispatchAction(data);
}

void ListItemWidget::SetSelected(bool on)
{
    selected = on;
    SetBackground(on ? selectedLook : normalLook);
    if (!on || GetAnchorIndex() == -1)
        return;
    // The keyboard follows the selection, unless the player is typing.
    WindowManager* windows = GetUiWindowManager();
    Widget* active = windows ? windows->GetActiveAnchor() : nullptr;
    // With no active anchor at all, the keyboard is left as it is.
    if (windows && active && active != this && !IsTextFocus(active))
        windows->SetActiveAnchor(this, nullptr);
}

int ListItemWidget::ClampIndex(int index, int count)
{
    // Tested first so that an empty model gives -1 even for a negative index. With count 5, index
    // 7 gives 4 and -3 gives 0.
    if (count <= 0)
        return -1;
    if (index >= count)
        return count - 1;
    if (index < 0)
        return 0;
    return index;
}

bool ListItemWidget::HandleMouse(const InputEvent& event)
{
    if (!HitTest(event)) {
        // A release outside the item cancels the click: the capture ends and no action is sent.
        if (event.type == InputEvent::kButtonUp && pressed) {
            pressed = false;
            ReleaseMouse();
        }
        return false;
    }
    if (event.button == InputEvent::kLeft) {
        if (event.type == InputEvent::kButtonDown) {
            if (event.clickCount == 2)
                ActivateItem(2);
            pressed = true;
            // Holding the mouse lets the item see the release even after the pointer has left it;
            // each path that clears pressed also releases the mouse.
            CaptureMouse();
            return true;
        }
        if (event.type == InputEvent::kButtonUp && pressed) {
            pressed = false;
            ReleaseMouse();
            ActivateItem(event.clickCount);
            return true;
        }
    }
    // The children see the event at their own lower-left corner (their answers do not count).
    const std::vector<Widget*> children = GetChildren();
    // The loop walks a copy of the child list, so a handler that changes the item's children does
    // not invalidate the iterators.
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        InputEvent copy = event;
        copy.x = (*child)->GetBounds().min.x;
        copy.y = (*child)->GetBounds().min.y;
        (*child)->HandleMouse(copy);
    }
    DataNode* popup = GetPopupAction();
    if (popup && event.type == InputEvent::kButtonUp && event.button == InputEvent::kRight) {
        PlaySound();
        // The data node goes out before the popup action, so the list hears which item is meant
        // first.
        DispatchAction(data);
        float x = 0.0f, y = 0.0f;
        GetParentOrigin(x, y);
        if (DataNode* first = popup->FirstChild()) {
            // The event is relative to the parent: with a parent origin of 100, an event x of 30
            // is written as 130. A popup node without a child is sent with no position.
            first->SetFloat("x", event.x + x);
            first->SetFloat("y", event.y + y);
        }
        DispatchAction(popup);
    }
    return true;
}

void ListItemWidget::OnEnter()
{
    // A selected item keeps its selected look while the pointer comes and goes.
    if (hoverLook && !selected)
        SetBackground(hoverLook);
}

void ListItemWidget::OnLeave()
{
    if (normalLook && !selected)
        SetBackground(normalLook);
}
