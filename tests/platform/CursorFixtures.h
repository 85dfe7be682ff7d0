#pragma once
// Writers of small ".cur" and ".ani" files, laid out byte by byte as the Windows formats are,
// for the cursor reader's tests and the cursor set's fixtures.

#include <cstdint>
#include <string>
#include <vector>

namespace cursor_fixtures {

using Bytes = std::vector<std::uint8_t>;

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

inline void PutTag(Bytes& b, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(tag[i]));
}

inline void Put32At(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A picture to encode: RGBA top-down.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// A picture whose pixel (x, y) has red x*8, green y*8, blue 200, and alpha 0 in its left half
// of the first row (so mask and alpha both have something to say).
inline Picture MakeGradient(int width, int height)
{
    Picture p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            const bool clear = y == 0 && x < width / 2;
            px[0] = clear ? 0 : static_cast<std::uint8_t>(x * 8);
            px[1] = clear ? 0 : static_cast<std::uint8_t>(y * 8);
            px[2] = clear ? 0 : 200;
            px[3] = clear ? 0 : 255;
        }
    return p;
}

// The DIB of one cursor image: header, colour rows bottom-up, AND mask (a set bit = transparent).
// bits 24 or 32; with withAlpha false a 32-bit image carries alpha 0 everywhere (old style) and
// leaves transparency to the mask.
inline Bytes EncodeDib(const Picture& p, int bits, bool withAlpha = true)
{
    Bytes b;
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(p.width));
    Put32(b, static_cast<std::uint32_t>(p.height * 2));
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(bits));
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    const std::size_t colorStride = (static_cast<std::size_t>(p.width) * bits + 31) / 32 * 4;
    for (int y = p.height - 1; y >= 0; --y) {
        Bytes row;
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* px = p.At(x, y);
            row.push_back(px[2]);
            row.push_back(px[1]);
            row.push_back(px[0]);
            if (bits == 32)
                row.push_back(withAlpha ? px[3] : 0);
        }
        row.resize(colorStride, 0);
        b.insert(b.end(), row.begin(), row.end());
    }
    const std::size_t maskStride = (static_cast<std::size_t>(p.width) + 31) / 32 * 4;
    for (int y = p.height - 1; y >= 0; --y) {
        Bytes row(maskStride, 0);
        for (int x = 0; x < p.width; ++x)
            if (p.At(x, y)[3] == 0)
                row[static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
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

struct Entry {
    Bytes dib;
    int width;
    int height;
    int hotspotX;
    int hotspotY;
};

// A ".cur" (type 2) or ".ico" (type 1) file of the given images.
inline Bytes EncodeCursorFile(const std::vector<Entry>& entries, int type = 2)
{
    Bytes b;
    Put16(b, 0);
    Put16(b, static_cast<unsigned>(type));
    Put16(b, static_cast<unsigned>(entries.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (const Entry& e : entries) {
        b.push_back(static_cast<std::uint8_t>(e.width == 256 ? 0 : e.width));
        b.push_back(static_cast<std::uint8_t>(e.height == 256 ? 0 : e.height));
        b.push_back(0);
        b.push_back(0);
        Put16(b, static_cast<unsigned>(e.hotspotX));
        Put16(b, static_cast<unsigned>(e.hotspotY));
        Put32(b, static_cast<std::uint32_t>(e.dib.size()));
        Put32(b, offset);
        offset += static_cast<std::uint32_t>(e.dib.size());
    }
    for (const Entry& e : entries)
        b.insert(b.end(), e.dib.begin(), e.dib.end());
    return b;
}

inline Bytes EncodeSimpleCursor(const Picture& p, int hotspotX, int hotspotY, int bits = 32)
{
    return EncodeCursorFile({{EncodeDib(p, bits), p.width, p.height, hotspotX, hotspotY}});
}

inline void PutChunk(Bytes& b, const char* tag, const Bytes& body)
{
    PutTag(b, tag);
    Put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1)
        b.push_back(0);
}

// An ".ani" file of the given ".cur" frames. rates and sequence are written when not empty.
inline Bytes EncodeAnimatedCursor(const std::vector<Bytes>& frames, std::uint32_t defaultRate,
                                  const std::vector<std::uint32_t>& rates = {},
                                  const std::vector<std::uint32_t>& sequence = {})
{
    const std::uint32_t steps = static_cast<std::uint32_t>(sequence.empty() ? frames.size() : sequence.size());
    Bytes header;
    Put32(header, 36);
    Put32(header, static_cast<std::uint32_t>(frames.size()));
    Put32(header, steps);
    Put32(header, 0);
    Put32(header, 0);
    Put32(header, 0);
    Put32(header, 0);
    Put32(header, defaultRate);
    Put32(header, 1u | (sequence.empty() ? 0u : 2u));

    Bytes b;
    PutTag(b, "RIFF");
    Put32(b, 0);
    PutTag(b, "ACON");
    PutChunk(b, "anih", header);
    if (!rates.empty()) {
        Bytes body;
        for (std::uint32_t r : rates)
            Put32(body, r);
        PutChunk(b, "rate", body);
    }
    if (!sequence.empty()) {
        Bytes body;
        for (std::uint32_t s : sequence)
            Put32(body, s);
        PutChunk(b, "seq ", body);
    }
    Bytes list;
    PutTag(list, "fram");
    for (const Bytes& frame : frames)
        PutChunk(list, "icon", frame);
    PutChunk(b, "LIST", list);
    Put32At(b, 4, static_cast<std::uint32_t>(b.size() - 8));
    return b;
}

}  // namespace cursor_fixtures
