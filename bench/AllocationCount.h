// The heap allocations of the calling thread, counted: every benchmark program is linked with
// malloc, calloc and realloc of its own (bench/support/AllocationCount.cpp), which the C library,
// the C++ library's operator new and every other library (the GL driver's too) reach before
// glibc's; each counts the call and hands it on to glibc. Read the count before and after the
// code measured; the difference is what that code allocated on this thread.
//
//     const std::uint64_t before = AllocationCount();
//     DrawFrame();
//     state.counters["allocations"] = double(AllocationCount() - before);
//
// Counted are the calls that may take fresh memory: malloc, calloc and realloc (to any size but
// zero). Memory asked of the system by other means (mmap, aligned allocation) is not. The count
// is per thread, a plain increment, so counting costs the code measured next to nothing.
#pragma once

#include <cstdint>

// Allocations made by the calling thread since it started.
std::uint64_t AllocationCount();
