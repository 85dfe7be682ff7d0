// The race rebuilt from a replay's states over a square loop of gates made in memory (side 100 m,
// a gate across the middle of each side, the lap line on the first): a line crossed 30 % into an interval takes 70 ms off the lap;
// a finished car keeps its frozen lap time; finished cars first in finishing order; the others by
// (laps, gate, progress) as a tuple, so a car a lap ahead but behind its gate's plane still leads;
// equal cars keep user order; the best-laps table; speeds and rpm; jump ranks.

#include "game/ReplayRebuild.h"

#include "course/Trackpoint.h"
#include "render/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

Locator Gate(const std::string& name, const Vector3& position, const Vector3& forward,
             const std::vector<std::string>& attributes)
{
    const Vector3 y = forward.Normalized();
    const Vector3 x = Vector3::Cross(y, Vector3(0, 0, 1)).Normalized();
    Locator locator;
    locator.name = name;
    locator.transform = Matrix4::Identity();
    locator.transform.SetColumn(0, x);
    locator.transform.SetColumn(1, y);
    locator.transform.SetColumn(2, Vector3::Cross(x, y));
    locator.transform.SetTranslation(position);
    locator.inverse = locator.transform.InverseAffine();
    locator.attributes = attributes;
    return locator;
}

const Vector3 kCorners[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};

// Where a car is metres along the loop from the lap line (negative: before it). The path runs
// round the corners; the gates stand at the middle of each side, the lap line on the first.
Vector3 Along(float metres)
{
    const float s = std::fmod(metres + 50.0f + 4000.0f, 400.0f);
    const int side = int(s / 100.0f) % 4;
    const float f = (s - 100.0f * float(side)) / 100.0f;
    return kCorners[side] + (kCorners[(side + 1) % 4] - kCorners[side]) * f;
}

Quaternion HeadingAt(float metres)
{
    const float s = std::fmod(metres + 50.0f + 4000.0f, 400.0f);
    const int side = int(s / 100.0f) % 4;
    return Quaternion::FromAxisAngle(Vector3(0, 0, 1), 1.5707964f * float(side) - 1.5707964f);
}

class ReplayRebuildTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::vector<Locator> locators;
        for (int k = 0; k < 4; ++k)
            locators.push_back(Gate("trackpoint" + std::to_string(k + 1), (kCorners[k] + kCorners[(k + 1) % 4]) * 0.5f,
                                    kCorners[(k + 1) % 4] - kCorners[k],
                                    {"20", "20", k == 0 ? "1" : "0", "0", "0", "trackpoint" + std::to_string((k + 1) % 4 + 1)}));
        node.SetLocators(locators);
        gates.Load(node, "trackpoint", GateMaterials{});
        ASSERT_EQ(gates.GetCount(), 4);
        input.forward = &gates;
        info.interval = 100;
        info.field67Value = 0;
        info.teamCount = 1;
        info.lapCount = 0;
    }

    // users cars, each at metres(u, f) in frame f.
    void Make(int userCount, int frameCount, float (*metres)(int u, int f))
    {
        users.assign(std::size_t(userCount), ReplayUser{});
        for (int u = 0; u < userCount; ++u) {
            users[std::size_t(u)].slot = u;
            users[std::size_t(u)].name[0] = char16_t('A' + u);
        }
        info.userCount = info.carCount = userCount;
        states.clear();
        for (int f = 0; f < frameCount; ++f)
            for (int u = 0; u < userCount; ++u) {
                CarStateRecord r;
                r.Clear();
                const float m = metres(u, f);
                r.position = Along(m);
                r.orientation = HeadingAt(m);
                r.velocity = HeadingAt(m).RotateVector(Vector3(0, 100, 0));
                r.engineSpeed = 628.31855f;
                states.push_back(r);
            }
        frames = frameCount;
    }

    const CarStateRecord& At(int f, int u) const { return states[std::size_t(f) * users.size() + std::size_t(u)]; }

    Node node;
    TrackpointSet gates;
    ReplayRebuildInput input;
    ReplayInfo info{};
    std::vector<ReplayUser> users;
    std::vector<CarStateRecord> states;
    int frames = 0;
    ReplayRaceResults results;
};

