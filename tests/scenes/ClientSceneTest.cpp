// The client scene base: it listens to the game session from its loading until it is destroyed,
// decides what a lost server means, and finds widgets by id.

#include "game/DrivingControls.h"
#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/Error.h"
#include "device/InputSystem.h"
#include "engine/SceneManager.h"
#include "game/session/GameSession.h"
#include "render/Font.h"
#include "scenes/ClientScene.h"
#include "scenes/GameScenes.h"
#include "scenes/hud/DriftPointWidgetSet.h"
#include "tests/support/ChannelFeed.h"
#include "tests/support/ControlsTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoginFeed.h"
#include "ui/AnchorGrid.h"
#include "ui/ClassFactory.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

int gQuits = 0;
bool gLauncher = false;

void CountQuit(int exitCode)
{
    EXPECT_EQ(exitCode, 0);
    ++gQuits;
}

bool LauncherAnswered()
{
    return gLauncher;
}

// A garage-like scene with a chat input that notes the actions no window took; the actions every
// scene shares go to the base first.
class MenuScene : public ClientScene {
public:
    Widget* GetChatEdit() override { return FindWidgetById("chatEdit", "menuScene"); }
    bool OnAction(Widget* source, DataNode* action) override
    {
        if (ClientScene::OnAction(source, action))
            return true;
        std::string text = action->NameString();
        if (DataNode* first = action->FirstChild())
            text += " " + first->NameString();
        actions.push_back(text);
        return true;
    }
    void OnCloseModalAction() override { ++modalsClosedByAction; }
    std::vector<std::string> actions;
    int modalsClosedByAction = 0;
};

// A scene that notes when its OnDisconnected runs.
class DisconnectScene : public ClientScene {
public:
    void OnDisconnected() override { ++disconnects; }
    int disconnects = 0;
};

// A scene that also listens to the garage domain and nothing else beyond the connection.
class DayCountingScene : public ClientScene, public GarageListener {
public:
    void OnDayPassed() override { ++days; }
    int days = 0;
};

class ClientSceneTest : public ::testing::Test {
protected:
    ClientSceneTest()
    {
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        nullScene = new NullScene();
        session->SetNullScene(nullScene);
        SetSceneManager(&manager);
        SetClientQuitHook(&CountQuit);
        SetLauncherModeQuery(&LauncherAnswered);
        gQuits = 0;
        gLauncher = false;
    }
    ~ClientSceneTest() override
    {
        SetClientQuitHook(nullptr);
        SetLauncherModeQuery(nullptr);
        SetSceneManager(nullptr);
        // The manager goes before the settings its loading screen holds on to.
        managerOwner.reset();
        DestroyGameSession();
        nullScene->Release();
        ClearConfigValues();
        // Windows ask the font registry for their fonts; empty it so that every font is freed.
        ShutdownFonts();
    }

    // The login server goes away unasked, as the facade reports it.
    void LoseLoginServer()
    {
        LoginFeed login(*session);
        ASSERT_TRUE(login.Connect());
        ASSERT_TRUE(login.Close());
    }

    LogCapture log;
    std::unique_ptr<SceneManager> managerOwner = std::make_unique<SceneManager>();
    SceneManager& manager = *managerOwner;
    GameSession* session = nullptr;
    NullScene* nullScene = nullptr;
};

TEST_F(ClientSceneTest, ALoadedSceneListensUntilItIsDestroyed)
{
    DataNode definition;
    const char* text = "garage\n    id newGarage\n";
    ASSERT_TRUE(definition.ParseBuffer(text, std::strlen(text)));
    // A client scene of no windows of its own (the real garage needs its whole definition).
    auto* garage = new DisconnectScene();
    auto* login = new LoginScene();
    EXPECT_EQ(session->GetListener(), nullScene);
    garage->Load(definition.FirstChild(), manager.GetWindowManager());
    EXPECT_EQ(session->GetListener(), garage);
    // Destroying a scene that does not listen changes nothing.
    login->Release();
    EXPECT_EQ(session->GetListener(), garage);
    garage->Release();
    EXPECT_EQ(session->GetListener(), nullScene);
}

