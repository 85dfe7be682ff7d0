// 100 chat messages in one frame: P_CHAT_MESSAGE packets arrive enciphered in one receive and
// are deciphered, framed, decoded, formatted, masked (a stand-in masker of one word), kept in
// the chat history (full, so each line pushes the oldest out) and handed to the listener. The
// server's side is not timed. allocations_per_message counts heap allocations in the measured
// part: the line kept is one.

#include "bench/AllocationCount.h"
#include "net/Cipher.h"
#include "net/ClientChannelConn.h"
#include "net/CommunityMessages.h"
#include "game/session/GameSession.h"
#include "platform/NetSocket.h"

#include "core/Rc4.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Plays both ends of a socket pair in one thread: the benchmark logs a client channel in, then
// acts as the server by framing, enciphering and sending a batch and polling the client until the
// listener has counted it. The packet sequence and the server's cipher state run on from batch to
// batch, so packets must be enciphered once each and sent in the order they were framed. Timing
// and allocation counting cover only the polling.
constexpr int kBatch = 100;
const std::uint8_t kKey[kSessionKeySize] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};

// The count is what ends the measured loop, so it must rise by exactly one per message.
class CountingScene final : public SessionListener, public CommunityListener {
public:
    void OnChatMessage(int kind, const char16_t*, const char16_t* text) override
    {
        ++count;
        checksum += static_cast<std::uint32_t>(kind) + text[0];
    }
    long count = 0;
    std::uint32_t checksum = 0;
};

bool MaskOneWord(char16_t* text)
{
    bool masked = false;
    // The checks stop at the first zero, so nothing past the terminator is read and a text shorter
    // than three characters is left alone.
    for (char16_t* at = text; at[0] && at[1] && at[2]; ++at) {
        if (at[0] == u'b' && at[1] == u'a' && at[2] == u'd') {
            at[0] = at[1] = at[2] = u'*';
            masked = true;
        }
    }
    return masked;
}

void Frame(std::vector<std::uint8_t>& out, std::uint16_t type, std::uint32_t sequence, const std::vector<std::uint8_t>& body)
{
    // The length includes the 8 header bytes and is sent as 16 bits, low byte first: a 174-byte
    // body gives 182, sent as 182, 0.
    const std::size_t length = 8 + body.size();
    const std::uint8_t header[8] = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                    static_cast<std::uint8_t>(sequence), static_cast<std::uint8_t>(sequence >> 8),
                                    static_cast<std::uint8_t>(sequence >> 16), static_cast<std::uint8_t>(sequence >> 24),
                                    static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(type >> 8)};
    out.insert(out.end(), header, header + 8);
    out.insert(out.end(), body.begin(), body.end());
}

void PutWide(std::vector<std::uint8_t>& out, const std::u16string& text)
{
    // The prefix counts 16-bit units, not bytes, and no terminator follows: "Racer" becomes 5, 0
    // and ten bytes of text, 12 in all.
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.push_back(static_cast<std::uint8_t>(text.size() >> 8));
    for (char16_t c : text) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
}

void DrainAll(Socket& socket)
{
    std::uint8_t sink[8192];
    // Ends on zero or an error alike, and relies on Recv returning when nothing is waiting.
    while (socket.Recv(sink, sizeof sink) > 0) {
    }
}

void HundredChatMessagesInOneFrame(benchmark::State& state)
{
    InitNetwork();
    std::unique_ptr<Socket> clientEnd, serverEnd;
    if (!Socket::CreatePair(&clientEnd, &serverEnd)) {
        state.SkipWithError("no socket pair");
        return;
    }
    SetChatMasker(&MaskOneWord);
    GameSession session(nullptr, 0);
    CountingScene scene;
    session.SetNullScene(&scene);
    SetSessionKey(kKey);
    auto* channel = new ClientChannelConn(std::move(clientEnd), nullptr, &session);
    channel->Login(1001, 7);
    channel->Update(0);
    std::uint32_t sequence = 1;
    {
        std::vector<std::uint8_t> accepted;
        // The login answer goes out in plain and takes sequence 1, so the first chat packet
        // carries 2.
        Frame(accepted, 1001, sequence++, {1});
        serverEnd->Send(accepted.data(), static_cast<int>(accepted.size()));
    }
    Rc4State serverSend{};
    Rc4InitState(&serverSend, kKey, kSessionKeySize);
    // The poll count is bounded so that a login that never completes ends in an error, not a hang.
    for (int n = 0; n < 100000 && !channel->IsLoggedIn() && !channel->IsFailed(); ++n)
        channel->Update(0);
    if (!channel->IsLoggedIn()) {
        state.SkipWithError("no channel login");
        delete channel;
        SetChatMasker(nullptr);
        return;
    }
    // Fill the history first, so every measured line pushes one out.
    for (int n = 0; n < CommunityModel::kMaxChatLines; ++n)
        session.AddChatMessage(1, u"Earlier", u"an earlier line of the chat");

    std::vector<std::uint8_t> body{0, 0};
    PutWide(body, u"Racer");
    PutWide(body, u"good luck out there, that last corner is bad when it rains, see you on lap 3!!!");
    std::vector<std::uint8_t> batch;
    // Each packet is 2 + 12 + 160 + 8 = 182 bytes, so 18,200 are reserved and framing never
    // regrows the buffer.
    batch.reserve(kBatch * (body.size() + 8));
    long messages = 0;
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        batch.clear();
        for (int n = 0; n < kBatch; ++n)
            Frame(batch, P_CHAT_MESSAGE, sequence++, body);
        Rc4Crypt(batch.data(), static_cast<int>(batch.size()), &serverSend);
        serverEnd->Send(batch.data(), static_cast<int>(batch.size()));
        DrainAll(*serverEnd);
        const long want = scene.count + kBatch;
        const long allocationsBefore = AllocationCount();
        state.ResumeTiming();
        // One update need not deliver the whole batch, so polling goes on until the count is
        // reached; a failed connection also ends it.
        while (scene.count < want && !channel->IsFailed())
            channel->Update(0);
        state.PauseTiming();
        allocations += AllocationCount() - allocationsBefore;
        messages += kBatch;
        state.ResumeTiming();
    }
    if (channel->IsFailed())
        state.SkipWithError("the stream broke");
    benchmark::DoNotOptimize(scene.checksum);
    state.SetItemsProcessed(messages);
    state.counters["allocations_per_message"] = static_cast<double>(allocations) / static_cast<double>(messages ? messages : 1);
    // The channel holds a pointer to the session, a local, so it is deleted before the function
    // returns.
    delete channel;
    SetChatMasker(nullptr);
}
BENCHMARK(HundredChatMessagesInOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
