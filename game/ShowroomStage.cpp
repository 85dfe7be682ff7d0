/*
 * Stands cars and figures in a scene and takes them away again. Putting one up loads it first and
 * asks the world for an entity afterwards, so a failed load leaves no stray entity behind. Taking
 * one off runs backwards: detach, remove the entity, then delete the car or stop the figure's
 * motion.
 */
#include "game/ShowroomStage.h"

#include "car/Car.h"
#include "car/PartCatalogue.h"
#include "core/Log.h"
#include "core/RefPtr.h"
#include "game/Staff.h"
#include "render/Light.h"
#include "render/Locator.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <memory>

namespace {

// The showroom light falls from above, front right.
const Vector3 kShowroomLightDirection = -Vector3{0.5f, 0.5f, 0.5f}.Normalized();

}  // namespace

SceneEnv* ShowroomStage::CreateWorld(bool shadows)
{
    SceneEnv* env = SceneEnv::Create(0.0f);
    if (!env)
        return nullptr;
    if (shadows)
        env->SetShadowsEnabled(true);
    LightDesc desc;
    desc.direction = kShowroomLightDirection;
    auto* light = new Light();
    light->SetDesc(desc);
    env->SetLight(light);
    // Gives up the reference held since new, only after the world has been handed the light.
    light->Release();
    return env;
}

Car* ShowroomStage::PutCar(const CarDataSet& data, const ShowroomLook& look, Failure* why) const
{
    Failure failure = kNone;
    // A local stands in for a null why, so the later writes need no test.
    if (!why)
        why = &failure;
    *why = kNoEntity;
    // The reason is preset to kNoEntity, which covers a missing world here and a failed
    // CreateEntity below.
    if (!env)
        return nullptr;
    // Owned here until release() at the end, so each early return deletes the half-made car.
    auto car = std::make_unique<Car>();
    if (!car->Load(data, look.mipmaps)) {
        *why = kNotLoaded;
        return nullptr;
    }
    Entity* entity = env->CreateEntity(kEntityDynamic);
    if (!entity)
        return nullptr;
    // A shown car stays where it is put: nothing pulls it off the stage.
    if (PhysicsActor* actor = entity->GetActor())
        actor->SetGravityEnabled(false);
    if (look.shadow)
        entity->SetShadowMode(1);
    car->AttachToEntity(entity);
    if (look.hideDriver)
        car->SetPartVisible(kPartDriver, false);
    if (look.silent)
        car->SetSoundEnabled(false);
    *why = kNone;
    return car.release();
}

Car* ShowroomStage::PutCarAtOrigin(const CarDataSet& data, const ShowroomLook& look, Failure* why) const
{
    Car* car = PutCar(data, look, why);
    if (car)
        car->PlaceAt(env, kPlaceExact, Vector3{0.0f, 0.0f, 0.0f}, Quaternion(), Vector3{}, Vector3{});
    return car;
}

void ShowroomStage::TakeCarOff(Car*& car) const
{
    if (!car)
        return;
    Entity* entity = car->DetachFromEntity();
    // Without a world the entity is not removed, but the car is still deleted and the pointer
    // cleared.
    if (entity && env)
        env->RemoveEntity(entity);
    delete car;
    car = nullptr;
}

Staff* ShowroomStage::PutFigure(AnimationManager* animations, const char* type, int id, const char* set,
                                const Locator& place) const
{
    if (!env)
        return nullptr;
    // Adopt takes over the reference made by new, so each early return drops the figure.
    RefPtr<Staff> figure = RefPtr<Staff>::Adopt(new Staff(animations));
    if (!figure->Load(type, id, set))
        return nullptr;
    const Locator* own = figure->FindLocator("root");
    if (!own) {
        LogError("Failed to add staff; missing staff ConnPoint");
        figure->StopAnimation();
        return nullptr;
    }
    figure->AlignToLocator(own, &place);
    Entity* entity = env->CreateEntity(kEntityGroupZero);
    if (!entity)
        return nullptr;
    figure->Attach(entity);
    // Balances the release when the RefPtr goes out of scope, leaving the caller exactly one
    // reference.
    figure->AddRef();
    return figure.Get();
}

void ShowroomStage::TakeFigureOff(Staff& figure) const
{
    Entity* entity = figure.Detach();
    if (entity && env)
        env->RemoveEntity(entity);
    figure.StopAnimation();
}
