// The reward window's podium as the build makes it (Stage/Podium/podium.nod, the stage of
// "rewardWindow" in ui.g) with three sample cars, on the GL device at 1024 x 768.
//
// BM_PodiumShow: the podium filled for a race's end: the three cars taken off and built again
//   onto their steps with their drivers (the files already cached), the names set. Counter
//   "cars": ms building and placing the cars and drivers.
// BM_PodiumFrame: one frame while the window shows: the drivers' motions (skinned on the
//   processor), the stage's physics and interpolation, the world pass's submit and draw of the
//   podium, the three cars and the three drivers, finished on the GPU.

#include "scenes/race/RewardPodium.h"

#include "bench/BenchDevice.h"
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

void Fill(RewardPodium& podium)
{
    const std::uint32_t noParts[1] = {0};
    for (int place = 0; place < RewardPodium::kPlaces; ++place) {
        podium.PlaceCar(place, kSampleCar, noParts, 1);
        podium.SetName(place, u"Racer");
        podium.AddDriver(place, 1);
    }
}

Shared* Prepare()
{
    static Shared* shared = nullptr;
    if (shared)
        return shared->podium ? shared : nullptr;
    shared = new Shared;
    shared->device = OpenBenchDevice<RenderDevice>(1024, 768);
    if (!shared->device)
        return nullptr;
    gRenderDevice = shared->device;
    CreateResourceManager(GAME_RUN_DIR "/Resource");
    IdCatalog::Load("Data/id.g");
    CreateDataRoot(GAME_RUN_DIR "/Resource/Data");
    RegisterStandardMaterialClass();
    CreateAnimationRegistry();
    shared->device->CreateProgramCache();
    CreateBuiltInTextures(*shared->device);
    if (!CreatePhysicsSdk())
        return nullptr;
    shared->stage = std::make_unique<DataNode>("bench");
    if (!shared->stage->ParseText("stage\n"
                                  "    camera ( pos ( x 0, y -24, z 9 ), target ( x 0, y 0, z 0.8 ), fov 40 )\n"
                                  "    mesh\n"
                                  "        file Stage/Podium/podium.nod\n"
                                  "        cars ( gold carGold, silver carSilver, bronze carBronze )\n"
                                  "        drivers ( gold driverGold, silver driverSilver, bronze driverBronze )\n"))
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
    double carMs = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        shared->podium->Clear();
        Fill(*shared->podium);
        carMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["cars"] = benchmark::Counter(carMs, benchmark::Counter::kAvgIterations);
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
