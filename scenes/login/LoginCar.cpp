#include "scenes/login/LoginCar.h"

#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "core/Log.h"
#include "render/RenderDevice.h"
#include "game/ShowroomStage.h"
#include "world/SceneEnv.h"

#include <memory>

Car* CreateLoginCar(SceneEnv* env, int carId)
{
    // The car's picture needs the device; a scene without one shows no car.
    if (!gRenderDevice || !env)
        return nullptr;
    auto data = std::make_unique<CarPhysicsData>();
    data->LoadDefault(carId);
    if (data->installed.carId != carId) {
        LogError("LoginScene: the car cannot be shown; carId=%d", carId);
        return nullptr;
    }
    // At the origin, facing the scene's camera; its nodes take the pose from here.
    ShowroomStage::Failure why = ShowroomStage::kNone;
    Car* car = ShowroomStage(env).PutCarAtOrigin(data->installed, ShowroomLook{true}, &why);
    if (why == ShowroomStage::kNotLoaded)
        LogError("LoginScene: the car cannot be shown; carId=%d", carId);
    else if (why == ShowroomStage::kNoEntity)
        LogError("LoginScene: no entity for the car; carId=%d", carId);
    return car;
}

void DestroyLoginCar(SceneEnv* env, Car* car)
{
    ShowroomStage(env).TakeCarOff(car);
}
