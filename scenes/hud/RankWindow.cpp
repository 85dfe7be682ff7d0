/*
 * Fills the ranking's racer and observer rows and handles clicks on them. Eval binds the row
 * widgets, hides them and takes team boxes, row spacing and name colours from the layout's first
 * rows. ShowRows then sets how many rows are visible and which slot is the viewer's own, and
 * SetRow or SetReplayRow fills single rows. A click is turned into a row number, kept in
 * clickedRow, from which HandleAction finds the seat through rowSlots.
 */
#include "scenes/hud/RankWindow.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "device/InputEvent.h"
#include "game/session/GameSession.h"
#include "render/AnimationManager.h"
#include "ui/LabelWidget.h"
#include "ui/UiContext.h"
#include "ui/WidgetDrawable.h"

#include <cstdio>
#include <cstring>

namespace {

template <class T>
void RequireRankWidget(RankWindow& window, const char* format, int n, T*& out)
{
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    window.RequireChild(name, out);
    out->SetVisible(false);
}

// Null widgets are skipped, so callers need not test each part of a row.
void ShowIf(Widget* widget, bool shown)
{
    if (widget)
        widget->SetVisible(shown);
}

const char16_t* OnLoadText()
{
    const char16_t* text = LookupString("str_on_load");
    return text ? text : u"";
}

}  // namespace

RankWindow::~RankWindow()
{
    for (WidgetDrawable*& box : teamBoxes)
        SafeRelease(box);
}

// Rows are numbered through: the racers' rows first, the observers' directly after them.
// HandleMouse counts the same way.
Widget* RankWindow::GetKick(int row) const
{
    if (row >= 0 && row < kRankRows)
        return kicks[row];
    if (row >= kRankRows && row < kRankRows + kObserverRows)
        return observerKicks[row - kRankRows];
    return nullptr;
}

void RankWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    for (int n = 1; n <= kRankRows; ++n) {
        RequireRankWidget(*this, "rankNo%d", n, numbers[n - 1]);
        RequireRankWidget(*this, "rankName%d", n, names[n - 1]);
        RequireRankWidget(*this, "rankState%d", n, states[n - 1]);
        RequireRankWidget(*this, "rankKick%d", n, kicks[n - 1]);
    }
    for (int n = 1; n <= kObserverRows; ++n) {
        RequireRankWidget(*this, "rankObserverIcon%d", n, observerIcons[n - 1]);
        RequireRankWidget(*this, "rankObserverName%d", n, observerNames[n - 1]);
        RequireRankWidget(*this, "rankObserverState%d", n, observerStates[n - 1]);
        RequireRankWidget(*this, "rankObserverKick%d", n, observerKicks[n - 1]);
    }
    for (int t = 0; t < kTeamBoxes; ++t) {
        SafeRelease(teamBoxes[t]);
        // The number background of row t in the layout is the box of team t. SetRow later puts
        // other backgrounds on these labels, so a reference of the window's own keeps each box
        // alive.
        teamBoxes[t] = numbers[t]->GetBackground();
        if (teamBoxes[t])
            teamBoxes[t]->AddRef();
        else
            LogError("can't get team color box for %d in rankWindow [%s]", t, GetName());
    }
    // The step between the upper edges of the first two rows: 300 and 280 give 20. HandleMouse
    // divides by it, so it must be above zero there.
    rowSpacing = int(numbers[0]->GetBounds().max.y - numbers[1]->GetBounds().max.y);
    if (rowSpacing <= 0)
        LogError("RankWindow: rows do not step down; window=%s spacing=%d", GetName(), rowSpacing);
    // The layout colours the first name as the viewer's own and the second as any other. Both are
    // copied because SetRow recolours these labels.
    const float* own = names[0]->GetColor();
    const float* other = names[1]->GetColor();
    std::memcpy(ownColor, own, sizeof ownColor);
    std::memcpy(otherColor, other, sizeof otherColor);
}

bool RankWindow::HandleMouse(const InputEvent& event)
{
    if (!HitTest(event) || event.type != InputEvent::kButtonDown || event.button != InputEvent::kLeft)
        return false;
    // Rows count down from the upper edge; a layout whose rows do not step down has no rows.
    if (rowSpacing <= 0)
        return false;
    // With the upper edge at 400 and a step of 20, a click at 355 gives 45 / 20, which is row 2.
    const int row = int(bounds.max.y - event.y) / rowSpacing;
    if (row < 0 || row >= kRankRows + kObserverRows)
        return false;
    // Set before the kick button gets the event, because HandleAction reads it to learn whose
    // button was pressed.
    clickedRow = row;
    // The children are placed relative to the window, so they get a moved copy; the caller's event
    // stays as it was.
    InputEvent local = event;
    local.Translate(bounds.min.x, bounds.min.y);
    Widget* kick = GetKick(row);
    if (kick && kick->IsShown() && kick->HitTest(local) && kick->HandleMouse(local))
        return true;
    // Beside its kick button an observer's row does not take the click, while a racer's row fires
    // the window's own action.
    if (row >= kRankRows)
        return false;
    FireAction();
    return true;
}

