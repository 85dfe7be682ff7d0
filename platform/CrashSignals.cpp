#include "platform/CrashSignals.h"

#include "core/Thread.h"
#include "platform/CrashFiles.h"
#include "platform/CrashSystem.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kFatalSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

// A fault this close below the stack pointer (or just above it) is taken for a stack overflow.
constexpr std::uint64_t kStackOverflowReach = 64 * 1024;

alignas(16) unsigned char gMainCrashStack[kCrashStackSize];
struct sigaction gPrevious[kFatalSignalCount];
bool gInstalled = false;
CrashSignalHandler gHandler = nullptr;
std::atomic<long> gCrashingThread{0};  // kernel id of the thread handling the crash; 0 while armed

long CurrentThreadId()
{
    return syscall(SYS_gettid);
}

// Ends the process by signal with its default action (a core dump where the system keeps them).
[[noreturn]] void DieBy(int signal)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

void ArmWatchdog()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    alarm(kCrashWatchdogSeconds);
}

std::uint32_t ExceptionCodeOf(int signal, int code, bool stackOverflow)
{
    switch (signal) {
    case SIGSEGV:
        return stackOverflow ? kExceptionStackOverflow : kExceptionAccessViolation;
    case SIGBUS:
        return code == BUS_ADRALN ? kExceptionDatatypeMisalignment : kExceptionInPageError;
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? kExceptionPrivInstruction : kExceptionIllegalInstruction;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: return kExceptionIntDivideByZero;
        case FPE_INTOVF: return kExceptionIntOverflow;
        case FPE_FLTDIV: return kExceptionFltDivideByZero;
        case FPE_FLTOVF: return kExceptionFltOverflow;
        case FPE_FLTUND: return kExceptionFltUnderflow;
        case FPE_FLTRES: return kExceptionFltInexactResult;
        case FPE_FLTSUB: return kExceptionArrayBoundsExceeded;
        default: return kExceptionFltInvalidOperation;
        }
    default:
        return kExceptionFatalAppExit;
    }
}

void ReadContext(const ucontext_t* context, CrashInfo* info)
{
#if defined(__x86_64__)
    info->instructionAddress = static_cast<std::uint64_t>(context->uc_mcontext.gregs[REG_RIP]);
    info->stackPointer = static_cast<std::uint64_t>(context->uc_mcontext.gregs[REG_RSP]);
    info->codeSegment = static_cast<std::uint16_t>(context->uc_mcontext.gregs[REG_CSGSFS] & 0xffff);
#elif defined(__aarch64__)
    info->instructionAddress = context->uc_mcontext.pc;
    info->stackPointer = context->uc_mcontext.sp;
    info->codeSegment = 0;
#else
    (void)context;
    info->instructionAddress = 0;
    info->stackPointer = 0;
    info->codeSegment = 0;
#endif
}

void OnFatalSignal(int signal, siginfo_t* signalInfo, void* context)
{
    const long self = CurrentThreadId();
    long expected = 0;
    if (!gCrashingThread.compare_exchange_strong(expected, self)) {
        if (expected == self)
            DieBy(signal);  // a fault inside the crash path itself
        for (;;)
            pause();  // the first crashing thread reports and ends the process
    }
    ArmWatchdog();

    CrashInfo info;
    std::memset(&info, 0, sizeof info);
    info.signal = signal;
    info.signalCode = signalInfo ? signalInfo->si_code : 0;
    info.faultAddress = signalInfo ? reinterpret_cast<std::uintptr_t>(signalInfo->si_addr) : 0;
    info.threadId = static_cast<int>(self);
    info.context = context;
    if (context)
        ReadContext(static_cast<const ucontext_t*>(context), &info);
    const bool stackOverflow = signal == SIGSEGV && info.stackPointer != 0 &&
                               info.faultAddress + kStackOverflowReach >= info.stackPointer &&
                               info.faultAddress <= info.stackPointer + 4096;
    info.exceptionCode = ExceptionCodeOf(signal, info.signalCode, stackOverflow);

    if (gHandler)
        gHandler(info);
    DieBy(signal);
}

bool SetAlternateStack(void* base, std::size_t size)
{
    stack_t stack;
    std::memset(&stack, 0, sizeof stack);
    stack.ss_sp = base;
    stack.ss_size = size;
    return sigaltstack(&stack, nullptr) == 0;
}

// The alternate stack of a thread that asked for one; given back when the thread ends.
struct ThreadCrashStack {
    void* base = nullptr;

    ~ThreadCrashStack()
    {
        if (!base)
            return;
        stack_t stack;
        std::memset(&stack, 0, sizeof stack);
        stack.ss_flags = SS_DISABLE;
        sigaltstack(&stack, nullptr);
        munmap(base, kCrashStackSize);
    }
};

thread_local ThreadCrashStack tThreadCrashStack;

// Every thread the program starts from now on prepares its own crash stack.
void PrepareStartedThread()
{
    PrepareCrashStackForThread();
}

}  // namespace

bool InstallCrashSignals(CrashSignalHandler handler)
{
    if (gInstalled)
        return false;
    PrepareCrashFiles();
    PrepareCrashSystemInfo();
    gHandler = handler;
    if (!SetAlternateStack(gMainCrashStack, sizeof gMainCrashStack))
        return false;

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // Every fatal signal stays blocked while the crash path runs: a second fault ends the process.
    for (int signal : kFatalSignals)
        sigaddset(&action.sa_mask, signal);
    for (int i = 0; i < kFatalSignalCount; ++i)
        sigaction(kFatalSignals[i], &action, &gPrevious[i]);
    SetThreadStartHook(&PrepareStartedThread);
    gInstalled = true;
    return true;
}

void RestoreCrashSignals()
{
    if (!gInstalled)
        return;
    for (int i = 0; i < kFatalSignalCount; ++i)
        sigaction(kFatalSignals[i], &gPrevious[i], nullptr);
    SetThreadStartHook(nullptr);
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == gMainCrashStack) {
        stack_t off;
        std::memset(&off, 0, sizeof off);
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
    gInstalled = false;
    gHandler = nullptr;
}

bool PrepareCrashStackForThread()
{
    if (tThreadCrashStack.base)
        return true;
    void* base = mmap(nullptr, kCrashStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return false;
    if (!SetAlternateStack(base, kCrashStackSize)) {
        munmap(base, kCrashStackSize);
        return false;
    }
    tThreadCrashStack.base = base;
    return true;
}
