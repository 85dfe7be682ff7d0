#pragma once
// WorldPass: the world render pass of a scene: its render queue, light, shadows, headlight
// projector and the screen filters (glow, luminance, motion blur) over the finished picture.
//
// It draws the entities of a list it is given and does not own (a physics world's, ScenePhysics):
// Submit fills the queue with the camera's view of the entities' nodes; Draw flushes its layers
// with the light, the shadow passes and the additive passes; the screen filters then work over
// the finished picture:
//
//   pass.Submit(*camera);
//   pass.Draw(*camera, viewport);           // viewport: {left, top, right, bottom} window pixels
//   pass.ApplyScreenGlow(camera, viewport); // after ResizeScreenFilters(viewport)
//
// The caster lists of the last shadowed Draw point at entities: whoever removes an entity from
// the list calls ForgetEntity first. Main thread, with the GL context current for drawing.

#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "core/Vector.h"
#include "render/RenderQueue.h"
#include "world/Entity.h"

#include <cstdint>
#include <optional>
#include <vector>

class Camera;
class Light;
class RenderTarget;

// One textured quad over the window-pixel rectangle {left, top, right, bottom}, texture
// coordinates (0, 0) to (u, v), with the viewport and projection of the window pixels up to the
// rectangle's right and top.
void DrawScreenQuad(const std::int32_t* rect, float u, float v);

class WorldPass {
public:
    // Draws the entities of the list, which must outlive the pass.
    explicit WorldPass(const std::vector<Entity*>& entities);
    // Releases the light and cameras, the filter targets and the copy texture (the GL context
    // must still exist when filters were made).
    ~WorldPass();
    WorldPass(const WorldPass&) = delete;
    WorldPass& operator=(const WorldPass&) = delete;

    // Calls visit(entity, view x entity world matrix) for every entity that is drawn: those with
    // a node and without kEntityEffects, in list order; with a tag of 0 or more, only those whose
    // pass tag equals it.
    template <class Visit>
    void ForEachSubmitted(const Matrix4& view, Visit&& visit, int tag = -1) const;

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
    Light* GetLight() const { return light.Get(); }
    void SetShadowsEnabled(bool enabled) { shadowsEnabled = enabled; }
    bool GetShadowsEnabled() const { return shadowsEnabled; }
    // The colour the world shows where nothing of it is drawn, when its sky leaves that to the
    // clear (SkyElem::DropFlatUnderside): whoever draws the world into a picture clears the
    // picture's colour to it first. Nothing: the sky covers every direction itself.
    void SetBackdrop(const std::optional<Color>& colour) { backdrop = colour; }
    const std::optional<Color>& GetBackdrop() const { return backdrop; }
    // Clears the bound picture's colour to the backdrop together with otherBuffers (GL clear
    // bits), within the scissor box when the scissor test is on, and puts GL's clear colour back;
    // false, with nothing cleared, without a backdrop.
    bool ClearToBackdrop(unsigned otherBuffers) const;
    void SetShadowIntensity(float intensity) { shadowIntensity = intensity; }
    float GetShadowIntensity() const { return shadowIntensity; }
    // The projector camera of the headlight pass (one reference held; null stops the pass).
    void SetShadowCamera(Camera* camera);
    Camera* GetProjectorCamera() const { return projectorCamera.Get(); }
    // The orthographic camera over the world whose texture space the materials' parameters 5-8 give.
    Camera* GetShadowMapCamera() const { return shadowCamera.Get(); }
    // Stores the strength of the motion blur's blend and returns the previous one (0.6 at first).
    float SetMotionBlurStrength(float strength);
    float GetMotionBlurStrength() const { return motionBlurStrength; }
    // The casters the last Draw with shadows found (entity shadow modes 1 and 2).
    const std::vector<Entity*>& GetShadowVolumeCasters() const { return shadowVolumeCasters; }
    const std::vector<Entity*>& GetProjectedShadowCasters() const { return projectedShadowCasters; }
    // Rebuilds both caster lists from the entities in list order: shadow mode 1 casts volumes,
    // 2 a flattened shadow; kEntityEffects entities cast none.
    void CollectShadowCasters();
    // Takes an entity that is about to go off the caster lists; ForgetEntities empties them.
    void ForgetEntity(Entity* entity);
    void ForgetEntities();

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

private:
    void ReleaseScreenFilters();
    // GL_NEAREST or GL_LINEAR sampling of both filter targets' textures.
    void SetTargetFiltering(int filter);

    const std::vector<Entity*>& entities;  // not owned
    std::vector<Entity*> shadowVolumeCasters;
    std::vector<Entity*> projectedShadowCasters;
    RefPtr<Light> light;
    RefPtr<Camera> shadowCamera;           // made with the pass
    RefPtr<Camera> projectorCamera;        // or null
    bool shadowsEnabled = false;
    std::optional<Color> backdrop;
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
void WorldPass::ForEachSubmitted(const Matrix4& view, Visit&& visit, int tag) const
{
    for (Entity* entity : entities) {
        if (!entity->GetNode() || (entity->GetFlags() & kEntityEffects) || (tag >= 0 && entity->GetPassTag() != tag))
            continue;
        visit(*entity, Matrix4::MultiplyAffine(view, entity->GetWorldMatrix()));
    }
}
