// Costs of the car model: one car's force computation and step on a stand-in body over an
// analytic ground (the model alone), and a 5 ms step of eight scripted cars on the flat road
// with the physics engine, split into forces, the physics step and the cars' steps with their
// ground rays.

#include "tests/support/TestPaths.h"
#include "tools/carsupport/FlatRoad.h"
#include "tools/carsupport/RoadCar.h"
#include "tools/carsupport/SampleCar.h"
#include "core/DataRoot.h"
#include "tests/car/StandInBody.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr float kStep = 0.005f;      // s
constexpr int kCars = 8;
constexpr float kCruise = 15.0f;     // m/s the scripted cars hold
constexpr float kCircleSteer = 0.15f;  // rad: the scripted cars drive circles of about 20 m

void LoadData()
{
    if (!GetDataRoot())
        CreateDataRoot(GameSourcePath("/Asset/Data"));
}

// The model alone: the stand-in body moves by the model's forces, the ground is a plane.
void BM_ModelStep(benchmark::State& state)
{
    LoadData();
    CarPhysicsParams params;
    BuildSampleCarParams(params);
    StandInActor body;
    PhysicsActor actor;
    actor.SetActor(&body);
    actor.SetCenterOfMassOffset(params.cgPosition);
    ClientSimulator simulator;
    PlaneGround ground(0.0f, 1);
    CarForces forces{};
    int step = 0;
    auto place = [&] {
        body.position = Vector3{};
        body.orientation = Quaternion::Identity();
        body.rotation = Matrix3::Identity();
        body.velocity = Vector3{0.0f, 10.0f, 0.0f};
        body.angularVelocity = Vector3{};
        simulator.Init(&actor, &params, 2, 3000.0f, 5);
        simulator.SetTractionControlMode(1);
        simulator.SetStabilityControl(true);
        simulator.SetSteerAidLevel(0);  // the angle as given, as before the aid existed
    };
    place();
    for (auto _ : state) {
        simulator.SetThrottle(step % 2000 < 1500 ? 1.0f : 0.0f);
        simulator.SetBrake(step % 2000 < 1500 ? 0.0f : 0.6f);
        simulator.SetSteering(0.1f * std::sin(float(step) * 0.002f));
        simulator.ComputeForces(forces);
        if (!forces.atRest) {
            actor.AddForce(forces.force);
            actor.AddTorque(forces.torque);
        }
        body.Integrate(kStep);
        simulator.Step(kStep, forces, ground);
        if (++step == 20000) {
            step = 0;
            place();
        }
    }
    benchmark::DoNotOptimize(forces);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ModelStep);

// Eight cars driving circles on the flat road; counters give the microseconds per step of each
// part.
void BM_EightCarsOnRoad(benchmark::State& state)
{
    LoadData();
    if (!GetPhysicsSdk())
        CreatePhysicsSdk();
    SceneEnv* env = SceneEnv::Create(0.0f);
    env->SetPhysicsStep(5);
    BuildFlatRoad(*env);
    CarPhysicsParams params;
    BuildSampleCarParams(params);
    std::vector<std::unique_ptr<RoadCar>> cars;
    for (int i = 0; i < kCars; ++i) {
        cars.push_back(std::make_unique<RoadCar>(*env, params));
        cars.back()->Place(Vector3{-150.0f + 100.0f * float(i % 4), 200.0f * float(i / 4), 0.0f}, 0.0f, kCruise);
    }
    using Clock = std::chrono::steady_clock;
    double forces = 0.0, physics = 0.0, steps = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (auto& car : cars) {
            ClientSimulator& simulator = car->GetSimulator();
            const float speed = car->GetSpeed();
            simulator.SetThrottle(std::fmin(std::fmax(0.5f * (kCruise - speed), 0.0f), 1.0f));
            simulator.SetSteering(kCircleSteer);
            car->Update();
        }
        const auto t1 = Clock::now();
        env->StepPhysics();
        const auto t2 = Clock::now();
        for (auto& car : cars)
            car->Step();
        const auto t3 = Clock::now();
        forces += std::chrono::duration<double, std::micro>(t1 - t0).count();
        physics += std::chrono::duration<double, std::micro>(t2 - t1).count();
        steps += std::chrono::duration<double, std::micro>(t3 - t2).count();
    }
    const double n = double(state.iterations());
    state.counters["forces_us"] = forces / n;
    state.counters["bullet_us"] = physics / n;
    state.counters["step_rays_us"] = steps / n;
    cars.clear();
    SceneEnv::Destroy(env);
}
BENCHMARK(BM_EightCarsOnRoad)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
