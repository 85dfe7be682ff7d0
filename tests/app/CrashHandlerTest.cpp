/*
 * Crashes child processes on purpose and checks what the crash handler leaves behind.
 * RunCrashChild runs a lambda in a child, which usually starts with StartLikeTheClient and then
 * faults; the parent then reads how the child ended, its "error.log", its standard output, its
 * "error.dmp" and its settings file. The log must be set up before the handler is installed, and
 * the banner is written after both, so the report begins at the second log line. A settings
 * snapshot handed over before the crash is what the crash path saves. Crashing in a child keeps
 * the test program alive and gives each case fresh process-wide state.
 */
#include "app/CrashHandler.h"
#include "core/Log.h"
#include "core/SafeFile.h"
#include "core/Thread.h"
#include "tests/platform/CrashChild.h"
#include "tests/platform/CrashDumpReader.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// These tests install their own handlers for the signals AddressSanitizer catches.
extern "C" const char* __asan_default_options()
{
    // Lets the program put its own SIGSEGV handler in place of the sanitizer's; otherwise the
    // handler under test would never see the fault.
    return "allow_user_segv_handler=1";
}
#endif

namespace {

// What the client does before its first frame: the log file, the crash handler, the banner.
void StartLikeTheClient(CrashHandler::Callback callback)
{
    // Static, so the handler outlives this function and is still installed when the caller crashes
    // after it returns.
    static CrashHandler handler;
    AddLogHandler(new FileLogHandler("error.log", 2));
    handler.Install(callback);
    LogError("Client(r%d) is starting... %s", 10005, "2005-06-01 12:00:00");
}

// Five longs of 8 bytes put speed at offset 40, so reading it through a null pointer touches
// address 40. The dump test expects exactly that address, which also shows that the address
// recorded is the one touched and not simply zero.
struct Vehicle {
    long spare[5];
    int speed;  // at offset 40
};

// Reads vehicle->speed as the machine does, so that a null vehicle faults on the null page even
// where the undefined-behaviour sanitizer would stop the program first.
[[gnu::noinline]] int ReadSpeed(Vehicle* vehicle)
{
    // The volatile copy hides the value from the optimiser, which could otherwise see a null
    // pointer and drop or replace the read.
    volatile std::uintptr_t base = reinterpret_cast<std::uintptr_t>(vehicle);
    return *reinterpret_cast<volatile int*>(base + offsetof(Vehicle, speed));
}

// Uses up the stack with at least 1 KB a call. The volatile array must really exist in each frame,
// and adding frame[0] after the inner call returns keeps the recursion from being turned into a
// loop that would never overflow.
[[gnu::noinline]] int Overflow(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth < 0)
        return 0;  // never: the stack ends first
    return Overflow(depth + 1) + frame[0];
}

// Counts the lines that begin with start; rfind from position 0 can match only there, so the same
// text further into a line does not count.
int CountLines(const std::vector<std::string>& lines, const std::string& start)
{
    int count = 0;
    for (const std::string& line : lines)
        count += line.rfind(start, 0) == 0 ? 1 : 0;
    return count;
}

// Writes text as a settings save does: through the safe writer.
void SaveSettings(const std::string& text)
{
    ASSERT_TRUE(WriteFileReplacing("clientconfig.g", text.data(), text.size()));
}

// A save that crashes half way through writing its temporary file.
void SaveSettingsAndCrash(const std::string& text)
{
    // The writer is still open when the crash comes: only the first half of the text has been
    // written and nothing has taken the place of the saved file.
    SafeFileWriter out("clientconfig.g");
    out.Write(text.data(), text.size() / 2);
    ReadSpeed(nullptr);
}

// The two texts differ in each of their three values, so a file mixed from both would equal
// neither.
const std::string kPreviousSettings = "fullscreen 0\r\nlanguage \"english\"\r\nwindowWidth 1024\r\n";
const std::string kNewSettings = "fullscreen 1\r\nlanguage \"korean\"\r\nwindowWidth 1280\r\n";

