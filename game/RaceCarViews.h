#pragma once
// What the race's views need of the cars, for scenes that speak to the game session and so never
// include the car's own records (game/RaceSim.h says why): the pose of a car, the box round its
// picture, its shadow and skid marks, and the cube map its body reflects.

#include "core/MathGeometry.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

class Camera;
class Car;
class Entity;
class Node;
class RaceSim;
class SceneEnv;
class Texture;
struct RaceSimGauges;

// The pose of a car's entity; false (the outputs untouched) without one.
bool GetCarFrame(const Car* car, Vector3& position, Quaternion& orientation, Vector3& velocity);
// The box of the car's picture in the world; a box round its position when it has no picture;
// false without an entity.
bool GetCarWorldBounds(Car* car, BoundingBox& bounds);
// Shadows by "shadowLevel" (1 the viewed car's, 2 every car's, anything else none) and every
// car's skid marks hung under holder (a node whose world matrix is the view alone).
void SetupRaceCarLooks(RaceSim& race, int viewSlot, int shadowLevel, Node* holder);
// One car's looks: its shadow under it (or none) and its skid marks hung under holder. Nothing
// for a car without a picture.
void SetupCarLooks(Car* car, bool shadow, Node* holder);
// The dashboard's and gauges' readings of a car as drawn (all but the dashboard's name); false
// (out untouched) without a car.
bool ReadCarGauges(const Car* car, RaceSimGauges& out);
// The car's headlights thrown on the course's marked surfaces: its headlight camera is env's
// projector while its lights are on (as drawn), none while they are off or without a car.
void ThrowHeadlights(SceneEnv* env, Car* car);
// The reflection texture of the car's body (null: none).
void SetCarReflection(Car* car, Texture* cube);
// The car's drift record: the banked total and the current drift (above 0 while one runs, 0 once
// it ended well, -1 when it failed); false (outputs untouched) without a drift counter.
bool ReadCarDrift(const Car* car, float& total, float& current);
// The car's hanging toy shown through entity (its node becomes the toy's); false for a car
// without a toy.
bool HangCarToy(Car* car, Entity* entity);
// One frame of the hung toy: it swings over frameMs and stands in front of the camera at the
// screen point (-1..1 both ways).
void UpdateCarToy(Car* car, Camera* camera, const Vector2& screenPoint, int frameMs);
