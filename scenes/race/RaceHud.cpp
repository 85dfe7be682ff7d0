/*
 * Connects the race simulation to the display's widgets. Build finds the widgets and must return
 * true before Update may run; Update then takes the clock, gauges, map and standings from the
 * simulation each frame. The followed seat, viewSlot, decides whose car and times are shown. The
 * clock and the rank rows remember what they last showed and touch their widgets only on a change;
 * setting shownCount to -1 forces the rows to be drawn afresh. At the end ShowResults opens the
 * results window, and UpdateResults runs it until it is done.
 */
#include "scenes/race/RaceHud.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "course/Course.h"
#include "device/Sound.h"
#include "game/RaceSim.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionModels.h"
#include "game/Dashboard.h"
#include "scenes/hud/GaugePanel.h"
#include "scenes/hud/HudLookup.h"
#include "scenes/hud/MiniMapWidget.h"
#include "scenes/hud/RankWindow.h"
#include "scenes/hud/ResultsWindow.h"
#include "ui/GaugeWidgets.h"
#include "ui/LabelWidget.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <algorithm>
#include <cstdio>


namespace {

// Metres per second to km/h: 28 m/s gives 100.8.
constexpr float kHudMsToKmh = 3.6f;
const float kHudWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};


}  // namespace

RaceHud::RaceHud()
{
    // Seat 0 is a real seat, so the zeros of the declaration would claim it is already shown in
    // each row.
    std::fill(std::begin(shownOrder), std::end(shownOrder), -1);
}

RaceHud::~RaceHud()
{
    if (gasWarning)
        Sound::Destroy(gasWarning);
}

void RaceHud::TyreColour(int stage, float wear, float out[4])
{
    GaugePanel::TyreColour(stage, wear, out);
}

bool RaceHud::Build(WindowManager& manager, RaceSim& sim, const Course* course, int slot, bool isObserver)
{
    // Set before the lookups because BuildPanels opens and closes windows through these members.
    windows = &manager;
    race = &sim;
    observer = isObserver;
    if (!FindHudWidget(manager, "rankWin", rank) || !FindHudWidget(manager, "resultsWin", results) ||
        !FindHudWidget(manager, "miniMapWidget", miniMap) || !FindHudWidget(manager, "currentLapTime", lapTime) ||
        !FindHudWidget(manager, "totalTime", totalTime) || !FindHudWidget(manager, "zeroToHundred", zeroTo) ||
        !FindHudWidget(manager, "zeroToHundredTitle", zeroToTitle) || !FindHudWidget(manager, "gasPumpImg", gasPump) ||
        !panel.Init(manager) || !BuildPanels(manager))
        return false;
    // Chat is optional: its absence is logged and the build goes on.
    if (!chat.Init(manager))
        LogInfo("RaceHud: the race has no chat window");
    if (course) {
        miniMap->SetCourse(*course);
        // The race's map shows the whole course's size round the followed car, so the road ahead
        // reads as a course and not as a band across the box.
        for (int step = 0; step < kMapZoomOutSteps; ++step)
            miniMap->ZoomOut();
    }
    const RoomModel* room = GetRoomModel();
    int teams[MiniMapWidget::kMarkers] = {};
    const int teamCount = room ? room->GetTeamCount() : 1;
    // Without a room, or with a single team, each marker gets team 0.
    for (int s = 0; s < MiniMapWidget::kMarkers; ++s)
        teams[s] = room && teamCount > 1 ? room->GetSlotTeam(s) : 0;
    miniMap->SetTeams(teamCount, teams);
    gasWarning = Sound::CreateFromSpec("sound.gasWarning");
    // Comes after the panel and the map are ready, since it sets up the dashboard and selects the
    // map's marker.
    SetViewSlot(slot);
    // The loading state shows from here until the countdown, when Update refreshes with false and
    // the changed flag redraws the rows.
    RefreshRankWindow(true);
    return true;
}

void RaceHud::SetViewSlot(int slot)
{
    viewSlot = slot;
    if (miniMap)
        miniMap->SetSelectedSlot(slot);
    if (rank)
        rank->SetOwnSlot(slot);
    shownCount = -1;   // the rank colours follow
    SetupDashboard();
}

void RaceHud::SetupDashboard()
{
    if (!panel.IsReady() || !race)
        return;
    RaceSimGauges gauges;
    // A seat without gauges leaves the previous dashboard in place.
    if (!race->GetGauges(viewSlot, gauges))
        return;
    if (!panel.SetDashboard(gauges, viewSlot))
        return;
    dashboardName = gauges.dashboard;
}