TEST_F(ReplayRebuildTest, ALineCrossedThirtyPercentIntoAnIntervalTakesSeventyMsOff)
{
    // 10 m a frame: from 13 m before the line, frame 41 is 3 m short of the line a lap on and
    // frame 42 is 7 m past it.
    Make(1, 60, [](int, int f) { return -13.0f + 10.0f * float(f); });
    RebuildReplayRace(info, users, states, frames, input, results);
    EXPECT_EQ(At(41, 0).eventCode, 1);
    EXPECT_EQ(At(41, 0).raceValue, 4100);
    EXPECT_EQ(At(42, 0).eventCode, 2);
    EXPECT_EQ(At(42, 0).bestLap, 4130);        // 4200 - 70
    EXPECT_EQ(results.users[0].bestLap, 4130);
    EXPECT_EQ(At(42, 0).raceValue, 0);         // the next lap counts from the crossing frame
    EXPECT_EQ(At(43, 0).raceValue, 100);
    EXPECT_EQ(results.bestLaps[41].times[0], 0);
    EXPECT_EQ(results.bestLaps[41].users[0], -1);
    EXPECT_EQ(results.bestLaps[42].times[0], 4130);
    EXPECT_EQ(results.bestLaps[42].users[0], 0);
    // Speeds and rpm, written into every record.
    EXPECT_NEAR(At(10, 0).velMag, 225.0f, 1e-3f);
    EXPECT_NEAR(At(10, 0).velForward, 225.0f, 1e-2f);
    EXPECT_NEAR(At(10, 0).rpm, 6000.0f, 0.1f);
    EXPECT_EQ(At(42, 0).trackPoint, 0u);
}

TEST_F(ReplayRebuildTest, AFinishedCarKeepsItsFrozenLapTime)
{
    info.lapCount = 1;
    Make(2, 80, [](int u, int f) { return -13.0f + (u == 0 ? 10.0f : 5.0f) * float(f); });
    RebuildReplayRace(info, users, states, frames, input, results);
    EXPECT_EQ(results.users[0].finishTime, 4130);
    EXPECT_EQ(results.users[1].finishTime, 0);   // still on its first lap
    for (int f = 42; f < 80; ++f)
        EXPECT_EQ(At(f, 0).raceValue, 4130) << f;   // the finishing lap itself, not a frame before it
    EXPECT_EQ(At(79, 1).raceValue, 7900);
    // The finished car leads even when the other has gone further round since.
    EXPECT_EQ(At(79, 0).rank, 0);
    EXPECT_EQ(At(79, 1).rank, 1);
    EXPECT_EQ(results.users[0].rank, 0);
}

TEST_F(ReplayRebuildTest, LapsDrivenAfterTheFinishStayOutOfTheBestLaps)
{
    // A one-lap race: user 0 finishes at 4130 ms and laps on at twice the speed (2065 ms a lap);
    // user 1 is still on its first lap.
    info.lapCount = 1;
    Make(2, 120, [](int u, int f) {
        if (u == 1)
            return -13.0f + 3.0f * float(f);
        return f <= 42 ? -13.0f + 10.0f * float(f) : 407.0f + 20.0f * float(f - 42);
    });
    RebuildReplayRace(info, users, states, frames, input, results);
    EXPECT_EQ(results.users[0].finishTime, 4130);
    EXPECT_GE(At(119, 0).eventCode, 4);                  // the laps after the finish are counted ...
    EXPECT_EQ(results.users[0].bestLap, 4130);           // ... but are no race laps
    EXPECT_EQ(At(119, 0).bestLap, 4130);
    EXPECT_EQ(results.bestLaps[119].times[0], 4130);
    EXPECT_EQ(results.bestLaps[119].users[0], 0);
    EXPECT_EQ(results.bestLaps[119].times[1], 0);
}

