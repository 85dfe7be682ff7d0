/*
 * Turns every contact pair the physics layer reports into flat records and into contacts on the
 * entities behind the two actors. One walk over the patches fills the patch records and both
 * entities' lists while summing the points for the pair record, which is pushed last.
 */
#include "world/ContactReport.h"

#include "world/Entity.h"

#include <cmath>

namespace {

Vector3 ToVector(const PhysicsVec3& v) { return Vector3{v.x, v.y, v.z}; }

}  // namespace

void ContactReport::OnContactNotify(const PhysicsContactPair& pair, std::uint32_t events)
{
    auto* a = static_cast<Entity*>(pair.actors[0]->GetUserData());
    auto* b = static_cast<Entity*>(pair.actors[1]->GetUserData());
    const PhysicsVec3& f = pair.sumNormalForce;
    ContactPairInfo info{&pair, a, b, std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z), events, {0, 0, 0}, {0, 0, 0}};
    Vector3 sum{0, 0, 0};
    int count = 0;
    for (int p = 0; p < pair.patchCount; ++p) {
        const PhysicsContactPatch& patch = pair.patches[p];
        Vector3 normal = ToVector(patch.normal);
        Vector3 last{0, 0, 0};
        for (int k = 0; k < patch.pointCount; ++k) {
            last = ToVector(pair.points[patch.firstPoint + k].position);
            sum += last;
            ++count;
        }
        info.normal = normal;
        patches.push_back(ContactPatchInfo{&pair, a, b, normal, events, last});
        // An actor without user data gives a null entity: the records keep the null, only the
        // entity's own list is skipped.
        if (a)
            a->AddContact(last, normal);
        if (b)
            b->AddContact(last, -normal);
    }
    // The mean weighs points, not patches: patches of 1 and 3 points divide by 4.
    if (count > 0)
        info.point = sum * (1.0f / float(count));
    pairs.push_back(info);
}

void ContactReport::Clear()
{
    pairs.clear();
    patches.clear();
}
