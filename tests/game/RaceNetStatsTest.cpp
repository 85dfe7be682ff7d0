// The race's network statistics: the rates over the time that really passed, once a second,
// and the table pairing racer i with racer i + 8.

#include "game/RaceNetStats.h"

#include <gtest/gtest.h>

namespace {

// Feeds RaceNetStats fixed counters and made-up racer rows, then compares the rates and text lines
// it gives back. Update counts a timer down from 1000 ms and takes new rates only when it runs
// out, while Table can be called without any Update before it. This helper fills one row; the
// numbers it leaves unset are expected to print as zero.
RacerNetRow Racer(const char* name, int input)
{
    RacerNetRow row;
    row.present = true;
    row.name = name;
    row.input = input;
    row.packet = 2;
    row.simulated = 100;
    row.packetRate = 10.5f;
    return row;
}

TEST(RaceNetStatsTest, TheRatesAreTakenOverTheTimeThatPassed)
{
    NetStats counters;
    counters.bytesReceived = 1800;
    counters.bytesSent = 900;
    counters.packetsReceived = 36;
    counters.packetsSent = 18;
    RaceNetStats stats;
    EXPECT_FALSE(stats.Update(800, counters));
    EXPECT_EQ(stats.GetTimer(), 200);
    // The largest frame, 1000 ms, at timer 200: 1.8 s.
    ASSERT_TRUE(stats.Update(1000, counters));
    EXPECT_FLOAT_EQ(stats.GetBytesIn(), 1000.0f);
    EXPECT_FLOAT_EQ(stats.GetBytesOut(), 500.0f);
    EXPECT_FLOAT_EQ(stats.GetPacketsIn(), 20.0f);
    EXPECT_FLOAT_EQ(stats.GetPacketsOut(), 10.0f);
    EXPECT_EQ(stats.GetTimer(), 1000);
    // Exactly a second.
    EXPECT_FALSE(stats.Update(999, counters));
    ASSERT_TRUE(stats.Update(1, counters));
    // The counters have not changed since the last rates, yet the result is the full 1800 over 1.0
    // s: Update divides the counts it is handed and subtracts no earlier reading.
    EXPECT_FLOAT_EQ(stats.GetBytesIn(), 1800.0f);
}

TEST(RaceNetStatsTest, TenRacersFillTwoRowsSideBySideAndTheLeftHalfBelow)
{
    std::vector<RacerNetRow> rows;
    const char* names[10] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"};
    for (int i = 0; i < 10; ++i)
        rows.push_back(Racer(names[i], i));
    RaceNetStats stats;
    const std::vector<std::string> lines = stats.Table(rows, 42);
    // A header, eight paired rows and the latency line make ten; r8 and r9 share the lines of r0
    // and r1.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0].rfind("Player     inp%", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("XYrot   Player"), std::string::npos) << lines[0];
    const std::string r0 = RaceNetStats::Row(rows[0]);
    const std::string r8 = RaceNetStats::Row(rows[8]);
    EXPECT_EQ(r0, "r0            0       2     100       0       0    10.5     0.0     0.0     0.0     0.0");
    char expected[256];
    std::snprintf(expected, sizeof expected, "%-40s  %-40s", r0.c_str(), r8.c_str());
    EXPECT_EQ(lines[1], expected);
    EXPECT_NE(lines[2].find("r9"), std::string::npos);
    for (int i = 2; i < 8; ++i) {
        EXPECT_NE(lines[std::size_t(i) + 1].find(names[i]), std::string::npos) << i;
        // The empty right half still takes its two separating blanks and 40 of padding, so
        // trailing spaces count in this comparison.
        std::snprintf(expected, sizeof expected, "%-40s  %-40s", RaceNetStats::Row(rows[std::size_t(i)]).c_str(), "");
        EXPECT_EQ(lines[std::size_t(i) + 1], expected) << "only the left half in row " << i;
    }
    // Update was never called on this object, so the rates are zero.
    EXPECT_EQ(lines[9], "latency(  42ms) bytes/sec in(    0.0) out(    0.0) packets/sec in(    0.0) out(    0.0)");
}

}  // namespace
