// The laps of a time attack: the first lap becomes the player's ghost, only a faster one
// replaces it (whatever the session already knows), the ghost keeps its own states through
// later laps, a ghost replay must hold one car with states, the ghost modes cycle, the ghost
// holds its last state past its end, the records board lists a name once, and the last lap
// and the lap being driven are written as replays of one car.

#include "game/TimeAttack.h"

#include "car/Replay.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

CarStateRecord StateAt(float x)
{
    CarStateRecord state;
    state.Clear();
    state.orientation = Quaternion::Identity();
    state.position = Vector3{x, 0.0f, 0.0f};
    state.velocity = Vector3{10.0f, 0.0f, 0.0f};
    return state;
}

ReplayUser Driver()
{
    ReplayUser user{};
    const char16_t name[] = u"Tester";
    for (int i = 0; name[i]; ++i)
        user.name[i] = name[i];
    user.slot = 0;
    user.carId = 101;
    return user;
}

// Drives one lap of n states at 100 ms, each marked by its lap number in x.
bool DriveLap(TimeAttack& attack, int lap, int n, std::int32_t lapMs)
{
    for (int i = 0; i < n; ++i)
        attack.Record(StateAt(float(lap * 1000 + i)));
    return attack.OnTimeAttackLap(lapMs, Driver());
}

float GhostLapMark(const TimeAttack& attack)
{
    CarStateRecord state;
    EXPECT_TRUE(attack.SampleGhost(0, state));
    return std::floor(state.position.x / 1000.0f);
}

// Every race holds a time attack's record; only a time attack's start makes room for a whole lap
// (some 8 MB a race otherwise held for nothing), and its laps then record without moving.
TEST(TimeAttackTest, RoomForALapIsMadeWhenATimeAttackStartsNotBefore)
{
    TimeAttack attack;
    EXPECT_EQ(attack.Recording().capacity(), 0u);
    EXPECT_EQ(attack.KeptLap().capacity(), 0u);
    EXPECT_EQ(attack.Ghost(kGhostModeMine).states.capacity(), 0u);
    attack.StartLap();
    EXPECT_GE(attack.Recording().capacity(), kLapBufferStates);
    EXPECT_GE(attack.KeptLap().capacity(), kLapBufferStates);
    const CarStateRecord* first = attack.Recording().data();
    for (std::size_t i = 0; i < kLapBufferStates; ++i)
        attack.Record(CarStateRecord{});
    EXPECT_EQ(attack.Recording().data(), first);
}

TEST(TimeAttackTest, TheFirstLapBecomesTheGhostAndOnlyAFasterOneReplacesIt)
{
    TimeAttack attack;
    attack.SetGhostMode(kGhostModeMine);
    attack.StartLap();
    EXPECT_FALSE(attack.HasGhost(kGhostModeMine)) << "no stored best";
    EXPECT_FALSE(attack.HasGhost(kGhostModeCar));
    CarStateRecord state;
    EXPECT_FALSE(attack.SampleGhost(0, state));
    EXPECT_TRUE(DriveLap(attack, 1, 600, 60000));
    ASSERT_TRUE(attack.HasGhost(kGhostModeMine));
    EXPECT_EQ(attack.Ghost(kGhostModeMine).users.size(), 1u);
    EXPECT_EQ(attack.Ghost(kGhostModeMine).info.interval, 100);
    EXPECT_EQ(GhostLapMark(attack), 1.0f);
    // 65 s and 62 s are slower: the 60 s lap plays on, whole, while later laps are recorded.
    EXPECT_FALSE(DriveLap(attack, 2, 650, 65000));
    EXPECT_EQ(GhostLapMark(attack), 1.0f);
    EXPECT_FALSE(DriveLap(attack, 3, 620, 62000));
    EXPECT_EQ(GhostLapMark(attack), 1.0f);
    EXPECT_EQ(attack.Ghost(kGhostModeMine).states.size(), 600u);
    EXPECT_EQ(attack.GetSecondLap(), 62000);
    EXPECT_TRUE(attack.SampleGhost(59999, state));
    EXPECT_FLOAT_EQ(state.position.x, 1599.0f);
    // The lap after a second best records from empty and keeps the ghost.
    attack.Record(StateAt(4000.0f));
    EXPECT_EQ(attack.Recording().size(), 1u);
    EXPECT_EQ(GhostLapMark(attack), 1.0f);
    // A faster lap replaces it.
    for (int i = 1; i < 550; ++i)
        attack.Record(StateAt(float(4000 + i)));
    EXPECT_TRUE(attack.OnTimeAttackLap(55000, Driver()));
    EXPECT_EQ(GhostLapMark(attack), 4.0f);
    EXPECT_EQ(attack.GetBestLap(), 55000);
}

