// The edit field on a real device and fonts: the buffer's capacity, selection, Enter and the
// keys it leaves alone, the commit on leaving, surrogate pairs, and the input method through the
// scripted backend: composition, the candidate window, the use count and the indicator.

#include "core/DataNode.h"
#include "platform/InputMethod.h"
#include "render/RenderDevice.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/EditWidget.h"
#include "ui/KeyMessage.h"
#include "ui/ListWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <string>
#include <vector>

using namespace ui_test;
using render_test::GlTest;

namespace {

// Receives the combination of each call to the flush hook, in call order. It is a global because
// the hook is a plain function pointer and cannot carry the fixture along.
std::vector<std::uint32_t> gFlushed;

// A null combination is recorded as 0, so a flush without one still adds an entry and shows up in
// the size checks.
void RecordFlush(const std::uint32_t* combo)
{
    gFlushed.push_back(combo ? *combo : 0u);
}

KeyMessage Key(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam = 0)
{
    KeyMessage key;
    key.message = message;
    key.wParam = wParam;
    key.lParam = lParam;
    return key;
}

// Members outlive TearDown, since the fixture's destructor runs after it. Whatever must go while
// the device, the hooks or the input method still stand is therefore released by hand in TearDown,
// and the input method, held by address, is unregistered there.
class EditWidgetGlTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        fonts = std::make_unique<FontResources>("edit");
        RegisterWidgetClasses(widgets);
        SetWidgetFactoryMap(&widgets);
        hooks.SetScreen(1024, 768);
        SetInputMethod(&ime);
        SetInputFlushHook(&RecordFlush);
        gFlushed.clear();
        // Key states and the scripted composition live outside the fixture, so they are cleared on
        // both sides of a test and cannot leak into the next.
        ClearVirtualKeys();
        SetImeComposition(u"", 0);
        // The tests compare against this starting value, so they do not depend on the count being
        // zero when they begin.
        baseCount = device->GetImeUseCount();
    }
    void TearDown() override
    {
        // Deleting the window deletes its field, which must hand back a focus the test left on it.
        // The count is checked right after, while the input method is still registered.
        window.reset();
        EXPECT_EQ(device->GetImeUseCount(), baseCount);
        SetInputFlushHook(nullptr);
        SetInputMethod(nullptr);
        SetWidgetFactoryMap(nullptr);
        ClearVirtualKeys();
        SetImeComposition(u"", 0);
        fonts.reset();
        GlTest::TearDown();
    }

    // An edit in a window at (x, y) of the virtual screen, from the definition's keys.
    EditWidget* Make(const char* keys = "", float x = 100, float y = 300)
    {
        definition = std::make_unique<DataNode>("root");
        std::string text = "edit\n    id field\n    bounds ( x 0, y 0, width 200, height 22 )\n    font default\n";
        // The keys are pasted in as raw text. Their lines need the same four-space indent as the
        // others to become children of the edit node, and a closing line break.
        text += keys;
        definition->ParseText(text.c_str());
        window = std::make_unique<WindowWidget>();
        window->Create(x, y, x + 220, y + 40);
        window->SetVisible(true);
        auto* edit = new EditWidget();
        window->AddChild(edit, false);
        edit->Eval(definition->FirstChild());
        return edit;
    }
    // The overlay candidate window holding the list, from the UI data's own definition.
    WindowWidget* LoadCandidateWindow()
    {
        DataNode* root = hooks.Load(
            "window\n    id imeCandidateWin\n    bounds ( x 0, y 0, width 120, height 160 )\n"
            "    list\n        id imeCandidateList\n        font default\n"
            "        bounds ( x 2, y 2, width 116, height 156 )\n        pageSize 9\n");
        // On success the window manager keeps the window, so the test holds just a borrowed
        // pointer.
        auto* candidates = new WindowWidget();
        EXPECT_TRUE(hooks.GetWindowManager()->LoadTopLevelWindow(root->FirstChild(), candidates));
        return candidates;
    }
    // Sends one message per UTF-16 unit, so a character outside the basic plane arrives as two
    // messages, as the surrogate test needs.
    static void Type(EditWidget* edit, const std::u16string& text)
    {
        for (char16_t c : text)
            edit->HandleKey(Key(kWmChar, c));
    }
    // The message merely flags that the composition string changed; the field fetches the text
    // from the scripted backend, which must be set first. The text is the whole composition so
    // far, not an addition to it.
    static void Compose(EditWidget* edit, const std::u16string& text)
    {
        SetImeComposition(text, static_cast<int>(text.size()));
        edit->HandleKey(Key(kWmImeComposition, 0, kGcsCompStr));
    }
    static std::u16string Text(const EditWidget* edit) { return edit->GetText(); }

    std::unique_ptr<FontResources> fonts;
    LogCapture log;
    WidgetFactoryMap widgets;
    UiHooks hooks;
    TestInputMethod ime;
    std::unique_ptr<DataNode> definition;
    std::unique_ptr<WindowWidget> window;
    int baseCount = 0;
};

