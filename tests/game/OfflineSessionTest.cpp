// The offline profile handed to the game session and back, the AI field seated in its room, and
// the end of an offline race, over data/rules.

#include "game/OfflineSession.h"

#include "RulesTestSupport.h"
#include "core/ConfigValue.h"
#include "core/Random.h"
#include "game/AiOpponents.h"
#include "game/CarStats.h"
#include "game/GarageWindowRules.h"
#include "game/OfflineProfile.h"
#include "game/ProfileTables.h"
#include "game/RaceRewards.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "core/DataNode.h"
#include "core/Text.h"
#include "game/session/OfflineAnswers.h"
#include "tests/support/ChannelFeed.h"

#include <filesystem>

namespace {

// Records the race endings the session passes on.
class EndingListener : public SessionListener, public RaceListener {
public:
    void OnRaceEnding(int count, const RaceReward* results, const bool* levelUps, const DriverInfo& driver, int,
                      const ByteList*) override
    {
        ++endings;
        this->count = count;
        std::copy(results, results + count, this->results);
        std::copy(levelUps, levelUps + count, this->levelUps);
        this->driver = driver;
    }
    int endings = 0;
    int count = 0;
    RaceReward results[kDriverSlotCount];
    bool levelUps[kDriverSlotCount] = {};
    DriverInfo driver;
};

class OfflineSessionTest : public RulesDataTest {
protected:
    OfflineSessionTest()
    {
        std::filesystem::remove_all("save");
        CreateGameSession(nullptr, 0);
        GetGameSession()->SetListener(&listener);
        GetProfileTables().Clear();
        SetCarStat(101, CarStat{0, 100});
        SetCarStat(102, CarStat{1, 120});
        SetCarStat(103, CarStat{1, 125});
    }
    ~OfflineSessionTest() override
    {
        DestroyGameSession();
        GetProfileTables().Clear();
        GetRewardTables() = RewardTables();
        ClearAiPlayers();
        ClearCarStats();
        // The session's offline start read the driving settings into configuration values.
        ClearConfigValues();
        std::filesystem::remove_all("save");
    }
    EndingListener listener;
};

TEST_F(OfflineSessionTest, ANewPlayerLoadsIntoTheSession)
{
    EXPECT_FALSE(LoadOfflinePlayer());   // no profile yet
    ASSERT_TRUE(CreateOfflinePlayer(u"Racer"));
    GameSession& session = *GetGameSession();
    EXPECT_EQ(session.Garage().GetItemCounter(), 2u);
    ASSERT_TRUE(LoadOfflinePlayer());
    EXPECT_TRUE(session.IsOffline());
    EXPECT_EQ(std::u16string(session.GetPlayerName()), u"Racer");
    EXPECT_EQ(session.GetLicenseLevel(), 0u);
    EXPECT_EQ(session.GetMoney(), 1000);
    EXPECT_EQ(session.Offline().GetAiCount(), 3u);
    EXPECT_EQ(session.Offline().GetAiDifficulty(), 2u);
    EXPECT_EQ(session.Offline().GetAiCarLimit(), 1u);
    EXPECT_EQ(session.GetCourseId(), 1u);
    ASSERT_EQ(session.GetStaffList().size(), 1u);
    EXPECT_EQ(session.GetDrivers()[0].attraction, 17);
    EXPECT_EQ(GetAiPlayerCount(), 3);
    EXPECT_FALSE(GetRewardTables().basePoint.empty());
}

TEST_F(OfflineSessionTest, ALoginFromAnOfflineRunSavesTheProfileAndNeverWritesTheOnlinePlayerIntoIt)
{
    ASSERT_TRUE(CreateOfflinePlayer(u"Racer"));
    ASSERT_TRUE(LoadOfflinePlayer());
    GameSession& session = *GetGameSession();
    session.AddMoney(250);
    StartNetwork();
    // Nobody listens on the port: the call is made all the same, the answer comes later.
    NetAddress nowhere;
    ASSERT_TRUE(nowhere.Parse("127.0.0.1:1"));
    session.Login(nowhere, "alice", "secret");
    EXPECT_FALSE(session.IsOffline());
    EXPECT_STREQ(session.Garage().GetLoginId(), "alice");
    EXPECT_FALSE(GetOfflineProfile().IsLoaded());
    // The online player arrives; the shut-down save writes nothing.
    PlayerInfo online;
    Utf8ToWide(online.name, kPlayerNameSize, "Alice");
    online.money = 99999;
    ChannelFeed(session).PlayerInfo(online);
    EXPECT_FALSE(SaveOfflinePlayer());
    DestroyNetwork();

    DataNode file;
    ASSERT_TRUE(file.LoadFile(kOfflineProfilePath));
    EXPECT_STREQ(file.GetString("name", ""), "Racer");
    EXPECT_EQ(file.GetInt("money", 0), 1250);
}

TEST_F(OfflineSessionTest, ProgressIsSavedAndComesBack)
{
    ASSERT_TRUE(CreateOfflinePlayer(u"Racer"));
    ASSERT_TRUE(LoadOfflinePlayer());
    GameSession& session = *GetGameSession();
    session.AddMoney(500);
    session.SetOwnedCars({OwnedCar{102, 2, 0, 0}});
    session.SelectCar(2, 1);
    session.Garage().SetItemCounter(3);
    session.SetAiCount(5);
    GetProfileTables().SetChampionshipRaceMedal(2, 1, 3);
    ASSERT_TRUE(SaveOfflinePlayer());

    DestroyGameSession();
    GetProfileTables().Clear();
    CreateGameSession(nullptr, 0);
    ASSERT_TRUE(LoadOfflinePlayer());
    GameSession& again = *GetGameSession();
    EXPECT_EQ(again.GetMoney(), 1500);
    EXPECT_EQ(again.GetSelectedCarItemId(), 2u);
    EXPECT_EQ(again.GetSelectedCarId(), 102u);
    EXPECT_EQ(again.Garage().GetSelectedCarClass(), 1u);   // from the car's statistics
    EXPECT_EQ(again.Garage().GetItemCounter(), 3u);
    EXPECT_EQ(again.Offline().GetAiCount(), 5u);
    EXPECT_EQ(GetProfileTables().GetChampionshipRaceMedal(2, 1), 3);
}

// A friend and a muted player made offline are kept by the profile, offline as they were, and a
// friend added after the restart takes an id of its own.
TEST_F(OfflineSessionTest, FriendsAndMutesComeBackAfterARestart)
{
    ASSERT_TRUE(CreateOfflinePlayer(u"Racer"));
    ASSERT_TRUE(LoadOfflinePlayer());
    GameSession& session = *GetGameSession();
    session.EditCommunityList(0, 0, u"Mika");
    session.EditCommunityList(1, 0, u"Rude");
    ASSERT_EQ(session.GetCommunityList(0)->size(), 1u);
    const std::uint32_t mika = session.GetCommunityList(0)->begin()->first;
    ASSERT_TRUE(SaveOfflinePlayer());

    DestroyGameSession();
    CreateGameSession(nullptr, 0);
    ASSERT_TRUE(LoadOfflinePlayer());
    GameSession& again = *GetGameSession();
    EXPECT_TRUE(again.IsFriend(u"MIKA"));
    EXPECT_TRUE(again.IsMuted(u"RUDE"));
    ASSERT_EQ(again.GetCommunityList(0)->size(), 1u);
    EXPECT_EQ(again.GetCommunityList(0)->begin()->first, mika);
    EXPECT_EQ(again.GetCommunityList(0)->begin()->second.online, 0u);
    again.EditCommunityList(0, 0, u"Noor");
    ASSERT_EQ(again.GetCommunityList(0)->size(), 2u);
    EXPECT_TRUE(again.IsFriend(u"MIKA"));
}

TEST_F(OfflineSessionTest, TheAiFieldTakesSeatsOneOnward)
{
    ASSERT_TRUE(CreateOfflinePlayer(u"Racer"));
    ASSERT_TRUE(LoadOfflinePlayer());
    GameSession& session = *GetGameSession();
    session.SetAiCount(2);
    RoomSlot player;
    player.state = kSlotTaken;
    player.carId = 102;
    OfflineAnswers::TakeSeat(session, 1, 0, player);
    SeatAiOpponents();
    const RoomSlot* slots = session.GetRoomSlots();
    EXPECT_EQ(slots[1].state, kSlotTaken);
    EXPECT_EQ(slots[2].state, kSlotTaken);
    EXPECT_EQ(slots[3].state, kSlotOpen);
    EXPECT_EQ(slots[1].carId, 102u);   // car limit 1
    EXPECT_NE(slots[1].aiPlayerId, slots[2].aiPlayerId);
    EXPECT_GE(slots[1].aiPlayerId, 1);

    // Their cars race with the quick race's difficulty only in a quick race.
    session.SetAiDifficulty(3);
    EXPECT_FLOAT_EQ(SessionAiDifficultyFactor(), 1.0f);
    session.Room().SetGameMode(3);
    EXPECT_FLOAT_EQ(SessionAiDifficultyFactor(), 1.3f);
    session.SetAiDifficulty(1);
    EXPECT_FLOAT_EQ(SessionAiDifficultyFactor(), 0.8f);
}

// The profile keeps the garage's places, the garage shows them: a new player's 3, then 3 more for
// each extension bought.
TEST_F(OfflineSessionTest, TheGarageHoldsThePlacesTheProfileGives)
{
    ASSERT_TRUE(CreateOfflinePlayer(u"Racer"));
    DataNode created("file");
    ASSERT_TRUE(created.LoadFile("save/player.g"));
    ASSERT_EQ(created.GetInt("garageSlots", 0), 3);
    ASSERT_TRUE(LoadOfflinePlayer());
    GameSession& session = *GetGameSession();
    EXPECT_EQ(session.GetExtraGarageSlots(), 0u);
    EXPECT_EQ(GaragePlaces(session.GetExtraGarageSlots()), 3u);   // "Garage 0/3"
    session.BuyGarageSlot();
    ASSERT_TRUE(SaveOfflinePlayer());
    DataNode saved("file");
    ASSERT_TRUE(saved.LoadFile("save/player.g"));
    EXPECT_EQ(saved.GetInt("garageSlots", 0), 6);
    ASSERT_TRUE(LoadOfflinePlayer());
    EXPECT_EQ(session.GetExtraGarageSlots(), 1u);
    EXPECT_EQ(GaragePlaces(session.GetExtraGarageSlots()), 6u);
}

// Offline there are no teams: the rank the prize window shows ("extra" + 1) is the racer's place.
TEST_F(OfflineSessionTest, ThePlayerSecondOfTwoIsShownSecond)
{
    ASSERT_TRUE(CreateOfflinePlayer(u"Racer"));
    ASSERT_TRUE(LoadOfflinePlayer());
    GameSession& session = *GetGameSession();
    const int seats[] = {1, 0};   // the computer's car first, the player (seat 0) second
    session.EndRace(2, seats, 0, Price());
    ASSERT_EQ(listener.count, 2);
    EXPECT_EQ(listener.results[1].slot, 0);
    EXPECT_EQ(listener.results[1].extra, 1);   // shown as 2
    EXPECT_EQ(listener.results[0].extra, 0);
}

TEST_F(OfflineSessionTest, AnOfflineRaceEndGivesPointsALevelAndSaves)
{
    ASSERT_TRUE(CreateOfflinePlayer(u"Racer"));
    ASSERT_TRUE(LoadOfflinePlayer());
    GameSession& session = *GetGameSession();
    session.SetOwnedCars({OwnedCar{101, 2, 0, 0}});
    session.SelectCar(2, 0);
    // Through the session, as the race scene ends it.
    const int seats[] = {0, 1, 2, 3};
    session.EndRace(4, seats, 0, Price());
    ASSERT_EQ(listener.endings, 1);
    ASSERT_EQ(listener.count, 4);
    EXPECT_EQ(listener.results[0].slot, 0);
    EXPECT_EQ(listener.results[0].basePoint, 20);   // the winner of four: key 9
    EXPECT_GT(listener.results[0].points, 0);
    EXPECT_EQ(listener.results[1].slot, 1);
    EXPECT_EQ(listener.results[1].points, 0);
    // Experience 0 + half the points against the 200 the second level needs.
    const int gain = listener.results[0].driverExp;
    EXPECT_EQ(listener.driver.experience, gain);
    EXPECT_EQ(listener.levelUps[0], gain > 200);
    // Paid by the race end itself, with no reward window shown, and stored with the driver.
    EXPECT_EQ(session.GetMoney(), 1000 + listener.results[0].TotalPrize());
    if (const DriverInfo* driver = session.GetInstalledDriverInfo()) {
        EXPECT_EQ(driver->experience, gain);
    }
    // Saved: the file holds the session's state after the race.
    DataNode file("file");
    ASSERT_TRUE(file.LoadFile("save/player.g"));
    EXPECT_EQ(file.GetInt("cars.count", 0), 1);
    ASSERT_TRUE(LoadOfflinePlayer());
    EXPECT_EQ(session.GetMoney(), 1000 + listener.results[0].TotalPrize());

    // The lap of the selected car's class on the room's course.
    session.ReportLap(1, 61000);
    ClassBestLap laps[kBestLapRanks];
    GetProfileTables().GetClassBestLaps(0, 1, laps);
    EXPECT_EQ(laps[0].lapTime, 61000);
    EXPECT_EQ(laps[0].carId, 101);
}

TEST_F(OfflineSessionTest, AJackpotGivesMoneyACarAndPartsWithNewItemIds)
{
    ASSERT_TRUE(CreateOfflinePlayer(u"Racer"));
    ASSERT_TRUE(LoadOfflinePlayer());
    GameSession& session = *GetGameSession();
    GlobalRandom().Seed(5);
    std::vector<RewardRecord> rewards;
    DrawJackpot(rewards, 3.0);   // seed 1: money 100, car.alpha with a paint, a rocket
    ASSERT_EQ(rewards.size(), 4u);
    GiveOfflineRewards(rewards);
    EXPECT_EQ(session.GetMoney(), 1000 + 300);
    ASSERT_EQ(session.GetOwnedCars().size(), 1u);
    EXPECT_EQ(session.GetOwnedCars()[0].carId, 102u);
    EXPECT_EQ(session.GetOwnedCars()[0].itemId, 2u);
    ASSERT_EQ(session.GetOwnedParts().size(), 2u);
    EXPECT_EQ(session.GetOwnedParts()[0].itemId, 3u);
    EXPECT_EQ(session.GetOwnedParts()[0].partType, 21u);
    EXPECT_EQ(session.GetOwnedParts()[0].parentId, 2u);   // the paint of the car won with it
    EXPECT_EQ(session.GetOwnedParts()[1].partType, 36u);
    EXPECT_EQ(session.GetOwnedParts()[1].flag, 3u);   // three shots
    EXPECT_EQ(session.Garage().GetItemCounter(), 5u);
    EXPECT_TRUE(session.HasPendingRewards(19));
}

}  // namespace
