// The objective conditions of the game's data evaluated for one racer, as the licence scene does
// every 5 ms step (BM_EvaluateConditions: every condition not yet done, a car moving on the road
// at 60 km/h with two gates passed; "allocations" per evaluation), and the drift evaluation.

#include "game/ClientConditions.h"
#include "tests/support/TestPaths.h"

#include "bench/AllocationCount.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

bool Prepare()
{
    static bool loaded = false;
    static bool tried = false;
    if (tried)
        return loaded;
    tried = true;
    CreateResourceManager(GameSourcePath("/Asset"));
    IdCatalog::Load("Data/id.g");
    CreateDataRoot(GameSourcePath("/Asset/Data"));
    loaded = LoadClientConditions();
    return loaded;
}

void BM_EvaluateConditions(benchmark::State& state)
{
    if (!Prepare()) {
        state.SkipWithError("no conditions");
        return;
    }
    ResetClientConditions(1);
    ConditionRacer racer;
    racer.speed = 60.0f / 3.6f;
    for (int& surface : racer.wheelSurface)
        surface = 1;
    const std::vector<int> gates = {3, 4};
    std::uint32_t now = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        now += 5;
        const std::uint64_t before = AllocationCount();
        benchmark::DoNotOptimize(EvaluateClientConditions(now, racer, 1, nullptr, gates, false));
        allocations += AllocationCount() - before;
        // Nothing may become done, or later evaluations would test less.
        if (now % 1000 == 0)
            ResetClientConditions(1);
    }
    state.counters["allocations"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EvaluateConditions);

void BM_EvaluateDriftConditions(benchmark::State& state)
{
    if (!Prepare()) {
        state.SkipWithError("no conditions");
        return;
    }
    for (auto _ : state) {
        ResetClientConditions(1);
        benchmark::DoNotOptimize(EvaluateDriftConditions(100, 200, false));
    }
}
BENCHMARK(BM_EvaluateDriftConditions);

}  // namespace

BENCHMARK_MAIN();
