// The driving controls over the real input devices: SDL key events reaching the keyboard, and
// SDL's virtual joysticks as a stick, a pad and a wheel, with the game's own default bindings.

#include "game/BindingCapture.h"
#include "game/DrivingControls.h"
#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "device/InputDevice.h"
#include "device/InputNames.h"
#include "device/InputSystem.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

void PushKey(SDL_Scancode code, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = code;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

class DrivingControlsInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        fs::remove_all("Resource");
        fs::remove(kInputBindingsFile);
        fs::create_directories("Resource/Data");
        fs::copy_file(GameSourcePath("/Asset/Data/racingConfig.g"), "Resource/Data/racingConfig.g");
        DeclareConfigFloat("steerSensitivity", 2.0f);
        DeclareConfigString("axisControl", "unknown");
    }

    void TearDown() override
    {
        ShutdownInput();
        for (SDL_Joystick* joystick : handles)
            SDL_JoystickClose(joystick);
        StopInput();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            SDL_JoystickDetachVirtual(i);
        SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK);
        ClearConfigValues();
        fs::remove_all("Resource");
        fs::remove(kInputBindingsFile);
    }

    SDL_Joystick* Attach(SDL_JoystickType type)
    {
        const int index = SDL_JoystickAttachVirtual(type, 6, 16, 1);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
        handles.push_back(joystick);
        return joystick;
    }

    // One frame of the game: the devices polled, then the controls polled and evaluated.
    void Frame(float seconds = 0.005f)
    {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        PollInputDevices();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        PollInput();
        UpdateAxes(seconds, 0.0f);
    }

    std::vector<SDL_Joystick*> handles;
    LogCapture log;
};

TEST_F(DrivingControlsInputTest, TheKeyboardSteersAndShifts)
{
    ASSERT_TRUE(StartInput());
    ASSERT_TRUE(LoadInputConfig());
    // Steering counts positive to the left, as the car's steering angle does.
    PushKey(SDL_SCANCODE_RIGHT, true);
    for (int i = 0; i < 100; ++i)
        Frame();
    ASSERT_FLOAT_EQ(GetRacingAxisValue(kAxisSteer), -1.0f);
    PushKey(SDL_SCANCODE_RIGHT, false);
    PushKey(SDL_SCANCODE_LEFT, true);
    int steps = 0;
    while (GetRacingAxisValue(kAxisSteer) < 1.0f && steps < 1000) {
        Frame();
        ++steps;
    }
    EXPECT_GE(steps * 0.005f, 0.28f);
    EXPECT_LE(steps * 0.005f, 0.30f);
    PushKey(SDL_SCANCODE_LEFT, false);

    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_A, false);
    Frame();
    EXPECT_TRUE(ConsumeActionPress(kButtonShiftUp));
    EXPECT_FALSE(ConsumeActionPress(kButtonShiftUp));
}

// While a text field has the keyboard the bindings rest: a suspended set reads no key, held or
// pressed, and its axes stay at rest; taken back, it reads what is held at once but not the press
// that ended the typing (Escape leaving the chat must not also open the menu).
TEST_F(DrivingControlsInputTest, ASuspendedSetReadsNoKeyAndComesBackWithoutThePressThatEndedIt)
{
    ASSERT_TRUE(StartInput());
    ASSERT_TRUE(LoadInputConfig());
    SetInputBlocked(kInputSetRacing, true);
    EXPECT_TRUE(IsInputBlocked(kInputSetRacing));
    EXPECT_FALSE(IsInputBlocked(kInputSetInterface));
    PushKey(SDL_SCANCODE_RIGHT, true);
    PushKey(SDL_SCANCODE_A, true);
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_FLOAT_EQ(GetRacingAxisValue(kAxisSteer), 0.0f);
    EXPECT_FALSE(IsActionDown(kButtonShiftUp));
    EXPECT_FALSE(ConsumeActionPress(kButtonShiftUp));
    PushKey(SDL_SCANCODE_A, false);
    Frame();

    SetInputBlocked(kInputSetRacing, false);
    PushKey(SDL_SCANCODE_A, true);
    Frame();
    EXPECT_FALSE(ConsumeActionPress(kButtonShiftUp)) << "the press of the frame the set came back in";
    EXPECT_TRUE(IsActionDown(kButtonShiftUp)) << "what is held reads at once";
    PushKey(SDL_SCANCODE_A, false);
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_FLOAT_EQ(GetRacingAxisValue(kAxisSteer), -1.0f) << "the held key steers again";
    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_A, false);
    Frame();
    EXPECT_TRUE(ConsumeActionPress(kButtonShiftUp));

    // The interface set alike, while the menus have the input.
    EnableUiInput(true);
    SetInputBlocked(kInputSetInterface, true);
    PushKey(SDL_SCANCODE_ESCAPE, true);
    PushKey(SDL_SCANCODE_ESCAPE, false);
    Frame();
    EXPECT_FALSE(ConsumeUiActionPress(kUiMainMenu));
    SetInputBlocked(kInputSetInterface, false);
    PushKey(SDL_SCANCODE_ESCAPE, true);
    PushKey(SDL_SCANCODE_ESCAPE, false);
    Frame();
    EXPECT_FALSE(ConsumeUiActionPress(kUiMainMenu)) << "the Escape that left the text field";
    PushKey(SDL_SCANCODE_ESCAPE, true);
    PushKey(SDL_SCANCODE_ESCAPE, false);
    Frame();
    EXPECT_TRUE(ConsumeUiActionPress(kUiMainMenu));
    EnableUiInput(false);
}

