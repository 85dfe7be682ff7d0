#pragma once
// EditWidget: the text entry field ("edit" in the UI data): chat lines, names, passwords, search
// fields, numbers, and wrapped multi-line text boxes.
//
//     edit
//         id chatEdit
//         bounds ( x 10, y 10, width 300, height 22 )
//         margin ( x 4, y 0 )
//         password "*"                        // every character drawn as this; English only
//         text "hello"                        // UTF-8, initial text
//         emptyText ( str "${str_type_here}", color "#80808080", showOnce )
//         typeAction ( chatTyped )            // after every change of the text
//         commitAction ( nameCommitted )      // on leaving the field after a change
//         englishOnly  readOnly  multiline  acceptReturn
//         ime ( english ( select ( image ... ) focus ( image ... ) ) native ( ... ) margin 1 )
//
// The text is UTF-16 in a buffer of `capacity` units (terminator included, 256 unless
// SetMaxLength says otherwise); a surrogate pair is inserted, deleted and stepped over whole. The
// field that has the focus (state 2) is the focused edit, which gets every key and input-method
// message before the window manager's other receivers (GetFocusedEdit). While it has the focus
// and takes composed text, the input method is on (GlDevice::EnableIme): its composition
// stands in the text before the caret, drawn inverted, and its candidates fill the overlay
// window "imeCandidateWin" with the list "imeCandidateList":
//
//     edit->SetMaxLength(20);                 // at most 19 characters
//     edit->SetText(u"name");
//     edit->SetState(Widget::kStatePushed);   // focused: the caret blinks, the text is selected
//     const char16_t* typed = edit->GetText();
//
// Main thread only.

#include "ui/Widget.h"

#include <cstdint>
#include <string>
#include <vector>

class ListWidget;
class WindowWidget;
struct ImeCandidateList;

class EditWidget : public Widget {
public:
    static constexpr int kDefaultCapacity = 256;
    // The longest text "setText" and "text" carry, in characters.
    static constexpr int kMaxDataText = 1024;
    // The input method's modes.
    static constexpr int kImeEnglish = 0;
    static constexpr int kImeNative = 1;

    EditWidget();
    ~EditWidget() override;

    const char* GetTypeName() const override { return "edit"; }
    void Create(float x0, float y0, float x1, float y1) override;
    void Eval(DataNode* node) override;
    bool HandleMouse(const InputEvent& event) override;
    bool HandleKey(const KeyMessage& message) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    bool OnStateChanged(int oldState) override;
    bool HasContent() const override { return true; }
    void DrawContent() override;
    void RefreshMetrics() override;
    void Update(std::uint32_t elapsedMs) override;
    bool HandleAnchorMove(int columnStep, int rowStep) override;
    // The pointer leaving a focused field takes neither its focus nor its highlight: it goes on
    // taking keys until a click elsewhere or the keyboard moves the focus.
    void OnLeave() override;
    int GetCursor() const override { return 7; }

    // Replaces the text (at most capacity - 1 units are kept, a pair never split) and puts the
    // caret at its end. Fires nothing.
    void SetText(const char16_t* text);
    // Empties the field; n units of buffer (terminator included) from now on.
    void SetMaxLength(int n);
    // Take ownership of node (the old one is deleted).
    void SetChangedAction(DataNode* node);
    void SetCommitAction(DataNode* node);
    void MoveCaretToEnd();
    // The text, zero-terminated.
    const char16_t* GetText() const { return text.data(); }

    int GetLength() const { return length; }
    int GetCapacity() const { return capacity; }
    int GetCaret() const { return caret; }
    int GetAnchor() const { return anchor; }
    int GetCompositionLength() const { return compositionLength; }
    float GetCaretX() const { return caretX; }
    float GetScrollX() const { return scrollX; }
    float GetOriginY() const { return originY; }
    int GetBlinkMs() const { return blinkMs; }
    char16_t GetPasswordChar() const { return passwordChar; }
    bool IsEnglishOnly() const { return englishOnly; }
    bool IsReadOnly() const { return readOnly; }
    void SetReadOnly(bool on) { readOnly = on; }
    bool IsMultiline() const { return multiline; }
    bool IsChanged() const { return changed; }
    const Rect& GetImeIndicatorRect() const { return imeIndicatorRect; }
    WidgetDrawable* GetImeIndicator(int mode, int highlight) const { return imeIndicator[mode][highlight]; }
    // Where the text starts, in the widget's own x.
    float TextLeft() const;

