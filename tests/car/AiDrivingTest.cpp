// The AI driver's race step: the held start, the speed caps, offset requests and their rates,
// and laps of the test oval on a line taken from its centreline.

#include "RaceTestSupport.h"
#include "tests/support/TestPaths.h"

#include "car/AiController.h"
#include "tools/carsupport/AiOval.h"
#include "tools/carsupport/FlatRoad.h"
#include "car/CarSnapshot.h"
#include "car/CarStateSink.h"
#include "car/ClientSimulator.h"
#include "car/LocalAIController.h"
#include "car/TrackRoute.h"
#include "core/IdCatalog.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "game/AiOpponents.h"
#include "car/ReferenceLine.h"
#include "platform/Physics.h"
#include "tests/support/GoldenStream.h"
#include "world/ContactReport.h"
#include "world/PhysicsActor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// One lap of the oval's centreline, prepared for the sample car on the oval.
// A box of the course standing on the road: its near face `ahead` metres in front of `from`
// along the unit `heading`, `width` wide and 2 m deep.
void BuildBlock(SceneEnv& env, const Vector3& from, const Vector3& heading, float ahead, float width)
{
    // Turns the heading a quarter turn clockwise seen from above, so (0, 1, 0) gives (1, 0, 0),
    // the right-hand side. The heading has to be level and of unit length, or the box comes out
    // skewed or in the wrong size.
    const Vector3 side{heading.y, -heading.x, 0.0f};
    const Vector3 near = from + heading * ahead;
    std::vector<Vector3> corners;
    // The nesting of the loops fixes the corner numbers the face list relies on: the far, left,
    // top corner is 4 + 0 + 1 = 5. With that order the twelve triangles wind counter-clockwise
    // seen from outside, so their normals point out of the box. Reordering the loops would
    // scramble the faces.
    for (float depth : {0.0f, 2.0f})
        for (float across : {-0.5f * width, 0.5f * width})
            for (float z : {0.0f, 1.5f})
                corners.push_back(near + heading * depth + side * across + Vector3{0.0f, 0.0f, z});
    // Corner index = depth * 4 + across * 2 + z.
    const std::vector<std::uint32_t> faces = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                              2, 6, 7, 2, 7, 3, 1, 3, 7, 1, 7, 5, 0, 4, 6, 0, 6, 2};
    // A fatal assertion in a helper returns from the helper only; the calling test is marked
    // failed but runs on.
    ASSERT_NE(BuildStaticMesh(env, corners, faces), nullptr);
}

// How far along the oval's centreline the point p lies, 0 .. one lap.
float OvalDistanceOf(const Vector3& p)
{
    // The oval has straights at x = +radius and x = -radius, for y between -half and +half, joined
    // by half circles around (0, half) and (0, -half). Distance 0 is the low end of the right-hand
    // straight, and it grows anticlockwise: up the right, round the top, down the left, round the
    // bottom.
    const float half = 0.5f * kOvalStraight;
    const float bend = 3.14159265f * kOvalRadius;
    if (std::fabs(p.y) <= half)
        return p.x > 0.0f ? p.y + half : kOvalStraight + bend + (half - p.y);
    // On a bend the angle around its centre is multiplied by the centreline's radius, so a car
    // running wide or tight gets the distance of the centreline point at the same angle.
    if (p.y > half)
        return kOvalStraight + std::atan2(p.y - half, p.x) * kOvalRadius;
    // On the bottom bend atan2 runs from -pi at the left end to 0 at the right. A full turn is
    // added and half a turn taken off, which leaves 0 .. pi along the direction of travel: the
    // lowest point has -pi/2, becomes 3pi/2, and counts as a quarter turn into the bend.
    float a = std::atan2(p.y + half, p.x);  // -pi .. 0
    a += 2.0f * 3.14159265f;
    return 2.0f * kOvalStraight + bend + (a - 3.14159265f) * kOvalRadius;
}

// Distance driven along the oval, counted on over the laps from each new position.
struct OvalProgress {
    // Signed sum of the moves since the first position, so driving backwards takes distance off
    // again. It starts at 0 wherever the car first stands.
    float total = 0.0f;
    // Negative means no position has been added yet; a distance along the oval is never below
    // zero.
    float last = -1.0f;
    void Add(const Vector3& p)
    {
        const float s = OvalDistanceOf(p);
        if (last >= 0.0f) {
            float d = s - last;
            // A jump of more than half a lap can only be the wrap at distance 0. Going from 1 m
            // before the end of the lap to 1 m after it gives d = 2 - lap, and adding a lap makes
            // it 2 m. This holds as long as a car moves less than half a lap between two calls.
            if (d > 0.5f * kOvalLength)
                d -= kOvalLength;
            if (d < -0.5f * kOvalLength)
                d += kOvalLength;
            total += d;
        }
        last = s;
    }
};

