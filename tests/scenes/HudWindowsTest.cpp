// The race's head-up windows loaded from definitions as the racing scene's data gives them: the
// standings (rows, clicks by row band, kicks, loading states, team boxes), the results (times,
// jump texts, the 10 s close, the accelerator's continue, the replay name), the drift score and
// the mini-map's markers and zoom. No string table is loaded: a text shows as its key.

#include "core/DataNode.h"
#include "core/StringTable.h"
#include "game/session/GameSession.h"
#include "scenes/hud/DebugWindow.h"
#include "scenes/hud/DriftPointWidgetSet.h"
#include "scenes/hud/MiniMapWidget.h"
#include "scenes/hud/RankWindow.h"
#include "scenes/hud/ResultsWindow.h"
#include "scenes/race/RaceChat.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ButtonWidget.h"
#include "ui/ClassFactory.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WidgetDrawable.h"
#include "ui/WindowManager.h"

#include "render/UiBatch.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstdio>
#include <cstring>
#include <string>

using namespace ui_test;

namespace {

constexpr int kRowSpacing = 20;
constexpr int kRankHeight = 288;

// The standings window as the race's data lays it out: 14 rows 20 units apart from the top,
// team colours on the first four number boxes, the own colour on the first name. skip names a
// widget left out; spacing 0 stacks every row on the first.
std::string RankDefinition(const char* skip = "", int spacing = kRowSpacing)
{
    static const char* const kTeams[4] = {"#2060C0FF", "#C03030FF", "#30A040FF", "#C0A020FF"};
    std::string text = "rankWindow ( id rankWin, bounds ( x 8, y 200, width 224, height " +
                       std::to_string(kRankHeight) + " ), action ( rankRowClicked )";
    char line[512];
    auto add = [&](const char* id, const char* rest) {
        if (std::strcmp(id, skip) != 0)
            text += std::string(", ") + rest;
    };
    for (int r = 0; r < 14; ++r) {
        const int y = kRankHeight - 4 - (r + 1) * spacing + 1;
        const int n = r < 12 ? r + 1 : r - 11;
        char id[4][40];
        if (r < 12) {
            std::snprintf(id[0], 40, "rankNo%d", n);
            std::snprintf(id[1], 40, "rankName%d", n);
            std::snprintf(id[2], 40, "rankState%d", n);
            std::snprintf(id[3], 40, "rankKick%d", n);
        } else {
            std::snprintf(id[0], 40, "rankObserverIcon%d", n);
            std::snprintf(id[1], 40, "rankObserverName%d", n);
            std::snprintf(id[2], 40, "rankObserverState%d", n);
            std::snprintf(id[3], 40, "rankObserverKick%d", n);
        }
        std::snprintf(line, sizeof line, "label ( id %s, bounds ( x 4, y %d, width 24, height 18 ), text \"%d\"%s%s%s )",
                      id[0], y, n, r < 4 ? ", background ( color \"" : "", r < 4 ? kTeams[r] : "", r < 4 ? "\" )" : "");
        add(id[0], line);
        std::snprintf(line, sizeof line, "label ( id %s, bounds ( x 32, y %d, width 112, height 18 ), fgColor \"%s\", text \"\" )",
                      id[1], y, r == 0 ? "#FFE040FF" : "#FFFFFFFF");
        add(id[1], line);
        std::snprintf(line, sizeof line, "label ( id %s, bounds ( x 146, y %d, width 50, height 18 ), text \"\" )", id[2], y);
        add(id[2], line);
        std::snprintf(line, sizeof line,
                      "button ( id %s, bounds ( x 198, y %d, width 22, height 18 ), click 0, text X, action ( kick ) )", id[3], y);
        add(id[3], line);
    }
    return text + " )";
}

std::string ResultsDefinition(const char* skip = "")
{
    std::string text = "resultsWindow ( id resultsWin, bounds ( x 192, y 134, width 640, height 500 )";
    char line[256];
    for (int r = 0; r < 12; ++r) {
        const int y = 400 - r * 28;
        const char* const kinds[5] = {"player", "rank", "carIcon", "name", "totalLap"};
        for (const char* kind : kinds) {
            char id[32];
            std::snprintf(id, sizeof id, "%s%d", kind, r);
            if (std::strcmp(id, skip) == 0)
                continue;
            std::snprintf(line, sizeof line, ", label ( id %s, bounds ( x 12, y %d, width 100, height 26 ), text \"\" )", id, y);
            text += line;
        }
    }
    text += ", window ( id raceResultFooter, visible, bounds ( x 0, y 8, width 640, height 52 )";
    text += ", label ( id saveFileNameTitle, bounds ( x 16, y 14, width 110, height 22 ), text \"\" )";
    if (std::strcmp(skip, "saveFileName") != 0)
        text += ", edit ( id saveFileName, bounds ( x 128, y 14, width 240, height 22 ) )";
    text += ", button ( id saveReplay, bounds ( x 380, y 10, width 116, height 30 ), action ( saveResultsReplay ) )";
    if (std::strcmp(skip, "continueBtn") != 0)
        text += ", button ( id continueBtn, bounds ( x 508, y 10, width 116, height 30 ), action ( resultsContinue ) )";
    return text + " ) )";
}

class HudWindowsTest : public ::testing::Test {
protected:
    HudWindowsTest()
    {
        RegisterWidgetClasses(classes);
        RegisterClass<RankWindow>(classes, "rankWindow");
        RegisterClass<ResultsWindow>(classes, "resultsWindow");
        RegisterClass<MiniMapWidget>(classes, "miniMap");
        RegisterClass<DebugWindow>(classes, "debugWin");
        SetWidgetFactoryMap(&classes);
        hooks.SetScreen(1024, 768);
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        session->StartOfflineRace();
    }
    ~HudWindowsTest() override
    {
        hooks.GetWindowManager()->Clear();
        DestroyGameSession();
        SetWidgetFactoryMap(nullptr);
        ClearStringTable();
    }

