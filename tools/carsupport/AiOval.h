#pragma once
// The AI test oval: a 600 m oval course built in code for the AI driver's tests, benchmarks and
// tools. Two 150 m straights along y (the start straight at x = +47.75 m driven toward +y) joined
// by two half circles of radius 47.75 m, driven counter-clockwise seen from above (every bend
// turns left); a road 14 m wide at z = 0 with walls 1.2 m high along both edges, all one
// triangle mesh of one static course entity (flags 1).
//
// Built with its pit lane (BuildAiOval(env, true)), the outer wall steps out along the start
// straight to make room for a pit lane on the right of the road, kept apart from the road by a
// pit wall on the road's edge with an opening at each end: eight pit boxes one after another on
// the lane's centre, each with a marker pointing up the straight (+y). The plain oval (the
// default) keeps 7 m to both walls all the way round, for the tests that measure racing alone. The course record the AI reads (OvalCourse) holds the boxes and a lap
// list of one lap length; the track points (OvalTrackRoutes) stand on the centreline every 20 m,
// the last leading back to the first. The finish line (where a lap is counted) lies across the
// end of the start straight, just past the pit lane's exit, so a lap through the pit lane ends
// once the car is back on the centreline.
//
//   Entity* course = BuildAiOval(*env);
//   OvalPose pose = OvalCentreline(distance);     // distance along the centreline, any value
//   float lane = OvalPitLaneOffset(distance);     // m right of the centreline a pit lap drives

#include "car/AiCourse.h"
#include "car/TrackRoute.h"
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

// The pit lane along the start straight (distances along the centreline from the start line).
constexpr float kOvalPitHalfWidth = 16.0f;    // m from the centreline to the outer wall beside the lane
constexpr float kOvalPitWallStart = -30.0f;   // m: the outer wall starts to step out (in the last bend)
constexpr float kOvalPitWallFull = -10.0f;    // m: and is out from here to the end of the straight
constexpr float kOvalPitWallIn = 15.0f;       // m before the straight's end it steps back in over
constexpr float kOvalPitLaneOffset = 11.5f;   // m from the centreline to the lane's centre
constexpr float kOvalPitEntry = -35.0f;       // m: a pit lap starts to move over here (in the last bend)
constexpr float kOvalPitEntrySwing = 50.0f;   // m over which it moves across
constexpr float kOvalPitExit = 147.0f;        // m: and is back on the centreline here
constexpr float kOvalPitExitSwing = 30.0f;
constexpr int kOvalPitBoxes = 8;
constexpr float kOvalFirstBox = 52.0f;        // m: box 1
constexpr float kOvalBoxSpacing = 8.0f;       // m between two boxes
constexpr float kOvalPitWallFrom = 5.0f;      // m: the pit wall along the road's right edge
constexpr float kOvalPitWallTo = 120.0f;
constexpr float kOvalPitWallThickness = 0.3f; // m, outward from the road's edge
constexpr float kOvalTrackPointSpacing = 20.0f;
constexpr float kOvalFinishLine = kOvalPitExit;  // m along the centreline

struct OvalPose {
    Vector3 position;  // on the centreline, z = 0
    Vector3 heading;   // unit, the driving direction
};

// The centreline at distance (wrapped into one lap); distance 0 is the start of the start straight.
OvalPose OvalCentreline(float distance);

// The distance along the centreline (0 .. one lap) of the centreline point nearest to position.
float OvalDistanceAt(const Vector3& position);

// m from the centreline to the outer wall at distance on the oval with its pit lane (7, 16
// beside the pit lane, stepping between the two).
float OvalOuterHalfWidth(float distance);

// How far right of the centreline a lap through the pit lane runs at distance (0 off the lane,
// kOvalPitLaneOffset along it, a smooth swing in between).
float OvalPitLaneOffset(float distance);

// Pit box n (1 to 8) on the lane's centre; its marker points up the straight.
PitBox OvalPitBox(int n);

// The course record of the oval: its eight pit boxes, a lap list of one lap length, no jump mode.
AiCourse OvalCourse();

// The forward track points every 20 m of the centreline, each leading to the next and the last
// to the first; a car entering the course is put at the first.
TrackRoutes OvalTrackRoutes();

// The course entity, with the pit lane or without; null (after a log line) when its mesh cannot
// be made.
Entity* BuildAiOval(SceneEnv& env, bool pitLane = false);
