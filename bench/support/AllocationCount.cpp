// The counting allocation functions of the benchmark programs: the global operator new and new[]
// count the call on their thread and take the memory from malloc; the deletes give it back.
#include "bench/AllocationCount.h"

#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so reaching it from inside operator new allocates nothing itself.
thread_local std::uint64_t tCount = 0;

void* CountedAllocate(std::size_t size)
{
    ++tCount;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

}  // namespace

std::uint64_t AllocationCount()
{
    return tCount;
}

// GCC pairs the inlined malloc of these replacements with the library's delete and warns; the
// pair is the matching malloc/free of this file.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    return CountedAllocate(size);
}

void* operator new[](std::size_t size)
{
    return CountedAllocate(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
