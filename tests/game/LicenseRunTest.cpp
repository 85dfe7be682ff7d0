// A licence test on the first course, "harbourLoop", as the build makes it, headless with Bullet:
// the shipped missions read from the game's data, the countdown with its delay, the car at the
// start locator with the mission's objects, and "license.none02" driven by the scripted pilot to a
// gold medal inside its stopping box; a run that stops short of the box or past it, knocks a cone
// or leaves the road fails with its reason; the run is recorded.

#include "game/LicenseRun.h"

#include "car/Car.h"
#include "car/CarControls.h"
#include "car/DriverInput.h"
#include "car/Replay.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "game/ClientConditions.h"
#include "game/LicensePilot.h"
#include "game/LicenseSim.h"
#include "render/AnimationManager.h"
#include "render/AnimationRegistry.h"
#include "render/MaterialCache.h"
#include "render/Locator.h"
#include "render/Node.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/GameDataGlTest.h"
#include "tests/support/LogCapture.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSampleCar = 101;

struct CountdownLog : LicenseRunEvents {
    void OnCountdownOpen(int seconds) override { opened.push_back(seconds); }
    void OnCountdownTick(int seconds) override { ticks.push_back(seconds); }
    void OnRaceStart() override { ++starts; }
    void OnObjectiveText(const std::string& key) override { texts.push_back(key); }
    void OnRunEnded() override { ++ends; }
    void OnWrongWay(bool show) override { wrongWay.push_back(show); }
    std::vector<int> opened, ticks;
    std::vector<bool> wrongWay;
    std::vector<std::string> texts;
    int starts = 0;
    int ends = 0;
};

// A driver who holds the throttle and the wheel straight.
struct SteadyThrottle : DriverInput {
    void UpdateAxes(float, float) override {}
    void ResetAxes() override {}
    bool IsActionDown(int) override { return false; }
    bool ConsumeActionPress(int) override { return false; }
    void SetSteeringForce(float) override {}
    void SetSteeringSpring(float) override {}
    void SetRoadVibration(float, float) override {}
    void SetEngineVibration(float, float) override {}
    void ReadDriverControls(CarControls& controls) override
    {
        controls.steer = 0.0f;
        controls.accel = 0.6f;
        controls.brake = 0.0f;
        controls.clutch = 1.0f;
        controls.ebrake = 0;
    }
};

class LicenseRunTest : public GameDataGlTest {
protected:
    void SetUp() override
    {
        GameDataGlTest::SetUp();
        course.reset(CreateCourse("course.harbourLoop"));
        ASSERT_NE(course, nullptr);
        ASSERT_TRUE(LoadClientConditions());
    }
    void TearDown() override
    {
        SetDriverInput(nullptr);
        ClearClientConditions();
        course.reset();
        GameDataGlTest::TearDown();
    }

    bool ReadMission(const char* name, LicenseMission& mission)
    {
        const DataNode* node = GetDataRoot()->Find(name);
        return node && ReadLicenseMission(*node, name, IdCatalog::IdOf("mission", name), mission);
    }

    bool StartRun(LicenseRun& run, LicenseMission& mission, const std::string& record = "")
    {
        LicenseRunSetup setup;
        setup.mission = &mission;
        setup.course = course.get();
        setup.courseId = 1;
        setup.animations = &animations;
        setup.carId = kSampleCar;
        setup.pictures = false;
        setup.recordPath = record;
        return run.Start(setup);
    }

    // Drives with the pilot until the run ends or limitMs of frames have passed.
    void Drive(LicenseRun& run, LicensePilot& pilot, int limitMs)
    {
        SetDriverInput(&pilot);
        run.SetInput([&pilot](int axis, int) { return pilot.Axis(axis); });
        for (int t = 0; t < limitMs && !run.Judge().HasEnded(); t += 20)
            run.Advance(20);
        run.Advance(20);
    }

    // A point along the stopping box: 0 its entry line, 1 its end line.
    static Vector3 BoxPoint(LicenseRun& run, float along)
    {
        Node* node = run.World().GetTrack()->GetCourseNode();
        const Vector3 in = node->FindLocator("stopBoxIn")->transform.GetTranslation();
        const Vector3 out = node->FindLocator("stopBoxOut")->transform.GetTranslation();
        return in + (out - in) * along;
    }

    AnimationManager animations;
    std::unique_ptr<Course> course;
    LogCapture log;
};

