// A thread's "stat" line as the system gives it, on arbitrary bytes.
#include "platform/ThreadTimes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t ticks = 0;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    if (ParseThreadStat(line, ticks)) {
        // An accepted line has a name: its closing parenthesis.
        if (line.find(')') == std::string_view::npos)
            __builtin_trap();
    }
    return 0;
}
