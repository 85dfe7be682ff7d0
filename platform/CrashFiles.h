#pragma once
// The files of the crash path: the report lines, the dump and the saved snapshots.
//
// Everything here after PrepareCrashFiles is async-signal-safe. Files are made relative to the
// directory that was current when the crash signals were installed, so a later change of
// directory does not scatter them. A file is written to a temporary name, checked, synced and
// renamed over its target; a failed write leaves the target as it was.
//
//     CrashFile file;
//     if (BeginCrashFile(&file, "error.dmp", ".tmp")) {
//         bool written = WriteMiniDump(file.fd, info);
//         CommitCrashFile(&file, written);
//     }

#include <cstddef>

// Longest crash file name, terminator included.
constexpr int kCrashFileNameSize = 260;

// Takes the current directory for the crash files (InstallCrashSignals calls it).
void PrepareCrashFiles();

// Opens the log file that receives the report lines, for appending (normal context). Only a
// regular file is opened: a link, FIFO or device of that name gets no report lines (false).
bool OpenCrashLog(const char* fileName);
void CloseCrashLog();
// Writes one report line and a line feed to the log file and to standard output.
void WriteCrashLogLine(const char* text);

// A file being written by the crash path.
struct CrashFile {
    int fd = -1;                                // open for writing; -1 when none
    char temporary[kCrashFileNameSize] = {};  // name written to
    char target[kCrashFileNameSize] = {};     // name renamed to
};

// Creates target + suffix, empty, for writing; whatever had that name is removed first and a
// link there is never written through.
bool BeginCrashFile(CrashFile* file, const char* target, const char* suffix);
// With written, syncs, closes and renames the file over its target; otherwise (or when any of
// that fails) removes it. True when the target now holds the new bytes.
bool CommitCrashFile(CrashFile* file, bool written);
// Writes all of size bytes; false on any failure.
bool WriteCrashBytes(int fd, const void* data, std::size_t size);
// Writes text to standard error (no line feed added); false on any failure.
bool WriteCrashStandardError(const char* text);
