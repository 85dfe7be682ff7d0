// The login through the network facade against the test server: the handshake, the cipher,
// keep-alive pings on an injected clock, the hand-over to the channel server (whose connection
// the facade then opens), refusals, the launcher's credentials, peers that misbehave, and what
// the log never holds.

#include "NetTestConn.h"

#include "core/Clock.h"
#include "net/Cipher.h"
#include "net/ClientChannelConn.h"
#include "net/ClientLoginConn.h"
#include "net/Network.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The session's side, as a list of what it was told.
class RecordingEvents : public NetEvents {
public:
    void OnConnected() override { events.push_back("connected"); }
    void OnConnectFailed() override { events.push_back("connect failed"); }
    // The two texts differ so that a test can tell a close that followed our own log-out from one
    // that did not.
    void OnLoginServerClosed(bool logoutSent) override
    {
        events.push_back(logoutSent ? "login closed after logout" : "login closed");
    }
    void OnLoginChallenge(std::uint8_t status) override { events.push_back("challenge " + std::to_string(status)); }
    void OnPasswordResult(std::uint8_t result) override { events.push_back("result " + std::to_string(result)); }
    void OnChannelServerClosed(bool logoutSent) override
    {
        events.push_back(logoutSent ? "channel closed after logout" : "channel closed");
    }
    void OnNetworkReady() override { events.push_back("network ready"); }

    // Matches whole entries, so "login closed" is not found when only "login closed after logout"
    // was recorded. Tests rely on this to rule out the plain close.
    bool Has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
    std::string All() const
    {
        std::string all;
        for (const std::string& e : events)
            all += e + "; ";
        return all;
    }

    std::vector<std::string> events;
};

// The launcher's block the next login reads, or none.
std::vector<std::uint8_t> gLauncherBlock;
// Returning false makes the login use the user name and password it was given. Otherwise 60 bytes
// are copied, so a test that fills the vector must give it at least that many, and the caller's
// buffer must have room for them.
bool ReadTestLauncherBlock(std::uint8_t* block)
{
    if (gLauncherBlock.empty())
        return false;
    std::memcpy(block, gLauncherBlock.data(), 60);
    return true;
}

// Eight digits with the highest byte first, the way a number is usually printed.
std::string Hex32(std::uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// The same number in the byte order it has on the wire: 0x12345678 becomes "78563412". A dump of
// raw packet bytes would show it this way.
std::string HexLittle32(std::uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
    return text;
}

// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF, and a plain char above 127 can be negative.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class LoginTest : public ::testing::Test {
protected:
    // Without a running server no test can mean anything, so that is asserted first. The launcher
    // block is a global that outlives each fixture, so it is emptied here to keep one test's block
    // out of the next.
    void SetUp() override
    {
        ASSERT_TRUE(server.IsRunning());
        StartNetwork();
        SetNetEvents(&events);
        SetLauncherBlockReader(&ReadTestLauncherBlock);
        gLauncherBlock.clear();
    }
    // The network goes first, while its listener still exists. The pointers are then cleared
    // because events dies with the fixture. Some tests have already called DestroyNetwork
    // themselves, so it has to bear a second call.
    void TearDown() override
    {
        DestroyNetwork();
        SetNetEvents(nullptr);
        SetLauncherBlockReader(nullptr);
    }

    // One frame, every call watched.
    void Frame() { watch.Call([&] { UpdateNetwork(now); }); }

    // The limit is in real time, while the network is given the fixture's own clock. Waiting does
    // not move that clock, so no keep-alive falls due however long a test pumps.
    bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
    {
        return PumpUntilDone(done, [&] { Frame(); }, ms, std::chrono::microseconds(200));
    }

    // Logs in as alice and waits for the password result the server was scripted to give.
    void LogIn(const char* user = "alice", const char* password = "wonderland")
    {
        // Any password result ends the wait, refusals included, so callers check which one came.
        // The rfind from position 0 is a test for the prefix "result ".
        ASSERT_NE(ConnectLoginServer(server.LoginAddress(), user, password), nullptr);
        ASSERT_FALSE(server.Await("packet port=login type=1", pump).empty()) << server.All();
        ASSERT_TRUE(PumpUntil([&] {
            for (const std::string& e : events.events)
                if (e.rfind("result ", 0) == 0)
                    return true;
            return false;
        })) << events.All() << log.All();
    }

    // The channel connection the hand-over opened, once it is there.
    ClientChannelConn* AwaitChannel()
    {
        // The outcome of the wait is not looked at: on a timeout the pointer returned is null, so
        // callers assert on it before they use it.
        PumpUntil([] { return GetChannelConnection() != nullptr; });
        return GetChannelConnection();
    }

    LogCapture log;
    TestServer server;
    RecordingEvents events;
    PumpWatch watch;
    // The time handed to the network, in milliseconds. It moves only when a test changes it, so
    // keep-alive times can be given exactly, counted from 1000.
    std::uint32_t now = 1000;
    // Given to the server's Await so that the client goes on running while the test waits for a
    // report. Without it, a report that depends on the client's next step would not come.
    TestServer::Pump pump = [this] { Frame(); };
};

