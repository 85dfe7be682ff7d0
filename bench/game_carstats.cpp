// The car statistics: one car's CarSpec from its default parts (the cache's work per car, warm:
// the data and nodes already cached), 100 of them as the cache for a catalogue of 100 cars would
// build, and the catalogue's own cache written and read back. The car data comes from the run
// directory's resources; the cars are built on the GL device (Mesa).

#include "bench/BenchDevice.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "game/CarStatCache.h"
#include "game/CarStats.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "tests/support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

bool Ready(benchmark::State& state)
{
    static bool ready = false;
    if (ready)
        return true;
    RenderDevice* device = OpenBenchDevice<RenderDevice>(320, 240);
    if (!device) {
        state.SkipWithError("no GL device");
        return false;
    }
    gRenderDevice = device;
    RegisterStandardMaterialClass();
    CreateResourceManager(GameRunPath("/Resource"));
    IdCatalog::Load("Data/id.g");
    CreateDataRoot(GameRunPath("/Resource/Data"));
    ready = true;
    return true;
}

std::vector<int> CatalogueCars()
{
    std::vector<int> ids;
    IdCatalog::GetIds("car", ids);
    return ids;
}

void BareCarSpec(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const std::vector<int> cars = CatalogueCars();
    const CarSpec warm(static_cast<std::uint32_t>(cars.front()), false);
    if (!warm.Loaded()) {
        state.SkipWithError("the car was not built");
        return;
    }
    for (auto _ : state) {
        const CarSpec spec(static_cast<std::uint32_t>(cars.front()), false);
        benchmark::DoNotOptimize(spec.grade);
    }
}
BENCHMARK(BareCarSpec)->Unit(benchmark::kMillisecond);

// A hundred cars' statistics, the catalogue's cars taken in turn: the cache of 100 cars.
void HundredCarCache(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const std::vector<int> cars = CatalogueCars();
    constexpr int kCars = 100;
    for (auto _ : state) {
        for (int n = 0; n < kCars; ++n) {
            const CarSpec spec(static_cast<std::uint32_t>(cars[static_cast<std::size_t>(n) % cars.size()]), false);
            benchmark::DoNotOptimize(MakeCarStat(spec));
        }
    }
    state.counters["cars"] = kCars;
}
BENCHMARK(HundredCarCache)->Unit(benchmark::kMillisecond)->Iterations(3);

void WriteAndReadCatalogueCache(benchmark::State& state)
{
    if (!Ready(state))
        return;
    for (auto _ : state) {
        const bool ok = BuildCarStatCache("bench_garage_carStatCache.g") &&
                        LoadCarStatCache("bench_garage_carStatCache.g");
        benchmark::DoNotOptimize(ok);
    }
    state.counters["cars"] = static_cast<double>(CatalogueCars().size());
}
BENCHMARK(WriteAndReadCatalogueCache)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
