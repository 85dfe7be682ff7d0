#include "core/ResourceManager.h"

#include "core/Log.h"
#include "core/MappedFile.h"

#include <algorithm>
#include <cstring>

namespace {

std::unique_ptr<ResourceManager> gResourceManager;

}  // namespace

ResourceManager::ResourceManager(const char* resourcePrefix, bool usePack)
{
    if (!resourcePrefix)
        resourcePrefix = "";
    std::size_t length = std::min(std::strlen(resourcePrefix), sizeof prefix - 1);
    std::memcpy(prefix, resourcePrefix, length);
    prefix[length] = 0;
    prefixLength = static_cast<int>(length);
    AddCaseInsensitiveRoot(prefix);
    if (usePack)
        LogError("ResourceManager: resource packs are not available; serving loose files; prefix=%s", prefix);
    if (!FileExists(prefix))
        LogError("ResourceManager prefix '%s' does not exist", prefix);
}

std::string ResourceManager::ResolveName(const char* name) const
{
    char path[kMaxPath];
    if (IsAbsolutePath(name)) {
        std::size_t length = std::min(std::strlen(name), sizeof path - 1);
        std::memcpy(path, name, length);
        path[length] = 0;
    } else {
        JoinPath(path, sizeof path, prefix, name);
    }
    return path;
}

MappedView* ResourceManager::OpenMapped(const char* name) const
{
    return OpenMappedFile(ResolveName(name).c_str());
}

void ResourceManager::ReleaseMapped(MappedView* view) const
{
    CloseMappedFile(static_cast<MappedFile*>(view));
}

bool ResourceManager::ExistsInPack(const char*) const
{
    return false;
}

std::FILE* ResourceManager::OpenFile(const char* name, const char* mode) const
{
    const std::string path = ResolvePath(ResolveName(name).c_str());
    // Reading goes through the check for regular files; writes belong to the safe writer.
    if (mode && mode[0] == 'r' && !std::strchr(mode, '+'))
        return OpenFileStreamForReading(path.c_str());
    return std::fopen(path.c_str(), mode);
}

std::unique_ptr<char[]> ResourceManager::ReadWhole(const char* name, std::size_t& size, bool terminate) const
{
    size = 0;
    std::string path = ResolveName(name);
    bool refused = false;
    std::FILE* file = OpenFileStreamForReading(ResolvePath(path.c_str()).c_str(), &refused);
    if (!file) {
        if (!refused)
            LogError("Failed to open file: %s", path.c_str());
        return nullptr;
    }
    std::unique_ptr<char[]> buffer;
    if (std::fseek(file, 0, SEEK_END) != 0) {
        LogError("fseek(SEEK_END) failed: file=%s", path.c_str());
    } else if (long end = std::ftell(file); end < 0) {
        LogError("ftell failed: file=%s", path.c_str());
    } else if (std::fseek(file, 0, SEEK_SET) != 0) {
        LogError("fseek(SEEK_SET) failed: file=%s", path.c_str());
    } else {
        std::size_t length = static_cast<std::size_t>(end);
        buffer.reset(new char[length + (terminate ? 1 : 0) + (length == 0 ? 1 : 0)]);
        if (std::fread(buffer.get(), 1, length, file) != length) {
            LogError("fread failed: file=%s", path.c_str());
            buffer.reset();
        } else {
            if (terminate)
                buffer[length] = 0;
            size = length;
        }
    }
    std::fclose(file);
    return buffer;
}

std::unique_ptr<char[]> ResourceManager::ReadFile(const char* name, std::size_t& size) const
{
    return ReadWhole(name, size, false);
}

std::unique_ptr<char[]> ResourceManager::ReadTextFile(const char* name) const
{
    std::size_t size = 0;
    return ReadWhole(name, size, true);
}

ResourceManager* CreateResourceManager(const char* prefix)
{
    gResourceManager = std::make_unique<ResourceManager>(prefix, false);
    return gResourceManager.get();
}

void DestroyResourceManager()
{
    gResourceManager.reset();
}

ResourceManager* GetResourceManager()
{
    return gResourceManager.get();
}