TEST_F(LoginTest, GreetingThenPasswordThenCipherAndHandOver)
{
    LogIn();
    // The greeting: 28, numbered 1, in plain; the password checks out.
    EXPECT_EQ(server.Reports("packet port=login type=1")[0], "packet port=login conn=1 type=1 len=12 seq=1 enc=0 value=28");
    EXPECT_FALSE(server.Await("packet port=login type=2000 seq=2 enc=0 user=alice password=ok", pump).empty())
        << server.All();
    // The assertion on the size protects the iterator arithmetic that follows. Only the first
    // three events are compared, because the hand-over may already have added more by now.
    ASSERT_GE(events.events.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(events.events.begin(), events.events.begin() + 3),
              (std::vector<std::string>{"connected", "challenge 1", "result 1"}));

    // The hand-over came enciphered in the same write as the plain result: it was deciphered
    // exactly once, or the channel server would not know the account and the cookie.
    ClientChannelConn* channel = AwaitChannel();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->GetUserNumber(), 1001u);
    // The login connection was number 1, so the channel connection is number 2. It starts its own
    // numbering, and its first packet is in plain.
    EXPECT_FALSE(server.Await("accept port=channel conn=2", pump).empty()) << server.All();
    EXPECT_FALSE(server.Await("packet port=channel type=1000 seq=1 enc=0 user=1001 cookie=ok", pump).empty())
        << server.All();
    EXPECT_TRUE(log.Contains("Connecting to channel server; userId=1001 addr=127.0.0.1:" + std::to_string(server.ChannelPort())))
        << log.All();

    // Then the client logs out, enciphered, and the server closes.
    EXPECT_FALSE(server.Await("packet port=login type=7 seq=3 enc=1", pump).empty()) << server.All();
    ASSERT_TRUE(PumpUntil([&] { return GetLoginConnection() == nullptr; }));
    EXPECT_TRUE(events.Has("login closed after logout")) << events.All();
    // The close must be reported once, as the result of our log-out, and not as a lost server as
    // well. A single accept on the channel port shows that the hand-over was acted on once.
    EXPECT_FALSE(events.Has("login closed")) << events.All();
    EXPECT_EQ(server.Reports("accept port=channel").size(), 1u);
    EXPECT_EQ(watch.heldCalls, 0) << "worst " << watch.worstMs << " ms";
}

