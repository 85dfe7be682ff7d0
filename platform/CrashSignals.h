#pragma once
// Fatal signals: the platform half of the crash handler.
//
// InstallCrashSignals catches SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT on an alternate signal
// stack. The first fatal signal of the process calls the handler once, on the crashing thread,
// with a CrashInfo; a thread that crashes meanwhile waits for the process to end. A watchdog of
// kCrashWatchdogSeconds ends the process when the handler hangs, and a fault inside the handler
// ends it at once. When the handler returns, the process dies of the original signal.
//
// The handler runs in a signal context: it may only use async-signal-safe calls (CrashText.h,
// CrashFiles.h, MiniDump.h are). Other threads keep running while it works.
//
//     InstallCrashSignals(&OnCrash);   // once, early, on the main thread
//     ...
//     RestoreCrashSignals();           // at exit

#include <cstdint>

// The signal as the exception code the crash report names.
enum CrashExceptionCode : std::uint32_t {
    kExceptionAccessViolation = 0xC0000005,
    kExceptionInPageError = 0xC0000006,
    kExceptionDatatypeMisalignment = 0x80000002,
    kExceptionIllegalInstruction = 0xC000001D,
    kExceptionPrivInstruction = 0xC0000096,
    kExceptionArrayBoundsExceeded = 0xC000008C,
    kExceptionFltDivideByZero = 0xC000008E,
    kExceptionFltInexactResult = 0xC000008F,
    kExceptionFltInvalidOperation = 0xC0000090,
    kExceptionFltOverflow = 0xC0000091,
    kExceptionFltUnderflow = 0xC0000093,
    kExceptionIntDivideByZero = 0xC0000094,
    kExceptionIntOverflow = 0xC0000095,
    kExceptionStackOverflow = 0xC00000FD,
    kExceptionFatalAppExit = 0x40000015,  // abort()
};

// What the crash handler learns of the fault.
struct CrashInfo {
    int signal;                        // SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT
    int signalCode;                    // si_code: why the signal came
    std::uint32_t exceptionCode;       // a CrashExceptionCode
    std::uint64_t faultAddress;        // si_addr: the address touched (the instruction for SIGILL, SIGFPE)
    std::uint64_t instructionAddress;  // program counter of the faulting context
    std::uint64_t stackPointer;        // stack pointer of the faulting context
    std::uint16_t codeSegment;         // code segment selector; 0 where the machine has none
    int threadId;                      // kernel id of the crashing thread
    const void* context;               // the faulting ucontext_t, for the minidump writer
};

using CrashSignalHandler = void (*)(const CrashInfo& info);

// Seconds the crash path may take before the watchdog ends the process.
constexpr unsigned kCrashWatchdogSeconds = 2;
// Bytes of each alternate signal stack.
constexpr unsigned kCrashStackSize = 64 * 1024;

// Catches the fatal signals for handler, gives the calling thread its alternate stack, and takes
// what the crash path cannot learn safely later (directory, processor count, time zone). Threads
// started through CreateNamedThread (core/Thread.h) from then on get an alternate stack each.
bool InstallCrashSignals(CrashSignalHandler handler);
// Puts back the signal actions that were there before.
void RestoreCrashSignals();
// Gives the calling thread an alternate stack of its own, so that its stack overflow is reported
// too; freed when the thread ends. Threads without one report every other fault.
bool PrepareCrashStackForThread();
