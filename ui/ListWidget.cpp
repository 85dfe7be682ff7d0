/*
 * Keeps a table of text and image cells, draws the rows that fall inside the widget, and handles
 * selection, scrolling and mouse input on them. Heights run upward: origin is the height of row
 * 0's top edge in the list's own coordinates, and row n lies n * rowHeight below it, so raising
 * origin shows later rows. Eval builds columns and rows from data. Text then enters through
 * WriteCell, which may spread it over several rows. Changes of extent and position go to the
 * listeners through SendSize and SendOrigin, and a scroll bar answers with "scroll" actions that
 * reach HandleAction. The emotion icon table at the end is shared by all lists.
 */
#include "ui/ListWidget.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/DataRoot.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "device/InputEvent.h"
#include "platform/Gl.h"
#include "render/Font.h"
#include "ui/BorderDrawable.h"
#include "ui/CompositeDrawable.h"
#include "ui/LineBreak.h"
#include "ui/ScrollWidgets.h"
#include "ui/TextDrawable.h"
#include "ui/UiDrawing.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"
#include "ui/WindowWidget.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A row whose first cell is exactly this text is a separator: DrawContent shows it as a thin line
// and SelectRow refuses it.
constexpr char16_t kSeparatorText[] = u"&-";

std::map<std::u16string, DataNode*> gEmotionIcons;   // owned copies of the icon definitions

// A number, or with a trailing '%' that percentage of whole.
float ParseSize(const char* text, float whole)
{
    // atof stops at the '%', so "50%" of a whole of 200 gives 100, while "50" gives 50. Text that
    // is no number gives 0.
    const float value = static_cast<float>(std::atof(text));
    const std::size_t length = std::strlen(text);
    return length > 0 && text[length - 1] == '%' ? value / 100.0f * whole : value;
}

// Leaves rgba untouched and returns false when the attribute is absent, so a colour set earlier
// stays in force.
bool ReadColor(DataNode* node, const char* key, float rgba[4])
{
    const char* text = GetWidgetAttributeText(node, key, nullptr);
    if (!text)
        return false;
    ParseColor(text, rgba);
    return true;
}

// Returns a clone the caller must delete, or null without the attribute. The list keeps its
// actions this way so that they do not depend on the node tree they were read from.
DataNode* CopyListAttribute(DataNode* node, const char* key)
{
    DataNode* found = GetWidgetAttribute(node, key);
    return found ? found->Clone() : nullptr;
}

}  // namespace

ListWidget::ListWidget()
{
    // Two interface pixels of padding and one default column, so rows added before Eval already
    // have a cell to write to.
    rowPadding = 2.0f * UiPixelHeight();
    columnPadding = 2.0f * UiPixelWidth();
    columns.emplace_back();
}

// The action nodes are the list's own clones or were handed over through SetSelectAction. Each
// entry of images holds one reference, given back here.
ListWidget::~ListWidget()
{
    delete selectAction;
    delete scrollAction;
    delete lButtonAction;
    delete rButtonAction;
    for (auto& image : images)
        image.second->Release();
}

float ListWidget::InsetX() const
{
    return border ? border->GetInsetX() : 0.0f;
}

float ListWidget::InsetY() const
{
    return border ? border->GetInsetY() : 0.0f;
}

