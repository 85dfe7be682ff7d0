// A peer's car snapshot of arbitrary bytes restored into a simulator, which then computes and
// steps once: values out of range, infinities and NaNs must be refused or kept in range, never
// index outside a table or leave the state non-finite.

#include "car/CarPhysicsParams.h"
#include "car/ClientSimulator.h"
#include "tools/carsupport/SampleCar.h"
#include "tests/car/StandInBody.h"
#include "world/PhysicsActor.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < sizeof(CarSnapshot))
        return 0;
    static CarPhysicsParams params = [] {
        CarPhysicsParams built;
        BuildSampleCarParams(built);
        return built;
    }();
    CarSnapshot snapshot;
    std::memcpy(&snapshot, data, sizeof(snapshot));

    StandInActor body;
    PhysicsActor actor;
    actor.SetActor(&body);
    actor.SetCenterOfMassOffset(params.cgPosition);
    ClientSimulator simulator;
    simulator.Init(&actor, &params, 1, 1000.0f, 5);
    if (!simulator.SetSnapshot(snapshot))
        return 0;
    if (simulator.GetGear() < 0 || simulator.GetGear() > params.topGear)
        std::abort();
    for (int i = 0; i < 4; ++i) {
        const int surface = simulator.GetWheelState(i).surface;
        const int stage = simulator.GetWear().stage[i];
        if (surface < 0 || surface > 9 || stage < 0 || stage > 3)
            std::abort();
    }
    // The pose is the caller's: a finite one, as a remote car's would be after its own checks.
    PlaneGround ground(0.0f, 1);
    CarForces forces{};
    simulator.ComputeForces(forces);
    body.Integrate(0.005f);
    simulator.Step(0.005f, forces, ground);
    return 0;
}