// Builds a driving line by faking a recorded drive along the centreline, extracting a lap from it
// and preparing that for the given car's limits. Only position and event code are filled in; the
// other fields of a record stay as Clear leaves them.
ReferenceLine OvalLine(SceneEnv* env, const CarPhysicsParams& params)
{
    ReplayData replay;
    // A sample every 2 m, carried on for a fifth of a lap past the end. The event code changes
    // from 1 to 2 at exactly one lap, so the samples with code 1 cover the oval once.
    for (float s = 0.0f; s < 1.2f * kOvalLength; s += 2.0f) {
        CarStateRecord r;
        r.Clear();
        r.position = OvalCentreline(s).position;
        r.eventCode = s < kOvalLength ? 1 : 2;
        replay.states.push_back(r);
    }
    replay.info.userCount = 1;
    ReferenceLine line;
    ExtractLapLine(replay, 1, line);
    PrepareReferenceLine(line, ComputeLineLimits(params, 1.0f, 1.0f, 1.0f), env, false);
    return line;
}

// Fixture that owns the plain AI drivers and the line they share. The drivers hold raw pointers to
// cars and to the world, which sets the order of destruction in TearDown. Tests that need several
// fresh worlds call TearDown and SetUp themselves between cases, and references to cars or drivers
// from before that are dead afterwards.
class AiDrivingTest : public RaceTest {
protected:
    // Hands over the fixture's line as it is at the time of the call, so a test fills it first or
    // sets a line on the driver later. The returned reference stays good when more drivers are
    // added, because the vector holds pointers and not the drivers themselves.
    AiController& MakeAi(Car& driven, bool withLine = true)
    {
        controllers.push_back(std::make_unique<AiController>());
        AiController& ai = *controllers.back();
        ai.SetCar(&driven);
        ai.SetWorld(env);
        if (withLine)
            ai.SetMainLine(line);
        return ai;
    }
    // Runs frames of one step length each for all the fixture's drivers and returns the sum of
    // what RunRaceFrame reports. The list is rebuilt on each call, so drivers made in between take
    // part.
    int Run(int steps)
    {
        std::vector<CarController*> list;
        for (auto& c : controllers)
            list.push_back(c.get());
        int ran = 0;
        for (int i = 0; i < steps; ++i)
            ran += RunRaceFrame(*env, list.data(), int(list.size()), kDefaultStepMs, nullptr);
        return ran;
    }
    void TearDown() override
    {
        // The drivers go first, while the cars and the world they point to still exist.
        controllers.clear();
        RaceTest::TearDown();
    }

    // Four AI cars uploading from the start straight of the oval for ms of racing: every snapshot
    // they send, as bytes, in order.
    std::vector<std::uint8_t> RaceOfFour(int ms, AiWorkTimes* times = nullptr)
    {
        std::vector<std::uint8_t> stream;
        // Each snapshot is appended as its raw memory, so comparing two streams compares whole
        // structs and not chosen fields. The sink refers to the local stream and therefore has to
        // be removed before the function returns.
        SetCarStateSink([&stream](const CarSnapshot& s) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&s);
            stream.insert(stream.end(), bytes, bytes + sizeof(s));
        });
        // The generator is shared by the whole program. Without a fixed seed at this point a
        // second race would go on from wherever the first left it, and the streams would differ.
        GlobalRandom().Seed(314159);
        std::vector<std::unique_ptr<LocalAIController>> ais;
        std::vector<CarController*> list;
        // A staggered grid: the cars stand at y = -70, -61, -52 and -43, in turn 2.5 m to the left
        // and right of the centreline.
        for (int i = 0; i < 4; ++i) {
            Car& car = AddCar(Vector3{kOvalRadius + (i % 2 == 0 ? -2.5f : 2.5f), -70.0f + 9.0f * float(i), 0.0f});
            ais.push_back(std::make_unique<LocalAIController>());
            ais.back()->SetCar(&car);
            ais.back()->SetWorld(env);
            ais.back()->SetMainLine(OvalLine(env, *car.GetParams()));
            ais.back()->SetWorkTimes(times);
            list.push_back(ais.back().get());
        }
        // A second loop, because each driver's list needs all four cars to exist. The list also
        // holds the driver's own car.
        for (auto& ai : ais) {
            for (auto& other : cars)
                ai->OtherCars().push_back(other.get());
            ai->SetControlMode(kControlRacing);
        }
        for (int t = 0; t < ms; t += kDefaultStepMs) {
            RunRaceFrame(*env, list.data(), int(list.size()), kDefaultStepMs, nullptr);
            env->InterpolateEntities();
        }
        // The sink is global and its lambda refers to the stream about to go out of scope; a later
        // upload through it would write to a dead vector.
        SetCarStateSink(nullptr);
        return stream;
    }

    // Given to drivers by MakeAi. TearDown does not empty it, so a test that restarts the world
    // sets it anew when it needs another line.
    ReferenceLine line;
    std::vector<std::unique_ptr<AiController>> controllers;
};

}  // namespace

