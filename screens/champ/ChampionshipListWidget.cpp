/*
 * Fills a fixed grid of item widgets with the slice of championships that belongs to the current
 * page. The grid is stamped once from the layout node, and the number of stamped items then serves
 * as the page size in all paging arithmetic. The list of championships is not stored: it is worked
 * out afresh from the class switches whenever it is needed, so a changed switch shows only after
 * the next RebuildPage. A click travels as a slot number, is turned into a championship index
 * through the item in that slot, and only then goes out as the configured select action.
 */
#include "screens/champ/ChampionshipListWidget.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "game/ChampionshipRace.h"
#include "game/Championships.h"
#include "ui/CardWidget.h"
#include "ui/ClassFactory.h"
#include "ui/LabelWidget.h"

#include <algorithm>
#include <cstring>

namespace {

// The card of a required licence: the grade name of level 1..6; none for 0.
constexpr const char* kGradeNames[kCarClassCount] = {"L1", "L2", "L3", "L4", "L5", "F"};

}  // namespace

// ChampionshipListItemWidget ---------------------------------------------------------------------

void ChampionshipListItemWidget::Eval(DataNode* node)
{
    ChampItemWidget::Eval(node);
    RequireChild("titleItem", titleItem);
    RequireChild("classCard", classCard);
    RequireChild("bronzeCup", cups[0]);
    RequireChild("silverCup", cups[1]);
    RequireChild("goldCup", cups[2]);
}

Widget* ChampionshipListItemWidget::GetClassCard() const
{
    return classCard;
}

int ChampionshipListItemWidget::GetItemCount() const
{
    return static_cast<int>(ChampionshipListWidget::ListedChampionships().size());
}

void ChampionshipListItemWidget::SetItem(int index)
{
    // An index without a definition, such as the -1 RebuildPage passes for a spare slot, is stored
    // as -1, which is how HandleAction recognises an empty item.
    const ChampionshipDef* def = GetChampionship(index);
    championship = def ? index : -1;
    // Items are reused from page to page, so the cup of the championship shown before has to go
    // before one is chosen for the new one.
    for (Widget* cup : cups)
        cup->SetVisible(false);
    if (!def) {
        titleItem->SetText(u"");
        classCard->SetVisible(false);
        SetSelected(false);
        return;
    }
    titleItem->SetText(def->title.c_str());
    const int level = def->licenseLevel;
    // Level 0 asks for no licence and hides the card; level 1 takes entry 0 of the grade names,
    // hence the minus one.
    classCard->SetVisible(level >= 1 && level <= kCarClassCount);
    if (level >= 1 && level <= kCarClassCount)
        classCard->ShowCard(kGradeNames[level - 1]);
    const int medal = GetChampionshipMedalOf(index);
    if (medal >= 1 && medal <= 3)
        cups[medal - 1]->SetVisible(true);
}

// ChampionshipListWidget -------------------------------------------------------------------------

ChampionshipListWidget::~ChampionshipListWidget()
{
    delete selectAction;
}

void ChampionshipListWidget::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    // Eval drops the copy of an earlier run first; the clone belongs to this widget and is freed
    // in the destructor.
    delete selectAction;
    selectAction = nullptr;
    if (DataNode* action = node->Find("selectAction"))
        selectAction = action->Clone();
    const char* type = node->GetString("itemType", "championship");
    if (std::strcmp(type, "championship") != 0) {
        LogError("Cann't know list item type.");
        return;
    }
    sizeX = node->GetFloat("size.x", 0.0f);
    sizeY = node->GetFloat("size.y", 0.0f);
    marginLeft = node->GetFloat("margin.left", 0.0f);
    marginRight = node->GetFloat("margin.right", 0.0f);
    marginTop = node->GetFloat("margin.top", 0.0f);
    marginBottom = node->GetFloat("margin.bottom", 0.0f);
    rowGap = node->GetFloat("margin.rowGab", 0.0f);
    columnGap = node->GetFloat("margin.columnGab", 0.0f);
    Layout(node->Find("listItem"));
}

