// The reward records the game reads from its data: championship finish rewards, licence and
// mission rewards, quest rewards and the jackpot's, as each owner hands them to the session.
// On the shipped data every owner's records are held word for word; a malformed row is refused
// with one line naming its owner, never turned into a reward of an unknown car or part.

#include "RulesTestSupport.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Random.h"
#include "game/Championships.h"
#include "game/GameDataHelpers.h"
#include "game/LicenseRewards.h"
#include "game/RaceRewards.h"
#include "net/ProtocolRecords.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Words(const RewardRecord& r)
{
    char text[160];
    std::snprintf(text, sizeof text, "%d %d %d | %d %d %d %d %d %d %d", r.kind, r.reason, r.value, r.payload[0],
                  r.payload[1], r.payload[2], r.payload[3], r.payload[4], r.payload[5], r.payload[6]);
    return text;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

// The game's own data, built into the run directory.
class ShippedRewardsTest : public RulesDataTest {
protected:
    ShippedRewardsTest() : RulesDataTest(GameRunPath("/Resource")) {}
    ~ShippedRewardsTest() override
    {
        ClearChampionships();
        ClearLicenseRewards();
    }
};

TEST_F(ShippedRewardsTest, ChampionshipFinishRewards)
{
    ASSERT_TRUE(LoadChampionships());
    std::vector<std::string> lines;
    const char* medals[] = {"gold", "silver", "bronze"};
    for (int c = 0; c < GetChampionshipCount(); ++c) {
        const ChampionshipDef* def = GetChampionship(c);
        if (!def)
            continue;
        for (int m = 0; m < kChampionshipMedals; ++m)
            for (const ChampionshipReward& reward : def->finishRewards[m])
                lines.push_back(std::to_string(c) + " " + medals[m] + ": " + Words(reward.record));
    }
    // kind reason value | payload: money, then the nitro shot (rocket type 36, its count of 3).
    EXPECT_EQ(Joined(lines), "1 gold: 1 0 0 | 10000 0 0 0 0 0 0\n"
                             "1 gold: 4 0 0 | 0 0 36 1 0 3 2\n"
                             "1 silver: 1 0 0 | 5000 0 0 0 0 0 0\n"
                             "1 bronze: 1 0 0 | 2000 0 0 0 0 0 0\n");
}

TEST_F(ShippedRewardsTest, LicenceAndMissionRewards)
{
    ASSERT_TRUE(LoadLicenseData());
    GlobalRandom().Seed(4242);  // the car's paint is drawn
    std::uint32_t nextItem = 100;
    LicenseRewardContext context;
    context.missionMedal = [](int) { return 3; };
    context.nextItemId = [&nextItem]() { return nextItem++; };
    std::vector<std::string> lines;
    std::vector<int> missions;
    IdCatalog::GetIds("mission", missions);
    for (int mission : missions) {
        if (GetMissionLicense(mission) == 0)
            continue;
        RewardRecord rewards[kMaxLicenseRewards];
        const int count = GetLicenseRewards(mission, 0, 3, rewards, context);
        for (int n = 0; n < count; ++n)
            lines.push_back(std::string(IdCatalog::NameOf("mission", mission)) + ": " + Words(rewards[n]));
    }
    // Every mission from no medal to gold with every other mission at gold: its own rewards
    // (reason 2) and its licence's by medal (reason 3 x licence + medal - 1). The first mission's
    // car takes item 100 and brings its paint, fitted on it, as item 101.
    EXPECT_EQ(Joined(lines), "license.none01: 3 2 0 | 101 100 2 1000 0 0 0\n"
                             "license.none01: 4 2 0 | 101 101 21 1 100 0 0\n"
                             "license.none01: 1 3 0 | 2000 0 0 0 0 0 0\n"
                             "license.none01: 2 3 0 | 1 0 0 0 0 0 0\n"
                             "license.none01: 1 5 0 | 5000 0 0 0 0 0 0\n"
                             "license.none01: 5 5 0 | 105 0 2 1200 0 0 0\n"
                             "license.none02: 1 2 0 | 500 0 0 0 0 0 0\n"
                             "license.none02: 1 2 0 | 1500 0 0 0 0 0 0\n"
                             "license.none02: 1 3 0 | 2000 0 0 0 0 0 0\n"
                             "license.none02: 2 3 0 | 1 0 0 0 0 0 0\n"
                             "license.none02: 1 5 0 | 5000 0 0 0 0 0 0\n"
                             "license.none02: 5 5 0 | 105 0 2 1200 0 0 0\n"
                             "license.none03: 1 2 0 | 1000 0 0 0 0 0 0\n"
                             "license.none03: 1 3 0 | 2000 0 0 0 0 0 0\n"
                             "license.none03: 2 3 0 | 1 0 0 0 0 0 0\n"
                             "license.none03: 1 5 0 | 5000 0 0 0 0 0 0\n"
                             "license.none03: 5 5 0 | 105 0 2 1200 0 0 0\n"
                             "license.rookie01: 1 2 0 | 1000 0 0 0 0 0 0\n"
                             "license.rookie01: 1 2 0 | 2500 0 0 0 0 0 0\n"
                             "license.rookie01: 1 6 0 | 4000 0 0 0 0 0 0\n"
                             "license.rookie01: 2 6 0 | 2 0 0 0 0 0 0\n"
                             "license.rookie01: 1 8 0 | 8000 0 0 0 0 0 0\n"
                             "license.rookie01: 5 8 0 | 102 0 2 1000 0 0 0\n"
                             "license.rookie02: 1 2 0 | 1500 0 0 0 0 0 0\n"
                             "license.rookie02: 1 2 0 | 3000 0 0 0 0 0 0\n"
                             "license.rookie02: 1 6 0 | 4000 0 0 0 0 0 0\n"
                             "license.rookie02: 2 6 0 | 2 0 0 0 0 0 0\n"
                             "license.rookie02: 1 8 0 | 8000 0 0 0 0 0 0\n"
                             "license.rookie02: 5 8 0 | 102 0 2 1000 0 0 0\n"
                             "license.rookie03: 1 2 0 | 2000 0 0 0 0 0 0\n"
                             "license.rookie03: 1 6 0 | 4000 0 0 0 0 0 0\n"
                             "license.rookie03: 2 6 0 | 2 0 0 0 0 0 0\n"
                             "license.rookie03: 1 8 0 | 8000 0 0 0 0 0 0\n"
                             "license.rookie03: 5 8 0 | 102 0 2 1000 0 0 0\n"
                             "license.rookie04: 1 2 0 | 1500 0 0 0 0 0 0\n"
                             "license.rookie04: 1 2 0 | 3000 0 0 0 0 0 0\n"
                             "license.rookie04: 1 6 0 | 4000 0 0 0 0 0 0\n"
                             "license.rookie04: 2 6 0 | 2 0 0 0 0 0 0\n"
                             "license.rookie04: 1 8 0 | 8000 0 0 0 0 0 0\n"
                             "license.rookie04: 5 8 0 | 102 0 2 1000 0 0 0\n");
}

TEST_F(ShippedRewardsTest, QuestRewards)
{
    std::vector<std::string> lines;
    const DataNode* quests = GetDataRoot()->FindPath("quest");
    ASSERT_NE(quests, nullptr);
    for (const DataNode* group = quests->FirstChild(); group; group = group->Next()) {
        for (const DataNode* quest = group->FirstChild(); quest; quest = quest->Next()) {
            const DataNode* reward = quest->FindChild("reward");
            for (const DataNode* row = reward ? reward->FirstChild() : nullptr; row; row = row->Next()) {
                const bool option = std::string(row->Name()) == "option";
                for (const DataNode* entry = option ? row->FirstChild() : row; entry;
                     entry = option ? entry->Next() : nullptr) {
                    RewardRecord record;
                    const bool ok = ParseQuestReward(entry, record);
                    lines.push_back(std::string(quest->Name()) + (option ? " option" : "") + ": " + (ok ? "" : "refused ") +
                                    Words(record));
                }
            }
        }
    }
    // The quests' layout: an unlocked car carries no lifespan.
    EXPECT_EQ(Joined(lines), "firstDrive: 1 1 0 | 1000 0 0 0 0 0 0\n"
                             "firstDrive option: 5 1 0 | 102 0 0 0 0 0 0\n"
                             "firstDrive option: 5 1 0 | 103 0 0 0 0 0 0\n"
                             "firstRace: 1 1 0 | 2000 0 0 0 0 0 0\n");
}

TEST_F(ShippedRewardsTest, JackpotRewards)
{
    LoadRewardTables();
    std::vector<std::string> lines;
    for (const JackpotBonus& bonus : GetRewardTables().jackpot)
        for (const RewardRecord& reward : bonus.rewards)
            lines.push_back(std::to_string(bonus.min) + ".." + std::to_string(bonus.max) + ": " + Words(reward));
    EXPECT_EQ(Joined(lines), "1..60: 1 19 0 | 5000 0 0 0 0 0 0\n"
                             "61..90: 4 19 0 | 0 0 36 1 0 3 2\n"
                             "91..100: 3 19 0 | 102 0 2 1000 0 0 0\n");
}

// Rows the data should never hold, read by each owner's rules on the shipped catalogue: a row that
// would give what does not exist is refused with one line naming its owner; an unknown kind is
// paid as no money where the garage's owners read it and refused by a quest; an unlock of an
// unknown car or part stays an unlock of nothing, logged.
TEST_F(ShippedRewardsTest, MalformedRowsAreRefusedWithOneLine)
{
    struct Case {
        const RewardRowOwner* owner;
        const char* row;
        bool ok;
        const char* words;   // the record when read
        const char* line;
    };
    const Case cases[] = {
        {&kChampionshipRewardRows, "car car.nowhere", false, nullptr, "championship reward refused: unknown car; car=car.nowhere"},
        {&kLicenseRewardRows, "car car.nowhere", false, nullptr, "license reward refused: unknown car; car=car.nowhere"},
        {&kJackpotRewardRows, "car car.nowhere", false, nullptr, "jack reward refused: unknown car; car=car.nowhere"},
        {&kQuestRewardRows, "car car.nowhere", false, nullptr, "quest reward refused: unknown car; kind=car car=car.nowhere"},
        {&kChampionshipRewardRows, "part ( type rocket, id nothing )", false, nullptr,
         "championship reward refused: unknown part; type=rocket id=nothing"},
        {&kJackpotRewardRows, "part ( type wing, id nitroShot )", false, nullptr,
         "jack reward refused: unknown part; type=wing id=nitroShot"},
        {&kQuestRewardRows, "part ( type nowhere, id nitroShot )", false, nullptr, "unknown part type nowhere"},
        {&kLicenseRewardRows, "money lots", false, nullptr, "license reward refused: bad amount; money=lots"},
        {&kJackpotRewardRows, "money -500", false, nullptr, "jack reward refused: bad amount; money=-500"},
        {&kQuestRewardRows, "money 0", false, nullptr, "quest reward refused: bad amount; kind=money value=0"},
        {&kQuestRewardRows, "quest tutorialQuest.nothing", false, nullptr, "quest reward refused: unknown quest; quest=tutorialQuest.nothing"},
        {&kQuestRewardRows, "trophy 1", false, nullptr, "quest reward refused: unknown kind; kind=trophy"},
        {&kChampionshipRewardRows, "trophy 1", true, "1 0 0 | 0 0 0 0 0 0 0", "Unhandled championship reward type; type=trophy"},
        {&kJackpotRewardRows, "license beginner", true, "1 19 0 | 0 0 0 0 0 0 0", "Unhandled jack reward type; type=license"},
        {&kLicenseRewardRows, "unlockCar car.nowhere", true, "5 0 0 | -1 0 2 0 0 0 0", "license has invalid unlockCar : 'car.nowhere'"},
        {&kChampionshipRewardRows, "unlockPart ( type rocket, id nothing, car car.sample )", true,
         "6 0 0 | 0 101 36 -1 0 0 2", "championship has invalid unlockPart : 'nothing'"},
    };
    for (const Case& c : cases) {
        DataNode doc("reward");
        ASSERT_TRUE(doc.ParseText(c.row)) << c.row;
        const std::size_t before = log.Lines().size();
        RewardRecord record;
        EXPECT_EQ(ReadRewardRow(doc.FirstChild(), *c.owner, record), c.ok) << c.owner->name << ": " << c.row;
        if (c.words) {
            EXPECT_EQ(Words(record), c.words) << c.owner->name << ": " << c.row;
        }
        const std::vector<std::string> lines = log.Lines();
        ASSERT_EQ(lines.size(), before + 1) << c.owner->name << ": " << c.row << "\n" << log.All();
        EXPECT_EQ(lines.back(), c.line) << c.owner->name << ": " << c.row;
    }
}

// The owners' lists keep the rows that were read and drop the refused ones.
TEST_F(ShippedRewardsTest, AChampionshipDropsARefusedRowAndKeepsTheRest)
{
    DataNode doc("finishReward");
    ASSERT_TRUE(doc.ParseText("money 100\ncar car.nowhere\nmoney 200\n"));
    std::vector<std::string> kept;
    for (const DataNode* row = doc.FirstChild(); row; row = row->Next()) {
        ChampionshipReward reward;
        if (reward.Parse(row))
            kept.push_back(Words(reward.record));
    }
    EXPECT_EQ(Joined(kept), "1 0 0 | 100 0 0 0 0 0 0\n1 0 0 | 200 0 0 0 0 0 0\n");
}

}  // namespace
