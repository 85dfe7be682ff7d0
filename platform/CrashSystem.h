#pragma once
// The machine as the crash report describes it, read safely inside a fatal-signal handler.
//
// What cannot be read safely there (the processor count, the time zone, the kernel's names) is
// taken by PrepareCrashSystemInfo when the crash signals are installed; ReadCrashSystemInfo then
// uses only system calls (clock_gettime, uname, sysinfo, reads of /proc/self/statm).
// The local time follows the time zone offset in force at preparation.

#include <cstdint>

constexpr int kCrashSystemTextSize = 65;  // bytes of each uname text, terminator included

struct CrashSystemInfo {
    // Local time of the crash.
    int year, month, day, hour, minute, second;

    bool osKnown;                             // uname answered
    char osName[kCrashSystemTextSize];        // "Linux"
    char osRelease[kCrashSystemTextSize];     // "6.1.0-18-amd64"
    char osVersion[kCrashSystemTextSize];     // "#1 SMP PREEMPT_DYNAMIC Debian ..."
    char machine[kCrashSystemTextSize];       // "x86_64"

    int processors;     // online processors
    int processorType;  // 8664 for x86-64, 586 for x86, 0 otherwise

    bool memoryKnown;                      // sysinfo answered
    int memoryLoad;                        // percent of physical memory in use
    std::uint64_t physicalBytes;           // installed memory
    std::uint64_t physicalFreeBytes;       // free and buffer memory
    std::uint64_t swapBytes;               // swap space
    std::uint64_t swapFreeBytes;
    std::uint64_t addressSpaceBytes;       // user address space of the process
    std::uint64_t addressSpaceFreeBytes;   // of it, not mapped
};

void PrepareCrashSystemInfo();
// Async-signal-safe.
void ReadCrashSystemInfo(CrashSystemInfo* info);
