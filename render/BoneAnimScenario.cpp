#include "render/BoneAnimScenario.h"

#include "core/Error.h"
#include "core/Log.h"
#include "render/TextReader.h"
#include "render/TransAnimScenario.h"

#include <algorithm>

namespace {

constexpr int kReservePoses = 1 << 16;  // poses are read one by one beyond this

}  // namespace

void BoneRecord::Read(int version, TextReader& reader)
{
    if (version != 1 && version != 2) {
        LogError("unknown animation version %d", version);
        return;
    }
    reader.ReadName(name, sizeof name);
    parent = reader.ReadInt();
    bindRotation = reader.ReadQuaternion();
    bindTranslation = reader.ReadVector();
    if (version == 2) {
        innerRotation = reader.ReadQuaternion();
        outerRotation = reader.ReadQuaternion();
    }
}

void BoneAnimScenario::Load(int version, TextReader& reader)
{
    const int count = reader.ReadInt();
    if (count < 0 || count > kMaxBones)
        throw Error("Bone animation has %d bones (0 to %d allowed) at line %d", count, kMaxBones, reader.GetLine());
    bones.assign(static_cast<std::size_t>(count), BoneRecord());
    for (int i = 0; i < count; ++i) {
        bones[i].Read(version, reader);
        // The bone matrices index the parent's world matrix; it must be one of the bones.
        if (bones[i].parent >= count)
            throw Error("Bone %d has parent %d of %d bones at line %d", i, bones[i].parent, count, reader.GetLine());
    }
    LoadKeys(reader);
}

void BoneAnimScenario::LoadKeys(TextReader& reader)
{
    int count = 0;
    reader.ReadIntTwoFloats(count, start, end);
    if (count < 2)
        throw Error("Bone animation has %d keys, at least 2 are needed, at line %d", count, reader.GetLine());
    if (!(end >= start))
        throw Error("Bone animation ends before it starts at line %d", reader.GetLine());
    durationMs = AnimationSecondsToMs(end - start);
    const std::size_t boneCount = bones.size();
    keyTimes.clear();
    poses.clear();
    poses.reserve(std::min<std::size_t>(static_cast<std::size_t>(count) * boneCount, kReservePoses));
    for (int k = 0; k < count; ++k) {
        keyTimes.push_back(reader.ReadFloat());
        for (std::size_t b = 0; b < boneCount; ++b) {
            BonePose pose;
            pose.rotation = reader.ReadQuaternion();
            pose.translation = reader.ReadVector();
            poses.push_back(pose);
        }
    }
}

void BoneAnimScenario::FindKey(int timeMs, int* index, float* fraction) const
{
    const float t = static_cast<float>(timeMs) * 0.001f + start;
    const int last = static_cast<int>(keyTimes.size()) - 2;
    for (int i = 0; i <= last; ++i) {
        if (keyTimes[i] <= t && t < keyTimes[i + 1]) {
            *index = i;
            *fraction = (t - keyTimes[i]) / (keyTimes[i + 1] - keyTimes[i]);
            return;
        }
    }
    *index = last < 0 ? 0 : last;
    *fraction = 1.0f;
}
