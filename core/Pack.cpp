#include "core/Pack.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/Packer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::unique_ptr<Packer>& ThePacker()
{
    static std::unique_ptr<Packer> packer;
    return packer;
}

const char kResourcePrefix[] = "Resource/";
constexpr std::size_t kResourcePrefixLength = sizeof kResourcePrefix - 1;

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kPackFileTimeEpochOffset = 11644473600;

}  // namespace

void PackRc4Init(PackRc4State* state, const unsigned char key[4])
{
    Rc4InitState(state, key, 4);
}

void PackRc4Crypt(unsigned char* data, std::size_t length, PackRc4State* state)
{
    // The cipher takes int lengths; a longer block goes through in pieces of one keystream.
    constexpr std::size_t kPiece = 1u << 30;
    while (length > 0) {
        const std::size_t piece = length < kPiece ? length : kPiece;
        Rc4Crypt(data, static_cast<int>(piece), state);
        data += piece;
        length -= piece;
    }
}

void PackCipherBlock(unsigned char* data, std::size_t length, std::uint32_t key)
{
    const unsigned char keyBytes[4] = {static_cast<unsigned char>(key), static_cast<unsigned char>(key >> 8),
                                       static_cast<unsigned char>(key >> 16), static_cast<unsigned char>(key >> 24)};
    PackRc4State state;
    PackRc4Init(&state, keyBytes);
    PackRc4Crypt(data, length, &state);
}

std::uint64_t PackFileTime(std::int64_t seconds, std::int64_t nanoseconds)
{
    if (seconds < -kPackFileTimeEpochOffset)
        return 0;
    return static_cast<std::uint64_t>(seconds + kPackFileTimeEpochOffset) * 10000000u +
           static_cast<std::uint64_t>(nanoseconds / 100);
}

bool PackPathForResource(const char* entryName, char* out)
{
    out[0] = 0;
    if (!entryName || std::strncmp(entryName, kResourcePrefix, kResourcePrefixLength) != 0 ||
        std::strlen(entryName) <= kResourcePrefixLength)
        return false;
    std::string rest = entryName + kResourcePrefixLength;
    if (rest.compare(0, 7, "Course/") == 0)
        rest[6] = '.';
    std::string pack = rest.substr(0, rest.find('/'));
    if (pack.size() >= 2 && pack.compare(pack.size() - 2, 2, ".g") == 0)
        pack.resize(pack.size() - 2);
    pack += ".rzf";
    if (pack.size() >= static_cast<std::size_t>(kPackNameSize))
        return false;
    std::memcpy(out, pack.c_str(), pack.size() + 1);
    return true;
}

bool NormalizePath(const char* path, char* out, std::size_t size)
{
    if (size == 0)
        return false;
    std::string result;
    const std::size_t length = std::strlen(path);
    for (std::size_t i = 0; i < length;) {
        const bool dotDotStep = path[i] == '.' && i + 1 < length && path[i + 1] == '.' &&
                                (i + 2 == length || path[i + 2] == '/' || path[i + 2] == '\\');
        if (dotDotStep && !result.empty() && result.back() == '/') {
            if (result.size() > 1) {
                // Drop the name before this "..": back to the '/' ahead of it, or to nothing.
                std::size_t previous = result.find_last_of('/', result.size() - 2);
                result.resize(previous == std::string::npos ? 0 : previous + 1);
            }
            i += 2;
            if (i < length)
                ++i;  // its separator
            continue;
        }
        result += path[i] == '\\' ? '/' : path[i];
        ++i;
    }
    const bool fits = result.size() < size;
    const std::size_t copied = fits ? result.size() : size - 1;
    std::memcpy(out, result.data(), copied);
    out[copied] = 0;
    return fits;
}

const char* GetFileExtension(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot ? dot + 1 : name + std::strlen(name);
}

bool PackCreate(const PackerSettings& settings)
{
    if (ThePacker())
        return false;
    auto packer = std::make_unique<Packer>(settings);
    if (!packer->Load())
        return false;
    ThePacker() = std::move(packer);
    return true;
}

bool PackAddFile(const char* entryName, const char* diskFile)
{
    Packer* packer = ThePacker().get();
    if (!packer)
        return false;
    const ReadableFile opened = OpenFileForReading(diskFile);
    const int fd = opened.descriptor;
    if (fd < 0) {
        if (!opened.refused) {
            LogSetContext(LOG_ERROR, "PackerLib", __LINE__);
            LogPrintf("Failed to open file[%s:0x%x]", diskFile, opened.error);
        }
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        LogSetContext(LOG_ERROR, "PackerLib", __LINE__);
        LogPrintf("Failed to get file size[%s:0x%x]", diskFile, errno);
        close(fd);
        return false;
    }
    std::vector<unsigned char> data(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < data.size()) {
        ssize_t n = read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            LogSetContext(LOG_ERROR, "PackerLib", __LINE__);
            LogPrintf("Failed to read file[%s:0x%x]", diskFile, n < 0 ? errno : EIO);
            close(fd);
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    const std::uint64_t time = PackFileTime(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    return packer->Add(entryName, data.data(), data.size(), &time);
}

PackEntryHandle* PackOpenEntry(const char* entryName)
{
    Packer* packer = ThePacker().get();
    if (!packer || !entryName)
        return nullptr;
    auto handle = std::make_unique<PackEntryHandle>();
    if (!packer->OpenEntry(entryName, handle.get()))
        return nullptr;
    return handle.release();
}

void PackCloseEntry(PackEntryHandle* handle)
{
    if (!handle)
        return;
    delete[] handle->data;
    delete handle;
}

bool PackHasEntry(const char* entryName)
{
    Packer* packer = ThePacker().get();
    return packer && entryName && packer->HasEntry(entryName);
}

std::uint64_t PackEntryTime(const char* entryName)
{
    Packer* packer = ThePacker().get();
    return packer && entryName ? packer->EntryTime(entryName) : 0;
}

bool PackFlush()
{
    Packer* packer = ThePacker().get();
    return packer && packer->Save();
}

void PackShutdown(bool save)
{
    if (!ThePacker())
        return;
    if (save)
        ThePacker()->Save();
    ThePacker().reset();
}
