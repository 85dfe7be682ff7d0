#pragma once
// The city circuit, "course.nightCity": a lap round a block of towers, raced both ways round at
// once by two sides (the course's dual mode), written as the text exports the mesh build turns
// into the course's node files.
//
// Driven counter-clockwise seen from above by the first side, from (-175, 0) heading east: 350 m
// of the south street, a left corner of 30 m radius, 150 m of the east street, the north street
// (350 m) and the west street, each joined by the same corner: about 1.19 km. The street is 18 m
// wide, split by a low median: each side drives the lane on its right, the first side's lane the
// outer one. Barriers stand 11 m either side of the centreline, the towers behind them and in the
// block. The course node (MergeCore) carries the first side's gates "trackpoint1".."trackpoint26"
// (its lap line at x = 0 on the south street) and the second side's "rtrackpoint1".."rtrackpoint26"
// (its lap line at x = 0 on the north street, driven eastwards), each side's 4 checkpoints,
// "Grid01".."Grid12" behind the first side's line, "rGrid01".."rGrid12" behind the second's,
// "Camera1".."Camera4", "SunPosition" and one light.
//
//     WriteNightCity("Asset/Course/NightCity");   // every export of the course
//
// Everything is computed from the constants below, so the exports are the same on every run.

#include "core/Vector.h"
#include "tools/coursegen/CourseParts.h"

#include <string>
#include <vector>

namespace night_city {

constexpr float kRoadHalfWidth = 9.0f;    // m
constexpr float kLaneOffset = 4.6f;       // m from the centreline to a lane's middle
constexpr float kWallOffset = 11.0f;      // m either side of the centreline
constexpr float kNorthStreetY = 210.0f;   // the north street's centreline
constexpr float kCornerRadius = 30.0f;    // m

// The centreline's length.
float Perimeter();
// The centreline point and the first side's driving direction at distance s from (-175, 0).
void CentreAt(float s, Vector3* position, Vector3* direction);

}  // namespace night_city

// Writes every export of the course into folder; false (logged) when a file cannot be written.
bool WriteNightCity(const std::string& folder);
// Draws the course's icon (the lap seen from above) as a PNG picture, the source of the texture
// "icon.tex" ("Asset/Course/NightCity/resource.g").
bool DrawNightCityIcon(const std::string& path);
// The ground the course's luminance maps cover ("luminanceArea" of course.nightCity).
constexpr course_parts::LuminanceArea kNightCityLightArea{-350.0f, -160.0f, 350.0f, 540.0f};
// Draws the course's luminance maps into folder ("light.png", "N_light.png"): at night the street
// lamps, one every 30 m on alternate sides of the street, and the start gantries.
bool DrawNightCityLuminance(const std::string& folder);
