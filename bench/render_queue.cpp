// The render queue over one frame: 10,000 drawables submitted, sorted and flushed.
//
//     bench_render_queue                       (SDL's offscreen driver unless SDL_VIDEODRIVER says)
//
// BM_QueueFrame: SetCamera, Reset, 10,000 Adds spread over the five layers the world pass sorts
// (2,000 each: three by material, two by depth), the five flushes. The drawables only count
// their draws, so what is measured is the queue itself plus one glLoadMatrixf per entry.
// BM_QueueSubmitOnly: the same without the flushes (no GL at all).

#include "render/Camera.h"
#include "render/Drawable.h"
#include "render/Material.h"
#include "render/Program.h"
#include "render/RenderQueue.h"

#include "platform/Gl.h"
#include "platform/Window.h"
#include "render/RenderDevice.h"

#include "bench/BenchDevice.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kDrawables = 10000;
constexpr int kMaterials = 40;
constexpr int kLayers[] = {RenderQueue::kOpaque, RenderQueue::kAlphaTest, RenderQueue::kDecal, RenderQueue::kInside,
                           RenderQueue::kOutside};
constexpr int kSortModes[] = {RenderQueue::kSortMaterial, RenderQueue::kSortMaterial, RenderQueue::kSortMaterial,
                              RenderQueue::kSortDepth, RenderQueue::kSortDepth};

RenderDevice* device = nullptr;

bool OpenDevice()
{
    device = OpenBenchDevice<RenderDevice>(256, 256);
    gRenderDevice = device;
    return device != nullptr;
}

class CountingDrawable : public Drawable {
public:
    void Draw() override { ++draws; }
    static inline long draws = 0;
};

class BenchMaterial : public Material {
public:
    explicit BenchMaterial(const ProgramPair& pair) { SetProgram(new ProgramPair(pair)); }
    bool Apply(MaterialParams*, const VertexFormat*) override { return true; }
    Material* Clone() const override { return nullptr; }
};

// What the submitters of a frame hold: drawables, their matrices, materials and depths.
struct Scene {
    std::vector<CountingDrawable> drawables{kDrawables};
    std::vector<std::array<float, 16>> matrices{kDrawables};
    std::vector<Material*> materialOf;
    std::vector<float> depths;
    ShaderProgram programs[8];
    std::vector<std::unique_ptr<ProgramPair>> pairs;
    std::vector<Material*> materials;
    Camera* camera;

    Scene()
    {
        std::mt19937 random(1);
        for (int i = 0; i < 8; ++i)
            programs[i].id = static_cast<std::uint32_t>(i + 1);
        for (int i = 0; i < kMaterials; ++i) {
            pairs.push_back(std::make_unique<ProgramPair>(ProgramPair{&programs[i % 8], &programs[(i / 8) % 8]}));
            materials.push_back(new BenchMaterial(*pairs.back()));
        }
        for (int i = 0; i < kDrawables; ++i) {
            matrices[i] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -static_cast<float>(i % 500), 1};
            materialOf.push_back(materials[random() % kMaterials]);
            depths.push_back(-static_cast<float>(random() % 1000) * 0.1f);
        }
        camera = new Camera(Vector3(), Vector3(0, 1, 0), Vector3(0, 0, 1), Matrix4::Perspective(1.0f, 1.0f, 0.1f, 1000.0f));
    }
    ~Scene()
    {
        for (Material* m : materials)
            m->Release();
        camera->Release();
    }

    void Submit(RenderQueue& queue)
    {
        queue.SetCamera(camera);
        queue.Reset();
        for (int i = 0; i < kDrawables; ++i)
            queue.Add(kLayers[i % 5], &drawables[i], matrices[i].data(), materialOf[i], depths[i]);
    }
};

void BM_QueueFrame(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no GL device");
        return;
    }
    Scene scene;
    RenderQueue queue;
    gl.MatrixMode(GL_MODELVIEW);
    CountingDrawable::draws = 0;
    for (auto _ : state) {
        scene.Submit(queue);
        for (int layer = 0; layer < 5; ++layer)
            queue.Flush(kLayers[layer], kSortModes[layer]);
    }
    gl.Finish();
    state.counters["draws/frame"] = static_cast<double>(CountingDrawable::draws) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_QueueFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_QueueSubmitOnly(benchmark::State& state)
{
    Scene scene;
    RenderQueue queue;
    for (auto _ : state) {
        scene.Submit(queue);
        benchmark::DoNotOptimize(queue.GetEntries(0));
    }
}
BENCHMARK(BM_QueueSubmitOnly)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_QueueUnsorted(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no GL device");
        return;
    }
    Scene scene;
    RenderQueue queue;
    for (auto _ : state) {
        scene.Submit(queue);
        for (int layer = 0; layer < 5; ++layer)
            queue.Flush(kLayers[layer], 0);
    }
}
BENCHMARK(BM_QueueUnsorted)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_QueueSortMode(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no GL device");
        return;
    }
    Scene scene;
    RenderQueue queue;
    for (auto _ : state) {
        scene.Submit(queue);
        for (int layer = 0; layer < 5; ++layer)
            queue.Flush(kLayers[layer], static_cast<int>(state.range(0)));
    }
}
BENCHMARK(BM_QueueSortMode)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
