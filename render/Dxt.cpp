#include "render/Dxt.h"

#include <algorithm>
#include <cstring>

#include "core/Error.h"
#include "core/Log.h"
#include "render/Image.h"

namespace {

// Widens an n-bit channel to 8 bits by repeating its high bits (31 of 5 bits becomes 255).
int ExpandTo8(int value, int bits)
{
    return (value << (8 - bits)) | (value >> (2 * bits - 8));
}

std::uint16_t ReadU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t ReadU48(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int i = 5; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

std::uint64_t ReadU64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

void WriteU16(std::uint8_t* p, unsigned v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void WriteLE(std::uint8_t* p, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i, v >>= 8)
        p[i] = static_cast<std::uint8_t>(v);
}

// Decodes the colour half of a block (8 bytes). Without threeColour the four-colour palette is
// used whatever the endpoint order, as dxt3 and dxt5 require.
void DecodeColorBlock(const std::uint8_t* block, bool allowThreeColour, std::uint8_t* rgba)
{
    std::uint16_t c0 = ReadU16(block), c1 = ReadU16(block + 2);
    std::uint8_t palette[4][4];
    const std::uint16_t ends[2] = {c0, c1};
    for (int e = 0; e < 2; ++e) {
        palette[e][0] = static_cast<std::uint8_t>(ExpandTo8(ends[e] & 0x1F, 5));
        palette[e][1] = static_cast<std::uint8_t>(ExpandTo8((ends[e] >> 5) & 0x3F, 6));
        palette[e][2] = static_cast<std::uint8_t>(ExpandTo8(ends[e] >> 11, 5));
        palette[e][3] = 255;
    }
    if (c0 > c1 || !allowThreeColour) {
        for (int c = 0; c < 3; ++c) {
            palette[2][c] = static_cast<std::uint8_t>((2 * palette[0][c] + palette[1][c] + 1) / 3);
            palette[3][c] = static_cast<std::uint8_t>((palette[0][c] + 2 * palette[1][c] + 1) / 3);
        }
        palette[2][3] = palette[3][3] = 255;
    } else {
        for (int c = 0; c < 3; ++c)
            palette[2][c] = static_cast<std::uint8_t>((palette[0][c] + palette[1][c] + 1) / 2);
        palette[2][3] = 255;
        std::memset(palette[3], 0, 4);
    }
    std::uint32_t indices = ReadU32(block + 4);
    for (int i = 0; i < 16; ++i)
        std::memcpy(rgba + 4 * i, palette[(indices >> (2 * i)) & 3], 4);
}

int Brightness(const std::uint8_t* p)
{
    return p[0] + p[1] + p[2];
}

unsigned Pack565(const std::uint8_t* p)
{
    return ((p[2] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[0] >> 3);
}

// The pixel at (x, y) of a block, its coordinates held inside the level.
const std::uint8_t* ClampedPixel(const std::uint8_t* pixels, int pitch, int width, int height, int x, int y)
{
    x = std::min(x, width - 1);
    y = std::min(y, height - 1);
    return pixels + (static_cast<std::size_t>(y) * pitch + x) * 4;
}

// Four-colour block over the block's pixels inside the level (dxt3 and dxt5 colour, opaque dxt1).
void EncodeColorBlock4(const std::uint8_t* pixels, int pitch, int width, int height, std::uint8_t* block)
{
    int w = std::min(4, width), h = std::min(4, height);
    const std::uint8_t* brightest = pixels;
    const std::uint8_t* darkest = pixels;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = pixels + (static_cast<std::size_t>(y) * pitch + x) * 4;
            if (Brightness(p) > Brightness(brightest))
                brightest = p;
            if (Brightness(p) < Brightness(darkest))
                darkest = p;
        }
    }
    unsigned cMax = Pack565(brightest), cMin = Pack565(darkest);
    std::uint32_t indices = 0;
    if (cMax != cMin) {
        int sMin = Brightness(darkest), range = Brightness(brightest) - sMin;
        bool ordered = cMax > cMin;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int t = (Brightness(pixels + (static_cast<std::size_t>(y) * pitch + x) * 4) - sMin) * 256 / range;
                unsigned index;
                if (ordered)
                    index = t < 42 ? 1 : t < 128 ? 3 : t < 213 ? 2 : 0;
                else
                    index = t < 42 ? 0 : t < 128 ? 2 : t < 213 ? 3 : 1;
                indices |= index << (2 * (4 * y + x));
            }
        }
        if (!ordered)
            std::swap(cMax, cMin);
    }
    WriteU16(block, cMax);
    WriteU16(block + 2, cMin);
    WriteLE(block + 4, indices, 4);
}

