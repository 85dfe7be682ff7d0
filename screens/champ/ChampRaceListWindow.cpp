/*
 * Shows one championship's races as a grid of items stamped from a template, with at most one
 * selected and enlarged. Eval works out the cell size and copies the template, so it has to run
 * before Rebuild, which creates one item per course and lets SetRace fill it. A clicked item sends
 * "selectRace" with its championship and race; HandleAction answers that by moving the selection
 * and still passes the action on.
 */
#include "screens/champ/ChampRaceListWindow.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "game/ChampionshipRace.h"
#include "game/Championships.h"
#include "game/session/GarageModel.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionModels.h"
#include "ui/ClassFactory.h"
#include "ui/LabelWidget.h"

#include <string>

// ChampRaceListItemWidget -------------------------------------------------------------------------

void ChampRaceListItemWidget::Eval(DataNode* node)
{
    ChampItemWidget::Eval(node);
    RequireChild("titleItem", titleItem);
    RequireChild("lapItem", lapItem);
    RequireChild("courseImageItem", courseImageItem);
    // Stored in medal order, so that SetRace can use medal - 1 as the index.
    RequireChild("bronzeCup", cups[0]);
    RequireChild("silverCup", cups[1]);
    RequireChild("goldCup", cups[2]);
    RequireChild("seriesArrow", seriesArrow);
}

bool ChampRaceListItemWidget::OnAnchorActivated(Widget*)
{
    if (championship >= 0 && race >= 0)
        SendAction("joinChampRace %d %d", championship, race);
    return true;
}

int ChampRaceListItemWidget::GetItemCount() const
{
    // An unknown championship counts 0 entries, which makes ClampItemIndex return -1.
    const ChampionshipDef* def = GetChampionship(championship);
    return def ? static_cast<int>(def->courses.size()) : 0;
}

bool ChampRaceListItemWidget::SetRace(int index, int raceIndex)
{
    championship = index;
    race = raceIndex;
    char name[48];
    std::snprintf(name, sizeof name, "test_%d_%d", index, raceIndex);
    SetName(name);
    SetClickAction("selectRace " + std::to_string(index) + " " + std::to_string(raceIndex));
    // Everything shown is blanked before the first early return, so a race that cannot be resolved
    // leaves no cup, arrow or text of an earlier one.
    for (Widget* cup : cups)
        cup->SetVisible(false);
    seriesArrow->SetVisible(false);
    titleItem->SetText(u"");
    lapItem->SetText(u"");
    const ChampionshipDef* def = GetChampionship(index);
    if (!def || raceIndex < 0 || raceIndex >= static_cast<int>(def->courses.size()))
        return false;
    const int courseId = def->courses[static_cast<std::size_t>(raceIndex)];
    const char* courseName = IdCatalog::NameOf("course", courseId);
    DataNode* root = GetDataRoot();
    const DataNode* course = courseName && root ? root->Find(courseName) : nullptr;
    if (!course) {
        LogError("failed to find course data; courseId=%d", courseId);
        return false;
    }
    const std::string image = std::string(course->GetString("folder", "")) + "/" + course->GetString("icon", "");
    courseImageItem->SetBackgroundImage(image.c_str());
    titleItem->SetText(LookupString(courseName));
    const RoomModel* room = GetRoomModel();
    const GarageModel* garage = GetGarageModel();
    // Laps depend on the course, the championship's lap setting and the selected car's class;
    // without both models the lap text stays blank.
    if (room && garage) {
        const int laps = room->ComputeCourseLaps(room->GetCourseOfId(courseId), def->laps,
                                                 static_cast<int>(garage->GetSelectedCarClass()));
        lapItem->SetTextF(u"LAP %d", laps);
    }
    const int medal = GetChampionshipRaceMedalOf(index, raceIndex);
    if (medal >= 1 && medal <= 3)
        cups[medal - 1]->SetVisible(true);
    // The arrow points on to a following race, so the last one has none: a series of 3 courses
    // shows it on races 0 and 1.
    seriesArrow->SetVisible(def->series && raceIndex + 1 < static_cast<int>(def->courses.size()));
    return true;
}

// ChampRaceListWindow ----------------------------------------------------------------------------

ChampRaceListWindow::~ChampRaceListWindow()
{
    delete itemTemplate;
}