TEST_F(EditWidgetGlTest, TheBufferHoldsOneCharacterLessThanItsCapacity)
{
    EditWidget* edit = Make();
    // Pushed is the state in which a field holds the keyboard focus. Setting it directly stands in
    // for a click.
    edit->SetState(Widget::kStatePushed);
    Type(edit, std::u16string(256, u'x'));
    EXPECT_EQ(edit->GetLength(), 255);
    EXPECT_EQ(Text(edit).size(), 255u);

    // Changing the capacity also empties the field. With a capacity of 20, the 25 characters typed
    // next leave 19.
    edit->SetMaxLength(20);
    EXPECT_EQ(edit->GetLength(), 0);
    Type(edit, std::u16string(25, u'y'));
    EXPECT_EQ(edit->GetLength(), 19);

    // "setText" and the "text" key carry up to 1,024 characters: the field keeps what fits.
    EditWidget* wide = Make();
    DataNode action("setText");
    action.AppendChild(new DataNode(std::string(1000, 'z')));
    EXPECT_TRUE(wide->HandleAction(nullptr, &action));
    EXPECT_EQ(wide->GetLength(), 255);
    EXPECT_EQ(wide->GetCaret(), 255);
    EditWidget* fromData = Make(("    text " + std::string(1024, 'q') + "\n").c_str());
    EXPECT_EQ(fromData->GetLength(), 255);
}

TEST_F(EditWidgetGlTest, ShiftLeftSelectsOneCharacterThatTypingOrBackspaceReplaces)
{
    EditWidget* edit = Make();
    edit->SetState(Widget::kStatePushed);
    // SetText leaves the caret at the end, here 4, so two presses of Left bring it to 2.
    edit->SetText(u"abcd");
    edit->HandleKey(Key(kWmKeyDown, kVkLeft));
    edit->HandleKey(Key(kWmKeyDown, kVkLeft));   // caret after "ab"
    // The field learns of Shift from its key messages, so the release must be sent too or later
    // moves would go on selecting.
    edit->HandleKey(Key(kWmKeyDown, kVkShift));
    edit->HandleKey(Key(kWmKeyDown, kVkLeft));
    edit->HandleKey(Key(kWmKeyUp, kVkShift));
    // The anchor stays where the selection began and the caret moves, so the span from 1 to 2 is
    // "b", which the typed X replaces.
    EXPECT_EQ(edit->GetAnchor(), 2);
    EXPECT_EQ(edit->GetCaret(), 1);

    Type(edit, u"X");
    EXPECT_EQ(Text(edit), u"aXcd");

    // The caret stands at 2 after the X, so Shift and Right select the "c" between 2 and 3.
    // Backspace removes that selection alone; without one it would have taken the X.
    edit->HandleKey(Key(kWmKeyDown, kVkShift));
    edit->HandleKey(Key(kWmKeyDown, kVkRight));
    edit->HandleKey(Key(kWmKeyUp, kVkShift));
    edit->HandleKey(Key(kWmKeyDown, kVkBack));
    EXPECT_EQ(Text(edit), u"aXd");
    EXPECT_EQ(edit->GetCaret(), 2);
}

TEST_F(EditWidgetGlTest, CapitalsTypedWithShiftStayWhenTheNextCharacterComes)
{
    // Shift held for a capital, as a keyboard sends it: the key messages around the character.
    EditWidget* edit = Make();
    edit->SetState(Widget::kStatePushed);
    // Typing has to move the anchor along with the caret. If the anchor stayed at 1 while T moved
    // the caret to 2, the T would count as selected and the following "b" would overwrite it.
    for (const char16_t c : std::u16string(u"aTbCD")) {
        const bool capital = c >= u'A' && c <= u'Z';
        if (capital)
            edit->HandleKey(Key(kWmKeyDown, kVkShift));
        Type(edit, std::u16string(1, c));
        if (capital)
            edit->HandleKey(Key(kWmKeyUp, kVkShift));
    }
    EXPECT_EQ(Text(edit), u"aTbCD");
    EXPECT_EQ(edit->GetCaret(), 5);
    // Shift still selects from where the typing left the caret.
    edit->HandleKey(Key(kWmKeyDown, kVkShift));
    // Shift is still down when E moves the caret from 5 to 6. The anchor has to follow to 6, so
    // that Left then selects just the E, from 6 back to 5.
    Type(edit, u"E");
    edit->HandleKey(Key(kWmKeyDown, kVkLeft));
    edit->HandleKey(Key(kWmKeyUp, kVkShift));
    EXPECT_EQ(edit->GetAnchor(), 6);
    EXPECT_EQ(edit->GetCaret(), 5);
    EXPECT_EQ(Text(edit), u"aTbCDE");
}

