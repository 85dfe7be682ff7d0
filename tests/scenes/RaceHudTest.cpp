// The race's head-up display over a race of its own making: a stand-in race (RaceSim's interface
// with a progress of four racers and the gauges a test sets) and the display's windows as the
// racing scene's data lays them out. It checks what the player reads: the fuel warning by state,
// the speed trophy once, the pedal bars, the rank rows following the ranking, a loaded seat's
// row, the results taking the screen, and a display that lacks a widget refusing to build.

#include "core/DataNode.h"
#include "game/RaceSim.h"
#include "game/session/GameSession.h"
#include "game/Dashboard.h"
#include "scenes/hud/MiniMapWidget.h"
#include "scenes/hud/RankWindow.h"
#include "scenes/hud/ResultsWindow.h"
#include "scenes/race/RaceHud.h"
#include "tests/scenes/RaceHudStandIns.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/EditWidget.h"
#include "ui/GaugeWidgets.h"
#include "ui/LabelWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace ui_test;

namespace {

class RaceHudFrameTest : public ::testing::Test {
protected:
    RaceHudFrameTest()
    {
        RegisterWidgetClasses(classes);
        RegisterClass<RankWindow>(classes, "rankWindow");
        RegisterClass<ResultsWindow>(classes, "resultsWindow");
        RegisterClass<MiniMapWidget>(classes, "miniMap");
        RegisterClass<RaceDashboardWidget>(classes, "raceDashboard");
        SetWidgetFactoryMap(&classes);
        hooks.SetScreen(1024, 768);
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        session->StartOfflineRace();
        for (int seat = 0; seat < 4; ++seat) {
            RoomSlot record;
            record.state = kSlotTaken;
            std::u16string(1, char16_t(u'A' + seat)).copy(record.name, 1);
            session->Room().SeatPlayer(3, seat, record);
        }
    }
    ~RaceHudFrameTest() override
    {
        hud.reset();
        hooks.GetWindowManager()->Clear();
        DestroyGameSession();
        SetWidgetFactoryMap(nullptr);
    }

    bool Load(const std::string& text)
    {
        DataNode* root = hooks.Load(text);
        for (DataNode* node = root->FirstChild(); node; node = node->Next()) {
            auto* window = dynamic_cast<WindowWidget*>(CreateWidget(node->Name()));
            if (!window || !hooks.GetWindowManager()->LoadTopLevelWindow(node, window)) {
                delete window;
                return false;
            }
            hooks.GetWindowManager()->OpenWindow(window);
        }
        return true;
    }
    bool Build(const char* skip = "")
    {
        if (!Load(RankWindowText()) || !Load(ResultsWindowText()) || !Load(OtherWindowsText(skip)))
            return false;
        hooks.GetWindowManager()->CloseWindowByName("resultsWin");
        hooks.GetWindowManager()->Draw();   // the scene's first frame: its windows open
        hud = std::make_unique<RaceHud>();
        return hud->Build(*hooks.GetWindowManager(), race, nullptr, 0, false);
    }
    void Frame(RaceState state, std::int32_t simulated = 1000)
    {
        RaceHudFrame frame;
        frame.frameMs = 16;
        frame.deviceMs = 5000;
        frame.simulatedMs = simulated;
        frame.state = state;
        hud->Update(frame);
    }
    LabelWidget* Label(const char* id) { return dynamic_cast<LabelWidget*>(hooks.GetWindowManager()->FindWidget(id)); }

