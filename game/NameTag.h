#pragma once
// NameTag: one racer's name on a coloured plate, rendered once into a texture of its own when
// the race starts and drawn every frame as a border tag (PlaceBorderTag in game/NameTags.h): at
// the edge of the screen in the direction of that racer's car, green far, red near, fading out
// beyond 50 m.
//
//     TextRasterizer text("Font/NanumGothicBold.ttf", 20, 1);   // one per font and size, shared
//     NameTag tag;
//     tag.Create(text, u"Mika", NameTagPlateColour(seat, teams, racing));
//     ...
//     tag.Draw(relativePosition, viewportWidth, viewportHeight);   // over the 3-D view
//
// The texture is 256 x 32 pixels (times the UI scale); the plate covers the middle of it, leaving
// a margin of 0.35 of the room the name leaves (at most a quarter of the width) on either side,
// and only that part is drawn. A tag whose render target could not be made has no texture and
// draws nothing. Main thread only, with the GL context current.

#include "core/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

class RenderTarget;
class TextRasterizer;

class NameTag {
public:
    static constexpr int kWidth = 256;   // pixels at UI scale 1
    static constexpr int kHeight = 32;

    NameTag() = default;
    ~NameTag();
    NameTag(const NameTag&) = delete;
    NameTag& operator=(const NameTag&) = delete;

    // Renders name onto a plate of plateColour (r, g, b, a) into a new texture; the text comes
    // from text (the caller's: one per font and size). Always true: without a render target the
    // tag stays without texture (a log line says why). With a padding (pixels, 0 or more) the
    // plate hugs the name, that much room on either side, within a thin darker frame: a tag over a
    // car rather than a strip across the screen's edge.
    bool Create(TextRasterizer& text, const std::u16string& name, const Vector4& plateColour, float uiScale = 1.0f,
                float padding = -1.0f);
    // Draws the tag for a car at relative (the viewed car's frame: x right, y ahead, z up, metres)
    // over a viewport of the given pixels, in its own orthographic projection over them; the GL
    // state it changes is restored. False when nothing was drawn: no texture, or the car too far.
    bool Draw(const Vector3& relative, float viewportWidth, float viewportHeight) const;
    // The texture's pixels as rendered (RGBA, bottom row first); false without texture.
    bool ReadPixels(std::vector<std::uint8_t>& rgba) const;
    // Gives the texture back.
    void Release();

    bool HasTexture() const { return target != nullptr; }
    unsigned GetTextureName() const;
    // The plate's width in pixels, its height and their ratio.
    float GetTagWidth() const { return tagWidth; }
    float GetTagHeight() const { return tagHeight; }
    float GetRatio() const { return ratio; }
    float GetMargin() const { return margin; }
    // The part of the texture the tag shows: left, bottom, right, top.
    const float* GetRegion() const { return region; }
    int GetTextureWidth() const { return width; }
    int GetTextureHeight() const { return height; }

private:
    RenderTarget* target = nullptr;   // owned
    int width = 0;
    int height = 0;
    float margin = 0.0f;
    float tagWidth = 0.0f;
    float tagHeight = float(kHeight);
    float ratio = 0.0f;
    float region[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
