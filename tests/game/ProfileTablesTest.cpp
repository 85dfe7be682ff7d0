// Best laps in rank order and championship medals.

#include "game/ProfileTables.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the best laps per car class and course, and the medals per championship race, through the
// tables' public calls and the error log. Each test builds its own ProfileTables, so nothing
// carries over between tests. Laps go in through RecordClassBestLap and come back through this
// helper, which reduces the ranked entries to their times; a time of 0 stands for an empty rank.
// Medals go in race by race and come back singly, as a list or as one championship medal.
std::vector<int> Times(const ProfileTables& tables, int carClass, int courseId)
{
    ClassBestLap laps[kBestLapRanks];
    tables.GetClassBestLaps(carClass, courseId, laps);
    return {laps[0].lapTime, laps[1].lapTime, laps[2].lapTime};
}

TEST(ProfileTablesTest, ANewBestLapIsInsertedAndTheRestMoveDown)
{
    struct Case {
        int lap;
        std::vector<int> after;
        bool recorded;
    };
    // From 50, 60, 70 each time.
    const Case cases[] = {
        {55, {50, 55, 60}, true},
        {40, {40, 50, 60}, true},
        {65, {50, 60, 65}, true},
        {70, {50, 60, 70}, false},
        {80, {50, 60, 70}, false},
    };
    for (const Case& c : cases) {
        ProfileTables tables;
        // Added fastest first, so each lap takes the next empty rank; an empty rank reads 0 but
        // must not count as a faster lap.
        for (int t : {50, 60, 70})
            ASSERT_TRUE(tables.RecordClassBestLap(2, 5, {101, t}));
        // A lap must be strictly faster than one it displaces: 70 only ties the third and is
        // refused.
        EXPECT_EQ(tables.RecordClassBestLap(2, 5, {102, c.lap}), c.recorded) << c.lap;
        EXPECT_EQ(Times(tables, 2, 5), c.after) << c.lap;
    }
    ProfileTables tables;
    ASSERT_TRUE(tables.RecordClassBestLap(0, 1, {7, 90}));
    ClassBestLap laps[kBestLapRanks];
    tables.GetClassBestLaps(0, 1, laps);
    EXPECT_EQ(laps[0].carId, 7);
    EXPECT_EQ(Times(tables, 0, 2), (std::vector<int>{0, 0, 0}));
}

TEST(ProfileTablesTest, SlotsOutsideTheTableAreRefused)
{
    LogCapture log;
    ProfileTables tables;
    // One step past each end: the table runs from class 0, course 1 to class 5, course 34.
    for (auto slot : {std::pair{-1, 1}, std::pair{6, 1}, std::pair{0, 0}, std::pair{0, 35}}) {
        EXPECT_FALSE(tables.RecordClassBestLap(slot.first, slot.second, {1, 10}));
        EXPECT_EQ(Times(tables, slot.first, slot.second), (std::vector<int>{0, 0, 0}));
    }
    EXPECT_TRUE(tables.RecordClassBestLap(5, 34, {1, 10}));
    // Four bad slots, each with one refused write and one refused read, make eight errors.
    EXPECT_EQ(log.Errors().size(), 8u);
}

TEST(ProfileTablesTest, TheChampionshipMedalIsTheLowestOfAllItsRaces)
{
    ProfileTables tables;
    const struct {
        std::vector<int> medals;
        int races;
        int expected;
    } cases[] = {
        {{3, 0, 2}, 3, 0},
        {{3, 2, 2}, 3, 2},
        {{3, 3, 3}, 3, 3},
        {{3, 3}, 3, 0},     // a race not run yet
    };
    // All cases share one table, so each takes a new id to keep its medals apart.
    int id = 1;
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < c.medals.size(); ++i)
            tables.SetChampionshipRaceMedal(id, static_cast<int>(i), c.medals[i]);
        EXPECT_EQ(tables.GetChampionshipMedal(id, c.races), c.expected) << id;
        ++id;
    }
    EXPECT_EQ(tables.GetChampionshipMedal(99, 3), 0);
    EXPECT_EQ(tables.GetChampionshipMedal(1, 0), 0);
}

TEST(ProfileTablesTest, AMedalOfALaterRaceFillsTheRacesBeforeWithNone)
{
    LogCapture log;
    ProfileTables tables;
    ASSERT_TRUE(tables.SetChampionshipRaceMedal(4, 4, 2));
    ASSERT_EQ(tables.GetChampionshipResults().size(), 1u);
    EXPECT_EQ(tables.GetChampionshipResults()[0].raceMedals, (std::vector<int>{0, 0, 0, 0, 2}));
    EXPECT_EQ(tables.GetChampionshipRaceMedal(4, 4), 2);
    EXPECT_EQ(tables.GetChampionshipRaceMedal(4, 5), 0);
    // Stored as given, better or worse.
    tables.SetChampionshipRaceMedal(4, 4, 1);
    EXPECT_EQ(tables.GetChampionshipRaceMedal(4, 4), 1);
    // Races 64 and -1 are refused with one error apiece, and the list keeps its five entries.
    EXPECT_FALSE(tables.SetChampionshipRaceMedal(4, 64, 3));
    EXPECT_FALSE(tables.SetChampionshipRaceMedal(4, -1, 3));
    EXPECT_EQ(tables.GetChampionshipResults()[0].raceMedals.size(), 5u);
    EXPECT_EQ(log.Errors().size(), 2u);
}

}  // namespace
