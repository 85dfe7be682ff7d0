// The car input record against its committed 14-byte fixture (its bytes worked out field by
// field from the layout), and what the local controller's round trip keeps.

#include "car/CarControls.h"
#include "car/CarInputCodec.h"
#include "core/PacketBuffer.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<std::uint8_t> Fixture()
{
    std::ifstream file(TestSourcePath("/data/carInput.bin"), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

CarControls Sample()
{
    CarControls controls;
    controls.time = 12345678;
    controls.steer = -0.6981317f;    // 40 degrees to the left
    controls.accel = 0.3f;
    controls.brake = 1.5f;           // beyond the pedal: sent as 1
    controls.clutch = 0.9f;
    controls.shiftUp = 1;
    controls.reset = 1;
    controls.reverse = 2;            // any non-zero byte is a pressed switch
    controls.ebrake = 1;
    controls.resetTrackpoint = 300;  // one byte on the wire
    controls.gear = 3;
    return controls;
}

TEST(CarInputFixtureTest, ControlsEncodeToTheCommittedBytes)
{
    const std::vector<std::uint8_t> fixture = Fixture();
    ASSERT_EQ(fixture.size(), kCarInputRecordSize);
    PacketBuffer buffer(64);
    WriteCarInput(Sample(), buffer);
    ASSERT_FALSE(buffer.HasError());
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.ReadPointer(), buffer.ReadPointer() + buffer.UnreadSize()), fixture);
}

TEST(CarInputFixtureTest, TheBytesDecodeToWhatTheyCarryAndLeaveHandbrakeAndGear)
{
    const std::vector<std::uint8_t> fixture = Fixture();
    PacketBuffer buffer(kCarInputRecordSize);
    buffer.WriteBytes(fixture.data(), kCarInputRecordSize);
    CarControls controls;
    controls.ebrake = 1;
    controls.gear = 5;
    controls.horn = 1;
    ReadCarInput(controls, buffer);
    ASSERT_FALSE(buffer.HasError());
    EXPECT_EQ(buffer.UnreadSize(), 0u);
    EXPECT_EQ(controls.time, 12345678u);
    EXPECT_FLOAT_EQ(controls.steer, -0.6981374025344849f);
    EXPECT_FLOAT_EQ(controls.accel, 0.3f);
    EXPECT_FLOAT_EQ(controls.brake, 1.0f);
    EXPECT_FLOAT_EQ(controls.clutch, 0.8999847173690796f);
    EXPECT_EQ(controls.shiftUp, 1);
    EXPECT_EQ(controls.shiftDown, 0);
    EXPECT_EQ(controls.reset, 1);
    EXPECT_EQ(controls.horn, 0);
    EXPECT_EQ(controls.reverse, 1);
    EXPECT_EQ(controls.resetTrackpoint, 44);
    EXPECT_EQ(controls.ebrake, 1);
    EXPECT_EQ(controls.gear, 5);

    // A record cut short fails, whatever byte it ends at.
    for (std::uint32_t size = 0; size < kCarInputRecordSize; ++size) {
        PacketBuffer cut(size);
        cut.WriteBytes(fixture.data(), size);
        CarControls partial;
        ReadCarInput(partial, cut);
        EXPECT_TRUE(cut.HasError()) << size;
    }
}

}  // namespace
