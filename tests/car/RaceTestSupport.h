#pragma once
// What the controller tests share: the sample car as a Car on the flat road with the physics
// engine, placed as a race places it, with the body's collision box the car's picture will give.

#include "CarTestSupport.h"

#include "car/Car.h"
#include "tools/carsupport/FlatRoad.h"
#include "tools/carsupport/RoadCar.h"
#include "core/Matrix.h"
#include "world/Entity.h"

#include <memory>

class RaceTest : public CarDataTest {
protected:
    void SetUp() override
    {
        env = SceneEnv::Create(0.0f);
        ASSERT_NE(env, nullptr);
        env->SetPhysicsStep(kDefaultStepMs);
        ASSERT_NE(BuildFlatRoad(*env), nullptr);
    }
    void TearDown() override
    {
        cars.clear();
        SceneEnv::Destroy(env);
    }

    // A new car, bound and placed at position heading along +y, at rest (or moving at speed).
    Car& AddCar(const Vector3& position = Vector3{}, float speed = 0.0f)
    {
        cars.push_back(std::make_unique<Car>());
        Car& car = *cars.back();
        car.SetParams(SampleParams());
        Entity* entity = env->CreateEntity(kEntityDynamic);
        AddBodyBox(*entity, *car.GetParams());
        car.AttachToEntity(entity);
        car.PlaceAt(env, kPlaceExact, position, Quaternion::Identity(), Vector3{0.0f, speed, 0.0f}, Vector3{});
        return car;
    }

    SceneEnv* env = nullptr;
    std::vector<std::unique_ptr<Car>> cars;
};
