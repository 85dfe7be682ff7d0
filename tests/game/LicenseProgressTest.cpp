// The licence rewards over the game's own data and over small fixtures (their order by medal,
// the licence's rewards only for the last mission to reach a medal, the ten-reward limit, the
// load's refusals), and the session's licence and quest progress offline: the medal kept in
// state group 0, the records and bests, the rewards applied and the quest marks.

#include "game/LicenseRewards.h"
#include "game/GameDataHelpers.h"
#include "tests/support/TestPaths.h"

#include "RulesTestSupport.h"
#include "core/DataCheck.h"
#include "core/ConfigValue.h"
#include "game/OfflineProfile.h"
#include "game/OfflineSession.h"
#include "game/ProfileTables.h"
#include "game/session/GameSession.h"
#include "tests/support/ChannelFeed.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

// A reward context over a table of medals and a counter of item ids.
struct Medals {
    LicenseRewardContext Context()
    {
        LicenseRewardContext context;
        context.missionMedal = [this](int mission) { return medals[mission]; };
        context.nextItemId = [this]() { return nextItem++; };
        return context;
    }
    std::map<int, int> medals;
    std::uint32_t nextItem = 50;
};

class LicenseRewardsTest : public RulesDataTest {
protected:
    LicenseRewardsTest() : RulesDataTest(GameSourcePath("/Asset")) {}
    ~LicenseRewardsTest() override { ClearLicenseRewards(); }
};

TEST_F(LicenseRewardsTest, MissionRewardsComeByMedalInOrder)
{
    ASSERT_TRUE(LoadLicenseData()) << log.All();
    const int none01 = IdCatalog::IdOf("mission", "license.none01");
    const int none02 = IdCatalog::IdOf("mission", "license.none02");
    EXPECT_EQ(GetMissionLicense(none02), LicenseIdFromName("beginner"));
    Medals medals;
    RewardRecord rewards[kMaxLicenseRewards];
    // none02 from no medal to gold: bronze's money, then gold's; the other missions have none,
    // so the licence pays nothing yet.
    int count = GetLicenseRewards(none02, 0, 3, rewards, medals.Context());
    ASSERT_EQ(count, 2);
    EXPECT_EQ(rewards[0].kind, 1);
    EXPECT_EQ(rewards[0].payload[0], 500);
    EXPECT_EQ(rewards[0].reason, kMissionRewardReason);
    EXPECT_EQ(rewards[1].payload[0], 1500);
    // Silver to gold: only gold's.
    count = GetLicenseRewards(none02, 2, 3, rewards, medals.Context());
    ASSERT_EQ(count, 1);
    EXPECT_EQ(rewards[0].payload[0], 1500);
    // none01's bronze is the first car, with its own new item id.
    count = GetLicenseRewards(none01, 0, 1, rewards, medals.Context());
    ASSERT_GE(count, 1);
    EXPECT_EQ(rewards[0].kind, 3);
    EXPECT_EQ(rewards[0].payload[0], 101);
    EXPECT_EQ(rewards[0].payload[1], 50);
    EXPECT_EQ(rewards[0].payload[2], 2);
}

TEST_F(LicenseRewardsTest, TheLicencePaysWhenTheLastMissionReachesTheMedal)
{
    ASSERT_TRUE(LoadLicenseData()) << log.All();
    const int none01 = IdCatalog::IdOf("mission", "license.none01");
    const int none02 = IdCatalog::IdOf("mission", "license.none02");
    const int none03 = IdCatalog::IdOf("mission", "license.none03");
    Medals medals;
    medals.medals[none01] = 1;
    medals.medals[none03] = 3;
    RewardRecord rewards[kMaxLicenseRewards];
    // none02 to bronze: none01 and none03 hold bronze, so the licence's bronze comes too (the
    // licence and its money, in the list's order).
    int count = GetLicenseRewards(none02, 0, 1, rewards, medals.Context());
    ASSERT_EQ(count, 3);
    EXPECT_EQ(rewards[0].payload[0], 500);
    EXPECT_EQ(rewards[1].kind, 1);
    EXPECT_EQ(rewards[1].payload[0], 2000);
    EXPECT_EQ(rewards[1].reason, LicenseRewardIndex(1, 1));
    EXPECT_EQ(rewards[2].kind, 2);
    EXPECT_EQ(rewards[2].payload[0], 1);
    // To gold: none01 lacks gold, so no licence gold.
    count = GetLicenseRewards(none02, 1, 3, rewards, medals.Context());
    ASSERT_EQ(count, 1);
    medals.medals[none01] = 3;
    count = GetLicenseRewards(none02, 1, 3, rewards, medals.Context());
    ASSERT_EQ(count, 3);
    EXPECT_EQ(rewards[1].payload[0], 5000);
    // The licence's gold also opens the dealer's heavy estate to the player.
    EXPECT_EQ(rewards[2].kind, 5);
    EXPECT_EQ(rewards[2].payload[0], IdCatalog::IdOf("car", "car.tundra"));
}

