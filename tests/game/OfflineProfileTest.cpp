// The offline profile over the small data of data/rules: a new player's file, load and save,
// and the damaged and inconsistent files a player may be left with.

#include "game/OfflineProfile.h"

#include "RulesTestSupport.h"
#include "core/FileSystem.h"
#include "game/ProfileTables.h"
#include "net/GarageMessages.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Fixture for the profile tests. The tests share one relative folder, "save", so they depend on
// starting and ending without it, and two of them cannot run at once in the same working
// directory. A test puts a file there through Create, WriteProfile or WriteRaw, lets Load fill
// data and tables from it, and then looks at both the loaded values and what is left on the disk.
class OfflineProfileTest : public RulesDataTest {
protected:
    // Cleared before the test as well as after it, because a run that was aborted never reached
    // its destructor and would leave a profile or kept copies behind.
    OfflineProfileTest() { std::filesystem::remove_all("save"); }
    ~OfflineProfileTest() override { std::filesystem::remove_all("save"); }

    // A profile file of the given text (unscrambled, as a player's editor may leave it).
    static void WriteProfile(const std::string& text)
    {
        // An ofstream does not create folders: without this the open would fail and the text would
        // be lost without an error.
        std::filesystem::create_directories("save");
        // The temporary stream is closed at the end of this statement, so the whole text is on the
        // disk before a test calls Load. Binary mode keeps line ends and zero bytes as given.
        std::ofstream("save/player.g", std::ios::binary) << text;
    }
    // Reads the file through DataNode, which undoes the scramble, and formats the tree again, so
    // callers compare contents and not raw bytes. RawBytes is the one to use for the bytes
    // themselves. A failed load is reported but does not stop the test, as an ASSERT cannot be
    // used in a function that returns a value.
    static std::string FileText(const char* path = "save/player.g")
    {
        DataNode doc("file");
        EXPECT_TRUE(doc.LoadFile(path));
        return FormatDocument(&doc);
    }

    // Load fills data and tables together and Save writes both back. The profile object itself
    // remembers whether a load succeeded, which Save depends on.
    OfflineProfile profile;
    ProfileTables tables;
    ProfileData data;
};

TEST_F(OfflineProfileTest, ANewPlayerHoldsExactlyItsStartingKeys)
{
    std::uint32_t counter = 0;
    ASSERT_TRUE(profile.Create(u"Racer", counter));
    // The one starting staff member holds item id 1, so the counter comes back as 2, one above the
    // largest id in use.
    EXPECT_EQ(counter, 2u);
    // Scrambled on the disk.
    std::ifstream raw("save/player.g", std::ios::binary);
    // The extra parentheses round the first argument are needed: without them this line would
    // declare a function instead of a string.
    const std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("Racer"), std::string::npos);

    DataNode file("file");
    ASSERT_TRUE(file.LoadFile("save/player.g"));
    std::vector<std::string> keys;
    for (const DataNode* key = file.FirstChild(); key; key = key->Next())
        keys.push_back(key->Name());
    // The check line first, then the keys of a new player.
    EXPECT_EQ(keys, (std::vector<std::string>{"check", "name", "license", "money", "garageSlots", "staffs", "drivers"}));
    // The cut lengths in the test of changed profiles further down are worked out from these 32
    // characters.
    EXPECT_EQ(std::strlen(file.GetString("check", "")), 32u);
    EXPECT_STREQ(file.GetString("license", ""), "tutorial");
    EXPECT_EQ(file.GetInt("money", 0), 1000);
    EXPECT_EQ(file.GetInt("garageSlots", 0), 3);

    ASSERT_TRUE(profile.Load(data, tables));
    EXPECT_EQ(std::u16string(data.info.name), u"Racer");
    EXPECT_EQ(data.info.licenseLevel, 0u);
    EXPECT_EQ(data.info.money, 1000u);
    // The keys listed above include none for the AI settings, course, game mode or item counter,
    // so these values must come out right without any help from the file.
    EXPECT_EQ(data.numAis, 3);
    EXPECT_EQ(data.difficulty, 2);
    EXPECT_EQ(data.aiCarLimit, 1);
    EXPECT_EQ(data.courseId, 1u);
    EXPECT_EQ(data.gameMode, 1u);
    // With no counter in the file, it still has to end above the staff member's item id 1.
    EXPECT_EQ(data.itemCounter, 2u);
    EXPECT_EQ(std::string(data.info.stats.last10), "zzzzzzzzzz");
    ASSERT_EQ(data.staff.size(), 1u);
    EXPECT_EQ(data.staff[0].staffType, 1);
    EXPECT_EQ(data.staff[0].itemId, 1);
    EXPECT_EQ(data.staff[0].permanence, 1);
    EXPECT_EQ(data.staff[0].isInstalled, 1);
    ASSERT_EQ(data.drivers.size(), 1u);
    const DriverInfo& driver = data.drivers[0];
    // The seven abilities all have different values, so two fields swapped while reading would
    // show.
    EXPECT_EQ(driver.driverId, 1);
    EXPECT_EQ(driver.level, 1);
    EXPECT_EQ(std::vector<int>({driver.strength, driver.concentration, driver.stamina, driver.condition, driver.spirit,
                                driver.intelligence, driver.attraction}),
              std::vector<int>({10, 12, 13, 14, 15, 16, 17}));
    EXPECT_FALSE(data.hasItemList);
    ASSERT_EQ(data.stateGroups.size(), 2u);
    // A new player's file must need no mending: a single log line here means that Create wrote
    // something Load objects to.
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