TEST_F(ClientSceneTest, ASceneThatAddsADomainHearsItBesideTheConnection)
{
    DataNode definition;
    const char* text = "garage\n    id newGarage\n";
    ASSERT_TRUE(definition.ParseBuffer(text, std::strlen(text)));
    auto* scene = new DayCountingScene();
    scene->Load(definition.FirstChild(), manager.GetWindowManager());
    session->OnMidnight();
    EXPECT_EQ(scene->days, 1);
    // Race events find no race listener in it and go nowhere; the connection domain is the base's.
    ChannelFeed(*session).EndRace();
    LoseLoginServer();
    EXPECT_EQ(manager.GetPendingScene(), "login");
    scene->Release();
    // Gone, the scene hears nothing more: the null scene does not count days.
    session->OnMidnight();
    EXPECT_EQ(session->GetListener(), nullScene);
}

TEST_F(ClientSceneTest, ALostServerGoesBackToTheLoginOrQuitsOrDisconnects)
{
    struct Case {
        bool launcher;
        bool exitRequested;
        const char* scene;   // the scene asked for, or empty
        int quits;
        int disconnects;
    };
    const Case cases[] = {
        {false, false, "login", 0, 0},
        {false, true, "", 1, 0},      // an asked-for exit quits, launcher or not
        {true, true, "", 1, 0},
        {true, false, "", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "launcher " << c.launcher << " exit " << c.exitRequested);
        SceneManager sceneManager;
        SetSceneManager(&sceneManager);
        DestroyGameSession();
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        auto* scene = new DisconnectScene();
        scene->BecomeListener();
        gLauncher = c.launcher;
        gQuits = 0;
        if (c.exitRequested)
            session->RequestExit();
        LoseLoginServer();
        EXPECT_EQ(sceneManager.GetPendingScene(), c.scene);
        EXPECT_EQ(gQuits, c.quits);
        EXPECT_EQ(scene->disconnects, c.disconnects);
        scene->Release();
        SetSceneManager(&manager);
    }
}

TEST_F(ClientSceneTest, QuitPostsTheQuitMessageAndOfflineExitEndsInIt)
{
    auto* scene = new LogoScene();
    scene->BecomeListener();
    {
        // The channel server closes after the logout it was sent.
        LoginFeed channel(*session);
        ASSERT_TRUE(channel.ConnectChannel());
        LogoutAll();
        ASSERT_TRUE(channel.Close());
    }
    EXPECT_EQ(gQuits, 1);
    scene->Release();

    // Without a launcher an offline exit quits too: the null scene hears it.
    session->StartOfflineRace();
    session->RequestExit();
    EXPECT_EQ(gQuits, 2);
    EXPECT_TRUE(manager.GetPendingScene().empty());
}

TEST_F(ClientSceneTest, WidgetsByIdAndTheFarClipDistance)
{
    WidgetFactoryMap classes;
    RegisterClass<LabelWidget>(classes, "label");
    SetWidgetFactoryMap(&classes);
    WindowManager* windows = manager.GetWindowManager();
    DataNode root;
    const char* definition = "window\n    id chatWin\n    label\n        id chatText\n";
    ASSERT_TRUE(root.ParseBuffer(definition, std::strlen(definition)));
    auto* window = new WindowWidget();
    ASSERT_TRUE(windows->LoadTopLevelWindow(root.FirstChild(), window));
    auto* scene = new RacingScene();
    scene->Load(nullptr, windows);
    EXPECT_EQ(scene->FindWidgetById("chatWin", "raceChat"), window);
    Widget* text = scene->FindWidgetById("chatText", "raceChat");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetId(), "chatText");
    EXPECT_EQ(scene->FindWidgetById(nullptr, "raceChat"), nullptr);
    EXPECT_TRUE(log.Has("No widget Id for raceChat.")) << log.All();
    EXPECT_EQ(scene->FindWidgetById("nowhere", "raceChat"), nullptr);
    EXPECT_TRUE(log.Has("raceChat with wrong widget Id(nowhere)")) << log.All();

    // No modal window is open: the base does not swallow a cancel; the race takes it for its menu.
    auto* plain = new NullScene();
    plain->Load(nullptr, windows);
    EXPECT_FALSE(plain->HandleCancel(5));
    plain->Release();
    EXPECT_TRUE(scene->HandleCancel(5));
    EXPECT_FALSE(scene->IsMenuOpen());   // no menu window in this data
    EXPECT_EQ(scene->GetChatEdit(), nullptr);

    GetConfigValue("racingViewRange")->SetFloat(0.0f);
    EXPECT_FLOAT_EQ(ClientScene::GetFarClipDistance(), 400.0f);
    GetConfigValue("racingViewRange")->SetFloat(0.5f);
    EXPECT_FLOAT_EQ(ClientScene::GetFarClipDistance(), 700.0f);
    GetConfigValue("racingViewRange")->SetFloat(4.0f);  // beyond the option's range of 0..1
    EXPECT_FLOAT_EQ(ClientScene::GetFarClipDistance(), 1000.0f);
    scene->Release();
    SetWidgetFactoryMap(nullptr);
}

