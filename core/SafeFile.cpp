#include "core/SafeFile.h"

#include "core/FileSystem.h"
#include "core/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kCopyBlockSize = 64 * 1024;

// Writes all of size bytes, retrying short writes and interruptions; errno tells why not.
bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Links followed before giving up, as the system itself does (ELOOP).
constexpr int kMaxLinkDepth = 40;

// The file a path names in the end: a symbolic link in its last component is followed to its
// target (a relative target is taken from the link's own directory), so that a save replaces
// the file the link points to and keeps the link. A path that is no link, or a link that leads
// nowhere yet, stays as it is.
std::string FollowLinks(std::string path, int& error)
{
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        char link[4096];
        const ssize_t length = ::readlink(path.c_str(), link, sizeof link - 1);
        if (length <= 0)
            return path;
        link[length] = 0;
        if (link[0] == '/') {
            path = link;
        } else {
            const std::size_t slash = path.rfind('/');
            path = slash == std::string::npos ? std::string(link) : path.substr(0, slash + 1) + link;
        }
    }
    error = ELOOP;
    return path;
}

// Renames in one step; 0 or the system's code.
int RenameReplacing(const char* from, const char* to)
{
    return std::rename(from, to) == 0 ? 0 : errno;
}

// Creates the temporary file beside target, exclusively and never through a link: "<target>.tmp"
// when that name is free or holds a stale regular file (a save that died before its rename),
// else a fresh "<target>.tmp.<pid>.<n>" (something else, a link say, is left alone). The
// descriptor, or -1 with errno set; name receives the name used.
int CreateTemporary(const std::string& target, std::string& name)
{
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    name = target + ".tmp";
    int fd = ::open(name.c_str(), kFlags, 0666);
    if (fd >= 0 || errno != EEXIST)
        return fd;
    struct stat status;
    if (::lstat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::unlink(name.c_str()) == 0) {
        fd = ::open(name.c_str(), kFlags, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    for (int n = 1; n <= 100; ++n) {
        name = target + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(n);
        fd = ::open(name.c_str(), kFlags, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    name = target + ".tmp";
    errno = EEXIST;
    return -1;
}

}  // namespace

SafeFileWriter::SafeFileWriter(const char* path)
{
    if (!path || !*path) {
        error = EINVAL;
        return;
    }
    const std::string named = ResolvePath(path);
    target = FollowLinks(named, error);
    temporary = target + ".tmp";
    if (error != 0)
        return;
    // Only regular files are replaced: a device, FIFO, socket or directory (named or reached
    // through a link) stays as it is. One of the program's own files (a relative name) may not be
    // led out of the run directory by a link, neither its own nor one of its folders.
    struct stat status;
    const bool present = ::stat(target.c_str(), &status) == 0;
    if (present && !S_ISREG(status.st_mode)) {
        Refuse("not a regular file", path);
        return;
    }
    if (!IsAbsolutePath(path) &&
        ((target != named && !FolderInsideRunDirectory(target)) || FolderLeavesRunDirectory(path))) {
        Refuse("link leads out of the run directory", path);
        return;
    }
    // An existing file keeps its permissions; one that nobody may write is not replaced.
    const bool exists = present;
    if (exists && ((status.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) {
        error = EACCES;
        return;
    }
    file = CreateTemporary(target, temporary);
    if (file < 0) {
        error = errno;
        return;
    }
    if (exists && ::fchmod(file, status.st_mode & 07777) != 0)
        Fail(errno);
}

void SafeFileWriter::Refuse(const char* reason, const char* path)
{
    error = EPERM;
    refused = true;
    LogError("SafeFile: %s, refused; path=%s", reason, path);
}

SafeFileWriter::~SafeFileWriter()
{
    Discard();
}

void SafeFileWriter::Fail(int code)
{
    if (error == 0)
        error = code != 0 ? code : EIO;
}

bool SafeFileWriter::Flush()
{
    if (buffered > 0 && Good() && !WriteAll(file, buffer.get(), buffered))
        Fail(errno);
    buffered = 0;
    return Good();
}

bool SafeFileWriter::Write(const void* data, std::size_t size)
{
    if (!Good())
        return false;
    if (size == 0)
        return true;
    const char* bytes = static_cast<const char*>(data);
    if (size < kSafeFileBufferSize) {
        if (!buffer)
            buffer.reset(new char[kSafeFileBufferSize]);
        if (size > kSafeFileBufferSize - buffered && !Flush())
            return false;
        std::memcpy(buffer.get() + buffered, bytes, size);
        buffered += size;
        return true;
    }
    // Large blocks go straight to the file, after what is waiting.
    if (!Flush())
        return false;
    if (!WriteAll(file, bytes, size))
        Fail(errno);
    return Good();
}

bool SafeFileWriter::Commit()
{
    if (file < 0)
        return false;
    Flush();
    if (Good() && ::fsync(file) != 0)
        Fail(errno);
    if (::close(file) != 0)
        Fail(errno);
    file = -1;
    if (error == 0) {
        const int code = RenameReplacing(temporary.c_str(), target.c_str());
        if (code == 0)
            return true;
        LogError("Failed to rename: %s -> %s (%s)", temporary.c_str(), target.c_str(), std::strerror(code));
        error = code;
    }
    ::unlink(temporary.c_str());
    return false;
}

void SafeFileWriter::Discard()
{
    if (file < 0)
        return;
    ::close(file);
    file = -1;
    ::unlink(temporary.c_str());
    Fail(ECANCELED);
}

const char* SafeFileWriter::ErrorText() const
{
    return error == 0 ? "" : std::strerror(error);
}

bool WriteFileReplacing(const char* path, const void* data, std::size_t size, int* errorCode)
{
    SafeFileWriter out(path);
    bool written = false;
    if (!out.IsOpen()) {
        if (!out.Refused())
            LogError("Cannot open file %s for writing", out.TempName());
    }
    else if (!out.Write(data, size) || !out.Commit())
        LogError("Cannot write file %s", out.TempName());
    else
        written = true;
    if (errorCode)
        *errorCode = written ? 0 : out.ErrorCode();
    return written;
}

// The rename of the files in core/FileSystem.h lives here: the writer above is its one user in the
// program, and every replacement of a file goes through it.
bool RenameFile(const char* from, const char* to)
{
    if (FolderLeavesRunDirectory(to)) {
        LogError("SafeFile: link leads out of the run directory, refused; path=%s", to);
        return false;
    }
    const std::string source = ResolvePath(from);
    const std::string destination = ResolvePath(to);
    const int code = RenameReplacing(source.c_str(), destination.c_str());
    if (code == 0)
        return true;
    LogError("Failed to rename: %s -> %s (%s)", from, to, std::strerror(code));
    return false;
}

bool SafeCopyFile(const char* source, const char* destination)
{
    bool refused = false;
    std::FILE* in = OpenFileStreamForReading(ResolvePath(source).c_str(), &refused);
    if (!in) {
        if (!refused)
            LogError("failed to open for reading: %s", source);
        return false;
    }
    SafeFileWriter out(destination);
    if (!out.IsOpen()) {
        if (!out.Refused())
            LogError("failed to open for writing: %s", out.TempName());
        std::fclose(in);
        return false;
    }
    std::unique_ptr<char[]> block(new char[kCopyBlockSize]);
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(block.get(), 1, kCopyBlockSize, in);
        if (n == 0) {
            if (std::ferror(in)) {
                LogError("failed to read file: %s", source);
                ok = false;
            }
            break;
        }
        if (!out.Write(block.get(), n)) {
            LogError("failed to write file: %s", destination);
            ok = false;
            break;
        }
    }
    std::fclose(in);
    if (!ok)
        return false;  // the writer removes its temporary file
    if (!out.Commit()) {
        LogError("failed to write file: %s", destination);
        return false;
    }
    return true;
}

std::string KeepDamagedFile(const char* path)
{
    if (!path || !*path)
        return "";
    // Earlier copies move one place up (".bad" -> ".bad1" -> ... ), the oldest dropped, so that
    // a second damaged file never replaces the first copy, which may hold the player's work.
    const std::string base = std::string(path) + ".bad";
    auto name = [&base](int n) { return n == 0 ? base : base + std::to_string(n); };
    struct stat status;
    for (int n = kKeptDamagedCopies - 2; n >= 0; --n) {
        const std::string from = ResolvePath(name(n).c_str());
        if (::lstat(from.c_str(), &status) == 0 && S_ISREG(status.st_mode))
            RenameFile(name(n).c_str(), name(n + 1).c_str());
    }
    const std::string kept = name(0);
    if (SafeCopyFile(path, kept.c_str()) || RenameFile(path, kept.c_str()))
        return kept;
    return "";
}
