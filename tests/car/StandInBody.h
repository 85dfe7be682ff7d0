/*
 * Keeps a rigid body's state in world space and answers the actor interface straight from it.
 * AddForce and AddTorque only pile up sums, which Integrate turns into velocity and pose and then
 * clears, so a step's forces must be added before its Integrate call. No gravity is applied here;
 * a caller that wants it adds it as a force. The position is that of the body's origin, while the
 * velocity is that of the centre of mass, and CentreOfMass links the two. PlaneGround works apart
 * from the body and solves each ray against one height.
 */
#pragma once
// A rigid body and a ground of the tests' own, for running the car model without the physics
// engine: StandInActor answers the physics layer's actor interface from a pose and velocities
// it integrates itself (semi-implicit Euler with a diagonal inertia), PlaneGround is a level
// ground of one surface. The benchmark of the model uses them as well.
//
//   StandInActor body;
//   PhysicsActor actor;
//   actor.SetActor(&body);
//   PlaneGround ground(0.0f, 1);
//   simulator.Init(&actor, &params, 1, 1000.0f, 5);
//   simulator.ComputeForces(forces); body.AddForce(...); body.Integrate(0.005f); simulator.Step(0.005f, forces, ground);

#include "car/CarGround.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "platform/Physics.h"

#include <cmath>

// A scene that holds nothing: the stand-in actor has to name one.
class StandInScene final : public PhysicsScene {
public:
    RigidActor* CreateActor(const ActorDesc&) override { return nullptr; }
    void ReleaseActor(RigidActor*) override {}
    int GetActorCount() const override { return 0; }
    void SetGravity(const PhysicsVec3&) override {}
    PhysicsVec3 GetGravity() const override { return PhysicsVec3{0, 0, 0}; }
    void SetMaterial(const PhysicsMaterial&) override {}
    PhysicsMaterial GetMaterial() const override { return PhysicsMaterial{}; }
    void SetGroupCollisionFlag(std::uint32_t, std::uint32_t, bool) override {}
    bool GetGroupCollisionFlag(std::uint32_t, std::uint32_t) const override { return false; }
    void SetActorPairFlags(RigidActor&, RigidActor&, std::uint32_t) override {}
    std::uint32_t GetActorPairFlags(RigidActor&, RigidActor&) const override { return 0; }
    void SetUserContactReport(PhysicsContactReport*) override {}
    void Simulate(float) override {}
    ActorShape* RaycastClosestShape(const PhysicsVec3&, const PhysicsVec3&, PhysicsShapesType, std::uint32_t, float,
                                    PhysicsRayHit*, const RigidActor*) override
    {
        return nullptr;
    }
    int ReadProfileData(bool, PhysicsProfileZone*, int) override { return 0; }
};

class StandInActor final : public RigidActor {
public:
    // The getter is const but has to hand out a mutable scene. The scene's setters have empty
    // bodies, and it lives inside the actor, so the reference lasts as long as the actor does.
    PhysicsScene& GetScene() const override { return const_cast<StandInScene&>(scene); }
    bool IsDynamic() const override { return true; }
    void* GetUserData() const override { return userData; }
    void SetUserData(void* value) override { userData = value; }
    void SetGroup(std::uint16_t value) override { group = value; }
    std::uint16_t GetGroup() const override { return group; }
    ActorShape* CreateShape(const ActorShapeDesc&) override { return nullptr; }
    void ReleaseShape(ActorShape*) override {}
    int GetShapeCount() const override { return 0; }
    ActorShape* GetShape(int) const override { return nullptr; }

