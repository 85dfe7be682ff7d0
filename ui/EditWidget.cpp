/*
 * Edits a zero-terminated UTF-16 buffer of fixed capacity, with a caret, a selection, scrolling
 * and text composed by an input method. Keys, mouse events and input-method messages come down to
 * a few primitives (InsertUnits, DeleteSelection, DeleteForward and the caret steps), which keep
 * length, caret and caretX in step and then scroll the caret into view. The composition lives in
 * the same buffer as the compositionLength units just before the caret, so it has to be removed or
 * fixed before the caret moves away. OnStateChanged ties the pushed state to the text focus, the
 * input method, the blinking and the commit action. Surrogate pairs are treated as one character
 * throughout.
 */
#include "ui/EditWidget.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "device/KeyCombo.h"
#include "platform/InputMethod.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "ui/BorderDrawable.h"
#include "ui/KeyMessage.h"
#include "ui/LineBreak.h"
#include "ui/ListWidget.h"
#include "ui/TextFocus.h"
#include "ui/UiContext.h"
#include "ui/UiDrawing.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Shared by every field, since the input method's mode belongs to the program. It is also the
// first index into each field's imeIndicator images.
int gImeMode = EditWidget::kImeEnglish;

constexpr const char* kCandidateWindow = "imeCandidateWin";
constexpr const char* kCandidateList = "imeCandidateList";

// Input-method notifications (wParam of WM_IME_NOTIFY).
constexpr int kImnCloseStatusWindow = 1;
constexpr int kImnOpenStatusWindow = 2;
constexpr int kImnChangeCandidate = 3;
constexpr int kImnCloseCandidate = 4;
constexpr int kImnOpenCandidate = 5;
constexpr int kImnSetConversionMode = 6;
constexpr int kImnSetSentenceMode = 7;
constexpr int kImnSetOpenStatus = 8;
constexpr int kImnSetCandidatePos = 9;
constexpr int kImnSetCompositionFont = 10;
constexpr int kImnSetCompositionWindow = 11;
constexpr int kImnSetStatusWindowPos = 12;
constexpr int kImnGuideline = 13;
constexpr int kImnPrivate = 14;

// lParam flag of WM_IME_COMPOSITION: a result string is ready.
constexpr std::intptr_t kGcsResultStr = 0x0800;
// The longest composition or result the field reads at once, in units.
constexpr int kMaxImeString = 128;

// Key indexes of the input configuration packed into Enter's combination.
constexpr int kKeyIndexReturn = 27;
constexpr int kKeyIndexShift = 41;
constexpr int kKeyIndexAlt = 55;
constexpr int kKeyIndexControl = 28;

// A character beyond the first plane is stored as a high half followed by a low half: U+1F600 is
// D83D DE00. The pair takes two units of length but counts as one step of the caret.
bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Returns a clone that the caller owns, so the widget's actions do not depend on the life of the
// definition; null when the attribute is missing.
DataNode* CopyAttribute(DataNode* node, const char* key)
{
    DataNode* found = GetWidgetAttribute(node, key);
    return found ? found->Clone() : nullptr;
}


void Trace(const char* text)
{
    LogMessage(3, "%s", text);
}

}  // namespace

EditWidget* GetFocusedEdit()
{
    // Only an edit field takes the text focus.
    return static_cast<EditWidget*>(GetTextFocus());
}

int GetImeMode()
{
    return gImeMode;
}

// Asks the render device where there is one, otherwise the input method directly. A failed read
// counts as English.
void RefreshImeMode()
{
    std::uint32_t conversion = 0;
    std::uint32_t sentence = 0;
    const bool read = gRenderDevice ? gRenderDevice->GetImeConversionStatus(conversion, sentence)
                                    : GetInputMethod()->GetConversionStatus(conversion, sentence);
    gImeMode = read && (conversion & (kImeModeNative | kImeModeHanjaConvert)) ? EditWidget::kImeNative
                                                                             : EditWidget::kImeEnglish;
}

namespace {

// Does nothing without a render device.
void EnableIme(bool on)
{
    if (gRenderDevice)
        gRenderDevice->EnableIme(on);
}

}  // namespace

// ---- Life ----

EditWidget::EditWidget() : text(kDefaultCapacity, u'\0')
{
    doubleHighlight = true;
}

// Withdraws the field from whatever could still reach it through a pointer: the text focus, the
// candidate list and the list of updated widgets. Only then are its own actions and images freed.
EditWidget::~EditWidget()
{
    if (IsTextFocus(this))
        SetTextFocus(nullptr);
    // The flag says that this field switched the input method on. A field that did not must leave
    // it alone, since another may be using it.
    if (imeEnabledByMe) {
        imeEnabledByMe = false;
        EnableIme(false);
    }
    if (ListWidget* list = FindCandidateList()) {
        // The candidate list must not keep sending its clicks to a field that is gone.
        if (list->imeOwner == this)
            list->imeOwner = nullptr;
    }
    if (UiContext* hooks = GetUiContext())
        hooks->RemoveUpdatedWidget(this);
    delete typeAction;
    delete commitAction;
    for (auto& modes : imeIndicator) {
        for (WidgetDrawable*& drawable : modes) {
            if (drawable)
                drawable->Release();
            drawable = nullptr;
        }
    }
}

void EditWidget::Create(float x0, float y0, float x1, float y1)
{
    Widget::Create(x0, y0, x1, y1);
    caret = 0;
    caretX = scrollX = caretY = originY = 0.0f;
}

void EditWidget::Eval(DataNode* node)
{
    Widget::Eval(node);
    if (!node)
        return;
    if (DataNode* margin = GetWidgetAttribute(node, "margin")) {
        marginX = margin->GetFloat("x", 2.0f);
        marginY = margin->GetFloat("y", 0.0f);
    }
    if (const char* password = GetWidgetAttributeText(node, "password", nullptr)) {
        const std::u16string wide = Utf8ToUtf16(password);
        // The mask has to fit in one unit, so a character that needs a pair is ignored. A masked
        // field is also made English only, which keeps OnStateChanged from switching the input
        // method on for it.
        if (!wide.empty() && !IsHighSurrogate(wide[0]) && !IsLowSurrogate(wide[0])) {
            passwordChar = wide[0];
            englishOnly = true;
        }
    }
    if (const char* selection = GetWidgetAttributeText(node, "selColor", nullptr))
        ParseColor(selection, selColor);
    if (DataNode* found = CopyAttribute(node, "typeAction"))
        SetChangedAction(found);
    if (DataNode* found = CopyAttribute(node, "commitAction"))
        SetCommitAction(found);
    if (GetWidgetAttribute(node, "englishOnly"))
        englishOnly = true;
    if (GetWidgetAttribute(node, "readOnly"))
        readOnly = true;
    if (GetWidgetAttribute(node, "multiline"))
        multiline = true;
    if (GetWidgetAttribute(node, "acceptReturn"))
        acceptReturn = true;
    if (DataNode* ime = GetWidgetAttribute(node, "ime")) {
        static const char* const kModes[2] = {"english", "native"};
        for (int mode = 0; mode < 2; ++mode) {
            DataNode* modeNode = ime->FindChild(kModes[mode]);
            if (!modeNode)
                continue;
            // There is one margin for both modes. If both nodes give one, "native" is read last
            // and wins.
            imeMargin = modeNode->GetFloat("margin", imeMargin);
            static const char* const kStates[3] = {nullptr, "select", "focus"};
            // State 0 has no image name, so its slot stays empty and the indicator is absent in
            // that state.
            for (int state = 1; state < 3; ++state) {
                DataNode* image = modeNode->FindChild(kStates[state]);
                WidgetDrawable* drawable = image ? CreateDrawable(image) : nullptr;
                if (!drawable) {
                    LogError("can't find %s ime image for %s (%s)", kModes[mode], kStates[state], GetName());
                    continue;
                }
                // A second Eval replaces the image, so the reference to the earlier one is given
                // back first.
                if (imeIndicator[mode][state])
                    imeIndicator[mode][state]->Release();
                imeIndicator[mode][state] = drawable;
            }
        }
        // The indicator is a square two units in from the bottom, sized by the shorter side. In a
        // field 160 by 24, s is 24, so the square is 20 wide and runs from y 2 to 22.
        const float s = std::min(GetWidth(), GetHeight());
        imeIndicatorRect.min.x = InsetX() + imeMargin + 2.0f;
        imeIndicatorRect.min.y = 2.0f;
        imeIndicatorRect.max.x = imeIndicatorRect.min.x + (s - 4.0f);
        imeIndicatorRect.max.y = 2.0f + (s - 4.0f);
    }
    if (DataNode* empty = GetWidgetAttribute(node, "emptyText")) {
        ExpandStringVariables(&emptyText, empty->GetString("str", ""));
        ParseColor(empty->GetString("color", "#000000FF"), emptyTextColor);
        showOnce = empty->FindChild("showOnce") != nullptr;
    }
    // Set last, because SetText measures the characters with the margins, mask and indicator read
    // above. A definition without "text" leaves the field empty.
    const std::u16string initial = Utf8ToUtf16(GetWidgetAttributeText(node, "text", ""), kMaxDataText);
    SetText(initial.c_str());
}

