#pragma once
// AnchorGrid: the keyboard-navigation table of a window: its selectable widgets ("anchors") by
// row and column, and how the keyboard or a game controller moves through them.
//
// A window whose definition has "anchorNode" owns one; its children register in it through
// their "anchor" ( r, c ) attribute. The grid registers itself with the window manager under its
// window's id, so other definitions can name it ("hinge" targets, couplings, "escape").
//
//     window
//         id shopWin
//         anchorNode
//             coupling ( right ( window cartWin  cyclic ) )   // off the right edge: cartWin
//             escape mainWin                                  // backing out goes there
//         button ( id buy  anchor ( r 0  c 1 ) )
//         window ( id details  anchorNode ( level 1 )  ... )  // a nested grid
//
//     manager->RestoreAnchor();
//     manager->GetActiveGrid()->Navigate(AnchorGrid::kRight);   // to the next usable cell
//     AnchorCommand(1);                                          // presses the active anchor
//
// A cell key is the row shifted left by 8 bits or-ed with the column's low 8 bits (columns wrap
// within their byte, rows may be negative); a widget's anchorIndex holds the key of its cell
// (-1, row -1 column -1, means none). Cells may be shared by several widgets (the same button
// repeated on several tab pages): the first usable one answers. A widget is usable when it is
// enabled and shown. Moving off the edge of a grid continues in the grid "coupling" names for
// that side. Grids nest by "level": a grid above level 0 is a child of the grid of the nearest
// enclosing window that has one. A grid unlinks itself from its parent, its children and every
// coupled grid when it goes, so a window may be destroyed on its own. Main thread only.

#include "core/MathGeometry.h"

#include <list>
#include <map>
#include <vector>

class DataNode;
class Widget;
class WindowWidget;

class AnchorGrid {
public:
    // Directions (Navigate commands 0..3); 4 and 5 step through the tabs of a tabbed window.
    static constexpr int kUp = 0;
    static constexpr int kDown = 1;
    static constexpr int kLeft = 2;
    static constexpr int kRight = 3;
    static constexpr int kNextTab = 4;
    static constexpr int kPreviousTab = 5;
    // The direction FindEntryWidget is given when navigation enters from no particular side.
    static constexpr int kNoDirection = 4;

    // Registers the grid with the window manager under the owner's id.
    explicit AnchorGrid(WindowWidget* owner);
    // Unregisters it and unlinks it from its parent, its children and the coupled grids.
    ~AnchorGrid();
    AnchorGrid(const AnchorGrid&) = delete;
    AnchorGrid& operator=(const AnchorGrid&) = delete;

    // The cell key of (row, column).
    static int CellKey(int row, int column) { return static_cast<int>(static_cast<unsigned>(row) << 8) | (column & 0xFF); }
    static int KeyRow(int key) { return key >> 8; }
    static int KeyColumn(int key) { return key & 0xFF; }
    // "up", "down", "left", "right"; null outside 0..3.
    static const char* DirectionName(int direction);
    static int Opposite(int direction) { return direction ^ 1; }

    // Reads "level" (and attaches to the enclosing grid), "ghost", "dir", "coupling", "escape"
    // and "escapeBounds" from the anchorNode definition.
    void Load(DataNode* node);
    // Replaces the escape definition (a copy is kept).
    void SetEscape(DataNode* node);
    // Links the grids "coupling" names, one per side; called when the window is shown.
    void ResolveCouplings();
    // One side: the grid of the named window becomes the link ("cyclic" links it back); a window
    // without a grid logs "can't find window(%s) found" and clears the link.
    void ResolveCoupling(int direction);
    AnchorGrid* GetLink(int direction) const { return direction >= 0 && direction < 4 ? links[direction] : nullptr; }

