#include "game/LicensePilot.h"

#include "car/Car.h"
#include "car/CarControls.h"
#include "course/Trackpoint.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMaxPilotSteer = 0.5f;   // rad
constexpr float kSpeedGain = 0.5f;       // throttle per m/s below the cruise speed

}  // namespace

void LicensePilot::Follow(const Car* value, const TrackpointSet* set, int first)
{
    car = value;
    gates = set;
    target = first;
    stopping = false;
    stopAtPoint = false;
}

float LicensePilot::Axis(int axis) const
{
    switch (axis) {
    case 0: return steer;
    case 1: return accel;
    case 2: return brake;
    default: return 0.0f;
    }
}

void LicensePilot::UpdateAxes(float, float)
{
    const Entity* entity = car ? car->GetEntity() : nullptr;
    const PhysicsActor* actor = entity ? entity->GetActor() : nullptr;
    // While it waits the handbrake holds the car: a foot on the brake at a standstill would put
    // an automatic gearbox into reverse.
    handbrake = waiting;
    if (!actor || !gates || gates->GetCount() == 0 || waiting) {
        steer = accel = 0.0f;
        brake = waiting ? 0.0f : 1.0f;
        return;
    }
    const Vector3 position = actor->GetPosition();
    const Quaternion orientation = actor->GetOrientation();
    const float speed = actor->GetLinearVelocity().Length();
    // The target gate moves on once it is near or behind the car.
    for (int guard = 0; guard < gates->GetCount(); ++guard) {
        const Trackpoint* gate = gates->GetGate(target);
        const Vector3 local = orientation.Conjugate().RotateVector(gate->position - position);
        if (local.y > kPilotGateReach && local.Length() > kPilotGateReach)
            break;
        if (target == stopGate)
            stopping = true;
        target = gate->nexts.empty() ? 0 : gate->nexts.front();
    }
    const Vector3 local = orientation.Conjugate().RotateVector(gates->GetGate(target)->position - position);
    steer = std::clamp(std::atan2(-local.x, std::max(local.y, 0.1f)), -kMaxPilotSteer, kMaxPilotSteer);
    if (stopping) {
        accel = 0.0f;
        brake = 1.0f;
        return;
    }
    float wanted = cruise;
    if (stopAtPoint) {
        // The speed from which the planned braking stops the car at the point.
        const float ahead = Vector3::Dot(stopPoint - position, orientation.RotateVector(Vector3(0.0f, 1.0f, 0.0f)));
        wanted = std::min(cruise, std::sqrt(2.0f * kPilotBraking * std::max(ahead, 0.0f)));
        if (ahead < 0.5f) {
            accel = 0.0f;
            brake = 1.0f;
            return;
        }
        if (speed > wanted + 0.5f) {
            accel = 0.0f;
            brake = std::clamp((speed - wanted) * 0.5f, 0.2f, 1.0f);
            return;
        }
    }
    const float gap = wanted - speed;
    accel = std::clamp(gap * kSpeedGain, 0.0f, 1.0f);
    brake = gap < -2.0f ? 0.5f : 0.0f;
}

void LicensePilot::ReadDriverControls(CarControls& controls)
{
    controls.steer = steer;
    controls.accel = accel;
    controls.brake = brake;
    controls.clutch = 1.0f;
    controls.ebrake = handbrake ? 1 : 0;
}