void ChampRaceListWindow::Eval(DataNode* node)
{
    ScrollWindowWidget::Eval(node);
    rows = node->GetInt("rows", 1);
    cols = node->GetInt("cols", 1);
    marginX = node->GetFloat("margin.x", 0.0f);
    marginY = node->GetFloat("margin.y", 0.0f);
    gapX = node->GetFloat("gab.x", 0.0f);
    gapY = node->GetFloat("gab.y", 0.0f);
    zoomX = node->GetFloat("zoom.x", 0.0f);
    zoomY = node->GetFloat("zoom.y", 0.0f);
    scrollable = node->GetBool("scrollable", false);
    // Eval may run again, so the earlier copy is freed, and the pointer is cleared in case the new
    // node has no "listItem".
    delete itemTemplate;
    itemTemplate = nullptr;
    if (DataNode* templ = node->Find("listItem"))
        itemTemplate = templ->Clone();
    // Both error returns below leave the item size at 0.
    itemWidth = 0.0f;
    itemHeight = 0.0f;
    // Besides the divisions here, Rebuild divides by cols to find an item's row.
    if (rows < 1 || cols < 1) {
        LogError("ChampRaceListWindow: rows and cols must be 1 or more; id=%s rows=%d cols=%d", GetName(), rows, cols);
        return;
    }
    // Margins on both sides and the gaps between columns come off before dividing. A width of 400
    // with margin 10, gap 20 and 2 columns gives (400 - 20 - 20) / 2 = 180.
    const float width = (GetWidth() - 2.0f * marginX - static_cast<float>(cols - 1) * gapX) / static_cast<float>(cols);
    const float height = (GetHeight() - 2.0f * marginY - static_cast<float>(rows - 1) * gapY) / static_cast<float>(rows);
    // Written as a negated comparison so that a NaN size is refused too.
    if (!(width > 0.0f) || !(height > 0.0f)) {
        LogError("ChampRaceListWindow: items would have no size; id=%s width=%g height=%g", GetName(), width, height);
        return;
    }
    itemWidth = width;
    itemHeight = height;
}

ChampRaceListItemWidget* ChampRaceListWindow::GetItem(int n) const
{
    return n >= 0 && n < GetItemCountShown() ? items[static_cast<std::size_t>(n)] : nullptr;
}

void ChampRaceListWindow::Rebuild(int index)
{
    DeleteChildren();
    // The vector holds plain pointers to the children just deleted, so it is emptied with them,
    // and the selection goes back to none.
    items.clear();
    selected = -1;
    championship = index;
    const ChampionshipDef* def = ::GetChampionship(index);
    // The template's first child is the item definition: its name chooses the widget class and its
    // content is what the item evaluates.
    DataNode* value = itemTemplate ? itemTemplate->FirstChild() : nullptr;
    if (!def || !value || !IsLayoutValid())
        return;
    for (int n = 0; n < static_cast<int>(def->courses.size()); ++n) {
        Widget* widget = CreateWidget(value->NameString());
        auto* item = dynamic_cast<ChampRaceListItemWidget*>(widget);
        if (!item) {
            LogError("ChampRaceListWindow: listItem is no race item; class=%s", value->Name());
            delete widget;
            return;
        }
        AddChild(item, false);
        item->Eval(value);
        const int row = n / cols;
        const int column = n % cols;
        const float x = (itemWidth + gapX) * static_cast<float>(column) + marginX;
        // The y axis points up. A scrolling list starts at y 0 and goes down without using
        // marginY, while a fixed grid starts at marginY and goes up. With height 60 and gap 4, row
        // 2 lies at -128 when scrolling, or at 138 in a fixed grid with margin 10.
        const float y = scrollable ? -(itemHeight + gapY) * static_cast<float>(row)
                                   : (itemHeight + gapY) * static_cast<float>(row) + marginY;
        item->SetBounds(x, y, x + itemWidth, y + itemHeight);
        item->SetVisible(true);
        // Needs the child pointers that Eval has just looked up. The result is ignored on purpose
        // of indexing: a race without course data keeps its item, so items[n] stays race n.
        item->SetRace(index, n);
        items.push_back(item);
    }
    UpdateScrollRange();
}

void ChampRaceListWindow::Zoom(int raceIndex, float sign)
{
    ChampRaceListItemWidget* item = GetItem(raceIndex);
    if (!item)
        return;
    const Rect& r = item->GetBounds();
    // Moves every edge outward for sign 1 and inward for -1, so each enlargement must be undone
    // exactly once. With zoomX 4, edges 10 and 190 become 6 and 194, then return.
    item->SetBounds(r.min.x - sign * zoomX, r.min.y - sign * zoomY, r.max.x + sign * zoomX, r.max.y + sign * zoomY);
}

void ChampRaceListWindow::SelectRace(int raceIndex)
{
    if (raceIndex == selected)
        return;
    if (ChampRaceListItemWidget* old = GetItem(selected)) {
        // The old item shrinks while selected still names it.
        Zoom(selected, -1.0f);
        old->SetSelected(false);
    }
    // An index outside the list clears the selection, and GetItem(-1) then yields null, so nothing
    // is enlarged.
    selected = GetItem(raceIndex) ? raceIndex : -1;
    if (ChampRaceListItemWidget* item = GetItem(selected)) {
        Zoom(selected, 1.0f);
        item->SetSelected(true);
    }
}

bool ChampRaceListWindow::HandleAction(Widget* source, DataNode* action)
{
    std::string word, a1, a2, a3;
    SplitActionArgs(action, word, a1, a2, a3);
    // The championship is compared so that a selection meant for another one does not move this
    // list.
    if (word == "selectRace" && std::atoi(a1.c_str()) == championship)
        SelectRace(std::atoi(a2.c_str()));
    // The window above decides what a selection means.
    return ScrollWindowWidget::HandleAction(source, action);
}
