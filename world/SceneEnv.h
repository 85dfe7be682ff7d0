#pragma once
// SceneEnv: a scene's 3-D world: its physics world (ScenePhysics: the two physics scenes, the
// entities, the fixed-step clock, ray casts, debug lines) and the world pass that draws it
// (WorldPass: the render queue, the light, shadows, the projector and the screen filters).
//
// The scene makes one with Create and reaches both parts through it; every operation of the two
// is also the environment's own, forwarded. Each frame the owner runs, in this order:
//
//   env->AdvanceTime(frameMs);             // at most 100 ms a frame in the scenes
//   while (env->NeedsStep())
//       env->StepPhysics();                // one fixed step (5 ms in races) of both scenes
//   env->InterpolateEntities();            // drawn poses between the last two physics states
//   env->Submit(*camera);
//   env->Draw(*camera, viewport);          // viewport: {left, top, right, bottom} window pixels
//   env->ApplyScreenGlow(camera, viewport); // after ResizeScreenFilters(viewport)
//
// Entities are removed through the environment, which takes them off the pass's caster lists
// before the physics world frees them. The process's physics SDK must exist (CreatePhysicsSdk, at
// engine start-up) before the first environment is created.

#include "world/ScenePhysics.h"
#include "world/WorldPass.h"

#include <utility>

class SceneEnv {
public:
    // A new environment with both scenes, whose material has the given restitution and friction
    // 0.5; null (after a log line) when no physics SDK runs.
    static SceneEnv* Create(float restitution);
    // Frees every entity and both scenes with their actors, and the pass's resources.
    static void Destroy(SceneEnv* env);

    ScenePhysics& GetPhysics() { return physics; }
    WorldPass& GetWorldPass() { return pass; }

    // --- The physics world (ScenePhysics) ---

    Entity* CreateEntity(std::uint32_t flags) { return physics.CreateEntity(flags); }
    void RemoveEntity(Entity* entity);
    void ReleaseEntityActors(Entity* entity) { physics.ReleaseEntityActors(entity); }
    void RemoveAllEntities();
    const std::vector<Entity*>& GetEntities() const { return physics.GetEntities(); }
    void EnableContactReport(Entity* a, Entity* b) { physics.EnableContactReport(a, b); }

