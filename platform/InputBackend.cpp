#include "platform/InputBackend.h"

#include "core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace {

struct ScancodePair {
    SDL_Scancode sdl;
    std::uint8_t scanCode;
};

// Every key the game names, by the DirectInput-style code it stores in its key tables.
constexpr ScancodePair kScancodeTable[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04}, {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08}, {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13}, {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17}, {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D}, {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25}, {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5}, {SDL_SCANCODE_HOME, 0xC7}, {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9}, {SDL_SCANCODE_LEFT, 0xCB}, {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF}, {SDL_SCANCODE_DOWN, 0xD0}, {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2}, {SDL_SCANCODE_DELETE, 0xD3},
    // ISO keyboards report the key beside Enter as this one; the game knows it as backslash.
    {SDL_SCANCODE_NONUSHASH, 0x2B},
};

constexpr int kAxisRange = 10000;   // the game's axes run from -kAxisRange to kAxisRange
constexpr std::int32_t kPovCentred = -1;

// Maps SDL's -32768 .. 32767 linearly onto -10000 .. 10000, rounding to the nearest value.
std::int32_t ScaleAxis(Sint16 raw)
{
    const std::int64_t span = 65535;
    const std::int64_t shifted = std::int64_t(raw) + 32768;
    return std::int32_t((shifted * 4 * kAxisRange + span) / (2 * span)) - kAxisRange;
}

// A hat's direction bits as a point-of-view angle: hundredths of a degree clockwise from up.
std::int32_t PovFromHat(Uint8 hat)
{
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return kPovCentred;
    }
}

InputControllerType TypeFromSdl(SDL_JoystickType type)
{
    switch (type) {
    case SDL_JOYSTICK_TYPE_WHEEL:
        return InputControllerType::Wheel;
    case SDL_JOYSTICK_TYPE_GAMECONTROLLER:
    case SDL_JOYSTICK_TYPE_ARCADE_PAD:
    case SDL_JOYSTICK_TYPE_DANCE_PAD:
    case SDL_JOYSTICK_TYPE_GUITAR:
    case SDL_JOYSTICK_TYPE_DRUM_KIT:
        return InputControllerType::Gamepad;
    default:  // sticks, throttles and whatever SDL cannot name
        return InputControllerType::Joystick;
    }
}

template <typename T>
void PushBounded(std::deque<T>& buffer, const T& item, bool& overflowed)
{
    if (int(buffer.size()) >= InputBackend::kMaxBufferedEvents) {
        buffer.pop_front();
        overflowed = true;
    }
    buffer.push_back(item);
}

template <typename T>
int MoveOut(std::deque<T>& buffer, T* out, int capacity)
{
    const int count = std::min<int>(capacity, int(buffer.size()));
    std::copy_n(buffer.begin(), count, out);
    buffer.erase(buffer.begin(), buffer.begin() + count);
    return count;
}

}  // namespace

struct InputController::Record {
    std::deque<InputControlEvent> events;
    bool overflowed = false;
    bool detached = false;
    InputControllerState state{};
};

struct InputBackend::Shared {
    std::mutex lock;

    std::deque<InputKeyEvent> keyEvents;
    bool keyOverflowed = false;
    std::uint8_t heldKeys[256] = {};

    InputMouseState mouse{};

    std::map<SDL_JoystickID, std::shared_ptr<InputController::Record>> controllers;

    static int Watch(void* userData, SDL_Event* event);
    void OnEvent(const SDL_Event& event);
    void OnControl(SDL_JoystickID which, InputControlEvent change);
};

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_EVENTS | SDL_INIT_JOYSTICK;

std::uint8_t gScanCodeOf[SDL_NUM_SCANCODES];

void BuildScancodeLookup()
{
    if (gScanCodeOf[SDL_SCANCODE_ESCAPE] != 0)
        return;
    for (const ScancodePair& pair : kScancodeTable)
        gScanCodeOf[pair.sdl] = pair.scanCode;
}

}  // namespace

int InputBackend::Shared::Watch(void* userData, SDL_Event* event)
{
    static_cast<Shared*>(userData)->OnEvent(*event);
    return 1;
}

