#pragma once
// BoneAnimation: plays a keyed skeletal motion from a bone .vra file on a node whose meshes are
// skinned (the garage staff characters), and skins those meshes on the processor.
//
// Each update poses every bone between two keys, computes the bones' world matrices and asks the
// target node to re-skin its meshes, which comes back to SkinVertices for each skinned mesh.
// Loading a second file of the same skeleton blends for 500 ms from the pose held at that
// moment into the new file's first key, then plays the new motion. An object can follow a bone
// (AttachNode), so that it moves with the hand or head it belongs to.
//
//     BoneAnimation* idle = new BoneAnimation();
//     if (idle->LoadFile("Staff/idle.vra")) { idle->SetTarget(staffNode); idle->loop = true; manager.Play(idle, true); }
//     idle->LoadFile("Staff/wave.vra");   // blends over
//
// The first file fixes the skeleton: a later file with another bone count is refused.
// Main thread only.

#include "core/Matrix.h"
#include "render/Animation.h"
#include "render/BoneAnimScenario.h"

#include <cstdint>
#include <vector>

class BoneWeightList;

// One bone of a playing skeleton.
struct AnimatedBone {
    // local = Translation(t) x Rotation(outer) x Rotation(r) x Rotation(inner).
    void SetPose(const BonePose& newPose);
    // The pose between a and b (shorter arc), then SetPose.
    void Interpolate(const BonePose& a, const BonePose& b, float f);

    BoneRecord* record = nullptr;  // in the skeleton's scenario
    Matrix4 local;
    Matrix4 world;
    BonePose pose;                 // current
    BonePose savedPose;            // held when a new file was loaded
    Matrix4 bindWorld;             // world in the bind pose (for exact skinning of still bones)
};

class BoneAnimation : public Animation {
public:
    static constexpr int kBlendMs = 500;

    BoneAnimation() = default;
    ~BoneAnimation() override;

    // Loads a motion through the animation registry. False after "Invalid bone animation file
    // %s." for a missing file, another type or another skeleton; the motion held so far is
    // dropped then (the bones stay).
    bool LoadFile(const char* fileName);
    // The same with a scenario at hand (the animation takes its own reference); fileName names it
    // in the messages.
    bool LoadScenario(NodeAnimScenario* found, const char* fileName);

    void Start(bool playForward) override;
    int Update(int ms) override;
    // Not looping and back at time 0 (the end of the cycle).
    bool IsFinished() const override { return !loop && time == 0; }

    // Index of the first bone named exactly name, or -1.
    int FindBone(const char* name) const;

    // Rewrites vertexCount vertices of data (stride bytes apart; three floats of position at
    // positionOffset and of normal at normalOffset) from the bind pose in weights.
    void SkinVertices(const BoneWeightList& weights, int vertexCount, int stride, int positionOffset,
                      int normalOffset, void* data) const;

    void ComputeBoneMatrices();
    void ComputeInverseBind();

    int GetBoneCount() const { return static_cast<int>(bones.size()); }
    const AnimatedBone& GetBone(int i) const { return bones[i]; }
    int GetTime() const { return time; }
    bool IsBlending() const { return blending; }
    const BoneAnimScenario* GetScenario() const { return scenario; }

    bool loop = false;  // set by the owner

private:
    // The target re-skins its meshes after a pose change.
    void Reskin();

    BoneAnimScenario* scenario = nullptr;  // the motion playing, one reference
    BoneAnimScenario* skeleton = nullptr;  // the first file, whose records the bones use; one reference
    std::vector<AnimatedBone> bones;
    int time = 0;                          // ms into the motion
    bool blending = false;
};
