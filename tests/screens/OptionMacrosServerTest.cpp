// The options window's chat macros against the protocol test server (a real process): only the
// macro the player changed is sent, the scene's wait is asked for, a refusal shows the text as
// typed, an empty macro sends nothing. The scene's part, forwarding the server's answer to the
// window it finds as "newOptionWin", is played by a listener of the test's own.

#include "tests/screens/ScreensTestSupport.h"

#include "core/Clock.h"
#include "net/Network.h"
#include "game/session/ConnectionListener.h"
#include "game/session/SessionListeners.h"
#include "tests/support/TestServer.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace screens_test;

namespace {

// The garage scene's forwarding, and the wait it is asked for through the window's actions.
class ForwardingScene : public SessionListener, public ConnectionListener, public CommunityListener {
public:
    void OnSetChatMacrosOk() override
    {
        if (window)
            window->OnSetChatMacrosOk();
    }
    void OnSetChatMacrosFailed(std::uint8_t code) override
    {
        if (window)
            window->OnSetChatMacrosFailed(code);
    }
    void OnLoginComplete() override { loggedIn = true; }

    OptionWindow* window = nullptr;
    bool loggedIn = false;
};

class OptionMacrosServerTest : public ::testing::Test, public ScreenScope {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsRunning());
        StartNetwork();
        SetNetEvents(GetGameSession());
        GetGameSession()->SetNullScene(&scene);
        window = MakeWindow<OptionWindow>("optionWindow", "newOptionWin");
        ASSERT_NE(window, nullptr);
        scene.window = window;
        hooks.actions.clear();
        ASSERT_NE(ConnectLoginServer(server.LoginAddress(), "dave", "driver"), nullptr);
        ASSERT_TRUE(PumpUntil([&] { return scene.loggedIn; })) << log.All() << server.All();
        ASSERT_TRUE(PumpUntil([] { return GetLoginConnection() == nullptr; }));
    }
    void TearDown() override
    {
        scene.window = nullptr;
        hooks.GetWindowManager()->Clear();
        DestroyNetwork();
        SetNetEvents(nullptr);
    }
    bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
    {
        return PumpUntilDone(done, [&] { UpdateNetwork(now += 10); }, ms, std::chrono::microseconds(200));
    }
    bool Apply()
    {
        DataNode action("applyOptions");
        return window->HandleAction(window, &action);
    }
    bool SceneGot(const std::string& word) const
    {
        for (const std::string& action : hooks.actions)
            if (action.rfind(word, 0) == 0)
                return true;
        return false;
    }
    EditWidget* Edit(int n) const
    {
        return dynamic_cast<EditWidget*>(window->FindWidget("macroOptEdit" + std::to_string(n)));
    }

    TestServer server;
    ForwardingScene scene;
    OptionWindow* window = nullptr;
    std::uint32_t now = 1000;
};

TEST_F(OptionMacrosServerTest, OnlyTheChangedMacroIsSentAndARefusalShowsItAsTyped)
{
    window->Show();
    const std::u16string before = Edit(1)->GetText();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(server.Command("macros fail=3"));
    Edit(3)->SetText(u"100%s");
    ASSERT_TRUE(Apply());
    EXPECT_TRUE(SceneGot("wait"));
    const std::string sent = server.Await("packet port=channel type=1021", [&] { UpdateNetwork(now += 10); });
    EXPECT_NE(sent.find("count=1"), std::string::npos) << sent;
    auto* status = dynamic_cast<LabelWidget*>(window->FindWidget("statusLabel"));
    ASSERT_TRUE(PumpUntil([&] { return status->GetText() == u"This macro cannot be used: 100%s"; }))
        << server.All() << log.All();
    EXPECT_TRUE(SceneGot("continue"));
    EXPECT_NE(std::u16string(GetGameSession()->GetChatMacro(2)), u"100%s");  // refused: not kept

    // Accepted: kept in the session.
    ASSERT_TRUE(server.Command("macros ok"));
    Edit(3)->SetText(u"Go!");
    ASSERT_TRUE(Apply());
    ASSERT_TRUE(PumpUntil([&] { return std::u16string(GetGameSession()->GetChatMacro(2)) == u"Go!"; }))
        << server.All() << log.All();

    // Empty: refused here, nothing sent.
    const std::size_t sentBefore = server.Reports("packet port=channel type=1021").size();
    Edit(6)->SetText(u" ");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(status->GetText(), u"A chat macro cannot be empty.");
    for (int i = 0; i < 50; ++i)
        UpdateNetwork(now += 10);
    EXPECT_EQ(server.Reports("packet port=channel type=1021").size(), sentBefore);
    window->Hide();
}

}  // namespace
