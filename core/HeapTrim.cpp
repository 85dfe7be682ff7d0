#include "core/HeapTrim.h"

#include <cstdlib>  // the C library's own macros (__GLIBC__) first

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