    void AdvanceTime(int ms) { physics.AdvanceTime(ms); }
    bool NeedsStep() const { return physics.NeedsStep(); }
    void StepPhysics() { physics.StepPhysics(); }
    void InterpolateEntities() { physics.InterpolateEntities(); }
    int GetPhysicsStep() const { return physics.GetPhysicsStep(); }
    void SetPhysicsStep(int ms) { physics.SetPhysicsStep(ms); }
    int GetSimulatedTime() const { return physics.GetSimulatedTime(); }
    int GetClock() const { return physics.GetClock(); }
    void ResetClock() { physics.ResetClock(); }
    float GetInterpolationFraction() const { return physics.GetInterpolationFraction(); }
    void ClearContacts() { physics.ClearContacts(); }
    const std::vector<ContactPairInfo>& GetContactPairs() const { return physics.GetContactPairs(); }
    const std::vector<ContactPatchInfo>& GetContactPatches() const { return physics.GetContactPatches(); }

    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit* hit)
    {
        return physics.Raycast(origin, direction, maxDistance, hit);
    }
    bool RaycastDynamic(const Vector3& origin, const Vector3& direction, float maxDistance, DynamicRayHit* hit,
                        const Entity* ignore = nullptr)
    {
        return physics.RaycastDynamic(origin, direction, maxDistance, hit, ignore);
    }
    bool CastCars(const Vector3& origin, const Vector3& direction, float maxDistance, DynamicRayHit* hit,
                  const Entity* ignore = nullptr)
    {
        return physics.CastCars(origin, direction, maxDistance, hit, ignore);
    }
    ActorShape* RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance)
    {
        return physics.RaycastAll(origin, direction, maxDistance);
    }
    void SetupCollisionGroups(int count, bool keepGroupSelfCollision, bool group3PassesItself)
    {
        physics.SetupCollisionGroups(count, keepGroupSelfCollision, group3PassesItself);
    }

    void AddDebugLine(const Vector3& start, const Vector3& end, const Color& color, int durationMs)
    {
        physics.AddDebugLine(start, end, color, durationMs);
    }
    const std::vector<DebugLine>& GetDebugLines() const { return physics.GetDebugLines(); }
    void SetDebugDrawing(bool on) { physics.SetDebugDrawing(on); }
    bool IsDebugDrawing() const { return physics.IsDebugDrawing(); }

    PhysicsScene* GetMainScene() const { return physics.GetMainScene(); }
    PhysicsScene* GetEffectsScene() const { return physics.GetEffectsScene(); }
    PhysicsScene* GetSceneForFlags(std::uint32_t flags) const { return physics.GetSceneForFlags(flags); }

    // --- The world pass (WorldPass; main thread, GL context current) ---

    template <class Visit>
    void ForEachSubmitted(const Matrix4& view, Visit&& visit, int tag = -1) const
    {
        pass.ForEachSubmitted(view, std::forward<Visit>(visit), tag);
    }
    void Submit(Camera& camera) { pass.Submit(camera); }
    void SubmitTagged(Camera& camera, int tag) { pass.SubmitTagged(camera, tag); }
    void UpdateEntityNodes(Camera& camera) { pass.UpdateEntityNodes(camera); }
    // Makes camera the drawing camera of what is queued: every entity node's transforms are
    // computed again for its view (a Submit with one camera, then a Draw with another).
    void SetViewCamera(Camera& camera) { pass.UpdateEntityNodes(camera); }
    void Draw(Camera& camera, const std::int32_t* viewport) { pass.Draw(camera, viewport); }
    RenderQueue& GetRenderQueue() { return pass.GetRenderQueue(); }

    void SetLight(Light* light) { pass.SetLight(light); }
    Light* GetLight() const { return pass.GetLight(); }
    void SetShadowsEnabled(bool enabled) { pass.SetShadowsEnabled(enabled); }
    bool GetShadowsEnabled() const { return pass.GetShadowsEnabled(); }
    void SetBackdrop(const std::optional<Color>& colour) { pass.SetBackdrop(colour); }
    const std::optional<Color>& GetBackdrop() const { return pass.GetBackdrop(); }
    bool ClearToBackdrop(unsigned otherBuffers) const { return pass.ClearToBackdrop(otherBuffers); }
    void SetShadowIntensity(float intensity) { pass.SetShadowIntensity(intensity); }
    float GetShadowIntensity() const { return pass.GetShadowIntensity(); }
    void SetShadowCamera(Camera* camera) { pass.SetShadowCamera(camera); }
    Camera* GetProjectorCamera() const { return pass.GetProjectorCamera(); }
    Camera* GetShadowMapCamera() const { return pass.GetShadowMapCamera(); }
    float SetMotionBlurStrength(float strength) { return pass.SetMotionBlurStrength(strength); }
    float GetMotionBlurStrength() const { return pass.GetMotionBlurStrength(); }
    const std::vector<Entity*>& GetShadowVolumeCasters() const { return pass.GetShadowVolumeCasters(); }
    const std::vector<Entity*>& GetProjectedShadowCasters() const { return pass.GetProjectedShadowCasters(); }
    void CollectShadowCasters() { pass.CollectShadowCasters(); }

    void DrawShadowVolumes(const Vector3& lightDirection) { pass.DrawShadowVolumes(lightDirection); }
    void DrawProjectedShadows(Camera& camera) { pass.DrawProjectedShadows(camera); }
    void DrawProjectorPass(Camera& camera) { pass.DrawProjectorPass(camera); }

    void ResizeScreenFilters(const std::int32_t* viewport) { pass.ResizeScreenFilters(viewport); }
    void CopyScreen(const std::int32_t* viewport) { pass.CopyScreen(viewport); }
    void ApplyScreenGlow(Camera* camera, const std::int32_t* viewport) { pass.ApplyScreenGlow(camera, viewport); }
    void ApplyScreenLuminance(Camera* camera, const std::int32_t* viewport)
    {
        pass.ApplyScreenLuminance(camera, viewport);
    }
    void ApplyMotionBlur(Camera& camera, const std::int32_t* viewport, const Vector3& velocity, float strength,
                         int program)
    {
        pass.ApplyMotionBlur(camera, viewport, velocity, strength, program);
    }
    unsigned GetCopyTexture() const { return pass.GetCopyTexture(); }
    int GetCopyTextureWidth() const { return pass.GetCopyTextureWidth(); }
    int GetCopyTextureHeight() const { return pass.GetCopyTextureHeight(); }
    RenderTarget* GetFilterTarget(int index) const { return pass.GetFilterTarget(index); }

private:
    SceneEnv() = default;
    ~SceneEnv() = default;

    ScenePhysics physics;
    WorldPass pass{physics.GetEntities()};  // made after the physics world, gone before it
};
