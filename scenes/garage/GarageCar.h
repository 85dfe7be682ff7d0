#pragma once
// The car on the garage's own stage: the selected car built from its owned setup (parts and
// decals) or, for a car not owned, its defaults, on a dynamic entity of the scene's world with
// gravity off, standing at the origin. Apart from the scene so the car's data and the session's
// records never meet in one file.

#include <cstdint>

class Car;
class SceneEnv;

// Null (logged) when the car cannot be built; without a render device or world nothing is built.
Car* CreateGarageCar(SceneEnv* env, std::uint32_t itemId, int carId);
// Takes the car off its entity, removes the entity and deletes the car; null does nothing.
void DestroyGarageCar(SceneEnv* env, Car* car);