// ---- Operations ----

void EditWidget::SetText(const char16_t* newText)
{
    ClearSelection();
    compositionLength = 0;
    int count = 0;
    // One unit is kept for the terminating zero. With capacity 4, "ab" followed by a surrogate
    // pair stops at "ab", since 2 + 2 is more than 3.
    const int limit = capacity - 1;
    for (const char16_t* p = newText ? newText : u""; *p && count < limit; ++p) {
        const char16_t c = *p;
        if (IsHighSurrogate(c)) {
            // A pair is kept whole or not at all; a half without its partner is dropped.
            if (!IsLowSurrogate(p[1]))
                continue;
            if (count + 2 > limit)
                break;
            text[count++] = c;
            text[count++] = *++p;
            continue;
        }
        if (IsLowSurrogate(c))
            continue;
        text[count++] = c;
    }
    text[count] = u'\0';
    length = count;
    // Walking from the start adds up caretX and scrolls on the way. Neither typeAction nor the
    // changed flag is touched: text set by the program does not count as an edit.
    ResetCaret();
    while (caret < length)
        CaretRight();
}

// n includes the terminating zero, so 16 leaves room for 15 units. The text is erased, and a value
// below 1 is raised to 1, which leaves a field that can hold nothing.
void EditWidget::SetMaxLength(int n)
{
    SetText(u"");
    if (n < 1)
        n = 1;
    // The buffer grows but does not shrink; a smaller n merely lowers the limit. Overwriting it
    // with zeros loses nothing because the text was emptied above.
    if (n > capacity)
        text.assign(static_cast<std::size_t>(n), u'\0');
    capacity = n;
}

// Takes ownership of node and frees the previous action. Passing the current one again keeps it
// alive.
void EditWidget::SetChangedAction(DataNode* node)
{
    if (node != typeAction)
        delete typeAction;
    typeAction = node;
}

void EditWidget::SetCommitAction(DataNode* node)
{
    if (node != commitAction)
        delete commitAction;
    commitAction = node;
}

void EditWidget::MoveCaretToEnd()
{
    ClearSelection();
    while (caret < length)
        CaretRight();
}

void EditWidget::ResetCaret()
{
    caret = 0;
    caretX = scrollX = caretY = originY = 0.0f;
}

// For a change of font or size: caretX is a sum of old widths, so the caret goes back to the start
// and walks to the same index with the new ones. The scroll position is rebuilt on the way.
void EditWidget::RefreshMetrics()
{
    const int old = caret;
    ResetCaret();
    while (caret < old && caret < length)
        CaretRight();
}

void EditWidget::Update(std::uint32_t elapsedMs)
{
    // The blink is a cycle of 1000 ms, of which DrawCaretAt shows the first 500. From 900, a step
    // of 250 gives 150. Taking the remainder of the elapsed time first keeps the sum small even
    // after a long pause.
    blinkMs = static_cast<int>((static_cast<std::uint32_t>(blinkMs) + elapsedMs % 1000u) % 1000u);
}

// True for a step within the row while the field is pushed; a step to another row gives false.
// Nothing in the field changes.
bool EditWidget::HandleAnchorMove(int, int rowStep)
{
    return state == kStatePushed && rowStep == 0;
}

// ---- Metrics ----

float EditWidget::Advance(char16_t c) const
{
    // The mask takes the character's place before anything is measured, so a hidden text's widths
    // give nothing away and match what DrawUnits paints.
    if (passwordChar)
        c = passwordChar;
    if (!font)
        return 0.0f;
    if (c == u'\n')
        return 0.0f;
    Glyph* glyph = font->GetGlyph(c);
    return glyph ? glyph->GetAdvance() : 0.0f;
}

// The width of one unit, defined so that a sum over units is also right for pairs: the high half
// carries the whole width and the low half is 0. An index outside the text gives 0, so callers
// must raise length before measuring new units.
float EditWidget::AdvanceAt(int index) const
{
    if (index < 0 || index >= length)
        return 0.0f;
    const char16_t c = text[index];
    if (IsLowSurrogate(c) && index > 0 && IsHighSurrogate(text[index - 1]))
        return 0.0f;
    // A pair is measured as the replacement character U+FFFD, or as the mask where there is one.
    if (IsHighSurrogate(c))
        return Advance(passwordChar ? passwordChar : u'\uFFFD');
    return Advance(c);
}

float EditWidget::InsetX() const
{
    return border ? border->GetInsetX() : 0.0f;
}

float EditWidget::InsetY() const
{
    return border ? border->GetInsetY() : 0.0f;
}

float EditWidget::LineHeight() const
{
    return font ? font->GetLineHeight() : 0.0f;
}

float EditWidget::Descender() const
{
    return font ? font->GetDescender() : 0.0f;
}

// The left edge depends on the state and the input mode, because the indicator pushes the text
// aside when it has an image. With an inset of 3, imeMargin 2 and an indicator 20 wide the text
// starts at 27; without the indicator and with marginX 2 it starts at 5.
float EditWidget::TextLeft() const
{
    if (!multiline) {
        const int highlight = std::clamp(state, 0, 2);
        if (imeIndicator[gImeMode][highlight])
            return InsetX() + 2.0f * imeMargin + imeIndicatorRect.Width();
    }
    return InsetX() + marginX;
}

float EditWidget::VisibleRight() const
{
    // Beyond the margin, two pixels and one more unit are kept free so that the caret still fits
    // after the last visible character.
    return GetWidth() - (InsetX() + marginX) - 2.0f * UiPixelWidth() - 1.0f;
}

// Measures the units just before the caret, so it is right only while caret, compositionLength and
// the buffer still belong together.
float EditWidget::CompositionWidth() const
{
    float width = 0.0f;
    for (int i = std::max(0, caret - compositionLength); i < caret; ++i)
        width += AdvanceAt(i);
    return width;
}

