#pragma once
// The body shared by the image readers' libFuzzer targets: a refusal is an Error; anything else
// must leave a complete picture whose every byte can be read (and decoded, when compressed).

#include <cstddef>
#include <cstdint>

#include "core/Error.h"
#include "render/Image.h"

// Every byte is read into a sum; storing it keeps the loop from being optimised away.
inline volatile unsigned gImageFuzzSink;

template <typename Read>
int FuzzImageReader(Read read)
{
    Image image;
    try {
        read(image);
    } catch (const Error&) {
        return 0;
    }
    unsigned sum = 0;
    for (std::size_t i = 0; i < image.info.GetDataSize(); ++i)
        sum += image.info.data[i];
    if (IsCompressedFormat(image.info.format)) {
        Image decoded;
        decoded.Decompress(image);
        sum += decoded.info.data[0];
    }
    gImageFuzzSink = sum;
    return 0;
}
