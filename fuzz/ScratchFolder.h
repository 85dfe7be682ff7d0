// A folder of the fuzz target's own under the system's temporary folder, made once per process
// and removed with everything in it when the process ends (a corpus replay, a fuzzing run), so
// that the targets leave nothing behind:
//
//     const std::string& scratch = ScratchFolder("fuzz-profile-file");   // /tmp/fuzz-profile-file-XXXXXX
//     if (scratch.empty() || chdir(scratch.c_str()) != 0) std::abort();
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fuzz_detail {

struct ScratchFolderOwner {
    std::string path;
    ~ScratchFolderOwner()
    {
        if (path.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// A new folder from the pattern "<temporary folder>/<prefix>-XXXXXX"; empty when none was made.
inline std::string MakeScratchFolder(const char* prefix)
{
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / (std::string(prefix) + "-XXXXXX")).string();
    if (error)
        pattern = "/tmp/" + std::string(prefix) + "-XXXXXX";
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    return mkdtemp(text.data()) ? std::string(text.data()) : std::string();
}

}  // namespace fuzz_detail

// The folder's path; empty when it could not be made. Later calls return the same folder.
inline const std::string& ScratchFolder(const char* prefix)
{
    static const fuzz_detail::ScratchFolderOwner owner{fuzz_detail::MakeScratchFolder(prefix)};
    return owner.path;
}
