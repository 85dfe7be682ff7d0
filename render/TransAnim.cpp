#include "render/TransAnim.h"

#include "core/Log.h"
#include "render/AnimationRegistry.h"
#include "render/Camera.h"
#include "render/Node.h"
#include "render/TransAnimScenario.h"

namespace {

// The transform scenario of a file; null after the message.
TransAnimScenario* FindScenario(const char* fileName)
{
    AnimationRegistry* registry = GetAnimationRegistry();
    NodeAnimScenario* found = registry != nullptr ? registry->GetScenario(fileName) : nullptr;
    if (found == nullptr || found->GetType() != kAnimationTrans) {
        LogError("Invalid transform animation file %s.", fileName != nullptr ? fileName : "(null)");
        return nullptr;
    }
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

TransAnim::TransAnim() = default;

TransAnim::~TransAnim() = default;

bool TransAnim::Init(Node* target, const Matrix4& placementMatrix, const char* fileName)
{
    node = target;
    scenario = FindScenario(fileName);
    if (!scenario)
        return false;
    if (node)
        initialLocal = node->GetLocalTransform();
    placement = placementMatrix;
    time = 0;
    return true;
}

int TransAnim::Update(int ms)
{
    float t = 0.0f;
    if (!scenario || !Advance(time, ms, loop, scenario->GetDurationMs(), t))
        return 0;
    const TransformKey pose = scenario->PoseAt(t);
    if (node) {
        const Matrix4 keyed = Matrix4::FromPose(pose.translation, pose.rotation);
        node->SetLocalTransform(Matrix4::MultiplyAffine(Matrix4::MultiplyAffine(placement, keyed), initialLocal));
    }
    if (time == scenario->GetDurationMs())
        time = -1;
    return 0;
}

CameraTransAnim::CameraTransAnim() = default;

CameraTransAnim::~CameraTransAnim() = default;

bool CameraTransAnim::Init(Camera* target, const char* fileName)
{
    camera = target;
    scenario = FindScenario(fileName);
    if (!scenario)
        return false;
    time = 0;
    return true;
}

int CameraTransAnim::Update(int ms)
{
    float t = 0.0f;
    if (!scenario || !Advance(time, ms, loop, scenario->GetDurationMs(), t))
        return 0;
    const TransformKey pose = scenario->PoseAt(t);
    // The key pose is the camera's own placement, looking down its negative z with its y up. The
    // eye and the axes are the camera's own, so that whatever reads its position (the sun, the
    // sounds) follows the flight as the view does.
    if (camera) {
        camera->SetPosition(pose.translation);
        camera->SetDirection(pose.rotation.RotateVector(Vector3(0.0f, 0.0f, -1.0f)));
        camera->SetUp(pose.rotation.RotateVector(Vector3(0.0f, 1.0f, 0.0f)));
    }
    if (time == scenario->GetDurationMs())
        time = -1;
    return 0;
}
