#pragma once
// ListWidget: rows of wide-text cells under columns laid out in percent of the list's width
// ("list" in the UI data): chat logs, shop lists, drop-downs, popup menus and the labels'
// tooltips are made of it.
//
//     list
//         id chatList
//         bounds ( x 8, y 8, width 300, height 120 )
//         margin ( x 4, y 2 )
//         wrap auto                         // long lines continue in the next row
//         select none                       // no selection bar
//         column ( width 70 )   column ( width 30, align right )
//         text ( "${str_player}" "12" )     // one row, one cell per column
//
// Row 0 lies at the top; `origin` is the y of its top edge in the list's own coordinates, so
// scrolling moves it upwards. Texts are UTF-16; cell texts from data expand string-table
// variables. A row whose first cell is "&-" is a separator line. The companions of a list (its
// scroll bar) hear of its size through listener actions ("setSize (pageSize %f, range %f,
// lineSize %f)" and "setOrigin %f") and scroll it with "scroll %f"; a list with a "scrollBar"
// node makes its own bar in its parent window. Selecting is by mouse (a click selects, a double
// click fires "action" with the default "clickCount" 2), wheel and keyboard anchor moves
// (separators and disabled rows are passed over). With "showEmotionIcon" the keys of the emotion
// table (LoadEmotionIcons, at start-up) are drawn as icons inside the text; image columns name
// entries of "imageList". Main thread only.

#include "ui/Widget.h"

#include <map>
#include <string>
#include <vector>

class ScrollBarWidget;
class WidgetDrawable;

class ListWidget : public Widget {
public:
    // Wrap modes ("wrap").
    static constexpr int kWrapNone = 0;
    static constexpr int kWrapAuto = 1;
    static constexpr int kWrapManual = 2;
    // Selection modes ("select").
    static constexpr int kSelectNone = 0;
    static constexpr int kSelectOne = 1;
    static constexpr int kSelectMulti = 2;
    // Column kinds.
    static constexpr int kColumnText = 0;
    static constexpr int kColumnImage = 1;
    static constexpr int kColumnDrawable = 2;

    struct Column {
        int type = kColumnText;
        int align = kAlignLeft;
        int widthPercent = 100;
        float x = 0.0f;          // laid out
        float sizeX = 0.0f;      // percent in data
        float sizeY = 0.0f;
        float contentX = 0.0f;   // laid out: the size of image cells, UI units
        float contentY = 0.0f;
    };
    struct Row {
        std::vector<std::u16string> cells;        // one per column
        float background[4] = {0, 0, 0, -1};      // alpha -1: unset
        float textColor[4] = {0, 0, 0, -1};
        bool enabled = true;
        int data = 0;
    };

    ListWidget();
    ~ListWidget() override;

    void Eval(DataNode* node) override;
    // Selection by click and double click, hover selection ("clickCount" 0), the right-button
    // action, the wheel; consumed.
    bool HandleMouse(const InputEvent& event) override;
    // "scroll" and "requestSize" from the scroll bar.
    bool HandleAction(Widget* source, DataNode* action) override;
    bool OnStateChanged(int oldState) override;
    // Only the visible rows are visited.
    void DrawContent() override;
    // Keeps the scroll position when the list is resized, then tells the listeners its size.
    void Layout() override;
    void OnLeave() override;
    // Up and down select the previous and the next row; true when the selection moved.
    bool HandleAnchorMove(int columnStep, int rowStep) override;
    // State 2 fires "action" (true); anything else false.
    bool Activate(int newState) override;
    // Popup menus: the row under the pointer is selected, a release fires "action".
    virtual bool HandleMenuMouse(const InputEvent& event);