TEST_F(EditWidgetGlTest, EnterFiresTheActionOrBreaksTheLineAndTabAndEscapePassOn)
{
    struct Case {
        const char* keys;
        bool control;
        std::u16string text;   // after Enter
        int actions;           // that reached the scene
    };
    // A single-line field sends its action; a multi-line one with acceptReturn breaks the line
    // instead; without acceptReturn it does neither; and with Control held the action is sent even
    // where Enter would break the line.
    const Case cases[] = {
        {"    action ( send )\n", false, u"", 1},
        {"    multiline\n    acceptReturn\n    action ( send )\n", false, u"\n", 0},
        {"    multiline\n    action ( send )\n", false, u"", 0},
        {"    multiline\n    acceptReturn\n    action ( send )\n", true, u"", 1},
    };
    for (const Case& c : cases) {
        hooks.actions.clear();
        gFlushed.clear();
        EditWidget* edit = Make(c.keys);
        edit->SetState(Widget::kStatePushed);
        // Control is read from the virtual key state rather than from a message. It is released
        // straight after Enter, so the Tab and Escape checks below run without it.
        SetVirtualKeyDown(kVkControl, c.control);
        // Enter counts as handled in all four cases, even the third, where neither the text nor
        // the scene changes.
        EXPECT_TRUE(edit->HandleKey(Key(kWmKeyDown, kVkReturn))) << c.keys;
        SetVirtualKeyDown(kVkControl, false);
        EXPECT_EQ(Text(edit), c.text) << c.keys;
        EXPECT_EQ(static_cast<int>(hooks.actions.size()), c.actions) << c.keys;
        if (c.actions) {
            EXPECT_EQ(hooks.actions[0], "send");
            ASSERT_EQ(gFlushed.size(), 1u);
            // Enter (27), Control (28) when held, no Shift, no Alt.
            EXPECT_EQ(gFlushed[0], c.control ? 0x1C75751Bu : 0x7575751Bu);
        }
        // A false result tells the caller that the key is still free for others to use.
        EXPECT_FALSE(edit->HandleKey(Key(kWmKeyDown, kVkTab)));
        EXPECT_FALSE(edit->HandleKey(Key(kWmKeyDown, kVkEscape)));
    }
}

TEST_F(EditWidgetGlTest, LeavingAChangedFieldCommitsOnceAndAnUnchangedOneNothing)
{
    EditWidget* edit = Make("    commitAction ( committed )\n");
    edit->SetState(Widget::kStatePushed);
    edit->SetState(Widget::kStateNormal);
    EXPECT_TRUE(hooks.actions.empty());

    edit->SetState(Widget::kStatePushed);
    Type(edit, u"hi");
    edit->SetState(Widget::kStateNormal);
    // The second change of state comes after the commit and must not repeat it, which is why
    // exactly one action is expected.
    edit->SetState(Widget::kStateOver);
    ASSERT_EQ(hooks.actions.size(), 1u);
    EXPECT_EQ(hooks.actions[0], "committed");
}

