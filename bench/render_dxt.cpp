// DXT encoding and decoding speed over a 1024 x 1024 picture with smooth gradients and some
// noise, in megapixels per second ("MP/s" counter).
//
// BM_PairedDecode: ours and libsquish decoding the same blocks into a kept buffer, alternating in
// the same iterations (bench/Paired.h); "ratio" is our CPU time over libsquish's. Run with
// --benchmark_filter=Paired --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true.
// Debian's libsquish spreads a picture over OpenMP threads, which the thread CPU clock would not
// see and whose spinning slows the measuring thread. OpenMP reads OMP_NUM_THREADS when its library
// loads, before main: without it the program starts itself again with OMP_NUM_THREADS=1 (one
// given by the caller is kept).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "render/Image.h"

#include "bench/Paired.h"

#include <squish.h>

#include <vector>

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

void PairedDecode(benchmark::State& state, int format)
{
    const int size = 1024;
    Image compressed;
    compressed.Compress(MakePicture(size), format);
    Image decoded;
    decoded.Decompress(compressed);
    std::vector<squish::u8> reference(static_cast<std::size_t>(size) * size * 4);
    const int flags = format == IF_DXT1 ? squish::kDxt1 : format == IF_DXT3 ? squish::kDxt3 : squish::kDxt5;
    RunPaired(
        state,
        [&] {
            decoded.Decompress(compressed);
            benchmark::DoNotOptimize(decoded.info.data);
        },
        [&] {
            squish::DecompressImage(reference.data(), size, size, compressed.info.data, flags);
            benchmark::DoNotOptimize(reference.data());
        });
    // The same picture from both, apart from the channel order and the rounding of the
    // interpolated colours (libsquish truncates).
    auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
    for (std::size_t i = 0; i < reference.size(); i += 4) {
        const std::uint8_t* ours = decoded.info.data + i;
        if (!near(ours[0], reference[i + 2]) || !near(ours[1], reference[i + 1]) || !near(ours[2], reference[i]) ||
            !near(ours[3], reference[i + 3])) {
            state.SkipWithError("the decoded pictures differ");
            break;
        }
    }
}

}  // namespace

BENCHMARK_CAPTURE(PairedDecode, Dxt1, IF_DXT1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PairedDecode, Dxt3, IF_DXT3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PairedDecode, Dxt5, IF_DXT5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, Dxt1, IF_DXT1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, Dxt3, IF_DXT3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, Dxt5, IF_DXT5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, Dxt1, IF_DXT1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, Dxt5, IF_DXT5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!std::getenv("OMP_NUM_THREADS")) {
        setenv("OMP_NUM_THREADS", "1", 1);
        execv("/proc/self/exe", argv);
        std::perror("bench_render_dxt: cannot start again with OMP_NUM_THREADS=1");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
