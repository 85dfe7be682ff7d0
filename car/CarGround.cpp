/*
 * Passes the simulator's ground rays on to the scene environment and copies the hit out; on a
 * miss, hit is left untouched.
 */
#include "car/CarGround.h"

#include "world/SceneEnv.h"

bool SceneEnvGround::CastRay(const Vector3& origin, const Vector3& direction, float maxDistance, GroundHit* hit)
{
    if (!env)
        return false;
    RaycastHit found;
    if (!env->Raycast(origin, direction, maxDistance, &found))
        return false;
    hit->distance = found.distance;
    hit->surface = found.surface;
    hit->normal = found.normal;
    return true;
}
