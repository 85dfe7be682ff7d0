// libFuzzer target: the .tex parser over arbitrary bytes, held in a buffer of exactly their
// size. An accepted header must describe only bytes inside the buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "render/Image.h"

// Every byte is read into a sum; storing it keeps the loop from being optimised away.
volatile unsigned gSink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<std::uint8_t[]> file(new std::uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(file.get(), data, size);
    ImageInfo info;
    info.SetDefaults();
    if (!info.ParseTex(file.get(), size))
        return 0;
    Image image;
    image.CopyFrom(info);
    unsigned sum = 0;
    for (std::size_t i = 0; i < image.info.GetDataSize(); ++i)
        sum += image.info.data[i];
    gSink = sum;
    return 0;
}
