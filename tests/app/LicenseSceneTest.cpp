// The licence scene as a new player reaches it, offline: the licence centre lists the missions of
// the game's data; "license.none02" driven by the scripted pilot on Bullet wins gold, shows the
// success window, keeps the medal in state group 0 with its rewards, and once the result is
// confirmed opens the test menu, from which the garage follows. The run directory's resources
// and the game's own data stand for the game's.

#include "app/Registry.h"
#include "core/OptionCatalogue.h"
#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/MappedFile.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "engine/SceneManager.h"
#include "game/CarStatCache.h"
#include "game/ClientConditions.h"
#include "game/LicenseRewards.h"
#include "game/OfflineProfile.h"
#include "game/OfflineSession.h"
#include "game/ProfileTables.h"
#include "game/RaceSim.h"
#include "game/RacingCamera.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "scenes/license/LicenseScene.h"
#include "game/Dashboard.h"
#include "game/DrivingControls.h"
#include "tests/support/ControlsTestSupport.h"
#include "tests/app/CarLooksProbe.h"
#include "scenes/hud/MiniMapWidget.h"
#include "screens/QuestWindow.h"
#include "screens/RewardWidget.h"
#include "tests/engine/SceneTestSupport.h"
#include "render/AnimationRegistry.h"
#include "render/Camera.h"
#include "render/Image.h"
#include "render/Node.h"
#include "course/CourseTrack.h"
#include "tests/support/TestPaths.h"
#include "world/Entity.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/RunResourcesGlTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestServer.h"
#include "tests/ui/LayoutCheck.h"
#include "render/Texture.h"
#include "tests/support/ChannelFeed.h"
#include "ui/CheckWidget.h"
#include "ui/ImageDrawable.h"
#include "ui/LabelWidget.h"
#include "ui/KeyMessage.h"
#include "ui/ListWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"
#include "world/SceneEnv.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

using namespace scene_test;

namespace {

class LicenseSceneTest : public RunResourcesGlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        device->CreateProgramCache();
        CreateBuiltInTextures(*device);
        std::filesystem::remove_all("save");
        CreatePhysicsSdk();
        SetCarStatCachePath("carStatCache.g");
        RegisterWidgetClasses(factories.map);
        SetSceneManager(manager.get());
        CreateDataRoot(GameSourcePath("/Asset/Data"));
        EXPECT_TRUE(IdCatalog::Load("Data/id.g"));
        EXPECT_TRUE(LoadStringTable("Data/string/english.g"));
        EXPECT_TRUE(LoadClientConditions());
        EXPECT_TRUE(LoadLicenseData());
        RegisterWidgetsAndScenes();
        CreateGameSession(nullptr, 0);
        GetProfileTables().Clear();
        EXPECT_TRUE(CreateOfflinePlayer(u"Tester"));
        EXPECT_TRUE(LoadOfflinePlayer());
    }
    void TearDown() override
    {
        LicenseScene::SetAutopilot(false);
        SetSceneManager(nullptr);
        manager.reset();
        DestroyGameSession();
        ClearLicenseRewards();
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
        device->DestroyProgramCache();
        GlTest::TearDown();
    }
    LicenseScene* Scene() { return dynamic_cast<LicenseScene*>(manager->GetCurrentScene()); }
    void Show()
    {
        manager->ShowScene("license", true);
        manager->Render();
    }
    bool WindowShown(const char* name)
    {
        manager->GetWindowManager()->Draw();   // opening and closing take effect when drawn
        WindowWidget* window = manager->GetWindowManager()->FindWindow(name);
        return window && window->IsShown();
    }
    std::u16string LabelText(const char* id)
    {
        auto* label = dynamic_cast<LabelWidget*>(manager->GetWindowManager()->FindWidget(id));
        return label ? label->GetText() : u"<none>";
    }

    LogCapture log;
    FactoryMapScope factories;
    std::unique_ptr<SceneManager> manager = std::make_unique<SceneManager>();
};

