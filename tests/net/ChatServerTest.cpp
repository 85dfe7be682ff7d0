// Chat and community between two logged-in clients on the test server: Dave through the network
// facade and the game session, Erin on a login and a channel connection of her own with a
// session of her own (she only listens, and mutes through her connection directly). Chat relayed
// and masked, whispers with results 0, 1 and 2, mail waiting for the next login, friends logging
// out, a long chat cut by its sender, and the server's notice and gift.

#include "core/ConfigValue.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/OptionCatalogue.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "net/ClientChannelConn.h"
#include "net/ClientLoginConn.h"
#include "net/CommunityMessages.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "tests/support/ChannelFeed.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

bool MaskIdiot(char16_t* text)
{
    bool masked = false;
    for (char16_t* at = text; *at; ++at) {
        if (std::char_traits<char16_t>::compare(at, u"idiot", 5) == 0) {
            std::char_traits<char16_t>::assign(at, 5, u'*');
            masked = true;
        }
    }
    return masked;
}

std::uint32_t gChatNow = 100000;
std::uint32_t ChatNow()
{
    return gChatNow;
}

class ChatScene : public SessionListener, public ConnectionListener, public CommunityListener {
public:
    void OnLoginComplete() override { Add("OnLoginComplete"); }
    void OnChatMessage(int kind, const char16_t* sender, const char16_t* text) override
    {
        Add("Chat " + std::to_string(kind) + " " + Narrow(sender) + " " + Narrow(text));
    }
    void OnRecv1042(int result) override { Add("OnRecv1042 " + std::to_string(result)); }
    void OnRecv1043() override { Add("OnRecv1043"); }
    void OnCommunityChanged(int kind) override { Add("OnCommunityChanged " + std::to_string(kind)); }

    void Add(const std::string& line) { events.push_back(line); }
    bool Has(const std::string& line) const
    {
        for (const std::string& e : events)
            if (e == line)
                return true;
        return false;
    }
    std::string All() const
    {
        std::string all;
        for (const std::string& e : events)
            all += e + "; ";
        return all;
    }
    std::vector<std::string> events;
};

// Erin's own connections: what the login connection hands over, and the end of either.
class ErinReports : public LoginReports, public ChannelReports {
public:
    void OnLoginConnected() override {}
    void OnLoginDisconnected(bool) override { login = nullptr; }
    void OnLoginChallenge(std::uint8_t) override {}
    void OnPasswordResult(std::uint8_t) override {}
    void OnChannelServerInfo(std::uint32_t user, const NetAddress&, std::uint32_t handedCookie) override
    {
        userNumber = user;
        cookie = handedCookie;
        handedOver = true;
    }
    bool ReadLauncherBlock(std::uint8_t*) override { return false; }
    void OnChannelConnected() override {}
    void OnChannelDisconnected(bool) override { channel = nullptr; }
    void OnUdpServer(const NetAddress&, std::uint32_t, std::uint32_t) override {}

    ClientLoginConn* login = nullptr;
    ClientChannelConn* channel = nullptr;
    bool handedOver = false;
    std::uint32_t userNumber = 0;
    std::uint32_t cookie = 0;
};

class ChatServerTest : public ::testing::Test {
protected:
    ChatServerTest()
    {
        CreateResourceManager(GameSourcePath("/Asset"));
        EXPECT_TRUE(LoadStringTable("Data/string/english.g"));
        DestroyResourceManager();
        CreateResourceManager(TestSourcePath("/data/session"));
        IdCatalog::Load("Data/id.g");
        CreateDataRoot(TestSourcePath("/data/session/Data"));
        SetChatMasker(&MaskIdiot);
        gChatNow = 100000;
        SetChatClock(&ChatNow);
        CreateGameSession(nullptr, 0);
        dave = GetGameSession();
        dave->SetNullScene(&daveScene);
        erin = std::make_unique<GameSession>(nullptr, 0);
        erin->SetNullScene(&erinScene);
    }
    ~ChatServerTest() override
    {
        if (reports.channel)
            reports.channel->Disconnect();
        if (reports.login)
            reports.login->Disconnect();
        DestroyNetwork();
        SetNetEvents(nullptr);
        erin.reset();
        DestroyGameSession();
        SetChatMasker(nullptr);
        SetChatClock(nullptr);
        DestroyDataRoot();
        DestroyResourceManager();
        IdCatalog::Clear();
        ClearConfigValues();
        ClearStringTable();
    }

