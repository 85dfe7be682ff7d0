/*
 * Copies a car's pose, bounds, gauges and drift out to a caller, and pushes shadow, skid marks,
 * reflection, headlight camera and toy settings the other way. Nothing is cached between calls:
 * the car's entity, nodes, drawn state or toy is fetched anew each time. A null car is accepted
 * throughout, and the functions that fill outputs return false before writing to them.
 */
#include "game/RaceCarViews.h"

#include "car/Car.h"
#include "car/CarPhysicsParams.h"
#include "car/CarVisualState.h"
#include "car/ToyChain.h"
#include "game/RaceSim.h"
#include "render/Node.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

bool GetCarFrame(const Car* car, Vector3& position, Quaternion& orientation, Vector3& velocity)
{
    const Entity* entity = car ? car->GetEntity() : nullptr;
    if (!entity)
        return false;
    position = entity->GetPosition();
    orientation = entity->GetOrientation();
    velocity = entity->GetVelocity();
    return true;
}

bool GetCarWorldBounds(Car* car, BoundingBox& bounds)
{
    Entity* entity = car ? car->GetEntity() : nullptr;
    if (!entity)
        return false;
    // Without a root node the box has no size, both corners being the entity's position, and the
    // result is still true.
    if (Node* node = car->GetRootNode())
        bounds = node->GetWorldBounds(entity->GetWorldMatrix());
    else
        bounds = BoundingBox(entity->GetPosition(), entity->GetPosition());
    return true;
}

void SetupRaceCarLooks(RaceSim& race, int viewSlot, int shadowLevel, Node* holder)
{
    for (int i = 0; i < race.GetRacerCount(); ++i) {
        const int slot = race.GetSlot(i);
        // At level 1 with viewSlot 3, slot 3 gets true and every other car an explicit false, so a
        // change of view also turns the old shadow off.
        SetupCarLooks(race.GetCar(slot), shadowLevel == 2 || (shadowLevel == 1 && slot == viewSlot), holder);
    }
}

void SetupCarLooks(Car* car, bool shadow, Node* holder)
{
    if (!car || !car->GetRootNode())
        return;
    car->SetUnderShadowEnabled(shadow);
    car->AttachSkidMarks(holder);
}

bool ReadCarGauges(const Car* car, RaceSimGauges& out)
{
    if (!car)
        return false;
    const CarVisualState& state = car->GetDrawnState();
    out.speed = state.velocity.Length();
    out.engineSpeed = state.engineSpeed;
    out.gear = state.gear;
    out.throttle = state.throttle;
    out.brake = state.brake;
    out.steering = state.steering;
    out.fuel = state.fuel;
    out.durability = state.durability;
    for (int w = 0; w < 4; ++w) {
        out.tyreWear[w] = state.tyreWear[w];
        out.tyreStage[w] = state.tyreStage[w];
    }
    out.tractionLight = state.effects.tractionLight != 0;
    out.driftTotal = car->GetBankedDriftPoints();
    out.driftCurrent = car->GetDriftPoints();
    // A car without params still returns true, but topSpeed, maxRpm and redRpm then keep whatever
    // the caller had in them.
    if (const CarPhysicsParams* params = car->GetParams()) {
        out.topSpeed = params->EstimateTopSpeed();
        out.maxRpm = params->GetMaxRpm();
        out.redRpm = params->GetRedRpm();
    }
    return true;
}

void ThrowHeadlights(SceneEnv* env, Car* car)
{
    if (!env)
        return;
    const bool lit = car && car->GetEntity() && car->GetDrawnState().effects.lightsOn != 0;
    // Null is passed on purpose when unlit, since skipping the call would leave the previous
    // camera projecting. The car is dereferenced only when lit, which implies it is not null.
    env->SetShadowCamera(lit ? car->GetShadowCamera() : nullptr);
}

void SetCarReflection(Car* car, Texture* cube)
{
    if (Node* body = car ? car->GetBodyNode() : nullptr)
        body->SetEnvironmentTexture(cube);
}

bool ReadCarDrift(const Car* car, float& total, float& current)
{
    if (!car || !car->GetDriftCounter())
        return false;
    total = car->GetBankedDriftPoints();
    current = car->GetDriftPoints();
    return true;
}

bool HangCarToy(Car* car, Entity* entity)
{
    ToyChain* toy = car ? car->GetToy() : nullptr;
    if (!toy || !entity)
        return false;
    toy->SetDisplayEntity(entity);
    return true;
}

void UpdateCarToy(Car* car, Camera* camera, const Vector2& screenPoint, int frameMs)
{
    ToyChain* toy = car ? car->GetToy() : nullptr;
    if (!toy || !camera)
        return;
    // Step takes seconds, so a 16 ms frame is passed as 0.016.
    toy->Step(float(frameMs) * 0.001f);
    toy->PlaceInView(camera, screenPoint);
}
