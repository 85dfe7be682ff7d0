// What reading a setting costs, the way the per-step readers (steering sensitivity, volumes,
// texture filtering) do it: through the catalogue's typed handle, and by its key in the
// registry as every reader used to. Both read a float of the full start-up registry (the 72
// user and graphics options declared), so the key's look-up runs the map's comparisons.
// Also the registration itself, as start-up runs it after loading "clientconfig.g".

#include "core/ConfigValue.h"
#include "core/OptionCatalogue.h"

#include <benchmark/benchmark.h>

namespace {

void Registered()
{
    ClearConfigValues();
    RegisterUserOptions();
    RegisterGraphicsOptions();
}

void ReadByHandle(benchmark::State& state)
{
    Registered();
    float sum = 0.0f;
    for (auto _ : state) {
        sum += GetOption(kOptionSteerSensitivity);
        benchmark::DoNotOptimize(sum);
    }
    ClearConfigValues();
}

void ReadByKey(benchmark::State& state)
{
    Registered();
    float sum = 0.0f;
    for (auto _ : state) {
        sum += GetConfigValue("steerSensitivity")->GetFloat();
        benchmark::DoNotOptimize(sum);
    }
    ClearConfigValues();
}

// A float with a range: the read also holds it within 0..1.
void ReadRangedByHandle(benchmark::State& state)
{
    Registered();
    float sum = 0.0f;
    for (auto _ : state) {
        sum += GetOption(kOptionMasterVolume);
        benchmark::DoNotOptimize(sum);
    }
    ClearConfigValues();
}

void RegisterEveryOption(benchmark::State& state)
{
    for (auto _ : state) {
        ClearConfigValues();
        RegisterUserOptions();
        RegisterGraphicsOptions();
    }
    ClearConfigValues();
}

BENCHMARK(ReadByHandle);
BENCHMARK(ReadByKey);
BENCHMARK(ReadRangedByHandle);
BENCHMARK(RegisterEveryOption)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