void InputBackend::Shared::OnControl(SDL_JoystickID which, InputControlEvent change)
{
    auto found = controllers.find(which);
    if (found == controllers.end())
        return;
    InputController::Record& record = *found->second;
    switch (change.type) {
    case InputControlType::Axis:
        if (change.index >= InputControllerState::kMaxAxes)
            return;
        record.state.axes[change.index] = change.value;
        break;
    case InputControlType::Hat:
        if (change.index >= InputControllerState::kMaxHats)
            return;
        record.state.hats[change.index] = change.value;
        break;
    case InputControlType::Button:
        if (change.index >= InputControllerState::kMaxButtons)
            return;
        record.state.buttons[change.index] = std::uint8_t(change.value);
        break;
    }
    PushBounded(record.events, change, record.overflowed);
}

void InputBackend::Shared::OnEvent(const SDL_Event& event)
{
    std::lock_guard<std::mutex> guard(lock);
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (event.key.repeat != 0)
            return;
        const int sdlCode = event.key.keysym.scancode;
        if (sdlCode < 0 || sdlCode >= SDL_NUM_SCANCODES || gScanCodeOf[sdlCode] == 0)
            return;
        const std::uint8_t code = gScanCodeOf[sdlCode];
        const bool down = event.type == SDL_KEYDOWN;
        heldKeys[code] = down ? 0x80 : 0;
        PushBounded(keyEvents, InputKeyEvent{code, down}, keyOverflowed);
        return;
    }
    case SDL_MOUSEMOTION:
        mouse.x += event.motion.xrel;
        mouse.y += event.motion.yrel;
        return;
    case SDL_MOUSEWHEEL: {
        const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        mouse.wheel += notches * kWheelDelta;
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int slot;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT: slot = 0; break;
        case SDL_BUTTON_RIGHT: slot = 1; break;
        case SDL_BUTTON_MIDDLE: slot = 2; break;
        case SDL_BUTTON_X1: slot = 3; break;
        default: return;
        }
        mouse.buttons[slot] = event.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
        return;
    }
    case SDL_JOYAXISMOTION:
        OnControl(event.jaxis.which, {InputControlType::Axis, event.jaxis.axis, ScaleAxis(event.jaxis.value)});
        return;
    case SDL_JOYHATMOTION:
        OnControl(event.jhat.which, {InputControlType::Hat, event.jhat.hat, PovFromHat(event.jhat.value)});
        return;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        OnControl(event.jbutton.which,
                  {InputControlType::Button, event.jbutton.button, event.type == SDL_JOYBUTTONDOWN ? 0x80 : 0});
        return;
    case SDL_JOYDEVICEREMOVED: {
        auto found = controllers.find(event.jdevice.which);
        if (found != controllers.end())
            found->second->detached = true;
        return;
    }
    default:
        return;
    }
}

InputBackend::InputBackend() : shared(std::make_shared<Shared>()) {}

std::unique_ptr<InputBackend> InputBackend::Start()
{
    BuildScancodeLookup();
    // The game stops reading its devices itself while it is in the background; without this SDL
    // would also drop controller changes whenever no window has focus, which offscreen is always.
    SDL_SetHintWithPriority(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        LogError("InputBackend: cannot start SDL input; error=%s", SDL_GetError());
        return nullptr;
    }
    // Force feedback is optional: without it every controller simply has no haptic device.
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0)
        LogWarning("InputBackend: no force feedback; error=%s", SDL_GetError());
    std::unique_ptr<InputBackend> backend(new InputBackend());
    SDL_AddEventWatch(&Shared::Watch, backend->shared.get());
    return backend;
}

InputBackend::~InputBackend()
{
    SDL_DelEventWatch(&Shared::Watch, shared.get());
    if (SDL_WasInit(SDL_INIT_HAPTIC))
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    SDL_QuitSubSystem(kSubsystems);
}

void InputBackend::Update()
{
    SDL_JoystickUpdate();
}

