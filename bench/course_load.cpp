// What bringing the first course into a scene costs: CreateCourse (its data) and
// Course::CreateTrack (meshes, collision in both physics scenes, gates, objects, sky) of
// "course.harbourLoop" as the build makes it, on the GL device (SDL's offscreen driver on Mesa
// unless SDL_VIDEODRIVER says otherwise).
//
// BM_CreateCourse: the course's data read from the data root.
// BM_CreateTrack/0: with the node cache emptied before each track (the first race of a course);
// BM_CreateTrack/1: with the node files already cached (the next race). Materials, textures and
// programs stay cached in both, as they do between races.

#include "course/Course.h"
#include "course/CourseTrack.h"

#include "core/DataRoot.h"
#include "core/ResourceManager.h"
#include "platform/Physics.h"
#include "render/AnimationManager.h"
#include "render/AnimationRegistry.h"
#include "render/MaterialCache.h"
#include "render/Node.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "world/SceneEnv.h"

#include "bench/support/GameResources.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr const char* kCourse = "course.harbourLoop";

// The device, resources, data and caches of a running game, made once.
RenderDevice* Prepare()
{
    static RenderDevice* device = nullptr;
    if (device)
        return device;
    device = OpenGameResources(1024, 768, kBenchRace);
    return device;
}

void BM_CreateCourse(benchmark::State& state)
{
    if (!Prepare()) {
        state.SkipWithError("no GL device");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<Course> course(CreateCourse(kCourse));
        benchmark::DoNotOptimize(course.get());
    }
}
BENCHMARK(BM_CreateCourse)->Unit(benchmark::kMicrosecond);

void BM_CreateTrack(benchmark::State& state)
{
    RenderDevice* device = Prepare();
    if (!device) {
        state.SkipWithError("no GL device");
        return;
    }
    const bool warm = state.range(0) != 0;
    std::unique_ptr<Course> course(CreateCourse(kCourse));
    AnimationManager animations;
    {
        // A first track outside the timing: materials, textures and programs are made once.
        SceneEnv* env = SceneEnv::Create(0.0f);
        delete course->CreateTrack(env, false, true, &animations);
        SceneEnv::Destroy(env);
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!warm)
            device->GetNodeCache().Clear();
        SceneEnv* env = SceneEnv::Create(0.0f);
        state.ResumeTiming();
        CourseTrack* track = course->CreateTrack(env, false, true, &animations);
        state.PauseTiming();
        delete track;
        SceneEnv::Destroy(env);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateTrack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
