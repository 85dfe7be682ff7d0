/*
 * Moves keyboard-style focus between widgets placed in cells by row and column, and from one grid
 * of cells to another. A grid registers with the window manager under construction and unregisters
 * on destruction, so couplings and escapes can find other grids by window name. A move walks the
 * grid's own cells first and follows the coupled grid in that direction only when the walk finds
 * nothing. Parent, child and coupling pointers are non-owning and kept in both directions, so that
 * a dying grid can remove itself from each of them. The focused widget is held by the window
 * manager, not by the grids.
 */
#include "ui/AnchorGrid.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "device/InputSystem.h"
#include "ui/ScrollWidgets.h"
#include "ui/TabbedWindowWidget.h"
#include "ui/UiContext.h"
#include "ui/WidgetData.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <algorithm>
#include <cstring>

namespace {

// Shared by all grids, made on first use by GetBlockedWidget and freed by ReleaseBlockedWidget.
WindowWidget* gBlockedWidget = nullptr;

// Indexed by direction like links, and also the child names looked up in a coupling node, so the
// order must match the direction codes.
const char* const kDirectionNames[4] = {"up", "down", "left", "right"};

}  // namespace

AnchorGrid::AnchorGrid(WindowWidget* owner) : owner(owner)
{
    if (WindowManager* manager = GetUiWindowManager())
        manager->RegisterAnchorNode(this);
}

AnchorGrid::~AnchorGrid()
{
    if (WindowManager* manager = GetUiWindowManager())
        manager->UnregisterAnchorNode(this);
    // Nobody may follow a pointer to this grid once it is gone: the parent's child list, the
    // children's parent, the links of coupled grids (both ways).
    if (parent)
        parent->children.erase(std::remove(parent->children.begin(), parent->children.end(), this), parent->children.end());
    // Children are not owned: they live on without a parent.
    for (AnchorGrid* child : children)
        child->parent = nullptr;
    // Clearing the own links first also takes this grid out of each target's linkedFrom list,
    // including its own if it was linked to itself.
    for (int d = 0; d < 4; ++d)
        SetLink(d, nullptr);
    // A grid appears once in linkedFrom however many of its links lead here, so all four of its
    // links are checked.
    for (AnchorGrid* from : linkedFrom) {
        for (AnchorGrid*& link : from->links) {
            if (link == this)
                link = nullptr;
        }
    }
    delete coupling;
    delete escape;
}

const char* AnchorGrid::DirectionName(int direction)
{
    return direction >= 0 && direction < 4 ? kDirectionNames[direction] : nullptr;
}

// Reads the grid's settings from its definition node. Couplings are only copied here and turned
// into links later by ResolveCouplings, because the grids they name have to be registered by then.
void AnchorGrid::Load(DataNode* node)
{
    if (!node)
        return;
    level = node->GetInt("level", 0);
    // Level 0 is the top of a hierarchy and looks for no parent; a deeper grid hangs itself under
    // the grid that encloses its owner.
    if (level > 0) {
        if (AnchorGrid* enclosing = owner ? owner->FindOwningGrid() : nullptr)
            enclosing->AttachChild(this);
        else
            LogError("can't find ancestor anchor root for %s", owner ? owner->GetName() : "");
    }
    ghost = GetWidgetAttribute(node, "ghost") != nullptr;
    dir = std::strcmp(node->GetString("dir", "vert"), "hori") == 0 ? 0 : 1;
    // The grid owns a clone of the node, so an earlier one is freed before a repeated Load
    // replaces it.
    delete coupling;
    DataNode* couplingNode = GetWidgetAttribute(node, "coupling");
    coupling = couplingNode ? couplingNode->Clone() : nullptr;
    SetEscape(GetWidgetAttribute(node, "escape"));
    if (DataNode* box = GetWidgetAttribute(node, "escapeBounds")) {
        const float x = box->GetFloat("x", 0.0f);
        const float y = box->GetFloat("y", 0.0f);
        // Rect takes edges, not a size: x 10 with width 200 gives a right edge of 210.
        escapeBounds = Rect(x, y, x + box->GetFloat("width", 0.0f), y + box->GetFloat("height", 0.0f));
    } else {
        escapeBounds = Rect(0.0f, 0.0f, owner ? owner->GetWidth() : 0.0f, owner ? owner->GetHeight() : 0.0f);
    }
}

void AnchorGrid::SetEscape(DataNode* node)
{
    delete escape;
    escape = node ? node->Clone() : nullptr;
}