TEST_F(ReplayRebuildTest, ARaceThatRecordedItsLapTimesIsTimedByThemToTheMillisecond)
{
    // Two laps of 4127 and 4093 ms as the race timed them, carried by every state from the one
    // after each crossing on; the gates would have made them 4130 and 4100.
    info.lapCount = 2;
    Make(2, 120, [](int u, int f) { return -13.0f + (u == 0 ? 10.0f : 5.0f) * float(f); });
    for (int f = 0; f < 120; ++f) {
        states[std::size_t(f) * 2].finishTime = f >= 82 ? 8220.0f : f >= 42 ? 4127.0f : 0.0f;
        states[std::size_t(f) * 2 + 1].finishTime = f >= 82 ? 4300.0f : 0.0f;   // user 1's first lap
    }
    RebuildReplayRace(info, users, states, frames, input, results);
    EXPECT_EQ(At(41, 0).eventCode, 1);
    EXPECT_EQ(At(42, 0).eventCode, 2);
    EXPECT_EQ(At(42, 0).bestLap, 4127);
    EXPECT_EQ(At(42, 0).raceValue, 4200 - 4127);          // the next lap from the race's crossing
    EXPECT_EQ(results.users[0].finishTime, 8220);
    EXPECT_EQ(results.users[0].bestLap, 4093);
    for (int f = 82; f < 120; ++f)
        EXPECT_EQ(At(f, 0).raceValue, 4093) << f;           // frozen at the finishing lap
    EXPECT_EQ(results.bestLaps[119].times[0], 4093);
    EXPECT_EQ(results.bestLaps[119].times[1], 4127);
    EXPECT_EQ(results.bestLaps[119].times[2], 4300);
    EXPECT_EQ(results.users[1].finishTime, 0);
    EXPECT_EQ(At(119, 1).eventCode, 2);
}

TEST_F(ReplayRebuildTest, FinishersRankInFinishingOrder)
{
    info.lapCount = 1;
    // User 1 finishes first, user 0 later but runs further afterwards.
    Make(3, 120, [](int u, int f) {
        const float speed[] = {8.0f, 10.0f, 1.0f};
        return -13.0f + speed[u] * float(f);
    });
    RebuildReplayRace(info, users, states, frames, input, results);
    EXPECT_GT(results.users[0].finishTime, results.users[1].finishTime);
    EXPECT_EQ(At(119, 1).rank, 0);
    EXPECT_EQ(At(119, 0).rank, 1);
    EXPECT_EQ(At(119, 2).rank, 2);
}

TEST_F(ReplayRebuildTest, CarsFinishingWithinOneFrameRankByTheirFinishingTimes)
{
    // A photo finish: both cars' finishes first show in frame 42, user 1's 25 ms before user 0's.
    // The frame lists user 0 first; the results and the standings must not follow that order.
    info.lapCount = 1;
    Make(2, 60, [](int, int f) { return -13.0f + 10.0f * float(f); });
    for (int f = 42; f < 60; ++f) {
        states[std::size_t(f) * 2].finishTime = 4035.0f;
        states[std::size_t(f) * 2 + 1].finishTime = 4010.0f;
    }
    RebuildReplayRace(info, users, states, frames, input, results);
    EXPECT_EQ(results.users[0].finishTime, 4035);
    EXPECT_EQ(results.users[1].finishTime, 4010);
    EXPECT_EQ(At(59, 1).rank, 0);
    EXPECT_EQ(At(59, 0).rank, 1);
    EXPECT_EQ(results.users[1].rank, 0);
    EXPECT_EQ(results.users[0].rank, 1);
}

TEST_F(ReplayRebuildTest, RanksCompareLapsGateAndProgressAsATuple)
{
    // User 0 is on lap 2 just past the line, user 1 still on lap 1 far past gate 3; users 2 and 3
    // run side by side; user 4 stands behind the line (behind its gate's plane), user 5 past it.
    Make(6, 45, [](int u, int f) {
        const float speed[] = {10.0f, 9.0f, 5.0f, 5.0f, 0.0f, 0.0f};
        const float from[] = {-13.0f, -13.0f, -13.0f, -13.0f, -13.0f, 20.0f};
        return from[u] + speed[u] * float(f);
    });
    for (int f = 0; f < 45; ++f)
        states[std::size_t(f) * 6 + 4].position = Vector3(37.0f, 0.0f, 0.0f);   // 13 m behind the line
    RebuildReplayRace(info, users, states, frames, input, results);
    EXPECT_EQ(At(44, 0).eventCode, 2);
    EXPECT_EQ(At(44, 1).eventCode, 1);
    EXPECT_EQ(At(44, 1).trackPoint, 3u);
    EXPECT_EQ(At(44, 0).rank, 0);
    EXPECT_EQ(At(44, 1).rank, 1);
    EXPECT_EQ(At(44, 2).rank, 2);   // equal cars keep user order
    EXPECT_EQ(At(44, 3).rank, 3);
    EXPECT_EQ(At(44, 5).rank, 4);
    EXPECT_EQ(At(44, 4).rank, 5);   // negative progress sorts behind
}

