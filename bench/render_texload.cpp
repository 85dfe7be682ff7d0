// A .tex file from its memory map to GL: a 1024 x 1024 DXT5 texture with its 11 mip levels is
// mapped, parsed in place and uploaded (glFinish included), on Mesa through SDL's offscreen
// driver. "ms/MiB" is the time per MiB of the file; the memory map and the upload dominate.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "core/MappedFile.h"
#include "device/Cursor.h"
#include "device/DisplaySettings.h"
#include "platform/Gl.h"
#include "platform/Window.h"
#include "render/Image.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

namespace {

constexpr char kTexFile[] = "bench_texload.tex";

bool MakeTexFile()
{
    Image source;
    source.Init(1024, 1024, 1, 1, IF_RGBA);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) {
            std::uint8_t* p = source.info.data + (y * 1024 + x) * 4;
            p[0] = static_cast<std::uint8_t>(x / 4);
            p[1] = static_cast<std::uint8_t>(y / 4);
            p[2] = static_cast<std::uint8_t>((x ^ y) & 0xFF);
            p[3] = static_cast<std::uint8_t>((x + y) / 8);
        }
    source.GenerateMipmaps(false);
    Image dxt5;
    dxt5.Compress(source, IF_DXT5);
    return dxt5.info.SaveTex(kTexFile);
}

void LoadAndUpload(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!StartVideo()) {
        state.SkipWithError("no video driver");
        return;
    }
    DisplaySettings settings;
    settings.fullscreen = false;
    RenderDevice device;
    device.SetDisplaySettings(&settings);
    device.EnumerateDisplayModes(32);
    if (!device.CreateWindow(u" Tarvenne", 32) || !device.CheckCapabilities() || !MakeTexFile()) {
        state.SkipWithError("no GL device or no .tex file");
        StopVideo();
        return;
    }
    gRenderDevice = &device;
    double fileMiB = 0.0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        MappedFile* map = OpenMappedFile(kTexFile);
        if (!map) {
            state.SkipWithError("cannot map the file");
            break;
        }
        fileMiB = map->size / (1024.0 * 1024.0);
        ImageInfo info;
        info.SetDefaults();
        Texture* texture = new Texture;
        if (info.ParseTex(map->data, map->size))
            texture->SetImage(kTexFile, &info, false);
        gl.Finish();
        CloseMappedFile(map);
        texture->Release();
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0 && fileMiB > 0.0)
        state.counters["ms/MiB"] = ms / static_cast<double>(state.iterations()) / fileMiB;
    state.counters["MiB"] = fileMiB;
    gRenderDevice = nullptr;
    device.Release();
    FreeCursors();
    StopVideo();
    std::remove(kTexFile);
}

}  // namespace

BENCHMARK(LoadAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
