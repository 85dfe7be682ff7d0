// The simulator's controls: the control record with the automatic reverse, shift requests, direct
// gears and fuel, and the steering aid with its speed-dependent range. The sample car runs on the
// stand-in body over a level ground.

#include "CarTestSupport.h"

#include "car/CarControls.h"
#include "car/CarEngine.h"

#include <cmath>

namespace {

constexpr float kDeg = 0.017453292f;

class CarControlsTest : public CarDataTest {};

// Runs steps with the same record each step; returns the car after them.
void Drive(StandInCar& car, const CarControls& controls, int steps)
{
    for (int i = 0; i < steps; ++i) {
        car.simulator.ApplyControls(controls);
        car.StepOnce();
    }
}

TEST_F(CarControlsTest, BrakingAtAStandstillInFirstAsksForReverseAndThenDrivesBackwards)
{
    StandInCar car;
    car.Place(Vector3{}, 0.0f, 1);
    car.StepOnce();
    CarControls brake;
    brake.brake = 1.0f;
    brake.clutch = 1.0f;
    car.simulator.ApplyControls(brake);
    EXPECT_EQ(car.simulator.GetShiftState(), kShiftShifting);
    EXPECT_EQ(car.simulator.GetPendingGear(), 0);
    Drive(car, brake, 400);  // 2 s
    EXPECT_EQ(car.simulator.GetGear(), 0);
    // In reverse the pedals trade places: the brake pedal is the throttle.
    EXPECT_GT(car.simulator.GetThrottleRequest(), 0.99f);
    EXPECT_LT(car.simulator.GetBrake(), 0.01f);
    EXPECT_LT(car.body.velocity.y, -1.0f);

    // Stopped in reverse with the throttle pedal (the brake there): first gear again.
    CarControls stop;
    stop.accel = 1.0f;
    stop.clutch = 1.0f;
    Drive(car, stop, 600);
    EXPECT_EQ(car.simulator.GetGear(), 1);

    // Without the automatic reverse nothing of this happens.
    StandInCar manual;
    manual.Place(Vector3{}, 0.0f, 1);
    manual.simulator.SetAutoReverse(false);
    Drive(manual, brake, 100);
    EXPECT_EQ(manual.simulator.GetGear(), 1);
    EXPECT_EQ(manual.simulator.GetPendingGear(), -1);
}

TEST_F(CarControlsTest, ShiftRequests)
{
    struct Case {
        const char* what;
        bool automatic;
        int gear;
        float rpm;          // engine rpm before the record, clutch closed
        int shiftUps;       // records with shiftUp, one after another
        int shiftDowns;
        int directGear;
        int pendingAfter;   // -1: no shift started
    };
    const float top = SampleParams().GetMaxRpm();
    const float ratio3 = SampleParams().gearRatio[3];
    const float ratio2 = SampleParams().gearRatio[2];
    // rpm in third at which second would reach 0.9 of the top rpm.
    const float limit = 0.9f * top * ratio3 / ratio2;
    const Case cases[] = {
        {"two shift-ups in one shift gain two gears", false, 1, 3000.0f, 2, 0, -1, 3},
        {"automatic ignores shift-ups", true, 2, 3000.0f, 1, 0, -1, -1},
        {"manual down-shift", false, 3, 6000.0f, 0, 1, -1, 2},
        {"automatic down-shift below the limit", true, 3, limit - 200.0f, 0, 1, -1, 2},
        {"automatic down-shift past the limit is refused", true, 3, limit + 200.0f, 0, 1, -1, -1},
        {"direct gear 4", false, 2, 3000.0f, 0, 0, 4, 4},
        {"direct reverse", false, 2, 3000.0f, 0, 0, 0, 0},
        {"direct gear 9 keeps the gear", false, 2, 3000.0f, 0, 0, 9, -1},
        {"direct gear -3 keeps the gear", false, 2, 3000.0f, 0, 0, -3, -1},
    };
    for (const Case& c : cases) {
        StandInCar car;
        car.Place(Vector3{}, 20.0f, c.gear);
        car.simulator.SetAutoTransmission(c.automatic);
        CarVisualState state;
        car.simulator.GetVisualState(state);
        state.engineSpeed = c.rpm * kRpmToRadPerSec;
        car.simulator.ApplyVisualState(state);
        car.simulator.SetClutch(1.0f);
        CarControls controls;
        controls.clutch = 1.0f;
        controls.gear = c.directGear;
        for (int i = 0; i < std::max(c.shiftUps, c.shiftDowns); ++i) {
            controls.shiftUp = i < c.shiftUps;
            controls.shiftDown = i < c.shiftDowns;
            car.simulator.ApplyControls(controls);
        }
        if (c.shiftUps == 0 && c.shiftDowns == 0)
            car.simulator.ApplyControls(controls);
        EXPECT_EQ(car.simulator.GetPendingGear(), c.pendingAfter) << c.what;
        EXPECT_EQ(car.simulator.GetShiftState() == kShiftShifting, c.pendingAfter != -1) << c.what;
        if (c.pendingAfter != -1) {
            controls = CarControls{};
            controls.clutch = 1.0f;
            Drive(car, controls, 100);
            EXPECT_EQ(car.simulator.GetGear(), c.pendingAfter) << c.what;
        } else {
            EXPECT_EQ(car.simulator.GetGear(), c.gear) << c.what;
        }
    }
}

TEST_F(CarControlsTest, PedalsHandbrakeFuelAndInput)
{
    StandInCar car;
    car.Place(Vector3{}, 20.0f, 3);
    CarControls c;
    c.accel = 1.7f;  // clamped
    c.brake = 0.25f;
    c.clutch = 0.4f;
    c.steer = 0.1f;
    c.ebrake = 1;
    car.simulator.ApplyControls(c);
    EXPECT_EQ(car.simulator.GetThrottleRequest(), 1.0f);
    EXPECT_EQ(car.simulator.GetBrake(), 0.25f);
    EXPECT_TRUE(car.simulator.IsHandbrakeOn());
    EXPECT_FLOAT_EQ(car.simulator.GetSteering(), 0.1f);  // no aid in the model's tests
    car.StepOnce();
    EXPECT_EQ(car.simulator.GetClutch(), 0.0f);  // a rear-driven car's clutch opens for the handbrake

    // The clutch pedal limits the clutch.
    c.ebrake = 0;
    Drive(car, c, 50);
    EXPECT_LE(car.simulator.GetClutch(), 0.4f);

    // Out of fuel, third falls to first at once.
    car.simulator.SetFuel(0.0f);
    car.simulator.ApplyControls(CarControls{});
    EXPECT_EQ(car.simulator.GetGear(), 1);

    // Input disabled: the clutch is open whatever the record says.
    StandInCar held;
    held.Place(Vector3{}, 0.0f, 1);
    held.simulator.SetClutch(1.0f);
    held.simulator.SetInputEnabled(false);
    CarControls full;
    full.clutch = 1.0f;
    full.accel = 1.0f;
    held.simulator.ApplyControls(full);
    EXPECT_EQ(held.simulator.GetClutch(), 0.0f);
}

// The steering aid's window, computed here from the simulator's readings as the aid is described.
float ExpectedAidedSteering(const ClientSimulator& s, const CarPhysicsParams& p, float q, int level, float previous)
{
    const float margin = 1.05f * std::max(s.GetOptimumSlipAngle(0), s.GetOptimumSlipAngle(1));
    const float a0 = s.GetWheelSlipAngle(0);
    const float a1 = s.GetWheelSlipAngle(1);
    float lo = previous + std::min(a0, a1) - margin;
    float hi = previous + std::max(a0, a1) + margin;
    const Vector3 v = s.GetCgVelocityLocal();
    const float speed = v.Length();
    const float radius = speed * speed / (p.GetMaxLateralG(speed) * 9.8f) / 1.2f;
    if (radius != 0.0f) {
        const float theta = std::atan(1.3f * p.wheelbase / radius);
        if (std::fabs(hi) < std::fabs(lo))
            lo = std::min(lo, -theta);
        else
            hi = std::max(hi, theta);
    }
    const float r = std::max(std::fabs(lo), std::fabs(hi));
    float low = lo, high = hi;
    if (level == 1 || v.y < 0.0f) {
        low = -r;
        high = r;
    } else if (level == 2) {
        low = (lo + r) * 0.9f - r;
        high = (hi - r) * 0.9f + r;
    }
    float steer = std::clamp(std::clamp(r * q, low, high), -30.0f * kDeg, 30.0f * kDeg);
    if (speed < 10.0f) {
        const float t = std::max((speed - 5.0f) / 5.0f, 0.0f);
        steer = 30.0f * kDeg * q + t * (steer - 30.0f * kDeg * q);
    }
    return steer;
}

TEST_F(CarControlsTest, TheSteeringAidKeepsTheFrontTyresInTheirWindow)
{
    struct Case {
        Vector3 velocity;       // body frame, m/s
        float yawRate;          // rad/s
        int level;
        float q;                // the request, -1..1
    };
    const Case cases[] = {
        {{0.0f, 30.0f, 0.0f}, 0.0f, 1, 1.0f},
        {{0.0f, 30.0f, 0.0f}, 0.0f, 1, -0.5f},
        {{3.0f, 25.0f, 0.0f}, 0.3f, 1, 1.0f},
        {{3.0f, 25.0f, 0.0f}, 0.3f, 2, 1.0f},
        {{3.0f, 25.0f, 0.0f}, 0.3f, 2, -1.0f},
        {{-4.0f, 20.0f, 0.0f}, -0.5f, 2, 0.7f},
        {{3.0f, 25.0f, 0.0f}, 0.3f, 3, -1.0f},   // any other level keeps the window as it is
        {{2.0f, -12.0f, 0.0f}, 0.2f, 2, 1.0f},   // backwards: symmetric whatever the level
        {{0.5f, 7.5f, 0.0f}, 0.0f, 1, 1.0f},     // halfway blended
        {{0.5f, 7.5f, 0.0f}, 0.0f, 2, -0.4f},
    };
    for (const Case& c : cases) {
        StandInCar car;
        car.Place(Vector3{}, 20.0f, 3);
        car.StepOnce();
        car.body.velocity = c.velocity;
        car.body.angularVelocity = Vector3{0.0f, 0.0f, c.yawRate};
        car.simulator.RefreshBodyFrame();
        car.simulator.SetSteerAidLevel(c.level);
        const float previous = car.simulator.GetSteering();
        const float expected = ExpectedAidedSteering(car.simulator, car.params, c.q, c.level, previous);
        car.simulator.SetSteering(c.q * kMaxSteeringAngle);
        EXPECT_NEAR(car.simulator.GetSteering(), expected, 1e-5f) << c.velocity.x << "," << c.velocity.y << " level " << c.level;
        EXPECT_LE(std::fabs(car.simulator.GetSteering()), 30.0f * kDeg + 1e-6f);
    }
}

TEST_F(CarControlsTest, SlowCarsSteerThirtyDegreesTimesTheRequestAndTheRangeStaysWithinForty)
{
    StandInCar car;
    car.Place(Vector3{}, 0.0f, 1);
    car.StepOnce();
    car.simulator.SetSteerAidLevel(1);
    for (float q : {1.0f, -1.0f, 0.5f, 2.0f}) {
        car.simulator.SetSteering(q * kMaxSteeringAngle);
        EXPECT_NEAR(car.simulator.GetSteering(), 30.0f * kDeg * std::clamp(q, -1.0f, 1.0f), 1e-6f) << q;
    }
    float low = 0.0f, high = 0.0f;
    car.simulator.GetSteeringRange(low, high);
    EXPECT_FLOAT_EQ(low, -kMaxSteeringAngle);
    EXPECT_FLOAT_EQ(high, kMaxSteeringAngle);

    // Level 0 takes the angle as it is, within 40 degrees.
    car.simulator.SetSteerAidLevel(0);
    car.simulator.SetSteering(1.0f);
    EXPECT_FLOAT_EQ(car.simulator.GetSteering(), kMaxSteeringAngle);

    for (float speed : {3.0f, 7.0f, 12.0f, 30.0f, 60.0f}) {
        for (float lateral : {0.0f, 5.0f, -15.0f}) {
            car.body.velocity = Vector3{lateral, speed, 0.0f};
            car.simulator.RefreshBodyFrame();
            car.simulator.GetSteeringRange(low, high);
            EXPECT_GE(low, -kMaxSteeringAngle) << speed;
            EXPECT_LE(high, kMaxSteeringAngle) << speed;
            EXPECT_LT(low, 0.0f);
            EXPECT_GT(high, 0.0f);
            EXPECT_FLOAT_EQ(low, -high);  // the range is always symmetric
        }
    }
}

}  // namespace

namespace {

TEST_F(CarControlsTest, APeersSteeringIsRestoredAsItWasSent)
{
    StandInCar sender;
    sender.Place(Vector3{}, 0.0f, 1);
    sender.simulator.SetSteering(0.3f);  // no aid: 0.3 rad
    CarSnapshot snapshot{};
    sender.simulator.GetSnapshot(snapshot);

    // The receiver's own aid would turn a standing car's request into 30 degrees x q.
    StandInCar receiver;
    receiver.Place(Vector3{}, 0.0f, 1);
    receiver.simulator.SetSteerAidLevel(1);
    ASSERT_TRUE(receiver.simulator.SetSnapshot(snapshot));
    EXPECT_FLOAT_EQ(receiver.simulator.GetSteering(), 0.3f);
    snapshot.steering = 2.0f;
    ASSERT_TRUE(receiver.simulator.SetSnapshot(snapshot));
    EXPECT_FLOAT_EQ(receiver.simulator.GetSteering(), kMaxSteeringAngle);
}

}  // namespace
