/*
 * Forwards calls to the rigid actor given by SetActor, converting vectors, quaternions and
 * matrices to the physics layer's form on the way in and back on the way out. Pose, velocities and
 * mass live in that actor; the only other state kept here is the latest force and torque. Changes
 * of axes use the actor's orientation at the moment of the call. SetActor must come first, because
 * no method checks the pointer before using it.
 */
#include "world/PhysicsActor.h"

#include "platform/Physics.h"

namespace {

Vector3 ToActorVector(const PhysicsVec3& v) { return Vector3{v.x, v.y, v.z}; }
PhysicsVec3 ToActorPhysics(const Vector3& v) { return PhysicsVec3{v.x, v.y, v.z}; }

// Row-major rotation times a vector, and its transpose times a vector.
Vector3 Rotate(const PhysicsMat33& r, const Vector3& v)
{
    return Vector3{r.m[0] * v.x + r.m[1] * v.y + r.m[2] * v.z, r.m[3] * v.x + r.m[4] * v.y + r.m[5] * v.z,
                   r.m[6] * v.x + r.m[7] * v.y + r.m[8] * v.z};
}

// For a pure rotation the transpose is the inverse, so this undoes Rotate: a quarter turn about z
// takes (1, 0, 0) to (0, 1, 0) there and back again here.
Vector3 RotateBack(const PhysicsMat33& r, const Vector3& v)
{
    return Vector3{r.m[0] * v.x + r.m[3] * v.y + r.m[6] * v.z, r.m[1] * v.x + r.m[4] * v.y + r.m[7] * v.z,
                   r.m[2] * v.x + r.m[5] * v.y + r.m[8] * v.z};
}


}  // namespace

PhysicsActor::PhysicsActor() : lastForce{0, 0, 0}, lastTorque{0, 0, 0}, actor(nullptr) {}

Vector3 PhysicsActor::GetPosition() const { return ToActorVector(actor->GetGlobalPosition()); }

Quaternion PhysicsActor::GetOrientation() const
{
    PhysicsQuat q = actor->GetGlobalOrientationQuat();
    return Quaternion{q.w, q.x, q.y, q.z};
}

void PhysicsActor::SetPosition(const Vector3& position) { actor->SetGlobalPosition(ToActorPhysics(position)); }

void PhysicsActor::SetOrientation(const Quaternion& q) { actor->SetGlobalOrientationQuat(PhysicsQuat{q.x, q.y, q.z, q.w}); }

void PhysicsActor::SetPose(const Vector3& position, const Quaternion& orientation)
{
    // Brought to unit length first, because only a unit quaternion stands for a pure rotation; the
    // matrix is built from the result.
    actor->SetGlobalPose(PhysicsPose{ToNxMat33(orientation.Normalized()), ToActorPhysics(position)});
}

void PhysicsActor::MovePosition(const Vector3& position) { actor->MoveGlobalPosition(ToActorPhysics(position)); }

void PhysicsActor::MoveOrientation(const Quaternion& q) { actor->MoveGlobalOrientation(ToNxMat33(q)); }

Vector3 PhysicsActor::GetLinearVelocity() const { return ToActorVector(actor->GetLinearVelocity()); }
Vector3 PhysicsActor::GetAngularVelocity() const { return ToActorVector(actor->GetAngularVelocity()); }
void PhysicsActor::SetLinearVelocity(const Vector3& velocity) { actor->SetLinearVelocity(ToActorPhysics(velocity)); }
void PhysicsActor::SetAngularVelocity(const Vector3& velocity) { actor->SetAngularVelocity(ToActorPhysics(velocity)); }

float PhysicsActor::GetMass() const { return actor->GetMass(); }

Matrix3 PhysicsActor::GetMassSpaceInertia() const
{
    PhysicsVec3 d = actor->GetMassSpaceInertiaTensor();
    const float diagonal[9] = {d.x, 0, 0, 0, d.y, 0, 0, 0, d.z};
    return Matrix3(diagonal);
}