    // Loads a top-level window and opens it; null (the window refused) when its class missed a
    // child.
    template <class T>
    T* LoadWindow(const std::string& text)
    {
        DataNode* root = hooks.Load(text);
        DataNode* node = root->FirstChild();
        auto* window = dynamic_cast<T*>(CreateWidget(node->Name()));
        if (!window)
            return nullptr;
        if (!hooks.GetWindowManager()->LoadTopLevelWindow(node, window)) {
            delete window;
            return nullptr;
        }
        hooks.GetWindowManager()->OpenWindow(window);
        return window;
    }

    void Seat(int seat, const char16_t* name)
    {
        RoomSlot record;
        record.state = kSlotTaken;
        std::u16string(name).copy(record.name, kPlayerNameSize - 1);
        ASSERT_TRUE(session->Room().SeatPlayer(0, seat, record));   // at the front of the grid
    }

    WidgetFactoryMap classes;
    LogCapture log;
    GlRecorder recorder{GlRecorder::Mode::Count};
    UiHooks hooks;
    GameSession* session = nullptr;
};

// ---- The developer's window ------------------------------------------------------------------------

TEST_F(HudWindowsTest, TheDebugWindowFindsItsFiveLabelsAndIsRefusedWithoutOne)
{
    const char* const kChildren[] = {"camera", "fps", "renderStats", "lightInfo", "filterStats"};
    auto definition = [&](const char* skip) {
        std::string text = "debugWin ( id debugWin, bounds ( x 8, y 440, width 300, height 110 )";
        int y = 8;
        for (const char* child : kChildren) {
            if (std::strcmp(child, skip) != 0)
                text += std::string(", label ( id ") + child + ", bounds ( x 6, y " + std::to_string(y) +
                        ", width 288, height 18 ), text " + child + " )";
            y += 20;
        }
        return text + " )";
    };
    for (const char* missing : kChildren) {
        SCOPED_TRACE(missing);
        log.Clear();
        EXPECT_EQ(LoadWindow<DebugWindow>(definition(missing)), nullptr);
        EXPECT_EQ(log.Count(std::string("Could not find widget '") + missing + "'; window=debugWin"), 1) << log.All();
        EXPECT_EQ(hooks.GetWindowManager()->FindWindow("debugWin"), nullptr) << "it does not open";
    }
    DebugWindow* window = LoadWindow<DebugWindow>(definition(""));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetCamera(), window->FindWidget("camera"));
    EXPECT_EQ(window->GetFps(), window->FindWidget("fps"));
    EXPECT_EQ(window->GetRenderStats(), window->FindWidget("renderStats"));
    EXPECT_EQ(window->GetLightInfo(), window->FindWidget("lightInfo"));
    EXPECT_EQ(window->GetFilterStats(), window->FindWidget("filterStats"));
}

// ---- Standings ------------------------------------------------------------------------------------

TEST_F(HudWindowsTest, TheStandingsNeedEveryRowWidget)
{
    for (const char* missing : {"rankNo1", "rankName12", "rankState7", "rankKick3", "rankObserverIcon2",
                                "rankObserverName1", "rankObserverState2", "rankObserverKick1"}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(LoadWindow<RankWindow>(RankDefinition(missing)), nullptr);
        EXPECT_TRUE(log.Has(std::string("Could not find widget '") + missing + "'; window=rankWin")) << log.All();
    }
    RankWindow* rank = LoadWindow<RankWindow>(RankDefinition());
    ASSERT_NE(rank, nullptr);
    EXPECT_EQ(rank->GetRowSpacing(), kRowSpacing);
    // Every row starts hidden; the colours come from the first two names.
    for (int row = 0; row < RankWindow::kRankRows; ++row)
        EXPECT_FALSE(rank->GetNameLabel(row)->IsVisible()) << row;
    EXPECT_FLOAT_EQ(rank->GetOwnColor()[2], 0x40 / 255.0f);
    EXPECT_FLOAT_EQ(rank->GetOtherColor()[2], 1.0f);
    for (int t = 0; t < 4; ++t)
        EXPECT_NE(rank->GetTeamBox(t), nullptr) << t;
}

