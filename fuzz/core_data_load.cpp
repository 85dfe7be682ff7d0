// LoadFile of scrambled files: the input, scrambled under the "ecd" tag, is written to a file and
// loaded. The load must end without a crash, a hang or a sanitizer report, and must give the
// same tree and the same answer as parsing the plain input.

#include "core/DataNode.h"
#include "core/DataScramble.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

std::string Describe(const DataNode* node)
{
    std::string out;
    for (const DataNode* c = node->FirstChild(); c; c = c->Next()) {
        out += c->NameString();
        out += '(';
        out += Describe(c);
        out += ')';
    }
    return out;
}

const std::string& ScratchFile()
{
    static const std::string path = [] {
        const char* directory = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(directory) + "/fuzz_core_data_load." + std::to_string(getpid()) + ".g";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string image(kScrambleTag, kScrambleTagLength);
    image.append(reinterpret_cast<const char*>(data), size);
    ScrambleBytes(reinterpret_cast<unsigned char*>(image.data()) + kScrambleTagLength, size);

    const std::string& path = ScratchFile();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(image.data(), 1, image.size(), file);
    std::fclose(file);

    DataNode loaded("loaded");
    bool ok = loaded.LoadFile(path.c_str());
    DataNode parsed("parsed");
    bool okParsed = parsed.ParseBuffer(reinterpret_cast<const char*>(data), size);
    if (ok != okParsed || Describe(&loaded) != Describe(&parsed)) {
        std::fprintf(stderr, "a scrambled file loads differently from its plain text\n");
        std::abort();
    }
    unlink(path.c_str());
    return 0;
}
