// A ghost of arbitrary replay bytes, as a time attack takes the player's stored best or the car's
// best from the server: read from memory, set into its slot and sampled across its lap and far
// past both ends. A ghost that is taken gives a sound state at every time (never one read from
// outside its states, never a blend that overflows), and the best lap it sets is never negative.

#include "car/Replay.h"
#include "game/TimeAttack.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReplayData replay;
    if (!ReadReplayFromMemory(replay, data, size))
        return 0;
    TimeAttack attack;
    const int slot = (size & 1) ? kGhostModeCar : kGhostModeMine;
    if (!attack.SetGhost(slot, std::move(replay))) {
        if (attack.HasGhost(slot))
            std::abort();
        return 0;
    }
    if (!attack.HasGhost(slot) || attack.GetBestLap() < 0)
        std::abort();
    attack.SetGhostMode(slot);
    const GhostLap& ghost = attack.Ghost(slot);
    const std::int64_t interval = ghost.info.interval > 0 ? ghost.info.interval : kLapRecordIntervalMs;
    const std::int64_t length = std::int64_t(ghost.states.size()) * interval;
    const std::int64_t times[] = {std::numeric_limits<std::int32_t>::min(), -1, 0, 1, interval / 2, interval,
                                  length / 3, length - 1, length, length + interval,
                                  std::numeric_limits<std::int32_t>::max()};
    for (std::int64_t t : times) {
        if (t < std::numeric_limits<std::int32_t>::min() || t > std::numeric_limits<std::int32_t>::max())
            continue;
        CarStateRecord state;
        state.Clear();
        if (!attack.SampleGhost(static_cast<std::int32_t>(t), state))
            std::abort();
        if (!IsSoundCarState(state))
            std::abort();
    }
    return 0;
}
