// The replay scene as the player reaches it after a race, offline: a small replay of the first
// course written here plays with its title; saving it with the player's replay folder unusable
// opens "saveErrorWin" and names nothing, and once the folder is usable the copy is saved beside
// the others with "replaySavedWin". A file that is no replay opens "badReplayWin", whose button
// goes back to the garage. The run directory's resources and the game's own data stand for the
// game's.

#include "app/Registry.h"
#include "car/Car.h"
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
#include "game/session/GameSession.h"
#include "render/AnimationRegistry.h"
#include "render/Camera.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "game/Dashboard.h"
#include "game/RaceSim.h"
#include "render/Texture.h"
#include "tests/support/TestPaths.h"
#include "world/EnvironmentMap.h"
#include "game/RaceCarViews.h"
#include "scenes/hud/DriftPointWidgetSet.h"
#include "scenes/hud/GaugePanel.h"
#include "scenes/hud/MiniMapWidget.h"
#include "scenes/hud/RankWindow.h"
#include "scenes/hud/ResultsWindow.h"
#include "scenes/replay/ReplayScene.h"
#include "car/CarStateRecord.h"
#include "game/TelemetryKeys.h"
#include "scenes/replay/ReplayGraph.h"
#include "ui/ComboWidget.h"
#include "platform/Gl.h"
#include "scenes/replay/ReplayTagDrawing.h"
#include "game/DrivingControls.h"
#include "ui/TextFocus.h"
#include "platform/AudioDevice.h"
#include "device/Audio.h"
#include "render/Node.h"
#include "world/Entity.h"
#include "ui/UiContext.h"
#include "ui/ListWidget.h"
#include "render/AnimationManager.h"
#include "game/RoomMirror.h"
#include "game/RacingCamera.h"
#include "game/PitService.h"
#include "core/OptionCatalogue.h"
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
bool WriteCourseReplay(const char* path, int courseId, int userCount);
bool WriteContactReplay(const char* path, int userCount, int frame, std::uint32_t bits);
bool WriteToyReplay(const char* path, int userCount);
bool WriteJumpReplay(const char* path, float distance, bool collision);
bool WriteTurningReplay(const char* path, int userCount);

namespace {

// One shown tag, the leader's (a blue marker), its car 20 m ahead in the middle of the view.
struct LeaderTag {
    LeaderTag()
    {
        entries[0].user = 0;
        entries[0].anchor = Vector3(0.0f, 0.0f, -20.0f);
        entries[0].visible = true;
        tags[0].state = kNameTagShown;
        view.entries = &entries;
        view.tags = &tags;
        view.aspects = &aspects;
        view.names = &names;
        view.ranks = &ranks;
        view.racingUsers = 1;
    }
    LeaderTag(const LeaderTag&) = delete;
    LeaderTag& operator=(const LeaderTag&) = delete;

