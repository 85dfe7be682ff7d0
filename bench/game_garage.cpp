// The garage's costs: the setup of an owned car in a garage of 45 cars and 1,000 parts (aim 20 us),
// a warm CarSpec of the sample car (aim 5 ms at p50 and p95), the last page of a 45-car garage's
// owned parts with the statistics pass it starts (aim 250 ms), and a full P_OWNED_PARTS (170
// parts) received, deciphered, decoded and handed on, with the heap allocations it makes beyond
// the session's own list (aim none).

#include "bench/AllocationCount.h"
#include "bench/BenchDevice.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Rc4.h"
#include "core/ResourceManager.h"
#include "game/CarStats.h"
#include "net/Cipher.h"
#include "net/ClientChannelConn.h"
#include "game/session/GameSession.h"
#include "net/GarageMessages.h"
#include "net/Network.h"
#include "platform/NetSocket.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "tests/support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// Part n goes to car n % kCars + 1, so 1,000 parts give cars 1 to 10 23 parts each and cars 11 to
// 45 22 each. The page benchmark also needs kParts to be larger than kMaxOwnedPartsPage.
constexpr int kCars = 45;
constexpr int kParts = 1000;

// The shipped data, a render device for building cars, and the game's garage rules; false when
// no device can be opened.
bool UseGame()
{
    // Both flags outlive the call because the benchmark library may run a function several times.
    // A failed attempt is remembered too, so later callers get false without opening a device
    // again.
    static bool ready = false;
    static bool tried = false;
    if (tried)
        return ready;
    tried = true;
    RenderDevice* device = OpenBenchDevice<RenderDevice>(320, 240);
    if (!device)
        return false;
    gRenderDevice = device;
    RegisterStandardMaterialClass();
    CreateResourceManager(GameRunPath("/Resource"));
    IdCatalog::Load("Data/id.g");
    CreateDataRoot(GameRunPath("/Resource/Data"));
    ready = true;
    return true;
}

// 45 sample cars (item ids 1..45) and 1,000 parts spread over them: bonnets and tyres fitted
// and stored, decals on the body and the bonnet.
void FillGarage(GameSession& session)
{
    std::vector<OwnedCar> cars;
    for (int n = 0; n < kCars; ++n)
        cars.push_back(OwnedCar{101, static_cast<std::uint32_t>(n + 1), 4, 0});
    std::vector<OwnedPart> parts;
    for (int n = 0; n < kParts; ++n) {
        const std::uint32_t car = static_cast<std::uint32_t>(n % kCars + 1);
        const std::uint32_t item = static_cast<std::uint32_t>(1000 + n);
        // Four kinds in turn, 250 of each. Since 4 and 45 share no factor, the parts of one car
        // run through the kinds as well: car 1 gets n = 0, 45, 90 and 135, which are cases 0, 1, 2
        // and 3.
        switch (n % 4) {
        case 0:
            // n / 4 counts the parts of this case, and its parity sets two fields together: n = 0
            // gives 1 and 0, n = 4 gives 2 and 1.
            parts.push_back(OwnedPart{item, 101, 14, 1u + static_cast<std::uint32_t>(n / 4) % 2, car, 0,
                                      static_cast<std::uint32_t>(n / 4) % 2});
            break;
        case 1:
            parts.push_back(OwnedPart{item, 101, 1, 1, car, 0, 1});
            break;
        case 2:
            // Two 16-bit halves in one value: 101 above, 0 to 4 below. For n = 2 that is 101 *
            // 65536 + 2 = 6619138.
            parts.push_back(OwnedPart{item, 101, 37, 1, car, (101u << 16) | static_cast<std::uint32_t>(n % 5), 0});
            break;
        default:
            parts.push_back(OwnedPart{item, 101, 37, 2, car, (1u << 16) | 5u, 0});
            break;
        }
    }
    session.SetOwnedCars(cars);
    session.SetOwnedParts(parts);
}

