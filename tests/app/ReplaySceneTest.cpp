// The replay scene as the player reaches it after a race, offline: a small replay of the first
// course written here plays with its title; saving it with the player's replay folder unusable
// opens "saveErrorWin" and names nothing, and once the folder is usable the copy is saved beside
// the others with "replaySavedWin". A file that is no replay opens "badReplayWin", whose button
// goes back to the garage. The run directory's resources and the game's own data stand for the
// game's.

#include "app/Registry.h"
#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "engine/SceneManager.h"
#include "game/CarStatCache.h"
#include "game/ClientConditions.h"
#include "game/OfflineProfile.h"
#include "game/OfflineSession.h"
#include "game/ProfileTables.h"
#include "net/GameSession.h"
#include "net/OfflineRules.h"
#include "render/AnimationRegistry.h"
#include "render/Camera.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "game/Dashboard.h"
#include "game/RaceSim.h"
#include "scenes/hud/DriftPointWidgetSet.h"
#include "scenes/hud/GaugePanel.h"
#include "scenes/hud/MiniMapWidget.h"
#include "scenes/hud/RankWindow.h"
#include "scenes/hud/ResultsWindow.h"
#include "scenes/replay/ReplayScene.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/RunResourcesGlTest.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/WidgetClasses.h"
#include "ui/CheckWidget.h"
#include "ui/GaugeWidgets.h"
#include "ui/EditWidget.h"
#include "ui/KeyMessage.h"
#include "ui/LabelWidget.h"
#include "ui/WidgetDrawable.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

using namespace scene_test;

// The replay of a short race (ReplaySceneFixture.cpp, apart from the session's headers, whose wire
// records share names with the car data's).
bool WriteRaceReplay(const char* path, int userCount = 2, int leaver = -1, int leaveFrame = 0, int backFrame = 31);

namespace {

class ReplaySceneTest : public RunResourcesGlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        device->CreateProgramCache();
        // The UI's program pair, as engine start-up loads it: a scene without a world to draw
        // draws its windows through it alone.
        device->LoadEnginePrograms();
        CreateBuiltInTextures(*device);
        std::filesystem::remove_all("save");
        std::filesystem::remove_all("replayscene");
        CreatePhysicsSdk();
        SetCarStatCachePath("carStatCache.g");
        RegisterWidgetClasses(factories.map);
        SetSceneManager(manager.get());
        CreateDataRoot(GAME_SOURCE_DIR "/Asset/Data");
        EXPECT_TRUE(IdCatalog::Load("Data/id.g"));
        EXPECT_TRUE(LoadStringTable("Data/string/english.g"));
        EXPECT_TRUE(LoadClientConditions());
        RegisterWidgetsAndScenes();
        CreateGameSession(nullptr, 0);
        SetOfflineRules(GetGameOfflineRules());
        GetProfileTables().Clear();
        EXPECT_TRUE(CreateOfflinePlayer(u"Tester"));
        EXPECT_TRUE(LoadOfflinePlayer());
        MakeDirectory("replayscene");
    }
    void TearDown() override
    {
        SetSceneManager(nullptr);
        manager.reset();
        SetOfflineRules(nullptr);
        DestroyGameSession();
        ClearClientConditions();
        GetProfileTables().Clear();
        ClearStringTable();
        IdCatalog::Clear();
        ClearConfigValues();
        DestroyDataRoot();
        ReleasePhysicsSdk();
        SetCarStatCachePath(nullptr);
        std::filesystem::remove_all("save");
        ReleaseBuiltInTextures(*device);
        device->ClearCaches();
        device->ReleaseEnginePrograms();
        device->DestroyProgramCache();
        GlTest::TearDown();
    }
    ReplayScene* Show(const char* path)
    {
        GetGameSession()->SetReplayToPlay(path);
        manager->ShowScene("replay", true);
        manager->Render();
        return dynamic_cast<ReplayScene*>(manager->GetCurrentScene());
    }
    bool WindowShown(const char* name)
    {
        manager->GetWindowManager()->Draw();   // opening and closing take effect when drawn
        WindowWidget* window = manager->GetWindowManager()->FindWindow(name);
        return window && window->IsShown();
    }

    LogCapture log;
    FactoryMapScope factories;
    std::unique_ptr<SceneManager> manager = std::make_unique<SceneManager>();
};

