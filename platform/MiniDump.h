#pragma once
// MiniDump: the crash dump "error.dmp" in the minidump file format, written from the crash path.
//
// The writer is async-signal-safe: static buffers only, /proc/self/maps read with read(2), build
// ids taken from the ELF notes of the mapped modules in memory, every memory read checked against
// the maps and copied with process_vm_readv, so that a page that would fault fails the copy
// instead (a file truncated under its mapping raises SIGBUS on a plain read). The dump holds, in this order of streams: system information, the process id
// (misc information), the exception
// (signal number, si_code, faulting address) with the crashing thread's context, the thread list
// (the crashing thread and its stack), the module list (each mapped ELF file with its build id in
// an ELF CodeView record), the memory list (that stack) and the process's memory map. It holds no
// heap memory and no other thread's stack.
//
//     CrashFile file;
//     if (BeginCrashFile(&file, "error.dmp", ".tmp"))
//         CommitCrashFile(&file, WriteMiniDump(file.fd, info));

#include <cstdint>

struct CrashInfo;

// Stream types of the dump.
constexpr std::uint32_t kMiniDumpThreadListStream = 3;
constexpr std::uint32_t kMiniDumpModuleListStream = 4;
constexpr std::uint32_t kMiniDumpMemoryListStream = 5;
constexpr std::uint32_t kMiniDumpExceptionStream = 6;
constexpr std::uint32_t kMiniDumpSystemInfoStream = 7;
constexpr std::uint32_t kMiniDumpMiscInfoStream = 15;
constexpr std::uint32_t kMiniDumpLinuxMapsStream = 0x47670009;

// Platform id of Linux in the system information stream; the CodeView signature of a build id.
constexpr std::uint32_t kMiniDumpPlatformLinux = 0x8201;
constexpr std::uint32_t kMiniDumpCodeViewElf = 0x4270454c;  // "LEpB"

// Bytes of the stack kept at most, from the stack pointer (less the red zone) upwards.
constexpr std::uint32_t kMiniDumpStackBytes = 256 * 1024;

// Writes the dump of the crash described by info to fd (from its start). False on any failure.
bool WriteMiniDump(int fd, const CrashInfo& info);
