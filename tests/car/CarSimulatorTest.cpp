// The simulator on a stand-in body over a level ground: snapshots, the force model's limits and
// aids, the step's outputs, collision damage and the gear change sequence.

#include "CarTestSupport.h"

#include "car/CarEngine.h"
#include "world/ContactReport.h"
#include "world/Entity.h"

#include <cstring>
#include <functional>
#include <limits>

namespace {

// Adds nothing to CarDataTest; the separate type only gives these tests a suite name of their own.
// Cars are built inside the tests, so a test sets up the state it needs itself.
class CarSimulatorTest : public CarDataTest {};

// Turns the torque of the last force computation into the body's own axes, so that its z part can
// be held against a limit built from bodyInertia.z.
Vector3 BodyTorque(const StandInCar& car) { return car.simulator.GetBodyFrame().ToBody(car.forces.torque); }

TEST_F(CarSimulatorTest, SnapshotCarriesTheStateAtItsOffsets)
{
    StandInCar a;
    CarVisualState state;
    // Starting from what the simulator reports leaves the fields that the test does not set, such
    // as the position, at values of a real car.
    a.simulator.GetVisualState(state);
    state.gear = 3;
    state.engineSpeed = 400.0f;
    // Wear, stage and heat differ from wheel to wheel, so a swapped or shared wheel index fails
    // the checks further down.
    const float wear[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const int stages[4] = {0, 1, 2, 3};
    const float heat[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    const int skid[4] = {5, 7, 0, 7};
    for (int i = 0; i < 4; ++i) {
        state.tyreWear[i] = wear[i];
        state.tyreStage[i] = stages[i];
        state.brakeHeat[i] = heat[i];
        state.effects.skidLevels[i] = skid[i];
    }
    state.fuel = 0.375f;
    state.durability = 88.0f;
    a.simulator.ApplyVisualState(state);

    CarSnapshot snapshot{};
    a.simulator.GetSnapshot(snapshot);
    // The byte buffer and the fixed offsets below hold only for this size; a field added to the
    // snapshot stops the build here.
    static_assert(sizeof(snapshot) == 200);
    unsigned char bytes[200];
    std::memcpy(bytes, &snapshot, sizeof(bytes));
    std::int32_t gear;
    float fuel, firstHeat;
    // The values are read from raw bytes and not through the fields, so a field that moves fails
    // the test even though its name still compiles. The skid flags take one byte per wheel from
    // 136.
    std::memcpy(&gear, bytes + 112, 4);
    std::memcpy(&fuel, bytes + 176, 4);
    std::memcpy(&firstHeat, bytes + 184, 4);
    EXPECT_EQ(gear, 3);
    EXPECT_EQ(fuel, 0.375f);
    EXPECT_EQ(firstHeat, 0.5f);
    EXPECT_EQ(bytes[136], 0);  // skid level 5 travels as "not skidding"
    EXPECT_EQ(bytes[137], 1);

    // Into a second simulator whose body stands elsewhere.
    StandInCar b;
    // The other place is what lets the last check tell whether the snapshot moved the body.
    b.Place(Vector3{10.0f, 20.0f, 0.0f}, 0.0f);
    ASSERT_TRUE(b.simulator.SetSnapshot(snapshot));
    EXPECT_EQ(b.simulator.GetGear(), 3);
    EXPECT_EQ(b.simulator.GetEngineSpeed(), 400.0f);
    EXPECT_EQ(b.simulator.GetWear().fuel, 0.375f);
    EXPECT_EQ(b.simulator.GetWear().durability, 88.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b.simulator.GetWear().progress[i], wear[i]);
        EXPECT_EQ(b.simulator.GetWear().stage[i], stages[i]);
        EXPECT_EQ(b.simulator.GetBrakeHeat(i), heat[i]);
    }
    // Level 5 was lost on the way, since its byte says not skidding, while a byte of 1 comes back
    // as the full level 7.
    EXPECT_EQ(b.simulator.GetPresentation().skidLevels[0], 0);
    EXPECT_EQ(b.simulator.GetPresentation().skidLevels[1], 7);
    // SetSnapshot takes over the simulator's values but leaves the body where it stands, although
    // the snapshot has a position of its own.
    EXPECT_EQ(b.body.position, (Vector3{10.0f, 20.0f, 0.0f}));
}

TEST_F(CarSimulatorTest, SnapshotFromAPeerIsCheckedBeforeUse)
{
    StandInCar peer;
    // A valid snapshot as the common base: a case differs from it only in the fields that its
    // change function touches.
    CarSnapshot good{};
    peer.simulator.GetSnapshot(good);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Two kinds of bad input are told apart. An integer out of range is pulled to the nearest end
    // and accepted, as gear 99 becomes 5 and -3 becomes 0. A float that is not finite makes the
    // whole snapshot refused.
    struct Case {
        const char* name;
        std::function<void(CarSnapshot&)> change;
        bool accepted;
        // For a refused snapshot this looks at the old state. Some of those cases also set gear 4,
        // and a gear still at 1 shows that the good fields were not taken over before the bad one
        // was found.
        std::function<bool(const ClientSimulator&)> holds;
    } cases[] = {
        {"gear above the top", [](CarSnapshot& s) { s.gear = 99; }, true,
         [](const ClientSimulator& c) { return c.GetGear() == 5; }},
        {"negative gear", [](CarSnapshot& s) { s.gear = -3; }, true, [](const ClientSimulator& c) { return c.GetGear() == 0; }},
        {"surface above 9", [](CarSnapshot& s) { s.wheels[2].surface = 12; }, true,
         [](const ClientSimulator& c) { return c.GetWheelState(2).surface == 9; }},
        {"negative surface", [](CarSnapshot& s) { s.wheels[0].surface = -1; }, true,
         [](const ClientSimulator& c) { return c.GetWheelState(0).surface == 0; }},
        {"wear stage above bad", [](CarSnapshot& s) { s.wearStage[3] = 7; }, true,
         [](const ClientSimulator& c) { return c.GetWear().stage[3] == 3; }},
        {"fuel not a number", [&](CarSnapshot& s) { s.fuel = nan; s.gear = 4; }, false,
         [](const ClientSimulator& c) { return c.GetWear().fuel == 1.0f && c.GetGear() == 1; }},
        {"infinite position", [&](CarSnapshot& s) { s.position.y = inf; s.gear = 4; }, false,
         [](const ClientSimulator& c) { return c.GetGear() == 1; }},
        {"wheel speed not a number", [&](CarSnapshot& s) { s.wheels[1].wheelSpeed = nan; }, false,
         [](const ClientSimulator& c) { return std::isfinite(c.GetWheelState(1).wheelSpeed); }},
    };
    for (const Case& c : cases) {
        StandInCar car;
        CarSnapshot snapshot = good;
        c.change(snapshot);
        // Opened after the car is built, just before SetSnapshot: a refusal has to log exactly one
        // error, and a value pulled into range none.
        LogCapture log;
        EXPECT_EQ(car.simulator.SetSnapshot(snapshot), c.accepted) << c.name;
        EXPECT_EQ(log.Errors().size(), c.accepted ? 0u : 1u) << c.name;
        EXPECT_TRUE(c.holds(car.simulator)) << c.name;
    }
}

TEST_F(CarSimulatorTest, WheelInTheAirOnlySpinsWithTheDriveTorque)
{
    StandInCar car;
    car.Place(Vector3{0.0f, 0.0f, 5.0f}, 0.0f);  // every ground ray (1 m) misses
    car.simulator.SetAutoTransmission(false);
    car.simulator.SetThrottle(1.0f);
    // The step hands the ground to the simulator, so the wheels know that they have lost contact
    // before the forces are computed.
    car.StepOnce();
    // Closed after the step and right before ComputeForces, so that the engine's torque reaches
    // the driven wheels in the forces checked below.
    car.simulator.SetClutch(1.0f);
    car.simulator.ComputeForces(car.forces);
    const CarForces& f = car.forces;
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(car.simulator.GetWheelState(i).inContact) << i;
        EXPECT_EQ(f.longForce[i], 0.0f) << i;
        EXPECT_EQ(f.latForce[i], 0.0f) << i;
        EXPECT_EQ(f.suspensionForce[i].z, 0.0f) << i;
        EXPECT_EQ(f.reactionTorque[i], 0.0f) << i;
    }
    // Wheel 0 is a front wheel without drive, and in the air no ground force turns it either, so
    // its acceleration is exactly zero.
    EXPECT_EQ(f.wheels[0].angularAccel, 0.0f);
    EXPECT_GT(f.driveTorque[2], 0.0f);
    EXPECT_GT(f.wheels[2].angularAccel, 0.0f);
    EXPECT_EQ(f.wheels[2].angularAccel, f.wheels[3].angularAccel);
    // Nothing but the weight acts on the body.
    EXPECT_NEAR(f.force.z, -1300.0f * 9.80665f, 0.01f);
    EXPECT_NEAR(f.force.x, 0.0f, 1e-3f);
}

TEST_F(CarSimulatorTest, TyreLoadAndSpringForceAreCapped)
{
    // The body sunk 0.3 m into the ground, its wheels rolling at 10 m/s while it slides out to
    // the right at 10 m/s as well.
    StandInCar car;
    car.Place(Vector3{0.0f, 0.0f, -0.3f}, 10.0f, 3);
    car.simulator.SetAutoTransmission(false);
    // Velocities and wheel speeds are set only after this step, because a step moves the body on
    // and would change them again.
    car.StepOnce();
    car.body.velocity = Vector3{10.0f, 10.0f, 0.0f};
    // Without rotation the four wheels meet the ground at the same velocity, so one expected side
    // force fits them all.
    car.body.angularVelocity = Vector3{};
    // Rim speed equals the forward speed, 10 / radius x radius = 10 m/s, so there is no slip
    // lengthwise and the grip is left to the side force.
    for (int i = 0; i < 4; ++i)
        car.simulator.SetWheelAngularSpeed(i, 10.0f / car.params.tire[i].radius);
    car.simulator.ComputeForces(car.forces);
    const CarForces& f = car.forces;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(car.simulator.GetWheelState(i).inContact) << i;
        // The spring cap is 20 times the mass, here 20 x 1300 = 26000 N; the factor 1.0001 only
        // allows for rounding.
        EXPECT_LE(f.suspensionForce[i].z, 20.0f * 1300.0f * 1.0001f) << i;
        // The load is stored with a negative sign. It has to exceed 10000 N here, or the side
        // force below would not show that the tyre's load is capped.
        EXPECT_GT(-f.wheelLoadNeg[i], 10000.0f) << i;
        // A load of 10000 N at most: friction 1.3 + 0.2 - 10000 x 0.05 / 1000 = 1.0.
        EXPECT_NEAR(std::fabs(f.latForce[i]), 10000.0f, 100.0f) << i;
    }
}

