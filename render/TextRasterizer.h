#pragma once
// TextRasterizer: renders a whole text into one picture, for texts drawn as a single textured
// quad (the loading screen, the reward window).
//
// It opens its own FreeType library and faces (the given face and the fallback face
// "Font/h2gtre.ttf", which draws Chinese characters and whatever the face lacks), so it may be
// used on any one thread; the texture is made in whatever GL context is current. The picture
// has a 10-pixel margin and, with an outline, a dark border of that many pixels around white
// text. Its rows run bottom-up, two bytes per pixel (luminance, alpha).
//
//     TextRasterizer raster("Font/2002.ttf", 24, 2);
//     raster.Render(u"Loading");
//     Texture* texture = raster.GetTexture();   // the caller's: the rasterizer never releases it
//     DrawQuad(texture, raster.width, raster.height, raster.uMax, raster.vMax);

#include <cstdint>
#include <memory>
#include <vector>

class Texture;
struct FontFileImage;
struct FT_FaceRec_;
struct FT_LibraryRec_;

class TextRasterizer {
public:
    static constexpr int kMargin = 10;  // pixels around the text on every side

    TextRasterizer(const char* fontFile, int pixelSize, int outline);
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    // Renders text with the outline given at construction (or with outline pixels of border).
    // A null or empty text renders nothing and leaves everything as it was.
    void Render(const char16_t* text) { RenderWithOutline(text, outline); }
    void Render(const char16_t* text, int outlinePixels) { RenderWithOutline(text, outlinePixels); }
    void RenderWithOutline(const char16_t* text, int outlinePixels);

    bool HasFace() const { return face != nullptr; }
    // The texture of the last rendered text; null before the first. Each render makes a new
    // one and hands its reference to the caller: the rasterizer never releases it.
    Texture* GetTexture() const { return texture; }
    // The last picture: textureWidth x textureHeight pixels of (luminance, alpha), bottom row
    // first; the text fills width x height of it from the bottom-left corner.
    const std::vector<std::uint8_t>& GetPixels() const { return pixels; }
    int GetTextureWidth() const { return textureWidth; }
    int GetTextureHeight() const { return textureHeight; }

    float uMin = 0.0f, vMin = 0.0f;  // texture coordinates of the picture
    float uMax = 0.0f, vMax = 0.0f;
    int width = 0, height = 0;       // pixels of the picture, margins included
    int outline = 0;                 // pixels
    int baseline = 0;                // pixels from the bottom margin up to the baseline

private:
    void MakeTexture();

    FT_LibraryRec_* library = nullptr;
    FT_FaceRec_* face = nullptr;
    FT_FaceRec_* fallbackFace = nullptr;
    std::shared_ptr<const FontFileImage> fileData;
    std::shared_ptr<const FontFileImage> fallbackData;
    Texture* texture = nullptr;
    std::vector<std::uint8_t> pixels;
    int textureWidth = 0;
    int textureHeight = 0;
};