// A required widget is found by name, or the error names it; the drift display finds its widgets
// so and fails naming the first missing one.
TEST_F(ClientSceneTest, RequiredWidgetsAreFoundOrNamedInTheError)
{
    WidgetFactoryMap classes;
    RegisterWidgetClasses(classes);
    SetWidgetFactoryMap(&classes);
    WindowManager* windows = manager.GetWindowManager();
    const auto load = [&](const char* text) {
        DataNode root;
        ASSERT_TRUE(root.ParseBuffer(text, std::strlen(text)));
        auto* window = new WindowWidget();
        ASSERT_TRUE(windows->LoadTopLevelWindow(root.FirstChild(), window));
    };
    load("window ( id driftPointWin, label ( id totalDriftPoint ), label ( id driftPointPlus ) )");
    load("window ( id driftingWin, label ( id driftStart ), label ( id driftPoint ), label ( id driftSucceed ) )");
    auto* scene = new RacingScene();
    scene->Load(nullptr, windows);
    LabelWidget* label = nullptr;
    scene->RequireWidget("driftPoint", label);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetId(), "driftPoint");
    const auto missing = [&](const std::function<void()>& call) {
        try {
            call();
        } catch (const Error& error) {
            return std::string(error.Message());
        }
        return std::string("nothing thrown");
    };
    EXPECT_EQ(missing([&] { scene->RequireWidget("nowhere", label); }), "Could not find widget 'nowhere'");
    // A widget of another kind is not the one asked for.
    WindowWidget* window = nullptr;
    EXPECT_EQ(missing([&] { scene->RequireWidget("driftPoint", window); }), "Could not find widget 'driftPoint'");
    DriftPointWidgetSet drift;
    EXPECT_EQ(missing([&] { drift.Init(*scene); }), "Could not find widget 'driftFailed'");
    EXPECT_FALSE(drift.IsReady());
    load("window ( id driftFailedWin, label ( id driftFailed ) )");
    EXPECT_TRUE(drift.Init(*scene));
    EXPECT_TRUE(drift.IsReady());
    scene->Release();
    SetWidgetFactoryMap(nullptr);
}

// The race menu offers racing again only offline: online the server would refuse it.
TEST_F(ClientSceneTest, TheRaceMenuOffersRacingAgainOnlyOffline)
{
    WidgetFactoryMap classes;
    RegisterWidgetClasses(classes);
    SetWidgetFactoryMap(&classes);
    WindowManager* windows = manager.GetWindowManager();
    DataNode root;
    const char* text = "window ( id raceMenuWin, label ( id menuSaveFileName ), button ( id raceMenuRestart ) )";
    ASSERT_TRUE(root.ParseBuffer(text, std::strlen(text)));
    auto* menu = new WindowWidget();
    ASSERT_TRUE(windows->LoadTopLevelWindow(root.FirstChild(), menu));
    DataNode definition;
    const char* racing = "racing\n    id racing\n";
    ASSERT_TRUE(definition.ParseBuffer(racing, std::strlen(racing)));
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "online");
        if (offline)
            session->StartOfflineRace();
        auto* scene = new RacingScene();
        scene->Load(definition.FirstChild(), windows);
        scene->ToggleRaceMenu(true);
        EXPECT_TRUE(scene->IsMenuOpen());
        EXPECT_EQ(menu->FindWidget("raceMenuRestart")->IsVisible(), offline);
        scene->ToggleRaceMenu(false);
        EXPECT_FALSE(scene->IsMenuOpen());
        scene->Release();
    }
    SetWidgetFactoryMap(nullptr);
}

