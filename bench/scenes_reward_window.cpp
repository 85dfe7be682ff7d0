// The reward window's podium as the build makes it (Stage/Podium/podium.nod, the stage of
// "rewardWindow" in ui.g) with three sample cars, on the GL device at 1024 x 768.
//
// BM_PodiumShow: the podium filled for a race's end: everything taken off, then the three cars
//   built again onto their steps, their drivers, the four race queens of the catalogue and the
//   stage's sparkle with the winner's level-up (the files already cached), the names set.
//   Counters, ms each: "cars" (building and placing the cars), "drivers", "queens", "effects"
//   and "clear" (taking the last filling off).
// BM_PodiumFrame: one frame while the window shows: the seven figures' motions (skinned on the
//   processor), the effects, the stage's physics and interpolation, the world pass's submit and
//   draw of the podium, the three cars and the seven figures, finished on the GPU.

#include "scenes/race/RewardPodium.h"

#include "bench/support/GameResources.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "platform/Gl.h"
#include "render/AnimationManager.h"
#include "render/AnimationRegistry.h"
#include "render/Camera.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "world/ScenePhysics.h"
#include "world/SceneEnv.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kSampleCar = 101;

struct Shared {
    RenderDevice* device = nullptr;
    std::unique_ptr<DataNode> stage;
    std::unique_ptr<RewardPodium> podium;
};

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The parts of one filling, ms.
struct FillSplit {
    double cars = 0.0;
    double drivers = 0.0;
    double queens = 0.0;
    double effects = 0.0;
};

FillSplit Fill(RewardPodium& podium)
{
    FillSplit split;
    const std::uint32_t noParts[1] = {0};
    auto at = Clock::now();
    for (int place = 0; place < RewardPodium::kPlaces; ++place) {
        podium.PlaceCar(place, kSampleCar, noParts, 1);
        podium.SetName(place, u"Racer");
    }
    auto next = Clock::now();
    split.cars = Ms(at, next);
    at = next;
    for (int place = 0; place < RewardPodium::kPlaces; ++place)
        podium.AddDriver(place, 1);
    next = Clock::now();
    split.drivers = Ms(at, next);
    at = next;
    podium.AddCatalogueQueens();
    next = Clock::now();
    split.queens = Ms(at, next);
    at = next;
    podium.AddLevelUpEffect(0);
    podium.StartStageEffects();
    split.effects = Ms(at, Clock::now());
    return split;
}

Shared* Prepare()
{
    static Shared* shared = nullptr;
    if (shared)
        return shared->podium ? shared : nullptr;
    shared = new Shared;
    shared->device = OpenGameResources(1024, 768, kBenchRace);
    if (!shared->device)
        return nullptr;
    shared->stage = std::make_unique<DataNode>("bench");
    if (!shared->stage->ParseText("stage\n"
                                  "    camera ( pos ( x 0, y -24, z 9 ), target ( x 0, y 0, z 0.8 ), fov 40 )\n"
                                  "    mesh\n"
                                  "        file Stage/Podium/podium.nod\n"
                                  "        cars ( gold carGold, silver carSilver, bronze carBronze )\n"
                                  "        drivers ( gold driverGold, silver driverSilver, bronze driverBronze )\n"
                                  "        raceQueens ( gold1, gold2, silver1, bronze1 )\n"
                                  "        attachments ( gold ( file Stage/Staff/trophy.nod, cp hand ) )\n"
                                  "    effect ( effect podiumSparkle, cp trophy )\n"
                                  "    levelUpEffect levelUp\n"))
        return nullptr;
    auto podium = std::make_unique<RewardPodium>();
    if (!podium->Load(shared->stage->FindChild("stage")))
        return nullptr;
    // Warm caches: the car's files are read once before anything is measured.
    Fill(*podium);
    shared->podium = std::move(podium);
    return shared;
}

void BM_PodiumShow(benchmark::State& state)
{
    Shared* shared = Prepare();
    if (!shared) {
        state.SkipWithError("no GL device or podium");
        return;
    }
    FillSplit total;
    double clearMs = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        shared->podium->Clear();
        clearMs += Ms(start, Clock::now());
        const FillSplit split = Fill(*shared->podium);
        total.cars += split.cars;
        total.drivers += split.drivers;
        total.queens += split.queens;
        total.effects += split.effects;
    }
    state.counters["cars"] = benchmark::Counter(total.cars, benchmark::Counter::kAvgIterations);
    state.counters["drivers"] = benchmark::Counter(total.drivers, benchmark::Counter::kAvgIterations);
    state.counters["queens"] = benchmark::Counter(total.queens, benchmark::Counter::kAvgIterations);
    state.counters["effects"] = benchmark::Counter(total.effects, benchmark::Counter::kAvgIterations);
    state.counters["clear"] = benchmark::Counter(clearMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PodiumShow)->Unit(benchmark::kMillisecond);

void BM_PodiumFrame(benchmark::State& state)
{
    Shared* shared = Prepare();
    if (!shared) {
        state.SkipWithError("no GL device or podium");
        return;
    }
    RewardPodium& podium = *shared->podium;
    AnimationManager animations;
    podium.SetAnimationManager(&animations);
    podium.Clear();
    Fill(podium);
    std::uint32_t now = 1;
    Camera* camera = podium.GetCamera();
    camera->SetProjection(Matrix4::Perspective(40.0f * 3.14159265f / 180.0f, 432.0f / 380.0f, 0.1f, 400.0f));
    const std::int32_t viewport[4] = {28, 638, 460, 258};
    for (auto _ : state) {
        now += 16;
        animations.Update(now);
        podium.Update(16);
        podium.GetEnvironment()->Submit(*camera);
        podium.GetEnvironment()->Draw(*camera, viewport);
        gl.Finish();
    }
    podium.Clear();
    podium.SetAnimationManager(nullptr);
}
BENCHMARK(BM_PodiumFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
