#pragma once
// EffectNode: the scene node through which an EffectSystem's particles reach the screen.
//
// Its submission records the node's model-view matrix and the camera's projection for the
// particle system (and one step of the view history that screen trails follow) and queues the
// whole system as one drawable in the "particle" layer; its Draw draws every particle. The system
// makes its node; the scene attaches it (EffectSystem::GetNode) like any other node.
//
// A node that outlives its system draws nothing. Main thread only.

#include "render/Drawable.h"
#include "render/Node.h"

class EffectSystem;

class EffectNode : public Node, public Drawable {
public:
    explicit EffectNode(EffectSystem* owner) : system(owner) {}

    void Submit(RenderQueue& queue, const Matrix4& parentWorld) override;
    void Draw() override;

    EffectSystem* GetSystem() const { return system; }
    // The system is going away.
    void Detach() { system = nullptr; }

private:
    EffectSystem* system;  // not owned
};
