#pragma once
// PhysicsActor: the rigid actor of a dynamic entity, in the program's own math types.
//
// The car simulation, the car controllers, the replay player and the scenes read and drive rigid
// bodies through it: pose, velocities, mass and inertia, forces and torques, body flags, and the
// conversions between actor-local and world space. Poses are those of the actor frame (not the
// centre of mass). Quaternions cross this interface as (w, x, y, z) and 3x3 matrices in OpenGL
// element order; the physics layer's own orders are converted here. ScenePhysics::CreateEntity makes
// one for every dynamic entity and hands it the entity's actor; the entity frees it.
//
//   PhysicsActor* body = entity->GetActor();
//   body->AddForce(body->LocalToWorldDirection(Vector3{0, thrust, 0}));  // acts in the next step

#include "core/MathGeometry.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

class RigidActor;
struct PhysicsMat33;

class PhysicsActor {
public:
    PhysicsActor();

    void SetActor(RigidActor* value) { actor = value; }
    RigidActor* GetRigidActor() const { return actor; }

    Vector3 GetPosition() const;
    Quaternion GetOrientation() const;
    void SetPosition(const Vector3& position);  // a teleport
    void SetOrientation(const Quaternion& orientation);
    // Both in one teleport: the body and its bounds are brought up to date once, not twice (a
    // car placed from the network every step). A pose that is not finite is ignored.
    void SetPose(const Vector3& position, const Quaternion& orientation);
    // Kinematic moves, reached during the next step.
    void MovePosition(const Vector3& position);
    void MoveOrientation(const Quaternion& orientation);

    Vector3 GetLinearVelocity() const;   // m/s, of the centre of mass
    Vector3 GetAngularVelocity() const;  // rad/s
    void SetLinearVelocity(const Vector3& velocity);
    void SetAngularVelocity(const Vector3& velocity);

    float GetMass() const;                  // kg
    Matrix3 GetMassSpaceInertia() const;    // diag of the mass-space inertia, kg m^2
    Matrix3 GetGlobalInertia() const;       // the inertia tensor in world axes
    void SetMass(float mass, const Vector3& inertia);
    // A solid box of full edge lengths size: inertia m/12 (y^2 + z^2, x^2 + z^2, x^2 + y^2).
    void SetMassBox(float mass, const Vector3& size);

    // World frame, at the centre of mass, applied during the next step; wakes the actor.
    // Several calls in one step add up; only the latest is remembered.
    void AddForce(const Vector3& force);
    void AddTorque(const Vector3& torque);
    const Vector3& GetLastForce() const { return lastForce; }
    const Vector3& GetLastTorque() const { return lastTorque; }

    void SetCenterOfMassOffset(const Vector3& offset);  // actor-local; the pose stays put
    Vector3 GetCenterOfMassPosition() const;            // world
    void SetGravityEnabled(bool enabled);
    void SetKinematic(bool kinematic);

    // The velocity of an actor-local point, in actor-local axes.
    Vector3 GetPointVelocity(const Vector3& localPoint) const;
    // The world velocity of a world point.
    Vector3 GetWorldPointVelocity(const Vector3& worldPoint) const;
    Vector3 GetVelocityAtWorldPoint(const Vector3& worldPoint) const { return GetWorldPointVelocity(worldPoint); }
    Vector3 LocalToWorldDirection(const Vector3& direction) const;
    Vector3 WorldToLocalDirection(const Vector3& direction) const;
    Vector3 LocalToWorldPoint(const Vector3& point) const;

    // The physics layer's row-major matrix of a quaternion's rotation.
    static PhysicsMat33 ToNxMat33(const Quaternion& q);

private:
    Vector3 lastForce;    // N, the latest AddForce
    Vector3 lastTorque;   // N m, the latest AddTorque
    RigidActor* actor;    // set by the creator; never null afterwards
};
