#include "game/RaceCarViews.h"

#include "car/Car.h"
#include "game/RaceSim.h"
#include "render/Node.h"
#include "world/Entity.h"

bool GetCarFrame(const Car* car, Vector3& position, Quaternion& orientation, Vector3& velocity)
{
    const Entity* entity = car ? car->GetEntity() : nullptr;
    if (!entity)
        return false;
    position = entity->GetPosition();
    orientation = entity->GetOrientation();
    velocity = entity->GetVelocity();
    return true;
}

bool GetCarWorldBounds(Car* car, BoundingBox& bounds)
{
    Entity* entity = car ? car->GetEntity() : nullptr;
    if (!entity)
        return false;
    if (Node* node = car->GetRootNode())
        bounds = node->GetWorldBounds(entity->GetWorldMatrix());
    else
        bounds = BoundingBox(entity->GetPosition(), entity->GetPosition());
    return true;
}

void SetupRaceCarLooks(RaceSim& race, int viewSlot, int shadowLevel, Node* holder)
{
    for (int i = 0; i < race.GetRacerCount(); ++i) {
        const int slot = race.GetSlot(i);
        Car* car = race.GetCar(slot);
        if (!car || !car->GetRootNode())
            continue;
        car->SetUnderShadowEnabled(shadowLevel == 2 || (shadowLevel == 1 && slot == viewSlot));
        car->AttachSkidMarks(holder);
    }
}

void SetCarReflection(Car* car, Texture* cube)
{
    if (Node* body = car ? car->GetBodyNode() : nullptr)
        body->SetEnvironmentTexture(cube);
}
