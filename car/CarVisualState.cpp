#include "car/CarVisualState.h"

#include "core/Units.h"

namespace {

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t)
{
    return Vector3{Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}

}  // namespace

void CarVisualState::Reset()
{
    *this = CarVisualState{};
    orientation = Quaternion::Identity();
    gear = 1;
    fuel = 1.0f;
    lastContactNormal = Vector3{0.0f, 0.0f, 1.0f};
}

void CarVisualState::SetPull(float metresPerSecondPerMs)
{
    accel = metresPerSecondPerMs;
    tilt = metresPerSecondPerMs * 1000.0f / kStandardGravity * kTiltPerG;
}

void CarVisualState::Interpolate(CarVisualState& out, const CarVisualState& a, const CarVisualState& b, float t)
{
    // Built in a copy of out so that out may be a or b, and so that the untouched values stay.
    CarVisualState r = out;
    const CarVisualState& nearer = t < 0.5f ? a : b;

    r.stateCounter = int(float(a.stateCounter) + float(b.stateCounter - a.stateCounter) * t);
    r.position = Lerp(a.position, b.position, t);
    r.orientation = Quaternion::Slerp(a.orientation, b.orientation, t);
    r.velocity = Lerp(a.velocity, b.velocity, t);
    r.angularVelocity = Lerp(a.angularVelocity, b.angularVelocity, t);
    for (int i = 0; i < 4; ++i) {
        r.compression[i] = Lerp(a.compression[i], b.compression[i], t);
        r.wheelAngle[i] = Lerp(a.wheelAngle[i], b.wheelAngle[i], t);
        r.wheelSpeed[i] = Lerp(a.wheelSpeed[i], b.wheelSpeed[i], t);
        r.surface[i] = nearer.surface[i];
        r.contactPoint[i] = Lerp(a.contactPoint[i], b.contactPoint[i], t);
        r.contactNormal[i] = Lerp(a.contactNormal[i], b.contactNormal[i], t);
        r.brakeHeat[i] = b.brakeHeat[i];
        r.tyreWear[i] = Lerp(a.tyreWear[i], b.tyreWear[i], t);
        r.tyreStage[i] = b.tyreStage[i];
    }
    r.throttle = Lerp(a.throttle, b.throttle, t);
    r.brake = Lerp(a.brake, b.brake, t);
    r.engineSpeed = Lerp(a.engineSpeed, b.engineSpeed, t);
    r.steering = Lerp(a.steering, b.steering, t);
    r.feedback.aligningTorque = Lerp(a.feedback.aligningTorque, b.feedback.aligningTorque, t);
    r.feedback.feedbackExtra = Lerp(a.feedback.feedbackExtra, b.feedback.feedbackExtra, t);
    r.gear = nearer.gear;
    r.effects = nearer.effects;
    r.accel = Lerp(a.accel, b.accel, t);
    r.tilt = Lerp(a.tilt, b.tilt, t);
    r.lastContactPoint = Lerp(a.lastContactPoint, b.lastContactPoint, t);
    r.lastContactNormal = Lerp(a.lastContactNormal, b.lastContactNormal, t);
    for (int i = 0; i < 3; ++i)
        r.effectValues[i] = Lerp(a.effectValues[i], b.effectValues[i], t);
    r.fuel = Lerp(a.fuel, b.fuel, t);
    r.durability = Lerp(a.durability, b.durability, t);
    r.lifespan = Lerp(a.lifespan, b.lifespan, t);
    out = r;
}
