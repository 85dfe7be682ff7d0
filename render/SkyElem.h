#pragma once
// SkyElem and SkyAnim: the sky drawn as ordinary scene nodes that move with the camera.
//
// A SkyElem (the dome, a cloud layer) is submitted with only the camera's rotation, so it never
// comes nearer however far the camera goes; its materials use the render layers "skyOpaque" and
// "skyTransparent". A SkyAnim turns a sky node slowly about the vertical axis for ever.
//
//     SkyElem* dome = new SkyElem();
//     dome->AttachFile("Sky/ClearNoon/dome.nod");
//     SkyAnim* drift = new SkyAnim();
//     drift->Init(clouds, DegToRad(0.5f));
//     manager.Play(drift, true);          // runs until stopped
//
// Main thread only.

#include "core/RefPtr.h"
#include "render/Animation.h"
#include "render/Node.h"

class SkyElem : public Node {
public:
    Node* CreateInstance() const override { return new SkyElem(); }
    // Submits the subtree under the camera's view matrix without its translation; parentWorld
    // is not used. Without a camera in the queue nothing is submitted.
    void Submit(RenderQueue& queue, const Matrix4& parentWorld) override;
};

class SkyAnim : public Animation {
public:
    SkyAnim() = default;
    ~SkyAnim() override;

    // Holds node; speed in radians per second; the angle starts at 0.
    void Init(Node* target, float radiansPerSecond);
    // Turns by ms x speed and sets the node's local matrix to that rotation about (0, 0, 1).
    int Update(int ms) override;
    bool IsFinished() const override { return false; }

    float GetAngle() const { return angle; }

private:
    RefPtr<Node> node;
    float speed = 0.0f;    // radians per second
    float angle = 0.0f;    // radians, within [-pi, pi]
};