TEST_F(EditWidgetGlTest, SurrogatePairsAreInsertedDeletedAndSteppedOverWhole)
{
    // One visible character but two UTF-16 units, and caret positions count units. In "a", pair,
    // "b" the pair covers 1 to 3, so two presses of Left go from 4 to 3 and then to 1.
    const std::u16string pair = u"\U0001F600";
    EditWidget* edit = Make();
    edit->SetState(Widget::kStatePushed);
    edit->SetText(u"a");
    Type(edit, pair);   // two messages, one per half
    Type(edit, u"b");
    EXPECT_EQ(Text(edit), u"a" + pair + u"b");
    edit->HandleKey(Key(kWmKeyDown, kVkLeft));
    edit->HandleKey(Key(kWmKeyDown, kVkLeft));
    EXPECT_EQ(edit->GetCaret(), 1);
    edit->HandleKey(Key(kWmKeyDown, kVkDelete));
    EXPECT_EQ(Text(edit), u"ab");
    // The caret is at 1, so the pair goes in between "a" and "b" and moves it to 3. One Backspace
    // must take both units and return it to 1.
    Type(edit, pair);
    edit->HandleKey(Key(kWmKeyDown, kVkBack));
    EXPECT_EQ(Text(edit), u"ab");

    // A half alone never goes in; a pair that does not fit whole is dropped.
    Type(edit, std::u16string(1, pair[1]));
    // The first half waits for its partner; when "c" comes instead, the half is dropped and "c"
    // goes in alone at 1, giving "acb".
    Type(edit, std::u16string(1, pair[0]) + u"c");
    EXPECT_EQ(Text(edit), u"acb");
    // A capacity of 4 leaves room for three units. After "xy" one place is free, which would hold
    // half of the pair, so the pair is left out both when set and when typed.
    edit->SetMaxLength(4);
    edit->SetText((u"xy" + pair).c_str());
    EXPECT_EQ(Text(edit), u"xy");
    Type(edit, pair);
    EXPECT_EQ(Text(edit), u"xy");
}

TEST_F(EditWidgetGlTest, ACompositionStandsInTheTextAndIsDrawnInvertedAtTheCaret)
{
    // The text colour is opaque white so that the search below can tell the inverted box from the
    // background by its red and blue parts.
    EditWidget* edit = Make("    fgColor \"#FFFFFFFF\"\n    bgColor \"#102030FF\"\n");
    edit->SetState(Widget::kStatePushed);
    edit->SetText(u"x");
    edit->HandleKey(Key(kWmImeStartComposition, 0));
    Compose(edit, u"a");
    // The second composition replaces the first, so the text is "xab" and not "xaab", with two
    // composed characters and the caret behind them at 3.
    Compose(edit, u"ab");
    EXPECT_EQ(Text(edit), u"xab");
    EXPECT_EQ(edit->GetCompositionLength(), 2);
    EXPECT_EQ(edit->GetCaret(), 3);

    GlRecorder recorder;
    edit->Draw();
    // A box in the text colour ends at the caret, as wide as "ab".
    const float caretX = edit->GetBounds().min.x + edit->TextLeft() + edit->GetCaretX() - edit->GetScrollX();
    bool boxFound = false;
    for (const GlRecorder::Primitive& p : recorder.Primitives()) {
        // Eight coordinates are four corners, and four colour values are a single colour for the
        // whole shape. Red and blue at full strength single out the text colour.
        if (p.xy.size() == 8 && p.color.size() == 4 && p.color[0] == 1.0f && p.color[2] == 1.0f) {
            // Going round a box from a left corner in either direction, at least one of the
            // corners 1 and 2 lies on the right side, so the larger x is the right edge.
            const float right = std::max(p.xy[2], p.xy[4]);
            // The right edge may be recorded relative to the field or to its window, so either
            // match will do, within half a unit.
            boxFound |= std::abs(right - (caretX - edit->GetBounds().min.x)) < 0.5f || std::abs(right - caretX) < 0.5f;
        }
    }
    EXPECT_TRUE(boxFound);

    // The committed text replaces the composition.
    SetImeComposition(u"", 0);
    edit->HandleKey(Key(kWmImeEndComposition, 0));
    EXPECT_EQ(Text(edit), u"x");
    Type(edit, u"한");
    EXPECT_EQ(Text(edit), u"x한");
}

TEST_F(EditWidgetGlTest, MovingTheCaretDuringACompositionKeepsTheComposedTextOnce)
{
    EditWidget* edit = Make();
    edit->SetState(Widget::kStatePushed);
    edit->SetText(u"x");
    // Requests made while the field took the focus are dropped, so the one counted below comes
    // from the Home key.
    ime.requests.clear();
    Compose(edit, u"ab");
    // Moving the caret turns the composed "ab" into ordinary text and cancels the composition at
    // the input method, which would otherwise still believe it was composing.
    edit->HandleKey(Key(kWmKeyDown, kVkHome));
    EXPECT_EQ(edit->GetCompositionLength(), 0);
    EXPECT_EQ(edit->GetCaret(), 0);
    ASSERT_EQ(ime.requests.size(), 1u);
    EXPECT_EQ(ime.requests[0].index, kImeCompositionCancel);
    // The end of the input method's composition takes nothing away any more.
    SetImeComposition(u"", 0);
    // The composition length is already 0, so the late end message has nothing to remove.
    // Otherwise "ab" would vanish and leave "x".
    edit->HandleKey(Key(kWmImeEndComposition, 0));
    EXPECT_EQ(Text(edit), u"xab");
}

