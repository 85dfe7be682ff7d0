#pragma once
// How the movie player reaches its file: a read-only map of the whole file, given back when
// the movie closes.

#include <cstdint>

struct MappedView {
    const unsigned char* data = nullptr;  // first byte of the file
    std::uint32_t size = 0;               // bytes
};

// The map of the movie file at path under the resource directory; null when it cannot be had.
MappedView* MapMovieFile(const char* path);
void ReleaseMovieFile(MappedView* view);