// The only place that changes links outside the destructor, since each link needs its matching
// linkedFrom entry on the target. A null grid removes the link.
void AnchorGrid::SetLink(int direction, AnchorGrid* grid)
{
    AnchorGrid* old = links[direction];
    if (old == grid)
        return;
    links[direction] = grid;
    // The old target forgets this grid only when no other direction still leads to it. With left
    // and right both on one grid, clearing left must keep the entry for right.
    if (old && std::find(std::begin(links), std::end(links), old) == std::end(links))
        old->linkedFrom.erase(std::remove(old->linkedFrom.begin(), old->linkedFrom.end(), this), old->linkedFrom.end());
    if (grid && std::find(grid->linkedFrom.begin(), grid->linkedFrom.end(), this) == grid->linkedFrom.end())
        grid->linkedFrom.push_back(this);
}

void AnchorGrid::ResolveCouplings()
{
    if (!coupling)
        return;
    for (int d = 0; d < 4; ++d)
        ResolveCoupling(d);
}

// Links one side to the grid of the window it names. A side missing from the coupling node leaves
// the present link alone, while a name that finds no grid clears it.
void AnchorGrid::ResolveCoupling(int direction)
{
    if (!coupling || direction < 0 || direction > 3)
        return;
    DataNode* side = coupling->FindChild(kDirectionNames[direction]);
    if (!side)
        return;
    const char* name = side->GetString("window", "");
    WindowManager* manager = GetUiWindowManager();
    AnchorGrid* grid = manager ? manager->FindAnchorNode(name) : nullptr;
    if (!grid) {
        // A link left from an earlier resolve could name a grid that has gone since.
        LogError("can't find window(%s) found", name);
        SetLink(direction, nullptr);
        return;
    }
    SetLink(direction, grid);
    // A cyclic side also sets the way back, replacing whatever link the other grid had in that
    // direction.
    if (GetWidgetAttribute(side, "cyclic"))
        grid->SetLink(Opposite(direction), this);
}

// ---- Cells ----

void AnchorGrid::Add(Widget* widget, int row, int column, bool shared)
{
    if (!widget)
        return;
    const int key = CellKey(row, column);
    widget->SetAnchorIndex(key);
    if (shared) {
        // A shared cell holds several widgets in the order they were added; FindCell answers with
        // the first usable one.
        sharedCells[key].push_back(widget);
        return;
    }
    // emplace leaves an occupied cell as it is, so the first widget keeps the place and a later
    // one is only logged.
    if (!cells.emplace(key, widget).second)
        LogError("anchor(%d,%d)[%s] is already exists!", row, column, widget->GetName());
}

bool AnchorGrid::IsUsable(const Widget* widget)
{
    return widget && widget->IsEnabled() && widget->IsShown();
}

Widget* AnchorGrid::GetBlockedWidget()
{
    // One disabled window stands for every blocked cell of every grid.
    if (!gBlockedWidget) {
        gBlockedWidget = new WindowWidget();
        // Being disabled, it fails IsUsable and so can never be picked as a focus target.
        gBlockedWidget->SetEnabled(false);
    }
    return gBlockedWidget;
}

void AnchorGrid::ReleaseBlockedWidget()
{
    delete gBlockedWidget;
    // Reset to null so that a later GetBlockedWidget makes a new one; pointers handed out before
    // are no longer valid.
    gBlockedWidget = nullptr;
}

// With usableOnly there are three answers: null where no cell exists, the blocked widget where a
// cell exists but nothing in it can take focus, or a usable widget. Navigate stops at the first
// and steps over the second. A shared cell hides an ordinary one of the same key.
Widget* AnchorGrid::FindCell(int key, bool usableOnly) const
{
    auto shared = sharedCells.find(key);
    if (shared != sharedCells.end()) {
        for (Widget* widget : shared->second) {
            if (!usableOnly || IsUsable(widget))
                return widget;
        }
        return usableOnly ? GetBlockedWidget() : nullptr;
    }
    auto cell = cells.find(key);
    if (cell == cells.end())
        return nullptr;
    if (usableOnly && !IsUsable(cell->second))
        return GetBlockedWidget();
    return cell->second;
}

