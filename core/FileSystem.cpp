#include "core/FileSystem.h"

#include "core/Log.h"
#include "core/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <strings.h>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Seconds between 1601-01-01 (the file-time epoch) and 1970-01-01.
constexpr std::uint64_t kFileTimeEpochOffset = 11644473600ull;

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool PathExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The directories under which paths are resolved ignoring case, and the resolutions made so far.
struct CaseFolding {
    std::mutex mutex;
    std::vector<std::string> roots{"Resource"};
    std::unordered_map<std::string, std::string> resolved;  // requested path -> disk path
};

CaseFolding& TheCaseFolding()
{
    static CaseFolding folding;
    return folding;
}

bool StartsWithIgnoringCase(const std::string& path, const std::string& root)
{
    if (root.empty() || path.size() < root.size())
        return false;
    if (::strncasecmp(path.c_str(), root.c_str(), root.size()) != 0)
        return false;
    return path.size() == root.size() || path[root.size()] == '/' || root.back() == '/';
}

bool IsUnderCaseInsensitiveRoot(const std::string& path)
{
    std::string_view view = path;
    while (view.size() >= 2 && view[0] == '.' && view[1] == '/')
        view.remove_prefix(2);
    std::string rest(view);
    CaseFolding& folding = TheCaseFolding();
    std::lock_guard<std::mutex> guard(folding.mutex);
    for (const std::string& root : folding.roots) {
        if (StartsWithIgnoringCase(rest, root) || StartsWithIgnoringCase(path, root))
            return true;
    }
    return false;
}

// The entry of directory equal to name ignoring ASCII case; the byte-wise smallest of several.
bool FindEntryIgnoringCase(const std::string& directory, const std::string& name, std::string& found)
{
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir)
        return false;
    bool any = false;
    while (struct dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) != 0)
            continue;
        if (!any || std::strcmp(entry->d_name, found.c_str()) < 0)
            found = entry->d_name;
        any = true;
    }
    ::closedir(dir);
    return any;
}

std::string ResolveComponents(const std::string& path)
{
    std::string result;
    std::size_t pos = 0;
    if (!path.empty() && path[0] == '/') {
        result = "/";
        pos = 1;
    }
    bool matching = true;
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        std::string component = path.substr(pos, end - pos);
        pos = end + 1;
        if (component.empty())
            continue;
        std::string directory = result;
        if (!result.empty() && result.back() != '/')
            result += '/';
        if (!matching || component == "." || component == ".." || PathExists(result + component)) {
            result += component;
            continue;
        }
        std::string found;
        if (FindEntryIgnoringCase(directory, component, found)) {
            result += found;
        } else {
            result += component;
            matching = false;
        }
    }
    if (!path.empty() && path.back() == '/' && !result.empty() && result.back() != '/')
        result += '/';
    return result;
}

int ReportedErrno()
{
    return errno;
}

}  // namespace

// --- Paths ------------------------------------------------------------------------------

bool IsAbsolutePath(const char* path)
{
    if (!path || !path[0])
        return false;
    if (IsSeparator(path[0]))
        return true;
    return ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':' &&
           IsSeparator(path[2]);
}

std::string JoinPath(const char* base, const char* relative)
{
    std::string s;
    if (base && base[0]) {
        s = base;
        if (!IsSeparator(s.back()))
            s += '/';
        if (s == "./")
            s.clear();
    }
    if (relative) {
        while (IsSeparator(*relative))
            ++relative;
        s += relative;
    }
    if (s.empty())
        s = ".";
    return s;
}

void JoinPath(char* out, std::size_t size, const char* base, const char* relative)
{
    if (!out || size == 0)
        return;
    std::string s = JoinPath(base, relative);
    std::size_t n = std::min(s.size(), size - 1);
    std::memcpy(out, s.data(), n);
    out[n] = 0;
}

void JoinPathComponents(char* out, std::size_t size, const std::vector<std::string>& components)
{
    if (!out || size < 2)
        return;
    std::string s = ".";
    for (const std::string& component : components)
        s = JoinPath(s.c_str(), component.c_str());
    std::size_t n = std::min(s.size(), size - 1);
    std::memcpy(out, s.data(), n);
    out[n] = 0;
}

