// The replay's clock, checks, saved copies and crops, without a scene: speed steps and their
// labels, the fast-forward and rewind doubling, seeks in seconds, numbers that are not finite, the
// ends with and without looping, the first frame after a start, jumps back and forward; the checks
// a replay must pass to be played; the followed user; a saved copy read back (slots with gaps, an
// absent car), never over an existing file; crops.

#include "game/ReplayPlayback.h"
#include "game/ReplaySaves.h"

#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

// Copies each UTF-16 unit into one char, which keeps the text right as long as it is plain ASCII.
// The speed labels compared here consist of digits, a slash and an x, so nothing is lost.
std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// Steps -4 to 4 mean a speed of 2 to the power of the step: -3 gives 1/8 and 3 gives 8. Step -5
// stands still instead of giving 1/32, and steps beyond either end count as the end, so -7 acts as
// -5 and 9 as 4. Powers of two are exact in a float, which is why the speeds are compared with
// EXPECT_EQ.
TEST(ReplayClockTest, SpeedStepsAndLabels)
{
    struct Case {
        int step;
        float speed;
        const char* label;
    };
    const Case cases[] = {
        {-7, 0.0f, "0x"},      {-5, 0.0f, "0x"},   {-4, 0.0625f, "1/16x"}, {-3, 0.125f, "1/8x"},
        {-2, 0.25f, "1/4x"},   {-1, 0.5f, "1/2x"}, {0, 1.0f, "1x"},        {1, 2.0f, "2x"},
        {2, 4.0f, "4x"},       {3, 8.0f, "8x"},    {4, 16.0f, "16x"},      {9, 16.0f, "16x"},
    };
    for (const Case& c : cases) {
        ReplayClock clock;
        clock.SetSpeedStep(c.step);
        EXPECT_EQ(clock.GetSpeed(), c.speed) << c.step;
        EXPECT_EQ(Narrow(ReplaySpeedLabel(clock.GetSpeedStep())), c.label) << c.step;
    }
    // Shift+Up, then Shift+Right.
    ReplayClock clock;
    clock.SetSpeedStep(-5);
    EXPECT_EQ(Narrow(ReplaySpeedLabel(clock.GetSpeedStep())), "0x");
    // The new step is built from the one read back, as a key press would do it: -5 + 1 is -4, so
    // one step leaves the standstill at the slowest speed.
    clock.SetSpeedStep(clock.GetSpeedStep() + 1);
    EXPECT_EQ(Narrow(ReplaySpeedLabel(clock.GetSpeedStep())), "1/16x");
}

