#include "core/HeapTrim.h"

#include <cstdlib>  // the C library's own macros (__GLIBC__) first

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The settings: two arenas (the main thread and every other), the heap's top returned once
// 128 KiB of it are free. (Mapping large blocks on their own would return them at once too, but
// every unmap stops every thread for a TLB flush: the driver's per-frame buffers would pay it.)
constexpr int kArenas = 2;
constexpr int kTrimThreshold = 128 * 1024;

}  // namespace

void TuneHeap()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, kArenas);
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
