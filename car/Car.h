#pragma once
// Car: the car as scenes and controllers hold it: its simulation parameter block, its simulator
// once placed, the physics entity it is bound to and the three visual states through which
// simulated or received states reach its picture.
//
// A car is set up (from a parameter block here; from its data once the car's loading exists),
// bound to an entity, placed, which makes its ClientSimulator, and then driven by a controller
// (car/CarController.h) that pushes one visual state per physics step.
//
//   Car car;
//   car.SetParams(params);
//   car.AttachToEntity(env->CreateEntity(kEntityDynamic));
//   car.PlaceAt(env, 0, start, heading, Vector3{}, Vector3{});
//   controller.SetCar(&car);
//
// Placement sets up the entity's actor from the parameter block and places the pose as given:
// the ground fits of placement kinds 1 and 2 come with the car's picture and loading, which also
// bring the nodes, sounds, skid marks and looks. The ghost mode here is its collision part: a
// ghost passes through other cars. Main thread only.

#include "car/CarVisualState.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

#include <cstdint>
#include <memory>
#include <string>

class ClientSimulator;
class Entity;
class SceneEnv;
struct CarPhysicsParams;
struct DriftPointConfig;

// The car's looks; only their state is kept until the picture exists.
enum CarLook : std::int32_t {
    kLookNormal = 0,
    kLookGhost = 1,
    kLookTinted = 2,
    kLookGrey = 3,
};

// Placement kinds of PlaceAt.
enum CarPlacement : int {
    kPlaceExact = 0,
    kPlaceDrop = 1,     // straight down onto the ground
    kPlaceFitWheels = 2,  // fitted to the ground under the wheels
};

// Collision groups of a car's entity.
constexpr std::uint32_t kGhostCollisionGroup = 4;
constexpr std::uint32_t kSoloCollisionGroup = 3;
constexpr std::uint32_t kFirstTeamCollisionGroup = 5;  // + the team

class Car {
public:
    Car();
    ~Car();
    Car(const Car&) = delete;
    Car& operator=(const Car&) = delete;

    // A copy of the parameter block becomes the car's (it must be finished: Finalize).
    void SetParams(const CarPhysicsParams& params);

    // Binds the car to its entity (not owned). DetachFromEntity unbinds it, deletes the
    // simulator and hands the entity back; a car bound again must be placed again.
    void AttachToEntity(Entity* entity);
    Entity* DetachFromEntity();

    // Sets up the entity's actor from the parameter block (centre of mass, mass and inertia,
    // gravity off, the velocities given), puts the entity at the pose and makes a new simulator
    // there (or adopts the one given), keeping the old simulator's tyre wear, fuel, durability and
    // engine life; the wheels roll at the speed of the given velocity along the car. The three
    // states then show the new pose. Needs parameters and an entity with an actor.
    void PlaceAt(SceneEnv* env, int mode, const Vector3& position, const Quaternion& orientation,
                 Vector3 linearVelocity, Vector3 angularVelocity, ClientSimulator* adopted = nullptr);

    // The newest simulated or received state; the one before it becomes the previous state.
    void PushState(const CarVisualState& state);
    void SetDrawnState(const CarVisualState& state) { drawnState = state; }

    // Ghost: passes through other cars for at least ms (the longest request wins). Off: the car's
    // own collision group again, fading back over ms.
    void SetGhostMode(bool on, int ms);
    bool IsGhostTimeOver() const { return look == kLookGhost && ghostTimeLeft < 1; }
    // Ends every wheel's skid strip where it is; nothing until the car draws skid marks.
    void EndSkidMarks() {}

    CarPhysicsParams* GetParams() const { return params.get(); }
    ClientSimulator* GetSimulator() const { return simulator.get(); }
    Entity* GetEntity() const { return entity; }
    const CarVisualState& GetPreviousState() const { return previousState; }
    const CarVisualState& GetLatestState() const { return latestState; }
    const CarVisualState& GetDrawnState() const { return drawnState; }
    DriftPointConfig* GetDriftPoints() const { return driftPoints.get(); }
    int GetLook() const { return look; }
    int GetGhostTimeLeft() const { return ghostTimeLeft; }
    float GetGhostOpacity() const { return ghostOpacity; }
    // The placement kind PlaceAt was last asked for, -1 before it was.
    int GetLastPlacement() const { return lastPlacement; }
    int GetTeam() const { return team; }
    void SetTeam(int value) { team = value; }

    std::int32_t carId = 0;
    std::string name;
    std::int32_t rating = 0;
    std::int32_t grade = 6;

private:
    Entity* entity = nullptr;                     // not owned
    std::unique_ptr<CarPhysicsParams> params;
    std::unique_ptr<ClientSimulator> simulator;   // null until placed
    CarVisualState previousState;
    CarVisualState drawnState;
    CarVisualState latestState;
    std::unique_ptr<DriftPointConfig> driftPoints;
    std::int32_t look = kLookNormal;
    std::uint8_t forcedGhostLook = 0;
    std::int32_t ghostTimeLeft = 0;               // ms
    std::int32_t team = -1;                       // -1 outside a team race
    float ghostOpacity = 1.0f;
    std::int32_t ghostFadeTime = 0;               // ms
    int lastPlacement = -1;
};
