// The 14-byte network form of the control record: exact bytes, what survives the round trip and
// what a short or hostile record does.

#include "car/CarControls.h"
#include "car/CarInputCodec.h"
#include "core/PacketBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Returns the buffer's unread bytes, which are exactly what WriteCarInput wrote, since nothing has
// been read from it yet.
std::vector<std::uint8_t> Encode(const CarControls& controls)
{
    PacketBuffer buffer(64);
    WriteCarInput(controls, buffer);
    EXPECT_FALSE(buffer.HasError());
    return std::vector<std::uint8_t>(buffer.ReadPointer(), buffer.ReadPointer() + buffer.UnreadSize());
}

// The record does not carry every field, so `into` supplies the values that reading must leave
// alone. The error check makes this helper fit for whole records only.
CarControls Decode(const std::vector<std::uint8_t>& bytes, CarControls into = {})
{
    PacketBuffer buffer(64);
    buffer.WriteBytes(bytes.data(), std::uint32_t(bytes.size()));
    ReadCarInput(into, buffer);
    EXPECT_FALSE(buffer.HasError());
    return into;
}

TEST(CarInputCodecTest, WritesTheFourteenByteRecord)
{
    CarControls c;
    c.time = 0x01020304;
    c.steer = 0.0f;     // step 32750 = 0x7FEE
    c.accel = 1.0f;     // 65500 = 0xFFDC
    c.brake = 0.5f;     // 32750
    c.clutch = 0.0f;
    c.shiftUp = 1;
    c.horn = 1;
    c.reverse = 1;
    c.ebrake = 1;       // not on the wire
    c.gear = 3;         // not on the wire
    c.resetTrackpoint = 0x1234;  // its low byte only
    // Multi-byte values go low byte first: time, then steer, accel, brake and clutch as 16-bit
    // steps. In the switch byte 0x19 three bits are set, for shiftUp, horn and reverse; the last
    // byte is 0x34 from 0x1234.
    const std::vector<std::uint8_t> expected = {0x04, 0x03, 0x02, 0x01, 0xEE, 0x7F, 0xDC, 0xFF,
                                                0xEE, 0x7F, 0x00, 0x00, 0x19, 0x34};
    EXPECT_EQ(Encode(c), expected);
    EXPECT_EQ(kCarInputRecordSize, expected.size());
}

TEST(CarInputCodecTest, RoundTripKeepsSixteenBitStepsAndLeavesGearAndHandbrake)
{
    CarControls c;
    c.time = 123456;
    c.steer = 0.6981317f;  // 40 degrees
    c.accel = 0.3f;
    c.brake = 0.999999f;
    c.clutch = 1.0f;
    c.shiftDown = 1;
    c.reset = 1;
    c.resetTrackpoint = 200;
    CarControls into;
    into.gear = 5;
    into.ebrake = 1;
    const CarControls back = Decode(Encode(c), into);
    EXPECT_EQ(back.time, 123456u);
    // (0.6981317 + 1) / 2 * 65500 is about 55613.8, and the fraction is dropped, so steering comes
    // back at or just below what was sent, by less than one step of 2 / 65500.
    EXPECT_FLOAT_EQ(back.steer, float(-1.0 + 2.0 * 55613 / 65500.0));  // truncated step
    EXPECT_LE(back.steer, c.steer);
    EXPECT_NEAR(back.steer, c.steer, 2.0 / 65500);
    EXPECT_NEAR(back.accel, 0.3f, 1.0 / 65500);
    EXPECT_NEAR(back.brake, 1.0f, 1.0 / 65500);
    EXPECT_EQ(back.clutch, 1.0f);
    EXPECT_EQ(back.shiftUp, 0);
    EXPECT_EQ(back.shiftDown, 1);
    EXPECT_EQ(back.reset, 1);
    EXPECT_EQ(back.horn, 0);
    EXPECT_EQ(back.reverse, 0);
    EXPECT_EQ(back.resetTrackpoint, 200);
    // Gear and handbrake still hold what `into` had before the read, though the sender's were left
    // at their defaults.
    EXPECT_EQ(back.gear, 5);
    EXPECT_EQ(back.ebrake, 1);
}

TEST(CarInputCodecTest, ValuesOutsideTheirRangeAreClamped)
{
    struct Case {
        float steer, pedal;
        float steerBack, pedalBack;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Steering is held to -1..1 and pedals to 0..1; NaN ends at the low end of each range.
    const Case cases[] = {
        {5.0f, 7.0f, 1.0f, 1.0f},
        {-5.0f, -7.0f, -1.0f, 0.0f},
        {nan, nan, -1.0f, 0.0f},
        {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 1.0f, 0.0f},
    };
    for (const Case& k : cases) {
        CarControls c;
        c.steer = k.steer;
        c.accel = c.brake = c.clutch = k.pedal;
        const CarControls back = Decode(Encode(c));
        // Exact comparison works because both ends of a range fall on whole steps, 0 and 65500.
        EXPECT_EQ(back.steer, k.steerBack) << k.steer;
        EXPECT_EQ(back.accel, k.pedalBack) << k.pedal;
        EXPECT_EQ(back.clutch, k.pedalBack) << k.pedal;
    }
}

TEST(CarInputCodecTest, AShortRecordSetsTheErrorFlagAndReadsTheLowEnds)
{
    PacketBuffer buffer(64);
    // Six of the fourteen bytes: the pedals, switches and trackpoint are missing.
    const std::uint8_t bytes[] = {0x10, 0, 0, 0, 0xFF, 0xFF};  // time and steering only
    buffer.WriteBytes(bytes, sizeof bytes);
    CarControls c;
    c.accel = 0.7f;
    c.gear = 2;
    ReadCarInput(c, buffer);
    EXPECT_TRUE(buffer.HasError());
    EXPECT_EQ(c.time, 16u);
    // The earlier 0.7 is overwritten: a field the record is too short for reads as zero instead of
    // keeping its old value, while gear is not touched at all.
    EXPECT_EQ(c.accel, 0.0f);
    EXPECT_EQ(c.brake, 0.0f);
    EXPECT_EQ(c.shiftUp, 0);
    EXPECT_EQ(c.resetTrackpoint, 0);
    EXPECT_EQ(c.gear, 2);

    // Without room the writer writes nothing beyond what fits and flags it.
    PacketBuffer small(10);
    WriteCarInput(CarControls{}, small);
    EXPECT_TRUE(small.HasError());
    EXPECT_LE(small.UnreadSize(), 10u);
}

}  // namespace
