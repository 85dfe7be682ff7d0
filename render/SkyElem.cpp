#include "render/SkyElem.h"

#include "core/MathUtil.h"
#include "render/Camera.h"
#include "render/RenderQueue.h"

void SkyElem::Submit(RenderQueue& queue, const Matrix4& parentWorld)
{
    (void)parentWorld;
    Camera* camera = queue.GetCamera();
    if (camera == nullptr)
        return;
    Matrix4 rotationOnly = camera->GetViewMatrix();
    rotationOnly.SetTranslation(Vector3(0.0f, 0.0f, 0.0f));
    Node::Submit(queue, rotationOnly);
}

SkyAnim::~SkyAnim() = default;

void SkyAnim::Init(Node* target, float radiansPerSecond)
{
    node = target;
    speed = radiansPerSecond;
    angle = 0.0f;
}

int SkyAnim::Update(int ms)
{
    angle = WrapAngle(angle + static_cast<float>(ms) * 0.001f * speed);
    if (node)
        node->SetLocalTransform(Matrix4::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), angle));
    return 0;
}
