#include "render/Font.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "core/Text.h"
#include "platform/Gl.h"
#include "render/FontFile.h"
#include "render/RenderDevice.h"
#include "render/UiBatch.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

namespace {

FT_Library gFontLibrary = nullptr;
std::map<std::string, Font*, std::less<>> gFonts;  // one reference each
// Font files that would not load since InitFonts began: many fonts share a file, and one line
// per file says enough.
std::set<std::string> gFailedFontFiles;

void ReportFailedFontFile(const std::string& file)
{
    if (gFailedFontFiles.insert(file).second)
        LogError("Failed to load font %s.", file.c_str());
}

// UI units per pixel of the device (1 without a device).
void GetUiScale(float& sx, float& sy)
{
    sx = gRenderDevice ? gRenderDevice->GetUiScaleX() : 1.0f;
    sy = gRenderDevice ? gRenderDevice->GetUiScaleY() : 1.0f;
}

float PixelsPerUnit()
{
    float sx, sy;
    GetUiScale(sx, sy);
    return 1.0f / sx;
}

// A character as UTF-8 for the log (a lone surrogate shows as U+XXXX).
std::string CharacterText(char16_t c)
{
    if (c >= 0xD800 && c <= 0xDFFF) {
        char text[16];
        SafeSnprintf(text, sizeof(text), "U+%04X", static_cast<unsigned>(c));
        return text;
    }
    const char16_t wide[2] = {c, 0};
    return Utf16ToUtf8(std::u16string_view(wide, 1));
}

// A glyph page. Its texels are left as the driver makes them: each bitmap comes with a ring of
// white texels without coverage (StoreTexels), the most linear filtering at its edge reads, so
// the rest of the page is never seen. Filling the whole page here (512 KB) cost 3 to 6 ms of the
// game's first frame on a software rasteriser.
unsigned CreatePageTexture(int size)
{
    GLuint texture = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8_ALPHA8, size, size, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                  nullptr);
    return texture;
}

// The bitmap of width x rows texels inside a ring of one white texel without coverage.
std::vector<unsigned char> RingedTexels(const unsigned char* texels, int width, int rows)
{
    const int ringedWidth = width + 2;
    std::vector<unsigned char> ringed(static_cast<size_t>(ringedWidth) * (rows + 2) * 2);
    for (size_t i = 0; i < ringed.size(); i += 2) {
        ringed[i] = 255;
        ringed[i + 1] = 0;
    }
    for (int r = 0; r < rows; ++r)
        std::memcpy(ringed.data() + (static_cast<size_t>(r + 1) * ringedWidth + 1) * 2,
                    texels + static_cast<size_t>(r) * width * 2, static_cast<size_t>(width) * 2);
    return ringed;
}

// Glyph quads on whole pixels stay sharp: the pen (x, y) is snapped through the modelview's
// translation. Returns the modelview the quads go through (the batch's, or the GL's copied
// into copy).
const float* SnapPen(float& x, float& y, bool batching, float (&copy)[16])
{
    float sx, sy;
    GetUiScale(sx, sy);
    const float* modelview = copy;
    if (batching)
        modelview = GetUiBatchModelview();
    else
        gl.GetFloatv(GL_MODELVIEW_MATRIX, copy);
    const float tx = modelview[12], ty = modelview[13];
    x = std::floor((tx + x) / sx + 0.5f) * sx - tx;
    y = std::floor((ty + y) / sy + 0.5f) * sy - ty;
    return modelview;
}

}  // namespace

bool IsFallbackCharacter(char16_t c)
{
    return (c >= 0x4E00 && c <= 0x9FA5) || (c >= 0xF900 && c <= 0xFA0B);
}

// ---- Glyph ----

void Glyph::Draw(float x, float y) const
{
    if (texture == 0 || !gRenderDevice)
        return;  // nothing was rendered (a space, or a failed glyph)
    gRenderDevice->BindTexture(GL_TEXTURE0, GL_TEXTURE_2D, texture);
    gl.Begin(GL_QUADS);
    EmitQuad(x, y);
    gl.End();
}

void Glyph::EmitQuad(float x, float y) const
{
    float corners[8], coordinates[8];
    GetQuad(x, y, corners, coordinates);
    for (int i = 0; i < 4; ++i) {
        gl.TexCoord2f(coordinates[i * 2], coordinates[i * 2 + 1]);
        gl.Vertex2f(corners[i * 2], corners[i * 2 + 1]);
    }
}

