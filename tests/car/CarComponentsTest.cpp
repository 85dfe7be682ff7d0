// The force model's components on their own: tyre curves and slips, ABS, suspension, clutch
// lock-up and the road's bump profile.

#include "car/BumpProfile.h"
#include "car/CarBrake.h"
#include "car/CarClutch.h"
#include "car/CarEngine.h"
#include "car/CarGearbox.h"
#include "car/CarSuspension.h"
#include "car/CarTyre.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(CarTyre, LongitudinalCurveMeetsOneAtTheOptimumAndFallsToTheLateralShare)
{
    const float s0 = 0.1f;
    struct Case {
        float slip;
        float expected;
        float tolerance;
    } cases[] = {
        {0.0f, 0.0f, 0.0f},
        {s0 * (1.0f - 1e-6f), 0.999f + 0.000999987f, 1e-5f},  // just below the optimum: essentially 1
        {s0, 1.0f, 0.0f},                                     // the falling branch starts from exactly 1
        {-s0, 1.0f, 0.0f},
        {1.0f, 0.8f, 1e-6f},                                  // latFriction / longFriction at |s| = 1
        {-1.0f, 0.8f, 1e-6f},
        {0.55f, 0.9f, 1e-6f},                                 // half way down
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LongitudinalCurve(c.slip, s0, 0.8f), c.expected, c.tolerance) << c.slip;
    EXPECT_NEAR(LongitudinalCurve(0.05f, s0, 0.8f), 0.999f * std::sin(kHalfPi * std::sin(kHalfPi * 0.5f)) + 0.000999987f * 0.5f,
                1e-6f);

    EXPECT_EQ(LateralCurve(0.0f, 0.06f), 0.0f);
    EXPECT_NEAR(LateralCurve(0.03f, 0.06f), std::sin(kHalfPi * std::sin(kHalfPi * 0.5f)), 1e-6f);
    EXPECT_EQ(LateralCurve(0.3f, 0.06f), 1.0f);
    EXPECT_EQ(LateralCurve(-0.3f, 0.06f), 1.0f);
}