    std::vector<NameTagEntry> entries = std::vector<NameTagEntry>(1);
    std::vector<NameTagState> tags = std::vector<NameTagState>(1);
    const std::vector<float> aspects{2.0f};
    const std::vector<std::u16string> names{u"A"};
    const std::vector<int> ranks{0};
    ReplayTagView view;
};

// The marker's blue pixels round the middle of the framebuffer.
int CountMarkerBlue(int width, int height)
{
    std::vector<std::uint8_t> rgba;
    ReadFramebufferRgba(width / 2 - 20, height / 2 - 4, 40, 24, rgba);
    int blue = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (rgba[i + 2] > 150 && rgba[i] < 100)
            ++blue;
    return blue;
}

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
        CreateDataRoot(GameSourcePath("/Asset/Data"));
        EXPECT_TRUE(IdCatalog::Load("Data/id.g"));
        EXPECT_TRUE(LoadStringTable("Data/string/english.g"));
        EXPECT_TRUE(LoadClientConditions());
        RegisterWidgetsAndScenes();
        CreateGameSession(nullptr, 0);
        GetProfileTables().Clear();
        EXPECT_TRUE(CreateOfflinePlayer(u"Tester"));
        EXPECT_TRUE(LoadOfflinePlayer());
        MakeDirectory("replayscene");
    }
    void TearDown() override
    {
        SetSceneManager(nullptr);
        manager.reset();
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
    const std::string folder = std::string("save/") + GetGameSession()->Garage().GetReplayFolderName();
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
        player.PlaceNameTags(*camera, now, aspects);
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

// The room mirror of the followed car in the replay: in the cockpit views it shows the other cars
// present (a car that left is taken out of it), never the followed car's own; the views from
// outside and the option "roomMirror" turn it off, as in the race.
TEST_F(ReplaySceneTest, TheRoomMirrorShowsTheCarsPresentFromTheFollowedCar)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/mirror.qvr", 3, 2, 20)) << log.All();
    SetOption(kOptionRoomMirror, true);
    ReplayScene* scene = Show("replayscene/mirror.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    RoomMirror* mirror = scene->GetRoomMirror();
    ASSERT_NE(mirror, nullptr);
    ReplayPlayer& player = scene->Player();
    player.SetPaused(true);
    std::uint32_t now = 1000;
    auto frame = [&] {
        manager->Update(now += 16);
        manager->Render();
    };
    scene->SetCameraMode(kCameraInCar);
    frame();
    ASSERT_TRUE(mirror->IsEnabled()) << log.All();
    const int own = player.GetFollowedUser();
    EXPECT_EQ(mirror->GetOwnSlot(), own);
    for (int u = 0; u < 3; ++u) {
        if (u != own) {
            EXPECT_NE(mirror->GetCarEntity(u), nullptr) << "user " << u;
        }
    }
    // Past the leaver's last frame it is gone from the glass.
    ASSERT_TRUE(player.SetPlayPosition(0.9f));
    frame();
    ASSERT_FALSE(player.IsUserShown(2));
    EXPECT_EQ(mirror->GetCarEntity(2), nullptr);
    const struct {
        bool option;
        int mode;
        bool shown;
    } cases[] = {{true, kCameraBonnet, true},        {true, kCameraFollow, true},      {true, kCameraHelicopter, false},
                 {true, kCameraStationary, false},   {true, kCameraOrbit, false},      {false, kCameraInCar, false},
                 {true, kCameraInCar, true}};
    for (const auto& c : cases) {
        SetOption(kOptionRoomMirror, c.option);
        scene->SetCameraMode(c.mode);
        frame();
        EXPECT_EQ(mirror->IsEnabled(), c.shown) << "option " << c.option << " camera mode " << c.mode;
    }
}

// The room mirror's glass at the top of the screen is covered by none of the replay's windows,
// neither the display's nor, with Ctrl+E, the edit windows.
TEST_F(ReplaySceneTest, NoWindowCoversTheRoomMirrorWithOrWithoutTheEditWindows)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/glass.qvr", 2)) << log.All();
    SetOption(kOptionRoomMirror, true);
    ReplayScene* scene = Show("replayscene/glass.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    RoomMirror* mirror = scene->GetRoomMirror();
    ASSERT_NE(mirror, nullptr);
    scene->SetCameraMode(kCameraFollow);
    std::uint32_t now = 1000;
    manager->Update(now += 16);
    manager->Render();
    ASSERT_TRUE(mirror->IsEnabled()) << log.All();
    const int* glass = mirror->GetRectangle();   // left, bottom, right, top (window pixels, y up)
    const char* const windows[] = {"rankWin",      "lapWin",       "lapTimeWin",     "distanceWin",   "miniMapWin",
                                   "inputWin",     "newIndicatorWin", "driftPointWin", "driftingWin", "chatWin",
                                   "controlWin",   "gaugePanelWin", "replayNameWin",  "cameraWin",     "graphWin",
                                   "buttonWin",    "timeFactorWin", "instantWin",     "editWin",       "modeWin",
                                   "clearWin"};
    const auto covering = [&] {
        std::string names;
        manager->GetWindowManager()->Draw();
        for (const char* name : windows) {
            WindowWidget* window = manager->GetWindowManager()->FindWindow(name);
            if (!window || !window->IsShown())
                continue;
            int rect[4] = {};   // left, top, right, bottom (window pixels, y up)
            window->GetScreenRect(rect);
            if (rect[0] < glass[2] && rect[2] > glass[0] && rect[3] < glass[3] && rect[1] > glass[1])
                names += std::string(name) + " ";
        }
        return names;
    };
    EXPECT_TRUE(scene->GetOption(kReplayOptionLaps));
    EXPECT_EQ(covering(), "");
    SetVirtualKeyDown(kVkControl, true);
    KeyMessage message;
    message.message = kWmKeyDown;
    message.wParam = std::uintptr_t('E');
    EXPECT_TRUE(scene->OnKey(message));
    SetVirtualKeyDown(kVkControl, false);
    manager->Update(now += 16);
    ASSERT_TRUE(scene->GetOption(kReplayOptionEdit));
    EXPECT_TRUE(WindowShown("replayNameWin"));
    EXPECT_EQ(covering(), "") << "with the edit windows";
}

// The course round its first grid place, without the cars, rendered once at load: the device's
// cube map while the replay plays, so every body reflects the course (the followed car's own
// moving map on top with "reflectionLevel" 2); the next scene does not reflect the replay's
// course.
TEST_F(ReplaySceneTest, TheCourseIsReflectedAtEveryReflectionLevelAndGivenUpAfter)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/reflect.qvr", 2)) << log.All();
    for (const int level : {0, 2}) {
        SCOPED_TRACE(level);
        SetOption(kOptionReflectionLevel, level);
        ReplayScene* scene = Show("replayscene/reflect.qvr");
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
        ASSERT_NE(scene->GetStaticReflection(), nullptr) << log.All();
        RefPtr<Texture> map;
        map = scene->GetStaticReflection()->GetTexture();
        ASSERT_NE(map.Get(), nullptr);
        EXPECT_EQ(map->GetTarget(), unsigned(GL_TEXTURE_CUBE_MAP));
        EXPECT_EQ(gRenderDevice->GetEnvironmentCubeMap(), map.Get());
        EXPECT_EQ(scene->GetReflection() != nullptr, level != 0);
        // The cars left out of the picture are drawn again.
        for (int u = 0; u < scene->Player().GetUserCount(); ++u) {
            const Car* car = scene->Player().GetCar(u);
            ASSERT_NE(car, nullptr);
            Node* root = car->GetRootNode();
            ASSERT_NE(root, nullptr);
            EXPECT_TRUE(root->IsVisible()) << "user " << u;
        }
        manager->Update(1000);
        manager->Render();
        manager->ShowScene("newGarage", true);
        manager->Render();
        ASSERT_NE(dynamic_cast<ReplayScene*>(manager->GetCurrentScene()), scene);
        EXPECT_NE(gRenderDevice->GetEnvironmentCubeMap(), map.Get());
    }
}

