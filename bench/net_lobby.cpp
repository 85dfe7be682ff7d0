// The room's seats in the game session: a P_USER_JOINED_CHANNEL with a full seat record (car,
// 45 parts, 144 decals, driving aids) read from its packet buffer and applied to the room (the
// grid moved back, the seat's icon drawn by a maker that draws nothing), in nanoseconds per
// message; and 100 ready toggles in a room of 12 drivers, which must draw no icon. The server's
// writing of the record is not timed; each message's bytes are copied back into the buffer
// (one copy of about 1.3 KB) inside the timed loop. allocations_per_message counts heap allocations in the
// measured part.

#include "bench/AllocationCount.h"
#include "core/PacketBuffer.h"
#include "game/session/GameSession.h"
#include "game/session/OfflineAnswers.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class NoIcons final : public CarIconMaker {
public:
    Texture* MakeCarIcon(std::uint32_t, const std::uint32_t*, const SeatDecal*) override
    {
        ++drawn;
        return nullptr;
    }
    long drawn = 0;
};

RoomSlot FullSeat(int n)
{
    RoomSlot slot;
    slot.state = kSlotTaken;
    const char16_t name[] = u"Racer";
    std::copy(std::begin(name), std::end(name), slot.name);
    slot.ready = 1;
    slot.carId = 100u + static_cast<std::uint32_t>(n);
    slot.ownedCar = 1;
    for (int p = 0; p < kPartTypeCount; ++p)
        slot.parts[p] = static_cast<std::uint32_t>(p + n);
    for (int d = 0; d < kDecalSlotCount; ++d)
        slot.decals[d] = SeatDecal{static_cast<std::uint32_t>(d), static_cast<std::uint32_t>(d * 3)};
    slot.driverId = 4;
    slot.completionRate = 90;
    slot.podiumRate = 30;
    slot.address = 0x7F000001u;
    slot.port = 4000;
    return slot;
}

// An offline room of 12 drivers: the player in seat 0 and 11 guests.
GameSession* MakeRoom(NoIcons& icons)
{
    CreateGameSession(nullptr, 0);
    GameSession* session = GetGameSession();
    session->StartOfflineRace();
    session->Room().SetIconMaker(&icons);
    session->SelectBasicCar(7);
    ChannelSettings settings;
    settings.playerLimit = 12;
    session->CreateChannel(settings);
    for (int seat = 1; seat < kDriverSlotCount; ++seat)
        OfflineAnswers::TakeSeat(*session, 1, seat, FullSeat(seat));
    return session;
}

void UserJoinedDecodeAndApply(benchmark::State& state)
{
    NoIcons icons;
    GameSession* session = MakeRoom(icons);
    PacketBuffer buffer(4096);
    buffer.WriteUint8(0);
    buffer.WriteUint8(5);
    WriteRoomSlot(FullSeat(5), buffer);
    const std::uint32_t size = buffer.UnreadSize();
    std::vector<std::uint8_t> message(buffer.ReadPointer(), buffer.ReadPointer() + size);
    RoomSlot slot;
    const std::uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state) {
        buffer.Clear();
        buffer.WriteBytes(message.data(), size);
        const int mode = buffer.ReadUint8();
        const int seat = ReadSeat(buffer, "P_USER_JOINED_CHANNEL");
        ReadRoomSlot(slot, buffer);
        OfflineAnswers::TakeSeat(*session, mode, seat, slot);
    }
    if (buffer.HasError() || session->GetRoomSlots()[5].decals[143].location != 143u * 3)
        state.SkipWithError("the seat was not applied");
    state.counters["allocations_per_message"] =
        static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
    state.counters["bytes_per_message"] = size;
    DestroyGameSession();
}

void HundredReadyToggles(benchmark::State& state)
{
    NoIcons icons;
    GameSession* session = MakeRoom(icons);
    // The toggles reach the session as the channel connection's dispatch hands them on.
    NetEvents& wire = *session;
    const long drawnBefore = icons.drawn;
    for (auto _ : state) {
        for (int n = 0; n < 100; ++n)
            wire.OnSeatReady(1 + n % 11, n & 1);
    }
    if (icons.drawn != drawnBefore)
        state.SkipWithError("a ready toggle drew an icon");
    state.counters["icons_drawn"] = static_cast<double>(icons.drawn - drawnBefore);
    DestroyGameSession();
}

BENCHMARK(UserJoinedDecodeAndApply);
BENCHMARK(HundredReadyToggles);

}  // namespace

BENCHMARK_MAIN();
