// The quantised and fixed-point fields of packets.

#include "core/PacketBuffer.h"
#include "core/PacketFields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Leaves the read position alone, so the same buffer can be read back after its bytes are
// compared.
std::vector<std::uint8_t> Bytes(PacketBuffer& buffer)
{
    return std::vector<std::uint8_t>(buffer.ReadPointer(), buffer.ReadPointer() + buffer.UnreadSize());
}

std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    // Joins four bytes, lowest first; at + 3 must lie inside the vector. The top byte is cast
    // before its shift because a byte promotes to signed int, which cannot hold 0x80 or more
    // shifted by 24.
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// One value to quantise between lo and hi, with the step expected on the wire and the value that
// step reads back as.
struct QuantiserCase {
    bool fine;        // q65500 rather than q254
    float lo, hi, value;
    std::uint16_t step;
    float readBack;
};

TEST(QuantiserTest, WritesTheTruncatedStepAndReadsItBack)
{
    // The step is the value's share of the range times the scale, cut to an integer: 50 in 0 to
    // 100 gives 0.5 * 254 = 127, and 0 in -1 to 1 gives 0.5 * 65500 = 32750.
    const QuantiserCase cases[] = {
        {false, 0.0f, 1.0f, 0.5f, 127, 0.5f},
        {false, 0.0f, 1.0f, 1.0f, 254, 1.0f},
        {false, 0.0f, 1.0f, 3.0f, 254, 1.0f},      // clamped
        {false, 0.0f, 1.0f, -3.0f, 0, 0.0f},       // clamped
        {false, 0.0f, 1.0f, kNaN, 0, 0.0f},        // a NaN is lo's step
        {false, -1.0f, 1.0f, kNaN, 0, -1.0f},
        {false, 0.0f, 100.0f, 50.0f, 127, 50.0f},
        {true, -1.0f, 1.0f, 0.0f, 32750, 0.0f},    // the middle reads back exactly
        {true, 0.0f, 1.0f, 1.0f, 65500, 1.0f},
        {true, -300.0f, 300.0f, kInf, 65500, 300.0f},
        {true, -300.0f, 300.0f, -kInf, 0, -300.0f},
        {true, -1000.0f, 2000.0f, kNaN, 0, -1000.0f},
    };
    for (const QuantiserCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.fine ? "q65500(" : "q254(") << c.lo << ", " << c.hi << ") of " << c.value);
        PacketBuffer buffer(8);
        if (c.fine)
            WriteQ65500(buffer, c.lo, c.hi, c.value);
        else
            WriteQ254(buffer, c.lo, c.hi, c.value);
        const std::vector<std::uint8_t> bytes = Bytes(buffer);
        // Both scales take two bytes, although a step up to 254 would fit in one.
        ASSERT_EQ(bytes.size(), 2u);
        EXPECT_EQ(bytes[0] | (bytes[1] << 8), c.step);
        const float read = c.fine ? ReadQ65500(buffer, c.lo, c.hi) : ReadQ254(buffer, c.lo, c.hi);
        EXPECT_FLOAT_EQ(read, c.readBack);
        EXPECT_FALSE(buffer.HasError());
    }
}

TEST(QuantiserTest, AFailedReadGivesLoAndAStepBeyondTheScaleGivesHi)
{
    PacketBuffer empty(4);
    // The result alone looks like a genuine lo; only the error flag tells the two apart.
    EXPECT_FLOAT_EQ(ReadQ254(empty, -0.2f, 0.3f), -0.2f);
    EXPECT_TRUE(empty.HasError());

    PacketBuffer faulty(4);
    // 65535 lies above both scales. Taken at face value on the 254 scale it would read as about
    // 515 for the range -1 to 1, so the reader holds it to hi.
    faulty.WriteUint16(0xFFFF);
    faulty.WriteUint16(0xFFFF);
    EXPECT_FLOAT_EQ(ReadQ254(faulty, -1.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(ReadQ65500(faulty, 0.0f, 1.0f), 1.0f);
}

TEST(Fix1000Test, TruncatesTowardZeroAndHoldsToTheIntegerRange)
{
    struct Case {
        float value;
        std::int32_t wire;
        float readBack;
    };
    // The wire value is the number times 1000, cut toward zero: -1.2345 becomes -1234, not -1235.
    // 1e10 times 1000 does not fit 32 bits, and converting such a float directly is undefined, so
    // it is held to the nearest limit; a NaN becomes 0.
    const Case cases[] = {
        {-1.2345f, -1234, -1.234f},
        {87.6549f, 87654, 87.654f},
        {0.0009f, 0, 0.0f},
        {-0.0009f, 0, 0.0f},
        {1e10f, std::numeric_limits<std::int32_t>::max(), 2147483.647f},
        {-1e10f, std::numeric_limits<std::int32_t>::min(), -2147483.648f},
        {kInf, std::numeric_limits<std::int32_t>::max(), 2147483.647f},
        {kNaN, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        PacketBuffer buffer(4);
        WriteFix1000(buffer, c.value);
        EXPECT_EQ(static_cast<std::int32_t>(U32At(Bytes(buffer), 0)), c.wire);
        EXPECT_FLOAT_EQ(ReadFix1000(buffer), c.readBack);
    }
}

}  // namespace
