#pragma once
// Snapshots: files the crash path writes in place of a normal shut-down.
//
// A crash does not run the client's shut-down, so the files it would have saved (the settings in
// "clientconfig.g", the key bindings) are handed over here, serialised, whenever they change.
// The crash path writes each snapshot through "<name>.crash.tmp" and a rename, with
// async-signal-safe calls only; a snapshot whose bytes no longer match their checksum is skipped,
// so a file already saved is never replaced by garbage. Without a snapshot nothing is written.
//
//     std::string text = SerialiseConfig();                          // whenever options change
//     SetCrashSnapshot("clientconfig.g", text.data(), text.size());
//
// Set and clear from one thread (the main thread); the crash path may run on any thread.

#include <cstddef>

// Files that can have a snapshot at a time.
constexpr int kCrashSnapshotSlots = 4;

// Keeps a copy of size bytes to be written to fileName (relative to the crash directory) if the
// program crashes; replaces an earlier snapshot of that name. False when every slot is taken or
// the copy cannot be made (the earlier snapshot then stays).
bool SetCrashSnapshot(const char* fileName, const void* data, std::size_t size);
// Forgets the snapshot of fileName.
void ClearCrashSnapshot(const char* fileName);
// Crash path: writes every intact snapshot; returns how many reached their file.
int WriteCrashSnapshots();
