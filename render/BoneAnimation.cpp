#include "render/BoneAnimation.h"

#include "core/Log.h"
#include "platform/Gl.h"
#include "render/BoneWeightList.h"
#include "render/FrameProfiler.h"
#include "render/Node.h"
#include "render/VertexFormat.h"

#include <cstring>

namespace {

// The skin matrices of one call: rotation rows and translation, 16-byte aligned.
struct alignas(16) SkinMatrix {
    float m[12];    // column-major 3 x 4: x axis, y axis, z axis, translation
    bool identity;  // the bone has not moved from its bind pose
};

}  // namespace

void AnimatedBone::SetPose(const BonePose& newPose)
{
    pose = newPose;
    const Quaternion rotation = record->outerRotation * newPose.rotation * record->innerRotation;
    local = Matrix4::FromPose(newPose.translation, rotation);
}

void AnimatedBone::Interpolate(const BonePose& a, const BonePose& b, float f)
{
    BonePose mixed;
    mixed.rotation = Quaternion::Slerp(a.rotation, b.rotation, f);
    mixed.translation = a.translation + (b.translation - a.translation) * f;
    SetPose(mixed);
}

BoneAnimation::BoneAnimation() = default;

BoneAnimation::~BoneAnimation() = default;

bool BoneAnimation::LoadFile(const char* fileName)
{
    AnimationRegistry* registry = GetAnimationRegistry();
    NodeAnimScenario* found = registry != nullptr ? registry->GetScenario(fileName) : nullptr;
    return LoadScenario(found, fileName);
}

bool BoneAnimation::LoadScenario(NodeAnimScenario* found, const char* fileName)
{
    BoneAnimScenario* next = found != nullptr && found->GetType() == kAnimationBone ? static_cast<BoneAnimScenario*>(found) : nullptr;
    if (next != nullptr && skeleton && next->GetBoneCount() != static_cast<int>(bones.size())) {
        LogError("BoneAnimation: bone count differs from the skeleton; file=%s bones=%d skeleton=%d", fileName,
                 next->GetBoneCount(), static_cast<int>(bones.size()));
        next = nullptr;
    }
    if (next == nullptr) {
        LogError("Invalid bone animation file %s.", fileName);
        scenario = nullptr;
        return false;
    }
    if (!skeleton) {
        blending = false;
        skeleton = next;
        bones.resize(static_cast<std::size_t>(next->GetBoneCount()));
        for (int i = 0; i < next->GetBoneCount(); ++i)
            bones[i].record = &next->GetBone(i);
    } else {
        blending = true;
        for (AnimatedBone& bone : bones)
            bone.savedPose = bone.pose;
    }
    scenario = next;
    for (AnimatedBone& bone : bones)
        bone.SetPose({bone.record->bindTranslation, bone.record->bindRotation});
    ComputeBoneMatrices();
    ComputeInverseBind();
    time = 0;
    return true;
}

void BoneAnimation::Start(bool playForward)
{
    Animation::Start(playForward);
    for (AnimatedBone& bone : bones)
        bone.SetPose({bone.record->bindTranslation, bone.record->bindRotation});
    ComputeBoneMatrices();
    time = 0;
    Reskin();
}

int BoneAnimation::Update(int ms)
{
    const int n = time + ms;
    if (n < 0 || !scenario)
        return 0;
    time = n == 0 ? 1 : n;
    const int duration = scenario->GetDurationMs();
    if (blending && time > kBlendMs) {
        time = duration > 0 ? (time - kBlendMs) % duration : 0;
        if (time == 0)
            time = 1;
        blending = false;
    }
    if (!blending && time > duration)
        time = duration;

    const int boneCount = static_cast<int>(bones.size());
    if (blending) {
        const float f = static_cast<float>(time) * 0.001f * 2.0f;
        for (int b = 0; b < boneCount; ++b)
            bones[b].Interpolate(bones[b].savedPose, scenario->GetPose(0, b), f);
    } else {
        int key = 0;
        float f = 0.0f;
        scenario->FindKey(time, &key, &f);
        for (int b = 0; b < boneCount; ++b)
            bones[b].Interpolate(scenario->GetPose(key, b), scenario->GetPose(key + 1, b), f);
        if (time == duration)
            time = 0;
    }
    ComputeBoneMatrices();
    {
        ProfileScope section("BoneAnimation::SubmitAnimation");
        Reskin();
    }
    PlaceAttachedNode();
    return 0;
}

void BoneAnimation::SetTarget(Animatable* newTarget)
{
    Animation::SetTarget(newTarget);
    Node* node = dynamic_cast<Node*>(newTarget);
    if (node == targetNode.Get())
        return;
    targetNode = node;
}

void BoneAnimation::Reskin()
{
    if (targetNode && !bones.empty())
        targetNode->UpdateSkinning(*this);
}