TEST(CarTyre, SlipRatioAndAngle)
{
    struct Case {
        float rim;
        float ground;
        float expected;
    } cases[] = {
        {0.0f, 5.0f, 1.0f},    // locked wheel
        {5.0f, 0.0f, 1.0f},    // spinning on the spot
        {5.0f, -5.0f, 1.0f},   // opposite directions
        {10.0f, 8.0f, -0.2f},  // wheel spin: negative
        {8.0f, 10.0f, 0.2f},   // braking
        {10.0f, 10.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SlipRatio(c.rim, c.ground), c.expected, 1e-6f) << c.rim << " " << c.ground;

    EXPECT_EQ(SlipAngle(3.0f, 0.0f), 0.0f);
    EXPECT_NEAR(SlipAngle(1.0f, 1.0f), -0.7853982f, 1e-6f);  // moving to the right: negative
    EXPECT_NEAR(SlipAngle(-1.0f, -1.0f), 0.7853982f, 1e-6f);

    // The optimum slips grow with the load inside their clamps.
    EXPECT_NEAR(OptimumSlipRatio(0.1f, 4000.0f), 0.1f * 0.1f + 0.09f, 1e-7f);
    EXPECT_EQ(OptimumSlipRatio(0.1f, 1e9f), 0.4f);
    EXPECT_NEAR(OptimumSlipAngle(0.15f, 3000.0f), 0.15f * 0.1f + 0.045f, 1e-7f);
    EXPECT_NEAR(OptimumSlipAngle(0.15f, -1e9f), 0.015f, 1e-7f);
}

TEST(CarTyre, CombinedSlipSharesOneCircleOnlyAtFullCoupling)
{
    const float x = 0.6f, y = 0.8f;  // a unit sliding direction
    GripShares free = CombinedSlipShares(x, y, 0.0f);
    EXPECT_FLOAT_EQ(free.longitudinal, 1.0f);
    EXPECT_FLOAT_EQ(free.lateral, 1.0f);
    GripShares circle = CombinedSlipShares(x, y, 1.0f);
    EXPECT_FLOAT_EQ(circle.longitudinal, 0.6f);
    EXPECT_FLOAT_EQ(circle.lateral, 0.8f);
    GripShares still = CombinedSlipShares(0.0f, 0.0f, 0.5f);
    EXPECT_EQ(still.longitudinal, 0.0f);
    EXPECT_EQ(still.lateral, 0.0f);
}

// A sign change is remembered for kSlipSignHoldSteps steps after the last one; a zero slip is
// no sign and changes nothing.
TEST(CarTyre, SlipSignChangeIsHeldForItsSteps)
{
    SlipSignDetector d;
    d.Update(0.1f);
    EXPECT_EQ(d.changed, 0);
    d.Update(-0.1f);
    EXPECT_EQ(d.changed, 1);
    for (int step = 1; step <= kSlipSignHoldSteps; ++step) {
        d.Update(step % 2 == 0 ? -0.2f : 0.0f);
        EXPECT_EQ(d.changed, 1) << step;
    }
    d.Update(-0.2f);
    EXPECT_EQ(d.changed, 0);
    d.Update(0.3f);
    EXPECT_EQ(d.changed, 1);
    d.Clear();
    EXPECT_EQ(d.changed, 0);
    d.Update(-0.3f);  // the last ratio is kept through Clear
    EXPECT_EQ(d.changed, 1);
}

// A backfire needs high rpm, a throttle held since its last rise, and a lift fast enough to
// fill the accumulator; the draw is asked only then and decides by the car's rate.
TEST(CarEngine, BackfireFollowsAQuickLiftAfterAHeldThrottle)
{
    constexpr float dt = 0.005f;
    int draws = 0;
    const auto draw = [&draws](int n) {
        ++draws;
        EXPECT_EQ(n, kBackfireDrawMax + 1);
        return 50;
    };
    EngineBackfire engine;
    EXPECT_FALSE(engine.Update(0.5f, 5000.0f, dt, 60, draw));  // a rise arms the timer
    EXPECT_FALSE(engine.Update(1.0f, 5000.0f, dt, 60, draw));
    EXPECT_FALSE(engine.Update(1.0f, 5000.0f, dt, 60, draw));  // held: the timer passes its mark
    EXPECT_TRUE(engine.Update(0.0f, 5000.0f, dt, 60, draw));   // 1.0 dropped in 5 ms: 200 per s
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(engine.accumulator, 0.0f);
    EXPECT_EQ(engine.throttleOffTimer, dt);

    // The same lift at a rate below the draw, at low rpm, or without the timer armed: nothing.
    EngineBackfire rare, slow, unarmed;
    for (EngineBackfire* e : {&rare, &slow}) {
        const float rpm = e == &slow ? 2000.0f : 5000.0f;
        for (float t : {0.5f, 1.0f, 1.0f})
            e->Update(t, rpm, dt, 60, draw);
    }
    EXPECT_FALSE(rare.Update(0.0f, 5000.0f, dt, 40, draw));
    EXPECT_EQ(draws, 2);
    EXPECT_FALSE(slow.Update(0.0f, 2000.0f, dt, 60, draw));
    unarmed.Update(1.0f, 5000.0f, dt, 60, draw);  // a rise just now: armed only from the next step
    EXPECT_FALSE(unarmed.Update(0.0f, 5000.0f, dt, 60, draw));
    EXPECT_EQ(draws, 2);
}

// The throttle a shift of 200 ms lets through: fading out over its first fifth, cut, fading in
// over its last fifth; a shift without time cuts nothing.
TEST(CarGearbox, ShiftCutsTheThrottleInItsMiddle)
{
    struct Case {
        float elapsed, shiftTime, cut;
    } cases[] = {
        {0.0f, 200.0f, 1.0f},  {20.0f, 200.0f, 0.5f},  {40.0f, 200.0f, 0.0f}, {100.0f, 200.0f, 0.0f},
        {180.0f, 200.0f, 1.0f - 20.0f / 200.0f / 0.2f}, {200.0f, 200.0f, 1.0f}, {50.0f, 0.0f, 1.0f},
        {50.0f, -5.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ShiftThrottleCut(c.elapsed, c.shiftTime), c.cut, 1e-6f) << c.elapsed << " of " << c.shiftTime;

    ShiftSequence shift;
    shift.elapsed = 70.0f;
    shift.gearSwitched = 1;
    shift.Request(3);
    EXPECT_EQ(shift.state, kShiftShifting);
    EXPECT_EQ(shift.pendingGear, 3);
    EXPECT_EQ(shift.elapsed, 0.0f);
    EXPECT_EQ(shift.gearSwitched, 0);
}

TEST(CarBrake, AbsHoldsTheSlipInItsWindow)
{
    // Threshold 0.1, the tyre holding 1000 N m, the pedal asking 3000 N m; one wheel over steps.
    bool engaged = false;
    struct Step {
        float slip;
        float torque;
        bool engagedAfter;
    } steps[] = {
        {0.05f, 3000.0f, false},  // below the threshold: untouched
        {0.15f, 500.0f, true},    // over it: released to half the tyre's torque
        {0.08f, 1200.0f, true},   // back in the window: held just above the tyre's torque
        {0.04f, 3000.0f, false},  // under half the threshold: let go
    };
    for (const Step& s : steps) {
        EXPECT_EQ(AbsBrakeTorque(3000.0f, s.slip, 0.1f, 1000.0f, engaged), s.torque) << s.slip;
        EXPECT_EQ(engaged, s.engagedAfter) << s.slip;
    }
    EXPECT_EQ(TractionAngleFactor(0.0f), 0.0f);
    EXPECT_NEAR(TractionAngleFactor(0.32f), 0.2f, 1e-6f);
    EXPECT_EQ(TractionAngleFactor(0.5f), 1.0f);
    EXPECT_NEAR(StabilityShare(0.3f, 0.2f), 1.0f, 1e-6f);
    EXPECT_NEAR(StabilityShare(-0.22f, 0.2f), 0.3f, 1e-6f);
}

TEST(CarSuspension, SpringNeverPullsNorThrowsTheBody)
{
    const SuspensionParams axle{40000.0f, 2000.0f, 4000.0f, 0.25f};
    EXPECT_FLOAT_EQ(SuspensionForce(axle, 0.1f, 0.0f, 0.0f, 1.0f, false, 1300.0f), 4000.0f);
    // Compressing uses the bound damping, extending the rebound damping.
    EXPECT_FLOAT_EQ(SuspensionForce(axle, 0.1f, 0.5f, 0.0f, 1.0f, false, 1300.0f), 5000.0f);
    EXPECT_FLOAT_EQ(SuspensionForce(axle, 0.1f, -0.5f, 0.0f, 1.0f, false, 1300.0f), 2000.0f);
    EXPECT_EQ(SuspensionForce(axle, 0.01f, -1.0f, 0.0f, 1.0f, false, 1300.0f), 0.0f);
    // Beyond the travel the bump stop (four springs) joins in.
    EXPECT_FLOAT_EQ(SuspensionForce(axle, 0.3f, 0.0f, 0.0f, 1.0f, false, 1300.0f), 12000.0f + 160000.0f * 0.05f);
    // However stiff, one wheel gives the body at most 20 m/s^2.
    const SuspensionParams stiff{4e7f, 0.0f, 0.0f, 10.0f};
    EXPECT_EQ(SuspensionForce(stiff, 0.2f, 0.0f, 0.0f, 1.0f, false, 1300.0f), 20.0f * 1300.0f);
    EXPECT_EQ(SuspensionForce(axle, 0.1f, 0.0f, 0.0f, 1.0f, true, 1300.0f), 0.0f);
}

TEST(CarClutch, LockUpKeepsTheAngularMomentum)
{
    const float common = LockUpSpeed(300.0f, 0.2f, 100.0f, 0.6f);
    EXPECT_FLOAT_EQ(common, (300.0f * 0.2f + 100.0f * 0.6f) / 0.8f);
    EXPECT_TRUE(ClutchCanLock(3.5f, 100.0f, 102.0f, 300.0f, 1.0f, 0.2f, 0.005f));   // 2 < 7.5 rad/s
    EXPECT_FALSE(ClutchCanLock(3.5f, 100.0f, 110.0f, 300.0f, 1.0f, 0.2f, 0.005f));
    EXPECT_FALSE(ClutchCanLock(0.0f, 100.0f, 100.0f, 300.0f, 1.0f, 0.2f, 0.005f));  // no gear, no lock
    EXPECT_EQ(SlippingClutchTorque(3.5f, 100.0f, 300.0f, 300.0f, 0.5f), -150.0f);
}

TEST(BumpProfile, PassesItsPointsWithTheEndSlopesOfItsSegments)
{
    const float xs[] = {0.0f, 1.0f, 1.7f, 2.5f, 3.1f, 4.1f, 4.5f, 5.0f, 5.3f, 6.2f, 6.7f, 7.2f, 7.8f, 8.0f, 8.5f, 9.2f, 10.0f};
    const float ys[] = {0.0f, 0.5f, 0.1f, 0.2f, 0.2f, 0.1f, 0.5f, 0.9f, 0.4f, 0.5f, 0.0f, 0.3f, 0.5f, 0.1f, 0.2f, 0.8f, 0.0f};
    const BumpProfile& profile = BumpProfile::Shared();
    ASSERT_TRUE(profile.IsBuilt());
    for (int i = 0; i < 17; ++i)
        EXPECT_NEAR(profile.Evaluate(xs[i]), ys[i], 1e-5f) << xs[i];
    // End slopes of the first and last straight segments: 0.5 and -1.0.
    const float h = 1e-3f;
    EXPECT_NEAR((profile.Evaluate(h) - profile.Evaluate(0.0f)) / h, 0.5f, 5e-3f);
    EXPECT_NEAR((profile.Evaluate(10.0f) - profile.Evaluate(10.0f - h)) / h, -1.0f, 5e-3f);
    // Smooth at an inner point.
    const float left = (profile.Evaluate(5.0f) - profile.Evaluate(5.0f - h)) / h;
    const float right = (profile.Evaluate(5.0f + h) - profile.Evaluate(5.0f)) / h;
    EXPECT_NEAR(left, right, 0.02f);

    BumpProfile tooMany;
    float many[50];
    for (int i = 0; i < 50; ++i)
        many[i] = float(i);
    EXPECT_FALSE(tooMany.Build(many, many, 50));
    EXPECT_EQ(tooMany.Evaluate(3.0f), 0.0f);
    EXPECT_TRUE(tooMany.Build(many, many, 49));
    EXPECT_NEAR(tooMany.Evaluate(12.5f), 12.5f, 1e-4f);
}

}  // namespace