// A press picks the row whose 20-unit band, counted down from the window's upper edge, holds it;
// rank rows fire the window's action, observer rows and anything outside the 14 rows do not.
TEST_F(HudWindowsTest, AClickPicksTheRowByItsBand)
{
    RankWindow* rank = LoadWindow<RankWindow>(RankDefinition());
    ASSERT_NE(rank, nullptr);
    const float top = 200.0f + kRankHeight;
    const struct {
        float y;          // parent coordinates
        int row;          // the clicked row after the press; -1 untouched
        bool fired;
    } cases[] = {
        {top - 1.0f, 0, true},
        {top - 19.5f, 0, true},
        {top - 20.5f, 1, true},     // between rows 0 and 1: the band of row 1
        {top - 230.0f, 11, true},
        {top - 250.0f, 12, false},  // observer rows: no action
        {top - 279.0f, 13, false},
        {top - 285.0f, -1, false},  // below row 13, still in the window
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        hooks.actions.clear();
        const int before = rank->GetClickedRow();
        rank->HandleMouse(Mouse(InputEvent::kButtonDown, 100.0f, c.y));
        EXPECT_EQ(rank->GetClickedRow(), c.row == -1 ? before : c.row);
        EXPECT_EQ(!hooks.actions.empty(), c.fired);
        if (c.fired) {
            EXPECT_EQ(hooks.actions[0], "rankRowClicked");
        }
    }
    // A release or the right button is not a click.
    hooks.actions.clear();
    EXPECT_FALSE(rank->HandleMouse(Mouse(InputEvent::kButtonUp, 100.0f, top - 50.0f)));
    EXPECT_FALSE(rank->HandleMouse(Mouse(InputEvent::kButtonDown, 100.0f, top - 50.0f, InputEvent::kRight)));
    EXPECT_TRUE(hooks.actions.empty());
}

TEST_F(HudWindowsTest, RowsThatDoNotStepDownTakeNoClicks)
{
    RankWindow* rank = LoadWindow<RankWindow>(RankDefinition("", 0));
    ASSERT_NE(rank, nullptr);
    EXPECT_TRUE(log.Has("RankWindow: rows do not step down; window=rankWin spacing=0")) << log.All();
    EXPECT_FALSE(rank->HandleMouse(Mouse(InputEvent::kButtonDown, 100.0f, 480.0f)));
    EXPECT_EQ(rank->GetClickedRow(), -1);
    EXPECT_TRUE(hooks.actions.empty());
}

// The owner kicks a racer still loading: the button goes at once, and the session opens the seat
// of that place; a racer that finished loading loses its state and button.
TEST_F(HudWindowsTest, AKickHidesItsButtonAndKicksTheRowsRacer)
{
    Seat(0, u"me");
    Seat(1, u"bot1");
    Seat(2, u"bot2");
    RankWindow* rank = LoadWindow<RankWindow>(RankDefinition());
    ASSERT_NE(rank, nullptr);
    rank->SetKickEnabled(true);
    rank->ShowRows(3, 0, true);
    for (int row = 0; row < 3; ++row)
        rank->SetRow(row, row, false, true);
    EXPECT_EQ(rank->GetState(1)->GetText(), u"str_on_load");
    ASSERT_TRUE(rank->GetKick(1)->IsVisible());
    EXPECT_FALSE(rank->GetNumber(3)->IsVisible());

    // Rank row 1 with three racers is grid place 1.
    const RoomSlot* slots = session->GetRoomSlots();
    int kicked = -1;
    for (int seat = 0; seat < 3; ++seat)
        if (slots[seat].gridOrder == 3 - 1 - 1)
            kicked = seat;
    ASSERT_EQ(kicked, 1);
    const float top = 200.0f + kRankHeight;
    EXPECT_TRUE(rank->HandleMouse(Mouse(InputEvent::kButtonDown, 8.0f + 205.0f, top - 4.0f - 20.0f - 10.0f)));
    EXPECT_EQ(rank->GetClickedRow(), 1);
    EXPECT_FALSE(rank->GetKick(1)->IsVisible());
    EXPECT_EQ(slots[kicked].state, kSlotOpen);
    EXPECT_TRUE(hooks.actions.empty());   // the kick took the press: no row action

    // Seat 2 finished loading.
    rank->ClearEntry(2, 2);
    EXPECT_FALSE(rank->GetState(2)->IsVisible());
    EXPECT_FALSE(rank->GetKick(2)->IsVisible());
    EXPECT_TRUE(rank->GetNameLabel(2)->IsVisible());
    // Without kicking the state shows alone.
    rank->SetKickEnabled(false);
    rank->SetRow(0, 0, false, true);
    EXPECT_TRUE(rank->GetState(0)->IsVisible());
    EXPECT_FALSE(rank->GetKick(0)->IsVisible());
    // A loaded seat shows no state.
    session->Race().MarkSeatLoaded(0);
    rank->SetRow(0, 0, false, true);
    EXPECT_FALSE(rank->GetState(0)->IsVisible());
}