TEST(LicenseRewardIndexTest, ByLicenceAndMedal)
{
    EXPECT_EQ(LicenseRewardIndex(1, 1), 3);
    EXPECT_EQ(LicenseRewardIndex(5, 3), 17);
    EXPECT_EQ(LicenseRewardIndex(0, 2), 1);
    EXPECT_EQ(LicenseRewardIndex(6, 3), 2);
}

// Small data sets written for one case each.
class LicenseDataTest : public ::testing::Test {
protected:
    ~LicenseDataTest() override
    {
        ClearLicenseRewards();
        DestroyDataRoot();
        DestroyResourceManager();
        IdCatalog::Clear();
        std::filesystem::remove_all(dir);
    }
    bool Load(const char* license, const char* licenseReward)
    {
        ClearLicenseRewards();
        DestroyDataRoot();
        DestroyResourceManager();
        IdCatalog::Clear();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/Data");
        std::ofstream(dir + "/Data/id.g") << "license\n    0 tutorial\n    1 beginner\n"
                                             "mission\n    1 license.a\n    2 license.b\n"
                                             "car\n    101 car.sample\n";
        if (license)
            std::ofstream(dir + "/Data/license.g") << license;
        if (licenseReward)
            std::ofstream(dir + "/Data/licenseReward.g") << licenseReward;
        CreateResourceManager(dir.c_str());
        EXPECT_TRUE(IdCatalog::Load("Data/id.g"));
        CreateDataRoot((dir + "/Data").c_str());
        return LoadLicenseData();
    }
    std::string dir = (std::filesystem::temp_directory_path() / ("licdata-" + std::to_string(::getpid()))).string();
    LogCapture log;
};

TEST_F(LicenseDataTest, BadTablesAreRefusedWithOneLine)
{
    struct Case {
        const char* license;
        const char* reward;
        const char* line;
    };
    const Case cases[] = {
        {"a\n", nullptr, "Failed to find 'licenseReward' in the resourceStore"},
        {nullptr, "beginner\n", "Failed to find 'license' in the resourceStore"},
        {"a\n", "expert\n", "Invalid mission category; category=expert"},
        {"c\n", "beginner\n", "Mission has no id in id.g; mission=license.c"},
        {"a\n    category wizard\n", "beginner\n", "Invalid mission category; category=wizard"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Load(c.license, c.reward)) << c.line;
        EXPECT_TRUE(log.Has(c.line)) << c.line << "\n" << log.All();
    }
}

// A licence file cut after the build is not used at all, even where what is left reads: no
// mission pays, and the licence centre is closed until a load succeeds.
TEST_F(LicenseDataTest, ADamagedFileClosesTheLicenceCentre)
{
    const std::string missions = "a\n    category beginner\n    reward\n        bronze\n            money 500\n"
                                 "b\n    category beginner\n";
    const std::string built = MakeDataCheckLine(missions) + missions;
    EXPECT_FALSE(Load(built.substr(0, built.size() - 12).c_str(), "beginner\n"));
    EXPECT_TRUE(log.Has("LicenseRewards: licence data damaged, not used; file=Data/license.g")) << log.All();
    EXPECT_FALSE(IsLicenseCentreOpen());
    RewardRecord rewards[kMaxLicenseRewards];
    Medals medals;
    EXPECT_EQ(GetMissionLicense(1), 0);
    EXPECT_EQ(GetLicenseRewards(1, 0, 1, rewards, medals.Context()), 0);

    EXPECT_TRUE(Load(built.c_str(), "beginner\n")) << log.All();
    EXPECT_TRUE(IsLicenseCentreOpen());
    EXPECT_EQ(GetLicenseRewards(1, 0, 1, rewards, medals.Context()), 1);
}

