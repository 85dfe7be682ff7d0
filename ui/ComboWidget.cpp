/*
 * Shows a button whose text is the chosen entry and keeps the entries in a list inside a separate
 * popup window. A press or Enter calls OpenDropDown, which sizes and places the popup beside the
 * button and hands it to the window manager. A choice comes back through the popup's HandleAction,
 * which writes the index and text into the combo, closes the popup and fires the combo's action.
 * AddItem, Clear and SetSelection change the list and the shown text together, so that the two
 * agree.
 */
#include "ui/ComboWidget.h"

#include "core/DataNode.h"
#include "core/StringTable.h"
#include "device/InputEvent.h"
#include "ui/KeyMessage.h"
#include "ui/ListWidget.h"
#include "ui/UiContext.h"
#include "ui/WidgetData.h"
#include "ui/WindowManager.h"

#include <cstdio>
#include <cstring>

namespace {

// Numbers the drop-downs so that each gets a name of its own: the first is ComboExp_0 with the
// list ComboExp_0_list, the next ComboExp_1. It counts up and is not reused when a combo goes.
int gExpansionCount = 0;

}  // namespace

// ---- ListExpansionWindow ----

ListExpansionWindow::ListExpansionWindow(ComboWidget* owner) : combo(owner)
{
    char name[32];
    std::snprintf(name, sizeof(name), "ComboExp_%d", gExpansionCount++);
    SetName(name);
    list = new ListWidget();
    list->SetName(std::string(name) + "_list");
    list->SetClickCount(0);
    // The name "key" is the mark by which HandleAction tells a keyboard move in the list from a
    // real choice.
    list->SetSelectAction(new DataNode("key"));
    AddChild(list, false);
    SetFocusChild(list);
}

