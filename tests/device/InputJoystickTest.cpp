/*
 * Drives the input system with SDL virtual controllers and checks what the matching Device objects
 * report. A test attaches its controllers before StartInput, which lists them after the keyboard
 * (device 0) and the mouse (device 1), so the first controller is device 2. The test then moves
 * controls through its own SDL handle, and Frame polls the devices so that they take over the new
 * state. The fixture owns the handles and takes everything down again, so that no virtual
 * controller remains for the next test.
 */
#include "device/InputDevice.h"
#include "device/InputNames.h"
#include "device/InputSystem.h"
#include "tests/support/LogCapture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Brings up SDL's event and joystick subsystems around each test, but leaves StartInput to the
// test, because the controllers have to exist first. The log is a member, so it is already
// capturing when the test calls StartInput.
class InputJoystickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    }

    void TearDown() override
    {
        // The order matters: the test's handles are closed and the input system is stopped while
        // SDL is still running, then the virtual devices go, and SDL's subsystems come last.
        for (SDL_Joystick* joystick : handles)
            SDL_JoystickClose(joystick);
        StopInput();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // Counts down because detaching a device shifts the indexes of those after it; counting up
        // would skip some.
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            SDL_JoystickDetachVirtual(i);
        SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK);
    }

    // Attaches a virtual controller and keeps a handle to move its controls.
    SDL_Joystick* Attach(SDL_JoystickType type, int axes, int buttons, int hats)
    {
        const int index = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns one.
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
        handles.push_back(joystick);
        return joystick;
    }

    // Empties SDL's event queue before and after the poll, so a device that looked for its changes
    // in the queue at poll time would find none.
    void Frame()
    {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        PollInputDevices();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    LogCapture log;
    // Open handles, which TearDown closes. A test that closes one itself must take it out of here,
    // or it would be closed twice.
    std::vector<SDL_Joystick*> handles;
};

TEST_F(InputJoystickTest, PadWithSixAxesSixteenButtonsAndAHat)
{
    SDL_Joystick* pad = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 16, 1);
    ASSERT_TRUE(StartInput());
    // Keyboard, mouse and the pad.
    ASSERT_EQ(GetInputDeviceCount(), 3);
    Device* joystick = GetInputDevice(2);
    EXPECT_EQ(joystick->Kind(), kDeviceKindGamepad);
    EXPECT_FALSE(joystick->Name().empty());

    // Button n has the index 101 + n, so 16 buttons run from 101 to 116.
    ASSERT_EQ(joystick->Buttons().size(), 16u);
    EXPECT_EQ(joystick->Buttons()[0].index, 101);
    EXPECT_EQ(joystick->Buttons()[15].index, 116);
    // Six axes and one hat make seven entries. The hat's index is 8 although it is entry 6, so a
    // position in this list is not always an axis index.
    ASSERT_EQ(joystick->Axes().size(), 7u);
    EXPECT_EQ(joystick->Axes()[5].index, 5);
    EXPECT_EQ(joystick->Axes()[6].index, 8);  // the hat is pov0

    // SDL's full range of -32768 to 32767 becomes -10000 to 10000, with both ends reached exactly.
    SDL_JoystickSetVirtualAxis(pad, 0, 32767);
    SDL_JoystickSetVirtualAxis(pad, 1, -32768);
    SDL_JoystickSetVirtualAxis(pad, 3, 0);
    // A hat reads as an angle in hundredths of a degree clockwise from up: right-up is 45 degrees,
    // so 4500. Centred reads as -1, because 0 is already the direction up.
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHTUP);
    Frame();
    EXPECT_EQ(joystick->GetAxis(0), 10000);
    EXPECT_EQ(joystick->GetAxis(1), -10000);
    EXPECT_EQ(joystick->GetAxis(3), 0);
    EXPECT_EQ(joystick->GetAxis(AxisIndexFromName("pov0")), 4500);
    EXPECT_EQ(joystick->GetAxis(AxisIndexFromName("pov1")), -1);  // no such hat: centred
    EXPECT_EQ(joystick->GetAxis(kNoAxis), 0);

    // The pad's axis is still at its far end. The poll after the reset must not bring the old
    // value back, since the axis has not moved.
    joystick->ResetAxis(0);
    EXPECT_EQ(joystick->GetAxis(0), 0);
    Frame();
    EXPECT_EQ(joystick->GetAxis(0), 0);  // until it next moves
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_CENTERED);
    Frame();
    EXPECT_EQ(joystick->GetAxis(8), -1);
}

