/*
 * Turns a string, font, colour and alignment into one drawn line of text. Draw has FitText cut the
 * text into shown, places the pen from the fitted size, lists the shadow and text layers, then
 * draws them directly or hands glyph quads to the interface's batch. Two caches spare repeated
 * work: the fit, tied to width, font and pixel size, and the laid-out quads, tied to whatever
 * moves or recolours a glyph. SetText and SetFont drop the fit by setting fittedWidth to -1.
 */
#include "ui/TextDrawable.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "render/Font.h"
#include "render/UiBatch.h"
#include "ui/UiDrawing.h"
#include "ui/WidgetData.h"

#include <cstring>

namespace {

constexpr float kShadowLuminanceLimit = 0.5f;

float Luminance(const float rgba[4])
{
    return 0.2125f * rgba[0] + 0.7154f * rgba[1] + 0.0721f * rgba[2];
}

}  // namespace

TextDrawable::TextDrawable() : WidgetDrawable(kText)
{
}

TextDrawable::TextDrawable(Font* font, const float rgba[4], const std::u16string& text, int align)
    : WidgetDrawable(kText), align(align), text(text)
{
    // Here font is the parameter, which hides the member; the member is still null, and SetFont
    // stores the new reference in it.
    SetFont(font);
    SetColor(rgba);
}

TextDrawable::~TextDrawable()
{
    SafeRelease(font);
}

// The copy takes its own font reference through the constructor and starts with empty caches, so
// its first draw measures and lays out afresh.
WidgetDrawable* TextDrawable::Clone() const
{
    auto* copy = new TextDrawable(font, color, text, align);
    copy->shadow = shadow;
    return copy;
}

void TextDrawable::SetFont(Font* newFont)
{
    fittedWidth = -1.0f;
    // The new reference is taken before the old one is released, so setting the font already held
    // cannot drop its last reference.
    if (newFont)
        newFont->AddRef();
    SafeRelease(font);
    font = newFont;
}

void TextDrawable::SetFontByName(const char* name)
{
    // The leading :: is needed because the member GetFont hides the global function. The reference
    // it returns is kept as ours, hence no AddRef.
    Font* named = ::GetFont(name);  // one reference for us
    SafeRelease(font);
    font = named;
}

void TextDrawable::SetColor(const float rgba[4])
{
    std::memcpy(color, rgba, sizeof(color));
}

// Without a font it returns false before changing anything. A missing "color" or "align" keeps the
// present value, while a missing "shadow" switches the shadow off.
bool TextDrawable::Eval(DataNode* node)
{
    const char* fontName = GetWidgetAttributeText(node, "font", nullptr);
    if (!fontName) {
        LogError("TextDrawable: no font attribute");
        return false;
    }
    SetFontByName(fontName);
    if (const char* colorText = GetWidgetAttributeText(node, "color", nullptr)) {
        float rgba[4];
        ParseColor(colorText, rgba);
        SetColor(rgba);
    }
    if (DataNode* alignNode = GetWidgetAttribute(node, "align")) {
        const char* h = alignNode->GetString("h", "");
        const char* v = alignNode->GetString("v", "");
        // An unknown or missing h means left and an unknown or missing v means middle: h center
        // alone gives 2 | 32 = 34.
        int bits = kAlignLeft;
        if (std::strcmp(h, "center") == 0)
            bits = kAlignCenter;
        else if (std::strcmp(h, "right") == 0)
            bits = kAlignRight;
        if (std::strcmp(v, "top") == 0)
            bits |= kAlignTop;
        else if (std::strcmp(v, "bottom") == 0)
            bits |= kAlignBottom;
        else
            bits |= kAlignMiddle;
        align = bits;
    }
    const char* shadowText = GetWidgetAttributeText(node, "shadow", "none");
    shadow = std::strcmp(shadowText, "drop") == 0 ? kShadowDrop : std::strcmp(shadowText, "outline") == 0 ? kShadowOutline : kShadowNone;
    ExpandStringVariables(&text, GetWidgetAttributeText(node, "str", ""));
    return true;
}

const float* TextDrawable::ShadowColorFor(const float rgba[4])
{
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    return Luminance(rgba) <= kShadowLuminanceLimit ? kWhite : kBlack;
}

void TextDrawable::Measure(float size[2]) const
{
    size[0] = size[1] = 0.0f;
    if (font)
        font->MeasureText(size, text.c_str());
}

void TextDrawable::FitText(float width, float size[2])
{
    // Measuring is most of a label's cost: an unchanged text is not measured again.
    if (width == fittedWidth && font == fittedFont && font->GetPixelSize() == fittedPixelSize) {
        // shown is left alone here: it still holds the string cut by the last full fit, which Draw
        // goes on to use.
        size[0] = fittedSize[0];
        size[1] = fittedSize[1];
        return;
    }
    FitTextAgain(width, size);
    fittedWidth = width;
    fittedFont = font;
    fittedPixelSize = font->GetPixelSize();
    fittedSize[0] = size[0];
    fittedSize[1] = size[1];
}

