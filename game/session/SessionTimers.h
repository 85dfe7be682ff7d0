#pragma once
// SessionTimers: the main window's timers as the game session arms them. The application's
// window timers implement it (app/WindowTimers.h) and deliver each timer back to the session
// through the window procedure:
//
//     timer 2 (kTimerPlayHour)  every hour       -> GameSession::OnPlayHour
//     timer 3 (kTimerMidnight)  one second before local midnight, then every 24 hours
//                                                -> GameSession::OnMidnight
//     timer 4 (kTimerSession)   30 seconds, once -> GameSession::OnTimer4
//
// Main thread only.

#include <cstdint>

constexpr int kTimerPlayHour = 2;
constexpr int kTimerMidnight = 3;
constexpr int kTimerSession = 4;

constexpr std::uint32_t kPlayHourMs = 3600000;
constexpr std::uint32_t kDayMs = 86400000;
constexpr std::uint32_t kSessionTimerMs = 30000;

class SessionTimers {
public:
    virtual ~SessionTimers() = default;

    // Arms (or re-arms) timer id to fall due periodMs from now, and every periodMs after until it
    // is killed.
    virtual void SetTimer(int id, std::uint32_t periodMs) = 0;
    // Disarms timer id; nothing happens for a timer that is not armed.
    virtual void KillTimer(int id) = 0;
    // Milliseconds from now until the next local midnight (at midnight itself, a whole day).
    virtual std::uint32_t MsUntilMidnight() = 0;
};