// The course's map rendered for one replay serves the next replay of the same course, whichever
// file it is, without rendering the six faces again; a replay of another course renders its own,
// and the first course's map is not kept beside it.
TEST_F(ReplaySceneTest, TheNextReplayOfTheSameCourseTakesTheCoursesReflection)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/first.qvr", 2)) << log.All();
    ASSERT_TRUE(WriteRaceReplay("replayscene/second.qvr", 3)) << log.All();
    ASSERT_TRUE(WriteCourseReplay("replayscene/other.qvr", 2, 2)) << log.All();
    struct Step {
        const char* path;
        bool sameAsFirst;
    };
    // Held here, the first map's texture cannot be freed and its address taken by another.
    RefPtr<Texture> first;
    for (const Step& step : {Step{"replayscene/first.qvr", true}, Step{"replayscene/second.qvr", true},
                             Step{"replayscene/first.qvr", true}, Step{"replayscene/other.qvr", false},
                             Step{"replayscene/first.qvr", false}}) {
        SCOPED_TRACE(step.path);
        ReplayScene* scene = Show(step.path);
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
        ASSERT_NE(scene->GetStaticReflection(), nullptr) << log.All();
        Texture* map = scene->GetStaticReflection()->GetTexture();
        if (!first)
            first = map;
        EXPECT_EQ(map == first.Get(), step.sameAsFirst);
        EXPECT_EQ(gRenderDevice->GetEnvironmentCubeMap(), map);
        manager->Update(1000);
        manager->Render();
        manager->ShowScene("newGarage", true);
        manager->Render();
        EXPECT_NE(gRenderDevice->GetEnvironmentCubeMap(), map);
    }
}

// The knocks the race recorded are heard when the play position reaches their frame: once per
// frame (a paused replay does not repeat them), again after a seek back, and never more than
// eight at once; the effects' volume is cut while the replay stands and glides back while it
// plays.
TEST_F(ReplaySceneTest, RecordedKnocksAreHeardOncePerFrameAndTheVolumeGlides)
{
    StartAudio(AudioDevice::OpenLoopback(22050));
    const std::uint32_t all = kEventStrongCarContact | kEventWeakCarContact | kEventTerrainContact;
    ASSERT_TRUE(WriteContactReplay("replayscene/knocks.qvr", 2, 5, all)) << log.All();
    SetOption(kOptionEffectVolume, 0.8f);
    ReplayScene* scene = Show("replayscene/knocks.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    ReplayPlayer& player = scene->Player();
    EXPECT_FLOAT_EQ(scene->GetSavedEffectVolume(), 0.8f);
    EXPECT_EQ(GetOption(kOptionEffectVolume), 0.0f) << "silent until the replay moves";
    std::uint32_t now = 1000;
    manager->Update(now);
    player.SetPaused(true);
    ASSERT_TRUE(player.SeekSeconds(0.55f));   // in frame 5
    manager->Update(now += 16);
    // Two cars of three knocks each.
    EXPECT_EQ(scene->GetHeardKnocks(), 6) << log.All();
    EXPECT_EQ(scene->GetPlayingSounds(), 6);
    EXPECT_EQ(GetOption(kOptionEffectVolume), 0.0f) << "paused: silent";
    EXPECT_EQ(scene->GetEffectVolumeTarget(), 0.0f);
    // Standing in the same frame plays nothing more.
    manager->Update(now += 16);
    manager->Update(now += 16);
    EXPECT_EQ(scene->GetHeardKnocks(), 6);
    // Back before the frame and to it again: heard again, but no more than eight play at once.
    ASSERT_TRUE(player.SeekSeconds(0.1f));
    manager->Update(now += 16);
    ASSERT_TRUE(player.SeekSeconds(0.55f));
    manager->Update(now += 16);
    EXPECT_EQ(scene->GetPlayingSounds(), ReplayScene::kMaxSounds);
    EXPECT_EQ(scene->GetHeardKnocks(), ReplayScene::kMaxSounds);

    // Playing: the volume glides up by 0.005 a millisecond to the player's, never past it.
    ASSERT_TRUE(player.SeekSeconds(0.0f));
    player.SetPaused(false);
    manager->Update(now += 16);   // the first frame after a start: the target is set, nothing glides yet
    EXPECT_FLOAT_EQ(scene->GetEffectVolumeTarget(), 0.8f);
    EXPECT_EQ(GetOption(kOptionEffectVolume), 0.0f);
    manager->Update(now += 20);
    manager->Update(now += 20);
    EXPECT_NEAR(GetOption(kOptionEffectVolume), 0.2f, 1e-4f);
    for (int i = 0; i < 20; ++i)
        manager->Update(now += 20);
    EXPECT_FLOAT_EQ(GetOption(kOptionEffectVolume), 0.8f);
    // Pause: cut at once.
    player.SetPaused(true);
    manager->Update(now += 16);
    EXPECT_EQ(GetOption(kOptionEffectVolume), 0.0f);
    manager->ShowScene("newGarage", true);
    StopAudio();
}

// The next replay scene is made before the last one goes: the player's volume must come back
// when the last one goes, not the silence the replay held it at.
TEST_F(ReplaySceneTest, ThePlayersEffectVolumeComesBackAfterReplaysOneAfterAnother)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/volume.qvr")) << log.All();
    SetOption(kOptionEffectVolume, 0.6f);
    ASSERT_NE(Show("replayscene/volume.qvr"), nullptr);
    EXPECT_EQ(GetOption(kOptionEffectVolume), 0.0f);
    ReplayScene* second = Show("replayscene/volume.qvr");
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->GetSavedEffectVolume(), 0.6f);
    manager->ShowScene("newGarage", true);
    manager->Render();
    EXPECT_FLOAT_EQ(GetOption(kOptionEffectVolume), 0.6f);
}

