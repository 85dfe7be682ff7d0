#pragma once
// The window messages by their Windows numbers.
//
// The game's logic is written against the messages a Windows window procedure receives (a key
// press is message 256 with the virtual-key code in wParam). The main loop translates the
// window's events into these numbers at the edge (app/WindowMessages.h) and everything above the
// device keeps them: the window procedure, the scene manager, the widgets (ui/KeyMessage.h), the
// mouse events (device/InputEvent.h), the cameras that steer by keys.
//
//     if (message == kWmKeyDown && wParam == kVkReturn) ...

#include <cstdint>

// The window itself.
constexpr std::uint32_t kWmSize = 5;
constexpr std::uint32_t kWmActivate = 6;
constexpr std::uint32_t kWmPaint = 15;
constexpr std::uint32_t kWmClose = 16;
constexpr std::uint32_t kWmQuit = 18;
constexpr std::uint32_t kWmActivateApp = 28;
constexpr std::uint32_t kWmSysCommand = 274;
constexpr std::uint32_t kWmTimer = 275;
constexpr std::uint32_t kWmEnterMenuLoop = 529;
constexpr std::uint32_t kWmExitMenuLoop = 530;
constexpr std::uint32_t kWmSizing = 532;
constexpr std::uint32_t kWmEnterSizeMove = 561;
constexpr std::uint32_t kWmExitSizeMove = 562;

// The keyboard.
constexpr std::uint32_t kWmKeyDown = 256;
constexpr std::uint32_t kWmKeyUp = 257;
constexpr std::uint32_t kWmChar = 258;
constexpr std::uint32_t kWmSysKeyDown = 260;
constexpr std::uint32_t kWmSysKeyUp = 261;

// The input method.
constexpr std::uint32_t kWmImeStartComposition = 269;
constexpr std::uint32_t kWmImeEndComposition = 270;
constexpr std::uint32_t kWmImeComposition = 271;
constexpr std::uint32_t kWmImeSetContext = 641;
constexpr std::uint32_t kWmImeNotify = 642;
constexpr std::uint32_t kWmImeControl = 643;
constexpr std::uint32_t kWmImeCompositionFull = 644;
constexpr std::uint32_t kWmImeSelect = 645;
constexpr std::uint32_t kWmImeChar = 646;
constexpr std::uint32_t kWmImeRequest = 648;
constexpr std::uint32_t kWmImeKeyDown = 656;
constexpr std::uint32_t kWmImeKeyUp = 657;

// Whether message is one of the input method's above.
constexpr bool IsImeMessage(std::uint32_t message)
{
    switch (message) {
    case kWmImeStartComposition:
    case kWmImeEndComposition:
    case kWmImeComposition:
    case kWmImeSetContext:
    case kWmImeNotify:
    case kWmImeControl:
    case kWmImeCompositionFull:
    case kWmImeSelect:
    case kWmImeChar:
    case kWmImeRequest:
    case kWmImeKeyDown:
    case kWmImeKeyUp:
        return true;
    default:
        return false;
    }
}

// The mouse; kWmMouseMove to kWmMouseWheel are one run of numbers.
constexpr std::uint32_t kWmMouseMove = 0x0200;
constexpr std::uint32_t kWmLButtonDown = 0x0201;
constexpr std::uint32_t kWmLButtonUp = 0x0202;
constexpr std::uint32_t kWmLButtonDblClk = 0x0203;
constexpr std::uint32_t kWmRButtonDown = 0x0204;
constexpr std::uint32_t kWmRButtonUp = 0x0205;
constexpr std::uint32_t kWmRButtonDblClk = 0x0206;
constexpr std::uint32_t kWmMButtonDown = 0x0207;
constexpr std::uint32_t kWmMButtonUp = 0x0208;
constexpr std::uint32_t kWmMButtonDblClk = 0x0209;
constexpr std::uint32_t kWmMouseWheel = 0x020A;
constexpr std::uint32_t kWmXButtonDown = 0x020B;
constexpr std::uint32_t kWmXButtonUp = 0x020C;
constexpr std::uint32_t kWmNcMouseLeave = 0x02A2;
constexpr std::uint32_t kWmMouseLeave = 0x02A3;