Widget* AnchorGrid::ExtremeAnchor(bool last) const
{
    // The ordinary and the shared candidate with the extreme key each; the nearer end wins (the
    // ordinary one on a tie). A shared extreme cell with nothing usable in it leaves the ordinary
    // candidate, and with neither the child grids answer.
    Widget* ordinary = nullptr;
    int ordinaryKey = 0;
    // Keeps the first usable widget offered; the loops below stop as soon as there is one.
    auto consider = [&](int key, Widget* widget) {
        if (!ordinary && IsUsable(widget)) {
            ordinary = widget;
            ordinaryKey = key;
        }
    };
    if (last) {
        for (auto it = cells.rbegin(); it != cells.rend() && !ordinary; ++it)
            consider(it->first, it->second);
    } else {
        for (auto it = cells.begin(); it != cells.end() && !ordinary; ++it)
            consider(it->first, it->second);
    }
    Widget* sharedWidget = nullptr;
    int sharedKey = 0;
    if (!sharedCells.empty()) {
        // Only the outermost shared cell is looked at, whereas the ordinary cells are searched
        // inwards past unusable ones.
        const auto& extreme = last ? *sharedCells.rbegin() : *sharedCells.begin();
        for (Widget* widget : extreme.second) {
            if (IsUsable(widget)) {
                sharedWidget = widget;
                sharedKey = extreme.first;
                break;
            }
        }
    }
    // For the first anchor, ordinary key 5 against shared key 3 gives the shared widget; for the
    // last anchor the same keys give the ordinary one.
    if (ordinary && sharedWidget)
        return (last ? ordinaryKey >= sharedKey : ordinaryKey <= sharedKey) ? ordinary : sharedWidget;
    if (ordinary)
        return ordinary;
    if (sharedWidget)
        return sharedWidget;
    for (const AnchorGrid* child : children) {
        if (Widget* found = child->ExtremeAnchor(last))
            return found;
    }
    return nullptr;
}

Widget* AnchorGrid::FirstAnchor() const
{
    return ExtremeAnchor(false);
}

Widget* AnchorGrid::LastAnchor() const
{
    return ExtremeAnchor(true);
}

// Picks the widget that takes focus when this grid is entered. It follows default focus children
// down through nested grids, then tries the innermost owner's default anchor, then an end of that
// innermost grid.
Widget* AnchorGrid::FindEntryWidget(int direction) const
{
    const AnchorGrid* grid = this;
    Widget* candidate = owner ? owner->GetDefaultFocusChild() : nullptr;
    while (candidate && candidate->HasAnchorGrid()) {
        // The cast relies on HasAnchorGrid being true for window widgets only.
        grid = static_cast<WindowWidget*>(candidate)->GetAnchorGrid();
        candidate = grid->owner ? grid->owner->GetDefaultFocusChild() : nullptr;
    }
    // An index of -1 means the widget sits in no cell, so it cannot serve as a starting point for
    // moves.
    if (candidate && candidate->GetAnchorIndex() != -1)
        return candidate;
    if (Widget* preferred = grid->owner ? grid->owner->GetDefaultAnchor() : nullptr)
        return preferred;
    // Moving up or left enters from the far end, so the last anchor comes first; down, right and
    // no direction start at the first.
    return direction == kUp || direction == kLeft ? grid->LastAnchor() : grid->FirstAnchor();
}

bool AnchorGrid::HoldsWidget(const Widget* widget) const
{
    if (!widget)
        return false;
    // The index only says where to look. Other grids use the same keys, so the stored pointer must
    // match as well.
    const int key = widget->GetAnchorIndex();
    auto cell = cells.find(key);
    if (cell != cells.end() && cell->second == widget)
        return true;
    auto shared = sharedCells.find(key);
    return shared != sharedCells.end() &&
           std::find(shared->second.begin(), shared->second.end(), widget) != shared->second.end();
}

void AnchorGrid::Clear()
{
    WindowManager* manager = GetUiWindowManager();
    // Must run before the maps are emptied, as HoldsWidget searches them; otherwise the manager
    // would keep an active anchor that belongs to no cell.
    if (manager && HoldsWidget(manager->GetActiveAnchor()))
        manager->SetActiveAnchor(nullptr, nullptr);
    cells.clear();
    sharedCells.clear();
}

// Gives the last count cells the wanted visibility and all earlier ones the opposite. With
// ordinary keys 1, 2 and 3, count 2 and visible true, 3 and 2 are shown and 1 is hidden.
void AnchorGrid::ShowLastCells(bool visible, int count)
{
    // The limit is the number of ordinary cells, though shared cells use up the count below too,
    // each as one however many widgets it holds.
    count = std::min(count, static_cast<int>(cells.size()));
    int index = 0;
    auto cell = cells.rbegin();
    auto shared = sharedCells.rbegin();
    // Both maps merged from the largest key down; at equal keys the shared cell first.
    while (cell != cells.rend() || shared != sharedCells.rend()) {
        const bool show = index < count ? visible : !visible;
        if (shared != sharedCells.rend() && (cell == cells.rend() || shared->first >= cell->first)) {
            for (Widget* widget : shared->second)
                widget->SetVisible(show);
            ++shared;
        } else {
            cell->second->SetVisible(show);
            ++cell;
        }
        ++index;
    }
}

