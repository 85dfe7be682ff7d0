#include "core/HeapTrim.h"

#include <cstdlib>  // the C library's own macros (__GLIBC__) first

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cstdint>

namespace {

// Two arenas: the main thread's and one for every other thread (the data loader, the driver's
// rasteriser threads, the mixer), rather than one per thread that ever allocated.
//
// The trim and mapping thresholds are left to the C library on purpose. Fixing either switches
// off its own tuning of them, and the heap then gives its top back and takes it again on every
// frame: with two arenas shared by the rasteriser's threads a race frame faulted in some 700
// fresh pages and spent more time in the kernel than in the game. The trim after each load
// returns what the load freed.
constexpr int kArenas = 2;

}  // namespace

void TuneHeap()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, kArenas);
#endif
}

bool TrimHeap()
{
#if defined(__GLIBC__)
    return malloc_trim(0) != 0;
#else
    return false;
#endif
}

void PrepareBlockForFilling(void* data, std::size_t bytes)
{
#if defined(__linux__)
    constexpr std::uintptr_t kPage = 4096;
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    if (!data || bytes < kHugePage)
        return;
    // Only whole pages inside the block: the pages at its ends may hold other allocations.
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kPage - 1);
    if (end <= begin)
        return;
    void* first = reinterpret_cast<void*>(begin);
    const std::size_t length = std::size_t(end - begin);
#if defined(MADV_HUGEPAGE)
    ::madvise(first, length, MADV_HUGEPAGE);
#endif
#if !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23   // Linux 5.14; older kernels refuse it and nothing happens
#endif
    ::madvise(first, length, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}
