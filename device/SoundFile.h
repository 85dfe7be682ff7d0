#pragma once
// SoundFile: the engine's own sound-sample file (".snd"), as the resource build writes it from
// WAVE sources and the audio reads it at run time.
//
// Layout, little-endian: the magic "QVSD", a version byte (0), then the format, bits per sample
// and channel count bytes, the sampling rate (u32), the data length in bytes (u32), and the PCM
// data from byte 16 on (8-bit samples unsigned, 16-bit signed; channels interleaved).
//
// Read() checks the header against the bytes it is given and points into them: nothing is
// copied, so the mapping must outlive the record's use of `data`.
//
//     MappedView* view = GetResourceManager()->OpenMapped("Sound/horn.snd");
//     SoundFile sound;
//     if (view && sound.Read(view)) Upload(sound.data, sound.length, sound.rate, ...);
//
// The resource build makes them from RIFF/WAVE sources (ReadWaveFile) and writes them with
// Write, which replaces a file only by a complete one.

#include <cstddef>
#include <cstdint>

struct MappedView;

class SoundFile {
public:
    static constexpr std::uint8_t kVersion = 0;
    static constexpr std::size_t kHeaderSize = 16;
    // Raised whenever what Write produces changes, so the resource build makes every sound anew.
    static constexpr int kGeneration = 0;

    // Format 0, 11025 Hz, 8 bits, one channel, no data.
    SoundFile() = default;

    // Reads the header of a mapped sound file and points data into it. False (after one log
    // line) when it is not a sound file of this version or the header does not fit the file;
    // the record is then left as it was.
    bool Read(const MappedView* file);
    bool Read(const unsigned char* bytes, std::size_t size);
    // Format 0, 11025 Hz, 8 bits, one channel, no data.
    void SetDefaults();
    // Writes the header and length bytes from data through "<path>.tmp" and a rename. False
    // after one log line; the file at path is then as it was.
    bool Write(const char* path) const;

    std::uint8_t format = 0;               // 0: PCM
    std::uint32_t rate = 11025;            // samples per second
    std::uint8_t bitsPerSample = 8;        // 8 or 16
    std::uint8_t channels = 1;             // 1 or 2
    std::uint32_t length = 0;              // bytes of sample data
    const unsigned char* data = nullptr;   // into the file given to Read
};

// The bytes of a sound file holding the given PCM data (tools and tests write these).
void WriteSoundFileHeader(unsigned char header[SoundFile::kHeaderSize], std::uint32_t rate, int bitsPerSample,
                          int channels, std::uint32_t length);

// Reads a whole RIFF/WAVE file held in memory: linear PCM, 8 or 16 bits, one or two channels.
// Chunks before, between and after "fmt " and "data" are skipped (with their pad byte when odd
// sized). On success sound holds format 0, the file's rate, bits and channels, and data/length
// the "data" chunk, pointing into file. False after one log line; sound is then unchanged.
bool ReadWaveFile(const unsigned char* file, std::size_t size, SoundFile& sound);
