#pragma once
// CursorWriter: lays out the Windows cursor formats the game reads its pointers from: ".cur"
// (and ".ico", the same container) holding uncompressed DIB images, and the animated ".ani", a
// RIFF "ACON" list of ".cur" frames with per-step rates (in jiffies, sixtieths of a second) and
// an optional frame sequence. The cursor maker writes the game's cursors with it; tests build
// the reader's inputs with it.
//
//     CursorPicture arrow = ...;            // RGBA, rows top-down
//     CursorBytes frame, file;
//     BuildCursorFile({{...}}, frame);      // or BuildSimpleCursor(arrow, 1, 1, frame)
//     BuildAnimatedCursorFile({frame, ...}, 6, {}, {}, file);
//     SaveCursorBytes("Resource/Interface/Cursor/key.ani", file);
//
// Every Build function checks what it is given and refuses, after one log line, anything that
// would not make a well-formed file (a picture of no pixels or larger than the formats can say,
// a hot spot outside its picture, a sequence naming a missing frame, a rate of 0).

#include <cstddef>
#include <cstdint>
#include <vector>

using CursorBytes = std::vector<std::uint8_t>;

// A picture to encode: RGBA bytes, rows top-down, straight (not premultiplied) alpha.
struct CursorPicture {
    static constexpr int kMaxSize = 256;  // the largest side a cursor directory entry can say

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    CursorPicture() = default;
    CursorPicture(int width, int height)
        : width(width), height(height),
          rgba(width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 : 0)
    {
    }
    std::uint8_t* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// How a picture's colours are stored. Every style also stores the AND mask (set where alpha is
// 0), which is all the transparency the two older styles have.
enum class CursorPixels {
    Bgra32,         // 32 bits with alpha: soft edges
    Bgr32MaskOnly,  // 32 bits with alpha 0 everywhere, as old writers leave it
    Bgr24,
};

// One image of a ".cur"/".ico" file: its DIB and what the directory says of it.
struct CursorFileEntry {
    CursorBytes image;  // from BuildCursorImage (or any DIB)
    int width = 0;      // pixels, 1 to 256
    int height = 0;
    int hotspotX = 0;   // pixels from the left; inside the picture
    int hotspotY = 0;   // pixels from the top
};

// The DIB of one picture: header, colour rows bottom-up, AND mask.
bool BuildCursorImage(const CursorPicture& picture, CursorPixels pixels, CursorBytes& image);
// A ".cur" file of the entries (or, with icon, an ".ico" file, whose hot spots are not stored).
bool BuildCursorFile(const std::vector<CursorFileEntry>& entries, CursorBytes& file, bool icon = false);
// A ".cur" file of one picture.
bool BuildSimpleCursor(const CursorPicture& picture, int hotspotX, int hotspotY, CursorBytes& file,
                       CursorPixels pixels = CursorPixels::Bgra32);
// An ".ani" file of the given ".cur" frames. rates (jiffies per step) is written when not empty
// and then has one entry per step; sequence (frame of each step) is written when not empty;
// without it the frames play once each in order.
bool BuildAnimatedCursorFile(const std::vector<CursorBytes>& frames, std::uint32_t defaultRate,
                             const std::vector<std::uint32_t>& rates, const std::vector<std::uint32_t>& sequence,
                             CursorBytes& file);

// Writes the bytes to "<path>.tmp" and renames it over path; false after a log line, the target
// then left as it was.
bool SaveCursorBytes(const char* path, const CursorBytes& bytes);