// A car with a toy: in the cockpit views under the mirror the followed car's toy hangs in view,
// and from outside the car it is not drawn.
TEST_F(ReplaySceneTest, TheFollowedCarsToyHangsInTheCockpitViews)
{
    ASSERT_TRUE(WriteToyReplay("replayscene/toy.qvr", 2)) << log.All();
    SetOption(kOptionRoomMirror, true);
    ReplayScene* scene = Show("replayscene/toy.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    ReplayPlayer& player = scene->Player();
    const int u = player.GetFollowedUser();
    ASSERT_TRUE(player.HasToy(u)) << log.All();
    std::uint32_t now = 1000;
    player.SetPaused(true);
    scene->SetCameraMode(kCameraInCar);
    manager->Update(now += 16);
    manager->Render();
    Entity* toy = scene->GetToyEntity();
    ASSERT_NE(toy, nullptr);
    ASSERT_NE(toy->GetSceneNode(), nullptr);
    EXPECT_TRUE(toy->GetSceneNode()->IsVisible());
    scene->SetCameraMode(kCameraHelicopter);
    manager->Update(now += 16);
    EXPECT_FALSE(toy->GetSceneNode()->IsVisible());
}

// A jump contest's replay: as each jump's result record passes, the jump result window shows
// that jumper's name and distance (or how the jump failed), once; the best jumps are listed.
TEST_F(ReplaySceneTest, AJumpReplayShowsEachJumpsResultAtItsEnd)
{
    ASSERT_TRUE(WriteJumpReplay("replayscene/jump.qvr", 12.5f, false)) << log.All();
    ReplayScene* scene = Show("replayscene/jump.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    ReplayPlayer& player = scene->Player();
    ASSERT_TRUE(player.IsJumpReplay());
    auto label = [&](const char* name) {
        auto* widget = dynamic_cast<LabelWidget*>(manager->GetWindowManager()->FindWidget(name));
        return widget ? std::u16string(widget->GetText()) : std::u16string(u"<none>");
    };
    EXPECT_FALSE(WindowShown("jumpResultWin"));
    EXPECT_EQ(label("bestDistanceName1"), u"A");
    EXPECT_EQ(label("bestDistance1"), u"12.500");
    EXPECT_EQ(label("bestDistanceName2"), u"B");
    std::uint32_t now = 1000;
    player.SetPaused(true);
    ASSERT_TRUE(player.SeekSeconds(1.0f));   // the first jumper's result record
    manager->Update(now += 16);
    EXPECT_TRUE(WindowShown("jumpResultWin"));
    EXPECT_EQ(label("jumpNameLabel"), u"A");
    EXPECT_EQ(label("jumpDistanceLabel"), u"12.500 meters");
    ASSERT_TRUE(player.SeekSeconds(2.9f));   // the second's: its time ran out
    manager->Update(now += 16);
    EXPECT_EQ(label("jumpNameLabel"), u"B");
    EXPECT_EQ(label("jumpDistanceLabel"), std::u16string(LookupString("str_jump_expired")));
    // The results window (Ctrl+R) lists the stored jumps: A's distance, B's expired jump.
    scene->ToggleOption(kReplayOptionResults);
    manager->Update(now += 16);
    ResultsWindow* results = scene->GetResultsWindow();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(std::u16string(results->GetTimeLabel(player.GetFinalRank(0))->GetText()), u"12.500 meters");
    EXPECT_EQ(std::u16string(results->GetTimeLabel(player.GetFinalRank(1))->GetText()),
              std::u16string(LookupString("str_jump_expired")));
}

// The race's chat in the replay: a line the session hears is listed; the chat key's input sends
// what is typed and gives the keys back.
TEST_F(ReplaySceneTest, ChatLinesAreListedInTheReplay)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/chat.qvr")) << log.All();
    ReplayScene* scene = Show("replayscene/chat.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    ASSERT_NE(scene->GetChatEdit(), nullptr) << log.All();
    auto* list = dynamic_cast<ListWidget*>(manager->GetWindowManager()->FindWidget("chatList"));
    ASSERT_NE(list, nullptr);
    const int before = list->GetRowCount();
    scene->OnChatMessage(0, u"Bob", u"Bob: nice line");
    ASSERT_EQ(list->GetRowCount(), before + 1);
    EXPECT_EQ(std::u16string(list->GetCellText(list->GetRowCount() - 1, 0)), u"Bob: nice line");
}

// While the chat input has the keyboard both binding sets rest (its keys are text); Escape leaves
// the chat and does nothing more, and the bindings come back with it. A scene left while typing
// gives them back to the next scene.
TEST_F(ReplaySceneTest, TheBindingsRestWhileTheChatIsTypedInAndEscapeOnlyLeavesIt)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/typing.qvr")) << log.All();
    ReplayScene* scene = Show("replayscene/typing.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    Widget* input = scene->GetChatEdit();
    ASSERT_NE(input, nullptr);
    scene->UpdateInput();
    EXPECT_FALSE(IsInputBlocked(kInputSetRacing));
    EXPECT_FALSE(IsInputBlocked(kInputSetInterface));

    scene->FocusChatEdit(0);
    EnableUiInput(true);
    ASSERT_TRUE(IsTextFocus(input));
    scene->UpdateInput();
    EXPECT_TRUE(IsInputBlocked(kInputSetRacing));
    EXPECT_TRUE(IsInputBlocked(kInputSetInterface));

    KeyMessage escape;
    escape.message = kWmKeyDown;
    escape.wParam = kVkEscape;
    EXPECT_TRUE(scene->OnKey(escape));
    EXPECT_FALSE(IsTextFocus(input));
    EXPECT_FALSE(IsUiInputEnabled()) << "Escape only left the chat: the menu's input is not on";
    scene->UpdateInput();
    EXPECT_FALSE(IsInputBlocked(kInputSetRacing));
    EXPECT_FALSE(IsInputBlocked(kInputSetInterface));
    EXPECT_TRUE(scene->OnKey(escape));
    EXPECT_TRUE(IsUiInputEnabled()) << "then Escape opens the menu";

    scene->FocusChatEdit(0);
    scene->UpdateInput();
    ASSERT_TRUE(IsInputBlocked(kInputSetInterface));
    manager->ShowScene("newGarage", true);
    manager->Render();
    EXPECT_FALSE(IsInputBlocked(kInputSetRacing));
    EXPECT_FALSE(IsInputBlocked(kInputSetInterface));
}

// The keypad's plus and minus zoom the map in and out.
TEST_F(ReplaySceneTest, TheKeypadZoomsTheMap)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/zoom.qvr")) << log.All();
    ReplayScene* scene = Show("replayscene/zoom.qvr");
    ASSERT_NE(scene, nullptr);
    MiniMapWidget* map = scene->GetMiniMap();
    ASSERT_NE(map, nullptr);
    auto press = [&](int key) {
        KeyMessage message;
        message.message = kWmKeyDown;
        message.wParam = std::uintptr_t(key);
        return scene->OnKey(message);
    };
    // Out from the closest view, then in again.
    const float zoom = map->GetZoom();
    EXPECT_TRUE(press(kVkSubtract));
    EXPECT_FLOAT_EQ(map->GetZoom(), zoom + MiniMapWidget::kZoomStep);
    EXPECT_TRUE(press(kVkAdd));
    EXPECT_FLOAT_EQ(map->GetZoom(), zoom);
}

// After the server was lost the replay stays; a "show" asked for then puts up the disconnected
// error instead of leaving.
TEST_F(ReplaySceneTest, AShowAfterTheServerWasLostPutsUpTheError)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/lost.qvr")) << log.All();
    ReplayScene* scene = Show("replayscene/lost.qvr");
    ASSERT_NE(scene, nullptr);
    scene->OnServerLost();
    EXPECT_EQ(manager->GetPendingScene(), "");
    DataNode show("show");
    show.AppendChild(new DataNode("newGarage"));
    EXPECT_TRUE(scene->OnAction(nullptr, &show));
    EXPECT_EQ(manager->GetPendingScene(), "");
    EXPECT_TRUE(WindowShown("loginErrorWin"));
}

