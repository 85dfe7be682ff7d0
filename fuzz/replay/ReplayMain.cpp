// Replays inputs through a fuzz target's entry point without libFuzzer, so that the normal build
// runs every target over its committed seeds (a ctest per target):
//
//     fuzz_replay_core_data_parse fuzz/seeds/core_data_parse [more files or folders]
//
// Each argument is a file or a folder of files (read in byte order of their names). Every input
// is handed to LLVMFuzzerTestOneInput once, after LLVMFuzzerInitialize when the target has one.
// Prints "replayed N inputs" and exits 0; a target that crashes ends the process as it would
// under libFuzzer. No inputs at all is a failure (exit 1): a seed folder must not be empty.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

bool ReadWhole(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return false;
    bytes.clear();
    std::uint8_t block[65536];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;)
        bytes.insert(bytes.end(), block, block + n);
    std::fclose(in);
    return true;
}

void Collect(const std::string& path, std::vector<std::string>& files)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return;
    if (!S_ISDIR(status.st_mode)) {
        files.push_back(path);
        return;
    }
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.')
            names.push_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        Collect(path + "/" + name, files);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        Collect(argv[i], files);
    if (files.empty()) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 1;
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::uint8_t> bytes;
    int replayed = 0;
    for (const std::string& file : files) {
        if (!ReadWhole(file, bytes)) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        // A copy of exactly the input's size, so that a read past it shows under the sanitizers.
        std::vector<std::uint8_t> input(bytes);
        LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
        ++replayed;
    }
    std::printf("replayed %d inputs\n", replayed);
    return 0;
}