TEST_F(LoginTest, PingsEvery3000MsOnceEnciphered)
{
    // With a hand-over the client would log out and the login connection would end before a ping
    // falls due, so it is turned off to keep the connection open.
    ASSERT_TRUE(server.Command("handover off"));
    LogIn();
    ASSERT_TRUE(GetLoginConnection()->HasCipher());
    // The first update tried at once, before the cipher: only a warning.
    EXPECT_TRUE(log.Contains("cipher is not set.")) << log.All();

    // The failed first try at 1000 still starts the interval. At 3999 only 2999 ms have passed and
    // nothing is due, at 4000 a ping goes out, at 6999 nothing, and at 7000 the second ping.
    for (std::uint32_t t : {3999u, 4000u, 6999u, 7000u}) {
        now = t;
        Frame();
    }
    // The latest ping is awaited before the reports are counted, so one sent too early at 3999 or
    // 6999 would already be among them. Each ping carries the clock value it was sent at.
    ASSERT_FALSE(server.Await("packet port=login type=5 value=7000", pump).empty()) << server.All();
    const std::vector<std::string> pings = server.Reports("packet port=login type=5");
    ASSERT_EQ(pings.size(), 2u) << server.All();
    EXPECT_TRUE(TestServer::Matches(pings[0], "packet type=5 enc=1 value=4000"));
    EXPECT_TRUE(TestServer::Matches(pings[1], "packet type=5 enc=1 value=7000"));

    // The server's own ping, enciphered, is answered enciphered with its value.
    ASSERT_TRUE(server.Command("send type=5 body=39300000"));
    EXPECT_FALSE(server.Await("packet port=login type=6 enc=1 value=12345", pump).empty()) << server.All();

    // Without a channel login the session key stays until shut-down wipes it.
    const std::uint8_t zero[kSessionKeySize] = {};
    // The key is first shown to be there, since finding zeros after the shut-down would prove
    // nothing if it had not been set.
    EXPECT_NE(std::memcmp(SessionKey(), zero, kSessionKeySize), 0);
    DestroyNetwork();
    EXPECT_EQ(std::memcmp(SessionKey(), zero, kSessionKeySize), 0);
}

TEST_F(LoginTest, RefusedPasswordLogsOutInPlainAndNeverPings)
{
    // Both refusal codes run against the same server, so the events are cleared for each round.
    // The password sent is the right one; the result is scripted.
    for (int result : {2, 3}) {
        SCOPED_TRACE(result);
        events.events.clear();
        ASSERT_TRUE(server.Command("result value=" + std::to_string(result)));
        LogIn();
        EXPECT_TRUE(events.Has("result " + std::to_string(result)));
        // A keep-alive falls due while the refused connection is still there.
        now += kKeepAliveMs;
        Frame();
        ASSERT_FALSE(server.Await("packet port=login type=7 enc=0", pump).empty()) << server.All();
        ASSERT_TRUE(PumpUntil([&] { return GetLoginConnection() == nullptr; }));
        EXPECT_EQ(events.events.back(), "login closed after logout");
        EXPECT_TRUE(server.Reports("packet type=5").empty()) << server.All();
        EXPECT_EQ(GetChannelConnection(), nullptr);
        // Reports covers the whole life of the server, so this also rules out a channel connection
        // from the round before.
        EXPECT_TRUE(server.Reports("accept port=channel").empty()) << server.All();
    }
}

TEST_F(LoginTest, WrongPasswordGetsResult2)
{
    // One letter differs, and no result is scripted, so the refusal comes from the server's own
    // check of the password.
    LogIn("alice", "wonderlant");
    EXPECT_FALSE(server.Await("packet type=2000 user=alice password=bad", pump).empty()) << server.All();
    EXPECT_TRUE(events.Has("result 2")) << events.All();
}

TEST_F(LoginTest, ChallengeStatusOtherThan1EndsTheLogin)
{
    ASSERT_TRUE(server.Command("challenge status=2"));
    ASSERT_NE(ConnectLoginServer(server.LoginAddress(), "alice", "wonderland"), nullptr);
    // Seen from the server the peer is the client, so it is the client that ends the connection.
    // It does so without a log-out, which is why the event is the plain "login closed", and
    // without having sent its password.
    ASSERT_FALSE(server.Await("closed port=login by=peer", pump).empty()) << server.All();
    ASSERT_TRUE(PumpUntil([&] { return GetLoginConnection() == nullptr; }));
    EXPECT_EQ(events.events, (std::vector<std::string>{"connected", "challenge 2", "login closed"}));
    EXPECT_TRUE(server.Reports("packet type=2000").empty());
}