TEST_F(ReplaySceneTest, ASaveThatCannotBeWrittenOpensTheErrorWindowAndNamesNothing)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/race.qvr")) << log.All();
    ReplayScene* scene = Show("replayscene/race.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    EXPECT_EQ(scene->GetReplayTitle(), u"race (v5)");
    manager->Render();   // a second frame of the loaded replay

    // The player's replay folder is taken by a file: nothing can be saved there.
    const std::string folder = std::string("save/") + GetGameSession()->GetReplayFolderName();
    std::filesystem::remove_all(folder);
    MakeDirectory("save");
    std::ofstream(folder) << "not a folder";
    DataNode save("saveReplay");
    EXPECT_TRUE(scene->OnAction(nullptr, &save));
    EXPECT_TRUE(WindowShown("saveErrorWin")) << log.All();
    EXPECT_FALSE(WindowShown("replaySavedWin"));
    EXPECT_TRUE(log.HasPrefix("ReplayScene: the replay was not saved; path=")) << log.All();
    EXPECT_TRUE(scene->GetLastSavedPath().empty());
    EXPECT_EQ(scene->GetReplayTitle(), u"race (v5)");

    // With the folder back the same command saves the copy.
    DataNode close("closeModal");
    scene->OnAction(nullptr, &close);
    std::filesystem::remove(folder);
    EXPECT_TRUE(scene->OnAction(nullptr, &save));
    EXPECT_TRUE(WindowShown("replaySavedWin")) << log.All();
    ASSERT_FALSE(scene->GetLastSavedPath().empty());
    EXPECT_TRUE(FileExists(scene->GetLastSavedPath().c_str()));
    EXPECT_EQ(scene->GetLastSavedPath().rfind(folder + "/RZ ", 0), 0u) << scene->GetLastSavedPath();
}

TEST_F(ReplaySceneTest, AFileThatIsNoReplayOpensTheBadReplayWindow)
{
    std::ofstream("replayscene/broken.qvr") << "RAViru replay file but nothing after";
    ReplayScene* scene = Show("replayscene/broken.qvr");
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->Player().IsLoaded());
    // Frames go on drawing the refusal (a frame with a GL error twice running would end the game).
    manager->Render();
    manager->Render();
    EXPECT_TRUE(WindowShown("badReplayWin")) << log.All();
    EXPECT_TRUE(scene->IsHudHidden());
    // Its button goes back where the replay was opened from.
    DataNode back("back");
    scene->OnAction(nullptr, &back);
    EXPECT_EQ(manager->GetPendingScene(), "newGarage");
}

