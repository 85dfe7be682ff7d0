// The login scene against the protocol test server (a real process): the progress of a login
// in the waiting window, each refusal in the error window with the password emptied and focused
// again, a new account's name, and the entries checked before anything is sent. The run
// directory's resources and the game's UI data stand for the game's; the server list points at
// the test server.

#include "app/Registry.h"
#include "core/Clock.h"
#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/OptionCatalogue.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "engine/SceneManager.h"
#include "game/CarStatCache.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "scenes/ClientScene.h"
#include "scenes/login/LoginScene.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace scene_test;

namespace {

int gQuits = 0;

class LoginSceneTest : public ::testing::Test {
protected:
    LoginSceneTest()
    {
        CreatePhysicsSdk();
        SetCarStatCachePath("carStatCache.g");
        RegisterWidgetClasses(factories.map);
        SetSceneManager(manager.get());
        CreateResourceManager(GameRunPath("/Resource"));
        CreateDataRoot(GameSourcePath("/Asset/Data"));
        EXPECT_TRUE(IdCatalog::Load("Data/id.g"));
        EXPECT_TRUE(LoadStringTable("Data/string/english.g"));
        RegisterWidgetsAndScenes();
        StartNetwork();
        CreateGameSession(nullptr, 0);
        SetNetEvents(GetGameSession());
        SetClientQuitHook([](int) { ++gQuits; });
        gQuits = 0;
        PointServerListAt(server.LoginAddress());
        manager->ShowScene("login", true);
        manager->Render();
    }
    ~LoginSceneTest() override
    {
        SetSceneManager(nullptr);
        manager.reset();
        SetClientQuitHook(nullptr);
        DestroyNetwork();
        SetNetEvents(nullptr);
        DestroyGameSession();
        SetCarStatCachePath(nullptr);
        ClearCarStats();
        ClearStringTable();
        IdCatalog::Clear();
        DestroyDataRoot();
        DestroyResourceManager();
        ClearConfigValues();
        ReleasePhysicsSdk();
    }
    // The first server of the list ("Main Server") at the test server.
    static void PointServerListAt(const NetAddress& address)
    {
        DataNode* first = GetDataRoot()->FindPath("server.servers")->FirstChild();
        first->SetString("address", address.ToString().c_str());
    }
    LoginScene* Login() { return dynamic_cast<LoginScene*>(manager->GetCurrentScene()); }
    WindowManager* Windows() { return manager->GetWindowManager(); }
    EditWidget* Edit(const char* id) { return dynamic_cast<EditWidget*>(Windows()->FindWidget(id)); }
    std::u16string Label(const char* id)
    {
        auto* label = dynamic_cast<LabelWidget*>(Windows()->FindWidget(id));
        return label ? label->GetText() : u"<none>";
    }
    std::u16string Text(const char* key) { return LookupString(key); }
    bool Shown(const char* window)
    {
        Windows()->Draw();
        return Windows()->IsModalOpenByName(window);
    }
    void Type(const char16_t* account, const char16_t* password)
    {
        Edit("accEdit")->SetText(account);
        Edit("pwdEdit")->SetText(password);
    }
    void Act(const char* name)
    {
        DataNode action(name);
        EXPECT_TRUE(Login()->OnAction(nullptr, &action)) << name;
    }
    // One frame of the network; the statuses shown are collected as they change.
    void Pump()
    {
        UpdateNetwork(GetMilliseconds());
        const std::u16string status = Label("waitingStatic");
        if (statuses.empty() || statuses.back() != status)
            statuses.push_back(status);
    }
    // Pumps until done() or the deadline.
    bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
    {
        const std::uint32_t end = GetMilliseconds() + static_cast<std::uint32_t>(ms);
        while (!done()) {
            if (static_cast<std::int32_t>(GetMilliseconds() - end) > 0)
                return false;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool ErrorShown(const char* key)
    {
        return PumpUntil([&] { return Shown("loginErrorWin2") && Label("errorStatic2") == Text(key); });
    }

    LogCapture log;
    FactoryMapScope factories;
    ui_test::GlRecorder recorder{ui_test::GlRecorder::Mode::Count};
    TestServer server;
    std::unique_ptr<SceneManager> manager = std::make_unique<SceneManager>();
    std::vector<std::u16string> statuses;
};

TEST_F(LoginSceneTest, TheLoginShowsItsStepsInOrderAndEndsInTheGarage)
{
    ASSERT_TRUE(server.IsRunning());
    ASSERT_NE(Login(), nullptr);
    // "Main Server", the setting's default, is selected at start.
    auto* list = dynamic_cast<ListWidget*>(Windows()->FindWidget("serverList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    // Without the hand-over the last step stays on the screen.
    ASSERT_TRUE(server.Command("handover off"));
    Type(u"alice", u"wonderland");
    Act("login");
    EXPECT_TRUE(Shown("loginWaitingWin"));
    EXPECT_EQ(std::u16string(Edit("pwdEdit")->GetText()), u"");   // emptied at once
    statuses.push_back(Label("waitingStatic"));
    ASSERT_TRUE(PumpUntil([&] { return Label("waitingStatic") == Text("handshaking"); })) << server.All() << log.All();
    const std::vector<std::u16string> expected = {Text("connecting"), Text("connected"), Text("authenticating"),
                                                  Text("handshaking")};
    EXPECT_EQ(statuses, expected);
    DisconnectAll();
    ASSERT_TRUE(PumpUntil([] { return !GetLoginConnection(); }));
    Act("closeModal");

    // With it the login goes on to the channel server and ends in the garage.
    ASSERT_TRUE(server.Command("handover on"));
    Type(u"alice", u"wonderland");
    Act("login");
    ASSERT_TRUE(PumpUntil([&] { return manager->GetPendingScene() == "newGarage"; })) << server.All() << log.All();
    EXPECT_NE(server.Await("packet port=login type=2000 password=ok").find("user=alice"), std::string::npos);
    // The password reached no log line.
    EXPECT_EQ(log.All().find("wonderland"), std::string::npos);
    EXPECT_EQ(server.All().find("wonderland"), std::string::npos);
}

TEST_F(LoginSceneTest, RefusalsShowTheirTextAndThePasswordIsFocusedAgain)
{
    const struct {
        int result;
        const char* key;
    } cases[] = {{2, "auth_invalid"}, {3, "duplicate_login"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(server.Command("result value=" + std::to_string(c.result)));
        Type(u"alice", u"wonderland");
        Act("login");
        ASSERT_TRUE(ErrorShown(c.key)) << server.All() << log.All();
        EXPECT_FALSE(Windows()->IsModalOpenByName("loginWaitingWin"));
        EXPECT_EQ(std::u16string(Edit("pwdEdit")->GetText()), u"");
        Act("closeModal");
        EXPECT_FALSE(Shown("loginErrorWin2"));
        EXPECT_EQ(Edit("pwdEdit")->GetState(), Widget::kStatePushed);
        EXPECT_EQ(manager->GetPendingScene(), "");
        DisconnectAll();
        PumpUntil([] { return !GetLoginConnection(); });
    }
}

TEST_F(LoginSceneTest, AProtocolMismatchIsShownAndTheCloseAfterItIsNot)
{
    ASSERT_TRUE(server.Command("challenge status=2"));
    Type(u"alice", u"wonderland");
    Act("login");
    ASSERT_TRUE(ErrorShown("protocol_invalid")) << server.All() << log.All();
    EXPECT_TRUE(Login()->HasProtocolError());
    Act("closeModal");
    // The connection ends (the server closes it, when the client has not already).
    server.Command("close");
    ASSERT_TRUE(PumpUntil([] { return !GetLoginConnection(); }));
    for (int i = 0; i < 20; ++i)
        Pump();
    EXPECT_FALSE(Shown("loginErrorWin2"));
    EXPECT_EQ(manager->GetPendingScene(), "");   // not sent back to "login"
    EXPECT_EQ(gQuits, 0);
}

TEST_F(LoginSceneTest, NoServerShowsConnectFailedUnlessThePlayerAskedToLeave)
{
    // A port nobody listens on: the test server's, once it has gone.
    const NetAddress address = server.LoginAddress();
    server.Stop();
    PointServerListAt(address);
    Login()->LoadServerList();
    auto* list = dynamic_cast<ListWidget*>(Windows()->FindWidget("serverList"));
    list->SelectRow(0);
    Type(u"alice", u"wonderland");
    Act("login");
    ASSERT_TRUE(ErrorShown("connect_failed")) << log.All();
    EXPECT_EQ(Edit("pwdEdit")->GetState(), Widget::kStatePushed);
    Act("closeModal");

    GetGameSession()->RequestExit();
    Type(u"alice", u"wonderland");
    Act("login");
    EXPECT_TRUE(Shown("loginWaitingWin"));
    ASSERT_TRUE(PumpUntil([&] { return !Shown("loginWaitingWin"); })) << log.All();
    for (int i = 0; i < 10; ++i)
        Pump();
    EXPECT_FALSE(Shown("loginErrorWin2"));   // the window only closes
}

// The exit button while the login server is on the line: the session hears the player leave,
// the connection closes (the server sees it go) and its end quits, not back to the login and
// with no error shown.
TEST_F(LoginSceneTest, TheExitButtonLeavesThroughTheSessionAndClosesTheConnection)
{
    ASSERT_TRUE(server.Command("handover off"));
    Type(u"alice", u"wonderland");
    Act("login");
    ASSERT_TRUE(PumpUntil([&] { return Label("waitingStatic") == Text("handshaking"); })) << server.All() << log.All();
    ASSERT_NE(GetLoginConnection(), nullptr);
    ASSERT_FALSE(GetGameSession()->IsExitRequested());

    Act("exit");
    EXPECT_TRUE(GetGameSession()->IsExitRequested());
    EXPECT_GE(gQuits, 1);
    ASSERT_TRUE(PumpUntil([] { return !GetLoginConnection(); }));
    EXPECT_FALSE(server.Await("closed port=login").empty()) << server.All();
    for (int i = 0; i < 10; ++i)
        Pump();
    EXPECT_EQ(manager->GetPendingScene(), "");
    EXPECT_FALSE(Shown("loginErrorWin2"));
}

TEST_F(LoginSceneTest, ANewAccountNamesItsDriver)
{
    Type(u"bob", u"builder");
    Act("login");
    ASSERT_TRUE(PumpUntil([&] { return Shown("newbieWin"); })) << server.All() << log.All();
    EXPECT_FALSE(Windows()->IsModalOpenByName("loginWaitingWin"));
    // A name the check refuses: its text, nothing sent.
    Edit("nameEdit")->SetText(u"a1");
    Act("update_user_name");
    EXPECT_TRUE(Shown("loginErrorWin2"));
    EXPECT_EQ(Label("errorStatic2"), std::u16string(LookupString("str_uname_mixup")));
    Act("closeModal");
    // Refused by the server: "name_conflict".
    ASSERT_TRUE(server.Command("newplayer refuse"));
    Edit("nameEdit")->SetText(u"Bobby");
    Act("update_user_name");
    EXPECT_NE(server.Await("packet port=channel type=1125", [&] { Pump(); }).find("name=Bobby"), std::string::npos);
    EXPECT_TRUE(server.Reports("packet type=1125 name=a1").empty());
    ASSERT_TRUE(ErrorShown("name_conflict")) << server.All();
    EXPECT_FALSE(manager->IsIgnoringInput());
    Act("closeModal");
    // Accepted: the player has no licence yet.
    ASSERT_TRUE(server.Command("newplayer accept"));
    Act("update_user_name");
    ASSERT_TRUE(PumpUntil([&] { return manager->GetPendingScene() == "license"; })) << server.All() << log.All();
}

TEST_F(LoginSceneTest, APlayerWithoutALicenceGoesToTheLicenceTestsWithTheCacheRead)
{
    DataNode cache("__none__");
    DataNode* car = new DataNode("car.sample");
    car->SetInt("grade", 77);
    cache.AppendChild(car);
    ASSERT_TRUE(cache.SaveFile("carStatCache.g"));
    Type(u"dave", u"driver");
    Act("login");
    ASSERT_TRUE(PumpUntil([&] { return manager->GetPendingScene() == "license"; })) << server.All() << log.All();
    ASSERT_NE(FindCarStat(101), nullptr);
    EXPECT_EQ(FindCarStat(101)->grade, 77);
}

TEST_F(LoginSceneTest, TheEntriesAreCheckedAccountFirstAndTheServerIsSavedAnyway)
{
    SetOption(kOptionDefaultServer, "Elsewhere");
    Type(u"", u"");
    Act("login");
    EXPECT_TRUE(Shown("loginErrorWin2"));
    EXPECT_EQ(Label("errorStatic2"), Text("missing_username"));
    EXPECT_STREQ(GetOption(kOptionDefaultServer), "Main Server");
    Act("closeModal");
    Type(u"alice", u"");
    Act("login");
    EXPECT_EQ(Label("errorStatic2"), Text("missing_password"));
    EXPECT_EQ(GetLoginConnection(), nullptr);
    EXPECT_TRUE(server.Reports("packet port=login").empty());
    Act("closeModal");
    // A password longer than the 16 bytes sent is cut without a word in the log.
    Type(u"alice", u"averyverylongsecretword");
    Act("login");
    ASSERT_TRUE(ErrorShown("auth_invalid")) << server.All();
    EXPECT_EQ(log.All().find("averyverylong"), std::string::npos) << log.All();
}

TEST_F(LoginSceneTest, BadServerEntriesAreLeftOutAndTheSceneStillLoads)
{
    DataNode* servers = GetDataRoot()->FindPath("server.servers");
    servers->ClearChildren();
    ASSERT_TRUE(servers->ParseText(R"(server ( name "No port", address "127.0.0.1" )
server ( name "Port zero", address "127.0.0.1:0" )
server ( name "Good", address "127.0.0.1:7000" )
)"));
    Login()->LoadServerList();
    ASSERT_EQ(Login()->GetServers().size(), 1u);
    EXPECT_EQ(Login()->GetServers()[0].name, "Good");
    EXPECT_EQ(log.Count("LoginScene: bad server address; name=Port zero address=127.0.0.1:0"), 1);
    // No row is named like the setting: nothing selected, and "login" does nothing.
    Type(u"alice", u"wonderland");
    Act("login");
    EXPECT_FALSE(Shown("loginWaitingWin"));
    EXPECT_FALSE(Shown("loginErrorWin2"));
    EXPECT_EQ(GetLoginConnection(), nullptr);

    // Without a server list the scene still loads.
    GetDataRoot()->FindPath("server")->RemoveChildNamed("servers");
    manager->ShowScene("login", true);
    manager->Render();
    ASSERT_NE(Login(), nullptr);
    EXPECT_TRUE(Login()->GetServers().empty());
    EXPECT_TRUE(log.Has("LoginScene: no server list; path=server.servers"));

    // Without cars in the catalogue: one line, no car, and the scene loads.
    IdCatalog::Clear();
    manager->ShowScene("login", true);
    manager->Render();
    ASSERT_NE(Login(), nullptr);
    EXPECT_EQ(Login()->GetCarId(), -1);
    EXPECT_EQ(Label("loginCarNameLabel"), u"");
    EXPECT_EQ(log.Count("LoginScene: no car to show; the catalogue has no \"car\" ids"), 1) << log.All();
}

TEST_F(LoginSceneTest, TheCarFollowsTheClockSeconds)
{
    std::vector<int> ids;
    IdCatalog::GetIds("car", ids);
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_EQ(LoginScene::ChooseCar(1000), LoginScene::ChooseCar(1000));
    EXPECT_NE(LoginScene::ChooseCar(1000), LoginScene::ChooseCar(1001));
    EXPECT_EQ(LoginScene::ChooseCar(1000), LoginScene::ChooseCar(1005));
    LoginScene::SetClock([] { return std::int64_t{1000}; });
    manager->ShowScene("login", true);
    manager->Render();
    EXPECT_EQ(Login()->GetCarId(), LoginScene::ChooseCar(1000));
    EXPECT_EQ(Label("loginCarNameLabel"), std::u16string(LookupString(IdCatalog::NameOf("car", Login()->GetCarId()))));
    LoginScene::SetClock(nullptr);
}

}  // namespace
