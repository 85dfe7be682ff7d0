// The offline profile over the small data of data/rules: a new player's file, load and save,
// and the damaged and inconsistent files a player may be left with.

#include "game/OfflineProfile.h"

#include "RulesTestSupport.h"
#include "core/FileSystem.h"
#include "game/ProfileTables.h"

#include <filesystem>
#include <fstream>

namespace {

class OfflineProfileTest : public RulesDataTest {
protected:
    OfflineProfileTest() { std::filesystem::remove_all("save"); }
    ~OfflineProfileTest() override { std::filesystem::remove_all("save"); }

    // A profile file of the given text (unscrambled, as a player's editor may leave it).
    static void WriteProfile(const std::string& text)
    {
        std::filesystem::create_directories("save");
        std::ofstream("save/player.g", std::ios::binary) << text;
    }
    static std::string FileText(const char* path = "save/player.g")
    {
        DataNode doc("file");
        EXPECT_TRUE(doc.LoadFile(path));
        return FormatDocument(&doc);
    }

    OfflineProfile profile;
    ProfileTables tables;
    ProfileData data;
};

TEST_F(OfflineProfileTest, ANewPlayerHoldsExactlyItsStartingKeys)
{
    std::uint32_t counter = 0;
    ASSERT_TRUE(profile.Create(u"Racer", counter));
    EXPECT_EQ(counter, 2u);
    // Scrambled on the disk.
    std::ifstream raw("save/player.g", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("Racer"), std::string::npos);

    DataNode file("file");
    ASSERT_TRUE(file.LoadFile("save/player.g"));
    std::vector<std::string> keys;
    for (const DataNode* key = file.FirstChild(); key; key = key->Next())
        keys.push_back(key->Name());
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "license", "money", "garageSlots", "staffs", "drivers"}));
    EXPECT_STREQ(file.GetString("license", ""), "tutorial");
    EXPECT_EQ(file.GetInt("money", 0), 1000);
    EXPECT_EQ(file.GetInt("garageSlots", 0), 3);

    ASSERT_TRUE(profile.Load(data, tables));
    EXPECT_EQ(std::u16string(data.info.name), u"Racer");
    EXPECT_EQ(data.info.licenseLevel, 0u);
    EXPECT_EQ(data.info.money, 1000u);
    EXPECT_EQ(data.numAis, 3);
    EXPECT_EQ(data.difficulty, 2);
    EXPECT_EQ(data.aiCarLimit, 1);
    EXPECT_EQ(data.courseId, 1u);
    EXPECT_EQ(data.gameMode, 1u);
    EXPECT_EQ(data.itemCounter, 2u);
    EXPECT_EQ(std::string(data.info.stats.last10), "zzzzzzzzzz");
    ASSERT_EQ(data.staff.size(), 1u);
    EXPECT_EQ(data.staff[0].staffType, 1);
    EXPECT_EQ(data.staff[0].itemId, 1);
    EXPECT_EQ(data.staff[0].permanence, 1);
    EXPECT_EQ(data.staff[0].isInstalled, 1);
    ASSERT_EQ(data.drivers.size(), 1u);
    const DriverInfo& driver = data.drivers[0];
    EXPECT_EQ(driver.driverId, 1);
    EXPECT_EQ(driver.level, 1);
    EXPECT_EQ(std::vector<int>({driver.strength, driver.concentration, driver.stamina, driver.condition, driver.spirit,
                                driver.intelligence, driver.attraction}),
              std::vector<int>({10, 12, 13, 14, 15, 16, 17}));
    EXPECT_FALSE(data.hasItemList);
    ASSERT_EQ(data.stateGroups.size(), 2u);
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

TEST_F(OfflineProfileTest, TwoSavesWriteTheSameAndAMedalReadsBack)
{
    std::uint32_t counter = 0;
    ASSERT_TRUE(profile.Create(u"Racer", counter));
    ASSERT_TRUE(profile.Load(data, tables));
    tables.SetChampionshipRaceMedal(7, 0, 1);
    data.stateGroups[1].SetState(3, 4);
    data.cars.push_back(OwnedCar{102, 5, 0, 0x00030002});
    data.items.emplace_back();
    data.items.back().SetCar(102, 1);
    ASSERT_TRUE(profile.Save(data, tables));
    const std::string first = FileText();
    ASSERT_TRUE(profile.Save(data, tables));
    EXPECT_EQ(FileText(), first);

    tables.SetChampionshipRaceMedal(7, 0, 3);
    ASSERT_TRUE(profile.Save(data, tables));
    OfflineProfile again;
    ProfileTables loaded;
    ProfileData back;
    ASSERT_TRUE(again.Load(back, loaded));
    EXPECT_EQ(loaded.GetChampionshipRaceMedal(7, 0), 3);
    EXPECT_EQ(back.stateGroups[1].digits, "004");
    ASSERT_EQ(back.cars.size(), 1u);
    EXPECT_EQ(back.cars[0].flag, 0x00030002u);
    EXPECT_EQ(back.itemCounter, 6u);   // above the car's item id
    ASSERT_TRUE(back.hasItemList);
    ASSERT_EQ(back.items.size(), 1u);
    EXPECT_TRUE(back.items[0].IsCar(102));
    // The keys the save does not own keep what the file held.
    DataNode file("file");
    ASSERT_TRUE(file.LoadFile("save/player.g"));
    EXPECT_STREQ(file.GetString("name", ""), "Racer");
    EXPECT_EQ(file.FindPath("classBestLaptime")->ChildCount(), 6);
    EXPECT_NE(file.FindPath("classBestLaptime.6.34.3.lapTime"), nullptr);
}

