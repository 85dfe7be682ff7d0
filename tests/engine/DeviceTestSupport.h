#pragma once
// What the device tests share: a log recorder that lives for one test.

#include "core/Log.h"

#include <string>
#include <vector>

namespace device_test {

// Records every log line (text without its line end) from construction to destruction.
class LogCapture {
public:
    LogCapture() { AddLogHandler(new Recorder(this)); }
    ~LogCapture() { RemoveLogHandlers(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines; }
    const std::vector<std::string>& Errors() const { return errors; }
    int Count(const std::string& line) const
    {
        int n = 0;
        for (const std::string& l : lines)
            n += l == line;
        return n;
    }
    void Clear()
    {
        lines.clear();
        errors.clear();
    }

private:
    class Recorder : public LogHandler {
    public:
        explicit Recorder(LogCapture* owner) : LogHandler(LOG_INFO), owner(owner) {}
        void Write(int level, const char*, int, const char* text) override
        {
            std::string line(text);
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            owner->lines.push_back(line);
            if (level == LOG_ERROR)
                owner->errors.push_back(line);
        }

    private:
        LogCapture* owner;
    };

    std::vector<std::string> lines;
    std::vector<std::string> errors;
};

}  // namespace device_test
