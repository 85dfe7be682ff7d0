#pragma once
// Counts the heap allocations of the calling thread: the benchmark's executable defines malloc,
// calloc and realloc, which the C library, the C++ library's operator new and every other
// library reach before glibc's own, counts the call and hands it on to glibc. Include it in
// exactly one file of a benchmark program (it defines those functions).
//
//     const std::uint64_t before = AllocationCount();
//     work();
//     state.counters["allocations"] = double(AllocationCount() - before);
//
// Counted are the calls that may take fresh memory: malloc, calloc and realloc (to any size but
// zero). Memory asked of the system by other means (mmap, aligned allocation) is not. The count
// is per thread, a plain increment, so counting costs the code measured next to nothing.

#include <cstddef>
#include <cstdint>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
}

namespace allocation_counter {
inline thread_local std::uint64_t tCount = 0;
}  // namespace allocation_counter

inline std::uint64_t AllocationCount()
{
    return allocation_counter::tCount;
}

extern "C" void* malloc(std::size_t size)
{
    ++allocation_counter::tCount;
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    ++allocation_counter::tCount;
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, std::size_t size)
{
    if (size != 0)
        ++allocation_counter::tCount;
    return __libc_realloc(block, size);
}
