// The local controller on the flat road: the controls read every fourth step and applied after
// the codec's round trip, resets, the control modes, force feedback and the state uploads.

#include "tests/support/ControlsTestSupport.h"
#include "RaceTestSupport.h"

#include "car/CarInputCodec.h"
#include "car/CarSnapshot.h"
#include "car/CarStateSink.h"
#include "car/LocalController.h"
#include "car/TrackRoute.h"
#include "core/PacketBuffer.h"
#include "world/PhysicsActor.h"

#include <vector>

using namespace controls_test;

namespace {

constexpr float kFortyDegrees = 0.6981317f;

class LocalControllerTest : public RaceTest, public ControlsScope {
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        SetCarStateSink([this](const CarSnapshot& s) { uploads.push_back(s); });
        routes.forward.points.resize(300);
        for (int i = 0; i < 300; ++i)
            routes.forward.points[i] = {Vector3{-100.0f, 10.0f * float(i), 0.0f}, Vector3{0.0f, 1.0f, 0.0f}, {}};
        routes.forward.startIndex = 2;
    }
    void TearDown() override
    {
        SetCarStateSink(nullptr);
        RaceTest::TearDown();
    }

    // The car, its controller in a control mode, the controls loaded.
    LocalController& Start(int mode, float speed = 0.0f, bool resetAllowed = true)
    {
        EXPECT_TRUE(LoadInputConfig());
        Car& car = AddCar(Vector3{}, speed);
        controller = std::make_unique<LocalController>(resetAllowed);
        controller->SetCar(&car);
        controller->SetTrack(&routes);
        controller->SetControlMode(mode);
        return *controller;
    }

    // One physics step as the race runs it, after the scene's poll.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            PollInput();
            const std::uint32_t t = std::uint32_t(env->GetSimulatedTime());
            controller->Update(t, kDefaultStepMs, env);
            env->StepPhysics();
            controller->Step(t, kDefaultStepMs, env);
        }
    }

    Car& TheCar() { return *controller->GetCar(); }
    ClientSimulator& Simulator() { return *TheCar().GetSimulator(); }

    TrackRoutes routes;
    std::unique_ptr<LocalController> controller;
    std::vector<CarSnapshot> uploads;
    LogCapture log;
};

TEST_F(LocalControllerTest, APressActsOnceThoughFourRecordsAreWritten)
{
    LocalController& c = Start(kControlRacing);
    Simulator().SetAutoTransmission(false);
    Steps(2);  // the next reading is three steps away
    keyboard.Tap("a");
    Steps(2);
    EXPECT_EQ(c.GetAppliedControls().shiftUp, 0);
    Steps(1);
    EXPECT_EQ(c.GetAppliedControls().shiftUp, 1);
    EXPECT_EQ(Simulator().GetPendingGear(), 2);
    for (int i = 0; i < 3; ++i) {
        Steps(1);
        EXPECT_EQ(c.GetAppliedControls().shiftUp, 0);
    }
    Steps(100);
    EXPECT_EQ(Simulator().GetGear(), 2);
}

// The driver's controls reach the simulator only through the controller's records: the held
// throttle, a press of shift up taken from the controls and acting once, the throttle let go.
TEST_F(LocalControllerTest, TheDriverControlsReachTheSimulatorThroughTheRecords)
{
    Start(kControlRacing);
    Simulator().SetAutoTransmission(false);
    keyboard.Hold("up");
    Steps(200);  // the keyboard's throttle has ramped up
    EXPECT_EQ(Simulator().GetThrottleRequest(), 1.0f);
    keyboard.Tap("a");
    Steps(4);
    EXPECT_EQ(Simulator().GetPendingGear(), 2);
    EXPECT_FALSE(ConsumeActionPress(kButtonShiftUp));
    keyboard.Hold("up", false);
    Steps(200);
    EXPECT_EQ(Simulator().GetThrottleRequest(), 0.0f);
    EXPECT_EQ(Simulator().GetGear(), 2);
}