TEST(CrashHandlerTest, ANullDereferenceWritesOneDumpAndTheReport)
{
    CrashChild child;
    RunCrashChild(&child, [] {
        // Put there first to show that a dump left by an earlier crash is replaced and does not
        // block the new one.
        std::ofstream("error.dmp") << "an older dump";
        StartLikeTheClient(nullptr);
        ReadSpeed(nullptr);
    });
    // The handler must not swallow the crash: after the report the process still dies of the
    // original signal.
    ASSERT_TRUE(child.KilledBy(SIGSEGV)) << child.status;

    const std::vector<std::string> log = child.Lines("error.log");
    // One banner line, five lines for the exception, time, system, processors and memory in use,
    // and six memory sizes: 12 in all. A second report or a missing line changes the count.
    ASSERT_EQ(log.size(), 12u) << child.Text("error.log");
    EXPECT_EQ(log[0], "Client(r10005) is starting... 2005-06-01 12:00:00");
    std::smatch caused;
    ASSERT_TRUE(std::regex_match(log[1], caused,
                                 std::regex(R"(RZ caused EXCEPTION_ACCESS_VIOLATION \(0xc0000005\) at ([0-9a-f]{4}):([0-9a-f]{16})\.)")))
        << log[1];
    std::smatch when;
    ASSERT_TRUE(std::regex_match(log[2], when, std::regex(R"(Error occurred at \d{1,2}/\d{1,2}/\d{4} \d\d:\d\d:(\d\d)\.)"))) << log[2];
    // The seconds are expected to be even, as in a time stored in two-second steps.
    EXPECT_EQ(std::stoi(when[1]) % 2, 0);
    EXPECT_TRUE(std::regex_match(log[3], std::regex(R"(os: Linux \(.+\)\.)"))) << log[3];
    EXPECT_TRUE(std::regex_match(log[4], std::regex(R"(\d+ processor\(s\), type \d+\.)"))) << log[4];
    EXPECT_TRUE(std::regex_match(log[5], std::regex(R"(\d{1,3}% memory in use\.)"))) << log[5];
    const char* memoryLines[] = {"physical memory.", "physical memory free.", "paging file.", "paging file free.",
                                 "user address space.", "user address space free."};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(std::regex_match(log[6 + i], std::regex(std::string(R"(\d+ MBytes )") + memoryLines[i]))) << log[6 + i];

    // The same lines reach standard output, as every error record does.
    const std::string out = child.Text("stdout.txt");
    EXPECT_NE(out.find(log[1]), std::string::npos);
    EXPECT_NE(out.find(log[11]), std::string::npos);

    // The dump replaced the older one; it names the address touched and the instruction logged.
    MiniDumpFile dump;
    ASSERT_TRUE(dump.Read((child.dir / "error.dmp").string())) << dump.error;
    for (std::uint32_t stream : {7u, 6u, 3u, 4u, 5u})
        EXPECT_TRUE(dump.Has(stream)) << stream;
    // The dump carries the signal number itself, while the log gives the Windows-style code,
    // 0xc0000005 for the same fault.
    EXPECT_EQ(dump.exceptionCode, static_cast<std::uint32_t>(SIGSEGV));
    EXPECT_EQ(dump.exceptionAddress, 40u);
#if defined(__x86_64__)
    // 0x33 is the code segment of 64-bit user programs on Linux x86-64. The second group of the
    // match is the instruction's address in hexadecimal, which must equal the register the dump
    // stores at offset 248.
    EXPECT_EQ(caused[1].str(), "0033");
    EXPECT_EQ(dump.ContextRegister(248), std::stoull(caused[2].str(), nullptr, 16));
#endif
    // The temporary name must be gone once the dump is complete.
    EXPECT_FALSE(child.Exists("error.dmp.tmp"));
}

