// The progress of a race's cars over a square loop of gates made in memory: the lap line's first
// crossing starts lap 1, later ones report laps; the final lap, the finish and its deadline; gaps
// only before the final lap; a relayed lap of another car counts once; the ranking's order of
// criteria; the wrong-way hint and reset; a course without distances and a sign outside the table;
// a course raced on two sides, each on its own gates.

#include "game/RaceProgress.h"
#include "tests/support/TestPaths.h"

#include "core/DataRoot.h"
#include "course/Trackpoint.h"
#include "render/Node.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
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

// A square loop of side 100 m: gate k at corner k facing the next corner; gate 0 is the lap line
// (checkpoint 1), gate 2 checkpoint 2; gate 1 carries sign code 2 ("leftEasy").
std::vector<Locator> SquareLoop()
{
    std::vector<Locator> locators;
    for (int k = 0; k < 4; ++k) {
        const std::string checkpoint = k == 0 ? "1" : k == 2 ? "2" : "0";
        const std::string sign = k == 1 ? "2" : "0";
        locators.push_back(Gate("trackpoint" + std::to_string(k + 1), kCorners[k], kCorners[(k + 1) % 4] - kCorners[k],
                                {"5", "5", checkpoint, "0", sign, "trackpoint" + std::to_string((k + 1) % 4 + 1)}));
    }
    return locators;
}

// Where a car is after metres along the loop from 10 m before the lap line (on the last side).
Vector3 Along(float metres)
{
    float s = std::fmod(metres - 10.0f + 400.0f, 400.0f);
    const int side = int(s / 100.0f) % 4;
    const float f = (s - 100.0f * float(side)) / 100.0f;
    const Vector3 from = kCorners[side];
    const Vector3 to = kCorners[(side + 1) % 4];
    return from + (to - from) * f;
}

class Recorder : public RaceProgressEvents {
public:
    explicit Recorder(RaceProgress& p) : progress(p) {}
    void OnLapLabel(int lap) override { labels.push_back(lap); }
    void OnFinalLap() override { finalLapAtReports = int(reports.size()); }
    void OnReportLap(int lap, std::int32_t ms) override
    {
        reports.push_back({lap, ms});
        progress.OnLapUpdate(reportSlot, lap, ms);   // the offline session's answer
    }
    void OnRacerFinished(int slot) override { finished.push_back(slot); }
    void OnLocalFinished(std::int32_t deadline) override { localDeadline = deadline; }
    void OnGap(const char* key, float seconds) override
    {
        gaps.push_back({std::string(key), reports.size()});
        gapSeconds.push_back(seconds);
    }
    void OnBestLap(int place, std::int32_t ms, int slot) override { bestLaps.push_back({place, ms, slot}); }
    void OnWrongWay(bool show) override { wrongWay.push_back(show); }
    void OnResetCar(int slot, int gate) override { resets.push_back({slot, gate}); }
    void OnSign(const std::string& texture) override { signs.push_back(texture); }

    RaceProgress& progress;
    int reportSlot = 0;
    std::vector<int> labels;
    int finalLapAtReports = -1;
    std::vector<std::pair<int, std::int32_t>> reports;
    std::vector<int> finished;
    std::int32_t localDeadline = 0;
    std::vector<std::pair<std::string, std::size_t>> gaps;
    std::vector<float> gapSeconds;
    struct BestLap {
        int place;
        std::int32_t ms;
        int slot;
    };
    std::vector<BestLap> bestLaps;
    std::vector<bool> wrongWay;
    std::vector<std::pair<int, int>> resets;
    std::vector<std::string> signs;
};

class RaceProgressTest : public testing::Test {
protected:
    void SetUp() override
    {
        node.SetLocators(SquareLoop());
        set.Load(node, "trackpoint", GateMaterials{});
        ASSERT_EQ(set.GetCount(), 4);
        ASSERT_EQ(set.lapEnd, 3);
        ASSERT_FALSE(set.gateDistances.empty());
    }

    Node node;
    TrackpointSet set;
    LogCapture log;
};