// Reads the attributes in an order that matters: padding before row height, row height before page
// size and column layout, columns before rows. It may run again on the same list; the rows are
// then rebuilt and the old action copies replaced.
void ListWidget::Eval(DataNode* node)
{
    Widget::Eval(node);
    if (!node)
        return;
    if (DataNode* margin = GetWidgetAttribute(node, "margin")) {
        marginX = margin->GetFloat("x", 0.0f);
        marginY = margin->GetFloat("y", 0.0f);
    }
    scrollBarRight = std::strcmp(GetWidgetAttributeText(node, "scrollPos", "right"), "left") != 0;
    DataNode* barNode = GetWidgetAttribute(node, "scrollBar");
    auto* window = dynamic_cast<WindowWidget*>(parent);
    // The bar is made once and needs a WindowWidget as parent, because it becomes a child of that
    // window beside the list and not a child of the list itself.
    if (barNode && window && !scrollBar) {
        scrollBarWidth = ParseSize(barNode->GetString("width", "6"), GetWidth());
        if (DataNode* barMargin = barNode->FindChild("margin")) {
            scrollBarMarginX = barMargin->GetFloat("x", 0.0f);
            scrollBarMarginY = barMargin->GetFloat("y", 0.0f);
        }
        scrollBar = new ScrollBarWidget();
        scrollBar->SetParent(window);
        // The two listen to each other: the bar's "scroll" actions come to the list, and the
        // AddListener below lets the bar receive the list's "setSize" and "setOrigin".
        scrollBar->AddListener(this);
        scrollBar->Eval(barNode);
        PlaceScrollBar();
        window->AddChild(scrollBar, false);
        AddListener(scrollBar);
    }
    scrollByLine = GetWidgetAttribute(node, "scrollByLine") != nullptr;
    const char* wrapText = GetWidgetAttributeText(node, "wrap", "none");
    wrap = std::strcmp(wrapText, "auto") == 0 ? kWrapAuto : std::strcmp(wrapText, "manual") == 0 ? kWrapManual : kWrapNone;
    const char* selectText = GetWidgetAttributeText(node, "select", "one");
    selectMode = std::strcmp(selectText, "none") == 0 ? kSelectNone : std::strcmp(selectText, "multi") == 0 ? kSelectMulti : kSelectOne;
    if (selectMode == kSelectNone && scrollBar) {
        scrollBar->SetHighlightActions(kHighlightOver, kHighlightOver);
        scrollBar->GetSlider()->SetFollowHighlight(true);
    }
    const char* rowPaddingText = GetWidgetAttributeText(node, "rowPadding", nullptr);
    rowPadding = rowPaddingText ? static_cast<float>(std::atof(rowPaddingText)) : 2.0f * UiPixelHeight();
    const char* columnPaddingText = GetWidgetAttributeText(node, "columnPadding", nullptr);
    columnPadding = columnPaddingText ? static_cast<float>(std::atof(columnPaddingText)) : 2.0f * UiPixelWidth();

    // The default "-1" leads to the automatic height below, one text line plus padding above and
    // beneath. A percentage is taken of the list's height: "10%" of 200 gives 20.
    rowHeight = ParseSize(GetWidgetAttributeText(node, "rowHeight", "-1"), GetHeight());
    if (rowHeight <= 0.0f)
        rowHeight = (font ? font->GetLineHeight() : 0.0f) + 2.0f * rowPadding;
    ClampRowHeight();
    // Without the attribute a page is the number of whole rows that fit: 100 units of inner height
    // with rows of 16 give 6.
    if (const char* pageText = GetWidgetAttributeText(node, "pageSize", nullptr))
        pageSize = std::atoi(pageText);
    else if (rowHeight > 0.0f)
        pageSize = static_cast<int>((GetHeight() - 2.0f * InsetY()) / rowHeight);
    if (const char* maxText = GetWidgetAttributeText(node, "maxSize", nullptr))
        maxSize = std::atoi(maxText);
    // Scrolled to the top. topOrigin remembers the inner top that origin was set against, so that
    // Layout can move both together.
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
        // A wrong total is only reported. The columns still take the percentages given, so they
        // may end short of the right edge or run past it.
        if (total != 100)
            LogError("list '%s' column widths do not total 100", id.c_str());
    } else {
        columns.assign(1, Column());
        columns[0].align = align;
    }
    // Rows must go whenever the columns change: each row holds one cell per column, and the
    // methods that check a column index against columns then use it on the row's cells unchecked.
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
        // A cell's text is the name of the child node, with string variables expanded. Children
        // beyond the last column are ignored.
        for (DataNode* cell = text->FirstChild(); cell && column < static_cast<int>(columns.size());
             cell = cell->Next(), ++column) {
            std::u16string expanded;
            ExpandStringVariables(&expanded, cell->Name());
            WriteCell(row, column, expanded.c_str());
        }
    }
    // Deleting first keeps a second Eval from leaking the earlier copy. An attribute that is
    // absent now leaves the action null.
    delete selectAction;
    selectAction = CopyListAttribute(node, "selectAction");
    delete scrollAction;
    scrollAction = CopyListAttribute(node, "scrollAction");
    delete rButtonAction;
    rButtonAction = CopyListAttribute(node, "rButtonAction");
    delete lButtonAction;
    lButtonAction = CopyListAttribute(node, "lButtonAction");
    clickCount = std::atoi(GetWidgetAttributeText(node, "clickCount", "2"));
    retainSel = GetWidgetAttribute(node, "retainSel") != nullptr;
    ReadColor(node, "selectedColor", selectedColor);
    ReadColor(node, "disabledColor", disabledColor);
    showEmotionIcon = GetWidgetAttribute(node, "showEmotionIcon") != nullptr;
    if (DataNode* dimmer = GetWidgetAttribute(node, "dimmer")) {
        dimNormal = dimmer->GetFloat("normal", 1.0f);
        dimOver = dimmer->GetFloat("over", 1.0f);
        dimSelect = dimmer->GetFloat("select", 1.0f);
    }
    // Any other word than "drop" or "outline" means no shadow.
    const char* shadowText = GetWidgetAttributeText(node, "shadow", "none");
    shadow = std::strcmp(shadowText, "drop") == 0 ? TextDrawable::kShadowDrop
           : std::strcmp(shadowText, "outline") == 0 ? TextDrawable::kShadowOutline
                                                      : TextDrawable::kShadowNone;
    if (DataNode* imageList = GetWidgetAttribute(node, "imageList")) {
        for (DataNode* entry = imageList->FirstChild(); entry; entry = entry->Next()) {
            const char* name = entry->GetString("name", nullptr);
            DataNode* path = entry->FindChild("path");
            if (!name || !path)
                continue;
            if (WidgetDrawable* drawable = CreateDrawable(path)) {
                // Image names are cut at 127 UTF-16 units; a cell must hold the same cut name to
                // find its image.
                char16_t wide[128] = {};
                Utf8ToWide(wide, 128, name);
                wide[127] = 0;
                AddImage(wide, drawable);
                // AddImage has taken its own reference, so the one from CreateDrawable is given
                // back here.
                drawable->Release();
            }
        }
    }
    // Sent last, once row height and row count are final, so that listeners start with the right
    // range.
    SendSize();
}

void ListWidget::ClampRowHeight()
{
    // Falls back to 1 when the interface pixel size is not positive. The row height is a divisor
    // when rows are looked up by position, so it must stay above zero.
    const float pixel = UiPixelHeight() > 0.0f ? UiPixelHeight() : 1.0f;
    // Written as a negated comparison so that a NaN height, which fails every comparison, is
    // replaced as well.
    if (!(rowHeight >= pixel))
        rowHeight = pixel;
}

