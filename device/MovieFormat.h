#pragma once
// The .qvm movie file: one XviD video stream and one PCM or AC3 audio stream in the game's own
// container, laid out so that the compressed data of any frame is found by index.
//
//   header (250 bytes) | frame-offset table (4 x entryCount) | audio data | video data
//
// The header copies the AVI source's own header records (main header, the two stream headers,
// the audio and video formats) and adds where the data lie. Entry i of the table is the offset,
// inside the video data, of frame i; frame i is [entry i, entry i + 1). A movie of F frames has
// F + 2 entries: the start, one per frame end, and a final one that repeats the end.
//
// Written by the AVI converter (tools/AviConverter), read in place from a memory map by the
// movie player (QvmPlayer). All integers are little-endian; the records are packed.
//
//     const char* reason = nullptr;
//     if (!CheckMovie(data, size, &reason)) ... refuse, logging reason ...
//     const MovieHeader* header = static_cast<const MovieHeader*>(data);

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The AVI main header ("avih").
struct AviMainHeader {
    std::uint32_t microSecPerFrame;     // frame duration
    std::uint32_t maxBytesPerSec;
    std::uint32_t paddingGranularity;
    std::uint32_t flags;                // kAviHasIndex, kAviMustUseIndex, ...
    std::uint32_t totalFrames;
    std::uint32_t initialFrames;
    std::uint32_t streams;
    std::uint32_t suggestedBufferSize;
    std::uint32_t width;                // pixels
    std::uint32_t height;               // pixels
    std::uint32_t reserved[4];
};

// An AVI stream header ("strh").
struct AviStreamHeader {
    char type[4];                       // "vids" or "auds"
    char handler[4];
    std::uint32_t flags;
    std::uint16_t priority;
    std::uint16_t language;
    std::uint32_t initialFrames;
    std::uint32_t scale;
    std::uint32_t rate;                 // rate / scale = units per second
    std::uint32_t start;
    std::uint32_t length;               // in units of the stream
    std::uint32_t suggestedBufferSize;
    std::uint32_t quality;
    std::uint32_t sampleSize;
    std::int16_t frame[4];              // left, top, right, bottom
};

// The audio format (a WAVEFORMATEX without its extra bytes).
struct WaveFormat {
    std::uint16_t formatTag;            // kWaveFormatPcm or kWaveFormatAc3
    std::uint16_t channels;
    std::uint32_t samplesPerSec;
    std::uint32_t avgBytesPerSec;
    std::uint16_t blockAlign;           // bytes of one sample frame
    std::uint16_t bitsPerSample;        // 0 is allowed for AC3
    std::uint16_t extraSize;            // bytes that followed in the source (not stored)
};

// The video format (a BITMAPINFOHEADER).
struct BitmapInfoHeader {
    std::uint32_t size;
    std::int32_t width;                 // pixels
    std::int32_t height;                // pixels
    std::uint16_t planes;
    std::uint16_t bitCount;
    std::uint32_t compression;          // four-character code, kFourCcXvid
    std::uint32_t sizeImage;
    std::int32_t xPelsPerMeter;
    std::int32_t yPelsPerMeter;
    std::uint32_t colorsUsed;
    std::uint32_t colorsImportant;
};

struct MovieHeader {
    AviMainHeader main;                 // frame duration and count; the rest copied
    AviStreamHeader audioStream;
    WaveFormat audioFormat;
    AviStreamHeader videoStream;
    BitmapInfoHeader videoFormat;       // width and height give the picture size
    std::uint32_t ac3FirstFrameLength;  // AC3: bytes of the first AC3 frame; PCM: 0
    std::uint32_t audioDataOffset;      // from the start of the file
    std::uint32_t audioDataSize;        // bytes
    std::uint32_t videoDataOffset;      // from the start of the file
    std::uint32_t videoDataSize;        // bytes
    std::uint32_t entryCount;           // entries of the frame-offset table
};

#pragma pack(pop)

static_assert(sizeof(AviMainHeader) == 56);
static_assert(sizeof(AviStreamHeader) == 56);
static_assert(sizeof(WaveFormat) == 18);
static_assert(sizeof(BitmapInfoHeader) == 40);
static_assert(sizeof(MovieHeader) == 250);

constexpr std::uint32_t kMovieHeaderSize = 250;
constexpr std::uint16_t kWaveFormatPcm = 1;
constexpr std::uint16_t kWaveFormatAc3 = 0x2000;
constexpr std::uint32_t kAviHasIndex = 0x10;
constexpr std::uint32_t kAviMustUseIndex = 0x20;

constexpr std::uint32_t FourCc(const char (&text)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}
constexpr std::uint32_t kFourCcXvid = FourCc("XVID");

// Limits a movie must keep to be played.
constexpr std::uint32_t kMovieMaxDimension = 4096;           // pixels, width and height
constexpr std::uint32_t kMovieMinMicroSecPerFrame = 1000;    // at most 1,000 frames a second
constexpr std::uint32_t kVideoInputCapacity = 4 * 1024 * 1024;  // the decoder's input buffer, bytes
// Bytes kept free after a frame's data in the decoder's input: the bit reader looks a few words ahead.
constexpr std::uint32_t kVideoInputPadding = 64;

// Entry i of the frame-offset table that starts at table (which need not be aligned).
std::uint32_t MovieTableEntry(const void* table, std::uint32_t index);

// Checks everything the player relies on before it reads a byte past the header: the layout
// (table, audio and video inside the file, one after the other), the table (starting at 0, never
// decreasing, ending at the video size), the frame count (above 0, at most entryCount - 2), the
// frame duration, the picture size, the formats and that every frame fits the decoder's input.
// False with a short reason when anything is off.
bool CheckMovie(const void* data, std::size_t size, const char** reason);