// A tag is drawn at its car's depth against the world's: scenery nearer than the car hides the
// tag's marker, scenery behind it does not.
TEST_F(ReplaySceneTest, ANameTagIsHiddenBehindNearerScenery)
{
    const std::int32_t* viewport = device->GetViewport();
    const int width = viewport[2] - viewport[0];
    const int height = viewport[1] - viewport[3];
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    const Matrix4 projection = Matrix4::Perspective(1.0f, float(width) / float(height), 0.1f, 1000.0f);
    // One shown tag, its car 20 m ahead in the middle of the view; the leader's blue marker.
    LeaderTag leader;
    const std::int32_t screen[4] = {0, height, width, 0};
    // The marker's blue pixels round the middle of the screen, with the world's depth at metres.
    auto markerPixels = [&](float metres) {
        gl.Viewport(0, 0, width, height);
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.DepthMask(GL_TRUE);
        gl.ClearDepth(0.5 * (double(projection.TransformPointProjective(Vector3(0.0f, 0.0f, -metres)).z) + 1.0));
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.ClearDepth(1.0);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(Matrix4::Ortho(0.0f, float(width), 0.0f, float(height), -2.0f, 2.0f).m);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        DrawReplayNameTags(leader.view, projection, screen, nullptr);
        return CountMarkerBlue(width, height);
    };
    EXPECT_GT(markerPixels(1000.0f), 3) << "nothing in front: the marker shows";
    EXPECT_GT(markerPixels(30.0f), 3) << "scenery behind the car";
    EXPECT_EQ(markerPixels(10.0f), 0) << "scenery in front of the car";
}

