#include "core/MappedFile.h"

#include "core/FileSystem.h"
#include "core/Log.h"

#include <cerrno>
#include <limits>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The views are 32-bit sized: a larger file is refused as too big to map.
constexpr std::uint64_t kMaxMappedSize = std::numeric_limits<std::uint32_t>::max();

// refused is set when the path is no regular file: that was logged already, in one line.
bool MapFileView(MappedFile& map, const std::string& path, bool& refused)
{
    const ReadableFile file = OpenFileForReading(path.c_str());
    refused = file.refused;
    if (file.refused)
        return false;
    if (file.descriptor < 0) {
        LogError("Failed to open file (0x%x)", file.error);
        return false;
    }
    map.file = file.descriptor;
    if (file.size == 0 || file.size > kMaxMappedSize) {
        LogError("Failed to create file mapping (0x%x)", file.size == 0 ? EINVAL : EFBIG);
        return false;
    }
    void* view = ::mmap(nullptr, static_cast<std::size_t>(file.size), PROT_READ, MAP_PRIVATE, map.file, 0);
    if (view == MAP_FAILED) {
        LogError("Failed to map view of file (0x%x)", errno);
        return false;
    }
    map.data = static_cast<const unsigned char*>(view);
    map.size = static_cast<std::uint32_t>(file.size);
    return true;
}

}  // namespace

MappedFile* OpenMappedFile(const char* path)
{
    auto* map = new MappedFile();
    bool refused = false;
    if (!path || !MapFileView(*map, ResolvePath(path), refused)) {
        if (!refused)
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