// The race's frame lets each car score its step: a drift under way when the car stops sliding
// joins the car's banked total, which is what the race pays at its end.
TEST_F(AiDrivingTest, TheRaceFrameScoresEachCarsDrift)
{
    Car& car = AddCar();
    line = ReferenceLine{};
    AiController& ai = MakeAi(car);
    ai.SetMainLine(OvalLine(env, *car.GetParams()));
    ai.SetControlMode(kControlHeld);
    ai.SetActive(true);
    // A global setting, put back at the end of the test so that it does not reach later ones.
    SetDriftSurfaceMask(true, 0xFFFFFFFFu);
    car.SetDriftValue2(0.0f);
    // Fifty points of a drift still under way. One frame with the car standing has to move them:
    // 50 banked and 0 left running.
    car.SetDriftValue1(50.0f);
    std::vector<CarController*> list{&ai};
    ASSERT_GT(RunRaceFrame(*env, list.data(), 1, kDefaultStepMs, nullptr), 0);
    EXPECT_FLOAT_EQ(car.GetBankedDriftPoints(), 50.0f);
    EXPECT_FLOAT_EQ(car.GetDriftPoints(), 0.0f);
    SetDriftSurfaceMask(false, 0u);
}

// The start hold rests on the brake: full brake in each step, and less than 1 cm of movement,
// while the throttle jumps to full in some steps. The bounds of 150 and 250 out of 1000 steps
// allow full throttle 15 to 25 percent of the time.
TEST_F(AiDrivingTest, HeldAtTheStartItRevsAtRandomAndStaysPut)
{
    Car& car = AddCar();
    line = ReferenceLine{};
    AiController& ai = MakeAi(car);
    ai.SetMainLine(OvalLine(env, *car.GetParams()));
    ai.SetControlMode(kControlHeld);
    ai.SetActive(true);
    const Vector3 start = car.GetEntity()->GetActor()->GetPosition();
    int fullThrottle = 0;
    std::vector<CarController*> list{&ai};
    for (int i = 0; i < 1000; ++i) {
        RunRaceFrame(*env, list.data(), 1, kDefaultStepMs, nullptr);
        env->InterpolateEntities();
        fullThrottle += car.GetSimulator()->GetThrottleRequest() == 1.0f ? 1 : 0;
        EXPECT_EQ(car.GetSimulator()->GetBrake(), 1.0f);
    }
    EXPECT_GE(fullThrottle, 150);
    EXPECT_LE(fullThrottle, 250);
    EXPECT_LT(Vector3::Distance(car.GetEntity()->GetActor()->GetPosition(), start), 0.01f);
}

TEST_F(AiDrivingTest, ThePitLaneCapsTheSpeed)
{
    struct Case {
        float kmh;
        float throttle;
        float brake;
    };
    // A negative brake means the brake is not checked. At 100 km/h only the throttle has to be
    // cut; at 110 km/h the driver also has to brake at one half.
    const Case cases[] = {{100.0f, 0.0f, -1.0f}, {110.0f, 0.0f, 0.5f}};
    for (const Case& c : cases) {
        for (int mode : {kControlPitLane, kControlPitExit}) {
            // A fresh world for each speed and mode, so that neither the car's motion nor the
            // driver's state carries over from the case before.
            TearDown();
            SetUp();
            Car& car = AddCar(Vector3{}, c.kmh / 3.6f);
            AiController& ai = MakeAi(car, false);
            ai.SetControlMode(mode);
            // Without a line the driver is off; the caps belong to an active driver.
            ai.SetMainLine(ReferenceLine(2));
            ai.SetActive(true);
            // Pedal values that differ from the expected ones, so a driver that left the pedals
            // alone would fail.
            car.GetSimulator()->SetThrottle(0.8f);
            car.GetSimulator()->SetBrake(0.2f);
            ai.Update(0, kDefaultStepMs, env);
            EXPECT_EQ(car.GetSimulator()->GetThrottleRequest(), c.throttle) << c.kmh;
            if (c.brake >= 0.0f) {
                EXPECT_EQ(car.GetSimulator()->GetBrake(), c.brake) << c.kmh;
            }
        }
    }
}

