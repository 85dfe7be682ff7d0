// A remote car's controller fed arbitrary states and input records (any bytes as floats: NaNs,
// infinities, huge values, any stamps) at arbitrary times between race frames on a flat road: the
// car's body must stay finite wherever it is put, whatever is refused.
//
// The input is a list of commands, each a byte and its payload:
//   0 state:  u16 ms after the last command's time it arrives, then the 200 bytes of a CarSnapshot
//   1 input:  u16 ms as above, then a CarControls record's time (u32), steer, accel, brake (f32)
//   2 frames: u8 number of 20 ms race frames to run (at most 64)
// Stamps count from the race clock at the input's start (the world runs on from input to input).

#include "car/Car.h"
#include "car/CarControls.h"
#include "car/CarPhysicsParams.h"
#include "car/CarSnapshot.h"
#include "car/RemoteController.h"
#include "tools/carsupport/FlatRoad.h"
#include "tools/carsupport/RoadCar.h"
#include "tools/carsupport/SampleCar.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"
#include "world/ScenePhysics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct World {
    SceneEnv* env = nullptr;
    Car car;
};

World* Prepare()
{
    static World* world = nullptr;
    if (world)
        return world;
    if (!CreatePhysicsSdk())
        std::abort();
    world = new World;
    world->env = SceneEnv::Create(0.0f);
    world->env->SetPhysicsStep(5);
    BuildFlatRoad(*world->env);
    CarPhysicsParams params;
    BuildSampleCarParams(params);
    world->car.SetParams(params);
    Entity* entity = world->env->CreateEntity(kEntityDynamic);
    AddBodyBox(*entity, params);
    world->car.AttachToEntity(entity);
    return world;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World* world = Prepare();
    Car& car = world->car;
    car.PlaceAt(world->env, kPlaceExact, Vector3{0.0f, 0.0f, 0.0f}, Quaternion::Identity(), Vector3{}, Vector3{});
    RemoteController remote(1);
    remote.SetCar(&car);
    remote.SetControlMode(kControlRacing);
    CarController* controllers[] = {&remote};
    const std::uint32_t origin = std::uint32_t(world->env->GetSimulatedTime());
    std::int64_t at = world->env->GetSimulatedTime();
    std::size_t p = 0;
    while (p < size) {
        const std::uint8_t command = data[p++] % 3;
        if (command == 2) {
            if (p >= size)
                break;
            const int frames = data[p++] % 65;
            for (int n = 0; n < frames; ++n) {
                RunRaceFrame(*world->env, controllers, 1, 20, nullptr);
                const PhysicsActor* actor = car.GetEntity()->GetActor();
                if (!Finite(actor->GetPosition()) || !Finite(actor->GetLinearVelocity()) ||
                    !Finite(actor->GetAngularVelocity()) || !Finite(remote.GetPlacedPosition()))
                    std::abort();
            }
            at = world->env->GetSimulatedTime();
            continue;
        }
        if (p + 2 > size)
            break;
        std::uint16_t delay = 0;
        std::memcpy(&delay, data + p, 2);
        p += 2;
        const std::int32_t arrival = std::int32_t(std::min<std::int64_t>(at + delay, 0x7FFFFFFF));
        if (command == 0) {
            if (p + sizeof(CarSnapshot) > size)
                break;
            CarSnapshot state;
            std::memcpy(&state, data + p, sizeof state);
            p += sizeof state;
            state.stamp += origin;
            remote.OnNetworkState(state, arrival);
        } else {
            if (p + 16 > size)
                break;
            CarControls input;
            std::memcpy(&input.time, data + p, 4);
            std::memcpy(&input.steer, data + p + 4, 4);
            std::memcpy(&input.accel, data + p + 8, 4);
            std::memcpy(&input.brake, data + p + 12, 4);
            p += 16;
            input.time += origin;
            remote.OnNetworkInput(&input, 1, arrival);
        }
    }
    return 0;
}
