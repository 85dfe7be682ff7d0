// The race's head-up display over a race of its own making: a stand-in race (RaceSim's interface
// with a progress of four racers and the gauges a test sets) and the display's windows as the
// racing scene's data lays them out. It checks what the player reads: the fuel warning by state,
// the speed trophy once, the pedal bars, the rank rows following the ranking, a loaded seat's
// row, the results taking the screen, and a display that lacks a widget refusing to build.

#include "core/DataNode.h"
#include "game/RaceSim.h"
#include "net/GameSession.h"
#include "game/Dashboard.h"
#include "scenes/hud/MiniMapWidget.h"
#include "scenes/hud/RankWindow.h"
#include "scenes/hud/ResultsWindow.h"
#include "scenes/race/RaceHud.h"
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

// A race whose cars stand still: the progress is the test's, each slot's gauges too.
class StandInRace : public RaceSim {
public:
    StandInRace()
    {
        progress.Setup(nullptr, 3, 0, 0, 1);
        for (int slot = 0; slot < 4; ++slot) {
            progress.AddRacer(slot).rank = slot;
            gauges[slot].dashboard = "testDashboard";
            gauges[slot].topSpeed = 55.3f;
            gauges[slot].maxRpm = 8000.0f;
            gauges[slot].redRpm = 7000.0f;
        }
    }
    bool Start(const RaceSimSetup&) override { return true; }
    void SetEvents(RaceProgressEvents*) override {}
    void SetRaceStart(std::int32_t) override {}
    int Simulate(int) override { return 0; }
    void UpdateCars(int) override {}
    std::int32_t GetSimulatedTime() const override { return 0; }
    RaceProgress& Progress() override { return progress; }
    CourseTrack* GetTrack() const override { return nullptr; }
    int GetRacerCount() const override { return int(progress.Racers().size()); }
    int GetSlot(int index) const override { return progress.Racers()[std::size_t(index)].slot; }
    bool HasRacer(int slot) const override { return progress.Find(slot) != nullptr; }
    bool GetCarPose(int slot, Vector3& position, Vector3& forward, Vector3& velocity) const override
    {
        if (!HasRacer(slot))
            return false;
        position = Vector3(float(slot) * 10.0f, 0.0f, 0.0f);
        forward = Vector3(0.0f, 1.0f, 0.0f);
        velocity = Vector3();
        return true;
    }
    void FinishRace() override {}
    bool SetAutopilot() override { return true; }
    int GetDriftPoints(int) const override { return 0; }
    float GetDurability(int) const override { return 100.0f; }
    float GetLifespanLeft(int) const override { return 0.0f; }
    void SetCarWear(int, float, float) override {}
    bool GetGauges(int slot, RaceSimGauges& out) const override
    {
        auto found = gauges.find(slot);
        if (found == gauges.end() || !HasRacer(slot))
            return false;
        out = found->second;
        return true;
    }
    Car* GetCar(int) const override { return nullptr; }
    void RemoveRacer(int slot) override { progress.RemoveRacer(slot); }
    bool OnRemoteState(int, const CarSnapshot&) override { return false; }
    bool OnRemoteInputs(int, int, const CarControls*) override { return false; }
    void SetRemoteClockOffset(std::int32_t) override {}
    void OnLapUpdate(int, int, std::int32_t) override {}
    bool StopRecording() override { return false; }
    int GetRecordedFrames() const override { return 0; }
    RefuelReport UpdateLocalRefuel(Refuel& refuel, int) override
    {
        refuel.active = false;
        return RefuelReport{};
    }
    void SetContactEvents(RaceModeEvents*) override {}
    void SetTurbo(bool) override {}
    int GetBoosterCharge() const override { return 0; }
    bool HasBooster() const override { return false; }
    void CycleGhostMode() override {}
    int GetGhostMode() const override { return 0; }
    bool GetGhostPose(Vector3&) const override { return false; }
    std::int32_t GetGhostLapMs() const override { return 0; }
    bool ExitTimeAttack(const std::string&) override { return false; }
    bool GetNetRow(int, RacerNetRow&) const override { return false; }
    bool IsJumpMode() const override { return false; }
    const JumpContest& Jumps() const override { return jumps; }
    bool TakeLocalJump(JumpOutcome&) override { return false; }
    bool ApplyJumpResult(const JumpOutcome&) override { return false; }
    JumpTurn NextJumper(int) override { return JumpTurn::Stay; }
    JumpTurn OnJumperLeft(int) override { return JumpTurn::Stay; }
    std::int32_t GetJumpTimeLeft() const override { return 0; }
    JumpContest jumps;

