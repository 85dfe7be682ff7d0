#pragma once
// CarGround: what the car's simulation asks of the world under it: one ray cast against the
// static ground, with the surface index and the normal of the hit.
//
// The simulator casts its wheel rays through it. SceneEnvGround answers from a scene
// environment's static meshes (SceneEnv::Raycast); tests and benchmarks give the model an
// analytic ground of their own.
//
//   SceneEnvGround ground(env);
//   simulator.Step(seconds, forces, ground);

#include "core/Vector.h"

#include <cstdint>

class SceneEnv;

struct GroundHit {
    float distance;         // m along the ray
    std::uint32_t surface;  // the surface value of the ground hit (0..9 for a sound course)
    Vector3 normal;         // world, facing the ray's origin
};

class CarGround {
public:
    // The closest hit within maxDistance of the ray from origin along the unit direction.
    virtual bool CastRay(const Vector3& origin, const Vector3& direction, float maxDistance, GroundHit* hit) = 0;

protected:
    ~CarGround() = default;
};

// The static ground of a scene environment; a null environment has no ground.
class SceneEnvGround final : public CarGround {
public:
    explicit SceneEnvGround(SceneEnv* env) : env(env) {}
    bool CastRay(const Vector3& origin, const Vector3& direction, float maxDistance, GroundHit* hit) override;

private:
    SceneEnv* env;
};
