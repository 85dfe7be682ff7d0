#include "render/EffectNode.h"

#include "render/Camera.h"
#include "render/EffectSystem.h"
#include "render/RenderQueue.h"

void EffectNode::Submit(RenderQueue& queue, const Matrix4& parentWorld)
{
    if (system == nullptr || !IsVisible())
        return;
    UpdateWorld(parentWorld);
    const Camera* camera = queue.GetCamera();
    system->RecordSubmission(&GetWorldTransform(), camera != nullptr ? &camera->GetProjection() : nullptr);
    queue.Add(RenderQueue::kParticle, this, GetWorldTransform().m, nullptr, 0.0f);
}

void EffectNode::Draw()
{
    if (system != nullptr)
        system->Draw();
}