void SplitPath(const char* path, std::vector<std::string>& pieces)
{
    if (!path)
        return;
    std::string piece;
    for (const char* p = path; *p; ++p) {
        if (*p == '/') {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += *p;
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
}

void BackslashesToSlashes(char* path)
{
    for (; path && *path; ++path) {
        if (*path == '\\')
            *path = '/';
    }
}

void BackslashesToSlashes(std::string& path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
}

std::string StripExtension(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot ? std::string(name, dot - name) : std::string(name);
}

std::string GetFileName(const char* path)
{
    const char* last = path;
    for (const char* p = path; *p; ++p) {
        if (IsSeparator(*p))
            last = p + 1;
    }
    return last;
}

std::string GetDirectoryName(const char* path)
{
    const char* last = nullptr;
    for (const char* p = path; *p; ++p) {
        if (IsSeparator(*p))
            last = p;
    }
    return last ? std::string(path, last - path) : std::string(".");
}

// --- Letter case ----------------------------------------------------------------------

void AddCaseInsensitiveRoot(const char* directory)
{
    if (!directory || !directory[0])
        return;
    std::string root = directory;
    BackslashesToSlashes(root);
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    CaseFolding& folding = TheCaseFolding();
    std::lock_guard<std::mutex> guard(folding.mutex);
    if (std::find(folding.roots.begin(), folding.roots.end(), root) == folding.roots.end())
        folding.roots.push_back(root);
}

std::string ResolvePath(const char* path)
{
    std::string requested = path ? path : "";
    BackslashesToSlashes(requested);
    if (requested.empty() || PathExists(requested) || !IsUnderCaseInsensitiveRoot(requested))
        return requested;

    CaseFolding& folding = TheCaseFolding();
    {
        std::lock_guard<std::mutex> guard(folding.mutex);
        auto it = folding.resolved.find(requested);
        if (it != folding.resolved.end()) {
            const std::string& known = it->second;
            if (PathExists(known) || IsDirectory(GetDirectoryName(known.c_str())))
                return known;
            folding.resolved.erase(it);
        }
    }

    std::string actual = ResolveComponents(requested);
    if (actual == requested)
        return requested;
    bool first = false;
    {
        std::lock_guard<std::mutex> guard(folding.mutex);
        first = folding.resolved.emplace(requested, actual).second;
    }
    if (first)
        LogWarning("FileSystem: letter case differs from the disk; path=%s actual=%s", requested.c_str(), actual.c_str());
    return actual;
}

// --- Reading ------------------------------------------------------------------------------

bool IsUnreadableFile(const char* path, int* error, bool* refused)
{
    const ReadableFile file = OpenFileForReading(ResolvePath(path).c_str());
    if (file.descriptor >= 0)
        ::close(file.descriptor);
    if (error)
        *error = file.error;
    if (refused)
        *refused = file.refused;
    return file.descriptor < 0 && (file.refused || (file.error != 0 && file.error != ENOENT));
}

ReadableFile OpenFileForReading(const char* path)
{
    ReadableFile file;
    if (!path) {
        file.error = EINVAL;
        return file;
    }
    // Non-blocking, so that the open itself returns at once whatever the path names; the
    // descriptor goes back to blocking reads once it is known to be a regular file.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        file.error = errno;
        return file;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        file.error = errno;
        ::close(fd);
        return file;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        LogError("FileSystem: not a regular file, refused; path=%s", path);
        file.refused = true;
        file.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return file;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.descriptor = fd;
    file.size = static_cast<std::uint64_t>(st.st_size);
    return file;
}

std::FILE* OpenFileStreamForReading(const char* path, bool* refused)
{
    const ReadableFile file = OpenFileForReading(path);
    if (refused)
        *refused = file.refused;
    if (file.descriptor < 0) {
        errno = file.error;
        return nullptr;
    }
    std::FILE* stream = ::fdopen(file.descriptor, "rb");
    if (!stream) {
        const int error = errno;
        ::close(file.descriptor);
        errno = error;
    }
    return stream;
}

// --- Files and directories -----------------------------------------------------------

bool FileExists(const char* path)
{
    if (!path)
        return false;
    return ::access(ResolvePath(path).c_str(), R_OK) == 0;
}

bool FileExistsExactCase(const char* path)
{
    if (!path || !path[0])
        return false;
    std::string full = path;
    BackslashesToSlashes(full);
    if (full[0] != '/') {
        char cwd[4096];
        if (!::getcwd(cwd, sizeof cwd))
            return false;
        full = JoinPath(cwd, full.c_str());
    }
    if (!PathExists(full))
        return false;
    // The file system may itself ignore case (a mounted FAT volume): check each name as listed.
    std::size_t pos = 1;
    std::string directory = "/";
    while (pos < full.size()) {
        std::size_t end = full.find('/', pos);
        if (end == std::string::npos)
            end = full.size();
        std::string component = full.substr(pos, end - pos);
        pos = end + 1;
        if (component.empty() || component == "." || component == "..") {
            if (!component.empty())
                directory = JoinPath(directory.c_str(), component.c_str());
            continue;
        }
        DIR* dir = ::opendir(directory.c_str());
        if (!dir)
            return false;
        bool exact = false;
        while (struct dirent* entry = ::readdir(dir)) {
            if (component == entry->d_name) {
                exact = true;
                break;
            }
        }
        ::closedir(dir);
        if (!exact)
            return false;
        directory = JoinPath(directory.c_str(), component.c_str());
    }
    return true;
}

std::uint64_t GetFileWriteTime(const char* path)
{
    struct stat st;
    if (!path || ::stat(ResolvePath(path).c_str(), &st) != 0)
        return 0;
    std::uint64_t seconds = static_cast<std::uint64_t>(st.st_mtim.tv_sec) + kFileTimeEpochOffset;
    return seconds * 10000000ull + static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 100;
}

std::int32_t GetFileSize32(const char* path)
{
    struct stat st;
    if (!path || ::stat(ResolvePath(path).c_str(), &st) != 0)
        return -1;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(st.st_size)));
}

