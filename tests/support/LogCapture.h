#pragma once
// Records every log line written while it lives, for tests to inspect.
//
// Make one on the stack before the code under test runs: the constructor switches logging on
// with its own handler, the destructor removes every handler (logging is off afterwards), so
// only one capture may live at a time. Lines are kept without their line end, each with its
// level; reads take a snapshot, so threads of the code under test may still be logging.
//
//     LogCapture log;
//     EXPECT_FALSE(LoadSomething("bad"));
//     EXPECT_TRUE(log.Has("Bad thing: bad")) << log.All();

#include "core/Log.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

class LogCapture {
public:
    LogCapture() { AddLogHandler(new Recorder(this)); }
    ~LogCapture() { RemoveLogHandlers(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every line so far, oldest first.
    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> lines;
        lines.reserve(records.size());
        for (const Record& r : records)
            lines.push_back(r.text);
        return lines;
    }
    // The lines logged as errors, oldest first.
    std::vector<std::string> Errors() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> errors;
        for (const Record& r : records)
            if (r.level == LOG_ERROR)
                errors.push_back(r.text);
        return errors;
    }
    // How many lines equal line.
    int Count(const std::string& line) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const Record& r : records)
            n += r.text == line;
        return n;
    }
    // True when some line equals line.
    bool Has(const std::string& line) const { return Count(line) > 0; }
    // True when some line begins with prefix.
    bool HasPrefix(const std::string& prefix) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const Record& r : records)
            if (r.text.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    // True when some line contains text.
    bool Contains(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const Record& r : records)
            if (r.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    // Every line, each followed by "\n" (as written); for failure messages.
    std::string All() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::string all;
        for (const Record& r : records)
            all += r.text + "\n";
        return all;
    }
    // Forgets the lines so far.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        records.clear();
    }

private:
    struct Record {
        int level;
        std::string text;  // without the line end
    };

    class Recorder : public LogHandler {
    public:
        explicit Recorder(LogCapture* owner) : LogHandler(LOG_INFO), owner(owner) {}
        void Write(int level, const char*, int, const char* text) override
        {
            std::string line(text);
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            std::lock_guard<std::mutex> lock(owner->mutex);
            owner->records.push_back(Record{level, std::move(line)});
        }

    private:
        LogCapture* owner;
    };

    mutable std::mutex mutex;
    std::vector<Record> records;
};
