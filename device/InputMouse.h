#pragma once
// Mouse: the mouse device, its buttons as key indices 101 .. 104 and its axes 0 .. 2.
//
// Each poll reads the movement since the previous one (axis 0 x, 1 y, 2 wheel at 120 per notch)
// and the four buttons (left, right, middle, fourth). A button counts as pressed for the whole
// frame in which it went down; the mouse has no combinations.

#include "device/InputDevice.h"

#include <cstdint>

class InputBackend;

class Mouse : public Device {
public:
    // A null backend makes a mouse that answers false and 0 to everything and ignores polls.
    explicit Mouse(InputBackend* backend);

    void Poll() override;
    void ResetAxis(int axis) override;
    // Zeroes the movement, the read and the unread; buttons held now stay held without a press.
    void Reset() override;

    bool IsButtonDown(int key) const override;
    bool IsButtonUp(int key) const override;
    // Down now and up at the previous poll; keep changes nothing.
    bool WasButtonPressed(int key, bool keep) override;
    int GetAxis(int axis) const override;

private:
    struct State {
        std::int32_t axes[3];      // x, y, wheel movement since the previous poll
        std::uint8_t buttons[4];   // bit 7 held
    };

    InputBackend* backend;   // null when the set-up failed
    State current = {};
    State previous = {};
};
