#pragma once
// CrashHandler: what the program does when it crashes.
//
// One global object, made before the process entry runs and destroyed after it; Install is called
// right after the log handlers exist. On the first fatal signal of the process (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGABRT) the handler, on the crashing thread:
//   1. writes the minidump "error.dmp" (through "error.dmp.tmp");
//   2. logs "RZ caused %s (0x%08x) at %04x:%016llx." and the system report to "error.log" and to
//      standard output;
//   3. writes the snapshots of the files a shut-down would have saved (SetConfigSnapshot);
//   4. calls the callback; then the process dies of its signal.
// The client's shut-down does not run. All of it happens in a signal context under a watchdog:
// the callback may use async-signal-safe calls only (write(2) of a message, no allocation, no
// locks, no window) and is cut off when the crash path takes longer than the watchdog allows.
//
//     static CrashHandler crashHandler;     // beside the process entry
//     crashHandler.Install(&CrashCallback);
//     ...
//     SetConfigSnapshot(text.data(), text.size());   // whenever the options change

#include <cstddef>
#include <cstdint>

struct CrashInfo;

class CrashHandler {
public:
    using Callback = void (*)();

    CrashHandler();
    // Puts back the signal actions it replaced.
    ~CrashHandler();

    CrashHandler(const CrashHandler&) = delete;
    CrashHandler& operator=(const CrashHandler&) = delete;

    // Keeps callback (null: none) and catches the fatal signals. False when another handler is
    // installed or the signals cannot be caught.
    bool Install(Callback callback);

    // The crash path: dump, report, snapshots, callback. Runs once per process.
    static void Filter(const CrashInfo& info);

private:
    Callback callback = nullptr;
    bool installed = false;
};

// The report's name of an exception code; "Unknown Exception" for a code it does not know.
const char* ExceptionName(std::uint32_t code);

// Logs the system report: time, operating system, processors, memory. Async-signal-safe.
void LogCrashReport();

// Hands over the serialised "clientconfig.g" for the crash path to save (a copy is kept);
// call it whenever the options change. Null data forgets the snapshot.
bool SetConfigSnapshot(const void* data, std::size_t size);
