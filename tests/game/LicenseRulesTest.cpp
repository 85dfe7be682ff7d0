// The licence test's rules without a course: the trophy of a time, each objective kind, a mission
// read from its data, and the judge's failure rules (time limit, collisions with their pause,
// surfaces), the conditions that decide success and the one-result rule.
#include "game/LicenseRules.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "game/ClientConditions.h"
#include "render/Locator.h"
#include "render/Material.h"
#include "render/Node.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// A mission node parsed from text.
struct MissionText {
    // The body can parse straight into root because member initializers run before it. The text
    // must hold at least one top-level node, since Node() dereferences the first child unchecked.
    explicit MissionText(const char* text) { root.ParseBuffer(text, std::strlen(text)); }
    const DataNode& Node() const { return *root.FirstChild(); }
    DataNode root{"license"};
};

// Limits are stored bronze first but tested gold first. A time equal to its limit still earns the
// medal: 80000 against a bronze limit of 80000 wins it, 80001 does not. A gold limit of 0 wins
// outright, even at 999999, which misses both silver and bronze.
TEST(LicenseRulesTest, TrophyOfATimeChecksGoldThenSilverThenBronze)
{
    struct Case {
        std::int32_t limits[3];   // bronze, silver, gold
        std::int32_t time;
        int medal;
    };
    const Case cases[] = {
        {{0, 70000, 60000}, 60000, kMedalGold},
        {{0, 70000, 60000}, 65000, kMedalSilver},
        {{80000, 70000, 60000}, 80000, kMedalBronze},
        {{80000, 70000, 60000}, 80001, kMedalNone},
        {{0, 0, 0}, 999999, kMedalGold},   // an empty gold limit golds every time
        {{80000, 70000, 0}, 999999, kMedalGold},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrophyOfTime(c.time, c.limits), c.medal) << c.time;
}

TEST(LicenseRulesTest, AMissionIsReadWithItsDefaults)
{
    // Must exist before the reads below, whose messages are looked up in it.
    LogCapture log;
    // Leaves out the category, the collision maximum, the countdown, the success text and the
    // bronze time, so those show their defaults. It also carries two surface names and one
    // objective kind that the reader has to skip.
    MissionText text("m\n"
                     "    startPoint Grid01\n"
                     "    timeLimit 0:30.000\n"
                     "    surfaces ( grass, bogus, unknown )\n"
                     "    conditions\n        mustDo ( 4, 1 )\n        mustNot ( 3 )\n"
                     "    trophy\n        gold 1:00.000\n        silver 1:10.000\n"
                     "    objectives\n        message\n        warp\n        lap\n            numLaps 2\n"
                     "        pitin\n            stopTime 200\n");
    LicenseMission mission;
    ASSERT_TRUE(ReadLicenseMission(text.Node(), "license.m", 7, mission));
    EXPECT_EQ(mission.category, "beginner");
    EXPECT_EQ(mission.maxCollisions, 1);
    EXPECT_EQ(mission.countdownMs, 5000);
    EXPECT_EQ(mission.timeLimitMs, 30000);
    // One bit per surface. The two unusable names add no bit and do not make the read fail.
    EXPECT_EQ(mission.surfaceMask, 1u << kSurfaceGrass);
    EXPECT_EQ(mission.mustDo, (std::vector<int>{4, 1}));
    EXPECT_EQ(mission.mustNot, (std::vector<int>{3}));
    // Index 0 is bronze, which the text leaves out. Silver's 1:10.000 becomes 70000 ms at index 1
    // and gold's 1:00.000 becomes 60000 at index 2.
    EXPECT_EQ(mission.trophyMs[0], 0);
    EXPECT_EQ(mission.trophyMs[1], 70000);
    EXPECT_EQ(mission.trophyMs[2], 60000);
    EXPECT_EQ(mission.successText, "license_test_passed");
    const auto objectives = LoadObjectives(mission, nullptr);
    // Four kinds are listed. The unknown one is logged and dropped, and the rest of the list still
    // loads.
    ASSERT_EQ(objectives.size(), 3u);
    EXPECT_TRUE(log.Has("Unknown license objective; objective=warp")) << log.All();
    EXPECT_TRUE(mission.hasLap);
    EXPECT_EQ(mission.numLaps, 2);
    // The 200 ms in the text are raised to the minimum of 1000 ms rather than refused.
    EXPECT_EQ(mission.pitStopMs, kMinPitStopMs);
    EXPECT_TRUE(log.Has("License: pit stop time below 1000 ms counts as 1000; stopTime=200")) << log.All();

    // The word "all" sets every bit of the mask.
    MissionText noSurfaces("m\n    surfaces ( all )\n");
    ASSERT_TRUE(ReadLicenseMission(noSurfaces.Node(), "license.m", 1, mission));
    EXPECT_EQ(mission.surfaceMask, ~0u);
    MissionText plain("m\n");
    ASSERT_TRUE(ReadLicenseMission(plain.Node(), "license.m", 1, mission));
    // The same mission object held a full mask a moment ago, so this also shows that a read writes
    // the default back instead of leaving the old value.
    EXPECT_EQ(mission.surfaceMask, 1u << kSurfaceRoad);
    EXPECT_FALSE(ReadLicenseMission(plain.Node(), "license.far", 200, mission));
    EXPECT_TRUE(log.Has("License: mission id out of range; mission=license.far id=200")) << log.All();
}

