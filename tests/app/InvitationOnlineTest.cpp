// An invitation to a room reaches the garage online, against the protocol test server (a real
// process): carol's garage opens the follow window with the room's password field, and its OK
// button joins that room with the password typed (a wrong one is refused by the server and leaves
// her in the garage). Following a player who is not online only says so in the chat.

#include "app/Registry.h"
#include "core/Clock.h"
#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "device/Audio.h"
#include "engine/SceneManager.h"
#include "game/CarStatCache.h"
#include "game/CarStats.h"
#include "game/session/CommunityModel.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "platform/AudioDevice.h"
#include "scenes/garage/GarageScene.h"
#include "tests/app/OnlineGarageFixture.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace scene_test;

namespace {

// The game's command words, as far as these tests type them.
const char16_t* ResolveCommand(const char16_t* word)
{
    return word && std::u16string(word) == u"follow" ? u"follow" : nullptr;
}

class InvitationOnlineTest : public OnlineGarageFixture {
protected:
    InvitationOnlineTest() { SetSlashCommandResolver(&ResolveCommand); }
    ~InvitationOnlineTest() override { SetSlashCommandResolver(nullptr); }

    bool FollowWindowOpen() { return Windows()->IsModalOpen(Find<WindowWidget>("newFollowWin")); }
    // Whether the session's chat holds a line with this text.
    bool ChatHas(const std::u16string& text)
    {
        for (const ChatLine& line : session->Community().GetChatHistory())
            if (line.text == text)
                return true;
        return false;
    }
};

// The invitation opens the follow window with the password field of a locked room; OK sends the
// join with what was typed: a wrong password keeps carol in the garage, the right one seats her.
TEST_F(InvitationOnlineTest, AnInvitationOpensTheFollowWindowAndOkJoinsWithThePassword)
{
    ASSERT_TRUE(server.IsRunning());
    NewGarageScene* garage = ShowCarolsGarage();
    ASSERT_NE(garage, nullptr);
    const std::uint32_t roomId = MakeServerRoom(server, "title=Party private=kiwi");
    ASSERT_NE(roomId, 0u) << server.All();

    struct Case {
        const char16_t* typed;
        bool seated;
    } cases[] = {{u"pear", false}, {u"kiwi", true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(server.Command("invite from=Alice room=" + std::to_string(roomId)));
        ASSERT_TRUE(PumpUntil([&] { return FollowWindowOpen(); })) << server.All() << log.All();
        EXPECT_TRUE(ChatHas(u"Alice")) << log.All();
        auto* key = Find<EditWidget>("followKeyEdit");
        ASSERT_NE(key, nullptr);
        EXPECT_TRUE(key->IsVisible()) << "a locked room asks for its password";
        EXPECT_EQ(std::u16string(key->GetText()), u"");
        key->SetText(c.typed);
        Find<Widget>("followOkayBtn")->FireAction();
        Frame();
        EXPECT_FALSE(FollowWindowOpen());
        const std::string join = server.Await("packet port=channel type=1011", Pump());
        ASSERT_FALSE(join.empty()) << server.All() << log.All();
        if (c.seated) {
            EXPECT_FALSE(server.Await("room by=carol", Pump()).empty()) << server.All();
            ASSERT_TRUE(PumpUntil([&] { return session->Room().IsInRoom(); })) << server.All() << log.All();
            EXPECT_EQ(session->Room().GetRoomId(), roomId);
        } else {
            for (int n = 0; n < 30; ++n)
                Frame();
            EXPECT_FALSE(session->Room().IsInRoom());
        }
    }
}

#ifdef HAVE_LOBBYCLIENT_PATH
// The other player: lobbyclient, the game's session without a window, against the same server.
class OtherPlayer : public ScriptedProcess {
public:
    explicit OtherPlayer(std::uint16_t loginPort)
        : ScriptedProcess({LobbyclientPath(), "--data", LobbyclientData(), "--server", "127.0.0.1:" + std::to_string(loginPort)},
                          "ready")
    {
    }
};

// Following Alice, who sits in a locked room: the server names her room, the follow window opens
// with its password field and OK joins it with what was typed.
TEST_F(InvitationOnlineTest, FollowingAPlayerInARoomOpensTheFollowWindowAndOkJoinsIt)
{
    ASSERT_TRUE(server.IsRunning());
    NewGarageScene* garage = ShowCarolsGarage();
    ASSERT_NE(garage, nullptr);
    const std::uint32_t roomId = MakeServerRoom(server, "title=Party private=kiwi");
    ASSERT_NE(roomId, 0u) << server.All();
    OtherPlayer alice(server.LoginPort());
    ASSERT_TRUE(alice.IsStarted());
    ASSERT_TRUE(alice.Command("login user=alice password=wonderland", Pump(), 10000));
    ASSERT_FALSE(alice.Await("event OnLoginComplete", Pump(), 10000).empty()) << alice.All();
    ASSERT_TRUE(alice.Command("join id=" + std::to_string(roomId) + " password=kiwi", Pump(), 10000)) << alice.All();
    ASSERT_FALSE(server.Await("room by=alice", Pump(), 10000).empty()) << server.All() << alice.All();

    session->HandleSlashCommand(u"/follow Alice", false);
    const std::string asked = server.Await("packet port=channel type=1114", Pump());
    EXPECT_TRUE(TestServer::Matches(asked, "packet name=Alice")) << server.All();
    ASSERT_TRUE(PumpUntil([&] { return FollowWindowOpen(); })) << server.All() << log.All();
    auto* key = Find<EditWidget>("followKeyEdit");
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->IsVisible());
    key->SetText(u"kiwi");
    Find<Widget>("followOkayBtn")->FireAction();
    ASSERT_FALSE(server.Await("room by=carol", Pump()).empty()) << server.All() << log.All();
    ASSERT_TRUE(PumpUntil([&] { return session->Room().IsInRoom(); })) << server.All() << log.All();
    EXPECT_EQ(session->Room().GetRoomId(), roomId);
}
#endif

// Following somebody who is not online: the server says so, the chat tells the player, and no
// follow window opens.
TEST_F(InvitationOnlineTest, FollowingAPlayerWhoIsNotOnlineOnlySaysSo)
{
    ASSERT_TRUE(server.IsRunning());
    NewGarageScene* garage = ShowCarolsGarage();
    ASSERT_NE(garage, nullptr);
    session->HandleSlashCommand(u"/follow Nobody", false);
    const std::string asked = server.Await("packet port=channel type=1114", Pump());
    EXPECT_TRUE(TestServer::Matches(asked, "packet name=Nobody")) << server.All();
    ASSERT_TRUE(PumpUntil([&] { return ChatHas(u"Nobody is not online."); })) << server.All() << log.All();
    EXPECT_FALSE(FollowWindowOpen());
}

}  // namespace
