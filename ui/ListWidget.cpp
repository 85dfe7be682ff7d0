#include "ui/ListWidget.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "device/InputEvent.h"
#include "platform/Gl.h"
#include "render/Font.h"
#include "ui/BorderDrawable.h"
#include "ui/TextDrawable.h"
#include "ui/UiDrawing.h"
#include "ui/WidgetData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char16_t kSeparatorText[] = u"&-";

bool ReadColor(DataNode* node, const char* key, float rgba[4])
{
    const char* text = GetWidgetAttributeText(node, key, nullptr);
    if (!text)
        return false;
    ParseColor(text, rgba);
    return true;
}

DataNode* CopyAttribute(DataNode* node, const char* key)
{
    DataNode* found = GetWidgetAttribute(node, key);
    return found ? found->Clone() : nullptr;
}

}  // namespace

ListWidget::ListWidget()
{
    rowPadding = 2.0f * UiPixelHeight();
    columnPadding = 2.0f * UiPixelWidth();
    columns.emplace_back();
}

ListWidget::~ListWidget()
{
    delete selectAction;
    delete scrollAction;
    delete lButtonAction;
    delete rButtonAction;
}

float ListWidget::InsetX() const
{
    return border ? border->GetInsetX() : 0.0f;
}

float ListWidget::InsetY() const
{
    return border ? border->GetInsetY() : 0.0f;
}

void ListWidget::Eval(DataNode* node)
{
    Widget::Eval(node);
    if (!node)
        return;
    if (DataNode* margin = GetWidgetAttribute(node, "margin")) {
        marginX = margin->GetFloat("x", 0.0f);
        marginY = margin->GetFloat("y", 0.0f);
    }
    scrollByLine = GetWidgetAttribute(node, "scrollByLine") != nullptr;
    const char* wrapText = GetWidgetAttributeText(node, "wrap", "none");
    wrap = std::strcmp(wrapText, "auto") == 0 ? kWrapAuto : std::strcmp(wrapText, "manual") == 0 ? kWrapManual : kWrapNone;
    const char* selectText = GetWidgetAttributeText(node, "select", "one");
    selectMode = std::strcmp(selectText, "none") == 0 ? kSelectNone : std::strcmp(selectText, "multi") == 0 ? kSelectMulti : kSelectOne;
    const char* rowPaddingText = GetWidgetAttributeText(node, "rowPadding", nullptr);
    rowPadding = rowPaddingText ? static_cast<float>(std::atof(rowPaddingText)) : 2.0f * UiPixelHeight();
    const char* columnPaddingText = GetWidgetAttributeText(node, "columnPadding", nullptr);
    columnPadding = columnPaddingText ? static_cast<float>(std::atof(columnPaddingText)) : 2.0f * UiPixelWidth();

    const char* heightText = GetWidgetAttributeText(node, "rowHeight", "-1");
    rowHeight = static_cast<float>(std::atof(heightText));
    const std::size_t heightLength = std::strlen(heightText);
    if (heightLength > 0 && heightText[heightLength - 1] == '%')
        rowHeight = rowHeight / 100.0f * GetHeight();
    if (rowHeight <= 0.0f)
        rowHeight = (font ? font->GetLineHeight() : 0.0f) + 2.0f * rowPadding;
    if (const char* pageText = GetWidgetAttributeText(node, "pageSize", nullptr))
        pageSize = std::atoi(pageText);
    else if (rowHeight > 0.0f)
        pageSize = static_cast<int>((GetHeight() - 2.0f * InsetY()) / rowHeight);
    if (const char* maxText = GetWidgetAttributeText(node, "maxSize", nullptr))
        maxSize = std::atoi(maxText);
    origin = InnerTop();
    topOrigin = origin;

    // Columns: setting them empties the list.
    if (node->FindChild("column")) {
        columns.clear();
        int total = 0;
        for (DataNode* c = node->FindChild("column"); c; c = c->FindNextSibling("column")) {
            Column column;
            const char* type = c->GetString("type", "string");
            column.type = std::strcmp(type, "image") == 0 ? kColumnImage : std::strcmp(type, "drawable") == 0 ? kColumnDrawable : kColumnText;
            column.widthPercent = c->GetInt("width", 100);
            column.align = c->FindChild("align") ? ParseAlign(c->GetString("align", "left")) : align;
            if (DataNode* size = c->FindChild("size")) {
                column.sizeX = size->GetFloat("x", 0.0f);
                column.sizeY = size->GetFloat("y", 0.0f);
            }
            total += column.widthPercent;
            columns.push_back(column);
        }
        if (total != 100)
            LogError("list '%s' column widths do not total 100", id.c_str());
    } else {
        columns.assign(1, Column());
        columns[0].align = align;
    }
    rows.clear();
    selected = -1;
    LayoutColumns();

    if (DataNode* grid = GetWidgetAttribute(node, "grid")) {
        ParseColor(grid->GetString("color1", "#00000000"), gridColor1);
        ParseColor(grid->GetString("color2", "#00000000"), gridColor2);
    }
    for (DataNode* text = node->FindChild("text"); text; text = text->FindNextSibling("text")) {
        const int row = AddRow();
        int column = 0;
        for (DataNode* cell = text->FirstChild(); cell && column < static_cast<int>(columns.size());
             cell = cell->Next(), ++column) {
            std::u16string expanded;
            ExpandStringVariables(&expanded, cell->Name());
            WriteCell(row, column, expanded.c_str());
        }
    }
    delete selectAction;
    selectAction = CopyAttribute(node, "selectAction");
    delete scrollAction;
    scrollAction = CopyAttribute(node, "scrollAction");
    delete rButtonAction;
    rButtonAction = CopyAttribute(node, "rButtonAction");
    delete lButtonAction;
    lButtonAction = CopyAttribute(node, "lButtonAction");
    clickCount = std::atoi(GetWidgetAttributeText(node, "clickCount", "2"));
    retainSel = GetWidgetAttribute(node, "retainSel") != nullptr;
    ReadColor(node, "selectedColor", selectedColor);
    ReadColor(node, "disabledColor", disabledColor);
    const char* shadowText = GetWidgetAttributeText(node, "shadow", "none");
    shadow = std::strcmp(shadowText, "drop") == 0 ? TextDrawable::kShadowDrop
           : std::strcmp(shadowText, "outline") == 0 ? TextDrawable::kShadowOutline
                                                      : TextDrawable::kShadowNone;
}