void Glyph::GetQuad(float x, float y, float corners[8], float coordinates[8]) const
{
    // Texture rows run from the bitmap's top row down: top-left, bottom-left, bottom-right,
    // top-right.
    const float x0 = x + left, x1 = x + left + width;
    const float y0 = y + bottom, y1 = y + bottom + height;
    const float quad[8] = {x0, y1, x0, y0, x1, y0, x1, y1};
    const float uv[8] = {uMin, vMin, uMin, vMax, uMax, vMax, uMax, vMin};
    for (int i = 0; i < 8; ++i) {
        corners[i] = quad[i];
        coordinates[i] = uv[i];
    }
}

// ---- Font ----

Font::Font() = default;

Font::~Font()
{
    CloseFaces();
}

void Font::CloseFaces()
{
    ClearGlyphs();
    if (face)
        FT_Done_Face(face);
    if (fallbackFace)
        FT_Done_Face(fallbackFace);
    face = nullptr;
    fallbackFace = nullptr;
    // The file images go after the faces that read them.
    fileData.reset();
    fallbackData.reset();
}

void Font::Load(const DataNode* node)
{
    name = node->Name();
    size = node->GetFloat("size", 0.0f);
    file = node->GetString("file", "");
}

bool Font::Open(FT_LibraryRec_* library, float scale)
{
    // A file that already failed is not read again: fonts share files, and each read of a bad
    // one would say so once more.
    if (gFailedFontFiles.count(file))
        return false;
    fileData = ReadFontFile(file.c_str());
    if (!fileData ||
        FT_New_Memory_Face(library, fileData->Bytes(), static_cast<FT_Long>(fileData->Size()), 0, &face) != 0) {
        face = nullptr;
        fileData.reset();
        ReportFailedFontFile(file);
        return false;
    }
    fallbackData = gFailedFontFiles.count(kFallbackFile) ? nullptr : ReadFontFile(kFallbackFile);
    if (!fallbackData ||
        FT_New_Memory_Face(library, fallbackData->Bytes(), static_cast<FT_Long>(fallbackData->Size()), 0,
                           &fallbackFace) != 0) {
        fallbackFace = nullptr;
        fallbackData.reset();
        ReportFailedFontFile(kFallbackFile);
    }
    SetPixelScale(scale);
    return true;
}

