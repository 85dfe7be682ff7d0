// The sample car on the flat road with the physics engine, automatic gearbox and ABS on: how it
// settles, launches, brakes and corners, and that a run repeats exactly.

#include "CarTestSupport.h"

#include "tools/carsupport/DrivingScript.h"
#include "tools/carsupport/FlatRoad.h"
#include "tools/carsupport/RoadCar.h"
#include "platform/Physics.h"
#include "world/Entity.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr float kHundredKmh = 100.0f / 3.6f;
constexpr float kStepSeconds = 0.005f;

class CarRoadTest : public CarDataTest {
protected:
    void SetUp() override
    {
        env = SceneEnv::Create(0.0f);
        ASSERT_NE(env, nullptr);
        env->SetPhysicsStep(kDefaultStepMs);
        ASSERT_NE(BuildFlatRoad(*env), nullptr);
    }
    void TearDown() override { SceneEnv::Destroy(env); }

    void Steps(RoadCar& car, int count)
    {
        RoadCar* cars[] = {&car};
        for (int i = 0; i < count; ++i)
            StepRoadCars(*env, cars, 1);
    }

    std::vector<TraceSample> Run(const char* name, const CarPhysicsParams& params,
                                 const std::function<void(RoadCar&)>& prepare = {}, const TraceObserver& observer = {})
    {
        std::unique_ptr<DrivingScript> script = CreateDrivingScript(name);
        EXPECT_NE(script, nullptr) << name;
        std::vector<TraceSample> trace;
        if (script) {
            EXPECT_TRUE(RunDrivingScript(*script, params, trace, prepare, observer));
        }
        return trace;
    }

    SceneEnv* env = nullptr;
};

TEST_F(CarRoadTest, DroppedCarSettlesOnItsSpringsAndComesToRest)
{
    const CarPhysicsParams params = SampleParams();
    RoadCar car(*env, params);
    car.Place(Vector3{0.0f, 0.0f, 0.2f}, 0.0f, 0.0f, false);
    Steps(car, 200);
    float load = 0.0f;
    for (int i = 0; i < kWheelCount; ++i)
        load += car.GetSimulator().GetWheelState(i).currentLoad;
    // The rest rule holds the car once less than 500 N is left over: the springs carry the
    // weight to within that (here 3.9 %: the rebound damping lets the body creep down to it).
    EXPECT_NEAR(load, 1300.0f * 9.80665f, 500.0f);
    EXPECT_GT(load, 0.95f * 1300.0f * 9.80665f);
    const float z = car.GetPosition().z;
    Steps(car, 200);
    EXPECT_LT(std::fabs(car.GetPosition().z - z), 0.001f);
    EXPECT_TRUE(car.GetForces().atRest);
    // At rest the body's origin is on the ground: each spring at its rest compression.
    EXPECT_NEAR(car.GetPosition().z, 0.0f, 0.05f);
}

// A car left alone from standstill: no pedals, wheel straight.
class StandStillScript : public DrivingScript {
public:
    const char* GetName() const override { return "standstill"; }
    float GetDuration() const override { return 3.0f; }
    float GetStartSpeed() const override { return 0.0f; }
    ScriptControls Drive(float, const RoadCar&, bool&) override { return {}; }
};

