#pragma once
// What the movie tests share: fixtures, movies assembled in memory from a fixture's video and
// any sound, a log recorder, and a loopback device set up as the movies' sound output.

#include "core/Log.h"
#include "tests/support/LogCapture.h"
#include "device/AudioPlayer.h"
#include "device/MovieFormat.h"
#include "platform/AudioDevice.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace movie_test {

using Bytes = std::vector<unsigned char>;

inline Bytes ReadFixture(const char* name)
{
    std::ifstream in(std::string(TestSourceDir()) + "/data/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline MovieHeader HeaderOf(const Bytes& movie)
{
    MovieHeader header;
    std::memcpy(&header, movie.data(), sizeof header);
    return header;
}

inline void PutHeader(Bytes& movie, const MovieHeader& header)
{
    std::memcpy(movie.data(), &header, sizeof header);
}

inline std::uint32_t Entry(const Bytes& movie, std::uint32_t i)
{
    return MovieTableEntry(movie.data() + kMovieHeaderSize, i);
}

inline void PutEntry(Bytes& movie, std::uint32_t i, std::uint32_t value)
{
    std::memcpy(movie.data() + kMovieHeaderSize + 4 * i, &value, 4);
}

// The fixture movie's header, table and video with other sound.
inline Bytes WithSound(const Bytes& movie, const WaveFormat& format, const Bytes& sound)
{
    MovieHeader header = HeaderOf(movie);
    const Bytes::const_iterator tableBegin = movie.begin() + kMovieHeaderSize;
    const Bytes::const_iterator tableEnd = tableBegin + 4 * header.entryCount;
    const Bytes::const_iterator videoBegin = movie.begin() + header.videoDataOffset;
    Bytes out(kMovieHeaderSize);
    out.insert(out.end(), tableBegin, tableEnd);
    out.insert(out.end(), sound.begin(), sound.end());
    out.insert(out.end(), videoBegin, videoBegin + header.videoDataSize);
    header.audioFormat = format;
    header.audioDataSize = static_cast<std::uint32_t>(sound.size());
    header.videoDataOffset = header.audioDataOffset + header.audioDataSize;
    PutHeader(out, header);
    return out;
}

inline WaveFormat PcmFormat(int rate, int channels, int bits)
{
    WaveFormat f{};
    f.formatTag = kWaveFormatPcm;
    f.channels = static_cast<std::uint16_t>(channels);
    f.samplesPerSec = static_cast<std::uint32_t>(rate);
    f.bitsPerSample = static_cast<std::uint16_t>(bits);
    f.blockAlign = static_cast<std::uint16_t>(bits / 8 * channels);
    f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
    return f;
}

inline WaveFormat Ac3Format(int rate, int channels)
{
    WaveFormat f{};
    f.formatTag = kWaveFormatAc3;
    f.channels = static_cast<std::uint16_t>(channels);
    f.samplesPerSec = static_cast<std::uint32_t>(rate);
    f.avgBytesPerSec = 12000;
    f.blockAlign = 1;
    return f;
}

// 16-bit mono PCM: silence with a 1 kHz burst over [from, to) seconds.
inline Bytes MarkerPcm(int rate, double seconds, double from, double to)
{
    const auto count = static_cast<std::size_t>(seconds * rate);
    Bytes out(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double v = t >= from && t < to ? 0.5 * std::sin(2 * 3.141592653589793 * 1000 * t) : 0.0;
        const auto s = static_cast<std::int16_t>(v * 32767);
        out[2 * i] = static_cast<unsigned char>(s);
        out[2 * i + 1] = static_cast<unsigned char>(s >> 8);
    }
    return out;
}

// First frame of an interleaved stereo render from which the sound holds above threshold.
inline long Onset(const std::vector<float>& stereo, float threshold = 0.05f)
{
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2)
        if (std::fabs(stereo[i]) > threshold || std::fabs(stereo[i + 1]) > threshold)
            return static_cast<long>(i / 2);
    return -1;
}

using ::LogCapture;

// A loopback device made the movies' sound output for one test.
class MovieSound {
public:
    explicit MovieSound(int rate = 48000) : device(AudioDevice::OpenLoopback(rate)), rate(rate)
    {
        SetMovieAudioOutput(device.get(), kVoice);
    }
    ~MovieSound() { SetMovieAudioOutput(nullptr, kVoice); }

    // Renders seconds of sound in 10 ms slices, giving the player a refill between slices as
    // its thread would (the thread may refill too: both take the player's lock).
    std::vector<float> Render(double seconds, AudioPlayer* player)
    {
        const int slice = rate / 100;
        const auto frames = static_cast<int>(seconds * rate);
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        for (int done = 0; done < frames; done += slice) {
            if (player)
                player->Refill();
            const int n = std::min(slice, frames - done);
            device->Render(out.data() + static_cast<std::size_t>(done) * 2, n);
        }
        return out;
    }

    static constexpr int kVoice = 5;
    std::unique_ptr<AudioDevice> device;

private:
    int rate;
};

}  // namespace movie_test
