#pragma once
// Font: a named TrueType font that draws wide text, one textured quad per character.
//
// The data entry "font" names every font of the game: a child per font with the face's "file"
// and its "size" in UI units. InitFonts opens them all at engine start-up; everything that draws
// text looks its font up by name (GetFont) and holds a reference. A font has a primary face and
// the fallback face "Font/h2gtre.ttf" (Hangul and Hanja): Chinese characters (U+4E00-U+9FA5,
// U+F900-U+FA0B) always come from the fallback face, and so does any character the primary face
// lacks. A character neither face has is drawn as '.'.
//
// Glyphs are rendered by FreeType on first use at the font's pixel size (its size times the
// pixels per UI unit) and kept in a 256-bucket cache. Their bitmaps are packed into a few glyph
// pages (GL textures of 512 x 512) that all fonts share, so a line of text is drawn as one batch
// of quads per page rather than one texture switch per character, which drivers that rasterise
// on the CPU pay for dearly; inside the interface's quad batch (render/UiBatch.h) the glyphs
// join it and share its draws with the widgets' images, text of several fonts one draw. A page
// lives while a font has glyphs in it. The cache and its pages are emptied when the UI scale changes
// (ResizeAllFonts) and everything is rendered again at the new size.
// Positions and sizes are in UI units, y up; text is drawn from its baseline. Main thread only,
// with the GL context current.
//
//     InitFonts();                                     // at start-up, after the data root
//     Font* font = GetFont("default");
//     font->DrawText(x, y, u"Lap 1/3", 7, white);
//     float size[2];
//     int hit = font->HitTest(u"Lap 1/3", mouseX - x, size);   // -1: beyond the text
//     font->Release();

#include "core/RefObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DataNode;
struct FontFileImage;
struct FT_FaceRec_;
struct FT_LibraryRec_;

// One rendered character of a font.
struct Glyph {
    Glyph* next = nullptr;      // the next glyph of the same bucket
    char16_t code = 0;          // the UTF-16 unit it stands for
    unsigned texture = 0;       // GL name of its glyph page; 0 when nothing was rendered
    float left = 0.0f;          // UI units from the pen to the bitmap's left edge
    float bottom = 0.0f;        // UI units from the baseline to the bitmap's bottom edge
    float width = 0.0f;         // bitmap size in UI units
    float height = 0.0f;
    float uMin = 0.0f;          // the bitmap's place in its page: top-left corner
    float vMin = 0.0f;
    float uMax = 1.0f;          // bottom-right corner
    float vMax = 1.0f;
    float advance = 0.0f;       // UI units the pen moves on
    std::uint32_t glyphIndex = 0;  // in the face it came from, for kerning
    bool fromFallback = false;     // rendered from the fallback face

    float GetAdvance() const { return advance; }
    // Draws the glyph's quad with the pen at (x, y); the caller has set up UI drawing.
    void Draw(float x, float y) const;
    // The quad's four corners, for a batch between glBegin(GL_QUADS) and glEnd.
    void EmitQuad(float x, float y) const;
    // The same corners (x, y pairs) and their texture coordinates (u, v pairs), in that order.
    void GetQuad(float x, float y, float corners[8], float coordinates[8]) const;
};

// One glyph's quad as the interface's batch takes it: its glyph page, its corners and texture
// coordinates (x, y and u, v pairs in the order of Glyph::GetQuad) and its colour.
struct TextQuad {
    unsigned texture = 0;
    float corners[8] = {};
    float coordinates[8] = {};
    float rgba[4] = {};
};

class Font : public RefObject {
public:
    static constexpr int kBucketCount = 256;
    static constexpr int kPageSize = 512;  // texels on a side of a glyph page
    // Pixel sizes a font may have after scaling; one outside them is drawn at the default.
    static constexpr int kMinPixelSize = 4;
    static constexpr int kMaxPixelSize = 256;
    static constexpr int kDefaultPixelSize = 16;
    static constexpr const char* kFallbackFile = "Font/h2gtre.ttf";

    Font();
    ~Font() override;

    // Reads the font's entry: its name, "size" (UI units) and "file".
    virtual void Load(const DataNode* node);

    // Opens the face and the fallback face from their files at scale pixels per UI unit. False
    // (after logging) when the face cannot be opened; a missing fallback is only logged.
    bool Open(FT_LibraryRec_* library, float scale);
    // Sets the pixel size for scale pixels per UI unit (keeps the glyphs).
    void SetPixelScale(float scale);
    // Forgets every glyph and sets the pixel size for the new scale.
    void Resize(float scale);

    // What a font renders with its first glyph: the characters of times, scores and counts.
    static constexpr const char16_t* kNumberCharacters = u"0123456789.:,+-!/%";

    // The glyph of c, rendered on first use; never null. The font's first glyph brings the
    // glyphs of kNumberCharacters with it.
    Glyph* GetGlyph(char16_t c);

    // Draws count characters with the baseline origin at (x, y), snapped to whole pixels, in
    // colour (r, g, b, a), kerned.
    void DrawText(float x, float y, const char16_t* text, int count, const float rgba[4]);
    // The quads DrawText would give the batch for the same text under modelview (column-major),
    // appended to out: a caller that keeps them may hand them to the batch again while neither
    // the text nor GetGlyphGeneration changes.
    void LayOutText(float x, float y, const char16_t* text, int count, const float rgba[4], const float* modelview,
                    std::vector<TextQuad>& out);
    // Changes whenever the glyphs are forgotten (their pages and places go with them).
    std::uint32_t GetGlyphGeneration() const { return glyphGeneration; }
    // Draws the text as DrawText does in black over four copies in outline's colour, each one UI
    // unit (at least a pixel) away on a diagonal: the outline all round that small labels on a
    // busy picture need. The outlined string is composed once and kept in a glyph page, so it
    // costs one quad however long, not five per character.
    void DrawOutlinedText(float x, float y, const char16_t* text, int count, const float outline[4]);
    // Walks text (to its terminator) adding advances and kerning; returns the index of the first
    // character whose right edge lies beyond x, or -1. size, when given, receives the width and
    // the line height.
    int HitTest(const char16_t* text, float x, float size[2]);
    void MeasureText(float size[2], const char16_t* text) { HitTest(text, 0.0f, size); }

