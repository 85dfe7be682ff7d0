// The recorded car state: the visual state into the record and back, the two interpolations, and
// the record the sample car gives while it drives.

#include "CarTestSupport.h"
#include "RaceTestSupport.h"

#include "car/CarStateRecord.h"
#include "car/CarVisualState.h"
#include "car/DriftPointConfig.h"
#include "core/MathUtil.h"

#include <cstring>

namespace {

// Eighty turns are 160 pi, about 502.65 rad. Recorded angles run from 0 up to this value without
// reaching it.
constexpr float kRange = kRecordedWheelAngleRange;

// A state in which the tests change only what they are about; the rest has the values of Reset,
// such as first gear and a contact normal pointing up.
CarVisualState ResetState()
{
    CarVisualState state;
    state.Reset();
    return state;
}

// A cleared record, so that a field which a call leaves alone can be recognised by still being
// zero.
CarStateRecord ZeroRecord()
{
    CarStateRecord record;
    record.Clear();
    return record;
}

TEST(CarStateRecordTest, WheelAnglesAreRecordedWithinEightyTurns)
{
    // Whole ranges are added or taken away until the angle fits: 200 pi - 160 pi = 40 pi, and -3
    // ranges - 2 needs four ranges added, which leaves the range - 2.
    struct Case {
        float angle;
        float recorded;
    } cases[] = {
        {200.0f * kPi, 40.0f * kPi},
        {0.0f, 0.0f},
        {1.0f, 1.0f},
        {-1.0f, kRange - 1.0f},
        {kRange, 0.0f},
        {-1e-7f, 0.0f},  // rounds up to the range itself: wraps to 0
        {-3.0f * kRange - 2.0f, kRange - 2.0f},
    };
    for (const Case& c : cases) {
        const float recorded = RecordWheelAngle(c.angle);
        // Around -1510 rad neighbouring floats are about 0.0001 apart, so the wrapped angle cannot
        // be exact.
        EXPECT_NEAR(recorded, c.recorded, 2e-3f) << c.angle;
        EXPECT_GE(recorded, 0.0f) << c.angle;
        // The upper end is excluded. The case -1e-7 checks this, because adding the range to it
        // rounds to the range itself.
        EXPECT_LT(recorded, kRange) << c.angle;
    }
}

TEST(CarStateRecordTest, VisualStateSurvivesTheRecord)
{
    CarVisualState state = ResetState();
    state.position = Vector3{10.0f, -20.0f, 1.5f};
    state.orientation = Quaternion::FromAxisAngle(Vector3{0, 0, 1}, 0.7f);
    state.velocity = Vector3{3.0f, 25.0f, -0.5f};
    state.angularVelocity = Vector3{1.0f, 2.0f, 3.0f};
    state.throttle = 0.75f;
    state.brake = 0.25f;
    state.engineSpeed = 500.0f;
    state.steering = -0.3f;
    state.feedback = CarFeedback{0.4f, -0.2f, 0.05f, 120.0f, 0.9f};
    state.gear = 4;
    // This angle and the one of wheel 3 lie outside the recorded range on either side, so both
    // have to be wrapped on the way in.
    state.wheelAngle[0] = 200.0f * kPi;
    state.wheelAngle[3] = -1.0f;
    state.wheelSpeed[1] = 88.0f;
    state.compression[2] = 0.07f;
    state.surface[3] = 6;
    state.effects.skidLevels[0] = 3;
    state.effects.skidLevels[1] = 7;
    state.effects.smokeFlags[2] = 1;
    state.effects.skidMarkFlags[3] = 2;
    state.effects.lightsOn = 1;
    state.effects.skidSoundLevel = 7;
    state.effects.effectLevel = 6;  // below the top: not recorded
    state.effects.hornOn = 1;
    state.effects.boostActive = 1;
    state.effects.eventFlags = kEventHandbrake;
    state.effects.effectValue = 0.5f;
    // A point given in the body's axes, 0.5 to the right, 1 back and 0.3 up, then turned and moved
    // with the body. It is compared with a tolerance after the round trip, as it goes through
    // rotations.
    state.lastContactPoint = state.position + state.orientation.RotateVector(Vector3{0.5f, -1.0f, 0.3f});
    // A level normal of length 1, since 0.36 + 0.64 = 1. The record keeps only its heading,
    // measured from y towards x, so a level one can come back whole.
    state.lastContactNormal = Vector3{0.6f, 0.8f, 0.0f};
    state.effectValues[1] = 120.0f;
    state.tyreWear[2] = 0.4f;
    state.tyreStage[1] = 2;
    state.brakeHeat[3] = 0.9f;
    state.fuel = 0.6f;
    state.durability = 80.0f;
    state.lifespan = 700.0f;

    CarStateRecord record = ZeroRecord();
    record.SetFromVisualState(state);
    EXPECT_NEAR(record.wheels[0].wheelAngle, 40.0f * kPi, 2e-3f);
    EXPECT_NEAR(record.wheels[3].wheelAngle, kRange - 1.0f, 1e-4f);
    EXPECT_NEAR(record.contactHeading, std::atan2(0.6f, 0.8f), 1e-6f);
    // The lights, horn, boost and skid sound share one word with the event flags. The sound gets
    // its bit at level 7, while the effect level of 6 leaves no trace.
    EXPECT_EQ(record.flags, kRecordLightsOn | kRecordSkidSound | kRecordHorn | kRecordBoost | kEventHandbrake);
    // Level 3 is enough to set the skid flag here, and it comes back as 7; a snapshot, by
    // contrast, sends level 5 as not skidding.
    EXPECT_EQ(record.wheels[0].flags, kWheelRecordSkid);
    EXPECT_EQ(record.wheels[2].flags, kWheelRecordSmoke);
    EXPECT_EQ(record.wheels[3].flags, kWheelRecordSkidMark);
    // A visual state does not fill these two, so they stay as Clear left them.
    EXPECT_EQ(record.accel, 0.0f);
    EXPECT_EQ(record.eventCode, 0);

    CarVisualState back = ResetState();
    // These two fields are given odd values first, so the checks can tell a field that is left
    // alone from one that is written with zero.
    back.feedback.bumpMagnitude = 9.0f;  // not recorded: kept
    back.stateCounter = 17;
    record.ToVisualState(back);
    // The source turned at 1 and 3 about these axes; that does not come through the record.
    EXPECT_EQ(back.angularVelocity.x, 0.0f);
    EXPECT_EQ(back.angularVelocity.z, 0.0f);
    EXPECT_EQ(back.feedback.bumpMagnitude, 9.0f);
    EXPECT_EQ(back.stateCounter, 17);
    EXPECT_EQ(back.gear, 4);
    EXPECT_EQ(back.throttle, 0.75f);
    EXPECT_EQ(back.feedback.aligningTorque, 0.4f);
    EXPECT_NEAR(back.lastContactNormal.x, 0.6f, 1e-6f);
    EXPECT_NEAR(back.lastContactNormal.y, 0.8f, 1e-6f);
    EXPECT_EQ(back.lastContactNormal.z, 0.0f);
    EXPECT_NEAR(Vector3::Distance(back.lastContactPoint, state.lastContactPoint), 0.0f, 1e-5f);
    // Levels come back at 0 or 7 only.
    const int skid[4] = {7, 7, 0, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back.effects.skidLevels[i], skid[i]) << i;
    EXPECT_EQ(back.effects.skidSoundLevel, 7);
    EXPECT_EQ(back.effects.effectLevel, 0);
    EXPECT_EQ(back.effects.smokeFlags[2], 1);
    // The source value was 2: one bit is recorded, so only set or not set survives.
    EXPECT_EQ(back.effects.skidMarkFlags[3], 1);
    EXPECT_EQ(back.effects.lightsOn, 1);
    EXPECT_EQ(back.effects.hornOn, 1);
    EXPECT_EQ(back.effects.boostActive, 1);
    EXPECT_EQ(back.effects.backfire, 0);
    // The whole flag word is handed back, so the state's event flags now also hold the bits for
    // lights, horn, boost and skid sound.
    EXPECT_EQ(back.effects.eventFlags, record.flags);
    EXPECT_EQ(back.surface[3], 6);
    EXPECT_EQ(back.compression[2], 0.07f);
    EXPECT_EQ(back.wheelSpeed[1], 88.0f);
    EXPECT_EQ(back.tyreStage[1], 2);
    EXPECT_EQ(back.brakeHeat[3], 0.9f);
    EXPECT_EQ(back.lifespan, 700.0f);
}

TEST(CarStateRecordTest, AnUpwardContactNormalComesBackPointingForward)
{
    CarVisualState state = ResetState();  // last contact normal (0, 0, 1)
    CarStateRecord record = ZeroRecord();
    // The normal has no x or y part, so its heading is atan2(0, 0) = 0, and heading 0 is read back
    // as (0, 1, 0). The upward part is lost.
    record.SetFromVisualState(state);
    CarVisualState back = ResetState();
    record.ToVisualState(back);
    EXPECT_NEAR(back.lastContactNormal.x, 0.0f, 1e-7f);
    EXPECT_NEAR(back.lastContactNormal.y, 1.0f, 1e-7f);
    EXPECT_EQ(back.lastContactNormal.z, 0.0f);
}

TEST(CarStateRecordTest, RecordInterpolationTakesTheShorterWays)
{
    CarStateRecord a = ZeroRecord();
    CarStateRecord b = ZeroRecord();
    a.orientation = Quaternion::Identity();
    b.orientation = Quaternion::FromAxisAngle(Vector3{0, 0, 1}, 1.0f);
    a.position = Vector3{0, 0, 0};
    b.position = Vector3{10, 20, 30};
    a.gear = 2;
    b.gear = 3;
    a.flags = 1;
    b.flags = 2;
    a.tyreStage[0] = 1;
    b.tyreStage[0] = 2;
    a.driftPoints = 5.0f;
    b.driftPoints = 9.0f;
    // From 3 to -3 the short way crosses pi and is only 0.28 rad long; a plain mean would give 0,
    // the opposite direction.
    a.contactHeading = 3.0f;
    b.contactHeading = -3.0f;
    a.raceValue = 10;
    b.raceValue = 20;
    a.previousBody[3] = 1.0f;  // saved orientations: identity and a half turn about x
    b.previousBody[4] = 1.0f;
    a.toyOrientation = Quaternion{1, 0, 0, 0};
    b.toyOrientation = Quaternion{0, 1, 0, 0};
    a.accel = 1.0f;
    b.accel = 3.0f;
    // Across the wrap, 502 counts as 502 - 502.65 = -0.65, and halfway to 1 is 0.17. In the second
    // case 1 counts as 503.65, and the middle is 502.83: the result is not wrapped again and may
    // lie past the range.
    struct Wheel {
        float a, b, expected;
    } angles[] = {
        {502.0f, 1.0f, 0.5f * (502.0f - kRange + 1.0f)},  // forwards across the wrap: about 0.17
        {1.0f, 502.0f, 0.5f * (1.0f + kRange + 502.0f)},  // backwards across it
        {10.0f, 20.0f, 15.0f},
    };
    for (int i = 0; i < 3; ++i) {
        a.wheels[i].wheelAngle = angles[i].a;
        b.wheels[i].wheelAngle = angles[i].b;
    }
    a.wheels[0].surface = 1;
    b.wheels[0].surface = 2;

    CarStateRecord out = ZeroRecord();
    // The finish values are set beforehand to show that Interpolate leaves them as they are in
    // out.
    out.finishTime = 77.0f;
    out.finishA = 1;
    CarStateRecord::Interpolate(out, a, b, 0.5f);
    EXPECT_NEAR(out.wheels[0].wheelAngle, 0.17f, 0.01f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out.wheels[i].wheelAngle, angles[i].expected, 1e-3f) << i;
    EXPECT_EQ(out.position.y, 10.0f);
    const Quaternion half = Quaternion::FromAxisAngle(Vector3{0, 0, 1}, 0.5f);
    EXPECT_NEAR(out.orientation.w, half.w, 1e-5f);
    EXPECT_NEAR(out.orientation.z, half.z, 1e-5f);
    // Elements 3 and 4 hold w and x. Halfway between no turn and a half turn is a quarter turn,
    // with cos(45 degrees) = 0.707 in both; a lerp would give 0.5, as it does for toyOrientation.
    EXPECT_NEAR(out.previousBody[3], std::sqrt(0.5f), 1e-5f);  // slerp, not lerp
    EXPECT_NEAR(out.previousBody[4], std::sqrt(0.5f), 1e-5f);
    EXPECT_EQ(out.toyOrientation.w, 0.5f);  // lerp
    EXPECT_EQ(out.toyOrientation.x, 0.5f);
    EXPECT_NEAR(std::abs(out.contactHeading), kPi, 1e-5f);  // through pi, not through 0
    EXPECT_EQ(out.gear, 3);
    EXPECT_EQ(out.wheels[0].surface, 2);
    // Gear and surface have gone over to b at 0.5, yet the flags still come from a. The drift
    // points are b's 9 and not the mean of 7.
    EXPECT_EQ(out.flags, 1u);
    EXPECT_EQ(out.tyreStage[0], 2);
    EXPECT_EQ(out.driftPoints, 9.0f);
    EXPECT_EQ(out.raceValue, 15);
    EXPECT_EQ(out.accel, 2.0f);
    EXPECT_EQ(out.finishTime, 77.0f);
    EXPECT_EQ(out.finishA, 1);

    // Just below the middle the gear and the surface are still a's, so 0.5 itself already belongs
    // to b.
    CarStateRecord::Interpolate(out, a, b, 0.49f);
    EXPECT_EQ(out.gear, 2);
    EXPECT_EQ(out.wheels[0].surface, 1);
    // A race value of another lap is not interpolated.
    b.eventCode = 1;
    CarStateRecord::Interpolate(out, a, b, 0.9f);
    // With different event codes the value stays a's even at 0.9, where interpolation would have
    // given 19.
    EXPECT_EQ(out.raceValue, 10);
    // out may be one of the inputs.
    CarStateRecord::Interpolate(a, a, b, 1.0f);
    // At 1 the result is b's position, although a was read and overwritten in the same call.
    EXPECT_EQ(a.position.z, 30.0f);
}

TEST(CarStateRecordTest, VisualInterpolationSwitchesDiscreteValuesAtTheMiddle)
{
    CarVisualState a = ResetState();
    CarVisualState b = ResetState();
    a.gear = 2;
    b.gear = 3;
    a.effects.skidSoundLevel = 1;
    b.effects.skidSoundLevel = 7;
    a.effects.lightsOn = 0;
    b.effects.lightsOn = 1;
    a.surface[1] = 1;
    b.surface[1] = 4;
    a.brakeHeat[0] = 0.2f;
    b.brakeHeat[0] = 0.6f;
    a.tyreStage[0] = 0;
    b.tyreStage[0] = 1;
    a.stateCounter = 1;
    b.stateCounter = 4;
    a.position = Vector3{0, 0, 0};
    b.position = Vector3{2, 4, 6};
    a.throttle = 0.0f;
    b.throttle = 1.0f;
    b.lastContactNormal = Vector3{0, 1, 0};  // a's is (0, 0, 1): not renormalised between
    // This value must not show up in the result, neither as 5 nor as a mean of 2.5.
    a.feedback.frictionFeedback = 5.0f;

    CarVisualState out = ResetState();
    out.feedback.bumpMagnitude = 3.0f;
    CarVisualState::Interpolate(out, a, b, 0.49f);
    EXPECT_EQ(out.gear, 2);
    EXPECT_EQ(out.effects.skidSoundLevel, 1);
    EXPECT_EQ(out.effects.lightsOn, 0);
    EXPECT_EQ(out.surface[1], 1);
    // Brake heat and tyre stage are b's already before the middle, unlike gear, lights and
    // surface, which wait for 0.5.
    EXPECT_EQ(out.brakeHeat[0], 0.6f);
    EXPECT_EQ(out.tyreStage[0], 1);
    EXPECT_EQ(out.stateCounter, 2);  // 2.47 truncated

    CarVisualState::Interpolate(out, a, b, 0.5f);
    EXPECT_EQ(out.gear, 3);
    EXPECT_EQ(out.effects.skidSoundLevel, 7);
    EXPECT_EQ(out.effects.lightsOn, 1);
    EXPECT_EQ(out.surface[1], 4);
    EXPECT_EQ(out.position.z, 3.0f);
    EXPECT_EQ(out.throttle, 0.5f);
    // The middle of (0, 0, 1) and (0, 1, 0) is (0, 0.5, 0.5), whose length is sqrt(0.5); whoever
    // needs a unit vector has to normalise it.
    EXPECT_NEAR(out.lastContactNormal.Length(), std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(out.feedback.bumpMagnitude, 3.0f);    // left as it was
    EXPECT_EQ(out.feedback.frictionFeedback, 0.0f);
}

TEST(CarStateRecordTest, ResetStateIsAtRestInFirstGearWithAFullTank)
{
    CarVisualState state;
    // Filled with a pattern first, so that a checked field which Reset forgets shows up and does
    // not pass by happening to be zero.
    std::memset(static_cast<void*>(&state), 0x5A, sizeof state);
    state.Reset();
    EXPECT_EQ(state.orientation, Quaternion::Identity());
    EXPECT_EQ(state.gear, 1);
    EXPECT_EQ(state.fuel, 1.0f);
    EXPECT_EQ(state.lastContactNormal.z, 1.0f);
    EXPECT_EQ(state.position.x, 0.0f);
    EXPECT_EQ(state.effects.eventFlags, 0u);
    EXPECT_EQ(state.lifespan, 0.0f);
}

// Separate from the plain tests above because this one drives the sample car and so needs the
// setup of CarDataTest.
class CarRecordDrivingTest : public CarDataTest {};

TEST_F(CarRecordDrivingTest, SampleCarAtSpeedFillsTheRecordAtItsOffsets)
{
    StandInCar car;
    car.Place(Vector3{0, 0, 0}, 100.0f / 3.6f, 3);
    car.simulator.SetHandbrake(false);
    car.simulator.SetThrottle(0.6f);
    for (int i = 0; i < 200; ++i)
        car.StepOnce();
    ClientSimulator& sim = car.simulator;
    // Set by hand after the last step, so that a known number can be looked for at offset 64.
    sim.SetCurrentSpeed(27.5f);

    CarStateRecord record;
    // The fill makes the zero checks at the end mean something: those words are 0 only if
    // FillCarStateRecord writes them.
    std::memset(static_cast<void*>(&record), 0x77, sizeof record);
    FillCarStateRecord(record, sim);
    unsigned char bytes[sizeof record];
    std::memcpy(bytes, &record, sizeof record);
    // Copies four bytes out of the record, so an offset is checked without naming the field that
    // lies there.
    auto i32At = [&](int offset) {
        std::int32_t v;
        std::memcpy(&v, bytes + offset, 4);
        return v;
    };
    auto f32At = [&](int offset) {
        float v;
        std::memcpy(&v, bytes + offset, 4);
        return v;
    };

    CarVisualState state = ResetState();
    sim.GetVisualState(state);
    EXPECT_EQ(i32At(72), sim.GetGear());
    EXPECT_GE(sim.GetGear(), 1);
    // The expected flags are built by the same conversion from the simulator's visual state, so
    // both ways of making a record have to agree on them.
    CarStateRecord expectedFlags = ZeroRecord();
    expectedFlags.SetFromVisualState(state);
    EXPECT_EQ(std::uint32_t(i32At(76)), expectedFlags.flags);
    EXPECT_EQ(f32At(60), sim.GetEngineSpeed());
    EXPECT_EQ(f32At(64), 27.5f);
    for (int i = 0; i < 4; ++i) {
        // Four wheels of 36 bytes follow from 188, the last one at 296, and end at 332, where the
        // first of the zero words lies.
        const int wheel = 188 + 36 * i;
        const WheelState& w = sim.GetWheelState(i);
        EXPECT_EQ(i32At(wheel + 0), w.surface) << i;
        EXPECT_EQ(f32At(wheel + 4), w.compression) << i;
        EXPECT_EQ(f32At(wheel + 8), RecordWheelAngle(w.wheelAngle)) << i;
        EXPECT_EQ(f32At(wheel + 12), w.wheelSpeed) << i;
        EXPECT_EQ(f32At(wheel + 16), w.slipRatio) << i;
        EXPECT_EQ(f32At(wheel + 20), sim.GetWheelTravelAngle(i)) << i;
        EXPECT_EQ(f32At(wheel + 24), w.contactLoad) << i;
        EXPECT_EQ(f32At(wheel + 28), w.currentLoad) << i;
        EXPECT_GT(w.currentLoad, 1000.0f) << i;  // on the ground, carrying the car
        EXPECT_EQ(f32At(448 + 4 * i), sim.GetBrakeHeat(i)) << i;
        EXPECT_EQ(f32At(396 + 4 * i), sim.GetWear().progress[i]) << i;
    }
    float body[19];
    sim.GetPreviousBody(body);
    // The 19 floats from 112 end at 112 + 76 = 188, right where the wheels begin.
    for (int k = 0; k < 19; ++k)
        EXPECT_EQ(f32At(112 + 4 * k), body[k]) << k;
    // Written 0: the reserved words, accel, the race's values, the finish record and the drift points.
    for (int offset : {332, 336, 340, 344, 348, 352, 356, 360, 392, 440, 464, 468})
        EXPECT_EQ(i32At(offset), 0) << offset;
    EXPECT_EQ(bytes[444], 0);
    EXPECT_EQ(bytes[445], 0);
}

// Uses the race fixture because drift points belong to a Car and not to its simulator.
class CarRecordRaceTest : public RaceTest {};

TEST_F(CarRecordRaceTest, CarRecordIsItsSimulatorsWithItsDriftPoints)
{
    Car& car = AddCar(Vector3{0.0f, 0.0f, 0.0f}, 100.0f / 3.6f);
    // Both pointers are used below without a further check, so the test has to stop here if one is
    // null.
    ASSERT_NE(car.GetSimulator(), nullptr);
    ASSERT_NE(car.GetDriftCounter(), nullptr);
    // The two totals differ, so swapping the current points at 464 with the banked ones at 468
    // would be noticed.
    car.GetDriftCounter()->currentPoints = 120.0f;
    car.GetDriftCounter()->totalPoints = 3400.0f;

    CarStateRecord made;
    std::memset(static_cast<void*>(&made), 0x33, sizeof made);
    MakeCarStateRecord(made, car);
    CarStateRecord expected;
    FillCarStateRecord(expected, *car.GetSimulator());
    expected.driftPoints = 120.0f;
    expected.bankedDriftPoints = 3400.0f;
    // Compares the whole record byte for byte, so a byte that MakeCarStateRecord left alone would
    // still hold 0x33 and show up here.
    EXPECT_EQ(std::memcmp(&made, &expected, sizeof made), 0);
    float at464, at468;
    std::int32_t gear;
    std::memcpy(&at464, reinterpret_cast<const unsigned char*>(&made) + 464, 4);
    std::memcpy(&at468, reinterpret_cast<const unsigned char*>(&made) + 468, 4);
    std::memcpy(&gear, reinterpret_cast<const unsigned char*>(&made) + 72, 4);
    EXPECT_EQ(at464, 120.0f);
    EXPECT_EQ(at468, 3400.0f);
    EXPECT_EQ(gear, car.GetSimulator()->GetGear());
    EXPECT_NEAR(made.velocity.y, 100.0f / 3.6f, 0.01f);

    // A car that was never placed has no simulator: an all-zero record.
    Car idle;
    // The record still holds the values of the first car, so the comparison with zero shows that
    // it is cleared and not just skipped.
    MakeCarStateRecord(made, idle);
    const CarStateRecord zero = ZeroRecord();
    EXPECT_EQ(std::memcmp(&made, &zero, sizeof made), 0);
}

}  // namespace
