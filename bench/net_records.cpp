// The two records a race sends most: the 94-byte car state (25 times a second per car) and a
// taken seat of a race room (about a kilobyte: its player, car setup with 45 parts and 144
// decals, and driving aids). Each benchmark encodes and decodes 10^6 records through one
// PacketBuffer, in nanoseconds per record; allocations_per_record counts heap allocations, which
// must stay at zero once the buffer exists.

#include "bench/AllocationCount.h"
#include "car/CarSnapshot.h"
#include "core/PacketBuffer.h"
#include "net/ProtocolFields.h"
#include "net/ProtocolRecords.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int kRecords = 1000000;

CarSnapshot SampleSnapshot()
{
    CarSnapshot s{};
    s.stamp = 123456;
    s.position = Vector3(512.25f, -88.5f, 12.75f);
    s.orientation = Quaternion(0.92f, 0.01f, -0.02f, 0.38f);
    s.linearVelocity = Vector3(41.5f, 17.25f, -0.5f);
    s.angularVelocity = Vector3(0.1f, -0.05f, 0.6f);
    for (int i = 0; i < 4; ++i) {
        s.wheels[i] = {0.05f + 0.01f * i, 110.0f + i, 1};
        s.wearStage[i] = 1;
        s.wearProgress[i] = 0.3f;
        s.brakeHeat[i] = 0.4f;
    }
    s.engineSpeed = 650.0f;
    s.steering = -0.12f;
    s.gear = 4;
    s.throttle = 0.85f;
    s.lightsOn = 1;
    s.skidding[2] = 1;
    s.fuel = 0.7f;
    s.durability = 96.0f;
    return s;
}

RoomSlot SampleSlot()
{
    RoomSlot slot;
    slot.state = kSlotTaken;
    std::memcpy(slot.name, u"FastDriver", sizeof u"FastDriver");
    slot.ready = 1;
    slot.carId = 42;
    slot.ownedCar = 1;
    for (int type = 0; type < kPartTypeCount; ++type)
        slot.parts[type] = 100 + type;
    for (int n = 0; n < kDecalSlotCount; ++n)
        slot.decals[n] = {static_cast<std::uint32_t>(n % 7), 0x00010000u + n};
    slot.driverId = 3;
    slot.drivingAids.autoshift = 1;
    slot.drivingAids.steerSensitivity = 1.5f;
    slot.completionRate = 90;
    slot.podiumRate = 35;
    slot.gridOrder = 5;
    slot.address = 0x0A000002;
    slot.port = 27015;
    return slot;
}

void CarStateRoundTrip(benchmark::State& state)
{
    PacketBuffer buffer(256);
    const CarSnapshot in = SampleSnapshot();
    CarSnapshot out{};
    const long allocationsBefore = AllocationCount();
    for (auto _ : state) {
        buffer.Clear();
        WriteCarState(in, buffer);
        ReadCarState(out, buffer);
        benchmark::DoNotOptimize(out);
    }
    if (buffer.HasError() || buffer.UnreadSize() != 0 || out.gear != in.gear)
        state.SkipWithError("the car state did not survive the round trip");
    state.counters["allocations_per_record"] =
        static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kCarStateSize);
}

void CarStateEncode(benchmark::State& state)
{
    PacketBuffer buffer(256);
    const CarSnapshot in = SampleSnapshot();
    for (auto _ : state) {
        buffer.Clear();
        WriteCarState(in, buffer);
        benchmark::DoNotOptimize(buffer.ReadPointer());
    }
    if (buffer.HasError() || buffer.UnreadSize() != kCarStateSize)
        state.SkipWithError("the car state is not 94 bytes");
}

// Decoding alone: the received bytes are copied in afresh each time, as a receive does.
void CarStateDecode(benchmark::State& state)
{
    PacketBuffer buffer(256);
    WriteCarState(SampleSnapshot(), buffer);
    std::uint8_t wire[kCarStateSize];
    std::memcpy(wire, buffer.ReadPointer(), kCarStateSize);
    CarSnapshot out{};
    const long allocationsBefore = AllocationCount();
    for (auto _ : state) {
        buffer.Clear();
        buffer.WriteBytes(wire, kCarStateSize);
        ReadCarState(out, buffer);
        benchmark::DoNotOptimize(out);
    }
    if (buffer.HasError())
        state.SkipWithError("the car state did not decode");
    state.counters["allocations_per_record"] =
        static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
}

void RoomSlotRoundTrip(benchmark::State& state)
{
    PacketBuffer buffer(2048);
    const RoomSlot in = SampleSlot();
    RoomSlot out;
    std::uint32_t size = 0;
    const long allocationsBefore = AllocationCount();
    for (auto _ : state) {
        buffer.Clear();
        WriteRoomSlot(in, buffer);
        size = buffer.UnreadSize();
        ReadRoomSlot(out, buffer);
        benchmark::DoNotOptimize(out);
    }
    if (buffer.HasError() || buffer.UnreadSize() != 0 || out.decals[143].location != in.decals[143].location)
        state.SkipWithError("the seat did not survive the round trip");
    state.counters["allocations_per_record"] =
        static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
    state.counters["bytes_per_record"] = size;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}

BENCHMARK(CarStateRoundTrip)->Iterations(kRecords);
BENCHMARK(CarStateEncode)->Iterations(kRecords);
BENCHMARK(CarStateDecode)->Iterations(kRecords);
BENCHMARK(RoomSlotRoundTrip)->Iterations(kRecords);

}  // namespace

BENCHMARK_MAIN();