TEST_F(AiDrivingTest, OffsetRequestsAndTheirRate)
{
    Car& car = AddCar();
    AiController& ai = MakeAi(car, false);
    // The arguments are offset, hold and weight. The target follows the latest request, even to
    // the other side, while hold and weight keep the largest value asked for.
    ai.RequestOffset(0.0f, 4.0f, 3.0f);
    EXPECT_EQ(ai.GetTargetOffset(), 0.0f);
    EXPECT_EQ(ai.GetCommandedOffset(), 0.0f);
    EXPECT_EQ(ai.GetOffsetHold(), 4.0f);
    EXPECT_EQ(ai.GetOffsetWeight(), 3.0f);
    ai.RequestOffset(2.0f, 1.0f, 1.0f);  // hold and weight only grow
    EXPECT_EQ(ai.GetTargetOffset(), 2.0f);
    EXPECT_EQ(ai.GetOffsetHold(), 4.0f);
    EXPECT_EQ(ai.GetOffsetWeight(), 3.0f);
    ai.RequestOffset(-1.0f, 0.0f, 0.0f);
    EXPECT_EQ(ai.GetTargetOffset(), -1.0f);

    // The commanded offset follows at 0.02 m a step at weight 1 and 0.2 at weight 10.
    for (float weight : {1.0f, 10.0f}) {
        TearDown();
        SetUp();
        ASSERT_NE(BuildAiOval(*env), nullptr);
        Car& driven = AddCar(Vector3{kOvalRadius, -50.0f, 0.0f});
        line = OvalLine(env, *driven.GetParams());
        AiController& driver = MakeAi(driven);
        driver.SetControlMode(kControlRacing);
        driver.SetActive(true);
        driver.RequestOffset(-3.0f, 10.0f, weight);
        const float before = driver.GetCommandedOffset();
        // Called directly and not through a race frame, so exactly one 5 ms step moves the offset.
        // At weight 1 that is 0.02 m, or 4 m/s; at weight 10 it is 0.2 m, or 40 m/s. The request
        // is to the negative side, so the value before minus the value after is positive.
        driver.DriveStep(5, 0.005f);
        EXPECT_NEAR(before - driver.GetCommandedOffset(), 0.02f * weight, 1e-4f) << weight;
    }
}

TEST_F(AiDrivingTest, LapsTheOvalWithoutTouchingTheWalls)
{
    ASSERT_NE(BuildAiOval(*env), nullptr);
    Car& car = AddCar(Vector3{kOvalRadius, -50.0f, 0.0f});
    line = OvalLine(env, *car.GetParams());
    AiController& ai = MakeAi(car);
    ai.SetControlMode(kControlRacing);
    std::vector<CarController*> list{&ai};
    int laps = 0;
    float previousY = car.GetEntity()->GetPosition().y;
    float worst = 0.0f;
    int lapStartMs = 0;
    std::vector<int> lapTimes;
    for (int step = 0; step < 120000 / kDefaultStepMs && laps < 3; ++step) {
        RunRaceFrame(*env, list.data(), 1, kDefaultStepMs, nullptr);
        env->InterpolateEntities();
        const Vector3 p = car.GetEntity()->GetPosition();
        const float half = 0.5f * kOvalStraight;
        // Distance from the centreline, positive to the outside: on a straight measured from the
        // long axis, on a bend from the centre of its half circle. The largest absolute value over
        // the run is held against the walls.
        const float outward = std::fabs(p.y) <= half ? std::fabs(p.x) - kOvalRadius
                                                    : Vector3::Distance(Vector3{p.x, p.y, 0.0f}, Vector3{0.0f, p.y > 0.0f ? half : -half, 0.0f}) - kOvalRadius;
        worst = std::max(worst, std::fabs(outward));
        // Counts upward crossings of y = 0 on the right-hand straight; the x test leaves out the
        // left-hand one. The car starts at y = -50, so the first crossing only starts the clock,
        // and three crossings give two lap times.
        if (p.x > 0.0f && previousY < 0.0f && p.y >= 0.0f) {
            if (laps > 0 || lapStartMs > 0)
                lapTimes.push_back(step * kDefaultStepMs - lapStartMs);
            lapStartMs = step * kDefaultStepMs;
            ++laps;
        }
        previousY = p.y;
        // The flag reports that the driver was reset to the course, which would make the lap and
        // wall figures worthless, so the test stops there.
        ASSERT_FALSE(ai.ConsumeFlag()) << "reset at step " << step;
    }
    EXPECT_EQ(laps, 3);
    EXPECT_LT(worst, kOvalHalfWidth - 1.0f);  // the body's half width from the walls
    for (int ms : lapTimes)
        EXPECT_LT(ms, 40000);
    RecordProperty("worstOffset", std::to_string(worst));
}