bool RankWindow::HandleAction(Widget* source, DataNode* action)
{
    std::string command, a1, a2, a3;
    SplitActionArgs(action, command, a1, a2, a3);
    LogInfo("cmd: %s %s %s %s", command.c_str(), a1.c_str(), a2.c_str(), a3.c_str());
    if (command == "kick") {
        // The button goes at once, so a second click finds nothing to press.
        if (source)
            source->SetVisible(false);
        // A racer's row names its seat; the ranking need not follow the grid the session counts
        // places by, so the seat is asked empty directly. The observer rows are their seats.
        GameSession* session = GetGameSession();
        if (session && clickedRow >= 0 && clickedRow < kRankRows && rowSlots[clickedRow] >= 0)
            session->SetSeatState(rowSlots[clickedRow], static_cast<int>(kSlotOpen));
        else if (session)
            session->KickByRank(clickedRow);
    }
    return true;
}

// Belongs before SetRow: it stores the own slot SetRow colours by, and showState turns on the
// state and kick of every used row, which SetRow then settles for each slot.
void RankWindow::ShowRows(int count, int own, bool showState)
{
    for (int row = 0; row < kRankRows; ++row) {
        const bool used = row < count;
        ShowIf(numbers[row], used);
        ShowIf(names[row], used);
        ShowIf(states[row], used && showState);
        ShowIf(kicks[row], used && showState);
        // A row out of use forgets its slot, so a later kick cannot reach the seat it last showed.
        if (!used)
            rowSlots[row] = -1;
    }
    rowCount = count;
    ownSlot = own;
}

// The kick button is offered only while the slot is still loading, and only if kicking is enabled.
void RankWindow::SetLoadState(LabelWidget* state, Widget* kick, bool loading)
{
    if (loading && state)
        state->SetText(OnLoadText());
    ShowIf(state, loading);
    ShowIf(kick, loading && kickEnabled);
}

void RankWindow::SetRow(int slot, int row, bool animate, bool showLoadState)
{
    if (row < 0 || row >= kRankRows || !numbers[row])
        return;
    const GameSession* session = GetGameSession();
    int team = 0;
    if (session && session->GetTeamCount() > 1)
        team = session->GetSlotTeam(slot);
    // Without teams, team stays 0 and every row takes the first box; a team without a box clears
    // the background.
    numbers[row]->SetBackground(team >= 0 && team < kTeamBoxes ? teamBoxes[team] : nullptr);
    LabelWidget* name = names[row];
    // Read before the new text is set: a row filled for the first time does not animate, only one
    // whose name is replaced.
    const bool hadName = !name->GetText().empty();
    const char16_t* text = u"";
    if (session && slot >= 0 && slot < kRoomSlotCount)
        text = session->GetRoomSlots()[slot].name;
    name->SetText(text);
    name->SetColorRGBA(slot == ownSlot ? ownColor : otherColor);
    rowSlots[row] = slot;
    // Without a session nothing counts as loading, so state and kick are hidden.
    const bool loading = showLoadState && session && !session->IsSlotLoaded(slot);
    SetLoadState(states[row], kicks[row], loading);
    // Nobody kicks himself.
    if (session && slot == session->GetMySlot())
        ShowIf(kicks[row], false);
    if (animate && hadName && name->GetAnimation()) {
        if (AnimationManager* animations = GetUiAnimationManager()) {
            // An animation still running from an earlier change is stopped before it is played
            // again.
            animations->Stop(name->GetAnimation());
            animations->Play(name->GetAnimation(), true);
        }
    }
}

// Text, team and highlight come from the caller and no session is asked. The row's slot, state and
// kick button are left untouched.
void RankWindow::SetReplayRow(int row, const char16_t* text, int teamIndex, bool highlight)
{
    if (row < 0 || row >= kRankRows || !numbers[row])
        return;
    ShowIf(numbers[row], true);
    ShowIf(names[row], true);
    numbers[row]->SetBackground(teamIndex >= 0 && teamIndex < kTeamBoxes ? teamBoxes[teamIndex] : nullptr);
    names[row]->SetText(text ? text : u"");
    names[row]->SetColorRGBA(highlight ? ownColor : otherColor);
}

// A null name hides that observer's whole row; an empty one still shows it, with its icon. The
// load state is asked for the seat that belongs to the row, counted from kFirstObserverSlot.
void RankWindow::SetObservers(const char16_t* first, const char16_t* second)
{
    const char16_t* given[kObserverRows] = {first, second};
    const GameSession* session = GetGameSession();
    for (int i = 0; i < kObserverRows; ++i) {
        if (!observerNames[i])
            continue;
        if (!given[i]) {
            ShowIf(observerIcons[i], false);
            ShowIf(observerNames[i], false);
            ShowIf(observerStates[i], false);
            ShowIf(observerKicks[i], false);
            continue;
        }
        observerNames[i]->SetText(given[i]);
        ShowIf(observerIcons[i], true);
        ShowIf(observerNames[i], true);
        const bool loading = session && !session->IsSlotLoaded(kFirstObserverSlot + i);
        SetLoadState(observerStates[i], observerKicks[i], loading);
    }
}

// An observer's slot decides the row by itself and the whole row is hidden. For other slots only
// the row argument counts, and just state and kick go; number and name stay on the screen.
void RankWindow::ClearEntry(int slot, int row)
{
    if (slot >= kFirstObserverSlot && slot < kFirstObserverSlot + kObserverRows) {
        const int i = slot - kFirstObserverSlot;
        ShowIf(observerIcons[i], false);
        ShowIf(observerNames[i], false);
        ShowIf(observerStates[i], false);
        ShowIf(observerKicks[i], false);
        return;
    }
    if (row < 0 || row >= kRankRows)
        return;
    ShowIf(states[row], false);
    ShowIf(kicks[row], false);
}