// Both keys double a factor that already runs their way and cap it at 16: 3 becomes 6, while 12
// would become 24 and is held at 16. A factor running the other way is not halved towards zero but
// replaced by 1 or -1.
TEST(ReplayClockTest, FastForwardRewindAndTypedFactors)
{
    struct Case {
        float before;
        bool forward;
        float after;
    };
    const Case cases[] = {
        {-4.0f, true, 1.0f}, {3.0f, true, 6.0f},   {12.0f, true, 16.0f},
        {2.0f, false, -1.0f}, {-3.0f, false, -6.0f}, {-12.0f, false, -16.0f},
    };
    for (const Case& c : cases) {
        ReplayClock clock;
        ASSERT_TRUE(clock.SetTimeFactor(c.before));
        if (c.forward)
            clock.FastForward();
        else
            clock.Rewind();
        EXPECT_EQ(clock.GetSpeed(), c.after) << c.before;
    }
    ReplayClock clock;
    // A finite factor out of range is accepted and clamped, so the call returns true. NaN and
    // infinity are refused with false and must leave the -16 in place.
    ASSERT_TRUE(clock.SetTimeFactor(-20.0f));
    EXPECT_EQ(clock.GetSpeed(), -16.0f);
    EXPECT_FALSE(clock.SetTimeFactor(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(clock.SetTimeFactor(std::numeric_limits<float>::infinity()));
    EXPECT_EQ(clock.GetSpeed(), -16.0f);
}

TEST(ReplayClockTest, SeeksInSecondsAndRefusesWildNumbers)
{
    ReplayClock clock;
    // The duration counts the gaps between frames, not the frames: 501 frames have 500 gaps of 100
    // ms.
    clock.SetReplay(501, 100);   // 50,000 ms
    ASSERT_EQ(clock.GetDuration(), 50000);
    // 12.5 s of 50 s is position 0.25, and 0.25 of 500 gaps is frame 125 exactly. The pair to
    // blend is therefore 125 and 126 with a fraction of 0.
    ASSERT_TRUE(clock.SeekSeconds(12.5f));
    EXPECT_FLOAT_EQ(clock.GetPosition(), 0.25f);
    EXPECT_FALSE(clock.SeekSeconds(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(clock.SetPlayPosition(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FLOAT_EQ(clock.GetPosition(), 0.25f);
    const ReplayFramePair pair = clock.Frames();
    EXPECT_EQ(pair.first, 125);
    EXPECT_EQ(pair.next, 126);
    EXPECT_NEAR(pair.fraction, 0.0f, 1e-3f);
    // Beyond the end: held there, and the pair stays inside the table.
    ASSERT_TRUE(clock.SeekSeconds(1000.0f));
    // 1000 s is clamped to position 1. Index 500 is the last of 501 frames, so the second half of
    // the pair has to repeat it, as 501 would read past the table.
    EXPECT_EQ(clock.GetPosition(), 1.0f);
    EXPECT_EQ(clock.Frames().first, 500);
    EXPECT_EQ(clock.Frames().next, 500);
}

TEST(ReplayClockTest, EndsLoopingAndTheFirstFrameAfterPlay)
{
    ReplayClock clock;
    clock.SetReplay(11, 100);   // 1000 ms
    clock.SetSpeedStep(1);      // 2x
    // The first frame after a start stays.
    ReplayClockStep step = clock.Advance(100, false);
    // The 100 ms handed to this first call are dropped; time starts to count with the next call.
    EXPECT_EQ(clock.GetPosition(), 0.0f);
    EXPECT_EQ(step.advancedMs, 0);
    step = clock.Advance(100, false);
    // 100 ms of real time at 2x is 200 ms of replay, or 0.2 of the 1000 ms.
    EXPECT_FLOAT_EQ(clock.GetPosition(), 0.2f);
    EXPECT_EQ(step.advancedMs, 200);
    EXPECT_EQ(step.animationMs, 200);
    EXPECT_FALSE(step.atEnd);
    // The clock stands at 200 ms and gains 200 ms a call, so the fourth call reaches 1000 ms and
    // the fifth would overshoot to 1200. The position must be held at exactly 1.
    for (int i = 0; i < 5; ++i)
        step = clock.Advance(100, false);
    EXPECT_EQ(clock.GetPosition(), 1.0f);
    EXPECT_TRUE(step.atEnd);
    // Held at the end: nothing moves.
    step = clock.Advance(100, false);
    EXPECT_EQ(step.advancedMs, 0);
    EXPECT_TRUE(step.atEnd);

    // Looping wraps and never ends.
    clock.SetLoop(true);
    clock.SetPlayPosition(0.9f);
    // This zero-length step takes up the seek to 0.9, so the jump reported by the next step can
    // come from the wrap alone. That step adds 0.2, and 1.1 wraps to 0.1.
    clock.Advance(0, false);
    step = clock.Advance(100, false);
    EXPECT_NEAR(clock.GetPosition(), 0.1f, 1e-5f);
    EXPECT_FALSE(step.atEnd);
    EXPECT_TRUE(step.jumped);   // it went back round

    // A drag holds the clock; a pause too.
    clock.SetLoop(false);
    clock.SetPlayPosition(0.5f);
    clock.Advance(0, false);
    // The second argument says that the position is being dragged: 100 ms pass, yet the clock
    // keeps 0.5.
    clock.Advance(100, true);
    EXPECT_FLOAT_EQ(clock.GetPosition(), 0.5f);
    clock.SetPaused(true);
    clock.Advance(100, false);
    EXPECT_FLOAT_EQ(clock.GetPosition(), 0.5f);
    EXPECT_TRUE(clock.IsAtEnd() == false);
}

// A forward move counts as a jump by its size, measured from the position at the last Advance,
// whether or not any time was played. Playing backwards counts as a jump whatever the size.
TEST(ReplayClockTest, ReverseAndSeeksAreJumpsOnlyBeyondHalfASecond)
{
    ReplayClock clock;
    clock.SetReplay(101, 100);   // 10,000 ms
    clock.Advance(0, false);
    clock.SetPlayPosition(0.5f);
    ReplayClockStep step = clock.Advance(0, false);
    EXPECT_TRUE(step.jumped);    // +5000 ms
    // 400 ms of the 10,000 ms duration is 0.04, which puts the clock at 5400 ms. The next seek
    // goes to 6000 ms and is measured from there, hence 600 ms and not 1000.
    clock.SetPlayPosition(0.5f + 400.0f / 10000.0f);
    step = clock.Advance(0, false);
    EXPECT_FALSE(step.jumped);   // +400 ms
    EXPECT_EQ(step.advancedMs, 0);   // a seek does not run the world
    clock.SetPlayPosition(0.5f + 1000.0f / 10000.0f);
    step = clock.Advance(0, false);
    EXPECT_TRUE(step.jumped);    // +600 ms
    // Reverse play to the start is at its end, and every frame back is a jump.
    clock.SetTimeFactor(-16.0f);
    // 16 ms at -16x moves the clock back 256 ms, less than half a second, so the jump reported
    // here comes from the direction.
    step = clock.Advance(16, false);
    EXPECT_TRUE(step.jumped);
    EXPECT_LT(step.animationMs, 0);
    // From 5744 ms at 1600 ms a call the start is reached in the fourth call. The remaining calls
    // check that the clock stays there and keeps reporting the end.
    for (int i = 0; i < 100; ++i)
        step = clock.Advance(100, false);
    EXPECT_EQ(clock.GetPosition(), 0.0f);
    EXPECT_TRUE(step.atEnd);
}

// The first Stop returns false, keeps the position and resets the speed step to 0. A Stop on a
// clock already stopped returns true and goes back to the start.
TEST(ReplayClockTest, StopThenStopAgainRewinds)
{
    ReplayClock clock;
    clock.SetReplay(11, 100);
    clock.SetSpeedStep(3);
    clock.SetPlayPosition(0.5f);
    EXPECT_FALSE(clock.Stop());
    EXPECT_EQ(clock.GetState(), kReplayStopped);
    EXPECT_EQ(clock.GetSpeedStep(), 0);
    EXPECT_FLOAT_EQ(clock.GetPosition(), 0.5f);
    EXPECT_TRUE(clock.Stop());
    EXPECT_EQ(clock.GetPosition(), 0.0f);
}

TEST(ReplayClockTest, OneFrameIsASinglePose)
{
    ReplayClock clock;
    // One frame has no gaps, so the duration is 0 although the replay counts as loaded. Seconds
    // cannot be turned into a share of a zero duration, which is why SeekSeconds refuses below.
    clock.SetReplay(1, 100);
    EXPECT_TRUE(clock.IsLoaded());
    EXPECT_EQ(clock.GetDuration(), 0);
    clock.Advance(0, false);
    const ReplayClockStep step = clock.Advance(500, false);
    EXPECT_EQ(clock.GetPosition(), 0.0f);
    EXPECT_EQ(step.animationMs, 0);
    EXPECT_FALSE(step.jumped);
    EXPECT_FALSE(clock.SeekSeconds(1.0f));
    const ReplayFramePair pair = clock.Frames();
    EXPECT_EQ(pair.first, 0);
    EXPECT_EQ(pair.next, 0);
    EXPECT_EQ(pair.fraction, 0.0f);
}

// --- Checks ------------------------------------------------------------------------------------

ReplayData GoodReplay(int users = 4)
{
    // Builds a replay of three frames that passes the playback check, so a test can spoil one
    // field and know what caused a refusal. The course id matches the catalogue written by
    // ReplayCheckTest.
    ReplayData replay;
    replay.version = 5;
    replay.info.interval = 100;
    replay.info.field67Value = 5000;
    replay.info.courseId = 1;
    replay.info.userCount = users;
    replay.info.teamCount = 1;
    replay.info.recorderSlot = 5;
    replay.info.lapCount = 3;
    replay.info.clampMethod = ClampMethodFromName("B");
    replay.info.collisionShape = CollisionShapeFromName("mesh");
    replay.info.carCount = users;
    // The slots are all different and out of step with the user index: user 2 sits in slot 5, the
    // recorder's slot. Code that mixes up slot and index then gives a wrong answer instead of
    // passing by luck.
    const int slots[] = {0, 2, 5, 7, 1, 3, 4, 6, 8, 9, 10, 11, 12, 13};
    for (int u = 0; u < users; ++u) {
        ReplayUser user{};
        user.name[0] = char16_t('A' + u);
        user.slot = slots[u % 14];
        user.carId = 101;
        replay.users.push_back(user);
    }
    // Records are stored frame by frame, so user u in frame f is at f * users + u. The position
    // repeats both numbers, x for the user and y for the frame, so a misplaced record shows.
    for (int f = 0; f < 3; ++f)
        for (int u = 0; u < users; ++u) {
            CarStateRecord r;
            r.Clear();
            r.orientation = Quaternion::Identity();
            r.position = Vector3(float(u), float(f), 0.0f);
            replay.states.push_back(r);
        }
    return replay;
}

// Gives the check a small data root of its own whose catalogue knows just course 1. That makes the
// course id 1 of GoodReplay valid and 9 unknown, without the game's data.
class ReplayCheckTest : public testing::Test {
protected:
    void SetUp() override
    {
        MakeDirectory("replaycheck");
        MakeDirectory("replaycheck/Data");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before IdCatalog::Load reads it.
        std::ofstream("replaycheck/Data/id.g") << "course\n    1 course.harbourLoop\n";
        CreateResourceManager("replaycheck");
        IdCatalog::Clear();
        ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    }
    void TearDown() override
    {
        // The catalogue is shared by the whole program, so it is emptied here to keep these
        // entries out of later tests.
        IdCatalog::Clear();
        DestroyResourceManager();
    }
    LogCapture log;
};

TEST_F(ReplayCheckTest, RefusesWhatCannotBePlayed)
{
    struct Case {
        const char* what;
        void (*spoil)(ReplayData&);
    };
    // Each entry breaks one rule, often just past its limit, such as 5 racing users among 4. The
    // 13-user case swaps in a whole new replay, so counts, users and records still agree and the
    // number of users is what fails.
    const Case cases[] = {
        {"13 users", [](ReplayData& r) { r = GoodReplay(13); }},
        {"unknown course", [](ReplayData& r) { r.info.courseId = 9; }},
        {"jump with dual", [](ReplayData& r) { r.info.singleCar = r.info.dualMode = true; }},
        {"reverse without dual", [](ReplayData& r) { r.info.reverseRoute = true; }},
        {"slot 14", [](ReplayData& r) { r.users[3].slot = 14; }},
        {"racing users 0", [](ReplayData& r) { r.info.carCount = 0; }},
        {"racing users beyond users", [](ReplayData& r) { r.info.carCount = 5; }},
        {"5 teams", [](ReplayData& r) { r.info.teamCount = 5; }},
        {"negative teams", [](ReplayData& r) { r.info.teamCount = -1; }},
        {"unknown grade", [](ReplayData& r) { r.info.clampMethod = 0; }},
        {"unknown shape", [](ReplayData& r) { r.info.collisionShape = 7; }},
        {"no frame", [](ReplayData& r) { r.states.clear(); }},
        {"a position of -inf", [](ReplayData& r) { r.states.back().position.x = -std::numeric_limits<float>::infinity(); }},
        {"a velocity that is no number", [](ReplayData& r) { r.states[0].velocity.z = std::numeric_limits<float>::quiet_NaN(); }},
        {"an orientation that is no number", [](ReplayData& r) { r.states[1].orientation.w = std::numeric_limits<float>::quiet_NaN(); }},
        {"an engine speed of inf", [](ReplayData& r) { r.states[2].engineSpeed = std::numeric_limits<float>::infinity(); }},
    };
    ReplayData good = GoodReplay();
    EXPECT_TRUE(CheckReplayForPlayback(good, "save/a/good.qvr"));
    EXPECT_FALSE(log.Contains("invalid replay file"));
    for (const Case& c : cases) {
        ReplayData replay = GoodReplay();
        c.spoil(replay);
        // Clearing the log for each case lets the count below prove that one refusal writes one
        // message, naming the file.
        log.Clear();
        EXPECT_FALSE(CheckReplayForPlayback(replay, "save/a/bad.qvr")) << c.what;
        EXPECT_EQ(log.Count("invalid replay file: save/a/bad.qvr"), 1) << c.what;
    }
    // An absent record's numbers are never used: they may be anything.
    ReplayData absent = GoodReplay();
    absent.states[0].flags |= kRecordAbsent;
    absent.states[0].position.x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(CheckReplayForPlayback(absent, "x"));
    // Reverse with dual, and 12 users, are fine.
    ReplayData dual = GoodReplay(12);
    dual.info.dualMode = dual.info.reverseRoute = true;
    dual.info.teamCount = 2;
    EXPECT_TRUE(CheckReplayForPlayback(dual, "x"));
}

TEST(ReplayFollowTest, TheOwnSlotsUserElseTheFirst)
{
    ReplayData replay = GoodReplay();   // slots 0, 2, 5, 7
    // The recorder's slot is looked up among the users and the index of the match is returned. No
    // match, as with -1 or 3, falls back to user 0.
    EXPECT_EQ(FirstFollowedUser(replay), 2);   // slot 5 is user 2, not user 5
    replay.info.recorderSlot = -1;
    EXPECT_EQ(FirstFollowedUser(replay), 0);
    replay.info.recorderSlot = 3;   // nobody's
    EXPECT_EQ(FirstFollowedUser(replay), 0);
    replay.info.recorderSlot = 7;
    replay.info.singleCar = true;   // jump: the first jumper
    EXPECT_EQ(FirstFollowedUser(replay), 0);
    // Teams: 8 racing users in 2 teams.
    replay.info.carCount = 8;
    replay.info.teamCount = 2;
    // 8 racing users in 2 teams make 4 to a team, and the user index divided by 4 gives the team:
    // 3 / 4 is 0 and 4 / 4 is 1.
    EXPECT_EQ(ReplayUserTeam(replay.info, 3), 0);
    EXPECT_EQ(ReplayUserTeam(replay.info, 4), 1);
    replay.info.teamCount = 0;
    EXPECT_EQ(ReplayUserTeam(replay.info, 4), 0);
    replay.info.teamCount = 4;
    replay.info.carCount = 3;   // 3 / 4 is 0: no division by it
    EXPECT_EQ(ReplayUserTeam(replay.info, 2), 0);
}

// --- Saving and cropping ----------------------------------------------------------------------------

TEST(ReplaySaveTest, ACopyReadsBackWithItsSlotsAndAbsentCars)
{
    LogCapture log;
    MakeDirectory("replaysave");
    // Files left by an earlier run would break this test: the write refuses an existing name, and
    // a leftover copy-2 would no longer be the free name expected below.
    RemoveFile("replaysave/copy.qvr");
    RemoveFile("replaysave/copy-2.qvr");
    ReplayData replay = GoodReplay();   // slots 0, 2, 5, 7
    // Frame 1 times 4 users plus user 2 is record 6. Its numbers are cleared as well as flagged,
    // and the comparison below checks just the flag of an absent record.
    replay.states[1 * 4 + 2].Clear();
    replay.states[1 * 4 + 2].flags = kRecordAbsent;   // slot 5 missing in frame 1
    ASSERT_TRUE(WriteReplayCopy("replaysave/copy.qvr", replay.info, replay.users, replay.states, 3));
    ReplayData back;
    ASSERT_TRUE(ReadReplay(back, "replaysave/copy.qvr"));
    EXPECT_EQ(back.version, 5);
    ASSERT_EQ(back.users.size(), 4u);
    for (int u = 0; u < 4; ++u)
        EXPECT_EQ(back.users[std::size_t(u)].slot, replay.users[std::size_t(u)].slot);
    ASSERT_EQ(back.states.size(), replay.states.size());
    for (std::size_t i = 0; i < back.states.size(); ++i) {
        EXPECT_EQ(back.states[i].flags & kRecordAbsent, replay.states[i].flags & kRecordAbsent) << i;
        if (!(replay.states[i].flags & kRecordAbsent)) {
            EXPECT_NEAR(back.states[i].position.x, replay.states[i].position.x, 1e-3f) << i;
            EXPECT_NEAR(back.states[i].position.y, replay.states[i].position.y, 1e-3f) << i;
        }
    }
    // Never over a file that is there: the next free name instead.
    EXPECT_FALSE(WriteReplayCopy("replaysave/copy.qvr", replay.info, replay.users, replay.states, 3));
    EXPECT_EQ(FreeReplayName("replaysave/copy.qvr"), "replaysave/copy-2.qvr");
    EXPECT_EQ(FreeReplayName("replaysave/new.qvr"), "replaysave/new.qvr");
    EXPECT_EQ(FreeReplayName(std::string(300, 'a')), "");   // never cut into another name
    // Nothing in memory.
    log.Clear();
    // The frame count of 0 decides, even though the records passed in are not empty. The refusal
    // must also leave no empty file behind.
    EXPECT_FALSE(WriteReplayCopy("replaysave/none.qvr", replay.info, replay.users, replay.states, 0));
    EXPECT_TRUE(log.Has("No replay in memory to save"));
    EXPECT_FALSE(FileExists("replaysave/none.qvr"));
}

TEST(ReplayCropTest, KeepsTheWindowAndRefusesUnderTwoFrames)
{
    LogCapture log;
    std::vector<CarStateRecord> states(10 * 2);
    for (std::size_t i = 0; i < states.size(); ++i) {
        states[i].Clear();
        // Each record carries its own index, so the records left after a crop tell which frames
        // they came from: with 2 users, frame 3 starts at 6 and frame 7 ends at 15.
        states[i].position.x = float(i);
    }
    int frames = 10;
    std::int32_t raceStart = 5000;
    // [0, 1] keeps every frame.
    ASSERT_TRUE(CropReplayFrames(states, 2, frames, 0.0f, 1.0f, raceStart, 100));
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(states.size(), 20u);
    EXPECT_EQ(raceStart, 5000);
    // Frames 3 .. 7.
    ASSERT_TRUE(CropReplayFrames(states, 2, frames, 0.3f, 0.8f, raceStart, 100));
    // 0.3 and 0.8 of 10 frames are frames 3 and 8, the end not included, which leaves 5. The 3
    // frames cut from the front take 300 ms off the race start, so 5000 becomes 4700.
    EXPECT_EQ(frames, 5);
    ASSERT_EQ(states.size(), 10u);
    EXPECT_EQ(states.front().position.x, 6.0f);
    EXPECT_EQ(states.back().position.x, 15.0f);
    EXPECT_EQ(raceStart, 4700);
    // Fewer than 2 frames, or a wild window: refused, nothing changed.
    const struct {
        float from, to;
    } bad[] = {{0.5f, 0.6f}, {0.9f, 0.1f}, {-0.5f, 0.5f}, {0.0f, std::numeric_limits<float>::quiet_NaN()}};
    // The replay now has 5 frames, so 0.5 to 0.6 spans half a frame. The others are reversed,
    // start below 0 or end in NaN.
    for (const auto& c : bad) {
        log.Clear();
        EXPECT_FALSE(CropReplayFrames(states, 2, frames, c.from, c.to, raceStart, 100)) << c.from << " " << c.to;
        EXPECT_EQ(frames, 5);
        EXPECT_EQ(states.size(), 10u);
    }
    // The race start never goes below 0.
    int many = 100;
    std::vector<CarStateRecord> more(100);
    std::int32_t start = 5000;
    // Cutting about 90 frames from the front removes some 9000 ms, more than the 5000 ms before
    // the race start, so the result is held at 0 instead of turning negative.
    ASSERT_TRUE(CropReplayFrames(more, 1, many, 0.9f, 1.0f, start, 100));
    EXPECT_EQ(start, 0);
}

}  // namespace
