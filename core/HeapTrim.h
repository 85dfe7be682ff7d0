#pragma once
// The process's heap kept lean: a game loads a scene in bursts of short-lived buffers (node files,
// meshes, physics cooking, shader compilation) and then runs for minutes on far less. The
// C library keeps what a burst freed resident, scattered through the heap and over one arena per
// thread that ever allocated, so the resident size after a load stays near its peak.
//
//     TuneHeap();           // once, at the very start of the process, before other threads
//     ... a scene loads ...
//     TrimHeap();           // after each load: freed pages go back to the system
//
// Both only ask the C library (glibc's mallopt and malloc_trim); elsewhere they do nothing.

#include <cstddef>

// Few arenas (the thresholds stay the C library's own: see HeapTrim.cpp).
void TuneHeap();
// Gives the freed pages of every arena back to the system; returns whether any went.
bool TrimHeap();

// A large block about to be filled in one go (a replay's car states: tens of megabytes fresh
// from the system after the trim above) is made present in one call, in huge pages where the
// system gives them, rather than by one fault per 4 KiB page as the filling touches it: under a
// virtual machine each such fault costs microseconds, thousands of them a visible wait. Blocks
// under 2 MiB and systems without the calls are left alone; the contents never change.
void PrepareBlockForFilling(void* data, std::size_t bytes);
