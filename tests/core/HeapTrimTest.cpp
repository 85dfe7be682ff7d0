// The heap given back after a burst: what a scene's load frees in the middle of the heap is
// resident until it is trimmed, and the trim returns it to the system.

#include "core/HeapTrim.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <sys/resource.h>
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

// The minor page faults of the process so far.
long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// A frame's short-lived buffers (vertex arrays, sort scratch, strings), taken and freed again
// and again, after a load has had a large block come and go: the heap keeps a frame's worth of
// freed space at its top instead of handing it back and faulting fresh zeroed pages in for it on
// the next frame (a megabyte is 256 faults a frame, and every page handed back stops the other
// threads). Exits 0 when a frame faults in less than a quarter of its megabyte.
[[noreturn]] void RunFramesAndExit()
{
    TuneHeap();
    {
        std::vector<char> load(8 * 1024 * 1024, 1);
    }
    constexpr int kFrames = 20;
    constexpr int kBlocks = 64;
    constexpr std::size_t kBlock = 16 * 1024;
    char* blocks[kBlocks];
    auto frame = [&] {
        for (int i = 0; i < kBlocks; ++i) {
            blocks[i] = static_cast<char*>(std::malloc(kBlock));
            if (!blocks[i])
                std::_Exit(2);
            std::memset(blocks[i], i, kBlock);
        }
        for (int i = kBlocks - 1; i >= 0; --i)
            std::free(blocks[i]);
    };
    frame();
    const long before = MinorFaults();
    for (int i = 0; i < kFrames; ++i)
        frame();
    const long faults = MinorFaults() - before;
    std::fprintf(stderr, "%ld page faults over %d frames\n", faults, kFrames);
    std::_Exit(faults < 64 * kFrames ? 0 : 1);
}

TEST(HeapTrimTest, AFramesShortLivedBuffersAreNotFaultedInEveryFrame)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps its own heap";
#endif
    // In a fresh process: the heap this one has used would hold the frames' blocks in its holes.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunFramesAndExit(), ::testing::ExitedWithCode(0), "");
}

// A block made ready for filling is resident at once and keeps what it holds: the bytes around
// it (another allocation's) and the part already written are untouched. The block is fresh from
// the system, as a large allocation is.
TEST(HeapTrimTest, ABlockReadiedForFillingIsResidentAndKeepsItsContents)
{
    constexpr std::size_t kBytes = 24u << 20;
    void* mapped = ::mmap(nullptr, kBytes + 8192, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* block = static_cast<unsigned char*>(mapped);
    // Written at both ends and an odd offset in, as a reader that has begun.
    block[0] = 0x5A;
    block[4097] = 0x33;
    block[kBytes + 99] = 0xA5;
    const long before = ResidentKb();
    PrepareBlockForFilling(block + 1, kBytes);
    const long after = ResidentKb();
    EXPECT_EQ(block[0], 0x5A);
    EXPECT_EQ(block[4097], 0x33);
    EXPECT_EQ(block[kBytes + 99], 0xA5);
    EXPECT_EQ(block[kBytes / 2], 0);
    EXPECT_GT(after, before + 16 * 1024) << "before " << before << " kB, after " << after << " kB";
    // Small blocks and null are left alone.
    unsigned char small[64] = {1, 2, 3};
    PrepareBlockForFilling(small, sizeof small);
    PrepareBlockForFilling(nullptr, kBytes);
    EXPECT_EQ(small[2], 3);
    ::munmap(mapped, kBytes + 8192);
}

}  // namespace
