#include "core/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Collects every record it receives.
class RecordingHandler : public LogHandler {
public:
    struct Record {
        int level;
        std::string text;
    };

    RecordingHandler(int threshold, std::vector<Record>* out, bool share = false)
        : LogHandler(threshold), out(out), share(share)
    {
    }
    void Write(int level, const char*, int, const char* text) override { out->push_back({level, text}); }
    bool KeepsToShare() const override { return share; }

private:
    std::vector<Record>* out;
    bool share;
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
    void TearDown() override
    {
        RemoveLogHandlers();
        SetLogRecordsPerSecond(kLogRecordsPerSecond);
    }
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

// One place in the code that logs, always called through the pointer so that no copy of it is
// made: every call is the same site.
__attribute__((noinline)) void FloodOnce(int n)
{
    LogError("unknown datagram; n=%d", n);
    __asm__ volatile("" ::: "memory");  // not a tail call: the logger sees this function as the site
}
void (*volatile flood)(int) = FloodOnce;

// A flood from one place in the code costs a few lines a second; other places are not held back.
TEST_F(LogTest, OneSiteWritesItsShareASecondToTheFileAndCountsTheRest)
{
    std::vector<RecordingHandler::Record> records, everything;
    AddLogHandler(new RecordingHandler(14, &records, true));
    AddLogHandler(new RecordingHandler(14, &everything));
    for (int n = 0; n < 1000; ++n)
        flood(n);
    LogWarning("another place");
    ASSERT_EQ(records.size(), static_cast<std::size_t>(kLogRecordsPerSecond) + 1);
    EXPECT_EQ(records[0].text, "unknown datagram; n=0\n");
    EXPECT_EQ(records.back().text, "another place\n");
    EXPECT_EQ(everything.size(), 1001u);   // a handler that takes everything misses nothing
    // After the second the next record comes with the count of those left out and the last of them.
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    flood(5000);
    ASSERT_EQ(records.size(), static_cast<std::size_t>(kLogRecordsPerSecond) + 3) << records[records.size() - 2].text << records.back().text;
    EXPECT_EQ(records[records.size() - 2].text,
              "Log: " + std::to_string(1000 - kLogRecordsPerSecond) + " more like this left out: unknown datagram; n=999\n");
    EXPECT_EQ(records[records.size() - 2].level, LOG_ERROR);
    EXPECT_EQ(records.back().text, "unknown datagram; n=5000\n");
}

TEST_F(LogTest, LeftOutRecordsAreCountedWhenLoggingEnds)
{
    SetLogRecordsPerSecond(2);
    AddLogHandler(new FileLogHandler("counted.log", 2));
    for (int n = 0; n < 5; ++n)
        LogError("again %d", n);
    RemoveLogHandlers();
    EXPECT_EQ(ReadLines("counted.log"),
              (std::vector<std::string>{"again 0", "again 1", "Log: 3 more like this left out: again 4"}));
}

// The file never grows past its limit, and says where it stopped.
TEST_F(LogTest, FileStopsAtItsLimitWithOneLine)
{
    SetLogRecordsPerSecond(0);
    AddLogHandler(new FileLogHandler("limited.log", 2, 1000));
    for (int n = 0; n < 1000; ++n)
        LogError("record %04d of a flood of many", n);
    RemoveLogHandlers();
    const std::vector<std::string> lines = ReadLines("limited.log");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "The log reached its limit of 1000 bytes: later records are left out");
    std::size_t bytes = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i], "record " + std::string(4 - std::to_string(i).size(), '0') + std::to_string(i) + " of a flood of many");
        bytes += lines[i].size() + 1;
    }
    EXPECT_LE(bytes, 1000u);
    EXPECT_GT(bytes, 1000u - 40u);
}

// The log never writes through a link nor into a FIFO or device named like it, never opens one
// (a FIFO would wait for its reader, a device may act on being opened), and says so once.
TEST_F(LogTest, FileThatIsNoRegularFileIsLeftAlone)
{
    const std::string outside = std::string("/tmp/log-outside-") + std::to_string(getpid());
    {
        std::ofstream out(outside);
        out << "someone else's\n";
    }
    for (const char* name : {"linked.log", "fifo.log", "read-fifo.log", "fifo-link.log", "device.log"})
        unlink(name);
    ASSERT_EQ(symlink(outside.c_str(), "linked.log"), 0);
    ASSERT_EQ(mkfifo("fifo.log", 0644), 0);
    ASSERT_EQ(mkfifo("read-fifo.log", 0644), 0);
    ASSERT_EQ(symlink("fifo.log", "fifo-link.log"), 0);
    // A reader waiting on the FIFO: an open for writing would succeed and anything written arrive here.
    const int reader = open("read-fifo.log", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // A null device of its own where the system allows one (root): a device the writer opened
    // and wrote to would not show it, so the handler must refuse it before opening.
    const bool device = mknod("device.log", S_IFCHR | 0666, makedev(1, 3)) == 0;

    struct Case {
        const char* name;
        const char* reason;
    };
    std::vector<Case> cases = {{"linked.log", "a symbolic link"},
                               {"fifo.log", "not a regular file"},
                               {"read-fifo.log", "not a regular file"},
                               {"fifo-link.log", "a symbolic link"},
                               {"no-such-directory/error.log", "No such file or directory"}};
    if (device)
        cases.push_back({"device.log", "not a regular file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RecordingHandler::Record> records;
        AddLogHandler(new RecordingHandler(14, &records));
        auto* handler = new FileLogHandler(c.name, 2);
        EXPECT_FALSE(handler->IsOpen());
        AddLogHandler(handler);
        LogError("goes nowhere");
        RemoveLogHandlers();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].text, std::string("Log: file not written; file=") + c.name + " reason=" + c.reason + "\n");
        EXPECT_EQ(records[0].level, LOG_ERROR);
    }
    EXPECT_EQ(ReadLines(outside.c_str()), (std::vector<std::string>{"someone else's"}));
    char byte;
    EXPECT_LE(read(reader, &byte, 1), 0);
    close(reader);
    struct stat status;
    ASSERT_EQ(lstat("linked.log", &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(lstat("fifo.log", &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    if (device) {
        ASSERT_EQ(lstat("device.log", &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode));
        EXPECT_EQ(status.st_rdev, makedev(1, 3));
    }
    for (const char* name : {"linked.log", "fifo.log", "read-fifo.log", "fifo-link.log", "device.log"})
        unlink(name);
    std::remove(outside.c_str());
}

TEST_F(LogTest, RecordsOfSeveralThreadsComeOutWhole)
{
    // Every record of the one site is wanted here.
    SetLogRecordsPerSecond(0);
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