TEST(TimeAttackTest, ALapIsJudgedAgainstTheBestBeforeTheSessionHeardOfIt)
{
    // Offline the session answers the lap report at once and the board's best is the new lap;
    // the ghost keeps its own judgement.
    TimeAttack attack;
    attack.SetGhostMode(kGhostModeMine);
    attack.SetBestLap(70000);   // the stored best
    attack.StartLap();
    attack.Board().Enter(u"Tester", 60000, true);   // the session's answer came first
    EXPECT_TRUE(DriveLap(attack, 1, 600, 60000));
    EXPECT_EQ(GhostLapMark(attack), 1.0f);
}

TEST(TimeAttackTest, AStoredBestIsBeatenOnlyByAFasterLap)
{
    TimeAttack attack;
    ReplayData stored;
    stored.info.userCount = 1;
    stored.info.interval = 100;
    stored.users.resize(1);
    for (int i = 0; i < 600; ++i)
        stored.states.push_back(StateAt(float(i)));
    ASSERT_TRUE(attack.SetGhost(kGhostModeMine, std::move(stored)));
    EXPECT_EQ(attack.GetBestLap(), 60000);
    attack.SetGhostMode(kGhostModeMine);
    attack.StartLap();
    EXPECT_EQ(GhostLapMark(attack), 0.0f);
    EXPECT_FALSE(DriveLap(attack, 1, 650, 65000));
    EXPECT_EQ(GhostLapMark(attack), 0.0f) << "the stored best still drives";
    EXPECT_TRUE(DriveLap(attack, 2, 550, 55000));
    EXPECT_EQ(GhostLapMark(attack), 2.0f);
}

TEST(TimeAttackTest, AGhostReplayMustHoldOneCarWithStates)
{
    TimeAttack attack;
    ReplayData two;
    two.info.userCount = 2;
    two.info.interval = 100;
    two.users.resize(2);
    two.states.push_back(StateAt(1.0f));
    LogCapture log;
    EXPECT_FALSE(attack.SetGhost(kGhostModeCar, std::move(two)));
    EXPECT_TRUE(log.Contains("Invalid numUsers; numUsers=2"));
    ReplayData empty;
    empty.info.userCount = 1;
    empty.users.resize(1);
    EXPECT_FALSE(attack.SetGhost(kGhostModeCar, std::move(empty)));
    EXPECT_TRUE(log.Contains("No states in ghost car replay"));
    EXPECT_FALSE(attack.HasGhost(kGhostModeCar));
    attack.SetGhostMode(kGhostModeCar);
    CarStateRecord state;
    EXPECT_FALSE(attack.SampleGhost(100, state));
    EXPECT_FALSE(attack.LoadGhost(kGhostModeCar, "no/such/TimeAttack-CarBest.qvr"));
    // A state that is no number has no place to draw the ghost at.
    ReplayData wild;
    wild.info.userCount = 1;
    wild.users.resize(1);
    for (int n = 0; n < 5; ++n)
        wild.states.push_back(StateAt(float(n)));
    wild.states[3].position.y = -std::numeric_limits<float>::infinity();
    log.Clear();
    EXPECT_FALSE(attack.SetGhost(kGhostModeCar, std::move(wild)));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Ghost car replay refused: a state is no car's; state=3"});
    EXPECT_FALSE(attack.HasGhost(kGhostModeCar));
}

TEST(TimeAttackTest, TheGhostModesCycleAndABadModeIsLogged)
{
    TimeAttack attack;
    const int expected[] = {1, 2, 0, 1};
    for (int mode : expected) {
        attack.CycleGhostMode();
        EXPECT_EQ(attack.GetGhostMode(), mode);
    }
    LogCapture log;
    attack.SetGhostMode(5);
    EXPECT_EQ(attack.GetGhostMode(), 5);
    EXPECT_TRUE(log.Contains("Bad ghost mode"));
    CarStateRecord state;
    EXPECT_FALSE(attack.SampleGhost(0, state));
}