float ListWidget::ScrollBarSpace() const
{
    // The bar and its margins take the place of the list's margin on that side. Callers subtract
    // marginX twice, so one is given back: a bar of 6 with margins of 1 and a marginX of 4 gives
    // 4, which with the two list margins makes 12, that is 4 on the free side and 8 for the bar.
    return scrollBar ? scrollBarWidth + 2.0f * scrollBarMarginX - marginX : 0.0f;
}

void ListWidget::PlaceScrollBar()
{
    if (!scrollBar)
        return;
    // The bounds are in the parent's coordinates, which suits the bar because it is a child of the
    // same window.
    const Rect& b = bounds;
    const float mx = scrollBarMarginX;
    const float my = scrollBarMarginY;
    if (scrollBarRight)
        scrollBar->SetBounds(b.max.x - scrollBarWidth - mx, b.min.y + my, b.max.x - mx, b.max.y - my);
    else
        scrollBar->SetBounds(b.min.x + mx, b.min.y + my, b.min.x + scrollBarWidth + mx, b.max.y - my);
}

void ListWidget::ShowScrollBar(bool shown)
{
    if (scrollBar)
        scrollBar->SetVisible(shown);
}

// Takes ownership of node; null removes the action.
void ListWidget::SetSelectAction(DataNode* node)
{
    // Without this check, setting the current node again would delete it and keep a dangling
    // pointer.
    if (node == selectAction)
        return;
    delete selectAction;
    selectAction = node;
}

void ListWidget::SetSelectedColor(const float rgba[4])
{
    std::memcpy(selectedColor, rgba, sizeof selectedColor);
}

void ListWidget::SetDisabledColor(const float rgba[4])
{
    std::memcpy(disabledColor, rgba, sizeof disabledColor);
}

void ListWidget::AddImage(const char16_t* name, WidgetDrawable* drawable)
{
    if (!name || !drawable)
        return;
    // The new reference is taken before the old one is released, so registering the same drawable
    // again under its name cannot destroy it in between.
    drawable->AddRef();
    WidgetDrawable*& slot = images[name];
    if (slot)
        slot->Release();
    slot = drawable;
}

void ListWidget::FireSelectAction()
{
    if (selectAction)
        DispatchAction(selectAction);
}

bool ListWidget::OnStateChanged(int)
{
    // Without retainSel the selection lasts only while the list is in some state other than
    // normal: a change to such a state tries to select row 0, and the return to normal clears it.
    if (!retainSel) {
        if (state != kStateNormal && !rows.empty())
            SelectRow(0);
        else if (state == kStateNormal)
            selected = -1;
    }
    // A list without selection passes its highlight on to the scroll bar, which then follows the
    // list's state.
    if (selectMode == kSelectNone && scrollBar)
        scrollBar->SetState(state != kStateNormal ? kStateOver : kStateNormal);
    return true;
}

void ListWidget::OnLeave()
{
    Widget::OnLeave();
    // No row is under the pointer any more, so image cells go back to their normal dimming.
    overRow = -1;
}

void ListWidget::Layout()
{
    const float top = InnerTop();
    // Keeps the scroll distance when the height changes: with origin 130 and an old top of 100 the
    // list is scrolled by 30; a new top of 150 moves origin to 180, still 30.
    origin += top - topOrigin;
    topOrigin = top;
    LayoutColumns();
    SendSize();
}

// Turns the percentages into positions in the list's own coordinates: an inner width of 200 with
// columns of 30 and 70 gives widths of 60 and 140. Depends on the width, the scroll bar and the
// row height, so it must run again after any of them changes.
void ListWidget::LayoutColumns()
{
    const float inner = GetWidth() - 2.0f * InsetX() - 2.0f * marginX - ScrollBarSpace();
    float x = InsetX() + marginX;
    if (scrollBar && !scrollBarRight)
        x += scrollBarWidth + 2.0f * scrollBarMarginX;
    for (Column& column : columns) {
        column.x = x;
        x += static_cast<float>(column.widthPercent) * inner / 100.0f;
        const float columnWidth = static_cast<float>(column.widthPercent) * inner / 100.0f;
        column.contentX = column.sizeX * columnWidth / 100.0f;
        column.contentY = column.sizeY * rowHeight / 100.0f;
        // An image size given in one direction only becomes square: a size y of 80 in rows of 20
        // gives 16 by 16. With neither given both stay 0, and DrawImageCell fills the cell.
        if (column.contentX == 0.0f)
            column.contentX = column.contentY;
        if (column.contentY == 0.0f)
            column.contentY = column.contentX;
    }
}

// Tells the listeners the visible height, the height of all rows and the step of one line, which
// is a whole row with scrollByLine and 1 otherwise. Called whenever rows are added or cleared or
// the layout changes.
void ListWidget::SendSize()
{
    if (listeners.empty())
        return;
    const float page = GetHeight() - 2.0f * marginY - 2.0f * InsetY();
    const float range = rowHeight * static_cast<float>(rows.size());
    const float line = scrollByLine ? rowHeight : 1.0f;
    char text[128];
    std::snprintf(text, sizeof text, "setSize (pageSize %f, range %f, lineSize %f)", page, range, line);
    // The name of this holder node carries no meaning; the parsed "setSize" becomes its child.
    DataNode actions("__none__");
    actions.ParseText(text);
    NotifyListeners(&actions);
}