int InputBackend::ReadKeyEvents(InputKeyEvent* events, int capacity, bool* overflowed)
{
    std::lock_guard<std::mutex> guard(shared->lock);
    *overflowed = shared->keyOverflowed;
    shared->keyOverflowed = false;
    return MoveOut(shared->keyEvents, events, capacity);
}

void InputBackend::GetHeldKeys(std::uint8_t held[256])
{
    std::lock_guard<std::mutex> guard(shared->lock);
    std::memcpy(held, shared->heldKeys, sizeof shared->heldKeys);
}

void InputBackend::FlushKeyEvents()
{
    std::lock_guard<std::mutex> guard(shared->lock);
    shared->keyEvents.clear();
    shared->keyOverflowed = false;
}

void InputBackend::ReadMouse(InputMouseState* state)
{
    std::lock_guard<std::mutex> guard(shared->lock);
    *state = shared->mouse;
    shared->mouse.x = 0;
    shared->mouse.y = 0;
    shared->mouse.wheel = 0;
}

int InputBackend::GetControllerCount() const
{
    return std::max(0, SDL_NumJoysticks());
}

std::unique_ptr<InputController> InputBackend::OpenController(int index)
{
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (joystick == nullptr) {
        LogError("InputBackend: cannot open controller; index=%d error=%s", index, SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<InputController> controller(new InputController());
    controller->shared = shared;
    controller->joystick = joystick;
    const char* name = SDL_JoystickName(joystick);
    controller->name = name != nullptr ? name : "";
    controller->type = TypeFromSdl(SDL_JoystickGetType(joystick));
    controller->axisCount = std::clamp(SDL_JoystickNumAxes(joystick), 0, InputControllerState::kMaxAxes);
    controller->hatCount = std::clamp(SDL_JoystickNumHats(joystick), 0, InputControllerState::kMaxHats);
    controller->buttonCount = std::clamp(SDL_JoystickNumButtons(joystick), 0, InputControllerState::kMaxButtons);

    // Start from what SDL knows now; from here on the events keep the state.
    auto record = std::make_shared<InputController::Record>();
    for (int h = 0; h < InputControllerState::kMaxHats; ++h)
        record->state.hats[h] = kPovCentred;
    for (int a = 0; a < controller->axisCount; ++a)
        record->state.axes[a] = ScaleAxis(SDL_JoystickGetAxis(joystick, a));
    for (int h = 0; h < controller->hatCount; ++h)
        record->state.hats[h] = PovFromHat(SDL_JoystickGetHat(joystick, h));
    for (int b = 0; b < controller->buttonCount; ++b)
        record->state.buttons[b] = SDL_JoystickGetButton(joystick, b) ? 0x80 : 0;
    controller->record = record;

    std::lock_guard<std::mutex> guard(shared->lock);
    shared->controllers[SDL_JoystickInstanceID(joystick)] = record;
    return controller;
}

std::uint8_t InputBackend::ScanCodeFromSdlScancode(int sdlScancode)
{
    BuildScancodeLookup();
    if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES)
        return 0;
    return gScanCodeOf[sdlScancode];
}

InputController::~InputController()
{
    auto* device = static_cast<SDL_Joystick*>(joystick);
    {
        std::lock_guard<std::mutex> guard(shared->lock);
        auto found = shared->controllers.find(SDL_JoystickInstanceID(device));
        if (found != shared->controllers.end() && found->second == record)
            shared->controllers.erase(found);
    }
    SDL_JoystickClose(device);
}

int InputController::ReadEvents(InputControlEvent* events, int capacity, bool* overflowed)
{
    std::lock_guard<std::mutex> guard(shared->lock);
    *overflowed = record->overflowed;
    record->overflowed = false;
    const int count = MoveOut(record->events, events, capacity);
    if (count == 0 && record->detached)
        return -1;
    return count;
}

bool InputController::ReadState(InputControllerState* state)
{
    std::lock_guard<std::mutex> guard(shared->lock);
    if (record->detached)
        return false;
    *state = record->state;
    return true;
}

void InputController::Flush()
{
    std::lock_guard<std::mutex> guard(shared->lock);
    record->events.clear();
    record->overflowed = false;
}
