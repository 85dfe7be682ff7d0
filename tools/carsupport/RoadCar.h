#pragma once
// RoadCar: one simulated car on a test road, for tests, benchmarks and the trace tool.
//
// It does, in small, what the car object and its controller do in a race: a dynamic entity with
// a box for the body, its actor set up from the parameter block (centre of mass at cgPosition,
// mass and inertia, gravity off), a ClientSimulator, and the controller's half-steps around the
// physics step. The parameter block is copied; the environment owns the entity.
//
//   RoadCar car(*env, params);
//   car.Place(Vector3{0, 0, 0}, 0.0f, 0.0f);      // on the ground at the origin, heading +y
//   car.GetSimulator().SetThrottle(1.0f);
//   RoadCar* cars[] = {&car};
//   StepRoadCars(*env, cars, 1);                  // one 5 ms step

#include "car/CarController.h"
#include "car/CarForces.h"
#include "car/CarPhysicsParams.h"
#include "car/ClientSimulator.h"

#include <memory>

class Entity;
class PhysicsActor;
class SceneEnv;

// Gives a car's entity the body the test roads use: one box of the body's size (length along y),
// from 0.3 m above the body frame's origin up to the roof.
void AddBodyBox(Entity& entity, const CarPhysicsParams& params);

class RoadCar {
public:
    RoadCar(SceneEnv& env, const CarPhysicsParams& params);
    ~RoadCar();
    RoadCar(const RoadCar&) = delete;
    RoadCar& operator=(const RoadCar&) = delete;

    // Puts the car with its body frame's origin at position (onGround: dropped straight down onto
    // the ground below it first), turned heading rad about z from +y, moving forwards at speed
    // m/s in the gear that speed suits, and gives it a new simulator.
    void Place(const Vector3& position, float heading, float speed, bool onGround = true);
    // Before the physics step: the step's forces onto the actor, or the car held still at rest.
    void Update();
    // After the physics step: the simulator's step.
    void Step();

    ClientSimulator& GetSimulator() { return *simulator; }
    const ClientSimulator& GetSimulator() const { return *simulator; }
    const CarForces& GetForces() const { return forces; }
    const CarPhysicsParams& GetParams() const { return params; }
    Entity* GetEntity() const { return entity; }
    PhysicsActor* GetActor() const;
    Vector3 GetPosition() const;        // the body frame's origin, world
    Vector3 GetVelocity() const;        // m/s of the centre of mass
    Vector3 GetForward() const;         // the car's +y in the world
    float GetSpeed() const;             // m/s

private:
    SceneEnv& env;
    CarPhysicsParams params;
    Entity* entity = nullptr;
    std::unique_ptr<ClientSimulator> simulator;
    CarForces forces{};
};

// One physics step of the environment and its cars: every car's Update, the physics step, every
// car's Step.
void StepRoadCars(SceneEnv& env, RoadCar* const* cars, int count);

// A road car as a controller of a race's step (RaceWorld::AddDriver): Update and Step are the
// car's own; it never holds the race back.
class RoadCarDriver : public CarController {
public:
    explicit RoadCarDriver(RoadCar& roadCar) : road(roadCar) {}
    bool CanStep(std::uint32_t) override { return true; }
    void Update(std::uint32_t, int, SceneEnv*) override { road.Update(); }
    int Step(std::uint32_t, int, SceneEnv*) override
    {
        road.Step();
        return 0;
    }

private:
    RoadCar& road;
};
