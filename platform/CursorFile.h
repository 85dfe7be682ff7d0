#pragma once
// The Windows cursor file formats, read into plain pictures: ".cur" (and ".ico", the same
// container) and the animated ".ani" (a RIFF "ACON" list of ".cur" frames with per-step rates and
// an optional frame sequence).
//
// Cursor files come from the game's data directory, so everything in them is checked before use:
// a malformed file is refused with a reason and never read past its end. Only uncompressed DIB
// images (1, 4, 8, 24 and 32 bits per pixel) are read; PNG-compressed entries are refused.
//
//     CursorImage image;
//     const char* why = nullptr;
//     if (!ReadCursorFile(bytes, size, image, &why)) LogError("...: %s", why);

#include <cstddef>
#include <cstdint>
#include <vector>

// A cursor picture: RGBA bytes, rows top-down, with the click point.
struct CursorImage {
    static constexpr int kMaxSize = 256;  // the largest side the formats can express

    int width = 0;
    int height = 0;
    int hotspotX = 0;   // pixels from the left
    int hotspotY = 0;   // pixels from the top
    std::vector<std::uint8_t> rgba;
};

// An animated cursor: its frames and the order and time it shows them in.
struct CursorAnimation {
    static constexpr int kMaxFrames = 256;
    static constexpr int kMaxSteps = 4096;

    std::vector<CursorImage> frames;
    std::vector<int> sequence;               // frame index of each step
    std::vector<std::uint32_t> stepDurations;  // milliseconds of each step (never 0)
};

// Reads a ".cur" or ".ico" file; picks the entry nearest 32 x 32 pixels. On failure returns
// false and, when error is given, points it at a static text saying why.
bool ReadCursorFile(const std::uint8_t* data, std::size_t size, CursorImage& image, const char** error = nullptr);

// Reads an ".ani" file. Same failure rule.
bool ReadAnimatedCursorFile(const std::uint8_t* data, std::size_t size, CursorAnimation& animation,
                            const char** error = nullptr);
