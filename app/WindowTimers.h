#pragma once
// WindowTimers: the main window's timers, kept by the program itself against the millisecond
// clock, and delivered as WM_TIMER messages through the main loop.
//
// Four timers exist: 1, the 25 ms frame timer of a modal size or move loop (the X11 window has
// no modal loop, so nothing arms it); 2, the game session's hourly play-time notice; 3, the
// session's midnight timer, first due at local midnight and then every 24 hours; 4, the
// session's one-shot 30-second timer. A timer is due when its time has come; a repeating one
// is then due again one period later, counted from when it fell due, so it does not drift.
//
//     timers.Set(kTimerPlayHour, 3600000, now);
//     for (int id; (id = timers.TakeDue(now)) != 0;) windowProc(WM_TIMER, id);
//
// The game session arms timers 2 to 4 through SessionTimers, whose "now" is the timers' own
// millisecond clock and whose midnight comes from their wall clock; tests inject both. Main
// thread only.

#include "game/session/SessionTimers.h"

#include <cstdint>
#include <ctime>
#include <vector>

// The timers of the main window; 2 to 4 are the game session's (game/session/SessionTimers.h).
constexpr int kTimerFrame = 1;        // 25 ms, while a modal size/move loop runs

constexpr std::uint32_t kFrameTimerMs = 25;

// The wall clock: seconds since the epoch (the C library's time()).
using WallClock = std::time_t (*)();
// The millisecond clock the timers run on (core/Clock.h's GetMilliseconds).
using MillisecondClock = std::uint32_t (*)();

// Milliseconds from wallNow until the next local midnight (1 to 86,400,000 on ordinary days;
// a day with a daylight-saving change is an hour shorter or longer).
std::uint32_t MsUntilLocalMidnight(std::time_t wallNow);

class WindowTimers : public SessionTimers {
public:
    // The clocks SetTimer and MsUntilMidnight read; null keeps the default (GetMilliseconds,
    // std::time).
    void SetClocks(MillisecondClock msClock, WallClock wallClock);
    // Arms (or re-arms) timer id to fall due periodMs after nowMs, and every periodMs after.
    void Set(int id, std::uint32_t periodMs, std::uint32_t nowMs);
    // Disarms timer id; nothing happens for a timer that is not armed.
    void Kill(int id);
    bool IsArmed(int id) const;
    // The id of one timer that is due at nowMs (its next time moved on by its period), or 0.
    // Call until it gives 0.
    int TakeDue(std::uint32_t nowMs);
    // Milliseconds until the next timer falls due; -1 when none is armed.
    std::int64_t MsUntilNextDue(std::uint32_t nowMs) const;
    // Milliseconds until timer id falls due; -1 when it is not armed.
    std::int64_t MsUntilDue(int id, std::uint32_t nowMs) const;
    void Clear() { timers.clear(); }

    // SessionTimers: Set and Kill at the millisecond clock's now; midnight by the wall clock.
    void SetTimer(int id, std::uint32_t periodMs) override;
    void KillTimer(int id) override { Kill(id); }
    std::uint32_t MsUntilMidnight() override;

private:
    struct Timer {
        int id = 0;
        std::uint32_t periodMs = 0;
        std::uint32_t dueMs = 0;   // millisecond-clock time it falls due
    };

    std::vector<Timer> timers;
    MillisecondClock msClock = nullptr;     // null: GetMilliseconds
    WallClock wallClock = nullptr;          // null: std::time
};
