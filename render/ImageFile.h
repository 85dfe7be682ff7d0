#pragma once
// Helpers shared by the image readers and writers (BMP, TGA, PNG, DDS, .tex).
//
// Readers take the whole file into memory first and parse it there, so every length is known
// before anything is read and the parsers can be fuzzed on plain buffers. Writers go through the
// safe writer (core/SafeFile.h) and report failure by result, after one log line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Image;

// The whole file, or false when it cannot be opened or read.
bool ReadImageFile(const char* path, std::vector<std::uint8_t>& bytes);

// The text after the last '.', empty when there is none.
const char* ImageFileExtension(const char* path);

// Writes a header and the pixels through the safe writer; false after logging "Cannot open file
// %s for writing" or "Cannot write file %s".
bool WriteImageFile(const char* path, const void* header, std::size_t headerSize, const void* data,
                    std::size_t dataSize);
// converted = source in format, for a writer that takes only some formats; false after logging
// "Cannot write file %s: %s" with the conversion's complaint.
bool ConvertForWriting(Image& converted, const Image& source, int format, const char* path);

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
