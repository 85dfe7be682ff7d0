// A licence test's step on the first course: "license.none03" (one lap) run by LicenseRun with the
// sample car on "course.harbourLoop" as the build makes it (the GL device loads the course; the
// car is simulated without its picture) and driven by the scripted pilot: Bullet, the car, the
// objectives, the conditions, the gates and laps, the collision and surface rules and the
// recording of the run.
//
// BM_LicenseStep: one 5 ms step; the run starts again when it ends (outside the timing);
//   "allocations" counts the heap allocations per step.
// BM_LicenseFrame: one frame of 200 steps (1000 ms, the longest a frame runs).
// BM_LicenseSetUp: a run's set-up, the course already cached.

#include "game/LicenseRun.h"

#include "bench/AllocationCount.h"
#include "bench/support/GameResources.h"
#include "car/DriverInput.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "game/ClientConditions.h"
#include "game/LicensePilot.h"
#include "render/AnimationManager.h"
#include "render/AnimationRegistry.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "world/ScenePhysics.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kSampleCar = 101;

struct Shared {
    RenderDevice* device = nullptr;
    std::unique_ptr<Course> course;
    AnimationManager animations;
    LicenseMission mission;
};

Shared* Prepare()
{
    static Shared* shared = nullptr;
    if (shared)
        return shared->device ? shared : nullptr;
    shared = new Shared;
    shared->device = OpenGameResources(1024, 768, kBenchRace);
    if (!shared->device)
        return nullptr;
    const DataNode* node = GetDataRoot()->Find("license.none03");
    if (!LoadClientConditions() || !node ||
        !ReadLicenseMission(*node, "license.none03", 3, shared->mission)) {
        shared->device = nullptr;
        return nullptr;
    }
    shared->course.reset(CreateCourse("course.harbourLoop"));
    return shared->course ? shared : nullptr;
}

struct Run {
    LicenseRun run;
    LicensePilot pilot;
};

std::unique_ptr<Run> StartRun(Shared& shared)
{
    auto run = std::make_unique<Run>();
    LicenseRunSetup setup;
    setup.mission = &shared.mission;
    setup.course = shared.course.get();
    setup.courseId = 1;
    setup.animations = &shared.animations;
    setup.carId = kSampleCar;
    setup.pictures = false;
    setup.recordPath = "bench_license.qvr";
    if (!run->run.Start(setup))
        return nullptr;
    run->pilot.Follow(run->run.GetCar(), &run->run.World().GetTrack()->GetTrackpoints(false), 1);
    SetDriverInput(&run->pilot);
    // Past the countdown: the steps measured are the run's.
    while (!run->run.HasStarted())
        run->run.Advance(100);
    return run;
}

void Restart(Run& run)
{
    run.run.RestartMission();
    run.pilot.Follow(run.run.GetCar(), &run.run.World().GetTrack()->GetTrackpoints(false), 1);
    while (!run.run.HasStarted())
        run.run.Advance(100);
}

void BM_LicenseStep(benchmark::State& state)
{
    Shared* shared = Prepare();
    std::unique_ptr<Run> run = shared ? StartRun(*shared) : nullptr;
    if (!run) {
        state.SkipWithError("no GL device, course or run");
        return;
    }
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        if (run->run.Judge().HasEnded()) {
            state.PauseTiming();
            Restart(*run);
            state.ResumeTiming();
        }
        const std::uint64_t before = AllocationCount();
        run->run.Advance(kRaceStepMs);
        allocations += AllocationCount() - before;
    }
    state.counters["allocations"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    SetDriverInput(nullptr);
}
BENCHMARK(BM_LicenseStep);

void BM_LicenseFrame(benchmark::State& state)
{
    Shared* shared = Prepare();
    std::unique_ptr<Run> run = shared ? StartRun(*shared) : nullptr;
    if (!run) {
        state.SkipWithError("no GL device, course or run");
        return;
    }
    for (auto _ : state) {
        if (run->run.Judge().HasEnded()) {
            state.PauseTiming();
            Restart(*run);
            state.ResumeTiming();
        }
        run->run.Advance(1000);
    }
    SetDriverInput(nullptr);
}
BENCHMARK(BM_LicenseFrame)->Unit(benchmark::kMillisecond);

void BM_LicenseSetUp(benchmark::State& state)
{
    Shared* shared = Prepare();
    if (!shared) {
        state.SkipWithError("no GL device or course");
        return;
    }
    for (auto _ : state) {
        LicenseRun run;
        LicenseRunSetup setup;
        setup.mission = &shared->mission;
        setup.course = shared->course.get();
        setup.courseId = 1;
        setup.animations = &shared->animations;
        setup.carId = kSampleCar;
        setup.pictures = false;
        benchmark::DoNotOptimize(run.Start(setup));
    }
}
BENCHMARK(BM_LicenseSetUp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
