/*
 * Turns one mouse message into an InputEvent: held buttons from wParam, type and click count from
 * a table, then, given a usable mapping, the position in scene units. The last mapped position is
 * shared by all calls, so dx and dy depend on messages being mapped in the order they arrive.
 */
#include "device/InputEvent.h"

namespace {

// The position of the previous mapped event, for the movement of the next.
float gLastX = 0;
float gLastY = 0;

struct MessageRow {
    unsigned message;
    std::int32_t type;
    std::int32_t clickCount;
    std::int32_t button;
};

// The second press of a double click arrives as its own message, so it becomes a kButtonDown with
// count 2; the release after it still has count 1.
constexpr MessageRow kMessages[] = {
    {kWmMouseMove, InputEvent::kMove, 0, InputEvent::kNoButton},
    {kWmLButtonDown, InputEvent::kButtonDown, 1, InputEvent::kLeft},
    {kWmLButtonUp, InputEvent::kButtonUp, 1, InputEvent::kLeft},
    {kWmLButtonDblClk, InputEvent::kButtonDown, 2, InputEvent::kLeft},
    {kWmRButtonDown, InputEvent::kButtonDown, 1, InputEvent::kRight},
    {kWmRButtonUp, InputEvent::kButtonUp, 1, InputEvent::kRight},
    {kWmRButtonDblClk, InputEvent::kButtonDown, 2, InputEvent::kRight},
    {kWmMButtonDown, InputEvent::kButtonDown, 1, InputEvent::kMiddle},
    {kWmMButtonUp, InputEvent::kButtonUp, 1, InputEvent::kMiddle},
    {kWmMButtonDblClk, InputEvent::kButtonDown, 2, InputEvent::kMiddle},
    {kWmMouseWheel, InputEvent::kWheel, 0, InputEvent::kNoButton},
};

// Signed because a captured mouse can be left of the client area: 0xFFFF reads -1.
std::int16_t LowWord(std::uintptr_t value)
{
    return std::int16_t(value & 0xFFFF);
}

// Signed so that a wheel turned towards the user stays negative: 0xFF88 reads -120, one notch
// back.
std::int16_t HighWord(std::uintptr_t value)
{
    return std::int16_t((value >> 16) & 0xFFFF);
}

}  // namespace

InputEvent InputEvent::FromMouseMessage(const MouseViewMapping* mapping, unsigned message, std::uintptr_t wParam,
                                        std::intptr_t lParam)
{
    InputEvent event;
    event.leftDown = (wParam & kMkLButton) != 0;
    event.middleDown = (wParam & kMkMButton) != 0;
    event.rightDown = (wParam & kMkRButton) != 0;
    event.controlDown = (wParam & kMkControl) != 0;
    for (const MessageRow& row : kMessages) {
        if (row.message == message) {
            event.type = row.type;
            event.clickCount = row.clickCount;
            event.button = row.button;
        }
    }
    if (message == kWmMouseWheel)
        event.wheel = float(HighWord(wParam)) / float(kWheelDelta);

    if (mapping == nullptr)
        return event;
    const float viewWidth = mapping->viewportRight - mapping->viewportLeft;
    const float viewHeight = mapping->viewportTop - mapping->viewportBottom;
    // A window minimised to nothing has no pixels to map from.
    if (viewWidth == 0 || viewHeight == 0)
        return event;
    int px = LowWord(std::uintptr_t(lParam));
    int py = HighWord(std::uintptr_t(lParam));
    if (message == kWmMouseWheel) {
        px -= mapping->clientOriginX;
        py -= mapping->clientOriginY;
    }
    // With a viewport from 0 to 800 and a screen 1024 wide, pixel 400 gives 512.
    event.x = (mapping->screenRight - mapping->screenLeft) * (float(px) - mapping->viewportLeft) / viewWidth;
    // Pixel rows count downwards, so the row is taken from the client height: with client and
    // viewport 600 high and a screen 768 high, row 150 gives 768 * 450 / 600 = 576.
    event.y = (mapping->screenTop - mapping->screenBottom) * (mapping->clientBottom - mapping->viewportBottom - float(py)) /
              viewHeight;
    event.dx = event.x - gLastX;
    event.dy = event.y - gLastY;
    gLastX = event.x;
    gLastY = event.y;
    return event;
}