    RaceProgress progress;
    std::map<int, RaceSimGauges> gauges;
};

std::string RankWindowText()
{
    std::string text = "rankWindow ( id rankWin, bounds ( x 8, y 400, width 224, height 288 )";
    char line[256];
    for (int r = 0; r < 14; ++r) {
        const bool observer = r >= 12;
        const int n = observer ? r - 11 : r + 1;
        const char* prefix[4] = {observer ? "rankObserverIcon" : "rankNo", observer ? "rankObserverName" : "rankName",
                                 observer ? "rankObserverState" : "rankState", observer ? "rankObserverKick" : "rankKick"};
        for (int k = 0; k < 4; ++k) {
            std::snprintf(line, sizeof line, ", %s ( id %s%d, bounds ( x %d, y %d, width 40, height 18 )%s )",
                          k == 3 ? "button" : "label", prefix[k], n, 4 + 50 * k, 284 - (r + 1) * 20 + 1,
                          k == 0 ? ", background ( color \"#2060C0FF\" )" : "");
            text += line;
        }
    }
    return text + " )";
}

std::string ResultsWindowText()
{
    std::string text = "resultsWindow ( id resultsWin, bounds ( x 192, y 134, width 640, height 500 )";
    char line[200];
    for (int r = 0; r < 12; ++r)
        for (const char* kind : {"player", "rank", "carIcon", "name", "totalLap"}) {
            std::snprintf(line, sizeof line, ", label ( id %s%d, bounds ( x 0, y %d, width 60, height 26 ) )", kind, r,
                          400 - 28 * r);
            text += line;
        }
    return text + ", edit ( id saveFileName ), button ( id saveReplay ), button ( id continueBtn ) )";
}

// The display's other windows; skip leaves one widget out.
std::string OtherWindowsText(const char* skip)
{
    const char* const widgets[] = {
        "miniMap ( id miniMapWidget, bounds ( x 0, y 0, width 200, height 200 ), myCircle ( color \"#FFD020FF\" ) )",
        "raceDashboard ( id dashboard, bounds ( x 200, y 0, width 500, height 240 ) )",
        "label ( id currentLapTime, bounds ( x 0, y 300, width 100, height 20 ) )",
        "label ( id totalTime, bounds ( x 0, y 320, width 100, height 20 ) )",
        "label ( id zeroToHundred, bounds ( x 0, y 340, width 100, height 20 ) )",
        "label ( id zeroToHundredTitle, bounds ( x 0, y 360, width 100, height 20 ) )",
        "gauge2 ( id gasGauge, bounds ( x 0, y 380, width 100, height 10 ), minValue 0, maxValue 1 )",
        "label ( id gasPumpImg, bounds ( x 0, y 400, width 30, height 20 ), text Fuel )",
        "gauge2 ( id damageGauge, bounds ( x 0, y 420, width 100, height 10 ), minValue 0, maxValue 100 )",
        "label ( id frontLeftTire, bounds ( x 0, y 440, width 10, height 10 ) )",
        "label ( id frontRightTire, bounds ( x 20, y 440, width 10, height 10 ) )",
        "label ( id backLeftTire, bounds ( x 0, y 460, width 10, height 10 ) )",
        "label ( id backRightTire, bounds ( x 20, y 460, width 10, height 10 ) )",
        "label ( id accelMeter, bounds ( x 40, y 8, width 10, height 0 ) )",
        "label ( id brakeMeter, bounds ( x 60, y 8, width 10, height 0 ) )",
    };
    std::string text = "window ( id hudWin, bounds ( x 0, y 0, width 1024, height 768 )";
    for (const char* widget : widgets)
        if (!std::strstr(widget, (std::string("id ") + skip + ",").c_str()))
            text += std::string(", ") + widget;
    return text + " )\nwindow ( id dashboardWin, bounds ( x 0, y 0, width 10, height 10 ) )";
}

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
    StandInRace race;
    std::unique_ptr<RaceHud> hud;
};

TEST_F(RaceHudFrameTest, ADisplayWithoutOneOfItsWidgetsIsNotBuilt)
{
    for (const char* missing : {"miniMapWidget", "dashboard", "gasPumpImg", "backRightTire", "brakeMeter"}) {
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

}  // namespace