// The race's commands on a race without racers (no world to build one in): a restart only offline,
// the emergency refuel paid once however often it is pressed, observing steps through nobody.
TEST_F(ClientSceneTest, RaceCommandsRestartOnlyOfflineAndPayOneRefuelOnce)
{
    DataNode actions;
    const char* words = "restart\nemergencyRefuel\n";
    ASSERT_TRUE(actions.ParseBuffer(words, std::strlen(words)));
    DataNode* restart = actions.FirstChild();
    DataNode* refuel = restart->Next();
    ASSERT_NE(refuel, nullptr);
    const std::string feeLine = "RacingScene: emergency refuel; fee=500";
    const std::string refusedLine = "RacingScene: a refuel is running; the press is refused";
    DataNode definition;
    const char* racing = "racing\n    id racing\n";
    ASSERT_TRUE(definition.ParseBuffer(racing, std::strlen(racing)));

    // Online the server would never begin the race again.
    ASSERT_FALSE(session->IsOffline());
    auto* online = new RacingScene();
    online->Load(definition.FirstChild(), manager.GetWindowManager());
    EXPECT_TRUE(manager.GetPendingScene().empty());
    EXPECT_TRUE(online->OnAction(nullptr, restart));
    EXPECT_TRUE(log.Has("RacingScene: a restart online is refused")) << log.All();
    EXPECT_TRUE(manager.GetPendingScene().empty());

    // Observing steps through no racers at all.
    ASSERT_EQ(online->GetRace().GetRacerCount(), 0);
    online->ObserveStep(1);
    online->ObserveStep(-1);
    online->ObserveRank(3);

    // Without the money nothing is paid and no refuel starts.
    EXPECT_TRUE(online->OnAction(nullptr, refuel));
    EXPECT_FALSE(online->IsRefuelling());
    EXPECT_EQ(log.Count(feeLine), 0);
    PlayerInfo info;
    info.money = 500;
    ChannelFeed(*session).PlayerInfo(info);
    EXPECT_TRUE(online->OnAction(nullptr, refuel));
    EXPECT_TRUE(online->IsRefuelling());
    EXPECT_EQ(log.Count(feeLine), 1) << log.All();
    // Pressed again while the car takes fuel: refused, no second fee.
    EXPECT_TRUE(online->OnAction(nullptr, refuel));
    EXPECT_TRUE(online->OnAction(nullptr, refuel));
    EXPECT_EQ(log.Count(feeLine), 1) << log.All();
    EXPECT_EQ(log.Count(refusedLine), 2) << log.All();
    // Without a local car the refuel ends at its next step; then a press buys another.
    online->UpdateRefuel(5);
    EXPECT_FALSE(online->IsRefuelling());
    EXPECT_TRUE(online->OnAction(nullptr, refuel));
    EXPECT_EQ(log.Count(feeLine), 2) << log.All();
    online->Release();

    // Offline the race is built again.
    session->StartOfflineRace();
    auto* offline = new RacingScene();
    offline->Load(definition.FirstChild(), manager.GetWindowManager());
    EXPECT_EQ(manager.GetPendingScene(), "newGarage");   // nothing else would end a race without racers
    EXPECT_TRUE(offline->OnAction(nullptr, restart));
    EXPECT_EQ(manager.GetPendingScene(), "racing");
    offline->Release();
}

TEST_F(ClientSceneTest, ChangeSceneAsksTheSceneManager)
{
    ChangeScene("newGarage");
    EXPECT_EQ(manager.GetPendingScene(), "newGarage");
    SetControllerNavigation(true);
    ResetControllerNavigation();
    EXPECT_FALSE(IsControllerNavigation());
    SetSceneManager(nullptr);
    ChangeScene("racing");
    EXPECT_TRUE(log.Has("ChangeScene: no scene manager; scene=racing")) << log.All();
}

