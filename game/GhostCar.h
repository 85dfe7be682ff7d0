#pragma once
// GhostCar: a translucent copy of a car that replays recorded states and passes through
// everything: the time attack's ghost lap, the licence test's demonstration of the best run. Its
// entity lives in the scene's world and leaves it when the ghost goes (before the world does).
//
//   GhostCar ghost;
//   ghost.Create(env, carId, parts, pictures, parkedAt);   // hidden until shown
//   each frame: ghost.Show(sampled ? &state : nullptr, frameMs);
//
// Main thread only.

#include "core/Vector.h"

#include <cstdint>
#include <memory>

class Car;
class CarPhysicsData;
class SceneEnv;
struct CarStateRecord;

class GhostCar {
public:
    GhostCar();
    ~GhostCar();
    GhostCar(const GhostCar&) = delete;
    GhostCar& operator=(const GhostCar&) = delete;

    // The car of carId with parts (null or all 0: its default parts), its picture when pictures,
    // parked hidden below parkedAt; withDriver: the installed driver's weight rides in it too.
    // False (logged, "no ghost car; carId=N") when the car cannot be made.
    bool Create(SceneEnv* env, int carId, const std::int32_t* parts, bool pictures, const Vector3& parkedAt,
                bool withDriver = false);
    // Takes the ghost out of the world.
    void Destroy();
    // Shows the ghost at the state (null hides it); frameMs moves its wheels and looks.
    void Show(const CarStateRecord* state, int frameMs);
    // Shows or hides the ghost where its car was last placed (a replay places it each step).
    void SetVisible(bool visible);
    // The shown ghost's wheels, looks and effects follow its latest placed state over frameMs.
    void Update(int frameMs);
    bool IsCreated() const { return car != nullptr; }
    bool IsShown() const { return shown; }
    Car* GetCar() const { return car.get(); }
    // Where the shown ghost is; false when hidden.
    bool GetPosition(Vector3& position) const;

private:
    SceneEnv* env = nullptr;
    std::unique_ptr<Car> car;
    std::unique_ptr<CarPhysicsData> data;
    bool shown = false;
};
