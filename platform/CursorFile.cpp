#include "platform/CursorFile.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t kIconDirSize = 6;
constexpr std::size_t kIconDirEntrySize = 16;
constexpr std::size_t kBitmapInfoHeaderSize = 40;
constexpr std::size_t kAnimationHeaderSize = 36;
constexpr std::uint32_t kAnimationIsIcon = 1;       // frames are ".cur"/".ico" files
constexpr std::uint32_t kAnimationHasSequence = 2;  // a "seq " chunk orders the frames
constexpr std::uint32_t kJiffyMs = 1000;            // rates count 1/60 s: ms = jiffies * 1000 / 60
constexpr int kPreferredSize = 32;

// A bounded little-endian reader over one byte range.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    bool Has(std::size_t offset, std::size_t count) const { return offset <= size && count <= size - offset; }
    std::uint8_t U8(std::size_t at) const { return data[at]; }
    std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8); }
    std::uint32_t U32(std::size_t at) const
    {
        return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
               static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
    }
    std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
    bool Tag(std::size_t at, const char* tag) const { return Has(at, 4) && std::memcmp(data + at, tag, 4) == 0; }
    const std::uint8_t* At(std::size_t at) const { return data + at; }
    std::size_t Size() const { return size; }

private:
    const std::uint8_t* data;
    std::size_t size;
};