// Each case has a child of its own, since a process can crash only once. The expected line is a
// prefix: the address after "at" changes from run to run.
TEST(CrashHandlerTest, EachFatalSignalIsNamedInTheReport)
{
    struct Case {
        const char* what;
        void (*crash)();
        int signal;
        const char* line;
    } cases[] = {
#if defined(__x86_64__)
        {"integer division by zero",
         [] {
             // Written in assembly because dividing by zero is undefined in C++ and the compiler
             // may remove it. cltd extends the dividend into edx, then idivl by zero raises
             // SIGFPE.
             int laps = 7, zero = 0;
             asm volatile("cltd\n\tidivl %1" : "+a"(laps) : "r"(zero) : "edx");
         },
         SIGFPE, "RZ caused EXCEPTION_INT_DIVIDE_BY_ZERO (0xc0000094) at "},
#endif
        {"abort", [] { std::abort(); }, SIGABRT, "RZ caused Unknown Exception (0x40000015) at "},
        {"illegal instruction", [] { __builtin_trap(); }, SIGILL, "RZ caused EXCEPTION_ILLEGAL_INSTRUCTION (0xc000001d) at "},
        {"read past a truncated mapping",
         [] {
             // The file is one page long when it is mapped and empty when it is read, so the page
             // has nothing behind it and the read raises SIGBUS, not SIGSEGV. If a truncation
             // fails, the lambda returns without a crash and the KilledBy check reports it.
             int fd = open("course.nod", O_RDWR | O_CREAT | O_TRUNC, 0644);
             if (ftruncate(fd, 4096) != 0)
                 return;
             auto* bytes = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
             if (ftruncate(fd, 0) != 0)
                 return;
             (void)bytes[0];
         },
         SIGBUS, "RZ caused EXCEPTION_IN_PAGE_ERROR (0xc0000006) at "},
        {"stack overflow", [] { Overflow(0); }, SIGSEGV, "RZ caused EXCEPTION_STACK_OVERFLOW (0xc00000fd) at "},
    };
    for (const Case& c : cases) {
        CrashChild child;
        RunCrashChild(&child, [&c] {
            StartLikeTheClient(nullptr);
            c.crash();
        });
        EXPECT_TRUE(child.KilledBy(c.signal)) << c.what << " " << child.status;
        const std::vector<std::string> log = child.Lines("error.log");
        ASSERT_GE(log.size(), 3u) << c.what;
        // The stack overflow is the only case in this table that ends in SIGSEGV, so the signal is
        // enough to pick it out.
        const bool overflow = c.signal == SIGSEGV;
        if (overflow) {
            // An overflow logs its bare name first, which moves the "RZ caused" line from index 1
            // to index 2.
            EXPECT_EQ(log[1], "EXCEPTION_STACK_OVERFLOW");
        }
        EXPECT_EQ(log[overflow ? 2 : 1].rfind(c.line, 0), 0u) << c.what << ": " << log[1];
        MiniDumpFile dump;
        EXPECT_TRUE(dump.Read((child.dir / "error.dmp").string())) << c.what << ": " << dump.error;
        EXPECT_EQ(dump.exceptionCode, static_cast<std::uint32_t>(c.signal)) << c.what;
    }
}

