// libFuzzer target: the PNG reader over arbitrary bytes.

#include "ImageReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzImageReader([&](Image& image) { image.ReadPng(data, size, "fuzz.png"); });
}