TEST_F(LoginTest, ChannelServerNamedBeforeTheResultIsRefused)
{
    ASSERT_NE(ConnectLoginServer(server.LoginAddress(), "alice", "wonderland"), nullptr);
    // This wait does not pump the client, so the client does not run between the accept and the
    // hold command, and the hold is in place before the greeting is handled.
    ASSERT_FALSE(server.Await("accept port=login").empty());
    // The hand-over goes out in one write with the challenge, before any result.
    ASSERT_TRUE(server.Command("hold"));
    // The greeting makes the server queue its challenge behind the hold. The hand-over is then
    // added to it, and the release sends both together, so the client meets the hand-over while no
    // password result has come.
    ASSERT_FALSE(server.Await("packet port=login type=1", pump).empty());
    ASSERT_TRUE(server.Command("send type=2002 body=0100007F5B1BE90300007B000000"));
    ASSERT_TRUE(server.Command("release"));
    ASSERT_TRUE(PumpUntil([&] { return GetLoginConnection() == nullptr; })) << log.All();
    EXPECT_EQ(GetChannelConnection(), nullptr);
    EXPECT_TRUE(log.Contains("channel server named before the password was accepted")) << log.All();
}

TEST_F(LoginTest, HandedOverCookieLetsIntoTheChannelPortOnce)
{
    LogIn();
    ClientChannelConn* channel = AwaitChannel();
    ASSERT_NE(channel, nullptr);
    // Both values are copied now because the test later uses them to log in over a connection of
    // its own.
    const std::uint32_t userNumber = channel->GetUserNumber();
    const std::uint32_t cookie = channel->GetCookie();

    // The client's own channel login takes the cookie; from then on both ways are enciphered
    // with the session key, from fresh states.
    EXPECT_FALSE(server.Await("packet port=channel conn=2 type=1000 len=16 seq=1 enc=0 user=1001 cookie=ok", pump).empty())
        << server.All();
    // The pointer is fetched and checked again on each round, since the connection could close
    // while the test is pumping.
    ASSERT_TRUE(PumpUntil([&] { return GetChannelConnection() && GetChannelConnection()->IsLoggedIn(); })) << log.All();
    ASSERT_TRUE(server.Command("send conn=2 type=5 body=07000000"));
    EXPECT_FALSE(server.Await("packet port=channel conn=2 type=6 enc=1 value=7", pump).empty()) << server.All();

    // Anybody else with the same cookie is turned away.
    ConnRecord record;
    // A bare connection to the channel port, outside the facade. It sends the same user number and
    // cookie in the same order as the client did, so only the earlier use of the cookie can make
    // the difference.
    ASSERT_NE(TestConn::Open(server.ChannelAddress(), record), nullptr);
    PacketBuffer& out = record.conn->BeginSend(1000);
    out.WriteUint32(userNumber);
    out.WriteUint32(cookie);
    ASSERT_TRUE(record.conn->EndSend());
    // Two connections are alive now, and each moves only when it is pumped. The facade has to be
    // kept running too, or the last check would say little about the first connection.
    auto pumpBoth = [&] {
        record.Pump(now);
        Frame();
    };
    const std::string login = server.Await("packet port=channel type=1000 conn=3", pumpBoth);
    EXPECT_TRUE(TestServer::Matches(login, "packet port=channel type=1000 cookie=used")) << login;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits for the close itself, at most 5 seconds, so that the record holds everything the
    // server sent before the refusal is examined.
    while (record.disconnected == 0 && std::chrono::steady_clock::now() < end)
        pumpBoth();
    // The refusal is a single 1001 with one zero byte, followed by the close.
    ASSERT_EQ(record.packets.size(), 1u);
    EXPECT_EQ(record.packets[0].type, 1001);
    EXPECT_EQ(record.packets[0].body, std::vector<std::uint8_t>{0});
    EXPECT_FALSE(server.Await("closed port=channel conn=3 by=server", pumpBoth).empty()) << server.All();
    EXPECT_EQ(record.disconnected, 1);
    // The refused attempt must not cost the rightful client its connection.
    EXPECT_NE(GetChannelConnection(), nullptr);
}