    // Deletes every row; the origin returns to the inner top.
    void Clear();
    // Appends an empty row (the oldest goes first when the list holds maxSize); its index.
    int AddRow();
    // AddRow, then the text into column 0 through the wrap mode; the new row's index.
    int AddItem(const char16_t* text);
    // AddItem; unless rgba is (0, 0, 0, 0) the rows from the new one on take it as text colour.
    int AddColoredItem(const char16_t* text, const float rgba[4]);
    // Appends rows until row exists, then sets the cell; a column out of range is logged and
    // ignored.
    void SetCellText(int row, int column, const char16_t* text);
    void SetCellTextInFirstColumn(int row, const char16_t* text) { SetCellText(row, 0, text); }
    // Each line (split at line feeds) into the next row.
    void SetMultilineText(int row, int column, const char16_t* text);
    // Each line cut at characters to the list's inner width; the number of rows used.
    int SetWrappedText(int row, int column, const char16_t* text);
    void SetRowColor(int row, const float rgba[4]);
    void SetRowBackground(int row, const float rgba[4]);
    void SetRowEnabled(int row, bool enabled);
    // The text colour; null out of range.
    const float* GetRowColor(int row) const;
    void SetRowData(int row, int value);
    int GetRowData(int row) const;
    // Null when either index is out of range.
    const char16_t* GetCellText(int row, int column) const;
    // The selected row's cell (column 0); null without a selection.
    const char16_t* GetSelectedCellText(int column) const { return GetCellText(selected, column); }
    const char16_t* GetSelectedText() const { return GetCellText(selected, 0); }
    // The first row whose cell equals text, or -1.
    int FindRow(const char16_t* text, int column) const;
    // Selects the first row whose cell starts with the first count characters of text.
    bool SelectRowByPrefix(const char16_t* text, int count, int column);
    // The next (previous) selectable row, passing over one separator, then "selectAction".
    void SelectNext();
    void SelectPrevious();
    void SelectLast();
    void ScrollBy(float delta);
    void ScrollByRows(int rows) { ScrollBy(static_cast<float>(rows) * rowHeight); }
    void ScrollToEnd();
    // No selection, row 0 at the top.
    void ResetScroll();
    bool IsScrolledToEnd() const;
    int GetFirstVisibleRow() const;
    // Ascending by the column's text (code units); the selection follows its row.
    void SortByColumn(int column);
    // The row under y (parent coordinates), -1 outside the rows' area.
    int RowAt(float y) const;
    int GetRowCount() const { return static_cast<int>(rows.size()); }
    float GetRowHeight() const { return rowHeight; }
    int GetPageSize() const { return pageSize; }
    int GetSelectedIndex() const { return selected; }
    int GetWrapMode() const { return wrap; }
    int GetSelectMode() const { return selectMode; }
    void SetWrapMode(int mode) { wrap = mode; }
    void SetSelectMode(int mode) { selectMode = mode; }
    float GetOrigin() const { return origin; }
    // False for a row out of range, disabled or a separator; else selects it and scrolls it into
    // view.
    bool SelectRow(int row);
    // The widest row: its cells' text widths plus the column padding around each.
    float GetContentWidth() const;
    // Resizes the list to its rows (at most a page), keeping its lower-left corner.
    void FitToContent();
    void SetMargin(float x, float y)
    {
        marginX = x;
        marginY = y;
    }
    Vector2 GetMargin() const { return Vector2(marginX, marginY); }
    // Takes ownership (the old one is deleted).
    void SetSelectAction(DataNode* node);
    void SetMenuMouse(bool on) { menuMouse = on; }
    void SetSelectedColor(const float rgba[4]);
    void SetDisabledColor(const float rgba[4]);
    void ShowScrollBar(bool shown);
    ScrollBarWidget* GetScrollBar() const { return scrollBar; }
    // The drawable of image cells named name (a reference is taken; the old one released).
    void AddImage(const char16_t* name, WidgetDrawable* drawable);
    const std::vector<Column>& GetColumns() const { return columns; }
    int GetOverRow() const { return overRow; }
    int GetClickCount() const { return clickCount; }
    // The clicks on a row that fire it (the input method's candidates take one).
    void SetClickCount(int count) { clickCount = count; }
    // Tells the listeners the page size, the range and the line size.
    void SendSize();
    // Tells the listeners the scroll position (0 at the top).
    void SendOrigin();

    // Set by the edit widget whose input-method candidates the list shows.
    Widget* imeOwner = nullptr;   // not owned

private:
    float InsetX() const;
    float InsetY() const;
    float InnerTop() const { return GetHeight() - InsetY() - marginY; }
    float InnerBottom() const { return InsetY() + marginY; }
    // What the scroll bar takes off the rows' width (0 without a bar).
    float ScrollBarSpace() const;
    void PlaceScrollBar();
    void LayoutColumns();
    void FireSelectAction();
    // Appends rows until row exists (row follows its row when the oldest rows are dropped).
    void EnsureRow(int& row);
    // Rows are at least one pixel high, so the row arithmetic never divides by zero.
    void ClampRowHeight();
    // Writes a cell through the wrap mode; the rows used.
    int WriteCell(int row, int column, const char16_t* text);
    void ScrollIntoView(int row);
    void DrawTextCell(const Row& row, int rowIndex, int column, float x0, float x1, float bottom, bool isSelected);
    void DrawImageCell(const Row& row, int rowIndex, int column, float x0, float x1, float bottom, bool isSelected);
    // The text with the emotion keys drawn as icons of the row's height.
    void DrawEmotionText(const std::u16string& text, float x, float y, float bottom, const float color[4]);
    static bool IsSeparator(const Row& row);

    std::map<std::u16string, WidgetDrawable*> images;   // one reference each
    std::vector<Column> columns;
    std::vector<Row> rows;
    float selectedColor[4] = {0, 0, 0, -1};
    float disabledColor[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    float gridColor1[4] = {0, 0, 0, 0};
    float gridColor2[4] = {0, 0, 0, 0};
    float dimNormal = 1.0f;
    float dimOver = 1.0f;
    float dimSelect = 1.0f;
    bool menuMouse = false;
    bool retainSel = false;
    int shadow = 0;
    bool scrollByLine = false;
    int wrap = kWrapNone;
    int selectMode = kSelectOne;
    float rowPadding = 0.0f;
    float columnPadding = 0.0f;
    float marginX = 0.0f;
    float marginY = 0.0f;
    float scrollBarMarginX = 0.0f;
    float scrollBarMarginY = 0.0f;
    float scrollBarWidth = 0.0f;
    float rowHeight = 0.0f;
    float origin = 0.0f;
    int pageSize = 10;
    int maxSize = -1;
    float topOrigin = 0.0f;
    int clickCount = 2;
    int selected = -1;
    int overRow = -1;
    DataNode* selectAction = nullptr;   // owned copies; may be null
    DataNode* scrollAction = nullptr;
    DataNode* lButtonAction = nullptr;
    DataNode* rButtonAction = nullptr;
    ScrollBarWidget* scrollBar = nullptr;  // a child of the parent window; not owned
    bool scrollBarRight = true;
    bool showEmotionIcon = false;
};

// The chat emotion icons from the data root's "emotionIcons": each child's "emotionImage" is the
// icon's drawable definition and each child of its "emotions" a key (a text such as ":)") that
// stands for it; a key listed twice keeps the last icon. Called once at start-up.
void LoadEmotionIcons();
// The same from node (the "emotionIcons" node itself); replaces the table.
void LoadEmotionIcons(DataNode* node);
void FreeEmotionIcons();
// The icon definitions by key, in key order.
const std::map<std::u16string, DataNode*>& GetEmotionIcons();
