/*
 * Either hands the step's force and torque to the actor or zeroes its velocities, never both.
 */
#include "car/CarForces.h"

#include "world/PhysicsActor.h"

bool ApplyCarForces(PhysicsActor& actor, const CarForces& forces, bool held)
{
    if (!forces.atRest && !held) {
        actor.AddForce(forces.force);
        actor.AddTorque(forces.torque);
        return true;
    }
    actor.SetLinearVelocity(Vector3{});
    actor.SetAngularVelocity(Vector3{});
    return false;
}