bool Fail(const char** error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

// Decodes one DIB image of an icon or cursor entry (header, palette, colour bits, AND mask).
bool DecodeDib(const Bytes& dib, CursorImage& image, const char** error)
{
    static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (dib.Has(0, 8) && std::memcmp(dib.At(0), kPngSignature, 8) == 0)
        return Fail(error, "PNG cursor images are not supported");
    if (!dib.Has(0, kBitmapInfoHeaderSize))
        return Fail(error, "image header past the end of the file");
    const std::uint32_t headerSize = dib.U32(0);
    const std::int32_t width = dib.I32(4);
    const std::int32_t doubleHeight = dib.I32(8);
    const int bitCount = dib.U16(14);
    const std::uint32_t compression = dib.U32(16);
    const std::uint32_t colorsUsed = dib.U32(32);
    if (headerSize < kBitmapInfoHeaderSize || !dib.Has(0, headerSize))
        return Fail(error, "bad image header size");
    // The stored height covers the colour bits and the mask: twice the picture.
    if (width < 1 || width > CursorImage::kMaxSize || doubleHeight < 2 || doubleHeight > 2 * CursorImage::kMaxSize ||
        doubleHeight % 2 != 0)
        return Fail(error, "bad image size");
    if (compression != 0)
        return Fail(error, "compressed images are not supported");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return Fail(error, "unsupported bits per pixel");
    const int height = doubleHeight / 2;

    std::size_t paletteCount = 0;
    if (bitCount <= 8) {
        const std::size_t full = std::size_t{1} << bitCount;
        paletteCount = colorsUsed == 0 ? full : colorsUsed;
        if (paletteCount > full)
            return Fail(error, "bad palette size");
    }
    const std::size_t paletteOffset = headerSize;
    const std::size_t colorOffset = paletteOffset + paletteCount * 4;
    const std::size_t colorStride = (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
    const std::size_t maskOffset = colorOffset + colorStride * static_cast<std::size_t>(height);
    const std::size_t maskStride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    if (!dib.Has(paletteOffset, paletteCount * 4) || !dib.Has(colorOffset, colorStride * static_cast<std::size_t>(height)))
        return Fail(error, "image data past the end of the file");
    // Some 32-bit images leave the mask out; their alpha says everything.
    const bool hasMask = dib.Has(maskOffset, maskStride * static_cast<std::size_t>(height));
    if (!hasMask && bitCount != 32)
        return Fail(error, "image mask past the end of the file");

    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    bool anyAlpha = false;
    for (int row = 0; row < height; ++row) {
        // Rows are stored bottom-up.
        const std::size_t colorRow = colorOffset + colorStride * static_cast<std::size_t>(height - 1 - row);
        for (int x = 0; x < width; ++x) {
            std::uint8_t b = 0, g = 0, r = 0, a = 255;
            if (bitCount == 32) {
                const std::size_t p = colorRow + static_cast<std::size_t>(x) * 4;
                b = dib.U8(p), g = dib.U8(p + 1), r = dib.U8(p + 2), a = dib.U8(p + 3);
                anyAlpha = anyAlpha || a != 0;
            } else if (bitCount == 24) {
                const std::size_t p = colorRow + static_cast<std::size_t>(x) * 3;
                b = dib.U8(p), g = dib.U8(p + 1), r = dib.U8(p + 2);
            } else {
                const std::size_t bit = static_cast<std::size_t>(x) * bitCount;
                const int shift = 8 - bitCount - static_cast<int>(bit % 8);
                const std::size_t index = (dib.U8(colorRow + bit / 8) >> shift) & ((1u << bitCount) - 1);
                if (index >= paletteCount)
                    return Fail(error, "palette index out of range");
                const std::size_t p = paletteOffset + index * 4;
                b = dib.U8(p), g = dib.U8(p + 1), r = dib.U8(p + 2);
            }
            const std::size_t out = (static_cast<std::size_t>(row) * width + x) * 4;
            image.rgba[out] = r;
            image.rgba[out + 1] = g;
            image.rgba[out + 2] = b;
            image.rgba[out + 3] = a;
        }
    }
    if (bitCount == 32 && anyAlpha)
        return true;
    if (!hasMask)
        return Fail(error, "image mask past the end of the file");
    // The AND mask: a set bit is transparent. Where a transparent pixel has colour, Windows
    // inverts the screen, which a colour cursor cannot do: it is drawn black instead, which reads
    // the same on the light backgrounds an I-beam is used over.
    for (int row = 0; row < height; ++row) {
        const std::size_t maskRow = maskOffset + maskStride * static_cast<std::size_t>(height - 1 - row);
        for (int x = 0; x < width; ++x) {
            const bool transparent = (dib.U8(maskRow + static_cast<std::size_t>(x) / 8) >> (7 - x % 8)) & 1;
            std::uint8_t* pixel = &image.rgba[(static_cast<std::size_t>(row) * width + x) * 4];
            if (!transparent) {
                pixel[3] = 255;
            } else if (pixel[0] | pixel[1] | pixel[2]) {
                pixel[0] = pixel[1] = pixel[2] = 0;
                pixel[3] = 255;
            } else {
                pixel[3] = 0;
            }
        }
    }
    return true;
}

}  // namespace

bool ReadCursorFile(const std::uint8_t* data, std::size_t size, CursorImage& image, const char** error)
{
    const Bytes file(data, size);
    if (!data || !file.Has(0, kIconDirSize))
        return Fail(error, "file too short");
    const int type = file.U16(2);
    const std::size_t count = file.U16(4);
    if (file.U16(0) != 0 || (type != 1 && type != 2))
        return Fail(error, "not a cursor or icon file");
    if (count == 0)
        return Fail(error, "no images");
    if (!file.Has(kIconDirSize, count * kIconDirEntrySize))
        return Fail(error, "image directory past the end of the file");

    // The entry whose size is nearest the usual cursor size.
    std::size_t best = 0;
    int bestDistance = 1 << 30;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = kIconDirSize + i * kIconDirEntrySize;
        const int w = file.U8(entry) ? file.U8(entry) : 256;
        const int h = file.U8(entry + 1) ? file.U8(entry + 1) : 256;
        const int distance = std::abs(w - kPreferredSize) + std::abs(h - kPreferredSize);
        if (distance < bestDistance) {
            best = entry;
            bestDistance = distance;
        }
    }
    const std::uint32_t length = file.U32(best + 8);
    const std::uint32_t offset = file.U32(best + 12);
    if (!file.Has(offset, length))
        return Fail(error, "image past the end of the file");
    CursorImage decoded;
    if (!DecodeDib(Bytes(file.At(offset), length), decoded, error))
        return false;
    // Icons have no click point; a cursor's is kept inside its picture.
    if (type == 2) {
        decoded.hotspotX = file.U16(best + 4) < decoded.width ? file.U16(best + 4) : decoded.width - 1;
        decoded.hotspotY = file.U16(best + 6) < decoded.height ? file.U16(best + 6) : decoded.height - 1;
    }
    image = std::move(decoded);
    return true;
}