TEST_F(CarSimulatorTest, YawTorqueNeverExceedsItsSoftLimit)
{
    StandInCar car;
    car.Place(Vector3{}, 25.0f, 3);
    car.StepOnce();
    car.simulator.SetSteering(kMaxSteeringAngle);
    for (int step = 0; step < 5; ++step) {
        car.simulator.ComputeForces(car.forces);
        const float beta = std::fabs(car.simulator.GetBodySlipAngle());
        // The limit grows with the slip angle: k is 7 when the car travels straight ahead and 1 x
        // 10 + 7 = 17 when it slides fully sideways at pi / 2. The angle is read after
        // ComputeForces and before the body moves, so it belongs to the same state as the torque.
        const float k = std::clamp(beta / 1.5707964f * 10.0f + 7.0f, 4.0f, 100.0f);
        const float limit = k * car.params.bodyInertia.z / 4.0f;
        const float yaw = std::fabs(BodyTorque(car).z);
        EXPECT_LE(yaw, limit * 1.0001f) << step;
        // The fully steered front tyres ask for far more; the limit is what reaches the body.
        EXPECT_GT(yaw, 0.9f * limit) << step;
        // The step is done by hand, as ComputeForces, Integrate and Step, so that the torque can
        // be checked between being computed and being used.
        car.body.Integrate(StandInCar::kSeconds);
        car.simulator.Step(StandInCar::kSeconds, car.forces, car.ground);
    }
}

