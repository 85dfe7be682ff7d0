// The simulator's state records and helpers: visual state in and out, putting a car on the
// ground, the rigid-body record, the engine torque after rules and damage, and the speed filter.

#include "CarTestSupport.h"

#include "car/RigidBodyState.h"
#include "car/SpeedFilter.h"

namespace {

// Drives the simulator's helpers one call at a time with hand-worked inputs and compares the
// results. Four of the tests build a StandInCar, whose constructor already runs Init in gear 1 at
// 1000 rpm, so their setters act on a fresh simulator. None of them calls StepOnce: state, ground
// contact, torque and timers are read straight after the call that sets them, with no integration
// in between. The rigid-body and speed filter tests need no car, and the filter test does without
// the fixture's data root and physics SDK too.
class CarStateTest : public CarDataTest {};

TEST_F(CarStateTest, VisualStateGoesOutAndComesBack)
{
    CarVisualState reset;
    reset.Reset();
    EXPECT_EQ(reset.orientation, Quaternion::Identity());
    EXPECT_EQ(reset.gear, 1);
    EXPECT_EQ(reset.fuel, 1.0f);
    EXPECT_EQ(reset.lastContactNormal, (Vector3{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(reset.durability, 0.0f);

    StandInCar car;
    // Starting from the reset state keeps the fields not set below at defined values. Gear, fuel
    // and durability get values other than their reset ones, so a field the simulator failed to
    // carry would show up in the comparison.
    CarVisualState state = reset;
    state.position = Vector3{1.0f, 2.0f, 3.0f};
    state.orientation = Quaternion::FromAxisAngle(Vector3{0.0f, 0.0f, 1.0f}, 0.5f);
    state.velocity = Vector3{0.0f, 7.0f, 0.0f};
    state.angularVelocity = Vector3{0.0f, 0.0f, 0.25f};
    state.gear = 4;
    state.engineSpeed = 350.0f;
    state.throttle = 0.5f;
    state.steering = -0.1f;
    state.compression[2] = 0.12f;
    state.wheelSpeed[3] = 20.0f;
    state.surface[1] = 2;
    state.effects.lightsOn = 1;
    state.effects.skidLevels[0] = 4;
    state.feedback.aligningTorque = 0.3f;
    state.fuel = 0.5f;
    state.durability = 77.0f;
    state.lifespan = 900.0f;
    state.brakeHeat[2] = 0.75f;
    car.simulator.ApplyVisualState(state);

    CarVisualState out;
    out.Reset();
    car.simulator.GetVisualState(out);
    EXPECT_EQ(out.position, state.position);
    EXPECT_NEAR(out.orientation.z, state.orientation.z, 1e-6f);
    EXPECT_EQ(out.velocity, state.velocity);
    EXPECT_EQ(out.angularVelocity, state.angularVelocity);
    EXPECT_EQ(out.gear, 4);
    // Applying a state moves the requested gear along with the current one, so the two agree
    // afterwards.
    EXPECT_EQ(car.simulator.GetRequestedGear(), 4);
    EXPECT_EQ(out.engineSpeed, 350.0f);
    EXPECT_EQ(out.throttle, 0.5f);
    EXPECT_EQ(out.steering, -0.1f);
    EXPECT_EQ(out.compression[2], 0.12f);
    EXPECT_EQ(out.wheelSpeed[3], 20.0f);
    EXPECT_EQ(out.surface[1], 2);
    EXPECT_EQ(out.effects.lightsOn, 1);
    EXPECT_EQ(out.effects.skidLevels[0], 4);
    EXPECT_EQ(out.feedback.aligningTorque, 0.3f);
    EXPECT_EQ(out.fuel, 0.5f);
    EXPECT_EQ(out.durability, 77.0f);
    EXPECT_EQ(out.lifespan, 900.0f);
    EXPECT_EQ(out.brakeHeat[2], 0.75f);
}

TEST_F(CarStateTest, PlaceOnGroundFindsTheGroundAndFillsTheBodyRecord)
{
    StandInCar car;
    // Set on the body after the constructor's Init, so PlaceOnGround has to pick it up from the
    // actor: 1300 x 5 = 6500 for the momentum below.
    car.body.velocity = Vector3{0.0f, 5.0f, 0.0f};
    car.ground.height = -0.5f;
    car.simulator.PlaceOnGround(car.ground);
    for (int i = 0; i < 4; ++i) {
        const WheelState& wheel = car.simulator.GetWheelState(i);
        EXPECT_TRUE(wheel.inContact) << i;
        EXPECT_NEAR(wheel.contactPoint.z, -0.5f, 1e-5f) << i;
        EXPECT_EQ(wheel.contactNormal, (Vector3{0.0f, 0.0f, 1.0f})) << i;
    }
    const RigidBodyState& body = car.simulator.GetBodyState();
    EXPECT_EQ(body.mass, 1300.0f);
    EXPECT_NEAR(body.velocity.y, 5.0f, 1e-5f);
    EXPECT_NEAR(body.momentum.y, 6500.0f, 1e-2f);

    car.ground.height = -5.0f;  // out of the 3 m reach
    car.simulator.PlaceOnGround(car.ground);
    EXPECT_FALSE(car.simulator.GetWheelState(0).inContact);
}

TEST_F(CarStateTest, RigidBodyRecordDerivesVelocitiesFromMomenta)
{
    Matrix3 inertia;
    // Elements 0, 4 and 8 are the diagonal, so the inverse inertias in body axes are 1/2, 1/4 and
    // 1/8.
    inertia.m[0] = 2.0f;
    inertia.m[4] = 4.0f;
    inertia.m[8] = 8.0f;
    const Quaternion turn = Quaternion::FromAxisAngle(Vector3{0.0f, 0.0f, 1.0f}, 1.5707964f);
    RigidBodyState body;
    body.Init(10.0f, inertia, 0.0f, 0.0f, Vector3{1.0f, 2.0f, 3.0f}, turn, Vector3{3.0f, 0.0f, 0.0f}, Vector3{1.0f, 1.0f, 1.0f});
    EXPECT_FLOAT_EQ(body.inverseMass, 0.1f);
    EXPECT_EQ(body.momentum, (Vector3{30.0f, 0.0f, 0.0f}));
    // The initial angular momentum is the body-axis inertia times the given angular velocity,
    // without the quarter turn; turned into world axes it would be (4, 2, 8).
    EXPECT_EQ(body.angularMomentum, (Vector3{2.0f, 4.0f, 8.0f}));
    EXPECT_NEAR(body.velocity.x, 3.0f, 1e-6f);
    // Only z is compared, the one axis the turn leaves alone: 8 x 1/8 = 1.
    EXPECT_NEAR(body.angularVelocity.z, 1.0f, 1e-6f);
    // A quarter turn about z swaps the x and y inverse inertias in world axes.
    EXPECT_NEAR(body.worldInverseInertia.At(0, 0), 0.25f, 1e-6f);
    EXPECT_NEAR(body.worldInverseInertia.At(1, 1), 0.5f, 1e-6f);
    EXPECT_EQ(body.worldMatrix.GetTranslation(), (Vector3{1.0f, 2.0f, 3.0f}));
}

TEST_F(CarStateTest, EngineTorqueAfterRulesBoostAndDamage)
{
    StandInCar car;  // engine at 1000 rpm
    ClientSimulator& s = car.simulator;
    // 31 at 3000 rpm. The full-throttle 260 is already net of it, so the factors below act on 260
    // + 31 = 291 and the friction comes off afterwards.
    const float friction3000 = 0.007f * 3000.0f + 10.0f;
    EXPECT_NEAR(s.GetEngineTorque(3000.0f, 1.0f), 260.0f, 1e-3f);
    EXPECT_NEAR(s.GetEngineTorque(3000.0f, 0.0f), -friction3000, 1e-3f);
    EXPECT_NEAR(s.GetEngineTorque(7500.0f, 1.0f), -(0.007f * 7500.0f + 10.0f), 1e-3f);  // over the top
    s.SetRuleTorqueFactor(0.5f);
    // 0.5 x 291 - 31 = 114.5, not half of 260.
    EXPECT_NEAR(s.GetEngineTorque(3000.0f, 1.0f), 0.5f * (260.0f + friction3000) - friction3000, 1e-3f);
    s.SetRuleTorqueFactor(1.0f);
    s.SetBoost(100.0f, 1000);
    // The boost is added to the net torque unscaled: 260 + 100.
    EXPECT_NEAR(s.GetEngineTorque(3000.0f, 1.0f), 360.0f, 1e-3f);
    // Cleared so that the next figure shows the damage alone: 0.95 x 291 - 31 = 245.45.
    s.SetBoost(0.0f, 0);
    s.SetDurability(50.0f);  // below 70 %: x (50 x 0.001 + 0.9)
    EXPECT_NEAR(s.GetEngineTorque(3000.0f, 1.0f), 0.95f * (260.0f + friction3000) - friction3000, 1e-3f);

    // Friction never more than stops a barely turning engine within 5 ms.
    StandInCar slow;
    slow.simulator.Init(&slow.actor, &slow.params, 1, 1.0f, 5);
    // The limit follows the engine's own 1 rpm, not the 3000 rpm asked about: 0.1047 rad/s x 0.2 /
    // 0.005 s is about 4.19, well under 31, so about 286.8 remains. At the first car's 1000 rpm
    // the same sum gives about 4189 and does not bite.
    const float most = 1.0f * 6.2831855f / 60.0f * 0.2f / 0.005f;
    EXPECT_NEAR(slow.simulator.GetEngineTorque(3000.0f, 1.0f), 260.0f + friction3000 - most, 1e-3f);
}

// The boost and the push each run for whole steps of their own time, light their own flag, and
// drop their value once run out; neither's countdown moves the other's.
TEST_F(CarStateTest, BoostAndPushRunOutOnTheirOwnClocks)
{
    StandInCar car;
    ClientSimulator& s = car.simulator;
    s.SetBoost(100.0f, 12);  // three 5 ms steps: 12, 7, 2
    s.SetPush(40.0f, 5);     // one step
    struct Expected {
        std::uint8_t boostActive, pushActive;
        float torque, push;
    };
    // One row per update. A step counts as active if time was left when it began, so the boost's
    // last 2 ms still fill the third step and the fourth finds it run out.
    const Expected steps[] = {
        {1, 1, 100.0f, 40.0f},
        {1, 0, 100.0f, 0.0f},
        {1, 0, 100.0f, 0.0f},
        {0, 0, 0.0f, 0.0f},
        {0, 0, 0.0f, 0.0f},
    };
    int n = 0;
    for (const Expected& e : steps) {
        // The timers must run before the state is read, as the flags and values compared belong to
        // the step just begun.
        s.UpdateEffectTimers();
        CarVisualState state;
        state.Reset();
        s.GetVisualState(state);
        EXPECT_EQ(s.GetPresentation().boostActive, e.boostActive) << "step " << n;
        EXPECT_EQ(s.GetPresentation().effect2Active, e.pushActive) << "step " << n;
        EXPECT_EQ(state.effectValues[1], e.torque) << "step " << n;
        EXPECT_EQ(state.effectValues[2], e.push) << "step " << n;
        ++n;
    }
}

TEST(SpeedFilter, FollowsTheForwardSpeedAndItsRate)
{
    SpeedFilter filter;
    struct Step {
        float speed;
        float value;
        float rate;
    } steps[] = {
        {10.0f, 0.25f, 0.05f},
        {10.0f, 0.49375f, 0.0975f},
    };
    for (const Step& s : steps) {
        filter.Update(5, s.speed);
        EXPECT_NEAR(filter.GetValue(), s.value, 1e-6f);
        EXPECT_NEAR(filter.GetRate(), s.rate, 1e-6f);
    }
    // Ten seconds at a constant speed: the gap shrinks by a factor of 0.975 per update until the
    // value has settled and its rate has died away.
    for (int i = 0; i < 2000; ++i)
        filter.Update(5, 10.0f);
    EXPECT_NEAR(filter.GetValue(), 10.0f, 1e-4f);
    EXPECT_NEAR(filter.GetRate(), 0.0f, 1e-4f);
    filter.Reset();
    EXPECT_EQ(filter.GetValue(), 0.0f);
    // Run from zero so that movement would show: 5 ms at this speed would give 0.125.
    filter.Update(0, 5.0f);  // no time: no change
    EXPECT_EQ(filter.GetValue(), 0.0f);
}

}  // namespace
