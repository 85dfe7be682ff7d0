/*
 * Checks the log capture that other tests rely on: while one exists, messages logged from any
 * thread are stored as lines, with errors also kept in a list of their own. The tests log through
 * the ordinary functions and read the result back whole, by prefix, by part or by count. Capturing
 * is tied to the object's lifetime, so it has to be created before the code whose messages are
 * wanted.
 */
#include "core/Log.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(LogCaptureTest, KeepsLinesWithoutLineEndAndErrorsApart)
{
    LogCapture log;
    LogInfo("loading %s", "track.dat");
    LogError("bad header; size=%d", 3);
    LogWarning("slow disk");
    LogError("already ends\n");

    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"loading track.dat", "bad header; size=3", "slow disk",
                                                     "already ends"}));
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"bad header; size=3", "already ends"}));
    // All puts one line end after each line, whether or not the message came with its own.
    EXPECT_EQ(log.All(), "loading track.dat\nbad header; size=3\nslow disk\nalready ends\n");
}

TEST(LogCaptureTest, FindsLinesWholeByPrefixAndByPart)
{
    LogCapture log;
    LogInfo("Car 3 wins");
    LogInfo("Car 3 wins");
    LogInfo("Car 12 loses");

    struct Case {
        const char* text;
        bool has, prefix, contains;
        int count;
    };
    // Count goes by whole lines, as Has does: "Car 3" begins two lines but counts 0. Empty text is
    // a prefix and a part of any line, yet equals none of those logged.
    const Case cases[] = {
        {"Car 3 wins", true, true, true, 2},
        {"Car 3", false, true, true, 0},
        {"12 loses", false, false, true, 0},
        {"Car 3 wins!", false, false, false, 0},
        {"", false, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(log.Has(c.text), c.has);
        EXPECT_EQ(log.HasPrefix(c.text), c.prefix);
        EXPECT_EQ(log.Contains(c.text), c.contains);
        EXPECT_EQ(log.Count(c.text), c.count);
    }
}

TEST(LogCaptureTest, ClearForgetsEverySoFar)
{
    LogCapture log;
    LogError("first");
    log.Clear();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(log.Errors().empty());
    LogError("second");
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"second"});
}

TEST(LogCaptureTest, TakesLinesFromManyThreadsWhileBeingRead)
{
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    LogCapture log;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t] {
            // All 2000 errors come from this one place, so the totals hold only if the capture is
            // not bound by a limit on records per site.
            for (int i = 0; i < kLines; ++i)
                LogError("writer %d line %d", t, i);
        });
    int seen = 0;
    // Reads go on while the writers are still adding lines, and end once all 4 * 500 errors have
    // arrived.
    while (seen < kThreads * kLines)
        seen = int(log.Errors().size());
    for (std::thread& w : writers)
        w.join();

    EXPECT_EQ(int(log.Lines().size()), kThreads * kLines);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(log.Count("writer " + std::to_string(t) + " line " + std::to_string(kLines - 1)), 1);
}

TEST(LogCaptureTest, LoggingStopsWhenItEnds)
{
    {
        LogCapture first;
        LogInfo("kept");
        EXPECT_TRUE(first.Has("kept"));
    }
    // Logged between two captures: the first has ended with its scope, and the second must not
    // pick the line up.
    LogInfo("dropped");
    LogCapture second;
    EXPECT_TRUE(second.Lines().empty());
}

}  // namespace