TEST(CrashHandlerTest, ACrashOnANamedThreadIsReportedLikeOneOnTheMainThread)
{
    struct Case {
        const char* what;
        ThreadFunction crash;
        // One entry for the null dereference and two for the overflow, since the overflow has its
        // extra line here as well.
        std::vector<std::string> firstLines;  // what the log says after the banner, before the address
    } cases[] = {
        {"null dereference", [](std::uintptr_t) { ReadSpeed(nullptr); },
         {"RZ caused EXCEPTION_ACCESS_VIOLATION (0xc0000005) at "}},
        // Only an alternate stack of the thread's own lets the crash path run at all here.
        {"stack overflow", [](std::uintptr_t) { Overflow(0); },
         {"EXCEPTION_STACK_OVERFLOW", "RZ caused EXCEPTION_STACK_OVERFLOW (0xc00000fd) at "}},
    };
    for (const Case& c : cases) {
        CrashChild child;
        RunCrashChild(&child, [&c] {
            StartLikeTheClient(nullptr);
            // Lives on the main thread's stack and is passed to the new thread by address; that is
            // valid because JoinThread below waits for the thread before this frame ends.
            struct Start {
                ThreadFunction crash;
            } start{c.crash};
            Thread* loader = CreateNamedThread(
                [](std::uintptr_t argument) {
                    // Who this thread is, for the test to compare with the dump.
                    char name[kThreadNameLength + 1];
                    GetThreadName(name, sizeof name);
                    // The temporary stream is closed at the end of this statement, so name and id
                    // are in the file before the crash on the next line.
                    std::ofstream("thread.txt") << name << " " << syscall(SYS_gettid);
                    reinterpret_cast<Start*>(argument)->crash(0);
                },
                reinterpret_cast<std::uintptr_t>(&start), "loader");
            JoinThread(loader);
            DeleteThread(loader);
        });
        EXPECT_TRUE(child.KilledBy(SIGSEGV)) << c.what << " " << child.status;
        std::string name;
        long thread = 0;
        // Both values keep their defaults if the file is missing or empty, so the check for 0
        // catches a thread that never got as far as writing it.
        std::istringstream(child.Text("thread.txt")) >> name >> thread;
        EXPECT_EQ(name, "loader") << c.what;
        ASSERT_NE(thread, 0) << c.what;

        const std::vector<std::string> log = child.Lines("error.log");
        ASSERT_GE(log.size(), 1 + c.firstLines.size()) << c.what << ": " << child.Text("error.log");
        for (std::size_t i = 0; i < c.firstLines.size(); ++i)
            EXPECT_EQ(log[1 + i].rfind(c.firstLines[i], 0), 0u) << c.what << ": " << log[1 + i];
        EXPECT_EQ(CountLines(log, "RZ caused "), 1) << c.what;
        EXPECT_EQ(CountLines(log, "Error occurred at "), 1) << c.what;

        // One dump, naming the crashed thread as the exception's thread.
        std::vector<std::string> files = child.Files();
        std::sort(files.begin(), files.end());
        // The whole list is compared, so a leftover temporary file or a second dump under another
        // name fails as well.
        EXPECT_EQ(files, (std::vector<std::string>{"error.dmp", "error.log", "stdout.txt", "thread.txt"})) << c.what;
        MiniDumpFile dump;
        ASSERT_TRUE(dump.Read((child.dir / "error.dmp").string())) << c.what << ": " << dump.error;
        EXPECT_EQ(dump.exceptionCode, static_cast<std::uint32_t>(SIGSEGV)) << c.what;
        EXPECT_EQ(dump.exceptionThread, static_cast<std::uint32_t>(thread)) << c.what;
        // On Linux the main thread's id equals the process id, so a different value proves that
        // the dump names the other thread.
        EXPECT_NE(dump.exceptionThread, dump.processId) << c.what;  // not the main thread
        // The main thread is waiting in JoinThread at that moment, yet only the crashed thread is
        // listed.
        ASSERT_EQ(dump.threads.size(), 1u) << c.what;
        EXPECT_EQ(dump.threads[0].id, dump.exceptionThread) << c.what;
    }
}

TEST(CrashHandlerTest, TwoThreadsCrashingTogetherGiveOneDump)
{
    // The overlap of the two crashes depends on scheduling, so the race is run three times.
    for (int run = 0; run < 3; ++run) {
        CrashChild child;
        RunCrashChild(&child, [] {
            StartLikeTheClient(nullptr);
            std::atomic<int> ready{0};
            auto crash = [&ready] {
                // Each thread counts itself in and spins until the count is 2, so both reach the
                // fault at nearly the same moment.
                ready.fetch_add(1);
                while (ready.load() < 2) {
                }
                ReadSpeed(nullptr);
            };
            std::thread first(crash), second(crash);
            // The joins are not expected to return, as the crash ends the whole process; they keep
            // the lambda, and with it ready, alive until then.
            first.join();
            second.join();
        });
        EXPECT_TRUE(child.KilledBy(SIGSEGV)) << child.status;
        const std::vector<std::string> log = child.Lines("error.log");
        EXPECT_EQ(CountLines(log, "RZ caused "), 1) << child.Text("error.log");
        EXPECT_EQ(CountLines(log, "Error occurred at "), 1);
        std::vector<std::string> files = child.Files();
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"error.dmp", "error.log", "stdout.txt"}));
        MiniDumpFile dump;
        EXPECT_TRUE(dump.Read((child.dir / "error.dmp").string())) << dump.error;
    }
}

