// The AI driver on the test oval's recorded reference replay: the lines and the pit lane it
// gives, the jump-mode set, the decision to stop and the stop itself (into the box, held, out
// and back onto the first alternative line), with the control modes switched as a race would.

#include "AiRecording.h"
#include "RaceTestSupport.h"
#include "tests/support/TestPaths.h"

#include "car/AiController.h"
#include "tools/carsupport/AiOval.h"
#include "car/ClientSimulator.h"
#include "car/ReferenceLine.h"
#include "car/Replay.h"
#include "core/Random.h"
#include "tests/support/GoldenStream.h"
#include "world/PhysicsActor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// m right of the oval's centreline (the outer wall is on the right).
float OutwardOffset(const Vector3& p)
{
    const float half = 0.5f * kOvalStraight;
    if (std::fabs(p.y) <= half)
        return std::fabs(p.x) - kOvalRadius;
    return Vector3::Distance(Vector3{p.x, p.y, 0.0f}, Vector3{0.0f, p.y > 0.0f ? half : -half, 0.0f}) - kOvalRadius;
}

class AiPitTest : public RaceTest {
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        ASSERT_TRUE(OvalReplays().ok);
        ASSERT_NE(BuildAiOval(*env, true), nullptr);
    }
    void TearDown() override
    {
        ai.reset();
        RaceTest::TearDown();
    }

    // An AI car at distance along the centreline, heading along it at speed, on the recorded
    // lines, racing; car number n.
    AiController& Racer(float along, float speed, int number = 1)
    {
        const OvalPose pose = OvalCentreline(along);
        Car& car = AddCar();
        const Quaternion heading = Quaternion::FromAxisAngle(Vector3{0.0f, 0.0f, 1.0f}, std::atan2(-pose.heading.x, pose.heading.y));
        car.PlaceAt(env, kPlaceExact, pose.position, heading, pose.heading * speed, Vector3{});
        env->InterpolateEntities();
        ai = std::make_unique<AiController>();
        ai->SetCar(&car);
        ai->SetWorld(env);
        ai->SetCourse(&course);
        ai->SetCarNumber(number);
        ai->SetTrack(&routes);
        GlobalRandom().Seed(314159);
        ai->LoadReferenceLine(OvalReplays().folder, env, false);
        ai->SetControlMode(kControlRacing);
        return *ai;
    }
    // Fuel for laps of the oval at the top of the rev range.
    void FuelFor(float laps)
    {
        ClientSimulator& simulator = *cars.back()->GetSimulator();
        simulator.SetFuel(laps * kOvalLength * simulator.GetFuelUse(cars.back()->GetParams()->GetMaxRpm()));
    }

    AiCourse course = OvalCourse();
    TrackRoutes routes = OvalTrackRoutes();
    std::unique_ptr<AiController> ai;
};

bool SameLine(const ReferenceLine& a, const ReferenceLine& b)
{
    return a.size() == b.size() && !a.empty() && Vector3::Distance(a.front().Position(), b.front().Position()) == 0.0f &&
           Vector3::Distance(a.back().Position(), b.back().Position()) == 0.0f;
}

}  // namespace

