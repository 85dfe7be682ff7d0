// A whole replay of arbitrary bytes read from memory: every refusal must leave nothing behind,
// every accepted replay must hold whole frames of checked records, and nothing may read or
// allocate beyond what the bytes hold.

#include "car/Replay.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReplayData replay;
    if (!ReadReplayFromMemory(replay, data, size)) {
        if (!replay.users.empty() || !replay.states.empty() || replay.info.userCount != 0)
            std::abort();
        return 0;
    }
    const std::size_t users = replay.users.size();
    if (users == 0 || int(users) != replay.info.userCount)
        std::abort();
    if (!replay.info.singleCar && replay.states.size() % users != 0)
        std::abort();
    std::uint32_t slots = 0;
    for (const ReplayUser& user : replay.users) {
        if (user.slot < 0 || user.slot >= kReplaySlotCount || user.carId < 0 || (slots & (1u << user.slot)))
            std::abort();
        slots |= 1u << user.slot;
        if (user.name[kReplayNameLength - 1] != 0)
            std::abort();
    }
    for (const CarStateRecord& state : replay.states) {
        if (state.flags & (kRecordFinish | kRecordAbsent))
            continue;
        if (state.gear < 0 || state.gear > 9 || !std::isfinite(state.position.x) || !std::isfinite(state.velocity.y) ||
            std::fabs(state.velocity.x) > 200.0f || !std::isfinite(state.accel))
            std::abort();
        for (const WheelStateRecord& wheel : state.wheels) {
            if (wheel.surface < 0 || wheel.surface > 9)
                std::abort();
        }
    }
    return 0;
}
