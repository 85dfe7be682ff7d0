// The car-state record: a snapshot against the committed 94-byte fixture (its bytes worked out
// field by field from the record's layout), and the fixture back into the values it carries.

#include "car/CarSnapshot.h"
#include "core/PacketBuffer.h"
#include "net/ProtocolFields.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Pins the byte format of the car state in both directions against one fixture file. Sample builds
// the snapshot, WriteCarState must turn it into exactly the fixture's bytes, and ReadCarState must
// turn those bytes into the expected values. The two sets of values differ on purpose of the
// format: numbers are cut to steps, held to ranges or stripped of high bits on the way. The last
// test cuts the record short and expects the buffer's error flag. A change of the layout therefore
// needs the fixture, the sample and the decoded values changed together.
std::vector<std::uint8_t> Fixture()
{
    std::ifstream file(TestSourcePath("/data/carState.bin"), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The snapshot the fixture was made from; a few values lie outside their ranges.
CarSnapshot Sample()
{
    // Fields not set below stay zero, and the decode test counts on that for resetFlag, backfire
    // and effect2Active.
    CarSnapshot s{};
    s.stamp = 0x12345678;
    s.position = Vector3(-1.2345f, 100.5f, 2.25f);
    s.orientation = Quaternion(0.5f, -0.5f, 0.5f, -0.5f);
    s.linearVelocity = Vector3(10.0f, -20.0f, 0.5f);
    s.angularVelocity = Vector3(1.0f, -2.0f, 0.0f);
    // The third value lies below the range and comes back as -0.2; the last sits on the upper end,
    // 0.3.
    const float compression[] = {0.05f, 0.1f, -0.25f, 0.3f};
    const float wheelSpeed[] = {50.0f, 50.5f, -300.0f, 400.0f};
    // 258 is 0x102 and comes back as 2, so its high bit is not carried.
    const std::int32_t surface[] = {1, 2, 258, 9};
    for (int i = 0; i < 4; ++i)
        s.wheels[i] = {compression[i], wheelSpeed[i], surface[i]};
    s.engineSpeed = 523.6f;
    s.steering = -0.25f;
    s.gear = 17;
    s.throttle = 0.75f;
    s.brake = 0.1f;
    s.lightsOn = 1;
    s.hornLatch = 7;       // any non-zero byte is a set flag
    s.boostActive = 1;
    // This byte does not travel: the decoded snapshot has 0 here.
    s.unused[0] = 0xAA;
    s.effectValue = 0.5f;
    const std::uint8_t skidding[] = {1, 0, 0, 1};
    const std::uint8_t smoke[] = {0, 1, 1, 0};
    const float wear[] = {0.0f, 0.25f, 0.5f, 1.0f};
    const float heat[] = {0.0f, 0.1f, 0.9f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        s.skidding[i] = skidding[i];
        s.smokeFlags[i] = smoke[i];
        s.wearStage[i] = i;
        s.wearProgress[i] = wear[i];
        s.brakeHeat[i] = heat[i];
    }
    s.fuel = 0.8f;
    s.durability = 75.0f;
    return s;
}

TEST(CarStateRecordTest, ASnapshotEncodesToTheCommittedBytes)
{
    const std::vector<std::uint8_t> fixture = Fixture();
    ASSERT_EQ(fixture.size(), kCarStateSize);
    // The buffer is larger than the record, so a writer that put out too many bytes shows up as a
    // longer vector in the comparison.
    PacketBuffer buffer(256);
    WriteCarState(Sample(), buffer);
    ASSERT_FALSE(buffer.HasError());
    const std::vector<std::uint8_t> written(buffer.ReadPointer(), buffer.ReadPointer() + buffer.UnreadSize());
    EXPECT_EQ(written, fixture);
    // -1.2345 m travels as -1,234 mm; the gear word keeps 17's low four bits.
    std::int32_t x;
    // The position's x follows the four-byte stamp. Copying the bytes avoids reading an integer
    // through a byte pointer; -1234.5 mm has lost its half towards zero.
    std::memcpy(&x, &fixture[4], 4);
    EXPECT_EQ(x, -1234);
    // The mask is one bit wider than the gear, so if bit 4 of 17 had been written this would give
    // 17.
    EXPECT_EQ(fixture[66] & 0x1F, 1);
}

TEST(CarStateRecordTest, TheCommittedBytesDecodeToTheValuesTheyCarry)
{
    const std::vector<std::uint8_t> fixture = Fixture();
    PacketBuffer buffer(kCarStateSize);
    buffer.WriteBytes(fixture.data(), kCarStateSize);
    CarSnapshot s;
    // A field the reader skipped would keep the 0x5A pattern and fail its check below.
    std::memset(static_cast<void*>(&s), 0x5A, sizeof s);   // every field must be overwritten
    ReadCarState(s, buffer);
    ASSERT_FALSE(buffer.HasError());
    // The reader must use up the whole record, not just find enough bytes in it.
    EXPECT_EQ(buffer.UnreadSize(), 0u);

    EXPECT_EQ(s.stamp, 0x12345678u);
    EXPECT_FLOAT_EQ(s.position.x, -1.234f);
    EXPECT_FLOAT_EQ(s.position.y, 100.5f);
    EXPECT_FLOAT_EQ(s.position.z, 2.25f);
    EXPECT_FLOAT_EQ(s.orientation.w, 0.5f);
    EXPECT_FLOAT_EQ(s.orientation.x, -0.5f);
    EXPECT_FLOAT_EQ(s.orientation.y, 0.5f);
    EXPECT_FLOAT_EQ(s.orientation.z, -0.5f);
    // Velocities come back on the format's steps, so the expected numbers are the decoded ones and
    // not the 10, -20 and 0.5 of the sample.
    EXPECT_FLOAT_EQ(s.linearVelocity.x, 9.993892669677734f);
    EXPECT_FLOAT_EQ(s.linearVelocity.y, -20.006107330322266f);
    EXPECT_FLOAT_EQ(s.linearVelocity.z, 0.494656503200531f);
    EXPECT_FLOAT_EQ(s.angularVelocity.x, 1.0f);
    EXPECT_FLOAT_EQ(s.angularVelocity.y, -2.0f);
    EXPECT_FLOAT_EQ(s.angularVelocity.z, 0.0f);
    // Compression runs from -0.2 to 0.3 in 127 steps, cut downwards: 0.05 is 0.25 / 0.5 * 127 =
    // 63.5, kept as 63, which reads back as 0.04803.
    const float compression[] = {0.04803150147199631f, 0.09921260178089142f, -0.2f, 0.3f};
    const float wheelSpeed[] = {49.9969482421875f, 50.49160385131836f, -300.0f, 300.0f};
    const std::int32_t surface[] = {1, 2, 2, 9};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(s.wheels[i].compression, compression[i]) << i;
        EXPECT_FLOAT_EQ(s.wheels[i].wheelSpeed, wheelSpeed[i]) << i;
        EXPECT_EQ(s.wheels[i].surface, surface[i]) << i;
    }
    EXPECT_FLOAT_EQ(s.engineSpeed, 523.5877685546875f);
    EXPECT_FLOAT_EQ(s.steering, -0.25196850299835205f);
    EXPECT_EQ(s.gear, 1);
    EXPECT_FLOAT_EQ(s.throttle, 0.75f);
    EXPECT_FLOAT_EQ(s.brake, 0.1f);
    EXPECT_EQ(s.lightsOn, 1);
    EXPECT_EQ(s.resetFlag, 0);
    EXPECT_EQ(s.hornLatch, 1);
    EXPECT_EQ(s.backfire, 0);
    EXPECT_EQ(s.boostActive, 1);
    EXPECT_EQ(s.effect2Active, 0);
    // The reader sets the unused bytes to zero itself, over the fill.
    EXPECT_EQ(s.unused[0], 0);
    EXPECT_EQ(s.unused[1], 0);
    EXPECT_FLOAT_EQ(s.effectValue, 0.5f);
    const std::uint8_t skidding[] = {1, 0, 0, 1};
    const std::uint8_t smoke[] = {0, 1, 1, 0};
    // These come back in steps of 1/254, cut downwards: 0.25 is 63.5, kept as 63, and 63 / 254 =
    // 0.24803.
    const float wear[] = {0.0f, 0.24803149700164795f, 0.5f, 1.0f};
    const float heat[] = {0.0f, 0.09842519462108612f, 0.8976377844810486f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.skidding[i], skidding[i]) << i;
        EXPECT_EQ(s.smokeFlags[i], smoke[i]) << i;
        EXPECT_EQ(s.wearStage[i], i) << i;
        EXPECT_FLOAT_EQ(s.wearProgress[i], wear[i]) << i;
        EXPECT_FLOAT_EQ(s.brakeHeat[i], heat[i]) << i;
    }
    EXPECT_FLOAT_EQ(s.fuel, 0.7992125749588013f);
    // Durability uses the same 254 steps over 100: 75 is 190.5, kept as 190, which gives 74.803.
    EXPECT_FLOAT_EQ(s.durability, 74.80314636230469f);

}

TEST(CarStateRecordTest, ARecordCutShortFailsCleanly)
{
    const std::vector<std::uint8_t> fixture = Fixture();
    // Lengths 0 to 93 are tried, so the cut falls inside fields as well as between them.
    for (std::uint32_t size = 0; size < kCarStateSize; ++size) {
        PacketBuffer buffer(size);
        buffer.WriteBytes(fixture.data(), size);
        CarSnapshot s{};
        ReadCarState(s, buffer);
        EXPECT_TRUE(buffer.HasError()) << size;
    }
    // One byte too few must fail the writer as well, and the buffer's flag is where that shows.
    PacketBuffer small(kCarStateSize - 1);
    WriteCarState(Sample(), small);
    EXPECT_TRUE(small.HasError());
}

}  // namespace
