#pragma once
// What the tool tests share: test AVIs built with the real XviD encoder, file helpers, a log
// recorder and a loopback device as the movies' sound output.

#include "core/Log.h"
#include "tests/device/MovieTestSupport.h"
#include "device/AudioPlayer.h"
#include "device/MovieFormat.h"
#include "platform/AudioDevice.h"
#include "tools/AviWriter.h"
#include "tools/XvidEncoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tool_test {

using Bytes = std::vector<unsigned char>;

inline Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

inline MovieHeader HeaderOf(const Bytes& movie)
{
    MovieHeader header{};
    if (movie.size() >= sizeof header)
        std::memcpy(&header, movie.data(), sizeof header);
    return header;
}

inline std::uint32_t Entry(const Bytes& movie, std::uint32_t i)
{
    return MovieTableEntry(movie.data() + kMovieHeaderSize, i);
}

// A picture that changes from frame to frame: a gradient with a moving square.
inline Bytes TestPicture(int width, int height, int frame)
{
    Bytes bgr(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &bgr[(static_cast<std::size_t>(y) * width + x) * 3];
            const bool square = x >= 8 + frame * 2 && x < 24 + frame * 2 && y >= 16 && y < 32;
            p[0] = static_cast<unsigned char>(square ? 30 : 4 * x);
            p[1] = static_cast<unsigned char>(square ? 220 : 4 * y);
            p[2] = static_cast<unsigned char>(square ? 40 : 128);
        }
    }
    return bgr;
}

struct TestAvi {
    Bytes file;
    std::vector<Bytes> videoChunks;
    std::vector<Bytes> audioChunks;
    std::vector<int> audioAfterFrame;  // video chunks read before each audio chunk
    std::vector<Bytes> reconstructions;
    WaveFormat audio{};
};

struct TestAviShape {
    int frames = 12;
    int width = 64;
    int height = 64;
    AviWriterOptions options;
    int audioChunkBytes = 882;         // 20 ms of 22050 Hz mono 16-bit
    int restartAt = -1;                // a new stream (with its own stream header) from this frame
};

inline WaveFormat Pcm22050()
{
    WaveFormat f{};
    f.formatTag = kWaveFormatPcm;
    f.channels = 1;
    f.samplesPerSec = 22050;
    f.bitsPerSample = 16;
    f.blockAlign = 2;
    f.avgBytesPerSec = 44100;
    return f;
}

// Encodes the test pictures; after each frame one audio chunk of counting bytes.
inline TestAvi MakeTestAvi(const TestAviShape& shape, WaveFormat audio = Pcm22050())
{
    TestAvi avi;
    avi.audio = audio;
    AviWriter writer(shape.options, shape.width, shape.height, 25, audio);
    auto encoder = std::make_unique<XvidEncoder>();
    EXPECT_TRUE(encoder->Create(shape.width, shape.height, 25, 2));
    unsigned char counter = 0;
    for (int f = 0; f < shape.frames; ++f) {
        if (f == shape.restartAt) {
            encoder = std::make_unique<XvidEncoder>();
            EXPECT_TRUE(encoder->Create(shape.width, shape.height, 25, 2));
        }
        Bytes frame, reconstruction;
        EXPECT_TRUE(encoder->Encode(TestPicture(shape.width, shape.height, f).data(), frame, &reconstruction));
        writer.AddVideo(frame.data(), frame.size());
        avi.videoChunks.push_back(frame);
        avi.reconstructions.push_back(reconstruction);
        Bytes sound(static_cast<std::size_t>(shape.audioChunkBytes));
        for (unsigned char& b : sound)
            b = counter++;
        writer.AddAudio(sound.data(), sound.size());
        avi.audioChunks.push_back(sound);
        avi.audioAfterFrame.push_back(f + 1);
    }
    avi.file = writer.Build();
    return avi;
}

inline Bytes Join(const std::vector<Bytes>& parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

using movie_test::LogCapture;
using movie_test::MovieSound;

}  // namespace tool_test
