// A championship race of the game's Harbour Cup from start to finish in offline play: the room it
// is driven in, the prize by place and the medal of a race (a table of places against stored
// medals and series order), the finish rewards of the championship's medal, applied once and
// shown once, and the presents of a reward list.

#include "game/ChampionshipRace.h"
#include "tests/support/TestPaths.h"

#include "RulesTestSupport.h"
#include "core/ConfigValue.h"
#include "core/Random.h"
#include "game/AiOpponents.h"
#include "game/CarStats.h"
#include "game/Championships.h"
#include "game/OfflineSession.h"
#include "game/ProfileTables.h"
#include "game/session/GameSession.h"
#include "game/session/OfflineAnswers.h"

#include <string>
#include <vector>

namespace {

// Plays championship races through the one global game session and checks the outcome from two
// sides: what the session and the profile tables hold afterwards, and which callbacks reached the
// listener. The fixture loads the game's strings and championships, gives the player one class 2
// car and selects it. A test then stores earlier medals if it needs them, starts a race, ends it
// with Finish and compares prize, money and medals. StartChampionshipRace has to succeed before
// Finish, because EndRace settles the race in progress. The session keeps a pointer to the
// listener, so both live exactly as long as one test.
class ChampionshipListener : public SessionListener, public RaceListener, public ProgressListener, public RoomListener {
public:
    // Copies the records, so that the test can read them after the callback has returned and need
    // not rely on the pointer staying valid.
    void OnRecv1169(std::uint32_t value, int count, const RaceRecord* records) override
    {
        bestValue = value;
        best.assign(records, records + count);
    }
    void OnStartLoading() override { ++loadings; }
    // Setting ownPrize to 0 first keeps two outcomes apart: -1 means that no race has ended yet, 0
    // that one ended and paid the player nothing. The player is the result whose slot is 0,
    // wherever it stands in the list.
    void OnRaceEnding(int count, const RaceReward* results, const bool*, const DriverInfo&, int, const ByteList*) override
    {
        ++endings;
        ownPrize = 0;
        for (int i = 0; i < count; ++i)
            if (results[i].slot == 0)
                ownPrize = results[i].points;
    }
    void OnRewards(int kind, int count, const RewardRecord*) override { shown.push_back({kind, count}); }
    int loadings = 0;
    int endings = 0;
    int ownPrize = -1;
    std::vector<std::pair<int, int>> shown;   // kind, count
    // Starts at a value that the best lap test does not expect, so a callback that never comes
    // fails the comparison.
    std::uint32_t bestValue = 99;
    std::vector<RaceRecord> best;
};

class ChampionshipRaceTest : public RulesDataTest {
protected:
    // Uses EXPECT throughout, since a fatal ASSERT returns from its function and cannot be used in
    // a constructor. The listener member is already built when the body runs, so its address can
    // be handed to the session here.
    ChampionshipRaceTest() : RulesDataTest(GameSourcePath("/Asset"))
    {
        EXPECT_TRUE(LoadStringTable("Data/string/english.g"));
        EXPECT_TRUE(LoadChampionships());
        cup = IdCatalog::IdOf("championship", "championship.harbourCup");
        sample = IdCatalog::IdOf("car", "car.sample");
        CarStat stat;
        stat.carClass = 2;
        stat.grade = 100;
        stat.drivetrain = 1;
        stat.mass = 1150.0f;
        SetCarStat(sample, stat);
        // The profile tables are global: a medal left by another test would change which prizes
        // are paid.
        GetProfileTables().Clear();
        CreateGameSession(nullptr, 0);
        GameSession& session = *GetGameSession();
        session.SetListener(&listener);
        session.StartOfflineRace();
        // The 2 in second place is the item id that the spec and SelectCar use again below; the
        // three have to agree.
        session.SetOwnedCars({OwnedCar{static_cast<std::uint32_t>(sample), 2, 0, 0}});
        CarSpec spec;
        spec.itemId = 2;
        spec.carId = sample;
        spec.carClass = 2;
        spec.grade = 100;
        ComputeOwnedCarStat(spec);
        session.SelectCar(2, 1);
        // The next item given takes number 3 and moves the counter to 4, which the series test
        // checks after the rocket booster.
        session.Garage().SetItemCounter(3);
        GlobalRandom().Seed(7);
    }
    // The session goes first, while the listener it points to and the tables it works with still
    // exist; members are destroyed only after this body.
    ~ChampionshipRaceTest() override
    {
        DestroyGameSession();
        ClearOwnedCarStats();
        GetProfileTables().Clear();
        ClearChampionships();
        ClearAiPlayers();
        ClearCarStats();
        ClearConfigValues();
    }
    // Ends the current race with the player (seat 0) at place (0 first) among four.
    void Finish(int place)
    {
        // The list holds seats in finishing order, so inserting 0 at the index sets the player's
        // place: Finish(1) gives 1, 0, 2, 3. The place must lie within 0 to 3, as a larger one
        // would put the iterator past the end.
        std::vector<int> seats = {1, 2, 3};
        seats.insert(seats.begin() + place, 0);
        GetGameSession()->EndRace(4, seats.data(), 0, Price());
    }