TEST_F(LicenseSceneTest, ANewPlayerChoosesFromTheLicenceCentre)
{
    Show();
    LicenseScene* scene = Scene();
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->IsDriving());
    EXPECT_TRUE(WindowShown("licenseSelectWin"));
    auto* list = dynamic_cast<ListWidget*>(manager->GetWindowManager()->FindWidget("missionList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetRowCount(), 3);
    EXPECT_EQ(std::u16string(list->GetCellText(0, 0)), u"B-1 Moving off");
    EXPECT_EQ(std::u16string(list->GetCellText(2, 0)), u"B-3 One lap");
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    DataNode start("startMission");
    EXPECT_TRUE(scene->OnAction(nullptr, &start));
    // The chosen test loads as every test does: the session names it and the scene comes anew.
    EXPECT_EQ(GetGameSession()->GetLicenseMission(), std::uint32_t(IdCatalog::IdOf("mission", "license.none01")));
    EXPECT_EQ(manager->GetPendingScene(), "license");
    manager->Render();
    scene = Scene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->IsDriving()) << log.All();
    EXPECT_EQ(scene->GetMissionId(), IdCatalog::IdOf("mission", "license.none01"));
    EXPECT_FALSE(WindowShown("licenseSelectWin"));
    EXPECT_TRUE(WindowShown("licenseHudWin"));
    EXPECT_EQ(LabelText("bestLapTime1"), u"0:14.000");   // the gold limit
    // The conditions list shows the mission's mustNot condition.
    auto* conditions = dynamic_cast<ListWidget*>(manager->GetWindowManager()->FindWidget("questConditionList"));
    ASSERT_NE(conditions, nullptr);
    ASSERT_EQ(conditions->GetRowCount(), 1);
    EXPECT_EQ(std::u16string(conditions->GetCellText(0, 0)), u"Stay on the road.");
    DataNode exit("exit");
    scene->OnAction(nullptr, &exit);
    EXPECT_EQ(manager->GetPendingScene(), "newGarage");
}

// The pointer hides while the car is driven and is there wherever the player clicks: the licence
// centre, the pause menu (shown and left again), a closed modal window while paused, and the
// garage after the test. The steering wheel's forces stop when the test pauses and when it is
// left, so the wheel does not hold the car's last pull.
TEST_F(LicenseSceneTest, ThePointerHidesWhileDrivingAndShowsInTheMenus)
{
    controls_test::TestDevice wheel(kDeviceKindWheel, u"Wheel");
    std::vector<Device*> devices{&wheel};
    SetDrivingControlsDevices(&devices);
    struct Unbind {
        ~Unbind()
        {
            ShutdownInput();
            SetDrivingControlsDevices(nullptr);
        }
    } unbind;
    DataNode config("__none__");
    const char bindings[] = "steer\n    wheel\n        axis x\n";
    ASSERT_TRUE(config.ParseBuffer(bindings, sizeof bindings - 1));
    ApplyInputConfig(&config);
    const auto stops = [&] {
        return std::count_if(wheel.forces.begin(), wheel.forces.end(), [](const auto& call) { return call.op == "stop"; });
    };
    WindowManager* windows = manager->GetWindowManager();
    Show();
    LicenseScene* scene = Scene();
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(windows->IsCursorControl()) << "the licence centre is worked with the pointer";
    DataNode start("startMission");
    EXPECT_TRUE(scene->OnAction(nullptr, &start));
    manager->Render();
    scene = Scene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->IsDriving()) << log.All();
    EXPECT_TRUE(windows->IsCursorControl());
    const auto stopsWhileDriving = stops();
    DataNode showMenu("showMenu");
    scene->OnAction(nullptr, &showMenu);
    EXPECT_FALSE(windows->IsCursorControl());
    EXPECT_EQ(stops(), stopsWhileDriving + 1);
    DataNode closeModal("closeModal");
    scene->OnAction(nullptr, &closeModal);
    EXPECT_FALSE(windows->IsCursorControl()) << "still paused: the menu wants the pointer";
    DataNode cancel("cancel");
    scene->OnAction(nullptr, &cancel);
    EXPECT_FALSE(scene->IsMenuOpen());
    EXPECT_TRUE(windows->IsCursorControl());
    const auto stopsBeforeLeaving = stops();
    DataNode exit("exit");
    scene->OnAction(nullptr, &exit);
    manager->Render();
    EXPECT_FALSE(windows->IsCursorControl()) << "the garage gets its pointer back";
    EXPECT_EQ(stops(), stopsBeforeLeaving + 1);
}

