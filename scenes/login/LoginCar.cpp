#include "scenes/login/LoginCar.h"

#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "core/Log.h"
#include "render/RenderDevice.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <memory>

Car* CreateLoginCar(SceneEnv* env, int carId)
{
    // The car's picture needs the device; a scene without one shows no car.
    if (!gRenderDevice || !env)
        return nullptr;
    auto data = std::make_unique<CarPhysicsData>();
    data->LoadDefault(carId);
    auto car = std::make_unique<Car>();
    if (data->installed.carId != carId || !car->Load(data->installed, true)) {
        LogError("LoginScene: the car cannot be shown; carId=%d", carId);
        return nullptr;
    }
    Entity* entity = env->CreateEntity(kEntityDynamic);
    if (!entity) {
        LogError("LoginScene: no entity for the car; carId=%d", carId);
        return nullptr;
    }
    if (PhysicsActor* actor = entity->GetActor())
        actor->SetGravityEnabled(false);
    car->AttachToEntity(entity);
    // At the origin, facing the scene's camera; its nodes take the pose from here.
    car->PlaceAt(env, kPlaceExact, Vector3{0.0f, 0.0f, 0.0f}, Quaternion(), Vector3{}, Vector3{});
    return car.release();
}

void DestroyLoginCar(SceneEnv* env, Car* car)
{
    if (!car)
        return;
    Entity* entity = car->DetachFromEntity();
    if (entity && env)
        env->RemoveEntity(entity);
    delete car;
}
