#include "game/RaceClock.h"

#include "core/Log.h"

#include <algorithm>

bool RaceFrameClock::Tick(std::uint32_t nowMs, int& frameMs)
{
    frameMs = 0;
    if (!started) {
        started = true;
        lastUpdateTime = nowMs;
        return false;
    }
    std::int64_t frame = std::int64_t(std::int32_t(nowMs - lastUpdateTime)) + carryMs;
    carryMs = 0;
    // The elapsed time now belongs to the carry or to this frame: the clock moves on either way.
    lastUpdateTime = nowMs;
    if (frame >= kMaxRaceFrameMs + 1) {
        carryMs = int(std::min<std::int64_t>(frame - kMaxRaceFrameMs, kMaxRaceCatchUpMs));
        frame = kMaxRaceFrameMs;
    } else if (frame < 1) {
        carryMs = int(std::max<std::int64_t>(frame, -kMaxRaceCatchUpMs));
        return false;
    }
    frameMs = int(frame);
    return true;
}

void RaceFrameClock::AddCarry(int ms)
{
    carryMs = int(std::clamp<std::int64_t>(std::int64_t(carryMs) + ms, -kMaxRaceCatchUpMs, kMaxRaceCatchUpMs));
}

void RaceClockSync::Reset()
{
    sampleSum = 0;
    offsetMs = 0;
    replies = 0;
}

void RaceClockSync::AddReply(std::uint32_t sentMs, std::uint32_t serverMs, std::uint32_t nowMs)
{
    const std::int64_t roundTrip = std::int64_t(nowMs) - std::int64_t(sentMs);
    const std::int64_t sample = std::int64_t(nowMs) - roundTrip / 2 - std::int64_t(serverMs);
    sampleSum += sample;
    ++replies;
    offsetMs = sampleSum / replies;
}

int RaceClockSync::CatchUpMs(std::uint32_t beginServerMs, std::uint32_t nowMs) const
{
    // Both clocks run modulo 2^32: a server clock that wrapped between the agreement and the begin
    // is still only the few milliseconds off that the difference gives, not four billion.
    const std::int64_t catchUp =
        std::int32_t(std::uint32_t(std::int64_t(nowMs) - (offsetMs + std::int64_t(beginServerMs))));
    if (catchUp > kMaxRaceCatchUpMs || catchUp < -kMaxRaceCatchUpMs) {
        LogError("RaceClock: begin time too far off, clamped; catchUp=%lld limit=%d", static_cast<long long>(catchUp),
                 kMaxRaceCatchUpMs);
        return catchUp > 0 ? kMaxRaceCatchUpMs : -kMaxRaceCatchUpMs;
    }
    return int(catchUp);
}