TEST_F(CarSimulatorTest, AiDrivingSwitchesTractionAndStabilityControlOn)
{
    // Traction: 25 m/s in third with the rear wheels spinning at 150 rad/s (rim 45 m/s).
    auto spin = [](std::uint8_t ai, std::int32_t mode) {
        StandInCar car;
        car.Place(Vector3{}, 25.0f, 3);
        car.simulator.SetAutoTransmission(false);
        car.simulator.SetThrottle(1.0f);
        car.StepOnce();
        car.simulator.SetAiDriving(ai);
        car.simulator.SetTractionControlMode(mode);
        car.simulator.SetClutch(1.0f);
        car.simulator.SetWheelAngularSpeed(2, 150.0f);
        car.simulator.SetWheelAngularSpeed(3, 150.0f);
        // The aids and the wheel speeds are set after the first step, so this second one is where
        // they take effect and the light is decided.
        car.StepOnce();
        return std::pair<float, bool>{car.forces.wheels[2].angularAccel, car.simulator.GetPresentation().tractionLight != 0};
    };
    // The three runs are no aid, AI driving with the mode left at 0, and mode 2 without AI: either
    // switch is enough by itself.
    const auto off = spin(0, 0);
    const auto ai = spin(1, 0);
    const auto on = spin(0, 2);
    EXPECT_FALSE(off.second);
    EXPECT_TRUE(ai.second);
    EXPECT_TRUE(on.second);
    // The light alone could be lit without effect; a lower acceleration of the spinning wheel
    // shows that the drive is really cut.
    EXPECT_LT(ai.first, off.first);

    // Stability: 20 m/s forwards sliding out to the right at 6 m/s while yawing left.
    auto slide = [](std::uint8_t ai, std::uint8_t stability) {
        StandInCar car;
        car.Place(Vector3{}, 20.0f, 3);
        car.simulator.SetAutoTransmission(false);
        car.StepOnce();
        car.simulator.SetAiDriving(ai);
        car.simulator.SetStabilityControl(stability);
        // The car travels atan(6 / 20) = 0.29 rad to the right of its nose, and the positive yaw
        // rate turns the nose further left, so the slide is growing.
        car.body.velocity = Vector3{6.0f, 20.0f, 0.0f};
        car.body.angularVelocity = Vector3{0.0f, 0.0f, 0.5f};
        car.StepOnce();
        return car.simulator.GetPresentation().stabilityLight != 0;
    };
    EXPECT_FALSE(slide(0, 0));
    EXPECT_TRUE(slide(1, 0));
    EXPECT_TRUE(slide(0, 1));
}