    PhysicsPose GetGlobalPose() const override { return PhysicsPose{ToPhysics(rotation), ToPhysics(position)}; }
    void SetGlobalPose(const PhysicsPose& pose) override
    {
        SetGlobalOrientation(pose.rotation);
        position = FromPhysics(pose.position);
    }
    PhysicsVec3 GetGlobalPosition() const override { return ToPhysics(position); }
    void SetGlobalPosition(const PhysicsVec3& p) override { position = FromPhysics(p); }
    PhysicsMat33 GetGlobalOrientation() const override { return ToPhysics(rotation); }
    // Copies row by row, so row 1, column 2 is element 5, then derives the quaternion to keep both
    // forms of the rotation in step. The body turns about its origin: with comLocal not zero the
    // centre of mass moves too.
    void SetGlobalOrientation(const PhysicsMat33& r) override
    {
        Matrix3 m;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                m.At(row, column) = r.m[row * 3 + column];
        }
        rotation = m;
        orientation = Quaternion::FromMatrix3(m);
    }
    PhysicsQuat GetGlobalOrientationQuat() const override { return PhysicsQuat{orientation.x, orientation.y, orientation.z, orientation.w}; }
    // PhysicsQuat lists w last and Quaternion lists it first, hence the reordering. Normalising
    // comes before the matrix is built, as a quaternion of another length would not give a pure
    // rotation.
    void SetGlobalOrientationQuat(const PhysicsQuat& q) override
    {
        orientation = Quaternion{q.w, q.x, q.y, q.z}.Normalized();
        rotation = Matrix3::FromQuaternion(orientation);
    }
    void MoveGlobalPosition(const PhysicsVec3& p) override { SetGlobalPosition(p); }
    void MoveGlobalOrientation(const PhysicsMat33& r) override { SetGlobalOrientation(r); }

    PhysicsVec3 GetLinearVelocity() const override { return ToPhysics(velocity); }
    void SetLinearVelocity(const PhysicsVec3& v) override { velocity = FromPhysics(v); }
    PhysicsVec3 GetAngularVelocity() const override { return ToPhysics(angularVelocity); }
    void SetAngularVelocity(const PhysicsVec3& w) override { angularVelocity = FromPhysics(w); }
    // The arm is measured from the centre of mass, since that is the point velocity describes.
    // With a spin of (0, 0, 2) and a point 3 along x from the centre, the spin adds (0, 6, 0).
    PhysicsVec3 GetPointVelocity(const PhysicsVec3& worldPoint) const override
    {
        return ToPhysics(velocity + Vector3::Cross(angularVelocity, FromPhysics(worldPoint) - CentreOfMass()));
    }
    PhysicsVec3 GetLocalPointVelocity(const PhysicsVec3& localPoint) const override
    {
        return GetPointVelocity(ToPhysics(rotation * FromPhysics(localPoint) + position));
    }

    float GetMass() const override { return mass; }
    // Integrate divides by the mass, so zero, negative, infinite and NaN values are dropped and
    // the previous mass stays.
    void SetMass(float value) override
    {
        if (value > 0 && std::isfinite(value))
            mass = value;
    }
    PhysicsVec3 GetMassSpaceInertiaTensor() const override { return ToPhysics(inertia); }
    void SetMassSpaceInertiaTensor(const PhysicsVec3& value) override { inertia = FromPhysics(value); }
    PhysicsMat33 GetGlobalInertiaTensor() const override
    {
        // The moments are diagonal only in body axes, so the tensor is turned into world axes from
        // both sides. Moments (1, 2, 3) on a body turned a quarter about z read (2, 1, 3) along
        // the world diagonal.
        Matrix3 diagonal;
        diagonal.m[0] = inertia.x;
        diagonal.m[4] = inertia.y;
        diagonal.m[8] = inertia.z;
        return ToPhysics((rotation * diagonal).MultiplyTransposed(rotation));
    }
    void SetCMassOffsetLocalPosition(const PhysicsVec3& offset) override { comLocal = FromPhysics(offset); }
    PhysicsVec3 GetCMassLocalPosition() const override { return ToPhysics(comLocal); }
    PhysicsVec3 GetCMassGlobalPosition() const override { return ToPhysics(CentreOfMass()); }

    void AddForce(const PhysicsVec3& f) override { force += FromPhysics(f); }
    void AddTorque(const PhysicsVec3& t) override { torque += FromPhysics(t); }
    // Flags are stored for reading back only; Integrate doesn't consult them.
    void RaiseBodyFlag(PhysicsBodyFlag flag) override { flags |= flag; }
    void ClearBodyFlag(PhysicsBodyFlag flag) override { flags &= ~std::uint32_t(flag); }
    bool ReadBodyFlag(PhysicsBodyFlag flag) const override { return (flags & flag) != 0; }
    bool IsSleeping() const override { return false; }
    void WakeUp() override {}
    void PutToSleep() override {}

    // One step: the forces given since the last step move the body about its centre of mass.
    void Integrate(float seconds)
    {
        // Taken before the rotation changes, because the new origin is worked out from the moved
        // centre at the end.
        const Vector3 centre = CentreOfMass();
        // The velocity is updated first and the new value moves the body below. From rest, 10 N on
        // 2 kg over 0.1 s gives 0.5 m/s and a move of 0.05 m in the same step.
        velocity += force * (seconds / mass);
        // The torque goes into body axes, where the inertia is diagonal and each axis divides on
        // its own. Without torque the world angular velocity comes back unchanged, apart from
        // rounding.
        const Vector3 bodyTorque = rotation.Transposed() * torque;
        Vector3 bodyOmega = rotation.Transposed() * angularVelocity;
        bodyOmega += Vector3{bodyTorque.x / inertia.x, bodyTorque.y / inertia.y, bodyTorque.z / inertia.z} * seconds;
        angularVelocity = rotation * bodyOmega;
        // The spin is in world axes, so it multiplies the orientation from the left. Normalising
        // keeps rounding errors from building up over many steps.
        const Quaternion spin = Quaternion::FromRotationVector(angularVelocity * seconds);
        orientation = (spin * orientation).Normalized();
        rotation = Matrix3::FromQuaternion(orientation);
        const Vector3 newCentre = centre + velocity * seconds;
        // CentreOfMass solved for the origin, with the new rotation.
        position = newCentre - rotation * comLocal;
        force = torque = Vector3{};
    }

    Vector3 CentreOfMass() const { return rotation * comLocal + position; }

    Vector3 position;
    // The same rotation as the matrix below, so code writing these fields directly must set both.
    // Integrate rebuilds the matrix from the quaternion, and a matrix written alone is lost at the
    // next step.
    Quaternion orientation;
    Matrix3 rotation;
    Vector3 velocity;
    Vector3 angularVelocity;
    Vector3 comLocal;
    float mass = 1.0f;
    // Moments about the body axes; Integrate divides by each, so none may be zero.
    Vector3 inertia{1.0f, 1.0f, 1.0f};
    Vector3 force;
    Vector3 torque;