TEST_F(LicenseSceneTest, TheChoiceListsTheTestsOfTheLicenceWorkedTowards)
{
    // The beginner's licence held: the rookie's tests, not the beginner's again.
    GetGameSession()->Garage().GrantLicense(1);
    Show();
    ASSERT_NE(Scene(), nullptr);
    auto* list = dynamic_cast<ListWidget*>(manager->GetWindowManager()->FindWidget("missionList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetRowCount(), 4);
    EXPECT_EQ(std::u16string(list->GetCellText(0, 0)), u"R-1 Braking zone");
    EXPECT_EQ(list->GetRowData(0), IdCatalog::IdOf("mission", "license.rookie01"));
}

TEST_F(LicenseSceneTest, AWidgetWithoutAnActionIsNoErrorButAnUnknownActionIs)
{
    Show();
    LicenseScene* scene = Scene();
    ASSERT_NE(scene, nullptr);
    // A row of the mission list pressed passes no action: nothing to do, nothing in the log.
    EXPECT_FALSE(scene->OnAction(nullptr, nullptr));
    EXPECT_FALSE(log.Has("Unhandled action")) << log.All();
    DataNode unknown("noSuchAction");
    EXPECT_FALSE(scene->OnAction(nullptr, &unknown));
    EXPECT_TRUE(log.Has("Unhandled action: noSuchAction")) << log.All();
}

TEST_F(LicenseSceneTest, ThePilotWinsGoldAndTheMenuLeadsToTheGarage)
{
    GameSession& session = *GetGameSession();
    const int none02 = IdCatalog::IdOf("mission", "license.none02");
    session.SetLicenseMission(std::uint32_t(none02));
    const std::int64_t money = session.GetMoney();
    LicenseScene::SetAutopilot(true);
    Show();
    LicenseScene* scene = Scene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->IsDriving()) << log.All();
    std::uint32_t now = 1000;
    for (int frame = 0; frame < 3000 && !WindowShown("licenseSuccessWin") && !WindowShown("licenseFailWin"); ++frame) {
        now += 20;
        manager->Update(now);
    }
    ASSERT_TRUE(WindowShown("licenseSuccessWin")) << log.All();
    EXPECT_EQ(scene->GetSim()->Judge().GetMedal(), kMedalGold);
    EXPECT_EQ(LabelText("trophyLabel"), u"Gold");
    EXPECT_EQ(session.GetGroupState(0, none02), kMedalGold);
    EXPECT_EQ(session.GetMoney(), money + 500 + 1500);
    EXPECT_TRUE(scene->IsResultConfirmed());
    EXPECT_GT(session.GetLicenseBest(1, none02), 0);
    // The profile keeps the medal.
    DataNode profile;
    ASSERT_TRUE(profile.LoadFile("save/player.g"));
    // The result shows 5 s, then the menu.
    EXPECT_FALSE(scene->IsMenuOpen());
    for (int frame = 0; frame < 300 && !scene->IsMenuOpen(); ++frame) {
        now += 20;
        manager->Update(now);
    }
    EXPECT_TRUE(scene->IsMenuOpen());
    manager->GetWindowManager()->Draw();
    EXPECT_TRUE(manager->GetWindowManager()->IsModalOpenByName("licenseMenuWin"));
    // The result stays readable beside the menu.
    const Widget* result = manager->GetWindowManager()->FindWidget("licenseSuccessWin");
    const Widget* menu = manager->GetWindowManager()->FindWidget("licenseMenuWin");
    ASSERT_TRUE(result && menu);
    EXPECT_TRUE(result->IsShown());
    EXPECT_EQ(layout_check::Overlaps({result, menu}), "");
    // Retry starts the run again in place.
    DataNode retry("retry");
    scene->OnAction(nullptr, &retry);
    EXPECT_FALSE(scene->GetSim()->Judge().HasEnded());
    EXPECT_FALSE(scene->IsMenuOpen());
    // The gold run set a new best: its recording is the mission's best run now.
    EXPECT_EQ(scene->GetBestRunPath(), "save/Tester/License-002.qvr");
    EXPECT_TRUE(std::filesystem::exists(scene->GetBestRunPath())) << log.All();
    DataNode exit("exit");
    scene->OnAction(nullptr, &exit);
    EXPECT_EQ(manager->GetPendingScene(), "newGarage");
}

// The mission's demonstration (built with the data) drives the car through the lead-in until the
// player takes it at its control start; a gold run becomes the player's ghost at the retry, and the
// two check boxes choose which ghost drives beside the car ("ghostCarType" keeps the choice);
// "viewDemo" reloads the test with the demonstration driving it whole, its controls shown and no
// result counted.
TEST_F(LicenseSceneTest, TheDemonstrationLeadsInAndTheBestRunBecomesTheGhost)
{
    GameSession& session = *GetGameSession();
    const int none02 = IdCatalog::IdOf("mission", "license.none02");
    session.SetLicenseMission(std::uint32_t(none02));
    LicenseScene::SetAutopilot(true);
    Show();
    LicenseScene* scene = Scene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->IsDriving()) << log.All();
    ASSERT_TRUE(scene->GetSim()->HasDemonstration()) << log.All();
    EXPECT_FALSE(scene->IsDemonstrationMode());
    EXPECT_FALSE(scene->GetSim()->HasGhost(kLicensePlayerGhost));   // no best run yet
    EXPECT_TRUE(scene->GetSim()->HasGhost(kLicenseDemoGhost));
    Vector3 ghostAt;

    // The lead-in: the demonstration moves the car while the player has no control.
    Vector3 start, forward, velocity;
    ASSERT_TRUE(scene->GetSim()->GetCarPose(start, forward, velocity));
    std::uint32_t now = 1000;
    for (int frame = 0; frame < 90; ++frame) {
        now += 20;
        manager->Update(now);
    }
    Vector3 car;
    ASSERT_TRUE(scene->GetSim()->GetCarPose(car, forward, velocity));
    EXPECT_EQ(scene->GetSim()->GetControlMode(), 0);
    EXPECT_GT((car - start).Length(), 1.0f) << "the lead-in did not drive the car";
    for (int frame = 0; frame < 110; ++frame) {
        now += 20;
        manager->Update(now);
    }
    EXPECT_TRUE(scene->GetSim()->HasStarted());
    EXPECT_EQ(scene->GetSim()->GetControlMode(), 2);   // the player's (here the pilot's) from the control start

    for (int frame = 0; frame < 4000 && !scene->IsMenuOpen(); ++frame) {
        now += 20;
        manager->Update(now);
    }
    ASSERT_TRUE(scene->IsMenuOpen()) << log.All();
    ASSERT_EQ(scene->GetSim()->Judge().GetMedal(), kMedalGold);

    // The retry: the gold run is the player's ghost; the boxes exclude each other.
    DataNode retry("retry");
    scene->OnAction(nullptr, &retry);
    ASSERT_TRUE(scene->GetSim()->HasGhost(kLicensePlayerGhost)) << log.All();
    WindowManager* windows = manager->GetWindowManager();
    auto* playerBox = dynamic_cast<CheckWidget*>(windows->FindWidget("playerGhost"));
    auto* demoBox = dynamic_cast<CheckWidget*>(windows->FindWidget("demoGhost"));
    ASSERT_NE(playerBox, nullptr);
    ASSERT_NE(demoBox, nullptr);
    DataNode toggle("toggle");
    playerBox->isChecked = true;
    EXPECT_TRUE(scene->OnAction(playerBox, &toggle));
    EXPECT_EQ(GetOption(kOptionGhostCarType), 1);
    now += 20;
    manager->Update(now);
    EXPECT_TRUE(scene->GetSim()->GetGhostPose(kLicensePlayerGhost, ghostAt));
    EXPECT_FALSE(scene->GetSim()->GetGhostPose(kLicenseDemoGhost, ghostAt));
    demoBox->isChecked = true;
    EXPECT_TRUE(scene->OnAction(demoBox, &toggle));
    EXPECT_FALSE(playerBox->isChecked);
    EXPECT_EQ(GetOption(kOptionGhostCarType), 2);
    now += 20;
    manager->Update(now);
    EXPECT_FALSE(scene->GetSim()->GetGhostPose(kLicensePlayerGhost, ghostAt));
    EXPECT_TRUE(scene->GetSim()->GetGhostPose(kLicenseDemoGhost, ghostAt));

    // The demonstration mode: the car drives the test on its own, its controls shown.
    for (int frame = 0; frame < 4000 && !scene->IsMenuOpen(); ++frame) {
        now += 20;
        manager->Update(now);
    }
    ASSERT_TRUE(scene->IsMenuOpen()) << log.All();
    LicenseScene::SetAutopilot(false);
    const int best = session.GetLicenseBest(1, none02);
    DataNode viewDemo("viewDemo");
    EXPECT_TRUE(scene->OnAction(nullptr, &viewDemo));
    EXPECT_EQ(manager->GetPendingScene(), "license");
    manager->Render();
    scene = Scene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->IsDriving()) << log.All();
    EXPECT_TRUE(scene->IsDemonstrationMode());
    EXPECT_TRUE(WindowShown("inputWin"));
    ASSERT_TRUE(scene->GetSim()->GetCarPose(start, forward, velocity));
    for (int frame = 0; frame < 3000 && !scene->GetSim()->Judge().HasEnded(); ++frame) {
        now += 20;
        manager->Update(now);
    }
    ASSERT_TRUE(scene->GetSim()->Judge().HasEnded()) << log.All();
    ASSERT_TRUE(scene->GetSim()->GetCarPose(car, forward, velocity));
    EXPECT_GT((car - start).Length(), 50.0f);
    EXPECT_EQ(scene->GetSim()->Judge().GetMedal(), kMedalGold);
    EXPECT_FALSE(WindowShown("licenseSuccessWin"));   // a demonstration counts for nothing
    EXPECT_EQ(session.GetLicenseBest(1, none02), best);
}

