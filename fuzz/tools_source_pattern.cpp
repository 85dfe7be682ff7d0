// The resource build's "src" patterns on arbitrary text: the pattern up to the first line end,
// the path after it. Matching must end quickly whatever the two hold (no backtracking that
// grows with the number of "*"); a plain file name names itself, and "*" names every one.
#include "tools/resourcebuild/ResourceBuild.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t end = text.find('\n');
    if (end == std::string::npos)
        return 0;
    const std::string pattern = text.substr(0, end).c_str();
    const std::string path = text.substr(end + 1).c_str();
    MatchesSourcePattern(pattern.c_str(), path.c_str());
    const bool plainName = !path.empty() && path != "." && path.find_first_of("/\\*?") == std::string::npos;
    if (plainName && (!MatchesSourcePattern(path.c_str(), path.c_str()) || !MatchesSourcePattern("*", path.c_str())))
        __builtin_trap();
    return 0;
}
