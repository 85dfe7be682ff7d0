// The driving controls: loading the defaults and the player's bindings, evaluating axes,
// polling presses, the hand-over of an axis to the device being moved, force-feedback gains and
// the switch to the UI bindings. Devices are the tests' own (ControlsTestSupport.h).

#include "tests/support/ControlsTestSupport.h"
#include "tests/support/TestPaths.h"

#include "car/CarControls.h"
#include "core/DataNode.h"
#include "tests/support/LogCapture.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

using namespace controls_test;

namespace {

class DrivingControlsTest : public ControlsFixture {
protected:
    // Applies a configuration given as text.
    void Apply(const char* text)
    {
        // The tree lives until Apply returns, yet the tests go on reading the bindings afterwards,
        // so nothing checked later may depend on this object still existing.
        DataNode tree("test");
        // A failed ASSERT in a helper leaves the helper alone: the calling test would carry on
        // with whatever bindings were in force before.
        ASSERT_TRUE(tree.ParseText(text));
        ApplyInputConfig(&tree);
    }

    // GoogleTest builds a new fixture for each test, so a line logged in one test cannot satisfy a
    // check in another.
    LogCapture log;
};

TEST_F(DrivingControlsTest, WithoutPlayerBindingsTheDefaultsAreUsedAndSavedBack)
{
    ASSERT_TRUE(LoadInputConfig());
    DataNode* bindings = GetInputConfig();
    ASSERT_NE(bindings, nullptr);
    EXPECT_STREQ(bindings->GetString("steer.keyboard.inc", ""), "left");
    EXPECT_EQ(bindings->FindChild("feedback"), nullptr);  // not completed from the defaults
    EXPECT_NE(GetDefaultInputConfig()->FindChild("feedback"), nullptr);
    // The saved file carries version 4, the number of the defaults, so the next load takes it as
    // current and does not replace it.
    SaveInputConfig();
    DataNode saved;
    ASSERT_TRUE(saved.LoadFile(kInputBindingsFile));
    EXPECT_STREQ(saved.GetString("accel.keyboard.inc", ""), "up");
    EXPECT_EQ(saved.GetInt("version", 0), 4);
}

TEST_F(DrivingControlsTest, CurrentPlayerBindingsWinAndAreCompletedFromTheDefaults)
{
    // The file names steering alone. The steer node is the player's, while accel, which is missing
    // here, is filled in from the defaults.
    WriteFile(kInputBindingsFile, "version 4\nsteer\n    keyboard\n        inc d\n        dec a\n");
    ASSERT_TRUE(LoadInputConfig());
    EXPECT_STREQ(GetInputConfig()->GetString("steer.keyboard.inc", ""), "d");
    EXPECT_STREQ(GetInputConfig()->GetString("accel.keyboard.inc", ""), "up");
    // The player's key drives the axis.
    keyboard.Hold("d");
    // 100 frames of 0.005 s make 0.5 s. At 7 units a second the key needs about 0.14 s from 0 to
    // 1, so the axis has long reached its end and must hold there.
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_FLOAT_EQ(GetRacingAxisValue(kAxisSteer), 1.0f);
}

TEST_F(DrivingControlsTest, ARaisedVersionReplacesTheBindingsAndFeedbackStaysOffUntilItIsThere)
{
    TestDevice wheel(kDeviceKindWheel, u"Wheel");
    devices.push_back(&wheel);
    // With "wheel" preferred, the wheel's binding is active straight after the load, without
    // having to be moved first.
    DeclareConfigString("axisControl", "unknown")->SetString("wheel");
    // Version 2 is below the defaults' 4, so the whole file is dropped: the "d" key goes, and so
    // does the feedback node, even though the player had written one.
    WriteFile(kInputBindingsFile, "version 2\nsteer\n    keyboard\n        inc d\n    wheel\n        axis x\n"
                                  "feedback\n    aligning 1\n");
    ASSERT_TRUE(LoadInputConfig());
    EXPECT_STREQ(GetInputConfig()->GetString("steer.keyboard.inc", ""), "left");
    EXPECT_EQ(GetInputConfig()->GetInt("version", 0), 4);
    EXPECT_EQ(GetInputConfig()->FindChild("feedback"), nullptr);
    ASSERT_EQ(GetActiveRacingAxisBinding(kAxisSteer)->device, &wheel);
    EXPECT_EQ(GetFeedbackGain(kDeviceKindWheel, kGainAligning), 0);
    SetSteeringForce(0.5f);
    SetRoadVibration(100.0f, 0.5f);
    EXPECT_TRUE(wheel.forces.empty());

    // Saved and started again: still none. With a "feedback" node of the player's the gains come.
    SaveInputConfig();
    // The saved file is now at version 4 but has no feedback node. Loading it again must not fetch
    // that node from the defaults, or the wheel would start to pull unasked.
    ASSERT_TRUE(LoadInputConfig());
    EXPECT_EQ(GetFeedbackGain(kDeviceKindWheel, kGainBumpy), 0);
    // A missing feedback node gives gain 0 for every effect checked here, but a missing key inside
    // an existing node gives 2: aligning reads the 1 written here and friction reads 2.
    WriteFile(kInputBindingsFile, "version 4\nfeedback\n    aligning 1\n");
    ASSERT_TRUE(LoadInputConfig());
    EXPECT_EQ(GetFeedbackGain(kDeviceKindWheel, kGainAligning), 1);
    EXPECT_EQ(GetFeedbackGain(kDeviceKindWheel, kGainFriction), 2);
    // The size sent is force x gain x 0.5, here 0.5 x 1 x 0.5 = 0.25, before the sign of the axis
    // is applied.
    SetSteeringForce(0.5f);
    ASSERT_EQ(wheel.forces.size(), 1u);
    // The defaults negate the wheel's axis (turned right it steers right): the force turns with it.
    EXPECT_FLOAT_EQ(wheel.forces[0].a, -0.25f);
}

TEST_F(DrivingControlsTest, UnreadablePlayerBindingsGiveTheDefaultsWithOneLine)
{
    WriteFile(kInputBindingsFile, "version 4\nsteer\n    keyboard\n        inc \"d\n");
    ASSERT_TRUE(LoadInputConfig());
    EXPECT_STREQ(GetInputConfig()->GetString("steer.keyboard.inc", ""), "left");
    EXPECT_TRUE(log.Has("DrivingControls: unreadable bindings replaced by the defaults; file=input.g "
                        "reason=line 5: missing end quote kept=input.g.bad"))
        << log.All();
}

// However the player's bindings were damaged, the game starts on the defaults, the damaged file
// is kept as "input.g.bad" for the player, and the reason is logged. A sound file is left alone.
TEST_F(DrivingControlsTest, DamagedPlayerBindingsAreKeptAsideAndTheReasonLogged)
{
    struct Case {
        const char* what;
        std::string text;
        const char* reason;  // null: the file is sound
    };
    // The zeros and the brackets are built as std::string by count, as a plain literal would be
    // cut at its first zero byte. The two odd versions are well-formed text: 1e30 and 99999999999
    // do not fit a 32-bit int, and that alone is enough to refuse the file.
    const Case cases[] = {
        {"sound", "version 4\nsteer\n    keyboard\n        inc d\n", nullptr},
        {"cut short", "version 4\nsteer\n    keyboard\n        inc \"d", "line 4: missing end quote"},
        {"a 0xFF in a binding", "version 4\nsteer\n    keyboard\n        inc \xff\n", "line 4: text ends early at a 0xFF byte"},
        {"all zeros", std::string(40, '\0'), "line 1: text ends early at a 0x00 byte"},
        {"a version of 1e30", "version 1e30\nsteer\n    keyboard\n        inc d\n", "version is not a whole number"},
        {"a version too large for a number", "version 99999999999\n", "version is not a whole number"},
        {"nesting far too deep", "version 4\n" + std::string(200, '('), "line 2: nesting too deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The copy kept by the previous case would otherwise still be there, and the checks below
        // could pass on the wrong file.
        fs::remove("input.g.bad");
        WriteFile(kInputBindingsFile, c.text);
        // Caught per case, because the reasons of earlier cases are already in the fixture's log
        // and two cases share the same reason.
        LogCapture caught;
        ASSERT_TRUE(LoadInputConfig());
        if (!c.reason) {
            EXPECT_STREQ(GetInputConfig()->GetString("steer.keyboard.inc", ""), "d");
            EXPECT_FALSE(fs::exists("input.g.bad"));
            EXPECT_FALSE(caught.HasPrefix("DrivingControls:")) << caught.All();
            continue;
        }
        EXPECT_STREQ(GetInputConfig()->GetString("steer.keyboard.inc", ""), "left");
        EXPECT_TRUE(caught.Has(std::string("DrivingControls: unreadable bindings replaced by the defaults; file=input.g "
                                           "reason=") +
                               c.reason + " kept=input.g.bad"))
            << caught.All();
        // Read in binary, so that line ends and zero bytes come back unchanged and the copy can be
        // compared byte for byte with what was written.
        std::ifstream kept("input.g.bad", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.text);
        // The defaults saved at shut-down replace the damaged file; the copy stays.
        ASSERT_TRUE(SaveInputConfig());
        DataNode saved;
        ASSERT_TRUE(saved.LoadFile(kInputBindingsFile));
        EXPECT_STREQ(saved.GetString("steer.keyboard.inc", ""), "left");
        EXPECT_TRUE(fs::exists("input.g.bad"));
    }
}

TEST_F(DrivingControlsTest, AMissingDefaultConfigurationStopsStartUp)
{
    // Player bindings can fall back to the defaults, but the defaults have nothing behind them:
    // without their file the load fails and the configuration stays null.
    fs::remove_all("Resource");
    EXPECT_FALSE(LoadInputConfig());
    EXPECT_TRUE(log.Has("Can't load input configuration; file=Resource/Data/racingConfig.g"));
    EXPECT_EQ(GetInputConfig(), nullptr);
    SaveInputConfig();  // nothing to save
    EXPECT_FALSE(fs::exists(kInputBindingsFile));
}

TEST_F(DrivingControlsTest, TheGamesDefaultControlsLoad)
{
    // The game's own file takes the place of the fixture's. Without overwrite_existing, copy_file
    // reports an error when the target is already there.
    fs::copy_file(GameSourcePath("/Asset/Data/racingConfig.g"), "Resource/Data/racingConfig.g",
                  fs::copy_options::overwrite_existing);
    ASSERT_TRUE(LoadInputConfig());
    EXPECT_TRUE(IsChatKey(KeyCombo::Parse("return")));
    for (const char* action : {"steer", "accel", "brake", "shiftUp", "shiftDown", "nextTab", "chat", "whisper"})
        EXPECT_NE(GetInputConfig()->FindChild(action), nullptr) << action;
    // The keyboard is the one device listed, so bindings the file may hold for other kinds of
    // device add nothing to the count.
    for (int axis : {kAxisSteer, kAxisAccel, kAxisBrake})
        EXPECT_EQ(GetRacingAxisBindingCount(axis), 1) << axis;  // the keyboard's
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(DrivingControlsTest, TheChatKeyIsTheChatActionsFirstBinding)
{
    ASSERT_TRUE(LoadInputConfig());
    EXPECT_TRUE(IsChatKey(KeyCombo::Parse("return")));
    EXPECT_FALSE(IsChatKey(KeyCombo::Parse("lshift+w")));
    // An empty combination must not pass for the chat key, or a lookup that found no key would
    // open the chat.
    EXPECT_FALSE(IsChatKey(KeyCombo{}));
    EXPECT_EQ(GetChatBindingCombo(kChatWhisper), KeyCombo::Parse("lshift+w"));

    // The chat combination is polled whole, in the UI and while racing.
    keyboard.Tap("w");
    Frame();
    EXPECT_FALSE(IsChatActionDown(kChatWhisper));
    keyboard.Hold("lshift");
    // There is no Frame between these holds and the check: the combination is read from the device
    // as it is now, and "w" counts because the shift is down with it.
    keyboard.Hold("w");
    EXPECT_TRUE(IsChatActionDown(kChatWhisper));
}

TEST_F(DrivingControlsTest, PressesAreConsumedOnceAndClearedByClearInputEdges)
{
    ASSERT_TRUE(LoadInputConfig());
    keyboard.Tap("a");
    keyboard.Tap("h");
    Frame();
    EXPECT_TRUE(ConsumeActionPress(kButtonShiftUp));
    EXPECT_FALSE(ConsumeActionPress(kButtonShiftUp));

    keyboard.Tap("a");
    Frame();
    // Two presses are waiting here: the second "a" and the horn's "h", which was polled in the
    // first frame and never consumed. One clear drops both.
    ClearInputEdges();
    EXPECT_FALSE(ConsumeActionPress(kButtonShiftUp));
    EXPECT_FALSE(ConsumeActionPress(kButtonHorn));

    // Held state is read without a poll; a press of a UI action waits for the UI bindings.
    keyboard.Hold("space");
    EXPECT_TRUE(IsActionDown(kButtonEbrake));
    EXPECT_FALSE(IsActionUp(kButtonEbrake));
    keyboard.Tap("tab");
    Frame();
    EXPECT_FALSE(ConsumeUiActionPress(kUiNextTab));
    // The tab tapped while racing was not lost. It is handed over at the first Frame after the
    // switch, with no second tap.
    EnableUiInput(true);
    Frame();
    EXPECT_TRUE(ConsumeUiActionPress(kUiNextTab));
}

// The cars read these controls through their driver input from the start; without them the
// driver input rests as the controls do without a binding.
TEST_F(DrivingControlsTest, TheCarsDriverInputIsTheseControls)
{
    ASSERT_TRUE(LoadInputConfig());
    DriverInput& input = GetDriverInput();
    keyboard.Tap("a");
    keyboard.Hold("space");
    Frame();
    EXPECT_TRUE(input.IsActionDown(kButtonEbrake));
    CarControls read;
    // 0.25 is a marker: the 1.0 found afterwards shows that the read overwrites the clutch instead
    // of leaving the caller's value.
    read.clutch = 0.25f;
    input.ReadDriverControls(read);
    EXPECT_EQ(read.shiftUp, 1);  // the press is taken...
    EXPECT_FALSE(ConsumeActionPress(kButtonShiftUp));  // ...once, for both
    EXPECT_EQ(read.ebrake, 1);
    EXPECT_EQ(read.clutch, 1.0f);

    ShutdownInput();
    // Both sets start from the same non-resting values, so they can match only if the two reads
    // treat every field alike, whether they overwrite it or leave it.
    CarControls controls, resting;
    controls.steer = resting.steer = 0.3f;
    controls.shiftUp = resting.shiftUp = 1;
    ReadDriverControls(controls);
    // Null does not leave the cars without an input: GetDriverInput still returns a usable one,
    // which rests. The real one is put back two lines on, because the setting is shared beyond
    // this test.
    SetDriverInput(nullptr);
    GetDriverInput().ReadDriverControls(resting);
    SetDriverInput(&input);
    EXPECT_EQ(std::memcmp(&controls, &resting, sizeof(CarControls)), 0);
    EXPECT_EQ(&GetDriverInput(), &input);
}

TEST_F(DrivingControlsTest, DeadZoneSaturationClipScaleAndNegate)
{
    TestDevice stick(kDeviceKindJoystick);
    devices = {&stick};
    struct Case {
        const char* binding;
        int axisValue;   // raw device units
        float out;
    };
    // Full scale is 10000 units. With dead zone 0.1 and saturation 0.9, 5000 gives (0.5 - 0.1) /
    // 0.8 = 0.5, and 9500 gives 1.06, held at 1. "scale pos" maps -1..1 to 0..1 and "scale neg"
    // maps it to -1..0, so 0 becomes 0.5 under the first. Negate comes before clip: -6000 turns
    // into 0.6 and survives "clip pos", where the other order would give 0.
    const Case cases[] = {
        {"axis y\n        deadzone 0.1\n        saturate 0.9", 5000, 0.5f},
        {"axis y\n        deadzone 0.1\n        saturate 0.9", 9500, 1.0f},
        {"axis y\n        deadzone 0.1\n        saturate 0.9", -9500, -1.0f},
        {"axis y\n        deadzone 0.1\n        saturate 0.9", 500, 0.0f},
        // A dead zone at or past the saturation: nothing below it, full scale from it.
        {"axis y\n        deadzone 0.5\n        saturate 0.5", 6000, 1.0f},
        {"axis y\n        deadzone 0.5\n        saturate 0.5", -5000, -1.0f},
        {"axis y\n        deadzone 0.5\n        saturate 0.5", 4000, 0.0f},
        {"axis y\n        deadzone 0.8\n        saturate 0.3", 7000, 0.0f},
        {"axis y\n        deadzone 0.8\n        saturate 0.3", 9000, 1.0f},
        {"axis y\n        scale pos", -10000, 0.0f},
        {"axis y\n        scale pos", 0, 0.5f},
        {"axis y\n        scale pos", 10000, 1.0f},
        {"axis y\n        scale neg", 10000, 0.0f},
        {"axis y\n        scale neg", -10000, -1.0f},
        {"axis y\n        clip pos", -6000, 0.0f},
        {"axis y\n        clip pos", 6000, 0.6f},
        {"axis y\n        clip neg", 6000, 0.0f},
        {"axis y\n        negate", 6000, -0.6f},
        {"axis y\n        negate\n        clip pos", -6000, 0.6f},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("accel\n    joystick\n        ") + c.binding + "\n";
        Apply(text.c_str());
        // Index 1 is the "y" of the binding text, and index 0 is "x".
        stick.SetAxis(1, c.axisValue);
        Frame();
        EXPECT_NEAR(GetRacingAxisValue(kAxisAccel), c.out, 1e-5f) << c.binding << " at " << c.axisValue;
        EXPECT_TRUE(std::isfinite(GetRacingAxisValue(kAxisAccel)));
    }
}

TEST_F(DrivingControlsTest, NumbersThatAreNotFiniteAreRefused)
{
    TestDevice stick(kDeviceKindJoystick);
    devices = {&stick};
    // Refusing a value drops that key and keeps the binding: with no dead zone and no early
    // saturation, 5000 units read as a plain 0.5.
    Apply("accel\n    joystick\n        axis y\n        deadzone nan\n        saturate inf\n");
    EXPECT_TRUE(log.Has("DrivingControls: binding value refused; action=accel key=deadzone")) << log.All();
    EXPECT_TRUE(log.Has("DrivingControls: binding value refused; action=accel key=saturate"));
    stick.SetAxis(1, 5000);
    Frame();
    EXPECT_FLOAT_EQ(GetRacingAxisValue(kAxisAccel), 0.5f);
}

TEST_F(DrivingControlsTest, SteeringAxesFollowTheResponseCurve)
{
    TestDevice stick(kDeviceKindJoystick);
    TestDevice wheel(kDeviceKindWheel);
    devices = {&stick};
    Apply("steer\n    joystick\n        axis x\n");
    // For the stick, 0.65 x 0.25 + 0.35 x 0.5 = 0.3375. The throttle has no such curve: the same
    // deflection reads 0.5 there.
    stick.SetAxis(0, 5000);
    Frame();
    EXPECT_NEAR(GetRacingAxisValue(kAxisSteer), 0.25f * 0.65f + 0.35f * 0.5f, 1e-6f);
    EXPECT_NEAR(GetSteeringInput(), GetRacingAxisValue(kAxisSteer) * 0.6981317f, 1e-6f);

    // A wheel's curve follows the sensitivity: k = 0.3 x 2 + 0.1.
    devices = {&wheel};
    Apply("steer\n    wheel\n        axis x\n");
    // Here k is 0.7, giving 0.3 x 0.25 + 0.7 x 0.5 = 0.425. The curve works on the size of the
    // deflection and the sign is put back, so the squared part does not pull a negative turn
    // towards the other side.
    wheel.SetAxis(0, -5000);
    Frame();
    EXPECT_NEAR(GetRacingAxisValue(kAxisSteer), -(0.25f * 0.3f + 0.7f * 0.5f), 1e-6f);
}

TEST_F(DrivingControlsTest, KeysSlewAtTheirRates)
{
    ASSERT_TRUE(LoadInputConfig());
    // Steering at sensitivity 2: 7 units a second, so from -1 to +1 in 2/7 s.
    keyboard.Hold("right");
    for (int i = 0; i < 200; ++i)
        Frame();
    ASSERT_FLOAT_EQ(GetRacingAxisValue(kAxisSteer), -1.0f);
    keyboard.Hold("right", false);
    keyboard.Hold("left");
    int steps = 0;
    // The step limit ends the loop if the axis never arrives. 2/7 s is 0.286 s, or 58 whole
    // frames, 0.290 s, which the band below allows for.
    while (GetRacingAxisValue(kAxisSteer) < 1.0f && steps < 1000) {
        Frame();
        ++steps;
    }
    EXPECT_GE(steps * 0.005f, 0.28f);
    EXPECT_LE(steps * 0.005f, 0.30f);

    // Both keys held: 0.
    keyboard.Hold("right");
    for (int i = 0; i < 200; ++i)
        Frame();
    EXPECT_FLOAT_EQ(GetRacingAxisValue(kAxisSteer), 0.0f);

    // Sensitivity 0: 3 units a second; the throttle key always 7.
    DeclareConfigFloat("steerSensitivity", 2.0f)->SetFloat(0.0f);
    // Left has been held since the earlier part, so letting go of right starts the axis from 0
    // towards +1: 3 x 0.1 = 0.3 in the single frame. The new sensitivity applies without loading
    // the bindings again.
    keyboard.Hold("right", false);
    keyboard.Hold("up");
    Frame(0.1f);
    EXPECT_NEAR(GetRacingAxisValue(kAxisSteer), 0.3f, 1e-5f);
    EXPECT_NEAR(GetRacingAxisValue(kAxisAccel), 0.7f, 1e-5f);
}

TEST_F(DrivingControlsTest, AMovedBindingTakesTheAxisAndIsPreferredAtTheNextStart)
{
    TestDevice stick(kDeviceKindJoystick, u"Stick");
    devices.push_back(&stick);
    ASSERT_TRUE(LoadInputConfig());
    ASSERT_EQ(GetRacingAxisBindingCount(kAxisSteer), 2);
    EXPECT_EQ(GetActiveRacingAxisBinding(kAxisSteer)->device, &keyboard);
    Frame();
    EXPECT_STREQ(GetConfigValue("axisControl")->GetString(), "keyboard");

    // A small motion leaves the keyboard in charge.
    stick.SetAxis(0, 2500);  // 0.35 x 0.25 + 0.65 x 0.0625 = 0.128
    // Two frames, as many as a hand-over takes, so that a late one would show as well.
    Frame();
    Frame();
    EXPECT_EQ(GetActiveRacingAxisBinding(kAxisSteer)->device, &keyboard);
    // 0.35 x 0.6 + 0.65 x 0.36 = 0.444, well above the small motion's 0.128 and enough to take the
    // axis.
    stick.SetAxis(0, 6000);
    Frame();  // the evaluation sees the motion
    Frame();  // the poll hands over
    EXPECT_EQ(GetActiveRacingAxisBinding(kAxisSteer)->device, &stick);
    EXPECT_STREQ(GetConfigValue("axisControl")->GetString(), "joystick");
    // The device that loses the steering is told to stop, or a force it was still playing would go
    // on.
    ASSERT_FALSE(keyboard.forces.empty());
    EXPECT_EQ(keyboard.forces.back().op, "stop");
    EXPECT_LT(GetRacingAxisValue(kAxisSteer), -0.3f);   // pushed right: steering right

    // The keyboard takes it back when its key is pressed.
    keyboard.Hold("left");
    // The stick is still at 6000 units: what wins the axis is new motion, not the larger
    // deflection. Ten frames move the key's value by about 7 x 0.05 = 0.35.
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(GetActiveRacingAxisBinding(kAxisSteer)->device, &keyboard);
    EXPECT_STREQ(GetConfigValue("axisControl")->GetString(), "keyboard");

    GetConfigValue("axisControl")->SetString("joystick");
    ASSERT_TRUE(LoadInputConfig());
    EXPECT_EQ(GetActiveRacingAxisBinding(kAxisSteer)->device, &stick);
    EXPECT_EQ(GetActiveRacingAxisBinding(kAxisAccel)->device, &keyboard);  // the stick has no accel
}

TEST_F(DrivingControlsTest, ForceFeedbackGoesToTheSteeringDeviceWithItsGain)
{
    TestDevice wheel(kDeviceKindWheel, u"Wheel");
    TestDevice stick(kDeviceKindJoystick, u"Stick");
    devices = {&wheel, &stick};
    Apply("steer\n    wheel\n        axis x\n    joystick\n        axis x\n"
          "feedback\n    aligning 3\n    bumpy 0\n    engineVibration 1\n");
    ASSERT_EQ(GetActiveRacingAxisBinding(kAxisSteer)->device, &wheel);
    SetSteeringForce(0.4f);
    SetSteeringSpring(0.3f);                // "friction" missing: 2
    SetRoadVibration(120.0f, 0.5f);         // "bumpy" 0: nothing
    SetEngineVibration(50.0f, 0.8f);
    SetCollisionFeedback(0.5f);             // "collision" missing: 2
    StopSteeringForces();
    // Six calls but five records, as the road vibration with gain 0 sends nothing at all, not even
    // a zero force.
    ASSERT_EQ(wheel.forces.size(), 5u);
    EXPECT_EQ(wheel.forces[0].op, "constant");
    EXPECT_FLOAT_EQ(wheel.forces[0].a, 0.4f * 3 * 0.5f);
    EXPECT_EQ(wheel.forces[1].op, "spring");
    EXPECT_FLOAT_EQ(wheel.forces[1].a, 0.3f * 2 * 0.5f);
    EXPECT_EQ(wheel.forces[2].op, "vibration2");
    EXPECT_FLOAT_EQ(wheel.forces[2].a, 50.0f);  // periods pass unscaled
    EXPECT_FLOAT_EQ(wheel.forces[2].b, 0.8f * 1 * 0.5f);
    EXPECT_EQ(wheel.forces[3].op, "gain");
    EXPECT_FLOAT_EQ(wheel.forces[3].a, 0.5f);
    EXPECT_EQ(wheel.forces[4].op, "stop");

    // A negated axis takes the steering's force the other way round: it still pulls to the centre.
    Apply("steer\n    wheel\n        axis x\n        negate\nfeedback\n    aligning 3\n");
    SetSteeringForce(0.4f);
    ASSERT_FALSE(wheel.forces.empty());
    EXPECT_EQ(wheel.forces.back().op, "constant");
    EXPECT_FLOAT_EQ(wheel.forces.back().a, -0.4f * 3 * 0.5f);

    // Only a wheel has the aligning and friction effects.
    DeclareConfigString("axisControl", "unknown")->SetString("joystick");
    Apply("steer\n    wheel\n        axis x\n    joystick\n        axis x\nfeedback\n    aligning 3\n");
    // The gain of 3 makes no difference on a joystick: the aligning force and the spring are
    // dropped, leaving one record from three calls. The vibration's missing "bumpy" counts as 2,
    // so 1.0 x 2 x 0.5 = 1.0.
    ASSERT_EQ(GetActiveRacingAxisBinding(kAxisSteer)->device, &stick);
    SetSteeringForce(1.0f);
    SetSteeringSpring(1.0f);
    SetRoadVibration(100.0f, 1.0f);
    ASSERT_EQ(stick.forces.size(), 1u);
    EXPECT_EQ(stick.forces[0].op, "vibration");
    EXPECT_FLOAT_EQ(stick.forces[0].b, 1.0f);
}

TEST_F(DrivingControlsTest, TheUiBindingsTakeOverWithAFlush)
{
    // Static, so that the lambda can reach it without a capture. It is set to 0 again because a
    // static keeps its value when the test is repeated in one process.
    static int flushes = 0;
    flushes = 0;
    SetDrivingControlsFlush([] { ++flushes; });
    ASSERT_TRUE(LoadInputConfig());
    keyboard.Hold("up");
    Frame(1.0f);
    EXPECT_FLOAT_EQ(GetRacingAxisValue(kAxisAccel), 1.0f);
    EXPECT_FLOAT_EQ(GetUiAxisValue(kMenuTop), 0.0f);  // not evaluated while racing

    EnableUiInput(true);
    EXPECT_EQ(flushes, 1);
    EXPECT_TRUE(IsUiInputEnabled());
    Frame(0.05f);
    EXPECT_NEAR(GetUiAxisValue(kMenuTop), 0.5f, 1e-5f);  // 10 units a second
    EXPECT_FALSE(IsUiAxisAnalog(kMenuTop));
    // "up" is still held, so the 0 comes from the reset itself. With no Frame in between, the key
    // has no chance to move the axis again.
    ResetUiAxis(kMenuTop);
    EXPECT_FLOAT_EQ(GetUiAxisValue(kMenuTop), 0.0f);
    EnableUiInput(false);
    EXPECT_EQ(flushes, 1);
    // Removed so that a later switch to the UI does not call this test's counter.
    SetDrivingControlsFlush(nullptr);
}

TEST_F(DrivingControlsTest, ADisabledDeviceKindIsNeitherPolledNorRead)
{
    ASSERT_TRUE(LoadInputConfig());
    SetDeviceKindDisabled(kDeviceKindKeyboard, true);
    keyboard.Hold("right");
    keyboard.Tap("a");
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_FLOAT_EQ(GetRacingAxisValue(kAxisSteer), 0.0f);
    EXPECT_FALSE(ConsumeActionPress(kButtonShiftUp));
    SetDeviceKindDisabled(kDeviceKindKeyboard, false);
    Frame();
    EXPECT_TRUE(ConsumeActionPress(kButtonShiftUp));  // the press waited in the device
}

TEST_F(DrivingControlsTest, ActionNamesAndTheirLimits)
{
    EXPECT_EQ(ParseActionName("steer").racingAxis, kAxisSteer);
    EXPECT_EQ(ParseActionName("gear7").racingButton, 39);
    EXPECT_EQ(ParseActionName("right").menuDirection, kMenuRight);
    EXPECT_EQ(ParseActionName("option").uiAction, kUiOption);
    // Names match by case, so "Steer" finds nothing, and each of the four fields holds -1, which
    // adds up to -4.
    const ParsedAction none = ParseActionName("Steer");
    EXPECT_EQ(none.racingAxis + none.racingButton + none.menuDirection + none.uiAction, -4);
    EXPECT_EQ(ChatActionFromName("whisper"), kChatWhisper);
    // The count is one past the last valid index. Both ends of the range give "none" instead of
    // reading outside the names.
    EXPECT_STREQ(RacingButtonName(kRacingButtonCount), "none");
    EXPECT_STREQ(RacingButtonName(kButtonLookRight), "lookRight");
    EXPECT_STREQ(UiActionName(-1), "none");

    // A ninth binding of an action is ignored; an axis without bindings reads 0.
    std::vector<std::unique_ptr<TestDevice>> pads;
    // The list keeps plain pointers, so pads owns the devices and must hold them through the reads
    // below. Their addresses stay the same while the vector grows. One "gamepad" node gives a
    // binding to each pad, up to the limit.
    devices.clear();
    for (int i = 0; i < 9; ++i) {
        pads.push_back(std::make_unique<TestDevice>(kDeviceKindGamepad));
        devices.push_back(pads.back().get());
    }
    Apply("steer\n    gamepad\n        axis x\n");
    EXPECT_EQ(GetRacingAxisBindingCount(kAxisSteer), kMaxBindingsPerAction);
    EXPECT_EQ(GetRacingAxisValue(kAxisClutch), 0.0f);
    EXPECT_EQ(GetSteeringInput(), 0.0f);
}

}  // namespace