// A race whose results opened its replay hands over its rewards: "back" shows the podium and the
// prize (the race's own reward window) over the stopped replay instead of leaving, without paying
// again; its continue leaves, and the rewards are not shown twice.
TEST_F(ReplaySceneTest, BackFromARacesReplayShowsItsPodiumAndItsContinueLeaves)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/race.qvr")) << log.All();
    GameSession* session = GetGameSession();
    RewardShowing showing;
    RaceReward own;
    own.slot = session->GetMySlot();
    own.rate = 100;
    own.basePoint = 50;
    own.sharePercent = 100;
    own.points = 150;
    own.extra = 1;   // second
    RaceReward other;
    other.slot = own.slot + 1;
    showing.records = {other, own};
    showing.levelUps = {false, false};
    ReplayScene::SetPendingRewards(&showing);
    ReplayScene::SetReturnScene("newGarage");
    ReplayScene* scene = Show("replayscene/race.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    manager->Render();
    const std::int64_t money = session->GetMoney();

    DataNode back("back");
    EXPECT_TRUE(scene->OnAction(nullptr, &back));
    EXPECT_TRUE(log.Has("ReplayScene: rewards shown")) << log.All();
    EXPECT_EQ(manager->GetPendingScene(), "");
    manager->Render();
    EXPECT_TRUE(manager->GetWindowManager()->IsModalOpenByName("rewardWin"));
    EXPECT_TRUE(scene->Player().IsPaused());
    auto* rank = dynamic_cast<LabelWidget*>(manager->GetWindowManager()->FindWidget("teamRankLabel"));
    ASSERT_NE(rank, nullptr);
    EXPECT_EQ(rank->GetText(), u"2");
    EXPECT_EQ(session->GetMoney(), money);

    DataNode onward("rewardContinue");
    EXPECT_TRUE(scene->OnAction(nullptr, &onward));
    EXPECT_EQ(manager->GetPendingScene(), "newGarage");
    // Shown once: the next replay's "back" leaves at once.
    manager->Render();   // the garage
    log.Clear();
    scene = Show("replayscene/race.qvr");
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->OnAction(nullptr, &back));
    EXPECT_FALSE(log.Has("ReplayScene: rewards shown"));
    EXPECT_EQ(manager->GetPendingScene(), "newGarage") << log.All();
}

// The standings and the map are the race's own windows, filled from the recorded ranks and poses:
// a row per car present in rank order, the followed car's name in the own colour, a marker per
// car numbered by its rank. A car that left gives up its row and its marker, and a click on a
// rank row follows that row's car.
TEST_F(ReplaySceneTest, TheStandingsAndTheMapFollowTheRecordedRanksAndAClickedRowIsFollowed)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/leave.qvr", 3, 2, 20)) << log.All();
    ReplayScene* scene = Show("replayscene/leave.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    RankWindow* rank = scene->GetRankWindow();
    MiniMapWidget* map = scene->GetMiniMap();
    ASSERT_NE(rank, nullptr) << log.All();
    ASSERT_NE(map, nullptr) << log.All();
    const ReplayPlayer& player = scene->Player();

    // Checks rows and markers against the player's recorded ranks; count: the cars present.
    auto expectStandings = [&](int count, const char* when) {
        EXPECT_TRUE(WindowShown("rankWin")) << when;
        EXPECT_TRUE(WindowShown("miniMapWin")) << when;
        for (int row = 0; row < RankWindow::kRankRows; ++row) {
            const int u = scene->GetRowUser(row);
            EXPECT_EQ(rank->GetNameLabel(row)->IsVisible(), row < count) << when << " row " << row;
            if (row >= count) {
                EXPECT_EQ(u, -1) << when << " row " << row;
                continue;
            }
            ASSERT_GE(u, 0) << when << " row " << row;
            EXPECT_EQ(std::u16string(rank->GetNameLabel(row)->GetText()), player.GetUserName(u)) << when;
            if (row > 0) {
                EXPECT_LE(player.GetRank(scene->GetRowUser(row - 1)), player.GetRank(u)) << when;
            }
            const float* colour = u == player.GetFollowedUser() ? rank->GetOwnColor() : rank->GetOtherColor();
            EXPECT_EQ(rank->GetNameLabel(row)->GetColor()[0], colour[0]) << when << " row " << row;
            EXPECT_EQ(rank->GetNameLabel(row)->GetColor()[1], colour[1]) << when << " row " << row;
        }
        for (int u = 0; u < 3; ++u) {
            EXPECT_EQ(map->HasMarker(u), player.IsUserShown(u)) << when << " user " << u;
            if (player.IsUserShown(u)) {
                EXPECT_EQ(map->GetMarkerNumber(u), player.GetRank(u) + 1) << when << " user " << u;
            }
        }
        EXPECT_EQ(map->GetSelectedSlot(), player.GetFollowedUser()) << when;
    };
    manager->Render();
    expectStandings(3, "at the start");
    std::uint32_t now = 1000;
    auto frame = [&] {
        manager->Update(now += 16);
        manager->Render();
    };

    // Past the leaver's last frame: two rows, no marker for the car that left.
    scene->Player().SetPaused(true);
    ASSERT_TRUE(scene->Player().SetPlayPosition(0.9f));
    frame();
    ASSERT_FALSE(player.IsUserShown(2));
    expectStandings(2, "after the leaver left");

    // A click on the row of a car not followed follows it.
    int row = 0;
    while (scene->GetRowUser(row) == player.GetFollowedUser())
        ++row;
    const int wanted = scene->GetRowUser(row);
    ASSERT_GE(wanted, 0);
    const Rect& window = rank->GetBounds();
    const Rect& name = rank->GetNameLabel(row)->GetBounds();
    manager->OnMouse(ui_test::Mouse(InputEvent::kButtonDown, window.min.x + (name.min.x + name.max.x) * 0.5f,
                                    window.min.y + (name.min.y + name.max.y) * 0.5f));
    manager->OnMouse(ui_test::Mouse(InputEvent::kButtonUp, window.min.x + (name.min.x + name.max.x) * 0.5f,
                                    window.min.y + (name.min.y + name.max.y) * 0.5f));
    EXPECT_EQ(player.GetFollowedUser(), wanted) << log.All();
    frame();
    expectStandings(2, "after the click");
}

