// The garage's car change and licence windows: refilling the car grid with 45 owned cars and the
// class filters on (the statistics records only: no car is built), the CarSpec of one chosen car
// (what the car change window builds per selection), and the car of a licence mission as the
// licence centre loads it (the mission's default car; the game's missions record no replay).
// Resources from the run directory; Mesa.

#include "bench/BenchDevice.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "game/CarStats.h"
#include "game/session/GameSession.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "screens/MyCarListWindow.h"
#include "screens/garage/MissionCar.h"
#include "tests/support/TestPaths.h"
#include "world/ScenePhysics.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

constexpr int kSampleCar = 101;
constexpr int kOwnedCars = 45;

bool Prepare(benchmark::State& state)
{
    static bool ready = false;
    if (ready)
        return true;
    RenderDevice* device = OpenBenchDevice<RenderDevice>(1024, 768);
    if (!device) {
        state.SkipWithError("no GL device");
        return false;
    }
    gRenderDevice = device;
    CreatePhysicsSdk();
    RegisterStandardMaterialClass();
    CreateResourceManager(GameRunPath("/Resource"));
    IdCatalog::Load("Data/id.g");
    CreateDataRoot(GameRunPath("/Resource/Data"));
    CreateGameSession(nullptr, 0);
    // Owned cars of every class, their records as the session keeps them.
    for (int n = 0; n < kOwnedCars; ++n) {
        OwnedCar car;
        car.carId = kSampleCar + n % 3;
        car.itemId = static_cast<std::uint32_t>(n + 1);
        GetGameSession()->Garage().AddOwnedCar(car, false);
        CarSpec spec;
        spec.itemId = car.itemId;
        spec.carId = static_cast<int>(car.carId);
        spec.carClass = n % 7;
        spec.grade = 100 + n;
        ComputeOwnedCarStat(spec);
    }
    ready = true;
    return true;
}

void RefillCarGrid(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    DataNode root("__none__");
    const char* text = "myCarListWindow ( id carChangeList, bounds ( x 0, y 0, width 240, height 400 ), cols 2, rows 5, "
                       "anchorNode ( ) )";
    root.ParseBuffer(text, std::strlen(text));
    MyCarListWindow grid;
    grid.Eval(root.FirstChild());
    const bool classes[6] = {true, false, true, true, false, true};
    for (auto _ : state) {
        grid.Fill(false, false, true, classes);
        grid.RevealAll();
        benchmark::DoNotOptimize(grid.GetButtons().size());
    }
}
BENCHMARK(RefillCarGrid)->Unit(benchmark::kMillisecond);

void SpecOfTheChosenCar(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    for (auto _ : state) {
        const CarSpec spec(kSampleCar, false);
        benchmark::DoNotOptimize(spec.topSpeed);
    }
}
BENCHMARK(SpecOfTheChosenCar)->Unit(benchmark::kMillisecond);

void MissionCarOfALicenceTest(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    const DataNode* mission = GetDataRoot()->Find("license.none01");
    if (!mission) {
        state.SkipWithError("no mission license.none01");
        return;
    }
    for (auto _ : state) {
        MissionCar car;
        benchmark::DoNotOptimize(LoadMissionCar(*mission, nullptr, car));
    }
}
BENCHMARK(MissionCarOfALicenceTest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
