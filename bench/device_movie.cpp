// The movie player's costs.
//
//     bench_engine_movie                       (SDL's offscreen driver unless SDL_VIDEODRIVER says)
//     xvfb-run -a -s "-screen 0 1024x768x24" env SDL_VIDEODRIVER=x11 bench_engine_movie
//
// BM_DecodeUpload640x480: one frame of a 640 x 480, 30 frames a second movie decoded and
// uploaded into a texture with glTexSubImage2D (GL_BGR), as the logo scene shows it, finished
// with glFinish; the time is per frame (33.3 ms is the budget at 30 frames a second).
// BM_Decode640x480: the decoding alone.
// BM_Ac3FiveOneMinute/N: 60 s of 5.1 AC3 at 48 kHz decoded into N channels of 24-bit PCM, as
// the streaming thread does; cpu_pct is the share of one core over the minute of sound.
// BM_OpenClose: one open and close of a small movie with its streaming thread.

#include "core/Log.h"
#include "device/AudioPlayer.h"
#include "device/GlDevice.h"
#include "device/QvmPlayer.h"
#include "platform/AudioDevice.h"
#include "platform/Gl.h"
#include "platform/Window.h"
#include "tests/support/TestPaths.h"
#include "tools/AviConverter.h"
#include "tools/AviWriter.h"
#include "tools/XvidEncoder.h"

#include "bench/BenchDevice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

GlDevice* device = nullptr;
std::unique_ptr<AudioDevice> sound;

bool OpenDevice()
{
    device = OpenBenchDevice<GlDevice>(800, 600);
    return device != nullptr;
}

void OpenSound()
{
    if (!sound) {
        sound = AudioDevice::OpenLoopback(48000);
        SetMovieAudioOutput(sound.get(), 0);
    }
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A moving scene: gradients, a bouncing disc and some texture, so that every frame has work.
void DrawScene(Bytes& bgr, int width, int height, int frame)
{
    const double cx = width / 2 + std::sin(frame * 0.11) * width / 3, cy = height / 2 + std::cos(frame * 0.07) * height / 3;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &bgr[(static_cast<std::size_t>(y) * width + x) * 3];
            const double d = std::hypot(x - cx, y - cy);
            const bool disc = d < 60;
            p[0] = static_cast<unsigned char>(disc ? 240 : (x + frame * 3) & 255);
            p[1] = static_cast<unsigned char>(disc ? 200 : (y * 2 + frame) & 255);
            p[2] = static_cast<unsigned char>(disc ? 40 : ((x ^ y) + frame) & 255);
        }
    }
}

// A 640 x 480 movie of 90 frames at 30 frames a second, made once.
const Bytes& Movie640()
{
    static Bytes movie;
    if (!movie.empty())
        return movie;
    const int width = 640, height = 480, frames = 90;
    XvidEncoder encoder;
    encoder.Create(width, height, 30, 4, 30);
    WaveFormat audio{};
    audio.formatTag = kWaveFormatPcm;
    audio.channels = 2;
    audio.samplesPerSec = 48000;
    audio.bitsPerSample = 16;
    audio.blockAlign = 4;
    audio.avgBytesPerSec = 192000;
    AviWriter avi(AviWriterOptions(), width, height, 30, audio);
    Bytes picture(static_cast<std::size_t>(width) * height * 3), compressed, silence(6400, 0);
    for (int f = 0; f < frames; ++f) {
        DrawScene(picture, width, height, f);
        encoder.Encode(picture.data(), compressed);
        avi.AddVideo(compressed.data(), compressed.size());
        avi.AddAudio(silence.data(), silence.size());
    }
    const auto directory = std::filesystem::temp_directory_path() / "bench-movie";
    std::filesystem::create_directories(directory);
    const std::string source = (directory / "movie.avi").string(), target = (directory / "movie.qvm").string();
    avi.Save(source.c_str());
    AviConverter().Convert(source.c_str(), target.c_str(), -1, -1);
    movie = ReadFile(target);
    std::filesystem::remove_all(directory);
    return movie;
}

void DecodeFrames(benchmark::State& state, bool upload)
{
    if (upload && !OpenDevice()) {
        state.SkipWithError("no GL device");
        return;
    }
    OpenSound();
    const Bytes& movie = Movie640();
    QvmPlayer player;
    if (!player.Open(movie.data(), movie.size())) {
        state.SkipWithError("movie did not open");
        return;
    }
    GLuint texture = 0;
    if (upload) {
        gl.GenTextures(1, &texture);
        gl.BindTexture(GL_TEXTURE_2D, texture);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 640, 480, 0, GL_BGR, GL_UNSIGNED_BYTE, nullptr);
    }
    player.Rewind();
    int frame = 0;
    for (auto _ : state) {
        if (player.IsFrameCount(frame)) {
            player.Rewind();
            frame = 0;
        }
        player.DecodeFrame(frame++);
        if (upload) {
            gl.BindTexture(GL_TEXTURE_2D, texture);
            gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 640, 480, GL_BGR, GL_UNSIGNED_BYTE, player.Picture());
            gl.Finish();
        }
    }
    if (upload)
        gl.DeleteTextures(1, &texture);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DecodeUpload640x480(benchmark::State& state)
{
    DecodeFrames(state, true);
}
BENCHMARK(BM_DecodeUpload640x480)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3.0);

void BM_Decode640x480(benchmark::State& state)
{
    DecodeFrames(state, false);
}
BENCHMARK(BM_Decode640x480)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Ac3FiveOneMinute(benchmark::State& state)
{
    // The one-second fixture 60 times over: a minute of 5.1 sound.
    const Bytes second = ReadFile(GameSourcePath("/tests/device/data/tone51.ac3"));
    Bytes minute;
    for (int i = 0; i < 60; ++i)
        minute.insert(minute.end(), second.begin(), second.end());
    SetMovieAudioOutput(nullptr, 0);  // Read only: no device involved
    WaveFormat format{};
    format.formatTag = kWaveFormatAc3;
    format.channels = static_cast<std::uint16_t>(state.range(0));
    format.samplesPerSec = 48000;
    for (auto _ : state) {
        std::unique_ptr<AudioPlayer> player(CreateAudioPlayer(&format));
        player->Start(minute.data(), static_cast<std::uint32_t>(minute.size()));  // no device: only sets the data
        Bytes half(player->GetBlockSize());
        std::size_t produced = 0;
        for (int got; (got = player->Read(half.data(), static_cast<int>(half.size()))) > 0;) {
            produced += static_cast<std::size_t>(got);
            if (got < static_cast<int>(half.size()))
                break;
        }
        benchmark::DoNotOptimize(produced);
    }
    // Seconds per minute of sound, as a percentage of that minute.
    state.counters["cpu_pct"] = benchmark::Counter(0.6 * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Ac3FiveOneMinute)->Arg(6)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OpenClose(benchmark::State& state)
{
    OpenSound();
    const Bytes& movie = Movie640();
    QvmPlayer player;
    for (auto _ : state) {
        player.Open(movie.data(), movie.size());
        player.Close();
    }
}
BENCHMARK(BM_OpenClose)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
