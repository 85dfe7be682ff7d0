#include "app/Client.h"
#include "app/GameSession.h"
#include "app/WindowTimers.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// A local time as the wall clock gives it.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

std::time_t gFakeNow = 0;
std::time_t FakeWallClock()
{
    return gFakeNow;
}

TEST(WindowTimersTest, MidnightIsCountedInLocalTime)
{
    EXPECT_EQ(MsUntilLocalMidnight(LocalTime(2024, 3, 14, 23, 59, 0)), 60000u);
    EXPECT_EQ(MsUntilLocalMidnight(LocalTime(2024, 3, 14, 12, 0, 0)), 12u * 3600000u);
    EXPECT_EQ(MsUntilLocalMidnight(LocalTime(2024, 12, 31, 23, 59, 59)), 1000u);
    // At midnight itself the next one is a day away.
    EXPECT_EQ(MsUntilLocalMidnight(LocalTime(2024, 6, 1, 0, 0, 0)), kDayMs);
}

TEST(WindowTimersTest, ARepeatingTimerKeepsItsScheduleAndAKilledOneIsGone)
{
    WindowTimers timers;
    timers.Set(kTimerPlayHour, 1000, 5000);
    EXPECT_EQ(timers.TakeDue(5999), 0);
    EXPECT_EQ(timers.TakeDue(6003), kTimerPlayHour);
    EXPECT_EQ(timers.TakeDue(6003), 0);
    // Due again one period after it fell due, not after it was served.
    EXPECT_EQ(timers.MsUntilNextDue(6003), 997);
    EXPECT_EQ(timers.TakeDue(7000), kTimerPlayHour);
    // A stall of several periods gives one message.
    EXPECT_EQ(timers.TakeDue(20000), kTimerPlayHour);
    EXPECT_EQ(timers.TakeDue(20000), 0);
    timers.Kill(kTimerPlayHour);
    EXPECT_FALSE(timers.IsArmed(kTimerPlayHour));
    EXPECT_EQ(timers.TakeDue(90000), 0);
    EXPECT_EQ(timers.MsUntilNextDue(90000), -1);
}

TEST(WindowTimersTest, TimersWorkAcrossTheClockWrap)
{
    WindowTimers timers;
    timers.Set(kTimerFrame, 25, 0xFFFFFFF0u);
    EXPECT_EQ(timers.TakeDue(0xFFFFFFFFu), 0);
    EXPECT_EQ(timers.TakeDue(10), kTimerFrame);
}

class SessionTimersTest : public ::testing::Test {
protected:
    SessionTimersTest()
    {
        client.SetInitialised(true);
        gFakeNow = LocalTime(2024, 3, 14, 23, 59, 0);
        CreateGameSession(client.GetTimers(), kStart, &FakeWallClock);
    }
    ~SessionTimersTest() override { DestroyGameSession(); }

    void RunTimers(std::uint32_t now) { client.RunDueTimers(now); }

    static constexpr std::uint32_t kStart = 1000;
    Client client;
};

TEST_F(SessionTimersTest, TheMidnightTimerFiresAtLocalMidnightThenEveryDay)
{
    GameSession* session = GetGameSession();
    ASSERT_NE(session, nullptr);
    RunTimers(kStart + 59999);
    EXPECT_EQ(session->GetMidnights(), 0);
    RunTimers(kStart + 60000);
    EXPECT_EQ(session->GetMidnights(), 1);
    // Then every 86,400,000 ms.
    EXPECT_EQ(client.GetTimers().MsUntilDue(kTimerMidnight, kStart + 60000), static_cast<std::int64_t>(kDayMs));
    RunTimers(kStart + 60000 + kDayMs - 1);
    EXPECT_EQ(session->GetMidnights(), 1);
    RunTimers(kStart + 60000 + kDayMs);
    EXPECT_EQ(session->GetMidnights(), 2);
    RunTimers(kStart + 60000 + 2 * kDayMs);
    EXPECT_EQ(session->GetMidnights(), 3);
}

TEST_F(SessionTimersTest, TimerFourFiresOnce30SecondsAfterItWasArmed)
{
    GameSession* session = GetGameSession();
    session->ArmTimer4(kStart);
    RunTimers(kStart + 29999);
    EXPECT_EQ(session->GetTimer4Count(), 0);
    RunTimers(kStart + 30000);
    EXPECT_EQ(session->GetTimer4Count(), 1);
    EXPECT_FALSE(client.GetTimers().IsArmed(kTimerSession));
    RunTimers(kStart + 90000);
    EXPECT_EQ(session->GetTimer4Count(), 1);
}

TEST_F(SessionTimersTest, ThePlayHourTimerRepeatsHourly)
{
    GameSession* session = GetGameSession();
    RunTimers(kStart + kPlayHourMs);
    RunTimers(kStart + 2 * kPlayHourMs);
    EXPECT_EQ(session->GetPlayHours(), 2);
}

TEST(GameSessionTest, DestroyingTheSessionDisarmsItsTimers)
{
    WindowTimers timers;
    gFakeNow = LocalTime(2024, 3, 14, 10, 0, 0);
    CreateGameSession(timers, 0, &FakeWallClock);
    GetGameSession()->ArmTimer4(0);
    EXPECT_TRUE(timers.IsArmed(kTimerPlayHour));
    EXPECT_TRUE(timers.IsArmed(kTimerMidnight));
    EXPECT_EQ(timers.MsUntilDue(kTimerMidnight, 0), 14 * 3600000);
    EXPECT_EQ(timers.MsUntilDue(kTimerSession, 0), 30000);
    DestroyGameSession();
    EXPECT_EQ(GetGameSession(), nullptr);
    EXPECT_EQ(timers.MsUntilNextDue(0), -1);
}

}  // namespace
