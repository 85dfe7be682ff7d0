#include "core/Log.h"

#include "core/Text.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What one log site (the code address that logged) has written in its current second.
struct SiteCount {
    std::chrono::steady_clock::time_point windowStart;
    int written = 0;       // records written in the window
    int leftOut = 0;       // records of the window not written
    int level = LOG_ERROR; // level of the last one left out
    std::string lastLeftOut;  // its text, without the line end
};

struct Logger {
    std::vector<LogHandler*> handlers;  // in the order added; owned
    std::unordered_map<const void*, SiteCount> sites;
    std::atomic<int> recordsPerSecond{kLogRecordsPerSecond};  // a site's share; 0: no limit
    // Non-null while logging is on. Recursive: a record's two calls hold it from one to the
    // other, and a text failure met while formatting logs from inside.
    std::atomic<std::recursive_mutex*> lock{nullptr};
    int level = 1000;
    const char* file = nullptr;
    int line = 0;
};

Logger& TheLogger()
{
    static Logger logger;
    return logger;
}

// The text functions' failures, logged as errors.
void ReportTextFailure(const char* line)
{
    LogMessage(LOG_ERROR, "%s", line);
}

}  // namespace

void StderrLogHandler::Write(int, const char*, int, const char* text)
{
    std::fputs(text, stderr);
}

void DebugLogHandler::Write(int, const char* file, int line, const char* text)
{
    DebugPrint(file, line, text);
}