TEST(CrashHandlerTest, TheCallbackRunsLastAndAHangInItIsEndedByTheWatchdog)
{
    CrashChild child;
    RunCrashChild(&child, [] {
        StartLikeTheClient([] {
            // Async-signal-safe only: what the crash box would have said, then a hang.
            const char text[] = "Unknown error. \r\nSend error.dmp and error.log to Sorvanda.\r\n";
            // Writes the text without its terminating zero.
            if (write(STDOUT_FILENO, text, sizeof text - 1) < 0)
                return;
            for (;;)
                pause();
        });
        // Handed over before the crash, so that the crash path has settings to save.
        SetConfigSnapshot(kNewSettings.data(), kNewSettings.size());
        ReadSpeed(nullptr);
    });
    // SIGALRM and not SIGSEGV: the callback never returns, so the alarm ends the process.
    EXPECT_TRUE(child.KilledBy(SIGALRM)) << child.status;
    const std::string out = child.Text("stdout.txt");
    const std::size_t report = out.find("user address space free.");
    const std::size_t box = out.find("Send error.dmp and error.log to Sorvanda.");
    ASSERT_NE(report, std::string::npos);
    ASSERT_NE(box, std::string::npos);
    // Standard output keeps the order of writing, so the last line of the report standing before
    // the callback's text shows that the report was complete by then.
    EXPECT_LT(report, box);
    EXPECT_TRUE(child.Exists("error.dmp"));
    EXPECT_EQ(child.Text("clientconfig.g"), kNewSettings);  // saved before the callback
}

TEST(CrashHandlerTest, AFaultInsideTheCallbackEndsTheProcessWithoutASecondDump)
{
    CrashChild child;
    RunCrashChild(&child, [] {
        // The callback itself faults, so the second fault arrives while the first is still being
        // handled. It must end the process and not start another report.
        StartLikeTheClient([] { ReadSpeed(nullptr); });
        ReadSpeed(nullptr);
    });
    EXPECT_TRUE(child.KilledBy(SIGSEGV)) << child.status;
    EXPECT_EQ(CountLines(child.Lines("error.log"), "RZ caused "), 1);
    EXPECT_TRUE(child.Exists("error.dmp"));
}

