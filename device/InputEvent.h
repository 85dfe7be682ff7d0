#pragma once
// InputEvent: one mouse event as the scene manager, the scenes and the widgets receive it.
//
// The window procedure builds it from a mouse message (kWmMouseMove and the others of
// device/MessageNumbers.h) with FromMouseMessage, which also maps the window's pixel position into
// the current scene's virtual screen: x to the right, y upwards, in the scene's units. Widgets
// move it into a child's coordinates with Translate.

#include "device/MessageNumbers.h"

#include <cstdint>

// Where the window's pixels land in the current scene's virtual screen.
struct MouseViewMapping {
    // The device's viewport in window pixels, y counted upwards from the client's bottom.
    float viewportLeft = 0, viewportTop = 0, viewportRight = 0, viewportBottom = 0;
    // The scene's virtual screen; top above bottom.
    float screenLeft = 0, screenTop = 0, screenRight = 0, screenBottom = 0;
    // The height of the window's client area, pixels.
    float clientBottom = 0;
    // The client area's top-left corner in screen pixels; wheel messages carry screen positions.
    int clientOriginX = 0, clientOriginY = 0;
};

struct InputEvent {
    enum Type : std::int32_t { kButtonDown = 0, kButtonUp = 1, kMove = 2, kWheel = 3, kOther = 4 };
    enum Button : std::int32_t { kNoButton = -1, kLeft = 0, kMiddle = 1, kRight = 2 };

    // The key-state bits of a mouse message's wParam.
    static constexpr std::uintptr_t kMkLButton = 0x0001;
    static constexpr std::uintptr_t kMkRButton = 0x0002;
    static constexpr std::uintptr_t kMkControl = 0x0008;
    static constexpr std::uintptr_t kMkMButton = 0x0010;
    // The wheel movement of one notch.
    static constexpr int kWheelDelta = 120;

    // The event of one mouse message. Without a mapping (no current scene) the position and
    // movement stay 0; with one, the movement is taken from the previous mapped event.
    static InputEvent FromMouseMessage(const MouseViewMapping* mapping, unsigned message, std::uintptr_t wParam,
                                       std::intptr_t lParam);

    // Moves the position into coordinates whose origin lies at (dx, dy).
    void Translate(float dx, float dy)
    {
        x -= dx;
        y -= dy;
    }

    std::int32_t type = kOther;
    float x = 0;             // virtual-screen units, right
    float y = 0;             // virtual-screen units, up
    float wheel = 0;         // notches, away from the user positive
    float dx = 0;            // movement since the previous mouse event
    float dy = 0;
    std::int32_t clickCount = 0;       // 1 single, 2 double click, 0 moves and wheel
    std::int32_t button = kNoButton;
    std::uint8_t leftDown = 0;         // the buttons and the control key during the message
    std::uint8_t middleDown = 0;
    std::uint8_t rightDown = 0;
    std::uint8_t controlDown = 0;
};
