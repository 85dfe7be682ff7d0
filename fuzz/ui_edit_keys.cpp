// Key, character and input-method messages into a focused edit field: the bytes are read as a
// stream of messages (key downs and ups, characters of either plane half, compositions, the
// candidate window opening and closing with scripted candidates, "setText", a new maximum
// length). After every message the text stays terminated, below its capacity, the caret and the
// composition within it, and no surrogate pair is split.
#include "core/DataNode.h"
#include "platform/InputMethod.h"
#include "render/Font.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/EditWidget.h"
#include "ui/KeyMessage.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// Lives as a static local, built on the first input and kept until exit, because the factory map
// and the input method are handed over by address.
struct Setup {
    Setup() : fonts("fuzz_edit")
    {
        RegisterWidgetClasses(widgets);
        SetWidgetFactoryMap(&widgets);
        SetInputMethod(&ime);
        // One single-unit candidate, one surrogate pair (U+20000 is D840 DC00) and one of two
        // plain units, so choosing a candidate can insert one or two units.
        ime.candidates.candidates = {u"\u6F22", u"\U00020000", u"ab"};
    }
    ui_test::FontResources fonts;
    WidgetFactoryMap widgets;
    TestInputMethod ime;
};

// A broken rule ends in a trap, which stops the process so that the fuzzer keeps the input.
void Check(const EditWidget& edit)
{
    const char16_t* text = edit.GetText();
    const int length = edit.GetLength();
    // The order of the tests matters: text[length] is read only after length is known to lie
    // inside the buffer.
    if (length < 0 || length >= edit.GetCapacity() || text[length] != 0)
        __builtin_trap();
    // The composition is taken to end at the caret, so with the caret at 3 it may span at most 3
    // units.
    if (edit.GetCaret() < 0 || edit.GetCaret() > length || edit.GetCompositionLength() > edit.GetCaret())
        __builtin_trap();
    for (int i = 0; i < length; ++i) {
        const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
        const bool low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
        if (high && !(i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF))
            __builtin_trap();
        if (low && !(i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF))
            __builtin_trap();
    }
    // The loop has already proved that a low half follows its high half, so a low half at the
    // caret means it stands inside a pair. For D840 DC00 followed by more text, caret 1 traps
    // while 0 and 2 pass.
    const int caret = edit.GetCaret();
    if (caret > 0 && caret < length && text[caret] >= 0xDC00 && text[caret] <= 0xDFFF)
        __builtin_trap();
}

KeyMessage Message(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    KeyMessage key;
    key.message = message;
    key.wParam = wParam;
    key.lParam = lParam;
    return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    ui_test::UiHooks hooks;
    hooks.SetScreen(1024, 768);
    ui_test::GlRecorder recorder(ui_test::GlRecorder::Mode::Count);
    // The three top-level nodes are reached by position further down: the candidate window first,
    // then the single-line edit, then the multiline one. Keep that order when changing the text.
    DataNode* root = hooks.Load(
        "window\n    id imeCandidateWin\n    bounds ( x 0, y 0, width 120, height 160 )\n"
        "    list\n        id imeCandidateList\n        font default\n        bounds ( x 2, y 2, width 116, height 156 )\n"
        "edit\n    id field\n    font default\n    bounds ( x 10, y 10, width 160, height 22 )\n"
        "edit\n    id box\n    font default\n    multiline\n    acceptReturn\n    bounds ( x 10, y 10, width 160, height 60 )\n");
    // A refused window stays with the caller and is deleted here.
    auto* candidates = new WindowWidget();
    if (!hooks.GetWindowManager()->LoadTopLevelWindow(root->FirstChild(), candidates))
        delete candidates;
    WindowWidget window;
    window.Create(100, 100, 400, 300);
    window.SetVisible(true);
    auto* edit = new EditWidget();
    window.AddChild(edit, false);
    // Bit 0 of the first byte picks the multiline edit; an empty input gets the single-line one.
    const bool multiline = size > 0 && (data[0] & 1);
    edit->Eval(multiline ? root->FirstChild()->Next()->Next() : root->FirstChild()->Next());
    edit->SetState(Widget::kStatePushed);
    std::size_t i = 1;
    // Each record takes three bytes, a kind and a little-endian value: 02 41 00 sends the
    // character 0x41. One or two bytes left at the end are ignored.
    while (i + 3 <= size) {
        const std::uint8_t kind = data[i];
        const std::uint16_t value = static_cast<std::uint16_t>(data[i + 1] | (data[i + 2] << 8));
        i += 3;
        // Remainders 0 to 10 have their own case and 11 falls to the default. Characters hold two
        // of the twelve, so they come up twice as often as any other message.
        switch (kind % 12) {
        case 0: edit->HandleKey(Message(kWmKeyDown, value & 0xFF, 0)); break;
        case 1: edit->HandleKey(Message(kWmKeyUp, value & 0xFF, 0)); break;
        case 2:
        case 3: edit->HandleKey(Message(kWmChar, value, 1)); break;
        // Up to seven units follow in the stream itself, and the next record starts after them.
        // They are raw, so a composition may hold unpaired surrogates.
        case 4: {
            std::u16string composition;
            for (int n = 0; n < (value & 7) && i + 2 <= size; ++n, i += 2)
                composition.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
            // The text is set before the message, which carries only a flag saying that the
            // composition string changed.
            SetImeComposition(composition, static_cast<int>(composition.size()));
            edit->HandleKey(Message(kWmImeComposition, 0, kGcsCompStr));
            break;
        }
        case 5: edit->HandleKey(Message(kWmImeStartComposition, 0, 0)); break;
        case 6:
            SetImeComposition(u"", 0);
            edit->HandleKey(Message(kWmImeEndComposition, 0, 0));
            break;
        // The value is split in two: 0x0123 gives wParam 3 and lParam 0x12.
        case 7: edit->HandleKey(Message(kWmImeNotify, value % 16, value >> 4)); break;
        case 8: {
            // Zero to four copies of one unit. 0xD801 gives two high surrogates with no low half,
            // which the edit must not let into its text.
            setup.ime.result = std::u16string(value % 5, static_cast<char16_t>(value));
            edit->HandleKey(Message(kWmImeComposition, 0, 0x800));
            break;
        }
        case 9: {
            DataNode action("setText");
            // The text travels as the name of a child node, 0 to 1099 copies of one letter: value
            // 27 gives 27 times "b".
            action.AppendChild(new DataNode(std::string(value % 1100, static_cast<char>('a' + value % 26))));
            edit->HandleAction(nullptr, &action);
            break;
        }
        // The new limit, 0 to 299, may be shorter than the text already in the field.
        case 10: edit->SetMaxLength(value % 300); break;
        default:
            edit->SetState(value & 1 ? Widget::kStatePushed : Widget::kStateOver);
            edit->Update(value);
            break;
        }
        Check(*edit);
        // Drawing is limited to values divisible by 97, zero included, which keeps long streams
        // fast.
        if (value % 97 == 0)
            edit->Draw();
    }
    edit->Draw();
    return 0;
}
