// The AI players of data/rules, their car factors and the quick race's seating.

#include "game/AiOpponents.h"
#include "game/AiSeating.h"
#include "game/CarStats.h"

#include "RulesTestSupport.h"
#include "core/Random.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

// Runs each test with the AI players loaded and three cars with known class and grade. Both tables
// are global, so the destructor empties them for the next test.
class AiOpponentsTest : public RulesDataTest {
protected:
    AiOpponentsTest()
    {
        // EXPECT is used because ASSERT returns from the function, which a constructor does not
        // allow.
        EXPECT_TRUE(LoadAiPlayers());
        // Two cars of class 0 close in grade, one of a class of its own.
        SetCarStat(101, CarStat{0, 100});
        SetCarStat(102, CarStat{0, 105});
        SetCarStat(103, CarStat{1, 150});
        // A fixed seed makes the random choice of players, cars and paints the same in every run.
        GlobalRandom().Seed(314159);
    }
    ~AiOpponentsTest() override
    {
        ClearAiPlayers();
        ClearCarStats();
    }

    // Builds the human player's seat. Its car item, part and decal hold values other than 0, so a
    // test can see which of them an AI seat takes over and which are reset.
    static RoomSlot PlayerSeat(int carId)
    {
        RoomSlot seat;
        seat.state = kSlotTaken;
        // copy writes the five characters and no terminator, so the end of the name depends on
        // what a new RoomSlot already holds.
        std::u16string(u"Racer").copy(seat.name, 5);
        seat.carId = static_cast<std::uint32_t>(carId);
        seat.ownedCar = 1;
        seat.carItemId = 4;
        seat.parts[1] = 2;
        seat.decals[3] = SeatDecal{1, 3};
        seat.driverId = 1;
        return seat;
    }
};

