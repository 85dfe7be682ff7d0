#include "scenes/garage/GarageCar.h"

#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "core/Log.h"
#include "game/CarStats.h"
#include "render/RenderDevice.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <memory>

Car* CreateGarageCar(SceneEnv* env, std::uint32_t itemId, int carId)
{
    if (!gRenderDevice || !env)
        return nullptr;
    std::unique_ptr<CarPhysicsData> data = MakeShownCarData(itemId, carId);
    if (!data)
        return nullptr;
    auto car = std::make_unique<Car>();
    if (!car->Load(data->installed, true)) {
        LogError("NewGarageScene: the garage car cannot be built; carId=%d itemId=%u", carId, itemId);
        return nullptr;
    }
    Entity* entity = env->CreateEntity(kEntityDynamic);
    if (!entity)
        return nullptr;
    if (PhysicsActor* actor = entity->GetActor())
        actor->SetGravityEnabled(false);
    car->AttachToEntity(entity);
    car->PlaceAt(env, kPlaceExact, Vector3{0.0f, 0.0f, 0.0f}, Quaternion(), Vector3{}, Vector3{});
    return car.release();
}

void DestroyGarageCar(SceneEnv* env, Car* car)
{
    if (!car)
        return;
    Entity* entity = car->DetachFromEntity();
    if (entity && env)
        env->RemoveEntity(entity);
    delete car;
}
