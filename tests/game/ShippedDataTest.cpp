// The game's own rules data: everything loads and prices without an error line, a new player
// starts with driver1's skills, and the three shipped cars (the sample and its turbo and grip
// variants) have three different grades, so the AI car limits 2 and 3 have something to choose.

#include "game/AiOpponents.h"
#include "game/AiSeating.h"
#include "game/CarStats.h"
#include "game/DataDigests.h"
#include "game/OfflineProfile.h"
#include "game/OfflineSession.h"
#include "game/ProfileTables.h"
#include "game/RaceRewards.h"

#include "RulesTestSupport.h"
#include "core/ConfigValue.h"
#include "net/GameSession.h"
#include "render/MaterialCache.h"
#include "tests/render/RenderTestSupport.h"

#include <filesystem>
#include <set>

namespace {

class ShippedDataTest : public RulesDataTest {
protected:
    ShippedDataTest() : RulesDataTest(GAME_SOURCE_DIR "/Asset") { EXPECT_TRUE(LoadStringTable("Data/string/english.g")); }
    ~ShippedDataTest() override
    {
        GetRewardTables() = RewardTables();
        ClearAiPlayers();
        std::filesystem::remove_all("save");
    }
};

TEST_F(ShippedDataTest, TheRulesDataLoadsWithoutAnErrorLine)
{
    EXPECT_TRUE(LoadRewardTables());
    EXPECT_TRUE(LoadTeamPointTable());
    const RewardTables& t = GetRewardTables();
    EXPECT_EQ(t.courseBonus.size(), 4u);   // by course: harbourLoop, pineValley, nightCity, jumpField
    EXPECT_EQ(t.teamPoint.size(), 12u);
    ASSERT_EQ(t.jackpot.size(), 3u);   // money, a part and a car
    EXPECT_EQ(t.jackpot[1].rewards[0].kind, 4);
    EXPECT_EQ(t.jackpot[2].rewards[0].kind, 3);
    EXPECT_EQ(GetRefundRatio("car"), 40.0);
    EXPECT_EQ(GetRefundRatio("part"), 30.0);

    ASSERT_TRUE(LoadAiPlayers());
    EXPECT_EQ(GetAiPlayerCount(), 11);
    EXPECT_EQ(std::u16string(FindAiPlayer(1)->name), u"Kai");

    for (int car : {101, 102, 103}) {
        std::uint8_t digest[kDataDigestSize];
        EXPECT_TRUE(MakeCarDataDigest(car, digest)) << car;
        for (int type = 0; type < kNoPartType; ++type) {
            std::vector<int> parts;
            GetAvailableParts(car, type, parts);
            for (int part : parts) {
                Price price;
                GetPartPrice(car, type, part, price);
                GetPartRefund(car, type, part, 100);
            }
        }
        EXPECT_GT(GetCarRefund(car, 100), 0);
    }
    std::uint8_t digest[kDataDigestSize];
    EXPECT_TRUE(MakeStaffDataDigest(digest));
    Price price;
    GetPartPrice(101, 9, 1, price);   // the muffler at 50%
    EXPECT_EQ(price.money, 10000);
    EXPECT_EQ(price.cash, 5);
    GetPartPrice(101, 1, 1, price);   // the default tyre: free
    EXPECT_EQ(price.money, 0);
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(ShippedDataTest, ANewPlayerStartsWithTheFirstDriversSkills)
{
    OfflineProfile profile;
    std::uint32_t counter = 0;
    ASSERT_TRUE(profile.Create(u"Racer", counter));
    ProfileData data;
    ProfileTables tables;
    ASSERT_TRUE(profile.Load(data, tables));
    EXPECT_EQ(data.info.licenseLevel, 0u);   // "tutorial"
    ASSERT_EQ(data.drivers.size(), 1u);
    EXPECT_EQ(data.drivers[0].concentration, 12);
    EXPECT_EQ(data.stateGroups.size(), 2u);
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(ShippedDataTest, ANewPlayersProfileLoadsIntoTheSessionWithoutAnErrorLine)
{
    CreateGameSession(nullptr, 0);
    ASSERT_TRUE(CreateOfflinePlayer(u"Racer"));
    ASSERT_TRUE(LoadOfflinePlayer());
    EXPECT_EQ(std::u16string(GetGameSession()->GetChatMacro(0)), u"Hello!");
    EXPECT_EQ(GetAiPlayerCount(), 11);
    ASSERT_TRUE(SaveOfflinePlayer());
    DestroyGameSession();
    ClearConfigValues();
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

class ShippedCarsGlTest : public render_test::GlTest {
protected:
    static void SetUpTestSuite()
    {
        GlTest::SetUpTestSuite();
        RegisterStandardMaterialClass();
        CreateResourceManager(GAME_RUN_DIR "/Resource");
        IdCatalog::Clear();
        ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
        CreateDataRoot(GAME_RUN_DIR "/Resource/Data");
    }
    static void TearDownTestSuite()
    {
        ClearCarStats();
        ClearAiPlayers();
        DestroyDataRoot();
        IdCatalog::Clear();
        ClearMaterialClasses();
        GlTest::TearDownTestSuite();
    }
};

TEST_F(ShippedCarsGlTest, TheThreeCarsHaveThreeGradesForTheCarLimits)
{
    CarStat stats[3];
    std::set<int> grades;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(GetCarStat(101 + i, stats[i])) << 101 + i;
        grades.insert(stats[i].grade);
    }
    EXPECT_EQ(grades.size(), 3u) << stats[0].grade << " " << stats[1].grade << " " << stats[2].grade;

    // Every seat of a limit-2 or limit-3 field drives a car the limit admits.
    ASSERT_TRUE(LoadAiPlayers());
    RoomSlot player;
    player.carId = 101;
    for (int limit : {2, 3}) {
        for (const RoomSlot& seat : ChooseAiCar(player, 5, limit)) {
            CarStat stat;
            ASSERT_TRUE(GetCarStat(static_cast<int>(seat.carId), stat));
            if (limit == 3)
                EXPECT_EQ(stat.carClass, stats[0].carClass);
            else
                EXPECT_LE(stat.grade, static_cast<int>(1.1f * stats[0].grade));
        }
    }
}

}  // namespace