Matrix3 PhysicsActor::GetGlobalInertia() const
{
    PhysicsMat33 r = actor->GetGlobalInertiaTensor();
    Matrix3 m;
    // Element (row, column) sits at row * 3 + column in the source and column * 3 + row in the
    // result, so r.m[1] lands in m.m[3].
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            m.m[column * 3 + row] = r.m[row * 3 + column];
    }
    return m;
}

void PhysicsActor::SetMass(float mass, const Vector3& inertia)
{
    actor->SetMass(mass);
    actor->SetMassSpaceInertiaTensor(ToActorPhysics(inertia));
}

void PhysicsActor::SetMassBox(float mass, const Vector3& size)
{
    // A mass of 12 and a size of (1, 2, 3) give k = 1 and squares 1, 4, 9, hence the inertia (13,
    // 10, 5).
    const float k = mass / 12.0f;
    const float x2 = size.x * size.x, y2 = size.y * size.y, z2 = size.z * size.z;
    actor->SetMass(mass);
    actor->SetMassSpaceInertiaTensor(PhysicsVec3{k * (y2 + z2), k * (x2 + z2), k * (x2 + y2)});
}

void PhysicsActor::AddForce(const Vector3& force)
{
    actor->AddForce(ToActorPhysics(force));
    // Overwritten rather than summed, and not reset after a step: the value stays until the next
    // AddForce.
    lastForce = force;
}

void PhysicsActor::AddTorque(const Vector3& torque)
{
    actor->AddTorque(ToActorPhysics(torque));
    lastTorque = torque;
}

void PhysicsActor::SetCenterOfMassOffset(const Vector3& offset) { actor->SetCMassOffsetLocalPosition(ToActorPhysics(offset)); }

Vector3 PhysicsActor::GetCenterOfMassPosition() const { return ToActorVector(actor->GetCMassGlobalPosition()); }

void PhysicsActor::SetGravityEnabled(bool enabled)
{
    // The flag has the opposite sense of the argument, so enabling gravity clears it.
    if (enabled)
        actor->ClearBodyFlag(kBodyDisableGravity);
    else
        actor->RaiseBodyFlag(kBodyDisableGravity);
}

void PhysicsActor::SetKinematic(bool kinematic)
{
    if (kinematic)
        actor->RaiseBodyFlag(kBodyKinematic);
    else
        actor->ClearBodyFlag(kBodyKinematic);
}

Vector3 PhysicsActor::GetPointVelocity(const Vector3& localPoint) const
{
    Vector3 world = ToActorVector(actor->GetLocalPointVelocity(ToActorPhysics(localPoint)));
    // The physics layer answers in world axes; a velocity is a direction, so turning it back needs
    // no translation.
    return RotateBack(actor->GetGlobalOrientation(), world);
}

Vector3 PhysicsActor::GetWorldPointVelocity(const Vector3& worldPoint) const
{
    return ToActorVector(actor->GetPointVelocity(ToActorPhysics(worldPoint)));
}

Vector3 PhysicsActor::LocalToWorldDirection(const Vector3& direction) const
{
    return Rotate(actor->GetGlobalOrientation(), direction);
}

Vector3 PhysicsActor::WorldToLocalDirection(const Vector3& direction) const
{
    return RotateBack(actor->GetGlobalOrientation(), direction);
}

Vector3 PhysicsActor::LocalToWorldPoint(const Vector3& point) const
{
    // Rotation and position come from one read of the pose. The point is turned before it is
    // shifted: with a quarter turn about z and position (10, 0, 0), (1, 0, 0) becomes (10, 1, 0).
    PhysicsPose pose = actor->GetGlobalPose();
    return Rotate(pose.rotation, point) + ToActorVector(pose.position);
}

PhysicsMat33 PhysicsActor::ToNxMat33(const Quaternion& q)
{
    Matrix3 m = Matrix3::FromQuaternion(q);
    PhysicsMat33 r;
    // The reverse of the copy in GetGlobalInertia. Without the index swap the actor would get the
    // transpose, which turns the opposite way.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            r.m[row * 3 + column] = m.m[column * 3 + row];
    }
    return r;
}