// A car that leaves while ahead gives up its place: the cars still racing rank 0 and 1 from the
// frame it is gone (no place 1 of 3 left empty for it), and over the race it ranks last.
TEST_F(ReplayRebuildTest, ACarThatLeftRanksBehindTheCarsStillRacing)
{
    Make(3, 40, [](int u, int f) {
        const float speed[] = {10.0f, 8.0f, 6.0f};
        return -13.0f + speed[u] * float(f);
    });
    for (int f = 20; f < 40; ++f) {
        states[std::size_t(f) * 3 + 0].Clear();
        states[std::size_t(f) * 3 + 0].flags = kRecordAbsent;
    }
    RebuildReplayRace(info, users, states, frames, input, results);
    EXPECT_EQ(At(19, 0).rank, 0);
    EXPECT_EQ(At(19, 1).rank, 1);
    EXPECT_EQ(At(19, 2).rank, 2);
    for (int f : {20, 25, 39}) {
        EXPECT_EQ(At(f, 1).rank, 0) << "frame " << f;
        EXPECT_EQ(At(f, 2).rank, 1) << "frame " << f;
    }
    EXPECT_EQ(results.users[1].rank, 0);
    EXPECT_EQ(results.users[2].rank, 1);
    EXPECT_EQ(results.users[0].rank, 2);
}

TEST_F(ReplayRebuildTest, AnAbsentPreviousFrameCutsNothing)
{
    Make(1, 60, [](int, int f) { return -13.0f + 10.0f * float(f); });
    states[41].Clear();
    states[41].flags = kRecordAbsent;
    RebuildReplayRace(info, users, states, frames, input, results);
    EXPECT_EQ(At(42, 0).eventCode, 2);
    EXPECT_EQ(At(42, 0).bestLap, 4200);
    EXPECT_EQ(At(41, 0).eventCode, 0);   // absent records are left alone
}

// Positions that are no numbers (a damaged or hostile replay) move no car: the car keeps its gate
// and progress, its laps are measured from its last sound position, every rank stays among the
// racing users, and each such record is counted as refused; so is a position a thousand
// kilometres off, where a gate's distances overflow.
TEST_F(ReplayRebuildTest, PositionsThatAreNoNumbersMoveNoCar)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Make(3, 60, [](int u, int f) { return -13.0f + (u == 2 ? 5.0f : 10.0f) * float(f); });
    const Vector3 wild[] = {Vector3(-inf, 0, 0), Vector3(nan, nan, nan), Vector3(0, inf, 0)};
    for (int f = 10; f < 13; ++f)
        states[std::size_t(f) * 3].position = wild[f - 10];
    for (int f = 20; f < 60; f += 7)
        states[std::size_t(f) * 3 + 1].position = Vector3(nan, 0, 0);
    states[std::size_t(30) * 3 + 2].position = Vector3(3.0e38f, -3.0e38f, 0);
    RebuildReplayRace(info, users, states, frames, input, results);
    EXPECT_EQ(results.refusedStates, 3 + 6 + 1);
    // User 0 still crosses the line a lap on, as if frames 10 to 12 had never been.
    EXPECT_EQ(At(42, 0).eventCode, 2);
    EXPECT_EQ(At(42, 0).bestLap, 4130);
    EXPECT_EQ(At(11, 0).trackPoint, At(9, 0).trackPoint);
    for (int f = 0; f < 60; ++f)
        for (int u = 0; u < 3; ++u) {
            EXPECT_GE(At(f, u).rank, 0) << f << " " << u;
            EXPECT_LT(At(f, u).rank, 3) << f << " " << u;
        }
    // The ranks of a frame are a permutation: a value that is no number does not break the order.
    for (int f = 0; f < 60; ++f)
        EXPECT_EQ(At(f, 0).rank + At(f, 1).rank + At(f, 2).rank, 3) << f;
    EXPECT_EQ(At(59, 0).rank, 0);
    EXPECT_EQ(At(59, 2).rank, 2);
}