namespace {

// Opens the log file for writing, emptied, without following a link and only when it is (or
// becomes) a regular file: a link, FIFO or device named like the log is never opened nor written
// to (opening some devices has effects of its own). Null, with refusal saying why, when not.
std::FILE* OpenLogFile(const char* fileName, const char*& refusal)
{
    refusal = nullptr;
    if (!fileName)
        return nullptr;
    struct stat status;
    if (::lstat(fileName, &status) == 0) {
        if (S_ISLNK(status.st_mode)) {
            refusal = "a symbolic link";
            return nullptr;
        }
        if (!S_ISREG(status.st_mode)) {
            refusal = "not a regular file";
            return nullptr;
        }
    }
    // The name may have changed since: the open itself neither follows a link nor waits for a
    // FIFO's reader, and what it opened is checked again.
    const int fd = ::open(fileName, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        refusal = errno == ELOOP ? "a symbolic link" : errno == ENXIO ? "not a regular file" : std::strerror(errno);
        return nullptr;
    }
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        refusal = "not a regular file";
        ::close(fd);
        return nullptr;
    }
    if (::ftruncate(fd, 0) != 0) {
        refusal = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "w");
    if (!file) {
        refusal = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

}  // namespace

FileLogHandler::FileLogHandler(const char* fileName, int threshold, std::size_t limit)
    : LogHandler(threshold), file(nullptr), limit(limit)
{
    const char* refusal = nullptr;
    file = OpenLogFile(fileName, refusal);
    // Said through the handlers there are already (standard output at start-up): the program
    // runs on without its log file.
    if (!file && refusal)
        LogError("Log: file not written; file=%s reason=%s", fileName, refusal);
}

FileLogHandler::~FileLogHandler()
{
    if (file)
        std::fclose(file);
}

void FileLogHandler::Write(int, const char*, int, const char* text)
{
    if (!file || full)
        return;
    const std::size_t length = std::strlen(text);
    if (written + length > limit) {
        std::fprintf(file, "The log reached its limit of %zu bytes: later records are left out\n", limit);
        std::fflush(file);
        full = true;
        return;
    }
    std::fputs(text, file);
    std::fflush(file);
    written += length;
}

void LogSetContext(int level, const char* file, int line)
{
    Logger& logger = TheLogger();
    std::recursive_mutex* lock = logger.lock.load(std::memory_order_acquire);
    if (!lock)
        return;
    lock->lock();
    logger.level = level;
    logger.file = file;
    logger.line = line;
}

namespace {

// Hands text to the handlers whose threshold admits level: all of them, or only those that
// take every record (throttled false) or only those that keep to a site's share (throttled true).
enum class Reach { kAll, kUnthrottled, kThrottled };

void WriteToHandlers(Logger& logger, int level, const char* text, Reach reach = Reach::kAll)
{
    for (LogHandler* handler : logger.handlers) {
        if (reach == Reach::kUnthrottled && handler->KeepsToShare())
            continue;
        if (reach == Reach::kThrottled && !handler->KeepsToShare())
            continue;
        if (level <= handler->threshold)
            handler->Write(level, logger.file, logger.line, text);
    }
}

// Writes how many records of a site were left out, with the last of them; the lock is held.
void WriteLeftOut(Logger& logger, SiteCount& count)
{
    if (count.leftOut == 0)
        return;
    char text[kLogRecordSize + 1];
    std::snprintf(text, sizeof text, "Log: %d more like this left out: %s\n", count.leftOut,
                  count.lastLeftOut.c_str());
    WriteToHandlers(logger, count.level, text, Reach::kThrottled);
    count.leftOut = 0;
    count.lastLeftOut.clear();
}

// Finishes the record of one log site; the lock is held and is left here.
void Deliver(const void* site, const char* format, va_list args)
{
    Logger& logger = TheLogger();
    std::recursive_mutex* lock = logger.lock.load(std::memory_order_acquire);
    if (!lock)
        return;

    char text[kLogRecordSize + 1];  // 1,023 characters, a line end and the terminator
    int length = SafeVsnprintf(text, kLogRecordSize, format, args);
    if (length > 0) {
        if (text[length - 1] != '\n') {
            text[length] = '\n';
            text[length + 1] = 0;
        } else {
            --length;
        }
        // One site writes at most kLogRecordsPerSecond records a second; the rest are counted
        // and said in one line when the site next writes (or when logging ends).
        const int share = logger.recordsPerSecond.load(std::memory_order_relaxed);
        SiteCount& count = logger.sites[site];
        const auto now = std::chrono::steady_clock::now();
        if (now - count.windowStart >= std::chrono::seconds(1)) {
            WriteLeftOut(logger, count);
            count.windowStart = now;
            count.written = 0;
        }
        if (share <= 0 || count.written < share) {
            ++count.written;
            WriteToHandlers(logger, logger.level, text);
        } else {
            // Past the share only the handlers that keep to it (the log file) miss the record.
            ++count.leftOut;
            count.level = logger.level;
            count.lastLeftOut.assign(text, static_cast<std::size_t>(length));
            WriteToHandlers(logger, logger.level, text, Reach::kUnthrottled);
        }
    }
    lock->unlock();
}

}  // namespace

void LogVPrintf(const char* format, va_list args)
{
    Deliver(format, format, args);
}

void LogPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Deliver(__builtin_return_address(0), format, args);
    va_end(args);
}

void LogMessage(int level, const char* format, ...)
{
    LogSetContext(level, nullptr, 0);
    va_list args;
    va_start(args, format);
    Deliver(__builtin_return_address(0), format, args);
    va_end(args);
}

void SetLogRecordsPerSecond(int records)
{
    TheLogger().recordsPerSecond.store(records, std::memory_order_relaxed);
}

void AddLogHandler(LogHandler* handler)
{
    Logger& logger = TheLogger();
    std::recursive_mutex* lock = logger.lock.load(std::memory_order_acquire);
    if (!lock) {
        lock = new std::recursive_mutex;
        logger.lock.store(lock, std::memory_order_release);
        SetTextFailureReporter(ReportTextFailure);
    }
    lock->lock();
    logger.handlers.push_back(handler);
    lock->unlock();
}

void RemoveLogHandlers()
{
    Logger& logger = TheLogger();
    std::recursive_mutex* lock = logger.lock.exchange(nullptr, std::memory_order_acq_rel);
    if (!lock)
        return;
    lock->lock();
    for (auto& [site, count] : logger.sites)
        WriteLeftOut(logger, count);
    logger.sites.clear();
    for (LogHandler* handler : logger.handlers)
        delete handler;
    logger.handlers.clear();
    lock->unlock();
    delete lock;
}
