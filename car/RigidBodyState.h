#pragma once
// RigidBodyState: a rigid body as momenta and derived velocities, the record the simulator fills
// from its actor when it puts a car on the ground (CarSimulator::PlaceOnGround).
//
//   RigidBodyState body;
//   body.Init(mass, inertia, 0, 0, position, orientation, velocity, angularVelocity);
//   Vector3 v = body.velocity;   // momentum / mass

#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

struct RigidBodyState {
    float mass = 0.0f;                  // kg
    float inverseMass = 0.0f;           // 1/kg
    float reserved[3] = {};
    Matrix3 inertia;                    // kg m^2, as given
    Matrix3 inverseInertia;
    float scalarA = 0.0f;               // given at Init, carried unchanged
    float scalarB = 0.0f;
    Vector3 position;
    Quaternion orientation;
    Vector3 momentum;                   // mass x velocity
    Vector3 angularMomentum;            // inertia x angular velocity
    // Derived by UpdateDerived.
    Vector3 velocity;
    Vector3 angularVelocity;
    Matrix3 worldInverseInertia;        // R inverseInertia R^T
    Matrix4 worldMatrix;                // translation(position) x rotation(orientation)

    // Fills the record (inverse mass 0 for a mass that is not positive) and derives the rest.
    void Init(float bodyMass, const Matrix3& bodyInertia, float a, float b, const Vector3& bodyPosition,
              const Quaternion& bodyOrientation, const Vector3& linearVelocity, const Vector3& bodyAngularVelocity);
    // Velocities, world inverse inertia and world matrix from the momenta and the pose.
    void UpdateDerived();
};