    // Puts widget in cell (row, column) and sets its anchorIndex; a second widget in an ordinary
    // cell is refused with "anchor(%d,%d)[%s] is already exists!".
    void Add(Widget* widget, int row, int column, bool shared);
    // The widget in the cell of key: null for an empty cell; with usableOnly, a cell whose widgets
    // are disabled or hidden gives the blocked placeholder (a disabled widget) instead.
    Widget* FindCell(int key, bool usableOnly) const;
    Widget* GetAnchorAt(int row, int column, bool usableOnly) const { return FindCell(CellKey(row, column), usableOnly); }
    // The usable anchor with the smallest (largest) key, shared cells included; without one in
    // this grid, the first answer of the child grids in order.
    Widget* FirstAnchor() const;
    Widget* LastAnchor() const;
    // The widget that becomes active when navigation enters the grid from direction: the
    // window's default focus child (through nested grids) when it has a cell, else the window's
    // GetDefaultAnchor, else LastAnchor entering upwards (0) or leftwards (2), FirstAnchor
    // otherwise. Null when none is usable.
    Widget* FindEntryWidget(int direction) const;
    // Empties the cells, clearing the window manager's active anchor when it is one of them.
    void Clear();
    // From the largest key down, the first count cells get SetVisible(visible), the rest the
    // opposite (list windows showing their item count).
    void ShowLastCells(bool visible, int count);

    // Appends grid to the children and makes this grid its parent.
    void AttachChild(AnchorGrid* grid);
    // Whether grid is this grid's parent, grandparent and so on.
    bool HasAncestor(const AnchorGrid* grid) const;
    // The owner is shown or being opened.
    bool IsUsable() const;
    // This grid when its level matches; upwards, the nearest ancestor of that level; else the
    // first child whose window is shown.
    AnchorGrid* FindShownChildGrid(int wantedLevel, bool upwards);

    // Moves the window manager's active anchor: 0..3 by direction (over unusable cells, off the
    // edge into the coupled grid), 4 and 5 through the tabs of an enclosing tabbed window.
    // Always ends by resetting the input devices.
    void Navigate(int command);
    // Continues into the grid linked on the side the step points to; false when there is none
    // or its window is neither shown nor opening.
    bool FollowCoupling(int columnStep, int rowStep);
    // Backs out: to the grid "escape" names, or closes the front modal window from a level-0
    // grid of a modal window, looking up through the parents.
    void Escape();

    WindowWidget* GetOwner() const { return owner; }
    // The owner as a plain widget, and making widget its focus child: the widget base's way to
    // the owner window.
    Widget* GetOwnerWidget() const;
    void FocusOwnerOn(Widget* widget);
    AnchorGrid* GetParent() const { return parent; }
    const std::vector<AnchorGrid*>& GetChildren() const { return children; }
    int GetLevel() const { return level; }
    bool IsGhost() const { return ghost; }
    int GetDir() const { return dir; }
    const Rect& GetEscapeBounds() const { return escapeBounds; }
    DataNode* GetEscape() const { return escape; }
    int GetCellCount() const { return static_cast<int>(cells.size()); }
    // Whether any cell, ordinary or shared, holds a widget.
    bool HasEntries() const { return !cells.empty() || !sharedCells.empty(); }
    // The shared placeholder FindCell gives for a cell that exists but cannot be used.
    static Widget* GetBlockedWidget();
    // Frees the placeholder (at shut-down); the next use makes a new one.
    static void ReleaseBlockedWidget();
    // Whether a widget can take the keyboard anchor: enabled and shown.
    static bool IsUsable(const Widget* widget);

private:
    bool HoldsWidget(const Widget* widget) const;
    void SetLink(int direction, AnchorGrid* grid);
    Widget* ExtremeAnchor(bool last) const;
    // The scroll window that is or encloses widget brings it into view.
    static void ScrollIntoView(Widget* widget);

    WindowWidget* owner;                                // not owned
    int level = 0;
    bool ghost = false;                                 // not made active when its window opens
    Rect escapeBounds;                                  // owner coordinates
    int dir = 1;                                        // 1 vertical, 0 horizontal
    std::vector<AnchorGrid*> children;                  // not owned
    AnchorGrid* links[4] = {nullptr, nullptr, nullptr, nullptr};  // not owned
    std::vector<AnchorGrid*> linkedFrom;                // grids whose links point here
    DataNode* coupling = nullptr;                       // owned copies; may be null
    DataNode* escape = nullptr;
    AnchorGrid* parent = nullptr;                       // enclosing grid; not owned
    std::map<int, Widget*> cells;                       // not owned
    std::map<int, std::list<Widget*>> sharedCells;      // not owned
};

// Presses an anchor: Activate(2), or Activate(1) when it already is pressed; when that gives
// false the window of its grid decides (OnAnchorActivated). False for null.
bool AnchorActivate(Widget* widget);
// On the window manager's active anchor: 0 nothing (true), 1 press, 2 "delete" from a
// highlighted anchor, any other: whether the active anchor is pressed.
bool AnchorCommand(int command);
