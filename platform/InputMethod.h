#pragma once
// InputMethod: the system's input method as the edit fields see it: switched on while a field
// that takes composed text has the focus, its conversion mode, the text it has committed, its
// candidate list and the requests a field sends it (complete, cancel, close the candidates).
//
// The SDL backend switches SDL's text input on and off and places the system's own candidate
// window at the caret; SDL2 offers no candidate list and no conversion mode, so there the mode
// stays English and no list ever comes. The test backend is scripted: a test sets the mode, the
// committed text and a candidate list and reads back what was asked of it.
//
//     InputMethod* ime = GetInputMethod();         // the SDL backend unless one was installed
//     ime->SetEnabled(true);                        // text input on: compositions start
//     ImeCandidateList list;
//     if (ime->GetCandidateList(list)) ...          // false: no candidates to show
//     ime->Notify(kImeNotifyCompositionStr, kImeCompositionComplete);
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

// Requests of Notify: the action, then its index.
constexpr int kImeNotifyCompositionStr = 0x15;   // index: one of the three below
constexpr int kImeNotifyCloseCandidate = 0x11;
constexpr int kImeCompositionComplete = 0x1;
constexpr int kImeCompositionConvert = 0x2;
constexpr int kImeCompositionCancel = 0x4;

// Conversion-mode bits.
constexpr std::uint32_t kImeModeNative = 0x0001;
constexpr std::uint32_t kImeModeHanjaConvert = 0x0040;

// One candidate list: the candidates, the selected one and the page shown.
struct ImeCandidateList {
    std::vector<std::u16string> candidates;
    int selection = 0;
    int pageStart = 0;
    int pageSize = 9;
};

class InputMethod {
public:
    virtual ~InputMethod() = default;

    // Text input on (compositions may start) or off (keys make plain characters).
    virtual void SetEnabled(bool on) = 0;
    virtual bool IsEnabled() const = 0;
    // The conversion and sentence mode bits; false when the system has none to tell.
    virtual bool GetConversionStatus(std::uint32_t& conversion, std::uint32_t& sentence) = 0;
    // The text the input method committed with the last result message (taken: read once).
    virtual std::u16string TakeResultString() = 0;
    // The attribute of each character of the composition (1 marks the part being converted);
    // empty when unknown.
    virtual std::vector<std::uint8_t> GetCompositionAttributes() = 0;
    // The current candidate list; false when there is none.
    virtual bool GetCandidateList(ImeCandidateList& list) = 0;
    virtual void Notify(int action, int index) = 0;
    // Where the caret is, in window pixels {x, y from the top, width, height}: the system draws
    // its own candidate window there.
    virtual void SetCaretRect(int x, int y, int width, int height) = 0;
};

// The installed input method; the SDL backend when none was installed.
InputMethod* GetInputMethod();
// Installs one (the caller keeps it); null returns to the SDL backend.
void SetInputMethod(InputMethod* method);

// The scripted backend of tests and tools.
class TestInputMethod : public InputMethod {
public:
    struct Request {
        int action;
        int index;
    };

    void SetEnabled(bool on) override { enabled = on; ++switches; }
    bool IsEnabled() const override { return enabled; }
    bool GetConversionStatus(std::uint32_t& conversionOut, std::uint32_t& sentenceOut) override
    {
        conversionOut = conversion;
        sentenceOut = sentence;
        return hasStatus;
    }
    std::u16string TakeResultString() override
    {
        std::u16string taken;
        taken.swap(result);
        return taken;
    }
    std::vector<std::uint8_t> GetCompositionAttributes() override { return attributes; }
    bool GetCandidateList(ImeCandidateList& list) override
    {
        if (candidates.candidates.empty())
            return false;
        list = candidates;
        return true;
    }
    void Notify(int action, int index) override { requests.push_back({action, index}); }
    void SetCaretRect(int x, int y, int width, int height) override
    {
        caretRect[0] = x;
        caretRect[1] = y;
        caretRect[2] = width;
        caretRect[3] = height;
    }

    bool enabled = false;
    int switches = 0;
    bool hasStatus = true;
    std::uint32_t conversion = 0;
    std::uint32_t sentence = 0;
    std::u16string result;
    std::vector<std::uint8_t> attributes;
    ImeCandidateList candidates;
    std::vector<Request> requests;
    int caretRect[4] = {};
};