TEST_F(EditWidgetGlTest, CandidatesOpenBelowTheFieldAndEnterEscapeOrAClickEndThem)
{
    // One candidate window serves all the cases, so each has to end with it hidden again.
    LoadCandidateWindow();
    ime.candidates.candidates = {u"漢", u"韓", u"寒"};
    ime.candidates.selection = 1;

    struct Case {
        float x, y;                 // where the field stands
        int ending;                 // 0 Enter, 1 Escape, 2 Tab, 3 a click on row 2
        std::u16string committed;
    };
    // The cases also vary the placing. At y 20 there is no room below for a window 160 high, and
    // at x 980 its width of 120 would reach 1100, past the screen's 1024, so it has to move left.
    const Case cases[] = {
        {100, 300, 0, u"韓"}, {100, 20, 1, u""}, {980, 300, 2, u""}, {100, 300, 3, u"寒"},
    };
    for (const Case& c : cases) {
        EditWidget* edit = Make("", c.x, c.y);
        edit->SetState(Widget::kStatePushed);
        edit->HandleKey(Key(kWmImeStartComposition, 0));
        Compose(edit, u"한");
        edit->HandleKey(Key(kWmImeNotify, 5));   // the input method opens its candidates
        WindowWidget* candidates = EditWidget::FindCandidateWindow();
        ASSERT_NE(candidates, nullptr);
        ASSERT_TRUE(candidates->IsVisible());
        ListWidget* list = EditWidget::FindCandidateList();
        ASSERT_EQ(list->GetRowCount(), 3);
        EXPECT_EQ(list->GetSelectedIndex(), 1);

        const Rect& placed = candidates->GetBounds();
        float fieldX = 0, fieldY = 0;
        edit->LocalToScreen(fieldX, fieldY);
        if (c.y > 200) {
            // The y axis points up, so a window hanging below has its top edge on the field's
            // bottom edge.
            EXPECT_FLOAT_EQ(placed.max.y, fieldY) << "hangs below the field";
        } else {
            // With the field at 20, its height of 22 and the window's 160 put the window's top at
            // 202.
            EXPECT_FLOAT_EQ(placed.max.y, fieldY + edit->GetHeight() + placed.Height()) << "stands above it";
        }
        EXPECT_LE(placed.max.x, 1024.0f + 0.01f);

        // Emptied here so that the first and last requests checked at the end belong to the way
        // the list was closed.
        ime.requests.clear();
        // While shown, other keys and characters change nothing.
        EXPECT_TRUE(edit->HandleKey(Key(kWmChar, u'z')));
        EXPECT_TRUE(edit->HandleKey(Key(kWmKeyDown, kVkLeft)));
        EXPECT_EQ(Text(edit), u"한");

        if (c.ending == 3) {
            InputEvent click;
            click.type = InputEvent::kButtonDown;
            click.button = InputEvent::kLeft;
            click.clickCount = 1;
            // The middle of row 2, in the window's coordinates.
            click.x = list->GetBounds().min.x + 10;
            // Rows run downward from the list's origin and count from 0, so the middle of row 2
            // lies two and a half row heights below it.
            click.y = list->GetBounds().min.y + list->GetOrigin() - 2.5f * list->GetRowHeight();
            EXPECT_TRUE(list->HandleMouse(click));
        } else {
            const int key = c.ending == 0 ? kVkReturn : c.ending == 1 ? kVkEscape : kVkTab;
            EXPECT_TRUE(edit->HandleKey(Key(kWmKeyDown, static_cast<std::uintptr_t>(key))));
        }
        EXPECT_FALSE(candidates->IsVisible());
        EXPECT_EQ(Text(edit), c.committed);
        ASSERT_FALSE(ime.requests.empty());
        // With Enter or a click the field inserts the chosen candidate itself, so the composition
        // is cancelled. Escape and Tab ask the input method to complete it instead; the scripted
        // one sends no characters, so the field ends up empty.
        const bool cancelled = c.ending == 0 || c.ending == 3;
        EXPECT_EQ(ime.requests.front().index, cancelled ? kImeCompositionCancel : kImeCompositionComplete);
        EXPECT_EQ(ime.requests.back().action, kImeNotifyCloseCandidate);
        edit->SetState(Widget::kStateNormal);
    }
}

