/*
 * Feeds made-up window events to a WindowMessageTranslator and checks the Windows-style messages
 * that come out, with their wParam and lParam packing. One event may give no message, one or
 * several, and their order matters. The translator carries state from one event to the next, such
 * as an open composition and the last pointer position, so the steps inside a test depend on the
 * ones before them. The composition text and the input method live outside the translator and are
 * reached through free functions. The last test covers the arithmetic that holds a window to its
 * aspect ratio while it is being resized.
 */
#include "app/Client.h"
#include "app/WindowMessages.h"
#include "device/InputEvent.h"
#include "platform/InputMethod.h"
#include "platform/Window.h"
#include "ui/KeyMessage.h"

#include <gtest/gtest.h>

#include <climits>

#include <cstring>

namespace {

// The caller fills in just the fields its case needs; the rest stay as WindowEvent's own
// construction leaves them.
WindowEvent Event(WindowEventType type)
{
    WindowEvent event;
    event.type = type;
    return event;
}

// A fresh list for each call means sizes and indexes refer to this event alone, while the
// translator passed in keeps what it learned from earlier ones.
std::vector<WindowMessage> Translate(WindowMessageTranslator& translator, const WindowEvent& event)
{
    std::vector<WindowMessage> out;
    translator.Translate(event, out);
    return out;
}

TEST(WindowMessagesTest, KeysBecomeVirtualKeyMessages)
{
    struct Row {
        int usage;
        int virtualKey;
    };
    // Letters run on from 4, so Z is 4 + 25 = 29. Digits start with 1 at 30, which puts 0 last at
    // 39, and the number pad likewise has its 1 at 89 and its 0 at 98. A usage without a key, here
    // 250, gives 0.
    const Row rows[] = {
        {4, 'A'}, {29, 'Z'}, {30, '1'}, {39, '0'}, {40, kVkReturn}, {41, kVkEscape}, {44, kVkSpace},
        {45, kVkOemMinus}, {46, kVkOemPlus}, {58, kVkF1}, {61, kVkF4}, {69, kVkF12}, {80, kVkLeft},
        {82, kVkUp}, {89, kVkNumpad0 + 1}, {98, kVkNumpad0}, {224, kVkControl}, {229, kVkShift},
        {226, kVkMenu}, {144, kVkHangul}, {250, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(VirtualKeyFromUsage(row.usage), row.virtualKey) << row.usage;

    WindowMessageTranslator translator;
    WindowEvent down = Event(WindowEventType::KeyDown);
    down.scancode = 21;  // R
    auto messages = Translate(translator, down);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, kWmKeyDown);
    EXPECT_EQ(messages[0].wParam, static_cast<std::uintptr_t>('R'));
    // The low 16 bits of lParam hold the repeat count; bit 30 says whether the key was already
    // down, so it is clear on a first press.
    EXPECT_EQ(messages[0].lParam & 0xFFFF, 1);
    EXPECT_EQ(messages[0].lParam & (1 << 30), 0);

    down.repeat = true;
    EXPECT_NE(Translate(translator, down)[0].lParam & (1 << 30), 0);

    WindowEvent up = Event(WindowEventType::KeyUp);
    up.scancode = 21;
    messages = Translate(translator, up);
    EXPECT_EQ(messages[0].message, kWmKeyUp);
    // Bit 31 marks a release. It is the sign bit of a 32-bit value, hence the unsigned cast before
    // the mask.
    EXPECT_NE(static_cast<std::uint32_t>(messages[0].lParam) & 0x80000000u, 0u);

    // With Alt held Windows sends the system variants, which the scenes never see.
    WindowEvent altF4 = Event(WindowEventType::KeyDown);
    altF4.scancode = 61;
    altF4.modifiers = kModAlt;
    messages = Translate(translator, altF4);
    EXPECT_EQ(messages[0].message, kWmSysKeyDown);
    EXPECT_EQ(messages[0].wParam, static_cast<std::uintptr_t>(kVkF4));

    WindowEvent unknown = Event(WindowEventType::KeyDown);
    unknown.scancode = 250;
    // A key that maps to 0 is dropped altogether instead of being sent with an empty wParam.
    EXPECT_TRUE(Translate(translator, unknown).empty());
}

TEST(WindowMessagesTest, TextBecomesCharactersAndTheCompositionImeMessages)
{
    WindowMessageTranslator translator;
    WindowEvent editing = Event(WindowEventType::TextEditing);
    std::strcpy(editing.text, "한");
    // The cursor counts characters, not bytes: the syllable takes three bytes in UTF-8, yet the
    // position after it is 1.
    editing.editStart = 1;
    auto messages = Translate(translator, editing);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, kWmImeStartComposition);
    EXPECT_EQ(messages[1].message, kWmImeComposition);
    EXPECT_EQ(messages[1].lParam, kGcsCompStr);
    EXPECT_EQ(GetImeCompositionText(), u"한");
    EXPECT_EQ(GetImeCompositionCursor(), 1);

    std::strcpy(editing.text, "한글");
    messages = Translate(translator, editing);
    // The composition opened above is still running, so the new text is an update and no second
    // start message comes.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, kWmImeComposition);

    WindowEvent input = Event(WindowEventType::TextInput);
    std::strcpy(input.text, "한글");
    messages = Translate(translator, input);
    // Committed text first closes the open composition, then gives one character message per
    // UTF-16 unit: 1 + 2 = 3.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, kWmImeEndComposition);
    EXPECT_EQ(messages[1].message, kWmChar);
    EXPECT_EQ(messages[1].wParam, static_cast<std::uintptr_t>(u'한'));
    EXPECT_EQ(messages[2].wParam, static_cast<std::uintptr_t>(u'글'));
    EXPECT_EQ(GetImeCompositionText(), u"");

    // A character outside the basic plane comes as its two UTF-16 units.
    std::strcpy(input.text, "\xF0\x9F\x9A\x97");  // U+1F697
    messages = Translate(translator, input);
    // With no composition open there is no end message, just the surrogate pair. 0x1F697 - 0x10000
    // = 0xF697; its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x297, give 0xDE97.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].wParam, 0xD83Du);
    EXPECT_EQ(messages[1].wParam, 0xDE97u);
}

TEST(WindowMessagesTest, WithTheInputMethodOffKeysMakeTheirCharacters)
{
    TestInputMethod ime;
    SetInputMethod(&ime);
    struct Case {
        int keycode;
        unsigned modifiers;
        char16_t character;   // 0: none
    };
    // Shift and Caps Lock cancel each other out on a letter. Control, Alt and Return make no
    // character here. A keycode with bit 30 set carries a scancode instead of a character.
    const Case cases[] = {
        {'a', 0, u'a'},         {'a', kModShift, u'A'},  {'a', kModCapsLock, u'A'},
        {'a', kModShift | kModCapsLock, u'a'},           {'1', kModShift, u'!'},
        {'/', kModShift, u'?'}, {'\\', kModShift, u'|'}, {' ', 0, u' '},
        {'a', kModControl, 0},  {'a', kModAlt, 0},       {13, 0, 0},
        {(1 << 30) | 58, 0, 0},  // F1
    };
    WindowMessageTranslator translator;
    for (const Case& c : cases) {
        WindowEvent down = Event(WindowEventType::KeyDown);
        // The scancode stays at a mapped key in each case, so the key message is there regardless
        // and a size of 2 or 1 tells whether a character followed it.
        down.scancode = 4;
        down.keycode = c.keycode;
        down.modifiers = c.modifiers;
        const auto messages = Translate(translator, down);
        if (c.character) {
            ASSERT_EQ(messages.size(), 2u) << c.keycode;
            EXPECT_EQ(messages[1].message, kWmChar);
            EXPECT_EQ(messages[1].wParam, static_cast<std::uintptr_t>(c.character)) << c.keycode;
        } else {
            EXPECT_EQ(messages.size(), 1u) << c.keycode;
        }
    }
    // With it on, the system's text input makes the characters: key-downs make none.
    ime.enabled = true;
    WindowEvent down = Event(WindowEventType::KeyDown);
    down.scancode = 4;
    down.keycode = 'a';
    EXPECT_EQ(Translate(translator, down).size(), 1u);
    // The registered object is local to this test, so the pointer to it is withdrawn before it
    // goes out of scope.
    SetInputMethod(nullptr);
}

TEST(WindowMessagesTest, MouseEventsCarryPositionButtonsAndDoubleClicks)
{
    WindowMessageTranslator translator;
    WindowEvent move = Event(WindowEventType::MouseMove);
    move.x = 300;
    move.y = 200;
    auto messages = Translate(translator, move);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, kWmMouseMove);
    // x goes in the low word and y in the high word, so (300, 200) packs to 0x00C8012C.
    EXPECT_EQ(LowWord(static_cast<std::uintptr_t>(messages[0].lParam)), 300);
    EXPECT_EQ(HighWord(static_cast<std::uintptr_t>(messages[0].lParam)), 200);