// Times the setup of a different car in each iteration, so the result averages over the positions
// in the owned lists instead of favouring an early or late entry.
void MakeCarSetupOf45Cars(benchmark::State& state)
{
    if (!UseGame()) {
        state.SkipWithError("no GL device");
        return;
    }
    GameSession session(nullptr, 0);
    session.StartOfflineRace();
    FillGarage(session);
    OwnedCarSetup setup;
    std::uint32_t item = 1;
    long allocations = 0;
    for (auto _ : state) {
        // The counter is read right before and after the call, so allocations made by the
        // benchmark loop itself stay out of the figure.
        const std::uint64_t before = AllocationCount();
        benchmark::DoNotOptimize(session.MakeCarSetup(true, item, setup));
        allocations += static_cast<long>(AllocationCount() - before);
        // Steps through the item ids 1 to 45 and wraps: 44 gives 45, 45 gives 1.
        item = item % kCars + 1;
    }
    benchmark::DoNotOptimize(setup.parts[14]);
    state.counters["allocations"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(MakeCarSetupOf45Cars)->Unit(benchmark::kMicrosecond);

// Takes the value at the rounded-down rank of a sorted copy, without interpolating. With 15 values
// p = 0.5 reads index 7, the median, and p = 0.95 reads index 13 (from 13.3), the second largest.
// p must lie in 0..1, and an empty input gives 0.
double Percentile(const std::vector<double>& values, double p)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0.0 : sorted[static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1))];
}

// Times construction and destruction together, as each spec dies at the end of its iteration.
void WarmCarSpec(benchmark::State& state)
{
    if (!UseGame()) {
        state.SkipWithError("no GL device");
        return;
    }
    // Warm: the car's files and materials are cached by the first build.
    CarSpec first(101, false);
    if (!first.Loaded()) {
        state.SkipWithError("the sample car cannot be built");
        return;
    }
    for (auto _ : state) {
        CarSpec spec(101, false);
        benchmark::DoNotOptimize(spec.power);
    }
}
// The statistics receive one value per repetition, so p50 and p95 are taken over 15 averages and
// not over single builds. One slow build is therefore smoothed into its repetition.
BENCHMARK(WarmCarSpec)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ComputeStatistics("p50", [](const std::vector<double>& v) { return Percentile(v, 0.5); })
    ->ComputeStatistics("p95", [](const std::vector<double>& v) { return Percentile(v, 0.95); });

void LastOwnedPartsPageOf45Cars(benchmark::State& state)
{
    if (!UseGame()) {
        state.SkipWithError("no GL device");
        return;
    }
    GameSession session(nullptr, 0);
    FillGarage(session);
    // A copy, so the pages sent below do not point into the session's own list while that list is
    // being replaced.
    const std::vector<OwnedPart> parts = session.GetOwnedParts();
    // The last 170 of the 1,000 parts form the final page, which leaves 830 for the first call.
    const int firstPage = static_cast<int>(parts.size()) - kMaxOwnedPartsPage;
    // The pages reach the session as the channel connection's dispatch hands them on.
    NetEvents& wire = session;
    for (auto _ : state) {
        // The 830 earlier parts go in one call, marked as not the last page. Both calls are timed,
        // and starting again at page 1 lets each iteration repeat the whole delivery.
        wire.OnOwnedParts(1, false, firstPage, parts.data());
        wire.OnOwnedParts(2, true, kMaxOwnedPartsPage, parts.data() + firstPage);
    }
    // Car item ids run from 1, so kCars is also the id of the last car.
    if (!FindOwnedCarStat(kCars))
        state.SkipWithError("no statistics were built");
    state.counters["cars"] = kCars;
}
BENCHMARK(LastOwnedPartsPageOf45Cars)->Unit(benchmark::kMillisecond);

// Counts the pages the channel connection hands on.
class CountingEvents final : public NetEvents {
public:
    // Reads the last part so that the decoded data is really used. count must be at least 1.
    void OnOwnedParts(int, bool, int count, const OwnedPart* parts) override
    {
        ++pages;
        checksum += static_cast<std::uint32_t>(count) + parts[count - 1].itemId;
    }
    // The decode benchmark waits on this number to learn that a page has arrived.
    long pages = 0;
    std::uint32_t checksum = 0;
};

