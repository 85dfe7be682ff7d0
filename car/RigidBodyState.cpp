/*
 * Stores the body's motion as momenta and recomputes the velocities, world inverse inertia and
 * world matrix from them, so UpdateDerived has to run after a change to the momenta or the pose.
 */
#include "car/RigidBodyState.h"

void RigidBodyState::Init(float bodyMass, const Matrix3& bodyInertia, float a, float b, const Vector3& bodyPosition,
                          const Quaternion& bodyOrientation, const Vector3& linearVelocity, const Vector3& bodyAngularVelocity)
{
    mass = bodyMass;
    // With an inverse mass of 0, UpdateDerived gives a velocity of zero whatever linear velocity
    // was passed in.
    inverseMass = bodyMass > 0.0f ? 1.0f / bodyMass : 0.0f;
    reserved[0] = reserved[1] = reserved[2] = 0.0f;
    inertia = bodyInertia;
    inverseInertia = bodyInertia.Inverse();
    scalarA = a;
    scalarB = b;
    position = bodyPosition;
    orientation = bodyOrientation;
    momentum = linearVelocity * bodyMass;
    angularMomentum = bodyInertia * bodyAngularVelocity;
    UpdateDerived();
}

void RigidBodyState::UpdateDerived()
{
    const Matrix3 rotation = Matrix3::FromQuaternion(orientation);
    worldInverseInertia = (rotation * inverseInertia).MultiplyTransposed(rotation);
    velocity = momentum * inverseMass;
    angularVelocity = inverseInertia * angularMomentum;
    worldMatrix = Matrix4::FromPose(position, orientation);
}
