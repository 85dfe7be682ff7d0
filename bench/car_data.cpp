// Cost of reading a car from the data: the sample car with its default parts
// (CarPhysicsData::LoadDefault: the car's section, its eleven parts read twice, the catalogue
// look-ups), as garage screens and races do for every car they show or run.

#include "car/CarPhysicsData.h"
#include "tests/support/TestPaths.h"
#include "tools/carsupport/SampleCar.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_LoadDefaultSampleCar(benchmark::State& state)
{
    CreateResourceManager(GameSourcePath("/Asset"));
    IdCatalog::Load("Data/id.g");
    CreateDataRoot(GameSourcePath("/Asset/Data"));
    auto data = std::make_unique<CarPhysicsData>();
    for (auto _ : state) {
        data->LoadDefault(kSampleCarId);
        benchmark::DoNotOptimize(data->installed.engine.torqueCount);
    }
    if (data->installed.carId != kSampleCarId)
        state.SkipWithError("the sample car was not read");
    state.counters["recordKB"] = double(sizeof(CarPhysicsData)) / 1024.0;
}
BENCHMARK(BM_LoadDefaultSampleCar)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