TEST_F(HudWindowsTest, NumberBoxesTakeTheTeamColourAndNamesTheOwnColour)
{
    Seat(1, u"bot1");
    Seat(2, u"bot2");
    Seat(3, u"bot3");
    RankWindow* rank = LoadWindow<RankWindow>(RankDefinition());
    ASSERT_NE(rank, nullptr);
    rank->ShowRows(4, 2, false);
    session->Room().SetRoomId(5);   // teams count only in a room
    for (int teams : {1, 2, 4}) {
        SCOPED_TRACE(teams);
        session->Room().SetTeamCount(teams);
        for (int slot = 0; slot < 4; ++slot)
            rank->SetRow(slot, 3 - slot, false, false);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(rank->GetNumber(3 - slot)->GetBackground(), rank->GetTeamBox(teams > 1 ? slot % teams : 0)) << slot;
    }
    EXPECT_EQ(rank->GetNameLabel(1)->GetText(), u"bot2");
    EXPECT_EQ(rank->GetNameLabel(1)->GetColor()[2], rank->GetOwnColor()[2]);
    EXPECT_EQ(rank->GetNameLabel(0)->GetColor()[2], rank->GetOtherColor()[2]);
    EXPECT_FALSE(rank->GetState(0)->IsVisible());   // rows shown without states
}

TEST_F(HudWindowsTest, ObserverRowsShowTheirNamesAndGoWhenLoaded)
{
    RankWindow* rank = LoadWindow<RankWindow>(RankDefinition());
    ASSERT_NE(rank, nullptr);
    rank->SetKickEnabled(true);
    rank->SetObservers(u"watcher", nullptr);
    EXPECT_TRUE(rank->GetObserverName(0)->IsVisible());
    EXPECT_EQ(rank->GetObserverName(0)->GetText(), u"watcher");
    EXPECT_TRUE(rank->GetKick(12)->IsVisible());
    EXPECT_FALSE(rank->GetObserverName(1)->IsVisible());
    EXPECT_FALSE(rank->GetKick(13)->IsVisible());
    rank->ClearEntry(12, 5);
    EXPECT_FALSE(rank->GetObserverName(0)->IsVisible());
    EXPECT_FALSE(rank->GetKick(12)->IsVisible());
}

// ---- Results --------------------------------------------------------------------------------------

TEST_F(HudWindowsTest, TheResultsNeedEveryRowAndTheFooter)
{
    for (const char* missing : {"player0", "rank11", "carIcon5", "name3", "totalLap7", "saveFileName", "continueBtn"}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(LoadWindow<ResultsWindow>(ResultsDefinition(missing)), nullptr);
        EXPECT_TRUE(log.Has(std::string("Could not find widget '") + missing + "'; window=resultsWin")) << log.All();
    }
}

TEST_F(HudWindowsTest, ResultRowsShowTimesAndJumps)
{
    ResultsWindow* results = LoadWindow<ResultsWindow>(ResultsDefinition());
    ASSERT_NE(results, nullptr);
    const struct {
        RaceResultRow row;
        bool jump;
        const char16_t* time;
    } cases[] = {
        {{0, 0, u"alice", 83456, 27000}, false, u"01:23.456"},
        {{1, 1, u"bot", 0, 0}, false, u"str_running"},
        {{2, 2, u"far", 3723004, 60000}, false, u"02:03.004"},   // minutes within the hour
        {{3, 3, u"jumper", 0, 0, 12.5f}, true, u"12.500 meters"},
        {{4, 4, u"crash", 0, 0, 30.0f, true, true}, true, u"str_jump_collision"},   // collision before expiry
        {{5, 5, u"late", 0, 0, 0.0f, false, true}, true, u"str_jump_expired"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.rank);
        results->SetResult(c.row, c.jump);
        EXPECT_EQ(results->GetTimeLabel(c.row.rank)->GetText(), c.time);
        EXPECT_EQ(results->GetNameLabel(c.row.rank)->GetText(), c.row.name);
        EXPECT_EQ(results->GetRankLabel(c.row.rank)->GetText(), std::u16string(1, char16_t(u'1' + c.row.rank)));
    }
    RaceResultRow outside;
    outside.rank = 12;
    outside.slot = 3;
    results->SetResult(outside, false);
    EXPECT_TRUE(log.Has("ResultsWindow: a result outside the rows is skipped; rank=12 slot=3")) << log.All();
}

