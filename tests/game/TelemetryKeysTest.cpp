// The replay's value keys held to the record's layout: 101 keys in their order and spelling, each
// at the byte offset the replay format gives (written out here as numbers, not taken from the
// record), read as integer, float or flag bit; the values' text; the picks' colours in turn.

#include "game/TelemetryKeys.h"

#include "car/CarStateRecord.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds the telemetry key table to a hand-written list of rows, then reads values through those
// keys from a filled record, and ends with the number text and the colour cycle. The tests share
// only the table that TelemetryKeys returns, so they can run in any order. They pick keys by
// index, which makes a key's place in the table part of what is held. Narrow cuts each 16-bit unit
// to a char so that names compare with plain literals, which is right for ASCII text only.
std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

TEST(TelemetryKeysTest, OrderSpellingOffsetsAndTypes)
{
    const std::vector<TelemetryKey>& keys = TelemetryKeys();
    // This has to stop the test on a wrong count, since the rows below index the table up to 100.
    ASSERT_EQ(keys.size(), std::size_t(kTelemetryKeyCount));
    struct Row {
        int index;
        const char* name;
        int offset;
        int type;
        std::uint32_t mask;
    };
    // Types are 0 integer, 1 float and 2 flag, and only flag rows have a mask. A wheel takes 8
    // keys and 36 bytes: fl.surface is key 69 at 188, so br.surface is key 69 + 24 = 93 at 188 +
    // 108 = 296.
    const Row rows[] = {
        {0, "pos.x", 0, 1, 0},           {2, "pos.z", 8, 1, 0},           {3, "ori.w", 12, 1, 0},
        {6, "ori.z", 24, 1, 0},          {7, "linVel.x", 28, 1, 0},       {10, "velMag (mph)", 332, 1, 0},
        {11, "velForward (mph)", 336, 1, 0}, {12, "steer", 40, 1, 0},     {13, "accel", 44, 1, 0},
        {14, "brake", 48, 1, 0},         {15, "engineVel", 60, 1, 0},     {16, "rpm", 340, 1, 0},
        {17, "gear", 72, 0, 0},          {18, "rank", 352, 0, 0},         {19, "lap", 348, 0, 0},
        {20, "lapTime", 356, 0, 0},      {21, "gear", 72, 0, 0},          {22, "light", 76, 2, 1u << 0},
        {23, "horn", 76, 2, 1u << 12},   {27, "spinsqeual", 76, 2, 1u << 3}, {31, "reset", 76, 2, 1u << 7},
        {36, "touch", 76, 2, 1u << 8},   {40, "clamped", 76, 2, 1u << 19}, {45, "exited", 76, 2, 1u << 15},
        {46, "aligningTorque", 52, 1, 0}, {47, "frictionTorque", 56, 1, 0}, {48, "debug1", 64, 1, 0},
        {49, "debug2", 68, 1, 0},        {50, "presim.pos.x", 112, 1, 0}, {53, "presim.ori.w", 124, 1, 0},
        {60, "presim.angVel.x", 152, 1, 0}, {66, "presim.torque.x", 176, 1, 0}, {68, "presim.torque.z", 184, 1, 0},
        {69, "fl.surface", 188, 0, 0},   {70, "fl.disp", 192, 1, 0},      {71, "fl.pitch", 196, 1, 0},
        {72, "fl.angVel", 200, 1, 0},    {73, "fl.slipRatio", 204, 1, 0}, {74, "fl.slipAngle", 208, 1, 0},
        {75, "fl.load", 212, 1, 0},      {76, "fl.springLoad", 216, 1, 0}, {77, "fr.surface", 224, 0, 0},
        {93, "br.surface", 296, 0, 0},   {100, "br.springLoad", 324, 1, 0},
    };
    for (const Row& r : rows) {
        const TelemetryKey& key = keys[std::size_t(r.index)];
        EXPECT_EQ(Narrow(key.name), r.name) << r.index;
        EXPECT_EQ(key.offset, r.offset) << r.index;
        EXPECT_EQ(key.type, r.type) << r.index;
        EXPECT_EQ(key.mask, r.mask) << r.index;
    }
    // Every flag bit once, and every key's field inside the record.
    std::uint32_t bits = 0;
    // The rows are a sample; this pass also covers the keys they leave out.
    for (const TelemetryKey& key : keys) {
        // A key is counted as four bytes wide, so the last offset that passes is 468.
        EXPECT_LE(key.offset + 4, 472);
        if (key.type == kTelemetryFlag) {
            EXPECT_EQ(bits & key.mask, 0u) << Narrow(key.name);
            bits |= key.mask;
        }
    }
    // That is 0x03FFFFFF (bits 0 to 25) less 0x2 and 0x40000. The check in the loop finds a bit
    // used twice, this one a bit lost or added.
    EXPECT_EQ(bits, 0x03FBFFFDu);   // bits 0, 2..17 and 19..25: 24 flags
}