TEST_F(AiPitTest, TheOvalHasEightBoxesInItsPitLaneAndTrackPointsEveryTwentyMetres)
{
    const AiCourse oval = OvalCourse();
    EXPECT_FALSE(oval.IsJumpMode());
    EXPECT_FLOAT_EQ(oval.GetFirstLap(), kOvalLength);
    EXPECT_EQ(oval.GetPitBox(0), nullptr);
    EXPECT_EQ(oval.GetPitBox(kOvalPitBoxes + 1), nullptr);
    for (int n = 1; n <= kOvalPitBoxes; ++n) {
        const PitBox* box = oval.GetPitBox(n);
        ASSERT_NE(box, nullptr);
        EXPECT_NEAR(OutwardOffset(box->position), kOvalPitLaneOffset, 1e-3f) << n;
        EXPECT_NEAR(box->marker.RotateVector(Vector3{0.0f, 1.0f, 0.0f}).y, 1.0f, 1e-6f);
        if (n > 1) {
            EXPECT_NEAR(Vector3::Distance(box->position, oval.GetPitBox(n - 1)->position), kOvalBoxSpacing, 1e-3f);
        }
        // Road under the box, the outer wall 4.5 m to its right, the pit wall 4.2 m to its left.
        const Vector3 above = box->position + Vector3{0.0f, 0.0f, 0.5f};
        RaycastHit hit{};
        ASSERT_TRUE(env->Raycast(above, Vector3{0.0f, 0.0f, -1.0f}, 2.0f, &hit)) << n;
        EXPECT_NEAR(hit.distance, 0.5f, 0.01f);
        ASSERT_TRUE(env->Raycast(above, Vector3{1.0f, 0.0f, 0.0f}, 10.0f, &hit)) << n;
        EXPECT_NEAR(hit.distance, kOvalPitHalfWidth - kOvalPitLaneOffset, 0.05f) << n;
        ASSERT_TRUE(env->Raycast(above, Vector3{-1.0f, 0.0f, 0.0f}, 10.0f, &hit)) << n;
        EXPECT_NEAR(hit.distance, kOvalPitLaneOffset - kOvalHalfWidth - kOvalPitWallThickness, 0.05f) << n;
    }
    for (float s : {0.0f, 75.0f, 149.0f, 200.0f, 300.0f, 420.0f, 500.0f, 599.0f}) {
        const OvalPose pose = OvalCentreline(s);
        EXPECT_NEAR(OvalDistanceAt(pose.position + Vector3::Cross(pose.heading, Vector3{0.0f, 0.0f, 1.0f}) * 3.0f), s, 1e-2f);
    }
    const TrackRoute& forward = OvalTrackRoutes().forward;
    ASSERT_EQ(forward.points.size(), std::size_t(kOvalLength / 20.0f));
    EXPECT_EQ(forward.startIndex, 0);
    for (std::size_t i = 0; i < forward.points.size(); ++i) {
        const TrackRoutePoint& point = forward.points[i];
        const std::size_t next = (i + 1) % forward.points.size();
        ASSERT_EQ(point.nexts, std::vector<int>{int(next)}) << i;  // the last leads to the first
        EXPECT_NEAR(std::fabs(OutwardOffset(point.position)), 0.0f, 1e-3f);
        EXPECT_NEAR(point.direction.Length(), 1.0f, 1e-5f);
        if (next != 0) {
            // 20 m of centreline: a chord of 19.85 m in the bends.
            EXPECT_NEAR(Vector3::Distance(point.position, forward.points[next].position), 19.93f, 0.08f) << i;
        }
    }
}

// The scripted drive in the sample car, written as the reference replay, is the committed file to
// the byte (fixtures/oval_drive_replay.qvr.gz), and reads back frame for frame: the car model's
// whole drive of seven laps pinned, through the replay writer and reader. A change of the car's
// behaviour that is meant to change the drive re-records it, from the build directory's
// tests/car/work:
//     GAME_WRITE_GOLDEN=1 SDL_VIDEODRIVER=offscreen ../test_car --gtest_filter='*WrittenAndReadBack*'
TEST_F(AiPitTest, TheRecordedDriveIsWrittenAndReadBackToTheByte)
{
    const OvalRecording& rec = OvalReplays();
    const std::string path = AiController::ReferenceReplayPath(rec.folder, false, 1);
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(rec.records.empty());
    ASSERT_GT(bytes.size(), rec.records.size() * 100);  // at least the packed frames
    EXPECT_TRUE(CheckGoldenStream(TestSourcePath("/fixtures/oval_drive_replay.qvr.gz"), bytes));

    ReplayData replay;
    ASSERT_TRUE(ReadReplay(replay, path.c_str()));
    ASSERT_EQ(replay.states.size(), rec.records.size());
    for (std::size_t i = 0; i < rec.records.size(); ++i) {
        ASSERT_EQ(std::memcmp(&replay.states[i].position, &rec.records[i].position, sizeof(Vector3)), 0) << i;
        ASSERT_EQ(replay.states[i].eventCode, rec.records[i].eventCode) << i;
    }
    // What was read writes the same file again: the packed fields come back to their own steps.
    const std::string again = path + ".again";
    WriteOvalReplay(again, replay.states);
    std::ifstream againFile(again, std::ios::binary);
    const std::string againBytes((std::istreambuf_iterator<char>(againFile)), std::istreambuf_iterator<char>());
    std::remove(again.c_str());
    EXPECT_TRUE(againBytes == bytes);
}