void ListWidget::SendOrigin()
{
    if (listeners.empty())
        return;
    // Sends the distance scrolled, 0 at the top, and not origin itself, which also contains the
    // height of the list.
    SendScrollMessage(this, "setOrigin %f", origin - (GetHeight() - InsetY() - marginY));
}

void ListWidget::Clear()
{
    rows.clear();
    selected = -1;
    origin = InnerTop();
    SendSize();
}

// Returns the index of the new row. In a full list the oldest row is dropped first, so the indexes
// of the remaining rows fall by one.
int ListWidget::AddRow()
{
    if (maxSize > 0 && static_cast<int>(rows.size()) >= maxSize) {
        rows.erase(rows.begin());
        // The selection follows its row upward. If the dropped row 0 was the selected one, the
        // result is -1, no selection.
        if (selected >= 0)
            --selected;
    }
    Row row;
    row.cells.resize(columns.size());
    rows.push_back(std::move(row));
    SendSize();
    return static_cast<int>(rows.size()) - 1;
}

// Adds empty rows until row exists. The index is passed by reference because it can change: with
// maxSize 3 and three rows, asking for row 3 drops the oldest and turns row into 2.
void ListWidget::EnsureRow(int& row)
{
    while (static_cast<int>(rows.size()) <= row) {
        const std::size_t before = rows.size();
        AddRow();
        // A full list drops its oldest row for each new one: the wanted row moves up with it.
        if (rows.size() == before)
            --row;
    }
}

int ListWidget::AddItem(const char16_t* text)
{
    const int row = AddRow();
    WriteCell(row, 0, text);
    return row;
}

int ListWidget::AddColoredItem(const char16_t* text, const float rgba[4])
{
    const int row = AddItem(text);
    // A null or all-zero colour means that none was given, and the row keeps its default.
    if (rgba && (rgba[0] != 0.0f || rgba[1] != 0.0f || rgba[2] != 0.0f || rgba[3] != 0.0f)) {
        // Wrapping may have spread the text over several rows, so the colour goes to each row from
        // the first one to the end of the list.
        for (std::size_t i = static_cast<std::size_t>(row); i < rows.size(); ++i)
            std::memcpy(rows[i].textColor, rgba, sizeof(float) * 4);
    }
    return row;
}

// A row past the end is created, with empty rows before it as needed, while a negative row or an
// unknown column is logged and ignored. Null text empties the cell.
void ListWidget::SetCellText(int row, int column, const char16_t* text)
{
    if (row < 0 || column < 0 || column >= static_cast<int>(columns.size())) {
        LogError("ListWidget: cell out of range; id=%s row=%d column=%d columns=%d", id.c_str(), row, column,
                 static_cast<int>(columns.size()));
        return;
    }
    EnsureRow(row);
    rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)] = text ? text : u"";
}

// Each line feed moves on to the next row: "a\nb" at row 2 fills rows 2 and 3. Existing text there
// is overwritten, not pushed down, and a final line feed writes one more, empty row.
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

// Splits at line feeds first and then breaks each line at the width, writing one row per piece.
// Returns the number of rows written, at least 1 even for empty text.
int ListWidget::SetWrappedText(int row, int column, const char16_t* text)
{
    const std::u16string all = text ? text : u"";
    const float width = GetWidth() - 2.0f * InsetX() - 2.0f * marginX - 2.0f * columnPadding - ScrollBarSpace();
    int used = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = all.find(u'\n', start);
        std::u16string rest = all.substr(start, end == std::u16string::npos ? end : end - start);
        // Break between words (East Asian text between characters), at least one unit a row,
        // so every line ends.
        bool ended = false;
        // Without a font or a positive width nothing can be measured, and the line goes into one
        // row unbroken.
        while (font && width > 0.0f && !rest.empty()) {
            const int index = font->HitTest(rest.c_str(), width, nullptr);
            if (index < 0 || index >= static_cast<int>(rest.size()))
                break;
            // If seven units of "hello world" fit, the cut ends at 5 and resumes at 6: "hello" is
            // written here and "world" stays in rest, the blank between them dropped.
            const LineBreak cut = FindLineBreak(rest.data(), static_cast<int>(rest.size()), index);
            // The cut covers all that is left, as when a single character is wider than the row.
            // The code after the loop writes it.
            if (cut.next >= static_cast<int>(rest.size()) && cut.end >= static_cast<int>(rest.size()))
                break;
            SetCellText(row + used, column, rest.substr(0, static_cast<std::size_t>(cut.end)).c_str());
            rest.erase(0, static_cast<std::size_t>(cut.next));
            ++used;
            // Only the blanks of the break were left: the line ends in this row.
            ended = rest.empty();
        }
        // An empty line still gets its row, since the loop never ran and ended is false.
        if (!ended) {
            SetCellText(row + used, column, rest.c_str());
            ++used;
        }
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    return used;
}

// Writes text in the list's wrap mode and returns how many rows it took.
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

// A row past the end is created. A colour with negative alpha counts as unset, and DrawTextCell
// then uses the list's own colour.
void ListWidget::SetRowColor(int row, const float rgba[4])
{
    if (row < 0)
        return;
    EnsureRow(row);
    std::memcpy(rows[static_cast<std::size_t>(row)].textColor, rgba, sizeof(float) * 4);
}

// DrawTextCell uses this colour behind the first column only, and only when its alpha is above
// zero.
void ListWidget::SetRowBackground(int row, const float rgba[4])
{
    if (row < 0)
        return;
    EnsureRow(row);
    std::memcpy(rows[static_cast<std::size_t>(row)].background, rgba, sizeof(float) * 4);
}

