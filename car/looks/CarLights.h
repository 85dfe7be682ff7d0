#pragma once
// HeadLightNode, HeadLightAnimation, TailLightNode: a car's light nodes.
//
// The car fills each from its light mesh and gives it the lit part as a hidden child; every
// frame it switches the head and tail lights with its light switch and the brake light with the
// brake pedal. Pop-up head lights get an animation that turns the housing open (about x, at the
// node's first locator, its connection point) before the beam shows, and shut after it is hidden.
//
//     HeadLightNode* head = new HeadLightNode;
//     head->LoadFile("Car/Sample/headlight.nod");
//     head->CreateFadeAnimation(400, 0.5f);        // only for pop-up lights
//     head->SetBeamNode(beam);
//     head->SetOn(true);                           // opens, then shows the beam
//
// Animations run through the animation manager given to SetAnimationManager (the scene
// manager's); without one a pop-up light jumps to its end at once. Copies (CloneNode) keep their
// class and find their lit parts among their copied children. Main thread only.

#include "core/Matrix.h"
#include "render/Animation.h"
#include "render/Node.h"

class AnimationManager;
class HeadLightNode;

class HeadLightAnimation : public Animation {
public:
    HeadLightAnimation(int fadeTimeMs, float openAngle);

    // Saves the target's local matrix (the target must be a Node).
    void SetTarget(Animatable* target) override;
    // Opening starts at angle 0, closing at the open angle; the node is set at once.
    void Start(bool opening) override;
    int Update(int ms) override;
    bool IsFinished() const override;

    float GetAngle() const { return angle; }
    float GetOpenAngle() const { return openAngle; }
    int GetFadeTime() const { return fadeTime; }
    bool IsOpening() const { return opening; }
    // Sets the target's local matrix for the current angle.
    void Apply();

private:
    Matrix4 saved;
    int fadeTime;        // ms
    float openAngle;     // rad
    bool opening = false;
    float angle = 0.0f;  // rad
};

class HeadLightNode : public Node {
public:
    // The manager pop-up animations run in (not owned; null: they jump to their end).
    static void SetAnimationManager(AnimationManager* manager);

    ~HeadLightNode() override;
    Node* CreateInstance() const override;
    void CopyFrom(const Node& other) override;
    // Shows the beam when the housing has opened fully.
    void OnAnimationEnd(Animation* animation) override;

    // Replaces the pop-up animation; a node without locators logs and keeps none.
    void CreateFadeAnimation(int fadeTimeMs, float openAngle);
    // The lit part (reference taken): a hidden child.
    void SetBeamNode(Node* node);
    void SetOn(bool on);

    HeadLightAnimation* GetAnimation() const { return animation; }
    Node* GetBeamNode() const { return beam; }
    bool IsOn() const { return on; }

private:
    HeadLightAnimation* animation = nullptr;  // owned
    Node* beam = nullptr;                     // one reference
    bool on = false;
};

class TailLightNode : public Node {
public:
    ~TailLightNode() override;
    Node* CreateInstance() const override;
    void CopyFrom(const Node& other) override;

    // The lit tail light and the brake light (references taken): hidden children.
    void SetTailNode(Node* node);
    void SetBrakeNode(Node* node);
    void SetTailLit(bool on);
    void SetBrakeLit(bool on);

    Node* GetTailNode() const { return tail; }
    Node* GetBrakeNode() const { return brake; }

private:
    void Replace(Node*& slot, Node* node);

    Node* tail = nullptr;   // one reference each
    Node* brake = nullptr;
};
