// The race's clock against a channel server: time-sync replies with any clocks, begin times of
// any value, and frames at any device time, in any order, through the race flow's states as the
// race scene drives it (each begin event starts the countdown). Whatever the server's clocks say,
// the agreement's offset is the mean of its samples, a begin is caught up by at most
// kMaxRaceCatchUpMs either way (however many begins come before a frame), every frame the race simulates lasts 1 to kMaxRaceFrameMs, and the
// simulated time only moves forward.
//
// Input: records of an operation byte and three little-endian u32 values a, b, c:
//   0 a time-sync reply (sent a, server b, arrived c)     1 a begin at server time a, seen at c
//   2 a frame at device time a                            3 the best runs are there (restart)
//   4 the local car finished (deadline a)                 5 the server ended the race
//   6 the results arrived                                 7 the jumps are over

#include "game/RaceClock.h"
#include "game/RaceFlow.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class Host final : public RaceFlowHost {
public:
    std::int32_t GetSimulatedTime() const override { return static_cast<std::int32_t>(simulated); }
    void Simulate(int frameMs) override
    {
        if (frameMs < 1 || frameMs > kMaxRaceFrameMs)
            std::abort();
        simulated += frameMs;
    }
    void PlayOpening(int frameMs) override
    {
        if (frameMs < 1 || frameMs > kMaxRaceFrameMs)
            std::abort();
    }
    std::int64_t simulated = 0;
};

std::uint32_t U32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Host host;
    RaceFlow flow;
    flow.Setup(&host, true, true);
    RaceClockSync sync;
    std::int64_t sampleSum = 0;
    for (; size >= 13; data += 13, size -= 13) {
        const std::uint32_t a = U32(data + 1);
        const std::uint32_t b = U32(data + 5);
        const std::uint32_t c = U32(data + 9);
        const std::int64_t before = host.simulated;
        switch (data[0] % 8) {
        case 0: {
            flow.OnTimeSyncReply(a, b, c);
            // The agreement on its own: the mean of the samples, truncated toward zero.
            sync.AddReply(a, b, c);
            const std::int64_t roundTrip = std::int64_t(c) - std::int64_t(a);
            sampleSum += std::int64_t(c) - roundTrip / 2 - std::int64_t(b);
            if (sync.GetOffsetMs() != sampleSum / sync.GetReplyCount())
                std::abort();
            const int catchUp = sync.CatchUpMs(b, c);
            if (catchUp > kMaxRaceCatchUpMs || catchUp < -kMaxRaceCatchUpMs)
                std::abort();
            break;
        }
        case 1:
            if (flow.BeginRace(a, c))
                flow.StartCountdown(b % 2 ? kRaceShortCountdownMs : kRaceCountdownMs);
            break;
        case 2:
            flow.Update(a);
            break;
        case 3:
            flow.OnRestartRace();
            break;
        case 4:
            flow.OnLocalFinished(static_cast<std::int32_t>(a));
            break;
        case 5:
            flow.OnEndRace();
            break;
        case 6:
            flow.OnRaceEnding();
            break;
        default:
            flow.OnJumpsOver();
            break;
        }
        if (host.simulated < before || flow.GetClock().GetCarryMs() > kMaxRaceCatchUpMs ||
            flow.GetClock().GetCarryMs() < -kMaxRaceCatchUpMs)
            std::abort();
    }
    return 0;
}