TEST(LicenseRulesTest, ZonesAreHalfBallsInFrontOfTheirLocator)
{
    LogCapture log;
    Node node;
    Locator locator;
    locator.name = "cp1";
    locator.transform = Matrix4::Identity();
    // Column 3 is the translation. With the identity rotation the zone opens towards +Y from (10,
    // 0, 0).
    locator.transform.SetColumn(3, Vector3(10, 0, 0));
    node.SetLocators({locator});
    const ObjectiveZone zone = ZoneFromLocator(&node, "cp1");
    ASSERT_TRUE(zone.valid);
    EXPECT_TRUE(zone.Contains(Vector3(10, 0, 0)));
    // The radius is 15 and its edge belongs to the zone; 15.1 is already outside.
    EXPECT_TRUE(zone.Contains(Vector3(10, 15, 0)));
    EXPECT_FALSE(zone.Contains(Vector3(10, 15.1f, 0)));
    EXPECT_FALSE(zone.Contains(Vector3(10, -0.1f, 0)));   // behind the plane
    EXPECT_FALSE(ZoneFromLocator(&node, "").valid);
    // Has to come before the cp9 lookup, which logs the very text that must be absent here.
    EXPECT_FALSE(log.Has("Terrain missing ConnPoint"));
    EXPECT_FALSE(ZoneFromLocator(&node, "cp9").valid);
    EXPECT_TRUE(log.Has("Terrain missing ConnPoint; name=cp9")) << log.All();
}

// The hold is counted in step time: 2000 ms at 5 ms a step takes 400 steps, so 399 unbroken steps
// (1995 ms) must not finish it.
TEST(LicenseRulesTest, InputObjectiveNeedsTheValueHeldWithoutABreak)
{
    MissionText text("i\n    axis accel\n    value 1.0\n    duration 0:02.000\n");
    auto objective = MakeLicenseObjective("input");
    objective->Load(text.Node(), nullptr);
    float throttle = 1.0f;
    ObjectiveState state;
    // The throttle is captured by reference, so the test can change it between steps. The checks
    // inside confirm that "accel" is asked for as axis 1, with no button.
    state.input = [&throttle](int axis, int button) {
        EXPECT_EQ(axis, 1);
        EXPECT_EQ(button, kNoObjectiveButton);
        return throttle;
    };
    int steps = 0;
    for (; steps < 399; ++steps)
        ASSERT_FALSE(objective->Update(5, state)) << steps;
    throttle = 0.5f;   // lifting for one step restarts the count
    EXPECT_FALSE(objective->Update(5, state));
    throttle = 1.0f;
    for (int n = 0; n < 399; ++n)
        ASSERT_FALSE(objective->Update(5, state)) << n;
    // The 400th step since the lift. Without the restart the objective would have finished long
    // before, as 399 steps had already been counted.
    EXPECT_TRUE(objective->Update(5, state));

    MissionText empty("i\n    axis accel\n");
    auto instant = MakeLicenseObjective("input");
    instant->Load(empty.Node(), nullptr);
    // This state has no input callback set, and the objective still finishes.
    EXPECT_TRUE(instant->Update(5, ObjectiveState{}));   // an empty duration: done at once
    auto message = MakeLicenseObjective("message");
    message->Load(empty.Node(), nullptr);
    EXPECT_TRUE(message->Update(5, ObjectiveState{}));
    EXPECT_EQ(ObjectiveButtonFromName("horn"), 8);
    // Names are matched with their case.
    EXPECT_EQ(ObjectiveButtonFromName("Horn"), kNoObjectiveButton);
    EXPECT_EQ(ObjectiveAxisFromName("brake"), 2);
    EXPECT_EQ(ObjectiveAxisFromName("clutch"), kNoObjectiveAxis);
}

