// One 100-byte packet written by one connection and read by another through a socket pair,
// enciphered: begun, filled, finished and enciphered in the sender's buffer; sent,
// received, deciphered, framed and read on the other side. Packets travel in batches of a
// receive buffer's worth, so the two system calls of a batch are shared by its packets; the
// time is per packet. allocations_per_packet counts heap allocations in the measured loop.
// The second benchmark is the frame's network update with one idle enciphered login
// connection: one receive that finds nothing.

#include "bench/AllocationCount.h"
#include "bench/LoginStandIn.h"
#include "core/Clock.h"
#include "net/ClientLoginConn.h"
#include "net/Connection.h"
#include "net/Network.h"
#include "platform/NetSocket.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr std::uint16_t kType = 1100;
constexpr std::uint32_t kPacketSize = 100;
constexpr std::uint32_t kBodySize = kPacketSize - Connection::kHeaderSize;
const std::uint8_t kKey[16] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};

class BenchConn : public Connection {
public:
    BenchConn(std::unique_ptr<Socket> socket, bool enciphered) : Connection(std::move(socket), 16384, 65536)
    {
        if (!enciphered)
            return;
        auto cipher = std::make_unique<Rc4Cipher>();
        cipher->SetKey(kKey);
        SetCipher(std::move(cipher));
    }
    long packetsRead = 0;
    std::uint32_t checksum = 0;

protected:
    bool ProcessPackets() override
    {
        std::uint16_t length, type;
        std::uint32_t sequence;
        std::uint8_t body[kBodySize];
        while (ReadPacketHeader(&length, &sequence, &type)) {
            PacketBuffer& in = BeginRecv(kType);
            in.ReadBytes(body, kBodySize);
            if (!EndRecv())
                return false;
            checksum += body[0];
            ++packetsRead;
        }
        return true;
    }
};

void PacketRoundTrip(benchmark::State& state)
{
    InitNetwork();
    std::unique_ptr<Socket> a, b;
    if (!Socket::CreatePair(&a, &b)) {
        state.SkipWithError("no socket pair");
        return;
    }
    const bool enciphered = state.range(0) != 0;
    auto* writer = new BenchConn(std::move(a), enciphered);
    auto* reader = new BenchConn(std::move(b), enciphered);
    std::uint8_t body[kBodySize];
    for (std::uint32_t n = 0; n < kBodySize; ++n)
        body[n] = static_cast<std::uint8_t>(n);
    // A receive buffer's worth of packets per batch.
    const int batch = static_cast<int>(16384 / kPacketSize);
    long packets = 0;
    const long allocationsBefore = AllocationCount();
    for (auto _ : state) {
        for (int n = 0; n < batch; ++n) {
            PacketBuffer& out = writer->BeginSend(kType);
            out.WriteBytes(body, kBodySize);
            writer->EndSend();
        }
        writer->Flush();
        const long want = reader->packetsRead + batch;
        while (reader->packetsRead < want && !reader->IsFailed())
            reader->Update(0);
        packets += batch;
    }
    const long allocations = AllocationCount() - allocationsBefore;
    if (reader->IsFailed() || writer->IsFailed())
        state.SkipWithError("the stream broke");
    benchmark::DoNotOptimize(reader->checksum);
    state.SetItemsProcessed(packets);
    state.counters["ns_per_packet"] =
        benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_packet"] = static_cast<double>(allocations) / static_cast<double>(packets ? packets : 1);
    delete writer;
    delete reader;
}
// Argument 1: enciphered both ways, as every packet after the login is; 0: plain, which shows
// what the framing costs without the cipher.
BENCHMARK(PacketRoundTrip)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The facade's login connection, brought through the handshake by a bare listening socket that
// plays the login server; then UpdateNetwork runs with nothing arriving.
void IdleEncipheredUpdateNetwork(benchmark::State& state)
{
    StartNetwork();
    const std::unique_ptr<Socket> server = BringUpLoginConnection(kKey);
    if (!GetLoginConnection() || !GetLoginConnection()->HasCipher()) {
        state.SkipWithError("no cipher");
        DestroyNetwork();
        return;
    }
    const long allocationsBefore = AllocationCount();
    for (auto _ : state)
        UpdateNetwork(1000);
    state.counters["allocations"] = static_cast<double>(AllocationCount() - allocationsBefore);
    if (!GetLoginConnection())
        state.SkipWithError("the connection ended");
    DestroyNetwork();
}
BENCHMARK(IdleEncipheredUpdateNetwork);

}  // namespace

BENCHMARK_MAIN();
