// The cost of the cars of the other players in an online race: eleven cars driven from their
// players' states (RemoteController), each sending 25 states a second, placed every 5 ms step on
// a flat road. What is timed per frame of 16 ms (three or four steps) is the controllers' work
// alone: the states handed to them as they arrive, and every Update and Step (the pose sampled
// and put on the body, the snapshot restored into the simulator, the drawn state pushed). The
// physics step between them runs untimed.
//
// BM_RemoteCarsFrame: manual time per frame (aim: under 50 us for all eleven); "allocations"
//   counts the controllers' heap allocations (handing over, Update, Step) per state handed over
//   (aim: none).

#include "car/Car.h"
#include "car/CarPhysicsParams.h"
#include "car/CarSnapshot.h"
#include "car/RemoteController.h"
#include "bench/AllocationCount.h"
#include "core/DataRoot.h"
#include "tests/support/TestPaths.h"
#include "tools/carsupport/FlatRoad.h"
#include "tools/carsupport/RoadCar.h"
#include "tools/carsupport/SampleCar.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"
#include "world/ScenePhysics.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kCars = 11;
constexpr int kStepMs = 5;
constexpr int kSendEveryMs = 40;
constexpr int kFrameMs = 16;
constexpr int kRaceMs = 120000;

// Car i's state at ms: round a circle of its own at 20 to 30 m/s.
CarSnapshot StateAt(int car, int ms, const Vector3& cg)
{
    const float radius = 60.0f + 10.0f * float(car);
    const float speed = 20.0f + float(car);
    const float angle = speed / radius * float(ms) * 0.001f;
    CarSnapshot s{};
    s.stamp = std::uint32_t(ms);
    s.position = Vector3{radius * std::cos(angle), radius * std::sin(angle), 0.0f} + Vector3{0.0f, 30.0f * float(car), 0.0f};
    s.orientation = Quaternion::FromAxisAngle(Vector3{0, 0, 1}, angle);
    const Vector3 turn{0.0f, 0.0f, speed / radius};
    s.linearVelocity = Vector3{-std::sin(angle), std::cos(angle), 0.0f} * speed + Vector3::Cross(turn, s.orientation.RotateVector(cg));
    s.angularVelocity = turn;
    s.gear = 4;
    s.engineSpeed = 500.0f;
    s.throttle = 0.7f;
    s.fuel = 0.9f;
    s.durability = 100.0f;
    for (SnapshotWheel& wheel : s.wheels)
        wheel = SnapshotWheel{0.05f, speed / 0.3f, 1};
    return s;
}

struct Race {
    SceneEnv* env = nullptr;
    CarPhysicsParams params;
    std::vector<std::unique_ptr<Car>> cars;
    std::vector<std::unique_ptr<RemoteController>> remotes;
    std::vector<std::vector<CarSnapshot>> states;   // per car, every state of the race, made beforehand

    Race()
    {
        CreateDataRoot(GameSourcePath("/Asset/Data"));
        if (!GetPhysicsSdk())
            CreatePhysicsSdk();
        env = SceneEnv::Create(0.0f);
        env->SetPhysicsStep(kStepMs);
        BuildFlatRoad(*env);
        BuildSampleCarParams(params);
        for (int i = 0; i < kCars; ++i) {
            cars.push_back(std::make_unique<Car>());
            Car& car = *cars.back();
            car.SetParams(params);
            Entity* entity = env->CreateEntity(kEntityDynamic);
            AddBodyBox(*entity, params);
            car.AttachToEntity(entity);
            const CarSnapshot first = StateAt(i, 0, params.cgPosition);
            car.PlaceAt(env, kPlaceExact, first.position, first.orientation, Vector3{}, Vector3{});
            remotes.push_back(std::make_unique<RemoteController>(i + 1));
            remotes.back()->SetCar(&car);
            remotes.back()->SetControlMode(kControlRacing);
            states.emplace_back();
            for (int ms = 0; ms <= kRaceMs; ms += kSendEveryMs)
                states.back().push_back(StateAt(i, ms, params.cgPosition));
        }
    }
    ~Race()
    {
        remotes.clear();
        cars.clear();
        SceneEnv::Destroy(env);
    }
};

using Clock = std::chrono::steady_clock;

void BM_RemoteCarsFrame(benchmark::State& state)
{
    auto race = std::make_unique<Race>();
    std::size_t next = 0;          // the next state of every car (they send in step)
    std::uint64_t allocations = 0;
    std::uint64_t handed = 0;
    for (auto _ : state) {
        if (race->env->GetSimulatedTime() + kFrameMs > kRaceMs) {
            state.PauseTiming();
            race = std::make_unique<Race>();
            next = 0;
            state.ResumeTiming();
        }
        double seconds = 0.0;
        const std::int32_t now = race->env->GetSimulatedTime();
        std::uint64_t mark = AllocationCount();
        Clock::time_point start = Clock::now();
        // The states that came in since the last frame (each arrives 30 ms after its stamp).
        while (next < race->states[0].size() && std::int32_t(race->states[0][next].stamp) + 30 <= now) {
            for (int i = 0; i < kCars; ++i)
                race->remotes[std::size_t(i)]->OnNetworkState(race->states[std::size_t(i)][next], now);
            handed += kCars;
            ++next;
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        allocations += AllocationCount() - mark;
        race->env->AdvanceTime(kFrameMs);
        while (race->env->NeedsStep()) {
            const std::uint32_t t = std::uint32_t(race->env->GetSimulatedTime());
            mark = AllocationCount();
            start = Clock::now();
            for (auto& remote : race->remotes)
                remote->Update(t, kStepMs, race->env);
            seconds += std::chrono::duration<double>(Clock::now() - start).count();
            allocations += AllocationCount() - mark;
            race->env->StepPhysics();
            mark = AllocationCount();
            start = Clock::now();
            for (auto& remote : race->remotes)
                remote->Step(t, kStepMs, race->env);
            seconds += std::chrono::duration<double>(Clock::now() - start).count();
            allocations += AllocationCount() - mark;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["allocations_per_state"] = handed ? double(allocations) / double(handed) : 0.0;
    state.counters["placed_share"] = [&] {
        double placed = 0.0, steps = 0.0;
        for (const auto& remote : race->remotes) {
            placed += remote->GetTotals().interpolated + remote->GetTotals().extrapolated;
            steps += remote->GetTotals().steps;
        }
        return steps > 0.0 ? placed / steps : 0.0;
    }();
}

}  // namespace

BENCHMARK(BM_RemoteCarsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
