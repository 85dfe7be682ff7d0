#pragma once
// Animatable: whatever an Animation drives (scene-graph nodes, widgets).
//
// The animation manager tells the target when one of its animations starts and when it ends
// (finished or stopped); both do nothing unless the target cares. An animation does not own its
// target: the target outlives it, or stops it before going away.
//
//     class Node : public RefObject, public Animatable { ... };
//     void OnAnimationEnd(Animation* animation) override { if (animation == closeAnim) Hide(); }

class Animation;

class Animatable {
public:
    virtual ~Animatable() = default;

    // The manager has started animation on this target (after Animation::Start).
    virtual void OnAnimationStart(Animation* animation) { (void)animation; }
    // The animation finished or was stopped.
    virtual void OnAnimationEnd(Animation* animation) { (void)animation; }
};
