/*
 * Converts between the engine's sound-sample files, RIFF/WAVE sources held in memory, and a record
 * that describes PCM data. Both readers first check the header fields against the buffer size,
 * then fill the record and point its data into the caller's buffer, so that buffer has to stay
 * alive while the samples are used. Writing goes the other way: a 16-byte header is built from the
 * record's fields, the samples follow it, and a commit ends the job. Multi-byte numbers are put
 * together byte by byte, so the host's byte order and alignment don't matter.
 */
#include "device/SoundFile.h"

#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/SafeFile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kMagic[4] = {'Q', 'V', 'S', 'D'};

std::uint32_t ReadU32(const unsigned char* p)
{
    // Each byte is widened before its shift, because p[3] as a plain int could be shifted into the
    // sign bit. The bytes 22 56 00 00 (hex) give 0x5622, which is 22050.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void WriteU32(unsigned char* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint16_t ReadU16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The RIFF chunk walk of a WAVE file: position is the next chunk header.
struct RiffCursor {
    const unsigned char* file;
    std::size_t size;
    std::size_t position;
};

// Moves cursor onto the first data byte of the next chunk named id; *chunkSize its size.
bool FindRiffChunk(RiffCursor& cursor, const char id[4], std::uint32_t* chunkSize)
{
    // The subtraction is unsigned, so position must never pass size. Every step is therefore
    // capped at the bytes remaining: a last chunk of 5 bytes with no pad byte moves the cursor by
    // 5, not 6, and the walk ends exactly at the end of the file.
    while (cursor.size - cursor.position >= 8) {
        const unsigned char* header = cursor.file + cursor.position;
        const std::uint32_t size = ReadU32(header + 4);
        const std::size_t remaining = cursor.size - cursor.position - 8;
        if (size > remaining) {
            LogError("bad chunk size; chunk=%u mm->len=%zu", size, remaining);
            return false;
        }
        cursor.position += 8;
        if (std::memcmp(header, id, 4) == 0) {
            *chunkSize = size;
            // The cursor stays on the chunk's data, so a caller must step over that data before
            // searching again.
            return true;
        }
        // An odd-sized chunk is followed by one pad byte, which the size does not count.
        cursor.position += std::min<std::size_t>(std::size_t(size) + (size & 1u), remaining);
    }
    return false;
}

}  // namespace

// Only the pointer in data is dropped; the record doesn't own the bytes and frees nothing.
void SoundFile::SetDefaults()
{
    *this = SoundFile();
}

bool SoundFile::Write(const char* path) const
{
    SafeFileWriter out(path);
    if (!out.IsOpen()) {
        LogError("Failed to open file for write; path=%s", out.TempName());
        return false;
    }
    unsigned char header[kHeaderSize];
    WriteSoundFileHeader(header, rate, bitsPerSample, channels, length);
    // WriteSoundFileHeader puts 0 in this byte, so the record's own format has to be stored after
    // that call.
    header[5] = format;
    if (!out.Write(header, sizeof header)) {
        LogError("Failed to write sound header; path=%s", out.TempName());
        return false;
    }
    // An empty sound is valid and gives a file of the header alone; a length without data is a
    // failure.
    if (length > 0 && (!data || !out.Write(data, length))) {
        LogError("Failed to write sound data; path=%s", out.TempName());
        return false;
    }
    if (!out.Commit()) {
        LogError("Failed to close sound file; path=%s", out.TempName());
        return false;
    }
    return true;
}

