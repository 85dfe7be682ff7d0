// The progress of a race's cars over a square loop of gates made in memory: the lap line's first
// crossing starts lap 1, later ones report laps; the final lap, the finish and its deadline; gaps
// only before the final lap; a relayed lap of another car counts once; the ranking's order of
// criteria; the wrong-way hint and reset; a course without distances and a sign outside the table.

#include "game/RaceProgress.h"

#include "core/DataRoot.h"
#include "course/Trackpoint.h"
#include "render/Node.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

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
    void OnGap(const char* key, float seconds) override { gaps.push_back({std::string(key), reports.size()}); (void)seconds; }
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
    CreateDataRoot(GAME_SOURCE_DIR "/Asset/Data");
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

}  // namespace