TEST_F(LoginTest, UdpPortAcknowledgesAHandedOverCookieFromItsOwnPort)
{
    LogIn();
    ClientChannelConn* channel = AwaitChannel();
    ASSERT_NE(channel, nullptr);
    const std::uint32_t userNumber = channel->GetUserNumber();
    const std::uint32_t handedCookie = channel->GetCookie();
    // Port 0 lets the system pick a free port on the loopback address, so test runs do not get in
    // each other's way.
    NetAddress any{0x7F000001u, 0};
    std::unique_ptr<Socket> udp = Socket::OpenDatagram(&any);
    ASSERT_NE(udp, nullptr);
    const NetAddress serverUdp{0x7F000001u, server.UdpPort()};
    // The bad cookie goes first, so that a wrong acknowledgement of it would be queued along with
    // the good one and show up as a second datagram at the end.
    for (const bool good : {false, true}) {
        SCOPED_TRACE(good);
        const std::uint32_t cookie = good ? handedCookie : handedCookie + 1;
        // The header has 8 bytes: the length 16, a 32-bit number, then the type with its low byte
        // first, 0x0492 = 1170. The user number and the cookie fill the other 8.
        std::uint8_t datagram[16] = {16, 0, 1, 0, 0, 0, 0x92, 0x04};  // P_UDP_REGISTER
        for (int n = 0; n < 4; ++n) {
            // Lowest byte first: user 1001 is 0x3E9 and goes out as E9 03 00 00.
            datagram[8 + n] = static_cast<std::uint8_t>(userNumber >> (8 * n));
            datagram[12 + n] = static_cast<std::uint8_t>(cookie >> (8 * n));
        }
        ASSERT_EQ(udp->SendTo(datagram, sizeof datagram, serverUdp), 16);
        EXPECT_FALSE(server.Await(std::string("udp type=1170 len=16 user=1001 cookie=") + (good ? "ok" : "bad")).empty())
            << server.All();
    }
    std::uint8_t ack[64];
    NetAddress from;
    int got = 0;
    // RecvFrom gives 0 while nothing has arrived, so it is polled with a pause of 1 ms, up to 2000
    // times. That gives up after about two seconds instead of hanging.
    for (int n = 0; n < 2000 && got == 0; ++n) {
        got = udp->RecvFrom(ack, sizeof ack, &from);
        if (got == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Eight bytes are a header and no body. The type is read from bytes 6 and 7, low byte first,
    // as it was written above.
    ASSERT_EQ(got, 8);
    EXPECT_EQ(ack[6] | (ack[7] << 8), 1171);
    EXPECT_EQ(from, serverUdp);
    // Only the good cookie was acknowledged.
    EXPECT_EQ(udp->RecvFrom(ack, sizeof ack, &from), 0);
}

TEST_F(LoginTest, LauncherBlockIsSentWholeAndItsKeyTextIsTheSecret)
{
    // The block has 60 bytes, with the name at the start and the key text at offset 28. Filling it
    // with zeros first also ends both texts, since memcpy copies no terminator.
    gLauncherBlock.assign(60, 0);
    std::memcpy(gLauncherBlock.data(), "carol", 5);
    std::memcpy(gLauncherBlock.data() + 28, "abcdefghijklmnopq", 17);
    // These arguments must have no effect once there is a block, and "user=carol" in the report
    // shows it. The length 68 is the 8-byte header and the whole block.
    LogIn("ignored", "ignored");
    EXPECT_FALSE(server.Await("packet port=login type=2003 len=68 enc=0 user=carol password=ok", pump).empty())
        << server.All();
    EXPECT_TRUE(events.Has("result 1"));
    // The hand-over proves both sides derived the same key from the launcher's text.
    EXPECT_FALSE(server.Await("packet port=channel type=1000 user=1003 cookie=ok", pump).empty()) << server.All();
}

TEST_F(LoginTest, SeventeenthCharacterOfThePasswordIsNotSent)
{
    // carol's stored password has 17 characters; only the first 16 count on either side.
    LogIn("carol", "abcdefghijklmnopZZZ");
    EXPECT_FALSE(server.Await("packet type=2000 user=carol password=ok", pump).empty()) << server.All();
    EXPECT_TRUE(events.Has("result 1"));
}

TEST_F(LoginTest, NoLogRecordHoldsAnySecret)
{
    LogIn();
    // The channel login needs a round trip more: the key is still there.
    std::string key;
    // The key is copied as hexadecimal text right after the login, because the channel login wipes
    // it and there would be nothing left to search for.
    for (int n = 0; n < kSessionKeySize; ++n) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", SessionKey()[n]);
        key += two;
    }
    ClientChannelConn* channel = AwaitChannel();
    ASSERT_NE(channel, nullptr);
    const std::uint32_t cookie = channel->GetCookie();
    // Both waits make sure that the whole login, with hand-over and log-out, is in the log before
    // it is searched.
    ASSERT_TRUE(PumpUntil([&] { return GetLoginConnection() == nullptr; }));
    ASSERT_TRUE(PumpUntil([&] { return GetChannelConnection() && GetChannelConnection()->IsLoggedIn(); }));
    const std::string all = log.All();
    // Hexadecimal digits may be logged in either case, so both the log and the values searched for
    // are lowered.
    const std::string lower = Lower(all);
    EXPECT_EQ(all.find("wonderland"), std::string::npos);
    // The cookie could leak in several forms: as a decimal number, as a hexadecimal number, or as
    // the bytes of a packet dump. The key is searched for in two pieces, its first four bytes and
    // the rest, so a partial dump is found as well.
    EXPECT_EQ(all.find(std::to_string(cookie)), std::string::npos);
    EXPECT_EQ(lower.find(Lower(Hex32(cookie))), std::string::npos);
    EXPECT_EQ(lower.find(Lower(HexLittle32(cookie))), std::string::npos);
    EXPECT_EQ(lower.find(Lower(key.substr(0, 8))), std::string::npos);
    EXPECT_EQ(lower.find(Lower(key.substr(8))), std::string::npos);
    // An empty log would pass all the searches above, so this shows that there was something to
    // search.
    EXPECT_FALSE(all.empty());
    // The channel connection keyed its cipher and wiped the session key.
    const std::uint8_t zero[kSessionKeySize] = {};
    EXPECT_EQ(std::memcmp(SessionKey(), zero, kSessionKeySize), 0);
}

TEST_F(LoginTest, SecondConnectReturnsTheConnectionThereIs)
{
    ClientLoginConn* first = ConnectLoginServer(server.LoginAddress(), "alice", "wonderland");
    ASSERT_NE(first, nullptr);
    // No frame has run since the connect, so the attempt is still pending. The second call has to
    // return the same object instead of starting another attempt.
    EXPECT_TRUE(IsLoginConnecting());
    EXPECT_EQ(ConnectLoginServer(server.LoginAddress(), "alice", "wonderland"), first);
    EXPECT_TRUE(log.Has("Already connected to login server.")) << log.All();
}

TEST_F(LoginTest, ConnectionRefusedIsAFailedConnect)
{
    // A port nobody listens on: take a free one and let it go.
    NetAddress address{0x7F000001u, 0};
    {
        // Listening on port 0 makes the system choose a free port, which LocalAddress then tells.
        // The inner block destroys the probe, so nobody listens there when the login tries it.
        std::unique_ptr<Socket> probe = Socket::Listen(address);
        ASSERT_NE(probe, nullptr);
        address = probe->LocalAddress();
    }
    // The call still returns a connection, because the refusal is found out only while the network
    // is pumped. The one event is the failed connect, with neither "connected" before it nor a
    // close after it.
    ASSERT_NE(ConnectLoginServer(address, "alice", "wonderland"), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return GetLoginConnection() == nullptr; }));
    EXPECT_EQ(events.events, std::vector<std::string>{"connect failed"});
    EXPECT_FALSE(IsLoginConnecting());
}