// The tags' markers are drawn through "<shadowedLine>", which the scene makes as the replay is
// watched: eight texels across, clear, shadow, four white, shadow, clear, with its mip chain, and
// registered under its name. A marker sampled through it keeps its colour (the line's clear edge
// would leave it unseen). The next replay scene, made before the last one goes, keeps its own
// texture registered; leaving the replays leaves none.
TEST_F(ReplaySceneTest, TheMarkersShadowedLineIsMadeForTheReplayAndShowsTheMarkersColour)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/line.qvr")) << log.All();
    ReplayScene* scene = Show("replayscene/line.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    Texture* line = scene->GetShadowedLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(device->FindRegisteredTexture("<shadowedLine>"), line);
    EXPECT_EQ(line->GetName(), "<shadowedLine>");
    ASSERT_EQ(line->GetWidth(), 8);
    ASSERT_EQ(line->GetHeight(), 1);
    gl.BindTexture(GL_TEXTURE_2D, line->GetGlName());
    std::uint8_t texels[8][4] = {};
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    GLint lastWidth = 0;
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &lastWidth);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    const std::uint8_t expected[8][4] = {
        {0, 0, 0, 0},         {0, 0, 0, 64},        {255, 255, 255, 255}, {255, 255, 255, 255},
        {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 64},        {0, 0, 0, 0},
    };
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(texels[i][c], expected[i][c]) << "texel " << i << " channel " << c;
    EXPECT_EQ(lastWidth, 1) << "mipmaps down to one texel";

    // A leader's marker 20 m ahead in the middle of the view, through the line: blue.
    const std::int32_t* viewport = device->GetViewport();
    const int width = viewport[2] - viewport[0];
    const int height = viewport[1] - viewport[3];
    const Matrix4 projection = Matrix4::Perspective(1.0f, float(width) / float(height), 0.1f, 1000.0f);
    LeaderTag leader;
    leader.view.markerTexture = line->GetGlName();
    const std::int32_t screen[4] = {0, height, width, 0};
    gl.Viewport(0, 0, width, height);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadMatrixf(Matrix4::Ortho(0.0f, float(width), 0.0f, float(height), -2.0f, 2.0f).m);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    DrawReplayNameTags(leader.view, projection, screen, nullptr);
    EXPECT_GT(CountMarkerBlue(width, height), 3) << "the marker in the leader's blue";

    ReplayScene* next = Show("replayscene/line.qvr");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next->GetShadowedLine(), nullptr);
    EXPECT_EQ(device->FindRegisteredTexture("<shadowedLine>"), next->GetShadowedLine());
    manager->ShowScene("newGarage", true);
    manager->Render();
    EXPECT_EQ(device->FindRegisteredTexture("<shadowedLine>"), nullptr);
}

// The camera changes its own mode too (its keys, a trackside camera lost): the scene then knows the
// mode the camera took (and the camera list, where the windows have one, shows it), so V steps on
// from that mode, not from the one the scene last set.
TEST_F(ReplaySceneTest, TheSceneFollowsTheModeTheCameraTookItself)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/camera.qvr")) << log.All();
    ReplayScene* scene = Show("replayscene/camera.qvr");
    ASSERT_NE(scene, nullptr);
    WindowManager* windows = manager->GetWindowManager();
    auto* camera = dynamic_cast<RacingCamera*>(windows->FindWidget("racingCamera"));
    ASSERT_NE(camera, nullptr);
    auto* combo = dynamic_cast<ComboWidget*>(windows->FindWidget("cameraTypeCombo"));
    for (int mode : {kCameraHelicopter, kCameraFollow, kCameraInCar}) {
        SCOPED_TRACE(mode);
        camera->SetMode(mode);
        EXPECT_EQ(scene->GetCameraMode(), mode);
        if (combo) {
            EXPECT_EQ(combo->selected, mode);
        }
    }
    KeyMessage v;
    v.message = kWmKeyDown;
    v.wParam = std::uintptr_t('V');
    EXPECT_TRUE(scene->OnKey(v));
    EXPECT_EQ(camera->GetMode(), kCameraInCar + 1);
    EXPECT_EQ(scene->GetCameraMode(), kCameraInCar + 1);
}

