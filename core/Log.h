#pragma once
// The logger: every subsystem reports through it.
//
// A record is made by two calls, LogSetContext (level, file, line) and LogPrintf (format, ...);
// the logger's lock is held from the first to the end of the second, so records of several
// threads never interleave. The finished text goes to every handler whose threshold is at least
// the record's level. Records carry no time stamp and no level prefix.
//
// Typical use: LogError("Connection[%d]: recvCount mismatch; packet=%d", id, packet);
// Logging is off (records are dropped) until the first AddLogHandler and after RemoveLogHandlers.

#include <cstdarg>
#include <cstddef>
#include <cstdio>

enum LogLevel {
    LOG_ERROR = 1,
    LOG_WARNING = 2,
    LOG_INFO = 3,
};

// Longest text of one record, the line end included.
constexpr int kLogRecordSize = 1024;
// Records one log site (one place in the code) writes a second to the handlers that keep to
// that share (the log file); more in the same second are counted, and the next record of that
// site after the second (or the end of logging) is preceded there by "Log: %d more like this
// left out: <the last of them>". A flood of one kind of record (a stranger's datagrams, say) thus
// costs the log file a few lines a second. Other handlers (standard output, tests) get every record.
constexpr int kLogRecordsPerSecond = 100;
// Largest size of a log file: past it one line says so and later records are left out.
constexpr std::size_t kLogFileLimit = 16u * 1024u * 1024u;

// A sink of finished records. The logger owns every handler it is given.
class LogHandler {
public:
    explicit LogHandler(int threshold) : threshold(threshold) {}
    virtual ~LogHandler() = default;

    // Delivers one finished record; text always ends in "\n".
    virtual void Write(int level, const char* file, int line, const char* text) = 0;
    // True for a handler that gets at most a log site's share of records a second (below).
    virtual bool KeepsToShare() const { return false; }

    int threshold;  // a record of level L reaches this handler when L <= threshold
};

// Writes records to standard output through DebugPrint ("%s(%d) : %s" when a file is given).
class DebugLogHandler : public LogHandler {
public:
    explicit DebugLogHandler(int threshold) : LogHandler(threshold) {}
    void Write(int level, const char* file, int line, const char* text) override;
};

// Writes each record's text as it is to the standard error stream: the command-line tools' log.
class StderrLogHandler : public LogHandler {
public:
    explicit StderrLogHandler(int threshold = LOG_WARNING) : LogHandler(threshold) {}
    void Write(int level, const char* file, int line, const char* text) override;
};

// Writes records to a file emptied when the handler is made, flushing after each record, up to
// limit bytes ("The log reached its limit of %zu bytes: later records are left out"). The name
// is opened without following a link and only a regular file is written: a link, FIFO or device
// in its place is left alone, never opened. Either way, and when the file cannot be created, the
// handler stays silent and says once, through the handlers already added (standard output at
// start-up), "Log: file not written; file=%s reason=%s".
class FileLogHandler : public LogHandler {
public:
    FileLogHandler(const char* fileName, int threshold, std::size_t limit = kLogFileLimit);
    ~FileLogHandler() override;
    void Write(int level, const char* file, int line, const char* text) override;
    bool KeepsToShare() const override { return true; }

    bool IsOpen() const { return file != nullptr; }

private:
    std::FILE* file;          // null when the open failed
    std::size_t limit;        // bytes the file may hold
    std::size_t written = 0;  // bytes written so far
    bool full = false;        // the limit was reached and said
};

// Begins a record: enters the logger's lock and stores level, file and line.
void LogSetContext(int level, const char* file, int line);
// Finishes the record begun by LogSetContext and leaves the lock.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogVPrintf(const char* format, va_list args);

// Appends a handler; the logger takes ownership. The first call switches logging on.
void AddLogHandler(LogHandler* handler);
// Deletes every handler and switches logging off.
void RemoveLogHandlers();
// A log site's share of records a second (kLogRecordsPerSecond at the start; 0: no limit).
void SetLogRecordsPerSecond(int records);

// One whole record in one call.
void LogMessage(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

#define LogError(...) LogMessage(LOG_ERROR, __VA_ARGS__)
#define LogWarning(...) LogMessage(LOG_WARNING, __VA_ARGS__)
#define LogInfo(...) LogMessage(LOG_INFO, __VA_ARGS__)
