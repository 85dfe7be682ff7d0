// The AVI reader and converter on any bytes: the state machine must neither crash, hang nor
// read outside its buffers; a conversion that fails leaves no destination and no ".tmp".
#include "core/Log.h"
#include "fuzz/ScratchFolder.h"
#include "tools/AviConverter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Directory()
{
    const std::string& directory = ScratchFolder("fuzz-avi");
    if (directory.empty())
        std::abort();
    return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string source = Directory() + "/source.avi";
    const std::string destination = Directory() + "/movie.qvm";
    std::FILE* file = std::fopen(source.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
    std::remove(destination.c_str());
    AviConverter converter;
    const bool ok = converter.Convert(source.c_str(), destination.c_str(), -1, -1);
    if (std::FILE* leftover = std::fopen((destination + ".tmp").c_str(), "rb")) {
        std::fclose(leftover);
        std::abort();
    }
    std::FILE* result = std::fopen(destination.c_str(), "rb");
    if ((result != nullptr) != ok)
        std::abort();
    if (result)
        std::fclose(result);
    return 0;
}
