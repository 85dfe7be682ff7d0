// The condition record of a car, apart from the conditions: the car's data and the session's
// protocol records name some things alike and do not meet in one file.
#include "game/ClientConditions.h"

#include "car/Car.h"
#include "car/CarSimulator.h"
#include "car/ClientSimulator.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"

ConditionRacer ReadConditionRacer(const Car& car, int rank)
{
    ConditionRacer racer;
    racer.rank = rank;
    const Entity* entity = car.GetEntity();
    const PhysicsActor* actor = entity ? entity->GetActor() : nullptr;
    if (actor) {
        racer.speed = actor->GetLinearVelocity().Length();
        racer.position = actor->GetPosition();
    }
    if (const CarSimulator* sim = car.GetSimulator()) {
        for (int i = 0; i < kConditionWheelCount; ++i)
            racer.wheelSurface[i] = sim->GetWheelState(i).surface;
        racer.brake = sim->GetBrake();
        racer.lifespanKm = sim->GetWear().lifespan;
    }
    return racer;
}