TEST_F(EditWidgetGlTest, WithoutACandidateWindowTheCompositionIsCompletedAtOnce)
{
    // There are candidates, but no window was loaded to show them in, so the field asks for
    // completion straight away instead of waiting for a choice.
    ime.candidates.candidates = {u"漢"};
    EditWidget* edit = Make();
    edit->SetState(Widget::kStatePushed);
    Compose(edit, u"한");
    edit->HandleKey(Key(kWmImeNotify, 5));
    ASSERT_EQ(ime.requests.size(), 1u);
    EXPECT_EQ(ime.requests[0].action, kImeNotifyCompositionStr);
    EXPECT_EQ(ime.requests[0].index, kImeCompositionComplete);
}

TEST_F(EditWidgetGlTest, PasswordAndEnglishOnlyFieldsKeepTheInputMethodOff)
{
    struct Case {
        const char* keys;
        int countWhileFocused;
    };
    // An ordinary field adds one to the device's use count while focused. The other two add
    // nothing, yet still take the focus and receive keys.
    const Case cases[] = {{"", 1}, {"    password \"*\"\n", 0}, {"    englishOnly\n", 0}};
    for (const Case& c : cases) {
        EditWidget* edit = Make(c.keys);
        edit->SetState(Widget::kStatePushed);
        EXPECT_EQ(device->GetImeUseCount() - baseCount, c.countWhileFocused) << c.keys;
        EXPECT_EQ(ime.enabled, c.countWhileFocused > 0) << c.keys;
        EXPECT_EQ(GetFocusedEdit(), edit);
        edit->SetState(Widget::kStateNormal);
        EXPECT_EQ(device->GetImeUseCount(), baseCount);
        EXPECT_EQ(GetFocusedEdit(), nullptr);
    }
    // A password field draws every character as its own.
    EditWidget* password = Make("    password \"*\"\n    text secret\n");
    // The mask affects drawing alone; GetText still returns the real characters.
    EXPECT_EQ(password->GetPasswordChar(), u'*');
    EXPECT_EQ(Text(password), u"secret");
}

TEST_F(EditWidgetGlTest, DestroyingTheFocusedFieldGivesBackTheFocusAndItsCount)
{
    EditWidget* edit = Make();
    edit->SetState(Widget::kStatePushed);
    ASSERT_EQ(GetFocusedEdit(), edit);
    ASSERT_EQ(device->GetImeUseCount(), baseCount + 1);
    // The field is deleted while focused, without a change of state first, so its destruction
    // alone has to clear the focus and return the count.
    window.reset();   // deletes the field with it
    EXPECT_EQ(GetFocusedEdit(), nullptr);
    EXPECT_EQ(device->GetImeUseCount(), baseCount);
    EXPECT_FALSE(ime.enabled);
    // The window manager no longer offers keys to it.
    EXPECT_FALSE(hooks.GetWindowManager()->HandleKey(Key(kWmChar, u'a')));
}

TEST_F(EditWidgetGlTest, TheFocusedFieldHearsKeysBeforeTheWindows)
{
    EditWidget* edit = Make();
    edit->SetState(Widget::kStatePushed);
    EXPECT_TRUE(hooks.GetWindowManager()->HandleKey(Key(kWmChar, u'k')));
    EXPECT_EQ(Text(edit), u"k");
    // The field does not use Escape and no window takes it either, so the manager reports it
    // unhandled.
    EXPECT_FALSE(hooks.GetWindowManager()->HandleKey(Key(kWmKeyDown, kVkEscape)));
}