TEST_F(LocalControllerTest, AResetRecordCarriesNoThrottleAndKeepsItsTrackPoint)
{
    keyboard.Hold("up");
    LocalController& c = Start(kControlRacing);
    Steps(200);
    EXPECT_EQ(c.GetAppliedControls().accel, 1.0f);
    EXPECT_GT(Simulator().GetLinearVelocity().y, 0.5f);

    // Point 260 travels as one byte (4) but the record keeps its own index.
    c.SetResetTrackpoint(260);
    keyboard.Tap("r");
    int resets = 0;
    for (int i = 0; i < 4; ++i) {
        Steps(1);
        if (c.GetAppliedControls().reset) {
            ++resets;
            EXPECT_EQ(c.GetAppliedControls().accel, 0.0f);
            EXPECT_EQ(c.GetAppliedControls().resetTrackpoint, 260);
        }
    }
    EXPECT_EQ(resets, 1);
    EXPECT_NEAR(TheCar().GetEntity()->GetActor()->GetPosition().y, 2600.0f, 1.0f);
    EXPECT_EQ(c.GetAppliedControls().accel, 0.0f);  // the copies of the reset record
    Steps(4);
    EXPECT_EQ(c.GetAppliedControls().accel, 1.0f);

    // Held at the start a press of reset does nothing; without resets it stays pending.
    c.SetControlMode(kControlHeld);
    keyboard.Tap("r");
    Steps(8);
    EXPECT_NEAR(TheCar().GetEntity()->GetActor()->GetPosition().y, 2600.0f, 1.0f);
    LocalController quiet(false);
    quiet.SetCar(&TheCar());
    quiet.SetControlMode(kControlRacing);
    controller->SetCar(nullptr);
    keyboard.Tap("r");
    PollInput();
    quiet.Update(std::uint32_t(env->GetSimulatedTime()), 5, env);
    EXPECT_EQ(quiet.GetAppliedControls().reset, 0);
    EXPECT_TRUE(ConsumeActionPress(kButtonReset));
}

TEST_F(LocalControllerTest, TheSpeedLimitOfThePitLane)
{
    struct Case {
        int mode;
        float kmh;
        bool braking;
        float accel, brake;
    };
    const Case cases[] = {
        {kControlPitLane, 95.0f, false, 1.0f, 0.0f},
        {kControlPitLane, 105.0f, false, 0.0f, 0.0f},
        {kControlPitLane, 105.0f, true, 0.0f, 1.0f},
        {kControlPitLane, 115.0f, false, 0.0f, 0.5f},
        {kControlPitExit, 115.0f, false, 0.0f, 0.5f},
        {kControlRacing, 115.0f, false, 1.0f, 0.0f},
        {kControlPitBox, 30.0f, false, 1.0f, 1.0f},
        {kControlFinished, 30.0f, true, 0.0f, 0.0f},
    };
    for (const Case& k : cases) {
        keyboard.held.clear();
        keyboard.Hold("up");
        if (k.braking)
            keyboard.Hold("down");
        LocalController& c = Start(k.mode, k.kmh / 3.6f);
        Steps(1);
        EXPECT_EQ(c.GetAppliedControls().accel, k.accel) << k.mode << " at " << k.kmh;
        EXPECT_EQ(c.GetAppliedControls().brake, k.brake) << k.mode << " at " << k.kmh;
        EXPECT_EQ(c.GetAppliedControls().ebrake, k.mode == kControlPitBox || k.mode == kControlFinished);
        ShutdownInput();
    }
}

TEST_F(LocalControllerTest, ControlModesSetTheAids)
{
    LocalController& c = Start(kControlHeld);
    const DrivingAidSettings& aids = Simulator().GetDrivingAids();
    EXPECT_EQ(aids.inputEnabled, 0);
    EXPECT_EQ(aids.autoReverse, 0);
    Simulator().SetTractionControlMode(1);
    c.SetControlMode(kControlPitLane);
    EXPECT_EQ(aids.inputEnabled, 1);
    EXPECT_EQ(aids.autoReverse, 1);  // as it was when the car was given
    EXPECT_EQ(aids.tractionControlMode, 2);
    c.SetControlMode(kControlPitExit);
    EXPECT_EQ(aids.tractionControlMode, 1);
    c.SetControlMode(kControlFinished);
    EXPECT_EQ(aids.inputEnabled, 0);
    c.SetControlMode(kControlRacing);
    EXPECT_EQ(aids.inputEnabled, 1);
    EXPECT_EQ(aids.autoReverse, 1);
    EXPECT_TRUE(c.CanStep(0));
}

TEST_F(LocalControllerTest, HeldCarsStandStillAndIgnoredOnesAreNotSimulated)
{
    keyboard.Hold("up");
    LocalController& c = Start(kControlHeld, 10.0f);
    Steps(1);
    PhysicsActor* actor = TheCar().GetEntity()->GetActor();
    EXPECT_EQ(actor->GetLinearVelocity().Length(), 0.0f);
    EXPECT_EQ(c.GetPredictedVelocity().Length(), 0.0f);
    EXPECT_EQ(Simulator().GetDrivingAids().inputEnabled, 0);

    c.SetControlMode(kControlIgnored);
    const CarVisualState before = TheCar().GetLatestState();
    const int uploaded = int(uploads.size());
    Steps(16);
    EXPECT_EQ(TheCar().GetLatestState().stateCounter, before.stateCounter);
    EXPECT_EQ(TheCar().GetLatestState().position.y, before.position.y);
    EXPECT_EQ(int(uploads.size()), uploaded);
}