void Font::SetPixelScale(float scale)
{
    ForgetKerning();  // kerning is measured in pixels of the size
    // A size from the data that is negative or absurd once scaled would ask FreeType for
    // glyphs thousands of pixels wide (a texture page each): it is refused for a usual size.
    const float product = size * scale;
    if (!(product >= static_cast<float>(kMinPixelSize) && product < static_cast<float>(kMaxPixelSize + 1))) {
        // Said once a font: a new window size (every font resized) finds the same fault.
        if (!sizeRefusalSaid)
            LogError("Font %s: size %.10g (%.10g pixels) is outside %d-%d pixels; using %d.", name.c_str(),
                     static_cast<double>(size), static_cast<double>(product), kMinPixelSize, kMaxPixelSize,
                     kDefaultPixelSize);
        sizeRefusalSaid = true;
        pixelSize = kDefaultPixelSize;
    } else {
        pixelSize = static_cast<int>(product);
    }
    if (face && FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        LogError("Failed to set pixel size of font %s.", file.c_str());
    if (fallbackFace && FT_Set_Pixel_Sizes(fallbackFace, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        LogError("Failed to set pixel size of font chinese font.");
}

void Font::Resize(float scale)
{
    ClearGlyphs();
    SetPixelScale(scale);
}

void Font::ClearGlyphs()
{
    ForgetKerning();
    for (Glyph*& head : glyphs) {
        while (head) {
            Glyph* next = head->next;
            delete head;
            head = next;
        }
    }
    numbersMade = false;
    // A page goes with the last font that has glyphs in it.
    pages.clear();
    ++glyphGeneration;
    outlinedRuns.clear();
}

void Font::StoreBitmap(Glyph& glyph, const unsigned char* buffer, int pitch, int width, int rows)
{
    std::vector<unsigned char> texels(static_cast<size_t>(width) * rows * 2);
    for (int r = 0; r < rows; ++r) {
        const unsigned char* source = buffer + static_cast<std::ptrdiff_t>(r) * pitch;
        unsigned char* row = texels.data() + static_cast<size_t>(r) * width * 2;
        for (int c = 0; c < width; ++c) {
            row[c * 2] = 255;
            row[c * 2 + 1] = source[c];
        }
    }
    StoreTexels(glyph, texels.data(), width, rows);
}

struct Font::GlyphPage {
    unsigned texture = 0;
    int size = 0;          // texels on a side
    int shelfX = 0;        // where the next bitmap of the current shelf goes
    int shelfY = 0;        // top of the current shelf
    int shelfHeight = 0;   // tallest bitmap on the current shelf
    const RenderDevice* device = nullptr;  // the device, and its context, it was made under

    GlyphPage() = default;
    GlyphPage(const GlyphPage&) = delete;
    GlyphPage& operator=(const GlyphPage&) = delete;
    ~GlyphPage()
    {
        if (!texture)
            return;
        if (gl.DeleteTextures)
            gl.DeleteTextures(1, &texture);
    }
};

std::weak_ptr<Font::GlyphPage>& Font::OpenPage()
{
    static std::weak_ptr<GlyphPage> open;
    return open;
}

void Font::StoreTexels(Glyph& glyph, const unsigned char* texels, int width, int rows)
{
    constexpr int kGap = 1;  // transparent texels between bitmaps
    const int needWidth = width + kGap;
    const int needHeight = rows + kGap;
    // The page open to every font, when it was made under this device.
    std::shared_ptr<GlyphPage> page = OpenPage().lock();
    if (page && page->device != gRenderDevice)
        page.reset();
    if (page && page->shelfX + needWidth > page->size) {
        page->shelfY += page->shelfHeight;
        page->shelfX = kGap;
        page->shelfHeight = 0;
    }
    if (!page || page->shelfY + needHeight > page->size || needWidth + kGap > page->size) {
        // A glyph too big for a page (a huge pixel size) gets a page of its own size.
        int size = kPageSize;
        while (size < needWidth + kGap || size < needHeight + kGap)
            size *= 2;
        page = std::make_shared<GlyphPage>();
        page->texture = CreatePageTexture(size);
        page->size = size;
        page->device = gRenderDevice;
        page->shelfX = kGap;
        page->shelfY = kGap;
        OpenPage() = page;
    }
    if (std::find(pages.begin(), pages.end(), page) == pages.end())
        pages.push_back(page);

    // The bitmap with its ring: the ring lies on the gaps around it (a page's first row and
    // column, or the gap after the bitmap before it), which no other bitmap covers.
    static_assert(kGap >= 1, "the ring of a bitmap lies on its gaps");
    const std::vector<unsigned char> ringed = RingedTexels(texels, width, rows);
    gl.BindTexture(GL_TEXTURE_2D, page->texture);
    // Rows of an odd width are not 4-byte aligned.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, page->shelfX - 1, page->shelfY - 1, width + 2, rows + 2, GL_LUMINANCE_ALPHA,
                     GL_UNSIGNED_BYTE, ringed.data());
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);

    const float size = static_cast<float>(page->size);
    glyph.texture = page->texture;
    glyph.uMin = static_cast<float>(page->shelfX) / size;
    glyph.vMin = static_cast<float>(page->shelfY) / size;
    glyph.uMax = static_cast<float>(page->shelfX + width) / size;
    glyph.vMax = static_cast<float>(page->shelfY + rows) / size;
    page->shelfX += needWidth;
    page->shelfHeight = std::max(page->shelfHeight, needHeight);
}

Glyph* Font::FindGlyph(char16_t c) const
{
    for (Glyph* g = glyphs[c & 0xFF]; g; g = g->next) {
        if (g->code == c)
            return g;
    }
    return nullptr;
}

Glyph* Font::AddGlyph(char16_t c)
{
    Glyph*& bucket = glyphs[c & 0xFF];
    Glyph* glyph = CreateGlyph(c);
    glyph->next = bucket;
    bucket = glyph;
    return glyph;
}

Glyph* Font::GetGlyph(char16_t c)
{
    if (Glyph* known = FindGlyph(c))
        return known;
    Glyph* glyph = AddGlyph(c);
    // A new bitmap goes into a glyph page that text drawn earlier in the frame may already use;
    // a rasteriser on the CPU then finishes everything drawn so far before it takes the upload.
    // Timers, scores and counters change every frame, so a font's numbers come with its first
    // glyph, in one such wait rather than one for every digit as it first shows. (A font
    // without faces draws nothing and has no numbers to make.)
    if (!numbersMade && (face || fallbackFace)) {
        numbersMade = true;
        for (const char16_t* n = kNumberCharacters; *n; ++n)
            if (!FindGlyph(*n))
                AddGlyph(*n);
    }
    return glyph;
}

FT_FaceRec_* Font::LoadGlyphSlot(char16_t c, std::uint32_t& index, bool logFailure)
{
    // Chinese characters come from the fallback face; anything else from the primary face, or
    // from the fallback face when only that one has it.
    FT_Face chosen = face;
    if (fallbackFace && (IsFallbackCharacter(c) || !face || FT_Get_Char_Index(face, c) == 0))
        chosen = fallbackFace;
    index = chosen ? FT_Get_Char_Index(chosen, c) : 0;
    if (index == 0 && chosen == fallbackFace && face && FT_Get_Char_Index(face, c) != 0) {
        chosen = face;
        index = FT_Get_Char_Index(face, c);
    }
    // FreeType would draw a missing character as the face's empty box: it counts as a failure.
    bool loaded = index != 0 && FT_Load_Glyph(chosen, index, FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT) == 0;
    if (!loaded) {
        if (logFailure)
            LogError("Failed to load glyph '%s'", CharacterText(c).c_str());
        chosen = face ? face : fallbackFace;
        index = chosen ? FT_Get_Char_Index(chosen, '.') : 0;
        loaded = index != 0 && FT_Load_Glyph(chosen, index, FT_LOAD_RENDER) == 0;
    }
    return loaded ? chosen : nullptr;
}

Glyph* Font::CreateGlyph(char16_t c)
{
    Glyph* glyph = new Glyph;
    glyph->code = c;

    FT_UInt index = 0;
    const FT_Face chosen = LoadGlyphSlot(c, index, true);
    if (!chosen)
        return glyph;  // no texture, no placement, no advance

    const FT_GlyphSlot slot = chosen->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    float sx, sy;
    GetUiScale(sx, sy);
    glyph->glyphIndex = index;
    glyph->fromFallback = chosen == fallbackFace;
    glyph->left = static_cast<float>(slot->bitmap_left) * sx;
    glyph->bottom = static_cast<float>(slot->bitmap_top - static_cast<int>(bitmap.rows)) * sy;
    glyph->width = static_cast<float>(bitmap.width) * sx;
    glyph->height = static_cast<float>(bitmap.rows) * sy;
    glyph->advance = static_cast<float>(slot->advance.x) / 64.0f * sx;
    // An empty bitmap (a space) needs no texels; without a GL context only metrics are made.
    if (bitmap.width > 0 && bitmap.rows > 0 && gl.GenTextures)
        StoreBitmap(*glyph, bitmap.buffer, bitmap.pitch, static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows));
    return glyph;
}

