/*
 * Shows one item of a list in a label between two arrow buttons and steps through the list. Eval
 * fills the items and picks the starting index; stepping and SetSelection move that index and
 * rewrite the label with it. Arrow clicks come back from the child buttons through HandleAction
 * and fire the action, while keyboard moves change the item silently. The pushed state stands for
 * focus: a press found in HitTest sets it, OnStateChanged then reveals or brightens the arrows,
 * and HandleAnchorMove steps only while it lasts.
 */
#include "ui/SpinWidget.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "device/InputEvent.h"
#include "ui/ButtonWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ScrollWidgets.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"

#include <algorithm>
#include <cstring>

SpinWidget::SpinWidget() : leftButton(new ButtonWidget()), rightButton(new ButtonWidget()), label(new LabelWidget())
{
    for (Widget* child : {static_cast<Widget*>(leftButton), static_cast<Widget*>(rightButton), static_cast<Widget*>(label)})
        child->SetParent(this);
    // Hidden until OnStateChanged sees the pushed state or Eval finds "alwaysShowButtons".
    leftButton->SetVisible(false);
    rightButton->SetVisible(false);
    doubleHighlight = true;
}

SpinWidget::~SpinWidget()
{
    delete leftButton;
    delete rightButton;
    delete label;
}

void SpinWidget::Create(float x0, float y0, float x1, float y1)
{
    Widget::Create(x0, y0, x1, y1);
    const float w = GetWidth(), h = GetHeight();
    leftButton->Create(0.0f, 0.0f, h, h);
    rightButton->Create(w - h, 0.0f, w, h);
    label->Create(h + 2.0f, 0.0f, w - h - 2.0f, h);
}

void SpinWidget::Eval(DataNode* node)
{
    Widget::Eval(node);
    if (!node)
        return;
    if (DataNode* left = GetWidgetAttribute(node, "left"))
        leftButton->Eval(left);
    else
        ScrollBarWidget::SetArrowImage(leftButton, "Interface/leftarrow.tex");
    if (DataNode* right = GetWidgetAttribute(node, "right"))
        rightButton->Eval(right);
    else
        ScrollBarWidget::SetArrowImage(rightButton, "Interface/rightarrow.tex");
    leftButton->SetParent(this);
    rightButton->SetParent(this);
    alwaysShowButtons = GetWidgetAttribute(node, "alwaysShowButtons") != nullptr;
    if (alwaysShowButtons) {
        leftButton->SetVisible(true);
        rightButton->SetVisible(true);
        // Dims the drawables the buttons have at this moment, so it has to follow the reading of
        // "left" and "right".
        SetButtonAlpha(0.6f);
    }
    if (DataNode* margin = GetWidgetAttribute(node, "margin")) {
        // A margin node replaces both defaults, so an axis it leaves out becomes 0, not 2.
        marginX = margin->GetFloat("x", 0.0f);
        marginY = margin->GetFloat("y", 0.0f);
    }
    if (DataNode* labelNode = GetWidgetAttribute(node, "label")) {
        label->Eval(labelNode);
        label->SetParent(this);
    }
    items.clear();
    selection = 0;
    for (DataNode* child = node->FirstChild(); child; child = child->Next()) {
        if (std::strcmp(child->Name(), "item") != 0)
            continue;
        SpinItem item;
        ExpandStringVariables(&item.text, child->GetString("text", ""));
        item.value = child->GetString("value", "");
        items.push_back(std::move(item));
        // The item was just appended, so its index is the count less one. With several "selected"
        // items the last one wins.
        if (child->FindChild("selected"))
            selection = GetItemCount() - 1;
    }
    if (items.empty())
        LogInfo("SpinWidget(%s) has no item.", GetName());
    else
        label->SetText(items[selection].text);
    // The margins read above move the buttons and the label, so they are placed again.
    Layout();
}

void SpinWidget::Layout()
{
    const float w = GetWidth(), h = GetHeight();
    // The arrows are squares of the widget's height, inset by half the margin on each side. At 160
    // by 20 with margins of 2, the left one spans x 1 to 19, the right one 141 to 159 and the
    // label 22 to 138.
    leftButton->SetBounds(0.5f * marginX, 0.5f * marginY, h - 0.5f * marginX, h - 0.5f * marginY);
    rightButton->SetBounds(0.5f * marginX + (w - h), 0.5f * marginY, w - 0.5f * marginX, h - 0.5f * marginY);
    label->SetBounds(h + marginX, 0.0f, (w - h) - marginX, h);
}

