#pragma once
// NodePhysicsLink: the part of a scene-graph node that the physics world reads.
//
// An entity of the physics world holds its node through this interface (one reference) and
// walks it to build collision shapes: the node's local transform, its collision description and
// its children. The scene graph's Node implements it; tests implement it with small stand-ins.

#include "core/MathGeometry.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "core/RefObject.h"

class NodePhysicsData;

class NodePhysicsLink : public RefObject {
public:
    // The transform relative to the parent node.
    virtual const Matrix4& GetLocalTransform() const = 0;
    // The collision description; null when the node has none.
    virtual NodePhysicsData* GetPhysicsData() const = 0;
    virtual int GetChildCount() const = 0;
    virtual NodePhysicsLink* GetChild(int index) const = 0;  // index inside [0, GetChildCount())
};
