#include "core/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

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

// Waits up to a deadline for done(); the tests below fail at it rather than hang.
template <class Done>
bool WaitUntil(Done done, std::chrono::milliseconds deadline = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct DetachedRun {
    Semaphore* go = nullptr;
    std::atomic<bool> finished{false};
};

void RunWhenSignalled(std::uintptr_t argument)
{
    auto* run = reinterpret_cast<DetachedRun*>(argument);
    WaitSemaphore(run->go, -1);
    run->finished = true;  // the last touch of run
}

TEST(ThreadTest, DeletingAThreadNotJoinedLetsItRunToItsEnd)
{
    static DetachedRun run;  // outlives the thread whatever happens
    run.go = NewSemaphore(0);
    ASSERT_NE(run.go, nullptr);
    Thread* thread = CreateNamedThread(RunWhenSignalled, reinterpret_cast<std::uintptr_t>(&run), "detached");
    ASSERT_NE(thread, nullptr);
    DeleteThread(thread);
    EXPECT_FALSE(run.finished);
    SignalSemaphore(run.go);
    EXPECT_TRUE(WaitUntil([] { return run.finished.load(); }));

    // Null is allowed wherever something is deleted.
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
    // Shared with the two threads and left behind should one of them hang, so that a lock that
    // is not recursive (or not exclusive) fails at a deadline instead of stopping the run.
    struct State {
        Lock* lock = NewLock();
        std::atomic<int> ownerStage{0};  // 2: entered twice; 3: left once; 4: left twice
        std::atomic<bool> leaveAgain{false};
        std::atomic<bool> otherEntered{false};
    };
    auto state = std::make_shared<State>();
    ASSERT_NE(state->lock, nullptr);
    std::thread owner([state] {
        EnterLock(state->lock);
        EnterLock(state->lock);
        state->ownerStage = 2;
        LeaveLock(state->lock);
        state->ownerStage = 3;
        while (!state->leaveAgain)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        LeaveLock(state->lock);
        state->ownerStage = 4;
    });
    if (!WaitUntil([&] { return state->ownerStage >= 3; })) {
        owner.detach();
        FAIL() << "the owner could not enter its own lock a second time";
    }
    std::thread other([state] {
        EnterLock(state->lock);
        state->otherEntered = true;
        LeaveLock(state->lock);
    });
    // Entered twice and left once: still held.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(state->otherEntered);
    state->leaveAgain = true;
    const bool released = WaitUntil([&] { return state->otherEntered && state->ownerStage == 4; });
    if (!released) {
        owner.detach();
        other.detach();
        FAIL() << "the lock was not free after its owner left it twice";
    }
    owner.join();
    other.join();
    DeleteLock(state->lock);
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
