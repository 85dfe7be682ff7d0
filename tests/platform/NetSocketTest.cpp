// The socket layer: address text both ways, stream connects settled by polling, the return
// conventions of the transfers, datagrams with their senders, and a vanished peer that must not
// raise a signal. Everything runs over loopback.

#include "platform/NetSocket.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace {

struct ParseCase {
    const char* text;
    std::uint32_t ip;
    std::uint16_t port;
    const char* notice;  // a record expected, or null
};

TEST(NetAddressTest, ParsesHostAndPort)
{
    const ParseCase cases[] = {
        {"localhost:7000", 0x7F000001u, 7000, nullptr},
        {"loopback:1", 0x7F000001u, 1, nullptr},
        {"addrany:0", 0, 0, nullptr},
        {"10.1.2.3", 0x0A010203u, 0, "net address format string without port number: 10.1.2.3"},
        {"10.1.2.3:", 0x0A010203u, 0, nullptr},
        {"1.2.3.4:70000", 0x01020304u, 4464, nullptr},      // the low 16 bits
        {"1.2.3.4:  80x", 0x01020304u, 80, nullptr},        // blanks, then digits up to the x
        {"1.2.3.4:-1", 0x01020304u, 65535, nullptr},
        {"127.0.0.1:b:c", 0x7F000001u, 0, nullptr},         // only the first ':' splits
        {"255.255.255.255:9", 0xFFFFFFFFu, 9, nullptr},     // a real address, not a failure
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        NetAddress a;
        ASSERT_TRUE(a.Parse(c.text)) << log.All();
        EXPECT_EQ(a.ip, c.ip);
        EXPECT_EQ(a.port, c.port);
        if (c.notice)
            EXPECT_TRUE(log.Has(c.notice)) << log.All();
        else
            EXPECT_TRUE(log.Lines().empty()) << log.All();
    }
}

TEST(NetAddressTest, RefusesWhatItCannotRead)
{
    LogCapture log;
    NetAddress a;
    // Longer than the working buffer: refused, and the sanitizer sees any write past it.
    const std::string longText = "1.2.3.4:" + std::string(292, '9');
    EXPECT_FALSE(a.Parse(longText.c_str()));
    EXPECT_TRUE(log.Has("net address text too long; length=300 max=127")) << log.All();
    // An empty host is no name the resolver knows.
    EXPECT_FALSE(a.Parse(":7000"));
    EXPECT_TRUE(log.Has("can't resolve ip address: ")) << log.All();
    // 127 characters still fit.
    const std::string fits = "1.2.3.4:" + std::string(119, '0') ;
    EXPECT_TRUE(a.Parse(fits.c_str()));
}

TEST(NetAddressTest, TextRoundTrips)
{
    for (const NetAddress a : {NetAddress{0x7F000001u, 7000}, NetAddress{0, 0}, NetAddress{0xC0A80A01u, 65535}}) {
        const std::string text = a.ToString();
        NetAddress b;
        ASSERT_TRUE(b.Parse(text.c_str())) << text;
        EXPECT_EQ(a, b) << text;
    }
    EXPECT_EQ((NetAddress{0x7F000001u, 7000}).ToString(), "127.0.0.1:7000");
}

// --- Streams -----------------------------------------------------------------------------