// The menu input of a client scene: the driving controls' menu directions and commands move and
// press the keyboard anchors of its windows, cancel closes a modal window, and the chat input is
// focused, started with "/" and sent.
class ClientSceneMenuTest : public ClientSceneTest {
protected:
    static constexpr char kBindings[] = R"(version 3
top
    keyboard
        inc up
down
    keyboard
        inc down
left
    keyboard
        inc left
right
    keyboard
        inc right
nextTab
    keyboard
        button tab
selConfirm
    keyboard
        button return
mainMenu
    keyboard
        button escape
stat
    keyboard
        button s
)";
    static constexpr char kScene[] = R"(scene
    id menus
    window
        id menu
        popup modeless
        anchorNode ( )
        bounds ( x 0, y 0, width 300, height 200 )
        button ( id first, anchor ( r 0, c 0 ), action ( pick first ), bounds ( x 0, y 150, width 100, height 30 ) )
        button ( id second, anchor ( r 1, c 0 ), action ( pick second ), bounds ( x 0, y 100, width 100, height 30 ) )
        button ( id third, anchor ( r 2, c 0 ), action ( pick third ), bounds ( x 0, y 50, width 100, height 30 ) )
    window
        id ask
        popup no
        anchorNode ( )
        bounds ( x 400, y 0, width 200, height 100 )
        button ( id yes, anchor ( r 0, c 0 ), action ( answer yes ), bounds ( x 0, y 0, width 100, height 30 ) )
    window
        id chat
        popup modeless
        bounds ( x 0, y 300, width 300, height 40 )
        edit ( id chatEdit, action ( say ), bounds ( x 0, y 0, width 300, height 22 ) )
    window
        id shelf
        popup no
        bounds ( x 600, y 300, width 200, height 100 )
        button ( id shelfBack, action ( closeModeless shelf ), bounds ( x 0, y 0, width 100, height 30 ) )
    window
        id drawer
        popup no
        bounds ( x 600, y 420, width 200, height 100 )
        button ( id drawerOther, action ( closeModeless shelf ), bounds ( x 100, y 60, width 100, height 30 ) )
        window
            id drawerInner
            visible
            bounds ( x 0, y 0, width 200, height 60 )
            button ( id drawerBack, action ( closeModeless drawer ), bounds ( x 0, y 0, width 100, height 30 ) )
)";

    ClientSceneMenuTest()
    {
        controls_test::WriteFile("Resource/Data/racingConfig.g", kBindings);
        EXPECT_TRUE(LoadInputConfig());
        RegisterWidgetClasses(classes);
        SetWidgetFactoryMap(&classes);
        // The scene is the manager's current one, so that its windows' actions reach it.
        definition.ParseBuffer(kScene, std::strlen(kScene));
        RegisterClass<MenuScene>(manager.GetSceneRegistry(), "menus");
        manager.BuildIdRegistry(&definition);
        manager.ShowScene("menus", true);
        manager.Render();
        scene = dynamic_cast<MenuScene*>(manager.GetCurrentScene());
        EXPECT_NE(scene, nullptr);
        windows()->Draw();
    }
    ~ClientSceneMenuTest() override { SetWidgetFactoryMap(nullptr); }

    WindowManager* windows() { return manager.GetWindowManager(); }
    Widget* Find(const char* id) { return windows()->FindWidget(id); }
    // One frame of ms milliseconds: the scene's update, then its input.
    bool Frame(std::uint32_t ms = 30)
    {
        now += ms;
        scene->Update(now);
        return scene->UpdateInput();
    }
    // A key held for one frame and let go before the next.
    void Tap(const char* key)
    {
        controls.keyboard.Tap(key);
        Frame();
    }

    controls_test::ControlsScope controls;
    WidgetFactoryMap classes;
    DataNode definition;
    MenuScene* scene = nullptr;
    std::uint32_t now = 1000;
};

TEST_F(ClientSceneMenuTest, TheMenuDirectionsMoveTheAnchorAndConfirmPressesIt)
{
    EXPECT_TRUE(IsUiInputEnabled());   // a loaded client scene's controls are on the menus
    ASSERT_EQ(windows()->GetActiveAnchor(), Find("first"));
    EXPECT_FALSE(Frame());   // nothing held: the grid has nothing to do
    controls.keyboard.Hold("down");
    Frame();
    EXPECT_EQ(windows()->GetActiveAnchor(), Find("second"));
    // Held on, the direction waits for a full axis before it repeats.
    Frame();
    EXPECT_EQ(windows()->GetActiveAnchor(), Find("second"));
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(windows()->GetActiveAnchor(), Find("third"));
    controls.keyboard.Hold("down", false);
    Frame();
    controls.keyboard.Hold("up");
    Frame();
    controls.keyboard.Hold("up", false);
    EXPECT_EQ(windows()->GetActiveAnchor(), Find("second"));
    EXPECT_FALSE(IsControllerNavigation());   // only while the menu input acts

    Tap("return");
    EXPECT_EQ(scene->actions, (std::vector<std::string>{"pick second"}));
}