float Font::Kerning(const Glyph* previous, const Glyph* next) const
{
    if (!previous || !next || previous->glyphIndex == 0 || next->glyphIndex == 0 ||
        previous->fromFallback != next->fromFallback)
        return 0.0f;
    FT_Face kerningFace = next->fromFallback ? fallbackFace : face;
    if (!kerningFace || !FT_HAS_KERNING(kerningFace))
        return 0.0f;
    if (!kerningPairs)
        kerningPairs = std::make_unique<KerningPair[]>(kKerningPairs);
    const std::uint32_t hash = (previous->glyphIndex * 31u + next->glyphIndex) * 2u + (next->fromFallback ? 1u : 0u);
    KerningPair& pair = kerningPairs[hash & (kKerningPairs - 1)];
    if (pair.previous != previous->glyphIndex || pair.next != next->glyphIndex || pair.fallback != next->fromFallback) {
        FT_Vector delta{0, 0};
        if (FT_Get_Kerning(kerningFace, previous->glyphIndex, next->glyphIndex, FT_KERNING_DEFAULT, &delta) != 0)
            delta.x = 0;
        pair.previous = previous->glyphIndex;
        pair.next = next->glyphIndex;
        pair.fallback = next->fromFallback;
        pair.delta = static_cast<long>(delta.x);
    }
    if (pair.delta == 0)
        return 0.0f;
    float sx, sy;
    GetUiScale(sx, sy);
    return static_cast<float>(pair.delta) / 64.0f * sx;
}

