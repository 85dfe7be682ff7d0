#pragma once
// Helpers of the render tests: a log capture and access to the fixture files.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Log.h"

// Collects every log record while it lives (logging is switched off again afterwards).
class LogCapture {
public:
    LogCapture() { AddLogHandler(new Handler(this)); }
    ~LogCapture() { RemoveLogHandlers(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // True when a record contains text.
    bool Contains(const std::string& text) const
    {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::string All() const
    {
        std::string all;
        for (const std::string& line : lines)
            all += line;
        return all;
    }

    std::vector<std::string> lines;

private:
    class Handler : public LogHandler {
    public:
        explicit Handler(LogCapture* owner) : LogHandler(LOG_INFO), owner_(owner) {}
        void Write(int, const char*, int, const char* text) override { owner_->lines.push_back(text); }

    private:
        LogCapture* owner_;
    };
};

inline std::string FixturePath(const char* name)
{
    return std::string(TEST_SOURCE_DIR) + "/fixtures/" + name;
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(static_cast<std::uint8_t>(c));
        std::fclose(f);
    }
    return bytes;
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

inline bool PathExists(const std::string& path)
{
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}
