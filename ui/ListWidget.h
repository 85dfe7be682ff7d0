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
// lineSize %f)"). Main thread only.

#include "ui/Widget.h"

#include <string>
#include <vector>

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
    bool OnStateChanged(int oldState) override;
    void DrawContent() override;
    // Keeps the scroll position when the list is resized, then tells the listeners its size.
    void Layout() override;
    void OnLeave() override;

    // Deletes every row; the origin returns to the inner top.
    void Clear();
    // Appends an empty row (the oldest goes first when the list holds maxSize); its index.
    int AddRow();
    // AddRow, then the text into column 0 through the wrap mode; the new row's index.
    int AddItem(const char16_t* text);
    // Appends rows until row exists, then sets the cell (a column out of range is ignored).
    void SetCellText(int row, int column, const char16_t* text);
    // Each line (split at line feeds) into the next row.
    void SetMultilineText(int row, int column, const char16_t* text);
    // Each line cut at characters to the list's inner width; the number of rows used.
    int SetWrappedText(int row, int column, const char16_t* text);
    void SetRowColor(int row, const float rgba[4]);
    void SetRowBackground(int row, const float rgba[4]);
    void SetRowEnabled(int row, bool enabled);
    // Null when either index is out of range.
    const char16_t* GetCellText(int row, int column) const;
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
    const std::vector<Column>& GetColumns() const { return columns; }
    // Tells the listeners the page size, the range and the line size.
    void SendSize();

    // ---- Row clicks for a target (the input method's candidate list) ----
    // A button-down on a row selects it; the clickCount-th click of it sends "selectionIme" to
    // the click target.
    bool HandleMouse(const InputEvent& event) override;
    void SetClickTarget(Widget* widget) { clickTarget = widget; }
    Widget* GetClickTarget() const { return clickTarget; }
    void SetClickCount(int count) { clickCount = count; }
    // The row under a point in parent coordinates, or -1.
    int RowAt(float x, float y) const;

private:
    float InsetX() const;
    float InsetY() const;
    float InnerTop() const { return GetHeight() - InsetY() - marginY; }
    float InnerBottom() const { return InsetY() + marginY; }
    void LayoutColumns();
    // Writes a cell through the wrap mode; the rows used.
    int WriteCell(int row, int column, const char16_t* text);
    void ScrollIntoView(int row);
    void DrawTextCell(const Row& row, int rowIndex, int column, float x0, float x1, float bottom, bool isSelected);
    static bool IsSeparator(const Row& row);

    std::vector<Column> columns;
    std::vector<Row> rows;
    float selectedColor[4] = {0, 0, 0, -1};
    float disabledColor[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    float gridColor1[4] = {0, 0, 0, 0};
    float gridColor2[4] = {0, 0, 0, 0};
    bool retainSel = false;
    int shadow = 0;
    bool scrollByLine = false;
    int wrap = kWrapNone;
    int selectMode = kSelectOne;
    float rowPadding = 0.0f;
    float columnPadding = 0.0f;
    float marginX = 0.0f;
    float marginY = 0.0f;
    float rowHeight = 0.0f;
    float origin = 0.0f;
    int pageSize = 10;
    int maxSize = -1;
    float topOrigin = 0.0f;
    int clickCount = 2;
    Widget* clickTarget = nullptr;      // not owned; told of row clicks
    int selected = -1;
    int overRow = -1;
    DataNode* selectAction = nullptr;   // owned copies; may be null
    DataNode* scrollAction = nullptr;
    DataNode* lButtonAction = nullptr;
    DataNode* rButtonAction = nullptr;
};