TEST_F(CarSimulatorTest, StandingCarRestsAndStepOutputsStayInRange)
{
    StandInCar car;
    // A new car falls freely in its first step, so it needs time to settle on its springs before
    // it counts as resting.
    for (int step = 0; step < 400; ++step)
        car.StepOnce();
    EXPECT_TRUE(car.forces.atRest);
    // At rest the force is exactly zero and not just small, so a parked car cannot creep.
    EXPECT_EQ(car.forces.force, Vector3{});

    // Hard driving with wear and fuel use sped up: every output stays in its range.
    StandInCar hard;
    hard.Place(Vector3{}, 30.0f, 3);
    hard.simulator.SetRuleTireWearFactor(1e5f);
    hard.simulator.SetRuleFuelFactor(1e6f);
    hard.simulator.SetAbsEnabled(false);
    bool heated = false;
    for (int step = 0; step < 600; ++step) {
        // Braking and throttle take turns in blocks of 100 steps: 0 to 99 brake, 100 to 199
        // accelerate, and so on, three blocks of each.
        const bool braking = (step / 100) % 2 == 0;
        hard.simulator.SetBrake(braking ? 1.0f : 0.0f);
        hard.simulator.SetThrottle(braking ? 0.0f : 1.0f);
        hard.simulator.SetSteering(0.2f);
        hard.StepOnce();
        const CarWear& wear = hard.simulator.GetWear();
        ASSERT_GE(wear.fuel, 0.0f);
        ASSERT_LE(wear.fuel, 1.0f);
        for (int i = 0; i < 4; ++i) {
            ASSERT_GE(wear.progress[i], 0.0f);
            ASSERT_LE(wear.progress[i], 1.0f);
            ASSERT_GE(wear.stage[i], 0);
            ASSERT_LE(wear.stage[i], 3);
            ASSERT_GE(hard.simulator.GetBrakeHeat(i), 0.0f);
            ASSERT_LE(hard.simulator.GetBrakeHeat(i), 1.0f);
            // Kept once set, because the brakes may have cooled down again by the last step.
            heated = heated || hard.simulator.GetBrakeHeat(i) > 0.0f;
        }
        ASSERT_LE(hard.simulator.GetPresentation().skidSoundLevel, 7);
    }
    EXPECT_TRUE(heated);
    // Fuel at 0 and a tyre at stage 3 prove that the raised factors drove the values to their
    // ends, so the range checks above were put to use.
    EXPECT_EQ(hard.simulator.GetWear().fuel, 0.0f);
    EXPECT_EQ(hard.simulator.GetWear().stage[0], 3);
}

