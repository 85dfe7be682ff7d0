#pragma once
// Threads and synchronisation: the program's only primitives.
//
// Threads are named (at most 15 characters, as the debugger shows them); locks are recursive
// for their owner; semaphores count up to 0x7FFFFFFF. The loading screen uses them so: a
// semaphore of count 0, a thread "loader" that waits on it before each loading period, the main
// thread signalling it, and at shut-down one more signal, a join and the deletes.

#include <cstdint>

struct Thread;
struct Lock;
struct Semaphore;

using ThreadFunction = void (*)(std::uintptr_t argument);

// Longest thread name kept, terminator excluded.
constexpr int kThreadNameLength = 15;

// Starts function(argument) on a new thread named name; null after logging "Failed to create thread".
Thread* CreateNamedThread(ThreadFunction function, std::uintptr_t argument, const char* name);
// Runs on every thread started through CreateNamedThread, after it is named and before its
// function: the crash handler gives each such thread an alternate signal stack of its own this
// way, so that a crash there is reported like one on the main thread. Null sets none; threads
// already running are not affected.
using ThreadStartHook = void (*)();
void SetThreadStartHook(ThreadStartHook hook);
// Names the calling thread (names longer than 15 characters are cut).
void SetThreadName(const char* name);
// Reads the calling thread's name into buffer (at least 16 bytes).
void GetThreadName(char* buffer, int size);
// Waits without limit for the thread to end.
void JoinThread(Thread* thread);
// Frees the thread record (null is allowed). A thread not joined is detached.
void DeleteThread(Thread* thread);

// Interlocked increment and decrement; return the new value.
std::int32_t AtomicIncrement(volatile std::int32_t* value);
std::int32_t AtomicDecrement(volatile std::int32_t* value);

Lock* NewLock();
void EnterLock(Lock* lock);
void LeaveLock(Lock* lock);
void DeleteLock(Lock* lock);  // null is allowed

// A counting semaphore; null after logging "Failed to create semaphore".
Semaphore* NewSemaphore(int initialCount);
void SignalSemaphore(Semaphore* semaphore);
// True when taken within milliseconds; a negative time waits without limit.
bool WaitSemaphore(Semaphore* semaphore, int milliseconds);
void DeleteSemaphore(Semaphore* semaphore);  // null is allowed
