#pragma once
// ImageTextWidget: a text drawn with one image per character, from a glyph set in the data, scaled
// to the widget's height; ImageTimeWidget: the same fed with a time in milliseconds. The race
// screens show speeds, laps, positions and times with them:
//
//     image ( id digit0  file Interface/digits.tex  x 0  y 0  width 16  height 24 )   // ...
//     imageTime
//         id lapTime
//         bounds ( x 10  y 700  width 160  height 30 )
//         imageTextDef ( 0 digit0  1 digit1 ... ":" digitColon  "." digitDot  "-" digitDash )
//         align right                  // "left" (default), "center"
//         variableWidth                // pack glyphs at their own widths (else fixed cells)
//         text "--:--.---"             // shown for a time of 0
//
//     lapTime->SetTime(83456);         // "01:23.456"
//
// Without "variableWidth" every glyph sits centred in a cell as wide as the widest glyph, so
// digits do not jump between frames. SetTime allocates nothing once the widget is made. Main
// thread only.

#include "ui/Widget.h"

#include <map>
#include <string>
#include <vector>

class ImageDrawable;

class ImageTextWidget : public Widget {
public:
    static constexpr int kAlignLeft = 0;
    static constexpr int kAlignCenter = 1;
    static constexpr int kAlignRight = 2;
    // The longest "text" read from the data, in UTF-16 units.
    static constexpr int kMaxDataText = 255;

    ImageTextWidget();
    ~ImageTextWidget() override;

    // The widget's attributes, then "imageTextDef", "align", "variableWidth", "text".
    void Eval(DataNode* node) override;
    // The glyphs only: no background, border or children.
    void Draw() override;
    void Layout() override;
    bool OnStateChanged(int) override { return false; }
    // The widget's colour and every glyph's.
    void SetColorRGBA(const float rgba[4]) override;

    // Shows text; characters without a glyph are logged and skipped.
    void SetText(const char16_t* text);
    void SetText(const std::u16string& text) { SetText(text.c_str()); }

    struct Glyph {
        ImageDrawable* image = nullptr;  // held by the glyph set
        char16_t character = 0;
        float width = 0.0f;              // at the current scale
        float height = 0.0f;
    };
    const std::vector<Glyph>& GetLine() const { return line; }
    int GetGlyphCount() const { return static_cast<int>(glyphs.size()); }
    float GetGlyphWidth() const { return glyphWidth; }
    float GetGlyphHeight() const { return glyphHeight; }

private:
    void ClearGlyphs();

    std::map<char16_t, ImageDrawable*> glyphs;  // one reference each
    float glyphWidth = 0.0f;
    float glyphHeight = 0.0f;
    int textAlign = kAlignLeft;
    bool variableWidth = false;
    std::vector<Glyph> line;
};

class ImageTimeWidget : public ImageTextWidget {
public:
    // As ImageTextWidget; "text" is also kept as the text for a time of 0.
    void Eval(DataNode* node) override;
    // "mm:ss.mmm" of ms (minutes within the hour); the data's text for 0; a negative time has a
    // '-' before the fields of its absolute value.
    void SetTime(int ms);
    int GetTime() const { return time; }

private:
    std::u16string defaultText;
    int time = 0;
};