TEST_F(ClientSceneMenuTest, CancelClosesTheModalWindowAndAnOpenModalSwallowsTheOtherCommands)
{
    // No modal window: cancel is not swallowed.
    EXPECT_FALSE(scene->HandleCancel(5));
    windows()->OpenModalByName("ask");
    windows()->Draw();
    ASSERT_TRUE(windows()->HasModal());
    ASSERT_EQ(windows()->GetActiveAnchor(), Find("yes"));
    // "stat" is not the anchor's: the modal swallows it and stays.
    EXPECT_TRUE(scene->HandleCancel(kUiStat));
    Tap("s");
    EXPECT_TRUE(windows()->IsModalOpenByName("ask"));
    Tap("escape");
    EXPECT_FALSE(windows()->HasModal());
    EXPECT_TRUE(scene->actions.empty());
}

// Cancel backs out of the front-most window that has a close button (one whose action closes
// that very window), with or without a keyboard grid on the screen; an open modal window is
// cancel's alone.
TEST_F(ClientSceneMenuTest, CancelPressesTheCloseButtonOfTheFrontWindowThatHasOne)
{
    windows()->OpenWindowByName("shelf");
    windows()->Draw();
    windows()->OpenWindowByName("drawer");   // in front: its button is inside a child window
    windows()->Draw();
    // The menu's grid is on the screen and takes no cancel: the close button is pressed.
    ASSERT_NE(windows()->GetActiveGrid(), nullptr);
    Tap("escape");
    EXPECT_EQ(scene->actions, (std::vector<std::string>{"closeModeless drawer"}));

    // No grid at all (the garage's screens): the same. A button naming another window is not
    // the front window's close button; a hidden one is no button.
    windows()->CloseWindow(windows()->FindWindow("menu"));
    windows()->Draw();
    Find("drawerBack")->SetVisible(false);
    scene->actions.clear();
    Tap("escape");
    EXPECT_EQ(scene->actions, (std::vector<std::string>{"closeModeless shelf"}));

    // Under a modal window cancel closes the modal and presses nothing.
    windows()->OpenModalByName("ask");
    windows()->Draw();
    scene->actions.clear();
    Tap("escape");
    EXPECT_FALSE(windows()->HasModal());
    EXPECT_TRUE(scene->actions.empty());

    // Nothing with a close button: cancel closes nothing and the scene hears no action.
    Find("shelfBack")->SetEnabled(false);
    Tap("escape");
    EXPECT_FALSE(windows()->PressCloseButton());
    EXPECT_TRUE(scene->actions.empty());
}

TEST_F(ClientSceneMenuTest, TheSharedActionsAreTheBasesAndTheRestStayTheScenes)
{
    windows()->OpenModalByName("ask");
    windows()->Draw();
    ASSERT_TRUE(windows()->HasModal());
    DataNode close("closeModal");
    EXPECT_TRUE(scene->OnAction(nullptr, &close));
    EXPECT_FALSE(windows()->IsModalOpenByName("ask"));
    EXPECT_EQ(scene->modalsClosedByAction, 1);

    DataNode exit("exit");
    EXPECT_TRUE(scene->OnAction(nullptr, &exit));
    EXPECT_EQ(gQuits, 1);

    // What the base does not know is the scene's own; a null action is nobody's.
    DataNode pick("pick");
    EXPECT_TRUE(scene->OnAction(nullptr, &pick));
    EXPECT_EQ(scene->actions, (std::vector<std::string>{"pick"}));
    EXPECT_FALSE(scene->ClientScene::OnAction(nullptr, &pick));
    EXPECT_FALSE(scene->ClientScene::OnAction(nullptr, nullptr));
}