// While a test is driven the session's chat shows beside it: eight empty rows at the start, each
// line the session hears (here the hourly play-time reminder, then an error line) at the end of
// the list in its kind's colour, and no input to type into. Each gate with a corner sign pops its
// sign up for two seconds; with the option "directionSign" off no sign shows.
TEST_F(LicenseSceneTest, TheDrivenTestShowsTheChatAndTheCornerSigns)
{
    GameSession& session = *GetGameSession();
    session.SetLicenseMission(std::uint32_t(IdCatalog::IdOf("mission", "license.none03")));
    SetOption(kOptionDirectionSign, true);
    LicenseScene::SetAutopilot(true);
    Show();
    LicenseScene* scene = Scene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->IsDriving()) << log.All();
    WindowManager& windows = *manager->GetWindowManager();

    auto* chat = dynamic_cast<ListWidget*>(windows.FindWidget("chatList"));
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(WindowShown("chatWin"));
    ASSERT_EQ(chat->GetRowCount(), 8);
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(std::u16string(chat->GetCellText(row, 0)), u"") << row;
    const Widget* input = windows.FindWidget("chatInput");
    ASSERT_NE(input, nullptr);
    EXPECT_FALSE(input->IsShown());
    const MessageColour* notice = session.GetMessageColour(2);
    const MessageColour* error = session.GetMessageColour(3);
    ASSERT_TRUE(notice && error);
    ASSERT_NE(notice->g, error->g) << "the two kinds share a colour: the test would see no difference";
    session.OnPlayHour();
    session.AddChatMessage(3, GetSystemSenderName(), u"The server is going down.");
    ASSERT_EQ(chat->GetRowCount(), 8);   // the oldest rows make way
    EXPECT_EQ(std::u16string(chat->GetCellText(6, 0)), u"You have been playing for 1 hour(s).");
    EXPECT_EQ(std::u16string(chat->GetCellText(7, 0)), u"The server is going down.");
    EXPECT_FLOAT_EQ(chat->GetRowColor(6)[1], notice->g);
    EXPECT_FLOAT_EQ(chat->GetRowColor(7)[1], error->g);
    EXPECT_FLOAT_EQ(chat->GetRowColor(7)[0], error->r);
    EXPECT_TRUE(chat->IsScrolledToEnd());

    // The pilot drives off the grid: the first gate in the bend shows its sign, "leftEasy".
    std::uint32_t now = 1000;
    int frame = 0;
    for (; frame < 2000 && !WindowShown("dirSignWin"); ++frame) {
        now += 20;
        manager->Update(now);
    }
    ASSERT_TRUE(WindowShown("dirSignWin")) << log.All();
    EXPECT_TRUE(log.Contains("Passed checkpoint #1")) << log.All();
    const auto* sign = dynamic_cast<const ImageDrawable*>(windows.FindWindow("dirSignWin")->GetBackground());
    ASSERT_NE(sign, nullptr);
    ASSERT_NE(sign->GetTexture(), nullptr);
    EXPECT_NE(sign->GetTexture()->GetName().find("Sign/leftEasy.tex"), std::string::npos)
        << sign->GetTexture()->GetName();
    for (int f = 0; f < 90; ++f) {
        now += 20;
        manager->Update(now);
    }
    EXPECT_TRUE(WindowShown("dirSignWin"));
    for (int f = 0; f < 20; ++f) {
        now += 20;
        manager->Update(now);
    }
    EXPECT_FALSE(WindowShown("dirSignWin")) << "a sign stays two seconds";

    // Signs off: the next gate passes without one.
    SetOption(kOptionDirectionSign, false);
    for (frame = 0; frame < 1000 && !log.Contains("Passed checkpoint #2"); ++frame) {
        now += 20;
        manager->Update(now);
    }
    ASSERT_TRUE(log.Contains("Passed checkpoint #2")) << log.All();
    EXPECT_FALSE(WindowShown("dirSignWin"));
}

