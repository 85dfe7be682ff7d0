#pragma once
// SceneEnv: a scene's 3-D world: two physics scenes, the entities, the contact report, the
// fixed-step physics clock with the interpolation of drawn poses, ray casts and debug lines.
//
// The main scene holds every entity but those flagged for the effects scene, which never
// collides, reports no contacts and is never ray cast. Each frame the owner runs, in this order:
//
//   env->AdvanceTime(frameMs);             // at most 100 ms a frame in the scenes
//   while (env->NeedsStep())
//       env->StepPhysics();                // one fixed step (5 ms in races) of both scenes
//   env->InterpolateEntities();            // drawn poses between the last two physics states
//
// The process's physics SDK must exist (CreatePhysicsSdk, at engine start-up) before the first
// environment is created.
//
// Drawing: Submit fills the environment's render queue with the camera's view of the entities'
// nodes; Draw flushes its layers with the light, the shadow passes and the additive passes; the
// screen filters (glow, luminance, motion blur) then work over the finished picture:
//
//   env->Submit(*camera);
//   env->Draw(*camera, viewport);          // viewport: {left, top, right, bottom} window pixels
//   env->ApplyScreenGlow(camera, viewport); // after ResizeScreenFilters(viewport)

#include "core/MathGeometry.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "world/ContactReport.h"
#include "world/Entity.h"
#include "render/RenderQueue.h"

#include <array>
#include <cstdint>
#include <vector>

class ActorShape;
class Camera;
class Light;
class PhysicsScene;
class RenderTarget;

// One textured quad over the window-pixel rectangle {left, top, right, bottom}, texture
// coordinates (0, 0) to (u, v), with the viewport and projection of the window pixels up to the
// rectangle's right and top.
void DrawScreenQuad(const std::int32_t* rect, float u, float v);

// Creates the process's physics SDK and sets its parameters; false after "Failed to create
// NovodeX SDK object" when it cannot start. ReleasePhysicsSdk deletes it at shut-down.
bool CreatePhysicsSdk();
void ReleasePhysicsSdk();

// What SceneEnv::Raycast reports.
struct RaycastHit {
    float distance;         // m from the origin
    std::uint32_t surface;  // the surface value of the triangle mesh hit
    Vector3 normal;         // world face normal, facing the ray's origin
    Vector3 point;          // world
    std::uint32_t kind;     // the entity flags of the object hit (1: static world geometry)
};

// What SceneEnv::RaycastDynamic reports.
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

// Where the profile rows go while the frame profiler is on; null (the default) while it is off.
using ProfileRowSink = void (*)(const char* label, int depthOffset, float milliseconds);
void SetPhysicsProfileSink(ProfileRowSink sink);

class SceneEnv {
public:
    // A new environment with both scenes, whose material has the given restitution and friction
    // 0.5; null (after a log line) when no physics SDK runs.
    static SceneEnv* Create(float restitution);
    // Frees every entity and both scenes with their actors.
    static void Destroy(SceneEnv* env);

    // A new entity with the EntityFlag bits; never null. The environment owns it.
    Entity* CreateEntity(std::uint32_t flags);
    // Releases the entity's actors and frees it (also when it is not in the list); null is ignored.
    void RemoveEntity(Entity* entity);
    void ReleaseEntityActors(Entity* entity);
    void RemoveAllEntities();
    const std::vector<Entity*>& GetEntities() const { return entities; }
    // Calls visit(entity, view x entity world matrix) for every entity that is drawn: those with
    // a node and without kEntityEffects, in list order; with a tag of 0 or more, only those whose
    // pass tag equals it.
    template <class Visit>
    void ForEachSubmitted(const Matrix4& view, Visit&& visit, int tag = -1) const;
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

    // --- Drawing (main thread, GL context current) ---

    // Empties the render queue, gives it the camera and queues the nodes of every drawn entity
    // (those with a scene-graph node and without kEntityEffects) with view x world.
    void Submit(Camera& camera);
    // The same for the entities whose pass tag equals tag (every entity for a negative tag).
    void SubmitTagged(Camera& camera, int tag);
    // Gives the queue the camera and every entity's node its world matrix (view x entity world).
    void UpdateEntityNodes(Camera& camera);
    // The world for camera in viewport {left, top, right, bottom}: the queue's layers in their
    // fixed order, the shadow passes and the darkening, the additive and near layers.
    void Draw(Camera& camera, const std::int32_t* viewport);
    RenderQueue& GetRenderQueue() { return renderQueue; }

