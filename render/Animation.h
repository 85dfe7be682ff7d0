#pragma once
// Animation: the base of everything that changes over time in the presentation (a window
// sliding in, a camera flight, a turning course object, a skeleton's motion).
//
// An animation drives one Animatable target. It is idle until AnimationManager::Play, then is
// handed the elapsed milliseconds every frame until it reports IsFinished, when the manager
// stops it and tells its target. Finishing does not destroy it: its creator owns it and may play
// it again. Animations are made by class name from data nodes (AnimationManager::CreateAnimation);
// AnimSequence and CompositeAnim play child animations one after another or together.
//
//     Animation* slide = manager.CreateAnimation(*node);   // "type" names the class
//     slide->SetTarget(widget);
//     manager.Play(slide, true);
//
// Destroying an animation that is still running takes it out of its manager first.
// Main thread only.

class Animatable;
class AnimationManager;
class DataNode;

class Animation {
public:
    Animation() = default;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;
    virtual ~Animation();

    // Reads "autoPlay", "onOpen" and "onClose" (booleans, default true). The manager is the one
    // that creates child animations. False refuses the definition.
    virtual bool Load(const DataNode& node, AnimationManager& manager);
    // Stores the driven object (may be null).
    virtual void SetTarget(Animatable* newTarget) { target = newTarget; }
    // Stores the play direction; subclasses also rewind.
    virtual void Start(bool playForward) { forward = playForward; }
    // Advances by ms; returns the milliseconds it did not use.
    virtual int Update(int ms) = 0;
    virtual bool IsFinished() const = 0;
    // Called when the animation ends (finished or stopped); nothing in the base.
    virtual void Stop() {}

    Animatable* GetTarget() const { return target; }
    bool IsAutoPlay() const { return autoPlay; }
    bool IsForward() const { return forward; }
    bool PlaysOnOpen() const { return onOpen; }
    bool PlaysOnClose() const { return onClose; }
    void SetAutoPlay(bool value) { autoPlay = value; }
    void SetOnOpen(bool value) { onOpen = value; }
    void SetOnClose(bool value) { onClose = value; }

protected:
    Animatable* target = nullptr;  // not owned
    bool autoPlay = true;          // read by the owning widget
    bool forward = true;           // direction given to the last Start
    bool onOpen = true;            // read by the owning widget: play when it opens
    bool onClose = false;          // read by the owning widget: play when it closes

private:
    friend class AnimationManager;
    AnimationManager* runningIn = nullptr;  // the manager whose running list holds this, or null
};
