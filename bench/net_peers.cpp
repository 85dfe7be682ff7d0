// The racing peers: the local car's state sent to eleven peers that answered the greeting, and
// the frame's network update while eleven peers send their states at 25 Hz, most by UDP and two
// through the channel server's relay, at 60, 30 and 20 frames a second.
//
// The set-up is real: a socket pair plays the channel server (through an accepted channel login,
// enciphered), a datagram socket plays the UDP server (it acknowledges the registration) and
// eleven datagram sockets play the peers (they answer the greetings). allocations counts heap
// allocations in the measured part. state_age_ms is the mean age of a state when the session
// hands it on, in the frames' simulated clock; with 9 peers by UDP (225 datagrams a second) the
// 10-datagram cap of a pump leaves a growing queue below 22.5 frames a second.

#include "bench/AllocationCount.h"
#include "net/Cipher.h"
#include "net/ClientChannelConn.h"
#include "net/ClientUdpConn.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "platform/NetSocket.h"

#include "core/Rc4.h"
#include "game/session/OfflineAnswers.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

const std::uint8_t kKey[kSessionKeySize] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};
constexpr int kPeers = 11;
constexpr int kUdpPeers = 9;   // seats 1..9 by UDP; 10 and 11 through the relay
constexpr std::uint32_t kStateEveryMs = 40;

class AgeScene final : public SessionListener, public RaceListener {
public:
    void OnCarStateUpdate(int, const CarSnapshot& state) override
    {
        ++count;
        ageSum += static_cast<double>(now - state.stamp);
    }
    std::uint32_t now = 0;
    long count = 0;
    double ageSum = 0;
};

AgeScene gScene;

void PutHeader(std::vector<std::uint8_t>& out, std::uint16_t type, std::uint32_t sequence, std::size_t bodySize)
{
    const std::size_t length = 8 + bodySize;
    const std::uint8_t header[8] = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                    static_cast<std::uint8_t>(sequence), static_cast<std::uint8_t>(sequence >> 8),
                                    static_cast<std::uint8_t>(sequence >> 16), static_cast<std::uint8_t>(sequence >> 24),
                                    static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(type >> 8)};
    out.insert(out.end(), header, header + 8);
}

// A 94-byte car-state record with the stamp and everything else zero.
void PutState(std::vector<std::uint8_t>& out, std::uint32_t stamp)
{
    for (int n = 0; n < 4; ++n)
        out.push_back(static_cast<std::uint8_t>(stamp >> (8 * n)));
    out.insert(out.end(), 90, 0);
}

void Drain(Socket& socket)
{
    std::uint8_t sink[8192];
    NetAddress from;
    while (socket.GetState() == SocketState::Datagram ? socket.RecvFrom(sink, sizeof sink, &from) > 0
                                                        : socket.Recv(sink, sizeof sink) > 0) {
    }
}

// The whole room: channel, UDP registration, eleven greeted or relayed peers.
struct Room {
    std::unique_ptr<Socket> channelServer;
    Rc4State serverSend{};
    std::uint32_t sequence = 1;
    std::unique_ptr<Socket> udpServer;
    std::unique_ptr<Socket> peers[kPeers + 1];   // by seat; 0 is the player's
    std::uint16_t clientPort = 0;

    bool Open(int udpPeers)
    {
        StartNetwork();
        CreateGameSession(nullptr, 0);
        GameSession* session = GetGameSession();
        session->SetNullScene(&gScene);
        SetNetEvents(session);

        std::unique_ptr<Socket> clientEnd;
        if (!Socket::CreatePair(&clientEnd, &channelServer) || !OpenChannelConnection(std::move(clientEnd), 1001, 7))
            return false;
        UpdateNetwork(0);
        SetSessionKey(kKey);
        std::vector<std::uint8_t> out;
        PutHeader(out, 1001, sequence++, 1);
        out.push_back(1);
        channelServer->Send(out.data(), static_cast<int>(out.size()));
        Rc4InitState(&serverSend, kKey, kSessionKeySize);
        for (int n = 0; n < 100000 && GetChannelConnection() && !GetChannelConnection()->IsLoggedIn(); ++n)
            UpdateNetwork(0);
        if (!GetChannelConnection() || !GetChannelConnection()->IsLoggedIn())
            return false;

        NetAddress loopback{0x7F000001u, 0};
        udpServer = Socket::OpenDatagram(&loopback);
        if (!udpServer)
            return false;
        NetAddress serverAddress = udpServer->LocalAddress();
        serverAddress.ip = 0x7F000001u;
        OpenUdpConnection(serverAddress, 1001, 7);
        if (!GetUdpConnection())
            return false;
        clientPort = GetUdpConnection()->GetSocket().LocalAddress().port;
        UpdateNetwork(0);   // the first registration
        const std::uint8_t ack[8] = {8, 0, 1, 0, 0, 0, 0x93, 0x04};
        udpServer->SendTo(ack, sizeof ack, NetAddress{0x7F000001u, clientPort});
        for (int n = 0; n < 1000 && !GetUdpConnection()->IsRegistered(); ++n)
            UpdateNetwork(0);
        if (!GetUdpConnection()->IsRegistered())
            return false;

        ChannelInfo info;
        info.roomId = 7;
        // As the channel connection's dispatch hands the join on.
        static_cast<NetEvents&>(*session).OnJoinChannelResult(1, info, 0, 0, 0);
        for (int seat = 1; seat <= kPeers; ++seat) {
            RoomSlot slot;
            slot.state = kSlotTakenQuiet;
            if (seat <= udpPeers) {
                peers[seat] = Socket::OpenDatagram(&loopback);
                if (!peers[seat])
                    return false;
                slot.address = 0x7F000001u;
                slot.port = peers[seat]->LocalAddress().port;
            }
            OfflineAnswers::TakeSeat(*session, 1, seat, slot);
        }
        // Greetings go out; every peer answers.
        UpdateNetwork(0);
        const std::uint8_t greetAck[8] = {8, 0, 1, 0, 0, 0, 0x96, 0x04};
        for (int seat = 1; seat <= udpPeers; ++seat) {
            Drain(*peers[seat]);
            peers[seat]->SendTo(greetAck, sizeof greetAck, NetAddress{0x7F000001u, clientPort});
        }
        for (int n = 0; n < 100; ++n)
            UpdateNetwork(0);
        for (int seat = 1; seat <= udpPeers; ++seat)
            if (GetPeerGreetState(seat) != 1)
                return false;
        return true;
    }