TEST_F(ReplayRebuildTest, NoGatesNoLapsButSpeedsStill)
{
    input.forward = nullptr;
    Make(2, 5, [](int u, int f) { return float(u) + float(f); });
    RebuildReplayRace(info, users, states, frames, input, results);
    EXPECT_EQ(At(4, 0).eventCode, 1);
    EXPECT_EQ(At(4, 0).raceValue, 400);
    EXPECT_NEAR(At(4, 1).velMag, 225.0f, 1e-3f);
    EXPECT_EQ(results.bestLaps.size(), 5u);
}

TEST(ReplayJumpRankTest, ValidByDistanceThenFailedInUserOrder)
{
    std::vector<ReplayUserResult> users(4);
    users[0].jumpDistance = 30.0f;
    users[1].jumpCollision = true;
    users[2].jumpDistance = 40.0f;
    users[3].jumpExpired = true;
    RankJumps(users, 4);
    EXPECT_EQ(users[0].rank, 1);
    EXPECT_EQ(users[1].rank, 2);
    EXPECT_EQ(users[2].rank, 0);
    EXPECT_EQ(users[3].rank, 3);
    // Equal distances share the worse rank.
    std::vector<ReplayUserResult> equal(3);
    equal[0].jumpDistance = 20.0f;
    equal[1].jumpDistance = 20.0f;
    equal[2].jumpDistance = 10.0f;
    RankJumps(equal, 3);
    EXPECT_EQ(equal[0].rank, 1);
    EXPECT_EQ(equal[1].rank, 1);
    EXPECT_EQ(equal[2].rank, 2);
}

// A jump distance that is no number ranks as no distance, and is counted as refused.
TEST(ReplayJumpRankTest, AJumpDistanceThatIsNoNumberRanksAsNone)
{
    ReplayInfo info{};
    info.interval = 100;
    info.userCount = 1;
    info.carCount = 2;
    info.singleCar = true;
    std::vector<ReplayUser> users(2);
    users[1].slot = 1;
    std::vector<CarStateRecord> states(6);
    for (CarStateRecord& r : states)
        r.Clear();
    states[0].flags = kRecordFinish;
    states[0].finishTime = std::numeric_limits<float>::quiet_NaN();
    states[2].flags = kRecordAbsent;
    states[4].flags = kRecordFinish;
    states[4].finishTime = 12.0f;
    ReplayRaceResults results;
    RebuildReplayRace(info, users, states, 3, ReplayRebuildInput{}, results);
    EXPECT_EQ(results.refusedStates, 1);
    EXPECT_EQ(results.users[0].jumpDistance, 0.0f);
    EXPECT_EQ(results.users[0].rank, 1);
    EXPECT_EQ(results.users[1].rank, 0);
}

TEST(ReplayJumpRankTest, JumpResultsAndStartsComeFromTheRecords)
{
    // Two jumpers, one car a frame: jumper 0 jumps (end record), is absent, then jumper 1.
    ReplayInfo info{};
    info.interval = 100;
    info.userCount = 1;
    info.carCount = 2;
    info.singleCar = true;
    std::vector<ReplayUser> users(2);
    users[0].slot = 0;
    users[1].slot = 1;
    std::vector<CarStateRecord> states(8);
    for (CarStateRecord& r : states)
        r.Clear();
    // 4 frames of 2 users: frame 1 user 0 ends the first jump; frame 2 user 0 absent.
    states[2].flags = kRecordFinish;
    states[2].finishTime = 42.5f;
    states[4].flags = kRecordAbsent;
    states[6].flags = kRecordFinish;
    states[6].finishB = 1;
    ReplayRaceResults results;
    RebuildReplayRace(info, users, states, 4, ReplayRebuildInput{}, results);
    EXPECT_FLOAT_EQ(results.users[0].jumpDistance, 42.5f);
    EXPECT_EQ(results.jumpStarts[0], 4u);
    EXPECT_TRUE(results.users[1].jumpExpired);
    EXPECT_EQ(results.users[0].rank, 0);
    EXPECT_EQ(results.users[1].rank, 1);
}

}  // namespace