TEST_F(RaceProgressTest, LapsFinalLapFinishAndGaps)
{
    RaceProgress progress;
    Recorder events(progress);
    progress.SetEvents(&events);
    progress.Setup(&set, 3, 0, 0, 1);
    progress.AddRacer(0);
    progress.AddRacer(1);
    progress.SetRaceStart(0);
    RacerProgress* me = progress.Find(0);
    RacerProgress* other = progress.Find(1);
    ASSERT_EQ(me->trackpoint, 3) << "the racers start at the lap end";
    // Both at 40 m/s, the other 3 m ahead; 5 ms steps, 0.2 m each.
    int otherLaps = 0;
    for (int step = 0; step <= 8000 && !progress.IsLocalFinished(); ++step) {
        const std::int32_t t = step * 5;
        me->position = Along(0.2f * float(step));
        other->position = Along(3.0f + 0.2f * float(step));
        progress.TrackProgress(*me, t);
        progress.TrackProgress(*other, t);
        otherLaps = other->lap;
        // A lap of the other car relayed by the server counts nothing here.
        progress.OnLapUpdate(1, other->lap, 1234);
        progress.UpdateRanking();
    }
    ASSERT_TRUE(progress.IsLocalFinished());
    // The first crossing (after 10 m) starts lap 1 silently; then a lap every 400 m = 2000 steps.
    ASSERT_EQ(events.reports.size(), 3u);
    EXPECT_EQ(events.reports[0], (std::pair<int, std::int32_t>{1, 10255}));
    EXPECT_EQ(events.reports[1].first, 2);
    EXPECT_EQ(events.reports[1].second, 10000);
    EXPECT_EQ(events.reports[2].first, 3);
    EXPECT_EQ(events.labels, (std::vector<int>{2, 3}));
    EXPECT_EQ(events.finalLapAtReports, 1) << "final lap opens as lap 3 begins";
    EXPECT_EQ(me->lap, 4);
    EXPECT_EQ(me->totalTime, 30255);
    EXPECT_EQ(me->finishTime, 30255);
    EXPECT_EQ(me->bestLap, 10000);
    EXPECT_EQ(progress.GetFinishDeadline(), 30255 + 15000);
    EXPECT_EQ(events.localDeadline, 30255 + 15000);
    // The other car finished first, from its own gates only, and ranks ahead.
    EXPECT_EQ(otherLaps, 4);
    EXPECT_EQ(other->totalTime, me->totalTime - 75) << "3 m ahead at 0.2 m a step";
    EXPECT_EQ(events.finished, (std::vector<int>{1, 0}));
    EXPECT_EQ(other->rank, 0);
    EXPECT_EQ(me->rank, 1);
    // Gaps to the leader show at checkpoints before the final lap, none from its crossing on.
    int before = 0;
    for (const auto& gap : events.gaps) {
        EXPECT_LT(gap.second, 2u) << gap.first << " shown after the final lap began";
        before += gap.first == "behind_leader";
    }
    EXPECT_GT(before, 0);
    // The best-lap board.
    EXPECT_EQ(progress.GetBestLaps().times[0], 10000);
}

TEST_F(RaceProgressTest, InATeamRaceThePlayerIsFinishedOnceEveryTeamMateIs)
{
    RaceProgress progress;
    Recorder events(progress);
    progress.SetEvents(&events);
    progress.Setup(&set, 1, 0, 0, 2);
    progress.AddRacer(0, 0);
    progress.AddRacer(1, 1);
    progress.AddRacer(2, 0);
    for (RacerProgress& racer : progress.Racers())
        racer.lap = 1;
    progress.OnLapUpdate(0, 1, 60000);   // the player finishes first
    EXPECT_TRUE(progress.Find(0)->Finished());
    EXPECT_FALSE(progress.IsLocalFinished()) << "a team-mate is still racing";
    progress.LapCompleted(1, 1, 61000);  // an opponent
    EXPECT_FALSE(progress.IsLocalFinished());
    progress.LapCompleted(2, 1, 62000);  // the team-mate
    EXPECT_TRUE(progress.IsLocalFinished());
    EXPECT_EQ(progress.GetFinishDeadline(), 62000 + 15000);
}

