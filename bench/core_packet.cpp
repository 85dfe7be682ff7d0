// Writing and reading one 94-byte car-state-like record of 35 fields through PacketBuffer, in
// nanoseconds per record. The counter allocations_per_record shows that no heap allocation
// happens per record once the buffer exists.

#include "bench/AllocationCount.h"
#include "core/PacketBuffer.h"

#include <benchmark/benchmark.h>

namespace {

struct Record {
    std::uint32_t time;
    std::uint8_t carIndex;
    float position[3];
    float velocity[3];
    float orientation[4];
    float angularVelocity[3];
    std::uint16_t engineRpm;
    std::uint8_t gear;
    std::uint8_t flags;
    float steer, throttle, brake;
    std::uint16_t wheelSpin[4];
    std::uint8_t wheelSkid[4];
    std::uint8_t wheelSurface[4];
    std::uint32_t lapTime;
    std::uint8_t checkpoint;
};

constexpr std::uint32_t kRecordBytes = 94;

void WriteRecord(PacketBuffer& buffer, const Record& r)
{
    buffer.WriteUint32(r.time);
    buffer.WriteUint8(r.carIndex);
    for (float v : r.position)
        buffer.WriteFloat(v);
    for (float v : r.velocity)
        buffer.WriteFloat(v);
    for (float v : r.orientation)
        buffer.WriteFloat(v);
    for (float v : r.angularVelocity)
        buffer.WriteFloat(v);
    buffer.WriteUint16(r.engineRpm);
    buffer.WriteUint8(r.gear);
    buffer.WriteUint8(r.flags);
    buffer.WriteFloat(r.steer);
    buffer.WriteFloat(r.throttle);
    buffer.WriteFloat(r.brake);
    for (int i = 0; i < 4; ++i) {
        buffer.WriteUint16(r.wheelSpin[i]);
        buffer.WriteUint8(r.wheelSkid[i]);
        buffer.WriteUint8(r.wheelSurface[i]);
    }
    buffer.WriteUint32(r.lapTime);
    buffer.WriteUint8(r.checkpoint);
}

void ReadRecord(PacketBuffer& buffer, Record& r)
{
    r.time = buffer.ReadUint32();
    r.carIndex = buffer.ReadUint8();
    for (float& v : r.position)
        v = buffer.ReadFloat();
    for (float& v : r.velocity)
        v = buffer.ReadFloat();
    for (float& v : r.orientation)
        v = buffer.ReadFloat();
    for (float& v : r.angularVelocity)
        v = buffer.ReadFloat();
    r.engineRpm = buffer.ReadUint16();
    r.gear = buffer.ReadUint8();
    r.flags = buffer.ReadUint8();
    r.steer = buffer.ReadFloat();
    r.throttle = buffer.ReadFloat();
    r.brake = buffer.ReadFloat();
    for (int i = 0; i < 4; ++i) {
        r.wheelSpin[i] = buffer.ReadUint16();
        r.wheelSkid[i] = buffer.ReadUint8();
        r.wheelSurface[i] = buffer.ReadUint8();
    }
    r.lapTime = buffer.ReadUint32();
    r.checkpoint = buffer.ReadUint8();
}

Record SampleRecord()
{
    Record r{};
    r.time = 123456;
    r.carIndex = 3;
    r.position[0] = 10.5f;
    r.orientation[0] = 1.0f;
    r.engineRpm = 7200;
    r.gear = 4;
    r.throttle = 0.8f;
    r.wheelSpin[2] = 900;
    r.lapTime = 61234;
    r.checkpoint = 12;
    return r;
}

void WriteAndReadRecord(benchmark::State& state)
{
    PacketBuffer buffer(1024);
    Record in = SampleRecord(), out{};
    long allocationsBefore = AllocationCount();
    for (auto _ : state) {
        buffer.Clear();
        WriteRecord(buffer, in);
        ReadRecord(buffer, out);
        benchmark::DoNotOptimize(out);
    }
    if (buffer.HasError() || buffer.UnreadSize() != 0 || out.checkpoint != in.checkpoint)
        state.SkipWithError("record did not survive the round trip");
    state.counters["allocations_per_record"] =
        static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRecordBytes);
}

void WriteRecordOnly(benchmark::State& state)
{
    PacketBuffer buffer(1024);
    Record in = SampleRecord();
    for (auto _ : state) {
        buffer.Clear();
        WriteRecord(buffer, in);
        benchmark::DoNotOptimize(buffer.WritePointer());
    }
    if (buffer.UnreadSize() != kRecordBytes)
        state.SkipWithError("the record is not 94 bytes");
}

BENCHMARK(WriteAndReadRecord);
BENCHMARK(WriteRecordOnly);

}  // namespace

BENCHMARK_MAIN();
