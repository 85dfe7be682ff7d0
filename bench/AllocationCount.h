// The heap allocations of the calling thread, counted: every benchmark program is linked with a
// global operator new and new[] of its own (bench/support/AllocationCount.cpp) that count each
// call. Read the count before and after the code measured; the difference is what that code
// allocated on this thread through new (every container and string of ours; not the C library's
// or the GL driver's own malloc calls).
//
//     const std::uint64_t before = AllocationCount();
//     DrawFrame();
//     state.counters["allocations"] = double(AllocationCount() - before);
#pragma once

#include <cstdint>

// Allocations made by the calling thread since it started.
std::uint64_t AllocationCount();