TEST_F(RaceProgressTest, ACarIsAGhostWhileItsGateLiesInThePitLane)
{
    // The loop with its second gate in the pit lane.
    std::vector<Locator> locators = SquareLoop();
    locators[1].attributes[3] = "1";
    Node pitNode;
    pitNode.SetLocators(std::move(locators));
    TrackpointSet pitSet;
    pitSet.Load(pitNode, "trackpoint", GateMaterials{});
    RaceProgress progress;
    progress.Setup(&pitSet, 3, 0, 0, 1);
    RacerProgress& racer = progress.AddRacer(4);
    std::vector<int> changes;
    for (int gate : {0, 1, 1, 2, 2, 1, 0}) {
        racer.trackpoint = gate;
        changes.push_back(progress.PitGhostChange(racer));
    }
    EXPECT_EQ(changes, (std::vector<int>{0, 1, 0, -1, 0, 1, -1}));
}

TEST_F(RaceProgressTest, TheRankingComparesByItsCriteriaInOrder)
{
    RaceProgress progress;
    progress.Setup(&set, 3, 0, 0, 1);
    auto racer = [](int lap, int checkpoints, int since, int gate, Vector3 at, int finish) {
        RacerProgress r;
        r.lap = lap;
        r.checkpoints = checkpoints;
        r.sinceCheckpoint = since;
        r.trackpoint = gate;
        r.position = at;
        r.finishTime = finish;
        return r;
    };
    struct Case {
        const char* what;
        RacerProgress a, b;
        int expected;
    };
    const Case cases[] = {
        {"finished ahead of racing", racer(4, 12, 0, 0, {}, 30000), racer(9, 40, 0, 0, {}, 0), 1},
        {"racing behind finished", racer(9, 40, 0, 0, {}, 0), racer(4, 12, 0, 0, {}, 30000), -1},
        {"earlier finish", racer(4, 12, 0, 0, {}, 30000), racer(4, 12, 0, 0, {}, 30001), 1},
        {"equal finish, more laps", racer(5, 12, 0, 0, {}, 30000), racer(4, 12, 0, 0, {}, 30000), 1},
        {"more laps", racer(2, 4, 0, 0, {}, 0), racer(1, 5, 1, 0, {}, 0), 1},
        {"a checkpoint ahead at any distance", racer(1, 3, 0, 2, {100, 1, 0}, 0), racer(1, 2, 1, 1, {99, 99, 0}, 0), 1},
        {"a checkpoint behind", racer(1, 2, 1, 1, {99, 99, 0}, 0), racer(1, 3, 0, 2, {100, 1, 0}, 0), -1},
        {"more gates since", racer(1, 2, 1, 1, {100, 30, 0}, 0), racer(1, 2, 0, 0, {90, 0, 0}, 0), 1},
        {"same gate, nearer its next", racer(1, 2, 0, 0, {80, -5, 0}, 0), racer(1, 2, 0, 0, {50, -20, 0}, 0), 1},
        {"same gate, further from its next", racer(1, 2, 0, 0, {50, -20, 0}, 0), racer(1, 2, 0, 0, {80, -5, 0}, 0), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(progress.CompareRacers(c.a, c.b), c.expected) << c.what;
}

TEST_F(RaceProgressTest, TheFieldIsSortedAndTiesKeepTheirOrder)
{
    RaceProgress progress;
    progress.Setup(&set, 3, 0, 0, 1);
    for (int slot : {0, 3, 7, 9})
        progress.AddRacer(slot);
    progress.Find(0)->checkpoints = 2;
    progress.Find(3)->checkpoints = 5;
    progress.Find(7)->checkpoints = 2;
    progress.Find(9)->finishTime = 50000;
    progress.UpdateRanking();
    EXPECT_EQ(progress.Find(9)->rank, 0);
    EXPECT_EQ(progress.Find(3)->rank, 1);
    EXPECT_EQ(progress.Find(0)->rank, 2);
    EXPECT_EQ(progress.Find(7)->rank, 3);
}

TEST_F(RaceProgressTest, WrongWayShowsResetsAfterFiveSecondsAndClearsWhenStopped)
{
    struct Case {
        float degrees;
        bool shows;
    };
    for (const Case c : {Case{180.0f, true}, Case{121.0f, true}, Case{119.0f, false}}) {
        RaceProgress progress;
        Recorder events(progress);
        progress.SetEvents(&events);
        progress.Setup(&set, 3, 0, 0, 1);
        RacerProgress& me = progress.AddRacer(0);
        me.trackpoint = 0;   // the gate faces +x
        me.resetTrackpoint = 0;
        me.prevTrackpoint = 3;
        me.position = {50, 0, 0};
        const float a = c.degrees * 3.14159265f / 180.0f;
        me.velocity = Vector3{std::cos(a), std::sin(a), 0.0f} * 10.0f;
        progress.CheckWrongWay(me, 1000);
        EXPECT_EQ(progress.IsWrongWayShown(), c.shows) << c.degrees;
        progress.CheckWrongWay(me, 5999);
        EXPECT_TRUE(events.resets.empty()) << c.degrees;
        progress.CheckWrongWay(me, 6000);
        EXPECT_EQ(events.resets.size(), c.shows ? 1u : 0u) << c.degrees;
        if (c.shows) {
            EXPECT_EQ(events.resets[0], (std::pair<int, int>{0, 0}));
        }
        // The reset does not start the five seconds again: still the wrong way, it resets again.
        progress.CheckWrongWay(me, 6005);
        EXPECT_EQ(events.resets.size(), c.shows ? 2u : 0u) << c.degrees;
        me.velocity = Vector3{-1.0f, 0.0f, 0.0f};   // 1 m/s: not moving for the check
        progress.CheckWrongWay(me, 6010);
        EXPECT_FALSE(progress.IsWrongWayShown()) << c.degrees;
        EXPECT_EQ(events.wrongWay, c.shows ? (std::vector<bool>{true, false}) : std::vector<bool>{}) << c.degrees;
    }
}

TEST_F(RaceProgressTest, DistancesToTheLapEndAndTheFinish)
{
    RaceProgress progress;
    progress.Setup(&set, 3, 0, 0, 1);
    RacerProgress& me = progress.AddRacer(0);
    me.trackpoint = 0;
    me.lap = 1;
    me.position = {95, -60, 0};   // 60 m before the next gate's plane
    EXPECT_NEAR(progress.DistanceToLapEnd(me), 360.0f, 1e-3f);
    EXPECT_NEAR(progress.DistanceToGo(me), 2 * 400.0f + 360.0f, 1e-3f);
}

TEST_F(RaceProgressTest, ACourseWithoutDistancesGivesZeroLoggedOnce)
{
    TrackpointSet open;   // no gates at all
    RaceProgress progress;
    progress.Setup(&open, 3, 0, 0, 1);
    RacerProgress& me = progress.AddRacer(0);
    EXPECT_EQ(progress.DistanceToLapEnd(me), 0.0f);
    EXPECT_EQ(progress.DistanceToGo(me), 0.0f);
    EXPECT_FALSE(progress.HasDistances());
    progress.TrackProgress(me, 5);
    EXPECT_EQ(log.Errors().size(), 1u) << log.All();
}

TEST_F(RaceProgressTest, LapsForAnEmptySeatAreLoggedOncePerSeat)
{
    RaceProgress progress;
    progress.Setup(&set, 3, 0, 0, 1);
    progress.AddRacer(0);
    for (int i = 0; i < 25; ++i) {
        progress.OnLapUpdate(5, 1, 1000);
        progress.OnLapUpdate(6, 1, 1000);
    }
    EXPECT_EQ(log.Errors().size(), 2u) << log.All();
}

TEST_F(RaceProgressTest, SignsComeFromTheSignFolderAndUnknownCodesShowNone)
{
    CreateDataRoot(GameSourcePath("/Asset/Data"));
    EXPECT_EQ(RaceProgress::SignTexture(2), "Interface/Sign/leftEasy.tex");
    EXPECT_EQ(RaceProgress::SignTexture(13), "Interface/Sign/rough.tex");
    EXPECT_EQ(RaceProgress::SignTexture(77), "");
    EXPECT_EQ(RaceProgress::SignTexture(77), "");
    EXPECT_EQ(log.Errors().size(), 1u) << log.All();
    // The viewed racer sees the sign of the gate it passes.
    RaceProgress progress;
    Recorder events(progress);
    progress.SetEvents(&events);
    progress.Setup(&set, 3, 0, 0, 1);
    RacerProgress& me = progress.AddRacer(0);
    for (int step = 0; step < 600; ++step) {
        me.position = Along(0.2f * float(step));
        progress.TrackProgress(me, step * 5);
    }
    EXPECT_EQ(events.signs, (std::vector<std::string>{"Interface/Sign/leftEasy.tex"}));
    DestroyDataRoot();
}

// The same square driven the other way round, as the second side of a course raced both ways:
// gate k at corner 0, 3, 2, 1 facing the next of them; gate 0 the lap line, gate 2 checkpoint 2.
constexpr int kForwardCorners[4] = {0, 1, 2, 3};
constexpr int kReverseCorners[4] = {0, 3, 2, 1};

std::vector<Locator> ReverseLoop()
{
    std::vector<Locator> locators;
    for (int k = 0; k < 4; ++k) {
        const Vector3 at = kCorners[kReverseCorners[k]];
        const Vector3 towards = kCorners[kReverseCorners[(k + 1) % 4]];
        const std::string checkpoint = k == 0 ? "1" : k == 2 ? "2" : "0";
        locators.push_back(Gate("rtrackpoint" + std::to_string(k + 1), at, towards - at,
                                {"5", "5", checkpoint, "0", "0", "rtrackpoint" + std::to_string((k + 1) % 4 + 1)}));
    }
    return locators;
}

// Where a car is after metres along a way round the square from 10 m before the lap line.
Vector3 AlongWay(const int (&corners)[4], float metres)
{
    const float s = std::fmod(metres - 10.0f + 400.0f, 400.0f);
    const int side = int(s / 100.0f) % 4;
    const float f = (s - 100.0f * float(side)) / 100.0f;
    const Vector3 from = kCorners[corners[side]];
    const Vector3 to = kCorners[corners[(side + 1) % 4]];
    return from + (to - from) * f;
}

class DualCourseTest : public RaceProgressTest {
protected:
    void SetUp() override
    {
        RaceProgressTest::SetUp();
        std::vector<Locator> both = SquareLoop();
        for (Locator& locator : ReverseLoop())
            both.push_back(locator);
        dualNode.SetLocators(std::move(both));
        forward.Load(dualNode, "trackpoint", GateMaterials{});
        reverse.Load(dualNode, "rtrackpoint", GateMaterials{});
        ASSERT_EQ(forward.GetCount(), 4);
        ASSERT_EQ(reverse.GetCount(), 4);
        ASSERT_EQ(reverse.lapEnd, 3);
    }

    // A racer of a side driven 0.2 m a step from 10 m before its lap line to metres.
    static void DriveTo(RaceProgress& progress, RacerProgress& racer, float metres)
    {
        const int (&corners)[4] = racer.secondSide ? kReverseCorners : kForwardCorners;
        for (int step = 0; 0.2f * float(step) <= metres; ++step) {
            racer.position = AlongWay(corners, 0.2f * float(step));
            progress.TrackProgress(racer, step * 5);
        }
    }

    Node dualNode;
    TrackpointSet forward;
    TrackpointSet reverse;
};

// Two racers of each side, the player's side-mate 4 m ahead, the second side's faster: every racer
// laps and finishes on its own side's gates; the gaps and the best-lap board know only the
// player's side, and the leader's gap comes as the text of a course of two sides.
TEST_F(DualCourseTest, EachSideLapsOnItsOwnGatesAndThePlayerSeesOnlyItsSide)
{
    RaceProgress progress;
    Recorder events(progress);
    progress.SetEvents(&events);
    progress.Setup(&forward, 2, 0, 0, 1);
    progress.SetSecondSide(&reverse);
    ASSERT_TRUE(progress.IsDualMode());
    progress.AddRacer(0);
    progress.AddRacer(1, 0, true);
    progress.AddRacer(2);
    progress.AddRacer(3, 0, true);
    progress.SetRaceStart(0);
    struct Racer {
        int slot;
        float start;   // m ahead of the player at the start
        float step;    // m a 5 ms step
        bool second;
    };
    const Racer field[] = {{0, 0.0f, 0.2f, false}, {1, 2.0f, 0.25f, true}, {2, 4.0f, 0.2f, false}, {3, -8.0f, 0.2f, true}};
    for (int step = 0; step <= 12000; ++step) {
        for (const Racer& r : field) {
            RacerProgress* racer = progress.Find(r.slot);
            ASSERT_EQ(racer->secondSide, r.second);
            racer->position = AlongWay(r.second ? kReverseCorners : kForwardCorners, r.start + r.step * float(step));
            progress.TrackProgress(*racer, step * 5);
        }
        progress.UpdateRanking();
    }
    // Every racer finished its two laps on its own gates.
    const std::int32_t bestLaps[] = {10000, 8000, 10000, 10000};
    for (const Racer& r : field) {
        const RacerProgress* racer = progress.Find(r.slot);
        EXPECT_TRUE(racer->Finished()) << "slot " << r.slot;
        EXPECT_EQ(racer->lap, 3) << "slot " << r.slot;
        EXPECT_NEAR(racer->bestLap, bestLaps[r.slot], 10) << "slot " << r.slot;
    }
    EXPECT_EQ(progress.Find(1)->rank, 0) << "the fastest car leads the field of both sides";
    // The board: the player's side alone, the faster laps of the other side left out.
    for (const Recorder::BestLap& lap : events.bestLaps)
        EXPECT_TRUE(lap.slot == 0 || lap.slot == 2) << "slot " << lap.slot << " of the other side on the board";
    EXPECT_NEAR(progress.GetBestLaps().times[0], 10000, 10);
    EXPECT_NEAR(progress.GetBestLaps().ownBest, 10000, 10);
    // The gaps: to the side-mate 4 m (100 ms) ahead, none to the other side's cars.
    ASSERT_FALSE(events.gaps.empty());
    for (std::size_t i = 0; i < events.gaps.size(); ++i) {
        EXPECT_NE(events.gaps[i].first, "behind_leader") << "the leader's gap of one side's course";
        EXPECT_NE(events.gaps[i].first, "ahead_back") << "a gap to a car of the other side";
        EXPECT_NEAR(events.gapSeconds[i], 0.1f, 0.006f) << events.gaps[i].first;
    }
    EXPECT_EQ(events.gaps.front().first, "behind_leader_dual");
}

// On a course of two sides the racers of either side compare by the distance each has left to its
// own lap end, after the laps; the checkpoints of different gate sets say nothing.
TEST_F(DualCourseTest, TheFieldOfBothSidesRanksByTheDistanceLeftOnItsOwnLap)
{
    struct Case {
        const char* what;
        bool aSecond;
        float aMetres;
        bool bSecond;
        float bMetres;
        int expected;
    };
    const Case cases[] = {
        {"first side further from its lap end", false, 150.0f, true, 300.0f, -1},
        {"first side nearer its lap end", false, 300.0f, true, 150.0f, 1},
        {"second side nearer", true, 320.0f, false, 250.0f, 1},
        {"a lap more at any distance", false, 450.0f, true, 395.0f, 1},
        {"same side, nearer", true, 220.0f, true, 120.0f, 1},
    };
    // On this square every gate's plane runs along the side before it: the distance left is the
    // lap less the next gate's distance along the racer's own side.
    const auto left = [](float metres) {
        const float past = std::fmod(metres - 10.0f, 400.0f);
        return 400.0f - std::min(400.0f, 100.0f * (std::floor(past / 100.0f) + 1.0f));
    };
    for (const Case& c : cases) {
        RaceProgress progress;
        progress.Setup(&forward, 3, -1, -1, 1);   // nobody's own car: every lap counts from the gates
        progress.SetSecondSide(&reverse);
        progress.AddRacer(0, 0, c.aSecond);
        progress.AddRacer(1, 0, c.bSecond);
        RacerProgress& a = *progress.Find(0);
        RacerProgress& b = *progress.Find(1);
        DriveTo(progress, a, c.aMetres);
        DriveTo(progress, b, c.bMetres);
        EXPECT_EQ(progress.CompareRacers(a, b), c.expected) << c.what;
        EXPECT_EQ(progress.CompareRacers(b, a), -c.expected) << c.what;
        EXPECT_NEAR(progress.DistanceToLapEnd(a), left(c.aMetres), 0.5f) << c.what;
        EXPECT_NEAR(progress.DistanceToLapEnd(b), left(c.bMetres), 0.5f) << c.what;
    }
}

}  // namespace