// ---- Hierarchy ----

void AnchorGrid::AttachChild(AnchorGrid* grid)
{
    if (!grid || grid == this || grid->parent == this)
        return;
    // A grid has one parent at a time, so attaching it elsewhere moves it.
    if (grid->parent)
        grid->parent->children.erase(std::remove(grid->parent->children.begin(), grid->parent->children.end(), grid),
                                     grid->parent->children.end());
    children.push_back(grid);
    grid->parent = this;
}

// Looks strictly above this grid: a grid is not its own ancestor.
bool AnchorGrid::HasAncestor(const AnchorGrid* grid) const
{
    for (const AnchorGrid* g = parent; g; g = g->parent) {
        if (g == grid)
            return true;
    }
    return false;
}

bool AnchorGrid::IsUsable() const
{
    if (!owner)
        return false;
    if (owner->IsShown())
        return true;
    // A window not yet shown but pending with the manager can still be entered through a coupling.
    WindowManager* manager = GetUiWindowManager();
    return manager && manager->IsPending(owner);
}

// Answers this grid when its own level matches. Upwards it finds the ancestor of that level, shown
// or not; downwards it takes the first direct child whose owner is shown, without comparing its
// level.
AnchorGrid* AnchorGrid::FindShownChildGrid(int wantedLevel, bool upwards)
{
    if (level == wantedLevel)
        return this;
    if (upwards) {
        for (AnchorGrid* g = parent; g; g = g->parent) {
            if (g->level == wantedLevel)
                return g;
        }
        return nullptr;
    }
    for (AnchorGrid* child : children) {
        if (child->owner && child->owner->IsShown())
            return child;
    }
    return nullptr;
}

// ---- Navigation ----

void AnchorGrid::ScrollIntoView(Widget* widget)
{
    // The search starts at the widget itself and ends at the innermost scroll window; outer ones
    // are not scrolled.
    for (Widget* w = widget; w; w = w->GetParent()) {
        if (std::strcmp(w->GetTypeName(), "scrollWindow") == 0) {
            if (auto* scroll = dynamic_cast<ScrollWindowWidget*>(w))
                scroll->ScrollToChild(widget);
            return;
        }
    }
}

void AnchorGrid::Navigate(int command)
{
    WindowManager* manager = GetUiWindowManager();
    if (command >= 0 && command < 4 && manager) {
        const int rowStep = command == kUp ? -1 : command == kDown ? 1 : 0;
        const int columnStep = command == kLeft ? -1 : command == kRight ? 1 : 0;
        Widget* active = manager->GetActiveAnchor();
        // The owner is asked first, then the active widget; whichever handles the move ends it,
        // and the grid walk runs only when both decline.
        if (!(owner && owner->HandleAnchorMove(columnStep, rowStep)) &&
            !(active && active->HandleAnchorMove(columnStep, rowStep)) && active) {
            int row = KeyRow(active->GetAnchorIndex());
            int column = KeyColumn(active->GetAnchorIndex());
            Widget* found = nullptr;
            // Columns wrap within their byte, so a row of blocked cells ends after one round.
            const std::size_t limit = 256 + cells.size() + sharedCells.size();
            for (std::size_t step = 0; step < limit; ++step) {
                row += rowStep;
                // Stepping left from column 0 gives 255, and right from 255 gives 0.
                column = (column + columnStep) & 0xFF;
                Widget* cell = FindCell(CellKey(row, column), true);
                // A gap ends the walk. Moving right from column 3, a blocked cell at 4 is stepped
                // over to reach 5, but with no cell at 4 the walk stops and the coupling is tried.
                if (!cell)
                    break;
                if (cell != GetBlockedWidget() && IsUsable(cell)) {
                    found = cell;
                    break;
                }
            }
            if (found) {
                manager->SetActiveAnchor(found, this);
                ScrollIntoView(manager->GetActiveAnchor());
            } else if (!FollowCoupling(columnStep, rowStep)) {
                // Nowhere to go: focus stays, but the active widget is brought back into view in
                // case it was scrolled away.
                ScrollIntoView(manager->GetActiveAnchor());
            }
        }
    }
    if (command == kNextTab || command == kPreviousTab) {
        // The tabbed window around this grid, else the one around the first shown child grid.
        const int step = command == kNextTab ? 1 : -1;
        auto tabbedAround = [](AnchorGrid* grid) -> TabbedWindowWidget* {
            if (!grid || !grid->owner)
                return nullptr;
            return dynamic_cast<TabbedWindowWidget*>(grid->owner->FindAncestorOfType("tabbedWindow"));
        };
        TabbedWindowWidget* tabbed = tabbedAround(this);
        if (!tabbed) {
            AnchorGrid* child = FindShownChildGrid(level + 1, false);
            tabbed = child != this ? tabbedAround(child) : nullptr;
        }
        // The sum may be -1 or one past the last tab; it is passed to ClickTab unchecked.
        if (tabbed)
            tabbed->ClickTab(tabbed->GetSelectedTab() + step);
    }
    // Runs for every command, whether or not the focus moved.
    ResetInputDevices();
}