TEST_F(LicenseRunTest, TheShippedMissionsReadAndTheCarStandsAtItsStartLocator)
{
    const struct {
        const char* name;
        const char* startPoint;
    } kMissions[] = {{"license.none01", "Grid01"},
                     {"license.none02", "licenseStop"},
                     {"license.none03", "Grid01"},
                     {"license.rookie04", "trackpoint12"}};
    for (const auto& c : kMissions) {
        LicenseMission mission;
        ASSERT_TRUE(ReadMission(c.name, mission)) << c.name;
        EXPECT_EQ(mission.course, "course.harbourLoop") << c.name;
        EXPECT_EQ(mission.startPoint, c.startPoint) << c.name;
    }
    LicenseMission mission;
    ASSERT_TRUE(ReadMission("license.none02", mission));
    LicenseRun run;
    ASSERT_TRUE(StartRun(run, mission));
    // The stopping box's marking and its six cones stand on the course.
    EXPECT_EQ(run.GetObjects().size(), 7u) << log.All();
    const Locator* grid = run.World().GetTrack()->GetCourseNode()->FindLocator("licenseStop");
    ASSERT_NE(grid, nullptr);
    const Vector3 at = run.GetCar()->GetEntity()->GetActor()->GetPosition();
    EXPECT_NEAR(at.x, grid->transform.GetTranslation().x, 0.5f);
    EXPECT_NEAR(at.y, grid->transform.GetTranslation().y, 0.5f);
    EXPECT_EQ(run.GetStartTime(), 3000);
    EXPECT_FALSE(log.Has("Failed to find startPoint")) << log.All();

    mission.startPoint = "Nowhere";
    LicenseRun lost;
    EXPECT_FALSE(StartRun(lost, mission));
    EXPECT_TRUE(log.Has("Failed to find startPoint; name=Nowhere")) << log.All();
}

