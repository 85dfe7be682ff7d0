// The resource build of a "mod" data folder, as the game runs it at start when it finds one: a
// data file brought into line with its schema type ("data"), and one copied as it stands
// ("file"), both from the input, with a type table from the input as the schema. Whatever the
// input, the build must not crash or hang, and every data file it writes must pass its own check
// line (the game would otherwise call the build's own output damaged); a copy keeps the text.
//
// Input: the type table's text, a 0x00 byte, the data file's text (no 0x00 byte: the game's
// files have none). Without the 0x00 byte the whole input is the data file.

#include "core/DataCheck.h"
#include "core/FileSystem.h"
#include "tools/resourcebuild/ResourceBuild.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

std::string gScratch;

void Write(const std::string& path, std::string_view bytes)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A built data file: its check line holds, and it is not empty of one.
void ExpectIntact(const std::string& path)
{
    const std::string built = Read(path);
    if (built.empty())
        return;   // not written (the build said why)
    const DataCheck check = CheckBuiltData(built.data(), built.size());
    if (check.result == DataCheckResult::Damaged) {
        std::fprintf(stderr, "the build wrote %s that fails its own check: %s\n", path.c_str(), check.problem.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    gScratch = std::string(shm) + "/fuzz_tools_data_build." + std::to_string(getpid());
    if (std::system(("rm -rf '" + gScratch + "' && mkdir -p '" + gScratch + "/mod/Data'").c_str()) != 0)
        std::abort();
    std::atexit([] { std::system(("rm -rf '" + gScratch + "'").c_str()); });
    Write(gScratch + "/mod/resource.g", "subDir\r\n    src Data\r\n");
    Write(gScratch + "/mod/Data/resource.g", "data\r\n    src table.g\r\nfile\r\n    src copy.g\r\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view types;
    const std::size_t split = input.find('\0');
    if (split != std::string_view::npos) {
        types = input.substr(0, split);
        input.remove_prefix(split + 1);
        if (input.find('\0') != std::string_view::npos)
            return 0;
    }
    const std::string source = gScratch + "/mod/Data/";
    Write(source + "type.g", types);
    Write(source + "table.g", input);
    Write(source + "copy.g", input);

    const std::string out = gScratch + "/Resource";
    BuildOptions options;
    AddResourceBuildCommands(options);
    options.forceAll = true;
    RunResourceBuild(options, (gScratch + "/mod").c_str(), out.c_str(), nullptr);

    ExpectIntact(out + "/Data/table.g");
    ExpectIntact(out + "/Data/copy.g");
    const std::string copy = Read(out + "/Data/copy.g");
    if (!copy.empty() && input.substr(0, 3) != "ecd") {
        const DataCheck check = CheckBuiltData(copy.data(), copy.size());
        std::string_view text(input);
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3);
        if (std::string_view(copy).substr(check.lineLength) != text) {
            std::fprintf(stderr, "the copy is not the source's text\n");
            std::abort();
        }
    }
    return 0;
}