TEST_F(OfflineProfileTest, TheSaveNeedsALoadButNotTheFile)
{
    std::uint32_t counter = 0;
    ASSERT_TRUE(profile.Create(u"Racer", counter));
    EXPECT_FALSE(profile.Save(data, tables));   // nothing loaded yet
    ASSERT_TRUE(profile.Load(data, tables));
    std::filesystem::remove("save/player.g");
    data.info.money = 777;
    ASSERT_TRUE(profile.Save(data, tables));
    DataNode file("file");
    ASSERT_TRUE(file.LoadFile("save/player.g"));
    EXPECT_EQ(file.GetInt("money", 0), 777);
    EXPECT_STREQ(file.GetString("name", ""), "Racer");
    EXPECT_FALSE(FileExists("save/player.g.tmp"));
}

TEST_F(OfflineProfileTest, ADamagedFileIsSetAsideAndNeverOverwritten)
{
    static const char kDamaged[] = "name Racer\nmoney 5000\n\0\0\0cars";
    WriteProfile(std::string(kDamaged, sizeof kDamaged - 1));
    EXPECT_FALSE(profile.Load(data, tables));
    EXPECT_FALSE(FileExists("save/player.g"));
    ASSERT_TRUE(FileExists("save/player.g.bad"));
    EXPECT_TRUE(log.HasPrefix("OfflineProfile: damaged profile set aside; file=save/player.g.bad line=3")) << log.All();
    EXPECT_FALSE(profile.Save(data, tables));
    std::ifstream bad("save/player.g.bad", std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(bad)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, std::string(kDamaged, sizeof kDamaged - 1));
    // No profile at all.
    EXPECT_FALSE(profile.Load(data, tables));
}

TEST_F(OfflineProfileTest, InconsistentListsAndCountersAreMended)
{
    WriteProfile(
        "itemId 5\n"
        "cars\n    count 5\n    car\n        carId 102\n        itemId 9\n    car\n        carId 101\n        itemId 3\n"
        "parts\n    count 1\n    part\n        itemId 4\n    part\n        itemId 7\n"
        "staffs\n    count -3\n    staff\n        itemId 2\n"
        "license astronaut\n"
        "course course.second\n"
        "channelType timeAttack\n"
        "playerInfoStat\n    numGold 4\n    last10 abc\n"
        "unlock\n    item\n        type 10200\n        code 102\n    item\n        group 0\n        type 10100\n");
    ASSERT_TRUE(profile.Load(data, tables));
    EXPECT_EQ(data.cars.size(), 2u);
    EXPECT_EQ(data.parts.size(), 1u);
    EXPECT_EQ(data.staff.size(), 0u);
    EXPECT_EQ(data.itemCounter, 10u);
    EXPECT_EQ(data.info.licenseLevel, 6u);
    EXPECT_EQ(data.courseId, 2u);
    EXPECT_EQ(data.gameMode, 2u);
    EXPECT_EQ(data.info.stats.numGold, 4);
    EXPECT_EQ(std::string(data.info.stats.last10), "abc");
    ASSERT_EQ(data.items.size(), 2u);
    EXPECT_EQ(data.items[0].group, -1);
    EXPECT_TRUE(log.Has("OfflineProfile: item counter below the items; itemId=5 largest=9"));
    EXPECT_TRUE(log.Has("OfflineProfile: list count unlike its entries; list=cars count=5 entries=2"));
    EXPECT_TRUE(log.Has("Invalid ItemInfo data"));
}

TEST_F(OfflineProfileTest, TableEntriesOutsideTheirRangesAreRefused)
{
    WriteProfile(
        "classBestLaptime\n"
        "    1\n        2\n            1\n                carId 102\n                lapTime 50\n"
        "    7\n        2\n            1\n                lapTime 40\n"
        "    2\n        35\n            1\n                lapTime 40\n"
        "championship\n    3\n        0 2\n        64 3\n        2 1\n"
        "stateGroup\n    1\n        2 5\n        250 1\n    9\n        1 1\n");
    ASSERT_TRUE(profile.Load(data, tables));
    ClassBestLap laps[kBestLapRanks];
    tables.GetClassBestLaps(0, 2, laps);
    EXPECT_EQ(laps[0].lapTime, 50);
    EXPECT_EQ(laps[0].carId, 102);
    EXPECT_EQ(tables.GetChampionshipRaceMedal(3, 0), 2);
    EXPECT_EQ(tables.GetChampionshipRaceMedal(3, 2), 1);
    EXPECT_EQ(tables.GetChampionshipResults()[0].raceMedals.size(), 3u);
    EXPECT_EQ(data.stateGroups[1].digits, "05");
    EXPECT_TRUE(log.Has("OfflineProfile: best laps of no car class refused; class=7"));
    EXPECT_TRUE(log.Has("OfflineProfile: best laps of no course refused; class=2 course=35"));
    EXPECT_TRUE(log.Has("ProfileTables: championship race refused; championship=3 race=64"));
    EXPECT_TRUE(log.Has("OfflineProfile: no such state group; group=9"));
}

}  // namespace