TEST_F(EditWidgetGlTest, TheConversionModePicksTheIndicatorAndMovesTheText)
{
    // The native mode has a focus image but no select image. That gap is what makes the second
    // lookup return null and write the log line.
    EditWidget* edit = Make(
        "    ime\n        english ( select ( color \"#0000FFFF\" ), focus ( color \"#0000FFFF\" ) )\n"
        "        native ( focus ( color \"#FF0000FF\" ) )\n");
    EXPECT_NE(edit->GetImeIndicator(EditWidget::kImeEnglish, 1), nullptr);
    EXPECT_EQ(edit->GetImeIndicator(EditWidget::kImeNative, 1), nullptr);
    EXPECT_TRUE(log.Has("can't find native ime image for select (field)"));
    const Rect& square = edit->GetImeIndicatorRect();
    EXPECT_FLOAT_EQ(square.Width(), 18.0f);   // the height 22 less 4
    EXPECT_FLOAT_EQ(square.min.y, 2.0f);

    edit->SetState(Widget::kStatePushed);
    // The notification does not carry the mode; the field asks the input method for it, so the
    // conversion must be set before the message is sent.
    ime.conversion = 0;
    edit->HandleKey(Key(kWmImeNotify, 6));
    EXPECT_EQ(GetImeMode(), EditWidget::kImeEnglish);
    const float englishLeft = edit->TextLeft();
    EXPECT_FLOAT_EQ(englishLeft, 2.0f + 18.0f);   // beside the indicator
    ime.conversion = kImeModeNative;
    edit->HandleKey(Key(kWmImeNotify, 6));
    EXPECT_EQ(GetImeMode(), EditWidget::kImeNative);
    // The mode is shared by all fields and outlives this one, so it is put back to English for the
    // tests that follow.
    ime.conversion = 0;
    RefreshImeMode();
}

// A multi-line field wraps between words: the caret at the end of a long text stands after the
// last line's words, and that line starts at a word.
TEST_F(EditWidgetGlTest, AMultiLineFieldWrapsBetweenWords)
{
    EditWidget* edit = Make("    multiline\n");
    const std::u16string text = u"Tab shows the widget gallery and enter chooses its highlighted row";
    edit->SetText(text.c_str());
    Font* font = edit->GetFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(edit->GetCaret(), static_cast<int>(text.size()));
    const float caretX = edit->GetCaretX();
    // The words of the last line, measured: some tail of the text after a blank is as wide.
    bool startsAtAWord = false;
    // Where the line breaks depends on the font, so the test does not fix it. It measures the tail
    // after each blank, and the caret's x must equal the width of one of them, which a break
    // inside a word would not give.
    for (std::size_t blank = text.find(u' '); blank != std::u16string::npos; blank = text.find(u' ', blank + 1)) {
        float size[2];
        font->MeasureText(size, text.substr(blank + 1).c_str());
        startsAtAWord = startsAtAWord || std::fabs(size[0] - caretX) < 0.5f;
    }
    float whole[2];
    font->MeasureText(whole, text.c_str());
    // Without wrapping, the caret would stand at the full width of the text.
    EXPECT_LT(caretX, whole[0]);  // it did wrap
    EXPECT_TRUE(startsAtAWord) << caretX;
}

}  // namespace

// The focus of an edit field stays where a click put it, whatever the pointer does afterwards.
class EditFocusGlTest : public EditWidgetGlTest {
protected:
    void TearDown() override
    {
        // The manager's windows, with their fields, go before the input method is counted.
        if (WindowWidget* form = manager()->FindWindow("form"))
            form->SetPersistent(false);
        manager()->Clear();
        EditWidgetGlTest::TearDown();
    }
    // Loads the windows of text into the window manager and opens them.
    void LoadWindows(const char* text)
    {
        DataNode* root = hooks.Load(text);
        for (DataNode* node = root->FirstChild(); node; node = node->Next()) {
            auto* made = new WindowWidget();
            // The manager takes ownership only when loading succeeds, so a refused window is
            // deleted here.
            if (!manager()->LoadTopLevelWindow(node, made))
                delete made;
        }
        manager()->Draw();
    }
    // Gives null when the window is missing or the widget with that id is not an edit field.
    EditWidget* Field(const char* window, const char* id)
    {
        WindowWidget* found = manager()->FindWindow(window);
        return found ? dynamic_cast<EditWidget*>(found->FindWidget(id)) : nullptr;
    }
    void Click(float x, float y)
    {
        manager()->OnMouse(Mouse(InputEvent::kMove, x, y));
        manager()->OnMouse(Mouse(InputEvent::kButtonDown, x, y));
        manager()->OnMouse(Mouse(InputEvent::kButtonUp, x, y));
    }
    // Goes through the manager rather than straight to the field, so the text arrives only if the
    // manager still regards the field as focused.
    void TypeThroughManager(const std::u16string& text)
    {
        for (char16_t c : text)
            manager()->HandleKey(Key(kWmChar, c));
    }
    WindowManager* manager() { return hooks.GetWindowManager(); }
};