// The followed car's dials and gauges are the race's panel, read from the recorded state: the
// dashboard built for its car, the needles at its speed, fuel, durability, tyre colours and the
// pedal bars; following another car shows that car's.
TEST_F(ReplaySceneTest, TheDialsAndGaugesShowTheFollowedCarsRecordedState)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/race.qvr")) << log.All();
    ReplayScene* scene = Show("replayscene/race.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    const GaugePanel* panel = scene->GetGauges();
    ASSERT_NE(panel, nullptr) << log.All();
    EXPECT_TRUE(WindowShown("dashboardWin"));
    EXPECT_TRUE(WindowShown("gaugePanelWin"));
    for (int u : {0, 1}) {
        scene->SelectUser(u);
        manager->Update(2000u + std::uint32_t(u) * 16u);
        manager->Render();
        SCOPED_TRACE(u);
        const Dashboard& dial = panel->GetDashboard()->GetDashboard();
        EXPECT_TRUE(dial.IsBuilt()) << log.All();
        EXPECT_TRUE(dial.GetReadings().hasCar);
        EXPECT_NEAR(dial.GetReadings().speed, 10.0f, 0.05f);
        EXPECT_EQ(dial.GetReadings().gear, 3);
        // The records keep their values to a few parts in ten thousand.
        EXPECT_NEAR(panel->GetFuelGauge()->GetValue1(), 0.8f - 0.1f * float(u), 1e-3f);
        EXPECT_NEAR(panel->GetDurabilityGauge()->GetValue1(), 90.0f - 10.0f * float(u), 0.01f);
        EXPECT_NEAR(panel->GetPedal(0)->GetHeight(), GaugePanel::kPedalBarHeight * 0.25f * float(u + 1), 0.01f);
        EXPECT_NEAR(panel->GetPedal(1)->GetHeight(), GaugePanel::kPedalBarHeight * 0.5f, 0.01f);
        float halfWorn[4];
        GaugePanel::TyreColour(1, 0.5f, halfWorn);
        for (int k = 0; k < 4; ++k) {
            const auto* tyre = dynamic_cast<const ColorDrawable*>(panel->GetTyre(k)->GetBackground());
            ASSERT_NE(tyre, nullptr);
            EXPECT_NEAR(tyre->GetColor()[1], halfWorn[1], 1e-4f) << k;
        }
    }
}