void TextDrawable::FitTextAgain(float width, float size[2])
{
    shown.assign(text);
    // Without a width to fit into there is nothing to cut.
    int index = -1;
    if (width > 0.0f)
        index = font->HitTest(shown.c_str(), width, size);
    else
        font->MeasureText(size, shown.c_str());
    // A negative index means nothing has to be cut, and size is already filled in by the call
    // above.
    if (index < 0 || text.size() < 3)
        return;
    // Two characters make room for the two dots: with index 7 the first 5 characters stay, and
    // ".." brings the length back to 7.
    if (index >= 2)
        shown.resize(static_cast<std::size_t>(index - 2));
    shown.append(u"..");
    font->MeasureText(size, shown.c_str());
}

void TextDrawable::Draw(const Rect& rect)
{
    // FitText uses font without checking it, so a missing font has to stop here.
    if (text.empty() || !font)
        return;
    float size[2] = {0.0f, 0.0f};
    FitText(rect.Width(), size);
    float x = rect.min.x;
    // The y axis points up: the pen starts at the bottom edge, raised by the descender, and middle
    // or top alignment adds to it. In a rectangle 30 high, text 20 high goes up by 5 for middle
    // and by 10 for top.
    float y = rect.min.y + font->GetDescender();
    if (align & kAlignCenter)
        x += (rect.Width() - size[0]) * 0.5f;
    else if (align & kAlignRight)
        x += rect.Width() - size[0];
    if (align & kAlignMiddle)
        y += (rect.Height() - size[1]) * 0.5f;
    else if (align & kAlignTop)
        y += rect.Height() - size[1];
    const int count = static_cast<int>(shown.size());
    // The layers in drawing order: the shadow's copies a pixel off, then the text.
    struct Layer {
        float dx, dy;
        const float* rgba;
    };
    // Five is the largest case: four outline copies on the diagonals plus the text itself.
    Layer layers[5];
    int layerCount = 0;
    const float px = UiPixelWidth();
    const float py = UiPixelHeight();
    if (shadow != kShadowNone) {
        const float* shade = ShadowColorFor(color);
        if (shadow == kShadowDrop) {
            layers[layerCount++] = {px, -py, shade};
        } else {
            layers[layerCount++] = {px, py, shade};
            layers[layerCount++] = {px, -py, shade};
            layers[layerCount++] = {-px, -py, shade};
            layers[layerCount++] = {-px, py, shade};
        }
    }
    // The text goes last so that it covers the shadow copies.
    layers[layerCount++] = {0.0f, 0.0f, color};
    if (!IsUiBatching()) {
        for (int i = 0; i < layerCount; ++i)
            font->DrawText(x + layers[i].dx, y + layers[i].dy, shown.c_str(), count, layers[i].rgba);
        return;
    }
    // In the interface's batch a label that shows the same as in the last frame hands over the
    // quads it laid out then; anything that moves a glyph or changes its colour lays them out
    // again.
    const float* modelview = GetUiBatchModelview();
    // Positions and matrix are compared exactly, so even a tiny move causes a new layout. The
    // stored font pointer is only compared, and it holds no reference.
    const bool same = laid.valid && laid.font == font && laid.generation == font->GetGlyphGeneration() &&
                      laid.x == x && laid.y == y && laid.px == px && laid.py == py && laid.shadow == shadow &&
                      std::memcmp(laid.color, color, sizeof color) == 0 &&
                      std::memcmp(laid.modelview, modelview, sizeof laid.modelview) == 0 && laid.text == shown;
    if (!same) {
        laidQuads.clear();
        for (int i = 0; i < layerCount; ++i)
            font->LayOutText(x + layers[i].dx, y + layers[i].dy, shown.c_str(), count, layers[i].rgba, modelview,
                             laidQuads);
        laid.valid = true;
        laid.font = font;
        laid.generation = font->GetGlyphGeneration();
        laid.x = x;
        laid.y = y;
        laid.px = px;
        laid.py = py;
        laid.shadow = shadow;
        std::memcpy(laid.color, color, sizeof color);
        std::memcpy(laid.modelview, modelview, sizeof laid.modelview);
        laid.text = shown;
    }
    for (const TextQuad& quad : laidQuads) {
        // The state is set for each quad because the glyphs of one text may lie on different
        // textures.
        SetUiBatchState(1, quad.texture);
        AddUiBatchQuad(quad.corners, quad.coordinates, quad.rgba, modelview);
    }
}

bool TextDrawable::DrawDimmed(const Rect&)
{
    return false;
}