void ListWidget::SetRowEnabled(int row, bool enabledRow)
{
    if (row >= 0 && row < static_cast<int>(rows.size()))
        rows[static_cast<std::size_t>(row)].enabled = enabledRow;
}

// Null for a cell that does not exist. The pointer leads into the row's own string, so it must not
// be kept across changes to the rows.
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

// A row that is missing, disabled or a separator is refused, and the earlier selection stays. On
// success the row is also scrolled into view.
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

// Moves by the least distance that shows the whole row. With an inner area from 0 to 100, rows of
// 10 and origin 100, row 12 has its top at -20; origin becomes 130, which puts that top at 10 and
// the row's lower edge at 0.
void ListWidget::ScrollIntoView(int row)
{
    const float top = InnerTop();
    const float bottom = InnerBottom();
    const float rowTop = origin - rowHeight * static_cast<float>(row);
    if (rowTop > top)
        origin = top + rowHeight * static_cast<float>(row);
    else if (rowTop < bottom + rowHeight)
        origin = bottom + rowHeight + rowHeight * static_cast<float>(row);
    SendOrigin();
}

// The width of the widest row: its measured cell texts plus padding on both sides of each cell.
// Without a font it is 0.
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

// Resizes the list to its text, at most pageSize rows high, keeping the corner at bounds.min. The
// row height is worked out again from the font, so one given in the data no longer counts.
void ListWidget::FitToContent()
{
    rowHeight = (font ? font->GetLineHeight() : 0.0f) + 2.0f * rowPadding;
    const float width = GetContentWidth() + 2.0f * InsetX() + 2.0f * marginX;
    const int shown = std::min(pageSize, static_cast<int>(rows.size()));
    const float height = static_cast<float>(shown) * rowHeight + 2.0f * InsetY() + 2.0f * marginY;
    bounds = Rect(bounds.min.x, bounds.min.y, bounds.min.x + width, bounds.min.y + height);
    origin = InsetY() + static_cast<float>(shown) * rowHeight + marginY;
    // The stored top must match the new bounds, or the next Layout would take the resize for a
    // shift and move the rows.
    topOrigin = InnerTop();
    LayoutColumns();
    SendSize();
}

void ListWidget::DrawContent()
{
    // On the bar's side the bar and its margins replace the list's margin, as in ScrollBarSpace.
    const float leftMargin = scrollBar && !scrollBarRight ? scrollBarWidth + 2.0f * scrollBarMarginX : marginX;
    const float rightMargin = scrollBar && scrollBarRight ? scrollBarWidth + 2.0f * scrollBarMarginX : marginX;
    if (!PushClip(leftMargin, marginY, rightMargin, marginY))
        return;
    const float left = InsetX() + leftMargin;
    const float right = GetWidth() - InsetX() - rightMargin;
    const float bottom = InnerBottom();
    const float* color = GetColor();
    // Rows above the inner top are out of sight: start with the first that reaches into it.
    std::size_t first = 0;
    const float top0 = InnerTop();
    // With origin 130, an inner top of 100 and rows of 20 this gives 1: row 0 lies wholly above
    // the top, and row 1, from 110 down to 90, is the first in sight.
    if (origin > top0 && rowHeight > 0.0f)
        first = static_cast<std::size_t>((origin - top0) / rowHeight);
    float top = origin - rowHeight * static_cast<float>(first);
    for (std::size_t i = first; i < rows.size() && top > bottom; ++i, top -= rowHeight) {
        const Row& row = rows[i];
        const float rowBottom = top - rowHeight;
        const bool isSelected = static_cast<int>(i) == selected && selectMode != kSelectNone;
        // Negative alpha means that no selected colour was set: the row then gets a bar in the
        // list's colour, with its text in the background colour.
        if (isSelected && selectedColor[3] < 0.0f) {
            BeginUiQuads(0);
            DrawUiQuad(left, rowBottom, right, top, color);
        }
        if (IsSeparator(row)) {
            const float middle = rowBottom + rowHeight * 0.5f;
            BeginUiQuads(0);
            DrawUiQuad(left, middle, right, middle + UiPixelHeight(), color);
            continue;
        }
        for (std::size_t c = 0; c < columns.size() && c < row.cells.size(); ++c) {
            const float x0 = columns[c].x;
            const float x1 = c + 1 < columns.size() ? columns[c + 1].x : right;
            if (columns[c].type == kColumnText)
                DrawTextCell(row, static_cast<int>(i), static_cast<int>(c), x0, x1, rowBottom, isSelected);
            else
                DrawImageCell(row, static_cast<int>(i), static_cast<int>(c), x0, x1, rowBottom, isSelected);
        }
    }
    PopClip();
}

void ListWidget::DrawImageCell(const Row& row, int rowIndex, int column, float x0, float x1, float bottom,
                               bool isSelected)
{
    const Column& layout = columns[static_cast<std::size_t>(column)];
    // The text of an image cell is the name under which AddImage stored the drawable. An unknown
    // name draws nothing.
    auto found = images.find(row.cells[static_cast<std::size_t>(column)]);
    if (found == images.end())
        return;
    Rect r(x0 + columnPadding, bottom + rowPadding, x1 - columnPadding, bottom + rowHeight - rowPadding);
    if (layout.contentX != 0.0f && layout.contentY != 0.0f) {
        // Centred in the row's height: a content height of 16 in a row of 20 leaves 2 above and
        // below.
        const float y0 = bottom + (rowHeight - layout.contentY) * 0.5f;
        float left = r.min.x;
        if (layout.align & kAlignCenter)
            left = x0 + (x1 - x0 - layout.contentX) * 0.5f;
        else if (layout.align & kAlignRight)
            left = r.max.x - layout.contentX;
        r = Rect(left, y0, left + layout.contentX, y0 + layout.contentY);
    }
    // Being selected counts before being under the pointer.
    const float alpha = isSelected ? dimSelect : rowIndex == overRow ? dimOver : dimNormal;
    // One drawable may serve many cells, so its tint is set again before each drawing.
    const float tint[4] = {1.0f, 1.0f, 1.0f, alpha};
    WidgetDrawable* drawable = found->second;
    if (auto* composite = dynamic_cast<CompositeDrawable*>(drawable))
        composite->SetImageColor(tint);
    else
        drawable->SetColor(tint);
    drawable->Draw(r);
}

