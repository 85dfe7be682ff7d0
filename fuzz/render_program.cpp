// Finds the vertex and fragment programs of arbitrary program file texts: the text handed to
// the driver must lie inside the file and run from its header through "END".

#include "render/Program.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);  // terminated, as files are read
    const char* begin = text.c_str();
    const char* end = begin + std::strlen(begin);
    for (unsigned target : {ProgramCache::kVertexTarget, ProgramCache::kFragmentTarget}) {
        const std::string_view program = ProgramCache::FindProgramText(target, begin);
        if (program.data() < begin || program.data() + program.size() > end)
            __builtin_trap();
        if (!program.empty() && (program.substr(0, 2) != "!!" || program.substr(program.size() - 3) != "END"))
            __builtin_trap();
    }
    return 0;
}
