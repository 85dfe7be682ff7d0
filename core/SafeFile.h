#pragma once
// SafeFileWriter: the one way the program writes a file. The only other writers are the log,
// appended while the program runs; the pack files, containers written in place and synced before
// their catalogue is committed through here; and the crash path's signal-safe files
// (platform/CrashFiles.h).
//
// The bytes go to "<path>.tmp" beside the target (both resolved as core/FileSystem.h resolves
// every path), created exclusively and never through a link: when that name is taken by
// anything but a stale regular file (a link, say), a fresh "<path>.tmp.<pid>.<n>" is used and
// the other object is left alone. A target that is a symbolic link to a regular file is written
// through: the file the link points to is replaced and the link stays. Only regular files are
// written: a target that is (or whose link leads to) a device, FIFO, socket or directory is
// refused, and so is a relative name (the program's own files) that a link leads out of the run
// directory, its own link or one of its folders' (FolderLeavesRunDirectory); each refusal logs
// "SafeFile: <reason>, refused; path=%s" (EPERM, Refused()). The new file keeps the permissions of the one it replaces, and
// a file that nobody may write (mode 444) is not replaced at all (EACCES). Every write is checked; Commit flushes the data to the disk, closes the file and
// only then renames it over the target in one step. Whatever fails on the way (the open, a
// write, the flush, the close, the rename) or a writer dropped without Commit removes the
// temporary file and leaves an existing target as it was; a process that dies before the rename
// leaves the target as it was too (and at most a stale ".tmp", replaced by the next save).
//
// A whole buffer at once:
//     if (!WriteFileReplacing("clientconfig.g", text.data(), text.size())) ...   // logged
// A stream (libpng's write callback, the movie converter, row-by-row image writers):
//     SafeFileWriter out(path);
//     if (!out.IsOpen()) { LogError("Cannot open file for writing: %s", out.TempName()); return false; }
//     out.Write(header, sizeof header);   // false once anything failed; later writes do nothing
//     out.Write(pixels, size);
//     if (!out.Commit()) { LogError("Cannot write file %s (%s)", out.TempName(), out.ErrorText()); ... }
//
// The writer logs nothing itself except a refusal (above) and a rename that fails ("Failed to rename: %s -> %s (%s)",
// the temporary and the target name): its callers say in their own words what could not be
// written. Small writes are gathered in a buffer of kSafeFileBufferSize bytes. One thread at a
// time.

#include <cstddef>
#include <memory>
#include <string>

constexpr std::size_t kSafeFileBufferSize = 64 * 1024;

class SafeFileWriter {
public:
    // Creates (or empties) "<path>.tmp"; IsOpen tells whether that worked.
    explicit SafeFileWriter(const char* path);
    // Without a successful Commit the temporary file is closed and removed.
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    bool IsOpen() const { return file >= 0; }
    // Open and nothing has failed so far.
    bool Good() const { return file >= 0 && error == 0; }
    // Appends size bytes; false (and every later write ignored) once anything failed.
    bool Write(const void* data, std::size_t size);
    // Flushes to the disk, closes and renames over the target. False on any failure, the
    // temporary file then removed. A second call returns false.
    bool Commit();
    // Gives the file up now: closed, removed, the target untouched.
    void Discard();

    // The system's code (errno) and text for the first failure (0 and "" when none).
    int ErrorCode() const { return error; }
    const char* ErrorText() const;
    const char* TempName() const { return temporary.c_str(); }
    const char* TargetName() const { return target.c_str(); }
    // The target was refused (not a regular file, or led out of the run directory): already logged.
    bool Refused() const { return refused; }

private:
    bool Flush();
    void Fail(int code);
    void Refuse(const char* reason, const char* path);

    std::string target;                 // resolved path of the file being replaced, links followed
    std::string temporary;              // target + ".tmp" (or a fresh name when that is taken)
    int file = -1;                      // descriptor of the temporary file; -1 when closed
    int error = 0;                      // errno of the first failure, 0 while all is well
    std::unique_ptr<char[]> buffer;     // kSafeFileBufferSize bytes, made by the first small write
    std::size_t buffered = 0;           // bytes waiting in buffer
    bool refused = false;               // the target was refused (logged)
};

// The run directory (the current one) holds the program's own files; a link may not carry them
// elsewhere. True when path is a relative name that stays in the run directory as written, is not
// under a data directory (whose place is the installation's choice, a link included), and yet its
// folder, links followed, lies outside the run directory: "save" a link to another folder, say.
// Folders not made yet count as the nearest one that is there. The writer, MakeDirectory and
// RenameFile (core/FileSystem.h) refuse such a path with one line, "SafeFile: link leads out of
// the run directory, refused; path=%s"; an absolute name or one that climbs out with ".." is the
// caller's choice.
bool FolderLeavesRunDirectory(const char* path);
// True when the folder of path (a path already resolved, links followed) lies in the run directory.
bool FolderInsideRunDirectory(const std::string& path);

// Writes size bytes to path through the writer above. Logs (unless the writer refused the target
// and said so) "Cannot open file %s for writing" or
// "Cannot write file %s" (the temporary name) and returns false on failure; errorCode, when
// given, receives the system's code for it (0 on success).
bool WriteFileReplacing(const char* path, const void* data, std::size_t size, int* errorCode = nullptr);