bool ListWidget::OnStateChanged(int)
{
    if (!retainSel) {
        if (state != kStateNormal && !rows.empty())
            SelectRow(0);
        else if (state == kStateNormal)
            selected = -1;
    }
    return true;
}

void ListWidget::OnLeave()
{
    Widget::OnLeave();
    overRow = -1;
}

void ListWidget::Layout()
{
    const float top = InnerTop();
    origin += top - topOrigin;
    topOrigin = top;
    LayoutColumns();
    SendSize();
}

void ListWidget::LayoutColumns()
{
    const float inner = GetWidth() - 2.0f * InsetX() - 2.0f * marginX;
    float x = InsetX() + marginX;
    for (Column& column : columns) {
        column.x = x;
        x += static_cast<float>(column.widthPercent) * inner / 100.0f;
    }
}

void ListWidget::SendSize()
{
    if (listeners.empty())
        return;
    const float page = GetHeight() - 2.0f * marginY - 2.0f * InsetY();
    const float range = rowHeight * static_cast<float>(rows.size());
    const float line = scrollByLine ? rowHeight : 1.0f;
    char text[128];
    std::snprintf(text, sizeof text, "setSize (pageSize %f, range %f, lineSize %f)", page, range, line);
    DataNode actions("__none__");
    actions.ParseText(text);
    NotifyListeners(&actions);
}

void ListWidget::Clear()
{
    rows.clear();
    selected = -1;
    origin = InnerTop();
    SendSize();
}

int ListWidget::AddRow()
{
    if (maxSize > 0 && static_cast<int>(rows.size()) >= maxSize) {
        rows.erase(rows.begin());
        if (selected >= 0)
            --selected;
    }
    Row row;
    row.cells.resize(columns.size());
    rows.push_back(std::move(row));
    SendSize();
    return static_cast<int>(rows.size()) - 1;
}

int ListWidget::AddItem(const char16_t* text)
{
    const int row = AddRow();
    WriteCell(row, 0, text);
    return row;
}

void ListWidget::SetCellText(int row, int column, const char16_t* text)
{
    if (row < 0 || column < 0 || column >= static_cast<int>(columns.size()))
        return;
    while (static_cast<int>(rows.size()) <= row)
        AddRow();
    rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)] = text ? text : u"";
}

void ListWidget::SetMultilineText(int row, int column, const char16_t* text)
{
    const std::u16string all = text ? text : u"";
    std::size_t start = 0;
    int line = 0;
    for (;;) {
        const std::size_t end = all.find(u'\n', start);
        SetCellText(row + line, column, all.substr(start, end == std::u16string::npos ? end : end - start).c_str());
        if (end == std::u16string::npos)
            break;
        start = end + 1;
        ++line;
    }
}