// Three-colour dxt1 block with transparent black for pixels whose alpha is below 128.
void EncodeColorBlock3(const std::uint8_t* pixels, int pitch, int width, int height, std::uint8_t* block)
{
    int w = std::min(4, width), h = std::min(4, height);
    const std::uint8_t* brightest = nullptr;
    const std::uint8_t* darkest = nullptr;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = pixels + (static_cast<std::size_t>(y) * pitch + x) * 4;
            if (p[3] < 128)
                continue;
            if (!brightest || Brightness(p) > Brightness(brightest))
                brightest = p;
            if (!darkest || Brightness(p) < Brightness(darkest))
                darkest = p;
        }
    }
    if (!brightest) {
        WriteU16(block, 0);
        WriteU16(block + 2, 0);
        WriteLE(block + 4, 0xFFFFFFFFu, 4);
        return;
    }
    unsigned cMax = Pack565(brightest), cMin = Pack565(darkest);
    // Three-colour mode needs colour_0 <= colour_1; the smaller value takes index 0.
    unsigned darkIndex = cMin <= cMax ? 0 : 1, brightIndex = 1 - darkIndex;
    int sMin = Brightness(darkest), range = Brightness(brightest) - sMin;
    std::uint32_t indices = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t* p = ClampedPixel(pixels, pitch, width, height, x, y);
            unsigned index;
            if (p[3] < 128) {
                index = 3;
            } else if (cMax == cMin) {
                index = 0;
            } else {
                int t = (Brightness(p) - sMin) * 256 / range;
                index = t < 85 ? darkIndex : t < 170 ? 2 : brightIndex;
            }
            indices |= index << (2 * (4 * y + x));
        }
    }
    WriteU16(block, std::min(cMax, cMin));
    WriteU16(block + 2, std::max(cMax, cMin));
    WriteLE(block + 4, indices, 4);
}

// Block pixel i at (column, row) = (i % 4, i / 4) of a level narrower or lower than a block
// maps onto its mirror among the real pixels only.
int MirrorIndex(int i, int flip, int width, int height)
{
    int x = i % 4, y = i / 4;
    if (flip == 1)
        x = width < 4 ? (x < width ? width - 1 - x : x) : 3 - x;
    else
        y = height < 4 ? (y < height ? height - 1 - y : y) : 3 - y;
    return 4 * y + x;
}

}  // namespace

int DxtBlockBytes(int format)
{
    switch (format) {
    case IF_DXT1:
        return 8;
    case IF_DXT3:
    case IF_DXT5:
        return 16;
    default:
        return 0;
    }
}

void DecodeDxtBlock(int format, const std::uint8_t* block, std::uint8_t* rgba)
{
    if (format == IF_DXT1) {
        DecodeColorBlock(block, true, rgba);
        return;
    }
    DecodeColorBlock(block + 8, false, rgba);
    if (format == IF_DXT3) {
        std::uint64_t alpha = ReadU64(block);
        for (int i = 0; i < 16; ++i)
            rgba[4 * i + 3] = static_cast<std::uint8_t>(ExpandTo8(static_cast<int>((alpha >> (4 * i)) & 0xF), 4));
        return;
    }
    int a0 = block[0], a1 = block[1];
    int values[8] = {a0, a1};
    if (a0 > a1) {
        for (int k = 1; k <= 6; ++k)
            values[k + 1] = ((7 - k) * a0 + k * a1 + 3) / 7;
    } else {
        for (int k = 1; k <= 4; ++k)
            values[k + 1] = ((5 - k) * a0 + k * a1 + 2) / 5;
        values[6] = 0;
        values[7] = 255;
    }
    std::uint64_t indices = ReadU48(block + 2);
    for (int i = 0; i < 16; ++i)
        rgba[4 * i + 3] = static_cast<std::uint8_t>(values[(indices >> (3 * i)) & 7]);
}

