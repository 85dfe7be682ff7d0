// Costs of the car object without its picture: the per-frame update of eight cars on the flat
// road (wheels, lights, effects, sounds and looks, with smoking wheels and a ghost fading in and
// out), with the heap allocations the frames make counted; one step of the toy on a chain of
// three links; a placement fitted to the ground under the wheels; and the car's loading on the
// GL device (Mesa) with a body and tyre written here and the sample car's data, from warm caches
// (the first, cold, load reported as a counter).

#include "bench/AllocationCount.h"
#include "car/Car.h"
#include "car/CarPhysicsParams.h"
#include "tests/support/TestPaths.h"
#include "tools/carsupport/FlatRoad.h"
#include "tools/carsupport/SampleCar.h"
#include "car/ToyChain.h"
#include "bench/BenchDevice.h"
#include "car/CarPhysicsData.h"
#include "tools/carsupport/RoadCar.h"
#include "render/Image.h"
#include "render/RenderDevice.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "device/Audio.h"
#include "platform/AudioDevice.h"
#include "render/MaterialCache.h"
#include "core/ResourceManager.h"
#include "tools/coursegen/VrtWriter.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int kCars = 8;

// Eight sample cars side by side on the flat road.
class Grid {
public:
    Grid()
    {
        if (!GetDataRoot())
            CreateDataRoot(GameSourcePath("/Asset/Data"));
        if (!GetPhysicsSdk())
            CreatePhysicsSdk();
        env = SceneEnv::Create(0.0f);
        env->SetPhysicsStep(5);
        BuildFlatRoad(*env);
        CarPhysicsParams params;
        BuildSampleCarParams(params);
        for (int i = 0; i < kCars; ++i) {
            cars.push_back(std::make_unique<Car>());
            Car& car = *cars.back();
            car.SetParams(params);
            Entity* entity = env->CreateEntity(kEntityDynamic);
            AddBodyBox(*entity, params);
            car.AttachToEntity(entity);
            car.PlaceAt(env, kPlaceExact, Vector3{4.0f * float(i), 0.0f, 0.0f}, Quaternion::Identity(),
                        Vector3{0.0f, 20.0f, 0.0f}, Vector3{});
        }
    }
    ~Grid()
    {
        for (auto& car : cars)
            car->DetachFromEntity();
        cars.clear();
        SceneEnv::Destroy(env);
    }

    SceneEnv* env = nullptr;
    std::vector<std::unique_ptr<Car>> cars;
};

void BM_UpdateEightCars(benchmark::State& state)
{
    Grid grid;
    for (auto& car : grid.cars) {
        CarVisualState s = car->GetLatestState();
        s.effects.lightsOn = 1;
        s.brake = 1.0f;
        for (int w = 0; w < 4; ++w) {
            s.effects.smokeFlags[w] = 1;
            s.effects.skidLevels[w] = 3;
        }
        car->PushState(s);
    }
    long frames = 0;
    long allocations = 0;
    for (auto _ : state) {
        // Every second a ghost comes and fades out over half a second (not timed).
        if (frames % 60 == 0) {
            state.PauseTiming();
            for (auto& car : grid.cars) {
                car->SetGhostMode(true, 300);
                car->SetGhostMode(false, 500);
            }
            state.ResumeTiming();
        }
        const long before = AllocationCount();
        for (auto& car : grid.cars) {
            car->InterpolateState(0.5f);
            car->Update(16);
        }
        allocations += AllocationCount() - before;
        ++frames;
    }
    state.counters["allocations_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
}
BENCHMARK(BM_UpdateEightCars);

void BM_ToyChainStep(benchmark::State& state)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "bench_car_object";
    fs::create_directories(dir / "Toy");
    VrtWriter toyExport;
    toyExport.AddLocator("loc_toy", Matrix4::Translation(Vector3{0.0f, 0.0f, 0.05f}));
    toyExport.Save((dir / "Toy/toy.vrt").string());
    VrtWriter linkExport;
    linkExport.Save((dir / "Toy/link.vrt").string());
    CreateResourceManager(dir.string().c_str());

    Grid grid;
    ToySpec spec{};
    spec.valid = 1;
    spec.toyMesh.Set("Toy/toy.vrt");
    spec.chainMesh.Set("Toy/link.vrt");
    spec.toyMass = 0.05f;
    spec.toyInertia = Vector3{0.001f, 0.001f, 0.001f};
    spec.chainMass = 0.01f;
    spec.chainLength = 0.01f;
    spec.chainCount = 3;
    spec.chainSpringK = 50.0f;
    spec.chainSpringD = 1.0f;
    spec.chainDamp = spec.toyDamp = spec.toyAngDamp = 0.5f;
    spec.chainTwistK = 0.2f;
    ToyChain toy;
    if (!toy.Create(grid.cars[0].get(), spec)) {
        state.SkipWithError("the toy could not be made");
        return;
    }
    const long before = AllocationCount();
    for (auto _ : state)
        toy.Step(0.016f);
    state.counters["allocations"] = double(AllocationCount() - before);
    benchmark::DoNotOptimize(toy.GetToyPosition());
    toy.Destroy();
    DestroyResourceManager();
}
BENCHMARK(BM_ToyChainStep);