// A hand-over to an address the socket layer refuses at once (a broadcast address) is a failed
// connection too, not silence after the log-out.
TEST_F(LoginTest, HandOverRefusedAtOnceIsAFailedConnect)
{
    ASSERT_TRUE(server.Command("handover to=255.255.255.255:7000"));
    ASSERT_NE(ConnectLoginServer(server.LoginAddress(), "alice", "wonderland"), nullptr);
    // The channel's failure is reported through the same event as a failed login connection. The
    // full list then shows that it comes after the accepted password and that no channel close is
    // reported.
    ASSERT_TRUE(PumpUntil([&] { return events.Has("connect failed"); })) << events.All() << log.All();
    EXPECT_EQ(GetChannelConnection(), nullptr);
    EXPECT_EQ(events.events, (std::vector<std::string>{"connected", "challenge 1", "result 1", "connect failed"}))
        << events.All();
}

TEST_F(LoginTest, DestroyNetworkReportsNothing)
{
    LogIn();
    // The count is taken after the login, so its events do not matter. Closing the network
    // ourselves must not look to the session like a server that went away.
    const std::size_t before = events.events.size();
    DestroyNetwork();
    EXPECT_EQ(GetLoginConnection(), nullptr);
    EXPECT_EQ(events.events.size(), before);
}

