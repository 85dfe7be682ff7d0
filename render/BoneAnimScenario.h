#pragma once
// BoneAnimScenario: a bone animation file (.vra type 1, or version 0 without a type line): a
// skeleton and its keyed motion, played by BoneAnimation.
//
// The body after the version (and type) lines:
//     <bone count>
//     per bone (versions 1 and 2): name, parent index, bind rotation "x y z w", bind translation
//         "x y z"; version 2 adds the inner and the outer rotation. Other versions read no bone
//         line (each bone logs "unknown animation version %d").
//     <key count> <start s> <end s>
//     per key: <time s>, then per bone its rotation "x y z w" and translation "x y z"
// Key times stay as in the file. A file with fewer than two keys, more than kMaxBones bones, a
// parent index out of range or an end before its start is refused.

#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "render/AnimationRegistry.h"

#include <vector>

struct BonePose {
    Vector3 translation;
    Quaternion rotation;
};

struct BoneRecord {
    static constexpr int kMaxName = 64;  // bytes, terminator included

    // Reads the record's lines of a file of that version.
    void Read(int version, TextReader& reader);

    char name[kMaxName] = {};
    int parent = -1;                          // index of the parent bone; negative for a root
    Vector3 bindTranslation;
    Quaternion bindRotation;
    // A half turn about z until a version-2 file gives them.
    Quaternion innerRotation{0.0f, 0.0f, 0.0f, 1.0f};
    Quaternion outerRotation{0.0f, 0.0f, 0.0f, 1.0f};
    Matrix4 inverseBind;                      // filled by BoneAnimation::ComputeInverseBind
};

class BoneAnimScenario : public NodeAnimScenario {
public:
    static constexpr int kMaxBones = 256;

    AnimationType GetType() const override { return kAnimationBone; }
    void Load(int version, TextReader& reader) override;
    // The key line and the keys (after the bone records).
    void LoadKeys(TextReader& reader);

    // With t = time x 0.001 + start: keys i and i + 1 around t and the fraction between; at or
    // beyond the last key time the last interval at fraction 1.
    void FindKey(int timeMs, int* index, float* fraction) const;

    int GetBoneCount() const { return static_cast<int>(bones.size()); }
    BoneRecord& GetBone(int i) { return bones[i]; }
    const BoneRecord& GetBone(int i) const { return bones[i]; }
    int GetKeyCount() const { return static_cast<int>(keyTimes.size()); }
    float GetKeyTime(int i) const { return keyTimes[i]; }
    // The pose of bone b in key k.
    const BonePose& GetPose(int key, int bone) const { return poses[static_cast<std::size_t>(key) * bones.size() + bone]; }
    float GetStart() const { return start; }
    float GetEnd() const { return end; }
    int GetDurationMs() const { return durationMs; }

private:
    std::vector<BoneRecord> bones;
    float start = 0.0f, end = 0.0f;   // seconds
    int durationMs = 0;
    std::vector<float> keyTimes;      // seconds, as in the file
    std::vector<BonePose> poses;      // key-major: every bone of key 0, then of key 1, ...
};
