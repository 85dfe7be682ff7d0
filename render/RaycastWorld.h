#pragma once
// RaycastWorld: the world in which a camera controller looks for obstacles (the follow camera of
// the race and the orbit camera both keep in front of what a ray from their target hits). The
// scene environment stands behind it; tests put a wall there.

#include "core/Vector.h"

class RaycastWorld {
public:
    virtual ~RaycastWorld() = default;
    // The distance to the closest hit along the unit direction within maxDistance; false for none.
    virtual bool RaycastClosest(const Vector3& origin, const Vector3& direction, float maxDistance, float& distance) = 0;
};
