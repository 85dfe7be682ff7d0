#pragma once
// The first course, "course.harbourLoop": a closed oval by a harbour, written as the text exports
// the mesh build turns into the course's node files.
//
// Two 300 m straights joined by two bends of 100 m radius (about 1.23 km), driven counter-
// clockwise seen from above; 12 m of road with kerbs in the bends, grass, barriers on both
// sides; a pit lane inside the main straight that leaves and rejoins it before the start line;
// grandstands, a pit building, the start gantry with its lights, the harbour and the hills in
// the distance. The course node (MergeCore) carries the gates "trackpoint1".."trackpoint20"
// (checkpoints 1 to 4, 1 at the start line; 14 leads on to 15 or into the pit lane, 17 to 20,
// which rejoins at 16, the lap's last gate), "Grid01".."Grid12",
// "Pit01".."Pit12", "Camera1".."Camera3", "SunPosition" and one light.
//
//     WriteHarbourLoop("Asset/Course/HarbourLoop");   // every export of the course
//
// Everything is computed from the constants below, so the exports are the same on every run.

#include "core/Vector.h"
#include "tools/coursegen/CourseParts.h"

#include <string>
#include <vector>

namespace harbour_loop {

constexpr float kStraight = 300.0f;      // m, each straight
constexpr float kRadius = 100.0f;        // m, the bends' centreline radius
constexpr float kRoadHalfWidth = 6.0f;   // m
constexpr float kKerbWidth = 1.0f;       // m, in the bends
constexpr float kStartLine = 250.0f;     // m along the centreline from the main straight's start

// The centreline's length.
float Perimeter();
// The centreline point and the driving direction at distance s from the main straight's start.
void CentreAt(float s, Vector3* position, Vector3* direction);
// Where the lamps light the ground at night.
std::vector<course_parts::LightPool> NightLamps();

}  // namespace harbour_loop

// The ground the course's luminance maps cover ("luminanceArea" of course.harbourLoop).
constexpr course_parts::LuminanceArea kHarbourLightArea{-400.0f, -400.0f, 400.0f, 400.0f};

// Writes every export of the course into folder; false (logged) when a file cannot be written.
bool WriteHarbourLoop(const std::string& folder);
// Draws the course's icon (the oval seen from above) as a PNG picture, the source of the
// texture "icon.tex" ("Asset/Course/HarbourLoop/resource.g").
bool DrawHarbourLoopIcon(const std::string& path);
// Draws the course's luminance maps into folder ("light.png", "N_light.png").
bool DrawHarbourLoopLuminance(const std::string& folder);
// The course's snapshot for the licence centre (a 256 x 128 picture: sky over the harbour, the
// loop drawn across the water), written as PNG to path ("Course/HarbourLoop/Snapshot.png").
bool DrawHarbourLoopSnapshot(const std::string& path);
