// The .qvm header and frame-table check: whatever the bytes, it must neither crash nor read
// outside them, and a movie it accepts must keep every promise the player relies on.
#include "device/MovieFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy: AddressSanitizer sees a read one byte past the end.
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size ? size : 1]);
    std::memcpy(bytes.get(), data, size);
    const char* reason = nullptr;
    if (!CheckMovie(bytes.get(), size, &reason)) {
        if (!reason)
            std::abort();
        return 0;
    }
    MovieHeader header;
    std::memcpy(&header, bytes.get(), sizeof header);
    // What the player does with an accepted movie: every frame's range inside the video data.
    const unsigned char* table = bytes.get() + kMovieHeaderSize;
    for (std::uint32_t frame = 0; frame < header.main.totalFrames; ++frame) {
        const std::uint32_t from = MovieTableEntry(table, frame);
        const std::uint32_t to = MovieTableEntry(table, frame + 1);
        if (to < from || to > header.videoDataSize || to - from > kVideoInputCapacity)
            std::abort();
        volatile std::uint8_t first = to > from ? bytes[header.videoDataOffset + from] : 0;
        volatile std::uint8_t last = to > from ? bytes[header.videoDataOffset + to - 1] : 0;
        (void)first;
        (void)last;
    }
    if (header.audioDataSize > 0) {
        volatile std::uint8_t audio = bytes[header.audioDataOffset + header.audioDataSize - 1];
        (void)audio;
    }
    return 0;
}