// Assigns a line and an x to each caret position from 0 to length. The extra last entry is for a
// caret behind the final character. Drawing, scrolling and hit testing share this result and so
// agree on where the lines break.
void EditWidget::LayOutLines(LineLayout& out) const
{
    const float wrapWidth = GetWidth() - (InsetX() + marginX) - TextLeft();
    out.lineOf.assign(static_cast<std::size_t>(length) + 1, 0);
    out.xOf.assign(static_cast<std::size_t>(length) + 1, 0.0f);
    int line = 0;
    float x = 0.0f;
    int lineStart = 0;
    int paragraphEnd = -1;  // the line feed (or the end) after lineStart
    for (int i = 0; i < length; ++i) {
        // The line feed belongs to the line it ends, at that line's right end; the position after
        // it starts the next line at x 0.
        if (text[i] == u'\n') {
            out.lineOf[i] = line;
            out.xOf[i] = x;
            ++line;
            x = 0.0f;
            lineStart = i + 1;
            continue;
        }
        const float advance = AdvanceAt(i);
        // A blank may hang past the edge; anything else that does not fit starts a new line,
        // after the last blank (or beside East Asian text) when the line has one, and the start
        // of its word moves down with it.
        if (x > 0.0f && advance > 0.0f && x + advance > wrapWidth && !IsLineBlank(text[i])) {
            // The end of the paragraph is searched once and reused for the further breaks in it,
            // so a long wrapped paragraph is not scanned again at each one.
            if (paragraphEnd < i) {
                paragraphEnd = i;
                while (paragraphEnd < length && text[paragraphEnd] != u'\n')
                    ++paragraphEnd;
            }
            const LineBreak cut = FindLineBreak(text.data() + lineStart, paragraphEnd - lineStart, i - lineStart);
            // The break may not lie after the character that did not fit. If a line starts at 0,
            // unit 8 does not fit and the cut is at 6, units 6 and 7 are given places on the new
            // line and unit 8 follows them.
            const int next = std::min(lineStart + cut.next, i);
            ++line;
            x = 0.0f;
            for (int j = next; j < i; ++j) {
                out.lineOf[j] = line;
                out.xOf[j] = x;
                x += AdvanceAt(j);
            }
            lineStart = next;
        }
        out.lineOf[i] = line;
        out.xOf[i] = x;
        x += advance;
    }
    out.lineOf[length] = line;
    out.xOf[length] = x;
    // Counts the breaks, wrapped or typed, so the number of lines is one more.
    out.breaks = line;
}

// ---- Editing primitives ----

void EditWidget::Changed()
{
    // The action is dispatched on each edit, and the flag lets OnStateChanged dispatch
    // commitAction once when the field loses the pushed state.
    if (typeAction)
        DispatchAction(typeAction);
    changed = true;
}

// Puts count units in at the caret, replacing the selection, and returns count, or 0 if nothing
// went in. Pairs have to arrive in one call, since the units are taken as they are.
int EditWidget::InsertUnits(const char16_t* units, int count)
{
    if (readOnly || count <= 0)
        return 0;
    if (HasSelection())
        DeleteSelection();
    if (!shiftHeld)
        ClearSelection();
    if (length + count > capacity - 1)
        return 0;   // a full buffer drops what does not fit, a pair whole
    // The extra unit in the size moves the terminating zero along. For "abcd" with the caret at 1
    // and two new units, "bcd" and the zero, four units, move from 1 to 3.
    std::memmove(&text[caret + count], &text[caret], sizeof(char16_t) * static_cast<std::size_t>(length - caret + 1));
    for (int i = 0; i < count; ++i) {
        text[caret + i] = units[i];
    }
    // Has to come before the loop below, because AdvanceAt gives 0 for an index at or past length.
    length += count;
    for (int i = 0; i < count; ++i) {
        caretX += AdvanceAt(caret);
        ++caret;
    }
    // Typed text is never selected: with Shift held for a capital the selection's anchor moves
    // on with the caret (left behind, the next character would replace the capital).
    if (shiftHeld) {
        anchor = caret;
        anchorX = caretX;
    }
    ScrollToCaret(0.5f);
    Changed();
    return count;
}

void EditWidget::InsertChar(char16_t c)
{
    if (IsHighSurrogate(c) || IsLowSurrogate(c))
        return;   // halves travel together through InsertUnits
    InsertUnits(&c, 1);
}

void EditWidget::DeleteSelection()
{
    // A negative anchor means that there is no selection.
    if (readOnly || anchor < 0)
        return;
    // The anchor may lie on either side of the caret, so the ends are sorted first, and clamped in
    // case the text became shorter.
    const int from = std::clamp(std::min(anchor, caret), 0, length);
    const int to = std::clamp(std::max(anchor, caret), 0, length);
    std::memmove(&text[from], &text[to], sizeof(char16_t) * static_cast<std::size_t>(length - to + 1));
    length -= to - from;
    caret = from;
    // On a single line the smaller x belongs to the smaller index. In a multiline field the lines
    // may differ, and ScrollToCaret takes caretX from the layout again.
    caretX = std::min(caretX, anchorX);
    anchor = -1;
    ScrollToCaret(0.5f);
    Changed();
}

void EditWidget::DeleteForward()
{
    if (readOnly)
        return;
    if (HasSelection()) {
        DeleteSelection();
        return;
    }
    if (caret >= length)
        return;
    // Takes both halves of a pair, so that no lone half is left in the buffer.
    const int count = IsHighSurrogate(text[caret]) && caret + 1 < length && IsLowSurrogate(text[caret + 1]) ? 2 : 1;
    std::memmove(&text[caret], &text[caret + count], sizeof(char16_t) * static_cast<std::size_t>(length - caret - count + 1));
    length -= count;
    // The text removed lies after the caret, so on a single line caretX still holds. With several
    // lines the wrapping may change and the caret's place has to be worked out again.
    if (multiline)
        ScrollToCaret(0.5f);
    Changed();
}

void EditWidget::CaretLeft()
{
    if (caret <= 0)
        return;
    --caret;
    // Steps over the whole pair. The caret then stands on the high half, whose advance is that of
    // the whole character, and this is what is taken off caretX.
    if (caret > 0 && IsLowSurrogate(text[caret]) && IsHighSurrogate(text[caret - 1]))
        --caret;
    caretX -= AdvanceAt(caret);
    ScrollToCaret(0.5f);
}

void EditWidget::CaretRight()
{
    if (caret >= length)
        return;
    // Measured before the caret moves, while it still stands on the character being passed.
    caretX += AdvanceAt(caret);
    ++caret;
    if (caret < length && IsLowSurrogate(text[caret]) && IsHighSurrogate(text[caret - 1]))
        ++caret;
    ScrollToCaret(0.5f);
}

// Sets the anchor at the start and walks the caret to the end, so the caret finishes behind the
// last character. Shift counts as released afterwards, whatever it was before.
void EditWidget::SelectAll()
{
    anchorX = 0.0f;
    shiftHeld = true;
    anchor = 0;
    while (caret < length)
        CaretRight();
    shiftHeld = false;
}

// ---- Scrolling and the caret ----

