// The reward tables of data/rules: loading section by section, race points, drift bonus,
// jackpot, team points and driver levels.

#include "game/RaceRewards.h"
#include "tests/support/TestPaths.h"

#include "RulesTestSupport.h"
#include "core/Random.h"

namespace {

// Checks the reward tables and the calculations that read them against the rules data. The tables
// are one global object, so the fixture empties it before and after each test and nothing loaded
// in one test reaches the next. Most tests load the tables first and then calculate; the loading
// tests damage the data tree beforehand to see which sections survive.
class RaceRewardsTest : public RulesDataTest {
protected:
    RaceRewardsTest() { GetRewardTables() = RewardTables(); }
    ~RaceRewardsTest() override { GetRewardTables() = RewardTables(); }
};

TEST_F(RaceRewardsTest, EverySectionLoads)
{
    ASSERT_TRUE(LoadRewardTables());
    EXPECT_TRUE(log.Errors().empty()) << log.All();
    const RewardTables& t = GetRewardTables();
    EXPECT_EQ(t.basePoint.size(), 13u);
    EXPECT_EQ(t.teamPoint.size(), 12u);
    EXPECT_EQ(t.courseBonus, (std::map<int, int>{{1, 110}, {2, 120}}));   // the random course has none
    EXPECT_EQ(t.carClassBonus.at(1), 60);
    EXPECT_EQ(t.teamBonus.at(2), (std::vector<int>{110, 90}));
    EXPECT_EQ(t.jackpot.size(), 2u);
    // Loading again keeps one jackpot list.
    ASSERT_TRUE(LoadRewardTables());
    // The reference t is bound to the global tables, so it shows the second load: still 2 entries,
    // where appending would give 4.
    EXPECT_EQ(t.jackpot.size(), 2u);
}

TEST_F(RaceRewardsTest, ABadSectionLeavesTheOthersLoaded)
{
    struct Case {
        const char* change;
        const char* line;
    };
    const Case cases[] = {
        {"missing rank 0", "missing entry for reward.basePoint"},
        {"rank 13", "invalid entry in reward.basePoint; rank=13"},
    };
    for (const Case& c : cases) {
        DataNode* base = Node("reward.basePoint");
        if (std::string(c.change) == "rank 13")
            base->SetInt("13", 5);
        else
            delete base->RemoveChildNamed("0");
        // Emptied first, so that values found below can only come from this load.
        GetRewardTables() = RewardTables();
        EXPECT_FALSE(LoadRewardTables()) << c.change;
        EXPECT_TRUE(log.Has(c.line)) << c.change;
        const RewardTables& t = GetRewardTables();
        // One bad rank drops the whole section; no partly filled table is left behind.
        EXPECT_TRUE(t.basePoint.empty()) << c.change;
        EXPECT_EQ(t.finishBonus, 120) << c.change;
        EXPECT_EQ(t.teamPoint.at(1), 20) << c.change;
        EXPECT_EQ(t.expPoint.size(), 13u) << c.change;
        EXPECT_EQ(t.jackpot.size(), 2u) << c.change;
        // Restores the data tree, otherwise the second case would also lack rank 0.
        CreateDataRoot(TestSourcePath("/data/rules/Data"));
    }
}

TEST_F(RaceRewardsTest, MissingSectionsAreEachSaidOnce)
{
    for (const char* key : {"teamPoint", "driftPoint", "jackpot", "carClassBonus"})
        delete Node("reward")->RemoveChildNamed(key);
    EXPECT_FALSE(LoadRewardTables());
    EXPECT_EQ(log.Count("no teamRankingPoint in reward.g"), 1);
    EXPECT_TRUE(log.Has("no drift point bouns in reward.g"));
    EXPECT_TRUE(log.Has("no jackpot in reward.g"));
    EXPECT_TRUE(log.Has("no carClassBonus in reward.g"));
    EXPECT_EQ(GetRewardTables().basePoint.size(), 13u);
    // Without its section the drift multiplier stays at 0.001 rather than falling to zero.
    EXPECT_EQ(GetRewardTables().driftMultiply, 0.001);
    EXPECT_FALSE(LoadTeamPointTable());
    DestroyDataRoot();
    EXPECT_FALSE(LoadRewardTables());
    EXPECT_TRUE(log.Has("no reward.g"));
}

TEST_F(RaceRewardsTest, BasePointsByPlaceAndDistance)
{
    ASSERT_TRUE(LoadRewardTables());
    RaceReward r;
    const Price base;
    CalcRacePoints(r, 1, 0, 10, 4, 0, 10, 0, true, 0, base, 0);
    // The key is 13 less the number of racers plus the place counted from 0: 13 - 4 + 0 = 9, and
    // for the last of four 13 - 4 + 3 = 12. A small field is thus paid from the lower end of the
    // table.
    EXPECT_EQ(r.basePoint, 20);     // key 9
    EXPECT_EQ(r.finishBonus, 120);
    CalcRacePoints(r, 1, 0, 10, 4, 3, 10, 0, true, 0, base, 0);
    EXPECT_EQ(r.basePoint, 7);      // key 12
    CalcRacePoints(r, 1, 0, 10, 4, 0, 6, 0, true, 0, base, 0);
    // Too few laps override the place: the winner gets key 0 after 6 of 10 laps, but key 9 again
    // after 7.
    EXPECT_EQ(r.basePoint, 5);      // key 0: 6 < 7 laps
    EXPECT_EQ(r.finishBonus, 100);
    EXPECT_EQ(r.driftBonus, 0);
    CalcRacePoints(r, 1, 0, 10, 4, 0, 7, 0, true, 0, base, 1);
    EXPECT_EQ(r.basePoint, 20);
    EXPECT_EQ(r.rate, 90);
    CalcRacePoints(r, 9, 0, 1, 1, 0, 1, 0, true, 0, base, 0);
    EXPECT_EQ(r.courseBonus, 0);
    EXPECT_TRUE(log.Has("invalid course=9 for race point calculation"));
}

TEST_F(RaceRewardsTest, TheTotalAndTheDriftBonus)
{
    RaceReward r;
    r.rate = 100;
    r.basePoint = 100;
    r.courseBonus = 110;
    r.lapBonus = 100;
    r.sharePercent = 100;
    r.carClassBonus = 50;
    r.finishBonus = 120;
    // The bonuses are percentages that add up instead of multiplying: 110 + 100 + 50 + 120 = 380
    // percent of the base point 100. No tables are loaded yet, so the total depends on the record
    // alone.
    EXPECT_EQ(RaceRewardTotal(r), 380);

    ASSERT_TRUE(LoadRewardTables());
    Price base;
    base.money = 20000;
    base.cash = 10;
    // The winner of a full field on course 1 (110 %), stage 0, class L1 (50 %), the whole race.
    CalcRacePoints(r, 1, 0, 3, 12, 0, 3, 0, false, 500, base, 0);
    EXPECT_EQ(r.points, 380);
    // A drift score of 500 at 0.001 gives half of the points: 380 * 0.5 = 190.
    EXPECT_EQ(r.driftBonus, 190);
    EXPECT_EQ(r.price.money, 190);
    EXPECT_EQ(r.price.cash, 10);
    EXPECT_EQ(r.driverExp, 190);
    // An owned car: the class bonus doubled and nothing to pay.
    CalcRacePoints(r, 1, 0, 3, 12, 0, 3, 0, true, 500, base, 0);
    EXPECT_EQ(r.carClassBonus, 100);
    // The doubled class bonus adds another 50 percent of the base point 100 to the earlier 380.
    EXPECT_EQ(r.points, 430);
    EXPECT_EQ(r.price.money, 0);
    EXPECT_EQ(r.price.cash, 0);
    // A huge drift score is bounded by the points.
    CalcRacePoints(r, 1, 0, 3, 12, 0, 3, 0, true, 2000000000, base, 0);
    EXPECT_EQ(r.driftBonus, 430);
}

TEST_F(RaceRewardsTest, ASeedOfZeroOrOnePaysTheFirstBonus)
{
    ASSERT_TRUE(LoadRewardTables());
    for (int seed : {0, 1}) {
        GetRewardTables().jackpotSeed = seed;
        // A fixed seed makes the draw repeatable, though the paint check below accepts either of
        // two values and so does not depend on the exact sequence.
        GlobalRandom().Seed(11);
        std::vector<RewardRecord> out;
        DrawJackpot(out, 2.5);
        // Has to stop the test on failure, as the lines below index four records.
        ASSERT_EQ(out.size(), 4u) << seed;
        EXPECT_EQ(out[0].kind, 1);
        EXPECT_EQ(out[0].payload[0], 250);
        EXPECT_EQ(out[1].kind, 3);
        EXPECT_EQ(out[1].payload[0], 102);
        EXPECT_EQ(out[1].payload[2], 2);
        EXPECT_EQ(out[1].payload[3], 900);   // the car's lifespan
        // The car's random paint follows it.
        EXPECT_EQ(out[2].kind, 4);
        EXPECT_EQ(out[2].payload[1], 102);
        EXPECT_EQ(out[2].payload[2], 21);
        EXPECT_TRUE(out[2].payload[3] == 1 || out[2].payload[3] == 3);
        EXPECT_EQ(out[3].kind, 4);
        EXPECT_EQ(out[3].payload[2], 36);
        EXPECT_EQ(out[3].payload[3], 1);
        EXPECT_EQ(out[3].payload[5], 3);   // three shots
        for (const RewardRecord& reward : out)
            EXPECT_EQ(reward.reason, 19);
    }
    GetRewardTables().jackpot.clear();
    // Starts with three records to show that an empty jackpot list still clears the caller's
    // vector.
    std::vector<RewardRecord> none(3);
    DrawJackpot(none, 1.0);
    EXPECT_TRUE(none.empty());
}

TEST_F(RaceRewardsTest, TeamPointsAndDriverLevels)
{
    ASSERT_TRUE(LoadTeamPointTable());
    EXPECT_EQ(TeamPoint(1, 5000), 25);
    // The limit of 5000 is inclusive; one above it leaves the plain 20 points of first place.
    EXPECT_EQ(TeamPoint(1, 5001), 20);
    EXPECT_EQ(TeamPoint(13, 9000), 0);
    EXPECT_EQ(DriverExpForLevel(1), 0);
    // Each level costs 100 more than the one before: 200, then 200 + 300 = 500, then 500 + 400 =
    // 900.
    EXPECT_EQ(DriverExpForLevel(2), 200);
    EXPECT_EQ(DriverExpForLevel(3), 500);
    EXPECT_EQ(DriverExpForLevel(4), 900);
    // The sum for this level is far beyond 32 bits, so the result stops at the largest int instead
    // of wrapping.
    EXPECT_EQ(DriverExpForLevel(1000000), 2147483647);
    DestroyDataRoot();
    // Level 3 gave 500 above; with the data root gone it gives 0 and logs an error, so the value
    // is not kept from the earlier call.
    EXPECT_EQ(DriverExpForLevel(3), 0);
    EXPECT_TRUE(log.Has("Cannot find driver experience value in reward.g"));
}

}  // namespace
