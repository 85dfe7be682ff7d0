/*
 * Turns RGBA pictures into the bytes of Windows cursor, icon and animated cursor files. The data
 * passes through layers: a picture becomes a DIB, DIBs are packed behind a directory into a cursor
 * file, and whole cursor files become the frames of a RIFF list. Each builder assembles its result
 * in a local buffer and moves it to the output argument only on success, so a refused call leaves
 * the caller's buffer as it was. Saving is a separate last step, and the functions share nothing
 * but constants.
 */
#include "tools/cursors/CursorWriter.h"

#include "core/SafeFile.h"
#include "core/Log.h"

#include <utility>

namespace {

// These record sizes must equal what the matching Put calls emit, because size fields and image
// offsets are computed from them.
constexpr std::uint32_t kBitmapInfoHeaderSize = 40;
constexpr std::size_t kIconDirSize = 6;
constexpr std::size_t kIconDirEntrySize = 16;
constexpr std::uint32_t kAnimationHeaderSize = 36;
constexpr std::uint32_t kAnimationIsIcon = 1;       // frames are ".cur" files, not raw bitmaps
constexpr std::uint32_t kAnimationHasSequence = 2;  // a "seq " chunk orders the steps
constexpr std::size_t kMaxFrames = 256;             // what the game's reader takes
// Larger than the frame limit because a sequence may show the same frame many times.
constexpr std::size_t kMaxSteps = 4096;

// Low byte first, as these formats require: 0x1234 becomes 34 12. Higher bits are dropped, so
// callers must bound the value beforehand.
void Put16(CursorBytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(CursorBytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Copies exactly four characters and no terminator, so a shorter tag has to be padded with spaces,
// as "seq " is.
void PutTag(CursorBytes& b, const char* tag)
{
    b.insert(b.end(), tag, tag + 4);
}

// A RIFF chunk: tag, size, body, and a pad byte after an odd-sized body.
void PutChunk(CursorBytes& b, const char* tag, const CursorBytes& body)
{
    PutTag(b, tag);
    // The size leaves out the pad byte: a 5-byte body is recorded as 5 but takes 8 + 6 = 14 bytes
    // with its header. Readers skip to the next even offset, so without the pad they would miss
    // the following tag.
    Put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1)
        b.push_back(0);
}

// The lower bound must hold before sizes are cast to unsigned types; the upper one keeps a picture
// to 256 * 256 * 4 = 262144 bytes, far from any overflow.
bool ValidSize(int width, int height)
{
    return width >= 1 && width <= CursorPicture::kMaxSize && height >= 1 && height <= CursorPicture::kMaxSize;
}

}  // namespace

bool BuildCursorImage(const CursorPicture& picture, CursorPixels pixels, CursorBytes& image)
{
    if (!ValidSize(picture.width, picture.height)) {
        LogError("CursorWriter: picture size out of range; width=%d height=%d", picture.width, picture.height);
        return false;
    }
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const std::size_t height = static_cast<std::size_t>(picture.height);
    // At does no bounds check, so this equality is what keeps the pixel loops inside the vector.
    if (picture.rgba.size() != width * height * 4) {
        LogError("CursorWriter: picture bytes do not match its size; bytes=%zu width=%d height=%d",
                 picture.rgba.size(), picture.width, picture.height);
        return false;
    }
    const int bits = pixels == CursorPixels::Bgr24 ? 24 : 32;
    // DIB rows are padded to whole 32-bit words. At width 33 and 24 bits, 99 colour bytes become
    // (792 + 31) / 32 * 4 = 100, and the one-bit mask row takes 8.
    const std::size_t colorStride = (width * bits + 31) / 32 * 4;
    const std::size_t maskStride = (width + 31) / 32 * 4;

    CursorBytes b;
    b.reserve(kBitmapInfoHeaderSize + (colorStride + maskStride) * height);
    Put32(b, kBitmapInfoHeaderSize);
    Put32(b, static_cast<std::uint32_t>(width));
    // A DIB inside a cursor or icon states twice its height: a 32-pixel picture says 64 here,
    // while its directory entry still says 32.
    Put32(b, static_cast<std::uint32_t>(height * 2));  // the colour bits and the mask
    Put16(b, 1);                                       // planes
    Put16(b, static_cast<unsigned>(bits));
    for (int i = 0; i < 6; ++i)  // no compression; image size, resolution and palette unused
        Put32(b, 0);
    // The test reads row before the decrement, so a height of 32 visits 31 down to 0 and the
    // unsigned counter is not used after it wraps.
    for (std::size_t row = height; row-- > 0;) {  // bottom-up
        const std::size_t start = b.size();
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t* p = picture.At(static_cast<int>(x), static_cast<int>(row));
            b.push_back(p[2]);
            b.push_back(p[1]);
            b.push_back(p[0]);
            // A 32-bit pixel needs its fourth byte even in the mask-only style, where 0 leaves
            // transparency to the mask.
            if (bits == 32)
                b.push_back(pixels == CursorPixels::Bgra32 ? p[3] : 0);
        }
        b.resize(start + colorStride, 0);
    }
    for (std::size_t row = height; row-- > 0;) {
        const std::size_t start = b.size();
        b.resize(start + maskStride, 0);
        // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1. Only
        // alpha 0 sets a bit, so a pixel of alpha 1 counts as opaque here.
        for (std::size_t x = 0; x < width; ++x)
            if (picture.At(static_cast<int>(x), static_cast<int>(row))[3] == 0)
                b[start + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    image = std::move(b);
    return true;
}

bool BuildCursorFile(const std::vector<CursorFileEntry>& entries, CursorBytes& file, bool icon)
{
    // The directory stores the count in 16 bits.
    if (entries.empty() || entries.size() > 0xFFFF) {
        LogError("CursorWriter: bad image count; count=%zu", entries.size());
        return false;
    }
    std::size_t total = kIconDirSize + kIconDirEntrySize * entries.size();
    for (const CursorFileEntry& e : entries) {
        if (!ValidSize(e.width, e.height) || e.image.empty()) {
            LogError("CursorWriter: bad image; width=%d height=%d bytes=%zu", e.width, e.height, e.image.size());
            return false;
        }
        // Valid positions run from 0 to size - 1, so a 32-pixel picture accepts 31 but not 32.
        // Icons skip the test because their hot spot is not written.
        if (!icon && (e.hotspotX < 0 || e.hotspotX >= e.width || e.hotspotY < 0 || e.hotspotY >= e.height)) {
            LogError("CursorWriter: hot spot outside the picture; x=%d y=%d width=%d height=%d", e.hotspotX,
                     e.hotspotY, e.width, e.height);
            return false;
        }
        total += e.image.size();
        // Sizes and offsets are 32-bit fields; bounding the running total here means the casts
        // below lose nothing.
        if (total > 0xFFFFFFFFu) {
            LogError("CursorWriter: images too large for one file; bytes=%zu", total);
            return false;
        }
    }

    CursorBytes b;
    b.reserve(total);
    Put16(b, 0);
    Put16(b, icon ? 1 : 2);
    Put16(b, static_cast<unsigned>(entries.size()));
    // Offsets count from the start of the file, so the first image follows the whole directory:
    // with two entries it is at 6 + 2 * 16 = 38, and the second at 38 plus the first one's size.
    std::uint32_t offset = static_cast<std::uint32_t>(kIconDirSize + kIconDirEntrySize * entries.size());
    for (const CursorFileEntry& e : entries) {
        b.push_back(static_cast<std::uint8_t>(e.width == 256 ? 0 : e.width));  // 0 says 256
        b.push_back(static_cast<std::uint8_t>(e.height == 256 ? 0 : e.height));
        b.push_back(0);  // colour count: not a palette image
        b.push_back(0);
        // An icon's two fields are planes and bits per pixel; a cursor's are its hot spot.
        Put16(b, icon ? 1 : static_cast<unsigned>(e.hotspotX));
        Put16(b, icon ? 32 : static_cast<unsigned>(e.hotspotY));
        Put32(b, static_cast<std::uint32_t>(e.image.size()));
        Put32(b, offset);
        offset += static_cast<std::uint32_t>(e.image.size());
    }
    // Must follow the same order as the directory loop, which worked out the offsets from it.
    for (const CursorFileEntry& e : entries)
        b.insert(b.end(), e.image.begin(), e.image.end());
    file = std::move(b);
    return true;
}

bool BuildSimpleCursor(const CursorPicture& picture, int hotspotX, int hotspotY, CursorBytes& file, CursorPixels pixels)
{
    CursorFileEntry entry;
    entry.width = picture.width;
    entry.height = picture.height;
    entry.hotspotX = hotspotX;
    entry.hotspotY = hotspotY;
    // The picture is checked by the first call and the hot spot by the second, which is skipped if
    // the first fails.
    return BuildCursorImage(picture, pixels, entry.image) && BuildCursorFile({entry}, file);
}

bool BuildAnimatedCursorFile(const std::vector<CursorBytes>& frames, std::uint32_t defaultRate,
                             const std::vector<std::uint32_t>& rates, const std::vector<std::uint32_t>& sequence,
                             CursorBytes& file)
{
    if (frames.empty() || frames.size() > kMaxFrames) {
        LogError("CursorWriter: bad frame count; frames=%zu", frames.size());
        return false;
    }
    // Rates are counted per step, not per frame: three frames with the sequence 0, 1, 2, 1 make
    // four steps and need four rates, if any are given.
    const std::size_t steps = sequence.empty() ? frames.size() : sequence.size();
    if (steps > kMaxSteps) {
        LogError("CursorWriter: too many steps; steps=%zu", steps);
        return false;
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // A frame is a whole ".cur" file: reserved 0, type 2.
        if (frames[i].size() < kIconDirSize || frames[i][0] != 0 || frames[i][1] != 0 || frames[i][2] != 2 ||
            frames[i][3] != 0) {
            LogError("CursorWriter: frame is not a cursor file; frame=%zu", i);
            return false;
        }
    }
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        if (sequence[i] >= frames.size()) {
            LogError("CursorWriter: sequence names a missing frame; step=%zu frame=%u", i, sequence[i]);
            return false;
        }
    }
    if (!rates.empty() && rates.size() != steps) {
        LogError("CursorWriter: rates do not match the steps; rates=%zu steps=%zu", rates.size(), steps);
        return false;
    }
    // Checked even when rates are given, since the header carries it either way.
    if (defaultRate == 0) {
        LogError("CursorWriter: rate of 0 jiffies; step=default");
        return false;
    }
    for (std::size_t i = 0; i < rates.size(); ++i) {
        if (rates[i] == 0) {
            LogError("CursorWriter: rate of 0 jiffies; step=%zu", i);
            return false;
        }
    }

    CursorBytes header;
    Put32(header, kAnimationHeaderSize);
    Put32(header, static_cast<std::uint32_t>(frames.size()));
    Put32(header, static_cast<std::uint32_t>(steps));
    for (int i = 0; i < 4; ++i)  // width, height, bits, planes: only for raw bitmap frames
        Put32(header, 0);
    Put32(header, defaultRate);
    // The sequence flag and the "seq " chunk below depend on the same test, and must stay in
    // agreement.
    Put32(header, kAnimationIsIcon | (sequence.empty() ? 0u : kAnimationHasSequence));

    CursorBytes b;
    PutTag(b, "RIFF");
    Put32(b, 0);  // set below
    PutTag(b, "ACON");
    PutChunk(b, "anih", header);
    if (!rates.empty()) {
        CursorBytes body;
        for (std::uint32_t r : rates)
            Put32(body, r);
        PutChunk(b, "rate", body);
    }
    if (!sequence.empty()) {
        CursorBytes body;
        for (std::uint32_t s : sequence)
            Put32(body, s);
        PutChunk(b, "seq ", body);
    }
    // The list's type tag is part of its body, so it goes in before the frames and is counted in
    // the chunk's size.
    CursorBytes list;
    PutTag(list, "fram");
    for (const CursorBytes& frame : frames)
        PutChunk(list, "icon", frame);
    PutChunk(b, "LIST", list);
    // The RIFF size excludes its own tag and size field, so a 1000-byte file records 992. Each
    // inner chunk is smaller than the whole, so this test also refuses any file in which an inner
    // size was cut to 32 bits.
    if (b.size() - 8 > 0xFFFFFFFFu) {
        LogError("CursorWriter: animation too large; bytes=%zu", b.size());
        return false;
    }
    const std::uint32_t riffSize = static_cast<std::uint32_t>(b.size() - 8);
    // Fills in the placeholder at bytes 4 to 7, low byte first like Put32.
    for (int i = 0; i < 4; ++i)
        b[4 + i] = static_cast<std::uint8_t>(riffSize >> (8 * i));
    file = std::move(b);
    return true;
}

bool SaveCursorBytes(const char* path, const CursorBytes& bytes)
{
    // Refused before the write, so an empty result cannot replace an existing file.
    if (bytes.empty()) {
        LogError("CursorWriter: nothing to write; file=%s", path);
        return false;
    }
    return WriteFileReplacing(path, bytes.data(), bytes.size());
}
