// Costs of the AI driver: the whole race step of eight AI cars on the test oval (the physics
// step with its contacts, every controller's Update and Step with the probes), with rays per
// step and the AI's own share reported as counters; and the extraction and preparation of one
// reference line of the oval from a recorded race held in memory.

#include "car/AiController.h"
#include "car/AiOval.h"
#include "car/Car.h"
#include "car/CarPhysicsParams.h"
#include "car/Replay.h"
#include "car/ReferenceLine.h"
#include "car/SampleCar.h"
#include "core/DataRoot.h"
#include "core/Matrix.h"
#include "core/Random.h"
#include "platform/Physics.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kStepMs = 5;

ReplayData OvalReplay(int laps)
{
    ReplayData replay;
    replay.info.userCount = 1;
    for (float s = -40.0f; s < float(laps) * kOvalLength; s += 2.5f) {
        CarStateRecord r;
        r.Clear();
        r.position = OvalCentreline(s).position;
        r.eventCode = s < 0.0f ? 0 : 1 + int(s / kOvalLength);
        replay.states.push_back(r);
    }
    return replay;
}

struct Race {
    SceneEnv* env = nullptr;
    CarPhysicsParams params;
    std::vector<std::unique_ptr<Car>> cars;
    std::vector<std::unique_ptr<AiController>> ais;
    std::vector<CarController*> list;

    explicit Race(int count)
    {
        CreateDataRoot(GAME_SOURCE_DIR "/Asset/Data");
        if (!GetPhysicsSdk())
            CreatePhysicsSdk();
        env = SceneEnv::Create(0.0f);
        env->SetPhysicsStep(kStepMs);
        BuildAiOval(*env);
        BuildSampleCarParams(params);
        ReferenceLine line;
        ExtractLapLine(OvalReplay(3), 1, line);
        PrepareReferenceLine(line, ComputeLineLimits(params, 1.0f, 1.0f, 1.0f), env, false);
        GlobalRandom().Seed(314159);
        for (int i = 0; i < count; ++i) {
            cars.push_back(std::make_unique<Car>());
            Car& car = *cars.back();
            car.SetParams(params);
            Entity* entity = env->CreateEntity(kEntityDynamic);
            const Vector3 half{0.5f * params.bodySize.y, 0.5f * params.bodySize.x, 0.5f * (params.bodySize.z - 0.3f)};
            entity->AddBoxShape(Matrix4::Translation(Vector3{0.0f, 0.0f, 0.3f + half.z}), half);
            car.AttachToEntity(entity);
            const Vector3 at{kOvalRadius + (i % 2 == 0 ? -2.5f : 2.5f), -70.0f + 8.0f * float(i), 0.0f};
            car.PlaceAt(env, kPlaceExact, at, Quaternion::Identity(), Vector3{}, Vector3{});
            ais.push_back(std::make_unique<AiController>());
            ais.back()->SetCar(&car);
            ais.back()->SetWorld(env);
            ais.back()->SetMainLine(line);
            list.push_back(ais.back().get());
        }
        for (auto& ai : ais) {
            for (auto& car : cars)
                ai->OtherCars().push_back(car.get());
            ai->SetControlMode(kControlRacing);
        }
    }
    ~Race()
    {
        ais.clear();
        cars.clear();
        SceneEnv::Destroy(env);
    }
    std::uint64_t Rays() const
    {
        std::uint64_t rays = 0;
        for (const auto& ai : ais)
            rays += ai->GetRayCount();
        return rays;
    }
};

// One 5 ms step of the race; the first 10 s of racing are run before timing starts.
void BM_AiRaceStep(benchmark::State& state)
{
    Race race(int(state.range(0)));
    for (int t = 0; t < 10000; t += kStepMs) {
        RunRaceFrame(*race.env, race.list.data(), int(race.list.size()), kStepMs, nullptr);
        race.env->InterpolateEntities();
    }
    const std::uint64_t raysBefore = race.Rays();
    std::int64_t steps = 0;
    double aiSeconds = 0.0;
    for (auto _ : state) {
        steps += RunRaceFrame(*race.env, race.list.data(), int(race.list.size()), kStepMs, nullptr);
        race.env->InterpolateEntities();
        // The AI's own work, timed apart: every controller's driving step on the same state.
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        for (auto& ai : race.ais)
            ai->DriveStep(1, 0.0f);
        aiSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    state.counters["raysPerStep"] = double(race.Rays() - raysBefore) / double(steps > 0 ? steps : 1);
    state.counters["driveStepUsPerCar"] =
        aiSeconds * 1e6 / double(state.iterations() > 0 ? state.iterations() : 1) / double(race.ais.size());
}
BENCHMARK(BM_AiRaceStep)->Arg(8)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(false);

// Extraction and preparation of the lines of a seven-lap recording, as one car's load does.
void BM_AiLoadLines(benchmark::State& state)
{
    Race race(0);
    const ReplayData replay = OvalReplay(7);
    for (auto _ : state) {
        int made = 0;
        for (int lap = 3; lap < 8 && made < 5; ++lap) {
            ReferenceLine line;
            if (!ExtractLapLine(replay, lap, line))
                break;
            PrepareReferenceLine(line, ComputeLineLimits(race.params, 1.0f, 1.0f, 1.0f), race.env, false);
            benchmark::DoNotOptimize(line.data());
            ++made;
        }
        ReferenceLine base;
        ExtractBaseLine(replay, base);
        PrepareReferenceLine(base, ComputeLineLimits(race.params, 1.0f, 1.0f, 1.0f), race.env, false);
    }
}
BENCHMARK(BM_AiLoadLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