int ListWidget::SetWrappedText(int row, int column, const char16_t* text)
{
    const std::u16string all = text ? text : u"";
    const float width = GetWidth() - 2.0f * InsetX() - 2.0f * marginX - 2.0f * columnPadding;
    int used = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = all.find(u'\n', start);
        std::u16string rest = all.substr(start, end == std::u16string::npos ? end : end - start);
        // Cut at characters, at least one a row, so every line ends.
        while (font && width > 0.0f && !rest.empty()) {
            const int index = font->HitTest(rest.c_str(), width, nullptr);
            if (index < 0 || index >= static_cast<int>(rest.size()))
                break;
            const std::size_t cut = static_cast<std::size_t>(std::max(index, 1));
            if (cut >= rest.size())
                break;
            SetCellText(row + used, column, rest.substr(0, cut).c_str());
            rest.erase(0, cut);
            ++used;
        }
        SetCellText(row + used, column, rest.c_str());
        ++used;
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    return used;
}

int ListWidget::WriteCell(int row, int column, const char16_t* text)
{
    switch (wrap) {
    case kWrapAuto: return SetWrappedText(row, column, text);
    case kWrapManual: {
        SetMultilineText(row, column, text);
        int lines = 1;
        for (const char16_t* p = text; p && *p; ++p)
            lines += *p == u'\n';
        return lines;
    }
    default: SetCellText(row, column, text); return 1;
    }
}

void ListWidget::SetRowColor(int row, const float rgba[4])
{
    if (row < 0)
        return;
    while (static_cast<int>(rows.size()) <= row)
        AddRow();
    std::memcpy(rows[static_cast<std::size_t>(row)].textColor, rgba, sizeof(float) * 4);
}

void ListWidget::SetRowBackground(int row, const float rgba[4])
{
    if (row < 0)
        return;
    while (static_cast<int>(rows.size()) <= row)
        AddRow();
    std::memcpy(rows[static_cast<std::size_t>(row)].background, rgba, sizeof(float) * 4);
}

void ListWidget::SetRowEnabled(int row, bool enabledRow)
{
    if (row >= 0 && row < static_cast<int>(rows.size()))
        rows[static_cast<std::size_t>(row)].enabled = enabledRow;
}

const char16_t* ListWidget::GetCellText(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0 || column >= static_cast<int>(columns.size()))
        return nullptr;
    return rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)].c_str();
}

bool ListWidget::IsSeparator(const Row& row)
{
    return !row.cells.empty() && row.cells[0] == kSeparatorText;
}

bool ListWidget::SelectRow(int row)
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return false;
    const Row& r = rows[static_cast<std::size_t>(row)];
    if (!r.enabled || IsSeparator(r))
        return false;
    selected = row;
    ScrollIntoView(row);
    return true;
}

void ListWidget::ScrollIntoView(int row)
{
    const float top = InnerTop();
    const float bottom = InnerBottom();
    const float rowTop = origin - rowHeight * static_cast<float>(row);
    if (rowTop > top)
        origin = top + rowHeight * static_cast<float>(row);
    else if (rowTop < bottom + rowHeight)
        origin = bottom + rowHeight + rowHeight * static_cast<float>(row);
}

float ListWidget::GetContentWidth() const
{
    float widest = 0.0f;
    if (!font)
        return widest;
    for (const Row& row : rows) {
        float width = 0.0f;
        for (const std::u16string& cell : row.cells) {
            float size[2] = {0.0f, 0.0f};
            font->MeasureText(size, cell.c_str());
            width += size[0] + 2.0f * columnPadding;
        }
        widest = std::max(widest, width);
    }
    return widest;
}

void ListWidget::FitToContent()
{
    rowHeight = (font ? font->GetLineHeight() : 0.0f) + 2.0f * rowPadding;
    const float width = GetContentWidth() + 2.0f * InsetX() + 2.0f * marginX;
    const int shown = std::min(pageSize, static_cast<int>(rows.size()));
    const float height = static_cast<float>(shown) * rowHeight + 2.0f * InsetY() + 2.0f * marginY;
    bounds = Rect(bounds.min.x, bounds.min.y, bounds.min.x + width, bounds.min.y + height);
    origin = InsetY() + static_cast<float>(shown) * rowHeight + marginY;
    topOrigin = InnerTop();
    LayoutColumns();
    SendSize();
}

