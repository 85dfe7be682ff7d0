#pragma once
// KeyMessage: one keyboard or input-method message as the scene manager, the window manager and
// the widgets receive it.
//
// The game's logic names keys and messages by their Windows numbers (a key press is message 256
// with the virtual-key code in wParam), so the main loop translates the window's events into
// these records at the edge and everything above it keeps the numbers:
//
//     if (message.message == kWmKeyDown && message.wParam == kVkReturn) ...
//     if (IsVirtualKeyDown(kVkControl)) ...          // the key state the main loop keeps
//
// The input method's composition text travels beside the messages (SetImeComposition): the
// message says that it changed, the edit widget reads it. Main thread only.

#include "device/MessageNumbers.h"

#include <cstdint>
#include <string>

struct KeyMessage {
    void* window = nullptr;        // the main window the message came from
    std::uint32_t message = 0;     // kWm... number
    std::uintptr_t wParam = 0;     // key messages: the virtual-key code; WM_CHAR: one UTF-16 unit
    std::intptr_t lParam = 0;      // key messages: repeat count, bit 30 repeat, bit 31 release
};

// lParam flag of kWmImeComposition: the composition text changed.
constexpr std::intptr_t kGcsCompStr = 0x0008;

// Virtual-key codes the game's logic names. Letters and digits are their upper-case ASCII codes
// ('A' is 65, '0' is 48).
constexpr int kVkBack = 0x08;
constexpr int kVkTab = 0x09;
constexpr int kVkReturn = 0x0D;
constexpr int kVkShift = 0x10;
constexpr int kVkControl = 0x11;
constexpr int kVkMenu = 0x12;     // Alt
constexpr int kVkPause = 0x13;
constexpr int kVkCapital = 0x14;
constexpr int kVkHangul = 0x15;
constexpr int kVkHanja = 0x19;
constexpr int kVkEscape = 0x1B;
constexpr int kVkSpace = 0x20;
constexpr int kVkPrior = 0x21;
constexpr int kVkNext = 0x22;
constexpr int kVkEnd = 0x23;
constexpr int kVkHome = 0x24;
constexpr int kVkLeft = 0x25;
constexpr int kVkUp = 0x26;
constexpr int kVkRight = 0x27;
constexpr int kVkDown = 0x28;
constexpr int kVkSnapshot = 0x2C;
constexpr int kVkInsert = 0x2D;
constexpr int kVkDelete = 0x2E;
constexpr int kVkLWin = 0x5B;
constexpr int kVkRWin = 0x5C;
constexpr int kVkNumpad0 = 0x60;
constexpr int kVkMultiply = 0x6A;
constexpr int kVkAdd = 0x6B;
constexpr int kVkSubtract = 0x6D;
constexpr int kVkDecimal = 0x6E;
constexpr int kVkDivide = 0x6F;
constexpr int kVkF1 = 0x70;
constexpr int kVkF4 = 0x73;
constexpr int kVkF11 = 0x7A;
constexpr int kVkF12 = 0x7B;
constexpr int kVkNumLock = 0x90;
constexpr int kVkScroll = 0x91;
constexpr int kVkOem1 = 0xBA;       // ;
constexpr int kVkOemPlus = 0xBB;    // =
constexpr int kVkOemComma = 0xBC;
constexpr int kVkOemMinus = 0xBD;
constexpr int kVkOemPeriod = 0xBE;
constexpr int kVkOem2 = 0xBF;       // /
constexpr int kVkOem3 = 0xC0;       // `
constexpr int kVkOem4 = 0xDB;       // [
constexpr int kVkOem5 = 0xDC;       // backslash
constexpr int kVkOem6 = 0xDD;       // ]
constexpr int kVkOem7 = 0xDE;       // '
constexpr int kVkOem102 = 0xE2;

// Virtual-key codes run from 0 to 255.
constexpr int kVirtualKeyCount = 256;

// The keyboard state as the messages delivered so far left it (the main loop keeps it).
bool IsVirtualKeyDown(int virtualKey);
void SetVirtualKeyDown(int virtualKey, bool down);
// Every key up: for focus loss, when the releases will not arrive.
void ClearVirtualKeys();

// The input method's current composition: its text and the cursor position in it.
void SetImeComposition(const std::u16string& text, int cursor);
const std::u16string& GetImeCompositionText();
int GetImeCompositionCursor();

// The application's input flush: widgets that take a key call it with the key's packed
// combination (or null) so that the key fires no game action. Installed at start-up.
using InputFlushHook = void (*)(const std::uint32_t* packedCombo);
void SetInputFlushHook(InputFlushHook hook);
// Calls the installed hook; nothing without one.
void FlushInputDevices(const std::uint32_t* packedCombo);
