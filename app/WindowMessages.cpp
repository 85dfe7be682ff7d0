/*
 * Turns each window event into the Windows-style messages it stands for and appends them to the
 * caller's vector. Key events go from HID usage to virtual key to message, and with the input
 * method off a key press may add a character message. Text events drive a small state machine that
 * opens, updates and closes a composition. Held buttons, the last pointer position and the open
 * composition are remembered between events, so events must be translated in the order they
 * happened.
 */
#include "app/WindowMessages.h"

#include "core/Text.h"
#include "device/InputEvent.h"
#include "platform/InputMethod.h"
#include "platform/Window.h"
#include "ui/KeyMessage.h"

#include <algorithm>

namespace {

// The character a key makes on the layout, with Shift and Caps Lock; 0 for keys that make none
// and while Control or Alt is held.
char16_t CharacterOfKey(int keycode, unsigned modifiers)
{
    // Below 32 and 127 are control codes, not text. The upper bound keeps surrogates and values
    // too wide for char16_t out of the casts below.
    if ((modifiers & (kModControl | kModAlt)) != 0 || keycode < 32 || keycode >= 0xD800 || keycode == 127)
        return 0;
    const bool shift = (modifiers & kModShift) != 0;
    if (keycode >= 'a' && keycode <= 'z') {
        // Shift and Caps Lock cancel each other: 'a' (97) with Shift alone gives 97 - 97 + 65 =
        // 'A', with both it stays 'a'.
        const bool upper = shift != ((modifiers & kModCapsLock) != 0);
        return static_cast<char16_t>(upper ? keycode - 'a' + 'A' : keycode);
    }
    if (!shift || keycode >= 128)
        return static_cast<char16_t>(keycode);
    // The two strings pair up by index, so '2' at index 1 becomes '@'; a key added to one needs
    // its partner at the same place in the other.
    static const char kPlain[] = "1234567890-=[]\\;',./`";
    static const char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    for (int i = 0; kPlain[i]; ++i) {
        if (kPlain[i] == keycode)
            return static_cast<char16_t>(kShifted[i]);
    }
    // Keys without a pair, such as space, make the same character with Shift.
    return static_cast<char16_t>(keycode);
}

// HID usages of the keyboard page (USB HID Usage Tables, page 7).
constexpr int kUsageA = 4;
constexpr int kUsageZ = 29;
constexpr int kUsage1 = 30;
constexpr int kUsage9 = 38;
constexpr int kUsage0 = 39;
constexpr int kUsageF1 = 58;
constexpr int kUsageF12 = 69;
constexpr int kUsageKeypad1 = 89;
constexpr int kUsageKeypad9 = 97;
constexpr int kUsageF10 = 67;

struct UsageRow {
    int usage;
    int virtualKey;
};

// Holds the keys that the ranges in VirtualKeyFromUsage don't compute. Several usages share a
// virtual key, such as 40 and 88 for Return, so the table can't be read backwards.
constexpr UsageRow kUsageRows[] = {
    {40, kVkReturn},    {41, kVkEscape},    {42, kVkBack},       {43, kVkTab},       {44, kVkSpace},
    {45, kVkOemMinus},  {46, kVkOemPlus},   {47, kVkOem4},       {48, kVkOem6},      {49, kVkOem5},
    {50, kVkOem5},      {51, kVkOem1},      {52, kVkOem7},       {53, kVkOem3},      {54, kVkOemComma},
    {55, kVkOemPeriod}, {56, kVkOem2},      {57, kVkCapital},    {70, kVkSnapshot},  {71, kVkScroll},
    {72, kVkPause},     {73, kVkInsert},    {74, kVkHome},       {75, kVkPrior},     {76, kVkDelete},
    {77, kVkEnd},       {78, kVkNext},      {79, kVkRight},      {80, kVkLeft},      {81, kVkDown},
    {82, kVkUp},        {83, kVkNumLock},   {84, kVkDivide},     {85, kVkMultiply},  {86, kVkSubtract},
    {87, kVkAdd},       {88, kVkReturn},    {98, kVkNumpad0},    {99, kVkDecimal},   {100, kVkOem102},
    {144, kVkHangul},   {145, kVkHanja},    {224, kVkControl},   {225, kVkShift},    {226, kVkMenu},
    {227, kVkLWin},     {228, kVkControl},  {229, kVkShift},     {230, kVkMenu},     {231, kVkRWin},
};

// lParam of a key message: repeat count 1, bit 24 for the keys of the extended block, bit 29
// with Alt held, bit 30 when the key was already down, bit 31 on release.
std::intptr_t KeyLParam(const WindowEvent& event, bool release)
{
    std::uint32_t bits = 1;
    const int usage = event.scancode;
    // This bit tells apart keys that share a virtual key: Return (40) lacks it and keypad Enter
    // (88) has it, likewise left and right Control (224 and 228).
    if ((usage >= 73 && usage <= 82) || usage == 84 || usage == 88 || usage == 228 || usage == 230)
        bits |= 1u << 24;
    if (event.modifiers & kModAlt)
        bits |= 1u << 29;
    if (event.repeat || release)
        bits |= 1u << 30;
    if (release)
        bits |= 1u << 31;
    // Going through a signed 32-bit value spreads bit 31 over a 64-bit lParam, so a plain release,
    // 0xC0000001, arrives as a negative number.
    return static_cast<std::intptr_t>(static_cast<std::int32_t>(bits));
}

}  // namespace