void EditWidget::ScrollToCaret(float fraction)
{
    if (multiline) {
        ScrollToCaretMultiline();
        return;
    }
    // On a single line the view jumps by fraction of the field's width when the caret reaches an
    // edge. Typing and caret keys use 0.5; placing the caret with the mouse uses 0.1, so a drag
    // scrolls gently.
    const float textLeft = TextLeft();
    const float visibleRight = VisibleRight();
    const float visibleWidth = visibleRight - textLeft;
    // A caret left of the view first pulls the view to itself. It then stands exactly at textLeft,
    // so the else branch below moves the view further back and shows some text before it. With
    // width 200, caretX 40, scrollX 100 and fraction 0.5, scrollX becomes 40, then -60, and ends
    // as 0.
    if (caretX < scrollX)
        scrollX = caretX;
    const float caretScreen = caretX - scrollX + textLeft;
    if (caretScreen > textLeft) {
        if (caretScreen >= visibleRight)
            scrollX += GetWidth() * fraction;
    } else {
        scrollX -= GetWidth() * fraction;
        // Adds up the text from its start, no further than the visible width. If all of it fits,
        // there is no reason to stay scrolled.
        float sum = 0.0f;
        for (int i = 0; i < length && sum < visibleWidth; ++i)
            sum += AdvanceAt(i);
        if (sum < visibleWidth)
            scrollX = 0.0f;
    }
    if (scrollX <= 0.0f) {
        scrollX = 0.0f;
        return;
    }
    // Moves the view to the next character edge so that no glyph is cut at the left. With
    // characters 10 wide, a scrollX of 34 becomes 40.
    float sum = 0.0f;
    for (int i = 0; i < length; ++i) {
        sum += AdvanceAt(i);
        if (sum >= scrollX) {
            scrollX = sum;
            return;
        }
    }
}

void EditWidget::ScrollToCaretMultiline()
{
    LineLayout layout;
    LayOutLines(layout);
    const float pitch = LinePitch();
    // Taken from the layout, so the sums kept by the caret steps need not be right across line
    // breaks. caretY grows downwards from the first line.
    caretX = layout.xOf[caret];
    caretY = static_cast<float>(layout.lineOf[caret]) * pitch;
    const float visible = GetHeight() - 2.0f * (InsetY() + marginY);
    const float total = static_cast<float>(layout.breaks + 1) * pitch;
    const float rel = caretY - originY;
    if (rel + pitch > visible)
        originY = caretY + pitch - visible;
    else if (rel < 0.0f)
        originY = caretY;
    // A text taller than the view may not scroll past either end: with a total of 140 and 100
    // visible, originY stays between 0 and 40. A shorter one stands at 0.
    if (total >= visible) {
        if (originY < 0.0f)
            originY = 0.0f;
        if (total - originY < visible)
            originY = total - visible;
    } else {
        originY = 0.0f;
    }
    if (originY < 0.0f)
        originY = 0.0f;
    // The listeners learn the page size, the total height, the line pitch and the origin as action
    // text, which lets a widget such as a scroll bar follow the field. The message goes out on
    // each call, even if nothing moved.
    if (!listeners.empty()) {
        char message[160];
        std::snprintf(message, sizeof message, "setSize (pageSize %f, range %f, lineSize %f), setOrigin %f", visible,
                      total, pitch, originY);
        DataNode actions("__none__");
        actions.ParseText(message);
        NotifyListeners(&actions);
    }
}

// Takes a point in the parent's coordinates, the same as bounds. The selection's anchor is left
// alone, so the callers decide whether the move selects.
void EditWidget::SetCaretFromPoint(float x, float y)
{
    const float textLeft = TextLeft();
    if (!multiline) {
        const float target = x - bounds.min.x - textLeft + scrollX;
        // Walks from where the caret is now, not from the start, so caretX stays a running sum.
        // The loop stops in front of the character under the point.
        if (caretX <= target) {
            while (caret < length && caretX + AdvanceAt(caret) < target)
                CaretRight();
            // The nearer edge wins: with caretX 20 and a character 10 wide, a target of 26 is past
            // the middle at 25 and moves the caret behind it, while 24 leaves it in front.
            if (caret < length && caretX + 0.5f * AdvanceAt(caret) < target)
                CaretRight();
        } else {
            // The width of the character before the caret, read from the high half if that is a
            // pair. It needs caret above 0, which both conditions below test first.
            auto previous = [this]() {
                int i = caret - 1;
                if (i > 0 && IsLowSurrogate(text[i]) && IsHighSurrogate(text[i - 1]))
                    --i;
                return AdvanceAt(i);
            };
            while (caret > 0 && target < caretX - previous())
                CaretLeft();
            if (caret > 0 && target < caretX - 0.5f * previous())
                CaretLeft();
        }
        ScrollToCaret(0.1f);
        blinkMs = 0;
        return;
    }
    LineLayout layout;
    LayOutLines(layout);
    const float pitch = LinePitch();
    const float px = x - bounds.min.x - textLeft;
    const float py = y - bounds.min.y - (InsetY() + marginY);
    const float top = GetHeight() - (InsetY() + marginY) + originY - (InsetY() + marginY);
    // The end of the text is the answer when no position matches, as for a point below the last
    // line or a field without a font, whose pitch may be 0.
    int best = length;
    if (pitch > 0.0f) {
        const int line = static_cast<int>(std::floor((top - py) / pitch));
        float bestDistance = 0.0f;
        bool found = false;
        for (int i = 0; i <= length; ++i) {
            if (layout.lineOf[i] != line)
                continue;
            // The position between the halves of a pair is no place for the caret.
            if (i > 0 && i < length && IsLowSurrogate(text[i]) && IsHighSurrogate(text[i - 1]))
                continue;
            const float distance = std::fabs(layout.xOf[i] - px);
            if (!found || distance < bestDistance) {
                found = true;
                bestDistance = distance;
                best = i;
            }
        }
    }
    caret = best;
    ScrollToCaret(0.1f);
    blinkMs = 0;
}

void EditWidget::OnLeave()
{
    // Read before the base class runs, as that may change the state. The pointer leaving must not
    // end the editing, so a field with the text focus gets its pushed state back, by plain
    // assignment and not through SetState.
    const bool focused = state == kStatePushed && IsTextFocus(this);
    Widget::OnLeave();
    if (focused)
        state = kStatePushed;
}

// ---- Keys ----

bool EditWidget::HandleKey(const KeyMessage& message)
{
    // Only the field being edited takes keys; false leaves them to others.
    if (!enabled || state != kStatePushed)
        return false;
    blinkMs = 0;
    // While the candidate window is up, key presses steer it: Enter takes the selected candidate,
    // Tab and Escape cancel, and the rest are swallowed with the characters they produce. Key
    // releases and input-method messages still go on to the code below.
    if (IsCandidateWindowShown()) {
        if (message.message == kWmKeyDown) {
            const int key = static_cast<int>(message.wParam);
            if (key == kVkReturn)
                ImeCompleteSelection(FindCandidateList(), false);
            else if (key == kVkTab || key == kVkEscape)
                ImeCompleteSelection(FindCandidateList(), true);
            return true;
        }
        if (message.message == kWmChar)
            return true;
    }
    switch (message.message) {
    case kWmKeyDown:
        return HandleKeyDown(static_cast<int>(message.wParam));
    case kWmKeyUp:
        if (message.wParam == kVkShift) {
            shiftHeld = false;
            // Shift pressed and released without moving the caret leaves an empty selection, which
            // is dropped here.
            if (anchor == caret)
                ClearSelection();
        }
        return true;
    case kWmChar: {
        const char16_t c = static_cast<char16_t>(message.wParam);
        if (readOnly)
            return true;
        // A character beyond the first plane comes as two messages: the halves go in together.
        if (IsHighSurrogate(c)) {
            pendingHigh = c;
            return true;
        }
        if (IsLowSurrogate(c)) {
            if (pendingHigh) {
                const char16_t pair[2] = {pendingHigh, c};
                pendingHigh = 0;
                FixComposition();
                InsertUnits(pair, 2);
            }
            return true;
        }
        // A high half not followed by its partner is forgotten as soon as an ordinary character
        // comes.
        pendingHigh = 0;
        // Control codes are left out: Enter and Backspace also arrive as characters 13 and 8, but
        // HandleKeyDown has already dealt with their key presses.
        if (c >= 32) {
            FixComposition();
            InsertChar(c);
        }
        return true;
    }
    default:
        break;
    }
    if (IsImeMessage(message.message))
        return HandleImeMessage(message);
    return false;
}

