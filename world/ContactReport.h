#pragma once
// ContactReport: the records of the contacts the main physics scene reported in the last step.
//
// The physics world of a scene installs it in its main scene and empties it before every step;
// during the step it receives the pairs that asked for reports (ScenePhysics::EnableContactReport)
// and keeps one record per pair and one per contact patch, and gives every patch to both entities
// (entity A the patch normal, entity B its negation). The records stay valid until the next step.

#include "core/MathGeometry.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "platform/Physics.h"

#include <cstdint>
#include <vector>

class Entity;

struct ContactPairInfo {
    const PhysicsContactPair* pair;  // the layer's pair; valid only during the step
    Entity* entityA;                 // owner of the pair's first actor
    Entity* entityB;                 // owner of the second
    float normalForce;               // N, the length of the pair's summed normal force
    std::uint32_t events;            // PhysicsContactEvent bits
    Vector3 point;                   // mean of every contact point; zero without points
    Vector3 normal;                  // normal of the last patch, pushing A away from B
};

struct ContactPatchInfo {
    const PhysicsContactPair* pair;
    Entity* entityA;
    Entity* entityB;
    Vector3 normal;
    std::uint32_t events;
    Vector3 point;  // the last contact point of the patch
};

class ContactReport final : public PhysicsContactReport {
public:
    void OnContactNotify(const PhysicsContactPair& pair, std::uint32_t events) override;
    void Clear();

    std::vector<ContactPairInfo> pairs;
    std::vector<ContactPatchInfo> patches;
};