    void SetUp() override
    {
        ASSERT_TRUE(server.IsRunning());
        StartNetwork();
        SetNetEvents(dave);
    }

    // One frame of both clients.
    void Frame()
    {
        UpdateNetwork(now);
        if (reports.login)
            reports.login->Update(now);
        if (reports.channel)
            reports.channel->Update(now);
    }

    bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
    {
        return PumpUntilDone(done, [&] { Frame(); }, ms, std::chrono::microseconds(200));
    }

    void LogInDave()
    {
        ASSERT_NE(ConnectLoginServer(server.LoginAddress(), "dave", "diver"), nullptr);
        ASSERT_TRUE(PumpUntil([&] { return daveScene.Has("OnLoginComplete"); })) << log.All() << server.All();
        ASSERT_TRUE(PumpUntil([] { return GetLoginConnection() == nullptr; }));
    }

    // Erin's way in, on connections of her own; done when her community lists have arrived.
    void LogInErin()
    {
        reports = ErinReports();
        std::unique_ptr<Socket> socket = Socket::Connect(server.LoginAddress());
        ASSERT_NE(socket, nullptr);
        reports.login = new ClientLoginConn(std::move(socket), &reports);
        ASSERT_TRUE(reports.login->Login("erin", "eagle"));
        ASSERT_TRUE(PumpUntil([&] { return reports.handedOver; })) << log.All() << server.All();
        reports.login->Disconnect();
        socket = Socket::Connect(server.ChannelAddress());
        ASSERT_NE(socket, nullptr);
        reports.channel = new ClientChannelConn(std::move(socket), &reports, erin.get());
        ASSERT_TRUE(reports.channel->Login(reports.userNumber, reports.cookie));
        ASSERT_TRUE(PumpUntil([&] { return erin->GetCommunityList(2)->size() == 0 && erin->IsFriend(u"Dave"); }))
            << log.All() << server.All();
        // Whatever came with the lists (the mail) is in too.
        Barrier();
    }

