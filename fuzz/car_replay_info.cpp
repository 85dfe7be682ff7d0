// The header, information and drivers of a replay of arbitrary bytes, as the replay lists read
// them: a refusal leaves nothing, an accepted list holds only checked drivers and says how many.

#include "car/Replay.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReplayData replay;
    if (!ReadReplayInfoFromMemory(replay, data, size)) {
        if (!replay.users.empty() || replay.info.userCount != 0)
            std::abort();
        return 0;
    }
    if (replay.users.empty() || int(replay.users.size()) != replay.info.userCount || !replay.states.empty())
        std::abort();
    std::uint32_t slots = 0;
    for (const ReplayUser& user : replay.users) {
        if (user.slot < 0 || user.slot >= kReplaySlotCount || user.carId < 0 || (slots & (1u << user.slot)))
            std::abort();
        slots |= 1u << user.slot;
    }
    return 0;
}
