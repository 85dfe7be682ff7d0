#pragma once
// AnimSequence and CompositeAnim: animations made of child animations, built from the "anim"
// children of their data node (classes "sequence" and "composite").
//
// A sequence plays its children one after another; time a child does not use in an update goes
// on to the next child in the same update. A composite plays all its children together and is
// finished when every child is. Both own their children and give them their target.
//
//     sequence
//         anim { type alpha ... }
//         anim { type trans ... }

#include "render/Animation.h"

#include <vector>

// The children and their common operations.
class AnimGroup : public Animation {
public:
    ~AnimGroup() override;

    void SetTarget(Animatable* newTarget) override;
    // Every child's Stop, last child first.
    void Stop() override;

    // Takes ownership of child (appended after the others).
    void AddChild(Animation* child);
    int GetChildCount() const { return static_cast<int>(children.size()); }
    Animation* GetChild(int index) const { return children[index]; }

protected:
    // The "anim" children of node, in order; false (logged with failText) at the first child
    // that cannot be made, keeping the children made so far.
    bool LoadChildren(const DataNode& node, AnimationManager& manager, const char* failText);

    std::vector<Animation*> children;  // owned, in data order
};

class AnimSequence : public AnimGroup {
public:
    bool Load(const DataNode& node, AnimationManager& manager) override;
    // Starts every child with the direction and goes back to the first.
    void Start(bool playForward) override;
    // Gives the current child the time and passes what it leaves to the next; returns 0.
    int Update(int ms) override;
    // Past the last child (an empty sequence is finished at once).
    bool IsFinished() const override;

    int GetCurrentIndex() const { return current; }

private:
    int current = 0;  // index of the child playing now
};

class CompositeAnim : public AnimGroup {
public:
    bool Load(const DataNode& node, AnimationManager& manager) override;
    void Start(bool playForward) override;
    // Every unfinished child gets the full time; returns 0.
    int Update(int ms) override;
    // All children finished (true without children).
    bool IsFinished() const override;
};
