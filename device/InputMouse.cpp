/*
 * Keeps the last two mouse readings and finds a press by comparing them, where the keyboard stores
 * flags. Poll moves the current reading to previous and then fills a new one; the queries look
 * only at these two. MouseButtonOf turns key indices into button numbers, and its -1 makes
 * IsButtonDown and WasButtonPressed answer false.
 */
#include "device/InputMouse.h"

#include "device/InputNames.h"
#include "platform/InputBackend.h"

namespace {

constexpr int kMouseButtonCount = 4;
constexpr int kMouseAxisCount = 3;

// The button of a key index, -1 when the mouse has none there.
int MouseButtonOf(int key)
{
    // Key 101 gives 0 and 104 gives 3; 105, or kNoKey with 117 - 101 = 16, gives -1.
    const int button = key - kFirstButtonKey;
    return button >= 0 && button < kMouseButtonCount ? button : -1;
}

}  // namespace

Mouse::Mouse(InputBackend* backend) : backend(backend)
{
    kind = kDeviceKindMouse;
    if (backend == nullptr)
        return;
    name = u"Mouse";
    static const char16_t* const kButtonNames[kMouseButtonCount] = {
        u"Left Button", u"Right Button", u"Middle Button", u"Button 3"};
    for (int b = 0; b < kMouseButtonCount; ++b)
        buttons.push_back({kButtonNames[b], kFirstButtonKey + b});
    static const char16_t* const kAxisNames[kMouseAxisCount] = {u"X Axis", u"Y Axis", u"Wheel"};
    for (int a = 0; a < kMouseAxisCount; ++a)
        axes.push_back({kAxisNames[a], a});
}

void Mouse::Poll()
{
    if (backend == nullptr)
        return;
    // Must come before the read: copied afterwards, both states would match and no press would
    // ever show.
    previous = current;
    InputMouseState read;
    backend->ReadMouse(&read);
    current.axes[0] = read.x;
    current.axes[1] = read.y;
    current.axes[2] = read.wheel;
    for (int b = 0; b < kMouseButtonCount; ++b)
        current.buttons[b] = read.buttons[b];
}

void Mouse::ResetAxis(int axis)
{
    if (axis >= 0 && axis < kMouseAxisCount)
        current.axes[axis] = 0;
}

void Mouse::Reset()
{
    current = {};
    previous = {};
    if (backend == nullptr)
        return;
    // A button held through the reset is held in both states, so it does not count as pressed.
    InputMouseState read;
    // Only the buttons are kept from this read; its movement is dropped and the axes stay 0.
    backend->ReadMouse(&read);
    for (int b = 0; b < kMouseButtonCount; ++b)
        current.buttons[b] = previous.buttons[b] = read.buttons[b];
}

bool Mouse::IsButtonDown(int key) const
{
    const int button = MouseButtonOf(key);
    return button >= 0 && (current.buttons[button] & 0x80) != 0;
}

bool Mouse::IsButtonUp(int key) const
{
    // With a backend, a key index the mouse has no button for counts as up.
    return backend != nullptr && !IsButtonDown(key);
}

bool Mouse::WasButtonPressed(int key, bool /*keep*/)
{
    const int button = MouseButtonOf(key);
    return button >= 0 && (current.buttons[button] & 0x80) != 0 && (previous.buttons[button] & 0x80) == 0;
}

int Mouse::GetAxis(int axis) const
{
    return axis >= 0 && axis < kMouseAxisCount ? current.axes[axis] : 0;
}
