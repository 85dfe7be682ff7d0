// The counting allocation functions of the benchmark programs: each counts the call on its thread
// and hands it on to glibc's own (free stays glibc's: the blocks are glibc's).
#include "bench/AllocationCount.h"

#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
}

namespace {

// Constant-initialised, so reaching it from inside malloc allocates nothing itself.
thread_local std::uint64_t tCount = 0;

}  // namespace

std::uint64_t AllocationCount()
{
    return tCount;
}

extern "C" void* malloc(std::size_t size)
{
    ++tCount;
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    ++tCount;
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, std::size_t size)
{
    if (size != 0)
        ++tCount;
    return __libc_realloc(block, size);
}
