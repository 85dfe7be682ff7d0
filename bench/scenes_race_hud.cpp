// The race's head-up display, its own work per frame and its builds.
//
// HudFrame: what the display does for twelve racers in a frame: the two clock labels, the rank
// rows (each frame two racers swap places, so two rows are filled again), the dashboard's readings,
// lamps and drawing, the mini-map's twelve markers with their poses and drawing (markers only: no
// map mesh), and the drift score; on a GL table that only counts the calls (the display's own
// cost, not the driver's), with the game's font faces. Counter: allocs_per_frame (heap
// allocations in the timed frames).
// RaceHudFrame/0 and /1: the race display's own update and drawing for eight racers, over a race
// of the benchmark's making (the racers swap places, the dials and the map move), on the counting
// GL table: /0 with the booster, pit, controls and last-lap windows closed (the display as it was
// before them), /1 with every one of them shown and changing each frame (the booster burning with
// its meter, a pit stop counting, the wheel turning, a lap time). Counters: allocs_per_frame,
// update_allocs_per_frame (the update alone, without the windows' drawing).
// DashboardCreate: both dials built from a car's ranges (the marks of both scales).
#include "bench/AllocationCount.h"
#include "core/DataNode.h"
#include "game/session/GameSession.h"
#include "game/Dashboard.h"
#include "scenes/hud/ResultsWindow.h"
#include "scenes/race/RaceHud.h"
#include "tests/scenes/RaceHudStandIns.h"
#include "scenes/hud/DriftPointWidgetSet.h"
#include "scenes/hud/MiniMapWidget.h"
#include "scenes/hud/RankWindow.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/LabelWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using ui_test::GlRecorder;

// RankText writes twelve racer rows before its two observer rows, so raising this count needs more
// racer rows there as well.
constexpr int kRacers = 12;

// Builds the rank window's text row by row: fourteen rows of four widgets each, the first twelve
// for racers and the last two for observers. The ids made here must match what RankWindow looks
// for.
std::string RankText()
{
    std::string text = "rankWindow ( id rankWin, bounds ( x 8, y 400, width 224, height 288 )";
    char line[256];
    for (int r = 0; r < 14; ++r) {
        // Rows are 20 apart and the y value falls as r grows: row 0 lies at y 265, row 13 at y 5,
        // which keeps all of them within the window's height of 288.
        const int y = 284 - (r + 1) * 20 + 1;
        const bool observer = r >= 12;
        // Ids count from 1 in both groups: r 0 gives rankNo1, r 11 gives rankNo12, and r 12 starts
        // again at rankObserverIcon1.
        const int n = observer ? r - 11 : r + 1;
        const char* prefix[4] = {observer ? "rankObserverIcon" : "rankNo", observer ? "rankObserverName" : "rankName",
                                 observer ? "rankObserverState" : "rankState", observer ? "rankObserverKick" : "rankKick"};
        for (int k = 0; k < 4; ++k) {
            // The four columns start at x 4, 54, 104 and 154. Only the last is a button, and only
            // the first gets a background colour.
            std::snprintf(line, sizeof line, ", %s ( id %s%d, bounds ( x %d, y %d, width 40, height 18 )%s )",
                          k == 3 ? "button" : "label", prefix[k], n, 4 + 50 * k, y,
                          k == 0 ? ", background ( color \"#2060C0FF\" )" : "");
            text += line;
        }
    }
    return text + " )";
}

// One text per window, each with a single top-level node, because BM_HudFrame reads just the first
// child of each. That function also copies exactly five entries into texts[6], after the rank
// window, so a new entry means changing both of those sizes.
const char* const kOthers[] = {
    "window ( id clockWin, bounds ( x 412, y 712, width 200, height 50 ), "
    "label ( id currentLapTime, bounds ( x 0, y 24, width 200, height 24 ), text \"00:00.000\" ), "
    "label ( id totalTime, bounds ( x 0, y 2, width 200, height 20 ), text \"00:00.000\" ) )",
    "window ( id miniMapWin, bounds ( x 8, y 136, width 200, height 200 ), miniMap ( id miniMapWidget, "
    "bounds ( x 0, y 0, width 200, height 200 ), font default_small, myCircle ( color \"#FFD020FF\" ), otherCircle ( color \"#E0E0E0FF\" ) ) )",
    "window ( id dashboardWin, bounds ( x 504, y 0, width 512, height 240 ), raceDashboard ( id dashboard, "
    "bounds ( x 0, y 0, width 512, height 240 ), font default ) )",
    "window ( id driftPointWin, bounds ( x 0, y 0, width 200, height 44 ), "
    "label ( id totalDriftPoint, bounds ( x 0, y 22, width 200, height 20 ), text \"0\" ), "
    "label ( id driftPointPlus, bounds ( x 0, y 2, width 200, height 20 ), text \"\" ) )",
    "window ( id driftingWin, bounds ( x 0, y 100, width 300, height 70 ), "
    "label ( id driftStart, bounds ( x 0, y 44, width 300, height 22 ), text DRIFT ), "
    "label ( id driftPoint, bounds ( x 0, y 12, width 300, height 32 ), text \"\" ), "
    "label ( id driftSucceed, bounds ( x 0, y 0, width 150, height 14 ), text \"\" ), "
    "label ( id driftFailed, bounds ( x 150, y 0, width 150, height 14 ), text \"\" ) )",
};

