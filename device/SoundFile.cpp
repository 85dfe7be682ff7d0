#include "device/SoundFile.h"

#include "core/Log.h"
#include "core/MappedFile.h"

#include <cstring>

namespace {

constexpr char kMagic[4] = {'Q', 'V', 'S', 'D'};

std::uint32_t ReadU32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void WriteU32(unsigned char* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

bool SoundFile::Read(const MappedView* file)
{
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