// The value list's picks become the graph's curves of the followed user, in the palette's order
// from green, only while the value list is open; a pick taken away passes its colour on, and
// following another user draws the same picks from that user's records.
TEST_F(ReplaySceneTest, PickedValuesAreTheGraphsCurvesInThePalettesOrder)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/graph.qvr", 2)) << log.All();
    ReplayScene* scene = Show("replayscene/graph.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    WindowManager* windows = manager->GetWindowManager();
    auto* graph = dynamic_cast<ReplayGraph*>(windows->FindWidget("graph"));
    ASSERT_NE(graph, nullptr);
    constexpr int kPosZ = 2;
    constexpr int kRpm = 16;
    // The edit windows closed: the picks stay in the list, no curve is drawn.
    scene->ToggleGraphKey(kPosZ);
    EXPECT_EQ(graph->GetCurveCount(), 0);
    scene->ToggleOption(kReplayOptionEdit);
    ASSERT_TRUE(WindowShown("instantWin"));
    scene->ToggleGraphKey(kRpm);
    ASSERT_EQ(graph->GetCurveCount(), 2);
    auto colourOf = [&](int curve) {
        const float* c = graph->GetCurve(curve).colour;
        return Vector4(c[0], c[1], c[2], c[3]);
    };
    const ReplayPlayer& player = scene->Player();
    const auto* first = static_cast<const std::uint8_t*>(player.GetFirstRecord(player.GetFollowedUser()));
    EXPECT_EQ(graph->GetCurve(0).first, first + TelemetryKeys()[kPosZ].offset);
    EXPECT_EQ(graph->GetCurve(1).first, first + TelemetryKeys()[kRpm].offset);
    EXPECT_EQ(graph->GetCurve(0).stride, player.GetRecordStride());
    EXPECT_EQ(colourOf(0), TelemetryColour(0));
    EXPECT_EQ(colourOf(1), TelemetryColour(1));
    scene->ToggleGraphKey(kPosZ);
    ASSERT_EQ(graph->GetCurveCount(), 1);
    EXPECT_EQ(graph->GetCurve(0).first, first + TelemetryKeys()[kRpm].offset);
    EXPECT_EQ(colourOf(0), TelemetryColour(0));
    scene->SelectUser(player.GetFollowedUser() + 1);
    const auto* other = static_cast<const std::uint8_t*>(player.GetFirstRecord(player.GetFollowedUser()));
    ASSERT_NE(other, first);
    ASSERT_EQ(graph->GetCurveCount(), 1);
    EXPECT_EQ(graph->GetCurve(0).first, other + TelemetryKeys()[kRpm].offset);
    EXPECT_EQ(colourOf(0), TelemetryColour(0));
}