// The results go by themselves after 10 s unless a name is typed; the accelerator continues, but
// only once it has been let go.
TEST_F(HudWindowsTest, TheResultsCloseAfterTenSecondsOrOnTheAccelerator)
{
    ResultsWindow* results = LoadWindow<ResultsWindow>(ResultsDefinition());
    ASSERT_NE(results, nullptr);
    for (int i = 0; i < 100; ++i)
        results->Step(100, 0.0f);
    EXPECT_FALSE(results->IsDone());   // exactly 10 s
    results->Step(1, 0.0f);
    EXPECT_TRUE(results->IsDone());

    // Held from the start: nothing until released below 0.2, then a press continues.
    ResultsWindow* held = LoadWindow<ResultsWindow>(ResultsDefinition().replace(22, 10, "resultsW2n"));
    ASSERT_NE(held, nullptr);
    held->GetNameEdit()->SetText(u"x");   // no 10 s close in the way
    held->HandleAction(nullptr, DataNode("saveFileNameChanged").FirstChild());
    for (float accel : {1.0f, 0.9f, 0.5f, 0.25f}) {
        held->Step(20, accel);
        EXPECT_FALSE(held->IsDone()) << accel;
    }
    held->Step(20, 0.1f);   // let go
    EXPECT_FALSE(held->IsDone());
    held->Step(20, 0.15f);
    EXPECT_FALSE(held->IsDone());
    held->Step(20, 0.8f);   // pressed again: continue
    EXPECT_TRUE(held->IsDone());
}