// Draws text from left to right, with each emotion key replaced by a square icon one row high.
// With the keys ":)" and ":))", the text "hi :))" becomes "hi " followed by the icon of the longer
// key. Needs a font; DrawTextCell has returned already when there is none.
void ListWidget::DrawEmotionText(const std::u16string& text, float x, float y, float bottom, const float color[4])
{
    std::size_t p = 0;
    // An unset text colour gives the icons full opacity.
    const float iconColor[4] = {1.0f, 1.0f, 1.0f, color[3] >= 0.0f ? color[3] : 1.0f};
    while (p < text.size()) {
        std::size_t at = std::u16string::npos;
        const std::pair<const std::u16string, DataNode*>* icon = nullptr;
        // The key that occurs first wins (the longer one at the same place): taking the first
        // key of the table that occurs anywhere would draw an earlier icon of another key as text.
        for (const auto& entry : gEmotionIcons) {
            // An empty key would match at every position without moving p forward, and the loop
            // would never end.
            if (entry.first.empty())
                continue;
            const std::size_t found = text.find(entry.first, p);
            if (found == std::u16string::npos)
                continue;
            if (!icon || found < at || (found == at && entry.first.size() > icon->first.size())) {
                at = found;
                icon = &entry;
            }
        }
        const std::size_t pieceEnd = icon ? at : text.size();
        if (pieceEnd > p) {
            const std::u16string piece = text.substr(p, pieceEnd - p);
            font->DrawText(x, y, piece.c_str(), static_cast<int>(piece.size()), color);
            float size[2] = {0.0f, 0.0f};
            font->MeasureText(size, piece.c_str());
            x += size[0];
        }
        if (!icon)
            break;
        // The drawable is made from its definition for this one drawing and released at once.
        if (WidgetDrawable* drawable = CreateDrawable(icon->second)) {
            drawable->SetColor(iconColor);
            drawable->Draw(Rect(x, bottom, x + rowHeight, bottom + rowHeight));
            drawable->Release();
        }
        // The space is taken even if no drawable could be made, so the text after it keeps its
        // place.
        x += rowHeight;
        p = at + icon->first.size();
    }
}

void ListWidget::DrawTextCell(const Row& row, int rowIndex, int column, float x0, float x1, float bottom,
                              bool isSelected)
{
    const Column& layout = columns[static_cast<std::size_t>(column)];
    const std::u16string& text = row.cells[static_cast<std::size_t>(column)];
    const float* textColor = nullptr;
    if (isSelected) {
        // This is the counterpart of the bar in DrawContent: without a selected colour the text
        // stands out by using the background colour.
        textColor = selectedColor[3] > 0.0f ? selectedColor : bgColor;
    } else {
        // Two colours alternate like a chessboard: row 0 has gridColor2 in column 0 and gridColor1
        // in column 1, and row 1 the other way round.
        const float* back = (rowIndex + column) % 2 == 0 ? gridColor2 : gridColor1;
        if (column == 0 && row.background[3] > 0.0f)
            back = row.background;
        if (back[3] != 0.0f) {
            BeginUiQuads(0);
            DrawUiQuad(x0, bottom, x1, bottom + rowHeight, back);
        }
        if (!row.enabled)
            textColor = disabledColor;
        else if (row.textColor[3] >= 0.0f)
            textColor = row.textColor;
        else
            textColor = GetColor();
    }
    // Comes after the background, so empty cells are still filled.
    if (text.empty() || !font)
        return;
    float size[2] = {0.0f, 0.0f};
    font->MeasureText(size, text.c_str());
    const float cellWidth = x1 - x0;
    float x = x0;
    // A text 40 wide in a cell of 100 starts 30 from the cell's left edge. Centring ignores the
    // column padding, which the other two alignments keep.
    if (layout.align & kAlignCenter)
        x += (cellWidth - size[0]) * 0.5f;
    else if (layout.align & kAlignRight)
        x += cellWidth - columnPadding - size[0];
    else
        x += columnPadding;
    // The baseline that centres the text line in the row: a row of 20, a line height of 14 and a
    // descender of 3 put it 6 above the row's lower edge.
    const float y = bottom + font->GetDescender() + (rowHeight - font->GetLineHeight()) * 0.5f;
    const int count = static_cast<int>(text.size());
    // The shadow is drawn before the text so that it lies beneath. A drop is one copy to the lower
    // right; an outline is four copies, one pixel away along each diagonal.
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
    if (showEmotionIcon && !gEmotionIcons.empty())
        DrawEmotionText(text, x, y, bottom, textColor);
    else
        font->DrawText(x, y, text.c_str(), count, textColor);
}

// ---- Input ----

