#pragma once
// CarForces: the force record of one physics step of one car.
//
// The car's controller owns one; the simulator's ComputeForces fills it before the physics step
// (the controller then gives `force` and `torque` to the car's actor unless `atRest` is set) and
// Step reads it after the physics step to turn the wheels and the engine.
//
//   simulator.ComputeForces(forces);
//   ApplyCarForces(*actor, forces, held);
//   env->StepPhysics();
//   simulator.Step(0.005f, forces, env);

#include "car/CarPhysicsParams.h"
#include "core/Vector.h"

#include <cstdint>

class PhysicsActor;

constexpr int kForceReservedWords = 13;
constexpr int kForcePresentationWords = 4;

// Indices of CarForces::presentation, filled by the step.
enum ForcePresentationWord {
    kForceAccelG = 0,          // |dv| / dt in g over the last step
    kForceBoostPressure = 2,
    kForceBoostOutput = 3,
};

struct WheelForceTerms {
    float compressionVelocity;  // m/s at the computation
    float loadTerm;             // the negated suspension force over the tyre's mass
    float wheelSpeed;           // rad/s at the computation
    float angularAccel;         // rad/s^2 for the step
};

struct CarForces {
    Vector3 force;                    // N, world, at the centre of mass
    Vector3 torque;                   // N m, world
    WheelForceTerms wheels[kWheelCount];
    float engineAccel;                // rad/s^2
    float longForce[kWheelCount];     // N, along each wheel's heading
    float latForce[kWheelCount];      // N, across it
    Vector3 suspensionForce[kWheelCount];  // N, body
    float wheelLoadNeg[kWheelCount];  // N, the negated suspension force after the anti-roll bars
    Vector3 dragForce;                // N, body
    Vector3 weightForce;              // N, body
    float reserved[kForceReservedWords];
    float driveTorque[kWheelCount];   // N m from the drivetrain
    float reactionTorque[kWheelCount];  // N m the road puts back on each wheel
    float latAccelG;                  // the total force's body-frame acceleration in g
    float longAccelG;
    float presentation[kForcePresentationWords];  // ForcePresentationWord
    std::uint8_t atRest;              // the car stands still: nothing to apply
};

// Gives the step's force and torque to the car's actor; a car at rest, or one its controller
// holds, is stopped instead (no velocity, no spin). True when the forces were applied.
bool ApplyCarForces(PhysicsActor& actor, const CarForces& forces, bool held = false);
