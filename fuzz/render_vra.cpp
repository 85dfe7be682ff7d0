// Animation files (.vra) from outside input: the header and body readers, then playing what was
// read: a bone motion posed and skinned through its cycle and a blend into itself, a transform
// path sampled along its length.

#include "render/AnimationRegistry.h"
#include "render/BoneAnimScenario.h"
#include "render/BoneAnimation.h"
#include "render/BoneWeightList.h"
#include "render/TransAnimScenario.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    NodeAnimScenario* scenario = AnimationRegistry::Parse(data, size, "fuzz.vra");
    if (scenario == nullptr)
        return 0;
    if (scenario->GetType() == kAnimationBone) {
        auto* bones = static_cast<BoneAnimScenario*>(scenario);
        BoneAnimation anim;
        if (anim.LoadScenario(bones, "fuzz.vra")) {
            anim.loop = true;
            anim.Start(true);
            // Four vertices whose influences name every bone index around the skeleton's size.
            float vertexData[4][6] = {{0, 0, 0, 0, 0, 1}, {1, 2, 3, 1, 0, 0}, {-1, 0, 5, 0, 1, 0}, {0, 0, 1, 0, 0, 1}};
            BoneWeightList weights(vertexData, 4, sizeof vertexData[0], 0, 12);
            const std::uint32_t count = static_cast<std::uint32_t>(anim.GetBoneCount());
            const BoneInfluence influences[8] = {{0, 0.5f}, {count, 0.5f}, {count / 2, 1.0f}, {count - 1, 0.25f},
                                                 {count + 1, 1.0f}, {0, 0.0f}, {count / 3, 0.7f}, {0xFFFFFFFFu, 0.3f}};
            weights.SetInfluences(2, influences);
            for (int ms : {0, 16, 250, 1000, 40000, -5})
                anim.Update(ms);
            anim.SkinVertices(weights, 4, sizeof vertexData[0], 0, 12, vertexData);
            anim.LoadScenario(bones, "fuzz.vra");  // the same skeleton again: a blend
            anim.Update(300);
            anim.Update(400);
            anim.SkinVertices(weights, 4, sizeof vertexData[0], 0, 12, vertexData);
            (void)anim.FindBone("root");
        }
    } else {
        auto* path = static_cast<TransAnimScenario*>(scenario);
        const float end = static_cast<float>(path->GetDurationMs()) * 0.001f;
        for (float t : {0.0f, 0.5f * end, end, end + 1.0f, -1.0f})
            (void)path->PoseAt(t);
    }
    scenario->Release();
    return 0;
}
