// The channel connection's receiving side: 1,000 small packets (quest notices, 11 bytes each)
// arrive enciphered in one receive and are deciphered, framed, decoded and dispatched to the
// game session, whose listener counts them. The server's side (framing, numbering, enciphering
// and the write) is not timed. allocations_per_packet counts heap allocations in the measured
// part. The second benchmark is the frame's network update with an idle enciphered login
// connection and an idle logged-in channel connection.

#include "bench/AllocationCount.h"
#include "bench/LoginStandIn.h"
#include "net/Cipher.h"
#include "net/ClientChannelConn.h"
#include "net/ClientLoginConn.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "platform/NetSocket.h"

#include "core/Rc4.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kBatch = 1000;
constexpr std::uint16_t kQuestInfo = 1135;
const std::uint8_t kKey[kSessionKeySize] = {2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5};

class CountingScene final : public SessionListener, public ProgressListener {
public:
    void OnQuestInfo(int group, int item, int state) override
    {
        ++count;
        checksum += static_cast<std::uint32_t>(group + item + state);
    }
    long count = 0;
    std::uint32_t checksum = 0;
};

void Frame(std::vector<std::uint8_t>& out, std::uint16_t type, std::uint32_t sequence, const std::uint8_t* body,
           std::size_t size)
{
    const std::size_t length = 8 + size;
    const std::uint8_t header[8] = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                    static_cast<std::uint8_t>(sequence), static_cast<std::uint8_t>(sequence >> 8),
                                    static_cast<std::uint8_t>(sequence >> 16), static_cast<std::uint8_t>(sequence >> 24),
                                    static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(type >> 8)};
    out.insert(out.end(), header, header + 8);
    out.insert(out.end(), body, body + size);
}

// Answers a channel login on server with result 1 in plain; the client's cipher is keyed with
// kKey from then on, and so is the returned state of the server's sending side.
Rc4State AcceptChannelLogin(Socket& server, std::uint32_t& sequence)
{
    std::vector<std::uint8_t> out;
    const std::uint8_t accepted = 1;
    Frame(out, 1001, sequence++, &accepted, 1);
    server.Send(out.data(), static_cast<int>(out.size()));
    Rc4State send{};
    Rc4InitState(&send, kKey, kSessionKeySize);
    return send;
}

void DrainAll(Socket& socket)
{
    std::uint8_t sink[8192];
    while (socket.Recv(sink, sizeof sink) > 0) {
    }
}

void ChannelDispatch(benchmark::State& state)
{
    InitNetwork();
    std::unique_ptr<Socket> clientEnd, serverEnd;
    if (!Socket::CreatePair(&clientEnd, &serverEnd)) {
        state.SkipWithError("no socket pair");
        return;
    }
    GameSession session(nullptr, 0);
    CountingScene scene;
    session.SetNullScene(&scene);
    SetSessionKey(kKey);
    auto* channel = new ClientChannelConn(std::move(clientEnd), nullptr, &session);
    channel->Login(1001, 7);
    channel->Update(0);
    std::uint32_t sequence = 1;
    Rc4State serverSend = AcceptChannelLogin(*serverEnd, sequence);
    for (int n = 0; n < 100000 && !channel->IsLoggedIn() && !channel->IsFailed(); ++n)
        channel->Update(0);
    if (!channel->IsLoggedIn()) {
        state.SkipWithError("no channel login");
        delete channel;
        return;
    }

    std::vector<std::uint8_t> batch;
    batch.reserve(kBatch * 11);
    long packets = 0;
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        batch.clear();
        for (int n = 0; n < kBatch; ++n) {
            const std::uint8_t body[3] = {static_cast<std::uint8_t>(n), 2, 3};
            Frame(batch, kQuestInfo, sequence++, body, sizeof body);
        }
        Rc4Crypt(batch.data(), static_cast<int>(batch.size()), &serverSend);
        serverEnd->Send(batch.data(), static_cast<int>(batch.size()));
        DrainAll(*serverEnd);
        const long want = scene.count + kBatch;
        const long allocationsBefore = AllocationCount();
        state.ResumeTiming();
        while (scene.count < want && !channel->IsFailed())
            channel->Update(0);
        state.PauseTiming();
        allocations += AllocationCount() - allocationsBefore;
        packets += kBatch;
        state.ResumeTiming();
    }
    if (channel->IsFailed())
        state.SkipWithError("the stream broke");
    benchmark::DoNotOptimize(scene.checksum);
    state.SetItemsProcessed(packets);
    state.counters["ns_per_packet"] =
        benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_packet"] = static_cast<double>(allocations) / static_cast<double>(packets ? packets : 1);
    delete channel;
}
BENCHMARK(ChannelDispatch)->Unit(benchmark::kMicrosecond);

// The facade with a login connection through the handshake (a bare listening socket plays the
// login server and hands over nothing) and a channel connection through its login (a socket
// pair plays the channel server); then UpdateNetwork runs with nothing arriving.
void IdleLoginAndChannelUpdateNetwork(benchmark::State& state)
{
    StartNetwork();
    const std::unique_ptr<Socket> loginServer = BringUpLoginConnection(kKey);

    std::unique_ptr<Socket> clientEnd, channelServer;
    if (!Socket::CreatePair(&clientEnd, &channelServer) || !OpenChannelConnection(std::move(clientEnd), 1001, 7)) {
        state.SkipWithError("no channel connection");
        DestroyNetwork();
        return;
    }
    UpdateNetwork(0);
    SetSessionKey(kKey);
    std::uint32_t sequence = 1;
    AcceptChannelLogin(*channelServer, sequence);
    for (int n = 0; n < 100000 && GetChannelConnection() && !GetChannelConnection()->IsLoggedIn(); ++n)
        UpdateNetwork(0);
    if (!GetLoginConnection() || !GetLoginConnection()->HasCipher() || !GetChannelConnection() ||
        !GetChannelConnection()->IsLoggedIn()) {
        state.SkipWithError("no logged-in connections");
        DestroyNetwork();
        return;
    }
    const long allocationsBefore = AllocationCount();
    for (auto _ : state)
        UpdateNetwork(1000);
    state.counters["allocations"] = static_cast<double>(AllocationCount() - allocationsBefore);
    if (!GetLoginConnection() || !GetChannelConnection())
        state.SkipWithError("a connection ended");
    DestroyNetwork();
}
BENCHMARK(IdleLoginAndChannelUpdateNetwork);

}  // namespace

BENCHMARK_MAIN();
