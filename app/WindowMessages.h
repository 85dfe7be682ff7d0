#pragma once
// The main window's messages: the window's events translated into the Windows message numbers
// the game's logic is written against.
//
// The window layer hands over plain events (platform/Window.h); the main loop turns each into
// the messages a Windows window procedure would have received, and the window procedure
// (Client::WindowProc) dispatches those:
//
//     for (WindowEvent e; window->PollEvent(e);) {
//         messages.clear();
//         translator.Translate(e, messages);
//         for (const WindowMessage& m : messages) client.WindowProc(m.message, m.wParam, m.lParam);
//     }
//
// Keys carry virtual-key codes, characters come as WM_CHAR per UTF-16 unit, the input method's
// composition as WM_IME_* messages (its text beside them, ui/KeyMessage.h), mouse positions in
// client pixels packed into lParam (wheel positions in screen pixels), a second click within
// the double-click time as WM_*BUTTONDBLCLK. Main thread only.

#include "device/MessageNumbers.h"

#include <cstdint>
#include <vector>

struct WindowEvent;

struct WindowMessage {
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// wParam of WM_SIZE and WM_ACTIVATE.
constexpr std::uintptr_t kSizeRestored = 0;
constexpr std::uintptr_t kSizeMinimized = 1;
constexpr std::uintptr_t kWaInactive = 0;
constexpr std::uintptr_t kWaActive = 1;
// wParam of WM_SYSCOMMAND: the screen saver and the monitor power-off.
constexpr std::uintptr_t kScScreenSave = 0xF140;
constexpr std::uintptr_t kScMonitorPower = 0xF170;

// Packs two 16-bit values the way lParam carries positions and sizes.
inline std::intptr_t MakeLParam(int low, int high)
{
    return static_cast<std::intptr_t>(static_cast<std::int32_t>((static_cast<std::uint32_t>(high) << 16) |
                                                                (static_cast<std::uint32_t>(low) & 0xFFFFu)));
}
inline int LowWord(std::uintptr_t value)
{
    return static_cast<int>(value & 0xFFFFu);
}
inline int HighWord(std::uintptr_t value)
{
    return static_cast<int>((value >> 16) & 0xFFFFu);
}

// The virtual-key code of a key given by its USB HID usage; 0 for a key that has none.
int VirtualKeyFromUsage(int usage);

class WindowMessageTranslator {
public:
    // Appends to out the messages event stands for (none for events without a message).
    void Translate(const WindowEvent& event, std::vector<WindowMessage>& out);

    // The last pointer position in client pixels.
    int GetMouseX() const { return mouseX; }
    int GetMouseY() const { return mouseY; }

private:
    std::uintptr_t MouseKeyState() const;

    int mouseX = 0;
    int mouseY = 0;
    bool leftDown = false;
    bool middleDown = false;
    bool rightDown = false;
    bool composing = false;   // the input method has a composition open
};
