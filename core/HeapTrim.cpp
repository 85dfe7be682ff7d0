#include "core/HeapTrim.h"

#include <cstdlib>  // the C library's own macros (__GLIBC__) first

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The settings: two arenas (the main thread and every other), blocks of 64 KiB and more mapped
// on their own, the heap's top returned once 128 KiB of it are free.
constexpr int kArenas = 2;
constexpr int kMapThreshold = 64 * 1024;
constexpr int kTrimThreshold = 128 * 1024;

}  // namespace

void TuneHeap()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, kArenas);
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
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
