// Feeds arbitrary bytes to the pack catalogue reader. A catalogue it accepts must write back to
// the same bytes' meaning: reading the written form gives the same catalogue.

#include "core/PackCatalogue.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::uint32_t kKey = 0x5a17c3e9;
    PackCatalogue catalogue;
    if (!ReadPackCatalogue(data, size, kKey, "fuzz", &catalogue))
        return 0;
    std::vector<unsigned char> written = WritePackCatalogue(catalogue, kKey);
    PackCatalogue again;
    if (!ReadPackCatalogue(written.data(), written.size(), kKey, "fuzz", &again) ||
        again.packIds != catalogue.packIds || again.entries != catalogue.entries ||
        again.unused != catalogue.unused ||
        std::memcmp(again.headerText, catalogue.headerText, sizeof again.headerText) != 0)
        std::abort();
    return 0;
}