// Each check of the options window shows or hides its own part of the display, and the choice
// is kept: the next replay opens with it.
TEST_F(ReplaySceneTest, EachOptionTickShowsOrHidesItsWindowsAndTheChoiceIsKept)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/race.qvr")) << log.All();
    ReplayScene* scene = Show("replayscene/race.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    WindowManager* windows = manager->GetWindowManager();
    struct Case {
        int option;
        std::vector<const char*> windows;   // top-level windows the option shows
        std::vector<const char*> widgets;   // widgets inside a shared window it shows
    };
    const Case cases[] = {
        {kReplayOptionDash, {"dashboardWin"}, {}},
        {kReplayOptionMiniMap, {"miniMapWin"}, {}},
        {kReplayOptionInput, {}, {"accelMeter", "brakeMeter"}},
        {kReplayOptionChat, {"chatWin"}, {}},
        {kReplayOptionNameTags, {}, {}},
        {kReplayOptionLaps, {"rankWin", "lapWin", "lapTimeWin"}, {}},
        {kReplayOptionControl, {"controlWin"}, {}},
        {kReplayOptionIndicators, {}, {"gasGauge", "damageGauge", "frontLeftTire", "backRightTire"}},
        {kReplayOptionDrift, {"driftPointWin"}, {}},
    };
    auto shown = [&](const Case& c, bool on, const char* when) {
        for (const char* name : c.windows)
            EXPECT_EQ(WindowShown(name), on) << name << " " << when;
        for (const char* name : c.widgets) {
            Widget* widget = windows->FindWidget(name);
            ASSERT_NE(widget, nullptr) << name;
            EXPECT_EQ(widget->IsVisible(), on) << name << " " << when;
        }
    };
    std::uint32_t now = 1000;
    // The options window's check, clicked as the player clicks it.
    auto tick = [&](int option) {
        auto* options = dynamic_cast<ReplayOptionWindow*>(windows->FindWidget("replayOptionWin"));
        ASSERT_NE(options, nullptr);
        CheckWidget* check = options->GetCheck(option);
        ASSERT_NE(check, nullptr);
        float x = 0.0f, y = 0.0f;
        check->GetParentOrigin(x, y);
        const Rect& b = check->GetBounds();
        x += (b.min.x + b.max.x) * 0.5f;
        y += (b.min.y + b.max.y) * 0.5f;
        manager->OnMouse(ui_test::Mouse(InputEvent::kButtonDown, x, y));
        manager->OnMouse(ui_test::Mouse(InputEvent::kButtonUp, x, y));
        // The check's action arrives with the next frame.
        manager->Update(now += 16);
        manager->Render();
    };
    DataNode optionsCommand("options");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        shown(c, true, "before");
        EXPECT_TRUE(scene->OnAction(nullptr, &optionsCommand));
        manager->Render();
        ASSERT_TRUE(windows->IsModalOpenByName("optionWin"));
        tick(c.option);
        EXPECT_FALSE(scene->GetOption(c.option)) << log.All();
        DataNode close("closeModal");
        scene->OnAction(nullptr, &close);
        // The windows play their closing animations out.
        for (int f = 0; f < 20; ++f) {
            manager->Update(now += 100);
            manager->Render();
        }
        shown(c, false, "ticked off");
        // The next replay opens with the choice; tick it back on for the next case.
        scene = Show("replayscene/race.qvr");
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->Player().IsLoaded());
        EXPECT_FALSE(scene->GetOption(c.option));
        shown(c, false, "reopened");
        if (c.option == kReplayOptionNameTags) {
            // No tags are placed while they are off.
            manager->Update(now += 16);
            manager->Render();
            EXPECT_TRUE(scene->Player().GetNameTagEntries().empty());
        }
        scene->OnAction(nullptr, &optionsCommand);
        manager->Render();
        tick(c.option);
        EXPECT_TRUE(scene->GetOption(c.option));
        scene->OnAction(nullptr, &close);
        manager->Render();
        shown(c, true, "ticked on");
    }
}