// The test is shown as a race is: the UI's racing camera follows the test car, the mini-map marks
// it, the dashboard reads its speed and gear, the car casts its shadow by "shadowLevel" and lays
// its skid marks on the course; the camera's keys reach the camera only while the player drives.
TEST_F(LicenseSceneTest, TheTestIsShownWithTheRaceViews)
{
    struct Case {
        int shadowLevel;
        int cameraMode;       // as stored
        bool shadow;
        int expectedMode;
        bool modeLogged;      // an out-of-range setting is logged and replaced
    };
    const Case cases[] = {
        {0, kCameraLongFollow, false, kCameraLongFollow, false},
        {1, kCameraFollow, true, kCameraFollow, false},
        {2, 42, true, kCameraFollow, true},
        {1, -1, true, kCameraFollow, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shadowLevel * 100 + c.cameraMode);
        log.Clear();
        SetOption(kOptionShadowLevel, c.shadowLevel);
        SetOption(kOptionCameraMode, c.cameraMode);
        GetGameSession()->SetLicenseMission(std::uint32_t(IdCatalog::IdOf("mission", "license.none02")));
        LicenseScene::SetAutopilot(true);
        Show();
        LicenseScene* scene = Scene();
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->IsDriving()) << log.All();
        WindowManager& windows = *manager->GetWindowManager();
        Car* car = scene->GetSim()->GetCar();
        ASSERT_NE(car, nullptr);
        ASSERT_TRUE(car_probe::HasPicture(car));   // pictures on the GL device

        // The UI's camera, not a stand-in, on the test car.
        RacingCamera* camera = scene->GetRacingCamera();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera, windows.FindWidget("racingCamera"));
        EXPECT_EQ(camera->GetCar(), car);
        EXPECT_EQ(camera->GetMode(), c.expectedMode);
        EXPECT_EQ(log.Contains("cameraMode out of range"), c.modeLogged) << log.All();
        EXPECT_TRUE(WindowShown("racingViewWin"));
        EXPECT_TRUE(WindowShown("licenseMapWin"));
        EXPECT_TRUE(WindowShown("licenseDashboardWin"));
        ASSERT_NE(scene->GetMiniMap(), nullptr);
        EXPECT_TRUE(scene->GetMiniMap()->HasMarker(0));
        EXPECT_EQ(scene->GetMiniMap()->GetSelectedSlot(), 0);
        ASSERT_NE(scene->GetDashboard(), nullptr);
        EXPECT_TRUE(scene->GetDashboard()->GetDashboard().IsBuilt()) << log.All();

        // The looks: the shadow by the setting, the skid marks under the course's node.
        EXPECT_EQ(car_probe::CastsShadow(car), c.shadow);
        const Node* courseNode = scene->GetSim()->GetTrack()->GetCourseEntity()->GetSceneNode();
        EXPECT_TRUE(car_probe::SkidMarksUnder(car, courseNode));

        // Driven for a while: the dashboard reads the car, the camera stays with it.
        std::uint32_t now = 1000;
        for (int frame = 0; frame < 400; ++frame) {
            now += 20;
            manager->Update(now);
        }
        RaceSimGauges gauges;
        ASSERT_TRUE(scene->GetSim()->GetGauges(gauges));
        EXPECT_GT(gauges.speed, 3.0f);
        const DashboardReading& reading = scene->GetDashboard()->GetDashboard().GetReadings();
        EXPECT_TRUE(reading.hasCar);
        EXPECT_FLOAT_EQ(reading.speed, gauges.speed);
        EXPECT_EQ(reading.gear, gauges.gear);
        Vector3 position, forward, velocity;
        ASSERT_TRUE(scene->GetSim()->GetCarPose(position, forward, velocity));
        const Vector3 eye = scene->GetMainCamera()->GetPosition();
        const float distance = (eye - position).Length();
        EXPECT_GT(distance, 2.0f);
        EXPECT_LT(distance, 30.0f);

        // Right Ctrl+8 frees the camera while driving; with the menu open the keys are the menu's.
        KeyMessage ctrl;
        ctrl.message = kWmKeyDown;
        ctrl.wParam = std::uintptr_t(kVkControl);
        ctrl.lParam = std::intptr_t(1) << 24;
        KeyMessage eight;
        eight.message = kWmKeyDown;
        eight.wParam = '8';
        DataNode showMenu("showMenu");
        scene->OnAction(nullptr, &showMenu);
        manager->OnKey(ctrl);
        manager->OnKey(eight);
        EXPECT_EQ(camera->GetMode(), c.expectedMode);
        DataNode closeMenu("closeMenu");
        scene->OnAction(nullptr, &closeMenu);
        manager->OnKey(ctrl);
        EXPECT_TRUE(manager->OnKey(eight));
        EXPECT_EQ(camera->GetMode(), kCameraFree);
    }
}

}  // namespace

