#include "render/TransAnimScenario.h"

#include "core/Error.h"
#include "render/TextReader.h"

#include <algorithm>
#include <cmath>

namespace {

// Keys are read one by one; a count beyond what the file holds runs out of lines first.
constexpr int kReserveLimit = 4096;

}  // namespace

int AnimationSecondsToMs(float seconds)
{
    const double ms = static_cast<double>(seconds) * 1000.0;
    if (!(ms == ms))
        return 0;
    return static_cast<int>(std::clamp(ms, -1e9, 1e9));
}

void TransAnimScenario::Load(int version, TextReader& reader)
{
    (void)version;
    int count = 0;
    float start = 0.0f;
    float end = 0.0f;
    reader.ReadIntTwoFloats(count, start, end);
    if (count < 2)
        throw Error("Transform animation has %d keys, at least 2 are needed, at line %d", count, reader.GetLine());
    if (!(end >= start))
        throw Error("Transform animation ends before it starts at line %d", reader.GetLine());
    durationMs = AnimationSecondsToMs(end - start);
    keyTimes.clear();
    keys.clear();
    keyTimes.reserve(std::min(count, kReserveLimit));
    keys.reserve(std::min(count, kReserveLimit));
    for (int i = 0; i < count; ++i) {
        keyTimes.push_back(reader.ReadFloat() - start);
        TransformKey key;
        key.rotation = reader.ReadQuaternion();
        key.translation = reader.ReadVector();
        keys.push_back(key);
    }
}

void TransAnimScenario::FindKey(float t, int* index, float* fraction) const
{
    const int last = static_cast<int>(keys.size()) - 2;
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

TransformKey TransAnimScenario::PoseAt(float t) const
{
    TransformKey pose;
    if (keys.size() < 2)
        return keys.empty() ? pose : keys.front();
    int i = 0;
    float f = 0.0f;
    FindKey(t, &i, &f);
    const TransformKey& a = keys[i];
    const TransformKey& b = keys[i + 1];
    pose.rotation = Quaternion::Slerp(a.rotation, b.rotation, f);
    pose.translation = a.translation + (b.translation - a.translation) * f;
    return pose;
}
