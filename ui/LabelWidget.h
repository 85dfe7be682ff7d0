#pragma once
// LabelWidget: a widget that shows one wide text ("label" in the UI data).
//
//     label
//         id version
//         text "Ver."
//
// The text shown to the player is UTF-16; the definition's "text" is UTF-8. SetTextF formats
// with the program's wide printf engine into at most 1,024 characters, arguments checked
// against the format:
//
//     version->SetTextF(u"Ver. %d.%d.%003d", 1, 0, 5);     // "Ver. 1.0.005"

#include "core/Text.h"
#include "ui/Widget.h"

#include <string>

class LabelWidget : public Widget {
public:
    // Longest text SetTextF makes, in UTF-16 units.
    static constexpr int kMaxFormattedText = 1024;

    void Eval(DataNode* node) override;

    void SetText(const std::u16string& newText) { text = newText; }
    const std::u16string& GetText() const { return text; }

    template <typename... Args>
    void SetTextF(const char16_t* format, Args... args)
    {
        char16_t buffer[kMaxFormattedText];
        SafeSwprintf(buffer, kMaxFormattedText, format, args...);
        text = buffer;
    }

private:
    std::u16string text;
};
