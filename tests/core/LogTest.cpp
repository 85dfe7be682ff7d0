#include "core/Log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Collects every record it receives.
class RecordingHandler : public LogHandler {
public:
    struct Record {
        int level;
        std::string text;
    };

    RecordingHandler(int threshold, std::vector<Record>* out) : LogHandler(threshold), out(out) {}
    void Write(int level, const char*, int, const char* text) override { out->push_back({level, text}); }

private:
    std::vector<Record>* out;
};

std::vector<std::string> ReadLines(const char* path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class LogTest : public ::testing::Test {
protected:
    void TearDown() override { RemoveLogHandlers(); }
};

TEST_F(LogTest, RecordsReachHandlersWhoseThresholdAdmitsTheirLevel)
{
    std::vector<RecordingHandler::Record> all, errorsAndWarnings, errors;
    AddLogHandler(new RecordingHandler(14, &all));
    AddLogHandler(new RecordingHandler(2, &errorsAndWarnings));
    AddLogHandler(new RecordingHandler(1, &errors));

    LogError("first %d", 1);
    LogWarning("second");
    LogInfo("third");

    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].text, "first 1\n");
    EXPECT_EQ(all[2].level, LOG_INFO);
    ASSERT_EQ(errorsAndWarnings.size(), 2u);
    EXPECT_EQ(errorsAndWarnings[1].text, "second\n");
    ASSERT_EQ(errors.size(), 1u);
}

TEST_F(LogTest, LineEndIsAddedOnceAndEmptyTextIsDropped)
{
    std::vector<RecordingHandler::Record> records;
    AddLogHandler(new RecordingHandler(14, &records));
    LogInfo("ends\n");
    LogInfo("%s", "");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "ends\n");
}

TEST_F(LogTest, LongMessageIsCutTo1023BytesPlusLineEnd)
{
    std::vector<RecordingHandler::Record> records;
    AddLogHandler(new RecordingHandler(14, &records));
    std::string longText(2000, 'x');
    LogError("%s", longText.c_str());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text.size(), 1024u);
    EXPECT_EQ(records[0].text.substr(0, 1023), std::string(1023, 'x'));
    EXPECT_EQ(records[0].text.back(), '\n');
}

TEST_F(LogTest, NothingHappensWhileLoggingIsOff)
{
    std::vector<RecordingHandler::Record> records;
    AddLogHandler(new RecordingHandler(14, &records));
    RemoveLogHandlers();
    LogError("lost");  // must neither crash nor block
    LogSetContext(LOG_ERROR, nullptr, 0);
    LogPrintf("lost too");
    EXPECT_TRUE(records.empty());
}

TEST_F(LogTest, FileHandlerKeepsErrorsAndWarningsAndStartsEmpty)
{
    {
        std::ofstream old("error.log");
        old << "left from an earlier run\n";
    }
    AddLogHandler(new FileLogHandler("error.log", 2));
    LogError("an error");
    LogWarning("a warning");
    LogInfo("information");
    RemoveLogHandlers();
    EXPECT_EQ(ReadLines("error.log"), (std::vector<std::string>{"an error", "a warning"}));
}

TEST_F(LogTest, UnwritableFileLeavesTheHandlerSilent)
{
    auto* handler = new FileLogHandler("no-such-directory/error.log", 2);
    EXPECT_FALSE(handler->IsOpen());
    AddLogHandler(handler);
    LogError("goes nowhere");
}

TEST_F(LogTest, RecordsOfSeveralThreadsComeOutWhole)
{
    AddLogHandler(new FileLogHandler("threads.log", 2));
    constexpr int kThreads = 4;
    constexpr int kRecords = 10000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kRecords; ++i)
                LogError("Thread[%d]: record; index=%d payload=%s", t, i, "abcdefghijklmnopqrstuvwxyz");
        });
    }
    for (auto& thread : threads)
        thread.join();
    RemoveLogHandlers();

    std::vector<std::string> lines = ReadLines("threads.log");
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kRecords));
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : lines) {
        int t = -1, i = -1;
        char payload[64] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "Thread[%d]: record; index=%d payload=%63s", &t, &i, payload), 3) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(i, next[t]++) << "records of one thread keep their order";
        EXPECT_STREQ(payload, "abcdefghijklmnopqrstuvwxyz");
    }
}

TEST(DebugLogHandlerTest, PrintsFileAndLineWhenGiven)
{
    testing::internal::CaptureStdout();
    DebugLogHandler handler(14);
    handler.Write(LOG_ERROR, "d:\\src\\core\\text", 12, "x\n");
    handler.Write(LOG_ERROR, nullptr, 0, "bare\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "core\\text(12) : x\nbare\n");
}

}  // namespace