TEST(CrashHandlerTest, ACrashDuringASettingsSaveLeavesTheSavedFileWhole)
{
    {
        // No snapshot: the file saved before stays exactly as it was.
        CrashChild child;
        RunCrashChild(&child, [] {
            StartLikeTheClient(nullptr);
            SaveSettings(kPreviousSettings);
            SaveSettingsAndCrash(kNewSettings);
        });
        EXPECT_TRUE(child.KilledBy(SIGSEGV)) << child.status;
        // The half-written text went to the writer's temporary file, so the earlier save is
        // untouched.
        EXPECT_EQ(child.Text("clientconfig.g"), kPreviousSettings);
    }
    {
        // The options changed and were handed over: the crash path saves them whole.
        CrashChild child;
        RunCrashChild(&child, [] {
            StartLikeTheClient(nullptr);
            SaveSettings(kPreviousSettings);
            // The snapshot holds the complete new text, while the save that follows gets only half
            // of it out. The crash path must write from the snapshot and ignore the interrupted
            // save.
            SetConfigSnapshot(kNewSettings.data(), kNewSettings.size());
            SaveSettingsAndCrash(kNewSettings);
        });
        EXPECT_TRUE(child.KilledBy(SIGSEGV)) << child.status;
        EXPECT_EQ(child.Text("clientconfig.g"), kNewSettings);
        // The crash path uses a temporary name of its own, and it must be gone once the settings
        // are in place.
        EXPECT_FALSE(child.Exists("clientconfig.g.crash.tmp"));
    }
    {
        // Another thread crashes while the main thread keeps writing its save: the crash path's
        // file is its own, so the saved file is the snapshot, never a mix.
        CrashChild child;
        RunCrashChild(&child, [] {
            StartLikeTheClient(nullptr);
            SaveSettings(kPreviousSettings);
            SetConfigSnapshot(kNewSettings.data(), kNewSettings.size());
            // Holds the crashing thread back until the first write has succeeded, so the fault
            // falls in the middle of the writing.
            std::atomic<bool> saving{false};
            std::thread crasher([&saving] {
                while (!saving.load()) {
                }
                ReadSpeed(nullptr);
            });
            // Opens the ordinary save's temporary name directly, to play a save that never
            // finishes.
            int fd = open("clientconfig.g.tmp", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const char garbage[] = "#####################";
            for (;;) {
                // Writes at offset 0 each time, so the file stays at one length however long the
                // loop runs. The loop normally ends with the process; only a failed write leaves
                // it.
                if (pwrite(fd, garbage, sizeof garbage - 1, 0) < 0)
                    break;
                saving.store(true);
            }
            crasher.join();
        });
        EXPECT_TRUE(child.KilledBy(SIGSEGV)) << child.status;
        EXPECT_EQ(child.Text("clientconfig.g"), kNewSettings);
    }
    {
        // A snapshot forgotten again writes nothing.
        CrashChild child;
        RunCrashChild(&child, [] {
            StartLikeTheClient(nullptr);
            SaveSettings(kPreviousSettings);
            SetConfigSnapshot(kNewSettings.data(), kNewSettings.size());
            // A null text of size 0 takes the snapshot back, so this crash has nothing to save and
            // the earlier file stays.
            SetConfigSnapshot(nullptr, 0);
            ReadSpeed(nullptr);
        });
        EXPECT_TRUE(child.KilledBy(SIGSEGV)) << child.status;
        EXPECT_EQ(child.Text("clientconfig.g"), kPreviousSettings);
    }
}

TEST(CrashHandlerTest, OnlyOneHandlerInstalls)
{
    CrashChild child;
    // Install acts on the whole process, so this also runs in a child, which ends normally and
    // reports its result as an exit code.
    RunCrashChild(&child, [] {
        CrashHandler first;
        // The first Install succeeds, and repeating it on the same handler is refused.
        bool ok = first.Install(nullptr) && !first.Install(nullptr);
        {
            CrashHandler second;
            ok = ok && !first.Install(nullptr);
        }
        // Leaves at once, without running destructors or exit handlers in the child.
        _exit(ok ? 0 : 1);
    });
    ASSERT_TRUE(child.ended);
    EXPECT_EQ(WEXITSTATUS(child.status), 0);
}

TEST(CrashHandlerTest, ExceptionNamesFollowTheCodes)
{
    EXPECT_STREQ(ExceptionName(0xC0000005), "EXCEPTION_ACCESS_VIOLATION");
    EXPECT_STREQ(ExceptionName(0x80000001), "EXCEPTION_GUARD_PAGE");
    EXPECT_STREQ(ExceptionName(0xC0000092), "EXCEPTION_FLT_STACK_CHECK");
    EXPECT_STREQ(ExceptionName(0xC00000FD), "EXCEPTION_STACK_OVERFLOW");
    // This is the code an abort is reported with; it has no name of its own, so the abort case
    // above expects "Unknown Exception" too.
    EXPECT_STREQ(ExceptionName(0x40000015), "Unknown Exception");
    EXPECT_STREQ(ExceptionName(0), "Unknown Exception");
}

}  // namespace