    ChampionshipListener listener;
    int cup = 0;
    int sample = 0;
};

// No medal is stored for the first race here, yet the second one starts: the series order decides
// what a race counts for, not whether it can be driven.
TEST_F(ChampionshipRaceTest, TheSecondRaceStartsInAnOfflineRoomWithTheAiField)
{
    ASSERT_GE(cup, 0);
    ASSERT_TRUE(StartChampionshipRace(cup, 1));
    GameSession& session = *GetGameSession();
    EXPECT_EQ(std::u16string(session.Room().GetRoomTitle()), u"test drive");
    EXPECT_EQ(session.Room().GetGameMode(), 3u);
    EXPECT_EQ(session.Room().GetPlayerLimit(), 10u);
    EXPECT_EQ(session.GetRoomFlagA(), 1);
    EXPECT_EQ(session.Room().GetRoomFlagB(), 1);
    EXPECT_EQ(session.Room().GetRoomFlagC(), 1);
    EXPECT_EQ(session.Room().GetRoomFlagD(), 0);
    EXPECT_EQ(static_cast<int>(session.GetCourseId()), IdCatalog::IdOf("course", "course.pineValley"));  // the cup's second round
    EXPECT_EQ(session.Room().GetStage(), 0);
    EXPECT_TRUE(session.Progress().IsChampionshipActive());
    EXPECT_EQ(session.Progress().GetChampionshipId(), cup);
    EXPECT_EQ(session.Progress().GetChampionshipRaceIndex(), 1);
    EXPECT_EQ(listener.loadings, 1);
    int opponents = 0;
    // Seat 0 is the player's, so the count begins at 1. The three opponents make up the field of
    // four that Finish reports.
    for (int seat = 1; seat < kDriverSlotCount; ++seat) {
        const RoomSlot& slot = session.GetRoomSlots()[seat];
        if (slot.state != kSlotTaken)
            continue;
        ++opponents;
        EXPECT_GE(slot.skill, 0.8f);
        EXPECT_LE(slot.skill, 1.0f);
        EXPECT_GE(slot.aggressiveness, 0.5f);
        EXPECT_LE(slot.aggressiveness, 1.0f);
        EXPECT_NE(slot.aiPlayerId, 0u);
    }
    EXPECT_EQ(opponents, 3);
}

TEST_F(ChampionshipRaceTest, RacesOutsideTheChampionshipAreRefused)
{
    // The cup has two courses, so 2 is the first index past the end.
    EXPECT_FALSE(StartChampionshipRace(cup, 2));
    EXPECT_TRUE(log.Has("Championship: race index beyond the courses; championship=" + std::to_string(cup) +
                        " race=2 races=2"));
    EXPECT_FALSE(StartChampionshipRace(cup, -1));
    EXPECT_FALSE(StartChampionshipRace(-1, 0));
    EXPECT_FALSE(StartChampionshipRace(99, 0));
    // After all the refusals the session must be untouched: no championship marked active and no
    // loading begun.
    EXPECT_FALSE(GetGameSession()->Progress().IsChampionshipActive());
    EXPECT_EQ(listener.loadings, 0);
}

// The medal follows from the place alone, 3 for a win down to 0 for fourth. The prize is paid only
// when that medal beats the stored one: second place earns a 2, which pays 2000 over a stored 1
// but nothing over a stored 2.
TEST_F(ChampionshipRaceTest, PrizeAndMedalByPlaceStoredMedalAndSeriesOrder)
{
    const ChampionshipDef& def = *GetChampionship(cup);
    struct Case {
        int place, stored, race, previous;
        int prize, medal;
    } cases[] = {
        {0, 0, 0, 0, 3000, 3}, {1, 0, 0, 0, 2000, 2}, {2, 0, 0, 0, 1000, 1}, {3, 0, 0, 0, 0, 0},
        {1, 2, 0, 0, 0, 2},    {0, 2, 0, 0, 3000, 3}, {1, 1, 0, 0, 2000, 2}, {2, 1, 0, 0, 0, 1},
        {0, 3, 0, 0, 0, 3},
        // The series: race 1 counts only when race 0 holds a medal.
        {0, 0, 1, 0, 0, 0},    {0, 0, 1, 1, 3000, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChampionshipRacePrize(def, c.place, c.stored, c.race, c.previous), c.prize)
            << c.place << " " << c.stored << " " << c.race << " " << c.previous;
        // The stored medal is no argument here: the call tells what this race earned, even if a
        // better medal is already held.
        EXPECT_EQ(ChampionshipRaceMedal(def, c.place, c.race, c.previous), c.medal) << c.place << " " << c.race;
    }
}

TEST_F(ChampionshipRaceTest, SecondAfterASilverPaysNothingThenAWinPaysGold)
{
    GetProfileTables().SetChampionshipRaceMedal(cup, 0, 2);
    GameSession& session = *GetGameSession();
    const std::int64_t money = session.GetMoney();
    ASSERT_TRUE(StartChampionshipRace(cup, 0));
    Finish(1);
    // The 0 also proves that the race end was reported, since ownPrize began at -1.
    EXPECT_EQ(listener.ownPrize, 0);
    EXPECT_EQ(session.GetMoney(), money);
    EXPECT_EQ(GetChampionshipRaceMedalOf(cup, 0), 2);

    ASSERT_TRUE(StartChampionshipRace(cup, 0));
    Finish(0);
    EXPECT_EQ(listener.ownPrize, 3000);
    EXPECT_EQ(session.GetMoney(), money + 3000);
    EXPECT_EQ(GetChampionshipRaceMedalOf(cup, 0), 3);
    // One race of two: no championship medal yet, nothing waits.
    EXPECT_FALSE(session.ShowPendingRewards(kChampionshipRewardReason));
}

// The gold stored for race 0 lets race 1 count, and with both races holding a medal the
// championship itself gets one.
TEST_F(ChampionshipRaceTest, WinningTheSecondRaceOfASeriesPaysAndCompletesTheChampionship)
{
    GetProfileTables().SetChampionshipRaceMedal(cup, 0, 3);
    GameSession& session = *GetGameSession();
    const std::int64_t money = session.GetMoney();
    const std::size_t parts = session.GetOwnedParts().size();
    ASSERT_TRUE(StartChampionshipRace(cup, 1));
    Finish(0);
    EXPECT_EQ(listener.ownPrize, 3000);
    EXPECT_EQ(GetChampionshipMedalOf(cup), 3);
    // Gold: money 10000 and a rocket booster, both applied now.
    EXPECT_EQ(session.GetMoney(), money + 3000 + 10000);
    // Has to be fatal: back() on an empty list would be undefined.
    ASSERT_EQ(session.GetOwnedParts().size(), parts + 1);
    EXPECT_EQ(session.GetOwnedParts().back().itemId, 3u);
    EXPECT_EQ(session.Garage().GetItemCounter(), 4u);
    // Shown once by the garage.
    EXPECT_TRUE(session.ShowPendingRewards(kChampionshipRewardReason));
    ASSERT_EQ(listener.shown.size(), 1u);
    // Both finish rewards arrive in one call, under reason 20 with a count of 2.
    EXPECT_EQ(listener.shown[0], std::make_pair(20, 2));
    EXPECT_FALSE(session.ShowPendingRewards(kChampionshipRewardReason));
    // A second win changes no medal: nothing more is paid out as finish rewards.
    ASSERT_TRUE(StartChampionshipRace(cup, 1));
    // The race already holds a 3, so a further win brings neither the race prize nor the finish
    // rewards.
    Finish(0);
    EXPECT_EQ(session.GetMoney(), money + 3000 + 10000);
    EXPECT_FALSE(session.HasPendingRewards(kChampionshipRewardReason));
}

TEST_F(ChampionshipRaceTest, TheSecondRaceWithoutAMedalInTheFirstCountsForNothing)
{
    GameSession& session = *GetGameSession();
    const std::int64_t money = session.GetMoney();
    ASSERT_TRUE(StartChampionshipRace(cup, 1));
    Finish(0);
    EXPECT_EQ(listener.ownPrize, 0);
    EXPECT_EQ(session.GetMoney(), money);
    EXPECT_EQ(GetChampionshipRaceMedalOf(cup, 1), 0);
}

// All three records are applied at once, 500 + 25 money and the part, but only the one with reason
// 19 is kept for showing. The two with reason 0 do not add to the count shown.
TEST_F(ChampionshipRaceTest, ARewardListIsAppliedAndItsPresentShownOnce)
{
    GameSession& session = *GetGameSession();
    const std::int64_t money = session.GetMoney();
    RewardRecord rewards[3];
    rewards[0].kind = 1;
    rewards[0].reason = 19;
    rewards[0].payload[0] = 500;
    rewards[1].kind = 4;
    rewards[1].reason = 0;
    rewards[1].payload[0] = 9;   // item id
    rewards[1].payload[2] = 36;
    rewards[1].payload[3] = 1;
    rewards[2].kind = 1;
    rewards[2].reason = 0;
    rewards[2].payload[0] = 25;
    OfflineAnswers::GiveRewards(session, 3, rewards);
    EXPECT_EQ(session.GetMoney(), money + 525);
    ASSERT_FALSE(session.GetOwnedParts().empty());
    EXPECT_EQ(session.GetOwnedParts().back().itemId, 9u);
    EXPECT_TRUE(session.HasPendingRewards(19));
    EXPECT_TRUE(session.ShowPendingRewards(19));
    ASSERT_EQ(listener.shown.size(), 1u);
    EXPECT_EQ(listener.shown[0], std::make_pair(19, 1));
    EXPECT_FALSE(session.ShowPendingRewards(19));
    EXPECT_FALSE(session.ShowPendingRewards(7));
}

TEST_F(ChampionshipRaceTest, FinishRewardsStopAtTenAndACarBringsItsPaint)
{
    // Works on a copy, so the overlong list never reaches the loaded table.
    ChampionshipDef def = *GetChampionship(cup);
    ChampionshipReward money;
    money.record.kind = 1;
    money.record.payload[0] = 1;
    def.finishRewards[0].assign(12, money);
    // The list at index 0 belongs to medal 3, the gold. Medals 0 and 4 have no list and give an
    // empty result.
    EXPECT_EQ(MakeChampionshipFinishRewards(def, 3).size(), 10u);
    EXPECT_TRUE(log.Has("Too many rewards (during championship rewards); champ Id=" + std::to_string(def.id)));
    EXPECT_TRUE(MakeChampionshipFinishRewards(def, 0).empty());
    EXPECT_TRUE(MakeChampionshipFinishRewards(def, 4).empty());
}

TEST_F(ChampionshipRaceTest, OfflineBestRecordsAreTheThreeBestLapsOfTheCarsClass)
{
    GameSession& session = *GetGameSession();
    ASSERT_TRUE(StartChampionshipRace(cup, 0));
    const int course = static_cast<int>(session.GetCourseId());
    const int carClass = static_cast<int>(session.Garage().GetSelectedCarClass());
    // The slower lap is stored first, so the expected order can only come from sorting by time.
    GetProfileTables().RecordClassBestLap(carClass, course, ClassBestLap{sample, 61000});
    GetProfileTables().RecordClassBestLap(carClass, course, ClassBestLap{sample, 59500});
    // This lap is faster than both others and would lead the list if classes were mixed. The
    // remainder keeps the neighbouring class within 0 to 5.
    GetProfileTables().RecordClassBestLap((carClass + 1) % 6, course, ClassBestLap{sample, 50000});   // another class
    session.RequestBestRecords();
    EXPECT_EQ(listener.bestValue, 59500u) << "the player's own best time";
    ASSERT_EQ(listener.best.size(), 3u);
    EXPECT_EQ(listener.best[0].first, 59500u);
    EXPECT_EQ(listener.best[1].first, 61000u);
    EXPECT_EQ(listener.best[0].second, static_cast<std::uint32_t>(sample));
    EXPECT_EQ(std::u16string(listener.best[0].name), std::u16string(LookupString("car.sample")));
    // Only two laps exist for the class, so the third record is still sent, with time 0 and an
    // empty name.
    EXPECT_EQ(listener.best[2].first, 0u);
    EXPECT_EQ(listener.best[2].name[0], u'\0');
}

}  // namespace
