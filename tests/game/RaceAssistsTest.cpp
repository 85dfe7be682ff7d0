// The race's assists: the slip stream behind a car, the catch-up curve, the frontal-area handicap
// by position, the booster refill by the gap to the leader (also with a table whose smallest rate
// would be 0), the driver's fatigue and mood, and the tables' limits of 10 and 20 entries.

#include "game/RaceAssists.h"
#include "tests/support/TestPaths.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Random.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the race assists as plain calculations on small hand-made inputs: the slip stream from
// positions and velocities, the table lookups, and the driver's abilities under fatigue and mood.
// AssistTables supplies the rates and curves, and BoosterRefill turns a rate into charge over
// several frames, carrying the unused time in its accumulator. The last two tests fill the tables
// from data nodes instead, first from text with too many entries and then from the game's own
// files. Only that last test touches the shared data root, which it creates and destroys itself.
TEST(RaceAssistsTest, TheSlipStreamBehindACar)
{
    struct Case {
        const char* what;
        Vector3 aheadVelocity;
        Vector3 behindPosition;
        float expected;
    };
    // The car ahead drives along +y from the origin. With both cars at one point there is no
    // direction between them, and the result still has to be 0.
    const Case cases[] = {
        {"10 m behind at 100 m/s", {0, 100, 0}, {0, -10, 0}, 0.96f},
        {"50 m behind", {0, 100, 0}, {0, -50, 0}, 0.0f},
        {"ahead stands still", {0, 0, 0}, {0, -10, 0}, 0.0f},
        {"both at one point", {0, 100, 0}, {0, 0, 0}, 0.0f},
        {"beside, not behind", {0, 100, 0}, {10, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        const Vector3 positions[2] = {{0, 0, 0}, c.behindPosition};
        // When the car ahead stands still the other keeps moving at 100 m/s, so the expected 0
        // comes from the car ahead alone.
        const Vector3 velocities[2] = {c.aheadVelocity, c.aheadVelocity.IsNonZero() ? c.aheadVelocity : Vector3{0, 100, 0}};
        // Starting from -1 proves that the function writes both entries, the zeros included.
        float slip[2] = {-1.0f, -1.0f};
        ComputeSlipStream(positions, velocities, 2, slip);
        EXPECT_NEAR(slip[1], c.expected, 1e-5f) << c.what;
        EXPECT_EQ(slip[0], 0.0f) << c.what;
    }
}

TEST(RaceAssistsTest, TheFrontalAreaByPosition)
{
    AssistTables tables;
    DriverAbilities driver;
    EXPECT_NEAR(ComputeLocalAssists(tables, 6, 0, 0.0f, false, driver).frontalArea, 0.5f, 1e-6f) << "leader of 6";
    EXPECT_NEAR(ComputeLocalAssists(tables, 6, 5, 20.0f, true, driver).frontalArea, 0.0f, 1e-6f) << "last of 6";
    // By position alone the third of six would get 0.3; a gap of 201 m passes the default limit of
    // 200 m and gives 0.
    const LocalAssists far = ComputeLocalAssists(tables, 6, 2, 201.0f, true, driver);
    EXPECT_TRUE(far.rankIgnored);
    EXPECT_NEAR(far.frontalArea, 0.0f, 1e-6f) << "more than 200 m behind";
    // Spirit counts more than 30 m behind the leader; concentration lowers the tyre wear.
    driver.effective[DriverAbilities::kSpirit] = 25;
    driver.effective[DriverAbilities::kConcentration] = 40;
    const LocalAssists spirited = ComputeLocalAssists(tables, 6, 2, 50.0f, true, driver);
    // The share falls evenly from 0.5 for the leader to 0 for the last, so position 2 of 6 gets
    // 0.5 * 3 / 5 = 0.3. Spirit 25 takes off 0.5, and the result of -0.2 is not clamped at 0.
    EXPECT_NEAR(spirited.frontalArea, 0.3f - 0.5f, 1e-6f);
    EXPECT_NEAR(spirited.tyreWear, 0.6f, 1e-6f);
}

TEST(RaceAssistsTest, TheCatchUpCurve)
{
    AssistTables tables;
    EXPECT_EQ(tables.CatchUp(50.0f), 1.0f) << "no curve";
    // A single point has no neighbour to interpolate with, so its value holds at any gap on either
    // side.
    tables.catchUpCurve = {{0.0f, 1.2f}};
    EXPECT_EQ(tables.CatchUp(-500.0f), 1.2f);
    EXPECT_EQ(tables.CatchUp(500.0f), 1.2f);
    // Between points the curve is linear: 50 lies halfway from 1.0 to 1.2 and gives 1.1. Beyond
    // the first and last points the end values hold.
    tables.catchUpCurve = {{-100.0f, 0.9f}, {0.0f, 1.0f}, {100.0f, 1.2f}};
    EXPECT_NEAR(tables.CatchUp(-300.0f), 0.9f, 1e-6f);
    EXPECT_NEAR(tables.CatchUp(-50.0f), 0.95f, 1e-6f);
    EXPECT_NEAR(tables.CatchUp(50.0f), 1.1f, 1e-6f);
    EXPECT_NEAR(tables.CatchUp(300.0f), 1.2f, 1e-6f);
}

TEST(RaceAssistsTest, TheBoosterRefillByTheGapToTheLeader)
{
    AssistTables tables;
    // Values are seconds of charge per second and rates are in milliseconds, so 0.5 gives 500. A
    // gap beyond the last entry gets no refill.
    tables.boosterRefill = {{100.0f, 0.5f}, {300.0f, 1.0f}};
    EXPECT_EQ(tables.RefillRate(150.0f), 1000) << "the first entry that covers the gap";
    EXPECT_EQ(tables.RefillRate(50.0f), 500);
    EXPECT_EQ(tables.RefillRate(301.0f), 0);
    EXPECT_EQ(tables.MinRefillRate(), 500);
    // 1000 ms per second for one second of frames, in periods of 2 ms (the smallest rate's); the
    // last period waits in the accumulator.
    BoosterRefill refill;
    int amount = 0;
    for (int i = 0; i < 100; ++i)
        refill.Run(10, tables.RefillRate(150.0f), tables.MinRefillRate(), amount, 100000, i * 10);
    // A period runs only while the accumulator holds more than 2 ms. The first frame of 10 ms
    // therefore adds 8 and leaves 2, and each of the other 99 adds 10: 8 + 990 = 998.
    EXPECT_EQ(amount, 998);
    EXPECT_EQ(refill.accumulatorMs, 2);
    // A rate of 0 empties the accumulator.
    refill.Run(10, 0, 500, amount, 100000, 1000);
    EXPECT_EQ(refill.accumulatorMs, 0);
    // A value below 0.001 would make the smallest rate 0 and the period 0: it is taken as 1 ms/s.
    tables.boosterRefill = {{100.0f, 0.0001f}, {300.0f, 1.0f}};
    EXPECT_EQ(tables.MinRefillRate(), 1);
    amount = 0;
    BoosterRefill slow;
    // The smallest rate of 1 makes the period 1000 ms. Of the 2000 ms one period is paid out and
    // the other waits, as 1000 is not more than 1000.
    slow.Run(2000, 1000, tables.MinRefillRate(), amount, 100000, 0);
    EXPECT_EQ(amount, 1000);
    // The capacity holds.
    slow.Run(5000, 1000, 1, amount, 1500, 0);
    EXPECT_EQ(amount, 1500);
}

TEST(RaceAssistsTest, FatigueLowersTheAbilitiesByTheStrengthLeft)
{
    struct Case {
        int strengthAfter;
        float k;   // 0: unchanged
    };
    // No strength left is the hardest case (0.3); 5 and even -3 give 0.6, and 11 changes nothing.
    for (const Case c : {Case{0, 0.3f}, Case{5, 0.6f}, Case{-3, 0.6f}, Case{11, 0.0f}}) {
        DriverAbilities driver;
        for (int k = 0; k < DriverAbilities::kCount; ++k)
            driver.base[k] = driver.effective[k] = 50;
        // An effective value that differs from the base shows which one is scaled: 0.6 of the base
        // 50 gives 30, whereas 0.6 of 47 would give 28.
        driver.effective[DriverAbilities::kConcentration] = 47;
        // The argument is the strength to take off: 45 leaves 5. The result may go below 0.
        driver.ApplyFatigue(50 - c.strengthAfter);
        EXPECT_EQ(driver.effective[DriverAbilities::kStrength], c.strengthAfter);
        const int expected = c.k == 0.0f ? 47 : int(50.0f * c.k);
        EXPECT_EQ(driver.effective[DriverAbilities::kConcentration], expected) << c.strengthAfter;
        EXPECT_EQ(driver.effective[DriverAbilities::kAttraction], c.k == 0.0f ? 50 : int(50.0f * c.k)) << c.strengthAfter;
    }
}

TEST(RaceAssistsTest, TheMoodRollShiftsTheAbilitiesByTheCondition)
{
    MersenneTwister random;
    // A fixed seed repeats the same rolls on each run, so the counts below cannot fail by chance.
    random.Seed(314159);
    int moods[4] = {};
    for (int i = 0; i < 900; ++i) {
        DriverAbilities driver;
        driver.base[DriverAbilities::kCondition] = 20;
        driver.base[DriverAbilities::kSpirit] = 10;
        driver.RollDriverMood(random);
        ++moods[driver.mood];
        // Indexed by mood: a spirit of 10 becomes 6, 10, 14 or 19.
        const int delta[4] = {-4, 0, 4, 9};
        EXPECT_EQ(driver.effective[DriverAbilities::kSpirit], 10 + delta[driver.mood]);
        EXPECT_EQ(driver.effective[DriverAbilities::kCondition], 20) << "the condition itself stays";
    }
    EXPECT_NEAR(moods[0], 100, 40);
    EXPECT_NEAR(moods[1], 600, 60);
    EXPECT_NEAR(moods[2], 200, 50);
    EXPECT_LE(moods[3], 2);
}

TEST(RaceAssistsTest, TheTablesKeepTenRefillAndTwentyCurveEntries)
{
    // Indentation makes the nesting that the parser reads, so the spaces in these strings matter.
    std::string text = "carphysics\n    cheatBonus\n        frontalAreaByRank 0.2\n        boosterRefill\n";
    for (int i = 1; i <= 11; ++i)
        text += "            entry\n                dist " + std::to_string(i * 100) + "\n                value 1\n";
    text += "ai\n    setup\n        catchUpCurve\n";
    for (int i = 1; i <= 21; ++i)
        text += "            point\n                distance " + std::to_string(i * 10) + "\n                skill " +
                std::to_string(i) + "\n";
    DataNode root("root");
    ASSERT_TRUE(root.ParseText(text.c_str()));
    LogCapture log;
    const AssistTables tables = AssistTables::Read(&root);
    EXPECT_EQ(tables.boosterRefill.size(), 10u);
    // The first ten entries are kept and the eleventh, at 1100, is dropped; likewise the curve
    // ends at its twentieth point.
    EXPECT_EQ(tables.boosterRefill.back().distance, 1000.0f);
    EXPECT_EQ(tables.catchUpCurve.size(), 20u);
    EXPECT_EQ(tables.catchUpCurve.back().value, 20.0f);
    EXPECT_NEAR(tables.frontalAreaByRank, 0.2f, 1e-6f);
    // The text does not give this limit, so the default stays.
    EXPECT_EQ(tables.frontalAreaByRankIgnore, 200.0f);
}

TEST(RaceAssistsTest, TheGamesOwnTablesRead)
{
    CreateDataRoot(GameSourcePath("/Asset/Data"));
    const AssistTables tables = AssistTables::Read(GetDataRoot());
    // These counts follow the game's data files and change with them.
    EXPECT_EQ(tables.catchUpCurve.size(), 5u);
    EXPECT_EQ(tables.boosterRefill.size(), 3u);
    EXPECT_NEAR(tables.CatchUp(0.0f), 1.0f, 1e-6f);
    DestroyDataRoot();
}

}  // namespace
