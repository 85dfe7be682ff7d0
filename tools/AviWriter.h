#pragma once
// AviWriter: writes an AVI source file of one XviD video stream and one PCM or AC3 audio stream,
// the input of the movie converter. The logo-movie tool makes its sources with it; tests make
// AVIs of every shape the converter must read (either stream first, JUNK chunks, INFO lists,
// audio formats with extra bytes, odd-sized chunks).
//
//     AviWriter avi(options, 320, 240, 25, audioFormat);
//     avi.AddVideo(frame.data(), frame.size());
//     avi.AddAudio(pcm, bytes);
//     avi.Save("qvg.avi");

#include "device/MovieFormat.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct AviWriterOptions {
    bool audioFirst = false;         // the audio stream list before the video one
    bool junk = false;               // JUNK chunks between the header chunks and in the movie list
    std::vector<std::pair<std::string, std::string>> info;  // INFO sub-chunks (id, text)
    std::uint32_t flags = kAviHasIndex;
    int audioExtraBytes = 0;         // bytes after the audio format record (its extra-byte count)
    bool index = true;               // an idx1 chunk after the movie list
};

class AviWriter {
public:
    AviWriter(const AviWriterOptions& options, int width, int height, int framesPerSecond, const WaveFormat& audio);

    void AddVideo(const void* data, std::size_t size);
    void AddAudio(const void* data, std::size_t size);
    // The whole file.
    std::vector<unsigned char> Build() const;
    // Writes the file through the safe writer (core/SafeFile.h); false after a log line.
    bool Save(const char* path) const;

    int VideoFrames() const { return videoFrames; }

private:
    struct Chunk {
        bool video;
        std::vector<unsigned char> data;
    };

    AviWriterOptions options;
    int width;
    int height;
    int framesPerSecond;
    WaveFormat audio;
    std::vector<Chunk> chunks;
    int videoFrames = 0;
    std::uint64_t audioBytes = 0;
};