// The drift display follows the followed car's recorded drift as the frames pass it: the running
// points while it drifts, then the points gained and the banked total once it ends.
TEST_F(ReplaySceneTest, TheDriftDisplayFollowsTheRecordedDrift)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/race.qvr")) << log.All();
    ReplayScene* scene = Show("replayscene/race.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    ASSERT_NE(scene->GetDrift(), nullptr) << log.All();
    scene->SelectUser(0);
    scene->Player().SetPaused(true);
    WindowManager* windows = manager->GetWindowManager();
    auto text = [&](const char* name) {
        auto* label = dynamic_cast<LabelWidget*>(windows->FindWidget(name));
        return label ? std::u16string(label->GetText()) : std::u16string(u"(none)");
    };
    std::uint32_t now = 1000;
    auto at = [&](float seconds) {
        ASSERT_TRUE(scene->Player().SeekSeconds(seconds));
        manager->Update(now += 16);
        manager->Render();
    };
    at(0.2f);
    EXPECT_FALSE(WindowShown("driftingWin"));
    EXPECT_EQ(text("totalDriftPoint"), u"0");
    at(1.0f);   // inside the drift
    RaceSimGauges recorded;
    ASSERT_TRUE(scene->Player().GetUserGauges(0, recorded));
    const int running = int(recorded.driftCurrent);
    ASSERT_GT(running, 0);
    EXPECT_TRUE(WindowShown("driftingWin"));
    EXPECT_EQ(scene->GetDrift()->GetRunningPoints(), running);
    EXPECT_EQ(text("driftPoint"), Utf8ToUtf16(std::to_string(running) + "!"));
    at(2.0f);   // past its end: 100 banked
    EXPECT_EQ(scene->GetDrift()->GetRunningPoints(), 0);
    EXPECT_EQ(text("driftPointPlus"), Utf8ToUtf16("+" + std::to_string(running)));
    EXPECT_EQ(text("totalDriftPoint"), u"100");
    EXPECT_TRUE(WindowShown("driftPointWin"));
}

// Ctrl+R's window is the race's results window without its footer: the racers by their final
// rank, no time for a car that has not crossed the line; it closes itself after 10 s as the
// race's does, and opens again on the next press.
TEST_F(ReplaySceneTest, TheResultsWindowShowsTheRecordedResultsAndClosesItself)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/race.qvr")) << log.All();
    ReplayScene* scene = Show("replayscene/race.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    ResultsWindow* results = scene->GetResultsWindow();
    ASSERT_NE(results, nullptr) << log.All();
    EXPECT_FALSE(WindowShown("resultsWin"));
    scene->ToggleOption(kReplayOptionResults);
    EXPECT_TRUE(WindowShown("resultsWin"));
    // The race's way into its replay is not offered inside the replay.
    EXPECT_FALSE(manager->GetWindowManager()->FindWidget("watchReplayBtn")->IsVisible());
    const ReplayPlayer& player = scene->Player();
    for (int u = 0; u < 2; ++u) {
        const int row = player.GetFinalRank(u);
        EXPECT_EQ(std::u16string(results->GetNameLabel(row)->GetText()), player.GetUserName(u)) << u;
        // Three laps are not run in 3 s: nobody has a time.
        EXPECT_EQ(player.GetFinishTime(u), 0) << u;
        EXPECT_EQ(std::u16string(results->GetTimeLabel(row)->GetText()), LookupString("str_running")) << u;
    }
    std::uint32_t now = 1000;
    for (int f = 0; f < 110 && scene->GetOption(kReplayOptionResults); ++f) {
        manager->Update(now += 100);
        manager->Render();
    }
    EXPECT_FALSE(scene->GetOption(kReplayOptionResults));
    for (int f = 0; f < 10; ++f) {
        manager->Update(now += 100);
        manager->Render();
    }
    EXPECT_FALSE(WindowShown("resultsWin"));
    scene->ToggleOption(kReplayOptionResults);
    manager->Update(now += 100);
    EXPECT_TRUE(WindowShown("resultsWin"));
    EXPECT_TRUE(scene->GetOption(kReplayOptionResults));
}

