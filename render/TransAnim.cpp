#include "render/TransAnim.h"

#include "core/Log.h"
#include "render/AnimationRegistry.h"
#include "render/Camera.h"
#include "render/Node.h"
#include "render/TransAnimScenario.h"

namespace {

// The transform scenario of a file, with a reference for the caller; null after the message.
TransAnimScenario* TakeScenario(const char* fileName)
{
    AnimationRegistry* registry = GetAnimationRegistry();
    NodeAnimScenario* found = registry != nullptr ? registry->GetScenario(fileName) : nullptr;
    if (found == nullptr || found->GetType() != kAnimationTrans) {
        LogError("Invalid transform animation file %s.", fileName != nullptr ? fileName : "(null)");
        return nullptr;
    }
    found->AddRef();
    return static_cast<TransAnimScenario*>(found);
}

// One step of a path's clock. False when nothing is to be posed; t is the pose's time in s.
bool Advance(int& time, int ms, bool loop, int durationMs, float& t)
{
    const int n = time + ms;
    if (n < 1)
        return false;
    if (loop && time == -1) {
        time = 0;
        return false;
    }
    time = n < durationMs ? n : durationMs;
    t = static_cast<float>(time) * 0.001f;
    return true;
}

}  // namespace

TransAnim::~TransAnim()
{
    if (scenario != nullptr)
        scenario->Release();
    if (node != nullptr)
        node->Release();
}

bool TransAnim::Init(Node* target, const Matrix4& placementMatrix, const char* fileName)
{
    if (target != nullptr)
        target->AddRef();
    if (node != nullptr)
        node->Release();
    node = target;
    if (scenario != nullptr)
        scenario->Release();
    scenario = TakeScenario(fileName);
    if (scenario == nullptr)
        return false;
    if (node != nullptr)
        initialLocal = node->GetLocalTransform();
    placement = placementMatrix;
    time = 0;
    return true;
}

int TransAnim::Update(int ms)
{
    float t = 0.0f;
    if (scenario == nullptr || !Advance(time, ms, loop, scenario->GetDurationMs(), t))
        return 0;
    const TransformKey pose = scenario->PoseAt(t);
    if (node != nullptr) {
        const Matrix4 keyed = Matrix4::FromPose(pose.translation, pose.rotation);
        node->SetLocalTransform(Matrix4::MultiplyAffine(Matrix4::MultiplyAffine(placement, keyed), initialLocal));
    }
    if (time == scenario->GetDurationMs())
        time = -1;
    return 0;
}

CameraTransAnim::~CameraTransAnim()
{
    if (scenario != nullptr)
        scenario->Release();
    if (camera != nullptr)
        camera->Release();
}

bool CameraTransAnim::Init(Camera* target, const char* fileName)
{
    if (target != nullptr)
        target->AddRef();
    if (camera != nullptr)
        camera->Release();
    camera = target;
    if (scenario != nullptr)
        scenario->Release();
    scenario = TakeScenario(fileName);
    if (scenario == nullptr)
        return false;
    time = 0;
    return true;
}

int CameraTransAnim::Update(int ms)
{
    float t = 0.0f;
    if (scenario == nullptr || !Advance(time, ms, loop, scenario->GetDurationMs(), t))
        return 0;
    const TransformKey pose = scenario->PoseAt(t);
    // The key pose is the camera's own placement, looking down its negative z.
    if (camera != nullptr)
        camera->SetViewMatrix(Matrix4::FromPose(pose.translation, pose.rotation).InverseAffine());
    if (time == scenario->GetDurationMs())
        time = -1;
    return 0;
}