void BoneAnimation::AttachNode(Node* node, const char* ownName, const char* nodeName)
{
    attachedNode = nullptr;
    attachBone = -1;
    if (node == nullptr || !targetNode)
        return;
    const Locator* own = targetNode->FindLocator(ownName);
    const Locator* theirs = node->FindLocator(nodeName);
    if (own == nullptr || theirs == nullptr)
        return;
    ownLocator = *own;
    nodeLocator = *theirs;
    attachBone = own->attributes.empty() ? -1 : FindBone(own->attributes.front().c_str());
    if (attachBone < 0) {
        node->AlignToLocator(&nodeLocator, &ownLocator);
        return;
    }
    attachedNode = node;
}

void BoneAnimation::PlaceAttachedNode()
{
    if (!attachedNode || attachBone < 0 || attachBone >= static_cast<int>(bones.size()))
        return;
    Locator onBone;
    onBone.transform = Matrix4::MultiplyAffine(bones[attachBone].world, ownLocator.transform);
    onBone.inverse = onBone.transform.InverseAffine();
    attachedNode->AlignToLocator(&nodeLocator, &onBone);
}

int BoneAnimation::FindBone(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (std::strcmp(bones[i].record->name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

void BoneAnimation::ComputeBoneMatrices()
{
    const int count = static_cast<int>(bones.size());
    for (int i = 0; i < count; ++i) {
        AnimatedBone& bone = bones[i];
        const int parent = bone.record->parent;
        // Parents beyond the bones were refused when the file was read.
        bone.world = parent >= 0 && parent < count ? Matrix4::MultiplyAffine(bones[parent].world, bone.local) : bone.local;
    }
}

void BoneAnimation::ComputeInverseBind()
{
    for (AnimatedBone& bone : bones) {
        bone.record->inverseBind = bone.world.InverseAffine();
        bone.bindWorld = bone.world;
    }
}

void BoneAnimation::SkinVertices(const BoneWeightList& weights, const VertexFormat& format, void* data) const
{
    const VertexFormat::Attribute& position = format.GetAttribute(kSlotPosition);
    const VertexFormat::Attribute& normal = format.GetAttribute(kSlotNormal);
    // Skinning writes three floats; a packed or missing position is left alone.
    if (!position.enabled || position.type != GL_FLOAT || position.components < 3)
        return;
    const bool writeNormals = normal.enabled && normal.type == GL_FLOAT && normal.components >= 3;
    SkinVertices(weights, weights.vertexCount, static_cast<int>(format.GetStride()), static_cast<int>(position.offset),
                 writeNormals ? static_cast<int>(normal.offset) : -1, data);
}

void BoneAnimation::SkinVertices(const BoneWeightList& weights, int vertexCount, int stride, int positionOffset,
                                 int normalOffset, void* data) const
{
    const int boneCount = static_cast<int>(bones.size());
    SkinMatrix skin[BoneAnimScenario::kMaxBones];
    for (int b = 0; b < boneCount; ++b) {
        const AnimatedBone& bone = bones[b];
        skin[b].identity = bone.world.EqualsAffine(bone.bindWorld);
        const Matrix4 s = Matrix4::MultiplyAffine(bone.world, bone.record->inverseBind);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 3; ++r)
                skin[b].m[c * 3 + r] = s.m[c * 4 + r];
    }

    const int count = vertexCount < weights.vertexCount ? vertexCount : weights.vertexCount;
    const int perVertex = weights.influencesPerVertex;
    if (perVertex <= 0 || static_cast<std::size_t>(count) * perVertex > weights.influences.size())
        return;
    const BoneInfluence* influence = weights.influences.data();
    auto* bytes = static_cast<std::uint8_t*>(data);
    for (int v = 0; v < count; ++v, influence += perVertex) {
        const Vector3& p = weights.basePositions[v];
        const Vector3& n = weights.baseNormals[v];
        float px = 0.0f, py = 0.0f, pz = 0.0f, nx = 0.0f, ny = 0.0f, nz = 0.0f;
        for (int k = 0; k < perVertex; ++k) {
            const std::uint32_t b = influence[k].bone;
            const float w = influence[k].weight;
            if (b >= static_cast<std::uint32_t>(boneCount) || w == 0.0f)
                continue;
            const SkinMatrix& s = skin[b];
            if (s.identity) {
                px += w * p.x, py += w * p.y, pz += w * p.z;
                nx += w * n.x, ny += w * n.y, nz += w * n.z;
                continue;
            }
            const float* m = s.m;
            px += w * (m[0] * p.x + m[3] * p.y + m[6] * p.z + m[9]);
            py += w * (m[1] * p.x + m[4] * p.y + m[7] * p.z + m[10]);
            pz += w * (m[2] * p.x + m[5] * p.y + m[8] * p.z + m[11]);
            nx += w * (m[0] * n.x + m[3] * n.y + m[6] * n.z);
            ny += w * (m[1] * n.x + m[4] * n.y + m[7] * n.z);
            nz += w * (m[2] * n.x + m[5] * n.y + m[8] * n.z);
        }
        std::uint8_t* vertex = bytes + static_cast<std::size_t>(v) * stride;
        const float position[3] = {px, py, pz};
        const float normal[3] = {nx, ny, nz};
        std::memcpy(vertex + positionOffset, position, sizeof position);
        if (normalOffset >= 0)
            std::memcpy(vertex + normalOffset, normal, sizeof normal);
    }
}
