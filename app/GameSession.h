#pragma once
// The game session as the client's start-up, main loop and shut-down use it: the one
// GameSession with its window timers. The network it sits on is net/Network.h.
//
// Creating the session arms two of the main window's timers: the hourly play-time notice
// (timer 2) and the midnight timer (timer 3, first due at local midnight). The session arms
// timer 4 itself, 30 seconds once, and hands it to the scene that listens to it. What the
// session keeps of the server's world, its requests and its connections belong to the network
// client; this is the part the shell drives.
//
//     StartNetwork();                                         // net/Network.h
//     CreateGameSession(timers, GetMilliseconds(), &std::time);
//     ...each frame: UpdateNetwork(now);
//     DestroyGameSession();  DestroyNetwork();
//
// Main thread only.

#include "app/WindowTimers.h"

#include <cstdint>

class GameSession {
public:
    GameSession(WindowTimers& timers, std::uint32_t nowMs, WallClock wallClock);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Timer 2: another hour of play.
    void OnPlayHour() { ++playHours; }
    // Timer 3: a new day begins.
    void OnMidnight() { ++midnights; }
    // Timer 4, once, 30 seconds after ArmTimer4.
    void OnTimer4() { ++timer4Count; }
    void ArmTimer4(std::uint32_t nowMs);

    int GetPlayHours() const { return playHours; }
    int GetMidnights() const { return midnights; }
    int GetTimer4Count() const { return timer4Count; }

private:
    WindowTimers& timers;
    int playHours = 0;
    int midnights = 0;
    int timer4Count = 0;
};

// Creates the one session (replacing none: a second call does nothing).
void CreateGameSession(WindowTimers& timers, std::uint32_t nowMs, WallClock wallClock);
GameSession* GetGameSession();
void DestroyGameSession();
