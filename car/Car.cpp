#include "car/Car.h"

#include "car/CarEngine.h"
#include "car/CarPhysicsParams.h"
#include "car/ClientSimulator.h"
#include "car/DriftPointConfig.h"
#include "core/Log.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <algorithm>

namespace {

constexpr float kPlaceRpm = 1000.0f;     // the engine restarts here
constexpr int kPlaceGear = 1;
constexpr float kGhostOpacity = 0.5f;
constexpr float kMaxLifespan = 1e9f;     // km

}  // namespace

Car::Car()
{
    previousState.Reset();
    drawnState.Reset();
    latestState.Reset();
}

Car::~Car()
{
    simulator.reset();
}

void Car::SetParams(const CarPhysicsParams& value)
{
    params = std::make_unique<CarPhysicsParams>(value);
    driftPoints = std::make_unique<DriftPointConfig>();
}

void Car::AttachToEntity(Entity* value)
{
    entity = value;
}

Entity* Car::DetachFromEntity()
{
    Entity* detached = entity;
    entity = nullptr;
    simulator.reset();
    return detached;
}

void Car::PlaceAt(SceneEnv* env, int mode, const Vector3& position, const Quaternion& orientation,
                  Vector3 linearVelocity, Vector3 angularVelocity, ClientSimulator* adopted)
{
    PhysicsActor* actor = entity ? entity->GetActor() : nullptr;
    if (!params || !actor || !env) {
        LogError("Car: placed before it was set up; name=%s", name.c_str());
        return;
    }
    if (adopted && adopted == simulator.get()) {
        LogError("Car: a car cannot adopt its own simulator; name=%s", name.c_str());
        return;
    }
    lastPlacement = mode;
    actor->SetCenterOfMassOffset(params->cgPosition);
    actor->SetMass(params->GetMass(), params->bodyInertia);
    actor->SetGravityEnabled(false);
    actor->SetLinearVelocity(linearVelocity);
    actor->SetAngularVelocity(angularVelocity);
    if (entity->GetNode()) {
        entity->ClearShapes();
        entity->CreateShapesFromNode();
    }
    entity->SetPosition(position);
    entity->SetOrientation(orientation);

    CarVisualState state;
    state.Reset();
    CarWear kept{};
    const bool hadSimulator = simulator != nullptr;
    if (hadSimulator) {
        simulator->GetVisualState(state);
        state.engineSpeed = kPlaceRpm * kRpmToRadPerSec;
        state.position = position;
        state.orientation = orientation;
        state.gear = kPlaceGear;
        kept = simulator->GetWear();
        simulator.reset();
    }
    if (adopted) {
        simulator.reset(adopted);
        simulator->PlaceOnGround(env);
    } else {
        simulator = std::make_unique<ClientSimulator>();
        simulator->Init(actor, params.get(), kPlaceGear, kPlaceRpm, env->GetPhysicsStep());
    }
    if (hadSimulator) {
        simulator->ApplyVisualState(state);
        for (int i = 0; i < kWheelCount; ++i)
            kept.progress[i] = std::clamp(kept.progress[i], 0.0f, 1.0f);
        kept.fuel = std::clamp(kept.fuel, 0.0f, 1.0f);
        kept.durability = std::clamp(kept.durability, 0.0f, kFullDurability);
        kept.lifespan = std::clamp(kept.lifespan, 0.0f, kMaxLifespan);
        simulator->SetWear(kept);
    }
    const Vector3 forward = actor->LocalToWorldDirection(Vector3{0.0f, 1.0f, 0.0f});
    const float rolling = Vector3::Dot(forward, linearVelocity);
    for (int i = 0; i < kWheelCount; ++i) {
        const float radius = params->tire[i].radius;
        simulator->SetWheelAngularSpeed(i, radius > 0.0f ? rolling / radius : 0.0f);
    }

    simulator->GetVisualState(latestState);
    previousState = latestState;
    drawnState = latestState;
}

void Car::PushState(const CarVisualState& state)
{
    previousState = latestState;
    latestState = state;
}

void Car::SetGhostMode(bool on, int ms)
{
    if (on) {
        if (entity)
            entity->SetCollisionGroup(kGhostCollisionGroup);
        look = kLookGhost;
        ghostTimeLeft = std::max(ghostTimeLeft, ms);
        ghostOpacity = kGhostOpacity;
        return;
    }
    if (entity)
        entity->SetCollisionGroup(team >= 0 ? kFirstTeamCollisionGroup + std::uint32_t(team) : kSoloCollisionGroup);
    if (look == kLookGhost) {
        look = kLookNormal;
        ghostFadeTime = ms;
        if (!forcedGhostLook && ms == 0)
            ghostOpacity = 1.0f;
    }
    ghostTimeLeft = ms;
}
