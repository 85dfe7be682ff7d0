// The cost of an empty frame on the device: clear, the texture-stage cache, swap.
//
//     bench_engine_frame                       (SDL's offscreen driver unless SDL_VIDEODRIVER says)
//     xvfb-run -a -s "-screen 0 1024x768x24" env SDL_VIDEODRIVER=x11 bench_engine_frame
//
// BM_EmptyFrame: frames per second and CPU time per frame (the whole process, so llvmpipe's
// rendering threads count) at 1024 x 768 with nothing holding the loop back.
// BM_StageCache: one draw's stage setup through the cache, no GL work besides the binds.
// BM_LimitedFrame/N: the same frame held to N frames per second by the window's limiter; the
// counters give the rate reached and its error against N in percent.

#include "device/GlDevice.h"
#include "platform/Gl.h"
#include "platform/Window.h"

#include "bench/BenchDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace {

GlDevice* device = nullptr;
GLuint textures[2];

bool OpenDevice()
{
    if (device)
        return true;
    device = OpenBenchDevice<GlDevice>(1024, 768);
    if (!device)
        return false;
    gl.GenTextures(2, textures);
    device->SetWhiteTexture(textures[0]);
    return true;
}

// One empty frame as the main loop would run it.
void EmptyFrame()
{
    device->CountFrame(device->GetTimeMs());
    gl.ClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    device->ResetTextureStages();
    device->BindStageTexture(GL_TEXTURE_2D, textures[1], 0);
    device->BindStageTexture(GL_TEXTURE_2D, textures[1], 1);
    device->FinishTextureStages();
    device->SetupUiDrawing(1);
    device->EndFrame();
    gl.Finish();  // the frame is done only when the rasteriser has finished it
}

void BM_EmptyFrame(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no GL device");
        return;
    }
    device->GetWindow()->SetFrameLimit(0);
    for (auto _ : state)
        EmptyFrame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3.0);

void BM_StageCache(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no GL device");
        return;
    }
    int units = 1;
    for (auto _ : state) {
        // Alternating 3- and 1-stage draws, the case the cache is for.
        device->ResetTextureStages();
        for (int i = 0; i < units; ++i)
            device->BindStageTexture(GL_TEXTURE_2D, textures[1], i);
        benchmark::DoNotOptimize(device->FinishTextureStages());
        units = units == 1 ? 3 : 1;
    }
}
BENCHMARK(BM_StageCache);

void BM_LimitedFrame(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no GL device");
        return;
    }
    const int rate = static_cast<int>(state.range(0));
    device->GetWindow()->SetFrameLimit(rate);
    EmptyFrame();  // the first frame sets the schedule
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        EmptyFrame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double reached = static_cast<double>(state.iterations()) / seconds;
    state.counters["fps"] = reached;
    state.counters["error_pct"] = 100.0 * std::fabs(reached - rate) / rate;
    device->GetWindow()->SetFrameLimit(0);
}
BENCHMARK(BM_LimitedFrame)->Arg(60)->Arg(30)->Iterations(180)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