    // Everything the server sent so far has been handled by both clients.
    void Barrier()
    {
        for (int n = 0; n < 50; ++n) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    LogCapture log;
    TestServer server;
    ChatScene daveScene;
    ChatScene erinScene;
    GameSession* dave = nullptr;
    std::unique_ptr<GameSession> erin;
    ErinReports reports;
    std::uint32_t now = 1000;
};

TEST_F(ChatServerTest, TwoPlayersChatWhisperMailAndSeeEachOtherLeave)
{
    LogInDave();
    // Mail to Erin, who is not online: it waits for her login.
    dave->SendMail(u"Erin", u"Hi", u"Race tonight?");
    ASSERT_TRUE(PumpUntil([&] { return daveScene.Has("OnRecv1042 0"); })) << server.All();

    LogInErin();
    ASSERT_EQ(erin->Community().GetMail().size(), 1u) << erinScene.All() << server.All();
    EXPECT_EQ(Narrow(erin->Community().GetMail()[0].senderName), "Dave");
    EXPECT_EQ(Narrow(erin->Community().GetMail()[0].title), "Hi");
    // Her friend Dave is online in her list.
    const auto* friends = erin->GetCommunityList(0);
    ASSERT_EQ(friends->size(), 1u);
    EXPECT_EQ(friends->begin()->second.online, 1u);

    // Lobby chat, masked for the listener.
    dave->SendChat(u"hello idiot");
    ASSERT_TRUE(PumpUntil([&] { return erinScene.Has("Chat 1 Dave [Dave]: hello *****"); }))
        << erinScene.All() << server.All();

    // Whispers: delivered (4 to her, 5 to him), to nobody (1).
    dave->Whisper(u"erin", u"psst");
    ASSERT_TRUE(PumpUntil([&] { return erinScene.Has("Chat 4 Dave From Dave: psst"); })) << erinScene.All();
    ASSERT_TRUE(PumpUntil([&] { return daveScene.Has("Chat 5 _qv_client_ To Erin: psst"); })) << daveScene.All();
    dave->Whisper(u"Nobody", u"hi");
    ASSERT_TRUE(PumpUntil([&] { return daveScene.Has("Chat 3 _qv_client_ Nobody is not online."); }))
        << daveScene.All();
    EXPECT_EQ(Narrow(erin->Community().GetLastWhisperer()), "Dave");

    // Erin mutes Dave: his whisper is refused with result 2.
    ASSERT_TRUE(EncodeEditCommunity(*reports.channel, 1, 0, u"Dave"));
    ASSERT_FALSE(server.Await("packet type=1036 op=0", [&] { Frame(); }).empty());
    dave->Whisper(u"Erin", u"again");
    ASSERT_TRUE(PumpUntil([&] { return daveScene.Has("Chat 3 _qv_client_ Erin does not take your messages."); }))
        << daveScene.All() << server.All();
    ASSERT_TRUE(EncodeEditCommunity(*reports.channel, 1, 1, u"Dave"));
    ASSERT_FALSE(server.Await("packet type=1036 op=1", [&] { Frame(); }).empty());

    // A long chat leaves Dave cut to 79 characters, and Erin stays connected.
    gChatNow += 5000;
    const std::u16string longText(200, u'x');
    dave->SendChat(longText.c_str());
    const std::string expected = "Chat 1 Dave [Dave]: " + std::string(79, 'x');
    ASSERT_TRUE(PumpUntil([&] { return erinScene.Has(expected); })) << erinScene.All() << log.All();
    EXPECT_NE(reports.channel, nullptr);

    // With the setting off nothing is masked.
    SetOption(kOptionForbiddenWord, false);
    ChannelFeed(*erin).Chat(0, 0, u"Dave", u"idiot");
    EXPECT_EQ(erinScene.events.back(), "Chat 1 Dave [Dave]: idiot");
    SetOption(kOptionForbiddenWord, true);

    // The server's notice and a gift mail with a car.
    ASSERT_TRUE(server.Command("notice text=Back%20at%20noon"));
    ASSERT_TRUE(PumpUntil([&] { return erinScene.Has("Chat 8 _qv_client_ Notice! Back at noon"); }))
        << erinScene.All() << server.All();
    ASSERT_TRUE(server.Command("giftmail car=3 part=5"));
    ASSERT_TRUE(PumpUntil([&] { return erin->Community().GetMail().size() == 2; })) << server.All();
    EXPECT_EQ(erin->GetOwnedCars().size(), 1u);
    EXPECT_EQ(erin->GetOwnedParts().size(), 1u);

    // Dave leaves: his friend Erin hears it.
    DisconnectAll();
    ASSERT_TRUE(PumpUntil([&] { return erinScene.Has("Chat 2 _qv_client_ Dave has logged out."); }))
        << erinScene.All() << server.All();
    EXPECT_EQ(erin->GetCommunityList(0)->begin()->second.online, 0u);
    EXPECT_TRUE(server.Reports("bad port=channel").empty()) << server.All();
}

TEST_F(ChatServerTest, MacrosAreConfirmedOrRefusedAsTheServerIsTold)
{
    LogInDave();
    const char16_t* texts[8] = {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"};
    class MacroScene : public ChatScene {
    public:
        void OnSetChatMacrosOk() override { Add("ok"); }
        void OnSetChatMacrosFailed(std::uint8_t code) override { Add("failed " + std::to_string(code)); }
    } scene;
    dave->SetListener(&scene);
    dave->SetChatMacros(texts);
    ASSERT_TRUE(PumpUntil([&] { return scene.Has("ok"); })) << server.All();
    ASSERT_TRUE(server.Command("macros fail=3"));
    dave->SetChatMacros(texts);
    ASSERT_TRUE(PumpUntil([&] { return scene.Has("failed 3"); })) << server.All();
    dave->RemoveListener(&scene);
}

}  // namespace
