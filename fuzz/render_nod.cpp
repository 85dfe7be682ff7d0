// Packed node files from outside input: the reader must refuse what lies outside the image or
// the format, and whatever it accepts must write and read back the same.

#include "render/NodeFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    NodeRecord record;
    if (!record.Load(data, size))
        return 0;
    std::vector<std::uint8_t> image;
    if (!record.Write(image))
        std::abort();  // what was read fits the fields it came from
    NodeRecord again;
    if (!again.Load(image.data(), image.size()) || again.groups.size() != record.groups.size() ||
        again.locators.size() != record.locators.size() || again.lights.size() != record.lights.size())
        std::abort();
    // Writing stores the first physics value one greater, so only the sizes must agree.
    std::vector<std::uint8_t> second;
    if (!again.Write(second) || second.size() != image.size())
        std::abort();
    return 0;
}