TEST_F(LicenseRunTest, TheCountdownWaitsForItsDelayAndCountsWholeSeconds)
{
    LicenseMission mission;
    ASSERT_TRUE(ReadMission("license.none02", mission));
    mission.countdownMs = 5000;
    LicenseRun run;
    CountdownLog events;
    run.SetEvents(&events);
    ASSERT_TRUE(StartRun(run, mission));
    run.SetCountdownDelay(1500);
    run.UpdateCountdown(1000);
    EXPECT_TRUE(events.opened.empty());
    run.UpdateCountdown(1000);   // 500 ms of this frame already count down
    EXPECT_EQ(events.opened, (std::vector<int>{5}));
    EXPECT_EQ(run.GetCountdown(), 4500);
    for (int n = 0; n < 10; ++n)
        run.UpdateCountdown(500);
    EXPECT_EQ(events.ticks, (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(run.GetCountdown(), 0);
}

TEST_F(LicenseRunTest, ThePilotStopsInTheZoneAndWinsGold)
{
    LicenseMission mission;
    ASSERT_TRUE(ReadMission("license.none02", mission));
    MakeDirectory("licence_run");
    const std::string record = "licence_run/Temp.qvr";
    std::remove(record.c_str());
    LicenseRun run;
    CountdownLog events;
    run.SetEvents(&events);
    ASSERT_TRUE(StartRun(run, mission, record));
    LicensePilot pilot;
    pilot.Follow(run.GetCar(), &run.World().GetTrack()->GetTrackpoints(false), 1);
    pilot.StopAt(BoxPoint(run, 0.5f));   // the middle of the stopping box
    Drive(run, pilot, 60000);
    ASSERT_TRUE(run.Judge().HasEnded());
    EXPECT_EQ(run.Judge().GetEndText(), "license_test_passed") << log.All();
    EXPECT_TRUE(IsClientConditionDone(4));   // the brake was used
    EXPECT_EQ(run.Judge().GetMedal(), kMedalGold) << run.Judge().GetFinishTime();
    std::printf("none02 by the pilot: %d ms\n", run.Judge().GetFinishTime());
    EXPECT_EQ(events.starts, 1);
    EXPECT_EQ(events.ends, 1);
    EXPECT_EQ(events.texts.front(), "license_none02_cp");
    EXPECT_EQ(events.texts.back(), "license_none02_stop");
    EXPECT_GT(run.Judge().GetFinishTime(), 0);
    EXPECT_EQ(run.GetCar()->GetEntity() != nullptr, true);
    // The run was recorded, four frames a second, and reads back.
    EXPECT_TRUE(run.StopRecording());
    ReplayData replay;
    ASSERT_TRUE(ReadReplay(replay, record.c_str())) << log.All();
    EXPECT_EQ(int(replay.states.size()), run.GetRecordedFrames());
    EXPECT_GT(run.GetRecordedFrames(), 4 * (run.Judge().GetFinishTime() / 1000));

    // Retry: the car is back at the start, the rules afresh.
    ASSERT_TRUE(run.RestartMission());
    EXPECT_FALSE(run.Judge().HasEnded());
    EXPECT_FALSE(IsClientConditionDone(4));
    EXPECT_EQ(run.GetSimulatedTime(), 0);
}

// The stopping test decides by where the car stands: short of the box the time runs out, past it
// the stop objective fails; a cone in the car's way is knocked over and counts as a collision.
TEST_F(LicenseRunTest, TheStoppingBoxPassesOnlyACarStandingInsideIt)
{
    const struct {
        float along;            // where the pilot stops, along the box
        bool passes;
    } kStops[] = {{0.5f, true}, {-1.5f, false}, {2.5f, false}};
    for (const auto& c : kStops) {
        LicenseMission mission;
        ASSERT_TRUE(ReadMission("license.none02", mission));
        LicenseRun run;
        ASSERT_TRUE(StartRun(run, mission));
        LicensePilot pilot;
        pilot.Follow(run.GetCar(), &run.World().GetTrack()->GetTrackpoints(false), 1);
        pilot.StopAt(BoxPoint(run, c.along));
        Drive(run, pilot, 60000);   // a car standing short of the box runs out of time
        ASSERT_TRUE(run.Judge().HasEnded()) << c.along;
        EXPECT_EQ(run.Judge().GetMedal() != kMedalNone, c.passes) << c.along << " " << run.Judge().GetEndText();
        if (!c.passes) {
            EXPECT_NE(run.Judge().GetEndText(), "license_test_passed") << c.along;
        }
    }

    // A cone on the driving line, before the box: the car knocks it and the run fails.
    LicenseMission mission;
    ASSERT_TRUE(ReadMission("license.none02", mission));
    mission.objects.push_back(LicenseObject{"stopBoxIn", "Cone.nod"});
    LicenseRun run;
    ASSERT_TRUE(StartRun(run, mission));
    ASSERT_EQ(run.GetObjects().size(), 8u);
    const Vector3 coneAt = run.GetObjects().back()->GetPosition();
    LicensePilot pilot;
    pilot.Follow(run.GetCar(), &run.World().GetTrack()->GetTrackpoints(false), 1);
    pilot.StopAt(BoxPoint(run, 0.5f));
    Drive(run, pilot, 40000);
    ASSERT_TRUE(run.Judge().HasEnded());
    EXPECT_EQ(run.Judge().GetMedal(), kMedalNone);
    EXPECT_EQ(run.Judge().GetEndText(), "license_max_collisions") << log.All();
    EXPECT_GT((run.GetObjects().back()->GetPosition() - coneAt).Length(), 0.05f);   // the car pushed it
}

// The course's start light shows red through the countdown and green from the start; a car
// driven against the course's direction gets the wrong-way warning; a frame longer than a second
// is carried into the next frames, not dropped, as a race carries it.
TEST_F(LicenseRunTest, TheStartLightTheWrongWayWarningAndALongFrame)
{
    LicenseMission mission;
    ASSERT_TRUE(ReadMission("license.none03", mission));
    LicenseRun run;
    CountdownLog events;
    run.SetEvents(&events);
    ASSERT_TRUE(StartRun(run, mission));
    CourseTrack* track = run.World().GetTrack();
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(track->GetSignalNode(i), nullptr) << i;
    EXPECT_TRUE(track->GetSignalNode(2)->IsVisible());    // red
    EXPECT_FALSE(track->GetSignalNode(0)->IsVisible());

    // A stall of 1.5 s before the start: all of it is simulated over the next frames.
    run.Advance(1500);
    for (int frame = 0; frame < 60; ++frame)
        run.Advance(20);
    EXPECT_NEAR(run.GetSimulatedTime(), 1500 + 60 * 20, 10);
    for (int frame = 0; frame < 100 && !run.HasStarted(); ++frame)
        run.Advance(20);
    ASSERT_TRUE(run.HasStarted());
    run.Advance(20);
    EXPECT_TRUE(track->GetSignalNode(0)->IsVisible());    // green
    EXPECT_FALSE(track->GetSignalNode(2)->IsVisible());

    // Turned round on the grid and driven: the warning.
    SteadyThrottle driver;
    SetDriverInput(&driver);
    Entity* entity = run.GetCar()->GetEntity();
    const Quaternion back = entity->GetActor()->GetOrientation() * Quaternion::FromAxisAngle(Vector3(0, 0, 1), 3.14159265f);
    run.GetCar()->PlaceAt(run.World().GetEnv(), kPlaceExact, entity->GetActor()->GetPosition() + Vector3(0, 0, 0.1f), back,
                          Vector3{}, Vector3{});
    EXPECT_EQ(events.wrongWay, std::vector<bool>{false});   // the start clears it
    events.wrongWay.clear();
    for (int frame = 0; frame < 500 && events.wrongWay.empty(); ++frame)
        run.Advance(20);
    EXPECT_EQ(events.wrongWay, std::vector<bool>{true}) << log.All();
    EXPECT_TRUE(run.IsWrongWayShown());
}

TEST_F(LicenseRunTest, ConditionsAreTestedEveryStepNotOnlyAtGates)
{
    LicenseMission mission;
    ASSERT_TRUE(ReadMission("license.none02", mission));
    LicenseRun run;
    ASSERT_TRUE(StartRun(run, mission));
    LicensePilot pilot;   // following no car it stands on the brake
    SetDriverInput(&pilot);
    while (!run.HasStarted())
        run.Advance(20);
    for (int t = 0; t < 1000; t += 20)
        run.Advance(20);
    EXPECT_EQ(run.GetGatesPassed(), 0);
    EXPECT_TRUE(IsClientConditionDone(4));   // the brake, with no gate passed
}

TEST_F(LicenseRunTest, RunsThatMissTheirRulesFailWithTheirReason)
{
    LicenseMission mission;
    ASSERT_TRUE(ReadMission("license.none02", mission));
    {
        // Never stopping: the end zone comes first.
        LicenseRun run;
        ASSERT_TRUE(StartRun(run, mission));
        LicensePilot pilot;
        pilot.Follow(run.GetCar(), &run.World().GetTrack()->GetTrackpoints(false), 1);
        Drive(run, pilot, 60000);
        ASSERT_TRUE(run.Judge().HasEnded());
        EXPECT_EQ(run.Judge().GetEndText(), "license_objective_failed");
        EXPECT_EQ(run.Judge().GetMedal(), 0);
    }
    {
        // Standing still (the controls at rest): the time limit.
        LicenseRun run;
        ASSERT_TRUE(StartRun(run, mission));
        SetDriverInput(nullptr);
        for (int t = 0; t < 60000 && !run.Judge().HasEnded(); t += 20)
            run.Advance(20);
        ASSERT_TRUE(run.Judge().HasEnded());
        EXPECT_EQ(run.Judge().GetEndText(), "license_time_exceeded");
        EXPECT_EQ(run.Judge().GetEndedAt(), run.GetStartTime() + mission.timeLimitMs);
    }
}

TEST_F(LicenseRunTest, ThePilotWaitsOutTheMessageAndPassesTheFirstTest)
{
    // The first test: a message, then the accelerator held down for a second, then a gate. The
    // pilot that drives the player's car must wait out the message as a player does: driving
    // off at once, it is at cruising speed with the throttle eased when the accelerator
    // objective comes, and never holds it down.
    LicenseMission mission;
    ASSERT_TRUE(ReadMission("license.none01", mission));
    LicenseRunSetup setup;
    setup.mission = &mission;
    setup.course = course.get();
    setup.courseId = 1;
    setup.animations = &animations;
    setup.carId = kSampleCar;
    setup.pictures = false;
    std::unique_ptr<LicenseSim> sim = LicenseSim::Create();
    ASSERT_TRUE(sim->Start(setup));
    sim->SetPilot(true, -1);
    for (int t = 0; t < 60000 && !sim->Judge().HasEnded(); t += 20)
        sim->Advance(20);
    ASSERT_TRUE(sim->Judge().HasEnded()) << "the first test never ended under the pilot";
    EXPECT_EQ(sim->Judge().GetEndText(), "license_test_passed") << log.All();
    EXPECT_GT(sim->Judge().GetMedal(), 0) << sim->Judge().GetFinishTime();
    sim->SetPilot(false, -1);
}

// A lap that must keep 100 km/h for five seconds: the pilot drives the straights at pace and the
// bends at its cruising speed, and passes with the condition done.
TEST_F(LicenseRunTest, ThePilotHoldsThePaceALapAsksFor)
{
    LicenseMission mission;
    ASSERT_TRUE(ReadMission("license.none03", mission));
    ASSERT_EQ(mission.mustDo, std::vector<int>{1});   // the keep-speed condition
    LicenseRunSetup setup;
    setup.mission = &mission;
    setup.course = course.get();
    setup.courseId = 1;
    setup.animations = &animations;
    setup.carId = kSampleCar;
    setup.pictures = false;
    std::unique_ptr<LicenseSim> sim = LicenseSim::Create();
    ASSERT_TRUE(sim->Start(setup));
    sim->SetPilot(true, -1);
    for (int t = 0; t < 180000 && !sim->Judge().HasEnded(); t += 20)
        sim->Advance(20);
    ASSERT_TRUE(sim->Judge().HasEnded());
    EXPECT_TRUE(IsClientConditionDone(1));
    EXPECT_EQ(sim->Judge().GetEndText(), "license_test_passed") << log.All();
    EXPECT_EQ(sim->Judge().GetMedal(), kMedalGold) << sim->Judge().GetFinishTime();
    std::printf("none03 by the pilot: %d ms\n", sim->Judge().GetFinishTime());
    sim->SetPilot(false, -1);
}

// The pit stop's test: from the last bend into the pit lane, a stop at the car's pit, the crew's
// work, and out again. Only a car that stops at its pit and waits passes; one that drives
// through the lane, or stops on the road beside the pit, runs out of time.
TEST_F(LicenseRunTest, ThePitStopTestPassesACarServedAtItsPit)
{
    struct PitLog : LicenseRunEvents {
        void OnPitStop(bool stopped, bool left, float seconds) override
        {
            if (stopped)
                ++stops;
            if (left) {
                ++leaves;
                served = seconds;
            }
        }
        int stops = 0;
        int leaves = 0;
        float served = 0.0f;
    };
    const struct {
        const char* what;
        bool pitLane;        // the pilot takes the pit lane at the fork
        bool stopAtPit;      // and stops at the pit-stop object (else abreast of it on the road)
        const char* end;
    } kDrives[] = {
        {"served at the pit", true, true, "license_test_passed"},
        {"through the lane", true, false, "license_time_exceeded"},
        {"stopped on the road", false, true, "license_time_exceeded"},
    };
    for (const auto& c : kDrives) {
        LicenseMission mission;
        ASSERT_TRUE(ReadMission("license.rookie04", mission));
        mission.timeLimitMs = 40000;
        LicenseRun run;
        PitLog events;
        run.SetEvents(&events);
        ASSERT_TRUE(StartRun(run, mission)) << log.All();
        EXPECT_EQ(run.GetPitStopMs(), 5000);   // the objective's stop time
        EXPECT_EQ(run.GetGate(), 11) << "the car stands on the bend's gate";
        CourseTrack* track = run.World().GetTrack();
        ASSERT_NE(track->GetPitStopEntity(), nullptr);
        const Vector3 pit = track->GetPitStopEntity()->GetPosition();
        LicensePilot pilot;
        pilot.Follow(run.GetCar(), &track->GetTrackpoints(false), 12);
        pilot.SetTakePitLane(c.pitLane);
        if (c.stopAtPit)
            pilot.StopAt(c.pitLane ? pit : Vector3(pit.x, -100.0f, pit.z));
        std::vector<int> modes;
        SetDriverInput(&pilot);
        run.SetInput([&pilot](int axis, int) { return pilot.Axis(axis); });
        for (int t = 0; t < 60000 && !run.Judge().HasEnded(); t += 20) {
            // The pilot waits out the message as a player reads it.
            const LicenseObjective* current = run.Judge().Current();
            pilot.SetWaiting(current && current->kind == "message");
            run.Advance(20);
            const int mode = run.GetController()->GetControlMode();
            if (modes.empty() || modes.back() != mode)
                modes.push_back(mode);
        }
        ASSERT_TRUE(run.Judge().HasEnded()) << c.what;
        EXPECT_EQ(run.Judge().GetEndText(), c.end) << c.what << "\n" << log.All();
        if (std::string(c.end) == "license_test_passed") {
            // Before the start, driving, the pit lane, stopped; leaving the pit ends the test,
            // and the finished car is brought to a stop.
            EXPECT_EQ(modes, (std::vector<int>{0, 2, 3, 4, 6})) << c.what;
            EXPECT_EQ(events.stops, 1);
            EXPECT_EQ(events.leaves, 1);
            EXPECT_NEAR(events.served, 5.0f, 0.05f);
            EXPECT_GT(run.Judge().GetMedal(), kMedalNone) << run.Judge().GetFinishTime();
            std::printf("rookie04 by the pilot: %d ms\n", run.Judge().GetFinishTime());
        } else {
            EXPECT_EQ(events.stops, 0) << c.what;
            EXPECT_EQ(std::count(modes.begin(), modes.end(), 5), 0) << c.what;
        }
        SetDriverInput(nullptr);
    }
}

}  // namespace