TEST_F(LicenseDataTest, TenRewardsAtMostAndNoPayForUnknownMedalsOrTutorials)
{
    std::string text = "a\n    reward\n        bronze\n            car car.sample\n";
    for (int n = 1; n <= 9; ++n)
        text += "            money " + std::to_string(n) + "\n";
    text += "        silver\n";
    for (int n = 1; n <= 11; ++n)
        text += "            money " + std::to_string(100 + n) + "\n";
    text += "        platinum\n            money 99\n"
            "        gold\n            trophy 1\n"
            "b\n    category tutorial\n    reward\n        bronze\n            money 5\n";
    ASSERT_TRUE(Load(text.c_str(), "beginner\n")) << log.All();
    Medals medals;
    RewardRecord rewards[kMaxLicenseRewards];
    // The list runs head first: the nine sums, then the car, which needs two places and finds
    // only one.
    int count = GetLicenseRewards(1, 0, 1, rewards, medals.Context());
    ASSERT_EQ(count, 9);
    EXPECT_EQ(rewards[0].payload[0], 9);
    EXPECT_EQ(rewards[8].payload[0], 1);
    EXPECT_TRUE(log.Has("Too many rewards (during mission rewards); questId=1")) << log.All();
    // Eleven sums: ten paid.
    count = GetLicenseRewards(1, 1, 2, rewards, medals.Context());
    ASSERT_EQ(count, 10);
    EXPECT_EQ(rewards[0].payload[0], 111);
    EXPECT_EQ(rewards[9].payload[0], 102);
    // The unknown kind is an empty sum; "platinum" is medal 0, never paid.
    EXPECT_TRUE(log.Has("Unhandled license reward type; type=trophy")) << log.All();
    count = GetLicenseRewards(1, 2, 3, rewards, medals.Context());
    ASSERT_EQ(count, 1);
    EXPECT_EQ(rewards[0].kind, 1);
    EXPECT_EQ(rewards[0].payload[0], 0);
    EXPECT_EQ(GetLicenseRewards(2, 0, 3, rewards, medals.Context()), 0);   // a tutorial mission
    EXPECT_TRUE(log.Has("Invalid license mission/quest (no category); questId=2")) << log.All();
}

// The session's licence and quest progress, offline.
class LicenseSessionTest : public RulesDataTest, public SessionListener, public ProgressListener {
protected:
    LicenseSessionTest() : RulesDataTest(GameSourcePath("/Asset"))
    {
        std::filesystem::remove_all("save");
        EXPECT_TRUE(LoadLicenseData());
        CreateGameSession(nullptr, 0);
        GetGameSession()->SetListener(this);
        GetProfileTables().Clear();
        EXPECT_TRUE(CreateOfflinePlayer(u"Racer"));
        EXPECT_TRUE(LoadOfflinePlayer());
    }
    ~LicenseSessionTest() override
    {
        DestroyGameSession();
        ClearLicenseRewards();
        GetProfileTables().Clear();
        ClearConfigValues();
        std::filesystem::remove_all("save");
    }
    void OnQuestUpdate(const QuestKey& key, int count, const RewardRecord*) override
    {
        updates.push_back({int(key.group), int(key.item), count});
    }
    void OnRewards(int kind, int count, const RewardRecord*) override { rewardEvents.push_back({kind, count}); }
    struct Update {
        int group, item, count;
    };
    std::vector<Update> updates;
    std::vector<std::pair<int, int>> rewardEvents;
};