void EncodeDxt1Block(const std::uint8_t* pixels, int pitch, int width, int height, std::uint8_t* block)
{
    int w = std::min(4, width), h = std::min(4, height);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (pixels[(static_cast<std::size_t>(y) * pitch + x) * 4 + 3] < 128) {
                EncodeColorBlock3(pixels, pitch, width, height, block);
                return;
            }
        }
    }
    EncodeColorBlock4(pixels, pitch, width, height, block);
}

void EncodeDxt3Block(const std::uint8_t* pixels, int pitch, int width, int height, std::uint8_t* block)
{
    std::uint64_t alpha = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            alpha |= static_cast<std::uint64_t>(ClampedPixel(pixels, pitch, width, height, x, y)[3] >> 4) << (4 * (4 * y + x));
    }
    WriteLE(block, alpha, 8);
    EncodeColorBlock4(pixels, pitch, width, height, block + 8);
}

void EncodeDxt5Block(const std::uint8_t* pixels, int pitch, int width, int height, std::uint8_t* block)
{
    int w = std::min(4, width), h = std::min(4, height);
    int aMin = 256, aMax = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int a = pixels[(static_cast<std::size_t>(y) * pitch + x) * 4 + 3];
            if (a == 0 || a == 255)
                continue;
            aMin = std::min(aMin, a);
            aMax = std::max(aMax, a);
        }
    }
    if (aMax < 0)
        aMin = aMax = 0;
    // alpha_0 <= alpha_1 selects the six-value palette with explicit 0 and 255.
    block[0] = static_cast<std::uint8_t>(aMin);
    block[1] = static_cast<std::uint8_t>(aMax);
    std::uint64_t indices = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            int a = ClampedPixel(pixels, pitch, width, height, x, y)[3];
            unsigned index;
            if (a == 0) {
                index = 6;
            } else if (a == 255) {
                index = 7;
            } else if (aMin == aMax) {
                index = 0;
            } else {
                int t = (a - aMin) * 256 / (aMax - aMin);
                index = t < 26 ? 0 : t < 77 ? 2 : t < 128 ? 3 : t < 179 ? 4 : t < 230 ? 5 : 1;
            }
            indices |= static_cast<std::uint64_t>(index) << (3 * (4 * y + x));
        }
    }
    WriteLE(block + 2, indices, 6);
    EncodeColorBlock4(pixels, pitch, width, height, block + 8);
}

void RemapDxtBlock(int format, const std::uint8_t* src, std::uint8_t* dst, const int map[16])
{
    int colour = format == IF_DXT1 ? 0 : 8;
    if (format == IF_DXT3) {
        std::uint64_t alpha = ReadU64(src), out = 0;
        for (int k = 0; k < 16; ++k)
            out |= ((alpha >> (4 * map[k])) & 0xF) << (4 * k);
        WriteLE(dst, out, 8);
    } else if (format == IF_DXT5) {
        dst[0] = src[0];
        dst[1] = src[1];
        std::uint64_t alpha = ReadU48(src + 2), out = 0;
        for (int k = 0; k < 16; ++k)
            out |= ((alpha >> (3 * map[k])) & 7) << (3 * k);
        WriteLE(dst + 2, out, 6);
    }
    std::memcpy(dst + colour, src + colour, 4);
    std::uint32_t indices = ReadU32(src + colour + 4), out = 0;
    for (int k = 0; k < 16; ++k)
        out |= ((indices >> (2 * map[k])) & 3) << (2 * k);
    WriteLE(dst + colour + 4, out, 4);
}

void MirrorDxtLevel(std::uint8_t* data, int width, int height, int depth, int format, int flip)
{
    int blockBytes = DxtBlockBytes(format);
    if (!data || blockBytes == 0 || (flip != 1 && flip != 2))
        return;
    int cols = (width + 3) / 4, rows = (height + 3) / 4;
    int map[16];
    for (int i = 0; i < 16; ++i)
        map[i] = MirrorIndex(i, flip, width, height);
    std::size_t sliceBytes = static_cast<std::size_t>(cols) * rows * blockBytes;
    std::uint8_t a[16], b[16];
    for (int z = 0; z < depth; ++z) {
        std::uint8_t* slice = data + sliceBytes * z;
        auto at = [&](int c, int r) { return slice + (static_cast<std::size_t>(r) * cols + c) * blockBytes; };
        int outer = flip == 1 ? rows : cols;
        int inner = flip == 1 ? cols : rows;
        for (int o = 0; o < outer; ++o) {
            // Pairs of blocks trade places, each turned inside; a middle block turns alone.
            for (int i = 0; i < (inner + 1) / 2; ++i) {
                int j = inner - 1 - i;
                std::uint8_t* p = flip == 1 ? at(i, o) : at(o, i);
                std::uint8_t* q = flip == 1 ? at(j, o) : at(o, j);
                RemapDxtBlock(format, p, a, map);
                if (p != q) {
                    RemapDxtBlock(format, q, b, map);
                    std::memcpy(p, b, blockBytes);
                }
                std::memcpy(q, a, blockBytes);
            }
        }
    }
}