int ListWidget::RowAt(float y) const
{
    // y is in the parent's coordinates, like bounds, while the inner edges and origin are the
    // list's own, so bounds.min.y is added to them.
    const float inner0 = bounds.min.y + InnerBottom();
    const float inner1 = bounds.min.y + InnerTop();
    if (!(y > inner0 && y <= inner1) || rowHeight <= 0.0f)
        return -1;
    // With bounds.min.y 50, origin 100, rows of 20 and y 115 this is 35 / 20 = 1.75, so row 1. The
    // space below the last row gives -1.
    const float offset = (bounds.min.y + origin - y) / rowHeight;
    if (offset < 0.0f || offset >= static_cast<float>(rows.size()))
        return -1;
    return static_cast<int>(offset);
}

bool ListWidget::HandleMouse(const InputEvent& event)
{
    // Found first for each event, because the branches below and the dimming of image cells use
    // it.
    overRow = RowAt(event.y);
    if (menuMouse)
        return HandleMenuMouse(event);
    // With a click count of 0 the selection follows the pointer: any mouse event over a selectable
    // row selects it and fires the select action, and an event carrying a click count of 1 also
    // fires the main action.
    if (clickCount == 0) {
        if (overRow >= 0 && SelectRow(overRow)) {
            FireSelectAction();
            if (event.clickCount == 1)
                FireAction();
        }
    } else if (event.type == InputEvent::kButtonDown && event.button == InputEvent::kLeft) {
        if (overRow >= 0 && SelectRow(overRow)) {
            if (imeOwner && event.clickCount == clickCount) {
                DataNode ime("selectionIme");
                imeOwner->HandleAction(this, &ime);
            }
            // With the usual count of 2, the first click fires the select action and the second
            // the main action.
            if (event.clickCount == clickCount)
                FireAction();
            else if (event.clickCount == clickCount - 1)
                FireSelectAction();
            if (lButtonAction)
                DispatchAction(lButtonAction);
        }
    } else if (event.type == InputEvent::kButtonUp && event.button == InputEvent::kRight) {
        if (overRow >= 0 && rButtonAction && SelectRow(overRow)) {
            float px = 0.0f, py = 0.0f;
            GetParentOrigin(px, py);
            // The position, moved by the parent's origin, is written into the first child of the
            // action, for instance to open a menu at the pointer. This alters only the list's own
            // copy of the action.
            if (DataNode* first = rButtonAction->FirstChild()) {
                char number[32];
                std::snprintf(number, sizeof number, "%g", event.x + px);
                first->SetString("x", number);
                std::snprintf(number, sizeof number, "%g", event.y + py);
                first->SetString("y", number);
            }
            DispatchAction(rButtonAction);
        }
    }
    // Turning the wheel down raises origin by three rows and so shows later ones; ScrollBy keeps
    // it within the content.
    if (event.type == InputEvent::kWheel)
        ScrollBy(event.wheel <= 0.0f ? 3.0f * rowHeight : -3.0f * rowHeight);
    return true;
}

// Menu behaviour: the row under the pointer is selected without a click. Where no row can be
// selected, on a separator for example, the selection is cleared and the rows return to the top.
bool ListWidget::HandleMenuMouse(const InputEvent& event)
{
    const int row = RowAt(event.y);
    if (row >= 0 && SelectRow(row)) {
        // Only a left button-up chooses the row; the other buttons merely point.
        if (event.type == InputEvent::kButtonUp && event.button == InputEvent::kLeft)
            FireAction();
    } else {
        selected = -1;
        origin = InnerTop();
    }
    return true;
}

bool ListWidget::HandleAction(Widget*, DataNode* node)
{
    if (!node)
        return false;
    // "scroll" carries a distance in the units of origin, where a positive one shows later rows.
    // Without a value it moves by 0, but listeners and the scroll action still hear of it.
    if (std::strcmp(node->Name(), "scroll") == 0) {
        const char* value = node->Value(nullptr);
        ScrollBy(value ? static_cast<float>(std::atof(value)) : 0.0f);
        if (scrollAction)
            DispatchAction(scrollAction);
        return true;
    }
    // Lets a listener ask for the current sizes, for instance one that was attached after the last
    // SendSize.
    if (std::strcmp(node->Name(), "requestSize") == 0) {
        SendSize();
        return true;
    }
    return false;
}

// Returns true only if the selection really moved, so a step at either end of the list counts as
// not handled. A purely horizontal step is not handled either.
bool ListWidget::HandleAnchorMove(int, int rowStep)
{
    if (rowStep == 0)
        return false;
    const int before = selected;
    if (rowStep > 0)
        SelectNext();
    else
        SelectPrevious();
    return selected != before;
}

bool ListWidget::Activate(int newState)
{
    if (newState != kStatePushed)
        return false;
    FireAction();
    return true;
}

// ---- Selection and scrolling ----

void ListWidget::SelectNext()
{
    // Steps over one row that cannot be selected, such as a separator; with two of them in a row
    // the selection stays. From -1, no selection, the first step goes to row 0. The select action
    // fires in each case, even without a move.
    if (selected < GetRowCount() - 1) {
        if (!SelectRow(selected + 1))
            SelectRow(selected + 2);
    }
    FireSelectAction();
}

void ListWidget::SelectPrevious()
{
    if (selected > 0) {
        if (!SelectRow(selected - 1))
            SelectRow(selected - 2);
    }
    FireSelectAction();
}

void ListWidget::SelectLast()
{
    SelectRow(GetRowCount() - 1);
    FireSelectAction();
}