// A car that drops out of the replay and comes back gets its name tag afresh: while it is away
// its tag is not left shown, and back in view the tag shows its full time instead of expiring at
// once.
TEST_F(ReplaySceneTest, ACarThatComesBackShowsItsNameTagAfresh)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/back.qvr", 3, 2, 15, 22)) << log.All();
    ReplayScene* scene = Show("replayscene/back.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    ReplayPlayer& player = scene->Player();
    player.SetPaused(true);
    // Behind the cars, all of them in view, their narrow labels side by side.
    auto* camera = new Camera(Vector3(-20.0f, 4.0f, 3.0f), Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f),
                              Matrix4::Perspective(1.0f, 4.0f / 3.0f, 0.1f, 1000.0f));
    const std::vector<float> aspects(3, 1.0f);
    auto passAt = [&](float seconds, std::uint32_t now) {
        ASSERT_TRUE(player.SeekSeconds(seconds));
        player.Advance(0, false);
        player.UpdateNameTags(*camera, now, aspects);
    };
    passAt(1.0f, 1000);
    ASSERT_EQ(player.GetNameTags()[2].state, kNameTagShown);
    passAt(1.8f, 2000);   // away
    ASSERT_FALSE(player.IsUserShown(2));
    EXPECT_NE(player.GetNameTags()[2].state, kNameTagShown);
    passAt(2.5f, 5000);   // back, 4 s after its tag first showed
    ASSERT_TRUE(player.IsUserShown(2));
    EXPECT_EQ(player.GetNameTags()[2].state, kNameTagShown);
    EXPECT_EQ(player.GetNameTags()[2].shownAt, 5000u);
    camera->Release();
}