TEST_F(ClientSceneMenuTest, AMenuKeyWhoseGridIsGoneIsSaidOnce)
{
    Frame();
    controls.keyboard.Hold("down");   // the menu's grid is walked
    Frame();
    ASSERT_EQ(windows()->GetActiveAnchor(), Find("second"));
    controls.keyboard.Hold("down", false);
    Frame();
    windows()->CloseWindow(windows()->FindWindow("menu"));
    windows()->Draw();
    log.Clear();
    Frame();
    Frame();
    EXPECT_EQ(log.Count("failed to validate anchor!"), 0) << log.All();   // nobody tried
    Tap("return");
    Tap("s");
    EXPECT_EQ(log.Count("failed to validate anchor!"), 1) << log.All();
}

// A screen that never had a keyboard grid (the garage's windows) takes the menu keys silently:
// no grid was lost there.
TEST_F(ClientSceneMenuTest, AScreenThatNeverHadAGridTakesTheKeysSilently)
{
    windows()->CloseWindow(windows()->FindWindow("menu"));   // before any key walked it
    windows()->Draw();
    log.Clear();
    Tap("return");
    Tap("s");
    Tap("escape");
    EXPECT_EQ(log.Count("failed to validate anchor!"), 0) << log.All();
}

// A grid that was on the screen but never walked by a key (the dealer's maker list, used with the
// mouse and closed by a click) is not lost when a later key finds no grid, even when Escape closed
// a modal window over it meanwhile.
TEST_F(ClientSceneMenuTest, AGridOnlyShownAndClosedIsNotLost)
{
    Frame();
    Frame();
    ASSERT_NE(windows()->GetActiveGrid(), nullptr);
    windows()->OpenModalByName("ask");
    windows()->Draw();
    Tap("escape");
    ASSERT_FALSE(windows()->HasModal());
    windows()->CloseWindow(windows()->FindWindow("menu"));
    windows()->Draw();
    log.Clear();
    Tap("escape");
    Tap("return");
    EXPECT_EQ(log.Count("failed to validate anchor!"), 0) << log.All();
}

TEST_F(ClientSceneMenuTest, TheChatInputIsFocusedStartedWithASlashAndSent)
{
    auto* chat = dynamic_cast<EditWidget*>(Find("chatEdit"));
    ASSERT_NE(chat, nullptr);
    // Mode 1 starts a slash command: "/" with the caret after it.
    scene->FocusChatEdit(1);
    EXPECT_EQ(std::u16string(chat->GetText()), u"/");
    EXPECT_EQ(chat->GetCaret(), 1);
    EXPECT_TRUE(chat->GetAnchor() < 0 || chat->GetAnchor() == chat->GetCaret());   // no selection
    EXPECT_EQ(GetFocusedEdit(), chat);
    EXPECT_EQ(windows()->GetActiveAnchor(), chat);
    // Mode 1 on the focused input does nothing.
    chat->SetText(u"/who");
    scene->FocusChatEdit(1);
    EXPECT_EQ(std::u16string(chat->GetText()), u"/who");

    // While it holds the text, the menu keys are the field's: the grid's anchor stays.
    controls.keyboard.Hold("down");
    Frame();
    Frame();
    controls.keyboard.Hold("down", false);
    EXPECT_EQ(windows()->GetActiveAnchor(), chat);

    // Mode 0 on the focused input sends it (its action) and gives the anchor back to the grid,
    // whose anchor then acts.
    scene->FocusChatEdit(0);
    EXPECT_EQ(scene->actions, (std::vector<std::string>{"say", "pick first"}));
    EXPECT_EQ(GetFocusedEdit(), nullptr);
    EXPECT_EQ(windows()->GetActiveGrid()->GetOwner(), windows()->FindWindow("menu"));
    // Mode 0 on the unfocused input focuses it.
    scene->FocusChatEdit(0);
    EXPECT_EQ(GetFocusedEdit(), chat);
    EXPECT_EQ(windows()->GetActiveAnchor(), chat);
    // Cancel while it holds the text goes to HandleCancel (no modal: nothing closes); the first
    // command sends it.
    Tap("escape");
    EXPECT_EQ(GetFocusedEdit(), chat);
    Tap("tab");
    EXPECT_EQ(scene->actions, (std::vector<std::string>{"say", "pick first", "say", "pick first"}));
}

}  // namespace