// Finds the first row whose cell equals text exactly, or returns -1.
int ListWidget::FindRow(const char16_t* text, int column) const
{
    if (!text || column < 0 || column >= static_cast<int>(columns.size()))
        return -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].cells[static_cast<std::size_t>(column)] == text)
            return static_cast<int>(i);
    }
    return -1;
}

// Compares the first count units of text, which must end in a zero; a count beyond its length uses
// the whole text, and 0 matches the first row. Only the first match is tried: if that row cannot
// be selected, the result is false.
bool ListWidget::SelectRowByPrefix(const char16_t* text, int count, int column)
{
    if (!text || count < 0 || column < 0 || column >= static_cast<int>(columns.size()))
        return false;
    const std::u16string prefix = std::u16string(text).substr(0, static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].cells[static_cast<std::size_t>(column)].compare(0, prefix.size(), prefix) == 0)
            return SelectRow(static_cast<int>(i));
    }
    return false;
}

void ListWidget::ScrollBy(float delta)
{
    origin += delta;
    const float total = rowHeight * static_cast<float>(rows.size());
    const float b = InnerBottom();
    const float t = InnerTop();
    // The order of the two limits matters. With an inner area from 0 to 100, 200 of rows limits
    // origin to between 100 and 200. A short list of 30 is first pulled down to 30, and the second
    // check lifts it back to 100, so its rows stay at the top.
    if (origin - total > b)
        origin = b + total;
    if (origin < t)
        origin = t;
    SendOrigin();
}

void ListWidget::ScrollToEnd()
{
    // Puts the last row's lower edge at the inner bottom, except that a list shorter than its area
    // stays at the top.
    origin = std::max(InnerTop(), InnerBottom() + rowHeight * static_cast<float>(rows.size()));
    SendOrigin();
}

void ListWidget::ResetScroll()
{
    selected = -1;
    origin = InnerTop();
}

bool ListWidget::IsScrolledToEnd() const
{
    // The margin of 0.1 absorbs rounding in the float sums. A list that fits its area entirely
    // counts as scrolled to the end.
    return origin - (rowHeight * static_cast<float>(rows.size()) + InnerBottom()) > -0.1f;
}

int ListWidget::GetFirstVisibleRow() const
{
    // A row that is partly hidden above the top edge still counts as visible.
    return rowHeight > 0.0f ? static_cast<int>((origin - InnerTop()) / rowHeight) : 0;
}

// Sorts whole rows in ascending order of one column. Rows with equal text may change places among
// themselves, and the work grows with the square of the row count.
void ListWidget::SortByColumn(int column)
{
    if (column < 0 || column >= static_cast<int>(columns.size()))
        return;
    const std::size_t c = static_cast<std::size_t>(column);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            // Compares UTF-16 units, not numbers or a language's order, so "10" comes before "9".
            if (rows[j].cells[c] < rows[i].cells[c]) {
                std::swap(rows[i], rows[j]);
                // Keeps the selection on the same row as that row moves.
                if (selected == static_cast<int>(i))
                    selected = static_cast<int>(j);
                else if (selected == static_cast<int>(j))
                    selected = static_cast<int>(i);
            }
        }
    }
}

const float* ListWidget::GetRowColor(int row) const
{
    return row >= 0 && row < GetRowCount() ? rows[static_cast<std::size_t>(row)].textColor : nullptr;
}

void ListWidget::SetRowData(int row, int value)
{
    if (row >= 0 && row < GetRowCount())
        rows[static_cast<std::size_t>(row)].data = value;
}

// Gives 0 for a row that does not exist, which cannot be told apart from a stored 0.
int ListWidget::GetRowData(int row) const
{
    return row >= 0 && row < GetRowCount() ? rows[static_cast<std::size_t>(row)].data : 0;
}

// ---- Emotion icons ----

void LoadEmotionIcons(DataNode* node)
{
    // The old table goes first, so a null node simply leaves it empty.
    FreeEmotionIcons();
    if (!node)
        return;
    for (DataNode* entry = node->FirstChild(); entry; entry = entry->Next()) {
        DataNode* image = entry->FindChild("emotionImage");
        DataNode* keys = entry->FindChild("emotions");
        if (!image || !keys)
            continue;
        // Several keys may share one image. Each gets its own clone, so that FreeEmotionIcons can
        // delete every entry exactly once.
        for (DataNode* key = keys->FirstChild(); key; key = key->Next()) {
            // Keys are short; a longer one is cut at 259 characters.
            char16_t wide[260] = {};
            Utf8ToWide(wide, 260, key->Name());
            wide[259] = 0;
            if (!wide[0])
                continue;
            DataNode*& slot = gEmotionIcons[wide];
            // A key that appears twice takes the later image. For a new key the slot is null, and
            // the delete does nothing.
            delete slot;
            slot = image->Clone();
        }
    }
}

void LoadEmotionIcons()
{
    DataNode* root = GetDataRoot();
    LoadEmotionIcons(root ? root->FindChild("emotionIcons") : nullptr);
}

void FreeEmotionIcons()
{
    for (auto& entry : gEmotionIcons)
        delete entry.second;
    // The entries must go together with their nodes, or the next drawing would use deleted
    // definitions.
    gEmotionIcons.clear();
}

// The table keeps ownership; the nodes in it are valid until the next LoadEmotionIcons or
// FreeEmotionIcons.
const std::map<std::u16string, DataNode*>& GetEmotionIcons()
{
    return gEmotionIcons;
}
