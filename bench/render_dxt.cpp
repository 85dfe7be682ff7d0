// DXT encoding and decoding speed over a 1024 x 1024 picture with smooth gradients and some
// noise, in megapixels per second ("MP/s" counter).

#include <benchmark/benchmark.h>

#include <algorithm>

#include "render/Image.h"

namespace {

Image MakePicture(int size)
{
    Image image;
    image.Init(size, size, 1, 1, IF_RGBA);
    unsigned seed = 12345;
    std::uint8_t* p = image.info.data;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x, p += 4) {
            seed = seed * 1664525u + 1013904223u;
            int noise = static_cast<int>(seed >> 28) - 8;
            p[0] = static_cast<std::uint8_t>(std::clamp(x / 4 + noise, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(y / 4 + noise, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp((x + y) / 8 + noise, 0, 255));
            p[3] = static_cast<std::uint8_t>((x * 255) / (size - 1));
        }
    }
    return image;
}

void Encode(benchmark::State& state, int format)
{
    const int size = 1024;
    Image source = MakePicture(size);
    Image compressed;
    for (auto _ : state) {
        compressed.Compress(source, format);
        benchmark::DoNotOptimize(compressed.info.data);
    }
    state.counters["MP/s"] =
        benchmark::Counter(static_cast<double>(size) * size / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void Decode(benchmark::State& state, int format)
{
    const int size = 1024;
    Image compressed;
    compressed.Compress(MakePicture(size), format);
    Image decoded;
    for (auto _ : state) {
        decoded.Decompress(compressed);
        benchmark::DoNotOptimize(decoded.info.data);
    }
    state.counters["MP/s"] =
        benchmark::Counter(static_cast<double>(size) * size / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK_CAPTURE(Encode, Dxt1, IF_DXT1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, Dxt3, IF_DXT3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, Dxt5, IF_DXT5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, Dxt1, IF_DXT1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, Dxt5, IF_DXT5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