TEST_F(AiDrivingTest, PlacedBackwardsItTurnsToTheLine)
{
    ASSERT_NE(BuildAiOval(*env), nullptr);
    Car& car = AddCar();
    // Half a turn about the vertical axis, so the car's forward axis points along -y while the
    // line runs along +y there.
    const Quaternion backwards = Quaternion::FromAxisAngle(Vector3{0.0f, 0.0f, 1.0f}, 3.14159265f);
    car.PlaceAt(env, kPlaceExact, Vector3{kOvalRadius, -20.0f, 0.0f}, backwards, Vector3{}, Vector3{});
    env->InterpolateEntities();
    line = OvalLine(env, *car.GetParams());
    AiController& ai = MakeAi(car);
    ai.SetControlMode(kControlRacing);
    std::vector<CarController*> list{&ai};
    int turnedAt = -1;
    for (int step = 0; step < 10000 / kDefaultStepMs; ++step) {
        RunRaceFrame(*env, list.data(), 1, kDefaultStepMs, nullptr);
        env->InterpolateEntities();
        const Entity* entity = car.GetEntity();
        const ReferencePoint& p = ai.GetMainLine()[FindNearestLinePoint(ai.GetMainLine(), entity->GetPosition())];
        // Compares the car's forward axis with the line's direction at its nearest point. A dot
        // product above 0.9 means within about 26 degrees; it starts near -1. If that is never
        // reached, turnedAt stays -1 and the check after the loop fails.
        if (Vector3::Dot(entity->GetOrientation().RotateVector(Vector3{0.0f, 1.0f, 0.0f}), p.direction) > 0.9f) {
            turnedAt = step * kDefaultStepMs;
            break;
        }
    }
    EXPECT_GE(turnedAt, 0);
    EXPECT_LT(turnedAt, 10000);
}

TEST_F(AiDrivingTest, ClosingOnACarAheadItBrakesByItsAggression)
{
    struct Case {
        float aggressive;
        float front;   // m from the front probe's origin to the car ahead
        bool brakes;
    };
    // A higher aggression brakes at a longer gap: at 10 m/s the limit lies between 3.3 and 3.8 m
    // for 1.0, and between 2.5 and 2.8 m for 0.5. The other car is placed at front + 2.0: for 3.3
    // it stands at 5.3 with its rear at 3.1, and from the probe at -0.2 that is 3.3 m.
    const Case cases[] = {{1.0f, 3.3f, true}, {1.0f, 3.8f, false}, {0.5f, 2.5f, true}, {0.5f, 2.8f, false}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Car& car = AddCar(Vector3{}, 10.0f);
        // The probe starts 0.2 m behind the body origin; the car ahead reaches 2.2 m back.
        AddCar(Vector3{0.0f, c.front + 2.0f, 0.0f});
        // A straight line from y = -20 to 216 with a target speed of 50, far above the car's 10
        // m/s, so the line itself gives no cause to brake and a full brake has to come from the
        // car ahead.
        ReferenceLine straight;
        for (int i = 0; i < 60; ++i) {
            ReferencePoint p;
            p.state.Clear();
            p.state.position = Vector3{0.0f, -20.0f + 4.0f * float(i), 0.0f};
            p.direction = Vector3{0.0f, 1.0f, 0.0f};
            p.targetSpeed = 50.0f;
            p.radius = kLineStraightRadius;
            straight.push_back(p);
        }
        line = straight;
        AiController& ai = MakeAi(car);
        ai.SetSkills(1.0f, 1.0f, c.aggressive);
        ai.SetControlMode(kControlRacing);
        ai.Update(0, kDefaultStepMs, env);
        // Checks the set-up before the result: if the probe saw another distance, the brake case
        // would be testing the wrong gap.
        ASSERT_NEAR(ai.GetNearSensing().summary[kSenseFront].distance, c.front, 0.05f);
        EXPECT_EQ(car.GetSimulator()->GetBrake() == 1.0f, c.brakes) << c.aggressive << " " << c.front;
        if (c.brakes) {
            EXPECT_EQ(car.GetSimulator()->GetThrottleRequest(), 0.0f);
        }
    }
}


TEST_F(AiDrivingTest, TheLocalAiUploadsEveryEighthStepWithoutResetOrHorn)
{
    Car& car = AddCar();
    LocalAIController ai;
    ai.SetCar(&car);
    ai.SetWorld(env);
    std::vector<CarSnapshot> sent;
    SetCarStateSink([&sent](const CarSnapshot& s) { sent.push_back(s); });
    CarController* list[] = {&ai};
    int steps = 0;
    // Steps are counted from what the frame returns. After n steps n / 8 snapshots, rounded down,
    // must have been sent: none at 7, one at 8, three at 24.
    while (steps < 24) {
        steps += RunRaceFrame(*env, list, 1, kDefaultStepMs, nullptr);
        EXPECT_EQ(sent.size(), std::size_t(steps / 8)) << steps;
    }
    SetCarStateSink(nullptr);
    ASSERT_EQ(sent.size(), 3u);
    for (const CarSnapshot& s : sent) {
        EXPECT_EQ(s.resetFlag, 0);
        EXPECT_EQ(s.hornLatch, 0);
    }
    // The stamps advance by the time of eight steps, so they follow the simulated time and not the
    // number of uploads.
    EXPECT_EQ(sent[1].stamp - sent[0].stamp, std::uint32_t(8 * kDefaultStepMs));
}

