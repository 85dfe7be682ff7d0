// Decodes arbitrary text (the user-editable "guideState" setting) into the fixed buffer its
// reader uses, and walks it group by group: nothing may be written or read past the ends.

#include "core/Base64.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::uint8_t out[128];
    std::size_t length = 0;
    Base64Decode(text.c_str(), out, sizeof out, &length);
    if (length > sizeof out)
        __builtin_trap();
    Base64Reader reader(text.c_str());
    for (int groups = 0; !reader.AtEnd() && groups < 100000; ++groups)
        reader.Next();
    return 0;
}