void EditWidget::FixComposition()
{
    // The caret may only move or the text change around a composition once the composed
    // characters are plain text: the input method drops its own copy so that nothing arrives twice.
    if (compositionLength <= 0)
        return;
    compositionLength = 0;
    GetInputMethod()->Notify(kImeNotifyCompositionStr, kImeCompositionCancel);
}

bool EditWidget::HandleKeyDown(int key)
{
    // Shift, Tab and Escape neither move the caret nor change the text here, so the composition
    // may go on; any other key settles it first.
    if (key != kVkShift && key != kVkTab && key != kVkEscape)
        FixComposition();
    auto clearUnlessShift = [this]() {
        if (!shiftHeld)
            ClearSelection();
    };
    switch (key) {
    case kVkBack:
        if (readOnly)
            return true;
        if (HasSelection()) {
            DeleteSelection();
        } else if (caret > 0) {
            // Backspace is a step left and a forward delete, so a pair goes as a whole and caretX
            // is corrected by the step.
            CaretLeft();
            DeleteForward();
            ScrollToCaret(0.5f);
        }
        return true;
    case kVkTab:
    case kVkEscape:
        // Left unhandled so that whoever comes next can use them, for instance to change the focus
        // or close a window.
        return false;
    case kVkReturn:
        HandleEnter();
        return true;
    case kVkShift:
        shiftHeld = true;
        // An existing selection keeps its anchor, so pressing Shift again goes on extending it.
        if (!HasSelection()) {
            anchor = caret;
            anchorX = caretX;
        }
        return true;
    case kVkEnd:
        clearUnlessShift();
        while (caret < length)
            CaretRight();
        return true;
    case kVkHome:
        clearUnlessShift();
        // Goes to the start of the whole text, not of the line. That also undoes the scrolling,
        // but in a multiline field the listeners still have to hear of it, which the call below
        // does.
        ResetCaret();
        if (multiline)
            ScrollToCaret(0.5f);
        return true;
    case kVkLeft:
        clearUnlessShift();
        CaretLeft();
        return true;
    case kVkRight:
        clearUnlessShift();
        CaretRight();
        return true;
    case kVkUp:
    case kVkDown:
        clearUnlessShift();
        if (multiline) {
            // The point one line above or below the caret, in parent coordinates.
            const float firstLineTop = GetHeight() - (InsetY() + marginY) + originY;
            const float lineMiddle = firstLineTop - caretY - 0.5f * LinePitch();
            const float step = key == kVkUp ? LinePitch() : -LinePitch();
            SetCaretFromPoint(bounds.min.x + TextLeft() + caretX, bounds.min.y + lineMiddle + step);
        }
        return true;
    case kVkDelete:
        DeleteForward();
        return true;
    default:
        // Other keys are reported as handled too, so typing in a field does not set off key
        // bindings elsewhere.
        return true;
    }
}

// In a multiline field a plain Enter belongs to the text: it adds a line feed if acceptReturn is
// set and otherwise does nothing. Enter on a single line, or with Control held in a multiline
// field, fires the widget's action.
void EditWidget::HandleEnter()
{
    if (multiline && !IsVirtualKeyDown(kVkControl)) {
        if (acceptReturn)
            InsertChar(u'\n');
        return;
    }
    KeyCombo combo;
    combo.SetByte(KeyCombo::kMainByte, kKeyIndexReturn);
    // Each modifier held at this moment goes into its own byte, and one that is not held is marked
    // empty, so the value passed to FlushInputDevices describes the exact combination.
    combo.SetByte(KeyCombo::kShiftByte, IsVirtualKeyDown(kVkShift) ? kKeyIndexShift : KeyCombo::kEmptyByte);
    combo.SetByte(KeyCombo::kAltByte, IsVirtualKeyDown(kVkMenu) ? kKeyIndexAlt : KeyCombo::kEmptyByte);
    combo.SetByte(KeyCombo::kControlByte, IsVirtualKeyDown(kVkControl) ? kKeyIndexControl : KeyCombo::kEmptyByte);
    FlushInputDevices(&combo.value);
    FireAction();
}

// ---- Input method ----

bool EditWidget::HandleImeMessage(const KeyMessage& message)
{
    switch (message.message) {
    case kWmImeStartComposition:
        Trace("Ime_startcomposition\n");
        // Composed text replaces the selection as typed text does, so the selection goes before
        // the first composed character arrives.
        if (HasSelection() && !readOnly)
            DeleteSelection();
        if (!shiftHeld)
            ClearSelection();
        return false;   // the system's own handling has nothing to show
    case kWmImeEndComposition:
        RemoveComposition();
        Trace("Ime_endcomposition\n");
        return true;
    case kWmImeComposition:
        Trace("Ime_composition\n");
        // With Shift still counted as held, InsertUnits would set an anchor behind the composed
        // text.
        shiftHeld = false;
        ClearSelection();
        UpdateComposition(message.lParam);
        return true;
    case kWmImeSetContext:
        LogMessage(3, "Ime_setcontext %d\n", static_cast<int>(message.wParam));
        return false;
    case kWmImeNotify:
        Trace("Ime_notify\n");
        return HandleImeNotify(message);
    case kWmImeControl:
        Trace("Ime_control\n");
        return false;
    case kWmImeCompositionFull:
        Trace("Ime_compositionfull\n");
        return false;
    case kWmImeSelect:
        Trace("Ime_select\n");
        return false;
    case kWmImeChar:
        Trace("Ime_char\n");
        return false;
    case kWmImeRequest: {
        Trace("Ime_request\n");
        static const char* const kRequests[] = {"Imr_compositionwindow\n", "Imr_candicatewindow\n",
                                                "Imr_compositionfont\n", "Imr_reconvertstring\n",
                                                "Imr_confirmreconvertstring\n", "Imr_querycharposition\n"};
        // The request codes start at 1 and the table at 0, hence the shift by one: code 6 prints
        // the last entry.
        if (message.wParam >= 1 && message.wParam <= 6)
            Trace(kRequests[message.wParam - 1]);
        else if (message.wParam == 7)
            LogMessage(3, "Imr_documentfeed. [%d]\n", static_cast<int>(message.lParam));
        return false;
    }
    case kWmImeKeyDown:
        if (message.wParam == kVkReturn) {
            HandleEnter();
            return true;
        }
        Trace("Ime_keydown\n");
        return false;
    case kWmImeKeyUp:
        Trace("Ime_keyup\n");
        return false;
    default:
        return false;
    }
}