TEST_F(AiDrivingTest, TwoRacesOfFourAreTheSameToTheByte)
{
    ASSERT_NE(BuildAiOval(*env), nullptr);
    const std::vector<std::uint8_t> first = RaceOfFour(60000);
    TearDown();
    SetUp();
    ASSERT_NE(BuildAiOval(*env), nullptr);
    const std::vector<std::uint8_t> second = RaceOfFour(60000);
    // Four cars each send one snapshot per eight steps. Checking the size first keeps two empty or
    // cut-off streams from passing as equal.
    ASSERT_EQ(first.size(), 4u * (60000 / kDefaultStepMs / 8) * sizeof(CarSnapshot));
    EXPECT_TRUE(first == second);
    // And the same to the byte as the committed race (fixtures/ai_oval_four_snapshots.bin.gz): a
    // change of the car model or the driver that is meant to change the race re-records it, from
    // the build directory's tests/car/work:
    //     GAME_WRITE_GOLDEN=1 SDL_VIDEODRIVER=offscreen ../test_car --gtest_filter='*TwoRacesOfFour*'
    EXPECT_TRUE(CheckGoldenStream(TestSourcePath("/fixtures/ai_oval_four_snapshots.bin.gz"),
                                  std::string(first.begin(), first.end())));
}

// A benchmark's clock on the drivers' casts and force computations measures the race without
// changing it.
TEST_F(AiDrivingTest, TimingTheDriversLeavesTheRaceAsItWas)
{
    ASSERT_NE(BuildAiOval(*env), nullptr);
    const std::vector<std::uint8_t> untimed = RaceOfFour(5000);
    TearDown();
    SetUp();
    ASSERT_NE(BuildAiOval(*env), nullptr);
    AiWorkTimes times;
    const std::vector<std::uint8_t> timed = RaceOfFour(5000, &times);
    // Two empty streams would compare equal, so there must be something to compare. The times
    // above zero at the end show that the clock really ran in the second race.
    ASSERT_FALSE(untimed.empty());
    EXPECT_TRUE(timed == untimed);
    EXPECT_GT(times.raySeconds, 0.0);
    EXPECT_GT(times.forceSeconds, 0.0);
}

TEST_F(AiDrivingTest, HeldAgainstAWallItIsPutBackOnTheCourse)
{
    ASSERT_NE(BuildAiOval(*env), nullptr);
    // A wall across the start straight 2.8 m ahead of the car's nose.
    const Vector3 up{0.0f, 0.0f, 3.0f};
    // The wall is 16 m wide and 3 m high, centred on the straight's centreline. The corner order
    // gives it a normal along -y, toward the car.
    const Vector3 a{kOvalRadius - 8.0f, -45.0f, 0.0f};
    const Vector3 b{kOvalRadius + 8.0f, -45.0f, 0.0f};
    ASSERT_NE(BuildStaticMesh(*env, {a, b, b + up, a + up}, {0, 1, 2, 0, 2, 3}), nullptr);
    Car& car = AddCar(Vector3{kOvalRadius, -50.0f, 0.0f});
    line = OvalLine(env, *car.GetParams());
    TrackRoutes routes;
    // The route has a single point, 50 m behind the start and facing along the course, so the
    // place where a reset puts the car is known exactly.
    routes.forward.points = {{Vector3{kOvalRadius, -100.0f, 0.0f}, Vector3{0.0f, 1.0f, 0.0f}, {0}}};
    routes.forward.startIndex = 0;
    AiController& ai = MakeAi(car);
    ai.SetTrack(&routes);
    ai.SetControlMode(kControlRacing);
    std::vector<CarController*> list{&ai};
    int resetAt = -1;
    int steps = 0;
    while (steps * kDefaultStepMs < 13000 && resetAt < 0) {
        steps += RunRaceFrame(*env, list.data(), 1, kDefaultStepMs, nullptr);
        env->InterpolateEntities();
        if (ai.ConsumeFlag())
            resetAt = steps * kDefaultStepMs;
    }
    // The first check, 6 s after the driver started, compares with where it started.
    EXPECT_GT(resetAt, 6000);
    // The reset has to come within 100 ms after the six seconds; the loop itself would wait up to
    // 13 s, so a late reset shows as a wrong time and not as a missing one.
    EXPECT_LE(resetAt, 6100);
    const Vector3 p = car.GetEntity()->GetActor()->GetPosition();
    EXPECT_NEAR(p.x, kOvalRadius, 0.5f);
    EXPECT_NEAR(p.y, -100.0f, 0.5f);
}

