// Costs of the AI driver: 60 s of the whole race step of eight AI cars on the test oval (the
// physics step with its contacts, every controller's Update and Step with the probes), with the
// median and 99th percentile of a step, rays per step and the split into Bullet, vehicle model,
// rays and the AI's logic; the extraction and preparation of the lines of a recorded race held in
// memory; and eight cars loading their lines from the course's reference replay file.

#include "car/AiController.h"
#include "tests/support/TestPaths.h"
#include "tools/carsupport/AiOval.h"
#include "car/Car.h"
#include "car/CarPhysicsParams.h"
#include "car/Replay.h"
#include "car/ReferenceLine.h"
#include "tools/carsupport/RoadCar.h"
#include "tools/carsupport/SampleCar.h"
#include "core/DataRoot.h"
#include "core/ResourceManager.h"
#include "core/SafeFile.h"
#include "core/Matrix.h"
#include "core/Random.h"
#include "platform/Physics.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"
#include "tests/car/ReplayFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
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
        CreateDataRoot(GameSourcePath("/Asset/Data"));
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
            AddBodyBox(*entity, params);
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

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::micro>(to - from).count();
}

// Marks the ends of the race step's three phases: every Update, the physics step, every Step.
struct PhaseMarks final : RaceStepHooks {
    Clock::time_point updated;
    Clock::time_point simulated;
    void AfterUpdate(CarController&, std::uint32_t) override { updated = Clock::now(); }
    void AfterPhysics(std::uint32_t) override { simulated = Clock::now(); }
};

// 60 s of racing of eight AI cars from a standing start, every 5 ms step timed: the median and
// 99th percentile of a step, the rays cast per step, and per step the means of the split:
// Bullet (the physics step with its contacts), the vehicle model (every simulator's Step and its
// force computation), the rays (every probe's course and car casts) and the AI's own logic
// (Update less its rays and forces, per car).
void BM_AiRace60s(benchmark::State& state)
{
    const int cars = int(state.range(0));
    constexpr int kSteps = 60000 / kStepMs;
    std::vector<double> stepUs;
    stepUs.reserve(std::size_t(kSteps) * 4);
    double bulletUs = 0.0, vehicleUs = 0.0, raysUs = 0.0, logicUs = 0.0;
    std::uint64_t rays = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto race = std::make_unique<Race>(cars);
        std::vector<AiWorkTimes> work(race->ais.size());
        for (std::size_t i = 0; i < race->ais.size(); ++i)
            race->ais[i]->SetWorkTimes(&work[i]);
        const std::uint64_t raysBefore = race->Rays();
        PhaseMarks marks;
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step) {
            double raySeconds = 0.0, forceSeconds = 0.0;
            for (const AiWorkTimes& w : work) {
                raySeconds -= w.raySeconds;
                forceSeconds -= w.forceSeconds;
            }
            const Clock::time_point begin = Clock::now();
            RunRaceFrame(*race->env, race->list.data(), int(race->list.size()), kStepMs, &marks);
            const Clock::time_point end = Clock::now();
            for (const AiWorkTimes& w : work) {
                raySeconds += w.raySeconds;
                forceSeconds += w.forceSeconds;
            }
            stepUs.push_back(Microseconds(begin, end));
            bulletUs += Microseconds(marks.updated, marks.simulated);
            vehicleUs += Microseconds(marks.simulated, end) + forceSeconds * 1e6;
            raysUs += raySeconds * 1e6;
            logicUs += Microseconds(begin, marks.updated) - (raySeconds + forceSeconds) * 1e6;
            race->env->InterpolateEntities();
        }
        state.PauseTiming();
        rays += race->Rays() - raysBefore;
        race.reset();
        state.ResumeTiming();
    }
    std::sort(stepUs.begin(), stepUs.end());
    const double steps = double(std::max<std::size_t>(stepUs.size(), 1));
    const auto percentile = [&stepUs](double share) {
        return stepUs.empty() ? 0.0 : stepUs[std::min(stepUs.size() - 1, std::size_t(share * double(stepUs.size())))];
    };
    state.counters["stepMedianUs"] = percentile(0.5);
    state.counters["stepP99Us"] = percentile(0.99);
    state.counters["raysPerStep"] = double(rays) / steps;
    state.counters["bulletUs"] = bulletUs / steps;
    state.counters["vehicleUs"] = vehicleUs / steps;
    state.counters["raysUs"] = raysUs / steps;
    state.counters["aiLogicUsPerCar"] = logicUs / steps / double(std::max(cars, 1));
}
BENCHMARK(BM_AiRace60s)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);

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

// The course's reference replay as a race of eight cars would have recorded it (100 ms frames,
// every car on the centreline a few metres apart), laps 0 to 7, written under a scratch resource
// directory as "<course>/ai01.qvr".
void WriteOvalReplayFile(const std::filesystem::path& resourceDir, const char* course, int cars, int laps)
{
    std::vector<ReplayUser> users;
    for (int i = 0; i < cars; ++i)
        users.push_back(FixtureUser(i, 101, "Driver"));
    std::vector<ReplayFrame> frames;
    constexpr float kMetresPerFrame = 2.5f;  // about 90 km/h at 10 frames a second
    for (float s = -40.0f; s < float(laps) * kOvalLength; s += kMetresPerFrame) {
        ReplayFrame frame;
        for (int i = 0; i < cars; ++i) {
            const float at = s - 6.0f * float(i);
            CarStateRecord r;
            r.Clear();
            r.position = OvalCentreline(at).position;
            r.eventCode = at < 0.0f ? 0 : 1 + int(at / kOvalLength);
            frame.mask |= 1u << i;
            frame.cars.push_back(r);
        }
        frames.push_back(std::move(frame));
    }
    const std::vector<std::uint8_t> bytes = WriteReplayBytes(FixtureInfo(cars), users, frames);
    std::filesystem::create_directories(resourceDir / course);
    WriteFileReplacing((resourceDir / course / "ai01.qvr").string().c_str(), bytes.data(), bytes.size());
}

// Every car of a race of eight loads its lines from the course's reference replay file, as the
// race scene's loading does: the read, the extraction of up to five laps and the base line, and
// their preparation on the oval. Reported per race (all eight) and per car.
void BM_AiLoadReferenceLineEightCars(benchmark::State& state)
{
    constexpr int kCars = 8;
    const std::filesystem::path resourceDir = std::filesystem::temp_directory_path() / "car_ai_bench";
    WriteOvalReplayFile(resourceDir, "oval", kCars, 7);
    CreateResourceManager(resourceDir.string().c_str());
    Race race(kCars);
    double slowestMs = 0.0;
    for (auto _ : state) {
        for (auto& ai : race.ais) {
            const Clock::time_point begin = Clock::now();
            ai->LoadReferenceLine("oval", race.env, false);
            slowestMs = std::max(slowestMs, Microseconds(begin, Clock::now()) * 1e-3);
            benchmark::DoNotOptimize(ai->GetMainLine().data());
        }
    }
    state.counters["slowestCarMs"] = slowestMs;
    state.counters["lines"] = race.ais.front()->GetAltLineCount();
    DestroyResourceManager();
    std::filesystem::remove_all(resourceDir);
}
BENCHMARK(BM_AiLoadReferenceLineEightCars)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
