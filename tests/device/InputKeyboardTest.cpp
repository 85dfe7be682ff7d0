/*
 * Feeds made-up SDL key events to the input system and checks the keyboard device: held keys,
 * presses that wait to be asked for, key combinations, and losing and regaining the application's
 * focus. PushKey queues an event, and Frame empties that queue before it polls, so the input
 * system has to notice events as they are pushed and cannot read them from the queue later. Held
 * state and waiting presses are separate: a key can be up again while its press still waits. Most
 * tests therefore push, run a frame and then ask about both.
 */
#include "core/Log.h"
#include "device/InputDevice.h"
#include "device/InputNames.h"
#include "device/InputSystem.h"
#include "device/KeyCombo.h"
#include "platform/InputBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// Only the scancode names the key; the keycode stays zero, so the device cannot rely on it. A
// failed push is recorded as a test failure, but the ASSERT leaves just this helper and the test
// runs on.
void PushKey(SDL_Scancode code, bool down, bool repeat = false)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = code;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// One frame of the main loop: the queue is drained (by the window layer in the game), then the
// devices are polled.
void Frame()
{
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    PollInputDevices();
}

// Starts the input system anew for each test, so no held key or waiting press carries over. The
// device pointer is used only between StartInput and StopInput.
class InputKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartInput());
        // At least two, not exactly two, because controllers connected to the machine may be
        // listed as well.
        ASSERT_GE(GetInputDeviceCount(), 2);
        keyboard = GetInputDevice(0);
        ASSERT_EQ(keyboard->Kind(), kDeviceKindKeyboard);
    }

    void TearDown() override
    {
        StopInput();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    Device* keyboard = nullptr;
};

TEST_F(InputKeyboardTest, ListsItsKeysByName)
{
    EXPECT_EQ(keyboard->Name(), u"Keyboard");
    ASSERT_EQ(int(keyboard->Buttons().size()), kKeyboardKeyCount);
    // On the keyboard a key's place in the list is also its index, unlike the buttons of the mouse
    // and of controllers, whose indexes start at 101.
    EXPECT_EQ(keyboard->Buttons()[28].name, u"lcontrol");
    EXPECT_EQ(keyboard->Buttons()[28].index, 28);
    EXPECT_TRUE(keyboard->Axes().empty());
}

TEST_F(InputKeyboardTest, EveryKeyIsReachedFromSdl)
{
    // Which key index each SDL scancode reaches through the whole path.
    int reachedBy[kKeyboardKeyCount] = {};
    // Starts at 1 because 0 is SDL's unknown scancode. Scancodes that reach no key leave down at
    // -1 and are passed over.
    for (int sdl = 1; sdl < SDL_NUM_SCANCODES; ++sdl) {
        PushKey(SDL_Scancode(sdl), true);
        Frame();
        int down = -1;
        for (int key = 0; key < kKeyCount; ++key) {
            // The previous round released its key, so a second key found here must come from the
            // same scancode.
            if (keyboard->IsButtonDown(key)) {
                EXPECT_EQ(down, -1) << "scancode " << sdl << " holds two keys";
                down = key;
            }
        }
        if (down >= 0) {
            ++reachedBy[down];
            EXPECT_TRUE(keyboard->WasButtonPressed(down, false));
            const std::string sdlName = SDL_GetScancodeName(SDL_Scancode(sdl));
            // Letters and digits carry the same name on both sides.
            if (sdlName.size() == 1 && std::isalnum(static_cast<unsigned char>(sdlName[0]))) {
                EXPECT_EQ(std::string(1, char(std::tolower(sdlName[0]))), KeyNameFromIndex(down));
            }
        }
        PushKey(SDL_Scancode(sdl), false);
        Frame();
        if (down >= 0) {
            EXPECT_FALSE(keyboard->IsButtonDown(down));
        }
    }
    // At least once, since two scancodes may share a key. A key with a count of 0 could not be
    // reached from SDL at all.
    for (int key = 0; key < kKeyboardKeyCount; ++key)
        EXPECT_GE(reachedBy[key], 1) << KeyNameFromIndex(key);
}

TEST_F(InputKeyboardTest, HoldingAKeyForFiveFramesPressesItOnce)
{
    const int s = KeyIndexFromName("s");
    PushKey(SDL_SCANCODE_S, true);
    int presses = 0;
    for (int frame = 0; frame < 5; ++frame) {
        // Frame 0 handles the real press. The later frames get repeat events, which must keep the
        // key held without adding a press.
        if (frame > 0)
            PushKey(SDL_SCANCODE_S, true, true);  // the system's key repeat
        Frame();
        EXPECT_TRUE(keyboard->IsButtonDown(s));
        EXPECT_FALSE(keyboard->IsButtonUp(s));
        // Asking with false uses the press up, so the sum counts separate presses and not frames.
        presses += keyboard->WasButtonPressed(s, false) ? 1 : 0;
    }
    EXPECT_EQ(presses, 1);
    PushKey(SDL_SCANCODE_S, false);
    Frame();
    EXPECT_FALSE(keyboard->IsButtonDown(s));
    EXPECT_TRUE(keyboard->IsButtonUp(s));
    // Letting a key go adds no press.
    EXPECT_FALSE(keyboard->WasButtonPressed(s, false));
}