TEST_F(LocalControllerTest, FullSteeringArrivesAsFortyDegreesOnTheCodecsStep)
{
    TestDevice stick(kDeviceKindJoystick);
    devices.push_back(&stick);
    stick.SetAxis(0, -10000);   // pushed fully left: forty degrees to the left
    DeclareConfigString("axisControl", "unknown")->SetString("joystick");
    LocalController& c = Start(kControlRacing, 20.0f);
    Simulator().SetSteerAidLevel(0);
    Steps(1);
    CarControls sent;
    sent.steer = kFortyDegrees;
    PacketBuffer buffer(32);
    WriteCarInput(sent, buffer);
    CarControls received;
    ReadCarInput(received, buffer);
    EXPECT_EQ(c.GetAppliedControls().steer, received.steer);
    EXPECT_NE(received.steer, kFortyDegrees);
    EXPECT_NEAR(received.steer, kFortyDegrees, 2.0f / 65500.0f);
    EXPECT_EQ(Simulator().GetSteering(), received.steer);
}

TEST_F(LocalControllerTest, TenSecondsUploadTwoHundredAndFiftyStatesWithTheirLatches)
{
    keyboard.Hold("up");
    LocalController& c = Start(kControlRacing);
    int hornStep = -1;
    int resetStep = -1;
    for (int step = 0; step < 2000; ++step) {
        if (step == 1003) {
            keyboard.Tap("h");
            hornStep = step;
        }
        if (step == 1501) {
            keyboard.Tap("r");
            resetStep = step;
        }
        Steps(1);
    }
    ASSERT_EQ(uploads.size(), 250u);
    for (std::size_t i = 0; i < uploads.size(); ++i) {
        const CarSnapshot& s = uploads[i];
        EXPECT_EQ(s.stamp, 35u + 40u * std::uint32_t(i));
        // The upload of step 8i + 7 covers the steps 8i .. 8i + 7; a press is read at the next
        // reading (steps 0, 4, 8, ...).
        const int first = 8 * int(i);
        const bool horn = hornStep + 1 >= first && hornStep + 1 <= first + 7;
        const bool reset = resetStep + 3 >= first && resetStep + 3 <= first + 7;
        EXPECT_EQ(s.hornLatch, horn ? 1 : 0) << i;
        EXPECT_EQ(s.resetFlag, reset ? 1 : 0) << i;
    }
    EXPECT_EQ(Simulator().GetPresentation().hornOn, 1);
    EXPECT_GT(c.GetSpeedFilter().GetValue(), 0.0f);
}

TEST_F(LocalControllerTest, TheWheelFeelsTheRoadAndAStoppedEngineDoesNotShake)
{
    TestDevice wheel(kDeviceKindWheel, u"Wheel");
    devices.push_back(&wheel);
    DeclareConfigString("axisControl", "unknown")->SetString("wheel");
    WriteFile(kInputBindingsFile, kDefaults);  // the player's own "feedback" node
    keyboard.Hold("up");
    Start(kControlRacing, 15.0f);
    ASSERT_EQ(GetActiveRacingAxisBinding(kAxisSteer)->device, &wheel);
    Steps(1);
    std::vector<std::string> ops;
    for (const TestDevice::ForceCall& call : wheel.forces)
        ops.push_back(call.op);
    // "friction" is missing (2); "bumpy" 2, "engineVibration" 1, "aligning" 3.
    EXPECT_EQ(ops, (std::vector<std::string>{"constant", "spring", "vibration", "vibration2"}));
    const CarVisualState& state = TheCar().GetLatestState();
    const float rpm = state.engineSpeed * 60.0f / 6.2831854f;
    EXPECT_NEAR(wheel.forces[3].a, 100000.0f / rpm, 1e-2f);
    EXPECT_NEAR(wheel.forces[3].b, 500.0f / rpm * 1 * 0.5f, 1e-6f);

    wheel.forces.clear();
    CarVisualState slow = state;
    slow.velocity = Vector3{0.0f, 1.5f, 0.0f};
    slow.feedback.aligningTorque = 0.4f;
    slow.engineSpeed = 0.0f;
    LocalController::FeedSteeringForces(slow);
    ASSERT_EQ(wheel.forces.size(), 4u);
    // Half the speed of full feel; the wheel's axis is negated (turned right it steers right), so
    // the force is sent the other way round to pull to the centre still.
    EXPECT_FLOAT_EQ(wheel.forces[0].a, -(0.4f * 0.5f * 3 * 0.5f));
    EXPECT_EQ(wheel.forces[3].op, "vibration2");
    EXPECT_EQ(wheel.forces[3].a, 0.0f);
    EXPECT_EQ(wheel.forces[3].b, 0.0f);
}

}  // namespace