bool ReadAnimatedCursorFile(const std::uint8_t* data, std::size_t size, CursorAnimation& animation, const char** error)
{
    const Bytes file(data, size);
    if (!data || !file.Tag(0, "RIFF") || !file.Tag(8, "ACON"))
        return Fail(error, "not an animated cursor file");
    // Writers often get the RIFF size wrong; the file's own end bounds the walk either way.
    std::size_t end = static_cast<std::size_t>(file.U32(4)) + 8;
    if (end > size)
        end = size;

    bool haveHeader = false;
    std::uint32_t frameCount = 0, stepCount = 0, defaultRate = 0, flags = 0;
    std::vector<std::uint32_t> rates, sequence;
    std::vector<CursorImage> frames;
    const char* frameError = nullptr;

    // Reads a "rate" or "seq " chunk of one u32 per step.
    auto readSteps = [&](std::size_t at, std::uint32_t chunkSize, std::vector<std::uint32_t>& out) {
        out.clear();
        for (std::uint32_t i = 0; i + 4 <= chunkSize && out.size() < CursorAnimation::kMaxSteps; i += 4)
            out.push_back(file.U32(at + i));
    };

    for (std::size_t at = 12; at + 8 <= end;) {
        const std::uint32_t chunkSize = file.U32(at + 4);
        const std::size_t body = at + 8;
        if (!file.Has(body, chunkSize) || body + chunkSize > end)
            return Fail(error, "chunk past the end of the file");
        if (file.Tag(at, "anih")) {
            if (chunkSize < kAnimationHeaderSize)
                return Fail(error, "animation header too short");
            frameCount = file.U32(body + 4);
            stepCount = file.U32(body + 8);
            defaultRate = file.U32(body + 28);
            flags = file.U32(body + 32);
            haveHeader = true;
        } else if (file.Tag(at, "rate")) {
            readSteps(body, chunkSize, rates);
        } else if (file.Tag(at, "seq ")) {
            readSteps(body, chunkSize, sequence);
        } else if (file.Tag(at, "LIST") && chunkSize >= 4 && file.Tag(body, "fram")) {
            for (std::size_t item = body + 4; item + 8 <= body + chunkSize;) {
                const std::uint32_t itemSize = file.U32(item + 4);
                if (!file.Has(item + 8, itemSize) || item + 8 + itemSize > body + chunkSize)
                    return Fail(error, "frame past the end of its list");
                if (file.Tag(item, "icon")) {
                    if (frames.size() >= CursorAnimation::kMaxFrames)
                        return Fail(error, "too many frames");
                    CursorImage frame;
                    if (!ReadCursorFile(file.At(item + 8), itemSize, frame, &frameError))
                        return Fail(error, frameError);
                    frames.push_back(std::move(frame));
                }
                item += 8 + itemSize + (itemSize & 1);
            }
        }
        at = body + chunkSize + (chunkSize & 1);  // chunks are padded to an even size
    }

    if (!haveHeader)
        return Fail(error, "no animation header");
    if ((flags & kAnimationIsIcon) == 0)
        return Fail(error, "raw bitmap frames are not supported");
    if (frameCount == 0 || frameCount > CursorAnimation::kMaxFrames)
        return Fail(error, "bad frame count");
    if (frames.size() < frameCount)
        return Fail(error, "fewer frames than the header says");
    frames.resize(frameCount);

    // Without a sequence the frames play in order, one step each.
    if ((flags & kAnimationHasSequence) == 0 || sequence.empty()) {
        sequence.clear();
        for (std::uint32_t i = 0; i < frameCount; ++i)
            sequence.push_back(i);
    } else if (stepCount != 0 && stepCount < sequence.size()) {
        sequence.resize(stepCount);
    }
    for (std::uint32_t index : sequence)
        if (index >= frameCount)
            return Fail(error, "sequence names a missing frame");

    CursorAnimation result;
    result.frames = std::move(frames);
    for (std::size_t step = 0; step < sequence.size(); ++step) {
        std::uint32_t jiffies = step < rates.size() ? rates[step] : defaultRate;
        if (jiffies == 0)
            jiffies = 1;
        if (jiffies > 60 * 60)
            jiffies = 60 * 60;  // an hour per step is as good as frozen
        result.sequence.push_back(static_cast<int>(sequence[step]));
        result.stepDurations.push_back(jiffies * kJiffyMs / 60);
    }
    animation = std::move(result);
    return true;
}
