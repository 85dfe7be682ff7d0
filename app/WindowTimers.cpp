/*
 * Keeps a list of periodic timers that the caller polls with its own millisecond time, and works
 * out the wait until local midnight. Due times may wrap past 32 bits, so they are compared by
 * signed difference, which holds while the times lie less than 2^31 ms (about 24 days) apart.
 */
#include "app/WindowTimers.h"

#include "core/Clock.h"

#include <algorithm>

std::uint32_t MsUntilLocalMidnight(std::time_t wallNow)
{
    const std::tm local = LocalTime(wallNow);
    // The next day's 00:00:00; mktime settles day, month and daylight-saving overflow.
    std::tm midnight = local;
    midnight.tm_mday += 1;
    midnight.tm_hour = 0;
    midnight.tm_min = 0;
    midnight.tm_sec = 0;
    // Lets mktime decide whether daylight saving holds at that midnight, instead of copying
    // today's answer.
    midnight.tm_isdst = -1;
    const std::time_t next = std::mktime(&midnight);
    if (next == static_cast<std::time_t>(-1) || next <= wallNow)
        return kDayMs;
    const double seconds = std::difftime(next, wallNow);
    // The cap is applied before the conversion to keep the result within 32 bits. At 23:59:30 the
    // result is 30000.
    return static_cast<std::uint32_t>(std::min(seconds, 2.0 * kDayMs / 1000.0) * 1000.0);
}

void WindowTimers::Set(int id, std::uint32_t periodMs, std::uint32_t nowMs)
{
    // Re-arming overwrites the entry, so an id is never listed twice.
    for (Timer& timer : timers) {
        if (timer.id == id) {
            timer.periodMs = periodMs;
            timer.dueMs = nowMs + periodMs;
            return;
        }
    }
    timers.push_back(Timer{id, periodMs, nowMs + periodMs});
}

void WindowTimers::Kill(int id)
{
    timers.erase(std::remove_if(timers.begin(), timers.end(), [id](const Timer& t) { return t.id == id; }), timers.end());
}

bool WindowTimers::IsArmed(int id) const
{
    return std::any_of(timers.begin(), timers.end(), [id](const Timer& t) { return t.id == id; });
}

int WindowTimers::TakeDue(std::uint32_t nowMs)
{
    for (Timer& timer : timers) {
        // Wrap-safe: due when nowMs is not before dueMs.
        if (static_cast<std::int32_t>(nowMs - timer.dueMs) >= 0) {
            // With period 25 and due time 1000, a call at 1010 moves it to 1025; a call at 1100
            // finds 1025 past too and sets 1125.
            timer.dueMs += timer.periodMs;
            // A loop that stalled for more than a period fires once, not once per missed period.
            if (static_cast<std::int32_t>(nowMs - timer.dueMs) >= 0)
                timer.dueMs = nowMs + timer.periodMs;
            // Since 0 means none due, ids must not be 0, and calling until 0 ends only with
            // periods above 0.
            return timer.id;
        }
    }
    return 0;
}

std::int64_t WindowTimers::MsUntilNextDue(std::uint32_t nowMs) const
{
    std::int64_t best = -1;
    for (const Timer& timer : timers) {
        // An overdue timer counts as 0, which leaves -1 to mean that none is armed.
        const std::int64_t left = std::max<std::int32_t>(0, static_cast<std::int32_t>(timer.dueMs - nowMs));
        if (best < 0 || left < best)
            best = left;
    }
    return best;
}

std::int64_t WindowTimers::MsUntilDue(int id, std::uint32_t nowMs) const
{
    for (const Timer& timer : timers) {
        if (timer.id == id)
            return std::max<std::int32_t>(0, static_cast<std::int32_t>(timer.dueMs - nowMs));
    }
    return -1;
}

void WindowTimers::SetClocks(MillisecondClock ms, WallClock wall)
{
    msClock = ms;
    wallClock = wall;
}

void WindowTimers::SetTimer(int id, std::uint32_t periodMs)
{
    Set(id, periodMs, msClock ? msClock() : GetMilliseconds());
}

std::uint32_t WindowTimers::MsUntilMidnight()
{
    return MsUntilLocalMidnight(wallClock ? wallClock() : std::time(nullptr));
}