TEST_F(AiPitTest, TheRecordedReplayGivesFiveLapsAndTheDriveThroughThePitLane)
{
    const OvalRecording& rec = OvalReplays();
    for (int lap = 2; lap <= 7; ++lap)
        EXPECT_GT(rec.lapMs[std::size_t(lap)], 15000) << lap;
    AiController& racer = Racer(300.0f, 0.0f);
    EXPECT_EQ(racer.GetFirstLap(), 3);
    ASSERT_EQ(racer.GetAltLineCount(), 5);
    for (int slot = 0; slot < 5; ++slot) {
        const ReferenceLine& line = racer.GetAltLine(slot);
        EXPECT_EQ(RecordLap(line[line.size() / 2].state), 3 + slot);
        float worst = 0.0f;
        for (const ReferencePoint& p : line)
            worst = std::max(worst, std::fabs(OutwardOffset(p.Position())));
        EXPECT_LT(worst, 2.0f) << slot;  // the racing laps keep to the centreline
    }
    // The base line: out of box 1 in lap 1, through the pit lane in lap 2, ending with lap 2.
    const ReferenceLine& base = racer.GetBaseLine();
    ASSERT_GT(racer.GetPitLapIndex(), 0u);
    EXPECT_EQ(RecordLap(base[racer.GetPitLapIndex()].state), 2);
    EXPECT_EQ(RecordLap(base.back().state), 2);
    // Lap 1 leaves the pit lane (its start is joined onto the end of lap 2 by the preparation).
    float lane = 0.0f;
    for (std::size_t i = 0; i < racer.GetPitLapIndex(); ++i)
        lane = std::max(lane, OutwardOffset(base[i].Position()));
    EXPECT_GT(lane, 10.0f);
    float deepest = 0.0f;
    for (std::size_t i = racer.GetPitLapIndex(); i < base.size(); ++i)
        deepest = std::max(deepest, OutwardOffset(base[i].Position()));
    EXPECT_NEAR(deepest, kOvalPitLaneOffset, 1.0f);
}

