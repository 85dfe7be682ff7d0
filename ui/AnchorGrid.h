#pragma once
// AnchorGrid: the keyboard-navigation table of a window: its selectable widgets ("anchors") by
// row and column.
//
// A window whose definition has "anchorNode" owns one; its children register in it through
// their "anchor" ( r, c ) attribute. The grid registers itself with the window manager under its
// window's id, so other definitions can name it ("hinge" targets, couplings).
//
//     window
//         id shopWin
//         anchorNode ( )
//         button ( id buy  anchor ( r 0  c 1 ) )
//
//     grid->GetAnchorAt(0, 1, true);      // the "buy" button while it is enabled and shown
//
// A cell key is the row shifted left by 8 bits or-ed with the column's low 8 bits; a widget's
// anchorIndex holds the key of its cell (-1, row -1 column -1, means none). Cells may be shared
// by several widgets (the same button repeated on several tab pages): the first usable one
// answers. This is the table itself; moving through it by direction, nesting and coupling grids
// come with keyboard navigation. Main thread only.

#include <list>
#include <map>

class DataNode;
class Widget;
class WindowWidget;

class AnchorGrid {
public:
    // The direction FindEntryWidget is given when navigation enters from no particular side.
    static constexpr int kNoDirection = 4;

    // Registers the grid with the window manager under the owner's id.
    explicit AnchorGrid(WindowWidget* owner);
    // Unregisters it.
    ~AnchorGrid();
    AnchorGrid(const AnchorGrid&) = delete;
    AnchorGrid& operator=(const AnchorGrid&) = delete;

    // The cell key of (row, column).
    static int CellKey(int row, int column) { return static_cast<int>(static_cast<unsigned>(row) << 8) | (column & 0xFF); }

    // Reads "ghost" from the anchorNode definition.
    void Load(DataNode* node);
    // Puts widget in cell (row, column) and sets its anchorIndex; a second widget in an ordinary
    // cell is refused with "anchor(%d,%d)[%s] is already exists!".
    void Add(Widget* widget, int row, int column, bool shared);
    // The widget in the cell of key: null for an empty cell; with usableOnly, a cell whose widgets
    // are disabled or hidden gives the blocked placeholder (a disabled widget) instead.
    Widget* FindCell(int key, bool usableOnly) const;
    Widget* GetAnchorAt(int row, int column, bool usableOnly) const { return FindCell(CellKey(row, column), usableOnly); }
    // The widget that becomes active when navigation enters the grid: the window's default focus
    // child (through nested grids) when it has a cell, else the window's GetDefaultAnchor, else
    // the usable anchor with the largest key when entering upwards (0) or leftwards (2), the one
    // with the smallest key otherwise. Null when none is usable.
    Widget* FindEntryWidget(int direction) const;
    // Empties the cells, clearing the window manager's active anchor when it is one of them.
    void Clear();
    // Whether grid is this grid's parent, grandparent and so on.
    bool HasAncestor(const AnchorGrid* grid) const;

    WindowWidget* GetOwner() const { return owner; }
    AnchorGrid* GetParent() const { return parent; }
    bool IsGhost() const { return ghost; }
    // The shared placeholder FindCell gives for a cell that exists but cannot be used.
    static Widget* GetBlockedWidget();
    // Whether a widget can take the keyboard anchor: enabled and shown.
    static bool IsUsable(const Widget* widget);

private:
    bool HoldsWidget(const Widget* widget) const;

    WindowWidget* owner;                                // not owned
    AnchorGrid* parent = nullptr;                       // enclosing grid; not owned
    bool ghost = false;                                 // not made active when its window opens
    std::map<int, Widget*> cells;                       // not owned
    std::map<int, std::list<Widget*>> sharedCells;      // not owned
};