TEST_F(CarSimulatorTest, CollisionDamage)
{
    StandInCar car;
    // The loss is the damage times the rule factor 2 over this 4, so half the damage is taken off
    // the durability.
    car.params.hardenFactor = 4.0f;
    car.simulator.SetRuleDamageFactor(2.0f);
    Entity self(kEntityDynamic);
    Entity otherCar(kEntityDynamic);
    Entity wall(1);
    // The body points to its own entity, and the contacts below name that as entityB, which leaves
    // entityA as the other party.
    car.body.SetUserData(&self);
    const float massSum = 2600.0f;
    // Builds a contact from q, the normal force over the mass sum: q = 150 gives a force of 150 x
    // 2600 = 390000.
    auto contact = [&](float q, std::uint32_t events, Entity* other) {
        ContactPairInfo c{};
        c.entityA = other;
        c.entityB = &self;
        c.normalForce = q * massSum;
        c.events = events;
        return c;
    };
    // Medium hits (100 < q <= 10000): the first four are free, every later one costs 1 x 2 / 4.
    const float expectedLoss[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f};
    for (float loss : expectedLoss)
        EXPECT_FLOAT_EQ(car.simulator.ApplyCollisionDamage(contact(150.0f, kNotifyOnStartTouch, &wall), massSum), loss);
    // Six medium hits leave the counter at 5 and not at 6.
    EXPECT_EQ(car.simulator.GetHitCounter(), 5);
    // Touches that are not a new contact, and a contact without masses, cost nothing.
    EXPECT_EQ(car.simulator.ApplyCollisionDamage(contact(150.0f, kNotifyOnTouch, &wall), massSum), 0.0f);
    // q is a force over the mass sum, so with a sum of zero there is nothing to judge the hit by
    // and the result has to be 0.
    EXPECT_EQ(car.simulator.ApplyCollisionDamage(contact(150.0f, kNotifyOnStartTouch, &wall), 0.0f), 0.0f);
    // A hard hit: q = 40000, damage sqrt(q) x 0.04 x 3.6 - 2 = 26.8.
    const float before = car.simulator.GetWear().durability;
    // q lies above 10000, so the free hits do not matter: sqrt(40000) = 200, 200 x 0.04 x 3.6 - 2
    // = 26.8, and 26.8 x 2 / 4 = 13.4.
    EXPECT_NEAR(car.simulator.ApplyCollisionDamage(contact(40000.0f, kNotifyOnStartTouch, &otherCar), massSum), 13.4f, 1e-3f);
    EXPECT_NEAR(car.simulator.GetWear().durability, before - 13.4f, 1e-3f);
    car.StepOnce();
    // The hit is reported by the next step and gone in the one after, so a reader has one step to
    // see it. The car contact counter runs down by one between the same two steps.
    EXPECT_EQ(car.simulator.GetPresentation().eventCode, 1);
    EXPECT_EQ(car.simulator.GetCarContactCounter(), 2);  // the other party was a car
    car.StepOnce();
    EXPECT_EQ(car.simulator.GetPresentation().eventCode, 0);
    EXPECT_EQ(car.simulator.GetCarContactCounter(), 1);

    // However hard, durability ends at zero, not below.
    for (int i = 0; i < 20; ++i)
        car.simulator.ApplyCollisionDamage(contact(1e8f, kNotifyOnStartTouch, &wall), massSum);
    EXPECT_EQ(car.simulator.GetWear().durability, 0.0f);
    // A car without durability still has to give a finite torque above zero, so damage can weaken
    // the engine but not stop it.
    EXPECT_TRUE(std::isfinite(car.simulator.GetEngineTorque(3000.0f, 1.0f)));
    EXPECT_GT(car.simulator.GetEngineTorque(3000.0f, 1.0f), 0.0f);
}