    float GetAscender() const;
    float GetDescender() const;   // positive
    float GetLineHeight() const;
    float GetSize() const { return size; }
    int GetPixelSize() const { return pixelSize; }
    const char* GetName() const { return name.c_str(); }
    const char* GetFile() const { return file.c_str(); }
    bool HasFace() const { return face != nullptr; }
    bool HasFallbackFace() const { return fallbackFace != nullptr; }
    void SetName(const char* newName) { name = newName; }

    // Forgets the glyphs and closes both faces: the font draws nothing from then on. FreeType
    // ends with the font system, so a font that outlives ShutdownFonts must not keep its faces.
    void CloseFaces();

    // Kerning between two glyphs in UI units (0 unless both come from the same face). Pairs
    // are remembered until the pixel size changes: text is drawn every frame, and asking the
    // face each time cost more than placing the glyphs.
    float Kerning(const Glyph* previous, const Glyph* next) const;

    // Glyph pages in use (tests and statistics).
    int GetPageCount() const { return static_cast<int>(pages.size()); }

private:
    // A texture that the glyph bitmaps of every font are packed into, shelf by shelf (Font.cpp):
    // text of several fonts on one screen then shares the batch's draws.
    struct GlyphPage;

    // A remembered kerning pair, in 26.6 pixels as the face gives it.
    struct KerningPair {
        std::uint32_t previous = 0;  // glyph indices; 0 = an empty entry
        std::uint32_t next = 0;
        bool fallback = false;       // both from the fallback face
        long delta = 0;
    };
    static constexpr int kKerningPairs = 512;  // a power of two

    // A string composed with its outline (DrawOutlinedText), kept as one glyph.
    struct OutlinedRun {
        std::u16string text;
        Glyph glyph;
    };
    // Outlined strings kept at most: the labels that need them are few and short (numbers).
    static constexpr std::size_t kMaxOutlinedRuns = 128;

    Glyph* CreateGlyph(char16_t c);
    // The cached glyph of c, or null.
    Glyph* FindGlyph(char16_t c) const;
    // Renders c's glyph and caches it.
    Glyph* AddGlyph(char16_t c);
    // Loads c's glyph, rendered, into its face's slot: the face (primary or fallback) it came
    // from and its index there; null when neither face, nor the '.' in its place, could be loaded.
    // A character that cannot be loaded is logged when logFailure is set.
    FT_FaceRec_* LoadGlyphSlot(char16_t c, std::uint32_t& index, bool logFailure);
    // The quads of text from a pen already snapped, its glyphs already made.
    void LayOutSnapped(float x, float y, const char16_t* text, int count, const float rgba[4],
                       std::vector<TextQuad>& out);
    // The outlined string's glyph, composed on first use; null when no more can be kept.
    const Glyph* GetOutlinedRun(const char16_t* text, int count);
    // Stores luminance-alpha texels (two bytes a texel, rows top first) into a page.
    void StoreTexels(Glyph& glyph, const unsigned char* texels, int width, int rows);
    void ForgetKerning();
    // Copies the rendered bitmap into a page and sets the glyph's texture coordinates.
    void StoreBitmap(Glyph& glyph, const unsigned char* buffer, int pitch, int width, int rows);
    void ClearGlyphs();
    // The page that takes new bitmaps of any font (null when none is open).
    static std::weak_ptr<GlyphPage>& OpenPage();

    std::string file;                    // path of the face's file
    std::string name;                    // the name the font is registered under
    float size = 0.0f;                   // UI units
    int pixelSize = 0;                   // pixels, from size and the scale
    bool sizeRefusalSaid = false;        // the size was refused and the log told so
    FT_FaceRec_* face = nullptr;
    FT_FaceRec_* fallbackFace = nullptr; // null when the fallback file could not be opened
    // The file images the faces read from; fonts on the same file share one image.
    std::shared_ptr<const FontFileImage> fileData;
    std::shared_ptr<const FontFileImage> fallbackData;
    Glyph* glyphs[kBucketCount] = {};    // bucket = low 8 bits of the code
    std::vector<std::shared_ptr<GlyphPage>> pages;  // the pages its glyphs lie in, shared
    std::vector<TextQuad> laidOut;       // DrawText's quads, kept so drawing allocates nothing
    std::uint32_t glyphGeneration = 0;   // counts ClearGlyphs
    bool numbersMade = false;            // kNumberCharacters rendered since the last ClearGlyphs
    std::vector<std::unique_ptr<OutlinedRun>> outlinedRuns;  // in the pages with the glyphs
    mutable std::unique_ptr<KerningPair[]> kerningPairs;  // made on first use, by pair hash
};

// Opens every font of the data entry "font" at the device's UI scale. False (after logging)
// when FreeType cannot start or there is no font data.
bool InitFonts();
// The font registered under name, with a reference for the caller. An unknown name logs and
// registers an empty font under it (it draws nothing).
Font* GetFont(const char* name);
// Renders every font again for the device's UI scale, or for pixelsPerUnit.
void ResizeAllFonts();
void ResizeAllFonts(float pixelsPerUnit);
// Releases every font and ends FreeType.
void ShutdownFonts();

// Whether c is drawn from the fallback face whatever the primary face holds (CJK ideographs).
bool IsFallbackCharacter(char16_t c);
