// Car placement: the entity's actor set up from the parameter block, the pose (as given, dropped
// onto the ground, or fitted to the ground under the four wheels) and a new simulator there.

#include "car/Car.h"

#include "car/CarEngine.h"
#include "car/CarPhysicsParams.h"
#include "car/ClientSimulator.h"
#include "core/Log.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPlaceRpm = 1000.0f;     // the engine restarts here
constexpr int kPlaceGear = 1;
constexpr float kMaxLifespan = 1e9f;     // km
constexpr float kRayLength = 20.0f;      // m
constexpr float kDropLift = 2.0f;        // m above the place the rays start
constexpr float kFitLift = 2.0f;         // m the final ray starts above the car's length

// The wheels beside wheel k: the other of its axle, the one on its side of the other axle.
constexpr int kAxleNeighbour[4] = {1, 0, 3, 2};
constexpr int kSideNeighbour[4] = {2, 3, 0, 1};

bool CastDown(SceneEnv* env, const Vector3& origin, const Vector3& direction, float& distance)
{
    RaycastHit hit;
    if (!env->Raycast(origin, direction, kRayLength, &hit))
        return false;
    distance = hit.distance;
    return true;
}

// The tyre bottom of wheel i at rest, in the car's frame.
Vector3 TyreBottom(const CarPhysicsParams& p, int i)
{
    return p.suspensionMount[i] + Vector3{0.0f, 0.0f, -(p.tire[i].radius - p.GetRestCompression(i))};
}

// Fits the pose to the ground under the wheels; false (pose untouched) when a wheel finds none.
void FitToWheels(SceneEnv* env, const CarPhysicsParams& p, Vector3& position, Quaternion& orientation)
{
    const Matrix4 rotation = Matrix4::FromQuaternion(orientation);
    const Matrix4 m = Matrix4::MultiplyAffine(Matrix4::Translation(position), rotation);
    const Vector3 down = rotation.TransformVector(Vector3{0.0f, 0.0f, -1.0f});
    float gap[4];
    int lowest = 0;
    float least = kRayLength;
    for (int i = 0; i < 4; ++i) {
        const Vector3 bottom = m.TransformPoint(TyreBottom(p, i));
        float h = 0.0f;
        if (!CastDown(env, bottom - down * kDropLift, down, h))
            return;
        gap[i] = h - kDropLift;
        if (gap[i] < least) {
            least = gap[i];
            lowest = i;
        }
    }
    const int k = lowest;
    float across = gap[kAxleNeighbour[k]] - gap[k];
    if (k == 1 || k == 3)
        across = -across;
    float along = gap[kSideNeighbour[k]] - gap[k];
    if (k == 2 || k == 3)
        along = -along;
    const float track = p.GetTrack(k);
    const float roll = track != 0.0f ? std::atan(across / track) : 0.0f;
    const float pitch = p.wheelbase != 0.0f ? std::atan(along / p.wheelbase) : 0.0f;
    Matrix4 fitted = Matrix4::MultiplyAffine(rotation, Matrix4::FromAxisAngle(Vector3{1.0f, 0.0f, 0.0f}, pitch));
    fitted = Matrix4::MultiplyAffine(fitted, Matrix4::FromAxisAngle(Vector3{0.0f, 1.0f, 0.0f}, roll));
    orientation = Quaternion::FromMatrix4(fitted);

    const Matrix4 placed = Matrix4::MultiplyAffine(Matrix4::Translation(position), fitted);
    const Vector3 newDown = fitted.TransformVector(Vector3{0.0f, 0.0f, -1.0f});
    const Vector3 bottom = placed.TransformPoint(TyreBottom(p, k));
    const float lift = p.bodySize.x + kFitLift;
    float h = 0.0f;
    if (CastDown(env, bottom - newDown * lift, newDown, h))
        position = position + newDown * (h - lift);
}

}  // namespace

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

    Vector3 placedPosition = position;
    Quaternion placedOrientation = orientation;
    if (mode == kPlaceDrop) {
        float h = 0.0f;
        if (CastDown(env, position + Vector3{0.0f, 0.0f, kDropLift}, Vector3{0.0f, 0.0f, -1.0f}, h))
            placedPosition.z -= h - kDropLift;
    } else if (mode == kPlaceFitWheels) {
        FitToWheels(env, *params, placedPosition, placedOrientation);
    }
    entity->SetPosition(placedPosition);
    entity->SetOrientation(placedOrientation);

    // A new simulator; a car placed again keeps what it has used up and the driver's options.
    CarVisualState state;
    state.Reset();
    CarWear kept{};
    DrivingAidSettings keptAids;
    const bool hadSimulator = simulator != nullptr;
    if (hadSimulator) {
        simulator->GetVisualState(state);
        state.engineSpeed = kPlaceRpm * kRpmToRadPerSec;
        state.position = placedPosition;
        state.orientation = placedOrientation;
        state.gear = kPlaceGear;
        kept = simulator->GetWear();
        keptAids = simulator->GetDrivingAids();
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
        simulator->KeepDriverOptions(keptAids);
    }
    const Vector3 forward = actor->LocalToWorldDirection(Vector3{0.0f, 1.0f, 0.0f});
    const float rolling = Vector3::Dot(forward, linearVelocity);
    for (int i = 0; i < kWheelCount; ++i) {
        const float radius = params->tire[i].radius;
        simulator->SetWheelAngularSpeed(i, radius > 0.0f ? rolling / radius : 0.0f);
    }

    simulator->GetVisualState(latestState);
    previousState = latestState;
    CarVisualState::Interpolate(drawnState, previousState, latestState, 0.0f);
}