void SpinWidget::SetButtonAlpha(float alpha)
{
    const float rgba[4] = {1.0f, 1.0f, 1.0f, alpha};
    for (ButtonWidget* button : {leftButton, rightButton}) {
        if (WidgetDrawable* normal = button->GetNormalDrawable())
            normal->SetColor(rgba);
    }
}

void SpinWidget::AddItem(const char16_t* text, const char* value)
{
    // Null becomes an empty string. The label is not touched, so a list filled from code needs a
    // SetSelection to show its item.
    items.push_back(SpinItem{text ? text : u"", value ? value : ""});
}

void SpinWidget::Clear()
{
    items.clear();
    selection = 0;
}

void SpinWidget::SetSelection(int n)
{
    if (items.empty())
        return;
    // Clamping also turns the -1 of a failed search into the first item, which SelectValue relies
    // on.
    selection = std::clamp(n, 0, GetItemCount() - 1);
    label->SetText(items[selection].text);
}

void SpinWidget::SelectValue(const char* value)
{
    SetSelection(FindItemByValue(value));
}

int SpinWidget::FindItemByText(const char16_t* text) const
{
    for (int i = 0; i < GetItemCount(); ++i) {
        if (text && items[i].text == text)
            return i;
    }
    return -1;
}

int SpinWidget::FindItemByValue(const char* value) const
{
    for (int i = 0; i < GetItemCount(); ++i) {
        if (value && items[i].value == value)
            return i;
    }
    return -1;
}

bool SpinWidget::HandleAction(Widget* source, DataNode*)
{
    if (source != leftButton && source != rightButton)
        return false;
    // Without items there is nothing to step to.
    if (items.empty())
        return true;
    const int old = selection;
    // The ends do not wrap: with three items, a right click at index 2 stays at 2 and fires no
    // action.
    selection = source == leftButton ? std::max(selection - 1, 0) : std::min(selection + 1, GetItemCount() - 1);
    label->SetText(items[selection].text);
    if (selection != old)
        FireAction();
    return true;
}

bool SpinWidget::HandleAnchorMove(int columnStep, int)
{
    // Only a focused spin takes the move. A purely vertical step is then also reported as taken,
    // though the item stays.
    if (state != kStatePushed)
        return false;
    if (columnStep != 0)
        SetSelection(selection + (columnStep > 0 ? 1 : -1));
    return true;
}

Widget* SpinWidget::HitTest(const InputEvent& event)
{
    if (!Widget::HitTest(event))
        return nullptr;
    InputEvent local = event;
    // The buttons' bounds are relative to this widget, so the event is shifted before they are
    // asked.
    local.Translate(bounds.min.x, bounds.min.y);
    if (Widget* hit = leftButton->HitTest(local))
        return hit;
    if (Widget* hit = rightButton->HitTest(local))
        return hit;
    // A hit on an arrow has already returned, so this is a press on the rest of the widget.
    if (event.type == InputEvent::kButtonDown)
        SetState(kStatePushed);
    return this;
}

bool SpinWidget::HandleMouse(const InputEvent& event)
{
    InputEvent local = event;
    local.Translate(bounds.min.x, bounds.min.y);
    for (ButtonWidget* button : {leftButton, rightButton}) {
        if (button->HitTest(local)) {
            button->HandleMouse(local);
            break;
        }
    }
    return true;
}

bool SpinWidget::OnStateChanged(int)
{
    if (!alwaysShowButtons) {
        leftButton->SetVisible(state == kStatePushed);
        rightButton->SetVisible(state == kStatePushed);
    } else {
        SetButtonAlpha(state == kStatePushed ? 1.0f : 0.6f);
    }
    return true;
}

void SpinWidget::DrawContent()
{
    if (state == kStateOver) {
        Rect r;
        label->GetContentRect(r);
        // The label's content rectangle is relative to the label, whose left edge Layout puts at
        // height plus margin. The highlight is drawn before the label so that the text lies on top
        // of it.
        const Vector2 shift(GetHeight() + marginX, 0.0f);
        DrawGradation(Rect(r.min + shift, r.max + shift));
    }
    if (enabled) {
        static_cast<Widget*>(leftButton)->Draw();
        static_cast<Widget*>(rightButton)->Draw();
    }
    label->Draw();
}