namespace {

TEST_F(LicenseSceneTest, TheQuestWindowListsQuestsUnderWayAndOffersTheirRewards)
{
    GameSession& session = *GetGameSession();
    const std::uint32_t firstDrive = 1u << 16 | 1u;   // tutorialQuest.firstDrive
    const std::uint32_t firstRace = 2u << 16 | 1u;
    EXPECT_EQ(std::u16string(GetQuestText(firstDrive, "title")), u"First drive");
    EXPECT_EQ(std::u16string(GetQuestText(firstDrive, "body")),
              u"Every driver starts with the beginner licence.\nDrive the tests in the licence centre.");
    EXPECT_EQ(std::u16string(GetQuestText(firstDrive, "summary")), u"tutorialQuest.firstDrive summary");
    EXPECT_EQ(std::u16string(GetQuestText(99u << 16 | 1u, "title")), u"");
    float colour[4];
    QuestDifficultyColor(firstDrive, colour);
    EXPECT_FLOAT_EQ(colour[1], float(0xC0) / 255.0f);   // "easy" is green
    EXPECT_FLOAT_EQ(colour[0], float(0x60) / 255.0f);
    QuestDifficultyColor(99u << 16 | 1u, colour);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);

    Show();
    LicenseScene* scene = Scene();
    ASSERT_NE(scene, nullptr);
    // Not listed in state 1; firstRace under way ('C'), firstDrive with its rewards waiting.
    ChannelFeed(session).QuestInfo(1, 2, 1);
    DataNode show("showQuests");
    ASSERT_TRUE(scene->OnAction(nullptr, &show));
    auto* window = dynamic_cast<QuestWindow*>(manager->GetWindowManager()->FindWindow("questWin"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsReady()) << log.All();
    EXPECT_TRUE(window->GetKeys().empty());
    ChannelFeed(session).QuestInfo(1, 2, 'A' - '0');   // reached: marked new
    ChannelFeed(session).QuestInfo(1, 2, 'C' - '0');
    ChannelFeed(session).QuestInfo(1, 1, 2);
    window->RefreshList();
    ASSERT_EQ(window->GetKeys(), (std::vector<std::uint32_t>{firstDrive, firstRace}));
    auto* catalog = dynamic_cast<ListWidget*>(manager->GetWindowManager()->FindWidget("questCatalogList"));
    ASSERT_NE(catalog, nullptr);
    EXPECT_EQ(std::u16string(catalog->GetCellText(0, 1)), u"Quest complete");
    EXPECT_EQ(std::u16string(catalog->GetCellText(1, 1)), u"New quest");

    // The completed quest shows its rewards: the money, and two options to choose from.
    window->ShowQuest(firstDrive);
    EXPECT_EQ(window->GetFilledRewards(), 2);
    Widget* claim = manager->GetWindowManager()->FindWidget("rewardBtn");
    ASSERT_NE(claim, nullptr);
    EXPECT_FALSE(claim->IsEnabled());
    EXPECT_EQ(LabelText("rewardMoneyLabel"), u"1,000");
    Widget* second = manager->GetWindowManager()->FindWidget("reward2");
    DataNode choose("chooseReward");
    // Each offered car by its name from the string table, never its catalogue id.
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(window->GetRewardWidget(i), nullptr);
        const std::u16string name = window->GetRewardWidget(i)->GetText();
        EXPECT_FALSE(name.empty()) << i;
        EXPECT_EQ(name.find(u"car."), std::u16string::npos) << i;
        EXPECT_EQ(name.find(u"sample"), std::u16string::npos) << i;
    }
    EXPECT_NE(window->GetRewardWidget(0)->GetText(), window->GetRewardWidget(1)->GetText());
    EXPECT_TRUE(window->HandleAction(second, &choose));
    EXPECT_EQ(window->GetSelectedReward(), 1);
    EXPECT_TRUE(claim->IsEnabled());
    EXPECT_TRUE(window->GetRewardWidget(1)->IsSelected());
    EXPECT_FALSE(window->GetRewardWidget(0)->IsSelected());

