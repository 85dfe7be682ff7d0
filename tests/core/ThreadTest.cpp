#include "core/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>

namespace {

struct NameProbe {
    char name[32];
};

void ReadOwnName(std::uintptr_t argument)
{
    auto* probe = reinterpret_cast<NameProbe*>(argument);
    GetThreadName(probe->name, sizeof probe->name);
}

TEST(ThreadTest, NameIsCutTo15Characters)
{
    NameProbe probe{};
    Thread* thread = CreateNamedThread(ReadOwnName, reinterpret_cast<std::uintptr_t>(&probe), "loaderWithALongName1");
    ASSERT_NE(thread, nullptr);
    JoinThread(thread);
    DeleteThread(thread);
    EXPECT_STREQ(probe.name, "loaderWithALong");
}

// What the start hook saw: the name of the thread it ran on, and whether the function had run.
thread_local bool tFunctionRan = false;
char gHookSawName[32];
bool gHookSawFunctionRun = true;

TEST(ThreadTest, TheStartHookRunsOnEachNewThreadAfterItIsNamedAndBeforeItsFunction)
{
    SetThreadStartHook([] {
        GetThreadName(gHookSawName, sizeof gHookSawName);
        gHookSawFunctionRun = tFunctionRan;
    });
    NameProbe probe{};
    Thread* thread = CreateNamedThread(
        [](std::uintptr_t argument) {
            tFunctionRan = true;
            ReadOwnName(argument);
        },
        reinterpret_cast<std::uintptr_t>(&probe), "movieAudio");
    ASSERT_NE(thread, nullptr);
    JoinThread(thread);
    DeleteThread(thread);
    EXPECT_STREQ(gHookSawName, "movieAudio");
    EXPECT_FALSE(gHookSawFunctionRun);

    // Without a hook, threads start as before.
    SetThreadStartHook(nullptr);
    gHookSawName[0] = 0;
    thread = CreateNamedThread(ReadOwnName, reinterpret_cast<std::uintptr_t>(&probe), "loader");
    JoinThread(thread);
    DeleteThread(thread);
    EXPECT_STREQ(gHookSawName, "");
    EXPECT_STREQ(probe.name, "loader");
}

TEST(ThreadTest, DeletingNullDoesNothing)
{
    DeleteThread(nullptr);
    DeleteLock(nullptr);
    DeleteSemaphore(nullptr);
}

TEST(ThreadTest, AtomicCountersReturnTheNewValue)
{
    volatile std::int32_t count = 1;
    EXPECT_EQ(AtomicIncrement(&count), 2);
    EXPECT_EQ(AtomicDecrement(&count), 1);
    EXPECT_EQ(AtomicDecrement(&count), 0);
}

TEST(ThreadTest, LockIsRecursiveForItsOwner)
{
    Lock* lock = NewLock();
    ASSERT_NE(lock, nullptr);
    EnterLock(lock);
    EnterLock(lock);
    LeaveLock(lock);
    LeaveLock(lock);
    DeleteLock(lock);
}

TEST(SemaphoreTest, ZeroWaitTakesOnlyWhatWasSignalled)
{
    Semaphore* semaphore = NewSemaphore(0);
    ASSERT_NE(semaphore, nullptr);
    EXPECT_FALSE(WaitSemaphore(semaphore, 0));
    SignalSemaphore(semaphore);
    EXPECT_TRUE(WaitSemaphore(semaphore, 0));
    EXPECT_FALSE(WaitSemaphore(semaphore, 0));
    DeleteSemaphore(semaphore);
}

TEST(SemaphoreTest, TimedWaitTimesOut)
{
    Semaphore* semaphore = NewSemaphore(0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitSemaphore(semaphore, 30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
    DeleteSemaphore(semaphore);
}

struct LoaderState {
    Semaphore* go;
    std::atomic<int> periods{0};
    std::atomic<bool> quit{false};
};

void LoaderLoop(std::uintptr_t argument)
{
    auto* state = reinterpret_cast<LoaderState*>(argument);
    for (;;) {
        WaitSemaphore(state->go, -1);
        if (state->quit)
            return;
        state->periods++;
    }
}

TEST(SemaphoreTest, UnlimitedWaitEndsWhenSignalled)
{
    // The loading screen's pattern: a waiting thread opened by signals, stopped by one more.
    LoaderState state;
    state.go = NewSemaphore(0);
    Thread* loader = CreateNamedThread(LoaderLoop, reinterpret_cast<std::uintptr_t>(&state), "loader");
    ASSERT_NE(loader, nullptr);
    SignalSemaphore(state.go);
    SignalSemaphore(state.go);
    while (state.periods < 2)
        std::this_thread::yield();
    state.quit = true;
    SignalSemaphore(state.go);
    JoinThread(loader);
    DeleteThread(loader);
    DeleteSemaphore(state.go);
    EXPECT_EQ(state.periods, 2);
}

}  // namespace