TEST_F(LicenseSessionTest, AnOfflineResultKeepsTheMedalAndAppliesTheRewards)
{
    GameSession& session = *GetGameSession();
    const int none02 = IdCatalog::IdOf("mission", "license.none02");
    const int category = LicenseIdFromName("beginner");
    const std::int64_t money = session.GetMoney();
    // Records wait for a refresh; offline the request answers at once.
    EXPECT_EQ(session.GetLicenseRecord(category, none02), 0);
    EXPECT_TRUE(log.Has("First, do update best license test record")) << log.All();
    session.RequestLicenseRecords(category);
    EXPECT_FALSE(session.Progress().NeedsLicenseRefresh(category));

    EXPECT_TRUE(session.ReportLicenseResult(category, none02, 3, 21000));
    EXPECT_EQ(session.GetGroupState(0, none02), 3);
    EXPECT_EQ(session.GetLicenseRecord(category, none02), 21000);
    EXPECT_EQ(session.GetMoney(), money + 500 + 1500);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].group, 0);
    EXPECT_EQ(updates[0].item, none02);
    EXPECT_EQ(updates[0].count, 2);
    EXPECT_EQ(session.Progress().GetMissionRewards().size(), 2u);
    EXPECT_TRUE(rewardEvents.empty());   // mission rewards wait for the garage

    // A worse medal keeps the digit and pays nothing; a slower time is no record; medal 0 is
    // reported but makes no record.
    EXPECT_FALSE(session.ReportLicenseResult(category, none02, 1, 30000));
    EXPECT_EQ(session.GetGroupState(0, none02), 3);
    EXPECT_EQ(session.GetMoney(), money + 2000);
    EXPECT_EQ(updates.back().count, 0);
    EXPECT_FALSE(session.ReportLicenseResult(category, none02, 0, 5000));
    EXPECT_EQ(session.GetLicenseRecord(category, none02), 21000);
    EXPECT_EQ(updates.size(), 3u);

    // Bests: a shorter time replaces, an equal one does not.
    EXPECT_TRUE(session.UpdateLicenseBest(category, none02, 21000));
    EXPECT_FALSE(session.UpdateLicenseBest(category, none02, 21000));
    EXPECT_TRUE(session.UpdateLicenseBest(category, none02, 20000));
    EXPECT_EQ(session.GetLicenseBest(category, none02), 20000);
    EXPECT_FALSE(session.UpdateLicenseBest(category, none02, 0));
}

TEST_F(LicenseSessionTest, TheFirstCarComesWithTheFirstBronze)
{
    GameSession& session = *GetGameSession();
    const int none01 = IdCatalog::IdOf("mission", "license.none01");
    const std::size_t cars = session.GetOwnedCars().size();
    session.RequestLicenseRecords(1);
    session.ReportLicenseResult(1, none01, 1, 25000);
    ASSERT_EQ(session.GetOwnedCars().size(), cars + 1);
    EXPECT_EQ(session.GetOwnedCars().back().carId, 101u);
}

TEST_F(LicenseSessionTest, QuestMarksFollowTheQuestStates)
{
    GameSession& session = *GetGameSession();
    const std::uint32_t key = 1u << 16 | 1u;   // tutorialQuest.firstDrive
    ChannelFeed(session).QuestInfo(1, 1, 17);
    EXPECT_TRUE(session.IsQuestUnmarked(key));
    EXPECT_EQ(session.GetGroupState(1, 1), 17);
    ChannelFeed(session).QuestInfo(1, 1, 2);
    EXPECT_FALSE(session.IsQuestUnmarked(key));
    EXPECT_EQ(session.GetGroupState(1, 1), 2);
    ChannelFeed(session).QuestInfo(1, 2, 17);
    session.ClearQuestMark(2u << 16 | 1u);
    EXPECT_FALSE(session.HasQuestMarks());
    // Licence missions are no quests.
    ChannelFeed(session).QuestInfo(0, 1, 17);
    EXPECT_FALSE(session.HasQuestMarks());
    // A quest's rewards are announced as quest rewards.
    RewardRecord money;
    money.kind = 1;
    money.payload[0] = 10;
    const std::int64_t before = session.GetMoney();
    ChannelFeed(session).QuestUpdate(QuestKey{1, 1}, 1, &money);
    EXPECT_EQ(session.GetMoney(), before + 10);
    ASSERT_EQ(rewardEvents.size(), 1u);
    EXPECT_EQ(rewardEvents[0], (std::pair<int, int>{1, 1}));
}

TEST_F(LicenseSessionTest, ReplayPathsLiveInThePlayersFolder)
{
    char path[260];
    GetGameSession()->MakeLicenseReplayPath(path, sizeof path, 2);
    EXPECT_STREQ(path, "save/Racer/License-002.qvr");
    GetGameSession()->MakeTempReplayPath(path, sizeof path);
    EXPECT_STREQ(path, "save/Racer/Temp.qvr");
}

}  // namespace