void ListWidget::DrawContent()
{
    if (!PushClip(marginX, marginY, marginX, marginY))
        return;
    const float left = InsetX() + marginX;
    const float right = GetWidth() - InsetX() - marginX;
    const float bottom = InnerBottom();
    const float* color = GetColor();
    float top = origin;
    for (std::size_t i = 0; i < rows.size() && top > bottom; ++i, top -= rowHeight) {
        const Row& row = rows[i];
        const float rowBottom = top - rowHeight;
        const bool isSelected = static_cast<int>(i) == selected && selectMode != kSelectNone;
        if (isSelected && selectedColor[3] < 0.0f) {
            BeginUiDrawing(0);
            DrawUiQuad(left, rowBottom, right, top, color);
        }
        if (IsSeparator(row)) {
            const float middle = rowBottom + rowHeight * 0.5f;
            BeginUiDrawing(0);
            DrawUiQuad(left, middle, right, middle + UiPixelHeight(), color);
            continue;
        }
        for (std::size_t c = 0; c < columns.size() && c < row.cells.size(); ++c) {
            const float x0 = columns[c].x;
            const float x1 = c + 1 < columns.size() ? columns[c + 1].x : right;
            if (columns[c].type == kColumnText)
                DrawTextCell(row, static_cast<int>(i), static_cast<int>(c), x0, x1, rowBottom, isSelected);
        }
    }
    PopClip();
}

void ListWidget::DrawTextCell(const Row& row, int rowIndex, int column, float x0, float x1, float bottom,
                              bool isSelected)
{
    const Column& layout = columns[static_cast<std::size_t>(column)];
    const std::u16string& text = row.cells[static_cast<std::size_t>(column)];
    const float* textColor = nullptr;
    if (isSelected) {
        textColor = selectedColor[3] > 0.0f ? selectedColor : bgColor;
    } else {
        const float* back = (rowIndex + column) % 2 == 0 ? gridColor2 : gridColor1;
        if (column == 0 && row.background[3] > 0.0f)
            back = row.background;
        if (back[3] != 0.0f) {
            BeginUiDrawing(0);
            DrawUiQuad(x0, bottom, x1, bottom + rowHeight, back);
        }
        if (!row.enabled)
            textColor = disabledColor;
        else if (row.textColor[3] >= 0.0f)
            textColor = row.textColor;
        else
            textColor = GetColor();
    }
    if (text.empty() || !font)
        return;
    float size[2] = {0.0f, 0.0f};
    font->MeasureText(size, text.c_str());
    const float cellWidth = x1 - x0;
    float x = x0;
    if (layout.align & kAlignCenter)
        x += (cellWidth - size[0]) * 0.5f;
    else if (layout.align & kAlignRight)
        x += cellWidth - columnPadding - size[0];
    else
        x += columnPadding;
    const float y = bottom + font->GetDescender() + (rowHeight - font->GetLineHeight()) * 0.5f;
    const int count = static_cast<int>(text.size());
    if (!isSelected && shadow != TextDrawable::kShadowNone) {
        const float* shade = TextDrawable::ShadowColorFor(textColor);
        const float px = UiPixelWidth();
        const float py = UiPixelHeight();
        if (shadow == TextDrawable::kShadowDrop) {
            font->DrawText(x + px, y - py, text.c_str(), count, shade);
        } else {
            font->DrawText(x + px, y + py, text.c_str(), count, shade);
            font->DrawText(x + px, y - py, text.c_str(), count, shade);
            font->DrawText(x - px, y - py, text.c_str(), count, shade);
            font->DrawText(x - px, y + py, text.c_str(), count, shade);
        }
    }
    font->DrawText(x, y, text.c_str(), count, textColor);
}

// ---- Row clicks for a target ----

int ListWidget::RowAt(float x, float y) const
{
    if (!IsInside(x, y) || rowHeight <= 0.0f)
        return -1;
    const float localY = y - bounds.min.y;
    const int row = static_cast<int>(std::floor((origin - localY) / rowHeight));
    return row >= 0 && row < GetRowCount() ? row : -1;
}

bool ListWidget::HandleMouse(const InputEvent& event)
{
    if (!clickTarget || event.type != InputEvent::kButtonDown || event.button != InputEvent::kLeft)
        return Widget::HandleMouse(event);
    const int row = RowAt(event.x, event.y);
    if (row < 0 || !SelectRow(row))
        return Widget::HandleMouse(event);
    if (event.clickCount >= clickCount) {
        DataNode action("selectionIme");
        clickTarget->HandleAction(this, &action);
    }
    return true;
}
