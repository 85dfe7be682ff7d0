/*
 * Builds a scrolling list of option rows from the window's data and reports ticks to a listener by
 * option number. Eval makes two labels per "item", plus a check box or a bullet, and notes the
 * check boxes in a fixed array of slots. HandleAction, SetChecked and GetCheckCount work through
 * those slots, which don't own the widgets and so must be emptied whenever the children are
 * deleted.
 */
#include "scenes/replay/ReplayOptionWindow.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "ui/CheckWidget.h"
#include "ui/LabelWidget.h"

#include <memory>
#include <string>

namespace {

// Highlight code 1: a gradation bar under the label.
constexpr int kHighlightGradation = 1;

}  // namespace

void ReplayOptionWindow::Eval(DataNode* node)
{
    ScrollWindowWidget::Eval(node);
    // The children go, and with them what the slots pointed at.
    DeleteChildren();
    for (CheckWidget*& check : checks)
        check = nullptr;
    if (!node)
        return;
    DataNode* circle = node->Find("cells.circle");
    DataNode* check = node->Find("cells.check");
    DataNode* column1 = node->Find("cells.column1");
    DataNode* column2 = node->Find("cells.column2");
    if (!circle || !check || !column1 || !column2) {
        // No rows at all is a window without options; rows without their cells are a fault.
        if (node->FindChild("item"))
            LogError("ReplayOptionWindow: a cell template is missing; id=%s", GetId().c_str());
        return;
    }
    const float col0 = node->GetFloat("cells.col0", 0.0f);
    const float col1 = node->GetFloat("cells.col1", 0.0f);
    const float col2 = node->GetFloat("cells.col2", 0.0f);
    const float next = node->GetFloat("cells.next", 0.0f);
    float y = node->GetFloat("cells.y", 0.0f);
    // Counts check rows only, so an option's number is its place among them; bullet rows take
    // none.
    int k = 0;
    bool overflowLogged = false;
    for (DataNode* item = node->FirstChild(); item; item = item->Next()) {
        if (std::string(item->Name()) != "item")
            continue;
        auto* first = new LabelWidget();
        AddChild(first, false);
        first->Eval(column1);
        first->Move(col1, y);
        std::u16string text;
        ExpandStringVariables(&text, item->GetString("col1", ""));
        first->SetText(text);
        auto* second = new LabelWidget();
        AddChild(second, false);
        second->Eval(column2);
        second->Move(col2, y);
        text.clear();
        ExpandStringVariables(&text, item->GetString("col2", ""));
        second->SetText(text);
        if (item->FindChild("check")) {
            auto* mark = new CheckWidget();
            AddChild(mark, false);
            mark->Eval(check);
            mark->Move(col0, y);
            mark->AddListener(first);
            first->SetHighlightActions(kHighlightGradation, kHighlightGradation);
            // A row beyond the slots still appears, but HandleAction can't find its check box and
            // the listener never hears of it. The error is logged once per Eval.
            if (k < kReplayOptionChecks) {
                checks[k] = mark;
                RegisterAnchor(mark, k, 0, false);
            } else if (!overflowLogged) {
                LogError("ReplayOptionWindow: more check rows than options; id=%s", GetId().c_str());
                overflowLogged = true;
            }
            ++k;
        } else {
            auto* bullet = new LabelWidget();
            AddChild(bullet, false);
            bullet->Eval(circle);
            bullet->Move(col0, y);
        }
        // Rows run downwards: with cells.y at 100 and cells.next at 20 they stand at 100, 80 and
        // 60.
        y -= next;
    }
    UpdateScrollRange();
}

bool ReplayOptionWindow::HandleAction(Widget* source, DataNode* action)
{
    if (ScrollWindowWidget::HandleAction(source, action))
        return true;
    for (int k = 0; k < kReplayOptionChecks; ++k) {
        // Unused slots are null, so without the first test a null source would match one of them.
        if (source && source == checks[k]) {
            if (listener)
                listener->OnReplayOptionTicked(k, checks[k]->isChecked);
            // The tick counts as handled even when nobody listens.
            return true;
        }
    }
    return false;
}

void ReplayOptionWindow::SetChecked(int k, bool on)
{
    if (CheckWidget* check = GetCheck(k))
        check->isChecked = on;
}

int ReplayOptionWindow::GetCheckCount() const
{
    int count = 0;
    for (const CheckWidget* check : checks)
        count += check != nullptr;
    return count;
}