// Polls a connecting socket until it settles, at most two seconds.
void Settle(Socket& s)
{
    for (int n = 0; n < 2000 && s.GetState() == SocketState::Connecting; ++n) {
        s.PollConnect();
        if (s.GetState() == SocketState::Connecting)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::unique_ptr<Socket> AcceptOne(Socket& listener, NetAddress* from = nullptr)
{
    for (int n = 0; n < 2000; ++n) {
        if (std::unique_ptr<Socket> s = listener.Accept(from))
            return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

TEST(SocketTest, StreamConnectsAndMovesBytesBothWays)
{
    LogCapture log;
    ClearNetStats();
    std::unique_ptr<Socket> listener = Socket::Listen(NetAddress{0x7F000001u, 0});
    ASSERT_NE(listener, nullptr);
    const NetAddress at = listener->LocalAddress();
    ASSERT_NE(at.port, 0);

    std::unique_ptr<Socket> client = Socket::Connect(at);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetRemote(), at);
    Settle(*client);
    ASSERT_EQ(client->GetState(), SocketState::Connected);
    NetAddress from;
    std::unique_ptr<Socket> peer = AcceptOne(*listener, &from);
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(from.ip, 0x7F000001u);
    EXPECT_EQ(from, client->LocalAddress());

    char buffer[16];
    EXPECT_EQ(client->Recv(buffer, sizeof buffer), 0);  // nothing waits: 0, not an error
    EXPECT_EQ(peer->Send("hello", 5), 5);
    int got = 0;
    for (int n = 0; n < 1000 && got == 0; ++n)
        got = client->Recv(buffer, sizeof buffer);
    EXPECT_EQ(got, 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(gNetStats.bytesSent, 5u);
    EXPECT_EQ(gNetStats.bytesReceived, 5u);

    // This layer keeps no event sets.
    EXPECT_FALSE(client->SetWriteInterest(true));
    EXPECT_TRUE(client->IsWritable());

    // A stream is no datagram socket.
    EXPECT_EQ(client->RecvFrom(buffer, sizeof buffer, &from), -1);
    EXPECT_EQ(client->SendTo("x", 1, at), -1);

    // The peer closes: -1, not 0.
    peer.reset();
    got = 0;
    for (int n = 0; n < 1000 && got == 0; ++n)
        got = client->Recv(buffer, sizeof buffer);
    EXPECT_EQ(got, -1);
    client->Close();
    EXPECT_EQ(client->Send("x", 1), -1);
}

TEST(SocketTest, ConnectToAPortNobodyListensOnEndsClosed)
{
    LogCapture log;
    NetAddress at;
    {
        std::unique_ptr<Socket> probe = Socket::Listen(NetAddress{0x7F000001u, 0});
        ASSERT_NE(probe, nullptr);
        at = probe->LocalAddress();
    }
    std::unique_ptr<Socket> client = Socket::Connect(at);
    ASSERT_NE(client, nullptr);
    Settle(*client);
    EXPECT_EQ(client->GetState(), SocketState::Closed);
}

TEST(SocketTest, SendingToAVanishedPeerFailsWithoutASignal)
{
    // The default action of the broken-pipe signal would end this process.
    std::signal(SIGPIPE, SIG_DFL);
    LogCapture log;
    std::unique_ptr<Socket> a, b;
    ASSERT_TRUE(Socket::CreatePair(&a, &b));
    b.reset();
    int result = 0;
    for (int n = 0; n < 10 && result >= 0; ++n)
        result = a->Send("data", 4);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(log.HasPrefix("send: error=")) << log.All();
}

TEST(SocketTest, DatagramsArriveWithTheirSender)
{
    LogCapture log;
    NetAddress any{0x7F000001u, 0};
    std::unique_ptr<Socket> a = Socket::OpenDatagram(&any);
    std::unique_ptr<Socket> b = Socket::OpenDatagram(&any);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetState(), SocketState::Datagram);
    char buffer[64];
    NetAddress from;
    EXPECT_EQ(a->RecvFrom(buffer, sizeof buffer, &from), 0);
    EXPECT_EQ(b->SendTo("ping", 4, a->LocalAddress()), 4);
    int got = 0;
    for (int n = 0; n < 1000 && got == 0; ++n)
        got = a->RecvFrom(buffer, sizeof buffer, &from);
    ASSERT_EQ(got, 4);
    EXPECT_EQ(from, b->LocalAddress());
    EXPECT_EQ(a->Recv(buffer, sizeof buffer), 0);
    EXPECT_TRUE(log.Lines().empty()) << log.All();

    // A port that is taken cannot be bound twice.
    NetAddress taken = a->LocalAddress();
    EXPECT_EQ(Socket::OpenDatagram(&taken), nullptr);
    EXPECT_TRUE(log.HasPrefix("failed to bind socket: error=")) << log.All();
}

}  // namespace