private:
    static PhysicsVec3 ToPhysics(const Vector3& v) { return PhysicsVec3{v.x, v.y, v.z}; }
    static Vector3 FromPhysics(const PhysicsVec3& v) { return Vector3{v.x, v.y, v.z}; }
    static PhysicsMat33 ToPhysics(const Matrix3& m)
    {
        PhysicsMat33 r;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                r.m[row * 3 + column] = m.At(row, column);
        }
        return r;
    }

    StandInScene scene;
    void* userData = nullptr;
    std::uint16_t group = 0;
    std::uint32_t flags = 0;
};

// A level ground at height z of one surface value; normal straight up. A ground with wall set
// reports every hit with a normal lying flat, as a wall's.
class PlaneGround final : public CarGround {
public:
    PlaneGround(float z, std::uint32_t surface) : height(z), surface(surface) {}
    bool CastRay(const Vector3& origin, const Vector3& direction, float maxDistance, GroundHit* hit) override
    {
        // Written as a negation so that NaN is refused along with level and rising rays; the
        // division below then never sees a zero.
        if (absent || !(direction.z < 0.0f))
            return false;
        // From z = 2 to a ground at 0, a direction z of -1 gives 2 and one of -0.5 gives 4. An
        // origin under the ground gives a negative distance, which counts as a miss. The result is
        // in lengths of the direction vector.
        const float distance = (height - origin.z) / direction.z;
        if (distance < 0.0f || distance > maxDistance)
            return false;
        hit->distance = distance;
        hit->surface = surface;
        hit->normal = wall ? Vector3{1.0f, 0.0f, 0.0f} : Vector3{0.0f, 0.0f, 1.0f};
        return true;
    }

    float height;
    std::uint32_t surface;
    bool absent = false;
    bool wall = false;
};
