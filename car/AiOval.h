#pragma once
// The AI test oval: a 600 m oval course built in code for the AI driver's tests, benchmarks and
// tools. Two 150 m straights along y (the start straight at x = +47.75 m driven toward +y) joined
// by two half circles of radius 47.75 m, driven counter-clockwise seen from above (every bend
// turns left); a road 14 m wide at z = 0 with walls 1.2 m high along both edges, all one
// triangle mesh of one static course entity (flags 1).
//
//   Entity* course = BuildAiOval(*env);
//   OvalPose pose = OvalCentreline(distance);     // distance along the centreline, any value

#include "core/Vector.h"

#include <cstdint>
#include <vector>

class Entity;
class SceneEnv;

constexpr float kOvalStraight = 150.0f;       // m
constexpr float kOvalRadius = 47.75f;         // m of the centreline's bends
constexpr float kOvalHalfWidth = 7.0f;        // m from the centreline to a wall
constexpr float kOvalWallHeight = 1.2f;       // m
constexpr float kOvalLength = 2.0f * kOvalStraight + 2.0f * 3.14159265358979f * kOvalRadius;  // about 600 m

struct OvalPose {
    Vector3 position;  // on the centreline, z = 0
    Vector3 heading;   // unit, the driving direction
};

// The centreline at distance (wrapped into one lap); distance 0 is the start of the start straight.
OvalPose OvalCentreline(float distance);

// The course entity, or null (after a log line) when its mesh cannot be made.
Entity* BuildAiOval(SceneEnv& env);
