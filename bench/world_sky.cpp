// What the sky costs a race frame at the lowest detail: "Sky/ClearNoon" as the build makes it,
// its dome coloured at the vertices (SkyElem::ShadeCubeMapsAtVertices, as the course does at
// "graphicDetail" 0), drawn as the world pass draws the sky (after the opaque world, at the far
// end of the depth range, no depth writes, the clouds blended), 1024 x 768, the camera 1.5 m up
// looking at the horizon, the ground's half of the screen already drawn (a plain quad).
// Paired in one process (bench/Paired.h) on the device (SDL's offscreen driver on Mesa):
//   BM_SkyClouds  the dome and the cloud layer (ours) against the dome alone (reference): the
//                 cloud layer's share;
//   BM_SkyDome    the dome (ours) against the ground alone (reference): the dome's share.
// With LP_NUM_THREADS=0 the shading runs on the timed thread, so the CPU ratio holds all of the
// work:
//
//     LP_NUM_THREADS=0 bench_world_sky --benchmark_repetitions=5

#include "bench/support/GameResources.h"
#include "bench/Paired.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/MaterialCache.h"
#include "render/NodeFileLoad.h"
#include "render/RenderDevice.h"
#include "render/RenderQueue.h"
#include "render/SkyElem.h"
#include "render/TextureCache.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kViews = 8;  // headings round the horizon, one call

struct Shared {
    RenderDevice* device = nullptr;
    SkyElem* dome = nullptr;
    SkyElem* clouds = nullptr;
    RefPtr<Camera> camera;
};

Shared* Prepare()
{
    static Shared* shared = nullptr;
    if (shared)
        return shared->clouds ? shared : nullptr;
    shared = new Shared;
    shared->device = OpenGameResources(kWidth, kHeight, kBenchDrawing);
    if (!shared->device)
        return nullptr;
    shared->dome = new SkyElem();
    LoadNodeInto(*shared->dome, "Sky/ClearNoon/dome.nod");
    shared->dome->ShadeCubeMapsAtVertices();
    auto* clouds = new SkyElem();
    LoadNodeInto(*clouds, "Sky/ClearNoon/clouds.nod");
    shared->clouds = clouds;
    shared->camera = RefPtr<Camera>::Adopt(new Camera(Vector3(0.0f, 0.0f, 1.5f), Vector3(0.0f, 1.0f, 0.0f),
                                                      Vector3(0.0f, 0.0f, 1.0f),
                                                      Matrix4::Perspective(0.785f, 4.0f / 3.0f, 0.1f, 700.0f)));
    return shared;
}

// The lower half of the screen at a depth nearer than the sky's, as the opaque world leaves it.
void DrawGround()
{
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.Color4f(0.3f, 0.5f, 0.2f, 1.0f);
    gl.Begin(GL_QUADS);
    gl.Vertex3f(-1.0f, -1.0f, 0.5f);
    gl.Vertex3f(1.0f, -1.0f, 0.5f);
    gl.Vertex3f(1.0f, 0.0f, 0.5f);
    gl.Vertex3f(-1.0f, 0.0f, 0.5f);
    gl.End();
    gl.PopMatrix();
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
}

void DrawViews(Shared& shared, bool dome, bool clouds)
{
    RenderQueue queue;
    queue.SetCamera(shared.camera.Get());
    gl.Viewport(0, 0, kWidth, kHeight);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadMatrixf(shared.camera->GetProjection().m);
    gl.MatrixMode(GL_MODELVIEW);
    for (int view = 0; view < kViews; ++view) {
        const float heading = 6.2831853f * float(view) / float(kViews);
        shared.camera->SetDirection(Vector3(std::sin(heading), std::cos(heading), 0.0f));
        gl.DepthMask(GL_TRUE);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(GL_LESS);
        gl.Disable(GL_BLEND);
        DrawGround();
        queue.Reset();
        if (dome)
            shared.dome->Submit(queue, Matrix4::Identity());
        if (clouds)
            shared.clouds->Submit(queue, Matrix4::Identity());
        gl.DepthMask(GL_FALSE);
        gl.DepthRange(double(0.9999f), 1.0);
        queue.Flush(RenderQueue::kSkyOpaque, RenderQueue::kSortNone);
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        queue.Flush(RenderQueue::kSkyTransparent, RenderQueue::kSortNone);
        gl.Disable(GL_BLEND);
        gl.DepthRange(0.0, 1.0);
    }
    gl.Finish();
}

void BM_SkyClouds(benchmark::State& state)
{
    Shared* shared = Prepare();
    if (!shared) {
        state.SkipWithError("no GL device or sky");
        return;
    }
    RunPaired(state, [&] { DrawViews(*shared, true, true); }, [&] { DrawViews(*shared, true, false); });
}
BENCHMARK(BM_SkyClouds)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_SkyDome(benchmark::State& state)
{
    Shared* shared = Prepare();
    if (!shared) {
        state.SkipWithError("no GL device or sky");
        return;
    }
    RunPaired(state, [&] { DrawViews(*shared, true, false); }, [&] { DrawViews(*shared, false, false); });
}
BENCHMARK(BM_SkyDome)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
