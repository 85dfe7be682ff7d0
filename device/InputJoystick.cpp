/*
 * Keeps a copy of a controller's axes, hats and buttons and answers the game's questions from it
 * without asking the device. Poll updates the copy from the buffered changes, or from a full
 * reading when some were lost, and marks releases in pressed, which WasButtonPressed uses up.
 * Reset discards both and starts from a fresh reading. Hats share the axis array, after the axes.
 */
#include "device/InputJoystick.h"

#include "core/Text.h"
#include "device/InputNames.h"
#include "platform/HapticSink.h"
#include "platform/InputBackend.h"

#include <cstring>

namespace {

constexpr int kFirstHatAxis = 8;  // "pov0"
static_assert(InputControllerState::kMaxAxes == kFirstHatAxis, "axes come before the hats");
static_assert(kFirstHatAxis + InputControllerState::kMaxHats == kAxisCount, "every hat has an axis index");

// The button of a key index, -1 outside button0 .. button15.
int ButtonOf(int key)
{
    // Key 101 gives 0 and key 116 gives 15; key 117 gives -1.
    const int button = key - kFirstButtonKey;
    return button >= 0 && button < kButtonKeyCount ? button : -1;
}

int KindOf(InputControllerType type)
{
    switch (type) {
    case InputControllerType::Gamepad: return kDeviceKindGamepad;
    case InputControllerType::Wheel: return kDeviceKindWheel;
    case InputControllerType::Joystick: break;
    }
    return kDeviceKindJoystick;
}

}  // namespace

// controller is declared before forceFeedback, so source has already been moved into it when its
// name is read here; swapping the two members would break that.
Joystick::Joystick(std::unique_ptr<InputController> source, std::unique_ptr<HapticSink> haptic,
                   ForceFeedbackClock clock)
    : controller(std::move(source)), forceFeedback(std::move(haptic), clock, controller->Name())
{
    name = WidenName(controller->Name());
    kind = KindOf(controller->Type());

    char text[32];
    for (int b = 0; b < controller->ButtonCount() && b < kButtonKeyCount; ++b) {
        SafeSnprintf(text, sizeof text, "Button %d", b);
        buttons.push_back({WidenName(text), kFirstButtonKey + b});
    }
    static const char* const kAxisNames[] = {"X Axis", "Y Axis", "Z Axis", "X Rotation",
                                             "Y Rotation", "Z Rotation", "Slider", "Slider"};
    for (int a = 0; a < controller->AxisCount(); ++a)
        axes.push_back({WidenName(kAxisNames[a]), a});
    for (int h = 0; h < controller->HatCount(); ++h) {
        SafeSnprintf(text, sizeof text, "Hat Switch %d", h);
        axes.push_back({WidenName(text), kFirstHatAxis + h});
    }
    Reset();
}

// Defined here, where InputController is a complete type, as deleting it through the unique_ptr
// requires.
Joystick::~Joystick() = default;

void Joystick::Poll()
{
    InputControlEvent events[kReadChunk];
    bool overflowed = false;
    for (;;) {
        bool lost = false;
        const int count = controller->ReadEvents(events, kReadChunk, &lost);
        if (count < 0)
            return;  // the controller is gone: keep the last state, send nothing
        // Loss is remembered across chunks, since a later read may report none.
        overflowed = overflowed || lost;
        for (int i = 0; i < count; ++i) {
            const InputControlEvent& event = events[i];
            switch (event.type) {
            case InputControlType::Axis:
                if (event.index < kFirstHatAxis)
                    state.axes[event.index] = event.value;
                break;
            case InputControlType::Hat:
                if (kFirstHatAxis + event.index < kStateAxes)
                    state.axes[kFirstHatAxis + event.index] = event.value;
                break;
            case InputControlType::Button: {
                if (event.index >= kStateButtons)
                    break;
                const std::uint8_t value = (event.value & 0x80) != 0 ? 0x80 : 0;
                // Compares with the old state, so it must come before the state is overwritten:
                // 0x80 followed by 0 sets the flag, a repeated 0 does not.
                if (event.index < kPressButtonCount && (state.buttons[event.index] & 0x80) != 0 && value == 0)
                    pressed[event.index] = 1;
                state.buttons[event.index] = value;
                break;
            }
            }
        }
        // A full chunk may have more behind it, so exactly 64 waiting changes take a second read.
        if (count < kReadChunk)
            break;
    }
    // Lost changes may have left the state behind; the controller's own state is always current.
    if (overflowed) {
        InputControllerState now;
        // This leaves pressed alone: a release known only from this reading does not count as a
        // press.
        if (controller->ReadState(&now)) {
            std::memcpy(state.axes, now.axes, sizeof now.axes);
            std::memcpy(state.axes + kFirstHatAxis, now.hats, sizeof now.hats);
            std::memcpy(state.buttons, now.buttons, sizeof now.buttons);
        }
    }
    forceFeedback.Update();
}

void Joystick::ResetAxis(int axis)
{
    if (axis >= 0 && axis < kStateAxes)
        state.axes[axis] = 0;
}

void Joystick::Reset()
{
    state = {};
    std::memset(pressed, 0, sizeof pressed);
    // Flushed before the reading, so that the next Poll does not apply older changes over the
    // newer state.
    controller->Flush();
    InputControllerState now;
    // On failure the cleared state stands: no button held, every axis 0.
    if (!controller->ReadState(&now))
        return;
    std::memcpy(state.axes, now.axes, sizeof now.axes);
    std::memcpy(state.axes + kFirstHatAxis, now.hats, sizeof now.hats);
    std::memcpy(state.buttons, now.buttons, sizeof now.buttons);
}

bool Joystick::IsButtonDown(int key) const
{
    const int button = ButtonOf(key);
    return button >= 0 && (state.buttons[button] & 0x80) != 0;
}

bool Joystick::IsButtonUp(int key) const
{
    // Also true for a key that is not a controller button.
    return !IsButtonDown(key);
}

bool Joystick::WasButtonPressed(int key, bool keep)
{
    // ButtonOf gives at most 15, which stays within the 32 flags.
    const int button = ButtonOf(key);
    if (button < 0 || pressed[button] == 0)
        return false;
    if (!keep)
        pressed[button] = 0;
    return true;
}

int Joystick::GetAxis(int axis) const
{
    return axis >= 0 && axis < kStateAxes ? state.axes[axis] : 0;
}