TEST(LicenseRulesTest, StopObjectiveFailsWhenTheEndZoneComesFirst)
{
    Node node;
    Locator start, end;
    start.name = "start";
    start.transform = Matrix4::Identity();
    end.name = "end";
    end.transform = Matrix4::Identity();
    end.transform.SetColumn(3, Vector3(0, 50, 0));
    // Both planes face +Y, the start at y = 0 and the end at y = 50, so driving forward means a
    // growing y.
    node.SetLocators({start, end});
    MissionText text("s\n    start start\n    end end\n");
    {
        auto stop = MakeLicenseObjective("stop");
        stop->Load(text.Node(), &node);
        ObjectiveState state;
        state.position = Vector3(0, -5, 0);   // standing still before the start zone does not count
        EXPECT_FALSE(stop->Update(5, state));
        state.position = Vector3(0, 5, 0);
        state.forwardSpeed = 10.0f;
        EXPECT_FALSE(stop->Update(5, state));   // entered
        // Beyond the start zone's 15 units and short of the end: having entered is remembered, so
        // the car may stop anywhere between.
        state.position = Vector3(0, 30, 0);
        EXPECT_FALSE(stop->Update(5, state));
        state.forwardSpeed = 0.05f;
        EXPECT_TRUE(stop->Update(5, state));
        EXPECT_FALSE(stop->failed);
    }
    {
        // A fresh objective, because the entry and the failure are kept inside it.
        auto stop = MakeLicenseObjective("stop");
        stop->Load(text.Node(), &node);
        ObjectiveState state;
        state.position = Vector3(0, 5, 0);
        state.forwardSpeed = 10.0f;
        EXPECT_FALSE(stop->Update(5, state));
        state.position = Vector3(0, 55, 0);
        EXPECT_FALSE(stop->Update(5, state));
        // Update returns false both for "not yet" and for "failed", so a caller has to look at
        // this flag too. Stopping afterwards does not undo it.
        EXPECT_TRUE(stop->failed);
        state.forwardSpeed = 0.0f;
        EXPECT_FALSE(stop->Update(5, state));
    }
}

TEST(LicenseRulesTest, DialogObjectiveOpensItsWindowAndWaitsForItToClose)
{
    MissionText text("d\n    id tipWin\n");
    auto dialog = MakeLicenseObjective("dialog");
    dialog->Load(text.Node(), nullptr);
    std::string opened;
    bool open = false;
    ObjectiveState state;
    state.openWindow = [&](const std::string& name) { opened = name; open = true; };
    state.isWindowOpen = [&](const std::string& name) { return open && name == "tipWin"; };
    EXPECT_FALSE(dialog->Update(5, state));
    EXPECT_EQ(opened, "tipWin");
    EXPECT_FALSE(dialog->Update(5, state));
    open = false;
    EXPECT_TRUE(dialog->Update(5, state));
    // Once done it stays done. Opening the window again would set open back to true.
    EXPECT_TRUE(dialog->Update(5, state));
}

// Drives a LicenseJudge by hand. Begin gives it a mission with one objective, Step runs one step
// at a chosen time, and Conditions fills the global condition table from a file in a temporary
// folder.
class LicenseJudgeTest : public ::testing::Test {
protected:
    // The condition table and the data root are global, so they are cleared here to keep one
    // test's state out of the next. remove_all does nothing when Conditions() never made the
    // folder.
    ~LicenseJudgeTest() override
    {
        ClearClientConditions();
        DestroyDataRoot();
        std::filesystem::remove_all(dir);
    }
    void Conditions(const char* text)
    {
        std::filesystem::create_directories(dir + "/quest");
        // The stream is a temporary, closed and flushed at the end of this statement, so the file
        // is complete before the data root is created.
        std::ofstream(dir + "/quest/clientConditions.g") << text;
        CreateDataRoot(dir.c_str());
        ASSERT_TRUE(LoadClientConditions());
        ResetClientConditions(0);
    }
    // A mission whose only objective never finishes (a long message).
    void Begin(LicenseMission& mission, const char* objectives = "o\n    message\n        duration 9:00.000\n")
    {
        objectiveText = std::make_unique<MissionText>(objectives);
        auto list = std::vector<std::unique_ptr<LicenseObjective>>();
        // The outer node is only a wrapper. Its first child's name is the objective kind, and
        // further children are ignored.
        auto objective = MakeLicenseObjective(objectiveText->Node().FirstChild()->Name());
        objective->Load(*objectiveText->Node().FirstChild(), nullptr);
        list.push_back(std::move(objective));
        judge.Begin(mission, std::move(list), kStart);
    }
    // StepBegin comes first and can end the run by itself on the time limit; StepEnd then takes
    // the contacts and surfaces. The step length stays 5 ms whatever t says, so a test may jump
    // seconds ahead.
    void Step(std::int32_t t, LicenseStepState state = LicenseStepState{})
    {
        judge.StepBegin(t);
        judge.StepEnd(t, 5, state);
    }