// At walking pace a wheel that spins or stands slides along its tread far faster than sideways;
// the side force must not overshoot the side slide and reverse every step (a shimmy at rest, up
// to 0.74 g each way in a launch).
TEST_F(CarRoadTest, AtWalkingPaceTheSideForceDoesNotReverseEveryStep)
{
    const CarPhysicsParams params = SampleParams();
    StandStillScript standStill;
    std::unique_ptr<DrivingScript> launch = CreateDrivingScript("launch");
    ASSERT_NE(launch, nullptr);
    for (DrivingScript* script : {static_cast<DrivingScript*>(&standStill), launch.get()}) {
        SCOPED_TRACE(script->GetName());
        std::vector<TraceSample> trace;
        ASSERT_TRUE(RunDrivingScript(*script, params, trace));
        int slow = 0;
        float worst = 0.0f;
        float worstAt = 0.0f;
        int flips = 0;
        float previous = 0.0f;
        for (const TraceSample& sample : trace) {
            if (sample.speed >= 2.0f)
                break;
            if (std::fabs(sample.steering) > 1e-3f)
                continue;
            ++slow;
            if (std::fabs(sample.latG) > worst) {
                worst = std::fabs(sample.latG);
                worstAt = sample.time;
            }
            if (std::fabs(sample.latG) > 0.01f && sample.latG * previous < 0.0f)
                ++flips;
            previous = sample.latG;
        }
        EXPECT_GT(slow, 50);
        EXPECT_LT(worst, 0.05f) << "at " << worstAt << " s";
        EXPECT_LT(flips, 3);
    }
}

TEST_F(CarRoadTest, LaunchReachesHundredAndTopSpeed)
{
    const std::vector<TraceSample> trace = Run("launch", SampleParams());
    ASSERT_EQ(trace.size(), 12000u);
    float time100 = -1.0f, top = 0.0f;
    int topGear = 0;
    for (const TraceSample& s : trace) {
        if (time100 < 0.0f && s.speed >= kHundredKmh)
            time100 = s.time;
        top = std::max(top, s.speed);
        topGear = std::max(topGear, s.gear);
    }
    EXPECT_GE(time100, 4.7f);
    EXPECT_LE(time100, 7.5f);
    EXPECT_GE(top, 62.0f);
    EXPECT_LE(top, 76.5f);
    EXPECT_EQ(topGear, 5);
    EXPECT_LT(std::fabs(trace.back().x), 0.5f);  // straight down the road
}

TEST_F(CarRoadTest, AbsBrakesFromHundredWithoutHoldingAWheelOverItsThreshold)
{
    // Steps in a row each wheel spends over its ABS threshold while ABS works (above 5 m/s).
    // After a down-shift the clutch locks the slower engine to the driven wheels and drags them
    // over their threshold; ABS can only let the brakes off, so they come back with the engine's
    // inertia. Those runs are counted apart.
    int run[kWheelCount] = {};
    int longest = 0, longestAfterShift = 0;
    int lastGear = -1, sinceShift = 1000;
    const std::vector<TraceSample> trace =
        Run("brake", SampleParams(), {}, [&](const RoadCar& car, const TraceSample& s) {
            const ClientSimulator& simulator = car.GetSimulator();
            sinceShift = s.gear != lastGear && lastGear >= 0 ? 0 : sinceShift + 1;
            lastGear = s.gear;
            for (int i = 0; i < kWheelCount; ++i) {
                const TireParams& tire = car.GetParams().tire[i];
                const float threshold = tire.absSR * simulator.GetOptimumSlipRatio(i) / tire.optimumSR;
                run[i] = s.speed > 5.0f && std::fabs(s.slipRatio[i]) > threshold ? run[i] + 1 : 0;
                if (run[i] > sinceShift || !car.GetParams().IsDrivenWheel(i))
                    longest = std::max(longest, run[i]);
                else
                    longestAfterShift = std::max(longestAfterShift, run[i]);
            }
        });
    ASSERT_FALSE(trace.empty());
    EXPECT_LT(trace.back().speed, 0.05f);
    EXPECT_GE(trace.back().y, 28.0f);
    EXPECT_LE(trace.back().y, 45.0f);
    EXPECT_LE(longest, 40);
    EXPECT_LE(longestAfterShift, 80);
}