void Font::ForgetKerning()
{
    if (!kerningPairs)
        return;
    for (int i = 0; i < kKerningPairs; ++i)
        kerningPairs[i] = KerningPair{};
}

void Font::DrawText(float x, float y, const char16_t* text, int count, const float rgba[4])
{
    if (!text || count <= 0 || !gRenderDevice)
        return;
    const bool batching = IsUiBatching();
    if (!batching) {
        gRenderDevice->SetupUiDrawing(1);
        gl.Color4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    GLfloat modelviewCopy[16];
    const float* modelview = SnapPen(x, y, batching, modelviewCopy);
    // New glyphs are rendered first: their texels cannot be stored inside a batch.
    for (int i = 0; i < count; ++i)
        GetGlyph(text[i]);
    if (batching) {
        // The glyphs join the interface's batch with the same corners, in the same order.
        laidOut.clear();
        LayOutSnapped(x, y, text, count, rgba, laidOut);
        for (const TextQuad& quad : laidOut) {
            SetUiBatchState(1, quad.texture);
            AddUiBatchQuad(quad.corners, quad.coordinates, quad.rgba, modelview);
        }
        return;
    }
    // Consecutive glyphs of one page go in one batch: a bind only when the page changes.
    const Glyph* previous = nullptr;
    unsigned batchTexture = 0;
    for (int i = 0; i < count; ++i) {
        const Glyph* glyph = GetGlyph(text[i]);
        x += Kerning(previous, glyph);
        if (glyph->texture) {
            if (glyph->texture != batchTexture) {
                if (batchTexture)
                    gl.End();
                gRenderDevice->BindTexture(GL_TEXTURE0, GL_TEXTURE_2D, glyph->texture);
                gl.Begin(GL_QUADS);
                batchTexture = glyph->texture;
            }
            glyph->EmitQuad(x, y);
        }
        x += glyph->advance;
        previous = glyph;
    }
    if (batchTexture)
        gl.End();
}

void Font::LayOutText(float x, float y, const char16_t* text, int count, const float rgba[4], const float* modelview,
                      std::vector<TextQuad>& out)
{
    if (!text || count <= 0 || !gRenderDevice || !modelview)
        return;
    float sx, sy;
    GetUiScale(sx, sy);
    const float tx = modelview[12], ty = modelview[13];
    x = std::floor((tx + x) / sx + 0.5f) * sx - tx;
    y = std::floor((ty + y) / sy + 0.5f) * sy - ty;
    for (int i = 0; i < count; ++i)
        GetGlyph(text[i]);
    LayOutSnapped(x, y, text, count, rgba, out);
}

void Font::LayOutSnapped(float x, float y, const char16_t* text, int count, const float rgba[4],
                         std::vector<TextQuad>& out)
{
    const Glyph* previous = nullptr;
    for (int i = 0; i < count; ++i) {
        const Glyph* glyph = GetGlyph(text[i]);
        x += Kerning(previous, glyph);
        if (glyph->texture) {
            TextQuad& quad = out.emplace_back();
            quad.texture = glyph->texture;
            glyph->GetQuad(x, y, quad.corners, quad.coordinates);
            std::copy(rgba, rgba + 4, quad.rgba);
        }
        x += glyph->advance;
        previous = glyph;
    }
}

const Glyph* Font::GetOutlinedRun(const char16_t* text, int count)
{
    const std::u16string_view key(text, static_cast<std::size_t>(count));
    for (const auto& run : outlinedRuns) {
        if (run->text == key)
            return &run->glyph;
    }
    if (outlinedRuns.size() >= kMaxOutlinedRuns)
        return nullptr;

    // The copies lie one UI unit off on each diagonal, at least a pixel.
    float sx, sy;
    GetUiScale(sx, sy);
    const int offsetX = std::max(1, static_cast<int>(std::lround(1.0f / sx)));
    const int offsetY = std::max(1, static_cast<int>(std::lround(1.0f / sy)));

    // Each character's coverage, placed in pixels from the pen, y up, as DrawText places it.
    struct Placed {
        int x = 0, top = 0, width = 0, rows = 0;
        std::vector<unsigned char> coverage;
    };
    std::vector<Placed> placed;
    float pen = 0.0f;
    const Glyph* previous = nullptr;
    for (int i = 0; i < count; ++i) {
        const Glyph* glyph = GetGlyph(text[i]);
        pen += Kerning(previous, glyph) / sx;
        std::uint32_t index = 0;
        const FT_Face chosen = glyph->texture ? LoadGlyphSlot(text[i], index, false) : nullptr;
        if (chosen && chosen->glyph->bitmap.width > 0 && chosen->glyph->bitmap.rows > 0) {
            const FT_GlyphSlot slot = chosen->glyph;
            Placed p;
            p.x = static_cast<int>(std::lround(pen)) + slot->bitmap_left;
            p.top = slot->bitmap_top;
            p.width = static_cast<int>(slot->bitmap.width);
            p.rows = static_cast<int>(slot->bitmap.rows);
            p.coverage.resize(static_cast<std::size_t>(p.width) * p.rows);
            for (int r = 0; r < p.rows; ++r)
                std::copy_n(slot->bitmap.buffer + static_cast<std::ptrdiff_t>(r) * slot->bitmap.pitch, p.width,
                            p.coverage.begin() + static_cast<std::ptrdiff_t>(r) * p.width);
            placed.push_back(std::move(p));
        }
        pen += glyph->advance / sx;
        previous = glyph;
    }

    auto run = std::make_unique<OutlinedRun>();
    run->text = key;
    Glyph& result = run->glyph;
    result.advance = pen * sx;
    if (!placed.empty()) {
        int left = placed[0].x, right = left, top = placed[0].top, bottom = top;
        for (const Placed& p : placed) {
            left = std::min(left, p.x);
            right = std::max(right, p.x + p.width);
            top = std::max(top, p.top);
            bottom = std::min(bottom, p.top - p.rows);
        }
        left -= offsetX, right += offsetX, top += offsetY, bottom -= offsetY;
        const int width = right - left, rows = top - bottom;
        // The five layers in the order DrawText would lay them, blended as the UI blends
        // (source alpha over): the four outline copies, then the text in black. What is kept
        // is the one colour and alpha that, laid once, gives the same result.
        std::vector<float> colour(static_cast<std::size_t>(width) * rows, 0.0f);
        std::vector<float> alpha(colour.size(), 0.0f);
        for (int layer = 0; layer < 5; ++layer) {
            const int dx = layer == 4 ? 0 : (layer & 1) ? offsetX : -offsetX;
            const int dy = layer == 4 ? 0 : (layer & 2) ? offsetY : -offsetY;
            const float shade = layer == 4 ? 0.0f : 1.0f;
            for (const Placed& p : placed) {
                for (int r = 0; r < p.rows; ++r) {
                    const int row = top - (p.top + dy) + r;
                    for (int c = 0; c < p.width; ++c) {
                        const float a = p.coverage[static_cast<std::size_t>(r) * p.width + c] / 255.0f;
                        if (a <= 0.0f)
                            continue;
                        const std::size_t at = static_cast<std::size_t>(row) * width + (p.x + dx - left + c);
                        const float under = alpha[at] * (1.0f - a);
                        const float sum = a + under;
                        colour[at] = (shade * a + colour[at] * under) / sum;
                        alpha[at] = sum;
                    }
                }
            }
        }
        std::vector<unsigned char> texels(colour.size() * 2);
        for (std::size_t i = 0; i < colour.size(); ++i) {
            texels[i * 2] = static_cast<unsigned char>(std::lround(colour[i] * 255.0f));
            texels[i * 2 + 1] = static_cast<unsigned char>(std::lround(alpha[i] * 255.0f));
        }
        StoreTexels(result, texels.data(), width, rows);
        result.left = static_cast<float>(left) * sx;
        result.bottom = static_cast<float>(bottom) * sy;
        result.width = static_cast<float>(width) * sx;
        result.height = static_cast<float>(rows) * sy;
    }
    outlinedRuns.push_back(std::move(run));
    return &outlinedRuns.back()->glyph;
}

void Font::DrawOutlinedText(float x, float y, const char16_t* text, int count, const float outline[4])
{
    if (!text || count <= 0 || !gRenderDevice)
        return;
    // Glyphs are made before a batch takes their quads; without a context nothing is composed.
    const Glyph* run = gl.GenTextures ? GetOutlinedRun(text, count) : nullptr;
    if (!run) {
        // More strings than are kept: the copies are laid one by one.
        const float black[4] = {0.0f, 0.0f, 0.0f, outline[3]};
        for (int k = 0; k < 4; ++k)
            DrawText(x + ((k & 1) ? 1.0f : -1.0f), y + ((k & 2) ? 1.0f : -1.0f), text, count, outline);
        DrawText(x, y, text, count, black);
        return;
    }
    if (!run->texture)
        return;
    const bool batching = IsUiBatching();
    GLfloat modelviewCopy[16];
    const float* modelview = SnapPen(x, y, batching, modelviewCopy);
    if (batching) {
        SetUiBatchState(1, run->texture);
        float corners[8], coordinates[8];
        run->GetQuad(x, y, corners, coordinates);
        AddUiBatchQuad(corners, coordinates, outline, modelview);
        return;
    }
    gRenderDevice->SetupUiDrawing(1);
    gl.Color4f(outline[0], outline[1], outline[2], outline[3]);
    gRenderDevice->BindTexture(GL_TEXTURE0, GL_TEXTURE_2D, run->texture);
    gl.Begin(GL_QUADS);
    run->EmitQuad(x, y);
    gl.End();
}

int Font::HitTest(const char16_t* text, float x, float size[2])
{
    float width = 0.0f;
    int hit = -1;
    const Glyph* previous = nullptr;
    for (int i = 0; text && text[i]; ++i) {
        const Glyph* glyph = GetGlyph(text[i]);
        width += Kerning(previous, glyph);
        width += glyph->advance;
        if (hit == -1 && x < width) {
            hit = i;
            // Without a size asked for, the rest of the text changes nothing: wrapping a long
            // line asks once a row and would otherwise measure the whole remainder each time.
            if (!size)
                break;
        }
        previous = glyph;
    }
    if (size) {
        size[0] = width;
        size[1] = GetLineHeight();
    }
    return hit;
}

float Font::GetAscender() const
{
    float sx, sy;
    GetUiScale(sx, sy);
    return face ? static_cast<float>(face->size->metrics.ascender) / 64.0f * sy : 0.0f;
}

float Font::GetDescender() const
{
    float sx, sy;
    GetUiScale(sx, sy);
    return face ? static_cast<float>(-face->size->metrics.descender) / 64.0f * sy : 0.0f;
}

float Font::GetLineHeight() const
{
    float sx, sy;
    GetUiScale(sx, sy);
    return face ? static_cast<float>(face->size->metrics.height) / 64.0f * sy : 0.0f;
}

// ---- The registry ----

static void RegisterFont(const std::string& name, Font* font)
{
    auto [it, inserted] = gFonts.try_emplace(name, font);
    if (!inserted) {
        it->second->Release();
        it->second = font;
    }
}

bool InitFonts()
{
    if (!gFontLibrary && FT_Init_FreeType(&gFontLibrary) != 0) {
        gFontLibrary = nullptr;
        LogError("Failed to initialize font system. Cannot initialize FreeType2 library.");
        return false;
    }
    DataNode* root = GetDataRoot();
    DataNode* entry = root ? root->Find("font") : nullptr;
    if (!entry) {
        LogError("Failed to initialize font system. No font data.");
        return false;
    }
    const float scale = PixelsPerUnit();
    gFailedFontFiles.clear();
    for (DataNode* child = entry->FirstChild(); child; child = child->Next()) {
        Font* font = new Font;
        font->Load(child);
        if (font->Open(gFontLibrary, scale))
            RegisterFont(font->GetName(), font);
        else
            font->Release();
    }
    return true;
}

Font* GetFont(const char* name)
{
    if (!name)
        name = "";
    auto it = gFonts.find(name);
    if (it != gFonts.end()) {
        it->second->AddRef();
        return it->second;
    }
    LogError("Cannot find font %s.", name);
    Font* font = new Font;
    font->SetName(name);
    RegisterFont(name, font);
    font->AddRef();
    return font;
}

void ResizeAllFonts()
{
    ResizeAllFonts(PixelsPerUnit());
}

void ResizeAllFonts(float pixelsPerUnit)
{
    for (auto& [name, font] : gFonts)
        font->Resize(pixelsPerUnit);
}

void ShutdownFonts()
{
    for (auto& [name, font] : gFonts) {
        font->CloseFaces();  // before FreeType ends, whoever still holds the font
        font->Release();
    }
    gFonts.clear();
    if (gFontLibrary) {
        FT_Done_FreeType(gFontLibrary);
        gFontLibrary = nullptr;
    }
}
