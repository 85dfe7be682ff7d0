#include "platform/WindowFrameLimiter.h"

#include <gtest/gtest.h>

TEST(FrameLimiterTest, OffWaitsForNothing)
{
    FrameLimiter limiter;
    EXPECT_EQ(limiter.Advance(0), 0);
    EXPECT_EQ(limiter.Advance(10), 0);
    limiter.SetRate(-5);
    EXPECT_EQ(limiter.GetRate(), 0);
    EXPECT_EQ(limiter.Advance(20), 0);
}

TEST(FrameLimiterTest, HoldsFramesToTheirSlotsWithoutAddingUpLateness)
{
    FrameLimiter limiter;
    limiter.SetRate(50);  // 20,000 us a frame
    EXPECT_EQ(limiter.Advance(1000), 0);       // the first frame sets the schedule: next at 21,000
    EXPECT_EQ(limiter.Advance(5000), 16000);   // a quick frame waits for its slot
    // The sleep overshot by 300 us; the next slot is still 41,000, not 41,300.
    EXPECT_EQ(limiter.Advance(21300), 19700);
    EXPECT_EQ(limiter.Advance(55000), 6000);   // presented at 61,000
    // A frame that took longer than its slot (but less than two) does not wait and does not
    // shift the schedule: 101,000 stays the slot after it.
    EXPECT_EQ(limiter.Advance(95000), 0);
    EXPECT_EQ(limiter.Advance(96000), 5000);
}

TEST(FrameLimiterTest, AFrameMoreThanASlotLateStartsANewSchedule)
{
    FrameLimiter limiter;
    limiter.SetRate(100);  // 10,000 us
    limiter.Advance(0);
    EXPECT_EQ(limiter.Advance(500000), 0);  // half a second lost: no burst of catch-up frames
    EXPECT_EQ(limiter.Advance(501000), 9000);
}

TEST(FrameLimiterTest, ChangingTheRateStartsAgain)
{
    FrameLimiter limiter;
    limiter.SetRate(10);
    limiter.Advance(0);
    limiter.SetRate(20);  // 50,000 us
    EXPECT_EQ(limiter.Advance(1000), 0);
    EXPECT_EQ(limiter.Advance(2000), 49000);
}
