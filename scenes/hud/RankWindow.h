#pragma once
// RankWindow ("rankWindow"): the race's standings. Up to twelve rank rows, each a number box
// coloured by team, the racer's name, a loading state and a kick button, and two rows for the
// observer seats 12 and 13. The race scene fills it while the racers load and while they race, the
// replay scene from the recorded standings. Before the countdown the room owner may kick a racer
// that is still loading; a click on a rank row fires the window's own action, and the owner reads
// the row with GetClickedRow.
//
//     rankWindow ( id rankWin  ...  label ( id rankNo1 ... ) label ( id rankName1 ... )
//                  label ( id rankState1 ... ) button ( id rankKick1, action ( kick ) ) ... )
//
//     rank->ShowRows(count, viewSlot, beforeCountdown);
//     rank->SetRow(slot, racer.rank, true, beforeCountdown);
//
// Every row widget is required (Eval throws "Could not find widget '%s'"). The team colour boxes
// are the backgrounds the data gives the number boxes of rows 0..3; the own and other name colours
// are the text colours of the names of rows 0 and 1. Main thread only.

#include "ui/WindowWidget.h"

class LabelWidget;
class WidgetDrawable;

class RankWindow : public WindowWidget {
public:
    static constexpr int kRankRows = 12;
    static constexpr int kObserverRows = 2;
    static constexpr int kTeamBoxes = 4;
    static constexpr int kFirstObserverSlot = 12;

    RankWindow() = default;
    ~RankWindow() override;

    void Eval(DataNode* node) override;
    bool HandleMouse(const InputEvent& event) override;
    // "kick": hides the kick button that sent it and asks the session to kick the clicked row's
    // racer. Every action counts as handled.
    bool HandleAction(Widget* source, DataNode* action) override;

    // Rows below count show number and name (state and kick too when showState); the rest hide.
    void ShowRows(int count, int ownSlot, bool showState);
    // Fills a rank row from a room slot (team box, name, loading state); animate restarts the
    // name's animation when the row already showed a name.
    void SetRow(int slot, int row, bool animate, bool showLoadState);
    // A replay's row: the team box of teamIndex, the text, the own colour when highlighted.
    void SetReplayRow(int row, const char16_t* text, int teamIndex, bool highlight);
    // The observer rows; a null name hides its row.
    void SetObservers(const char16_t* first, const char16_t* second);
    // The slot finished loading: its state and kick button go (observer seats: their whole row).
    void ClearEntry(int slot, int row);
    int GetClickedRow() const { return clickedRow; }
    void SetOwnSlot(int slot) { ownSlot = slot; }
    int GetOwnSlot() const { return ownSlot; }
    int GetRowCount() const { return rowCount; }
    int GetRowSpacing() const { return rowSpacing; }
    // Takes effect when rows are next filled.
    void SetKickEnabled(bool on) { kickEnabled = on; }
    bool IsKickEnabled() const { return kickEnabled; }

    // The row widgets (tests and the scenes' probes).
    Widget* GetNumber(int row) const { return row >= 0 && row < kRankRows ? numbers[row] : nullptr; }
    LabelWidget* GetNameLabel(int row) const { return row >= 0 && row < kRankRows ? names[row] : nullptr; }
    LabelWidget* GetState(int row) const { return row >= 0 && row < kRankRows ? states[row] : nullptr; }
    Widget* GetKick(int row) const;
    LabelWidget* GetObserverName(int i) const { return i >= 0 && i < kObserverRows ? observerNames[i] : nullptr; }
    WidgetDrawable* GetTeamBox(int team) const { return team >= 0 && team < kTeamBoxes ? teamBoxes[team] : nullptr; }
    const float* GetOwnColor() const { return ownColor; }
    const float* GetOtherColor() const { return otherColor; }

private:
    void SetLoadState(LabelWidget* state, Widget* kick, bool loading);

    Widget* numbers[kRankRows] = {};
    LabelWidget* names[kRankRows] = {};
    LabelWidget* states[kRankRows] = {};
    WidgetDrawable* teamBoxes[kTeamBoxes] = {};   // one reference each; may be null
    Widget* observerIcons[kObserverRows] = {};
    LabelWidget* observerNames[kObserverRows] = {};
    LabelWidget* observerStates[kObserverRows] = {};
    Widget* kicks[kRankRows] = {};
    int rowSlots[kRankRows] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};   // the seat each row shows
    Widget* observerKicks[kObserverRows] = {};
    float ownColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float otherColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int rowCount = 0;
    int ownSlot = -1;
    int clickedRow = -1;
    int rowSpacing = 30;   // UI units between two rows
    bool kickEnabled = false;
};