TEST_F(DrivingControlsInputTest, AMovedJoystickTakesTheSteeringAndKeepsItAtTheNextStart)
{
    SDL_Joystick* stick = Attach(SDL_JOYSTICK_TYPE_FLIGHT_STICK);
    ASSERT_TRUE(StartInput());
    ASSERT_EQ(GetInputDeviceCount(), 3);
    ASSERT_EQ(GetInputDevice(2)->Kind(), kDeviceKindJoystick);
    ASSERT_TRUE(LoadInputConfig());
    ASSERT_EQ(GetRacingAxisBindingCount(kAxisSteer), 2);
    Frame();
    EXPECT_EQ(GetActiveRacingAxisBinding(kAxisSteer)->device->Kind(), kDeviceKindKeyboard);
    EXPECT_STREQ(GetConfigValue("axisControl")->GetString(), "keyboard");

    SDL_JoystickSetVirtualAxis(stick, 0, 32767);   // pushed right: steering right
    Frame();
    Frame();
    EXPECT_EQ(GetActiveRacingAxisBinding(kAxisSteer)->device->Kind(), kDeviceKindJoystick);
    EXPECT_STREQ(GetConfigValue("axisControl")->GetString(), "joystick");
    EXPECT_FLOAT_EQ(GetRacingAxisValue(kAxisSteer), -1.0f);

    SaveInputConfig();
    ShutdownInput();
    SDL_JoystickSetVirtualAxis(stick, 0, 0);
    Frame();
    ASSERT_TRUE(LoadInputConfig());
    EXPECT_EQ(GetActiveRacingAxisBinding(kAxisSteer)->device->Kind(), kDeviceKindJoystick);
}

TEST_F(DrivingControlsInputTest, CapturingAWheelsPedalAndAPadsStick)
{
    SDL_Joystick* wheel = Attach(SDL_JOYSTICK_TYPE_WHEEL);
    SDL_Joystick* pad = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    SDL_JoystickSetVirtualAxis(wheel, 2, -32768);  // the pedal rests at one end
    ASSERT_TRUE(StartInput());
    ASSERT_EQ(GetInputDevice(2)->Kind(), kDeviceKindWheel);
    ASSERT_EQ(GetInputDevice(3)->Kind(), kDeviceKindGamepad);
    ASSERT_TRUE(LoadInputConfig());
    Frame();

    BeginBindingCapture();
    SDL_JoystickSetVirtualAxis(wheel, 2, 32767);
    Frame();
    ASSERT_TRUE(DetectAxisMotion());
    SetRacingAxisBinding(kAxisAccel, 1);
    EXPECT_EQ(FormatNodeInline(GetInputConfig()->Find("accel")->ChildAt(1)), "wheel(axis z, scale pos)");

    BeginBindingCapture();
    SDL_JoystickSetVirtualAxis(pad, 3, 30000);
    Frame();
    ASSERT_TRUE(DetectAxisMotion());
    SetRacingAxisBinding(kAxisBrake, 1);
    EXPECT_EQ(FormatNodeInline(GetInputConfig()->Find("brake")->ChildAt(1)), "gamepad(axis rx, clip pos, deadzone .01)");
    EndBindingCapture();

    // The new pad binding brakes once it moves from where it rested when the controls were applied.
    SDL_JoystickSetVirtualAxis(pad, 3, 0);
    Frame();
    Frame();
    SDL_JoystickSetVirtualAxis(pad, 3, 30000);
    Frame();
    EXPECT_EQ(GetActiveRacingAxisBinding(kAxisBrake)->device->Kind(), kDeviceKindGamepad);
    EXPECT_GT(GetRacingAxisValue(kAxisBrake), 0.5f);
    EXPECT_EQ(GetRacingAxisLabel(kAxisBrake, 1), u"X Rotation+");
}

}  // namespace