    WidgetFactoryMap classes;
    LogCapture log;
    GlRecorder recorder{GlRecorder::Mode::Count};
    UiHooks hooks;
    GameSession* session = nullptr;
    StandInRace race{4};
    std::unique_ptr<RaceHud> hud;
};

TEST_F(RaceHudFrameTest, ADisplayWithoutOneOfItsWidgetsIsNotBuilt)
{
    for (const char* missing : {"miniMapWidget", "dashboard", "gasPumpImg", "backRightTire", "brakeMeter", "boosterWin",
                                "boosterGauge", "boosterEmpty", "pitStopWin", "pitStopTroubleLabel", "steeringWin",
                                "myLapTime"}) {
        SCOPED_TRACE(missing);
        hooks.GetWindowManager()->Clear();
        EXPECT_FALSE(Build(missing));
        EXPECT_TRUE(log.Has(std::string("Could not find widget '") + missing + "'")) << log.All();
    }
}

// Below 0.1 the pump turns red while racing; the warning is on whatever the state.
TEST_F(RaceHudFrameTest, TheFuelWarningFollowsTheTankAndThePumpOnlyWhileRacing)
{
    ASSERT_TRUE(Build());
    const struct {
        float fuel;
        RaceState state;
        bool warning;
        bool red;
    } cases[] = {
        {0.09f, kRaceRacing, true, true},
        {0.1f, kRaceRacing, false, false},
        {0.5f, kRaceRacing, false, false},
        {0.09f, kRaceFinished, true, false},
        {0.0f, kRaceCountdown, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fuel);
        race.gauges[0].fuel = c.fuel;
        Frame(c.state);
        EXPECT_EQ(hud->IsFuelWarning(), c.warning);
        const float* colour = Label("gasPumpImg")->GetColor();
        EXPECT_FLOAT_EQ(colour[1], c.red ? 0.0f : 1.0f);
    }
}

// The 0-100 label is set at the first frame above 100 km/h and only then.
TEST_F(RaceHudFrameTest, TheSpeedTrophyIsShownOnce)
{
    ASSERT_TRUE(Build());
    race.progress.Find(0)->lapStart = 200;
    race.gauges[0].speed = 27.7f;   // 99.72 km/h
    Frame(kRaceRacing, 3000);
    EXPECT_EQ(hud->GetTrophies(), 0);
    race.gauges[0].speed = 27.8f;   // 100.08 km/h
    Frame(kRaceRacing, 4200);
    EXPECT_EQ(hud->GetTrophies(), 1);
    EXPECT_EQ(Label("zeroToHundred")->GetText(), u"00:04.000");
    Frame(kRaceRacing, 9000);
    EXPECT_EQ(Label("zeroToHundred")->GetText(), u"00:04.000");
    race.gauges[0].speed = 60.0f;   // 216 km/h: 0-200 too, in the same frame
    Frame(kRaceRacing, 12200);
    EXPECT_EQ(hud->GetTrophies(), 3);
    EXPECT_EQ(Label("zeroToHundred")->GetText(), u"00:12.000");
    // The clock: the lap from its start, the total from the race's.
    EXPECT_EQ(Label("currentLapTime")->GetText(), u"00:12.000");
    EXPECT_EQ(Label("totalTime")->GetText(), u"00:12.200");
}

// At the finish the clock stops at the race's own times, the ones the results show, not at the
// last frame drawn before the line.
TEST_F(RaceHudFrameTest, TheClockStopsAtTheRacesOwnFinishTime)
{
    ASSERT_TRUE(Build());
    RaceProgress& progress = race.progress;
    progress.Find(0)->lap = 1;
    progress.LapCompleted(0, 1, 66000);
    progress.LapCompleted(0, 2, 66993);
    Frame(kRaceRacing, 198298);
    EXPECT_EQ(Label("totalTime")->GetText(), u"03:18.298");
    // The line was crossed in the step that began at 198305 ms, inside the next frame.
    progress.LapCompleted(0, 3, 65312);
    ASSERT_EQ(progress.Find(0)->finishTime, 198305);
    Frame(kRaceFinished, 198314);
    EXPECT_EQ(Label("totalTime")->GetText(), u"03:18.305");
    EXPECT_EQ(Label("currentLapTime")->GetText(), u"01:05.312");
    Frame(kRaceResults, 215000);
    EXPECT_EQ(Label("totalTime")->GetText(), u"03:18.305");
    EXPECT_EQ(Label("currentLapTime")->GetText(), u"01:05.312");
}

TEST_F(RaceHudFrameTest, PedalBarsGrowWithThePedals)
{
    ASSERT_TRUE(Build());
    race.gauges[0].throttle = 0.5f;
    race.gauges[0].brake = 1.0f;
    Frame(kRaceRacing);
    auto* accel = hooks.GetWindowManager()->FindWidget("accelMeter");
    auto* brake = hooks.GetWindowManager()->FindWidget("brakeMeter");
    EXPECT_FLOAT_EQ(accel->GetBounds().min.y, 8.0f);
    EXPECT_FLOAT_EQ(accel->GetHeight(), RaceHud::kPedalBarHeight * 0.5f);
    EXPECT_FLOAT_EQ(brake->GetHeight(), RaceHud::kPedalBarHeight);
    race.gauges[0].throttle = 0.0f;
    Frame(kRaceRacing);
    EXPECT_FLOAT_EQ(accel->GetHeight(), 0.0f);
    EXPECT_FLOAT_EQ(accel->GetBounds().min.y, 8.0f);
}

TEST_F(RaceHudFrameTest, RankRowsFollowTheRankingAndALoadedSeatLosesItsState)
{
    ASSERT_TRUE(Build());
    RankWindow* rank = hud->GetRankWindow();
    EXPECT_EQ(rank->GetRowCount(), 4);
    EXPECT_EQ(rank->GetNameLabel(0)->GetText(), u"A");
    EXPECT_TRUE(rank->GetState(2)->IsVisible());   // loading, before the countdown
    // Seat 2 finished loading; a seat without a racer has no row.
    hud->OnSlotLoaded(2);
    EXPECT_FALSE(rank->GetState(2)->IsVisible());
    hud->OnSlotLoaded(9);
    EXPECT_TRUE(rank->GetState(1)->IsVisible());
    // Racing: C overtakes B.
    race.progress.Find(1)->rank = 2;
    race.progress.Find(2)->rank = 1;
    Frame(kRaceRacing);
    EXPECT_EQ(rank->GetNameLabel(1)->GetText(), u"C");
    EXPECT_EQ(rank->GetNameLabel(2)->GetText(), u"B");
    EXPECT_FALSE(rank->GetState(1)->IsVisible());   // no states once racing
    // The mini-map numbers the markers by rank.
    EXPECT_EQ(hud->GetMiniMap()->GetMarkerNumber(2), 2);
    EXPECT_EQ(hud->GetMiniMap()->GetMarkerNumber(1), 3);
    // A racer leaves: its marker goes.
    race.RemoveRacer(3);
    hud->RemoveRacer(3);
    Frame(kRaceRacing);
    EXPECT_FALSE(hud->GetMiniMap()->HasMarker(3));
    EXPECT_EQ(rank->GetRowCount(), 3);
}

TEST_F(RaceHudFrameTest, TheResultsTakeTheScreenFromTheDials)
{
    ASSERT_TRUE(Build());
    EXPECT_FALSE(hud->IsShowingResults());
    const RaceResultRow rows[2] = {{0, 1, u"B", 61000, 20000}, {1, 0, u"A", 0, 0}};
    hud->ShowResults(rows, 2, u"RZ 2026-12-15 11h21m");
    hooks.GetWindowManager()->Draw();
    EXPECT_TRUE(hud->IsShowingResults());
    EXPECT_FALSE(hooks.GetWindowManager()->FindWindow("dashboardWin")->IsVisible());
    ResultsWindow* results = hud->GetResultsWindow();
    EXPECT_EQ(results->GetTimeLabel(0)->GetText(), u"01:01.000");
    EXPECT_EQ(std::u16string(results->GetNameEdit()->GetText()), u"RZ 2026-12-15 11h21m");
    EXPECT_FALSE(hud->UpdateResults(9000));
    EXPECT_TRUE(hud->UpdateResults(1001));
}

// The booster's icon and signs follow what the booster says; the meter only while wanted.
TEST_F(RaceHudFrameTest, TheBoosterSignsAndMeterFollowTheBooster)
{
    ASSERT_TRUE(Build());
    WindowManager& windows = *hooks.GetWindowManager();
    Frame(kRaceRacing);
    EXPECT_FALSE(windows.IsWindowOpen(windows.FindWindow("boosterWin"))) << "no booster, no window";
    const struct {
        const char* name;
        bool iconShown, iconRed, empty, charging, held, burning;
        float gauge;
        bool meter, overHeated;
    } cases[] = {
        {"ready", true, false, false, false, false, false, 1.0f, false, false},
        {"held and burning", true, false, false, false, true, true, 0.5f, true, false},
        {"burning after release", true, false, false, false, false, true, 0.25f, true, false},
        {"charging, held", true, true, false, true, true, false, 0.25f, true, true},
        {"empty", true, true, true, false, false, false, 0.0f, false, false},
        {"empty, held", true, true, true, false, true, false, 0.0f, true, true},
        {"refill blink", false, false, false, false, false, false, 0.5f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        race.booster.display.window = true;
        race.booster.display.iconShown = c.iconShown;
        race.booster.display.iconRed = c.iconRed;
        race.booster.display.emptyWarning = c.empty;
        race.booster.display.charging = c.charging;
        race.booster.turboHeld = c.held;
        race.booster.burning = c.burning;
        race.booster.gauge = c.gauge;
        Frame(kRaceRacing);
        windows.Draw();
        EXPECT_TRUE(windows.IsWindowOpen(windows.FindWindow("boosterWin")));
        EXPECT_EQ(windows.IsWindowOpen(windows.FindWindow("boosterMeterWin")), c.meter);
        EXPECT_EQ(Label("boosterPan")->IsVisible(), c.iconShown);
        EXPECT_FLOAT_EQ(Label("boosterPan")->GetColor()[1], c.iconRed ? 0.0f : 1.0f);
        EXPECT_EQ(Label("boosterEmpty")->IsVisible(), c.empty);
        EXPECT_EQ(Label("boosterTimer")->IsVisible(), c.charging);
        EXPECT_EQ(Label("boosterOverHeated")->IsVisible(), c.overHeated);
        if (c.meter) {
            auto* gauge = dynamic_cast<Gauge2Widget*>(windows.FindWidget("boosterGauge"));
            EXPECT_FLOAT_EQ(gauge->GetValue1(), c.gauge * 100.0f);
        }
    }
    // An observer has no booster to show.
    race.booster = RaceSimBooster{};
    Frame(kRaceRacing);
    windows.Draw();
    EXPECT_FALSE(windows.IsWindowOpen(windows.FindWindow("boosterWin")));
}

// A pit stop: the window opens with "Pit In ...", counts the time stood, shows the crew's
// trouble of a fumbled stop, and after the stop keeps the time stood for a moment.
TEST_F(RaceHudFrameTest, ThePitWindowFollowsThePlayersStop)
{
    ASSERT_TRUE(Build());
    WindowManager& windows = *hooks.GetWindowManager();
    WindowWidget* pitWin = windows.FindWindow("pitStopWin");
    auto frame = [&](std::uint32_t deviceMs) {
        RaceHudFrame f;
        f.frameMs = 16;
        f.deviceMs = deviceMs;
        f.simulatedMs = 1000;
        f.state = kRaceRacing;
        hud->Update(f);
        windows.Draw();
    };
    frame(1000);
    EXPECT_FALSE(windows.IsWindowOpen(pitWin));
    race.pit.stopped = true;
    race.pit.stops = 1;
    race.pit.elapsedSeconds = 0.5f;
    frame(2000);
    EXPECT_TRUE(windows.IsWindowOpen(pitWin));
    EXPECT_EQ(Label("pitStopLabel")->GetText(), u"Pit In ...");
    EXPECT_EQ(Label("pitStopTimeLabel")->GetText(), u"      0.50");
    EXPECT_FALSE(Label("pitStopTroubleLabel")->IsVisible());
    race.pit.extraShown = true;
    race.pit.extraSeconds = 3.25f;
    race.pit.elapsedSeconds = 6.0f;
    frame(3000);
    EXPECT_TRUE(Label("pitStopTroubleLabel")->IsVisible());
    EXPECT_EQ(Label("pitStopLabel")->GetText(), u"Pit In (+3.25 sec.)...");
    EXPECT_EQ(Label("pitStopTimeLabel")->GetText(), u"      6.00");
    // Done: the time stood stays, then the window goes.
    race.pit.stopped = false;
    race.pit.leaves = 1;
    race.pit.elapsedSeconds = 9.25f;
    frame(4000);
    EXPECT_TRUE(windows.IsWindowOpen(pitWin));
    EXPECT_FALSE(Label("pitStopTroubleLabel")->IsVisible());
    EXPECT_EQ(Label("pitStopTimeLabel")->GetText(), u"      9.25");
    frame(6999);
    EXPECT_TRUE(windows.IsWindowOpen(pitWin));
    frame(7000);
    EXPECT_FALSE(windows.IsWindowOpen(pitWin));
    // The next stop opens it again from the start.
    race.pit.stopped = true;
    race.pit.stops = 2;
    race.pit.extraShown = false;
    race.pit.elapsedSeconds = 0.0f;
    frame(9000);
    EXPECT_TRUE(windows.IsWindowOpen(pitWin));
    EXPECT_EQ(Label("pitStopLabel")->GetText(), u"Pit In ...");
}

// The steering wheel turns with the car's wheels (times the wheel's lock); the lap just driven
// shows under the clock for a moment.
TEST_F(RaceHudFrameTest, TheWheelTurnsAndTheLastLapShowsForAMoment)
{
    ASSERT_TRUE(Build());
    WindowManager& windows = *hooks.GetWindowManager();
    race.gauges[0].steering = 0.2f;
    Frame(kRaceRacing);
    EXPECT_FLOAT_EQ(windows.FindWidget("steeringWin")->GetRotation(), 0.2f * RaceHud::kSteerWheelScale);
    EXPECT_TRUE(windows.IsWindowOpen(windows.FindWindow("inputWin")) || windows.IsPending(windows.FindWindow("inputWin")));
    hud->ShowLastLap(65312);
    windows.Draw();
    EXPECT_TRUE(windows.IsWindowOpen(windows.FindWindow("myLapTimeWin")));
    EXPECT_EQ(Label("myLapTime")->GetText(), u"01:05.312");
    RaceHudFrame late;
    late.deviceMs = 5000 + 4000;
    late.state = kRaceRacing;
    hud->Update(late);
    windows.Draw();
    EXPECT_FALSE(windows.IsWindowOpen(windows.FindWindow("myLapTimeWin")));
}

}  // namespace
