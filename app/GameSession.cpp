#include "app/GameSession.h"

namespace {

GameSession* gGameSession = nullptr;

}  // namespace

GameSession::GameSession(WindowTimers& windowTimers, std::uint32_t nowMs, WallClock wallClock) : timers(windowTimers)
{
    timers.Set(kTimerPlayHour, kPlayHourMs, nowMs);
    timers.Set(kTimerMidnight, MsUntilLocalMidnight(wallClock()), nowMs);
}

GameSession::~GameSession()
{
    timers.Kill(kTimerPlayHour);
    timers.Kill(kTimerMidnight);
    timers.Kill(kTimerSession);
}

void GameSession::ArmTimer4(std::uint32_t nowMs)
{
    timers.Set(kTimerSession, kSessionTimerMs, nowMs);
}

void CreateGameSession(WindowTimers& timers, std::uint32_t nowMs, WallClock wallClock)
{
    if (!gGameSession)
        gGameSession = new GameSession(timers, nowMs, wallClock);
}

GameSession* GetGameSession()
{
    return gGameSession;
}

void DestroyGameSession()
{
    delete gGameSession;
    gGameSession = nullptr;
}
