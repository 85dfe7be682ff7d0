// Rebinding the driving controls: catching a key, a key pair or an axis, writing it as the n-th
// binding of an action, and the labels and short texts of bindings.

#include "tests/support/ControlsTestSupport.h"
#include "tests/support/TestPaths.h"

#include "game/BindingCapture.h"
#include "core/DataNode.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "tests/support/LogCapture.h"

#include <memory>

using namespace controls_test;

namespace {

class BindingCaptureTest : public ControlsFixture {
protected:
    BindingCaptureTest()
    {
        CreateResourceManager(GameSourcePath("/Asset"));
        ClearStringTable();
        EXPECT_TRUE(LoadStringTable("Data/string/english.g"));
    }
    ~BindingCaptureTest() override
    {
        ClearStringTable();
        DestroyResourceManager();
    }

    // The binding nodes of an action in the applied tree, as "name" or "name key=value ...".
    std::vector<std::string> Bindings(const char* action)
    {
        std::vector<std::string> out;
        const DataNode* node = GetInputConfig()->FindChild(action);
        for (const DataNode* b = node ? node->FirstChild() : nullptr; b; b = b->Next())
            out.push_back(FormatNodeInline(b));
        return out;
    }

    LogCapture log;
};

TEST_F(BindingCaptureTest, AKeyBecomesTheNthBindingAndTheChatKeyIsRefused)
{
    ASSERT_TRUE(LoadInputConfig());
    BeginBindingCapture();
    EXPECT_FALSE(DetectButtonPress());
    keyboard.Hold("return");  // "chat"
    EXPECT_FALSE(DetectButtonPress());
    EXPECT_EQ(keyboard.resets, 1);
    keyboard.Hold("return", false);
    keyboard.Hold("k");
    ASSERT_TRUE(DetectButtonPress());
    SetRacingButtonBinding(kButtonHorn, 0);
    EndBindingCapture();
    EXPECT_EQ(Bindings("horn"), std::vector<std::string>{"keyboard button k"});
    keyboard.Hold("k", false);

    // The new binding is live.
    keyboard.Tap("k");
    PollInput();
    EXPECT_TRUE(ConsumeActionPress(kButtonHorn));

    // Binding 3 of a one-binding action: two "none" first.
    BeginBindingCapture();
    keyboard.Hold("j");
    ASSERT_TRUE(DetectButtonPress());
    SetRacingButtonBinding(kButtonShiftDown, 3);
    EXPECT_EQ(Bindings("shiftDown"), (std::vector<std::string>{"keyboard button z", "none", "none", "keyboard button j"}));
    EXPECT_EQ(GetRacingButtonBindingCount(kButtonShiftDown), 2);

    // A UI action; and a cleared binding.
    SetUiButtonBinding(kUiNextTab, 1);
    EXPECT_EQ(Bindings("nextTab"), (std::vector<std::string>{"keyboard button tab", "keyboard button j"}));
    ClearUiButtonBinding(kUiNextTab, 0);
    EXPECT_EQ(Bindings("nextTab"), (std::vector<std::string>{"none", "keyboard button j"}));
    ClearRacingButtonBinding(kButtonHorn, 0);
    EXPECT_EQ(GetRacingButtonBindingCount(kButtonHorn), 0);
}

TEST_F(BindingCaptureTest, BindingIndexesOutsideZeroToSevenAreRefused)
{
    ASSERT_TRUE(LoadInputConfig());
    BeginBindingCapture();
    keyboard.Hold("k");
    ASSERT_TRUE(DetectButtonPress());
    const std::string before = FormatDocument(GetInputConfig());
    SetRacingButtonBinding(kButtonHorn, 8);
    ClearRacingAxisBinding(kAxisSteer, -1);
    ClearUiAxisBinding(kMenuTop, 1000000);
    SetRacingButtonBinding(kRacingButtonCount, 0);  // no such action
    EXPECT_EQ(GetRacingButtonLabel(kButtonHorn, 9), u"none");
    EXPECT_EQ(GetRacingAxisLabel(kAxisSteer, 8), u"none");
    EXPECT_EQ(FormatDocument(GetInputConfig()), before);
    EXPECT_TRUE(log.Has("BindingCapture: binding index refused; operation=SetRacingButtonBinding index=8")) << log.All();
    EXPECT_TRUE(log.Has("BindingCapture: binding index refused; operation=ClearUiAxisBinding index=1000000"));
    EXPECT_TRUE(log.Has("BindingCapture: action refused; operation=SetRacingButtonBinding"));
    // Seven is the last index there is.
    ClearRacingButtonBinding(kButtonHorn, 7);
    EXPECT_EQ(Bindings("horn").size(), 8u);
}

TEST_F(BindingCaptureTest, AKeyTappedBetweenTwoLooksIsCaughtButAnEarlierPressIsNot)
{
    ASSERT_TRUE(LoadInputConfig());
    keyboard.Tap("m");  // before the capture
    BeginBindingCapture();
    EXPECT_FALSE(DetectButtonPress());
    keyboard.Tap("k");  // down and up before the next look
    ASSERT_TRUE(DetectButtonPress());
    SetRacingButtonBinding(kButtonHorn, 0);
    EndBindingCapture();
    EXPECT_EQ(Bindings("horn"), std::vector<std::string>{"keyboard button k"});
    // A tap of the chat key is refused as a held one is.
    BeginBindingCapture();
    keyboard.Tap("return");
    EXPECT_FALSE(DetectButtonPress());
    EndBindingCapture();
}

TEST_F(BindingCaptureTest, AnEmptyAxisCellReadsAsAnEmptyButtonCell)
{
    ASSERT_TRUE(LoadInputConfig());
    ClearRacingAxisBinding(kAxisSteer, 0);
    ClearUiAxisBinding(kMenuTop, 0);
    ClearRacingButtonBinding(kButtonHorn, 0);
    const std::u16string empty = GetRacingButtonLabel(kButtonHorn, 0);
    EXPECT_NE(empty, u"none") << "the string table's text, not the data's word";
    EXPECT_EQ(GetRacingAxisLabel(kAxisSteer, 0), empty);
    EXPECT_EQ(GetUiAxisLabel(kMenuTop, 0), empty);
}

TEST_F(BindingCaptureTest, KeyPairsForAxes)
{
    TestDevice pad(kDeviceKindGamepad);
    devices.push_back(&pad);
    ASSERT_TRUE(LoadInputConfig());
    BeginBindingCapture();
    keyboard.Hold("j");
    EXPECT_TRUE(DetectAxisMotion());  // the first key
    keyboard.Hold("j", false);
    EXPECT_FALSE(DetectAxisMotion());
    keyboard.Hold("j");
    EXPECT_FALSE(DetectAxisMotion());  // the same key again is no second key
    keyboard.Hold("j", false);
    pad.Hold("button3");
    EXPECT_FALSE(DetectAxisMotion());  // nor a key of another device
    pad.Hold("button3", false);
    keyboard.Hold("l");
    EXPECT_TRUE(DetectAxisMotion());
    // Steering asks for the right-hand key first: it steers right, down the axis; the second
    // (left-hand) key steers left, up the axis.
    SetRacingAxisBinding(kAxisSteer, 0);
    EXPECT_EQ(Bindings("steer")[0], "keyboard(inc l, dec j)");

    // A first key alone is an "inc" of any other axis.
    keyboard.Hold("l", false);
    BeginBindingCapture();
    keyboard.Hold("u");
    EXPECT_TRUE(DetectAxisMotion());
    SetRacingAxisBinding(kAxisClutch, 0);
    EXPECT_EQ(Bindings("clutch"), std::vector<std::string>{"keyboard inc u"});
    EXPECT_EQ(GetRacingAxisLabel(kAxisSteer, 0), u"+ l, - j");
    EXPECT_EQ(GetRacingAxisLabel(kAxisClutch, 0), u"+ u");
}

TEST_F(BindingCaptureTest, AxesAreWrittenByTheirTravelAndTheirDevice)
{
    struct Case {
        const char* what;
        int kind;
        int action;       // racing axis
        int rest;         // raw units at the start
        int moved;        // raw units after the motion
        const char* written;
    };
    const Case cases[] = {
        {"a pedal pressed through", kDeviceKindWheel, kAxisAccel, -10000, 10000, "wheel(axis y, scale pos)"},
        {"a pedal resting high, pressed down", kDeviceKindWheel, kAxisBrake, 10000, -10000,
         "wheel(axis y, negate, scale pos)"},
        {"a centred stick pushed", kDeviceKindGamepad, kAxisAccel, 0, 9000, "gamepad(axis y, clip pos, deadzone .01)"},
        {"a centred stick pulled", kDeviceKindGamepad, kAxisBrake, 0, -9000,
         "gamepad(axis y, negate, clip pos, deadzone .01)"},
        {"a joystick on the throttle", kDeviceKindJoystick, kAxisAccel, 0, 9000,
         "joystick(axis y, clip pos, deadzone .1, smooth 30)"},
        {"a joystick steering", kDeviceKindJoystick, kAxisSteer, 0, 9000, "joystick(axis y, negate, deadzone .1, smooth 30)"},
        {"a pad steering the other way", kDeviceKindGamepad, kAxisSteer, 0, -9000, "gamepad(axis y, deadzone .01)"},
    };
    for (const Case& c : cases) {
        TestDevice device(c.kind);
        devices = {&keyboard, &device};
        ASSERT_TRUE(LoadInputConfig());
        device.SetAxis(1, c.rest);
        BeginBindingCapture();
        EXPECT_FALSE(DetectAxisMotion()) << c.what;
        device.SetAxis(1, c.moved);
        ASSERT_TRUE(DetectAxisMotion()) << c.what;
        SetRacingAxisBinding(c.action, 0);
        EXPECT_EQ(Bindings(RacingAxisName(c.action))[0], c.written) << c.what;
        ShutdownInput();
    }
}

TEST_F(BindingCaptureTest, SmallMotionsAndASecondAxisAreNotCaught)
{
    TestDevice pad(kDeviceKindGamepad);
    devices = {&keyboard, &pad};
    ASSERT_TRUE(LoadInputConfig());
    pad.SetAxis(0, 5000);
    BeginBindingCapture();
    pad.SetAxis(0, 7900);  // not far enough from the centre
    EXPECT_FALSE(DetectAxisMotion());
    pad.SetAxis(0, 9000);  // far enough, but 4000 of travel only... plus what came before: 5000 -> 9000
    EXPECT_FALSE(DetectAxisMotion());
    pad.SetAxis(2, -10000);
    ASSERT_TRUE(DetectAxisMotion());
    pad.SetAxis(3, 10000);
    EXPECT_FALSE(DetectAxisMotion());  // another axis after the first
    SetRacingAxisBinding(kAxisBrake, 1);
    EXPECT_EQ(Bindings("brake")[1], "gamepad(axis z, negate, clip pos, deadzone .01)");
    // Without anything caught a set writes nothing.
    BeginBindingCapture();
    const std::string before = FormatDocument(GetInputConfig());
    SetRacingAxisBinding(kAxisBrake, 2);
    SetRacingButtonBinding(kButtonHorn, 2);
    EXPECT_EQ(FormatDocument(GetInputConfig()), before);
}

TEST_F(BindingCaptureTest, LabelsAndShortTexts)
{
    TestDevice wheel(kDeviceKindWheel);
    devices.push_back(&wheel);
    WriteFile(kInputBindingsFile, std::string(kDefaults) + "pause\n    keyboard\n        button nosuchkey\n");
    ASSERT_TRUE(LoadInputConfig());
    EXPECT_EQ(GetRacingButtonLabel(kButtonHorn, 0), u"h");
    EXPECT_EQ(GetChatLabel(kChatWhisper, 0), u"lshift + w");
    EXPECT_EQ(GetRacingButtonLabel(kButtonShiftUp, 1), u"Button E");  // the wheel's own name of button4
    EXPECT_EQ(GetRacingButtonLabel(kButtonPause, 0), u"Unknown");
    EXPECT_EQ(GetRacingAxisLabel(kAxisSteer, 0), u"+ left, - right");
    EXPECT_EQ(GetRacingAxisLabel(kAxisAccel, 1), u"Y Axis+");
    EXPECT_EQ(GetRacingAxisLabel(kAxisSteer, 1), u"No joystick");
    EXPECT_EQ(GetRacingAxisLabel(kAxisClutch, 0), u"Not set");   // as an empty button cell reads
    EXPECT_EQ(GetUiAxisLabel(kMenuTop, 0), u"+ up");
    EXPECT_EQ(GetUiButtonLabel(kUiNextTab, 0), u"tab");
    // A label beyond the bindings makes "none" places up to it.
    EXPECT_EQ(GetRacingButtonLabel(kButtonHorn, 2), u"Not set");
    EXPECT_EQ(GetInputConfig()->FindChild("horn")->ChildCount(), 3);

    devices.pop_back();  // the wheel unplugged
    EXPECT_EQ(GetRacingButtonLabel(kButtonShiftUp, 1), u"No wheel");

    EXPECT_EQ(GetRacingButtonText("keyboard", kButtonHorn), "h");
    EXPECT_EQ(GetRacingButtonText("gamepad", kButtonHorn), "none");
    EXPECT_EQ(GetAxisBindingShortText("wheel", kAxisAccel, true), "y+");
    EXPECT_EQ(GetAxisBindingShortText("keyboard", kAxisSteer, true), "left");
    EXPECT_EQ(GetAxisBindingShortText("keyboard", kAxisSteer, false), "right");
    EXPECT_EQ(GetAxisBindingShortText("keyboard", kAxisAccel, false), "none");
    EXPECT_EQ(GetAxisBindingShortText("gamepad", kAxisSteer, true), "none");
}

TEST_F(BindingCaptureTest, BothStringTablesHoldTheLabels)
{
    for (const char* file : {"Data/string/english.g", "Data/string/korean.g"}) {
        ClearStringTable();
        ASSERT_TRUE(LoadStringTable(file)) << file;
        for (const char* key : {"control_keyboard_nf", "control_mouse_nf", "control_joystick_nf", "control_gamepad_nf",
                                "control_wheel_nf", "control_none_nf", "unknown"})
            EXPECT_TRUE(HasStringTableEntry(key)) << file << " " << key;
    }
}

TEST_F(BindingCaptureTest, GetOrCreateChildNodeFillsWithNone)
{
    DataNode tree("t");
    DataNode* third = GetOrCreateChildNode("horn", &tree, 2);
    ASSERT_NE(third, nullptr);
    EXPECT_STREQ(third->Name(), "none");
    EXPECT_EQ(tree.FindChild("horn")->ChildCount(), 3);
    EXPECT_EQ(GetOrCreateChildNode("horn", &tree, 0), tree.FindChild("horn")->FirstChild());
    EXPECT_EQ(tree.FindChild("horn")->ChildCount(), 3);
    EXPECT_EQ(GetOrCreateChildNode("horn", &tree, -1), nullptr);
    EXPECT_EQ(GetOrCreateChildNode("horn", nullptr, 0), nullptr);
}

}  // namespace