// Calls the widgets directly instead of going through RaceHud, so each iteration is a fixed list
// of setter, update and draw calls. BM_RaceHudFrame below measures the path through RaceHud.
void BM_HudFrame(benchmark::State& state)
{
    WidgetFactoryMap classes;
    RegisterWidgetClasses(classes);
    RegisterClass<RankWindow>(classes, "rankWindow");
    RegisterClass<MiniMapWidget>(classes, "miniMap");
    RegisterClass<RaceDashboardWidget>(classes, "raceDashboard");
    // Has to come before the texts are turned into widgets: CreateWidget is given only a node's
    // name, such as rankWindow, and the class for it comes from the registrations above.
    SetWidgetFactoryMap(&classes);
    // Declared outside the inner block so that it outlives the fonts and the hooks, and any GL
    // call made while they are torn down still reaches the counting table.
    GlRecorder recorder(GlRecorder::Mode::Count);
    {
        // The game's font faces, so labels, marker numbers and dial labels are laid out for real.
        ui_test::FontResources fonts("bench_race_hud");
        ui_test::UiHooks hooks;
        hooks.SetScreen(1024, 768);
        CreateGameSession(nullptr, 0);
        GameSession* session = GetGameSession();
        session->StartOfflineRace();
        for (int seat = 0; seat < kRacers; ++seat) {
            RoomSlot record;
            record.state = kSlotTaken;
            // Gives names of six characters, racerA for seat 0 up to racerL for seat 11. copy
            // writes at most 16 characters and adds no terminator of its own.
            std::u16string(u"racer" + std::u16string(1, char16_t(u'A' + seat))).copy(record.name, 16);
            session->Room().SeatPlayer(0, seat, record);
        }
        WindowManager& windows = *hooks.GetWindowManager();
        std::string texts[6] = {RankText()};
        for (int i = 0; i < 5; ++i)
            texts[i + 1] = kOthers[i];
        for (const std::string& text : texts) {
            DataNode* node = hooks.Load(text)->FirstChild();
            auto* window = dynamic_cast<WindowWidget*>(CreateWidget(node->Name()));
            if (!window || !windows.LoadTopLevelWindow(node, window)) {
                state.SkipWithError("a window of the display did not load");
                // After a failed load the window still belongs to this code. The pointer is null
                // when the node's class is not a window, and deleting null does nothing.
                delete window;
                return;
            }
            windows.OpenWindow(window);
        }
        // These ids repeat the ones written in RankText and kOthers, so renaming a widget there
        // means renaming it here.
        auto* rank = dynamic_cast<RankWindow*>(windows.FindWidget("rankWin"));
        auto* lapTime = dynamic_cast<LabelWidget*>(windows.FindWidget("currentLapTime"));
        auto* total = dynamic_cast<LabelWidget*>(windows.FindWidget("totalTime"));
        auto* map = dynamic_cast<MiniMapWidget*>(windows.FindWidget("miniMapWidget"));
        auto* dial = dynamic_cast<RaceDashboardWidget*>(windows.FindWidget("dashboard"));
        DriftPointWidgetSet drift;
        drift.Init(windows);
        DashboardConfig config;
        config.SetRanges(72.9f, 72.9f, 6900.0f, 6500.0f);
        dial->GetDashboard().Create(config);
        // order[row] is the racer shown in that row. It starts with racer 0 in row 0, and the
        // swaps in the loop keep it a permutation, so no racer ever fills two rows.
        int order[kRacers];
        for (int i = 0; i < kRacers; ++i)
            order[i] = i;
        rank->ShowRows(kRacers, 0, false);
        for (int row = 0; row < kRacers; ++row)
            rank->SetRow(order[row], row, true, false);
        for (int slot = 0; slot < kRacers; ++slot)
            map->SetMarker(slot, slot);
        map->SetSelectedSlot(0);
        // Whatever the windows do only on their first drawing happens here, outside the timing and
        // the allocation count.
        windows.Draw();
        int frame = 0;
        std::uint64_t allocations = 0;
        std::uint64_t frames = 0;
        for (auto _ : state) {
            const std::uint64_t before = AllocationCount();
            ++frame;
            const int t = frame * 16;
            lapTime->SetTimeText(t);
            total->SetTimeText(t + 5000);
            // Two racers swap places: their rows are filled again.
            const int a = frame % (kRacers - 1);
            // The index a runs from 0 to 10, so a + 1 never passes the last row. Frame 1 swaps
            // rows 1 and 2, frame 10 swaps rows 10 and 11, and frame 11 comes back to rows 0 and
            // 1.
            std::swap(order[a], order[a + 1]);
            rank->SetRow(order[a], a, true, false);
            rank->SetRow(order[a + 1], a + 1, true, false);
            DashboardReading reading;
            reading.hasCar = true;
            reading.speed = float(frame % 70);
            reading.engineSpeed = float(frame % 700);
            reading.gear = 1 + frame % 6;
            dial->GetDashboard().SetReadings(reading);
            dial->GetDashboard().UpdateLamps(std::uint32_t(t));
            for (int slot = 0; slot < kRacers; ++slot)
                map->SetMarkerPose(slot, Vector3(float(slot * 5 + frame % 10), float(slot * 3), 0.0f),
                                   Vector3(0.0f, 1.0f, 0.0f));
            map->Update(16);
            // The first value uses integer division and so changes every tenth frame, while the
            // second climbs from 0 to 49 and starts over. Frame 25 passes 2 and 25.
            drift.Update(float(frame / 10), float(frame % 50));
            // Only the dial and the map are drawn in the loop. windows.Draw is not called here, so
            // the clock labels, rank rows and drift labels count for their updates and not for a
            // window drawing.
            dial->DrawContent();
            map->DrawContent();
            allocations += AllocationCount() - before;
            ++frames;
        }
        state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
        windows.Clear();
        DestroyGameSession();
    }
    SetWidgetFactoryMap(nullptr);
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

void BM_RaceHudFrame(benchmark::State& state)
{
    const bool everyWindow = state.range(0) != 0;
    constexpr int kCars = 8;
    WidgetFactoryMap classes;
    RegisterWidgetClasses(classes);
    RegisterClass<RankWindow>(classes, "rankWindow");
    RegisterClass<ResultsWindow>(classes, "resultsWindow");
    RegisterClass<MiniMapWidget>(classes, "miniMap");
    RegisterClass<RaceDashboardWidget>(classes, "raceDashboard");
    SetWidgetFactoryMap(&classes);
    GlRecorder recorder(GlRecorder::Mode::Count);
    {
        ui_test::FontResources fonts("bench_race_hud_frame");
        ui_test::UiHooks hooks;
        hooks.SetScreen(1024, 768);
        CreateGameSession(nullptr, 0);
        GameSession* session = GetGameSession();
        session->StartOfflineRace();
        for (int seat = 0; seat < kCars; ++seat) {
            RoomSlot record;
            record.state = kSlotTaken;
            std::u16string(u"racer" + std::u16string(1, char16_t(u'A' + seat))).copy(record.name, 16);
            session->Room().SeatPlayer(3, seat, record);
        }
        WindowManager& windows = *hooks.GetWindowManager();
        bool loaded = true;
        // Unlike kOthers, a text here may hold several top-level windows, so the inner loop walks
        // all the siblings. A window that fails is deleted and the rest are still loaded; the
        // loaded flag then stops the benchmark further down.
        for (const std::string& text : {RankWindowText(), ResultsWindowText(), OtherWindowsText("")}) {
            DataNode* root = hooks.Load(text);
            for (DataNode* node = root->FirstChild(); node; node = node->Next()) {
                auto* window = dynamic_cast<WindowWidget*>(CreateWidget(node->Name()));
                if (!window || !windows.LoadTopLevelWindow(node, window)) {
                    delete window;
                    loaded = false;
                    continue;
                }
                windows.OpenWindow(window);
            }
        }
        // The loop above opened every window, this one included. Closing it before the first
        // drawing keeps the results table out of the measured frames.
        windows.CloseWindowByName("resultsWin");
        windows.Draw();
        StandInRace race(kCars);
        RaceHud hud;
        // The flag is tested first, so Build never runs on an incomplete set of windows. The
        // failure branch does not return, which lets the clean-up at the end run either way.
        if (!loaded || !hud.Build(windows, race, nullptr, 0, false)) {
            state.SkipWithError("the display did not build");
        } else {
            int frame = 0;
            std::uint64_t allocations = 0;
            std::uint64_t updateAllocations = 0;   // of the display's own update, without the drawing
            std::uint64_t frames = 0;
            RaceHudFrame shown;
            shown.state = kRaceRacing;
            shown.frameMs = 16;
            for (auto _ : state) {
                const std::uint64_t before = AllocationCount();
                ++frame;
                // Both clocks advance by 16 a frame, in step with frameMs. The first frame reads
                // 10016 on each.
                shown.deviceMs = std::uint32_t(10000 + frame * 16);
                shown.simulatedMs = 10000 + frame * 16;
                // Two racers swap places; every car's readings move.
                const int a = frame % (kCars - 1);
                // Swaps the ranks held by cars a and a + 1, which after a few frames need not be
                // neighbouring ranks. The set of ranks in use stays the same. With eight cars a
                // runs from 0 to 6.
                std::swap(race.progress.Find(a)->rank, race.progress.Find(a + 1)->rank);
                for (int slot = 0; slot < kCars; ++slot) {
                    // The slot shifts speed and engine speed so the cars differ, while throttle
                    // and steering are shared. Frame 15, slot 2 gives speed 17, engine speed 107,
                    // throttle 0.5 and steering 0.1.
                    RaceSimGauges& g = race.gauges[slot];
                    g.speed = float((frame + slot) % 70);
                    g.engineSpeed = float((frame * 7 + slot) % 700);
                    g.throttle = float(frame % 10) * 0.1f;
                    g.steering = float(frame % 20 - 10) * 0.02f;
                    g.fuel = 0.5f;
                }
                if (everyWindow) {
                    race.booster.display.window = true;
                    race.booster.display.iconShown = true;
                    race.booster.turboHeld = true;
                    race.booster.burning = true;
                    // Falls from 1.0 to 0.01 over a hundred frames and then jumps back to full, so
                    // the meter never reaches zero.
                    race.booster.gauge = 1.0f - float(frame % 100) * 0.01f;
                    race.pit.stopped = true;
                    race.pit.stops = 1;
                    race.pit.elapsedSeconds = float(frame) * 0.016f;
                    // Shown on frames 101 to 199 of every 200 and hidden on the others, so the run
                    // covers both the change to shown and the change back.
                    race.pit.extraShown = frame % 200 > 100;
                    race.pit.extraSeconds = 3.5f;
                    // A new lap time comes every 60 frames, which is 960 ms of the race's clock;
                    // the first is 60060 at frame 60. Its allocations fall within the update
                    // count.
                    if (frame % 60 == 0)
                        hud.ShowLastLap(60000 + frame);
                }
                hud.Update(shown);
                // Both totals are measured from the same starting count, so the frame total below
                // includes this one. The difference between them is the cost of windows.Draw.
                updateAllocations += AllocationCount() - before;
                windows.Draw();
                allocations += AllocationCount() - before;
                ++frames;
            }
            state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
            state.counters["update_allocs_per_frame"] = frames ? double(updateAllocations) / double(frames) : 0.0;
        }
        // The windows go first, while the session, the hooks and the fonts still exist; the last
        // two are destroyed at the end of the block.
        windows.Clear();
        DestroyGameSession();
    }
    // The class map is a local of this function, so its pointer is withdrawn before the map goes
    // out of scope.
    SetWidgetFactoryMap(nullptr);
}
BENCHMARK(BM_RaceHudFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Rebuilds the same Dashboard each time, so the figure is for a repeated Create on an object that
// has already been built, apart from the first iteration.
void BM_DashboardCreate(benchmark::State& state)
{
    DashboardConfig config;
    config.SetRanges(72.9f, 72.9f, 6900.0f, 6500.0f);
    Dashboard dashboard;
    for (auto _ : state) {
        dashboard.Create(config);
        // Passing the address of the marks to the benchmark library keeps the compiler from
        // treating the build's result as unused.
        benchmark::DoNotOptimize(dashboard.Speedometer().marks.data());
    }
}
BENCHMARK(BM_DashboardCreate)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main, so it has to stay outside the unnamed namespace above.
BENCHMARK_MAIN();
