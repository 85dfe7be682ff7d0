#include "platform/InputBackend.h"

#include "platform/HapticSink.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

void PushKey(SDL_Scancode code, bool down, bool repeat = false)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = code;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

std::vector<InputKeyEvent> ReadAllKeys(InputBackend& backend, bool* overflowed = nullptr)
{
    std::vector<InputKeyEvent> all;
    InputKeyEvent chunk[64];
    bool lost = false;
    for (;;) {
        bool lostNow = false;
        const int count = backend.ReadKeyEvents(chunk, 64, &lostNow);
        lost = lost || lostNow;
        all.insert(all.end(), chunk, chunk + count);
        if (count < 64)
            break;
    }
    if (overflowed != nullptr)
        *overflowed = lost;
    return all;
}

class InputBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Held here so that virtual joysticks outlive each backend the test starts.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        backend = InputBackend::Start();
        ASSERT_NE(backend, nullptr);
    }

    void TearDown() override
    {
        backend.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            SDL_JoystickDetachVirtual(i);
        SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK);
    }

    // Drops what the watch has already seen, so SDL's own queue never fills.
    void DrainQueue() { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }

    std::unique_ptr<InputBackend> backend;
};

TEST_F(InputBackendTest, KeyChangesArriveInOrderWithoutRepeats)
{
    PushKey(SDL_SCANCODE_S, true);
    PushKey(SDL_SCANCODE_S, true, true);
    PushKey(SDL_SCANCODE_S, true, true);
    PushKey(SDL_SCANCODE_LCTRL, true);
    PushKey(SDL_SCANCODE_S, false);
    DrainQueue();

    const std::vector<InputKeyEvent> events = ReadAllKeys(*backend);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].scanCode, 0x1F);
    EXPECT_TRUE(events[0].down);
    EXPECT_EQ(events[1].scanCode, 0x1D);
    EXPECT_TRUE(events[1].down);
    EXPECT_EQ(events[2].scanCode, 0x1F);
    EXPECT_FALSE(events[2].down);
    EXPECT_TRUE(ReadAllKeys(*backend).empty());

    std::uint8_t held[256];
    backend->GetHeldKeys(held);
    EXPECT_EQ(held[0x1D], 0x80);
    EXPECT_EQ(held[0x1F], 0);
}

TEST_F(InputBackendTest, KeysTheGameDoesNotNameAreIgnored)
{
    PushKey(SDL_SCANCODE_F13, true);
    PushKey(SDL_SCANCODE_AUDIOMUTE, true);
    DrainQueue();
    EXPECT_TRUE(ReadAllKeys(*backend).empty());
    EXPECT_EQ(InputBackend::ScanCodeFromSdlScancode(-1), 0);
    EXPECT_EQ(InputBackend::ScanCodeFromSdlScancode(SDL_NUM_SCANCODES), 0);
}

TEST_F(InputBackendTest, ScanCodesFollowTheDirectInputNumbering)
{
    struct Case {
        const char* sdlName;
        std::uint8_t scanCode;
    };
    const Case cases[] = {
        {"Escape", 0x01}, {"1", 0x02}, {"0", 0x0B}, {"Backspace", 0x0E}, {"Q", 0x10},
        {"Return", 0x1C}, {"Left Ctrl", 0x1D}, {"A", 0x1E}, {"`", 0x29}, {"Left Shift", 0x2A},
        {"\\", 0x2B}, {"Right Shift", 0x36}, {"Keypad *", 0x37}, {"Left Alt", 0x38},
        {"CapsLock", 0x3A}, {"F10", 0x44}, {"Numlock", 0x45}, {"ScrollLock", 0x46},
        {"Keypad -", 0x4A}, {"Keypad +", 0x4E}, {"Keypad .", 0x53}, {"F11", 0x57}, {"F12", 0x58},
        {"Keypad Enter", 0x9C}, {"Right Ctrl", 0x9D}, {"Keypad /", 0xB5}, {"PrintScreen", 0xB7},
        {"Right Alt", 0xB8}, {"Pause", 0xC5}, {"Home", 0xC7}, {"Up", 0xC8}, {"PageUp", 0xC9},
        {"Left", 0xCB}, {"Right", 0xCD}, {"End", 0xCF}, {"Down", 0xD0}, {"PageDown", 0xD1},
        {"Insert", 0xD2}, {"Delete", 0xD3},
    };
    for (const Case& c : cases) {
        const SDL_Scancode code = SDL_GetScancodeFromName(c.sdlName);
        ASSERT_NE(code, SDL_SCANCODE_UNKNOWN) << c.sdlName;
        EXPECT_EQ(InputBackend::ScanCodeFromSdlScancode(code), c.scanCode) << c.sdlName;
    }
}

TEST_F(InputBackendTest, OverflowKeepsTheNewestChangesAndTheHeldKeys)
{
    PushKey(SDL_SCANCODE_Q, true);
    for (int i = 0; i < InputBackend::kMaxBufferedEvents; ++i)
        PushKey(SDL_SCANCODE_W, i % 2 == 0);
    DrainQueue();

    bool overflowed = false;
    const std::vector<InputKeyEvent> events = ReadAllKeys(*backend, &overflowed);
    EXPECT_TRUE(overflowed);
    ASSERT_EQ(int(events.size()), InputBackend::kMaxBufferedEvents);
    EXPECT_EQ(events.front().scanCode, 0x11);
    std::uint8_t held[256];
    backend->GetHeldKeys(held);
    EXPECT_EQ(held[0x10], 0x80);

    ReadAllKeys(*backend, &overflowed);
    EXPECT_FALSE(overflowed);
}