// Appends one message to out: an 8-byte header, low bytes first, then the body. The header holds
// the 16-bit total length including itself, the 32-bit sequence and the 16-bit type. Type 1001
// with sequence 1 and a one-byte body starts 09 00 01 00 00 00 E9 03.
void Frame(std::vector<std::uint8_t>& out, std::uint16_t type, std::uint32_t sequence, const std::vector<std::uint8_t>& body)
{
    const std::size_t length = 8 + body.size();
    const std::uint8_t header[8] = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                    static_cast<std::uint8_t>(sequence), static_cast<std::uint8_t>(sequence >> 8),
                                    static_cast<std::uint8_t>(sequence >> 16), static_cast<std::uint8_t>(sequence >> 24),
                                    static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(type >> 8)};
    out.insert(out.end(), header, header + 8);
    out.insert(out.end(), body.begin(), body.end());
}

// Plays the server on one end of a socket pair and the channel on the other, in a single thread,
// so nothing arrives unless Update is called.
void FullOwnedPartsPageDecoded(benchmark::State& state)
{
    static const std::uint8_t kKey[kSessionKeySize] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};
    InitNetwork();
    std::unique_ptr<Socket> clientEnd, serverEnd;
    if (!Socket::CreatePair(&clientEnd, &serverEnd)) {
        state.SkipWithError("no socket pair");
        return;
    }
    CountingEvents events;
    SetSessionKey(kKey);
    // The channel takes over the client end. It is held by a raw pointer, so each exit from here
    // on has to delete it.
    auto* channel = new ClientChannelConn(std::move(clientEnd), nullptr, &events);
    channel->Login(1001, 7);
    channel->Update(0);
    std::uint32_t sequence = 1;
    std::vector<std::uint8_t> out;
    // The login answer is sent as it is, with sequence 1. Enciphering starts with the first page,
    // which carries sequence 2.
    Frame(out, 1001, sequence++, {1});
    serverEnd->Send(out.data(), static_cast<int>(out.size()));
    Rc4State serverSend{};
    // RC4 is a running stream: its state moves on with every byte. It is set up once, and each
    // page must be enciphered once, in the order sent, or the receiver's stream no longer matches.
    Rc4InitState(&serverSend, kKey, kSessionKeySize);
    // Polls because the answer need not be there on the first call. The limit keeps a lost answer
    // from hanging the benchmark.
    for (int n = 0; n < 100000 && !channel->IsLoggedIn() && !channel->IsFailed(); ++n)
        channel->Update(0);
    if (!channel->IsLoggedIn()) {
        state.SkipWithError("no channel login");
        delete channel;
        return;
    }
    // The count follows the two leading bytes, low byte first: 170 gives AA 00. With 17 bytes per
    // part the body is 2,894 bytes and the framed message 2,902.
    std::vector<std::uint8_t> body{1, 1, kMaxOwnedPartsPage & 0xFF, kMaxOwnedPartsPage >> 8};
    for (int n = 0; n < kMaxOwnedPartsPage; ++n) {
        const std::uint8_t part[17] = {static_cast<std::uint8_t>(n), 1, 0, 0, 0, 36, 1, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1};
        body.insert(body.end(), part, part + 17);
    }
    long allocations = 0;
    std::uint8_t sink[8192];
    for (auto _ : state) {
        state.PauseTiming();
        out.clear();
        Frame(out, P_OWNED_PARTS, sequence++, body);
        Rc4Crypt(out.data(), static_cast<int>(out.size()), &serverSend);
        serverEnd->Send(out.data(), static_cast<int>(out.size()));
        // Empties whatever the channel has sent back, so unread data cannot pile up in the socket
        // over many iterations.
        while (serverEnd->Recv(sink, sizeof sink) > 0) {
        }
        // The wait ends when one more page has been handed on. Testing IsFailed as well keeps a
        // broken stream from looping forever.
        const long want = events.pages + 1;
        const std::uint64_t before = AllocationCount();
        state.ResumeTiming();
        while (events.pages < want && !channel->IsFailed())
            channel->Update(0);
        state.PauseTiming();
        allocations += static_cast<long>(AllocationCount() - before);
        // The timer must be running again when the next iteration pauses it and when the loop
        // ends.
        state.ResumeTiming();
    }
    if (channel->IsFailed())
        state.SkipWithError("the stream broke");
    benchmark::DoNotOptimize(events.checksum);
    state.counters["allocations_per_page"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    delete channel;
}
BENCHMARK(FullOwnedPartsPageDecoded)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