    void Close()
    {
        DestroyNetwork();
        DestroyGameSession();
    }
};

void SendCarStateToElevenGreetedPeers(benchmark::State& state)
{
    Room room;
    if (!room.Open(kPeers)) {
        state.SkipWithError("no room");
        room.Close();
        return;
    }
    CarSnapshot snapshot{};
    long calls = 0;
    long allocations = 0;
    for (auto _ : state) {
        snapshot.stamp += kStateEveryMs;
        const long before = AllocationCount();
        SendPeerCarState(snapshot);
        allocations += AllocationCount() - before;
        if (++calls % 64 == 0) {
            state.PauseTiming();
            for (int seat = 1; seat <= kPeers; ++seat)
                Drain(*room.peers[seat]);
            Drain(*room.channelServer);
            state.ResumeTiming();
        }
    }
    state.counters["allocations_per_call"] = static_cast<double>(allocations) / static_cast<double>(calls ? calls : 1);
    room.Close();
}
BENCHMARK(SendCarStateToElevenGreetedPeers)->Unit(benchmark::kMicrosecond);

void UpdateNetworkWithElevenPeersAt25Hz(benchmark::State& state)
{
    const int fps = static_cast<int>(state.range(0));
    Room room;
    if (!room.Open(kUdpPeers)) {
        state.SkipWithError("no room");
        room.Close();
        return;
    }
    gScene.count = 0;
    gScene.ageSum = 0;
    std::uint32_t now = 1000;
    std::uint32_t nextState = now;
    std::uint32_t frames = 0;
    double frameMs = 1000.0 / fps;
    double clock = now;
    std::vector<std::uint8_t> datagram;
    std::vector<std::uint8_t> relay;
    std::uint32_t peerSequence = 1;
    long allocations = 0;
    const NetAddress client{0x7F000001u, room.clientPort};
    for (auto _ : state) {
        state.PauseTiming();
        clock += frameMs;
        now = static_cast<std::uint32_t>(clock);
        gScene.now = now;
        // Every state due by now: by UDP from the peers' sockets, the rest relayed.
        relay.clear();
        while (static_cast<std::int32_t>(now - nextState) >= 0) {
            for (int seat = 1; seat <= kPeers; ++seat) {
                if (seat <= kUdpPeers) {
                    datagram.clear();
                    PutHeader(datagram, 1175, peerSequence++, 94);
                    PutState(datagram, nextState);
                    room.peers[seat]->SendTo(datagram.data(), static_cast<int>(datagram.size()), client);
                } else {
                    PutHeader(relay, 1052, room.sequence++, 95);
                    relay.push_back(static_cast<std::uint8_t>(seat));
                    PutState(relay, nextState);
                }
            }
            nextState += kStateEveryMs;
        }
        if (!relay.empty()) {
            Rc4Crypt(relay.data(), static_cast<int>(relay.size()), &room.serverSend);
            room.channelServer->Send(relay.data(), static_cast<int>(relay.size()));
        }
        Drain(*room.channelServer);
        for (int seat = 1; seat <= kUdpPeers; ++seat)
            Drain(*room.peers[seat]);
        const long before = AllocationCount();
        state.ResumeTiming();
        UpdateNetwork(now);
        state.PauseTiming();
        allocations += AllocationCount() - before;
        ++frames;
        state.ResumeTiming();
    }
    if (!GetChannelConnection() || !GetUdpConnection())
        state.SkipWithError("a connection ended");
    state.counters["fps"] = fps;
    state.counters["states_per_frame"] = static_cast<double>(gScene.count) / (frames ? frames : 1);
    state.counters["state_age_ms"] = gScene.count ? gScene.ageSum / static_cast<double>(gScene.count) : 0.0;
    state.counters["allocations"] = static_cast<double>(allocations);
    room.Close();
}
BENCHMARK(UpdateNetworkWithElevenPeersAt25Hz)->Arg(60)->Arg(30)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