TEST_F(OfflineProfileTest, TwoSavesWriteTheSameAndAMedalReadsBack)
{
    std::uint32_t counter = 0;
    ASSERT_TRUE(profile.Create(u"Racer", counter));
    ASSERT_TRUE(profile.Load(data, tables));
    tables.SetChampionshipRaceMedal(7, 0, 1);
    data.stateGroups[1].SetState(3, 4);
    // The item id 5 is deliberately above the loaded counter of 2. The flag has bits set in both
    // its upper and lower 16 bits, so a loss of either half would show after the round trip.
    data.cars.push_back(OwnedCar{102, 5, 0, 0x00030002});
    data.items.emplace_back();
    data.items.back().SetCar(102, 1);
    ASSERT_TRUE(profile.Save(data, tables));
    const std::string first = FileText();
    // A second save of unchanged data must replace the lists and tables in the file. If it added
    // to them, the cars or medals would appear twice and the texts would differ.
    ASSERT_TRUE(profile.Save(data, tables));
    EXPECT_EQ(FileText(), first);

    tables.SetChampionshipRaceMedal(7, 0, 3);
    ASSERT_TRUE(profile.Save(data, tables));
    // A new profile with new tables and data, so that what is checked below can only have come
    // from the disk.
    OfflineProfile again;
    ProfileTables loaded;
    ProfileData back;
    ASSERT_TRUE(again.Load(back, loaded));
    EXPECT_EQ(loaded.GetChampionshipRaceMedal(7, 0), 3);
    // Items count from 1 and each has one digit: item 3 set to state 4 is the third digit, and the
    // two items before it are filled with 0.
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
    // The best laps are written as a full table even though this test set none: six classes, and
    // the path below reaches class 6, course 34, rank 3.
    EXPECT_EQ(file.FindPath("classBestLaptime")->ChildCount(), 6);
    EXPECT_NE(file.FindPath("classBestLaptime.6.34.3.lapTime"), nullptr);
}

