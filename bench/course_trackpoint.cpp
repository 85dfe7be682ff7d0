// What following the cars through the gates costs: CourseTrack's AdvanceTrackpoint, here on the
// gate set of the first course (read from its committed export), for 12 cars going round at
// 40 to 62 m/s, one call per car per 5 ms step, as the race does.
//
// BM_AdvanceTrackpoint: time per step of the 12 cars; the "per_call" counter is the time of one
// call.

#include "course/Trackpoint.h"
#include "tests/support/TestPaths.h"

#include "core/FileSystem.h"
#include "core/MappedFile.h"
#include "render/Node.h"
#include "render/TextNodeFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kCars = 12;
constexpr float kStepSeconds = 0.005f;

void BM_AdvanceTrackpoint(benchmark::State& state)
{
    MappedFile* file = OpenMappedFile(GameSourcePath("/Asset/Course/HarbourLoop/MergeCore.vrt"));
    if (!file) {
        state.SkipWithError("no course export");
        return;
    }
    TextNodeRecord record;
    ParseTextNode(record, file->data, file->size);
    CloseMappedFile(file);
    Node node;
    node.SetLocators(record.locators);
    TrackpointSet set;
    set.Load(node, "trackpoint", GateMaterials{});

    // The road's gates in lap order (the lap-end gate's next is gate 0), as a closed path.
    std::vector<Vector3> path;
    std::vector<float> along{0.0f};
    for (int gate = 0;;) {
        path.push_back(set.GetGate(gate)->centre);
        gate = set.GetGate(gate)->nexts.front();
        if (gate == 0)
            break;
        along.push_back(along.back() + Vector3::Distance(path.back(), set.GetGate(gate)->centre));
    }
    const float lap = along.back() + Vector3::Distance(path.back(), path.front());
    auto pointAt = [&](float distance) {
        distance = std::fmod(distance, lap);
        std::size_t i = 0;
        while (i + 1 < along.size() && along[i + 1] <= distance)
            ++i;
        const Vector3& from = path[i];
        const Vector3& to = path[(i + 1) % path.size()];
        const float length = (i + 1 < along.size() ? along[i + 1] : lap) - along[i];
        return from + (to - from) * ((distance - along[i]) / length);
    };

    // The cars' places for 100 s of racing, worked out before the timing.
    constexpr int kSteps = 20000;
    std::vector<Vector3> places(std::size_t(kSteps) * kCars);
    for (int car = 0; car < kCars; ++car) {
        const float start = 0.5f + 3.0f * float(car);
        const float speed = 40.0f + 2.0f * float(car);
        for (int step = 0; step < kSteps; ++step) {
            const float distance = start + speed * kStepSeconds * float(step + 1);
            places[std::size_t(step) * kCars + std::size_t(car)] = pointAt(distance);
        }
    }
    std::vector<int> gates(kCars, 0);
    std::vector<Trackpoint*> passed;
    passed.reserve(1024);
    std::size_t passedTotal = 0;
    int step = 0;
    for (auto _ : state) {
        if (step == kSteps) {
            step = 0;
            std::fill(gates.begin(), gates.end(), 0);
        }
        const Vector3* place = &places[std::size_t(step) * kCars];
        for (int car = 0; car < kCars; ++car)
            gates[std::size_t(car)] = set.Advance(place[car], gates[std::size_t(car)], passed);
        if (passed.size() > 512) {
            passedTotal += passed.size();
            passed.clear();
        }
        ++step;
    }
    passedTotal += passed.size();
    state.counters["per_call"] = benchmark::Counter(double(state.iterations()) * kCars,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["gates_passed"] = double(passedTotal);
}
BENCHMARK(BM_AdvanceTrackpoint)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