void BM_PlaceFittedToTheGround(benchmark::State& state)
{
    Grid grid;
    Car& car = *grid.cars[0];
    for (auto _ : state)
        car.PlaceAt(grid.env, kPlaceFitWheels, Vector3{0.0f, 10.0f, 1.0f}, Quaternion::Identity(), Vector3{}, Vector3{});
}
BENCHMARK(BM_PlaceFittedToTheGround);

void BM_LoadCar(benchmark::State& state)
{
    RenderDevice* device = OpenBenchDevice<RenderDevice>(320, 240);
    if (!device) {
        state.SkipWithError("no GL device");
        return;
    }
    gRenderDevice = device;
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "bench_car_load";
    fs::create_directories(dir / "Load");
    VrtWriter body;
    body.AddBox(body.Material("material.car.body"), Matrix4::Translation(Vector3{0.0f, 0.0f, 0.95f}),
                Vector3{0.9f, 2.2f, 0.65f});
    const char* names[4] = {"loc_fl", "loc_fr", "loc_bl", "loc_br"};
    for (int i = 0; i < 4; ++i)
        body.AddLocator(names[i], Matrix4::Translation(Vector3{i % 2 ? 0.75f : -0.75f, i < 2 ? 1.17f : -1.43f, 0.3f}));
    body.Save((dir / "Load/body.vrt").string());
    VrtWriter tyre;
    tyre.AddBox(tyre.Material("material.car.tyre"), Matrix4::Identity(), Vector3{0.1f, 0.3f, 0.3f});
    tyre.AddLocator("loc_fl", Matrix4::Identity());
    tyre.AddLocator("loc_bl", Matrix4::Identity());
    tyre.Save((dir / "Load/tyre.vrt").string());
    Image picture;
    picture.Init(256, 256, 1, 1, IF_RGBA);
    std::fill(picture.GetLevelData(0), picture.GetLevelData(0) + 256 * 256 * 4, std::uint8_t(0x80));
    picture.info.SaveTex((dir / "Load/car.tex").string().c_str());
    CreateResourceManager(dir.string().c_str());
    if (!GetDataRoot())
        CreateDataRoot(GameSourcePath("/Asset/Data"));

    auto data = std::make_unique<CarPhysicsData>();
    FillSampleCarPhysicsData(*data);
    data->installed.bodyMesh.Set("Load/body.vrt");
    data->installed.tireFront.mesh.Set("Load/tyre.vrt");
    data->installed.tireBack.mesh.Set("Load/tyre.vrt");
    data->installed.dynamicTexture.Set("Load/car.tex");
    Car car;
    const auto t0 = std::chrono::steady_clock::now();
    const bool loaded = car.Load(data->installed, true);
    const auto t1 = std::chrono::steady_clock::now();
    if (!loaded) {
        state.SkipWithError("the car did not load");
        return;
    }
    for (auto _ : state)
        car.Load(data->installed, true);
    state.counters["cold_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
    car.Unload();
    DestroyResourceManager();
}
BENCHMARK(BM_LoadCar)->Unit(benchmark::kMillisecond);

// The sample car as shipped: every part, picture and sound from the run directory's resources
// (the first load reads the files; the rest find them in the device's caches).
void BM_LoadShippedSampleCar(benchmark::State& state)
{
    RenderDevice* device = OpenBenchDevice<RenderDevice>(320, 240);
    if (!device) {
        state.SkipWithError("no GL device");
        return;
    }
    gRenderDevice = device;
    RegisterStandardMaterialClass();
    device->ClearCaches();
    CreateResourceManager(GameRunPath("/Resource"));
    DestroyDataRoot();
    CreateDataRoot(GameRunPath("/Resource/Data"));
    IdCatalog::Clear();
    IdCatalog::Load("Data/id.g");
    const bool audio = StartAudio(AudioDevice::OpenLoopback(22050));
    auto data = std::make_unique<CarPhysicsData>();
    data->LoadDefault(kSampleCarId);
    Car car;
    const auto t0 = std::chrono::steady_clock::now();
    const bool loaded = car.Load(data->installed, true);
    const auto t1 = std::chrono::steady_clock::now();
    if (loaded) {
        for (auto _ : state)
            car.Load(data->installed, true);
        state.counters["cold_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
    } else {
        state.SkipWithError("the car did not load");
    }
    car.Unload();
    if (audio)
        StopAudio();
    device->ClearCaches();
    IdCatalog::Clear();
    DestroyDataRoot();
    DestroyResourceManager();
}
BENCHMARK(BM_LoadShippedSampleCar)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