    WindowEvent click = Event(WindowEventType::MouseButtonDown);
    click.button = kMouseLeft;
    click.clicks = 1;
    click.x = 10;
    click.y = 20;
    messages = Translate(translator, click);
    EXPECT_EQ(messages[0].message, kWmLButtonDown);
    // The state bits describe the moment after the event: a press already includes its own button,
    // and the release further down no longer does.
    EXPECT_EQ(messages[0].wParam & InputEvent::kMkLButton, InputEvent::kMkLButton);
    click.clicks = 2;
    EXPECT_EQ(Translate(translator, click)[0].message, kWmLButtonDblClk);
    // A third quick click is a plain press again; a count of 2 is what makes the double-click
    // message.
    click.clicks = 3;
    EXPECT_EQ(Translate(translator, click)[0].message, kWmLButtonDown);
    click.button = kMouseRight;
    click.clicks = 2;
    EXPECT_EQ(Translate(translator, click)[0].message, kWmRButtonDblClk);

    WindowEvent release = Event(WindowEventType::MouseButtonUp);
    release.button = kMouseLeft;
    release.x = 10;
    release.y = 20;
    messages = Translate(translator, release);
    EXPECT_EQ(messages[0].message, kWmLButtonUp);
    EXPECT_EQ(messages[0].wParam & InputEvent::kMkLButton, 0u);