TEST_F(AiPitTest, TheJumpModeSetIsReadWholeAndUnjoined)
{
    AddCar();
    std::set<int> seen;
    for (int i = 0; i < 40; ++i) {
        AiController racer;
        racer.SetCar(cars.back().get());
        racer.LoadReferenceLine(OvalReplays().jumpFolder, env, true);
        ASSERT_TRUE(racer.IsActive()) << i;  // never a sixth file
        EXPECT_EQ(racer.GetFirstLap(), 0);
        // File n holds n whole laps.
        ASSERT_GE(racer.GetAltLineCount(), 1);
        ASSERT_LE(racer.GetAltLineCount(), 5);
        seen.insert(racer.GetAltLineCount());
        // Not joined into a loop: the first point is where the recording starts, in box 1.
        EXPECT_LT(Vector3::Distance(racer.GetAltLine(0).front().Position(), OvalPitBox(1).position), 0.5f);
    }
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(AiPitTest, FuelAndTyresDecideTheStop)
{
    struct Case {
        const char* what;
        float fuelLaps;
        int mode;
        int badTyre;   // wheel whose tyre is worn out, -1 none
        bool withCourse;
        bool stops;
    };
    const Case cases[] = {
        {"fuel for one lap", 1.0f, kControlRacing, -1, true, true},
        {"fuel for 1.09 laps", 1.09f, kControlRacing, -1, true, true},
        {"fuel for ten laps", 10.0f, kControlRacing, -1, true, false},
        {"a worn-out tyre", 10.0f, kControlRacing, 2, true, true},
        {"in the pit lane already", 1.0f, kControlPitLane, -1, true, false},
        {"a course without pits", 1.0f, kControlRacing, -1, false, false},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        AiController& racer = Racer(300.0f, 20.0f);
        if (!c.withCourse)
            racer.SetCourse(nullptr);
        racer.SetControlMode(c.mode);
        FuelFor(c.fuelLaps);
        if (c.badTyre >= 0) {
            CarWear wear = cars.back()->GetSimulator()->GetWear();
            wear.stage[c.badTyre] = 3;
            cars.back()->GetSimulator()->SetWear(wear);
        }
        if (c.withCourse) {
            EXPECT_NEAR(racer.FuelLaps(), c.fuelLaps, 1e-3f) << c.what;
        }
        const ReferenceLine before = racer.GetMainLine();
        racer.Update(5, kDefaultStepMs, env);
        EXPECT_EQ(racer.IsPitStopping(), c.stops) << c.what;
        EXPECT_TRUE(SameLine(racer.GetMainLine(), c.stops ? racer.GetBaseLine() : before)) << c.what;
    }
}

TEST_F(AiPitTest, StopsInItsBoxLeavesAndRacesOnTheFirstLine)
{
    for (int number : {1, 4, 8}) {
        TearDown();
        SetUp();
        // On the back straight, one lap of fuel left.
        AiController& racer = Racer(320.0f, 20.0f, number);
        Car& car = *cars.back();
        ClientSimulator& simulator = *car.GetSimulator();
        FuelFor(1.0f);
        std::vector<CarController*> list{&racer};
        const Vector3 box = OvalPitBox(number).position;
        int heldAt = -1;
        int leftAt = -1;
        int rejoinedAt = -1;
        float speedAtBox = -1.0f;
        bool onFirstLine = false;
        float nearest = 1e9f;
        int lapsAfter = 0;
        float previousY = car.GetEntity()->GetPosition().y;
        for (int t = 0; t < 120000 && lapsAfter < 1; t += kDefaultStepMs) {
            RunRaceFrame(*env, list.data(), 1, kDefaultStepMs, nullptr);
            env->InterpolateEntities();
            ASSERT_FALSE(racer.ConsumeFlag()) << "put back on the course at " << t << " ms, car " << number;
            if (t == 0) {
                ASSERT_TRUE(racer.IsPitStopping());
            }
            // The race's pit logic: the lane, the box (held and refuelled for 2 s), the way out.
            const Vector3 p = car.GetEntity()->GetPosition();
            // The lane proper: the car has come all the way across.
            const bool inLane = OutwardOffset(p) > kOvalPitLaneOffset - 0.7f && std::fabs(p.y) < 0.5f * kOvalStraight;
            const int mode = racer.GetControlMode();
            nearest = std::min(nearest, Vector3::Distance(p, box));
            if (mode == kControlRacing && racer.IsPitStopping() && heldAt < 0 && inLane) {
                racer.SetControlMode(kControlPitLane);
            } else if (mode == kControlPitLane && Vector3::DistanceSquared(p, box) < 4.0f) {
                speedAtBox = car.GetEntity()->GetActor()->GetLinearVelocity().Length();
                racer.SetControlMode(kControlPitBox);
                simulator.SetHoldInPlace(true);
                simulator.SetFuel(1.0f);
                heldAt = t;
            } else if (mode == kControlPitBox && t - heldAt >= 2000) {
                simulator.SetHoldInPlace(false);
                racer.SetControlMode(kControlPitExit);
                leftAt = t;
            } else if (mode == kControlPitExit && OutwardOffset(p) < 8.0f) {
                racer.SetControlMode(kControlRacing);
            }
            if (rejoinedAt < 0 && leftAt >= 0 && !racer.IsPitStopping()) {
                rejoinedAt = t;
                onFirstLine = SameLine(racer.GetMainLine(), racer.GetAltLine(0));
            }
            if (rejoinedAt >= 0 && p.x > 0.0f && previousY < 0.0f && p.y >= 0.0f)
                ++lapsAfter;
            previousY = p.y;
        }
        ASSERT_GE(heldAt, 0) << "never reached box " << number << "; nearest " << nearest << " m";
        EXPECT_LT(speedAtBox, 2.0f) << number;
        ASSERT_GE(rejoinedAt, 0) << number;
        EXPECT_TRUE(onFirstLine) << number;  // (later it may change lines at random)
        EXPECT_EQ(racer.GetBehaviour(), kAiBehaviourRace);
        EXPECT_EQ(lapsAfter, 1) << "a lap on the course after the stop, car " << number;
        RecordProperty("rejoinedMs" + std::to_string(number), rejoinedAt);
    }
}

TEST_F(AiPitTest, LapsTheRecordedLinesAboutAsFastAsTheRecording)
{
    const OvalRecording& rec = OvalReplays();
    AiController& racer = Racer(320.0f, 20.0f);
    Car& car = *cars.back();
    std::vector<CarController*> list{&racer};
    const float lineY = OvalCentreline(kOvalFinishLine).position.y;
    float previousY = car.GetEntity()->GetPosition().y;
    std::vector<int> crossings;
    for (int t = 0; t < 120000 && crossings.size() < 4; t += kDefaultStepMs) {
        RunRaceFrame(*env, list.data(), 1, kDefaultStepMs, nullptr);
        env->InterpolateEntities();
        ASSERT_FALSE(racer.ConsumeFlag()) << "put back on the course at " << t << " ms";
        const Vector3 p = car.GetEntity()->GetPosition();
        if (p.x > 0.0f && previousY < lineY && p.y >= lineY)
            crossings.push_back(t);
        previousY = p.y;
    }
    ASSERT_EQ(crossings.size(), 4u);
    for (int lap = 3; lap <= 7; ++lap) {
        const float recorded = float(rec.lapMs[std::size_t(lap)]);
        for (std::size_t i = 1; i < crossings.size(); ++i)
            EXPECT_NEAR(float(crossings[i] - crossings[i - 1]), recorded, 0.15f * recorded) << "recorded lap " << lap;
    }
    RecordProperty("aiLapMs", crossings[2] - crossings[1]);
    RecordProperty("recordedLapMs", rec.lapMs[3]);
}
