#include "tools/carsupport/RoadCar.h"

#include "car/CarEngine.h"

#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPlaceRayLift = 2.0f;        // m above the position the ground ray starts
constexpr float kPlaceRayLength = 20.0f;     // m
constexpr float kStartRpm = 1000.0f;
constexpr float kPlaceGearRpmShare = 0.8f;   // of the top rpm: the gear a moving car starts in
// The body's collision box: the body's length and width, from 0.3 m above the ground to its top.
constexpr float kBodyBottom = 0.3f;          // m

}  // namespace

RoadCar::RoadCar(SceneEnv& environment, const CarPhysicsParams& carParams) : env(environment), params(carParams)
{
    entity = env.CreateEntity(kEntityDynamic);
}

RoadCar::~RoadCar()
{
    simulator.reset();
    env.RemoveEntity(entity);
}

void AddBodyBox(Entity& entity, const CarPhysicsParams& params)
{
    const Vector3 half{0.5f * params.bodySize.y, 0.5f * params.bodySize.x, 0.5f * (params.bodySize.z - kBodyBottom)};
    entity.AddBoxShape(Matrix4::Translation(Vector3{0.0f, 0.0f, kBodyBottom + half.z}), half);
}

PhysicsActor* RoadCar::GetActor() const { return entity->GetActor(); }

void RoadCar::Place(const Vector3& position, float heading, float speed, bool onGround)
{
    PhysicsActor* actor = GetActor();
    const Quaternion orientation = Quaternion::FromAxisAngle(Vector3{0.0f, 0.0f, 1.0f}, heading);
    const Vector3 forward = orientation.RotateVector(Vector3{0.0f, 1.0f, 0.0f});
    actor->SetCenterOfMassOffset(params.cgPosition);
    actor->SetMass(params.GetMass(), params.bodyInertia);
    actor->SetGravityEnabled(false);
    actor->SetLinearVelocity(forward * speed);
    actor->SetAngularVelocity(Vector3{});
    entity->ClearShapes();
    AddBodyBox(*entity, params);

    Vector3 start = position;
    if (onGround) {
        RaycastHit hit;
        if (env.Raycast(start + Vector3{0.0f, 0.0f, kPlaceRayLift}, Vector3{0.0f, 0.0f, -1.0f}, kPlaceRayLength, &hit))
            start.z -= hit.distance - kPlaceRayLift;
    }
    entity->SetPosition(start);
    entity->SetOrientation(orientation);

    // A moving car starts in the lowest gear that keeps its engine well below the top.
    int gear = 1;
    float rpm = kStartRpm;
    const float radius = params.tire[2].radius;
    if (speed > 0.0f && radius > 0.0f) {
        const float wheelRpm = speed / radius * kRadPerSecToRpm * params.GetFinalDriveRatio();
        while (gear < params.topGear && wheelRpm * params.gearRatio[gear] > kPlaceGearRpmShare * params.GetMaxRpm())
            ++gear;
        rpm = std::max(kStartRpm, wheelRpm * params.gearRatio[gear]);
    }
    simulator = std::make_unique<ClientSimulator>();
    simulator->Init(actor, &params, gear, rpm, env.GetPhysicsStep());
    // The road's drivers turn the wheels themselves (SetSteering is the angle); a test of the
    // steering aid sets the level after placing.
    simulator->SetSteerAidLevel(0);
    for (int i = 0; i < kWheelCount; ++i)
        simulator->SetWheelAngularSpeed(i, params.tire[i].radius > 0.0f ? speed / params.tire[i].radius : 0.0f);
    forces = CarForces{};
}

void RoadCar::Update()
{
    PhysicsActor* actor = GetActor();
    simulator->ComputeForces(forces);
    if (ApplyCarForces(*actor, forces)) {
        const float seconds = float(simulator->GetStepMs()) * 0.001f;
        simulator->SetCurrentSpeed((actor->GetLinearVelocity() + forces.force * (seconds / actor->GetMass())).Length());
    } else {
        simulator->SetCurrentSpeed(0.0f);
    }
}

void RoadCar::Step() { simulator->Step(float(simulator->GetStepMs()) * 0.001f, forces, &env); }

Vector3 RoadCar::GetPosition() const { return GetActor()->GetPosition(); }
Vector3 RoadCar::GetVelocity() const { return GetActor()->GetLinearVelocity(); }
Vector3 RoadCar::GetForward() const { return GetActor()->LocalToWorldDirection(Vector3{0.0f, 1.0f, 0.0f}); }
float RoadCar::GetSpeed() const { return GetVelocity().Length(); }

void StepRoadCars(SceneEnv& env, RoadCar* const* cars, int count)
{
    for (int i = 0; i < count; ++i)
        cars[i]->Update();
    env.StepPhysics();
    for (int i = 0; i < count; ++i)
        cars[i]->Step();
}
