/*
 * Builds a grid window's child widgets from its definition and finds them again by row and column.
 * Eval reads the column descriptions once, then walks the items, creating widgets row by row and
 * left to right; GetCell relies on that order, since no table of cells is kept. During the build
 * anchorRow follows the current row, so RegisterAnchor can fill in a row the caller left negative.
 */
#include "ui/GridWindow.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "ui/ButtonWidget.h"
#include "ui/LabelWidget.h"
#include "ui/WidgetData.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// More columns than any screen could show; a larger count is a broken definition.
constexpr int kMaxColumns = 256;

}  // namespace

void GridWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    // Cleared before the checks below, so a definition that fails them leaves an empty grid
    // instead of the previous rows.
    DeleteChildren();
    numCols = 0;
    numRows = 0;
    titles.clear();
    anchorRow = 0;
    anchorColumn = 0;
    if (!node)
        return;
    DataNode* cells = GetWidgetAttribute(node, "cells");
    const char* colsText = cells ? cells->GetString("numCols", nullptr) : nullptr;
    const char* nextText = cells ? cells->GetString("next", nullptr) : nullptr;
    if (!cells || !colsText || !nextText) {
        LogError("GridWindow(%s): missing %s", GetName(), !cells ? "cells" : !colsText ? "cells.numCols" : "cells.next");
        return;
    }
    const int cols = std::atoi(colsText);
    if (cols < 0 || cols > kMaxColumns) {
        LogError("GridWindow(%s): bad numCols; numCols=%d", GetName(), cols);
        return;
    }
    // Stored only after the range check, so a refused count leaves numCols at 0.
    numCols = cols;
    if (DataNode* top = cells->FindChild("anchorTop")) {
        anchorRow = top->GetInt("r", -1);
        anchorColumn = top->GetInt("c", -1);
    }
    std::vector<DataNode*> columns(numCols, nullptr);
    std::vector<float> offsets(numCols, 0.0f);
    for (int i = 0; i < numCols; ++i) {
        char key[32];
        std::snprintf(key, sizeof(key), "column%d", i);
        columns[i] = cells->FindChild(key);
        offsets[i] = columns[i] ? columns[i]->GetFloat("offset", 0.0f) : 0.0f;
    }
    const float next = static_cast<float>(std::atof(nextText));
    // The y axis points up and rows start from the top edge: with height 200 and next 24 the first
    // row sits at y 176, the second at 152.
    float y = GetHeight();
    bool firstMarked = false;
    for (DataNode* item = node->FirstChild(); item; item = item->Next()) {
        if (std::strcmp(item->Name(), "item") != 0)
            continue;
        ++numRows;
        y -= next;
        for (int i = 0; i < numCols; ++i) {
            DataNode* column = columns[i];
            const char* kind = column ? column->GetString("class", "") : "";
            Widget* widget = nullptr;
            if (std::strcmp(kind, "title") == 0) {
                titles.push_back(item->ChildName(i, ""));
            } else if (std::strcmp(kind, "bullet") == 0) {
                widget = new LabelWidget();
                AddChild(widget, false);
                widget->Eval(column);
            } else if (std::strcmp(kind, "button") == 0 || std::strcmp(kind, "staticText") == 0) {
                const bool isButton = kind[0] == 'b';
                LabelWidget* label = isButton ? new ButtonWidget() : new LabelWidget();
                widget = label;
                AddChild(label, false);
                label->Eval(column);
                char key[32];
                std::snprintf(key, sizeof(key), "col%d", i);
                std::u16string text;
                ExpandStringVariables(&text, item->GetString(key, ""));
                label->SetText(text);
                // One label in the whole grid starts pushed, the first button or text made, not
                // one per row.
                if (!firstMarked) {
                    label->SetState(kStatePushed);
                    firstMarked = true;
                }
            }
            if (widget)
                widget->Move(offsets[i], y);
        }
        ++anchorRow;
    }
}

void GridWindow::RegisterAnchor(Widget* anchor, int row, int column, bool)
{
    WindowWidget::RegisterAnchor(anchor, row < 0 ? anchorRow : row, column, false);
}

Widget* GridWindow::GetCell(int row, int column) const
{
    // A title column makes no child, so column counts the remaining columns. With numCols 3 and
    // one title column perRow is 2, and row 1, column 1 is child 3. The sum needs at most one
    // title column and a widget from every other column.
    const int perRow = titles.empty() ? numCols : numCols - 1;
    if (row < 0 || column < 0 || perRow <= 0 || column >= perRow)
        return nullptr;
    const long index = static_cast<long>(perRow) * row + column;
    const std::vector<Widget*>& children = GetChildren();
    return index < static_cast<long>(children.size()) ? children[index] : nullptr;
}
