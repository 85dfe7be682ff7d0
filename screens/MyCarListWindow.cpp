/*
 * Lays the player's cars out as a grid of icon buttons and tracks which one is selected and how
 * many show. Eval reads the layout and works out the cell size, Fill picks the cars its filters
 * admit and builds their buttons, and HandleAction moves the selection when a button is pressed.
 * The button, item id and car id vectors share one index, which the selection and the reveal count
 * also use. Eval must run before Fill, since the buttons are placed by the cell size.
 */
#include "screens/MyCarListWindow.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "game/CarIcon.h"
#include "game/CarStats.h"
#include "game/session/GarageModel.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionModels.h"
#include "ui/ButtonWidget.h"
#include "ui/ImageDrawable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr float kDimmed[4] = {1.0f, 1.0f, 1.0f, 0.3f};
constexpr float kFull[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr int kClassCount = 6;
constexpr int kNoClass = 6;

}  // namespace

void MyCarListWindow::Eval(DataNode* node)
{
    ScrollWindowWidget::Eval(node);
    if (node) {
        // At least one column and one row, since both are divisors below and cols also divides in
        // Fill and AddButton.
        cols = std::max(1, node->GetInt("cols", 3));
        rows = std::max(1, node->GetInt("rows", 15));
        marginX = node->GetFloat("margin.x", 10.0f);
        marginY = node->GetFloat("margin.y", 10.0f);
        gapX = node->GetFloat("gab.x", 5.0f);
        gapY = node->GetFloat("gab.y", 5.0f);
        zoomX = node->GetFloat("zoom.x", 5.0f);
        zoomY = node->GetFloat("zoom.y", 5.0f);
        scrollable = node->GetBool("scrollable", false);
    }
    // What the margins and gaps leave is shared out evenly: a width of 330 with 3 columns, margins
    // of 10 and gaps of 5 gives (330 - 20 - 10) / 3 = 100.
    cellWidth = (GetWidth() - 2.0f * marginX - static_cast<float>(cols - 1) * gapX) / static_cast<float>(cols);
    // Uses the configured rows, not gridRows, so a longer car list adds rows without shrinking the
    // cells.
    cellHeight = (GetHeight() - 2.0f * marginY - static_cast<float>(rows - 1) * gapY) / static_cast<float>(rows);
    revealed = cols;
    gridRows = rows;
}

void MyCarListWindow::FillAllClasses(bool roomMode, bool withBasic, bool withOwned)
{
    const bool all[kClassCount] = {true, true, true, true, true, true};
    Fill(roomMode, withBasic, withOwned, all);
}

void MyCarListWindow::Fill(bool roomMode, bool withBasic, bool withOwned, const bool classes[6])
{
    // The vectors hold plain pointers to the children, so they are emptied together with them; an
    // early return below leaves an empty grid with nothing selected.
    DeleteChildren();
    buttons.clear();
    itemIds.clear();
    carIds.clear();
    selected = -1;
    const RoomModel* room = GetRoomModel();
    const GarageModel* garage = GetGarageModel();
    if (!room || !garage)
        return;
    std::uint32_t minGrade = 0;
    std::uint32_t maxGrade = UINT32_MAX;
    if (roomMode) {
        minGrade = room->GetGradeMin();
        maxGrade = room->GetGradeMax();
    }
    auto admitted = [&](const CarStat& stat) {
        // A car below every class threshold (class 6) counts under the last mark, "F".
        const int mark = stat.carClass == kNoClass ? kClassCount - 1 : stat.carClass;
        if (mark < 0 || mark >= kClassCount || !classes[mark])
            return false;
        // A negative grade counts as 0; cast as it is, it would become a huge unsigned number.
        const auto grade = static_cast<std::uint32_t>(std::max(stat.grade, 0));
        return !roomMode || (grade >= minGrade && grade <= maxGrade);
    };
    // The cars are gathered first: the fixed grid numbers its anchor rows from the bottom, so it
    // needs to know how many rows the cars take.
    struct Entry {
        std::uint32_t itemId;
        int carId;
        bool chosen;
    };
    std::vector<Entry> entries;
    if (withOwned) {
        for (const OwnedCar& car : garage->GetOwnedCars()) {
            const CarStat* stat = FindOwnedCarStat(car.itemId);
            if (!stat || !admitted(*stat))
                continue;
            const bool chosen = car.itemId == garage->GetSelectedCarItemId();
            entries.push_back({car.itemId, static_cast<int>(car.carId), chosen});
        }
    }
    if (withBasic) {
        std::vector<int> ids;
        IdCatalog::GetIds("car", ids);
        for (int carId : ids) {
            const CarStat* stat = FindCarStat(carId);
            if (!stat) {
                LogError("basic car cache does not exist. carid=%d", carId);
                continue;
            }
            if (!admitted(*stat))
                continue;
            if (stat->locked) {
                bool unlocked = false;
                for (const ItemInfo& item : garage->GetShopItems())
                    unlocked = unlocked || item.IsCar(carId);
                if (!unlocked)
                    continue;
            }
            // An owned car is matched by item id. A basic car has item 0, so it is matched by car
            // id, and only while no owned item is selected.
            const bool chosen =
                garage->GetSelectedCarItemId() == 0 && garage->GetSelectedCarId() == static_cast<std::uint32_t>(carId);
            entries.push_back({0, carId, chosen});
        }
    }
    // Rounded up: 47 cars in 3 columns give (47 + 2) / 3 = 16 rows, so with 15 configured rows
    // gridRows becomes 16. It must be set before AddButton, which numbers anchors and names from
    // it.
    const int usedRows = (static_cast<int>(entries.size()) + cols - 1) / cols;
    gridRows = std::max(rows, usedRows);
    for (const Entry& entry : entries)
        AddButton(entry.itemId, entry.carId, entry.chosen);
    if (scrollable)
        UpdateScrollRange();
    ApplyReveal();
}

