#include "platform/ThreadTimes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Spins until the thread has used at least ms of processor time of its own.
void SpinFor(int ms)
{
    timespec start{}, now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    do {
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    } while ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 < ms);
}

const ThreadCpuGroup* FindGroup(const std::vector<ThreadCpuGroup>& groups, const std::string& name)
{
    const auto found = std::find_if(groups.begin(), groups.end(), [&](const ThreadCpuGroup& g) { return g.name == name; });
    return found == groups.end() ? nullptr : &*found;
}

}  // namespace

TEST(ThreadTimesTest, ParsesUserAndSystemTimeAfterTheName)
{
    struct Case {
        const char* line;
        bool parsed;
        std::uint64_t ticks;
    };
    const Case cases[] = {
        // utime 250, stime 13 (fields 14 and 15)
        {"4242 (tarvenne) R 1 4242 4242 34816 4242 4194304 9000 0 12 0 250 13 0 0 20 0 9 0 1000 900000 3000\n", true,
         263},
        // A name with spaces and parentheses of its own: the fields start after the last ')'.
        {"77 (a (b) c) S 1 77 77 0 -1 64 1 0 0 0 7 3 0 0 20 0 1 0 5 1 1", true, 10},
        {"77 ()) S 1 77 77 0 -1 64 1 0 0 0 0 0", true, 0},
        // Cut short before the system time, a field that is no number, no name, nothing.
        {"77 (x) S 1 77 77 0 -1 64 1 0 0 0 7", false, 0},
        {"77 (x) S 1 77 77 0 -1 64 1 0 0 0 7x 3 0", false, 0},
        {"77 (x) S 1 77 77 0 -1 64 1 0 0 0 -7 3 0", false, 0},
        {"77 x S 1 77 77 0 -1 64 1 0 0 0 7 3 0", false, 0},
        {"", false, 0},
        // Sums past 64 bits are refused, not wrapped.
        {"1 (x) S 1 1 1 0 -1 0 0 0 0 0 18446744073709551615 1 0", false, 0},
    };
    for (const Case& c : cases) {
        std::uint64_t ticks = 12345;
        EXPECT_EQ(ParseThreadStat(c.line, ticks), c.parsed) << c.line;
        if (c.parsed) {
            EXPECT_EQ(ticks, c.ticks) << c.line;
        }
    }
}

TEST(ThreadTimesTest, GroupsThreadsByNameAndCountsWhatEachUsedBetweenReadings)
{
    const std::vector<ThreadCpuTime> before = ReadThreadCpuTimes();
    ASSERT_FALSE(before.empty());
    const bool mainListed =
        std::any_of(before.begin(), before.end(), [](const ThreadCpuTime& t) { return t.id == int(getpid()); });
    EXPECT_TRUE(mainListed);

    // Two workers named as a driver names its pool ("worker-1", "worker-2"), each spinning 150 ms,
    // started after the first reading and still alive at the second.
    std::atomic<int> spun{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> workers;
    for (int i = 1; i <= 2; ++i) {
        workers.emplace_back([i, &spun, &done] {
            const std::string name = "worker-" + std::to_string(i);
            pthread_setname_np(pthread_self(), name.c_str());
            SpinFor(150);
            ++spun;
            while (!done)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    while (spun < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SpinFor(60);   // the main thread's own share
    const std::vector<ThreadCpuGroup> groups = GroupThreadCpuTimes(before, ReadThreadCpuTimes());
    done = true;
    for (std::thread& worker : workers)
        worker.join();

    const ThreadCpuGroup* pool = FindGroup(groups, "worker");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->threads, 2);
    EXPECT_FALSE(pool->main);
    // The clock ticks are 10 ms here: 300 ms of spinning reads as 280 to 340.
    EXPECT_GE(pool->cpuMs, 280.0);
    EXPECT_LE(pool->cpuMs, 400.0);
    const auto main = std::find_if(groups.begin(), groups.end(), [](const ThreadCpuGroup& g) { return g.main; });
    ASSERT_NE(main, groups.end());
    EXPECT_EQ(main->threads, 1);
    EXPECT_GE(main->cpuMs, 40.0);
    // Dearest first.
    EXPECT_TRUE(std::is_sorted(groups.begin(), groups.end(),
                               [](const ThreadCpuGroup& a, const ThreadCpuGroup& b) { return a.cpuMs > b.cpuMs; }));
}

TEST(ThreadTimesTest, AThreadGoneByTheSecondReadingIsLeftOutAndTimesNeverGoBack)
{
    const std::vector<ThreadCpuTime> before = {{1, "gone-1", 50.0}, {2, "kept-7", 40.0}};
    const std::vector<ThreadCpuTime> after = {{2, "kept-7", 30.0}, {3, "kept-8", 5.0}};
    const std::vector<ThreadCpuGroup> groups = GroupThreadCpuTimes(before, after);
    EXPECT_EQ(FindGroup(groups, "gone"), nullptr);
    const ThreadCpuGroup* kept = FindGroup(groups, "kept");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->threads, 2);
    EXPECT_DOUBLE_EQ(kept->cpuMs, 5.0);   // the reused id's smaller reading counts nothing
}