int VirtualKeyFromUsage(int usage)
{
    // Letters and digits have their ASCII codes as virtual keys, so an offset is enough: usage 20
    // gives 'A' + 16 = 'Q'.
    if (usage >= kUsageA && usage <= kUsageZ)
        return 'A' + (usage - kUsageA);
    if (usage >= kUsage1 && usage <= kUsage9)
        return '1' + (usage - kUsage1);
    // The keyboard page puts 0 after 9, while '0' comes before '1' in ASCII, so it can't join the
    // range above.
    if (usage == kUsage0)
        return '0';
    if (usage >= kUsageF1 && usage <= kUsageF12)
        return kVkF1 + (usage - kUsageF1);
    if (usage >= kUsageKeypad1 && usage <= kUsageKeypad9)
        return kVkNumpad0 + 1 + (usage - kUsageKeypad1);
    for (const UsageRow& row : kUsageRows) {
        if (row.usage == usage)
            return row.virtualKey;
    }
    return 0;
}

// Buttons come from the flags Translate keeps, while Shift and Control are queried when the
// message is built, not taken from the event.
std::uintptr_t WindowMessageTranslator::MouseKeyState() const
{
    std::uintptr_t state = 0;
    if (leftDown)
        state |= InputEvent::kMkLButton;
    if (rightDown)
        state |= InputEvent::kMkRButton;
    if (middleDown)
        state |= InputEvent::kMkMButton;
    if (IsVirtualKeyDown(kVkShift))
        state |= 0x0004;  // MK_SHIFT
    if (IsVirtualKeyDown(kVkControl))
        state |= InputEvent::kMkControl;
    return state;
}