// FindAiPlayer looks a player up by id, starting at 1, while GetAiPlayer takes an index from 0.
// With three players, id 4 and index 3 are therefore the first misses, and both give null.
TEST_F(AiOpponentsTest, PlayersAreTheCatalogedChildrenWithTheirFactors)
{
    ASSERT_EQ(GetAiPlayerCount(), 3);
    const AiPlayer* one = FindAiPlayer(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(std::u16string(one->name), u"ai_name_one");   // no string table: the key shows
    EXPECT_EQ(one->driverId, 1);
    EXPECT_EQ(FindAiPlayer(2)->driverId, -1);
    EXPECT_EQ(std::u16string(FindAiPlayer(2)->name), u"ai_name_anonn");
    EXPECT_FLOAT_EQ(FindAiPlayer(3)->friction, 1.0f);   // "nan" in the data
    EXPECT_TRUE(log.Has("AiOpponents: factor is no number, 1.0 used; player=aiThree key=friction"));
    EXPECT_EQ(FindAiPlayer(4), nullptr);
    EXPECT_EQ(GetAiPlayer(3), nullptr);
}

// Levels 1 to 3 have their own factor, and a level outside them, such as 0, gives 1.0. Player 3
// has a friction of 1, so with skill 1 the result is the difficulty factor itself.
TEST_F(AiOpponentsTest, DifficultyAndSkillScaleTorqueAndGripWithinTheirRanges)
{
    EXPECT_FLOAT_EQ(GetQuickRaceDifficultyFactor(1), 0.8f);
    EXPECT_FLOAT_EQ(GetQuickRaceDifficultyFactor(2), 1.0f);
    EXPECT_FLOAT_EQ(GetQuickRaceDifficultyFactor(3), 1.3f);
    EXPECT_FLOAT_EQ(GetQuickRaceDifficultyFactor(0), 1.0f);
    const AiPlayer& plain = *FindAiPlayer(3);
    for (int level = 1; level <= 3; ++level) {
        const float d = GetQuickRaceDifficultyFactor(level);
        EXPECT_FLOAT_EQ(ComputeAiCarFactors(plain, 1.0f, d).friction, d);
    }
    EXPECT_FLOAT_EQ(ComputeAiCarFactors(*FindAiPlayer(1), 1.0f, 1.0f).friction, 0.1f);
    EXPECT_FLOAT_EQ(ComputeAiCarFactors(*FindAiPlayer(2), 1.0f, 1.0f).torque, 100.0f);
    // A skill that is not a number must not spread into the car's physics; both factors come out
    // as 1.
    const AiCarFactors odd = ComputeAiCarFactors(plain, std::numeric_limits<float>::quiet_NaN(), 1.0f);
    EXPECT_FLOAT_EQ(odd.friction, 1.0f);
    EXPECT_FLOAT_EQ(odd.torque, 1.0f);
}

// With limit 1 the opponents copy car, parts and decals from the player. The paint in parts[21] is
// drawn anew from the unlocked ones, and carItemId is 0 because the car is not an item the player
// owns.
TEST_F(AiOpponentsTest, CarLimitOneDrivesThePlayersCarInAnotherPaint)
{
    const RoomSlot player = PlayerSeat(102);
    const std::vector<RoomSlot> seats = ChooseAiCar(player, 3, 1);
    ASSERT_EQ(seats.size(), 3u);
    // A set drops repeats, so finding all three ids in it proves that no AI player was seated
    // twice.
    std::set<int> ids;
    for (const RoomSlot& seat : seats) {
        EXPECT_EQ(seat.carId, 102u);
        EXPECT_EQ(seat.parts[1], 2u);
        EXPECT_EQ(seat.decals[3].location, 3u);
        EXPECT_EQ(seat.ready, 1);
        EXPECT_EQ(seat.carItemId, 0u);
        EXPECT_TRUE(seat.parts[21] == 1 || seat.parts[21] == 3) << seat.parts[21];   // unlocked paints
        EXPECT_FLOAT_EQ(seat.skill, 1.0f);
        ids.insert(seat.aiPlayerId);
    }
    EXPECT_EQ(ids, (std::set<int>{1, 2, 3}));   // three distinct players
}

// Limit 2 goes by grade: around car 102 with 105, car 101 with 100 fits and car 103 with 150 does
// not. Limit 3 goes by class, and limit 4 admits any car.
TEST_F(AiOpponentsTest, CarLimitsChooseByGradeClassOrAnyCar)
{
    struct Case {
        int playerCar;
        int limit;
        std::set<std::uint32_t> allowed;
    };
    const Case cases[] = {
        {102, 2, {101, 102}},        // grades 94..115
        {102, 3, {101, 102}},        // class 0
        {103, 3, {103}},             // a class of its own
        {103, 2, {103}},
        {101, 4, {101, 102, 103}},
    };
    for (const Case& c : cases) {
        // The choice is random, so it is repeated; each seat must hold an allowed car, but not
        // every allowed car has to turn up.
        for (int round = 0; round < 10; ++round) {
            for (const RoomSlot& seat : ChooseAiCar(PlayerSeat(c.playerCar), 3, c.limit)) {
                EXPECT_TRUE(c.allowed.count(seat.carId)) << c.playerCar << " " << c.limit << " " << seat.carId;
                EXPECT_EQ(seat.parts[1], 0u);   // the player's parts and decals are not copied
                EXPECT_EQ(seat.decals[3].location, 0u);
            }
        }
    }
}

// Each AI player is seated once at most, so five requested opponents give three seats and one log
// line for the whole call. No opponents or no players give an empty list.
TEST_F(AiOpponentsTest, MoreOpponentsThanPlayersSeatOnlyThePlayers)
{
    EXPECT_EQ(ChooseAiCar(PlayerSeat(101), 5, 1).size(), 3u);
    EXPECT_EQ(log.Count("AiOpponents: fewer AI players than opponents; opponents=5 players=3"), 1);
    EXPECT_TRUE(ChooseAiCar(PlayerSeat(101), 0, 1).empty());
    ClearAiPlayers();
    EXPECT_TRUE(ChooseAiCar(PlayerSeat(101), 2, 1).empty());
    EXPECT_TRUE(log.Has("AiOpponents: fewer AI players than opponents; opponents=2 players=0"));
    // No candidate: the player's car stays, logged.
    ASSERT_TRUE(LoadAiPlayers());
    // Takes car 101 out of the running for the class limit. With no candidate left, the seat still
    // gets the player's own car, so the race has no seat without one.
    SetNoCarStat(101);
    const std::vector<RoomSlot> seats = ChooseAiCar(PlayerSeat(101), 1, 3);
    ASSERT_EQ(seats.size(), 1u);
    EXPECT_EQ(seats[0].carId, 101u);
    EXPECT_TRUE(log.Has("can't find matched ai car. ai car limit type : 3, user carId : 101"));
}

// Writes its own data with twelve players, one more than the table holds. It uses no fixture and
// therefore has to create and destroy the resource manager, the catalog and the data root itself.
TEST(AiTableTest, MoreThanElevenPlayersAreLoggedAndIgnored)
{
    LogCapture log;
    std::filesystem::create_directories("ai12/Data");
    {
        // The inner block closes both files, which writes them out before they are read back
        // below.
        std::ofstream ids("ai12/Data/id.g");
        std::ofstream ai("ai12/Data/ai.g");
        ids << "ai\n";
        for (int i = 1; i <= 12; ++i) {
            ids << "    " << i << " p" << i << "\n";
            // Each player's torque equals its id, so a row of the table can be recognized by its
            // value.
            ai << "p" << i << "\n    torque " << i << "\n";
        }
    }
    CreateResourceManager("ai12");
    ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    CreateDataRoot("ai12/Data");
    ASSERT_TRUE(LoadAiPlayers());
    EXPECT_EQ(GetAiPlayerCount(), kMaxAiPlayers);
    // Index 10 is the eleventh and last row and holds p11; p12 was left out.
    EXPECT_FLOAT_EQ(GetAiPlayer(10)->torque, 11.0f);
    EXPECT_TRUE(log.Has("AiOpponents: more AI players than the table holds, ignored; player=p12"));
    DestroyDataRoot();
    // Without a data root the load fails before it touches the table, so the eleven players from
    // the first load remain.
    EXPECT_FALSE(LoadAiPlayers());
    EXPECT_TRUE(log.Has("Can't Load AI Players"));
    EXPECT_EQ(GetAiPlayerCount(), kMaxAiPlayers);   // unchanged
    ClearAiPlayers();
    DestroyResourceManager();
    IdCatalog::Clear();
}

}  // namespace