TEST_F(CarSimulatorTest, GroundRaysReadWallsAsAirAndKeepSurfacesInTheTable)
{
    // A wall makes the wheel read as in the air, with surface 0 and no compression, so it cannot
    // press on the spring. Surface 200 is still a contact but is pulled down to 9, the table's
    // last entry.
    struct Case {
        const char* name;
        bool wall;
        std::uint32_t surface;
        bool contact;
        int wheelSurface;
    } cases[] = {
        {"road", false, 1, true, 1},
        {"grass", false, 2, true, 2},
        {"a wall's normal", true, 1, false, 0},
        {"a value outside the table", false, 200, true, 9},
    };
    for (const Case& c : cases) {
        StandInCar car;
        car.ground.wall = c.wall;
        car.ground.surface = c.surface;
        car.StepOnce();
        for (int i = 0; i < 4; ++i) {
            const WheelState& wheel = car.simulator.GetWheelState(i);
            EXPECT_EQ(wheel.inContact != 0, c.contact) << c.name;
            EXPECT_EQ(wheel.surface, c.wheelSurface) << c.name;
            if (!c.contact) {
                EXPECT_EQ(wheel.compression, 0.0f) << c.name;
            }
        }
    }
}

TEST_F(CarSimulatorTest, ShiftSequenceCutsTheThrottleAndSwitchesAtHalfTime)
{
    StandInCar car;
    // The times checked below are parts of these 200 ms, so with another shift time the rest of
    // the test would mean nothing.
    ASSERT_EQ(car.params.GetShiftTime(), 200.0f);
    car.simulator.SetAutoTransmission(false);
    car.simulator.SetThrottle(1.0f);
    car.simulator.RequestGear(2);
    ASSERT_EQ(car.simulator.GetShiftState(), kShiftShifting);
    bool switchedBy100 = false;
    // An update advances the shift by 5 ms, so 45 of them make 225 ms and run past its end.
    for (int step = 0; step < 45; ++step) {
        // Read before the update, since the update works with this value and then advances it.
        const float e = car.simulator.GetShiftElapsed();
        car.simulator.UpdateShift();
        const float throttle = car.simulator.GetThrottle();
        // Comparing floats exactly works because the elapsed time grows in whole milliseconds,
        // which a float holds without rounding.
        if (e == 20.0f) {
            EXPECT_FLOAT_EQ(throttle, 0.5f);
        } else if (e == 100.0f) {
            EXPECT_EQ(throttle, 0.0f);
        } else if (e == 105.0f) {
            EXPECT_EQ(car.simulator.GetGear(), 2);
        } else if (e == 180.0f) {
            EXPECT_FLOAT_EQ(throttle, 0.5f);
        }
        // The update at 100 ms itself must still leave the old gear in; the change is first
        // expected at 105.
        if (e <= 100.0f)
            switchedBy100 = switchedBy100 || car.simulator.GetGear() == 2;
    }
    EXPECT_FALSE(switchedBy100);
    EXPECT_EQ(car.simulator.GetShiftState(), kShiftIdle);
    EXPECT_EQ(car.simulator.GetThrottle(), 1.0f);

    // A down-shift blips the throttle to meet the lower gear's speed while the pedal is up.
    StandInCar down;
    down.Place(Vector3{}, 15.0f, 3);
    down.simulator.SetAutoTransmission(false);
    down.simulator.SetThrottle(0.0f);
    down.simulator.RequestGear(2);
    float blip = 0.0f;
    for (int step = 0; step < 30; ++step) {
        down.simulator.UpdateShift();
        // The blip lasts only for part of the shift, so the highest throttle seen is kept. In
        // numbers: 50 x 1.5 x 4 = 300 rad/s is 2865 rpm, 4202 rpm in second, and 4202 / 7000 =
        // 0.60.
        blip = std::max(blip, down.simulator.GetThrottle());
    }
    // Wheel side 15 / 0.3 x 1.5 x 4 rad/s in third, times 2.2 / 1.5 for second, over 7000 rpm.
    EXPECT_NEAR(blip, 15.0f / 0.3f * 1.5f * 4.0f * kRadPerSecToRpm / 1.5f * 2.2f / 7000.0f, 1e-3f);
    EXPECT_EQ(down.simulator.GetGear(), 2);

    // Two shifts up asked for in one shift go two gears up from the pending one.
    StandInCar twice;
    twice.simulator.SetAutoTransmission(false);
    twice.simulator.ShiftUp();
    twice.simulator.UpdateShift();
    twice.simulator.ShiftUp();
    // The second request counts from the pending gear 2 and not from gear 1, which is still
    // engaged.
    EXPECT_EQ(twice.simulator.GetPendingGear(), 3);
}