    // The quest under way shows its goal and body; its mark goes once shown.
    window->ShowQuest(firstRace);
    EXPECT_FALSE(session.IsQuestUnmarked(firstRace));
    auto* objectives = dynamic_cast<ListWidget*>(manager->GetWindowManager()->FindWidget("objectiveDescList"));
    ASSERT_NE(objectives, nullptr);
    ASSERT_GE(objectives->GetRowCount(), 3);
    EXPECT_EQ(std::u16string(objectives->GetCellText(0, 0)), u"Finish a quick race.");
}

}  // namespace

// Online the result goes to the server (a real test-server process) and the menu waits for its
// answer: the medal is kept at once, the rewards are the server's, and only its quest update
// confirms the result and lets the menu open.
TEST_F(LicenseSceneTest, OnlineTheResultGoesToTheServerAndTheMenuWaitsForItsAnswer)
{
    TestServer server{{"--accounts", TestserverAccounts()}};
    ASSERT_TRUE(server.IsRunning());
    StartNetwork();
    SetNetEvents(GetGameSession());
    struct NetworkEnd {
        ~NetworkEnd()
        {
            DestroyNetwork();
            SetNetEvents(nullptr);
        }
    } networkEnd;
    GameSession& session = *GetGameSession();
    std::uint32_t now = 1000;
    auto frame = [&] {
        now += 20;
        UpdateNetwork(now);
        manager->Update(now);
    };
    auto pumpUntil = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            UpdateNetwork(now);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    };
    ASSERT_TRUE(session.Login(server.LoginAddress(), "alice", "wonderland"));
    ASSERT_TRUE(pumpUntil([&] { return session.GetPlayerName() && session.GetPlayerName()[0] == u'A'; }))
        << server.All() << log.All();
    ASSERT_FALSE(session.IsOffline());
    ASSERT_TRUE(server.Command("licenceanswer off"));

    const int none02 = IdCatalog::IdOf("mission", "license.none02");
    session.SetLicenseMission(std::uint32_t(none02));
    const std::int64_t money = session.GetMoney();
    LicenseScene::SetAutopilot(true);
    Show();
    LicenseScene* scene = Scene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->IsDriving()) << log.All();
    for (int n = 0; n < 3000 && !WindowShown("licenseSuccessWin") && !WindowShown("licenseFailWin"); ++n)
        frame();
    ASSERT_TRUE(WindowShown("licenseSuccessWin")) << log.All();
    const std::string report = server.Await("packet port=channel type=1145 mission=" + std::to_string(none02) +
                                            " state=3 best=yes", [&] { UpdateNetwork(now); });
    ASSERT_NE(report, "") << server.All();
    EXPECT_NE(report.find(" time=" + std::to_string(scene->GetSim()->Judge().GetFinishTime())), std::string::npos)
        << report;
    EXPECT_EQ(session.GetGroupState(0, none02), kMedalGold);
    // Unanswered: nothing paid, nothing confirmed, no menu past the result's 5 s.
    for (int n = 0; n < 350; ++n)
        frame();
    EXPECT_FALSE(scene->IsResultConfirmed());
    EXPECT_FALSE(scene->IsMenuOpen());
    EXPECT_EQ(session.GetMoney(), money);
    // The server's answer pays its rewards and lets the menu open.
    ASSERT_TRUE(server.Command("questupdate group=0 item=" + std::to_string(none02) + " count=1 kind=1 value=777"));
    ASSERT_TRUE(pumpUntil([&] { return scene->IsResultConfirmed(); })) << server.All() << log.All();
    EXPECT_EQ(session.GetMoney(), money + 777);
    for (int n = 0; n < 50 && !scene->IsMenuOpen(); ++n)
        frame();
    EXPECT_TRUE(scene->IsMenuOpen());
}

