// The program's heap allocations, counted: every benchmark program is linked with a global
// operator new that counts each call (bench/support/AllocationCount.cpp). Read the count before
// and after the code measured; the difference is what that code allocated.
//
//     const long before = AllocationCount();
//     DrawFrame();
//     state.counters["allocations"] = double(AllocationCount() - before);
#pragma once

// Calls of operator new and new[] since the program started (all threads).
long AllocationCount();