TEST_F(InputKeyboardTest, PressWaitsUntilAskedAndKeepLeavesIt)
{
    const int a = KeyIndexFromName("a");
    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_A, false);  // down and up within one frame
    // No poll ever sees the key held, yet the press counts. The further frames show that it does
    // not expire with time.
    Frame();
    Frame();
    Frame();
    EXPECT_FALSE(keyboard->IsButtonDown(a));
    // True leaves the press waiting however often it is asked for; the first false takes it, and
    // the next question fails.
    EXPECT_TRUE(keyboard->WasButtonPressed(a, true));
    EXPECT_TRUE(keyboard->WasButtonPressed(a, true));
    EXPECT_TRUE(keyboard->WasButtonPressed(a, false));
    EXPECT_FALSE(keyboard->WasButtonPressed(a, false));
}

TEST_F(InputKeyboardTest, CombinationPressIsUsedOnce)
{
    const KeyCombo save = KeyCombo::Parse("lcontrol+s");
    PushKey(SDL_SCANCODE_LCTRL, true);
    Frame();
    EXPECT_FALSE(keyboard->IsComboDown(save));
    EXPECT_TRUE(keyboard->IsComboUp(save));
    // Asking with false while the combination is incomplete must leave lcontrol's press alone,
    // since the question after s goes down still needs it.
    EXPECT_FALSE(keyboard->WasComboPressed(save, false));
    PushKey(SDL_SCANCODE_S, true);
    Frame();
    EXPECT_TRUE(keyboard->IsComboDown(save));
    EXPECT_FALSE(keyboard->IsComboUp(save));
    // The two keys went down in different frames. Their presses wait separately and together make
    // up the combination.
    EXPECT_TRUE(keyboard->WasComboPressed(save, true));
    EXPECT_TRUE(keyboard->WasComboPressed(save, false));
    EXPECT_FALSE(keyboard->WasComboPressed(save, false));
    // Both keys' presses went with it.
    EXPECT_FALSE(keyboard->WasButtonPressed(KeyIndexFromName("lcontrol"), false));
    EXPECT_FALSE(keyboard->WasButtonPressed(KeyIndexFromName("s"), false));

    // Pressing s again while control stays held is not the combination pressed again.
    PushKey(SDL_SCANCODE_S, false);
    PushKey(SDL_SCANCODE_S, true);
    Frame();
    EXPECT_TRUE(keyboard->IsComboDown(save));
    // s has a new press, but lcontrol's was used up above, and the combination needs an unused one
    // from each key.
    EXPECT_FALSE(keyboard->WasComboPressed(save, false));
}

TEST_F(InputKeyboardTest, CombinationWithAButtonIsNeverHeldOnTheKeyboard)
{
    PushKey(SDL_SCANCODE_LCTRL, true);
    Frame();
    // The keyboard has no button0, so holding lcontrol is not enough.
    const KeyCombo combo = KeyCombo::Parse("lcontrol+button0");
    EXPECT_FALSE(keyboard->IsComboDown(combo));
    EXPECT_FALSE(keyboard->WasComboPressed(combo, false));
    EXPECT_FALSE(keyboard->IsButtonDown(kNoKey));
    EXPECT_FALSE(keyboard->IsButtonDown(kFirstButtonKey));
    // Indexes below zero or far past the last key are answered with false.
    EXPECT_FALSE(keyboard->WasButtonPressed(-5, false));
    EXPECT_FALSE(keyboard->WasButtonPressed(1000, false));
    // The control press was not used up by the failed question.
    EXPECT_TRUE(keyboard->WasButtonPressed(KeyIndexFromName("lcontrol"), false));
}

TEST_F(InputKeyboardTest, ReleasedApplicationSeesNothingAndComesBackWithoutOldPresses)
{
    const int w = KeyIndexFromName("w");
    const int q = KeyIndexFromName("q");
    // While the devices are released, w goes down and stays down, and q goes down and up again.
    ReleaseInputDevices();
    PushKey(SDL_SCANCODE_W, true);
    PushKey(SDL_SCANCODE_Q, true);
    PushKey(SDL_SCANCODE_Q, false);
    Frame();
    EXPECT_FALSE(keyboard->IsButtonDown(w));

    // On return the device takes over what is held now, so w shows as down although its event came
    // while released. Neither key gets a press, so input meant for another application does not
    // act here.
    AcquireInputDevices();
    Frame();
    EXPECT_TRUE(keyboard->IsButtonDown(w));   // still held
    EXPECT_FALSE(keyboard->WasButtonPressed(w, false));
    EXPECT_FALSE(keyboard->WasButtonPressed(q, false));
    PushKey(SDL_SCANCODE_W, false);
    Frame();
    EXPECT_FALSE(keyboard->IsButtonDown(w));
}

TEST_F(InputKeyboardTest, LostChangesDoNotLeaveAKeyStuck)
{
    const int q = KeyIndexFromName("q");
    PushKey(SDL_SCANCODE_Q, true);
    Frame();
    ASSERT_TRUE(keyboard->IsButtonDown(q));
    // The release is the oldest change when more arrive than the buffer holds.
    PushKey(SDL_SCANCODE_Q, false);
    // With the release of q this makes one event more than the buffer holds, so that release is
    // lost. A device that only replayed the buffer would hold q for good; the held state must also
    // be matched with the real one.
    for (int i = 0; i < InputBackend::kMaxBufferedEvents; ++i)
        PushKey(SDL_SCANCODE_E, i % 2 == 0);
    Frame();
    EXPECT_FALSE(keyboard->IsButtonDown(q));
}

}  // namespace