TEST_F(CarRoadTest, BrakesTwiceAsStrongWithoutAbsLockTheFrontWheels)
{
    auto data = std::make_unique<CarPhysicsData>();
    FillSampleCarPhysicsData(*data);
    data->installed.brakes.torque *= 2.0f;  // a brake part with torqueX 2
    CarPhysicsParams params;
    BuildSimulationParams(params, *data);
    ApplySampleCarGeometry(params);
    int locked = 0, longest = 0;
    Run("brake", params, [](RoadCar& car) { car.GetSimulator().SetAbsEnabled(false); },
        [&](const RoadCar&, const TraceSample& s) {
            locked = std::fabs(s.slipRatio[0]) > 0.9f && std::fabs(s.slipRatio[1]) > 0.9f ? locked + 1 : 0;
            longest = std::max(longest, locked);
        });
    EXPECT_GE(longest * kStepSeconds, 0.1f);
}

TEST_F(CarRoadTest, SkidpadHoldsTheLateralGripUntilTheLineIsLost)
{
    const std::vector<TraceSample> trace = Run("skidpad", SampleParams());
    ASSERT_FALSE(trace.empty());
    EXPECT_FALSE(trace.back().onLine);
    EXPECT_LT(trace.back().time, 90.0f);
    // The best one-second mean of the lateral acceleration while the driver holds the line.
    const std::size_t window = 200;
    float best = 0.0f, sum = 0.0f;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        sum += std::fabs(trace[i].latG);
        if (i >= window)
            sum -= std::fabs(trace[i - window].latG);
        if (i + 1 >= window && trace[i].onLine)
            best = std::max(best, sum / float(window));
    }
    EXPECT_GE(best, 0.85f);
    EXPECT_LE(best, 1.35f);
}

TEST_F(CarRoadTest, LaneChangeAtEightyFollowsTheLine)
{
    const std::vector<TraceSample> trace = Run("lanechange", SampleParams());
    ASSERT_FALSE(trace.empty());
    float widest = 0.0f;
    for (const TraceSample& s : trace) {
        widest = std::max(widest, std::fabs(s.x));
        ASSERT_TRUE(s.onLine) << s.time << " error " << s.lineError;
    }
    EXPECT_GT(widest, 3.0f);  // it did go over to the other lane
    EXPECT_GT(trace.back().y, 250.0f);
    EXPECT_LT(std::fabs(trace.back().x), 0.5f);
}

TEST_F(CarRoadTest, RunsRepeatExactlyAfterAnotherCarRan)
{
    auto record = [&](std::vector<CarSnapshot>& snapshots) {
        int step = 0;
        Run("skidpad", SampleParams(), {}, [&](const RoadCar& car, const TraceSample&) {
            if (step++ >= 6000)  // 30 s
                return;
            CarSnapshot snapshot{};
            car.GetSimulator().GetSnapshot(snapshot);
            snapshots.push_back(snapshot);
        });
    };
    std::vector<CarSnapshot> first, second;
    record(first);
    // Another car, another script, other parameters, in between.
    CarPhysicsParams other = SampleParams();
    other.tire[2].optimumSA = 0.3f;
    Run("brake", other, [](RoadCar& car) { car.GetSimulator().SetStabilityControl(true); });
    record(second);
    ASSERT_EQ(first.size(), 6000u);
    ASSERT_EQ(second.size(), first.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(CarSnapshot)), 0);
}

TEST_F(CarRoadTest, CarRestingTenSecondsAnswersTheThrottle)
{
    const CarPhysicsParams params = SampleParams();
    RoadCar car(*env, params);
    car.Place(Vector3{}, 0.0f, 0.0f);
    Steps(car, 2000);
    ASSERT_TRUE(car.GetForces().atRest);
    const Vector3 start = car.GetPosition();
    car.GetSimulator().SetThrottle(1.0f);
    int step = 0;
    for (; step < 400; ++step) {
        car.Update();
        const bool pushed = !car.GetForces().atRest && car.GetForces().force.Length() > 500.0f;
        env->StepPhysics();
        car.Step();
        if (pushed) {
            // The step that gave the body a force moved it.
            EXPECT_GT(car.GetVelocity().Length(), 0.0f);
            break;
        }
    }
    EXPECT_LT(step, 400);
    Steps(car, 200);
    EXPECT_GT(car.GetPosition().y - start.y, 0.5f);
}

}  // namespace
