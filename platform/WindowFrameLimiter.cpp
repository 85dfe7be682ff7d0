#include "platform/WindowFrameLimiter.h"

#include <chrono>
#include <thread>

void FrameLimiter::SetRate(int framesPerSecond)
{
    rate = framesPerSecond > 0 ? framesPerSecond : 0;
    period = rate > 0 ? 1000000 / rate : 0;
    scheduled = false;
}

std::int64_t FrameLimiter::Advance(std::int64_t now)
{
    if (rate == 0)
        return 0;
    if (!scheduled) {
        scheduled = true;
        nextFrame = now + period;
        return 0;
    }
    if (now - nextFrame > period) {
        // More than a frame late (a load, a breakpoint): begin a new schedule from now.
        nextFrame = now + period;
        return 0;
    }
    const std::int64_t wait = nextFrame > now ? nextFrame - now : 0;
    nextFrame += period;
    return wait;
}

std::int64_t FrameLimiter::Wait()
{
    if (rate == 0)
        return 0;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    const std::int64_t nowMicroseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const std::int64_t wait = Advance(nowMicroseconds);
    if (wait > 0)
        std::this_thread::sleep_until(now + std::chrono::microseconds(wait));
    return wait > 0 ? wait : 0;
}