// The licence centre has no course to show before a test: whatever the screen held (the loading
// picture, the last scene) must not survive round its window. The screen is painted magenta, the
// scene draws a frame, and the pixels outside "licenseSelectWin" (212..812 x 150..610) are those
// of the backdrop picture; the mouse-steering gauge is not up before a test.
TEST_F(LicenseSceneTest, TheLicenceCentreDrawsItsBackdropOverWhatTheScreenHeld)
{
    device->LoadEnginePrograms();   // the interface's program, as the game has it
    Show();
    LicenseScene* scene = Scene();
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(scene->IsDriving());
    EXPECT_FALSE(WindowShown("steerGaugeWin"));

    ResourceManager* resources = GetResourceManager();
    MappedView* file = resources->OpenMapped("Interface/licenseCentre.tex");
    ASSERT_NE(file, nullptr);
    ImageInfo picture;
    picture.SetDefaults();
    ASSERT_TRUE(picture.ParseTex(*file));
    const int bytes = BytesPerPixel(picture.format);
    ASSERT_GE(bytes, 3);
    const std::int32_t* viewport = device->GetViewport();
    const int width = viewport[2] - viewport[0], height = viewport[1] - viewport[3];
    ASSERT_EQ(width * 3, height * 4);   // the virtual screen (1024 x 768) fills the window
    // The picture's texel under a window pixel (both from the bottom left; pixels stored B, G, R).
    const auto texel = [&](int x, int y) {
        const int u = (x * picture.width + picture.width / 2) / width;
        const int v = (y * picture.height + picture.height / 2) / height;
        const std::uint8_t* p = picture.data + (std::size_t(v) * std::size_t(picture.width) + std::size_t(u)) * std::size_t(bytes);
        return std::array<int, 3>{p[2], p[1], p[0]};
    };

    gl.ClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    scene->Draw();
    // Sky at both upper corners, grass left of the road, the light band right of it, the road.
    const struct {
        int x, y;
    } kOutside[] = {{40, 720}, {980, 500}, {60, 250}, {950, 60}, {420, 60}};
    for (const auto& point : kOutside) {
        const std::vector<std::uint8_t> shown = render_test::ReadPixel(point.x * width / 1024, point.y * height / 768);
        const std::array<int, 3> expected = texel(point.x * width / 1024, point.y * height / 768);
        ASSERT_EQ(shown.size(), 4u);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(int(shown[std::size_t(c)]), expected[std::size_t(c)], 8)
                << "channel " << c << " at " << point.x << "," << point.y;
    }
    resources->ReleaseMapped(file);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}