bool EditWidget::HandleImeNotify(const KeyMessage& message)
{
    switch (static_cast<int>(message.wParam)) {
    case kImnCloseStatusWindow:
        Trace("Imn_closestatuswindow\n");
        return false;
    case kImnOpenStatusWindow:
        Trace("Imn_openstatuswindow\n");
        return false;
    case kImnChangeCandidate:
        LogMessage(3, "Imn_changecandidate, [%x]\n", static_cast<unsigned>(message.lParam));
        return true;
    case kImnCloseCandidate:
        Trace("Imn_closecandidate\n");
        // The state changes before the window is hidden, so OnStateChanged may still find the
        // candidates shown and then leaves the selection and the blinking as they are.
        SetState(kStateOver);
        CloseCandidates();
        return true;
    case kImnOpenCandidate:
        Trace("Imn_opencandidate\n");
        OpenCandidates();
        return true;
    case kImnSetConversionMode:
        Trace("Imn_setconversionmode\n");
        // The user switched the input mode: reading it again changes the indicator image and, with
        // it, possibly TextLeft.
        RefreshImeMode();
        return false;
    case kImnSetSentenceMode:
        Trace("Imn_setsentencemode\n");
        return false;
    case kImnSetOpenStatus:
        Trace("Imn_setopenstatus\n");
        return true;
    case kImnSetCandidatePos:
        Trace("Imn_setcandidatepos\n");
        return false;
    case kImnSetCompositionFont:
        Trace("Imn_setcompositionfont\n");
        return false;
    case kImnSetCompositionWindow:
        Trace("Imn_setcompositionwindow\n");
        return false;
    case kImnSetStatusWindowPos:
        Trace("Imn_setstatuswindowpos\n");
        return false;
    case kImnGuideline:
        Trace("Imn_guideline\n");
        return false;
    case kImnPrivate:
        Trace("Imn_private\n");
        return false;
    default:
        LogMessage(3, "Imn_default[%x]\n", static_cast<unsigned>(message.wParam));
        return false;
    }
}

// One message may carry both a finished result and the start of the next composition. The result
// goes in first as plain text, and the new composition then follows it at the caret.
void EditWidget::UpdateComposition(std::intptr_t flags)
{
    if (flags & kGcsResultStr) {
        std::u16string result = GetInputMethod()->TakeResultString();
        // The cut may split a pair. The lone half is then dropped by InsertChar in the loop below.
        if (result.size() > static_cast<std::size_t>(kMaxImeString))
            result.resize(kMaxImeString);
        // The composed characters stand in the buffer already, so they are taken out before the
        // final text goes in; otherwise it would appear twice.
        RemoveComposition();
        for (std::size_t i = 0; i < result.size(); ++i) {
            if (IsHighSurrogate(result[i]) && i + 1 < result.size() && IsLowSurrogate(result[i + 1])) {
                InsertUnits(&result[i], 2);
                ++i;
            } else {
                InsertChar(result[i]);
            }
        }
        ScrollToCaret(0.5f);
    }
    if (flags & kGcsCompStr) {
        std::u16string composition = GetImeCompositionText();
        if (composition.size() > static_cast<std::size_t>(kMaxImeString))
            composition.resize(kMaxImeString);
        RemoveComposition();
        // Counts what InsertUnits really accepted. In a full or read-only field that is less than
        // the string, and RemoveComposition would otherwise delete ordinary text before the caret.
        int inserted = 0;
        for (std::size_t i = 0; i < composition.size(); ++i) {
            if (IsHighSurrogate(composition[i]) && i + 1 < composition.size() && IsLowSurrogate(composition[i + 1])) {
                inserted += InsertUnits(&composition[i], 2);
                ++i;
            } else if (!IsHighSurrogate(composition[i]) && !IsLowSurrogate(composition[i]) && composition[i] >= 32) {
                inserted += InsertUnits(&composition[i], 1);
            }
        }
        // Set after the last insertion, when the caret stands directly behind the composed units.
        // An empty string gives 0, so the composition is then over.
        compositionLength = inserted;
        ScrollToCaret(0.5f);
    }
    LogMessage(3, "event_lParam[%x]\n", static_cast<unsigned>(flags));
    TellCaretToInputMethod();
}

void EditWidget::RemoveComposition()
{
    if (compositionLength <= 0)
        return;
    const int count = std::min(compositionLength, caret);
    // Has to come first: CompositionWidth reads the units, the caret and compositionLength, all of
    // which change below.
    caretX -= CompositionWidth();
    const int from = caret - count;
    // Closes the gap and moves the terminating zero along with the rest of the text.
    std::memmove(&text[from], &text[caret], sizeof(char16_t) * static_cast<std::size_t>(length - caret + 1));
    caret = from;
    length -= count;
    compositionLength = 0;
    ScrollToCaret(0.5f);
    Changed();
}

void EditWidget::TellCaretToInputMethod()
{
    // The system's own candidate window (where it draws one) stands at the caret.
    if (!gRenderDevice)
        return;
    float x = TextLeft() + caretX - scrollX;
    float y = 0.0f;
    LocalToScreen(x, y);
    // A scale that is zero or negative is taken as 1, because the coordinates are divided by it.
    const float scaleX = gRenderDevice->GetUiScaleX() > 0.0f ? gRenderDevice->GetUiScaleX() : 1.0f;
    const float scaleY = gRenderDevice->GetUiScaleY() > 0.0f ? gRenderDevice->GetUiScaleY() : 1.0f;
    const int viewportHeight = gRenderDevice->GetViewport()[3];
    const int px = static_cast<int>(x / scaleX);
    const int height = static_cast<int>(GetHeight() / scaleY);
    // The interface counts y upwards and the input method's rectangle downwards from the top. With
    // a viewport of 600, scale 1, y 100 and a height of 20, the top is 480.
    const int top = viewportHeight - static_cast<int>(y / scaleY) - height;
    GetInputMethod()->SetCaretRect(px, top, 1, height);
}

// Finds the window in the manager's overlay by a part of its id. Without a manager, an overlay or
// that name the result is null, which the callers treat as having no candidate window.
WindowWidget* EditWidget::FindCandidateWindow()
{
    WindowManager* manager = GetUiWindowManager();
    WindowWidget* overlay = manager ? manager->GetOverlay() : nullptr;
    return overlay && overlay->GetId().find(kCandidateWindow) != std::string::npos ? overlay : nullptr;
}

ListWidget* EditWidget::FindCandidateList()
{
    WindowWidget* window = FindCandidateWindow();
    // Null also when the widget of that name is not a list.
    return window ? dynamic_cast<ListWidget*>(window->FindWidget(kCandidateList)) : nullptr;
}

bool EditWidget::IsCandidateWindowShown()
{
    WindowWidget* window = FindCandidateWindow();
    return window && window->IsVisible();
}

// Shows the input method's candidates in the program's own list. If the window or list is missing,
// or there are no candidates, the user has nothing to choose from, so the composition is completed
// as it stands.
void EditWidget::OpenCandidates()
{
    WindowWidget* window = FindCandidateWindow();
    ListWidget* list = FindCandidateList();
    if (!window || !list) {
        GetInputMethod()->Notify(kImeNotifyCompositionStr, kImeCompositionComplete);
        return;
    }
    // Lets the list send its clicks to this field. CloseCandidates and the destructor take it
    // back.
    list->imeOwner = this;
    list->SetClickCount(1);
    if (!FillCandidates(list)) {
        GetInputMethod()->Notify(kImeNotifyCompositionStr, kImeCompositionComplete);
        return;
    }
    window->SetVisible(true);
    // Shown active without taking the keyboard focus: the field keeps its keys and its caret.
    window->SetStateDirect(kStatePushed);
    // The order matters: the list is fitted to its rows, the window to the list, and
    // PlaceCandidates then needs the window's final size.
    list->FitToContent();
    window->FitToChildren();
    PlaceCandidates(window);
}

