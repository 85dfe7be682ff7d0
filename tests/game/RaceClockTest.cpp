// The race's frame clock and its clock agreement with the server: frames of at most one second
// with the rest carried, a start in the future waited out in wall time once, replies averaged
// in 64 bits (also for clocks days apart), and a begin time far off clamped.

#include "game/RaceClock.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(RaceClockTest, EqualClocksSimulateNothingAndALaterFrameCountsBoth)
{
    RaceFrameClock clock;
    int frame = -1;
    EXPECT_FALSE(clock.Tick(5000, frame)) << "the first frame only starts the clock";
    EXPECT_FALSE(clock.Tick(5000, frame));
    EXPECT_EQ(frame, 0);
    EXPECT_TRUE(clock.Tick(5016, frame));
    EXPECT_EQ(frame, 16);
    EXPECT_TRUE(clock.Tick(5040, frame));
    EXPECT_EQ(frame, 24);
}

TEST(RaceClockTest, ALongFrameIsSpreadOverTheNextFrames)
{
    RaceFrameClock clock;
    int frame = 0;
    clock.Tick(100, frame);
    std::vector<int> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(clock.Tick(2600, frame) ? frame : 0);
    EXPECT_EQ(frames, (std::vector<int>{1000, 1000, 500, 0}));
    EXPECT_EQ(clock.GetCarryMs(), 0);
}

TEST(RaceClockTest, AStartInTheFutureIsWaitedOutOnce)
{
    // 300 ms ahead, frames every 16 ms: nothing runs until 300 ms of wall time have passed.
    RaceFrameClock clock;
    int frame = 0;
    std::uint32_t now = 1000;
    clock.Tick(now, frame);
    clock.AddCarry(-300);
    int waited = 0;
    while (true) {
        now += 16;
        waited += 16;
        if (clock.Tick(now, frame))
            break;
        ASSERT_LT(waited, 2000);
    }
    EXPECT_EQ(waited, 304);
    EXPECT_EQ(frame, 4);
}

TEST(RaceClockTest, TheClockSurvivesTheDeviceClockWrapping)
{
    RaceFrameClock clock;
    int frame = 0;
    clock.Tick(0xFFFFFFF0u, frame);
    EXPECT_TRUE(clock.Tick(0x10u, frame));
    EXPECT_EQ(frame, 32);
}

// Three replies with round trips 100, 60 and 80 ms whose samples lie base + jitter: the offset is
// base plus the mean of the jitters, truncated toward zero.
TEST(RaceClockTest, TheOffsetIsTheTruncatedMeanOfTheSamples)
{
    struct Case {
        std::int64_t base;   // local clock minus the server's
        int jitter[3];
        std::int64_t expected;
    };
    const std::int64_t twelveDays = 12LL * 24 * 3600 * 1000;
    const Case cases[] = {
        {500, {50, -1, 80}, 543},
        {50000000, {10, -3, 2}, 50000003},
        {twelveDays, {10, -3, 2}, twelveDays + 3},
        {twelveDays + 5000000, {-10, 3, -1}, twelveDays + 5000000 - 3},
        {-twelveDays, {-10, 3, -1}, -twelveDays - 2},
    };
    const std::uint32_t roundTrips[3] = {100, 60, 80};
    for (const Case& c : cases) {
        RaceClockSync sync;
        std::uint32_t sent = 2000000000u;
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t now = sent + roundTrips[i];
            const std::uint32_t server = std::uint32_t(std::int64_t(now) - roundTrips[i] / 2 - c.base - c.jitter[i]);
            sync.AddReply(sent, server, now);
            sent = now + 1000;
        }
        EXPECT_TRUE(sync.IsDone());
        EXPECT_EQ(sync.GetOffsetMs(), c.expected) << "base " << c.base;
    }
}

TEST(RaceClockTest, ABeginInThePastIsCaughtUpAndOneFarOffIsClamped)
{
    RaceClockSync sync;
    sync.AddReply(1000, 400, 1100);   // offset 1100 - 50 - 400 = 650
    ASSERT_EQ(sync.GetOffsetMs(), 650);
    // The server began at its 4000, which is the local 4650: seen at 4950 it is 300 ms past.
    EXPECT_EQ(sync.CatchUpMs(4000, 4950), 300);
    RaceFrameClock clock;
    int frame = 0;
    clock.Tick(4950, frame);
    clock.AddCarry(sync.CatchUpMs(4000, 4950));
    EXPECT_TRUE(clock.Tick(4966, frame));
    EXPECT_EQ(frame, 316);

    LogCapture log;
    EXPECT_EQ(sync.CatchUpMs(4000, 4000 + 650 + 3600000), kMaxRaceCatchUpMs);
    EXPECT_EQ(sync.CatchUpMs(4000 + 3600000, 4650), -kMaxRaceCatchUpMs);
    EXPECT_EQ(log.Errors().size(), 2u) << log.All();
}

// Begin events that come one after the other before a frame runs (a server that begins, restarts
// and begins again) owe the race no more than one clamped catch-up.
TEST(RaceClockTest, BeginsAddedBeforeAFrameAreClampedTogether)
{
    RaceFrameClock clock;
    int frame = 0;
    clock.Tick(1000, frame);
    for (int n = 0; n < 5; ++n)
        clock.AddCarry(kMaxRaceCatchUpMs);
    EXPECT_EQ(clock.GetCarryMs(), kMaxRaceCatchUpMs);
    for (int n = 0; n < 5; ++n)
        clock.AddCarry(-kMaxRaceCatchUpMs);
    EXPECT_EQ(clock.GetCarryMs(), -kMaxRaceCatchUpMs);
    clock.AddCarry(2 * kMaxRaceCatchUpMs - 300);
    EXPECT_EQ(clock.GetCarryMs(), kMaxRaceCatchUpMs - 300);
}

}  // namespace