TEST(TelemetryKeysTest, ValuesOfARecord)
{
    const std::vector<TelemetryKey>& keys = TelemetryKeys();
    CarStateRecord record;
    record.Clear();
    record.position.z = 2.5f;
    record.gear = 4;
    record.rank = 2;
    // kRecordAbsent supplies bit 15, which key 45 reads as exited. Bit 0 stays clear, so light
    // shows the zero case.
    record.flags = kRecordAbsent | (1u << 8);
    record.rpm = 6100.5f;
    // Wheel 3 is the last one, and its currentLoad is read by br.springLoad at 324, not by the
    // load key.
    record.wheels[3].currentLoad = 3200.0f;
    EXPECT_EQ(ReadTelemetryValue(&record, keys[2]), 2.5);
    EXPECT_EQ(ReadTelemetryValue(&record, keys[17]), 4.0);
    EXPECT_EQ(ReadTelemetryValue(&record, keys[21]), 4.0);   // the second "gear"
    EXPECT_EQ(ReadTelemetryValue(&record, keys[18]), 2.0);
    EXPECT_EQ(ReadTelemetryValue(&record, keys[16]), 6100.5);
    EXPECT_EQ(ReadTelemetryValue(&record, keys[36]), 1.0);   // touch
    EXPECT_EQ(ReadTelemetryValue(&record, keys[45]), 1.0);   // exited
    EXPECT_EQ(ReadTelemetryValue(&record, keys[22]), 0.0);   // light
    EXPECT_EQ(ReadTelemetryValue(&record, keys[100]), 3200.0);
    // The text is padded on the left to 13 characters with three decimals, rounded: -12.3456 gives
    // -12.346.
    EXPECT_EQ(Narrow(FormatTelemetryValue(1.0)), "        1.000");
    EXPECT_EQ(Narrow(FormatTelemetryValue(-12.3456)), "      -12.346");
    // A read at 470 would end at 474, past the record's 472 bytes, so the answer is 0.
    TelemetryKey outside{u"x", 470, kTelemetryFloat, 0};
    EXPECT_EQ(ReadTelemetryValue(&record, outside), 0.0);
    EXPECT_EQ(ReadTelemetryValue(nullptr, keys[0]), 0.0);
}

TEST(TelemetryKeysTest, ThePicksColoursInTurn)
{
    EXPECT_EQ(TelemetryColour(0).y, 1.0f);   // green
    EXPECT_EQ(TelemetryColour(0).x, 0.0f);
    EXPECT_EQ(TelemetryColour(1).x, 1.0f);   // red
    EXPECT_EQ(TelemetryColour(1).y, 0.0f);
    EXPECT_EQ(TelemetryColour(6).x, TelemetryColour(0).x);   // a seventh is green again
    EXPECT_EQ(TelemetryColour(6).y, TelemetryColour(0).y);
}

}  // namespace
