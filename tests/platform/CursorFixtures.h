#pragma once
// Small ".cur" and ".ani" files for the cursor reader's tests and the cursor set's fixtures: the
// game's cursor writer makes them, and these helpers bend them where a test needs what the writer
// refuses to make (hot spots outside the picture, a rate of 0, a sequence naming a missing frame,
// monochrome images, bytes patched by hand).

#include "tools/cursors/CursorWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cursor_fixtures {

using Bytes = CursorBytes;

inline void Put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void Put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void Put32At(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

using Picture = CursorPicture;

// A picture whose pixel (x, y) has red x*8, green y*8, blue 200, and alpha 0 in its left half
// of the first row (so mask and alpha both have something to say).
inline Picture MakeGradient(int width, int height)
{
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = p.At(x, y);
            const bool clear = y == 0 && x < width / 2;
            px[0] = clear ? 0 : static_cast<std::uint8_t>(x * 8);
            px[1] = clear ? 0 : static_cast<std::uint8_t>(y * 8);
            px[2] = clear ? 0 : 200;
            px[3] = clear ? 0 : 255;
        }
    return p;
}

// The DIB of one cursor image: bits 24 or 32; with withAlpha false a 32-bit image carries alpha 0
// everywhere (old style) and leaves transparency to the mask.
inline Bytes EncodeDib(const Picture& p, int bits, bool withAlpha = true)
{
    const CursorPixels pixels =
        bits == 24 ? CursorPixels::Bgr24 : (withAlpha ? CursorPixels::Bgra32 : CursorPixels::Bgr32MaskOnly);
    Bytes b;
    EXPECT_TRUE(BuildCursorImage(p, pixels, b));
    return b;
}

// A monochrome DIB: palette black, white; pixel (x, y) white when (x + y) is odd; the mask
// makes column 0 transparent, and column 1 "inverted" (mask set over white).
inline Bytes EncodeMonochromeDib(int width, int height)
{
    Bytes b;
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(width));
    Put32(b, static_cast<std::uint32_t>(height * 2));
    Put16(b, 1);
    Put16(b, 1);
    for (int i = 0; i < 6; ++i)
        Put32(b, 0);
    Put32(b, 0x00000000);  // black
    Put32(b, 0x00FFFFFF);  // white
    const std::size_t stride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(stride, 0);
        for (int x = 0; x < width; ++x)
            if ((x + y) % 2 == 1 || x == 1)
                row[static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(stride, 0);
        row[0] = 0xC0;  // columns 0 and 1
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

inline void Put16At(Bytes& b, std::size_t at, unsigned v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

struct Entry {
    Bytes dib;
    int width;
    int height;
    int hotspotX;
    int hotspotY;
};

// A ".cur" (type 2) or ".ico" (type 1) file of the given images. A cursor's hot spots are stored
// as given, even outside the picture, where the writer would refuse them.
inline Bytes EncodeCursorFile(const std::vector<Entry>& entries, int type = 2)
{
    std::vector<CursorFileEntry> written;
    for (const Entry& e : entries)
        written.push_back({e.dib, e.width, e.height, 0, 0});
    Bytes b;
    EXPECT_TRUE(BuildCursorFile(written, b, type == 1));
    if (type == 2)
        for (std::size_t i = 0; i < entries.size(); ++i) {
            Put16At(b, 6 + 16 * i + 4, static_cast<unsigned>(entries[i].hotspotX));
            Put16At(b, 6 + 16 * i + 6, static_cast<unsigned>(entries[i].hotspotY));
        }
    return b;
}

inline Bytes EncodeSimpleCursor(const Picture& p, int hotspotX, int hotspotY, int bits = 32)
{
    return EncodeCursorFile({{EncodeDib(p, bits), p.width, p.height, hotspotX, hotspotY}});
}

// Where the parts of an ".ani" file from EncodeAnimatedCursor lie.
constexpr std::size_t kAnimationHeaderAt = 12 + 8;                    // the "anih" body
constexpr std::size_t kDefaultRateAt = kAnimationHeaderAt + 28;
constexpr std::size_t kAfterAnimationHeader = kAnimationHeaderAt + 36;

// An ".ani" file of the given ".cur" frames. rates and sequence are written when not empty. A
// default rate of 0 and sequence entries naming missing frames, which the writer refuses, are
// patched into its file afterwards.
inline Bytes EncodeAnimatedCursor(const std::vector<Bytes>& frames, std::uint32_t defaultRate,
                                  const std::vector<std::uint32_t>& rates = {},
                                  const std::vector<std::uint32_t>& sequence = {})
{
    std::vector<std::uint32_t> validSequence;
    for (std::uint32_t s : sequence)
        validSequence.push_back(s < frames.size() ? s : 0);
    Bytes b;
    EXPECT_TRUE(BuildAnimatedCursorFile(frames, defaultRate == 0 ? 1 : defaultRate, rates, validSequence, b));
    if (b.empty())
        return b;
    Put32At(b, kDefaultRateAt, defaultRate);
    const std::size_t sequenceAt = kAfterAnimationHeader + (rates.empty() ? 0 : 8 + 4 * rates.size()) + 8;
    for (std::size_t i = 0; i < sequence.size(); ++i)
        Put32At(b, sequenceAt + 4 * i, sequence[i]);
    return b;
}

}  // namespace cursor_fixtures