// --- Peers that misbehave ------------------------------------------------------------------

TEST_F(LoginTest, SlowPeerIsFramedWhenItsLastByteArrives)
{
    ASSERT_TRUE(server.Command("handover off"));
    LogIn();
    // A ping has 12 bytes, so at one byte every 50 ms it takes about 600 ms to arrive. The
    // incomplete packet has to be kept from frame to frame until then.
    ASSERT_TRUE(server.Command("pace bytes=1 every=50"));
    ASSERT_TRUE(server.Command("send type=5 body=2A000000"));
    EXPECT_FALSE(server.Await("packet port=login type=6 value=42", pump, 10000).empty()) << server.All();
    EXPECT_NE(GetLoginConnection(), nullptr);
    // More calls than the ping has bytes show that the loop kept turning while they trickled in.
    EXPECT_GT(watch.calls, 12);
    EXPECT_EQ(watch.heldCalls, 0) << "worst " << watch.worstMs << " ms";
}

TEST_F(LoginTest, HeaderThenSilenceKeepsWaitingWithoutHoldingTheLoop)
{
    ASSERT_TRUE(server.Command("handover off"));
    LogIn();
    ASSERT_TRUE(server.Command("raw hex=0C0003000000050001"));  // 9 of a ping's 12 bytes
    // Frames run for 300 ms of real time. An incomplete packet is not an error, so the connection
    // has to stay and the log must hold no errors.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < end)
        Frame();
    EXPECT_NE(GetLoginConnection(), nullptr);
    EXPECT_TRUE(log.Errors().empty()) << log.All();
    EXPECT_EQ(watch.heldCalls, 0) << "worst " << watch.worstMs << " ms";
}

TEST_F(LoginTest, RandomBytesCloseTheConnection)
{
    ASSERT_TRUE(server.Command("handover off"));
    LogIn();
    ASSERT_TRUE(server.Command("raw random=65536"));
    ASSERT_TRUE(PumpUntil([&] { return GetLoginConnection() == nullptr; })) << log.All();
    EXPECT_TRUE(log.Contains("connection error;")) << log.All();
    // The bytes are random, so how the stream is found to be bad differs from run to run. Either
    // of the two log texts is accepted.
    EXPECT_TRUE(log.HasPrefix("Dump 0x") || log.Contains("recvCount mismatch")) << log.All();
    EXPECT_EQ(events.events.back(), "login closed");
    EXPECT_EQ(watch.heldCalls, 0) << "worst " << watch.worstMs << " ms";
}

TEST_F(LoginTest, EchoFloodThatIsNeverReadOverflowsTheSendBuffer)
{
    ASSERT_TRUE(server.Command("handover off"));
    LogIn();
    // The server stops reading, so the client's answers have nowhere to go and pile up on the
    // client's side.
    ASSERT_TRUE(server.Command("read off"));
    // The body is a length byte, 0x80 = 128, and that many bytes of AB. With the 8-byte header
    // each packet has 137 bytes, so 2000 of them ask for some 274,000 bytes of answers.
    std::string body = "80";
    for (int n = 0; n < 128; ++n)
        body += "AB";
    ASSERT_TRUE(server.Command("send type=3 count=2000 body=" + body));
    ASSERT_TRUE(PumpUntil([&] { return GetLoginConnection() == nullptr; }, 10000)) << log.All();
    EXPECT_TRUE(log.Contains("socket overflow (sending)")) << log.All();
    // The overflow must be counted once: after it the connection is closed, and the packets still
    // to come must not add to the count.
    EXPECT_EQ(gNetStats.sendOverflows, 1u);
    EXPECT_EQ(watch.heldCalls, 0) << "worst " << watch.worstMs << " ms";
}

}  // namespace
