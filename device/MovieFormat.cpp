/*
 * Checks a movie held in memory before playback and reads its frame table. CheckMovie copies the
 * header out, then tests formats, layout and table in that order, stopping at the first failure.
 * Later tests lean on earlier ones: the table is read only once it is known to lie within the
 * data. MovieTableEntry checks no bounds, so its callers must keep the index below entryCount.
 */
#include "device/MovieFormat.h"

#include <cstring>

std::uint32_t MovieTableEntry(const void* table, std::uint32_t index)
{
    std::uint32_t value;
    // The table starts at byte 250, which is not a multiple of 4, hence the copy. Widening index
    // first keeps the product from wrapping at 32 bits where size_t is 64 bits.
    std::memcpy(&value, static_cast<const unsigned char*>(table) + std::size_t{index} * 4, 4);
    return value;
}

bool CheckMovie(const void* data, std::size_t size, const char** reason)
{
    auto fail = [reason](const char* why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (!data || size < kMovieHeaderSize)
        return fail("shorter than the header");
    MovieHeader header;
    std::memcpy(&header, data, sizeof header);

    if (header.audioFormat.formatTag != kWaveFormatPcm && header.audioFormat.formatTag != kWaveFormatAc3)
        return fail("unknown audio format");
    if (header.videoFormat.compression != kFourCcXvid)
        return fail("video is not XVID");
    if (header.videoFormat.width <= 0 || header.videoFormat.height <= 0 ||
        static_cast<std::uint32_t>(header.videoFormat.width) > kMovieMaxDimension ||
        static_cast<std::uint32_t>(header.videoFormat.height) > kMovieMaxDimension)
        return fail("picture size out of range");
    if (header.main.microSecPerFrame < kMovieMinMicroSecPerFrame)
        return fail("frame duration too short");

    // The layout, in 64 bits so that no sum wraps.
    const std::uint64_t entries = header.entryCount;
    // A movie of 100 frames has 102 entries, so its table ends at 250 + 408 = 658, where the audio
    // must start.
    const std::uint64_t tableEnd = kMovieHeaderSize + 4 * entries;
    if (entries < 3 || tableEnd > size)
        return fail("frame table outside the file");
    if (header.audioDataOffset != tableEnd)
        return fail("audio data not after the table");
    const std::uint64_t audioEnd = std::uint64_t{header.audioDataOffset} + header.audioDataSize;
    if (audioEnd > size || header.videoDataOffset != audioEnd)
        return fail("video data not after the audio data");
    if (std::uint64_t{header.videoDataOffset} + header.videoDataSize > size)
        return fail("video data outside the file");
    // At least 3 entries were required above, so entries - 2 cannot wrap; 3 entries allow one
    // frame.
    if (header.main.totalFrames == 0 || header.main.totalFrames > entries - 2)
        return fail("frame count does not match the table");

    const unsigned char* table = static_cast<const unsigned char*>(data) + kMovieHeaderSize;
    if (MovieTableEntry(table, 0) != 0)
        return fail("frame table does not start at 0");
    std::uint32_t previous = 0;
    for (std::uint32_t i = 1; i < header.entryCount; ++i) {
        const std::uint32_t entry = MovieTableEntry(table, i);
        if (entry < previous || entry > header.videoDataSize)
            return fail("frame table not increasing inside the video data");
        // The order test above keeps this subtraction from wrapping. The limit is 4194304 - 64 =
        // 4194240 bytes; two equal entries pass as a frame of no bytes.
        if (entry - previous > kVideoInputCapacity - kVideoInputPadding)
            return fail("frame larger than the decoder's input");
        previous = entry;
    }
    if (previous != header.videoDataSize)
        return fail("frame table does not end at the video size");
    return true;
}
