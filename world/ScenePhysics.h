#pragma once
// ScenePhysics: the physics world of a scene: two physics scenes, the entities, the contact
// report, the fixed-step physics clock with the interpolation of drawn poses, ray casts and debug
// lines.
//
// The main scene holds every entity but those flagged for the effects scene, whose bodies
// collide only among themselves (the course's movable objects, the course's copy they stand on,
// the cars' kinematic copies that knock them over), report no contacts and are never ray cast.
// Each frame the owner runs, in this order:
//
//   physics.AdvanceTime(frameMs);          // at most 100 ms a frame in the scenes
//   while (physics.NeedsStep())
//       physics.StepPhysics();             // one fixed step (5 ms in races) of both scenes
//   physics.InterpolateEntities();         // drawn poses between the last two physics states
//
// The process's physics SDK must exist (CreatePhysicsSdk, at engine start-up) before the first
// physics world is created. A scene reaches it through its SceneEnv, which also keeps the world
// pass that draws these entities: entities are removed through the SceneEnv then, so that the
// pass forgets them too.

#include "core/MathGeometry.h"
#include "core/Vector.h"
#include "world/ContactReport.h"
#include "world/Entity.h"

#include <array>
#include <cstdint>
#include <vector>

class ActorShape;
class PhysicsScene;

// Creates the process's physics SDK and sets its parameters; false after "Failed to create
// NovodeX SDK object" when it cannot start. ReleasePhysicsSdk deletes it at shut-down.
bool CreatePhysicsSdk();
void ReleasePhysicsSdk();

// What ScenePhysics::Raycast reports.
struct RaycastHit {
    float distance;         // m from the origin
    std::uint32_t surface;  // the surface value of the triangle mesh hit
    Vector3 normal;         // world face normal, facing the ray's origin
    Vector3 point;          // world
    std::uint32_t kind;     // the entity flags of the object hit (1: static world geometry)
};

// What ScenePhysics::RaycastDynamic reports.
struct DynamicRayHit {
    float distance;   // m from the origin
    Vector3 normal;   // world face normal
    Vector3 velocity; // m/s, the linear velocity of the actor hit
};

struct DebugLine {
    Vector3 start;
    Vector3 end;
    Color color;
    float age;   // 0 when added; the line goes once it is 1 or more
    float rate;  // 1 / duration in ms; 0 for a line that stays
};

// One row of the frame profiler.
struct ProfileRow {
    const char* label;
    int depthOffset;
    float milliseconds;
};

constexpr int kProfileZoneRows = 5;
using PhysicsProfileRows = std::array<ProfileRow, kProfileZoneRows + 1>;

// The rows of one physics scene: the label with the total time, then its five slowest zones in
// descending order (earlier zones first among equals), padded with " -- empty -- " rows.
PhysicsProfileRows BuildPhysicsProfileRows(const char* label, const PhysicsProfileZone* zones, int count,
                                           std::uint64_t ticksPerSecond);

class ScenePhysics {
public:
    ScenePhysics() = default;
    // Frees every entity and both scenes with their actors.
    ~ScenePhysics();
    ScenePhysics(const ScenePhysics&) = delete;
    ScenePhysics& operator=(const ScenePhysics&) = delete;

    // Makes both scenes, whose material has the given restitution and friction 0.5; false (after
    // a log line) when no physics SDK runs. Calls after the first that succeeded change nothing.
    bool Create(float restitution);

    // A new entity with the EntityFlag bits; never null. The physics world owns it.
    Entity* CreateEntity(std::uint32_t flags);
    // Releases the entity's actors and frees it (also when it is not in the list); null is ignored.
    void RemoveEntity(Entity* entity);
    void ReleaseEntityActors(Entity* entity);
    void RemoveAllEntities();
    const std::vector<Entity*>& GetEntities() const { return entities; }
    // Contact reports (start, touch and end) for every pair of the two entities' actors.
    void EnableContactReport(Entity* a, Entity* b);

    void AdvanceTime(int ms);
    bool NeedsStep() const { return simulatedTime <= clock; }
    void StepPhysics();
    void InterpolateEntities();
    int GetPhysicsStep() const { return step; }
    void SetPhysicsStep(int ms) { step = ms > 0 ? ms : 1; }
    int GetSimulatedTime() const { return simulatedTime; }
    int GetClock() const { return clock; }
    void ResetClock() { clock = simulatedTime = 0; }
    // (clock - simulated time + step) / step: in (0, 1] after the stepping loop; 1 is the newest state.
    float GetInterpolationFraction() const { return float(clock - simulatedTime + step) / float(step); }
    // Empties the contact records and every entity's contacts.
    void ClearContacts();
    const std::vector<ContactPairInfo>& GetContactPairs() const { return contactReport.pairs; }
    const std::vector<ContactPatchInfo>& GetContactPatches() const { return contactReport.patches; }

    // The closest static shape of the main scene hit within maxDistance; false when none is, or
    // when it is not a triangle mesh.
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit* hit);
    // The closest dynamic shape of the main scene (the cars); the shapes of ignore (the casting
    // car's own entity, when given) are left out.
    bool RaycastDynamic(const Vector3& origin, const Vector3& direction, float maxDistance, DynamicRayHit* hit,
                        const Entity* ignore = nullptr);
    bool CastCars(const Vector3& origin, const Vector3& direction, float maxDistance, DynamicRayHit* hit,
                  const Entity* ignore = nullptr)
    {
        return RaycastDynamic(origin, direction, maxDistance, hit, ignore);
    }
    // The closest shape of any kind in the main scene, or null.
    ActorShape* RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance);
    // Switches off collisions of the cars' groups: (3, 3) when group3PassesItself, always (3, 4)
    // and (4, 4), then for g = 5 .. 4 + count (4, g) and, unless keepGroupSelfCollision, (g, g).
    void SetupCollisionGroups(int count, bool keepGroupSelfCollision, bool group3PassesItself);

    void AddDebugLine(const Vector3& start, const Vector3& end, const Color& color, int durationMs);
    const std::vector<DebugLine>& GetDebugLines() const { return debugLines; }
    // Whether debug lines are wanted (off by default): code that would queue many lines per step
    // asks first, so that a list nobody draws does not grow.
    void SetDebugDrawing(bool on) { debugDrawing = on; }
    bool IsDebugDrawing() const { return debugDrawing; }

    PhysicsScene* GetMainScene() const { return scene; }
    PhysicsScene* GetEffectsScene() const { return effectsScene; }
    PhysicsScene* GetSceneForFlags(std::uint32_t flags) const;

private:
    // Reads (and clears) the scene's profile data; while the frame profiler is on, adds its rows.
    void ProfileScene(PhysicsScene* physicsScene, const char* label);

    PhysicsScene* effectsScene = nullptr;  // entities flagged 4 or 8; collide among themselves only
    std::vector<Entity*> entities;         // owned
    PhysicsScene* scene = nullptr;         // every other entity; contacts and ray casts
    ContactReport contactReport;
    int step = 5;                          // ms
    int clock = 0;                         // ms of frame time
    int simulatedTime = 0;                 // ms of physics time
    std::vector<DebugLine> debugLines;
    bool debugDrawing = false;
};