// The replay's keys, each as the player presses it (with Ctrl or Shift held where it needs
// them), and what each changes.
TEST_F(ReplaySceneTest, TheReplayKeysEachDoTheirOwnThing)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/keys.qvr", 3)) << log.All();
    ReplayScene* scene = Show("replayscene/keys.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    ReplayPlayer& player = scene->Player();
    auto press = [&](int key, bool ctrl, bool shift) {
        SetVirtualKeyDown(kVkControl, ctrl);
        SetVirtualKeyDown(kVkShift, shift);
        KeyMessage message;
        message.message = kWmKeyDown;
        message.wParam = std::uintptr_t(key);
        const bool handled = scene->OnKey(message);
        SetVirtualKeyDown(kVkControl, false);
        SetVirtualKeyDown(kVkShift, false);
        return handled;
    };
    // The Ctrl keys of the options, each turning its own option and no other.
    const std::pair<char, int> optionKeys[] = {
        {'S', kReplayOptionDash},     {'M', kReplayOptionMiniMap}, {'A', kReplayOptionInput},
        {'C', kReplayOptionChat},     {'N', kReplayOptionNameTags}, {'T', kReplayOptionLaps},
        {'U', kReplayOptionControl},  {'I', kReplayOptionIndicators}, {'D', kReplayOptionDrift},
        {'R', kReplayOptionResults},  {'E', kReplayOptionEdit},
    };
    for (const auto& [key, option] : optionKeys) {
        SCOPED_TRACE(key);
        bool before[kReplayOptionCount];
        for (int k = 0; k < kReplayOptionCount; ++k)
            before[k] = scene->GetOption(k);
        EXPECT_TRUE(press(key, true, false));
        for (int k = 0; k < kReplayOptionCount; ++k)
            EXPECT_EQ(scene->GetOption(k), k == option ? !before[k] : before[k]) << k;
        // Without Ctrl the letter is no option key.
        press(key, false, false);
        EXPECT_EQ(scene->GetOption(option), !before[option]);
        press(key, true, false);   // back as it was
    }
    // The followed car, the speed, the pause, the HUD and the camera; each key's opposite (or
    // itself again) puts things back for the next row.
    struct Step {
        const char* name;
        int key;
        bool ctrl;
        bool shift;
        int undo;                          // the key that puts it back
        std::function<int()> read;
        std::function<int(int)> expected;  // from the value before; null: only that it changed
    };
    const int users = player.GetUserCount();
    auto followed = [&] { return player.GetFollowedUser(); };
    auto speedStep = [&] { return player.GetSpeedStep(); };
    auto toggled = [](int before) { return before ? 0 : 1; };
    const Step steps[] = {
        {"Ctrl+PageDown", kVkNext, true, false, kVkPrior, followed, [&](int b) { return (b + 1) % users; }},
        {"Ctrl+PageUp", kVkPrior, true, false, kVkNext, followed, [&](int b) { return (b + users - 1) % users; }},
        {"Shift+Right", kVkRight, false, true, kVkLeft, speedStep, [](int b) { return b + 1; }},
        {"Shift+Left", kVkLeft, false, true, kVkRight, speedStep, [](int b) { return b - 1; }},
        {"Shift+Down", kVkDown, false, true, kVkDown, [&] { return int(player.IsPaused()); }, toggled},
        {"Space", kVkSpace, false, false, kVkSpace, [&] { return int(player.IsPaused()); }, toggled},
        {"Caps Lock", kVkCapital, false, false, kVkCapital, [&] { return int(scene->IsHudHidden()); }, toggled},
        {"V", 'V', false, false, 0, [&] { return scene->GetCameraMode(); }, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const int before = s.read();
        EXPECT_TRUE(press(s.key, s.ctrl, s.shift));
        if (s.expected) {
            EXPECT_EQ(s.read(), s.expected(before));
        } else {
            EXPECT_NE(s.read(), before);
        }
        if (s.undo)
            press(s.undo, s.ctrl, s.shift);
    }
    // Shift+Up: the slowest step, the cars stand still.
    EXPECT_TRUE(press(kVkUp, false, true));
    EXPECT_EQ(player.GetSpeedStep(), -5);
    EXPECT_EQ(player.GetSpeed(), 0.0f);
}

// Typed numbers: the speed and the time take a finite number and nothing else.
TEST_F(ReplaySceneTest, TheTypedSpeedAndTimeTakeOnlyFiniteNumbers)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/race.qvr")) << log.All();
    ReplayScene* scene = Show("replayscene/race.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    auto* speed = dynamic_cast<EditWidget*>(manager->GetWindowManager()->FindWidget("timeFactorEdit"));
    auto* time = dynamic_cast<EditWidget*>(manager->GetWindowManager()->FindWidget("scrubEdit"));
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(time, nullptr);
    struct Case {
        const char16_t* text;
        bool taken;
        float value;
    };
    const Case cases[] = {
        {u"2.5", true, 2.5f},   {u" -1 ", true, -1.0f}, {u"-1", true, -1.0f}, {u"abc", false, 0.0f},
        {u"nan", false, 0.0f},  {u"inf", false, 0.0f},  {u"1e99", false, 0.0f}, {u"", false, 0.0f},
        {u"3x", false, 0.0f},   {u"\u00B9", false, 0.0f}, {u"1.5 ", true, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        scene->Player().SetTimeFactor(1.0f);
        speed->SetText(c.text);
        scene->OnAction(speed, nullptr);
        EXPECT_EQ(scene->Player().GetSpeed(), c.taken ? c.value : 1.0f);
        ASSERT_TRUE(scene->Player().SetPlayPosition(0.0f));
        time->SetText(c.text);
        scene->OnAction(time, nullptr);
        const float seconds = scene->Player().GetTimeMs() / 1000.0f;
        if (c.taken && c.value >= 0.0f)
            EXPECT_NEAR(seconds, c.value, 0.01f);
        else
            EXPECT_NEAR(seconds, 0.0f, 0.01f);
    }
}

}  // namespace