TEST(TimeAttackTest, TheGhostMovesBetweenItsStatesAndHoldsTheLastOne)
{
    TimeAttack attack;
    ReplayData lap;
    lap.info.userCount = 1;
    lap.info.interval = 100;
    lap.users.resize(1);
    for (int i = 0; i < 5; ++i)
        lap.states.push_back(StateAt(float(i * 10)));
    ASSERT_TRUE(attack.SetGhost(kGhostModeCar, std::move(lap)));
    EXPECT_EQ(attack.Ghost(kGhostModeCar).states.back().velocity.x, 0.0f) << "the last state stands";
    attack.SetGhostMode(kGhostModeCar);
    struct Case {
        std::int32_t ms;
        float x;
    };
    const Case cases[] = {{0, 0.0f}, {50, 5.0f}, {130, 13.0f}, {399, 39.9f}, {400, 40.0f}, {450, 40.0f}, {100000, 40.0f},
                          {-20, 0.0f}};
    for (const Case& c : cases) {
        CarStateRecord state;
        ASSERT_TRUE(attack.SampleGhost(c.ms, state));
        EXPECT_NEAR(state.position.x, c.x, 1e-3f) << c.ms;
    }
    // Mode 1 has no ghost here: nothing is shown.
    attack.SetGhostMode(kGhostModeMine);
    CarStateRecord state;
    EXPECT_FALSE(attack.SampleGhost(0, state));
}

TEST(TimeAttackTest, TheRecordsBoardListsANameOnce)
{
    RecordsBoard board;
    board.Enter(u"ann", 62000, false);
    board.Enter(u"bob", 61000, false);
    board.Enter(u"Tester", 65000, true);
    EXPECT_EQ(board.Place(0).name, u"bob");
    EXPECT_EQ(board.Place(1).name, u"ann");
    EXPECT_EQ(board.Place(2).name, u"Tester");
    EXPECT_EQ(board.GetMine(), 65000);
    // A better time of a listed name moves its one entry up.
    board.Enter(u"Tester", 60000, true);
    EXPECT_EQ(board.Place(0).name, u"Tester");
    EXPECT_EQ(board.Place(0).ms, 60000);
    EXPECT_EQ(board.Place(1).name, u"bob");
    EXPECT_EQ(board.Place(2).name, u"ann");
    EXPECT_EQ(board.GetMine(), 60000);
    // A worse time of a listed name changes nothing; a new name beyond the places neither.
    board.Enter(u"bob", 64000, false);
    board.Enter(u"cid", 90000, false);
    EXPECT_EQ(board.Place(1).ms, 61000);
    EXPECT_EQ(board.Place(2).name, u"ann");
    board.Enter(u"Tester", 66000, true);
    EXPECT_EQ(board.GetMine(), 60000);
}

class TimeAttackFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/timeattack.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

TEST_F(TimeAttackFileTest, TheLastLapAndTheDrivenLapAreWrittenAsOneCar)
{
    TimeAttack attack;
    attack.StartLap();
    DriveLap(attack, 1, 30, 3000);
    for (int i = 0; i < 7; ++i)
        attack.Record(StateAt(float(2000 + i)));
    ReplayInfo info{};
    info.courseId = 1;
    const std::string last = dir + "/TimeAttack-Last.qvr";
    ASSERT_TRUE(attack.SaveLastLap(last, info, Driver()));
    ReplayData read;
    ASSERT_TRUE(ReadReplay(read, last.c_str()));
    EXPECT_EQ(read.info.userCount, 1);
    EXPECT_EQ(read.info.interval, 100);
    ASSERT_EQ(read.users.size(), 1u);
    EXPECT_EQ(read.users[0].carId, 101);
    ASSERT_EQ(read.states.size(), 30u);
    EXPECT_FLOAT_EQ(read.states[29].position.x, 1029.0f);
    // It serves as the car's ghost.
    EXPECT_TRUE(attack.LoadGhost(kGhostModeCar, last.c_str()));

    // The race replay of a time attack: the driven lap appended with mask 1.
    const std::string race = dir + "/Temp.qvr";
    std::unique_ptr<ReplayFile> file = ReplayFile::OpenWrite(race.c_str());
    ASSERT_NE(file, nullptr);
    info.interval = 100;
    info.userCount = 1;
    info.carCount = 1;
    file->WriteHeader();
    file->WriteInfo(info);
    file->WriteUser(Driver());
    attack.AppendLap(*file);
    ASSERT_TRUE(ReplayFile::Close(file));
    ReplayData appended;
    ASSERT_TRUE(ReadReplay(appended, race.c_str()));
    ASSERT_EQ(appended.states.size(), 7u);
    EXPECT_FLOAT_EQ(appended.states[6].position.x, 2006.0f);
    // Unwritable: one line, false.
    LogCapture log;
    EXPECT_FALSE(attack.SaveLastLap(dir + "/no/such/dir/TimeAttack-Last.qvr", info, Driver()));
    EXPECT_TRUE(log.Contains("the last lap is not saved"));
}

}  // namespace
