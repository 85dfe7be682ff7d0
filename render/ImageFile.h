#pragma once
// Helpers shared by the image readers and writers (BMP, TGA, PNG, DDS, .tex).
//
// Readers take the whole file into memory first and parse it there, so every length is known
// before anything is read and the parsers can be fuzzed on plain buffers. Writers go through
// TempFileWriter: the bytes land in "<path>.tmp", every write and the close are checked, and only
// a complete file is renamed over the target.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The whole file, or false when it cannot be opened or read.
bool ReadImageFile(const char* path, std::vector<std::uint8_t>& bytes);

// The text after the last '.', empty when there is none.
const char* ImageFileExtension(const char* path);

inline std::uint16_t ReadLE16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t ReadLE32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline void PutLE16(std::uint8_t* p, unsigned v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void PutLE32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i, v >>= 8)
        p[i] = static_cast<std::uint8_t>(v);
}

class TempFileWriter {
public:
    // Opens "<path>.tmp" for writing; IsOpen tells whether that worked.
    explicit TempFileWriter(const char* path);
    // An uncommitted file is closed and its temporary removed.
    ~TempFileWriter();
    TempFileWriter(const TempFileWriter&) = delete;
    TempFileWriter& operator=(const TempFileWriter&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    const char* TempName() const { return temp_.c_str(); }
    std::FILE* File() { return file_; }

    // Writes all bytes or records the failure; false once anything failed.
    bool Write(const void* data, std::size_t size);
    // For writers that write through File() themselves.
    void MarkFailed() { failed_ = true; }
    // Closes, checks and renames over the target; false (temporary removed) on any failure.
    bool Commit();

private:
    std::string path_;
    std::string temp_;
    std::FILE* file_;
    bool failed_;
};