void WindowMessageTranslator::Translate(const WindowEvent& event, std::vector<WindowMessage>& out)
{
    switch (event.type) {
    case WindowEventType::Close:
        out.push_back({kWmClose, 0, 0});
        break;
    case WindowEventType::Quit:
        out.push_back({kWmQuit, 0, 0});
        break;
    case WindowEventType::Resized:
        out.push_back({kWmSize, kSizeRestored, MakeLParam(event.x, event.y)});
        break;
    case WindowEventType::Exposed:
        out.push_back({kWmPaint, 0, 0});
        break;
    case WindowEventType::Minimized:
        out.push_back({kWmSize, kSizeMinimized, 0});
        // The high word 1 marks the window as minimized, beside the inactive state in the low
        // word.
        out.push_back({kWmActivate, (1u << 16) | kWaInactive, 0});
        break;
    case WindowEventType::Restored:
        out.push_back({kWmActivate, kWaActive, 0});
        break;
    case WindowEventType::FocusGained:
        out.push_back({kWmActivateApp, 1, 0});
        break;
    case WindowEventType::FocusLost:
        out.push_back({kWmActivateApp, 0, 0});
        break;
    case WindowEventType::MouseEnter:
        break;
    case WindowEventType::MouseLeave:
        out.push_back({kWmMouseLeave, 0, 0});
        break;
    case WindowEventType::KeyDown:
    case WindowEventType::KeyUp: {
        const int virtualKey = VirtualKeyFromUsage(event.scancode);
        // Leaving here skips the character message too, so a key without a virtual key types
        // nothing by this path.
        if (virtualKey == 0)
            break;
        const bool release = event.type == WindowEventType::KeyUp;
        // Windows sends the system variants while Alt is held, and for F10.
        const bool system = (event.modifiers & kModAlt) != 0 || virtualKey == kVkMenu || event.scancode == kUsageF10;
        std::uint32_t message = release ? kWmKeyUp : kWmKeyDown;
        if (system)
            message = release ? kWmSysKeyUp : kWmSysKeyDown;
        out.push_back({message, static_cast<std::uintptr_t>(virtualKey), KeyLParam(event, release)});
        // With the input method off the system sends no text: the layout's character of the key
        // makes the character message, so password and English-only fields still get typing.
        if (!release && !GetInputMethod()->IsEnabled()) {
            // Follows the key-down message and carries the same repeat bit, so a held key types
            // again with each repeat.
            if (const char16_t c = CharacterOfKey(event.keycode, event.modifiers))
                out.push_back({kWmChar, static_cast<std::uintptr_t>(c), KeyLParam(event, false)});
        }
        break;
    }
    case WindowEventType::TextEditing: {
        const std::u16string text = Utf8ToUtf16(event.text);
        // Empty text means the composition was dropped. With none open there is nothing to close,
        // and no message goes out.
        if (text.empty()) {
            if (composing) {
                composing = false;
                SetImeComposition(u"", 0);
                out.push_back({kWmImeComposition, 0, kGcsCompStr});
                out.push_back({kWmImeEndComposition, 0, 0});
            }
            break;
        }
        if (!composing) {
            composing = true;
            out.push_back({kWmImeStartComposition, 0, 0});
        }
        // The message says only that the text changed; the text itself is stored here. The
        // messages must therefore be dispatched before the next event is translated, or a handler
        // would see later text.
        SetImeComposition(text, event.editStart);
        out.push_back({kWmImeComposition, 0, kGcsCompStr});
        break;
    }
    case WindowEventType::TextInput: {
        // Committed text ends the composition first, so the end message precedes the characters.
        if (composing) {
            composing = false;
            SetImeComposition(u"", 0);
            out.push_back({kWmImeEndComposition, 0, 0});
        }
        // A character beyond the 16-bit range goes out as two messages, high surrogate first:
        // U+1F600 gives 0xD83D, then 0xDE00. The lParam of 1 is the repeat count.
        for (char16_t unit : Utf8ToUtf16(event.text))
            out.push_back({kWmChar, static_cast<std::uintptr_t>(unit), 1});
        break;
    }
    case WindowEventType::MouseMove:
        // Kept for wheel messages, which take their position from here rather than from their own
        // event.
        mouseX = event.x;
        mouseY = event.y;
        out.push_back({kWmMouseMove, MouseKeyState(), MakeLParam(event.x, event.y)});
        break;
    case WindowEventType::MouseButtonDown:
    case WindowEventType::MouseButtonUp: {
        const bool down = event.type == WindowEventType::MouseButtonDown;
        mouseX = event.x;
        mouseY = event.y;
        // A second click within the double-click time is a double click; a third starts over.
        const bool doubleClick = down && event.clicks >= 2 && event.clicks % 2 == 0;
        std::uint32_t message = 0;
        switch (event.button) {
        case kMouseLeft:
            // The flag changes before MouseKeyState runs below, so a press reports its own button
            // as held and a release does not.
            leftDown = down;
            message = doubleClick ? kWmLButtonDblClk : down ? kWmLButtonDown : kWmLButtonUp;
            break;
        case kMouseRight:
            rightDown = down;
            message = doubleClick ? kWmRButtonDblClk : down ? kWmRButtonDown : kWmRButtonUp;
            break;
        case kMouseMiddle:
            middleDown = down;
            message = doubleClick ? kWmMButtonDblClk : down ? kWmMButtonDown : kWmMButtonUp;
            break;
        default:
            // Other buttons have no held flag, and their double clicks arrive as plain presses.
            message = down ? kWmXButtonDown : kWmXButtonUp;
            break;
        }
        out.push_back({message, MouseKeyState(), MakeLParam(event.x, event.y)});
        break;
    }
    case WindowEventType::MouseWheel: {
        if (event.dy == 0)
            break;
        // The word holds a signed 16-bit delta: a wheel that reports more turns at once than
        // fit gives the most that do, never a product that overflows or wraps round.
        constexpr int kMaxNotches = 32767 / InputEvent::kWheelDelta;
        // At 120 units a notch the limit is 273 notches, so a dy of 300 gives 273 * 120 = 32760.
        const int delta = std::clamp(event.dy, -kMaxNotches, kMaxNotches) * InputEvent::kWheelDelta;
        // The 16-bit cast stops a negative delta from filling the bits above its word: -120
        // becomes 0xFF88, placed as 0xFF880000.
        const std::uintptr_t wParam = (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(delta)) << 16) | MouseKeyState();
        // Wheel messages carry screen positions; the client area is the origin of the mapping.
        out.push_back({kWmMouseWheel, wParam, MakeLParam(mouseX, mouseY)});
        break;
    }
    }
}
