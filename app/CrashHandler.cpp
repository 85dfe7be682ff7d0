/*
 * Turns a fatal signal into a minidump, a text report and saved settings. Install hands the static
 * Filter to the signal layer and opens the log while the process is still healthy. Filter then
 * does the crash work in order and finds the installed object's callback through gCrashHandler,
 * because a plain function pointer carries no object. SetConfigSnapshot belongs to normal running:
 * it leaves the settings ready as bytes, so the crash path need not read the live configuration.
 */
#include "app/CrashHandler.h"

#include "core/ConfigValue.h"
#include "platform/CrashFiles.h"
#include "platform/CrashSignals.h"
#include "platform/CrashSnapshot.h"
#include "platform/CrashSystem.h"
#include "platform/CrashText.h"
#include "platform/MiniDump.h"

#include <cstdarg>

namespace {

const char kDumpFileName[] = "error.dmp";
const char kLogFileName[] = "error.log";

CrashHandler* gCrashHandler = nullptr;  // the one instance while it exists

// One report line at the error level, as the logger would write it, by async-signal-safe means.
void CrashLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CrashLog(const char* format, ...)
{
    // On the stack, because the heap may be locked or damaged when the signal arrives.
    char line[1024];
    va_list args;
    va_start(args, format);
    CrashVFormat(line, sizeof line, format, args);
    va_end(args);
    WriteCrashLogLine(line);
}

// Rounds up to whole units of 1048576 bytes: 0 gives 0, 1 gives 1, 1048576 gives 1 and 1048577
// gives 2, so a small non-zero amount never shows as 0.
int MegaBytes(std::uint64_t bytes)
{
    return static_cast<int>((bytes + 1048575) / 1048576);
}

}  // namespace

CrashHandler::CrashHandler()
{
    gCrashHandler = this;
}

CrashHandler::~CrashHandler()
{
    if (installed) {
        RestoreCrashSignals();
        CloseCrashLog();
    }
    // A handler constructed later may have taken the pointer; it must then stay.
    if (gCrashHandler == this)
        gCrashHandler = nullptr;
}

bool CrashHandler::Install(Callback callback)
{
    // Refuses a repeated call, and an instance that a later one has replaced in gCrashHandler.
    if (installed || gCrashHandler != this)
        return false;
    // Stored before the signals are caught, since Filter may run as soon as they are. On failure
    // installed stays false, so the destructor restores nothing and Install may be tried again.
    this->callback = callback;
    if (!InstallCrashSignals(&CrashHandler::Filter))
        return false;
    OpenCrashLog(kLogFileName);
    installed = true;
    return true;
}

void CrashHandler::Filter(const CrashInfo& info)
{
    // Logged ahead of the dump, so the cause is on record even if the dump never finishes.
    if (info.exceptionCode == kExceptionStackOverflow)
        CrashLog("EXCEPTION_STACK_OVERFLOW");

    CrashFile file;
    bool dumped = BeginCrashFile(&file, kDumpFileName, ".tmp");
    // The dump is written while the argument is evaluated, so the commit comes after it and learns
    // its result.
    if (dumped)
        dumped = CommitCrashFile(&file, WriteMiniDump(file.fd, info));
    if (!dumped)
        CrashLog("Can't create error.dmp\n");

    CrashLog("RZ caused %s (0x%08x) at %04x:%016llx.", ExceptionName(info.exceptionCode), info.exceptionCode,
             info.codeSegment, static_cast<unsigned long long>(info.instructionAddress));
    LogCrashReport();
    // Ahead of the callback, so one that hangs cannot cost the player's settings.
    WriteCrashSnapshots();
    if (gCrashHandler && gCrashHandler->callback)
        gCrashHandler->callback();
}

// Returns string literals, so the crash path needs no allocation and the pointer stays valid.
const char* ExceptionName(std::uint32_t code)
{
    switch (code) {
    case 0xC0000005: return "EXCEPTION_ACCESS_VIOLATION";
    case 0x80000001: return "EXCEPTION_GUARD_PAGE";
    case 0x80000002: return "EXCEPTION_DATATYPE_MISALIGNMENT";
    case 0x80000003: return "EXCEPTION_BREAKPOINT";
    case 0x80000004: return "EXCEPTION_SINGLE_STEP";
    case 0xC0000006: return "EXCEPTION_IN_PAGE_ERROR";
    case 0xC0000008: return "EXCEPTION_INVALID_HANDLE";
    case 0xC000001D: return "EXCEPTION_ILLEGAL_INSTRUCTION";
    case 0xC0000025: return "EXCEPTION_NONCONTINUABLE_EXCEPTION";
    case 0xC0000026: return "EXCEPTION_INVALID_DISPOSITION";
    case 0xC000008C: return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
    case 0xC000008D: return "EXCEPTION_FLT_DENORMAL_OPERAND";
    case 0xC000008E: return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
    case 0xC000008F: return "EXCEPTION_FLT_INEXACT_RESULT";
    case 0xC0000090: return "EXCEPTION_FLT_INVALID_OPERATION";
    case 0xC0000091: return "EXCEPTION_FLT_OVERFLOW";
    case 0xC0000092: return "EXCEPTION_FLT_STACK_CHECK";
    case 0xC0000093: return "EXCEPTION_FLT_UNDERFLOW";
    case 0xC0000094: return "EXCEPTION_INT_DIVIDE_BY_ZERO";
    case 0xC0000095: return "EXCEPTION_INT_OVERFLOW";
    case 0xC0000096: return "EXCEPTION_PRIV_INSTRUCTION";
    case 0xC00000FD: return "EXCEPTION_STACK_OVERFLOW";
    default: return "Unknown Exception";
    }
}

void LogCrashReport()
{
    CrashSystemInfo system;
    ReadCrashSystemInfo(&system);

    // Seconds rounded down to even: the report's time has a resolution of two seconds.
    char when[64];
    CrashFormat(when, sizeof when, "%d/%d/%d %02d:%02d:%02d", system.month, system.day, system.year, system.hour,
                system.minute, system.second - system.second % 2);
    CrashLog("Error occurred at %s.", when);

    if (system.osKnown)
        CrashLog("os: %s (%s).", system.osName, system.osRelease);
    else
        CrashLog("os: unknown");

    CrashLog("%d processor(s), type %d.", system.processors, system.processorType);

    // Unknown memory figures are left out rather than printed as zeros.
    if (system.memoryKnown) {
        CrashLog("%d%% memory in use.", system.memoryLoad);
        CrashLog("%d MBytes physical memory.", MegaBytes(system.physicalBytes));
        CrashLog("%d MBytes physical memory free.", MegaBytes(system.physicalFreeBytes));
        CrashLog("%d MBytes paging file.", MegaBytes(system.swapBytes));
        CrashLog("%d MBytes paging file free.", MegaBytes(system.swapFreeBytes));
        CrashLog("%d MBytes user address space.", MegaBytes(system.addressSpaceBytes));
        CrashLog("%d MBytes user address space free.", MegaBytes(system.addressSpaceFreeBytes));
    }
}

bool SetConfigSnapshot(const void* data, std::size_t size)
{
    // The client's shut-down takes this path after its own save, so a later crash cannot put older
    // settings over the file.
    if (!data) {
        ClearCrashSnapshot(kConfigFileName);
        return true;
    }
    return SetCrashSnapshot(kConfigFileName, data, size);
}
