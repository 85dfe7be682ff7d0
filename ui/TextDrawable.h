#pragma once
// TextDrawable: one line of wide text in a font, aligned in its rectangle, optionally with a
// drop or outline shadow. A text too wide for its rectangle is cut and ends in "..".
//
//     staticText ( font default  color "#FFFFFFFF"  align ( h center  v top )  shadow drop
//                  str "Lap ${str_lap}" )
//
// Every key falls back on the node's style. A text drawable without a colour draws white. Inside
// the interface's batch a text that shows as it did in the last frame is not laid out again:
// its glyph quads are kept and handed to the batch as they are.

#include "render/Font.h"
#include "ui/WidgetDrawable.h"

#include <cstdint>
#include <string>
#include <vector>

class TextDrawable : public WidgetDrawable {
public:
    // Alignment bits.
    static constexpr int kAlignLeft = 1;
    static constexpr int kAlignCenter = 2;
    static constexpr int kAlignRight = 4;
    static constexpr int kAlignTop = 16;
    static constexpr int kAlignMiddle = 32;
    static constexpr int kAlignBottom = 64;
    // Shadow modes.
    static constexpr int kShadowNone = 0;
    static constexpr int kShadowDrop = 1;
    static constexpr int kShadowOutline = 2;

    TextDrawable();
    // Takes a reference to font (may be null); shadow 0.
    TextDrawable(Font* font, const float rgba[4], const std::u16string& text, int align);
    ~TextDrawable() override;

    WidgetDrawable* Clone() const override;
    // "font" (required), "color", "align" ( h, v ), "shadow", "str" (string-table variables
    // expanded).
    bool Eval(DataNode* node) override;
    void Draw(const Rect& rect) override;
    bool DrawDimmed(const Rect& rect) override;  // false
    void SetColor(const float rgba[4]) override;

    void SetText(const char16_t* newText)
    {
        text = newText ? newText : u"";
        fittedWidth = -1.0f;
    }
    void SetText(const std::u16string& newText)
    {
        text = newText;
        fittedWidth = -1.0f;
    }
    const std::u16string& GetText() const { return text; }
    // Takes a reference (null: no font, nothing is drawn).
    void SetFont(Font* newFont);
    void SetFontByName(const char* name);
    Font* GetFont() const { return font; }
    void SetShadow(int mode) { shadow = mode; }
    int GetShadow() const { return shadow; }
    void SetAlign(int bits) { align = bits; }
    int GetAlign() const { return align; }
    const float* GetColor() const { return color; }
    // The shadow colour under text of colour rgba: white under dark text, black under light.
    static const float* ShadowColorFor(const float rgba[4]);
    // Width and height of the whole text in UI units (0, 0 without a font).
    void Measure(float size[2]) const;
    // The text as the last Draw showed it (cut to the rectangle).
    const std::u16string& GetShownText() const { return shown; }

private:
    // The text cut to fit width: unchanged when it fits or has fewer than 3 characters, else its
    // characters before (index - 2) followed by "..", where index is the first character that
    // passes the width. size receives the shown text's size.
    void FitText(float width, float size[2]);
    void FitTextAgain(float width, float size[2]);

    Font* font = nullptr;        // one reference held
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int align = kAlignLeft | kAlignMiddle;
    int shadow = kShadowNone;
    std::u16string text;
    std::u16string shown;        // kept between draws, so drawing allocates once at most
    // The fit of the last draw: the same text at the same width in the same font at the same
    // pixel size is not measured again. A width below 0 means none yet.
    float fittedWidth = -1.0f;
    const Font* fittedFont = nullptr;
    int fittedPixelSize = 0;
    float fittedSize[2] = {0.0f, 0.0f};
    // The glyph quads (shadow and text) the last draw in the interface's batch laid out, and
    // what they were laid out for: drawn again as they are while all of it stays the same.
    struct LaidOut {
        bool valid = false;
        const Font* font = nullptr;
        std::uint32_t generation = 0;  // the font's glyph generation
        float x = 0.0f, y = 0.0f;      // the pen, before snapping
        float px = 0.0f, py = 0.0f;    // one pixel in UI units
        int shadow = kShadowNone;
        float color[4] = {};
        float modelview[16] = {};
        std::u16string text;           // the shown text
    };
    LaidOut laid;
    std::vector<TextQuad> laidQuads;
};