    // Not zero, so that mixing up absolute times with times since the start would show.
    static constexpr std::int32_t kStart = 5000;
    std::string dir = (std::filesystem::temp_directory_path() / ("judge-" + std::to_string(::getpid()))).string();
    // Declared before the judge and so destroyed after it: the objectives go before the nodes they
    // were loaded from.
    std::unique_ptr<MissionText> objectiveText;
    LicenseJudge judge;
    LogCapture log;
};

TEST_F(LicenseJudgeTest, CollisionsCountOncePerPauseUpToTheMaximum)
{
    LicenseMission mission;
    mission.maxCollisions = 2;
    Begin(mission);
    LicenseStepState hit;
    hit.contacts = {{false, 5000.0f}, {true, 99.0f}, {true, 100.0f}};   // the course's only, 100 N and more
    Step(kStart, hit);
    EXPECT_EQ(judge.GetCollisions(), 1);
    // The pause runs from the last counted hit. If this ignored one restarted it, the hit at 2500
    // would come only 1000 ms later and be ignored too.
    Step(kStart + 1500, hit);   // within 2000 ms: not counted
    EXPECT_EQ(judge.GetCollisions(), 1);
    EXPECT_FALSE(judge.HasEnded());
    Step(kStart + 2500, hit);
    EXPECT_TRUE(judge.HasEnded());
    EXPECT_EQ(judge.GetEndText(), "license_max_collisions");
    EXPECT_EQ(judge.GetEndedAt(), kStart + 2500);
    EXPECT_EQ(judge.GetMedal(), 0);

    mission.maxCollisions = 0;   // never ends the run
    Begin(mission);
    // Hits 3000 ms apart clear the 2000 ms pause, so it cannot be what keeps the run alive.
    for (int n = 0; n < 10; ++n)
        Step(kStart + 3000 * n, hit);
    EXPECT_FALSE(judge.HasEnded());
}

TEST_F(LicenseJudgeTest, SurfacesAndTheTimeLimitEndTheRun)
{
    LicenseMission mission;   // road only
    Begin(mission);
    LicenseStepState twoOnGrass;
    // Two wheels off the allowed surface are tolerated, a third ends the run. The fourth wheel's 0
    // does not count against the car, or this state would already make three.
    int two[4] = {kSurfaceGrass, kSurfaceGrass, kSurfaceRoad, 0};
    std::copy(two, two + 4, twoOnGrass.wheelSurface);
    Step(kStart, twoOnGrass);
    EXPECT_FALSE(judge.HasEnded());
    LicenseStepState threeOnGrass = twoOnGrass;
    threeOnGrass.wheelSurface[3] = kSurfaceGrass;
    Step(kStart + 5, threeOnGrass);
    EXPECT_TRUE(judge.HasEnded());
    EXPECT_EQ(judge.GetEndText(), "license_invalid_surface");

    mission.timeLimitMs = 30000;
    Begin(mission);
    Step(kStart + 29995);
    EXPECT_FALSE(judge.HasEnded());
    // StepBegin alone, to show that the limit is tested before the step's contacts. It is measured
    // from the start, so 30000 ms are up at 35000.
    judge.StepBegin(kStart + 30000);
    EXPECT_TRUE(judge.HasEnded());
    EXPECT_EQ(judge.GetEndText(), "license_time_exceeded");
    EXPECT_EQ(judge.GetEndedAt(), kStart + 30000);
    // One result: a second end is logged and changes nothing.
    judge.End(true, "license_test_passed", 1);
    EXPECT_EQ(judge.GetEndText(), "license_time_exceeded");
    EXPECT_TRUE(log.Has("EndTest(1, license_test_passed) called multiple times")) << log.All();
}

