// The AI driver's probes and traffic assessment on the flat road with triangle-mesh walls: once
// per reset, the parallel-wall rule, the edge minima by speed, the 10 m traffic reach and the
// side gaps.

#include "RaceTestSupport.h"

#include "car/AiController.h"
#include "tools/carsupport/AiOval.h"
#include "tools/carsupport/FlatRoad.h"
#include "car/ReferenceLine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A vertical wall 3 m high from a to b (on the road), seen from both sides.
Entity* Wall(SceneEnv& env, const Vector3& a, const Vector3& b)
{
    const Vector3 up{0.0f, 0.0f, 3.0f};
    return BuildStaticMesh(env, {a, b, b + up, a + up}, {0, 1, 2, 0, 2, 3});
}

ReferenceLine StraightAlongY(int count, float spacing = 4.0f)
{
    ReferenceLine line;
    line.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        line[std::size_t(i)].state.Clear();
        line[std::size_t(i)].state.position = Vector3{0.0f, spacing * float(i), 0.0f};
        line[std::size_t(i)].direction = Vector3{0.0f, 1.0f, 0.0f};
    }
    return line;
}

class AiSensingTest : public RaceTest {
protected:
    AiController& MakeAi(Car& driven)
    {
        ai = std::make_unique<AiController>();
        ai->SetCar(&driven);
        ai->SetWorld(env);
        ai->SetMainLine(StraightAlongY(60));
        return *ai;
    }
    std::unique_ptr<AiController> ai;
};

}  // namespace

TEST_F(AiSensingTest, EveryProbeButTheCarRaysRunsOncePerReset)
{
    AiController& driver = MakeAi(AddCar());
    AddCar(Vector3{2.0f, 8.0f, 0.0f});  // across the right car ray
    using Probe = void (AiController::*)(std::uint32_t);
    const Probe probes[] = {&AiController::ProbeFront, &AiController::ProbeSides, &AiController::ProbeLineSides,
                            &AiController::ProbeFans, &AiController::ProbeLineEdges};
    for (Probe probe : probes) {
        driver.ClearSensing();
        const std::uint64_t before = driver.GetRayCount();
        (driver.*probe)(0);
        const std::uint64_t once = driver.GetRayCount();
        EXPECT_GT(once, before);
        for (std::uint32_t t = 5; t < 50; t += 5)
            (driver.*probe)(t);
        EXPECT_EQ(driver.GetRayCount(), once);  // nothing more until the next reset
        driver.ClearSensing();
        (driver.*probe)(50);
        EXPECT_EQ(driver.GetRayCount() - once, once - before);
    }
    // The car rays cast at every call, and keep the nearest car since the reset.
    driver.ClearSensing();
    const std::uint64_t before = driver.GetRayCount();
    driver.ProbeCarsAhead(0);
    driver.ProbeCarsAhead(5);
    EXPECT_EQ(driver.GetRayCount() - before, 4u);
    const SenseHit& right = driver.GetNearSensing().summary[kSenseCarsRight];
    EXPECT_EQ(right.byCar, 1);
    EXPECT_LT(right.distance, 8.0f);
    EXPECT_EQ(driver.GetNearSensing().summary[kSenseCarsLeft].distance, kSenseNothing);
    // Nothing fills the group behind the car.
    EXPECT_EQ(driver.GetNearSensing().summary[kSenseBehind].distance, kSenseNothing);
}

TEST_F(AiSensingTest, AWallParallelAheadCountsOnlyNearerThanFiveMetres)
{
    // The middle front ray starts 0.2 m behind the body origin; a wall turned 5 degrees from the
    // driving direction crosses it at `at` metres.
    struct Case {
        float at;
        float turn;   // degrees from the driving direction
        bool counts;
        bool parallel;
    };
    const Case cases[] = {
        {4.5f, 5.0f, true, true},
        {8.0f, 5.0f, false, true},
        {8.0f, 90.0f, true, false},   // across the road: always counts
    };
    for (const Case& c : cases) {
        TearDown();  // a fresh world for every case; the fixture's own TearDown ends the last
        SetUp();
        AiController& driver = MakeAi(AddCar());
        const float a = c.turn * 3.14159265f / 180.0f;
        const Vector3 cross{0.0f, c.at - 0.2f, 0.0f};
        const Vector3 along{std::sin(a), std::cos(a), 0.0f};
        ASSERT_NE(Wall(*env, cross - along * 30.0f, cross + along * 30.0f), nullptr);
        driver.ProbeFront(0);
        const SenseHit& middle = driver.GetNearSensing().groups[kSenseFront][0];
        EXPECT_EQ(middle.sideWall != 0, c.parallel) << c.at;
        if (c.counts)
            EXPECT_NEAR(middle.distance, c.at, 0.05f) << c.at;
        else
            EXPECT_EQ(middle.distance, kSenseNothing) << c.at;
    }
}

