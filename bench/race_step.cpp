// The race's own step on the first course: twelve computer-driven cars of the sample car on
// "course.harbourLoop" as the build makes it (the GL device loads the course; the cars are
// simulated without their pictures), through RaceRun: Bullet, the AI drivers, the progress of
// every car, the slip stream, the ranking, the assists and the replay recording.
//
// BM_RaceStep/1: one 5 ms step of the whole race, 60 s of racing from the start signal (the
//   race is started again when the minute is up, outside the timing); "allocations" counts the
//   heap allocations per step.
// BM_RaceStep/0: the same step of the world alone (cars, drivers, Bullet) without the race's
//   own work: the difference is the race's share.
// BM_RaceFrame: one frame of 200 steps (1000 ms, the longest a frame runs).
// BM_RaceSetUp: the race's set-up with twelve cars and their lines, the course already cached.

#include "game/RaceRun.h"

#include "bench/AllocationCount.h"
#include "bench/support/GameResources.h"
#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "render/AnimationManager.h"
#include "render/AnimationRegistry.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "world/Entity.h"
#include "world/ScenePhysics.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kCars = 12;
constexpr int kSampleCar = 101;
constexpr int kRaceMs = 60000;

struct Shared {
    RenderDevice* device = nullptr;
    std::unique_ptr<Course> course;
    AnimationManager animations;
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
    shared->course.reset(CreateCourse("course.harbourLoop"));
    return shared->course ? shared : nullptr;
}

bool StartRace(Shared& shared, RaceRun& run, bool record)
{
    RaceRunSetup setup;
    setup.course.course = shared.course.get();
    setup.course.animations = &shared.animations;
    setup.course.gridFromTrack = kCars;
    setup.lapCount = 3;
    setup.localSlot = -1;
    setup.viewSlot = 0;
    CarPhysicsParams params;
    for (int slot = 0; slot < kCars; ++slot) {
        auto data = std::make_unique<CarPhysicsData>();
        data->LoadDefault(kSampleCar);
        auto car = std::make_unique<Car>();
        if (!car->CreateForSimulation(data->installed))
            return false;
        RacerSetup racer;
        racer.slot = slot;
        racer.startSlot = slot;
        racer.control = kRacerAi;
        racer.params = *car->GetParams();
        params = racer.params;
        racer.car = std::move(car);
        racer.makeBody = [](Entity& entity, const CarPhysicsParams& p) { AddCarBodyBox(entity, p); };
        setup.racers.push_back(std::move(racer));
    }
    setup.course.mainLine = [&run, params](SceneEnv& env) {
        return GateCentreLine(run.World().GetTrack()->GetTrackpoints(false), params, env);
    };
    if (!run.Start(std::move(setup)))
        return false;
    // The start signal at once; the first step starts the cars.
    run.SetRaceStart(0);
    run.Simulate(kRaceStepMs);
    if (record) {
        std::vector<ReplayUser> users(kCars);
        for (int i = 0; i < kCars; ++i) {
            users[std::size_t(i)] = ReplayUser{};
            users[std::size_t(i)].slot = i;
            users[std::size_t(i)].carId = kSampleCar;
        }
        run.StartRecording("bench_race.qvr", 1, users);
    }
    return true;
}

void BM_RaceStep(benchmark::State& state)
{
    Shared* shared = Prepare();
    if (!shared) {
        state.SkipWithError("no GL device or course");
        return;
    }
    const bool whole = state.range(0) != 0;   // 2: the whole step without the recording
    auto run = std::make_unique<RaceRun>();
    if (!StartRace(*shared, *run, state.range(0) == 1)) {
        state.SkipWithError("the race could not start");
        return;
    }
    if (!whole)
        run->World().SetStepHooks(nullptr);
    std::uint64_t allocations = 0;
    std::int64_t steps = 0;
    for (auto _ : state) {
        if (run->GetSimulatedTime() >= kRaceMs) {
            state.PauseTiming();
            run->Stop();
            StartRace(*shared, *run, whole);
            if (!whole)
                run->World().SetStepHooks(nullptr);
            state.ResumeTiming();
        }
        const std::uint64_t before = AllocationCount();
        if (whole)
            run->Simulate(kRaceStepMs);
        else
            run->World().RunFrame(kRaceStepMs);
        allocations += AllocationCount() - before;
        ++steps;
    }
    state.counters["allocations"] = benchmark::Counter(double(allocations) / double(steps ? steps : 1));
    run->Stop();
    RemoveFile("bench_race.qvr");
}
BENCHMARK(BM_RaceStep)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(12000)->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_RaceFrame(benchmark::State& state)
{
    Shared* shared = Prepare();
    if (!shared) {
        state.SkipWithError("no GL device or course");
        return;
    }
    auto run = std::make_unique<RaceRun>();
    if (!StartRace(*shared, *run, true)) {
        state.SkipWithError("the race could not start");
        return;
    }
    for (auto _ : state) {
        if (run->GetSimulatedTime() >= kRaceMs) {
            state.PauseTiming();
            run->Stop();
            StartRace(*shared, *run, true);
            state.ResumeTiming();
        }
        run->Simulate(kMaxFrameMs);
    }
    run->Stop();
    RemoveFile("bench_race.qvr");
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_RaceSetUp(benchmark::State& state)
{
    Shared* shared = Prepare();
    if (!shared) {
        state.SkipWithError("no GL device or course");
        return;
    }
    {
        RaceRun warm;
        StartRace(*shared, warm, false);
    }
    for (auto _ : state) {
        RaceRun run;
        if (!StartRace(*shared, run, false))
            state.SkipWithError("the race could not start");
        state.PauseTiming();
        run.Stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RaceSetUp)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