// --- The run directory -----------------------------------------------------------------------

namespace {

// Whether a relative path stays in its starting folder as written ("a/../b" does, "../b" not).
bool StaysInsideAsWritten(const std::string& path)
{
    int depth = 0;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        const std::string_view part(path.data() + pos, end - pos);
        if (part == "..") {
            if (--depth < 0)
                return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        pos = end + 1;
    }
    return true;
}

// The real path of the folder path lies in; a folder not made yet counts as the nearest one
// above it that is there. False when none can be resolved.
bool RealFolder(const std::string& path, std::string& real)
{
    std::string folder = GetDirectoryName(path.c_str());
    for (int depth = 0; depth < 256; ++depth) {
        char buffer[PATH_MAX];
        if (::realpath(folder.c_str(), buffer)) {
            real = buffer;
            return true;
        }
        if ((errno != ENOENT && errno != ENOTDIR) || folder == "." || folder.empty())
            return false;
        folder = GetDirectoryName(folder.c_str());
    }
    return false;
}

bool InsideRunDirectory(const std::string& real)
{
    char here[PATH_MAX];
    if (!::realpath(".", here))
        return false;
    const std::size_t length = std::strlen(here);
    if (std::strcmp(here, "/") == 0)
        return true;
    return real.compare(0, length, here) == 0 && (real.size() == length || real[length] == '/');
}

void LogOutsideFolder(const char* path)
{
    LogError("SafeFile: link leads out of the run directory, refused; path=%s", path);
}

}  // namespace

bool FolderInsideRunDirectory(const std::string& path)
{
    std::string real;
    return RealFolder(path, real) && InsideRunDirectory(real);
}

bool FolderLeavesRunDirectory(const char* path)
{
    if (!path || !*path || IsAbsolutePath(path))
        return false;
    std::string named = path;
    BackslashesToSlashes(named);
    if (!StaysInsideAsWritten(named) || IsUnderCaseInsensitiveRoot(named))
        return false;
    std::string real;
    return RealFolder(named, real) && !InsideRunDirectory(real);
}

bool MakeDirectory(const char* path)
{
    if (FolderLeavesRunDirectory(path)) {
        LogOutsideFolder(path);
        return false;
    }
    std::string resolved = ResolvePath(path);
    if (::mkdir(resolved.c_str(), 0777) == 0 || (errno == EEXIST && IsDirectory(resolved)))
        return true;
    LogError("failed to create directory: %s", path);
    return false;
}

bool RemoveFile(const char* path)
{
    if (::unlink(ResolvePath(path).c_str()) == 0)
        return true;
    LogError("failed to remove file: %s", path);
    return false;
}

DirectoryIterator* OpenDirectory(const char* directory)
{
    auto* iterator = new DirectoryIterator();
    std::string path = ResolvePath(directory);
    DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
    if (!dir) {
        LogError("Failed to open directory: %s", directory);
        return iterator;
    }
    int dirFd = ::dirfd(dir);
    for (;;) {
        errno = 0;
        struct dirent* found = ::readdir(dir);
        if (!found) {
            if (errno != 0)
                LogError("Failed to find next file (0x%x)", ReportedErrno());
            break;
        }
        DirectoryEntry entry;
        std::size_t length = std::min(std::strlen(found->d_name), sizeof entry.name - 1);
        std::memcpy(entry.name, found->d_name, length);
        entry.name[length] = 0;
        struct stat st;
        if (::fstatat(dirFd, found->d_name, &st, 0) == 0) {
            entry.isFile = !S_ISDIR(st.st_mode);
            entry.size = static_cast<std::uint64_t>(st.st_size);
        } else {
            // A dangling link or an entry that vanished: listed as an empty file.
            entry.isFile = found->d_type != DT_DIR;
        }
        iterator->entries.push_back(entry);
    }
    if (::closedir(dir) != 0)
        LogError("Failed to close file handle (0x%x)", ReportedErrno());
    std::sort(iterator->entries.begin(), iterator->entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return std::strcmp(a.name, b.name) < 0; });
    return iterator;
}

bool DirectoryIterator::Next(DirectoryEntry& entry)
{
    if (position >= entries.size())
        return false;
    entry = entries[position++];
    return true;
}

void DirectoryIterator::Close()
{
    delete this;
}

void ListSubdirectories(const char* directory, std::vector<std::string>& names)
{
    DirectoryIterator* it = OpenDirectory(directory);
    DirectoryEntry entry;
    while (it->Next(entry)) {
        if (!entry.isFile)
            names.emplace_back(entry.name);
    }
    it->Close();
}

void ListFiles(const char* directory, const char* extension, std::vector<std::string>& names)
{
    bool every = std::strcmp(extension, "*") == 0;
    DirectoryIterator* it = OpenDirectory(directory);
    DirectoryEntry entry;
    while (it->Next(entry)) {
        if (!entry.isFile)
            continue;
        const char* dot = std::strrchr(entry.name, '.');
        const char* own = dot ? dot + 1 : entry.name;
        if (every || std::strcmp(own, extension) == 0)
            names.emplace_back(entry.name);
    }
    it->Close();
}