void RaceHud::Update(const RaceHudFrame& frame)
{
    if (!race || !rank)
        return;
    // Stored first: the pit window's closing time is reckoned from it during this update, and
    // ShowLastLap uses it between updates.
    deviceNow = frame.deviceMs;
    UpdateRaceClock(frame);
    UpdateGaugePanel(frame);
    UpdateMap();
    // Relies on the order of the RaceState values from countdown to finished.
    if (frame.state >= kRaceCountdown && frame.state <= kRaceFinished)
        RefreshRankWindow(false);
}

void RaceHud::UpdateRaceClock(const RaceHudFrame& frame)
{
    const RacerProgress* racer = race->Progress().Find(viewSlot);
    if (!racer || frame.state < kRaceRacing)
        return;
    // At the finish the clock stops at the race's own times, to the millisecond the results give,
    // not at the last frame drawn before the line.
    const bool finished = racer->Finished();
    if (!finished && frame.state != kRaceRacing && frame.state != kRaceFinished)
        return;
    // With lapStart at 61000 and the simulation at 95500 the lap shows 34500 ms; a start still
    // ahead is held at 0.
    const std::int32_t lap = finished ? racer->lastLap : std::max(0, frame.simulatedMs - racer->lapStart);
    const std::int32_t total = finished ? racer->finishTime : std::max(0, frame.simulatedMs - frame.raceStartMs);
    if (lap != lastClockMs[0]) {
        lapTime->SetTimeText(lap);
        lastClockMs[0] = lap;
    }
    if (total != lastClockMs[1]) {
        totalTime->SetTimeText(total);
        lastClockMs[1] = total;
    }
    RaceSimGauges gauges;
    if (finished || !race->GetGauges(viewSlot, gauges))
        return;
    const float kmh = gauges.speed * kHudMsToKmh;
    // One bit per threshold: at 205 km/h with trophies at 1, only k = 2 passes and trophies
    // becomes 3. The bits are not cleared here, so a threshold is announced once; if two are
    // passed in one frame, the higher one's text stays.
    for (int k = 1; k <= 3; ++k) {
        const std::uint8_t bit = std::uint8_t(1u << (k - 1));
        if ((trophies & bit) == 0 && kmh > 100.0f * float(k)) {
            trophies |= bit;
            zeroTo->SetTimeText(lap);
            const char16_t* format = LookupString("str_race_zero_to");
            zeroToTitle->SetTextF(format ? format : u"0-%d Km/h", 100 * k);
            if (WindowWidget* window = windows->FindWindow("zeroToHundredWin"))
                windows->OpenWindow(window);
        }
    }
}

void RaceHud::UpdateGaugePanel(const RaceHudFrame& frame)
{
    RaceSimGauges gauges;
    const bool hasCar = race->GetGauges(viewSlot, gauges);
    // Null tells the panel that there is no car. The booster and pit updates also run without one,
    // before the return below, so that windows waiting to close still do, the last lap's included.
    panel.Show(hasCar ? &gauges : nullptr, frame.deviceMs);
    UpdateInputGauges(hasCar ? &gauges : nullptr);
    UpdateBooster();
    UpdatePitWindow();
    if (!hasCar)
        return;
    // The pump blinks red only while racing; the warning is heard whenever the tank runs low.
    const bool low = gauges.fuel < kLowFuel;
    gasPump->SetColorRGBA(low && frame.state == kRaceRacing ? kRed : kHudWhite);
    // Started only when silent, otherwise each frame on low fuel would ask for it again.
    if (low && gasWarning && !Sound::IsPlaying(gasWarning))
        Sound::Play(gasWarning);
    else if (!low && gasWarning && Sound::IsPlaying(gasWarning))
        Sound::Stop(gasWarning);
    fuelWarning = low;
    // Adds what this frame's drift yields to a running total.
    driftScore += drift.Update(gauges.driftTotal, gauges.driftCurrent);
    drift.Tick(frame.frameMs);
}

void RaceHud::UpdateMap()
{
    for (const RacerProgress& racer : race->Progress().Racers()) {
        Vector3 position, forward, velocity;
        if (racer.slot < 0 || racer.slot >= MiniMapWidget::kMarkers)
            continue;
        // A racer without a pose keeps his marker where it last was.
        if (!race->GetCarPose(racer.slot, position, forward, velocity))
            continue;
        miniMap->SetMarker(racer.slot, racer.rank);
        miniMap->SetMarkerPose(racer.slot, position, forward);
    }
}

