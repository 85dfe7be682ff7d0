#pragma once
// FileSystem: the program's only way to the disk besides the memory maps (core/MappedFile.h).
//
// Path arithmetic (pure string functions on "/" or "\" separated paths), file and directory
// queries, directory listings, copies and renames. Every function that touches the disk turns
// "\" into "/" first, and resolves a path under a case-insensitive root (by default "Resource",
// the data directory written on a case-insensitive system) component by component ignoring
// ASCII letter case when it does not exist exactly; the result is cached and each mismatch is
// logged once. Listings are sorted byte-wise, so whatever is built from them is the same on
// every machine.
//
// Files are written only through the safe writer (core/SafeFile.h): "<name>.tmp", every write
// checked, flushed to the disk, then renamed over the target. RenameFile and SafeCopyFile are
// built on it and live with it (core/SafeFile.cpp).
//
// Every file the program reads is opened through OpenFileForReading (the memory maps, the
// resource manager's reads, the image, cursor and copy readers): the open never waits, and only a
// regular file is read, so a FIFO, device or directory in place of a file is refused at once.
//
// Failures are logged at level 1 and reported as false, null or an empty result.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Longest path the fixed path buffers hold, terminator included.
constexpr int kMaxPath = 260;

// --- Paths ------------------------------------------------------------------------------

// True for a drive letter followed by ":\" or ":/", or for a leading "/".
bool IsAbsolutePath(const char* path);
// Joins base and relative into out (size bytes, always terminated, cut to size - 1):
// "Resource" + "Data/id.g" gives "Resource/Data/id.g"; "." + "x" gives "x"; "a/" + "/x" gives "a/x";
// nothing at all gives ".".
void JoinPath(char* out, std::size_t size, const char* base, const char* relative);
std::string JoinPath(const char* base, const char* relative);
// Starts from "." and joins each component in turn; size below 2 leaves out unchanged.
void JoinPathComponents(char* out, std::size_t size, const std::vector<std::string>& components);
// Appends the pieces between "/" separators (empty pieces kept, a trailing "/" adds none).
void SplitPath(const char* path, std::vector<std::string>& pieces);
// Replaces every "\" by "/" in place.
void BackslashesToSlashes(char* path);
void BackslashesToSlashes(std::string& path);
// The text before the last "."; the whole text when there is none ("a.b/c" gives "a").
std::string StripExtension(const char* name);
// The text after the last "/" or "\"; the whole text when there is none.
std::string GetFileName(const char* path);
// The text before the last "/" or "\"; "." when there is none.
std::string GetDirectoryName(const char* path);

// --- Letter case ----------------------------------------------------------------------

// Adds a directory under which paths are resolved ignoring letter case ("Resource" is one from
// the start). Compared ignoring case against the start of each path.
void AddCaseInsensitiveRoot(const char* directory);
// The path as the disk spells it: "\" turned into "/", and, under a case-insensitive root,
// each component that does not exist exactly replaced by an entry of its directory equal to it
// ignoring ASCII case (the byte-wise smallest when several are). Components from the first one
// that matches nothing on are kept as given, so a file about to be created keeps its name while
// its directories are found.
std::string ResolvePath(const char* path);

// --- Reading ------------------------------------------------------------------------------

// A file opened for reading, or why not.
struct ReadableFile {
    int descriptor = -1;     // open for reading (blocking reads); -1 when not opened
    std::uint64_t size = 0;  // bytes, as the open file reports them
    bool refused = false;    // it is there but is no regular file (already logged)
    int error = 0;           // errno of the failure; 0 when opened
};

// Opens path (used as given) for reading without waiting for anything: a FIFO without a writer
// or a device is never waited on. Anything but a regular file (directory, FIFO, socket, device)
// is refused with one line, "FileSystem: not a regular file, refused; path=%s". A file that
// cannot be opened is not logged here: the caller says what it was for.
ReadableFile OpenFileForReading(const char* path);
// The same as a C stream in binary mode; null when not opened (refused tells which way).
std::FILE* OpenFileStreamForReading(const char* path, bool* refused = nullptr);

// --- Files and directories -----------------------------------------------------------

// True when something is at path (resolved as above; a link counts) but it cannot be opened for
// reading: no read permission, or no regular file (refused, logged by the reader: *refused set).
// *error receives the system's code of the open (0 when it opened, ENOENT when nothing is there).
bool IsUnreadableFile(const char* path, int* error, bool* refused);

// True when the file or directory can be read.
bool FileExists(const char* path);
// True when the file exists and every component of its absolute path has exactly this letter case.
bool FileExistsExactCase(const char* path);
// Last-write time as a 64-bit file time (100-ns units since 1601); 0 when it cannot be read.
std::uint64_t GetFileWriteTime(const char* path);
// Low 32 bits of the file's size; -1 when it cannot be read.
std::int32_t GetFileSize32(const char* path);
// Creates one directory; true when created or already there, else logs "failed to create directory: %s".
bool MakeDirectory(const char* path);
// Deletes a file; logs "failed to remove file: %s" on failure.
bool RemoveFile(const char* path);
// Renames from to to in one step, which replaces an existing target atomically; a failure logs
// "Failed to rename: %s -> %s (%s)" and leaves both files as they were.
bool RenameFile(const char* from, const char* to);
// Copies source to destination through the safe writer: the destination is replaced only by a
// complete, checked copy, and no ".tmp" file is left behind.
bool SafeCopyFile(const char* source, const char* destination);
// Keeps a damaged file the program is about to replace with defaults: copied to "<path>.bad",
// or renamed there when no copy can be written. Earlier copies are kept too, moved one place up
// to "<path>.bad1" .. "<path>.bad4" (kKeptDamagedCopies in all, the oldest dropped). The name it
// is kept under, or an empty text when neither worked (logged).
constexpr int kKeptDamagedCopies = 5;
std::string KeepDamagedFile(const char* path);

// One entry of a directory listing.
struct DirectoryEntry {
    bool isFile = false;     // false for directories
    char name[kMaxPath]{};   // entry name, no directory
    std::uint64_t size = 0;  // bytes
};

// A directory listing, read whole and sorted byte-wise when opened.
class DirectoryIterator {
public:
    // The next entry; false at the end. "." and ".." are included.
    bool Next(DirectoryEntry& entry);
    // Ends the listing and frees the iterator.
    void Close();

private:
    friend DirectoryIterator* OpenDirectory(const char* directory);
    DirectoryIterator() = default;

    std::vector<DirectoryEntry> entries;   // sorted by name
    std::size_t position = 0;              // next entry to hand out
};

// Opens a listing; when the directory cannot be read logs "Failed to open directory: %s" and
// returns an iterator that yields nothing. Never null.
DirectoryIterator* OpenDirectory(const char* directory);
// Appends the names of the directory's subdirectories, "." and ".." included, sorted.
void ListSubdirectories(const char* directory, std::vector<std::string>& names);
// Appends the names of the files whose extension (the text after the last "."; the whole name
// when there is none) equals extension exactly; "*" takes every file. Sorted.
void ListFiles(const char* directory, const char* extension, std::vector<std::string>& names);