TEST_F(EditFocusGlTest, AClickedFieldKeepsTypingAfterThePointerLeavesIt)
{
    LoadWindows(R"(
window
    id form
    popup modeless
    bounds ( x 100, y 300, width 300, height 60 )
    edit ( id name, font default, bounds ( x 10, y 10, width 200, height 22 ) )
)");
    EditWidget* field = Field("form", "name");
    ASSERT_NE(field, nullptr);
    // The form starts at (100, 300) and the field at (10, 10) within it, so the field covers x 110
    // to 310 and y 310 to 332, and the click lands inside.
    Click(150, 320);
    ASSERT_EQ(GetFocusedEdit(), field);
    // Off the field, then off the window altogether.
    manager()->OnMouse(Mouse(InputEvent::kMove, 380, 350));
    manager()->OnMouse(Mouse(InputEvent::kMove, 900, 700));
    EXPECT_EQ(field->GetState(), Widget::kStatePushed);
    TypeThroughManager(u"Hello");
    EXPECT_EQ(Text(field), u"Hello");
    EXPECT_EQ(GetFocusedEdit(), field);
}

TEST_F(EditFocusGlTest, EnteringAWindowWithAGridLeavesTheFocusedFieldTheAnchor)
{
    LoadWindows(R"(
window
    id form
    popup modeless
    anchorNode ( )
    bounds ( x 100, y 300, width 300, height 60 )
    edit ( id name, font default, anchor ( r 0, c 0 ), bounds ( x 10, y 10, width 200, height 22 ) )
window
    id side
    popup modeless
    anchorNode ( )
    bounds ( x 600, y 300, width 200, height 60 )
    button ( id ok, anchor ( r 0, c 0 ), bounds ( x 10, y 10, width 100, height 30 ) )
)");
    EditWidget* field = Field("form", "name");
    ASSERT_NE(field, nullptr);
    Click(150, 320);
    ASSERT_EQ(GetFocusedEdit(), field);
    ASSERT_EQ(manager()->GetActiveAnchor(), field);
    // The bare area of the other window: its grid's entry does not take the anchor.
    manager()->OnMouse(Mouse(InputEvent::kMove, 780, 350));
    manager()->OnMouse(Mouse(InputEvent::kMove, 790, 355));
    // Shows that the pointer really entered the other window, so the anchor was kept and not
    // merely left untouched for want of an entry.
    EXPECT_EQ(manager()->GetHoveredWindow(), manager()->FindWindow("side"));
    EXPECT_EQ(manager()->GetActiveAnchor(), field);
    TypeThroughManager(u"Hello");
    EXPECT_EQ(Text(field), u"Hello");
}

TEST_F(EditFocusGlTest, AnotherWindowTakingTheFocusLeavesTheFieldsWindowItsState)
{
    LoadWindows(R"(
window
    id form
    popup modeless
    bounds ( x 100, y 300, width 300, height 60 )
    edit ( id name, font default, bounds ( x 10, y 10, width 200, height 22 ) )
window
    id other
    popup modeless
    bounds ( x 600, y 300, width 200, height 60 )
)");
    EditWidget* field = Field("form", "name");
    ASSERT_NE(field, nullptr);
    Click(150, 320);
    WindowWidget* form = manager()->FindWindow("form");
    // The form must be out of its normal state beforehand, or finding the state unchanged would
    // prove nothing.
    ASSERT_NE(form->GetState(), Widget::kStateNormal);
    const int formState = form->GetState();
    manager()->SetFocus(manager()->FindWindow("other"));
    EXPECT_EQ(form->GetState(), formState);
    EXPECT_EQ(field->GetState(), Widget::kStatePushed);
    TypeThroughManager(u"Hi");
    EXPECT_EQ(Text(field), u"Hi");
}

TEST_F(EditFocusGlTest, ASceneSwitchLetsTheFocusedFieldGo)
{
    LoadWindows(R"(
window
    id form
    popup modeless
    bounds ( x 100, y 300, width 300, height 60 )
    edit ( id name, font default, bounds ( x 10, y 10, width 200, height 22 ) )
)");
    WindowWidget* form = manager()->FindWindow("form");
    form->SetPersistent(true);   // it survives the switch, its field with it
    Click(150, 320);
    ASSERT_EQ(GetFocusedEdit(), Field("form", "name"));
    // The form and its field live on through this, so the focus has to be released explicitly and
    // not by the field's destruction.
    manager()->Clear();
    EXPECT_EQ(GetFocusedEdit(), nullptr);
    EXPECT_FALSE(manager()->HandleKey(Key(kWmChar, u'x')));
    // The field still exists and stays empty, so the refused key did not reach it by another way.
    EXPECT_EQ(Text(Field("form", "name")), u"");
}
