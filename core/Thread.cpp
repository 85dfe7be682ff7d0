#include "core/Thread.h"

#include "core/Log.h"

#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

struct Thread {
    pthread_t handle;
    bool joined = false;
};

struct Lock {
    std::recursive_mutex mutex;
};

struct Semaphore {
    sem_t sem;
};

namespace {

struct ThreadStartRecord {
    ThreadFunction function;
    char name[kThreadNameLength + 1];
    std::uintptr_t argument;
};

std::atomic<ThreadStartHook> gThreadStartHook{nullptr};

void* ThreadEntry(void* param)
{
    ThreadStartRecord record = *static_cast<ThreadStartRecord*>(param);
    delete static_cast<ThreadStartRecord*>(param);
    SetThreadName(record.name);
    if (ThreadStartHook hook = gThreadStartHook.load())
        hook();
    record.function(record.argument);
    return nullptr;
}

}  // namespace

void SetThreadStartHook(ThreadStartHook hook)
{
    gThreadStartHook.store(hook);
}

Thread* CreateNamedThread(ThreadFunction function, std::uintptr_t argument, const char* name)
{
    auto* record = new ThreadStartRecord{function, {}, argument};
    std::strncpy(record->name, name ? name : "", kThreadNameLength);
    record->name[kThreadNameLength] = 0;

    auto* thread = new Thread;
    if (pthread_create(&thread->handle, nullptr, ThreadEntry, record) != 0) {
        LogError("Failed to create thread");
        delete record;
        delete thread;
        return nullptr;
    }
    return thread;
}

void SetThreadName(const char* name)
{
    char cut[kThreadNameLength + 1];
    std::strncpy(cut, name ? name : "", kThreadNameLength);
    cut[kThreadNameLength] = 0;
    pthread_setname_np(pthread_self(), cut);
}

void GetThreadName(char* buffer, int size)
{
    if (size <= 0)
        return;
    char name[kThreadNameLength + 1] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    std::strncpy(buffer, name, static_cast<std::size_t>(size - 1));
    buffer[size - 1] = 0;
}

void JoinThread(Thread* thread)
{
    if (!thread || thread->joined)
        return;
    pthread_join(thread->handle, nullptr);
    thread->joined = true;
}

void DeleteThread(Thread* thread)
{
    if (!thread)
        return;
    if (!thread->joined)
        pthread_detach(thread->handle);
    delete thread;
}

std::int32_t AtomicIncrement(volatile std::int32_t* value)
{
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

std::int32_t AtomicDecrement(volatile std::int32_t* value)
{
    return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}

Lock* NewLock()
{
    return new (std::nothrow) Lock;
}

void EnterLock(Lock* lock)
{
    lock->mutex.lock();
}

void LeaveLock(Lock* lock)
{
    lock->mutex.unlock();
}

void DeleteLock(Lock* lock)
{
    delete lock;
}

Semaphore* NewSemaphore(int initialCount)
{
    auto* semaphore = new (std::nothrow) Semaphore;
    if (!semaphore || initialCount < 0 || sem_init(&semaphore->sem, 0, static_cast<unsigned>(initialCount)) != 0) {
        delete semaphore;
        LogError("Failed to create semaphore");
        return nullptr;
    }
    return semaphore;
}

void SignalSemaphore(Semaphore* semaphore)
{
    sem_post(&semaphore->sem);
}

bool WaitSemaphore(Semaphore* semaphore, int milliseconds)
{
    if (milliseconds < 0) {
        while (sem_wait(&semaphore->sem) != 0) {
            if (errno != EINTR)
                return false;
        }
        return true;
    }
    if (milliseconds == 0)
        return sem_trywait(&semaphore->sem) == 0;

    // Measured on the monotonic clock so a change of the wall clock does not stretch the wait.
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    for (;;) {
        if (sem_clockwait(&semaphore->sem, CLOCK_MONOTONIC, &deadline) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

void DeleteSemaphore(Semaphore* semaphore)
{
    if (!semaphore)
        return;
    sem_destroy(&semaphore->sem);
    delete semaphore;
}