TEST_F(CarSimulatorTest, HandbrakeOpensTheClutchOfARearDrivenCarOnly)
{
    for (int driveType : {0, 1, 2}) {
        CarPhysicsParams params = SampleParams();
        params.driveType = driveType;
        StandInCar car(params);
        car.Place(Vector3{}, 20.0f, 2);
        car.simulator.SetAutoTransmission(false);
        car.simulator.SetThrottle(0.5f);
        car.simulator.UpdateShift();
        // Closed first, so that a clutch found open afterwards was opened by the single
        // UpdateAutoClutch call. Drive type 0 keeps it closed, types 1 and 2 open it, and the
        // handbrake flag is raised for all three.
        car.simulator.SetClutch(1.0f);
        car.simulator.SetHandbrake(true);
        car.simulator.UpdateAutoClutch(StandInCar::kSeconds);
        EXPECT_EQ(car.simulator.GetClutch(), driveType == 0 ? 1.0f : 0.0f) << driveType;
        EXPECT_TRUE(car.simulator.GetPresentation().eventFlags & kEventHandbrake);
    }
}

TEST_F(CarSimulatorTest, EverySimulatorKeepsItsOwnState)
{
    // The stability threshold comes from each car's own rear tyre.
    auto threshold = [](float rearOptimumSA) {
        CarPhysicsParams params = SampleParams();
        params.tire[2].optimumSA = params.tire[3].optimumSA = rearOptimumSA;
        StandInCar car(params);
        car.Place(Vector3{}, 20.0f, 3);
        car.StepOnce();
        car.simulator.SetStabilityControl(true);
        car.StepOnce();
        return car.simulator.GetStabilityThreshold();
    };
    // The threshold is 1.5 times the rear tyres' optimumSA: 1.5 x 0.15 = 0.225, then 1.5 x 0.3 =
    // 0.45. A value kept from the first car would fail the second check.
    EXPECT_FLOAT_EQ(threshold(0.15f), 0.225f);
    EXPECT_FLOAT_EQ(threshold(0.3f), 0.45f);

    // The acceleration reading of a car at rest is not another car's change of speed.
    StandInCar moving;
    moving.Place(Vector3{}, 20.0f, 3);
    for (int step = 0; step < 10; ++step)
        moving.StepOnce();
    StandInCar resting;
    resting.StepOnce();  // its first step falls freely: about 1 g
    // If the last speed were shared, the resting car would seem to drop from about 20 m/s to
    // nothing in one step, which is far more than 1.1 g.
    EXPECT_LT(resting.simulator.GetForceCopy().presentation[kForceAccelG], 1.1f);
}

}  // namespace