TEST_F(AiSensingTest, TheEdgeMinimaCoverMorePointsTheFasterTheCar)
{
    struct Case {
        float speed;
        std::size_t offset;  // of the narrow point from currentIndex
        int edge;
        bool covered;
    };
    const Case cases[] = {
        {30.0f, 4, kEdgeNearRight, true}, {30.0f, 5, kEdgeNearRight, false}, {30.0f, 0, kEdgeNearRight, false},
        {30.0f, 0, kEdgeFarLeft, true},   {30.0f, 9, kEdgeFarLeft, true},    {30.0f, 10, kEdgeFarLeft, false},
        {3.0f, 1, kEdgeNearLeft, true},   {3.0f, 2, kEdgeNearLeft, false},   {3.0f, 4, kEdgeFarRight, true},
        {3.0f, 5, kEdgeFarRight, false},
    };
    for (const Case& c : cases) {
        TearDown();  // a fresh world for every case; the fixture's own TearDown ends the last
        SetUp();
        AiController& driver = MakeAi(AddCar(Vector3{}, c.speed));
        ReferenceLine line = StraightAlongY(60);
        const std::size_t current = 10;
        const bool right = c.edge == kEdgeNearRight || c.edge == kEdgeFarRight;
        (right ? line[current + c.offset].rightClearance : line[current + c.offset].leftClearance) = 1.5f;
        driver.SetMainLine(line);
        driver.SetCurrentIndex(current);
        driver.ProbeLineEdges(0);
        const float found = driver.GetNearSensing().line[c.edge].distance;
        EXPECT_EQ(found == 1.5f, c.covered) << c.speed << " +" << c.offset << " edge " << c.edge << " -> " << found;
    }
}

TEST_F(AiSensingTest, TrafficWithinTenMetres)
{
    struct Case {
        Vector3 other;
        bool assessed;
    };
    const Case cases[] = {{{0.0f, 9.9f, 0.0f}, true}, {{0.0f, 10.0f, 0.0f}, false}, {{0.0f, 12.0f, 0.0f}, false}};
    for (const Case& c : cases) {
        TearDown();  // a fresh world for every case; the fixture's own TearDown ends the last
        SetUp();
        AiController& driver = MakeAi(AddCar(Vector3{}, 10.0f));
        driver.OtherCars() = {cars[0].get(), &AddCar(c.other, 5.0f)};  // the own car is skipped
        driver.AssessTraffic();
        if (c.assessed) {
            EXPECT_NEAR(driver.GetTraffic().nearestAhead, 9.9f, 1e-3f);
            EXPECT_NEAR(driver.GetTraffic().timeToAhead, 9.9f / 5.0f, 1e-3f);  // closing at 5 m/s
        } else {
            EXPECT_EQ(driver.GetTraffic().nearestAhead, kSenseNothing) << c.other.y;
        }
    }
}

TEST_F(AiSensingTest, TheLastCarOnASideSetsItsGap)
{
    AiController& driver = MakeAi(AddCar());
    Car& nearer = AddCar(Vector3{2.5f, 1.0f, 0.0f});
    Car& farther = AddCar(Vector3{3.5f, -1.0f, 0.0f});
    Car& left = AddCar(Vector3{-3.0f, 0.0f, 0.0f});
    driver.OtherCars() = {&nearer, &farther, &left};
    driver.AssessTraffic();
    EXPECT_NEAR(driver.GetTraffic().rightGap, 3.5f, 1e-3f);
    EXPECT_NEAR(driver.GetTraffic().leftGap, 3.0f, 1e-3f);
    // Standing cars close in on nobody: nobody is alongside.
    EXPECT_EQ(driver.GetTraffic().alongsideRight, 0);
    EXPECT_EQ(driver.GetTraffic().alongsideLeft, 0);
}
