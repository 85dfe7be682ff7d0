#include "core/Log.h"

#include "core/Text.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct Logger {
    std::vector<LogHandler*> handlers;  // in the order added; owned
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

void DebugLogHandler::Write(int, const char* file, int line, const char* text)
{
    DebugPrint(file, line, text);
}

FileLogHandler::FileLogHandler(const char* fileName, int threshold)
    : LogHandler(threshold), file(std::fopen(fileName, "w"))
{
}

FileLogHandler::~FileLogHandler()
{
    if (file)
        std::fclose(file);
}

void FileLogHandler::Write(int, const char*, int, const char* text)
{
    if (!file)
        return;
    std::fputs(text, file);
    std::fflush(file);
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

void LogVPrintf(const char* format, va_list args)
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
        }
        for (LogHandler* handler : logger.handlers) {
            if (logger.level <= handler->threshold)
                handler->Write(logger.level, logger.file, logger.line, text);
        }
    }
    lock->unlock();
}

void LogPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogVPrintf(format, args);
    va_end(args);
}

void LogMessage(int level, const char* format, ...)
{
    LogSetContext(level, nullptr, 0);
    va_list args;
    va_start(args, format);
    LogVPrintf(format, args);
    va_end(args);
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
    for (LogHandler* handler : logger.handlers)
        delete handler;
    logger.handlers.clear();
    lock->unlock();
    delete lock;
}
