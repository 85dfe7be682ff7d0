// An owned car's wear word and the race car's wear: what a race starts with and what it reports,
// with the word's halves held to their 16 bits and nothing below empty.

#include "game/CarWearWord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(CarWearWordTest, TheWordGivesTheRaceItsDurabilityAndKilometresLeft)
{
    struct Case {
        int lifespan;
        std::uint32_t word;
        float durability;
        float kilometres;
    };
    const Case cases[] = {
        {1000, 0x00000000u, 100.0f, 1000.0f},   // a new car
        {1000, 0x0019012Cu, 75.0f, 700.0f},     // 25 % damage, 300 km used
        {1000, 0x0064FFFFu, 0.0f, 0.0f},        // wrecked and worn beyond its lifespan
        {1000, 0x00C80000u, 0.0f, 1000.0f},     // a damage word beyond 100 leaves nothing, not less
    };
    for (const Case& c : cases) {
        const RaceCarWear wear = WearFromWord(c.lifespan, c.word);
        EXPECT_FLOAT_EQ(wear.durability, c.durability) << std::hex << c.word;
        EXPECT_FLOAT_EQ(wear.lifespanKm, c.kilometres) << std::hex << c.word;
    }
}

TEST(CarWearWordTest, TheRaceReportsItsDamageHighAndItsKilometresUsedLow)
{
    struct Case {
        int lifespan;
        float durability;
        float kilometres;
        std::uint32_t word;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1000, 100.0f, 1000.0f, 0x00000000u},   // a race without a scratch or a metre
        {1000, 73.4f, 996.2f, 0x001B0004u},     // 100 - 73 damage; 1000 - 996 used
        {1000, -5.0f, -20.0f, 0x006403FCu},     // below empty: 100 damage at most, 1020 km used
        {70000, 100.0f, 0.0f, 0x0000FFFFu},     // more than the low half holds: held at its top
        {1000, nan, nan, 0x00640000u + 1000u},  // a car that reports no numbers: counted as empty
    };
    for (const Case& c : cases)
        EXPECT_EQ(WearWordAfterRace(c.lifespan, c.durability, c.kilometres), c.word)
            << c.durability << " " << c.kilometres;
    // A race start and its report without driving give the word back.
    const RaceCarWear wear = WearFromWord(1000, 0x0019012Cu);
    EXPECT_EQ(WearWordAfterRace(1000, wear.durability, wear.lifespanKm), 0x0019012Cu);
}

}  // namespace
