#pragma once
// TransAnimScenario: a transform animation file (.vra type 2): one keyed path of positions and
// rotations, played on a node by TransAnim and on a camera by CameraTransAnim.
//
// The body after the version and type lines:
//     <key count> <start s> <end s>
//     per key: <time s>, then the rotation "x y z w", then the translation "x y z"
// Key times are kept relative to the start; the path lasts trunc((end - start) x 1000) ms.
// A file with fewer than two keys, or ending before it starts, is refused.

#include "core/Quaternion.h"
#include "core/Vector.h"
#include "render/AnimationRegistry.h"

#include <vector>

struct TransformKey {
    Vector3 translation;
    Quaternion rotation;
};

class TransAnimScenario : public NodeAnimScenario {
public:
    AnimationType GetType() const override { return kAnimationTrans; }
    void Load(int version, TextReader& reader) override;

    // The key interval holding t seconds: keys i and i + 1 and the fraction between them; at or
    // beyond the last key time (or before the first) the last interval at fraction 1.
    void FindKey(float t, int* index, float* fraction) const;
    // The pose at t seconds, interpolated along the shorter arc.
    TransformKey PoseAt(float t) const;

    int GetKeyCount() const { return static_cast<int>(keys.size()); }
    int GetDurationMs() const { return durationMs; }
    float GetKeyTime(int i) const { return keyTimes[i]; }
    const TransformKey& GetKey(int i) const { return keys[i]; }

private:
    int durationMs = 0;
    std::vector<float> keyTimes;    // seconds from the start time
    std::vector<TransformKey> keys;
};

// trunc(seconds x 1000) as ms, held within +-1e9 (NaN gives 0).
int AnimationSecondsToMs(float seconds);
