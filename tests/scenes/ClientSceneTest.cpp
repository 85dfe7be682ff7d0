// The client scene base: it listens to the game session from its loading until it is destroyed,
// decides what a lost server means, and finds widgets by id.

#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "device/InputSystem.h"
#include "engine/SceneManager.h"
#include "net/GameSession.h"
#include "render/Font.h"
#include "scenes/ClientScene.h"
#include "scenes/GameScenes.h"
#include "tests/support/LogCapture.h"
#include "ui/ClassFactory.h"
#include "ui/LabelWidget.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <cstring>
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
        DestroyGameSession();
        nullScene->Release();
        ClearConfigValues();
        // Windows ask the font registry for their fonts; empty it so that every font is freed.
        ShutdownFonts();
    }

    LogCapture log;
    SceneManager manager;
    GameSession* session = nullptr;
    NullScene* nullScene = nullptr;
};

TEST_F(ClientSceneTest, ALoadedSceneListensUntilItIsDestroyed)
{
    DataNode definition;
    const char* text = "garage\n    id newGarage\n";
    ASSERT_TRUE(definition.ParseBuffer(text, std::strlen(text)));
    auto* garage = new NewGarageScene();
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
    session->OnEndRace();
    session->OnLoginServerClosed(false);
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
        session->OnLoginServerClosed(false);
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
    session->OnChannelServerClosed(true);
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

    // No modal window is open: a cancel is not swallowed.
    EXPECT_FALSE(scene->HandleCancel(5));
    EXPECT_EQ(scene->GetChatEdit(), nullptr);

    EXPECT_FLOAT_EQ(ClientScene::GetFarClipDistance(), 400.0f);
    GetConfigValue("racingViewRange")->SetFloat(0.5f);
    EXPECT_FLOAT_EQ(ClientScene::GetFarClipDistance(), 700.0f);
    scene->Release();
    SetWidgetFactoryMap(nullptr);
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

}  // namespace
