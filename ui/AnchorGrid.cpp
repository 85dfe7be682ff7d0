#include "ui/AnchorGrid.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "ui/WidgetData.h"
#include "ui/WidgetHooks.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <algorithm>

AnchorGrid::AnchorGrid(WindowWidget* owner) : owner(owner)
{
    if (WindowManager* manager = GetUiWindowManager())
        manager->RegisterAnchorNode(this);
}

AnchorGrid::~AnchorGrid()
{
    if (WindowManager* manager = GetUiWindowManager())
        manager->UnregisterAnchorNode(this);
}

void AnchorGrid::Load(DataNode* node)
{
    ghost = GetWidgetAttribute(node, "ghost") != nullptr;
}

void AnchorGrid::Add(Widget* widget, int row, int column, bool shared)
{
    if (!widget)
        return;
    const int key = CellKey(row, column);
    widget->SetAnchorIndex(key);
    if (shared) {
        sharedCells[key].push_back(widget);
        return;
    }
    if (!cells.emplace(key, widget).second)
        LogError("anchor(%d,%d)[%s] is already exists!", row, column, widget->GetName());
}

bool AnchorGrid::IsUsable(const Widget* widget)
{
    return widget && widget->IsEnabled() && widget->IsShown();
}

Widget* AnchorGrid::GetBlockedWidget()
{
    // One disabled window stands for every blocked cell of every grid; it lives for the run.
    static WindowWidget* blocked = [] {
        auto* window = new WindowWidget();
        window->SetEnabled(false);
        return window;
    }();
    return blocked;
}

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

Widget* AnchorGrid::FindEntryWidget(int direction) const
{
    const AnchorGrid* grid = this;
    Widget* candidate = owner ? owner->GetDefaultFocusChild() : nullptr;
    while (candidate && candidate->HasAnchorGrid()) {
        grid = static_cast<WindowWidget*>(candidate)->GetAnchorGrid();
        candidate = grid->owner->GetDefaultFocusChild();
    }
    if (candidate && candidate->GetAnchorIndex() != -1)
        return candidate;
    if (Widget* preferred = grid->owner ? grid->owner->GetDefaultAnchor() : nullptr)
        return preferred;
    // The first (or last) usable widget in key order, shared cells included.
    const bool last = direction == 0 || direction == 2;
    Widget* best = nullptr;
    int bestKey = 0;
    auto consider = [&](int key, Widget* widget) {
        if (!IsUsable(widget))
            return;
        if (!best || (last ? key > bestKey : key < bestKey)) {
            best = widget;
            bestKey = key;
        }
    };
    for (const auto& cell : grid->cells)
        consider(cell.first, cell.second);
    for (const auto& shared : grid->sharedCells) {
        for (Widget* widget : shared.second)
            consider(shared.first, widget);
    }
    return best;
}

bool AnchorGrid::HoldsWidget(const Widget* widget) const
{
    if (!widget)
        return false;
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
    if (manager && HoldsWidget(manager->GetActiveAnchor()))
        manager->SetActiveAnchor(nullptr, nullptr);
    cells.clear();
    sharedCells.clear();
}

bool AnchorGrid::HasAncestor(const AnchorGrid* grid) const
{
    for (const AnchorGrid* g = parent; g; g = g->parent) {
        if (g == grid)
            return true;
    }
    return false;
}
