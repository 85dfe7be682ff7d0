/*
 * Checks the window's timers without any real waiting: the time is either passed in as a number or
 * read from two fake clocks. The first tests use the timer table alone. The fixture then joins a
 * client, its timers and a game session, so that running due timers reaches the session and,
 * through it, a listener that counts. The clocks have to be installed before the session is
 * created, because creation arms timers from them.
 */
#include "app/Client.h"
#include "app/WindowTimers.h"
#include "game/session/GameSession.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// A local time as the wall clock gives it.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving applies on that date.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// The fake clocks are plain functions with no object to read from, so their values sit at file
// level and each test that uses them sets them first.
std::time_t gFakeNow = 0;
std::time_t FakeWallClock()
{
    return gFakeNow;
}

std::uint32_t gFakeMs = 0;
std::uint32_t FakeMilliseconds()
{
    return gFakeMs;
}

// Counts the timer events the session passes on to its listener.
class TimerEvents : public SessionListener, public GarageListener, public RoomListener {
public:
    void OnDayPassed() override { ++days; }
    void OnTimer4() override { ++timer4; }

    int days = 0;
    int timer4 = 0;
};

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
    // Armed at 5000 with a period of 1000, it falls due at 6000: 5999 is too early, and 6003 is
    // served 3 ms late.
    timers.Set(kTimerPlayHour, 1000, 5000);
    EXPECT_EQ(timers.TakeDue(5999), 0);
    EXPECT_EQ(timers.TakeDue(6003), kTimerPlayHour);
    EXPECT_EQ(timers.TakeDue(6003), 0);
    // Due again one period after it fell due, not after it was served.
    EXPECT_EQ(timers.MsUntilNextDue(6003), 997);
    EXPECT_EQ(timers.TakeDue(7000), kTimerPlayHour);
    // A stall of several periods gives one message.
    EXPECT_EQ(timers.TakeDue(20000), kTimerPlayHour);
    // The periods missed since 8000 were folded into the message just taken, and the next due time
    // already lies ahead.
    EXPECT_EQ(timers.TakeDue(20000), 0);
    timers.Kill(kTimerPlayHour);
    EXPECT_FALSE(timers.IsArmed(kTimerPlayHour));
    EXPECT_EQ(timers.TakeDue(90000), 0);
    // -1 stands for no armed timer, as distinct from 0.
    EXPECT_EQ(timers.MsUntilNextDue(90000), -1);
}

TEST(WindowTimersTest, TimersWorkAcrossTheClockWrap)
{
    WindowTimers timers;
    // The due time wraps: 0xFFFFFFF0 + 25 is 9 in 32 bits. At 0xFFFFFFFF 10 ms are still left,
    // though a plain comparison of the two numbers would call the timer overdue.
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
        gFakeMs = kStart;
        client.GetTimers().SetClocks(&FakeMilliseconds, &FakeWallClock);
        CreateGameSession(&client.GetTimers(), 0);
        GetGameSession()->SetListener(&events);
    }
    // The body runs before the members are destroyed, so the session goes while the timers and the
    // listener it points to still exist.
    ~SessionTimersTest() override { DestroyGameSession(); }

    void RunTimers(std::uint32_t now) { client.RunDueTimers(now); }

    static constexpr std::uint32_t kStart = 1000;
    Client client;
    TimerEvents events;
};

TEST_F(SessionTimersTest, TheMidnightTimerFiresOneSecondBeforeLocalMidnightThenEveryDay)
{
    GameSession* session = GetGameSession();
    ASSERT_NE(session, nullptr);
    // 23:59:00: one second before midnight is 59 seconds away.
    RunTimers(kStart + 58999);
    EXPECT_EQ(events.days, 0);
    RunTimers(kStart + 59000);
    EXPECT_EQ(events.days, 1);
    // Then every 86,400,000 ms.
    EXPECT_EQ(client.GetTimers().MsUntilDue(kTimerMidnight, kStart + 59000), static_cast<std::int64_t>(kDayMs));
    // The fake wall clock still reads 23:59:00, so the later firings follow from the timer's
    // period and not from a new look at the time of day.
    RunTimers(kStart + 59000 + kDayMs - 1);
    EXPECT_EQ(events.days, 1);
    RunTimers(kStart + 59000 + kDayMs);
    EXPECT_EQ(events.days, 2);
    RunTimers(kStart + 59000 + 2 * kDayMs);
    EXPECT_EQ(events.days, 3);
}

TEST_F(SessionTimersTest, TimerFourFiresOnce30SecondsAfterTheRoomOwnerArmedIt)
{
    GameSession* session = GetGameSession();
    // Not the owner of a room: nothing is armed.
    session->ArmOwnerTimer();
    EXPECT_FALSE(client.GetTimers().IsArmed(kTimerSession));
    // Starting an offline race makes this session count as a room owner, so the same call now arms
    // the timer.
    session->StartOfflineRace();
    session->ArmOwnerTimer();
    RunTimers(kStart + 29999);
    EXPECT_EQ(events.timer4, 0);
    RunTimers(kStart + 30000);
    EXPECT_EQ(events.timer4, 1);
    // This timer is a one-shot: firing disarms it, and a minute later the count is still 1.
    EXPECT_FALSE(client.GetTimers().IsArmed(kTimerSession));
    RunTimers(kStart + 90000);
    EXPECT_EQ(events.timer4, 1);
}

TEST_F(SessionTimersTest, ThePlayHourTimerRepeatsHourly)
{
    GameSession* session = GetGameSession();
    // The hours are run one by one, since a single jump to the second would be folded into one
    // message.
    RunTimers(kStart + kPlayHourMs);
    RunTimers(kStart + 2 * kPlayHourMs);
    EXPECT_EQ(session->GetPlayHours(), 2u);
}

TEST(GameSessionTest, DestroyingTheSessionDisarmsItsTimers)
{
    WindowTimers timers;
    gFakeNow = LocalTime(2024, 3, 14, 10, 0, 0);
    gFakeMs = 0;
    timers.SetClocks(&FakeMilliseconds, &FakeWallClock);
    CreateGameSession(&timers, 0);
    GetGameSession()->StartOfflineRace();
    GetGameSession()->ArmOwnerTimer();
    EXPECT_TRUE(timers.IsArmed(kTimerPlayHour));
    EXPECT_TRUE(timers.IsArmed(kTimerMidnight));
    // From 10:00 to midnight is 14 hours, less the one second by which the timer runs early:
    // 50,399,000 ms.
    EXPECT_EQ(timers.MsUntilDue(kTimerMidnight, 0), 14 * 3600000 - 1000);
    EXPECT_EQ(timers.MsUntilDue(kTimerSession, 0), 30000);
    DestroyGameSession();
    EXPECT_EQ(GetGameSession(), nullptr);
    // No timer at all may remain, since one left armed would fire for a session that is gone.
    EXPECT_EQ(timers.MsUntilNextDue(0), -1);
}

}  // namespace
