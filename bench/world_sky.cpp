// What the sky costs a race frame at the lowest detail: "Sky/ClearNoon" as the build makes it,
// its dome coloured at the vertices (SkyElem::ShadeCubeMapsAtVertices, as the course does at
// "graphicDetail" 0), drawn as the world pass draws the sky (after the opaque world, at the far
// end of the depth range, no depth writes, the clouds blended), 1024 x 768, the camera 1.5 m up
// looking at the horizon, the ground's half of the screen already drawn (a plain quad).
// Paired in one process (bench/Paired.h) on the device (SDL's offscreen driver on Mesa):
//   BM_SkyClouds  the dome and the cloud layer (ours) against the dome alone (reference): the
//                 cloud layer's share;
//   BM_SkyDome    the dome (ours) against the ground alone (reference): the dome's share;
//   BM_SkyDomeCut and BM_SkyDomeCutMapped  the dome cut under the horizon as the course cuts it
//                 (ours) against the whole dome (reference), at the lowest detail and, cube
//                 mapped, at the others; the counter fragments_saved is the share of the
//                 fragment shader's invocations the cut saves (the depth test rejects the ground's
//                 pixels only after they are rasterised and handed to the shader);
//   BM_SkyCloudsMagnified  the dome and the clouds sampled without their mip chain where the
//                 view magnifies them (SkyElem::SampleMagnifiedWithoutMips, ours) against the same
//                 with the texture's own mip-mapped filter (reference): the same pixels;
//   BM_SkyCloudsLayered  the lowest detail's sky: the clouds laid opaque over the dome, the dome
//                 cut behind them (SkyElem::LayOverDome, ours) against the whole dome with the
//                 clouds blended over it (reference), both sampled without mips where magnified;
//   BM_SkyDomeMappedNoMips  the cube-mapped dome of the other details with its own cube map
//                 without a mip chain (ours) against the mip-mapped "sky.tex" (reference).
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
#include "render/StandardMaterial.h"
#include "render/MeshDrawable.h"
#include "render/Texture.h"
#include "core/DataNode.h"
#include "render/TextureCache.h"
#include "course/CourseTrack.h"

#include <benchmark/benchmark.h>

#include <cstring>

#include <cmath>
#include <functional>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kViews = 8;  // headings round the horizon, one call

