/*
 * Gives a visual state its starting values, derives the body's tilt from its acceleration, and
 * blends two states for a moment between them. The blend treats accel and tilt separately; as tilt
 * is proportional to accel, a pair set through SetPull in both states still matches afterwards.
 */
#include "car/CarVisualState.h"

#include "core/Units.h"

namespace {

float LerpVisual(float a, float b, float t)
{
    return a + (b - a) * t;
}

Vector3 LerpVisual(const Vector3& a, const Vector3& b, float t)
{
    return Vector3{LerpVisual(a.x, b.x, t), LerpVisual(a.y, b.y, t), LerpVisual(a.z, b.z, t)};
}

}  // namespace

void CarVisualState::Reset()
{
    *this = CarVisualState{};
    // These follow the wholesale assignment above, which would otherwise overwrite them.
    orientation = Quaternion::Identity();
    gear = 1;
    fuel = 1.0f;
    lastContactNormal = Vector3{0.0f, 0.0f, 1.0f};
}

void CarVisualState::SetPull(float metresPerSecondPerMs)
{
    accel = metresPerSecondPerMs;
    // The factor 1000 turns m/s per ms into m/s^2, and the division gives g: an input of
    // kStandardGravity / 1000 yields a tilt of kTiltPerG.
    tilt = metresPerSecondPerMs * 1000.0f / kStandardGravity * kTiltPerG;
}

void CarVisualState::Interpolate(CarVisualState& out, const CarVisualState& a, const CarVisualState& b, float t)
{
    // Built in a copy of out so that out may be a or b, and so that the untouched values stay.
    CarVisualState r = out;
    const CarVisualState& nearer = t < 0.5f ? a : b;

    // The conversion to int drops the fraction: 10 and 13 at t = 0.5 give 11.
    r.stateCounter = int(float(a.stateCounter) + float(b.stateCounter - a.stateCounter) * t);
    r.position = LerpVisual(a.position, b.position, t);
    r.orientation = Quaternion::Slerp(a.orientation, b.orientation, t);
    r.velocity = LerpVisual(a.velocity, b.velocity, t);
    r.angularVelocity = LerpVisual(a.angularVelocity, b.angularVelocity, t);
    for (int i = 0; i < 4; ++i) {
        r.compression[i] = LerpVisual(a.compression[i], b.compression[i], t);
        // Blended without the wrap handling of CarStateRecord::Interpolate, so both angles are
        // taken as one continuous count.
        r.wheelAngle[i] = LerpVisual(a.wheelAngle[i], b.wheelAngle[i], t);
        r.wheelSpeed[i] = LerpVisual(a.wheelSpeed[i], b.wheelSpeed[i], t);
        r.surface[i] = nearer.surface[i];
        r.contactPoint[i] = LerpVisual(a.contactPoint[i], b.contactPoint[i], t);
        r.contactNormal[i] = LerpVisual(a.contactNormal[i], b.contactNormal[i], t);
        r.brakeHeat[i] = b.brakeHeat[i];
        r.tyreWear[i] = LerpVisual(a.tyreWear[i], b.tyreWear[i], t);
        r.tyreStage[i] = b.tyreStage[i];
    }
    r.throttle = LerpVisual(a.throttle, b.throttle, t);
    r.brake = LerpVisual(a.brake, b.brake, t);
    r.engineSpeed = LerpVisual(a.engineSpeed, b.engineSpeed, t);
    r.steering = LerpVisual(a.steering, b.steering, t);
    r.feedback.aligningTorque = LerpVisual(a.feedback.aligningTorque, b.feedback.aligningTorque, t);
    r.feedback.feedbackExtra = LerpVisual(a.feedback.feedbackExtra, b.feedback.feedbackExtra, t);
    r.gear = nearer.gear;
    // Copied as one block, so its flags and levels all belong to the same state; t = 0.5 already
    // takes b's.
    r.effects = nearer.effects;
    r.accel = LerpVisual(a.accel, b.accel, t);
    r.tilt = LerpVisual(a.tilt, b.tilt, t);
    r.lastContactPoint = LerpVisual(a.lastContactPoint, b.lastContactPoint, t);
    r.lastContactNormal = LerpVisual(a.lastContactNormal, b.lastContactNormal, t);
    for (int i = 0; i < 3; ++i)
        r.effectValues[i] = LerpVisual(a.effectValues[i], b.effectValues[i], t);
    r.fuel = LerpVisual(a.fuel, b.fuel, t);
    r.durability = LerpVisual(a.durability, b.durability, t);
    r.lifespan = LerpVisual(a.lifespan, b.lifespan, t);
    out = r;
}