TEST_F(LicenseJudgeTest, SuccessNeedsEveryMustDoAndNoMustNot)
{
    // Condition 3 comes true off the road and condition 4 when the brake is used. The mission
    // below forbids the first and demands the second.
    Conditions("3\n    offSurface\n        validSurfaces ( road )\n4\n    useBrake\n");
    LicenseMission mission;
    mission.mustDo = {4};
    mission.mustNot = {3};
    mission.trophyMs[2] = 20000;
    mission.trophyMs[1] = 30000;
    auto run = [&](bool braked, bool offRoad) {
        // Forgets what the previous run fulfilled; otherwise the brake of the first run would
        // still count in the second.
        ResetClientConditions(0);
        Begin(mission, "o\n    message\n        duration 0:10.000\n");
        ConditionRacer racer;
        racer.brake = braked ? 1.0f : 0.0f;
        racer.wheelSurface[0] = racer.wheelSurface[1] = racer.wheelSurface[2] = offRoad ? kSurfaceGrass : kSurfaceRoad;
        // Evaluated once before the steps. The result stays in the global table until the
        // objective finishes and the judge decides.
        EvaluateClientConditions(kStart, racer, 1, nullptr, {}, false);
        LicenseStepState state;
        std::int32_t t = kStart;
        // The 20 s bound keeps a judge that never ends from hanging the test; the message needs
        // only 10 s, or 2000 steps.
        while (!judge.HasEnded() && t < kStart + 20000) {
            t += 5;
            Step(t, state);
        }
    };
    run(true, false);
    EXPECT_TRUE(judge.Succeeded());
    EXPECT_EQ(judge.GetEndText(), "license_test_passed");
    EXPECT_EQ(judge.GetFinishTime(), 10000);
    EXPECT_EQ(judge.GetMedal(), kMedalGold);
    run(false, false);   // the brake never used
    EXPECT_FALSE(judge.Succeeded());
    EXPECT_EQ(judge.GetMedal(), 0);
    // The brake is used here, so mustDo is met and only mustNot can deny the medal.
    run(true, true);     // a mustNot came true
    EXPECT_EQ(judge.GetMedal(), 0);
    // All three limits drop below the 10000 ms finish, since the earlier gold of 20000 or silver
    // of 30000 would still give a medal.
    mission.trophyMs[0] = 9000;
    mission.trophyMs[1] = 9000;
    mission.trophyMs[2] = 9000;
    run(true, false);    // slower than bronze
    EXPECT_EQ(judge.GetMedal(), 0);
}

TEST_F(LicenseJudgeTest, AMissionWithoutObjectivesFailsAtItsFirstStep)
{
    LicenseMission mission;
    // An empty list counts as a failed objective, not as all objectives done.
    judge.Begin(mission, {}, kStart);
    Step(kStart);
    EXPECT_TRUE(judge.HasEnded());
    EXPECT_EQ(judge.GetEndText(), "license_objective_failed");
}

TEST_F(LicenseJudgeTest, LapAndFinishObjectivesHearTheFinish)
{
    LicenseMission mission;
    auto list = std::vector<std::unique_ptr<LicenseObjective>>();
    // Objectives are worked through in list order, one after the other. Finish completes in the
    // step at 105, lap in the one at 110.
    list.push_back(MakeLicenseObjective("finish"));
    list.push_back(MakeLicenseObjective("lap"));
    judge.Begin(mission, std::move(list), kStart);
    LicenseStepState state;
    Step(kStart + 100, state);
    EXPECT_FALSE(judge.HasEnded());
    judge.OnFinished();
    Step(kStart + 105, state);   // finish done; the lap objective waits for a finish time
    EXPECT_FALSE(judge.HasEnded());
    state.objective.finishTime = 122000;   // laps of 60 s and 62 s
    Step(kStart + 110, state);
    ASSERT_TRUE(judge.HasEnded());
    EXPECT_TRUE(judge.Succeeded());
    // Taken from the reported finish time; the judge's own clock stands at only 110 ms since the
    // start.
    EXPECT_EQ(judge.GetFinishTime(), 122000);
}

}  // namespace
