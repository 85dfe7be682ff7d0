// libFuzzer target: the BMP reader over arbitrary bytes. A refusal is an Error; anything else
// must leave a complete picture whose every byte can be read.

#include <cstddef>
#include <cstdint>

#include "core/Error.h"
#include "render/Image.h"

// Every byte is read into a sum; storing it keeps the loop from being optimised away.
volatile unsigned gSink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Image image;
    try {
        image.ReadBmp(data, size, "fuzz.bmp");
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
    gSink = sum;
    return 0;
}