void ListExpansionWindow::Create(float x0, float y0, float x1, float y1)
{
    Widget::Create(x0, y0, x1, y1);
    list->SetBounds(0.0f, 0.0f, GetWidth(), GetHeight());
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float field[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    const float text[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    list->SetBackgroundColorDrawable(white);
    list->SetBgColor(field);
    list->SetColorRGBA(text);
    list->SetFontObject(combo->GetFont());
}

void ListExpansionWindow::Eval(DataNode* node)
{
    if (!node)
        return;
    list->SetBackground(combo->GetBackground());
    list->SetBgColor(combo->GetBgColor());
    list->SetColorRGBA(combo->Widget::GetColor());
    list->SetFontObject(combo->GetFont());
    // The list's Eval may replace its name, so the generated one is kept and put back when the
    // definition leaves the id empty.
    const std::string name = list->GetId();
    list->Eval(node);
    // Set again because the definition just evaluated may have brought its own count.
    list->SetClickCount(0);
    if (list->GetId().empty())
        list->SetName(name);
}

void ListExpansionWindow::Layout()
{
    if (list)
        list->SetBounds(0.0f, 0.0f, GetWidth(), GetHeight());
}

void ListExpansionWindow::DeleteChildren()
{
    list->Clear();
    needsResize = true;
}

bool ListExpansionWindow::HandleKey(const KeyMessage& message)
{
    if (WindowWidget::HandleKey(message))
        return true;
    if (message.message == kWmKeyDown && message.wParam == kVkEscape) {
        if (WindowManager* manager = GetUiWindowManager(); manager && manager->GetPopup() == this)
            manager->ClosePopup();
        return true;
    }
    return false;
}

bool ListExpansionWindow::HandleAction(Widget* source, DataNode* action)
{
    if (source != list)
        return false;
    if (action && std::strcmp(action->Name(), "key") == 0)
        return true;
    // The index and text are stored and the popup closed before the action fires, so a handler
    // that reads the combo finds the new choice and no open drop-down.
    combo->selected = list->GetSelectedIndex();
    const char16_t* text = list->GetSelectedText();
    combo->SetText(text ? text : u"");
    if (WindowManager* manager = GetUiWindowManager(); manager && manager->GetPopup() == this)
        manager->ClosePopup();
    combo->FireAction();
    return true;
}

// ---- ComboWidget ----

ComboWidget::ComboWidget() : dropDown(new ListExpansionWindow(this)) {}

ComboWidget::~ComboWidget()
{
    // The window manager forgets the drop-down as it goes, open or not.
    delete dropDown;
}

void ComboWidget::Create(float x0, float y0, float x1, float y1)
{
    Widget::Create(x0, y0, x1, y1);
    dropDown->Create(x0, y0, x1, y1);
}

void ComboWidget::Eval(DataNode* node)
{
    ButtonWidget::Eval(node);
    if (!node)
        return;
    // The font the definition gives the combo comes after Create: the list follows it.
    if (!dropDown->GetList()->GetFont())
        dropDown->GetList()->SetFontObject(GetFont());
    if (DataNode* listNode = GetWidgetAttribute(node, "list"))
        dropDown->Eval(listNode);
    if (DataNode* entries = GetWidgetAttribute(node, "text")) {
        for (DataNode* child = entries->FirstChild(); child; child = child->Next()) {
            std::u16string text;
            ExpandStringVariables(&text, child->Name());
            AddItem(text.c_str());
        }
    }
}

void ComboWidget::AddItem(const char16_t* text)
{
    dropDown->GetList()->AddItem(text ? text : u"");
    dropDown->SetNeedsResize();
    // The first entry added to an empty combo becomes the selection; later ones find selected at 0
    // or above and leave it and the button's text alone.
    if (selected < 0) {
        selected = 0;
        dropDown->GetList()->SelectRow(0);
        const char16_t* shown = dropDown->GetList()->GetCellText(0, 0);
        SetText(shown ? shown : u"");
    }
}

void ComboWidget::Clear()
{
    dropDown->DeleteChildren();
    SetText(u"");
    selected = -1;
}

// Selects without firing the action, unlike a choice by the user. When the list has no text for
// the row, the button shows an empty string.
void ComboWidget::SetSelection(int n)
{
    selected = n;
    dropDown->GetList()->SelectRow(n);
    const char16_t* text = dropDown->GetList()->GetSelectedText();
    SetText(text ? text : u"");
}

int ComboWidget::GetItemCount() const
{
    return dropDown->GetList()->GetRowCount();
}

int ComboWidget::FindItem(const char16_t* text) const
{
    return dropDown->GetList()->FindRow(text, 0);
}

void ComboWidget::OpenDropDown()
{
    WindowManager* manager = GetUiWindowManager();
    if (manager && manager->GetPopup() == dropDown)
        return;
    dropDown->SetVisible(true);
    ListWidget* list = dropDown->GetList();
    if (dropDown->NeedsResize()) {
        list->FitToContent();
        list->SetBounds(0.0f, 0.0f, list->GetWidth(), list->GetHeight());
        dropDown->FitToChildren();
    }
    float x = 0.0f, y = 0.0f;
    LocalToScreen(x, y);
    // SetTopLeft hangs the window down from y, the combo's bottom edge. With y 50, combo height 20
    // and a drop-down of 120, 50 - 120 is below the screen, so its top goes to 190 and its bottom
    // to 70, the combo's top edge.
    if (y - dropDown->GetHeight() < 0.0f)
        y = y + GetHeight() + dropDown->GetHeight();
    dropDown->SetTopLeft(x, y);
    // Keyboard moves change the list's row without committing it, so the row is set back to the
    // combo's own selection at each opening.
    list->SelectRow(selected);
    if (manager)
        manager->OpenPopup(dropDown);
}

bool ComboWidget::HandleMouse(const InputEvent& event)
{
    if (event.type == InputEvent::kButtonDown && event.button == InputEvent::kLeft) {
        OpenDropDown();
        return true;
    }
    return false;
}

bool ComboWidget::HandleKey(const KeyMessage& message)
{
    if (dropDown->IsVisible())
        return dropDown->HandleKey(message);
    if (message.message == kWmKeyDown && message.wParam == kVkReturn) {
        OpenDropDown();
        return true;
    }
    return false;
}

void ComboWidget::DrawContent()
{
    ButtonWidget::DrawContent();
    const float w = GetWidth(), h = GetHeight();
    // The arrow fills the middle of a square of side h at the right end. For a combo 160 by 30, a
    // is 130 and t is 10, giving the corners (140, 20), (145, 10) and (150, 20), the point
    // downwards.
    const float a = w - h, t = h / 3.0f;
    DrawTriangle(Vector2(a + t, h - t), Vector2(a + h / 2.0f, t), Vector2(a + h - t, h - t));
}
