// The parameter block: the sample car's figures against hand computations from the formulas,
// the torque curve's edges, the build from a record with missing blocks, and the constructor's
// defaults.

#include "CarTestSupport.h"

#include "car/CarEngine.h"
#include "core/DataNode.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

namespace {

class CarParamsTest : public CarDataTest {};

TEST_F(CarParamsTest, SampleCarFiguresMatchTheHandComputation)
{
    const CarPhysicsParams p = SampleParams();
    int powerRpm = -1;
    const float power = p.GetMaxPower(&powerRpm);
    // Figures worked out by hand from the sample data:
    //   net torque at 6900 rpm = 280 - 40 x 1900 / 2000 = 242 N m; power = 242 x 6900 pi / 30
    //   top speed = 0.95 x cbrt(power / (0.30 x 0.645 x 2.0))
    //   traction (rear drive) = (0.45 + 0.5 x 1.3 x 0.45 x 0.4 / (2.6 x 0.55)) x 1.3
    //   balance = F / (F + R), F = (1000 + 40000) 0.55 / 1.3 x 0.15, R = 30000 x 0.45 / 1.3 x 0.15
    //   grip = (4 x (1.3 + 1.3) x 0.125 - 0.5) / 2.5
    //   0-100 km/h: ten bands, two shifts of 0.2 s, the first four bands traction limited
    struct Figure {
        const char* name;
        float value;
        float expected;
        float tolerance;
    } figures[] = {
        {"mass kg", p.GetMass(), 1300.0f, 1e-3f},
        {"max power kW", power / 1000.0f, 174.86f, 0.02f},
        {"top speed m/s", p.EstimateTopSpeed(), 72.90f, 0.01f},
        {"0-100 km/h s", p.EstimateAccelTime(), 5.531f, 0.002f},
        {"traction limit g", p.GetTractionLimit(), 0.6914f, 0.0005f},
        {"lateral g at 20 m/s", p.GetMaxLateralG(20.0f), 1.0106f, 0.0005f},
        {"balance", p.GetBalance(), 0.6255f, 0.0005f},
        {"grip rating", p.GetGripRating(), 0.32f, 1e-5f},
        {"estTopSpeed after Finalize", p.estTopSpeed, 72.90f, 0.01f},
    };
    for (const Figure& f : figures)
        EXPECT_NEAR(f.value, f.expected, f.tolerance) << f.name;
    EXPECT_EQ(powerRpm, 6900);
    EXPECT_EQ(ComputePerformanceRating(p), 228);
}

TEST_F(CarParamsTest, FinalizePlacesTheWheelsAroundTheCentreOfGravity)
{
    const CarPhysicsParams p = SampleParams();
    const float restFront = 0.55f * 0.5f * 1300.0f * 9.80665f / 40000.0f;
    const float restRear = 0.45f * 0.5f * 1300.0f * 9.80665f / 30000.0f;
    EXPECT_NEAR(p.GetRestCompression(0), restFront, 1e-6f);
    EXPECT_NEAR(p.GetRestCompression(3), restRear, 1e-6f);
    EXPECT_NEAR(p.cgPosition.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.cgPosition.y, 0.0f, 1e-6f);
    EXPECT_EQ(p.cgPosition.z, 0.5f);
    // Left mounts 6 % of the track inboard of the wheel, right ones 94 % from the left wheel.
    EXPECT_NEAR(p.suspensionMount[0].x, -0.75f + 0.09f, 1e-6f);
    EXPECT_NEAR(p.suspensionMount[1].x, -0.75f + 1.41f, 1e-6f);
    EXPECT_NEAR(p.hubPosition[1].x, 0.75f, 1e-6f);
    EXPECT_NEAR(p.suspensionMount[0].y - p.suspensionMount[2].y, 2.6f, 1e-6f);
    EXPECT_NEAR(p.suspensionMount[2].z, 0.3f - restRear, 1e-6f);
}

TEST_F(CarParamsTest, TorqueCurveEdges)
{
    const CarPhysicsParams p = SampleParams();
    auto friction = [&](float rpm) { return p.frictionCoeff * rpm + kEngineFrictionBase; };
    struct Case {
        float rpm;
        float net;  // the gross torque less the friction
    } cases[] = {
        {500.0f, 100.0f},   // below the first point
        {1000.0f, 200.0f},  // on a point
        {2000.0f, 230.0f},
        {5000.0f, 280.0f},
        {7000.0f, 240.0f},  // the last point still counts
    };
    for (const Case& c : cases)
        EXPECT_NEAR(p.GetTorque(c.rpm, 1.0f) - friction(c.rpm), c.net, 1e-3f) << c.rpm;
    EXPECT_EQ(p.GetTorque(7000.5f, 1.0f), 0.0f);
    EXPECT_NEAR(p.GetTorque(5000.0f, 0.5f), 0.5f * (280.0f + friction(5000.0f)), 1e-3f);

    CarPhysicsParams idleAbove = p;
    idleAbove.idleRPM = 8000.0f;
    int rpm = 123;
    EXPECT_EQ(idleAbove.GetMaxPower(&rpm), 0.0f);
    EXPECT_EQ(rpm, 0);

    // A rev range of absurd data ends the scan too (500 rpm steps no longer change such a float).
    CarPhysicsParams absurd = p;
    absurd.torqueCurve[absurd.torquePointCount - 1].rpm = 1e30f;
    EXPECT_GT(absurd.GetMaxPower(&rpm), 0.0f);
    EXPECT_TRUE(std::isfinite(absurd.EstimateTopSpeed()));
}

TEST_F(CarParamsTest, AccelerationEstimateNeverShiftsPastTheTopGear)
{
    // A one-gear car that passes the shift rpm (6300) at 6900 rpm in its last speed band: the
    // value behind its top gear must not take part.
    CarPhysicsParams p = SampleParams();
    p.topGear = 1;
    p.gearRatio[1] = 1.95f;
    p.gearRatio[2] = 50.0f;
    const float withGarbage = p.EstimateAccelTime();
    p.gearRatio[2] = 0.1f;
    EXPECT_EQ(p.EstimateAccelTime(), withGarbage);
    EXPECT_TRUE(std::isfinite(withGarbage));
}

TEST_F(CarParamsTest, ConstructorSetsEveryField)
{
    // Built over two different kinds of garbage, the block must come out the same.
    alignas(CarPhysicsParams) unsigned char zeros[sizeof(CarPhysicsParams)];
    alignas(CarPhysicsParams) unsigned char ones[sizeof(CarPhysicsParams)];
    std::memset(zeros, 0x00, sizeof(zeros));
    std::memset(ones, 0xA5, sizeof(ones));
    auto* a = new (zeros) CarPhysicsParams();
    auto* b = new (ones) CarPhysicsParams();
    for (const CarPhysicsParams* p : {a, b}) {
        EXPECT_EQ(p->GetMass(), 1400.0f);
        EXPECT_EQ(p->fuelConsumption, 0.0f);
        EXPECT_EQ(p->downforceCd, 0.0f);
        EXPECT_EQ(p->rearLeftWheelPos.x, 0.0f);
        EXPECT_EQ(p->clearanceScale, 0.0f);
        EXPECT_EQ(p->tire[2].width, 0.0f);
        EXPECT_EQ(p->cgPosition.z, 0.0f);
        EXPECT_EQ(p->suspensionMount[3].y, 0.0f);
        EXPECT_EQ(p->estTopSpeed, 0.0f);
        EXPECT_EQ(p->torqueCurve[7].value, 0.0f);
        EXPECT_EQ(p->gearRatio[4], 0.0f);
        EXPECT_EQ(p->tire[0].optimumSA, 0.2f);
        EXPECT_EQ(p->tire[3].optimumSA, 0.07f);
        for (int e = 0; e < kTuningEntryCount; ++e) {
            EXPECT_EQ(p->tuningPower[e].weight, 1.0f);
            EXPECT_EQ(p->tuningAccel[e].shiftingTime, 1.0f);
            EXPECT_EQ(p->tuningGrip[e].clearance, 1.0f);
        }
        EXPECT_EQ(p->compoundFactor[kCompoundWeakPeriod], 1.0f);
    }
    EXPECT_EQ(ComputePerformanceRating(*a), ComputePerformanceRating(*b));
    EXPECT_EQ(a->GetBalance(), b->GetBalance());
    a->~CarPhysicsParams();
    b->~CarPhysicsParams();
}

TEST_F(CarParamsTest, MissingBlocksAreLoggedAndKeepTheirDefaults)
{
    auto data = std::make_unique<CarPhysicsData>();
    std::strcpy(data->installed.name, "bare");
    CarPhysicsParams p;
    {
        LogCapture log;
        BuildSimulationParams(p, *data);
        for (const char* part : {"tire", "brake", "engine", "clutch", "transmission", "suspension", "tuning"})
            EXPECT_TRUE(log.Has((std::string("no valid ") + part + " for bare").c_str())) << part << "\n" << log.All();
    }
    EXPECT_EQ(p.tire[0].optimumSA, 0.2f);
    EXPECT_EQ(p.tire[2].optimumSA, 0.07f);
    EXPECT_EQ(p.torquePointCount, 4);
    EXPECT_EQ(p.topGear, 5);
    EXPECT_EQ(p.brakeTorqueFront, 2000.0f);

    // A gearbox without gears would leave no gear to be in.
    FillSampleCarPhysicsData(*data);
    data->installed.transmission.topGear = -1;
    LogCapture log;
    BuildSimulationParams(p, *data);
    EXPECT_TRUE(log.Has("no valid transmission for sample")) << log.All();
    EXPECT_EQ(p.topGear, 5);
}

TEST_F(CarParamsTest, EngineFrictionPartKeepsTheGrossTorque)
{
    auto data = std::make_unique<CarPhysicsData>();
    FillSampleCarPhysicsData(*data);
    CarPhysicsParams plain;
    BuildSimulationParams(plain, *data);
    data->installed.engineFriction = EngineFrictionSpec{1, 0.8f};
    CarPhysicsParams lighter;
    BuildSimulationParams(lighter, *data);
    for (int i = 0; i < plain.torquePointCount; ++i) {
        const float rpm = plain.torqueCurve[i].rpm;
        EXPECT_NEAR(lighter.GetTorque(rpm, 1.0f), plain.GetTorque(rpm, 1.0f), 1e-3f) << rpm;
        const float gained = (lighter.GetTorque(rpm, 1.0f) - EngineFrictionTorque(lighter.frictionCoeff, rpm)) -
                             (plain.GetTorque(rpm, 1.0f) - EngineFrictionTorque(plain.frictionCoeff, rpm));
        EXPECT_NEAR(gained, 0.2f * 0.007f * rpm, 1e-3f) << rpm;
    }
}

// The estimates at the edges of their formulas: no air drag, a barely moving car, a traction
// limit below zero.
TEST_F(CarParamsTest, EstimatesStayBoundedAtTheEdges)
{
    const CarPhysicsParams sample = SampleParams();

    // Without drag the power limit is unbounded: the estimate is the cap, never the slowest 0,
    // and a car with almost no drag stops at the same cap.
    for (float cd : {0.0f, 1e-12f, -0.3f}) {
        CarPhysicsParams p = sample;
        p.aeroCd = cd;
        EXPECT_EQ(p.EstimateTopSpeed(), kMaxEstimatedTopSpeed) << cd;
        p.Finalize();
        EXPECT_EQ(p.estTopSpeed, kMaxEstimatedTopSpeed) << cd;
        EXPECT_GT(ComputePerformanceRating(p), 0) << cd;
        EXPECT_LT(ComputePerformanceRating(p), ComputePerformanceRating(sample)) << cd;  // faster
    }

    // A car with a hair of torque: its figure is tiny but positive, 70 / figure is far past any
    // int; it rates as the slowest car there is, not as a negative (fastest) one.
    CarPhysicsParams crawler = sample;
    for (int i = 0; i < crawler.torquePointCount; ++i)
        crawler.torqueCurve[i].value = 1e-5f;
    ASSERT_TRUE(std::isfinite(crawler.EstimateAccelTime()));
    ASSERT_GT(crawler.EstimateAccelTime(), 1e8f);
    EXPECT_EQ(ComputePerformanceRating(crawler), kMaxPerformanceRating);

    // A front-driven car so tall that the launch transfer exceeds its front load: a negative
    // traction limit, so no band gains speed and it never reaches 100 km/h.
    CarPhysicsParams tall = sample;
    tall.driveType = 0;
    tall.cgHeight = 50.0f;
    ASSERT_LT(tall.GetTractionLimit(), 0.0f);
    EXPECT_EQ(tall.EstimateAccelTime(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ComputePerformanceRating(tall), 0);
}

TEST_F(CarParamsTest, RatingOfACarWithoutPowerIsZeroAndGradesByThreshold)
{
    CarPhysicsParams weak = SampleParams();
    for (int i = 0; i < weak.torquePointCount; ++i)
        weak.torqueCurve[i].value = -50.0f;
    EXPECT_EQ(ComputePerformanceRating(weak), 0);

    DataNode root("Data");
    ASSERT_TRUE(root.ParseText("channel\n    carGrade\n        L1 400\n        L2 300\n        L3 250\n"
                               "        L4 200\n        L5 150\n        F 0\n"));
    CarGradeTable grades;
    grades.LoadCarGradeThresholds(&root);
    struct Case {
        int rating;
        int grade;
    } cases[] = {{500, 0}, {400, 0}, {399, 1}, {250, 2}, {228, 3}, {0, 5}, {-1, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(grades.GetCarGrade(c.rating), c.grade) << c.rating;

    DataNode empty("Data");
    grades.LoadCarGradeThresholds(&empty);
    EXPECT_EQ(grades.thresholds[0], 400);
}

}  // namespace
