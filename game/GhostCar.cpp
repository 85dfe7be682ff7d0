/*
 * Wraps a car that is moved by recorded states instead of driving itself. Create builds the car
 * from its part data, gives it an entity in the world and parks it hidden; after that Show places
 * it at a state, while Update only advances the looks of a car placed elsewhere. The shown flag
 * follows the node's visibility, and Destroy undoes Create, so one object can be created again.
 */
#include "game/GhostCar.h"

#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "car/CarStateRecord.h"
#include "car/CarVisualState.h"
#include "car/PartCatalogue.h"
#include "core/Log.h"
#include "game/RaceWorld.h"
#include "render/Node.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

GhostCar::GhostCar() = default;

GhostCar::~GhostCar()
{
    Destroy();
}

bool GhostCar::Create(SceneEnv* world, int carId, const std::int32_t* parts, bool pictures, const Vector3& parkedAt,
                      bool withDriver)
{
    Destroy();
    if (!world)
        return false;
    auto physics = std::make_unique<CarPhysicsData>();
    bool anyPart = false;
    // Null parts run no iterations, so they end at the default car just like a list of zeros.
    for (int i = 0; parts && i < kPartTypeCount; ++i)
        anyPart = anyPart || parts[i] != 0;
    static const DecalEntry kNoDecals[kDecalSlotCount] = {};
    if (anyPart && withDriver)
        physics->LoadWithDriver(carId, parts[kPartDriver], parts, kNoDecals);
    else if (anyPart)
        physics->Load(carId, parts, kNoDecals);
    else
        physics->LoadDefault(carId);
    auto ghost = std::make_unique<Car>();
    const bool loaded = pictures ? ghost->Load(physics->installed, true) : false;
    // Without pictures, or when loading them fails, the car is still built for simulation alone;
    // only a failure of that gives up.
    if (!loaded && !ghost->CreateForSimulation(physics->installed)) {
        LogError("no ghost car; carId=%d", carId);
        return false;
    }
    Entity* entity = world->CreateEntity(kEntityDynamic);
    if (!entity)
        return false;
    AddCarBodyBox(*entity, *ghost->GetParams());
    ghost->AttachToEntity(entity);
    ghost->PlaceAt(world, kPlaceExact, parkedAt - Vector3{0.0f, 0.0f, 50.0f}, Quaternion::Identity(), Vector3{}, Vector3{});
    ghost->SetGhostMode(true, 1 << 30);
    ghost->SetForcedGhostLook(true);
    ghost->SetSoundEnabled(false);
    if (Node* node = ghost->GetEntityNode())
        node->SetVisible(false);
    // The members are set only once everything has succeeded, so a failed Create leaves the ghost
    // empty, as Destroy left it.
    env = world;
    car = std::move(ghost);
    data = std::move(physics);
    shown = false;
    return true;
}

void GhostCar::Destroy()
{
    if (car) {
        // The entity must be detached while the car still exists, since the car is what hands it
        // over for removal from the world.
        if (Entity* entity = car->DetachFromEntity())
            if (env)
                env->RemoveEntity(entity);
        car.reset();
    }
    data.reset();
    env = nullptr;
    shown = false;
}

bool GhostCar::GetPosition(Vector3& position) const
{
    if (!car || !shown || !car->GetEntity())
        return false;
    position = car->GetEntity()->GetPosition();
    return true;
}

void GhostCar::Show(const CarStateRecord* state, int frameMs)
{
    if (!car)
        return;
    const bool visible = state != nullptr;
    if (visible != shown) {
        shown = visible;
        if (Node* node = car->GetEntityNode())
            node->SetVisible(visible);
    }
    if (!state)
        return;
    Entity* entity = car->GetEntity();
    if (PhysicsActor* actor = entity->GetActor()) {
        // The physics actor gets the same pose as the entity, and zero velocities leave it no
        // motion of its own between records.
        actor->SetPosition(state->position);
        actor->SetOrientation(state->orientation);
        actor->SetLinearVelocity(Vector3{});
        actor->SetAngularVelocity(Vector3{});
    }
    entity->SetPosition(state->position);
    entity->SetOrientation(state->orientation);
    // The record is written over a copy of the car's latest state, so anything it does not set
    // carries over.
    CarVisualState visual = car->GetLatestState();
    state->ToVisualState(visual);
    car->PushState(visual);
    car->InterpolateState(1.0f);
    car->UpdateWheels();
    car->Update(frameMs);
}

void GhostCar::SetVisible(bool visible)
{
    if (!car || visible == shown)
        return;
    shown = visible;
    if (Node* node = car->GetEntityNode())
        node->SetVisible(visible);
}

void GhostCar::Update(int frameMs)
{
    if (!car || !shown)
        return;
    car->InterpolateState(1.0f);
    car->UpdateWheels();
    car->Update(frameMs);
}
