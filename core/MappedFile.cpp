#include "core/MappedFile.h"

#include "core/FileSystem.h"
#include "core/Log.h"

#include <cerrno>
#include <limits>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The views are 32-bit sized: a larger file is refused as too big to map.
constexpr std::uint64_t kMaxMappedSize = std::numeric_limits<std::uint32_t>::max();

bool MapFileView(MappedFile& map, const std::string& path)
{
    map.file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (map.file < 0) {
        LogError("Failed to open file (0x%x)", errno);
        return false;
    }
    struct stat st;
    if (::fstat(map.file, &st) != 0) {
        LogError("Failed to get file size (0x%x)", errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        LogError("Failed to open file (0x%x)", EISDIR);
        return false;
    }
    if (st.st_size <= 0 || static_cast<std::uint64_t>(st.st_size) > kMaxMappedSize) {
        LogError("Failed to create file mapping (0x%x)", st.st_size <= 0 ? EINVAL : EFBIG);
        return false;
    }
    void* view = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, map.file, 0);
    if (view == MAP_FAILED) {
        LogError("Failed to map view of file (0x%x)", errno);
        return false;
    }
    map.data = static_cast<const unsigned char*>(view);
    map.size = static_cast<std::uint32_t>(st.st_size);
    return true;
}

}  // namespace

MappedFile* OpenMappedFile(const char* path)
{
    auto* map = new MappedFile();
    if (!path || !MapFileView(*map, ResolvePath(path))) {
        LogError("Failed to open memory map for '%s'", path ? path : "");
        CloseMappedFile(map);
        return nullptr;
    }
    return map;
}

void CloseMappedFile(MappedFile* mappedFile)
{
    if (!mappedFile)
        return;
    if (mappedFile->data && ::munmap(const_cast<unsigned char*>(mappedFile->data), mappedFile->size) != 0)
        LogError("Failed to unmap view of file");
    if (mappedFile->file >= 0 && ::close(mappedFile->file) != 0)
        LogError("Failed to close file handle");
    delete mappedFile;
}