    // The wheel: notches of 120 in the high word, the pointer position in lParam.
    WindowEvent wheel = Event(WindowEventType::MouseWheel);
    // Two notches towards the user are -2 * 120 = -240. The high word then holds 65296, which is
    // why the check below reads it as a signed 16-bit number.
    wheel.dy = -2;
    messages = Translate(translator, wheel);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, kWmMouseWheel);
    EXPECT_EQ(static_cast<std::int16_t>(HighWord(messages[0].wParam)), -240);
    // The wheel event was given no position; 10 is the x of the button release before it, which
    // the translator remembered.
    EXPECT_EQ(LowWord(static_cast<std::uintptr_t>(messages[0].lParam)), 10);
    // Reading the message back must undo the packing: -240 / 120 is -2 notches.
    const InputEvent event = InputEvent::FromMouseMessage(nullptr, messages[0].message, messages[0].wParam, messages[0].lParam);
    EXPECT_FLOAT_EQ(event.wheel, -2.0f);
    // A wheel that reports more turns than the word holds gives the most that fit, in its sense.
    for (const auto& [dy, high] : {std::pair{INT_MIN, -32760}, std::pair{1000000, 32760}, std::pair{273, 32760}}) {
        // The limit is a whole number of notches: 32767 / 120 is 273 and a bit, and 273 * 120 =
        // 32760. INT_MIN is tried because multiplying it by 120 does not fit an int.
        wheel.dy = dy;
        messages = Translate(translator, wheel);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(static_cast<std::int16_t>(HighWord(messages[0].wParam)), high) << dy;
    }
}

TEST(WindowMessagesTest, WindowChangesBecomeSizeActivationAndCloseMessages)
{
    WindowMessageTranslator translator;
    WindowEvent resized = Event(WindowEventType::Resized);
    resized.x = 800;
    resized.y = 600;
    auto messages = Translate(translator, resized);
    EXPECT_EQ(messages[0].message, kWmSize);
    EXPECT_EQ(messages[0].lParam, MakeLParam(800, 600));

    messages = Translate(translator, Event(WindowEventType::Minimized));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].message, kWmActivate);
    // The high word of the activation's wParam is the minimized flag, so it is nonzero here, and
    // the first message after the restore must have it at zero.
    EXPECT_NE(HighWord(messages[1].wParam), 0);
    messages = Translate(translator, Event(WindowEventType::Restored));
    EXPECT_EQ(HighWord(messages[0].wParam), 0);

    EXPECT_EQ(Translate(translator, Event(WindowEventType::FocusLost))[0].message, kWmActivateApp);
    EXPECT_EQ(Translate(translator, Event(WindowEventType::FocusGained))[0].wParam, 1u);
    EXPECT_EQ(Translate(translator, Event(WindowEventType::Close))[0].message, kWmClose);
    EXPECT_EQ(Translate(translator, Event(WindowEventType::Quit))[0].message, kWmQuit);
    // An event type without a counterpart among the messages leaves the list empty.
    EXPECT_TRUE(Translate(translator, Event(WindowEventType::MouseEnter)).empty());
}

TEST(AspectRatioTest, SidesKeepTheConfiguredRatio)
{
    struct Row {
        int edge;
        SizingRect proposed;
        SizingRect expected;
    };
    // 1024 by 768 is 4:3, so a width of 1600 gives a height of 1200 and a height of 600 a width of
    // 800. For sides and corners the width decides, and for the top and bottom edges the height
    // does. The left side stays put, and the top does too except at the top-left corner, where the
    // bottom is held: 999 - 300 = 699.
    const Row rows[] = {
        {2, {0, 0, 1600, 700}, {0, 0, 1600, 1200}},      // right edge: the height follows
        {1, {100, 0, 900, 10}, {100, 0, 900, 600}},      // left edge
        {8, {0, 0, 400, 999}, {0, 0, 400, 300}},         // bottom-right corner
        {4, {0, 0, 400, 999}, {0, 699, 400, 999}},       // top-left corner: the top moves
        {6, {0, 0, 10, 600}, {0, 0, 800, 600}},          // bottom edge: the width follows
        {3, {50, 0, 60, 300}, {50, 0, 450, 300}},        // top edge
        {9, {1, 2, 3, 4}, {1, 2, 3, 4}},                 // anything else stays
    };
    for (const Row& row : rows) {
        // KeepAspectRatio changes the rectangle in place, so it works on a copy of the constant
        // row.
        SizingRect rect = row.proposed;
        KeepAspectRatio(row.edge, rect, 1024, 768);
        EXPECT_EQ(rect.left, row.expected.left) << row.edge;
        EXPECT_EQ(rect.top, row.expected.top) << row.edge;
        EXPECT_EQ(rect.right, row.expected.right) << row.edge;
        EXPECT_EQ(rect.bottom, row.expected.bottom) << row.edge;
    }
}

}  // namespace