void MyCarListWindow::AddButton(std::uint32_t itemId, int carId, bool highlight)
{
    const int index = static_cast<int>(buttons.size());
    const int row = index / cols;
    const int column = index % cols;
    auto* button = new ButtonWidget();
    const std::string icon = CarIconPath(carId);
    if (!icon.empty()) {
        auto* over = new ImageDrawable(icon.c_str(), nullptr, 0, 1.0f);
        auto* normal = new ImageDrawable(icon.c_str(), nullptr, 0, 1.0f);
        normal->SetColor(kDimmed);
        button->SetNormalDrawable(normal);
        button->SetOverDrawable(over);
    }
    AddChild(button, false);
    // More cars than the grid's rows: the rows below the last grow the grid downwards, and every
    // anchor row stays 1 or above (a row of 0 or below would share its key with another cell).
    RegisterAnchor(button, scrollable ? row : gridRows - row, column, false);
    char text[48];
    std::snprintf(text, sizeof text, "selectCar %u %d", itemId, carId);
    auto action = std::make_unique<DataNode>("__none__");
    if (action->ParseBuffer(text, std::strlen(text)))
        button->SetAction(action.release());
    char name[32];
    std::snprintf(name, sizeof name, "test_%d_%d", gridRows - row, column);
    button->SetName(name);
    // With a height of 540, margin 10, cell height 30 and gap 5, row 2 has top 80 and spans y 430
    // to 460. A scrollable list starts at 0 instead, so its row 2 spans -100 to -70.
    const float left = (cellWidth + gapX) * static_cast<float>(column) + marginX;
    const float top = scrollable ? -(cellHeight + gapY) * static_cast<float>(row)
                                 : (cellHeight + gapY) * static_cast<float>(row) + marginY;
    // UI y grows upward: the first row stands at the top of the window.
    const float y1 = scrollable ? top : GetHeight() - top;
    button->Create(left, y1 - cellHeight, left + cellWidth, y1);
    buttons.push_back(button);
    itemIds.push_back(itemId);
    carIds.push_back(carId);
    if (highlight) {
        selected = index;
        // After Create, because Highlight grows the bounds that Create has set.
        Highlight(button, true);
    }
}

// Works on the current bounds, so calls for a button must alternate on and off: 100 to 130 with a
// zoom of 5 becomes 95 to 135, then 100 to 130 again. Two calls with on would grow it twice.
void MyCarListWindow::Highlight(ButtonWidget* button, bool on)
{
    if (!button)
        return;
    const Rect& r = button->GetBounds();
    const float grow = on ? 1.0f : -1.0f;
    button->SetBounds(r.min.x - zoomX * grow, r.min.y - zoomY * grow, r.max.x + zoomX * grow, r.max.y + zoomY * grow);
    if (WidgetDrawable* normal = button->GetNormalDrawable())
        normal->SetColor(on ? kFull : kDimmed);
}

bool MyCarListWindow::HandleAction(Widget* source, DataNode* action)
{
    if (scrollable && ScrollWindowWidget::HandleAction(source, action))
        return true;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] != source)
            continue;
        // Pressing the selected button again is taken as handled, which also keeps it from growing
        // twice.
        if (static_cast<int>(i) == selected)
            return true;
        if (selected >= 0)
            Highlight(buttons[static_cast<std::size_t>(selected)], false);
        selected = static_cast<int>(i);
        Highlight(buttons[i], true);
        // Reported as not handled although the selection has moved, so the button's action is left
        // for others to act on; GetSelection already gives the new car.
        return false;
    }
    return false;
}

Widget* MyCarListWindow::GetDefaultAnchor()
{
    return selected >= 0 ? buttons[static_cast<std::size_t>(selected)] : nullptr;
}

void MyCarListWindow::GetSelection(std::uint32_t& itemId, int& carId) const
{
    itemId = 0;
    carId = 0;
    if (selected < 0)
        return;
    itemId = itemIds[static_cast<std::size_t>(selected)];
    carId = carIds[static_cast<std::size_t>(selected)];
}

// The height is added to what already shows; it is not a total. Only whole rows count: with a step
// of 35, a height of 100 gives 2 rows, or 6 more buttons in 3 columns, and the remaining 30 is
// dropped.
void MyCarListWindow::RevealRows(float height)
{
    const float step = cellHeight + gapY;
    if (step > 0.0f)
        revealed += static_cast<int>(height / step) * cols;
    ApplyReveal();
}

void MyCarListWindow::RevealAll()
{
    revealed = static_cast<int>(buttons.size());
    ApplyReveal();
}

void MyCarListWindow::ApplyReveal()
{
    // In the order the buttons were added: a partly filled last row shows its first cells.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->SetVisible(static_cast<int>(i) < revealed);
}