// A controller button yields its press when it is let go, while the keyboard and the mouse yield
// theirs when the key or button goes down.
TEST_F(InputJoystickTest, ButtonCountsAsPressedOnItsRelease)
{
    SDL_Joystick* pad = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 16, 1);
    ASSERT_TRUE(StartInput());
    Device* joystick = GetInputDevice(2);
    const int button3 = KeyIndexFromName("button3");

    SDL_JoystickSetVirtualButton(pad, 3, SDL_PRESSED);
    Frame();
    EXPECT_TRUE(joystick->IsButtonDown(button3));
    EXPECT_FALSE(joystick->IsButtonUp(button3));
    EXPECT_FALSE(joystick->WasButtonPressed(button3, false));
    Frame();
    EXPECT_FALSE(joystick->WasButtonPressed(button3, false));

    SDL_JoystickSetVirtualButton(pad, 3, SDL_RELEASED);
    Frame();
    EXPECT_FALSE(joystick->IsButtonDown(button3));
    // With true the press is kept for the next question; with false it is used up, so the last of
    // the three questions fails.
    EXPECT_TRUE(joystick->WasButtonPressed(button3, true));
    EXPECT_TRUE(joystick->WasButtonPressed(button3, false));
    EXPECT_FALSE(joystick->WasButtonPressed(button3, false));

    // A press and release between two polls still counts once.
    SDL_JoystickSetVirtualButton(pad, 15, SDL_PRESSED);
    // Makes SDL take in the press before the release is set. Without this the release would
    // overwrite it and SDL would see no change at all.
    SDL_JoystickUpdate();
    SDL_JoystickSetVirtualButton(pad, 15, SDL_RELEASED);
    Frame();
    EXPECT_TRUE(joystick->WasButtonPressed(KeyIndexFromName("button15"), false));

    // 100 and 117 lie just outside the pad's indexes 101 to 116 and are answered with false.
    EXPECT_FALSE(joystick->IsButtonDown(100));
    EXPECT_FALSE(joystick->IsButtonDown(117));
    EXPECT_FALSE(joystick->WasButtonPressed(kNoKey, false));
    EXPECT_FALSE(joystick->IsComboDown(KeyCombo::Parse("button3")));
    EXPECT_FALSE(joystick->WasComboPressed(KeyCombo::Parse("button3"), false));
}

TEST_F(InputJoystickTest, ResetForgetsPressesAndReadsTheStateNow)
{
    SDL_Joystick* pad = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 16, 1);
    ASSERT_TRUE(StartInput());
    Device* joystick = GetInputDevice(2);

    SDL_JoystickSetVirtualButton(pad, 0, SDL_PRESSED);
    Frame();
    // This release would complete a press of button 0, but it has not been polled when the devices
    // are released.
    SDL_JoystickSetVirtualButton(pad, 0, SDL_RELEASED);
    SDL_JoystickSetVirtualButton(pad, 1, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(pad, 2, 32767);
    ReleaseInputDevices();
    Frame();
    // SDL's own state moves on here, while the device keeps its old value.
    SDL_JoystickUpdate();
    EXPECT_EQ(joystick->GetAxis(2), 0);  // not polled while released

    // Acquiring alone brings the device up to date, before any poll: button 1 is down and axis 2
    // is at its end. The release of button 0 is taken over as state and not as a press, and the
    // later poll must not find one either.
    AcquireInputDevices();
    EXPECT_FALSE(joystick->WasButtonPressed(101, false));
    EXPECT_TRUE(joystick->IsButtonDown(102));
    EXPECT_EQ(joystick->GetAxis(2), 10000);
    Frame();
    EXPECT_FALSE(joystick->WasButtonPressed(101, false));
}

TEST_F(InputJoystickTest, DeviceKindsComeFromTheControllerType)
{
    // Devices are listed in the order of attachment, so these become devices 2, 3 and 4. A
    // controller of unknown type counts as a joystick.
    Attach(SDL_JOYSTICK_TYPE_WHEEL, 3, 4, 0);
    Attach(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 3, 4, 1);
    Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
    ASSERT_TRUE(StartInput());
    ASSERT_EQ(GetInputDeviceCount(), 5);
    EXPECT_EQ(GetInputDevice(0)->Kind(), kDeviceKindKeyboard);
    EXPECT_EQ(GetInputDevice(1)->Kind(), kDeviceKindMouse);
    EXPECT_EQ(GetInputDevice(2)->Kind(), kDeviceKindWheel);
    EXPECT_EQ(GetInputDevice(3)->Kind(), kDeviceKindJoystick);
    EXPECT_EQ(GetInputDevice(4)->Kind(), kDeviceKindJoystick);
    EXPECT_EQ(GetInputDevice(5), nullptr);
    EXPECT_EQ(GetInputDevice(-1), nullptr);
}

TEST_F(InputJoystickTest, NineControllersKeepEightDevicesInAll)
{
    for (int i = 0; i < 9; ++i)
        Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 16, 1);
    ASSERT_TRUE(StartInput());
    EXPECT_EQ(GetInputDeviceCount(), kMaxInputDevices);
    // Keyboard and mouse take two of the eight places, which leaves six for controllers. Three are
    // turned away, but the message appears once.
    EXPECT_EQ(log.Count("Maximum number of input devices 8 exceeded."), 1);

    // The listed ones are the first six, in SDL's order.
    SDL_JoystickSetVirtualAxis(handles[5], 0, 32767);
    // handles[5] is the sixth controller and so device 2 + 5 = 7, the last one. The seventh has no
    // device that could show its movement.
    SDL_JoystickSetVirtualAxis(handles[6], 0, 32767);
    Frame();
    EXPECT_EQ(GetInputDevice(7)->GetAxis(0), 10000);
}

TEST_F(InputJoystickTest, DetachedControllerIsLeftCentredAndHarmless)
{
    SDL_Joystick* pad = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 16, 1);
    ASSERT_TRUE(StartInput());
    Device* joystick = GetInputDevice(2);
    // Half of SDL's range gives half of 10000.
    SDL_JoystickSetVirtualAxis(pad, 0, 16384);
    Frame();
    ASSERT_EQ(joystick->GetAxis(0), 5000);
    SDL_JoystickClose(pad);
    // The handle was closed just above, so TearDown must not close it again.
    handles.clear();
    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0);
    Frame();
    EXPECT_EQ(joystick->GetAxis(0), 0);  // SDL centres a controller that goes away
    // The Device outlives its controller: it stays in the list, and a force sent to it must not
    // fail or change its axes.
    joystick->SetConstantForce(0.5f);
    Frame();
    EXPECT_EQ(GetInputDeviceCount(), 3);
    EXPECT_EQ(joystick->GetAxis(0), 0);
}

}  // namespace
