// Shadow volumes of a car-sized caster on the device (SDL's offscreen driver on Mesa unless
// SDL_VIDEODRIVER says otherwise).
//
// The caster: a 4.5 x 1.8 x 1.4 m box whose faces are split into 16 x 16 quads: 1,538 welded
// corners, 3,072 triangles, 4,608 edges; lit from above and aside, its silhouette holds 96 edges.
//
// BM_BuildShadowBlocks: the builder alone (weld, pair the edges, write both blocks).
// BM_BuildSides: the per-draw silhouette test over every edge and the index upload.
// BM_DrawShadowVolume: BuildSides and the draw, waited for.

#include "core/Vector.h"
#include "platform/Gl.h"
#include "platform/Window.h"
#include "render/RenderDevice.h"
#include "render/ShadowVolume.h"
#include "render/ShadowVolumeBuilder.h"

#include "bench/BenchDevice.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kSplit = 16;  // quads along each side of a face
const Vector3 kHalfSize(2.25f, 0.9f, 0.7f);
const Vector3 kToLight(0.3f, 0.2f, 1.0f);

RenderDevice* device = nullptr;

// The split box: every face a grid of lattice points, so corners shared by faces are equal.
void MakeCaster(std::vector<Vector3>& positions, std::vector<std::uint16_t>& triangles)
{
    auto lattice = [](int i, float half) { return -half + 2.0f * half * float(i) / float(kSplit); };
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const std::uint16_t base = std::uint16_t(positions.size());
            for (int j = 0; j <= kSplit; ++j) {
                for (int i = 0; i <= kSplit; ++i) {
                    float p[3];
                    const float half[3] = {kHalfSize.x, kHalfSize.y, kHalfSize.z};
                    p[axis] = side ? half[axis] : -half[axis];
                    p[u] = lattice(i, half[u]);
                    p[v] = lattice(j, half[v]);
                    positions.emplace_back(p[0], p[1], p[2]);
                }
            }
            for (int j = 0; j < kSplit; ++j) {
                for (int i = 0; i < kSplit; ++i) {
                    const std::uint16_t a = std::uint16_t(base + j * (kSplit + 1) + i), b = std::uint16_t(a + 1),
                                        c = std::uint16_t(a + kSplit + 1), d = std::uint16_t(c + 1);
                    // (u, v, axis) is right-handed: counter-clockwise from outside on the + side.
                    if (side)
                        triangles.insert(triangles.end(), {a, b, d, a, d, c});
                    else
                        triangles.insert(triangles.end(), {a, d, b, a, c, d});
                }
            }
        }
    }
}

bool Open()
{
    device = OpenBenchDevice<RenderDevice>(1024, 768);
    gRenderDevice = device;
    return device != nullptr;
}

ShadowVolume* MakeVolume(benchmark::State& state)
{
    std::vector<Vector3> positions;
    std::vector<std::uint16_t> triangles;
    MakeCaster(positions, triangles);
    ShadowVolumeBlocks blocks;
    auto* volume = new ShadowVolume;
    if (!BuildShadowVolumeBlocks(positions, triangles, blocks) || !volume->Init(blocks.View())) {
        state.SkipWithError("caster refused");
        volume->Release();
        return nullptr;
    }
    state.counters["edges"] = double(volume->GetEdgeCount());
    return volume;
}

void BM_BuildShadowBlocks(benchmark::State& state)
{
    std::vector<Vector3> positions;
    std::vector<std::uint16_t> triangles;
    MakeCaster(positions, triangles);
    for (auto _ : state) {
        ShadowVolumeBlocks blocks;
        benchmark::DoNotOptimize(BuildShadowVolumeBlocks(positions, triangles, blocks));
    }
    state.counters["triangles"] = double(triangles.size() / 3);
}
BENCHMARK(BM_BuildShadowBlocks)->Unit(benchmark::kMillisecond);

void BM_BuildSides(benchmark::State& state)
{
    if (!Open()) {
        state.SkipWithError("no device");
        return;
    }
    ShadowVolume* volume = MakeVolume(state);
    if (!volume)
        return;
    for (auto _ : state) {
        volume->BuildSides(kToLight);
        benchmark::DoNotOptimize(volume->GetIndexCount());
    }
    state.counters["silhouette"] = double(volume->GetIndexCount() / 4);
    volume->Release();
}
BENCHMARK(BM_BuildSides)->Unit(benchmark::kMicrosecond);

void BM_DrawShadowVolume(benchmark::State& state)
{
    if (!Open()) {
        state.SkipWithError("no device");
        return;
    }
    ShadowVolume* volume = MakeVolume(state);
    if (!volume)
        return;
    gl.Viewport(0, 0, 256, 256);
    for (auto _ : state) {
        volume->Draw(kToLight);
        gl.Finish();
    }
    volume->Release();
}
BENCHMARK(BM_DrawShadowVolume)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