    // The light (one reference held; null is refused with a log line and the old one kept).
    void SetLight(Light* light);
    Light* GetLight() const { return light; }
    void SetShadowsEnabled(bool enabled) { shadowsEnabled = enabled; }
    bool GetShadowsEnabled() const { return shadowsEnabled; }
    void SetShadowIntensity(float intensity) { shadowIntensity = intensity; }
    float GetShadowIntensity() const { return shadowIntensity; }
    // The projector camera of the headlight pass (one reference held; null stops the pass).
    void SetShadowCamera(Camera* camera);
    Camera* GetProjectorCamera() const { return projectorCamera; }
    // The orthographic camera over the world whose texture space the materials' parameters 5-8 give.
    Camera* GetShadowMapCamera() const { return shadowCamera; }
    // Stores the strength of the motion blur's blend and returns the previous one (0.6 at first).
    float SetMotionBlurStrength(float strength);
    float GetMotionBlurStrength() const { return motionBlurStrength; }
    // The casters the last Draw with shadows found (entity shadow modes 1 and 2).
    const std::vector<Entity*>& GetShadowVolumeCasters() const { return shadowVolumeCasters; }
    const std::vector<Entity*>& GetProjectedShadowCasters() const { return projectedShadowCasters; }
    // Rebuilds both caster lists from the entities in list order: shadow mode 1 casts volumes,
    // 2 a flattened shadow; kEntityEffects entities cast none.
    void CollectShadowCasters();

    // The shadow and projector passes Draw runs. The light direction points towards the light
    // (the light's toLight turned into eye space); a zero direction draws no volumes, and no
    // light, or one at or below the horizon, no flattened shadows.
    void DrawShadowVolumes(const Vector3& lightDirection);
    void DrawProjectedShadows(Camera& camera);
    void DrawProjectorPass(Camera& camera);

    // Screen filters over a finished viewport. ResizeScreenFilters makes the copy texture and
    // the two half-size targets for the viewport; without them the filters draw nothing.
    void ResizeScreenFilters(const std::int32_t* viewport);
    void CopyScreen(const std::int32_t* viewport);
    void ApplyScreenGlow(Camera* camera, const std::int32_t* viewport);
    void ApplyScreenLuminance(Camera* camera, const std::int32_t* viewport);
    // Blurs the viewport along the screen motion of view-space velocity; strength 0 draws
    // nothing. program: 0 "Shader/MotionBlur2.vfp", 1 "Shader/MotionBlur.vfp".
    void ApplyMotionBlur(Camera& camera, const std::int32_t* viewport, const Vector3& velocity, float strength,
                         int program);
    unsigned GetCopyTexture() const { return copyTexture; }
    int GetCopyTextureWidth() const { return copyWidth; }
    int GetCopyTextureHeight() const { return copyHeight; }
    RenderTarget* GetFilterTarget(int index) const { return filterTargets[index]; }

    PhysicsScene* GetMainScene() const { return scene; }
    PhysicsScene* GetEffectsScene() const { return effectsScene; }
    PhysicsScene* GetSceneForFlags(std::uint32_t flags) const;

private:
    SceneEnv() = default;
    ~SceneEnv() = default;
    void ProfileScene(PhysicsScene* physicsScene, const char* label);

    PhysicsScene* effectsScene = nullptr;  // entities flagged 4 or 8; collides with nothing
    std::vector<Entity*> entities;         // owned
    PhysicsScene* scene = nullptr;         // every other entity; contacts and ray casts
    ContactReport contactReport;
    int step = 5;                          // ms
    int clock = 0;                         // ms of frame time
    int simulatedTime = 0;                 // ms of physics time
    std::vector<DebugLine> debugLines;

    // Drawing.
    void ReleaseDrawResources();
    std::vector<Entity*> shadowVolumeCasters;
    std::vector<Entity*> projectedShadowCasters;
    Light* light = nullptr;                // one reference
    Camera* shadowCamera = nullptr;        // owned; made by Create
    Camera* projectorCamera = nullptr;     // one reference, or null
    bool shadowsEnabled = false;
    float shadowIntensity = 0.0f;
    RenderQueue renderQueue;
    int viewportWidth = 0;
    int viewportHeight = 0;
    unsigned copyTexture = 0;              // GL name, 0 = none
    int copyWidth = 0;
    int copyHeight = 0;
    RenderTarget* filterTargets[2] = {};   // A and B
    float glowA = 0.2f;
    float glowB = 0.3f;
    float motionBlurStrength = 0.6f;
    bool noLightReported = false;          // shadows asked for without a light: said once
};

template <class Visit>
void SceneEnv::ForEachSubmitted(const Matrix4& view, Visit&& visit, int tag) const
{
    for (Entity* entity : entities) {
        if (!entity->GetNode() || (entity->GetFlags() & kEntityEffects) || (tag >= 0 && entity->GetPassTag() != tag))
            continue;
        visit(*entity, Matrix4::MultiplyAffine(view, entity->GetWorldMatrix()));
    }
}