    // The candidate window and its list when both exist.
    static WindowWidget* FindCandidateWindow();
    static ListWidget* FindCandidateList();
    // Whether the candidate window exists and is shown.
    static bool IsCandidateWindowShown();

private:
    // Editing primitives; each keeps the text terminated.
    void InsertChar(char16_t c);
    // Inserts units whole: a pair goes in only when both halves fit. The number inserted.
    int InsertUnits(const char16_t* units, int count);
    void DeleteSelection();
    void DeleteForward();
    void CaretLeft();
    void CaretRight();
    void SelectAll();
    void ClearSelection() { anchor = -1; }
    bool HasSelection() const { return anchor >= 0 && anchor != caret; }
    void ScrollToCaret(float fraction);
    void ScrollToCaretMultiline();
    void SetCaretFromPoint(float x, float y);
    void ResetCaret();
    void Changed();
    void HandleEnter();
    bool HandleKeyDown(int key);
    bool HandleImeMessage(const KeyMessage& message);
    bool HandleImeNotify(const KeyMessage& message);
    void UpdateComposition(std::intptr_t flags);
    void RemoveComposition();
    void FixComposition();
    void OpenCandidates();
    bool FillCandidates(ListWidget* list);
    void PlaceCandidates(WindowWidget* window);
    void CloseCandidates();
    void ImeCompleteSelection(ListWidget* list, bool cancel);
    void TellCaretToInputMethod();

    // Metrics.
    float Advance(char16_t c) const;
    // The advance of the unit at index, 0 for the low half of a pair (the pair's width is on its
    // high half).
    float AdvanceAt(int index) const;
    float InsetX() const;
    float InsetY() const;
    float LineHeight() const;
    float Descender() const;
    float LinePitch() const { return LineHeight() + Descender(); }
    float VisibleRight() const;
    float CompositionWidth() const;
    // Multi-line layout: for each unit its line and x; line breaks counted.
    struct LineLayout {
        std::vector<int> lineOf;     // per unit, and one more for the end position
        std::vector<float> xOf;
        int breaks = 0;
    };
    void LayOutLines(LineLayout& out) const;
    void DrawSingleLine(const float* color);
    void DrawMultiLine(const float* color);
    void DrawCaretAt(float x, float textY);
    void DrawUnits(float x, float y, const char16_t* units, int count, const float rgba[4]);

    WidgetDrawable* imeIndicator[2][3] = {};   // one reference each; may be null
    Rect imeIndicatorRect;
    int caret = 0;
    int length = 0;
    int compositionLength = 0;
    float caretX = 0.0f;
    float scrollX = 0.0f;
    float caretY = 0.0f;
    float originY = 0.0f;
    float selColor[4] = {0.1f, 0.1f, 0.1f, 0.3f};
    int anchor = -1;
    float anchorX = 0.0f;
    bool shiftHeld = false;
    bool mouseSelecting = false;
    std::vector<std::u16string> candidates;   // the last list fetched from the input method
    char16_t passwordChar = 0;
    bool changed = false;
    DataNode* typeAction = nullptr;           // owned; may be null
    DataNode* commitAction = nullptr;         // owned; may be null
    int blinkMs = 999;
    bool readOnly = false;
    bool englishOnly = false;
    bool multiline = false;
    bool acceptReturn = false;
    int capacity = kDefaultCapacity;
    std::vector<char16_t> text;               // capacity units, always terminated
    float marginX = 0.0f;
    float marginY = 0.0f;
    float imeMargin = 1.0f;
    std::u16string emptyText;
    float emptyTextColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool showOnce = false;
    bool focusedOnce = false;
    char16_t pendingHigh = 0;                 // the first half of a pair typed as two characters
    bool imeEnabledByMe = false;              // this field holds one count of the input method
};

// The field that has the focus, or null.
EditWidget* GetFocusedEdit();
// The input method's mode shared by every field: EditWidget::kImeEnglish or kImeNative.
int GetImeMode();
// Reads the input method's conversion mode into the shared mode (start-up, and when the input
// method says its mode changed).
void RefreshImeMode();
