#include "core/Packer.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/SafeFile.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char kCatalogueName[] = "rz.rz";

#define PACKER_ERROR(...) (LogSetContext(LOG_ERROR, "Packer", __LINE__), LogPrintf(__VA_ARGS__))

// Writes all of size bytes at offset; false with errno set on failure.
bool WriteAt(int fd, const unsigned char* data, std::uint64_t size, std::uint64_t offset)
{
    while (size > 0) {
        ssize_t n = pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::uint64_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool ReadAt(int fd, unsigned char* data, std::uint64_t size, std::uint64_t offset)
{
    while (size > 0) {
        ssize_t n = pread(fd, data, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::uint64_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool WriteZeros(int fd, std::uint64_t size, std::uint64_t offset)
{
    static const unsigned char kZeros[kPackBlockSize] = {};
    while (size > 0) {
        std::uint64_t part = size < kPackBlockSize ? size : kPackBlockSize;
        if (!WriteAt(fd, kZeros, part, offset))
            return false;
        size -= part;
        offset += part;
    }
    return true;
}

bool IsDataFile(const char* name)
{
    return std::strcmp(GetFileExtension(name), "g") == 0;
}

}  // namespace

Packer::Packer(const PackerSettings& settings)
    : packDirectory(settings.packDirectory), tempDirectory(settings.tempDirectory), key(settings.key)
{
}

Packer::~Packer()
{
    for (auto& [name, pack] : packs) {
        if (close(pack.fd) != 0)
            PACKER_ERROR("Failed to close file handle[%s]", name.c_str());
    }
    packs.clear();
    if (tempDirectory.empty())
        return;
    DIR* dir = opendir(tempDirectory.c_str());
    if (!dir) {
        PACKER_ERROR("Failed to find the first file in [%s].", tempDirectory.c_str());
        return;
    }
    while (dirent* item = readdir(dir)) {
        std::string path = tempDirectory + "/" + item->d_name;
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (unlink(path.c_str()) != 0)
            PACKER_ERROR("Cannot remove file[%s].", path.c_str());
    }
    closedir(dir);
}

std::string Packer::PackPath(const std::string& packName) const
{
    if (packDirectory.empty())
        return packName;
    if (packDirectory.back() == '/')
        return packDirectory + packName;
    return packDirectory + "/" + packName;
}

bool Packer::Load()
{
    const std::string path = PackPath(kCatalogueName);
    const ReadableFile opened = OpenFileForReading(path.c_str());
    const int fd = opened.descriptor;
    if (fd < 0) {
        if (opened.error == ENOENT)
            return true;  // a new pack directory
        if (!opened.refused)
            PACKER_ERROR("Failed to open file[%s:0x%x]", path.c_str(), opened.error);
        return false;
    }
    struct stat info;
    std::vector<unsigned char> data;
    bool read = fstat(fd, &info) == 0;
    if (read) {
        data.resize(static_cast<std::size_t>(info.st_size));
        read = ReadAt(fd, data.data(), data.size(), 0);
    }
    close(fd);
    if (!read) {
        PACKER_ERROR("Failed to read file[%s:0x%x]", path.c_str(), errno);
        return false;
    }
    if (!ReadPackCatalogue(data.data(), data.size(), key, path.c_str(), &catalogue))
        return false;
    std::uint32_t highest = 0;
    for (const auto& [name, id] : catalogue.packIds)
        highest = id > highest ? id : highest;
    nextPackId = highest + 1;  // 0 after the last id: no new pack file can be made
    return true;
}

Packer::PackFile* Packer::GetPackFile(const std::string& packName, bool create)
{
    auto it = packs.find(packName);
    if (it != packs.end())
        return &it->second;
    const std::string path = PackPath(packName);
    const bool known = catalogue.PackId(packName) != 0;
    if (!known && (!create || nextPackId == 0)) {
        PACKER_ERROR("Cannot create pack file[%s]", path.c_str());
        return nullptr;
    }
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd < 0) {
        PACKER_ERROR("Cannot create pack file[%s]", path.c_str());
        return nullptr;
    }
    if (!known)
        catalogue.packIds[packName] = nextPackId++;
    PackFile& pack = packs[packName];
    pack.fd = fd;
    return &pack;
}

void Packer::ResizeRecord(PackEntryRecord* record, std::uint64_t size, std::uint64_t time)
{
    if (record->Capacity() - size >= kPackBlockSize) {
        PackEntryRecord rest;
        rest.packId = record->packId;
        rest.time = time;
        rest.start = record->start + PackBlockCeil(size);
        rest.end = record->end;
        catalogue.unused.push_back(rest);
    }
    record->end = record->start + size;
    record->time = time;
}

bool Packer::Add(const char* name, const void* data, std::size_t size, const std::uint64_t* time)
{
    char entryName[kPackNameSize];
    if (!name || !name[0] || !data || size == 0 || !NormalizePath(name, entryName, sizeof entryName)) {
        PACKER_ERROR("Invalid parameters in Add()");
        return false;
    }
    char packName[kPackNameSize];
    if (!PackPathForResource(entryName, packName)) {
        PACKER_ERROR("Cannot get pack filename.");
        return false;
    }
    PackFile* pack = GetPackFile(packName, true);
    if (!pack)
        return false;
    const std::uint32_t packId = catalogue.PackId(packName);
    const std::uint64_t entryTime = time ? *time : 0;

    // Where the bytes go: over the entry's own block, into a freed block, or at the end.
    auto named = catalogue.entries.find(entryName);
    bool inPlace = false;
    std::uint64_t offset = 0;
    if (named != catalogue.entries.end()) {
        if (named->second.packId != packId)
            PACKER_ERROR("A strange target pack file[%d:%s]", static_cast<int>(named->second.packId), entryName);
        else if (named->second.Capacity() >= size) {
            inPlace = true;
            offset = named->second.start;
        }
    }
    bool placed = inPlace;
    if (!placed) {
        for (const PackEntryRecord& record : catalogue.unused) {
            if (record.packId == packId && record.Capacity() >= size) {
                offset = record.start;
                placed = true;
                break;
            }
        }
    }
    if (!placed) {
        struct stat info;
        if (fstat(pack->fd, &info) != 0) {
            PACKER_ERROR("Cann't get file size[0x%x].", errno);
            return false;
        }
        // A write that failed part way may have left a partial block: start after it.
        offset = static_cast<std::uint64_t>(info.st_size);
        if (offset % kPackBlockSize != 0)
            offset = PackBlockCeil(offset);
    }

    std::unique_ptr<unsigned char[]> enciphered;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (IsDataFile(entryName)) {
        enciphered.reset(new unsigned char[size]);
        std::memcpy(enciphered.get(), data, size);
        PackCipherBlock(enciphered.get(), size, key);
        bytes = enciphered.get();
    }
    bool written = WriteAt(pack->fd, bytes, size, offset);
    if (!written)
        PACKER_ERROR("Failed to write file[0x%x]", errno);
    else if (!(written = WriteZeros(pack->fd, PackBlockCeil(size) - size, offset + size)))
        PACKER_ERROR("Fail to fill null[0x%x].", errno);
    if (!written) {
        if (inPlace) {
            // The old bytes are partly overwritten: the entry must not be served any more.
            catalogue.unused.push_back(named->second);
            catalogue.entries.erase(named);
        }
        return false;
    }

    if (inPlace) {
        ResizeRecord(&named->second, size, entryTime);
        return true;
    }
    if (named != catalogue.entries.end()) {
        catalogue.unused.push_back(named->second);
        catalogue.entries.erase(named);
    }
    for (auto it = catalogue.unused.begin(); it != catalogue.unused.end(); ++it) {
        if (it->packId == packId && it->start == offset) {
            PackEntryRecord record = *it;
            catalogue.unused.erase(it);
            ResizeRecord(&record, size, entryTime);
            catalogue.entries[entryName] = record;
            return true;
        }
    }
    PackEntryRecord record;
    record.packId = packId;
    record.time = entryTime;
    record.start = offset;
    record.end = offset + size;
    catalogue.entries[entryName] = record;
    return true;
}

bool Packer::OpenEntry(const char* name, PackEntryHandle* handle)
{
    char entryName[kPackNameSize];
    if (!NormalizePath(name, entryName, sizeof entryName))
        return false;
    auto named = catalogue.entries.find(entryName);
    if (named == catalogue.entries.end())
        return false;
    const PackEntryRecord& record = named->second;
    const std::string* packName = catalogue.PackName(record.packId);
    if (!packName)
        return false;
    PackFile* pack = GetPackFile(*packName, false);
    if (!pack)
        return false;
    struct stat info;
    if (fstat(pack->fd, &info) != 0 || static_cast<std::uint64_t>(info.st_size) < record.end) {
        PACKER_ERROR("Entry lies beyond the end of its pack file[%s:%s]", packName->c_str(), entryName);
        return false;
    }
    const std::uint64_t size = record.Size();
    auto buffer = std::make_unique<unsigned char[]>(size ? size : 1);
    if (!ReadAt(pack->fd, buffer.get(), size, record.start)) {
        PACKER_ERROR("Failed to read file[%s:0x%x]", packName->c_str(), errno);
        return false;
    }
    if (IsDataFile(entryName))
        PackCipherBlock(buffer.get(), size, key);
    handle->data = buffer.release();
    handle->size = size;
    return true;
}

bool Packer::HasEntry(const char* name) const
{
    char entryName[kPackNameSize];
    return NormalizePath(name, entryName, sizeof entryName) && catalogue.entries.count(entryName) != 0;
}

std::uint64_t Packer::EntryTime(const char* name) const
{
    char entryName[kPackNameSize];
    if (!NormalizePath(name, entryName, sizeof entryName))
        return 0;
    auto named = catalogue.entries.find(entryName);
    return named == catalogue.entries.end() ? 0 : named->second.time;
}

bool Packer::Save()
{
    // The data goes to disk before the catalogue that points at it.
    bool flushed = true;
    for (auto& [name, pack] : packs) {
        if (pack.fd < 0) {
            PACKER_ERROR("Invalid handle[%d].", pack.fd);
            flushed = false;
        } else if (fsync(pack.fd) != 0) {
            PACKER_ERROR("Fail to flush file buffers[%d].", errno);
            flushed = false;
        }
    }
    if (!flushed)
        return false;

    SafeFileWriter out(PackPath(kCatalogueName).c_str());
    if (!out.IsOpen()) {
        PACKER_ERROR("Fail to create file[%s].", out.TempName());
        return false;
    }
    const std::vector<unsigned char> bytes = WritePackCatalogue(catalogue, key);
    if (!out.Write(bytes.data(), bytes.size()) || !out.Commit()) {
        PACKER_ERROR("Failed to write file[0x%x]", out.ErrorCode());
        return false;
    }
    return true;
}