// --- Whole images ---

void Image::Decompress(const Image& source)
{
    if (&source == this) {
        Image copy(source);
        Decompress(copy);
        return;
    }
    const ImageInfo& in = source.info;
    int blockBytes = DxtBlockBytes(in.format);
    if (blockBytes == 0)
        throw Error("Unexpected format %d", in.format);
    int faces = std::max(1, in.faces);
    Init(in.width, in.height, in.depth, in.levels, IF_RGBA);
    std::size_t chain = GetChainSize();
    if (faces > 1) {
        std::vector<std::uint8_t> block(chain * faces);
        pixels.swap(block);
        info.data = pixels.data();
        info.faces = faces;
    }
    std::uint8_t decoded[64];
    for (int f = 0; f < faces; ++f) {
        const std::uint8_t* src = source.GetFaceData(f);
        for (int level = 0; level < in.levels; ++level) {
            int w = GetLevelWidth(level), h = GetLevelHeight(level), d = GetLevelDepth(level);
            for (int z = 0; z < d; ++z) {
                std::uint8_t* out = GetSliceData(level, z) + chain * f;
                for (int by = 0; by < h; by += 4) {
                    for (int bx = 0; bx < w; bx += 4, src += blockBytes) {
                        DecodeDxtBlock(in.format, src, decoded);
                        int cw = std::min(4, w - bx), ch = std::min(4, h - by);
                        for (int y = 0; y < ch; ++y)
                            std::memcpy(out + (static_cast<std::size_t>(by + y) * w + bx) * 4, decoded + 16 * y, 4 * cw);
                    }
                }
            }
        }
    }
}

void Image::Compress(const Image& source, int format)
{
    if (&source == this) {
        Image copy(source);
        Compress(copy, format);
        return;
    }
    if (source.info.format != IF_RGBA) {
        Image rgba;
        rgba.ConvertFormat(source, IF_RGBA);
        Compress(rgba, format);
        return;
    }
    const ImageInfo& in = source.info;
    if (!IsCompressedFormat(format))
        throw Error("Unexpected format %d", format);
    if (in.width % 4 != 0 || in.height % 4 != 0)
        LogError("%s has wrong width=%d or height=%d", source.name.c_str(), in.width, in.height);
    int faces = std::max(1, in.faces);
    Init(in.width, in.height, in.depth, in.levels, format);
    std::size_t chain = GetChainSize();
    if (faces > 1) {
        std::vector<std::uint8_t> block(chain * faces);
        pixels.swap(block);
        info.data = pixels.data();
        info.faces = faces;
    }
    int blockBytes = DxtBlockBytes(format);
    for (int f = 0; f < faces; ++f) {
        std::uint8_t* out = GetFaceData(f);
        for (int level = 0; level < in.levels; ++level) {
            int w = GetLevelWidth(level), h = GetLevelHeight(level), d = GetLevelDepth(level);
            for (int z = 0; z < d; ++z) {
                const std::uint8_t* slice = source.GetSliceData(level, z) + source.GetChainSize() * f;
                for (int by = 0; by < h; by += 4) {
                    for (int bx = 0; bx < w; bx += 4, out += blockBytes) {
                        const std::uint8_t* p = slice + (static_cast<std::size_t>(by) * w + bx) * 4;
                        if (format == IF_DXT1)
                            EncodeDxt1Block(p, w, w - bx, h - by, out);
                        else if (format == IF_DXT3)
                            EncodeDxt3Block(p, w, w - bx, h - by, out);
                        else
                            EncodeDxt5Block(p, w, w - bx, h - by, out);
                    }
                }
            }
        }
    }
}
