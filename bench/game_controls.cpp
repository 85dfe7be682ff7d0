// Costs of driving a car: the driving controls' per-frame poll and axis evaluation over the game's
// default bindings with a keyboard, a mouse and two pads (SDL virtual joysticks); and one physics
// step of a LocalController on the flat road against the bare simulator half-steps it wraps (the
// physics step itself is not timed), so that their difference is the controller's own work.

#include "car/Car.h"
#include "car/CarStateSink.h"
#include "car/ClientSimulator.h"
#include "game/DrivingControls.h"
#include "tests/support/TestPaths.h"
#include "tools/carsupport/FlatRoad.h"
#include "car/LocalController.h"
#include "tools/carsupport/RoadCar.h"
#include "tools/carsupport/SampleCar.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "device/InputSystem.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kRunSteps = 2000;  // the car is placed again after 10 s

// The game's default bindings applied to the input system's devices: keyboard, mouse, two pads.
class Controls {
public:
    Controls()
    {
        SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK);
        for (int i = 0; i < 2; ++i)
            pads[i] = SDL_JoystickOpen(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 16, 1));
        StartInput();
        DataNode tree("racingConfig");
        tree.LoadFile(GameSourcePath("/Asset/Data/racingConfig.g"));
        ApplyInputConfig(&tree);
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.scancode = SDL_SCANCODE_UP;  // the throttle held down
        SDL_PushEvent(&event);
        SDL_JoystickSetVirtualAxis(pads[1], 0, 12000);
        PollInputDevices();
    }
    ~Controls()
    {
        ShutdownInput();
        StopInput();
        for (SDL_Joystick* pad : pads)
            SDL_JoystickClose(pad);
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            SDL_JoystickDetachVirtual(i);
        SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK);
    }

    SDL_Joystick* pads[2] = {};
};

void BM_PollInputAndUpdateAxes(benchmark::State& state)
{
    Controls controls;
    for (auto _ : state) {
        PollInput();
        UpdateAxes(0.005f, 0.0f);
    }
    benchmark::DoNotOptimize(GetRacingAxisValue(kAxisAccel));
    state.counters["bindings_steer"] = GetRacingAxisBindingCount(kAxisSteer);
}
BENCHMARK(BM_PollInputAndUpdateAxes);

// The sample car on the flat road, at rest at the origin.
class Road {
public:
    Road()
    {
        if (!GetDataRoot())
            CreateDataRoot(GameSourcePath("/Asset/Data"));
        if (!GetPhysicsSdk())
            CreatePhysicsSdk();
        env = SceneEnv::Create(0.0f);
        env->SetPhysicsStep(5);
        BuildFlatRoad(*env);
        CarPhysicsParams params;
        BuildSampleCarParams(params);
        car.SetParams(params);
        Entity* entity = env->CreateEntity(kEntityDynamic);
        AddBodyBox(*entity, params);
        car.AttachToEntity(entity);
        Place();
    }
    ~Road()
    {
        car.DetachFromEntity();
        SceneEnv::Destroy(env);
    }
    void Place() { car.PlaceAt(env, kPlaceExact, Vector3{}, Quaternion::Identity(), Vector3{}, Vector3{}); }

    SceneEnv* env = nullptr;
    Car car;
};

using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::micro>(to - from).count();
}

void BM_LocalControllerStep(benchmark::State& state)
{
    Controls controls;
    Road road;
    int uploads = 0;
    SetCarStateSink([&uploads](const CarSnapshot&) { ++uploads; });
    LocalController controller;
    controller.SetCar(&road.car);
    controller.SetControlMode(kControlRacing);
    int step = 0;
    for (auto _ : state) {
        if (++step % kRunSteps == 0) {
            road.Place();
            controller.SetCar(&road.car);
        }
        const std::uint32_t t = std::uint32_t(road.env->GetSimulatedTime());
        const auto t0 = Clock::now();
        controller.Update(t, 5, road.env);
        const auto t1 = Clock::now();
        road.env->StepPhysics();
        const auto t2 = Clock::now();
        controller.Step(t, 5, road.env);
        const auto t3 = Clock::now();
        state.SetIterationTime((Micros(t0, t1) + Micros(t2, t3)) * 1e-6);
    }
    SetCarStateSink(nullptr);
    state.counters["uploads"] = uploads;
    state.counters["throttle"] = GetRacingAxisValue(kAxisAccel);
}
BENCHMARK(BM_LocalControllerStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same car with the simulator's own half-steps only: forces onto the body, then its step.
void BM_SimulatorHalfSteps(benchmark::State& state)
{
    Road road;
    CarForces forces{};
    int step = 0;
    for (auto _ : state) {
        if (++step % kRunSteps == 0)
            road.Place();
        ClientSimulator& simulator = *road.car.GetSimulator();
        PhysicsActor* actor = road.car.GetEntity()->GetActor();
        const auto t0 = Clock::now();
        simulator.SetThrottle(1.0f);
        simulator.ComputeForces(forces);
        if (!forces.atRest) {
            actor->AddForce(forces.force);
            actor->AddTorque(forces.torque);
        }
        const auto t1 = Clock::now();
        road.env->StepPhysics();
        const auto t2 = Clock::now();
        simulator.Step(0.005f, forces, road.env);
        const auto t3 = Clock::now();
        state.SetIterationTime((Micros(t0, t1) + Micros(t2, t3)) * 1e-6);
    }
}
BENCHMARK(BM_SimulatorHalfSteps)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