TEST_F(AiDrivingTest, ABlockJustAheadMakesItBackAwayAndDriveOn)
{
    ASSERT_NE(BuildAiOval(*env), nullptr);
    // The car stands on the start straight turned 25 degrees toward the outer wall, a block of
    // the course 0.8 m ahead of its nose.
    Car& car = AddCar();
    // A negative angle about the vertical turns the car clockwise seen from above: its forward
    // axis becomes about (0.42, 0.91), leaning to +x, the outside of this straight.
    const float turn = -25.0f * 3.14159265f / 180.0f;
    const Quaternion heading = Quaternion::FromAxisAngle(Vector3{0.0f, 0.0f, 1.0f}, turn);
    const Vector3 start{kOvalRadius - 1.0f, -50.0f, 0.0f};
    car.PlaceAt(env, kPlaceExact, start, heading, Vector3{}, Vector3{});
    env->InterpolateEntities();
    const Vector3 f = heading.RotateVector(Vector3{0.0f, 1.0f, 0.0f});
    // The distance is measured from the body's origin, so half the body's length is added to the
    // 0.8 m gap.
    BuildBlock(*env, start, f, 0.5f * car.GetParams()->bodySize.x + 0.8f, 3.0f);
    line = OvalLine(env, *car.GetParams());
    AiController& ai = MakeAi(car);
    ai.SetControlMode(kControlRacing);
    std::vector<CarController*> list{&ai};
    int reversingAt = -1;
    int passedAt = -1;
    for (int step = 0; step < 20000 / kDefaultStepMs && passedAt < 0; ++step) {
        RunRaceFrame(*env, list.data(), 1, kDefaultStepMs, nullptr);
        env->InterpolateEntities();
        // Being put back on the course would also get the car past the block; here it has to free
        // itself by driving.
        ASSERT_FALSE(ai.ConsumeFlag()) << "reset at step " << step;
        if (reversingAt < 0 && ai.IsReversing())
            reversingAt = step * kDefaultStepMs;
        // Past means 15 m further along the straight than the start, well beyond the block. By
        // then the reversing must have ended, which the last check confirms.
        if (car.GetEntity()->GetPosition().y > start.y + 15.0f)
            passedAt = step * kDefaultStepMs;
    }
    EXPECT_GE(reversingAt, 0);
    EXPECT_LT(reversingAt, 1000);
    EXPECT_GE(passedAt, 0) << "never got past the block";
    EXPECT_FALSE(ai.IsReversing());
}

TEST_F(AiDrivingTest, TheStrongerCarPassesTheOtherWithinThreeLaps)
{
    ASSERT_NE(BuildAiOval(*env), nullptr);
    GlobalRandom().Seed(2718);
    // A rolling start at 10 m/s: the test is about passing, not about two launches side by side
    // (from standstill the chaser meets the leader in the first corner and stays behind it).
    Car& leader = AddCar(Vector3{kOvalRadius, -50.0f, 0.0f}, 10.0f);
    Car& chaser = AddCar(Vector3{kOvalRadius, -65.0f, 0.0f}, 10.0f);
    // Thirty percent more torque is the chaser's only advantage; both cars follow the same line
    // and start at the same speed.
    chaser.GetSimulator()->SetRuleTorqueFactor(1.3f);
    line = OvalLine(env, *leader.GetParams());
    AiController& first = MakeAi(leader);
    AiController& second = MakeAi(chaser);
    for (AiController* ai : {&first, &second}) {
        ai->OtherCars() = {&leader, &chaser};
        ai->SetControlMode(kControlRacing);
    }
    // The pair has to be registered for contact reports before the race, as the loop counts
    // touches from the reported pairs.
    env->EnableContactReport(leader.GetEntity(), chaser.GetEntity());
    OvalProgress ahead, behind;
    ahead.Add(leader.GetEntity()->GetPosition());
    behind.Add(chaser.GetEntity()->GetPosition());
    int contactStarts = 0;
    int passedAt = -1;
    // The loop goes on after the pass until the leader has driven three laps, so a touch while the
    // cars separate is counted too. Only one start of contact is allowed in the whole run.
    for (int step = 0; step < 180000 / kDefaultStepMs && ahead.total < 3.0f * kOvalLength; ++step) {
        Run(1);
        env->InterpolateEntities();
        for (const ContactPairInfo& pair : env->GetContactPairs())
            contactStarts += (pair.events & kNotifyOnStartTouch) ? 1 : 0;
        ahead.Add(leader.GetEntity()->GetPosition());
        behind.Add(chaser.GetEntity()->GetPosition());
        // Each total counts from the car's own start, and the chaser started 15 m further back.
        // Taking that off puts both on one scale, and the extra 5 m asks for a clear lead: with
        // the leader at 400 m the chaser must have driven more than 420 m.
        if (passedAt < 0 && behind.total - 15.0f > ahead.total + 5.0f)
            passedAt = step * kDefaultStepMs;
        ASSERT_FALSE(first.ConsumeFlag()) << "leader reset at step " << step;
        ASSERT_FALSE(second.ConsumeFlag()) << "chaser reset at step " << step;
    }
    RecordProperty("passedAtMs", std::to_string(passedAt));
    RecordProperty("contactStarts", std::to_string(contactStarts));
    EXPECT_GE(passedAt, 0) << "the chaser stayed behind";
    EXPECT_LE(contactStarts, 1);
}

