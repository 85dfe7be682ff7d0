#include "render/TextRasterizer.h"

#include "core/Log.h"
#include "render/Font.h"
#include "render/FontFile.h"
#include "render/Texture.h"
#include "platform/Gl.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <algorithm>
#include <climits>

namespace {

int NextRasterPowerOfTwo(int n)
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

bool OpenFace(FT_Library library, const char* path, std::shared_ptr<const FontFileImage>& image, FT_Face& face)
{
    image = ReadFontFile(path);
    if (image && FT_New_Memory_Face(library, image->Bytes(), static_cast<FT_Long>(image->Size()), 0, &face) == 0)
        return true;
    face = nullptr;
    image.reset();
    LogError("Could not load '%s'", path);
    return false;
}

}  // namespace

TextRasterizer::TextRasterizer(const char* fontFile, int pixelSize, int outlinePixels) : outline(outlinePixels)
{
    if (FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        LogError("Could not load '%s'", fontFile ? fontFile : "");
        return;
    }
    if (!OpenFace(library, fontFile ? fontFile : "", fileData, face))
        return;
    OpenFace(library, Font::kFallbackFile, fallbackData, fallbackFace);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(pixelSize, 1)));
    if (fallbackFace)
        FT_Set_Pixel_Sizes(fallbackFace, 0, static_cast<FT_UInt>(std::max(pixelSize, 1)));
}

TextRasterizer::~TextRasterizer()
{
    if (face)
        FT_Done_Face(face);
    if (fallbackFace)
        FT_Done_Face(fallbackFace);
    if (library)
        FT_Done_FreeType(library);
}

void TextRasterizer::RenderWithOutline(const char16_t* text, int o)
{
    if (!text || !text[0] || !face)
        return;
    o = std::max(o, 0);

    // Each character's face and glyph index: Chinese from the fallback face, anything else from
    // the face, and from the fallback face when only that one has it.
    struct Placed {
        FT_Face face;
        FT_UInt index;
        int pen;  // pixels from the first pen position, kerning included
    };
    std::vector<Placed> placed;
    int xMin = INT_MAX, xMax = INT_MIN, yMin = INT_MAX, yMax = INT_MIN;
    int pen = 0;
    for (const char16_t* c = text; *c; ++c) {
        FT_Face chosen = face;
        if (fallbackFace && (IsFallbackCharacter(*c) || FT_Get_Char_Index(face, *c) == 0) &&
            FT_Get_Char_Index(fallbackFace, *c) != 0)
            chosen = fallbackFace;
        const FT_UInt index = FT_Get_Char_Index(chosen, *c);
        if (FT_Load_Glyph(chosen, index, FT_LOAD_NO_AUTOHINT) != 0)
            continue;
        FT_Glyph glyph = nullptr;
        if (FT_Get_Glyph(chosen->glyph, &glyph) != 0)
            continue;
        if (!placed.empty() && placed.back().face == chosen && FT_HAS_KERNING(chosen)) {
            FT_Vector delta{0, 0};
            if (FT_Get_Kerning(chosen, placed.back().index, index, FT_KERNING_DEFAULT, &delta) == 0)
                pen += static_cast<int>(delta.x >> 6);
        }
        FT_BBox box;
        FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_PIXELS, &box);
        xMin = std::min(xMin, static_cast<int>(box.xMin) + pen);
        xMax = std::max(xMax, static_cast<int>(box.xMax) + pen);
        yMin = std::min(yMin, static_cast<int>(box.yMin));
        yMax = std::max(yMax, static_cast<int>(box.yMax));
        placed.push_back({chosen, index, pen});
        pen += static_cast<int>(chosen->glyph->advance.x >> 6);
        FT_Done_Glyph(glyph);
    }
    if (placed.empty())
        return;

    width = xMax - xMin + 2 * o + 2 * kMargin;
    height = yMax - yMin + 2 * o + 2 * kMargin;
    baseline = -yMin;
    outline = o;
    textureWidth = NextRasterPowerOfTwo(width);
    textureHeight = NextRasterPowerOfTwo(height);
    pixels.assign(static_cast<size_t>(textureWidth) * static_cast<size_t>(textureHeight) * 2, 0);

    const int penX = o - xMin + kMargin;
    const int baseY = baseline + o + kMargin;
    for (const Placed& p : placed) {
        if (FT_Load_Glyph(p.face, p.index, FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT) != 0)
            continue;
        const FT_GlyphSlot slot = p.face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        for (int r = 0; r < static_cast<int>(bitmap.rows); ++r) {
            const int y = baseY + slot->bitmap_top - r;
            if (y < 0 || y >= textureHeight)
                continue;
            const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
            for (int c = 0; c < static_cast<int>(bitmap.width); ++c) {
                const int x = penX + p.pen + slot->bitmap_left + c;
                if (x < 0 || x >= textureWidth)
                    continue;
                std::uint8_t& coverage = pixels[(static_cast<size_t>(y) * textureWidth + x) * 2];
                coverage = std::max(coverage, source[c]);
            }
        }
    }

    if (o > 0) {
        // White text on a dark border: every pixel's coverage spreads into the alpha of the
        // square of pixels around it.
        for (int y = 0; y < textureHeight; ++y) {
            for (int x = 0; x < textureWidth; ++x) {
                const std::uint8_t coverage = pixels[(static_cast<size_t>(y) * textureWidth + x) * 2];
                if (coverage == 0)
                    continue;
                for (int dy = -o; dy <= o; ++dy) {
                    const int ny = y + dy;
                    if (ny < 0 || ny >= textureHeight)
                        continue;
                    for (int dx = -o; dx <= o; ++dx) {
                        const int nx = x + dx;
                        if (nx < 0 || nx >= textureWidth)
                            continue;
                        std::uint8_t& alpha = pixels[(static_cast<size_t>(ny) * textureWidth + nx) * 2 + 1];
                        alpha = std::max(alpha, coverage);
                    }
                }
            }
        }
    } else {
        for (size_t i = 0; i < pixels.size(); i += 2) {
            pixels[i + 1] = pixels[i];
            pixels[i] = 255;
        }
    }

    uMin = vMin = 0.0f;
    uMax = static_cast<float>(width) / static_cast<float>(textureWidth);
    vMax = static_cast<float>(height) / static_cast<float>(textureHeight);
    MakeTexture();
}

void TextRasterizer::MakeTexture()
{
    if (!gl.GenTextures)
        return;  // no GL context: the picture alone
    texture = new Texture;
    texture->AllocateStorage(textureWidth, textureHeight);
    gl.BindTexture(GL_TEXTURE_2D, texture->GetGlName());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8_ALPHA8, textureWidth, textureHeight, 0, GL_LUMINANCE_ALPHA,
                  GL_UNSIGNED_BYTE, pixels.data());
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
}