// Hands focus to the next coupled grid in the direction of the step and answers whether one took
// it. A row step wins over a column step.
bool AnchorGrid::FollowCoupling(int columnStep, int rowStep)
{
    int direction = -1;
    if (rowStep < 0)
        direction = kUp;
    else if (rowStep > 0)
        direction = kDown;
    else if (columnStep < 0)
        direction = kLeft;
    else if (columnStep > 0)
        direction = kRight;
    if (direction < 0)
        return false;
    WindowManager* manager = GetUiWindowManager();
    // A chain that comes back round ends after visiting every grid once.
    std::vector<const AnchorGrid*> seen;
    // The starting grid is not in seen, so a chain leading back to it may enter it again.
    for (AnchorGrid* grid = links[direction]; grid; grid = grid->links[direction]) {
        if (std::find(seen.begin(), seen.end(), grid) != seen.end())
            return false;
        seen.push_back(grid);
        // A grid that cannot be used ends the chain, while one with no entry widget is passed
        // over: if B is usable but empty, moving right from A through B lands in C.
        if (!grid->IsUsable())
            return false;
        Widget* entry = grid->FindEntryWidget(direction);
        if (!entry)
            continue;
        if (manager)
            manager->SetActiveAnchor(entry, nullptr);
        ScrollIntoView(entry);
        return true;
    }
    return false;
}

// Walks up from this grid until one names an escape target or is the level 0 grid of a modal
// popup. The nearest grid wins, and a target that is not found still ends the search after the log
// line.
void AnchorGrid::Escape()
{
    WindowManager* manager = GetUiWindowManager();
    for (AnchorGrid* grid = this; grid; grid = grid->parent) {
        const char* target = grid->escape ? grid->escape->Value("") : "";
        if (target[0]) {
            AnchorGrid* found = manager ? manager->FindAnchorNode(target) : nullptr;
            if (!found)
                LogError("Can't find anchor node %s", target);
            else if (manager)
                manager->SetActiveAnchor(found->FindEntryWidget(kNoDirection), nullptr);
            return;
        }
        // Reached only when the grid names no target of its own, so an explicit escape takes
        // precedence over closing the popup.
        if (grid->level == 0 && grid->owner && grid->owner->GetPopupMode() == WindowWidget::kPopupModal) {
            if (manager)
                manager->CloseTopModal();
            return;
        }
    }
}

bool AnchorActivate(Widget* widget)
{
    if (!widget)
        return false;
    // Toggles: a pushed widget goes to over, and one in any other state goes to pushed.
    const int newState = widget->GetState() == Widget::kStatePushed ? Widget::kStateOver : Widget::kStatePushed;
    if (widget->Activate(newState))
        return true;
    // The widget did not take the activation, so its grid's owner decides; with no grid or owner
    // it counts as handled.
    AnchorGrid* grid = widget->FindAnchorGrid();
    if (!grid || !grid->GetOwner())
        return true;
    return grid->GetOwner()->OnAnchorActivated(widget);
}

bool AnchorCommand(int command)
{
    // Command 0 does nothing and succeeds, even without an active anchor.
    if (command == 0)
        return true;
    WindowManager* manager = GetUiWindowManager();
    Widget* active = manager ? manager->GetActiveAnchor() : nullptr;
    switch (command) {
    case 1: return AnchorActivate(active);
    case 2:
        // Delete needs an active widget that has left its normal state, so one at rest is not
        // affected.
        if (!active || active->GetState() == Widget::kStateNormal)
            return false;
        active->SendAction("delete");
        return true;
    // Any other command changes nothing and only reports whether the active widget is pushed.
    default: return active && active->GetState() == Widget::kStatePushed;
    }
}

Widget* AnchorGrid::GetOwnerWidget() const
{
    return owner;
}

void AnchorGrid::FocusOwnerOn(Widget* widget)
{
    if (owner)
        owner->SetFocusChild(widget);
}
