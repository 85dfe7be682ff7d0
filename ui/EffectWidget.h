#pragma once
// EffectWidget: a 3-D view that plays particle effects over the interface ("effect" in data),
// the target of the widget effect animation (ui/WidgetAnimations.h). It owns a scene
// environment of its own holding one entity that carries its effect system's node, and a camera
// at the origin looking down -z with an orthographic projection of the widget's rectangle in its
// parent's coordinates, so an emitter placed at (x, y, -500) shows at (x, y) of the parent:
//
//     effect
//         id sparkles
//         bounds ( x 0, y 0, width 1024, height 768 )
//         anim ( ref sparkleAnim )          // an "effect" animation naming "effect.<name>"
//
// The widget asks for per-frame updates when created and advances its effects by each frame's
// milliseconds. Without a physics SDK there is no environment: the effects still run for their
// owners but nothing is drawn. Main thread only.

#include "ui/EnvironmentWidget.h"
#include "ui/WidgetAnimations.h"

class Entity;
class EffectSystem;

class EffectWidget : public EnvironmentWidget, public EffectHost {
public:
    EffectWidget();
    ~EffectWidget() override;

    // The bounds, the camera of the rectangle and the per-frame updates.
    void Create(float x0, float y0, float x1, float y1) override;
    // Advances the effect system.
    void Update(std::uint32_t elapsedMs) override;
    EffectSystem* GetEffectSystem() override { return effects; }

    Entity* GetEntity() const { return entity; }

private:
    EffectSystem* effects = nullptr;   // owned
    SceneEnv* ownEnvironment = nullptr;  // owned; null without a physics SDK
    Entity* entity = nullptr;          // in ownEnvironment
    Camera* ownCamera = nullptr;       // one reference
};
