#pragma once
// The car the login scene shows behind its windows: built with its default parts on a dynamic
// entity of the scene's world, gravity off, so it stays where the scene's data puts it. Apart
// from the scene so the car's data and the protocol's records never meet in one file.

class Car;
class SceneEnv;

// Null (logged) when the car cannot be built; without a render device nothing is built.
Car* CreateLoginCar(SceneEnv* env, int carId);
// Takes the car off its entity, removes the entity and deletes the car; null does nothing.
void DestroyLoginCar(SceneEnv* env, Car* car);
