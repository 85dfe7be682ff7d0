#include "ui/EffectWidget.h"

#include "core/Matrix.h"
#include "render/Camera.h"
#include "render/EffectNode.h"
#include "render/EffectSystem.h"
#include "ui/UiContext.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

EffectWidget::EffectWidget()
{
    effects = EffectSystem::Create();
    ownEnvironment = SceneEnv::Create(0.0f);
    if (ownEnvironment) {
        entity = ownEnvironment->CreateEntity(kEntityGroupZero);
        if (entity && effects)
            entity->SetNode(effects->GetNode());
    }
    SetEnvironment(ownEnvironment);
}

EffectWidget::~EffectWidget()
{
    if (UiContext* hooks = GetUiContext())
        hooks->RemoveUpdatedWidget(this);
    // The widget's own effect animation hands its emitter back to the system: it goes first.
    delete animation;
    animation = nullptr;
    SetEnvironment(nullptr);
    SetViewCamera(nullptr);
    // The entity lets go of the effect node before the system goes.
    if (ownEnvironment)
        SceneEnv::Destroy(ownEnvironment);
    ownEnvironment = nullptr;
    entity = nullptr;
    EffectSystem::Destroy(effects);
    if (ownCamera)
        ownCamera->Release();
    ownCamera = nullptr;
}

void EffectWidget::Create(float x0, float y0, float x1, float y1)
{
    Widget::Create(x0, y0, x1, y1);
    if (!ownCamera)
        ownCamera = new Camera(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f),
                               Matrix4());
    SetViewCamera(ownCamera);
    // An empty rectangle has no projection: nothing of it reaches the screen anyway.
    if (x1 > x0 && y1 > y0)
        ownCamera->SetProjection(Matrix4::Ortho(x0, x1, y0, y1, 1.0f, 1000.0f));
    if (UiContext* hooks = GetUiContext())
        hooks->AddUpdatedWidget(this);
}

void EffectWidget::Update(std::uint32_t elapsedMs)
{
    if (effects)
        effects->Update(static_cast<int>(elapsedMs));
}