// A blow-off the race recorded in a frame is latched on the car in the replay as the race's step
// latched it, and the car's next update plays it; a frame without one latches nothing.
TEST_F(ReplaySceneTest, ARecordedBlowOffIsLatchedOnItsCar)
{
    ASSERT_TRUE(WriteContactReplay("replayscene/blowoff.qvr", 2, 5, kRecordEffectFlag)) << log.All();
    ReplayScene* scene = Show("replayscene/blowoff.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    ReplayPlayer& player = scene->Player();
    player.SetPaused(true);
    const struct {
        float seconds;
        bool latched;
    } cases[] = {{0.55f, true}, {0.25f, false}, {0.55f, true}, {0.85f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        ASSERT_TRUE(player.SeekSeconds(c.seconds));
        player.Advance(0, false);
        for (int u = 0; u < player.GetUserCount(); ++u)
            EXPECT_EQ(player.GetCar(u)->IsBlowOffPending(), c.latched) << u;
    }
}

// The nine display choices are settings: written to the settings file and read back by the next
// run of the game, whose replay opens with them (windows shown or hidden accordingly).
TEST_F(ReplaySceneTest, TheDisplayChoicesSurviveARestart)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/restart.qvr")) << log.All();
    ReplayScene* scene = Show("replayscene/restart.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    // Every other choice off, by the options window's checks.
    for (int k = 0; k < kReplayPersistentOptions; ++k)
        scene->OnReplayOptionTicked(k, k % 2 == 0);
    // The game ends: its settings are written, and the next run reads them.
    manager->ShowScene("newGarage", true);
    manager->Render();
    ASSERT_TRUE(SaveConfigFile("replayscene/settings.g"));
    ClearConfigValues();
    ASSERT_TRUE(LoadConfigFile("replayscene/settings.g"));
    scene = Show("replayscene/restart.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    for (int k = 0; k < kReplayPersistentOptions; ++k)
        EXPECT_EQ(scene->GetOption(k), k % 2 == 0) << "option " << k;
    EXPECT_TRUE(WindowShown("dashboardWin"));   // 0: on
    EXPECT_FALSE(WindowShown("miniMapWin"));    // 1: off
    EXPECT_FALSE(WindowShown("chatWin"));       // 3: off
    EXPECT_FALSE(WindowShown("rankWin"));       // 5: off
    EXPECT_TRUE(WindowShown("controlWin"));     // 6: on
    EXPECT_TRUE(WindowShown("driftPointWin"));  // 8: on
}

// Seeking back and forth fifty times over the whole replay leaves the standings as playing
// straight up to the same moment shows them: the rows are the recorded ranks of the frame, not
// what an earlier position left behind.
TEST_F(ReplaySceneTest, FiftySeeksLeaveTheStandingsOfAStraightPlay)
{
    ASSERT_TRUE(WriteRaceReplay("replayscene/seeks.qvr", 4, 2, 12, 24)) << log.All();
    ReplayScene* scene = Show("replayscene/seeks.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    ReplayPlayer& player = scene->Player();
    RankWindow* rank = scene->GetRankWindow();
    ASSERT_NE(rank, nullptr);
    std::uint32_t now = 1000;
    auto rows = [&] {
        std::vector<std::u16string> out;
        for (int row = 0; row < RankWindow::kRankRows; ++row) {
            out.push_back(std::u16string(u"user ") + char16_t(u'0' + scene->GetRowUser(row) + 1));
            out.back() += rank->GetNameLabel(row)->IsVisible() ? rank->GetNameLabel(row)->GetText() : u"-";
        }
        return out;
    };
    // Straight: from the start at 1x, 50 ms a frame, up to 1.525 s (the leaver is away then).
    player.SetPaused(false);
    manager->Update(now += 16);   // the first frame after a start does not move
    for (int f = 0; f < 30; ++f) {
        manager->Update(now += 50);
        manager->Render();
    }
    const float at = player.GetPosition();
    ASSERT_NEAR(player.GetTimeMs(), 1500.0f, 1.0f);
    ASSERT_FALSE(player.IsUserShown(2));
    const std::vector<std::u16string> expected = rows();
    // Fifty seeks over the whole replay, each shown, then back to the same moment.
    player.SetPaused(true);
    std::uint32_t seed = 12345;
    for (int i = 0; i < 50; ++i) {
        seed = seed * 1103515245u + 12345u;
        ASSERT_TRUE(player.SetPlayPosition(float((seed >> 8) % 1001u) / 1000.0f));
        manager->Update(now += 16);
        manager->Render();
    }
    ASSERT_TRUE(player.SetPlayPosition(at));
    manager->Update(now += 16);
    manager->Render();
    EXPECT_EQ(rows(), expected);
}

// After a seek the follow view stands behind the followed car where it is now, at once: the cars
// of the replay head the other way at its end than at its start, and a view that glided from its
// old place would look at the car from the front (or from inside the cars beside it). Each way a
// player seeks: a click on the time bar, a typed time, the stop button pressed twice (back to the
// start).
TEST_F(ReplaySceneTest, AfterASeekTheFollowViewStandsBehindTheFollowedCar)
{
    ASSERT_TRUE(WriteTurningReplay("replayscene/turn.qvr", 3)) << log.All();
    ReplayScene* scene = Show("replayscene/turn.qvr");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Player().IsLoaded()) << log.All();
    ReplayPlayer& player = scene->Player();
    WindowManager* windows = manager->GetWindowManager();
    Camera* camera = scene->GetMainCamera();
    ASSERT_NE(camera, nullptr);
    std::uint32_t now = 1000;
    auto frame = [&] {
        manager->Update(now += 40);
        manager->Render();
    };
    auto clickAt = [&](Widget* widget, float across) {
        ASSERT_NE(widget, nullptr);
        int rect[4] = {};
        widget->GetScreenRect(rect);
        const float x = float(rect[0]) + across * float(rect[2] - rect[0]);
        const float y = 0.5f * float(rect[1] + rect[3]);
        manager->OnMouse(ui_test::Mouse(InputEvent::kMove, x, y));
        manager->OnMouse(ui_test::Mouse(InputEvent::kButtonDown, x, y));
        manager->OnMouse(ui_test::Mouse(InputEvent::kButtonUp, x, y));
    };
    // How squarely the camera looks along the followed car's heading from behind it (1: straight
    // behind) and how far it is from the car.
    auto behind = [&](float& along, float& distance) {
        Vector3 position, forward;
        ASSERT_TRUE(player.GetUserPose(player.GetFollowedUser(), position, forward));
        const Vector3 toCar = position - camera->GetPosition();
        distance = toCar.Length();
        along = distance > 0.0f ? Vector3::Dot(toCar, forward) / distance : 0.0f;
    };
    struct Case {
        const char* how;
        std::function<void()> seek;
        float position;   // where the seek lands
    };
    const Case cases[] = {
        {"a click on the time bar", [&] { clickAt(windows->FindWidget("timeScrub"), 0.5f); }, 0.5f},
        {"a typed time",
         [&] {
             auto* edit = dynamic_cast<EditWidget*>(windows->FindWidget("scrubEdit"));
             ASSERT_NE(edit, nullptr);
             edit->SetText(u"1.5");
             scene->OnAction(edit, nullptr);
         },
         0.5f},
        {"stop twice",
         [&] {
             clickAt(windows->FindWidget("stopBtn"), 0.5f);
             clickAt(windows->FindWidget("stopBtn"), 0.5f);
         },
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Settled behind the car at the start of the replay (three quarters in, for the rewind).
        player.SetPaused(false);
        player.SetSpeedStep(0);
        ASSERT_TRUE(player.SetPlayPosition(c.position > 0.0f ? 0.0f : 0.75f));
        scene->SetCameraMode(kCameraFollow);
        ASSERT_EQ(scene->GetCameraMode(), kCameraFollow);
        for (int f = 0; f < 10; ++f)
            frame();
        float along = 0.0f, distance = 0.0f;
        behind(along, distance);
        ASSERT_GT(along, 0.8f) << "before the seek";
        // At 8x, as a viewer who skims the replay does; the clicks act with the next frame.
        player.SetSpeedStep(3);
        c.seek();
        frame();
        frame();
        ASSERT_GE(player.GetPosition(), c.position - 0.001f);
        ASSERT_LE(player.GetPosition(), c.position + 0.25f);
        behind(along, distance);
        EXPECT_GT(along, 0.8f) << "right after the seek; distance " << distance;
        EXPECT_GT(distance, 3.0f);
        EXPECT_LT(distance, 12.0f);
    }
}
