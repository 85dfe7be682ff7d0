#include "core/SafeFile.h"

#include "core/FileSystem.h"
#include "core/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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

}  // namespace

SafeFileWriter::SafeFileWriter(const char* path)
{
    if (!path || !*path) {
        error = EINVAL;
        return;
    }
    target = FollowLinks(ResolvePath(path), error);
    temporary = target + ".tmp";
    if (error != 0)
        return;
    // An existing file keeps its permissions; one that nobody may write is not replaced.
    struct stat status;
    const bool exists = ::stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    if (exists && ((status.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) {
        error = EACCES;
        return;
    }
    // The temporary name may be a link to a device (tests use /dev/full): it is followed.
    file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) {
        error = errno;
        return;
    }
    if (exists && ::fchmod(file, status.st_mode & 07777) != 0) {
        struct stat made;
        if (::fstat(file, &made) == 0 && S_ISREG(made.st_mode))
            Fail(errno);
    }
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
    // Only regular files reach a disk; a device (a test's /dev/full) has nothing to sync.
    struct stat status;
    if (Good() && ::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && ::fsync(file) != 0)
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
    if (!out.IsOpen())
        LogError("Cannot open file %s for writing", out.TempName());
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
    const std::string kept = std::string(path) + ".bad";
    if (SafeCopyFile(path, kept.c_str()) || RenameFile(path, kept.c_str()))
        return kept;
    return "";
}
