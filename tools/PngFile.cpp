#include "tools/PngFile.h"

#include "device/Screenshot.h"

#include <cstring>
#include <vector>

bool WriteBgrPng(const char* path, const unsigned char* bgr, int width, int height)
{
    // The engine's writer takes its rows bottom-up, as GL reads them.
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> flipped(row * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(flipped.data() + row * static_cast<std::size_t>(height - 1 - y), bgr + row * static_cast<std::size_t>(y), row);
    return WritePngFile(path, width, height, flipped.data());
}