bool ReadWaveFile(const unsigned char* file, std::size_t size, SoundFile& sound)
{
    if (!file || size < 12) {
        LogError("failed to read RIFF header");
        return false;
    }
    if (std::memcmp(file, "RIFF", 4) != 0) {
        LogError("file is not a RIFF file");
        return false;
    }
    const std::uint32_t riffSize = ReadU32(file + 4);
    // size is at least 12 here, so size - 8 can't wrap. A smaller claim passes, and the chunk walk
    // is bounded by the real file size instead.
    if (riffSize > size - 8) {
        LogError("invalid RIFF header size; expected=%zu header=%u", size - 8, riffSize);
        return false;
    }
    if (std::memcmp(file + 8, "WAVE", 4) != 0) {
        LogError("file is not a WAVE file");
        return false;
    }
    RiffCursor cursor{file, size, 12};
    std::uint32_t formatSize = 0;
    if (!FindRiffChunk(cursor, "fmt ", &formatSize)) {
        LogError("failed to find 'fmt ' chunk");
        return false;
    }
    // The fields read below end at byte 16; a longer chunk is accepted and its extra bytes are
    // ignored.
    if (formatSize < 16) {
        LogError("'fmt ' chunk is too small");
        return false;
    }
    const unsigned char* format = file + cursor.position;
    const int formatTag = ReadU16(format);
    const int channels = ReadU16(format + 2);
    const std::uint32_t rate = ReadU32(format + 4);
    const int bits = ReadU16(format + 14);
    if (formatTag != 1) {
        LogError("unsupported WAVE format; format=%d", formatTag);
        return false;
    }
    if (bits != 8 && bits != 16) {
        LogError("unsupported sample bits; bits=%d", bits);
        return false;
    }
    if (channels != 1 && channels != 2) {
        LogError("unsupported sample channels; channels=%d", channels);
        return false;
    }
    if (rate == 0) {
        LogError("unsupported sample rate; rate=%u", rate);
        return false;
    }
    // Steps over the format data to the next chunk header: with 16 bytes starting at offset 20,
    // the search goes on at 36. The walk only moves forward, so a "data" chunk placed before "fmt
    // " isn't found.
    cursor.position += std::min<std::size_t>(std::size_t(formatSize) + (formatSize & 1u), size - cursor.position);
    std::uint32_t dataSize = 0;
    if (!FindRiffChunk(cursor, "data", &dataSize)) {
        LogError("failed to find 'data' chunk");
        return false;
    }
    // The data must hold whole sample frames. For 16-bit stereo a frame is 16 / 8 * 2 = 4 bytes,
    // so 1002 bytes are refused. The checks above keep the divisor from being zero.
    if (dataSize % std::uint32_t(bits / 8 * channels) != 0) {
        LogError("invalid 'data' chunk size");
        return false;
    }
    sound.format = 0;
    sound.rate = rate;
    sound.bitsPerSample = static_cast<std::uint8_t>(bits);
    sound.channels = static_cast<std::uint8_t>(channels);
    sound.length = dataSize;
    sound.data = file + cursor.position;
    return true;
}

bool SoundFile::Read(const MappedView* file)
{
    // A null view takes the same path as a null buffer, which logs the one error line.
    if (!file)
        return Read(nullptr, 0);
    return Read(file->data, file->size);
}

bool SoundFile::Read(const unsigned char* bytes, std::size_t size)
{
    if (!bytes || size < sizeof(kMagic) || std::memcmp(bytes, kMagic, sizeof(kMagic)) != 0) {
        LogError("Not a sound file.");
        return false;
    }
    // The version byte is checked before the length, so a newer file says what it is.
    if (size > 4 && bytes[4] != kVersion) {
        LogError("Sound file version mismatch; file=%d code=%d", bytes[4], kVersion);
        return false;
    }
    if (size < kHeaderSize) {
        LogError("Sound file header is cut short; size=%zu", size);
        return false;
    }
    // The fields go into locals first, so a refused header leaves the record untouched. With size
    // at least kHeaderSize, the subtraction in the length check can't wrap: a 1016-byte file
    // allows up to 1000 bytes of data, and bytes beyond the stated length are ignored.
    const std::uint8_t fileBits = bytes[6];
    const std::uint8_t fileChannels = bytes[7];
    const std::uint32_t fileRate = ReadU32(bytes + 8);
    const std::uint32_t fileLength = ReadU32(bytes + 12);
    // The header's claims are checked against the file: the data must lie inside it, and only
    // the sample layouts the audio can play are accepted.
    if (fileLength > size - kHeaderSize || (fileBits != 8 && fileBits != 16) || (fileChannels != 1 && fileChannels != 2) ||
        fileRate == 0) {
        LogError("Sound file header does not match the file; bits=%d channels=%d rate=%u length=%u size=%zu", fileBits,
                 fileChannels, fileRate, fileLength, size);
        return false;
    }
    format = bytes[5];
    bitsPerSample = fileBits;
    channels = fileChannels;
    rate = fileRate;
    length = fileLength;
    data = bytes + kHeaderSize;
    return true;
}

void WriteSoundFileHeader(unsigned char header[SoundFile::kHeaderSize], std::uint32_t rate, int bitsPerSample,
                          int channels, std::uint32_t length)
{
    std::memcpy(header, kMagic, sizeof(kMagic));
    header[4] = SoundFile::kVersion;
    header[5] = 0;
    header[6] = static_cast<unsigned char>(bitsPerSample);
    header[7] = static_cast<unsigned char>(channels);
    WriteU32(header + 8, rate);
    WriteU32(header + 12, length);
}
