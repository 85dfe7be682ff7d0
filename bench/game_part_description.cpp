// The cost of a part description on the sample car: MakePartDescription of the sample engine's
// text (the two cars built for their figures, the text filled and formatted), and the filling
// and formatting alone on two ready parameter blocks. The car data and texts come from the run
// directory's resources, the cars are built on the GL device (Mesa).

#include "bench/BenchDevice.h"
#include "car/CarPhysicsParams.h"
#include "car/PartCatalogue.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "game/CarStatCache.h"
#include "game/PartDescription.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "tests/support/TestPaths.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kSampleCar = 101;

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
    LoadStringTable("Data/string/english.g");
    SetCarStatCachePath("bench_carStatCache.g");
    BuildCarStatCache();
    LoadCarStatCache();
    ready = true;
    return true;
}

void MakeEngineDescription(benchmark::State& state)
{
    if (!Ready(state))
        return;
    std::int32_t defaults[kPartTypeCount];
    GetDefaultParts(kSampleCar, defaults);
    std::uint32_t parts[kPartTypeCount];
    for (int i = 0; i < kPartTypeCount; ++i)
        parts[i] = static_cast<std::uint32_t>(defaults[i]);
    char16_t out[256];
    if (!MakePartDescriptionFromParts(out, 256, kSampleCar, parts, kSampleCar, parts, kPartEngine, 1) ||
        out[0] != u'T') {
        state.SkipWithError("the sample engine's description was not made");
        return;
    }
    for (auto _ : state) {
        const bool ok = MakePartDescriptionFromParts(out, 256, kSampleCar, parts, kSampleCar, parts, kPartEngine, 1);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(MakeEngineDescription)->Unit(benchmark::kMillisecond);

void FillAndFormat(benchmark::State& state)
{
    CarPhysicsParams first;
    CarPhysicsParams second;
    second.aeroCd += 0.1f;
    const DescriptionCar a{&first, kSampleCar};
    const DescriptionCar b{&second, kSampleCar};
    char16_t out[256];
    for (auto _ : state) {
        const bool ok = FormatPartDescription(out, 256, u"Power %h -> %H hp, mass %k -> %K kg, drag %a, %%", a, b,
                                              kPartEngine, 1);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(FillAndFormat)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
