#pragma once
// The flat test road: 6 km long (along +y) and 400 m wide, level at z = 0, surface "road".
//
// A static entity of the environment (flags 1, the kind ray casts report for world geometry)
// whose node carries the road as one triangle mesh, so that wheel rays read its surface. Tests,
// benchmarks and the trace tool drive their cars on it; cars start near the origin and head
// along +y.
//
//   Entity* road = BuildFlatRoad(*env);   // the environment owns it

#include "car/SurfaceParams.h"
#include "core/Vector.h"

#include <cstdint>
#include <vector>

class Entity;
class SceneEnv;

constexpr float kFlatRoadLength = 6000.0f;  // m along y
constexpr float kFlatRoadWidth = 400.0f;    // m along x
constexpr float kFlatRoadStartY = -100.0f;  // m: the road runs from here to here + length
constexpr float kFlatRoadCell = 100.0f;     // m between the mesh's grid lines

// The road entity, or null (after a log line) when its mesh cannot be made.
Entity* BuildFlatRoad(SceneEnv& env, SurfaceType surface = kSurfaceRoad);

// A static world entity (flags 1) of one triangle mesh of the given surface, its bounds those of
// the points: the road above, the AI's oval, walls and blocks placed by tests. Null (logged)
// when the mesh cannot be made.
Entity* BuildStaticMesh(SceneEnv& env, const std::vector<Vector3>& points, const std::vector<std::uint32_t>& triangles,
                        SurfaceType surface = kSurfaceRoad);
