// Championship definitions: the table loaded up to the largest id, the restrictions a car must
// meet (a table of cars against each restriction), finish rewards with their log lines, lists
// longer than the record holds, and the game's own Harbour Cup admitting the sample car.

#include "game/Championships.h"
#include "tests/support/TestPaths.h"

#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "game/AiOpponents.h"
#include "game/CarStats.h"
#include "core/Random.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Writes small data files to disk, loads them through the game's own loaders and checks the parsed
// definitions, the cars they admit and the AI field drawn from them. The fixture registers four
// cars, Load builds a fresh data folder around the championship text of a test, and
// GetChampionship or Admitted read the result back. Catalogue, data root, resource manager and
// tables are global, so Load tears down the earlier ones and can be called repeatedly within a
// test. The ids in this catalogue are the numbers the tests expect, such as 36 and 1 for the
// rocket nitroShot. The last test loads the game's own data instead.
constexpr char kCatalogue[] = R"(car
    1 car.light
    2 car.heavy
    3 car.turbo
    4 car.other
manufacturer
    1 tarvenne
    2 sorvanda
nation
    1 norland
    2 sorvia
course
    1 course.harbourLoop
    2 course.pineValley
partType
    36 rocket
rocket
    1 nitroShot
license
    1 beginner
ai
    1 p1
    2 p2
    3 p3
    4 p4
)";

// Every required list of "limited", empty, with the given lines added inside it.
std::string Limited(const std::string& lines)
{
    // Indentation carries the structure: list names stand at eight spaces, and lines passed in
    // need the same depth to become their siblings.
    return "    limited\n        drivetrain\n        turbo\n        weight\n        class\n        car\n        maker\n"
           "        horsepower\n        displacement\n" +
           lines;
}

class ChampionshipsTest : public ::testing::Test {
protected:
    // The cars are registered directly rather than through a file, so they outlast every Load
    // within a test.
    ChampionshipsTest()
    {
        // Four cars: light FR NA, heavy 4WD NA, turbo FR, other MR of another maker and nation.
        SetCarStat(1, Stat(0, 1, false, 999.0f, 150.0f, 1600, 1, 1));
        // The weights test both ends of the 1000 to 1400 range: 999 and 1401 lie just outside,
        // 1000 and 1400 exactly on the limits.
        SetCarStat(2, Stat(2, 3, false, 1401.0f, 300.0f, 3000, 1, 1));
        SetCarStat(3, Stat(1, 1, true, 1000.0f, 250.0f, 2000, 1, 1));
        SetCarStat(4, Stat(5, 2, false, 1400.0f, 200.0f, 2500, 2, 2));
    }
    // Each of these tables is global and would otherwise carry over into the next test.
    ~ChampionshipsTest() override
    {
        ClearChampionships();
        ClearAiPlayers();
        ClearCarStats();
        DestroyDataRoot();
        DestroyResourceManager();
        IdCatalog::Clear();
        ClearStringTable();
    }
    // Leaves the grade at its default; the AI field test, which depends on grades, sets them
    // itself.
    static CarStat Stat(int carClass, int drive, bool turbo, float mass, float power, int cc, int maker, int nation)
    {
        CarStat stat;
        stat.carClass = carClass;
        stat.drivetrain = drive;
        stat.turbo = turbo;
        stat.mass = mass;
        stat.power = power;
        stat.displacement = cc;
        stat.manufacturer = maker;
        stat.nation = nation;
        return stat;
    }
    // A data folder of its own: the catalogue with the championship ids, "championship.g".
    bool Load(const std::string& championships, const std::string& ids = "championship\n    1 championship.cup\n")
    {
        // The old data root and resource manager must go before their folder is deleted and
        // written anew.
        DestroyDataRoot();
        DestroyResourceManager();
        IdCatalog::Clear();
        // Removes what an earlier call wrote; a folder that does not exist is no error. The path
        // is relative, so it lies in the working directory of the test run.
        fs::remove_all("champ");
        fs::create_directories("champ/Data");
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before anything is loaded.
        std::ofstream("champ/Data/id.g") << kCatalogue << ids;
        std::ofstream("champ/Data/championship.g") << "NonTunePart ( 7, 9 )\n" << championships;
        // The repeat of 3 comes back in the payload of the part reward.
        std::ofstream("champ/Data/part.g") << "rocket\n    nitroShot\n        repeat 3\n";
        std::ofstream("champ/Data/ai.g") << "p1 ( torque 1 )\np2 ( torque 1 )\np3 ( torque 1 )\np4 ( torque 1 )\n";
        CreateResourceManager("champ");
        // The catalogue has to be in place before LoadChampionships, which turns the names in the
        // championship text into ids.
        EXPECT_TRUE(IdCatalog::Load("Data/id.g"));
        CreateDataRoot("champ/Data");
        return LoadChampionships();
    }
    // Which of the four cars the first championship admits, as "1234" with '-' for a refusal.
    static std::string Admitted(int index = 1)
    {
        // Each car keeps its own position in the string, so a failed comparison shows at once
        // which car was judged wrongly: "12-4" means that only car 3 was refused.
        std::string out;
        for (int car = 1; car <= 4; ++car)
            out += IsCarAllowedInChampionship(index, car) ? static_cast<char>('0' + car) : '-';
        return out;
    }