TEST_F(HudWindowsTest, TypingANameStopsTheCloseAndReservedCharactersDisableSaving)
{
    ResultsWindow* results = LoadWindow<ResultsWindow>(ResultsDefinition());
    ASSERT_NE(results, nullptr);
    results->Step(9000, 0.0f);
    DataNode changed;
    ASSERT_TRUE(changed.ParseText("saveFileNameChanged"));
    const struct {
        const char16_t* name;
        bool usable;
    } cases[] = {
        {u"my race", true},   {u"", false},        {u"a/b", false},    {u"a\\b", false}, {u"what?", false},
        {u"x:y", false},      {u"<x>", false},     {u"\"q\"", false},  {u"a|b", false},  {u"a*b", false},
        {u"tab\there", false}, {u"레이스", true},   {u"..", false},      {u".", false},      {u"..x", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        results->GetNameEdit()->SetText(c.name);
        EXPECT_TRUE(results->HandleAction(results->GetNameEdit(), changed.FirstChild()));
        EXPECT_EQ(results->GetSaveButton()->IsEnabled(), c.usable);
        char path[300];
        EXPECT_EQ(results->GetReplayPath(path, sizeof path), c.usable);
    }
    // Touched once, the window stays, even emptied.
    results->GetNameEdit()->SetText(u"");
    results->Step(60000, 0.0f);
    EXPECT_FALSE(results->IsDone());
    // The path: the player's folder, the name as UTF-8, ".qvr"; a name that does not fit is refused.
    results->GetNameEdit()->SetText(u"레이스");
    char path[300];
    ASSERT_TRUE(results->GetReplayPath(path, sizeof path));
    EXPECT_STREQ(path, "save/offline/\xEB\xA0\x88\xEC\x9D\xB4\xEC\x8A\xA4.qvr");
    EXPECT_FALSE(results->GetReplayPath(path, 20));
    EXPECT_STREQ(path, "");
    // The footer says how a save went: a failure may be tried again, a saved replay not twice.
    auto* title = dynamic_cast<LabelWidget*>(results->FindWidget("saveFileNameTitle"));
    ASSERT_NE(title, nullptr);
    results->ShowSaveOutcome(false);
    EXPECT_EQ(title->GetText(), u"str_results_replay_failed");
    EXPECT_TRUE(results->GetSaveButton()->IsEnabled());
    results->ShowSaveOutcome(true);
    EXPECT_EQ(title->GetText(), u"str_results_replay_saved");
    EXPECT_FALSE(results->GetSaveButton()->IsEnabled());
    // "resultsContinue" finishes; other actions go on up.
    DataNode other;
    ASSERT_TRUE(other.ParseText("saveResultsReplay"));
    EXPECT_FALSE(results->HandleAction(nullptr, other.FirstChild()));
    DataNode go;
    ASSERT_TRUE(go.ParseText("resultsContinue"));
    EXPECT_TRUE(results->HandleAction(nullptr, go.FirstChild()));
    EXPECT_TRUE(results->IsDone());
}

// ---- Drift score ----------------------------------------------------------------------------------

class DriftTest : public HudWindowsTest {
protected:
    void SetUp() override
    {
        const char* windows[2] = {
            "window ( id driftPointWin, bounds ( x 0, y 0, width 200, height 44 ), "
            "label ( id totalDriftPoint, bounds ( x 0, y 22, width 200, height 20 ), text \"0\" ), "
            "label ( id driftPointPlus, bounds ( x 0, y 2, width 200, height 20 ), text \"\" ) )",
            "window ( id driftingWin, bounds ( x 0, y 100, width 300, height 70 ), "
            "label ( id driftStart, bounds ( x 0, y 44, width 300, height 22 ), text DRIFT ), "
            "label ( id driftPoint, bounds ( x 0, y 12, width 300, height 32 ), text \"\" ), "
            "label ( id driftSucceed, bounds ( x 0, y 0, width 150, height 14 ), text \"\" ), "
            "label ( id driftFailed, bounds ( x 150, y 0, width 150, height 14 ), text \"\" ) )",
        };
        for (const char* text : windows)
            ASSERT_NE(LoadWindow<WindowWidget>(text), nullptr);
        // As the race's data has it: the drifting window waits for a drift.
        Frame();
        hooks.GetWindowManager()->CloseWindowByName("driftingWin");
        Frame();
        ASSERT_TRUE(drift.Init(*hooks.GetWindowManager()));
        Frame();
    }
    // The window manager takes the windows opened and closed since the last frame.
    void Frame()
    {
        hooks.GetWindowManager()->Draw();
    }
    std::u16string Text(const char* id)
    {
        return dynamic_cast<LabelWidget*>(hooks.GetWindowManager()->FindWidget(id))->GetText();
    }
    DriftPointWidgetSet drift;
};

TEST_F(DriftTest, ADriftCountsWhenItEndsWellAndOnlyThen)
{
    WindowWidget* drifting = hooks.GetWindowManager()->FindWindow("driftingWin");
    EXPECT_FALSE(drifting->IsVisible());
    // A drift below one point shows "1!" but counts as nothing running.
    EXPECT_EQ(drift.Update(10.0f, 0.6f), 0);
    EXPECT_EQ(Text("driftPoint"), u"1!");
    EXPECT_TRUE(drifting->IsVisible());
    EXPECT_EQ(drift.GetRunningPoints(), 0);
    EXPECT_EQ(drift.Update(10.0f, 0.0f), 0);   // so its end gives nothing
    // 120.7 then 0: 120 once.
    EXPECT_EQ(drift.Update(10.0f, 120.7f), 0);
    EXPECT_EQ(Text("driftPoint"), u"121!");
    EXPECT_EQ(drift.GetRunningPoints(), 120);
    EXPECT_EQ(drift.Update(130.0f, 0.0f), 120);
    EXPECT_EQ(Text("driftPointPlus"), u"+120");
    EXPECT_EQ(Text("totalDriftPoint"), u"130");
    EXPECT_EQ(drift.Update(130.0f, 0.0f), 0);
    // A failure while idle changes nothing; while drifting it says so and counts nothing.
    EXPECT_EQ(drift.Update(130.0f, -1.0f), 0);
    EXPECT_EQ(Text("driftPoint"), u"121!");
    EXPECT_EQ(drift.Update(130.0f, 40.0f), 0);
    EXPECT_EQ(drift.Update(131.0f, -1.0f), 0);
    EXPECT_EQ(Text("driftPoint"), u"Oops");
    EXPECT_EQ(drift.GetRunningPoints(), 0);
    // The total follows every call, idle too.
    EXPECT_EQ(drift.Update(140.4f, 0.0f), 0);
    EXPECT_EQ(Text("totalDriftPoint"), u"140");
}

// The end of a drift stays a moment, then its window goes; a new drift keeps it.
TEST_F(DriftTest, TheDriftingWindowGoesAWhileAfterTheDriftEnded)
{
    WindowWidget* drifting = hooks.GetWindowManager()->FindWindow("driftingWin");
    drift.Update(0.0f, 30.0f);
    Frame();
    EXPECT_TRUE(drifting->IsVisible());
    drift.Tick(5000);   // still drifting: nothing goes
    EXPECT_TRUE(drifting->IsVisible());
    EXPECT_EQ(drift.Update(30.0f, 0.0f), 30);
    drift.Tick(DriftPointWidgetSet::kLingerMs - 1);
    EXPECT_TRUE(drifting->IsVisible());
    drift.Update(30.0f, 12.0f);   // the next drift begins in time
    drift.Tick(10);
    EXPECT_TRUE(drifting->IsVisible());
    drift.Update(30.0f, -1.0f);
    drift.Tick(DriftPointWidgetSet::kLingerMs);
    Frame();
    EXPECT_FALSE(drifting->IsVisible());
}

TEST_F(HudWindowsTest, ADriftDisplayWithoutItsWidgetsSaysWhichIsMissing)
{
    DriftPointWidgetSet drift;
    EXPECT_FALSE(drift.Init(*hooks.GetWindowManager()));
    EXPECT_TRUE(log.Has("Could not find widget 'driftPointWin'")) << log.All();
    EXPECT_EQ(drift.Update(10.0f, 5.0f), 0);   // not ready: nothing
}

// ---- Chat ------------------------------------------------------------------------------------------

// The race's chat lines take their kind's colour (white for a kind without one) and show as the
// session formatted them (the sender is in the text already; a system line names nobody); an
// entered line goes out through the session and empties the input, an empty one sends nothing.
TEST_F(HudWindowsTest, ChatLinesTakeTheirKindsColourAndEnteredTextIsSent)
{
    ASSERT_NE(LoadWindow<WindowWidget>("window ( id chatWin, bounds ( x 0, y 0, width 340, height 124 ), "
                                       "list ( id chatList, bounds ( x 4, y 30, width 332, height 90 ), select none ), "
                                       "edit ( id chatInput, bounds ( x 4, y 4, width 332, height 22 ) ) )"),
              nullptr);
    RaceChat chat;
    ASSERT_TRUE(chat.Init(*hooks.GetWindowManager()));
    chat.AddLine(2, u"_qv_client_", u"You are chatting too fast.");
    chat.AddLine(99, u"", u"odd");
    chat.AddLine(-1, nullptr, u"odder");
    chat.AddLine(0, u"P", u"[P]: hello world");
    ListWidget* list = chat.GetList();
    ASSERT_EQ(list->GetRowCount(), 4);
    EXPECT_EQ(std::u16string(list->GetCellText(0, 0)), u"You are chatting too fast.");
    EXPECT_EQ(std::u16string(list->GetCellText(1, 0)), u"odd");
    EXPECT_EQ(std::u16string(list->GetCellText(3, 0)), u"[P]: hello world");
    const MessageColour* system = session->GetMessageColour(2);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(list->GetRowColor(0), nullptr);
    EXPECT_FLOAT_EQ(list->GetRowColor(0)[0], system->r);
    EXPECT_FLOAT_EQ(list->GetRowColor(0)[1], system->g);
    for (int row : {1, 2})
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(list->GetRowColor(row)[i], 1.0f) << row;
    EXPECT_FALSE(log.Has("GameSession: no such chat colour; kind=99")) << log.All();

    // The chat's clock well past its flood guard.
    SetChatClock([] { return std::uint32_t(1000000); });
    const std::size_t before = session->Community().GetChatHistory().size();
    chat.Send();   // empty: nothing
    EXPECT_EQ(session->Community().GetChatHistory().size(), before);
    chat.GetInput()->SetText(u"hello");
    chat.Send();
    EXPECT_EQ(std::u16string(chat.GetInput()->GetText()), u"");
    ASSERT_EQ(session->Community().GetChatHistory().size(), before + 1);
    EXPECT_NE(session->Community().GetChatHistory().back().text.find(u"hello"), std::u16string::npos);
    SetChatClock(nullptr);
}

// Chat macros: one at least 2001 ms after the last one sent; a refused one does not move the wait.
TEST(RaceChatTest, AMacroWaitsForItsTurn)
{
    RaceChat chat;
    const struct {
        std::uint32_t now;
        bool sent;
    } cases[] = {
        {500, true},    // the first at once
        {2000, false},  // 1500 ms later
        {2500, false},  // 2000 ms after the last one sent
        {2501, true},
        {0xFFFFFF00u, true},
        {0x00000100u, false},   // 512 ms later, across the clock's wrap
        {0xFFFFFF00u + 2001u, true},   // wraps to 0x6D1: 2001 ms after the last one sent
    };
    for (const auto& c : cases)
        EXPECT_EQ(chat.TakeMacroTurn(c.now), c.sent) << c.now;
}

// ---- Mini-map -------------------------------------------------------------------------------------

TEST_F(HudWindowsTest, TheMiniMapZoomsBetweenItsLimitsAndPicksCircles)
{
    WindowWidget* window = LoadWindow<WindowWidget>(
        "window ( id miniMapWin, bounds ( x 0, y 0, width 192, height 200 ), miniMap ( id miniMapWidget, "
        "bounds ( x 0, y 0, width 192, height 200 ), myCircle ( color \"#FFD020FF\" ), "
        "otherCircle ( color \"#E0E0E0FF\" ), team0Circle ( color \"#4080FFFF\" ), team1Circle ( color \"#FF4040FF\" ) ) )");
    ASSERT_NE(window, nullptr);
    auto* map = dynamic_cast<MiniMapWidget*>(window->FindWidget("miniMapWidget"));
    ASSERT_NE(map, nullptr);
    EXPECT_FLOAT_EQ(map->GetZoom(), 0.4f);
    map->ZoomIn();
    EXPECT_FLOAT_EQ(map->GetZoom(), 0.4f);
    for (int i = 0; i < 10; ++i)
        map->ZoomOut();
    EXPECT_FLOAT_EQ(map->GetZoom(), 1.6f);
    map->ZoomIn();
    EXPECT_FLOAT_EQ(map->GetZoom(), 1.4f);
    // The pulse: between 1.0 and 1.3, once a second.
    map->Update(250);
    EXPECT_NEAR(map->GetPulseScale(), 1.3f, 1e-4f);
    map->Update(500);
    EXPECT_NEAR(map->GetPulseScale(), 1.0f, 1e-4f);

    map->SetSelectedSlot(1);
    EXPECT_EQ(map->GetMarkerDrawable(1), map->GetMarkerDrawable(1));
    EXPECT_NE(map->GetMarkerDrawable(1), nullptr);
    EXPECT_NE(map->GetMarkerDrawable(1), map->GetMarkerDrawable(2));
    const int teams[12] = {0, 1, 0, 1};
    map->SetTeams(2, teams);
    // In a team race the followed car takes its team's circle too.
    EXPECT_EQ(map->GetMarkerDrawable(1), map->GetMarkerDrawable(3));
    EXPECT_EQ(map->GetMarkerDrawable(0), map->GetMarkerDrawable(2));
    EXPECT_NE(map->GetMarkerDrawable(0), map->GetMarkerDrawable(1));

    map->SetMarker(4, 2);
    EXPECT_EQ(map->GetMarkerNumber(4), 3);
    map->ClearMarker(4);
    EXPECT_FALSE(map->HasMarker(4));
    map->SetMarker(12, 0);   // not a racing seat
    EXPECT_FALSE(map->HasMarker(12));
}

// Without a followed slot that has a marker the map draws nothing, not even its background map.
TEST_F(HudWindowsTest, TheMiniMapDrawsNothingWithoutAFollowedMarker)
{
    WindowWidget* window = LoadWindow<WindowWidget>(
        "window ( id miniMapWin, bounds ( x 0, y 0, width 192, height 200 ), miniMap ( id miniMapWidget, "
        "bounds ( x 0, y 0, width 192, height 200 ), myCircle ( color \"#FFD020FF\" ), otherCircle ( color \"#E0E0E0FF\" ) ) )");
    ASSERT_NE(window, nullptr);
    auto* map = dynamic_cast<MiniMapWidget*>(window->FindWidget("miniMapWidget"));
    ASSERT_NE(map, nullptr);
    map->SetMarker(0, 0);
    map->SetMarkerPose(0, Vector3(10.0f, 20.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    for (int slot : {-1, 3}) {
        SCOPED_TRACE(slot);
        map->SetSelectedSlot(slot);
        GlRecorder calls;
        map->DrawContent();
        EXPECT_EQ(calls.Calls().size(), 0u);
    }
    map->SetSelectedSlot(0);
    GlRecorder calls;
    map->DrawContent();
    EXPECT_GT(calls.Calls().size(), 0u);   // the followed marker at least
}

// Twelve cars apart from one another: their circles, each turned as its car is, go to GL in one
// draw.
TEST_F(HudWindowsTest, TwelveMarkersApartTakeOneDrawForTheirCircles)
{
    WindowWidget* window = LoadWindow<WindowWidget>(
        "window ( id miniMapWin, bounds ( x 0, y 0, width 200, height 200 ), miniMap ( id miniMapWidget, "
        "bounds ( x 0, y 0, width 200, height 200 ), myCircle ( color \"#FFD020FF\" ), "
        "otherCircle ( color \"#E0E0E0FF\" ) ) )");
    ASSERT_NE(window, nullptr);
    auto* map = dynamic_cast<MiniMapWidget*>(window->FindWidget("miniMapWidget"));
    ASSERT_NE(map, nullptr);
    for (int slot = 0; slot < 12; ++slot) {
        map->SetMarker(slot, slot);
        // A ring of cars round the followed one, each heading its own way, all inside the map
        // (without a course the map's projection is the identity: 0.7 m is 70 units from the
        // middle of the 200-unit widget).
        const float angle = float(slot) * 0.5236f;
        const Vector3 place = slot == 0 ? Vector3() : Vector3(0.7f * std::cos(angle), 0.7f * std::sin(angle), 0.0f);
        map->SetMarkerPose(slot, place, Vector3(std::cos(angle * 3.0f), std::sin(angle * 3.0f), 0.0f));
    }
    map->SetSelectedSlot(0);
    GlRecorder calls;
    BeginUiBatch();
    map->DrawContent();
    EndUiBatch();
    EXPECT_EQ(calls.Count("DrawArrays"), 1);
    EXPECT_EQ(calls.Primitives().size(), 12u);
    EXPECT_EQ(calls.Count("PushMatrix"), calls.Count("PopMatrix"));
}

}  // namespace