bool EditWidget::FillCandidates(ListWidget* list)
{
    candidates.clear();
    ImeCandidateList fetched;
    // Fails before the list is touched, so its old rows stay when there is nothing to show.
    if (!GetInputMethod()->GetCandidateList(fetched) || fetched.candidates.empty())
        return false;
    candidates = fetched.candidates;
    list->Clear();
    for (int i = 0; i < static_cast<int>(candidates.size()); ++i)
        list->SetCellText(i, 0, candidates[i].c_str());
    // A selection outside the list is ignored.
    if (fetched.selection >= 0 && fetched.selection < static_cast<int>(candidates.size()))
        list->SelectRow(fetched.selection);
    return true;
}

void EditWidget::PlaceCandidates(WindowWidget* window)
{
    const std::vector<std::uint8_t> attributes = GetInputMethod()->GetCompositionAttributes();
    // target becomes the index of the first unit whose attribute is 1, or the number of
    // attributes, at most 256, if none has it.
    int target = static_cast<int>(std::min<std::size_t>(attributes.size(), 256));
    for (int i = 0; i < target; ++i) {
        if (attributes[i] == 1) {
            target = i;
            break;
        }
    }
    float offset = caretX - scrollX;
    // Goes back from the caret to the target unit, so the window stands under the part being
    // converted. With the caret at 8, a composition of 5 and target 2, the widths of units 5, 6
    // and 7 are taken off.
    for (int i = std::max(0, caret - compositionLength + target); i < caret; ++i)
        offset -= AdvanceAt(i);
    // A target scrolled out at the left would put the window outside the field, so it goes to the
    // text's left edge.
    if (offset < 0.0f)
        offset = TextLeft();
    float x = offset;
    float y = 0.0f;
    LocalToScreen(x, y);
    const float editBottom = y;
    // Without room below, the window goes above the field. With the field's bottom at 30, its
    // height 20 and a window of 100, the top goes to 150 and the window's bottom to 50, the
    // field's top edge.
    if (y - window->GetHeight() < 0.0f)
        y = editBottom + GetHeight() + window->GetHeight();
    float screenWidth = 0.0f, screenHeight = 0.0f;
    // Pushes the window left until its right edge meets the screen's, if the screen size can be
    // read.
    if (GetVirtualScreenSize(screenWidth, screenHeight) && x + window->GetWidth() > screenWidth)
        x = screenWidth - window->GetWidth();
    window->SetTopLeft(x, y);
}

void EditWidget::CloseCandidates()
{
    candidates.clear();
    if (WindowWidget* window = FindCandidateWindow())
        window->SetVisible(false);
    if (ListWidget* list = FindCandidateList())
        list->imeOwner = nullptr;
}

// Ends the choice either way: the composed text leaves the field, the selected candidate replaces
// it unless cancel is set, and the input method is told to finish. With no list or no selected row
// nothing is inserted.
void EditWidget::ImeCompleteSelection(ListWidget* list, bool cancel)
{
    if (englishOnly) {
        LogError("invalid call ImeCompleteSelection for english only edit widget=%s", GetName());
        return;
    }
    EnableIme(true);
    RemoveComposition();
    InputMethod* ime = GetInputMethod();
    if (!cancel) {
        const int row = list ? list->GetSelectedIndex() : -1;
        const char16_t* chosen = list && row >= 0 ? list->GetCellText(row, 0) : nullptr;
        if (chosen) {
            // A copy, because inserting dispatches typeAction while the rest of the text is still
            // to be read.
            const std::u16string units(chosen);
            for (std::size_t i = 0; i < units.size(); ++i) {
                if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
                    InsertUnits(&units[i], 2);
                    ++i;
                } else {
                    InsertChar(units[i]);
                }
            }
            ScrollToCaret(0.5f);
        }
        // The chosen text is already in the field, so the input method drops its own copy and does
        // not deliver it a second time.
        ime->Notify(kImeNotifyCompositionStr, kImeCompositionCancel);
    } else {
        ime->Notify(kImeNotifyCompositionStr, kImeCompositionComplete);
    }
    ime->Notify(kImeNotifyCloseCandidate, 0);
    // The input method closes its list without telling a field that drew it itself.
    CloseCandidates();
    EnableIme(false);
}

// ---- Actions and mouse ----

bool EditWidget::HandleAction(Widget* source, DataNode* action)
{
    (void)source;
    if (!action)
        return false;
    const std::string& word = action->NameString();
    // Unlike a direct call of SetText, the action also fires the field's own action, so others
    // hear of the new text.
    if (word == "setText") {
        const DataNode* argument = action->FirstChild();
        const std::u16string value = Utf8ToUtf16(argument ? argument->Name() : "", kMaxDataText);
        SetText(value.c_str());
        FireAction();
        return true;
    }
    if (word == "scroll") {
        // A single line has no vertical scrolling; the action still counts as handled.
        if (!multiline)
            return true;
        const DataNode* argument = action->FirstChild();
        // The argument is a step added to the origin, not a new position; the listeners are told
        // the resulting origin.
        originY += argument ? static_cast<float>(std::atof(argument->Name())) : 0.0f;
        char message[64];
        std::snprintf(message, sizeof message, "setOrigin %f", originY);
        DataNode actions("__none__");
        actions.ParseText(message);
        NotifyListeners(&actions);
        return true;
    }
    if (word == "requestSize") {
        // In a multiline field this sends the sizes and the origin to the listeners, which is the
        // answer to the request.
        ScrollToCaret(0.5f);
        return true;
    }
    // Takes the candidate selected in the list, as Enter does. Without a visible candidate window
    // the action is left to others.
    if (word == "selectionIme") {
        WindowWidget* window = FindCandidateWindow();
        ListWidget* list = FindCandidateList();
        if (!window || !window->IsVisible() || !list)
            return false;
        ImeCompleteSelection(list, false);
        return true;
    }
    return false;
}

bool EditWidget::HandleMouse(const InputEvent& event)
{
    if (event.button == InputEvent::kLeft && event.type == InputEvent::kButtonDown) {
        // Before the caret moves: the composition is found by its place just before the caret.
        FixComposition();
        mouseSelecting = true;
        // Holding the mouse lets a selection go on when the pointer leaves the field.
        CaptureMouse();
        if (event.clickCount >= 2) {
            SelectAll();
        } else {
            SetCaretFromPoint(event.x, event.y);
            // With Shift held the old anchor stays, so the click extends the selection to the new
            // caret.
            if (!shiftHeld) {
                anchor = caret;
                anchorX = caretX;
            }
        }
        // Comes after the caret is placed. If this press is what brings the focus, OnStateChanged
        // then selects the whole text over that position.
        SetState(kStatePushed);
        return true;
    }
    if (event.button == InputEvent::kLeft && event.type == InputEvent::kButtonUp && mouseSelecting) {
        mouseSelecting = false;
        // A click without a drag leaves the anchor at the caret, which is no selection.
        if (anchor == caret)
            ClearSelection();
        ReleaseMouse();
        return true;
    }
    if (event.type == InputEvent::kMove && mouseSelecting) {
        SetCaretFromPoint(event.x, event.y);
        return true;
    }
    return false;
}

// ---- Focus ----

