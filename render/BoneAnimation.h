#pragma once
// BoneAnimation: plays a keyed skeletal motion from a bone .vra file on a node whose meshes are
// skinned (the garage staff characters), and skins those meshes on the processor.
//
// Each update poses every bone between two keys, computes the bones' world matrices and asks the
// target node to re-skin its meshes (Node::UpdateSkinning), which comes back to SkinVertices for
// each skinned mesh (Mesh::UpdateSkin). The bind pose lives in each mesh's BoneWeightList.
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
#include "core/RefPtr.h"
#include "render/Animation.h"
#include "render/BoneAnimScenario.h"
#include "render/Locator.h"

#include <cstdint>
#include <vector>

class BoneWeightList;
class Node;
class VertexFormat;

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

    BoneAnimation();
    ~BoneAnimation() override;

    // Loads a motion through the animation registry. False after "Invalid bone animation file
    // %s." for a missing file, another type or another skeleton; the motion held so far is
    // dropped then (the bones stay).
    bool LoadFile(const char* fileName);
    // The same with a scenario at hand (the animation takes its own reference); fileName names it
    // in the messages.
    bool LoadScenario(NodeAnimScenario* found, const char* fileName);

    // The base operation; a node target is also held with a reference (and re-skinned).
    void SetTarget(Animatable* newTarget) override;
    void Start(bool playForward) override;
    int Update(int ms) override;
    // Not looping and back at time 0 (the end of the cycle).
    bool IsFinished() const override { return !loop && time == 0; }

    // Index of the first bone named exactly name, or -1.
    int FindBone(const char* name) const;

    // Makes node follow a bone: ownName names a locator of the animated node whose first
    // attribute names the bone, nodeName a locator of node that is kept on it. Without such a
    // bone the node is placed once and not attached; without both locators nothing happens.
    // Any node attached before is let go.
    void AttachNode(Node* node, const char* ownName, const char* nodeName);
    Node* GetAttachedNode() const { return attachedNode.Get(); }
    int GetAttachBone() const { return attachBone; }

    // Rewrites vertexCount vertices of data (stride bytes apart; three floats of position at
    // positionOffset and of normal at normalOffset, -1 for none) from the bind pose in weights.
    void SkinVertices(const BoneWeightList& weights, int vertexCount, int stride, int positionOffset,
                      int normalOffset, void* data) const;
    // The same for the vertices of a format (positions in slot 0, normals in slot 3 when it has
    // them); weights' vertex count of them.
    void SkinVertices(const BoneWeightList& weights, const VertexFormat& format, void* data) const;

    void ComputeBoneMatrices();
    void ComputeInverseBind();

    int GetBoneCount() const { return static_cast<int>(bones.size()); }
    const AnimatedBone& GetBone(int i) const { return bones[i]; }
    int GetTime() const { return time; }
    bool IsBlending() const { return blending; }
    const BoneAnimScenario* GetScenario() const { return scenario.Get(); }

    bool loop = false;  // set by the owner

private:
    // The target node's own skinned meshes (not its children's) are skinned to the pose.
    void Reskin();
    // Places the attached node on its bone.
    void PlaceAttachedNode();

    RefPtr<Node> targetNode;               // the target when it is a node
    RefPtr<Node> attachedNode;             // follows attachBone
    Locator ownLocator;                    // of the animated node: names the bone
    Locator nodeLocator;                   // of the attached node: kept on the bone
    int attachBone = -1;

    RefPtr<BoneAnimScenario> scenario;     // the motion playing
    RefPtr<BoneAnimScenario> skeleton;     // the first file, whose records the bones use
    std::vector<AnimatedBone> bones;
    int time = 0;                          // ms into the motion
    bool blending = false;
};
