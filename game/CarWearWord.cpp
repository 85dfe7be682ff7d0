#include "game/CarWearWord.h"

#include "game/GameDataHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int64_t kWordHalfMax = 0xFFFF;
constexpr float kWearFullDurability = 100.0f;   // percent

// Truncated toward zero; NaN counts as 0.
std::int64_t Truncated(float value)
{
    return std::isfinite(value) ? static_cast<std::int64_t>(std::clamp(value, -1e9f, 1e9f)) : 0;
}

}  // namespace

RaceCarWear WearFromWord(int fullLifespanKm, std::uint32_t word)
{
    RaceCarWear wear;
    const int damage = static_cast<int>(word >> 16);
    const int used = static_cast<int>(word & 0xFFFFu);
    wear.durability = std::max(0.0f, kWearFullDurability - static_cast<float>(damage));
    wear.lifespanKm = static_cast<float>(std::max(0, fullLifespanKm - used));
    return wear;
}

std::uint32_t WearWordAfterRace(int fullLifespanKm, float durability, float lifespanKm)
{
    const std::int64_t damage = std::clamp<std::int64_t>(100 - Truncated(durability), 0, 100);
    const std::int64_t used = std::clamp<std::int64_t>(fullLifespanKm - Truncated(lifespanKm), 0, kWordHalfMax);
    return ItemKeyMake(static_cast<std::uint32_t>(damage), static_cast<std::uint32_t>(used));
}
