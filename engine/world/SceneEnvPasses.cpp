// The shadow, projector and motion-blur passes of the world pass.

#include "engine/world/SceneEnv.h"

void SceneEnv::DrawShadowVolumes(const Vector3&) {}

void SceneEnv::DrawProjectedShadows(Camera&) {}

void SceneEnv::DrawProjectorPass(Camera&) {}

void SceneEnv::ApplyMotionBlur(Camera&, const std::int32_t*, const Vector3&, float, int) {}