struct Shared {
    RenderDevice* device = nullptr;
    SkyElem* dome = nullptr;
    SkyElem* clouds = nullptr;
    SkyElem* cutDome = nullptr;        // dome, cut as at "graphicDetail" 0
    SkyElem* mappedDome = nullptr;     // the cube-mapped dome of the other details, whole
    SkyElem* cutMappedDome = nullptr;  // and cut
    SkyElem* mipMappedDome = nullptr;  // whole, its cube map the mip-mapped "sky.tex"
    SkyElem* magnifiedClouds = nullptr;  // sampled without mips where magnified
    SkyElem* layeredDome = nullptr;      // cut behind the layered clouds
    SkyElem* layeredClouds = nullptr;    // opaque over the dome's colours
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
    shared->cutDome = new SkyElem();
    LoadNodeInto(*shared->cutDome, "Sky/ClearNoon/dome.nod");
    shared->cutDome->ShadeCubeMapsAtVertices();
    shared->cutDome->CutUnderHorizon(kSkyCutUnder);
    shared->mappedDome = new SkyElem();
    LoadNodeInto(*shared->mappedDome, "Sky/ClearNoon/dome.nod");
    shared->cutMappedDome = new SkyElem();
    LoadNodeInto(*shared->cutMappedDome, "Sky/ClearNoon/dome.nod");
    shared->cutMappedDome->CutUnderHorizon(kSkyCutUnder);
    auto* clouds = new SkyElem();
    LoadNodeInto(*clouds, "Sky/ClearNoon/clouds.nod");
    shared->clouds = clouds;
    shared->magnifiedClouds = new SkyElem();
    LoadNodeInto(*shared->magnifiedClouds, "Sky/ClearNoon/clouds.nod");
    shared->magnifiedClouds->SampleMagnifiedWithoutMips();
    shared->layeredDome = new SkyElem();
    LoadNodeInto(*shared->layeredDome, "Sky/ClearNoon/dome.nod");
    shared->layeredDome->ShadeCubeMapsAtVertices();
    shared->layeredClouds = new SkyElem();
    LoadNodeInto(*shared->layeredClouds, "Sky/ClearNoon/clouds.nod");
    if (!shared->layeredClouds->LayOverDome(*shared->layeredDome))
        return nullptr;
    shared->layeredClouds->SampleMagnifiedWithoutMips();
    shared->mipMappedDome = new SkyElem();
    LoadNodeInto(*shared->mipMappedDome, "Sky/ClearNoon/dome.nod");
    {
        auto* material = new StandardMaterial();
        DataNode root("__none__");
        root.ParseTextf("material ( layer skyOpaque, emissive ( texture ( map Sky/ClearNoon/sky.tex, type cube ) ) )");
        material->Load(root.FirstChild());
        shared->mipMappedDome->GetMesh(0)->SetMaterial(material);
        material->Release();
    }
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

// The clouds' texture with its own mip-mapped filter, as every draw of the plain layer had it.
void RestoreCloudFilter(Shared& shared)
{
    const auto* material = dynamic_cast<const StandardMaterial*>(shared.clouds->GetMesh(0)->GetMaterial());
    const Texture* texture = material ? material->GetStage(0)->texture.Get() : nullptr;
    if (!texture)
        return;
    gl.BindTexture(GL_TEXTURE_2D, texture->GetGlName());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

void DrawViews(Shared& shared, bool dome, bool clouds, SkyElem* domeNode = nullptr, SkyElem* cloudNode = nullptr)
{
    SkyElem* shownDome = domeNode ? domeNode : shared.dome;
    SkyElem* shownClouds = cloudNode ? cloudNode : shared.clouds;
    if (clouds && shownClouds == shared.clouds)
        RestoreCloudFilter(shared);  // the magnified layer shares the texture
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
            shownDome->Submit(queue, Matrix4::Identity());
        if (clouds)
            shownClouds->Submit(queue, Matrix4::Identity());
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

// The fragment shader's invocations of one DrawViews call, or 0 where Mesa cannot count them.
double CountFragments(const std::function<void()>& draw)
{
    const char* extensions = reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS));
    if (!gl.GenQueriesARB || !extensions || !std::strstr(extensions, "GL_ARB_pipeline_statistics_query"))
        return 0.0;
    GLuint query = 0;
    gl.GenQueriesARB(1, &query);
    gl.BeginQueryARB(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, query);
    draw();
    gl.EndQueryARB(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    GLuint count = 0;
    gl.GetQueryObjectuivARB(query, GL_QUERY_RESULT_ARB, &count);
    gl.DeleteQueriesARB(1, &query);
    return double(count);
}

void RunCut(benchmark::State& state, SkyElem* cut, SkyElem* whole)
{
    Shared* shared = Prepare();
    if (!shared) {
        state.SkipWithError("no GL device or sky");
        return;
    }
    const double ground = CountFragments([&] { DrawViews(*shared, false, false); });
    const double cutFragments = CountFragments([&] { DrawViews(*shared, true, false, cut); }) - ground;
    const double wholeFragments = CountFragments([&] { DrawViews(*shared, true, false, whole); }) - ground;
    RunPaired(state, [&] { DrawViews(*shared, true, false, cut); }, [&] { DrawViews(*shared, true, false, whole); });
    if (wholeFragments > 0.0) {
        state.counters["sky_fragments_whole"] = wholeFragments / kViews;
        state.counters["sky_fragments_cut"] = cutFragments / kViews;
        state.counters["fragments_saved"] = 1.0 - cutFragments / wholeFragments;
    }
}

void BM_SkyDomeCut(benchmark::State& state)
{
    Shared* shared = Prepare();
    RunCut(state, shared ? shared->cutDome : nullptr, shared ? shared->dome : nullptr);
}
BENCHMARK(BM_SkyDomeCut)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_SkyDomeCutMapped(benchmark::State& state)
{
    Shared* shared = Prepare();
    RunCut(state, shared ? shared->cutMappedDome : nullptr, shared ? shared->mappedDome : nullptr);
}
BENCHMARK(BM_SkyDomeCutMapped)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_SkyCloudsMagnified(benchmark::State& state)
{
    Shared* shared = Prepare();
    if (!shared) {
        state.SkipWithError("no GL device or sky");
        return;
    }
    RunPaired(
        state, [&] { DrawViews(*shared, true, true, nullptr, shared->magnifiedClouds); },
        [&] { DrawViews(*shared, true, true); });
}
BENCHMARK(BM_SkyCloudsMagnified)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_SkyCloudsLayered(benchmark::State& state)
{
    Shared* shared = Prepare();
    if (!shared) {
        state.SkipWithError("no GL device or sky");
        return;
    }
    RunPaired(state, [&] { DrawViews(*shared, true, true, shared->layeredDome, shared->layeredClouds); },
              [&] { DrawViews(*shared, true, true, nullptr, shared->magnifiedClouds); });
}
BENCHMARK(BM_SkyCloudsLayered)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_SkyDomeMappedNoMips(benchmark::State& state)
{
    Shared* shared = Prepare();
    if (!shared) {
        state.SkipWithError("no GL device or sky");
        return;
    }
    RunPaired(state, [&] { DrawViews(*shared, true, false, shared->mappedDome); },
              [&] { DrawViews(*shared, true, false, shared->mipMappedDome); });
}
BENCHMARK(BM_SkyDomeMappedNoMips)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
