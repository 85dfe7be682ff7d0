/*
 * Builds the car shown on the garage's stage and takes it down again. Each call makes its own
 * short-lived ShowroomStage over the scene's world, so nothing is kept here between the two.
 */
#include "scenes/garage/GarageCar.h"

#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "core/Log.h"
#include "game/CarStats.h"
#include "render/RenderDevice.h"
#include "game/ShowroomStage.h"
#include "world/SceneEnv.h"

#include <memory>

Car* CreateGarageCar(SceneEnv* env, std::uint32_t itemId, int carId)
{
    if (!gRenderDevice || !env)
        return nullptr;
    std::unique_ptr<CarPhysicsData> data = MakeShownCarData(itemId, carId);
    if (!data)
        return nullptr;
    ShowroomStage::Failure why = ShowroomStage::kNone;
    Car* car = ShowroomStage(env).PutCarAtOrigin(data->installed, ShowroomLook{true}, &why);
    // Only kNotLoaded is logged here; other failures just return null.
    if (!car && why == ShowroomStage::kNotLoaded)
        LogError("NewGarageScene: the garage car cannot be built; carId=%d itemId=%u", carId, itemId);
    return car;
}

void DestroyGarageCar(SceneEnv* env, Car* car)
{
    ShowroomStage(env).TakeCarOff(car);
}
