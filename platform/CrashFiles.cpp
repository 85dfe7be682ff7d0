#include "platform/CrashFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int gDirectory = AT_FDCWD;  // directory of the crash files
int gLog = -1;              // the log file, opened for appending

bool CopyName(char* out, const char* first, const char* second)
{
    std::size_t a = std::strlen(first);
    std::size_t b = second ? std::strlen(second) : 0;
    if (a + b + 1 > static_cast<std::size_t>(kCrashFileNameSize))
        return false;
    std::memcpy(out, first, a);
    if (b)
        std::memcpy(out + a, second, b);
    out[a + b] = 0;
    return true;
}

}  // namespace

void PrepareCrashFiles()
{
    if (gDirectory != AT_FDCWD)
        return;
    int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        gDirectory = fd;
}

bool OpenCrashLog(const char* fileName)
{
    PrepareCrashFiles();
    CloseCrashLog();
    // Only a regular file: a link is not followed, and a FIFO or device in its place is neither
    // opened (a FIFO without a reader would hold the start-up) nor written.
    struct stat status;
    if (fstatat(gDirectory, fileName, &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(status.st_mode))
        return false;
    const int fd =
        openat(gDirectory, fileName, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return false;
    }
    gLog = fd;
    return true;
}

void CloseCrashLog()
{
    if (gLog >= 0)
        close(gLog);
    gLog = -1;
}

bool WriteCrashBytes(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteCrashStandardError(const char* text)
{
    std::size_t length = 0;
    while (text[length])
        ++length;
    return WriteCrashBytes(STDERR_FILENO, text, length);
}

void WriteCrashLogLine(const char* text)
{
    const int savedErrno = errno;
    const std::size_t length = std::strlen(text);
    const bool ends = length > 0 && text[length - 1] == '\n';
    if (gLog >= 0) {
        WriteCrashBytes(gLog, text, length);
        if (!ends)
            WriteCrashBytes(gLog, "\n", 1);
    }
    WriteCrashBytes(STDOUT_FILENO, text, length);
    if (!ends)
        WriteCrashBytes(STDOUT_FILENO, "\n", 1);
    errno = savedErrno;
}

bool BeginCrashFile(CrashFile* file, const char* target, const char* suffix)
{
    file->fd = -1;
    if (!CopyName(file->target, target, nullptr) || !CopyName(file->temporary, target, suffix))
        return false;
    // Made anew, never through a link: whatever stands under the temporary name (a stale file, a
    // link) goes first; a link's target is left alone.
    unlinkat(gDirectory, file->temporary, 0);
    file->fd = openat(gDirectory, file->temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    return file->fd >= 0;
}

bool CommitCrashFile(CrashFile* file, bool written)
{
    if (file->fd < 0)
        return false;
    bool ok = written && fsync(file->fd) == 0;
    ok = close(file->fd) == 0 && ok;
    file->fd = -1;
    if (ok && renameat(gDirectory, file->temporary, gDirectory, file->target) == 0)
        return true;
    unlinkat(gDirectory, file->temporary, 0);
    return false;
}