TEST_F(InputBackendTest, EventsQueuedFromAnotherThreadAreKept)
{
    std::thread other([] {
        for (int i = 0; i < 200; ++i)
            PushKey(SDL_SCANCODE_A, i % 2 == 0);
    });
    for (int i = 0; i < 200; ++i)
        PushKey(SDL_SCANCODE_B, i % 2 == 0);
    other.join();
    DrainQueue();
    EXPECT_EQ(ReadAllKeys(*backend).size(), 400u);
}

TEST_F(InputBackendTest, MouseSumsMovementAndWheelBetweenReads)
{
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 5;
    motion.motion.yrel = -3;
    SDL_PushEvent(&motion);
    SDL_PushEvent(&motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&wheel);
    wheel.wheel.y = 1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&wheel);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_MIDDLE;
    SDL_PushEvent(&button);
    DrainQueue();

    InputMouseState state;
    backend->ReadMouse(&state);
    EXPECT_EQ(state.x, 10);
    EXPECT_EQ(state.y, -6);
    EXPECT_EQ(state.wheel, 1 * InputBackend::kWheelDelta);
    EXPECT_EQ(state.buttons[0], 0);
    EXPECT_EQ(state.buttons[2], 0x80);

    backend->ReadMouse(&state);
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.wheel, 0);
    EXPECT_EQ(state.buttons[2], 0x80);
}

TEST_F(InputBackendTest, ControllerValuesAreScaledToTheGameRanges)
{
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_WHEEL, 2, 4, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    std::unique_ptr<InputController> controller = backend->OpenController(index);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->Type(), InputControllerType::Wheel);
    EXPECT_EQ(controller->AxisCount(), 2);
    EXPECT_EQ(controller->HatCount(), 1);
    EXPECT_EQ(controller->ButtonCount(), 4);
    SDL_Joystick* joystick = SDL_JoystickOpen(index);

    struct AxisCase {
        Sint16 raw;
        std::int32_t scaled;
    };
    const AxisCase axisCases[] = {{32767, 10000}, {-32768, -10000}, {0, 0}, {16384, 5000}, {-16384, -5000}, {1, 0}};
    struct HatCase {
        Uint8 hat;
        std::int32_t pov;
    };
    const HatCase hatCases[] = {{SDL_HAT_UP, 0}, {SDL_HAT_RIGHTUP, 4500}, {SDL_HAT_RIGHT, 9000},
                                {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000}, {SDL_HAT_LEFTDOWN, 22500},
                                {SDL_HAT_LEFT, 27000}, {SDL_HAT_LEFTUP, 31500}, {SDL_HAT_CENTERED, -1}};
    InputControlEvent events[64];
    bool overflowed;
    for (const AxisCase& c : axisCases) {
        SDL_JoystickSetVirtualAxis(joystick, 1, c.raw);
        backend->Update();
        const int count = controller->ReadEvents(events, 64, &overflowed);
        ASSERT_GE(count, 1) << c.raw;
        EXPECT_EQ(events[count - 1].type, InputControlType::Axis);
        EXPECT_EQ(events[count - 1].index, 1);
        EXPECT_EQ(events[count - 1].value, c.scaled) << c.raw;
    }
    for (const HatCase& c : hatCases) {
        SDL_JoystickSetVirtualHat(joystick, 0, c.hat);
        backend->Update();
        const int count = controller->ReadEvents(events, 64, &overflowed);
        ASSERT_EQ(count, 1) << int(c.hat);
        EXPECT_EQ(events[0].type, InputControlType::Hat);
        EXPECT_EQ(events[0].value, c.pov) << int(c.hat);
    }
    SDL_JoystickSetVirtualButton(joystick, 3, SDL_PRESSED);
    backend->Update();
    ASSERT_EQ(controller->ReadEvents(events, 64, &overflowed), 1);
    EXPECT_EQ(events[0].type, InputControlType::Button);
    EXPECT_EQ(events[0].index, 3);
    EXPECT_EQ(events[0].value, 0x80);

    InputControllerState state;
    ASSERT_TRUE(controller->ReadState(&state));
    EXPECT_EQ(state.axes[1], 0);  // the last axis case, raw 1
    EXPECT_EQ(state.hats[0], -1);
    EXPECT_EQ(state.hats[1], -1);
    EXPECT_EQ(state.buttons[3], 0x80);
    SDL_JoystickClose(joystick);
}

TEST_F(InputBackendTest, DetachedControllerReportsFailureAfterItsLastChanges)
{
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 2, 0);
    ASSERT_GE(index, 0);
    std::unique_ptr<InputController> controller = backend->OpenController(index);
    ASSERT_NE(controller, nullptr);
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    SDL_JoystickSetVirtualButton(joystick, 0, SDL_PRESSED);
    backend->Update();
    SDL_JoystickClose(joystick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    backend->Update();

    InputControlEvent events[8];
    bool overflowed;
    // The press, then the release SDL sends for a controller that goes away.
    ASSERT_EQ(controller->ReadEvents(events, 8, &overflowed), 2);
    EXPECT_EQ(events[0].value, 0x80);
    EXPECT_EQ(events[1].value, 0);
    EXPECT_EQ(controller->ReadEvents(events, 8, &overflowed), -1);
    InputControllerState state;
    EXPECT_FALSE(controller->ReadState(&state));
    controller.reset();
}

TEST_F(InputBackendTest, ControllerWithoutHapticsHasNoSink)
{
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_WHEEL, 1, 1, 0);
    ASSERT_GE(index, 0);
    std::unique_ptr<InputController> controller = backend->OpenController(index);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->OpenHaptic(), nullptr);
}

}  // namespace