bool EditWidget::OnStateChanged(int oldState)
{
    // Password fields and those set to blink on selection go straight on from over to pushed. The
    // nested SetState does the work for the new state, so this call stops here.
    if (oldState == kStateNormal && state == kStateOver &&
        (passwordChar || onSelectAction == kHighlightBlink)) {
        SetState(kStatePushed);
        return true;
    }
    if (!listeners.empty() && (state == kStatePushed || oldState == kStatePushed)) {
        DataNode actions("__none__");
        actions.ParseText("flipColor");
        NotifyListeners(&actions);
    }
    const bool candidatesShown = IsCandidateWindowShown();
    // The flag pairs each switching on with one switching off, even if the state changes several
    // times or the field is destroyed while pushed.
    if (!englishOnly) {
        if (state == kStatePushed && oldState != kStatePushed && !imeEnabledByMe) {
            imeEnabledByMe = true;
            EnableIme(true);
        } else if (state != kStatePushed && oldState == kStatePushed && imeEnabledByMe) {
            imeEnabledByMe = false;
            EnableIme(false);
        }
    }
    // A composition begun elsewhere must not run on into this field, so it is completed when the
    // field becomes pushed. With the candidates shown it is this field's own and is left alone.
    if (state == kStatePushed && !candidatesShown && !GetImeCompositionText().empty())
        GetInputMethod()->Notify(kImeNotifyCompositionStr, kImeCompositionComplete);
    if (state == kStatePushed) {
        SetTextFocus(this);
        // From now on a hint marked showOnce stays hidden, even if the field is empty again.
        focusedOnce = true;
    } else if (IsTextFocus(this)) {
        SetTextFocus(nullptr);
    }
    // While the candidates are up, a change of state is a part of composing: the selection, the
    // blinking and the updates stay as they are.
    if (!candidatesShown) {
        UiContext* hooks = GetUiContext();
        if (state == kStatePushed) {
            if (hooks)
                hooks->AddUpdatedWidget(this);
            blinkMs = 0;
            SelectAll();
        } else {
            if (hooks)
                hooks->RemoveUpdatedWidget(this);
            // Puts the blink in its hidden half.
            blinkMs = 999;
            ClearSelection();
        }
    }
    // Gaining the state starts a fresh edit, and losing it dispatches commitAction only if
    // something changed in between. SetText does not set the flag, so a text set by the program is
    // not committed.
    if (state == kStatePushed && oldState != kStatePushed) {
        changed = false;
        TellCaretToInputMethod();
    } else if (state != kStatePushed && oldState == kStatePushed && changed && commitAction) {
        DispatchAction(commitAction);
    }
    return true;
}

// ---- Drawing ----

void EditWidget::DrawUnits(float x, float y, const char16_t* units, int count, const float rgba[4])
{
    if (!font || count <= 0)
        return;
    if (passwordChar) {
        // One mask character for each unit, so the drawn text lines up with the widths AdvanceAt
        // gives.
        const std::u16string masked(static_cast<std::size_t>(count), passwordChar);
        font->DrawText(x, y, masked.c_str(), count, rgba);
        return;
    }
    font->DrawText(x, y, units, count, rgba);
}

void EditWidget::DrawCaretAt(float x, float textY)
{
    if (readOnly || blinkMs >= 500 || state != kStatePushed)
        return;
    const float descender = Descender();
    const float boxBottom = textY - 1.5f * descender;
    const float boxHeight = descender + LineHeight();
    BeginUiQuads(0);
    // The composition is shown as a block in the text colour with its characters drawn again in
    // the background colour, and stands in for the caret. The alpha is forced to 1 so that they
    // can be read on a transparent background too.
    if (compositionLength > 0) {
        const float width = CompositionWidth();
        DrawUiQuad(x - width, boxBottom, x, boxBottom + boxHeight, fgColor);
        float background[4] = {bgColor[0], bgColor[1], bgColor[2], 1.0f};
        DrawUnits(x - width, textY, &text[caret - compositionLength], compositionLength, background);
        return;
    }
    // Two screen pixels wide at any interface scale, centred on the caret's position.
    const float w = 2.0f * UiPixelWidth();
    DrawUiQuad(x - w * 0.5f, boxBottom, x + w * 0.5f, boxBottom + boxHeight, fgColor);
}

void EditWidget::DrawSingleLine(const float* color)
{
    const float x0 = TextLeft() - scrollX;
    // Centres the line in the height. With a height of 30, a line height of 20 and a descender of
    // 4, the text stands at y 9.
    const float y0 = (GetHeight() - LineHeight()) * 0.5f + Descender();
    if (length > 0)
        DrawUnits(x0, y0, text.data(), length, color);
    else if (state == kStateNormal && !emptyText.empty() && (!showOnce || !focusedOnce))
        DrawUnits(x0, y0, emptyText.c_str(), static_cast<int>(emptyText.size()), emptyTextColor);
    // anchorX and caretX are both measured from the start of the text, so min and max serve a
    // selection made in either direction. A read-only field shows none.
    if (HasSelection() && !readOnly) {
        const float descender = Descender();
        BeginUiQuads(0);
        DrawUiQuad(x0 + std::min(anchorX, caretX), y0 - 1.5f * descender, x0 + std::max(anchorX, caretX),
                   y0 - 1.5f * descender + descender + LineHeight(), selColor);
    }
    DrawCaretAt(x0 + caretX, y0 - caretY);
}

void EditWidget::DrawMultiLine(const float* color)
{
    LineLayout layout;
    LayOutLines(layout);
    const float pitch = LinePitch();
    const float left = TextLeft();
    // The first line hangs from the top inside the border and margin; originY lifts it when the
    // text is scrolled, and each further line lies one pitch lower.
    const float firstY = GetHeight() - (InsetY() + marginY) - LineHeight() + originY;
    if (length == 0 && state == kStateNormal && !emptyText.empty() && (!showOnce || !focusedOnce))
        DrawUnits(left, firstY, emptyText.c_str(), static_cast<int>(emptyText.size()), emptyTextColor);
    int start = 0;
    for (int i = 0; i <= length; ++i) {
        // A run ends at the end of the text, at a line feed, or where the next unit lies on
        // another line. For "ab" and "cd" with a line feed between, the first run covers units 0
        // to 2, the line feed is taken off its count, and the second starts at 3.
        const bool ends = i == length || layout.lineOf[i + (i < length ? 1 : 0)] != layout.lineOf[i] || text[i] == u'\n';
        if (!ends && i < length)
            continue;
        const int line = layout.lineOf[start];
        int count = (i < length ? i + 1 : length) - start;
        if (i < length && text[i] == u'\n')
            --count;
        DrawUnits(left, firstY - static_cast<float>(line) * pitch, &text[start], count, color);
        start = i + 1;
        if (start > length)
            break;
    }
    if (HasSelection() && !readOnly) {
        const int from = std::min(anchor, caret);
        const int to = std::max(anchor, caret);
        BeginUiQuads(0);
        // One quad for each unit, as a selection may cover several lines. A line feed and the low
        // half of a pair have no width and add nothing visible.
        for (int i = from; i < to; ++i) {
            const float y = firstY - static_cast<float>(layout.lineOf[i]) * pitch - 1.5f * Descender();
            DrawUiQuad(left + layout.xOf[i], y, left + layout.xOf[i] + AdvanceAt(i), y + Descender() + LineHeight(),
                       selColor);
        }
    }
    DrawCaretAt(left + caretX, firstY - caretY);
}

void EditWidget::DrawContent()
{
    const int highlight = std::clamp(state, 0, 2);
    // Drawn before the clip is set, since it stands to the left of the text area.
    if (WidgetDrawable* indicator = imeIndicator[gImeMode][highlight])
        indicator->Draw(imeIndicatorRect);
    // PushClip takes margins inside the border's insets: the text's own left edge less the inset.
    if (!PushClip(TextLeft() - InsetX(), marginY, marginX, marginY))
        return;
    if (multiline)
        DrawMultiLine(GetColor());
    else
        DrawSingleLine(GetColor());
    // Reached only when PushClip succeeded, so the two stay paired.
    PopClip();
}