    LogCapture log;
};

// The count is the largest id plus one, here 5 + 1 = 6. The ids in between have no definition and
// give null, as do indexes outside the table.
TEST_F(ChampionshipsTest, TheLargestIdIsLoadedToo)
{
    ASSERT_TRUE(Load("a\n    course ( harbourLoop )\n" + Limited("") + "e\n    course ( pineValley )\n" + Limited(""),
                     "championship\n    1 championship.a\n    5 championship.e\n"));
    EXPECT_EQ(GetChampionshipCount(), 6);
    ASSERT_NE(GetChampionship(1), nullptr);
    ASSERT_NE(GetChampionship(5), nullptr);
    EXPECT_EQ(GetChampionship(5)->courses, std::vector<int>{2});
    for (int empty : {-1, 0, 2, 3, 4, 6})
        EXPECT_EQ(GetChampionship(empty), nullptr) << empty;
    // The numbers 7 and 9 in NonTunePart are single entries, not a range, so 8 is not among them.
    EXPECT_TRUE(IsNonTunePart(9));
    EXPECT_FALSE(IsNonTunePart(8));
}

TEST_F(ChampionshipsTest, EachRestrictionAdmitsTheCarsItNames)
{
    struct Case {
        const char* name;
        std::string lines;  // inside "limited", after the empty lists
        const char* admitted;
    };
    // Limits are inclusive: car 3 with exactly 250 horsepower and 2000 cc passes both of those
    // cases, and cars 3 and 4 pass the weight range with 1000 and 1400. A list with several
    // entries admits a car that matches one of them, except turbo, where naming both kinds leaves
    // only turbo cars.
    const std::vector<Case> cases = {
        {"nothing limited", "", "1234"},
        {"naturally aspirated only", "        turbo ( na )\n", "12-4"},
        {"turbo and na: turbo only", "        turbo ( turbo, na )\n", "--3-"},
        {"weight 1000 over to 1400", "        weight\n            1000\n                over\n            1400\n", "--34"},
        {"FR and 4WD, any letter case", "        drivetrain ( fr, 4WD )\n", "123-"},
        {"classes L1 and F", "        class ( L1, F )\n", "1--4"},
        {"cars by name", "        car ( heavy, other )\n", "-2-4"},
        {"maker", "        maker ( sorvanda )\n", "---4"},
        {"nation", "        nation ( norland )\n", "123-"},
        {"horsepower up to 250", "        horsepower ( 250 )\n", "1-34"},
        {"displacement from 2000 cc", "        displacement\n            2000\n                over\n", "-234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key is the word after the eight spaces of indentation, up to the next space or line
        // end: "        turbo ( na )" gives "turbo". The first case has no lines and so no key.
        std::string text = "cup\n    course ( harbourLoop )\n" + Limited("");
        // The case's line replaces the empty list of the same name.
        const std::string key = c.lines.empty() ? "" : c.lines.substr(8, c.lines.find_first_of(" \n", 8) - 8);
        if (!key.empty()) {
            const std::string empty = "        " + key + "\n";
            const std::size_t at = text.find(empty);
            // Limited writes no empty list for nation, so that case finds nothing to erase and
            // only adds its line.
            if (at != std::string::npos)
                text.erase(at, empty.size());
            text += c.lines;
        }
        // Fatal, because after a failed load the comparison below would say nothing about the
        // restriction.
        ASSERT_TRUE(Load(text));
        EXPECT_EQ(Admitted(), c.admitted);
    }
    // A car without statistics and an index without a record are refused.
    EXPECT_FALSE(IsCarAllowedInChampionship(1, 99));
    EXPECT_FALSE(IsCarAllowedInChampionship(0, 1));
}

// A missing licence line and an unknown name both end at level 7, while "none" is a level of its
// own, 0.
TEST_F(ChampionshipsTest, LicenceLevelAndDefaults)
{
    struct Case {
        const char* license;
        int level;
    };
    for (const Case& c : {Case{nullptr, 7}, Case{"none", 0}, Case{"L1", 1}, Case{"L3", 3}, Case{"F", 6}, Case{"X", 7}}) {
        // The name is null in the first case and must not reach a string as it is.
        SCOPED_TRACE(c.license ? c.license : "absent");
        std::string lines = c.license ? std::string("        license ") + c.license + "\n" : "";
        ASSERT_TRUE(Load("cup\n    course ( harbourLoop )\n" + Limited(lines)));
        ASSERT_NE(GetChampionship(1), nullptr);
        EXPECT_EQ(GetChampionship(1)->licenseLevel, c.level);
    }
    // Fetched after the loop, since every Load replaces the definitions. The last text read has no
    // lines for AI, grades or series, so these values are the defaults.
    const ChampionshipDef* cup = GetChampionship(1);
    EXPECT_EQ(cup->aiCount, 11);
    EXPECT_EQ(cup->carGradeMax, 2.0f);
    EXPECT_FALSE(cup->series);
    for (int c = 0; c < kCarClassCount; ++c)
        EXPECT_TRUE(GetClassFilter(c));
    SetClassFilter(2, false);
    EXPECT_FALSE(GetClassFilter(2));
    SetClassFilter(9, false);  // no such class: nothing
    EXPECT_FALSE(GetClassFilter(9));
}

// The reward lists are indexed by medal from the top: 0 gold, 1 silver, 2 bronze.
TEST_F(ChampionshipsTest, FinishRewardsAreParsedAndAnUnknownKindPaysNothing)
{
    ASSERT_TRUE(Load(R"(cup
    course ( harbourLoop )
    finishReward
        gold
            money 5000
            part ( type rocket, id nitroShot )
            car car.turbo
            license beginner
            jackpot 100
        silver
            unlockCar car.none
            unlockPart ( type rocket, id none, car car.light )
)" + Limited("")));
    const ChampionshipDef* cup = GetChampionship(1);
    ASSERT_NE(cup, nullptr);
    const std::vector<ChampionshipReward>& gold = cup->finishRewards[0];
    // The unknown "jackpot" still takes up an entry, so the gold list has five and not four.
    ASSERT_EQ(gold.size(), 5u);
    EXPECT_EQ(gold[0].record.kind, 1);
    EXPECT_EQ(gold[0].record.payload[0], 5000);
    EXPECT_EQ(gold[1].record.kind, 4);
    EXPECT_EQ(gold[1].record.payload[2], 36);  // type
    EXPECT_EQ(gold[1].record.payload[3], 1);   // part
    EXPECT_EQ(gold[1].record.payload[5], 3);   // the rocket's repeat
    EXPECT_EQ(gold[1].record.payload[6], 2);
    // A car reward carries the car's catalogue id, here 3 for car.turbo.
    EXPECT_EQ(gold[2].record.kind, 3);
    EXPECT_EQ(gold[2].record.payload[0], 3);
    EXPECT_EQ(gold[3].record.kind, 2);
    EXPECT_EQ(gold[3].record.payload[0], 1);
    EXPECT_EQ(gold[4].record.kind, 1);  // "jackpot": no money
    EXPECT_EQ(gold[4].record.payload[0], 0);
    EXPECT_TRUE(log.Has("Unhandled championship reward type; type=jackpot"));
    const std::vector<ChampionshipReward>& silver = cup->finishRewards[1];
    // Unlocks naming something unknown are logged but stay in the list.
    ASSERT_EQ(silver.size(), 2u);
    EXPECT_TRUE(log.Has("championship has invalid unlockCar : 'car.none'"));
    EXPECT_TRUE(log.Has("championship has invalid unlockPart : 'none'"));
    EXPECT_EQ(silver[1].record.payload[1], 1);  // the car it unlocks for
}

// Twelve entries exceed kMaxListed in both lists. The surplus is dropped with a log line, and the
// load as a whole still succeeds.
TEST_F(ChampionshipsTest, ListsLongerThanTheRecordAndIdsPastTheTableAreDropped)
{
    std::string rewards = "    finishReward\n        bronze\n";
    for (int i = 0; i < 12; ++i)
        rewards += "            money " + std::to_string(100 + i) + "\n";
    std::string makers = "        nation (";
    // The comma goes before each entry except the first, so the list ends without a stray one.
    for (int i = 0; i < 12; ++i)
        makers += std::string(i ? "," : "") + " norland";
    makers += " )\n";
    ASSERT_TRUE(Load("cup\n    course ( harbourLoop, nowhere )\n" + rewards + Limited(makers),
                     "championship\n    1 championship.cup\n    150 championship.far\n"));
    const ChampionshipDef* cup = GetChampionship(1);
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ(cup->finishRewards[2].size(), static_cast<std::size_t>(kMaxListed));
    EXPECT_EQ(cup->nations.size(), static_cast<std::size_t>(kMaxListed));
    // Only harbourLoop, id 1, remains; the unknown course leaves no gap or placeholder behind.
    EXPECT_EQ(cup->courses, std::vector<int>{1});
    // Id 150 would make the count 151, but the table stops at its fixed size.
    EXPECT_EQ(GetChampionshipCount(), kMaxChampionships);
    // Compares only the beginning, since the message goes on with details after the semicolon.
    EXPECT_TRUE(log.HasPrefix("Championship: too many finish rewards, the rest dropped;"));
    EXPECT_TRUE(log.HasPrefix("Championship: list too long, the rest dropped;"));
    EXPECT_TRUE(log.HasPrefix("Championship: ids from 100 on dropped;"));
    EXPECT_TRUE(log.HasPrefix("Championship: unknown course dropped;"));
}

TEST_F(ChampionshipsTest, TheAiFieldDrivesAdmittedCarsInTheGradeRangeWithDrawnSkills)
{
    // Grades 100, 200, 150, 300; the player drives car 1 (grade 100); range 1.0 .. 2.0 times it.
    const int grades[] = {100, 200, 150, 300};
    for (int car = 1; car <= 4; ++car) {
        // Changes a copy of the registered car and stores it again, so that everything but the
        // grade stays the same.
        CarStat stat = *FindCarStat(car);
        stat.grade = grades[car - 1];
        SetCarStat(car, stat);
    }
    ASSERT_TRUE(Load("cup\n    course ( harbourLoop )\n"
                     "    ai ( count 3, skill ( min .5, max .7 ), aggressive ( min .2, max .3 ), carGrade ( min 1, max 2 ) )\n"
                     "    limited ( drivetrain ( FR, 4WD ), turbo, weight, class, car, maker, horsepower, displacement )\n"));
    ASSERT_TRUE(LoadAiPlayers());
    RoomSlot player;
    player.carId = 1;
    player.carItemId = 77;
    player.parts[3] = 5;  // kept: the field drives with the player's parts
    // A fixed seed makes the draw of cars, skills and AI players the same on every run.
    GlobalRandom().Seed(4);
    // The number of seats comes from the argument: the call with 9 further down returns more than
    // the 3 named in the file.
    const std::vector<RoomSlot> seats = ChooseChampionshipAiCar(player, 3, 1);
    ASSERT_EQ(seats.size(), 3u);
    std::set<std::uint32_t> ais;
    for (const RoomSlot& seat : seats) {
        // Cars 1 (FR, 100), 2 (4WD, 200), 3 (FR, 150) qualify; car 4 is MR and 300.
        EXPECT_TRUE(seat.carId >= 1 && seat.carId <= 3) << seat.carId;
        EXPECT_GE(seat.skill, 0.5f);
        EXPECT_LE(seat.skill, 0.7f);
        EXPECT_GE(seat.aggressiveness, 0.2f);
        EXPECT_LE(seat.aggressiveness, 0.3f);
        EXPECT_EQ(seat.ready, 1u);
        // The player's slot serves as the template, but its item id 77 belongs to the player's own
        // car and must not appear on an opponent.
        EXPECT_EQ(seat.carItemId, 0u);
        EXPECT_EQ(seat.parts[3], 5u);
        ais.insert(seat.aiPlayerId);
    }
    EXPECT_EQ(ais.size(), 3u);  // three distinct AI players

    // More opponents than AI players: what the table holds, logged.
    EXPECT_EQ(ChooseChampionshipAiCar(player, 9, 1).size(), 4u);
    EXPECT_TRUE(log.Has("Championship: fewer AI players than opponents; championship=1 opponents=9 players=4"));

    // No admitted car in the range: the catalogue's first car, logged.
    player.carId = 4;  // grade 300: the range 300 .. 600 holds no FR or 4WD car
    const std::vector<RoomSlot> none = ChooseChampionshipAiCar(player, 1, 1);
    ASSERT_EQ(none.size(), 1u);
    // The fallback ignores the grade range, as car 1 has grade 100, but the race still gets its
    // opponent.
    EXPECT_EQ(none[0].carId, 1u);
    EXPECT_TRUE(log.Has("can't find suitable ai car in championship. Champ. Id : 1"));
}

TEST_F(ChampionshipsTest, TheHarbourCupOfTheGameAdmitsTheSampleCar)
{
    // Load is not used here: the resource manager and data root point at the game's assets, and
    // the catalogue is loaded before the championships that refer to it.
    CreateResourceManager(GameSourcePath("/Asset"));
    ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    ASSERT_TRUE(LoadStringTable("Data/string/english.g"));
    CreateDataRoot(GameSourcePath("/Asset/Data"));
    ASSERT_TRUE(LoadChampionships());
    const int cupId = IdCatalog::IdOf("championship", "championship.harbourCup");
    const ChampionshipDef* cup = GetChampionship(cupId);
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ(cup->title, u"Harbour Cup");
    EXPECT_EQ(cup->courses.size(), 2u);
    EXPECT_TRUE(cup->series);
    EXPECT_EQ(cup->licenseLevel, 0);
    EXPECT_EQ(cup->aiCount, 3);
    EXPECT_EQ(cup->prizeGold, 3000);
    EXPECT_EQ(cup->finishRewards[0].size(), 2u);
    const int sample = IdCatalog::IdOf("car", "car.sample");
    // The fixture knows only its own four cars, and a car without statistics is refused, so the
    // sample car needs an entry before the check.
    SetCarStat(sample, Stat(2, 1, false, 1150.0f, 234.0f, 2000, 1, 1));
    EXPECT_TRUE(IsCarAllowedInChampionship(cupId, sample));
    // Beyond the values checked above, the game's own files must load without a single logged
    // error.
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

}  // namespace