// Redraws in two stages: a change of row count or mode lays out all rows and forgets their seats,
// then only rows whose seat changed are set. If seats 4 and 7 swap ranks 0 and 1, two rows are
// set.
void RaceHud::RefreshRankWindow(bool withState)
{
    if (!rank || !race)
        return;
    const auto& racers = race->Progress().Racers();
    const int count = std::min(int(racers.size()), RankWindow::kRankRows);
    if (count != shownCount || withState != shownWithState) {
        rank->ShowRows(count, viewSlot, withState);
        std::fill(std::begin(shownOrder), std::end(shownOrder), -1);
        shownCount = count;
        shownWithState = withState;
    }
    for (const RacerProgress& racer : racers) {
        // The rank indexes shownOrder, which has 12 entries, so kRankRows must not exceed that.
        if (racer.rank < 0 || racer.rank >= RankWindow::kRankRows)
            continue;
        if (shownOrder[racer.rank] == racer.slot)
            continue;
        rank->SetRow(racer.slot, racer.rank, true, withState);
        shownOrder[racer.rank] = racer.slot;
    }
    if (withState)
        ShowObservers();
}

void RaceHud::ShowObservers()
{
    // Before the countdown the watching seats are listed under the racers (a seat in another
    // state hides its row).
    const RoomModel* room = GetRoomModel();
    if (!rank || !room)
        return;
    const RoomSlot* slots = room->GetRoomSlots();
    // Owns the strings that names points into, so it has to outlive the SetObservers call.
    std::u16string text[RankWindow::kObserverRows];
    const char16_t* names[RankWindow::kObserverRows] = {};
    for (int i = 0; i < RankWindow::kObserverRows; ++i) {
        const RoomSlot& seat = slots[RankWindow::kFirstObserverSlot + i];
        if (seat.state != kSlotTakenQuiet)
            continue;
        text[i] = seat.Name();
        names[i] = text[i].c_str();
    }
    rank->SetObservers(names[0], names[1]);
}

void RaceHud::SetKickEnabled(bool on)
{
    if (!rank)
        return;
    rank->SetKickEnabled(on);
    // No count equals -1, so the refresh sets each row again with the new kick setting.
    shownCount = -1;
    RefreshRankWindow(shownWithState);
}

void RaceHud::OnSlotLoaded(int slot)
{
    if (!rank || !race)
        return;
    // Observer seats have no rank, hence the -1.
    if (slot >= RankWindow::kFirstObserverSlot) {
        rank->ClearEntry(slot, -1);
        return;
    }
    // A seat without a racer has no row to clear.
    const RacerProgress* racer = race->Progress().Find(slot);
    if (racer)
        rank->ClearEntry(slot, racer->rank);
}

void RaceHud::RemoveRacer(int slot)
{
    // UpdateMap only sets markers, so a leaver's must be cleared here.
    if (miniMap)
        miniMap->ClearMarker(slot);
    // Before the countdown nothing else redraws the rows: the leaver's would stay, still loading.
    shownCount = -1;
    RefreshRankWindow(shownWithState);
}

void RaceHud::ShowResults(const RaceResultRow* rows, int count, const char16_t* replayName, bool jumpMode)
{
    if (!results || !windows)
        return;
    results->SetResults(count, rows, jumpMode);
    // A null name leaves the window's file name as it is.
    if (replayName)
        results->SetSaveFileName(replayName);
    // The dials and the drift score would show through the results.
    for (const char* name : {"dashboardWin", "driftPointWin", "driftingWin", "zeroToHundredWin"})
        if (WindowWidget* window = windows->FindWindow(name))
            windows->CloseWindow(window);
    windows->OpenWindow(results);
}

bool RaceHud::UpdateResults(int frameMs)
{
    // Without a results window there is nothing to wait for, so a caller polling for the end is
    // let go.
    if (!results)
        return true;
    // Clamped before the cast, which would turn -1 into 4294967295 ms.
    results->Update(std::uint32_t(std::max(0, frameMs)));
    return results->IsDone();
}

bool RaceHud::IsShowingResults() const
{
    // A window still waiting to open counts as showing.
    return results && windows && (windows->IsWindowOpen(results) || windows->IsPending(results));
}
