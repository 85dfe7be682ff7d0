// The heap given back after a burst: what a scene's load frees in the middle of the heap is
// resident until it is trimmed, and the trim returns it to the system.

#include "core/HeapTrim.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The process's resident size in kB, from /proc/self/status.
long ResidentKb()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1)
            break;
    std::fclose(status);
    return kb;
}

TEST(HeapTrimTest, AFreedBurstInTheMiddleOfTheHeapGoesBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps its own heap";
#endif
    TuneHeap();
    // 48 MiB in blocks below the size that is mapped on its own, written so they are resident;
    // one in a hundred stays, so the freed space is scattered and the heap's top is in use.
    constexpr int kBlocks = 3072;
    constexpr std::size_t kBlock = 16 * 1024;
    std::vector<char*> blocks;
    for (int i = 0; i < kBlocks; ++i) {
        blocks.push_back(static_cast<char*>(std::malloc(kBlock)));
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), i & 0xFF, kBlock);
    }
    for (int i = 0; i < kBlocks; ++i)
        if (i % 100 != 99) {
            std::free(blocks[i]);
            blocks[i] = nullptr;
        }
    const long before = ResidentKb();
    ASSERT_GT(before, 0);
    EXPECT_TRUE(TrimHeap());
    const long after = ResidentKb();
    EXPECT_LT(after, before - 32 * 1024) << "before " << before << " kB, after " << after << " kB";
    for (char* block : blocks)
        std::free(block);
}

}  // namespace