TEST_F(AiDrivingTest, TheDrivingStepDrawsOnlyWhileTheWorldDraws)
{
    ASSERT_NE(BuildAiOval(*env), nullptr);
    Car& car = AddCar(Vector3{kOvalRadius, -50.0f, 0.0f});
    line = OvalLine(env, *car.GetParams());
    AiController& ai = MakeAi(car);
    ai.SetControlMode(kControlRacing);
    ai.RequestOffset(2.0f, 5.0f, 1.0f);
    Run(400);
    EXPECT_TRUE(env->GetDebugLines().empty());
    env->SetDebugDrawing(true);
    // A single direct step after 400 steps without drawing, so the lines counted below come from
    // this one call.
    ai.Update(2000, kDefaultStepMs, env);
    // At least the three offset bars and the aim point.
    EXPECT_GE(env->GetDebugLines().size(), 4u);
}

TEST_F(AiDrivingTest, AiPlayersSetTheSkillsAndTheCarsRules)
{
    // The game's own AI players, by their catalogue ids.
    CreateResourceManager(GameSourcePath("/Asset"));
    ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    ASSERT_TRUE(LoadAiPlayers());
    ASSERT_EQ(GetAiPlayerCount(), 11);
    struct Case {
        int aiId;
        int difficulty;
        float skill;
        float latG, longG, aggressive, torque, grip, wear, area;
    };
    // Skill and difficulty factor both multiply torque and grip, while wear and area keep the
    // player's own values. The third row gives a torque of 1.3 * 2 * 1.06 = 2.756 and a grip of
    // 1.02 * 2 * 1.06 = 2.1624. In the last row the torque goes down to 0.01, since only the grip
    // has a lower bound.
    const Case cases[] = {
        {1, 0, 1.0f, 0.95f, 0.9f, 0.7f, 1.0f, 1.0f, 1.0f, 1.0f},
        {2, 0, 1.0f, 1.0f, 1.0f, 1.0f, 1.3f, 1.02f, 1.2f, 0.95f},
        {2, 3, 2.0f, 1.0f, 1.0f, 1.0f, 1.3f * 2.0f * 1.06f, 1.02f * 2.0f * 1.06f, 1.2f, 0.95f},  // area not scaled
        {1, 1, 1.0f, 0.95f, 0.9f, 0.7f, 0.92f, 0.92f, 1.0f, 1.0f},
        {1, 2, 0.01f, 0.95f, 0.9f, 0.7f, 0.01f, 0.1f, 1.0f, 1.0f},  // the grip never below 0.1
    };
    for (const Case& c : cases) {
        // A new car and driver for each row, so factors set by an earlier row cannot hide one that
        // was not set.
        Car& car = AddCar();
        AiController& ai = MakeAi(car, false);
        ASSERT_TRUE(ApplyAiPlayerSetup(c.aiId, ai, c.skill, GetQuickRaceDifficultyFactor(c.difficulty)));
        EXPECT_FLOAT_EQ(ai.GetAttemptLatG(), c.latG);
        EXPECT_FLOAT_EQ(ai.GetAttemptLongG(), c.longG);
        EXPECT_FLOAT_EQ(ai.GetAggressive(), c.aggressive);
        EXPECT_NEAR(car.GetSimulator()->GetRaceRules().ruleTorqueFactor, c.torque, 1e-5f) << c.aiId << " " << c.difficulty;
        EXPECT_NEAR(car.GetSimulator()->GetRaceRules().ruleGripFactor, c.grip, 1e-5f);
        EXPECT_NEAR(car.GetSimulator()->GetRaceRules().ruleTireWearFactor, c.wear, 1e-5f);
        EXPECT_NEAR(car.GetSimulator()->GetAreaFactor(), c.area, 1e-5f);
    }
    AiController& none = MakeAi(AddCar(), false);
    // Ids outside the loaded players are refused by the return value: 12 lies past the eleven
    // players, -1 below them.
    EXPECT_FALSE(ApplyAiPlayerSetup(12, none, 1.0f, 1.0f));
    EXPECT_FALSE(ApplyAiPlayerSetup(-1, none, 1.0f, 1.0f));
    // The players, the catalogue and the resource manager are global, so they are released here,
    // in the reverse of the order in which they were set up.
    ClearAiPlayers();
    IdCatalog::Clear();
    DestroyResourceManager();
}
