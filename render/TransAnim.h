#pragma once
// TransAnim and CameraTransAnim: move one scene-graph node, or one camera, along the keyed path
// of a transform .vra file.
//
// Animated course objects play TransAnims on their nodes, looping; the race reward window flies
// its camera along a path with a CameraTransAnim. A path always runs forward from its start,
// clamps at its end and reports finished there; a looping path rewinds on the next update and
// plays on from its start on the one after.
//
//     TransAnim* door = new TransAnim();
//     if (door->Init(doorNode, placement, "Anim/door.vra")) { door->loop = true; manager.Play(door, true); }
//
// The node's keyed motion happens in the frame of placement, applied on top of the node's local
// matrix at Init. Both retain what they move and the file's scenario. Main thread only.

#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "render/Animation.h"

class Camera;
class Node;
class TransAnimScenario;

class TransAnim : public Animation {
public:
    TransAnim();
    ~TransAnim() override;

    // Takes node and the scenario of the file; false after "Invalid transform animation file
    // %s." when the file is missing or not a transform file (no scenario is kept then).
    bool Init(Node* target, const Matrix4& placementMatrix, const char* fileName);

    // Advances along the path and places the node; returns 0 (a path never passes time on).
    int Update(int ms) override;
    // Not looping and at the end.
    bool IsFinished() const override { return !loop && time == -1; }
    virtual void Rewind() { time = 0; }
    Node* GetNode() const { return node.Get(); }
    int GetTime() const { return time; }

    bool loop = false;  // set by the owner after Init

private:
    RefPtr<Node> node;
    RefPtr<TransAnimScenario> scenario;
    Matrix4 initialLocal;                   // the node's local matrix at Init
    Matrix4 placement;                      // the frame of the keyed motion
    int time = 0;                           // ms into the path; -1 at its end
};

class CameraTransAnim : public Animation {
public:
    CameraTransAnim();
    ~CameraTransAnim() override;

    // As TransAnim::Init, for a camera.
    bool Init(Camera* target, const char* fileName);

    // Advances and places the camera at the key pose: its eye, its direction (the pose's -z) and up (y).
    int Update(int ms) override;
    bool IsFinished() const override { return !loop && time == -1; }
    virtual void Rewind() { time = 0; }
    int GetTime() const { return time; }

    bool loop = false;

private:
    RefPtr<Camera> camera;
    RefPtr<TransAnimScenario> scenario;
    int time = 0;
};