TEST_F(OfflineProfileTest, TheSaveNeedsALoadButNotTheFile)
{
    std::uint32_t counter = 0;
    ASSERT_TRUE(profile.Create(u"Racer", counter));
    // Create alone does not count as a load. Saving now would write the empty data of the fixture
    // over the new player's file.
    EXPECT_FALSE(profile.Save(data, tables));   // nothing loaded yet
    ASSERT_TRUE(profile.Load(data, tables));
    // With the file gone, Save has nothing on the disk to take the name from, so it must still
    // hold the keys it does not own from the earlier load.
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
    EXPECT_TRUE(log.HasPrefix("OfflineProfile: damaged profile set aside; file=save/player.g kept=save/player.g.bad "
                              "reason=line 3: "))
        << log.All();
    EXPECT_EQ(profile.KeptAside(), "save/player.g.bad");
    // After a refused load the data in memory is not the player's, so Save must refuse as well and
    // leave the place empty.
    EXPECT_FALSE(profile.Save(data, tables));
    std::ifstream bad("save/player.g.bad", std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(bad)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, std::string(kDamaged, sizeof kDamaged - 1));
    // No profile at all.
    EXPECT_FALSE(profile.Load(data, tables));
}

TEST_F(OfflineProfileTest, InconsistentListsAndCountersAreMended)
{
    // Each part of this text contradicts itself somewhere: counts that do not match their entries,
    // a counter of 5 below the car with item id 9, a licence name that is not known, and an unlock
    // item without a group.
    WriteProfile(
        "name Racer\n"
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
    // The smaller of the count and the entries present wins: a count of 5 with two cars gives 2, a
    // count of 1 with two parts gives 1, and a negative count gives none.
    EXPECT_EQ(data.cars.size(), 2u);
    EXPECT_EQ(data.parts.size(), 1u);
    EXPECT_EQ(data.staff.size(), 0u);
    // The largest item id among the loaded entries is 9, so the counter goes from 5 to 10.
    EXPECT_EQ(data.itemCounter, 10u);
    EXPECT_EQ(data.info.licenseLevel, 6u);
    EXPECT_EQ(data.courseId, 2u);
    EXPECT_EQ(data.gameMode, 2u);
    EXPECT_EQ(data.info.stats.numGold, 4);
    EXPECT_EQ(std::string(data.info.stats.last10), "abc");
    ASSERT_EQ(data.items.size(), 2u);
    // A missing group reads as -1, which keeps it apart from the group 0 that the second item
    // states.
    EXPECT_EQ(data.items[0].group, -1);
    EXPECT_TRUE(log.Has("OfflineProfile: item counter below the items; itemId=5 largest=9"));
    EXPECT_TRUE(log.Has("OfflineProfile: list count unlike its entries; list=cars count=5 entries=2"));
    EXPECT_TRUE(log.Has("Invalid ItemInfo data"));
}

TEST_F(OfflineProfileTest, TableEntriesOutsideTheirRangesAreRefused)
{
    // Good entries stand next to bad ones in each table, so the test shows that a refusal drops
    // only the entry concerned. Class 7, course 35, race 64, state item 250 and group 9 are the
    // ones that must not get in.
    WriteProfile(
        "name Racer\n"
        "classBestLaptime\n"
        "    1\n        2\n            1\n                carId 102\n                lapTime 50\n"
        "    7\n        2\n            1\n                lapTime 40\n"
        "    2\n        35\n            1\n                lapTime 40\n"
        "championship\n    3\n        0 2\n        64 3\n        2 1\n"
        "stateGroup\n    1\n        2 5\n        250 1\n    9\n        1 1\n");
    ASSERT_TRUE(profile.Load(data, tables));
    ClassBestLap laps[kBestLapRanks];
    // Classes count from 1 in the file but from 0 in the tables, while the course number is the
    // same in both: class 1, course 2, rank 1 of the file is read here as class 0, course 2, index
    // 0.
    tables.GetClassBestLaps(0, 2, laps);
    EXPECT_EQ(laps[0].lapTime, 50);
    EXPECT_EQ(laps[0].carId, 102);
    EXPECT_EQ(tables.GetChampionshipRaceMedal(3, 0), 2);
    EXPECT_EQ(tables.GetChampionshipRaceMedal(3, 2), 1);
    // The list reaches to race 2, the highest one accepted, with race 1 filled in between. Race 64
    // must not have stretched it.
    EXPECT_EQ(tables.GetChampionshipResults()[0].raceMedals.size(), 3u);
    // Item 2 is the second digit and item 1 is filled with 0. A length of two also shows that item
    // 250 did not lengthen the string.
    EXPECT_EQ(data.stateGroups[1].digits, "05");
    EXPECT_TRUE(log.Has("OfflineProfile: best laps of no car class refused; class=7"));
    EXPECT_TRUE(log.Has("OfflineProfile: best laps of no course refused; class=2 course=35"));
    EXPECT_TRUE(log.Has("ProfileTables: championship race refused; championship=3 race=64"));
    EXPECT_TRUE(log.Has("OfflineProfile: no such state group; group=9"));
}

// The file's bytes as they are on the disk.
std::string RawBytes(const char* path)
{
    // The scramble is left in place here, unlike in FileText. A file that cannot be opened gives
    // an empty string and no failure of its own.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the whole file. The folder must already exist, which WriteProfile would see to and this
// does not.
void WriteRaw(const char* path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A profile that is not as the game wrote it is kept aside under a name that says so, removed from
// its place and never loaded: a byte flipped anywhere (the scramble passes it on to the text), a
// file cut short anywhere (in the text, after the check, inside the scramble tag), and an older
// file that is not a profile. Two damaged starts keep both files.
TEST_F(OfflineProfileTest, AChangedOrCutProfileIsKeptAsideAndNamedNeverLoaded)
{
    std::uint32_t counter = 0;
    ASSERT_TRUE(profile.Create(u"Racer", counter));
    const std::string whole = RawBytes("save/player.g");
    // Half of more than 100 bytes is at least 50, which lies past the 43 bytes of scramble tag and
    // check line. The flipped byte and the cut in the middle therefore fall in the checked text.
    ASSERT_GT(whole.size(), 100u);
    std::string flipped = whole;
    flipped[whole.size() / 2] = static_cast<char>(flipped[whole.size() / 2] ^ 0x04);
    // The scrambled file starts with a 3 byte tag, then "check " (6), the check (32) and the line
    // end (2), 43 bytes in all. Cutting at 43 leaves a whole check with no text behind it, cutting
    // at 20 leaves 11 characters of the check, and cutting at 2 breaks the tag itself, so the file
    // is no longer known as a scrambled one.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"a byte flipped", flipped, "the text does not match its check (cut short or changed)"},
        {"cut in the middle", whole.substr(0, whole.size() / 2), "the text does not match its check (cut short or changed)"},
        {"cut after the check line", whole.substr(0, 3 + 6 + 32 + 2), "the text does not match its check (cut short or changed)"},
        {"cut in the check line", whole.substr(0, 20), "the check line is broken"},
        {"cut in the scramble tag", whole.substr(0, 2), "neither a check nor a player's name"},
        {"another file", "money 5000\r\n", "neither a check nor a player's name"},
    };
    std::vector<std::string> kept;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count below must be exactly 1 for this case alone, so the lines of the case before
        // have to go.
        log.Clear();
        WriteRaw("save/player.g", c.bytes);
        EXPECT_FALSE(profile.Load(data, tables));
        EXPECT_FALSE(profile.IsLoaded());
        EXPECT_FALSE(FileExists("save/player.g"));
        EXPECT_EQ(profile.KeptAside(), "save/player.g.bad");
        EXPECT_EQ(log.Count(std::string("OfflineProfile: damaged profile set aside; file=save/player.g "
                                        "kept=save/player.g.bad reason=") + c.reason),
                  1)
            << log.All();
        EXPECT_FALSE(profile.Save(data, tables));
        // Put in front, so that index 0 is the newest file, in the same order as the names ".bad",
        // ".bad1" and so on.
        kept.insert(kept.begin(), c.bytes);
    }
    // Every damaged file is still there, the newest under ".bad", up to the copies kept.
    for (int n = 0; n < kKeptDamagedCopies; ++n) {
        const std::string name = "save/player.g.bad" + (n == 0 ? std::string() : std::to_string(n));
        EXPECT_EQ(RawBytes(name.c_str()), kept[static_cast<std::size_t>(n)]) << name;
    }
    // A new player is made in the freed place.
    EXPECT_TRUE(profile.Create(u"Again", counter));
    EXPECT_TRUE(profile.Load(data, tables));
}

// A profile of the older form, without the check, is read as it was and written back at once with
// one; nothing is kept aside when nothing was refused.
TEST_F(OfflineProfileTest, AnOlderProfileIsReadOnceAndWrittenBackWithItsCheck)
{
    // Consistent in itself, with a count that matches and a counter of 10 above item id 9, so the
    // missing check is the only thing that sets it apart and the log can be expected to stay
    // empty.
    WriteProfile("name Racer\nlicense beginner\nmoney 5000\ngarageSlots 4\n"
                 "cars\n    count 1\n    car\n        carId 102\n        itemId 9\n"
                 "itemId 10\n");
    ASSERT_TRUE(profile.Load(data, tables));
    EXPECT_EQ(data.info.money, 5000u);
    ASSERT_EQ(data.cars.size(), 1u);
    EXPECT_EQ(data.cars[0].itemId, 9u);
    EXPECT_TRUE(profile.KeptAside().empty());
    EXPECT_FALSE(FileExists("save/player.g.bad"));
    // No Save was called: Load itself has written the file again, now scrambled and with the check
    // line first.
    const std::string written = RawBytes("save/player.g");
    EXPECT_EQ(written.substr(0, 3), "ecd");
    EXPECT_EQ(FileText().substr(0, 6), "check ");
    EXPECT_TRUE(log.Lines().empty()) << log.All();
    // Read again: the check holds, nothing is written.
    OfflineProfile again;
    ProfileData back;
    ProfileTables loaded;
    ASSERT_TRUE(again.Load(back, loaded));
    EXPECT_EQ(back.info.money, 5000u);
    EXPECT_EQ(back.info.garageSlots, 4u);
    // Equal bytes show that a file with a valid check is not changed by loading it.
    EXPECT_EQ(RawBytes("save/player.g"), written);
}

// Numbers outside what their fields hold are refused one by one (each one line), the rest of the
// profile loads, and the file as it was is kept aside before it is written again.
TEST_F(OfflineProfileTest, ValuesOutsideTheirRangesAreRefusedAndTheFileKeptAsItWas)
{
    // The large numbers sit just past a limit: 4294967296 is 2 to the 32nd, and 2147483648 is one
    // more than a 32 bit int holds. The garage slots of 4294967295 would fit in 32 unsigned bits
    // and are refused all the same. "12abc" is refused whole and not read as 12.
    const struct {
        const char* name;
        const char* text;
        const char* line;
        // Null where the log line and the kept file are all that the case checks.
        void (*check)(const ProfileData& data);
    } cases[] = {
        {"negative money", "money -5\n", "OfflineProfile: value refused; key=money value=-5",
         [](const ProfileData& d) { EXPECT_EQ(d.info.money, 0u); }},
        {"money beyond 32 bits", "money 99999999999999\n", "OfflineProfile: value refused; key=money value=99999999999999",
         [](const ProfileData& d) { EXPECT_EQ(d.info.money, 0u); }},
        {"money that is no number", "money 12abc\n", "OfflineProfile: value refused; key=money value=12abc",
         [](const ProfileData& d) { EXPECT_EQ(d.info.money, 0u); }},
        {"garage slots of all ones", "garageSlots 4294967295\n",
         "OfflineProfile: value refused; key=garageSlots value=4294967295",
         [](const ProfileData& d) { EXPECT_EQ(d.info.garageSlots, 1u); }},
        {"a car with an item id beyond a word", "cars\n    car\n        carId 3\n        itemId 4294967296\n"
                                                "    car\n        carId 4\n        itemId 8\n",
         "OfflineProfile: entries refused; list=cars entries=1 first=itemId value=4294967296",
         [](const ProfileData& d) {
             ASSERT_EQ(d.cars.size(), 1u);
             // The refused car comes first in the list, so finding car 4 shows that reading went
             // on past it.
             EXPECT_EQ(d.cars[0].carId, 4u);
         }},
        {"a driver's level beyond an int", "drivers\n    driver\n        level 2147483648\n",
         "OfflineProfile: entries refused; list=drivers entries=1 first=level value=2147483648",
         [](const ProfileData& d) { EXPECT_TRUE(d.drivers.empty()); }},
        {"a medal of 7", "championship\n    3\n        0 7\n", "OfflineProfile: medal refused; championship=3 race=0",
         nullptr},
        {"a championship id beyond the championships", "championship\n    100\n        0 3\n",
         "OfflineProfile: medals of no championship refused; championship=100", nullptr},
        {"a state digit that is no digit", "stateGroup\n    1\n        2 5x\n", "OfflineProfile: bad state digit; group=1 item=2",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy checked below must be the one this case made, not one left by the case before.
        std::filesystem::remove_all("save");
        log.Clear();
        const std::string text = std::string("name Racer\nlicense beginner\n") + c.text;
        WriteProfile(text);
        // New tables for each case, so that no medal or lap read earlier is carried into this one.
        ProfileTables fresh;
        ASSERT_TRUE(profile.Load(data, fresh));
        EXPECT_EQ(log.Count(c.line), 1) << log.All();
        if (c.check)
            c.check(data);
        EXPECT_EQ(profile.KeptAside(), "save/player.g.bad");
        // The kept copy is the player's text byte for byte, refused value included, so nothing is
        // lost when the file is written again.
        EXPECT_EQ(RawBytes("save/player.g.bad"), text);
        EXPECT_TRUE(log.Has("OfflineProfile: values refused, the file as it was kept; file=save/player.g "
                            "kept=save/player.g.bad refused=1"))
            << log.All();
        // Written again with its check and without the refused value: the next load refuses nothing.
        OfflineProfile again;
        ProfileData back;
        ProfileTables loaded;
        log.Clear();
        ASSERT_TRUE(again.Load(back, loaded));
        EXPECT_TRUE(log.Lines().empty()) << log.All();
        EXPECT_TRUE(again.KeptAside().empty());
    }
}

// A profile offered 200,000 cars keeps the 45 a garage holds, refused in one line (each list is
// walked once: no car is looked up among all the others), and a file larger than any profile is
// not read at all.
TEST_F(OfflineProfileTest, ListsBeyondWhatTheGameHoldsAreCutAndAHugeFileIsNotRead)
{
    // The count agrees with the entries and the counter at the end is above every item id, so the
    // limit on cars is the only rule this file breaks.
    std::string text = "name Racer\ncars\n    count 200000\n";
    for (int n = 1; n <= 200000; ++n)
        text += "    car\n        carId 3\n        itemId " + std::to_string(n) + "\n";
    text += "itemId 200001\n";
    WriteProfile(text);
    ASSERT_TRUE(profile.Load(data, tables));
    ASSERT_EQ(data.cars.size(), static_cast<std::size_t>(kMaxOwnedCars));
    // Item ids run from 1 in file order, so a last id equal to the limit shows that the first 45
    // cars were kept.
    EXPECT_EQ(data.cars.back().itemId, static_cast<std::uint32_t>(kMaxOwnedCars));
    EXPECT_EQ(log.Count("OfflineProfile: more entries than the game holds, the rest refused; list=cars "
                        "entries=200000 max=45"),
              1)
        << log.All();
    EXPECT_EQ(RawBytes("save/player.g.bad"), text);

    std::filesystem::remove_all("save");
    log.Clear();
    // The name line adds 11 bytes to a filler that is already as long as the limit, so the file is
    // just over it.
    WriteProfile("name Racer\n" + std::string(kMaxProfileBytes, '#'));
    EXPECT_FALSE(profile.Load(data, tables));
    EXPECT_TRUE(log.HasPrefix("OfflineProfile: damaged profile set aside; file=save/player.g kept=save/player.g.bad "
                              "reason=larger than a profile can be; bytes="))
        << log.All();
}

}  // namespace