// Stamps items while a whole one still fits; gaps count only between items. With width 380, height
// 216, margins of 8, items of 180 x 64 and gaps of 4, the usable area is 364 x 200: lefts 0 and
// 184 fit (184 + 180 = 364), as do tops 0, 68 and 136 (136 + 64 = 200), so a page holds 2 x 3 = 6
// items.
void ChampionshipListWidget::Layout(DataNode* templ)
{
    DataNode* value = templ ? templ->FirstChild() : nullptr;
    if (!value)
        return;   // nothing to stamp: an empty grid
    // The size check also keeps the loops below finite, since each step is an item size plus a gap
    // that is not negative.
    if (sizeX <= 0.0f || sizeY <= 0.0f || rowGap < 0.0f || columnGap < 0.0f) {
        LogError("ChampionshipListWidget: item size must be above 0; id=%s size=%gx%g", GetName(), sizeX, sizeY);
        return;
    }
    const float width = GetWidth() - marginLeft - marginRight;
    const float height = GetHeight() - marginTop - marginBottom;
    for (float top = 0.0f; top + sizeY <= height; top += sizeY + rowGap) {
        for (float left = 0.0f; left + sizeX <= width; left += sizeX + columnGap) {
            Widget* widget = CreateWidget(value->NameString());
            auto* item = dynamic_cast<ChampionshipListItemWidget*>(widget);
            if (!item) {
                LogError("ChampionshipListWidget: listItem is no championship item; class=%s", value->Name());
                delete widget;
                return;
            }
            AddChild(item, false);
            item->Eval(value);
            const float x = marginLeft + left;
            // Here y grows upwards while top counts down from the upper margin. In the example
            // above the rows get y = 216 - 8 - 0 - 64 = 144, then 76, then 8.
            const float y = GetHeight() - marginTop - top - sizeY;
            item->SetBounds(x, y, x + sizeX, y + sizeY);
            item->SetVisible(true);
            // The size before push_back is the slot this item is about to take, so the number in
            // the action is the one GetItem expects.
            item->SetClickAction("pickChampionship " + std::to_string(items.size()));
            items.push_back(item);
        }
    }
}

// The licence level itself is the number of the class switch, so level 2 is listed while switch 2
// is on. The range test comes first and keeps a level outside the switches from reaching
// GetClassFilter.
std::vector<int> ChampionshipListWidget::ListedChampionships()
{
    std::vector<int> listed;
    for (int index = 0; index < GetChampionshipCount(); ++index) {
        const ChampionshipDef* def = GetChampionship(index);
        if (def && def->licenseLevel >= 0 && def->licenseLevel < kCarClassCount && GetClassFilter(def->licenseLevel))
            listed.push_back(index);
    }
    return listed;
}

int ChampionshipListWidget::GetPageCount() const
{
    const int size = GetPageSize();
    const int count = static_cast<int>(ListedChampionships().size());
    // Rounds up: 7 championships on pages of 6 give (7 + 5) / 6 = 2. An empty list still counts as
    // one page, which keeps the clamp in RebuildPage valid.
    return size > 0 ? std::max(1, (count + size - 1) / size) : 1;
}

ChampionshipListItemWidget* ChampionshipListWidget::GetItem(int n) const
{
    return n >= 0 && n < GetPageSize() ? items[static_cast<std::size_t>(n)] : nullptr;
}

void ChampionshipListWidget::RebuildPage()
{
    const std::vector<int> listed = ListedChampionships();
    // Switching classes can shorten the list below the page last shown, so the page is brought
    // back into range before it is used as an offset.
    page = std::clamp(page, 0, GetPageCount() - 1);
    const std::size_t first = static_cast<std::size_t>(page) * items.size();
    for (std::size_t n = 0; n < items.size(); ++n) {
        // On page 1 with 6 items and 7 championships, slot 0 shows entry 6 and slots 1 to 5 get
        // -1. A selection that is on another page or filtered out is kept, just not highlighted.
        const int index = first + n < listed.size() ? listed[first + n] : -1;
        items[n]->SetItem(index);
        items[n]->SetSelected(index >= 0 && index == selected);
    }
}

void ChampionshipListWidget::NextPage()
{
    if (page + 1 < GetPageCount()) {
        ++page;
        RebuildPage();
    }
}

void ChampionshipListWidget::PreviousPage()
{
    if (page > 0) {
        --page;
        RebuildPage();
    }
}

// Unlike a click, this sends no select action, so the caller has to refresh whatever depends on
// the selection. A championship the class switches hide is still selected, but the page stays
// where it was.
void ChampionshipListWidget::SelectChampionship(int index)
{
    selected = GetChampionship(index) ? index : -1;
    if (selected >= 0 && GetPageSize() > 0) {
        const std::vector<int> listed = ListedChampionships();
        const auto it = std::find(listed.begin(), listed.end(), selected);
        if (it != listed.end())
            page = static_cast<int>(it - listed.begin()) / GetPageSize();
    }
    RebuildPage();
}

bool ChampionshipListWidget::HandleAction(Widget* source, DataNode* action)
{
    std::string word, a1, a2, a3;
    SplitActionArgs(action, word, a1, a2, a3);
    if (word != "pickChampionship")
        return WindowWidget::HandleAction(source, action);
    ChampionshipListItemWidget* item = GetItem(std::atoi(a1.c_str()));
    // A click on an empty slot is consumed without touching the selection.
    if (!item || item->GetItemIndex() < 0)
        return true;
    selected = item->GetItemIndex();
    RebuildPage();
    // Sent last, because the receiver reads the new choice back through GetSelectedChampionship.
    if (selectAction)
        DispatchAction(selectAction);
    return true;
}
