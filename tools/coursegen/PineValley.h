#pragma once
// The second circuit, "course.pineValley": a short, twisting lap in a clearing among pines,
// written as the text exports the mesh build turns into the course's node files.
//
// Driven counter-clockwise seen from above, from the main straight's start at (-180, 0) heading
// east (+x): 280 m of main straight, a left hairpin of 25 m radius, 100 m back west, a right
// bend of 30 m radius, the esses (right, left, right, 40 m radius, 40 degrees, 80 degrees, 40
// degrees) heading north, a left bend of 50 m, the top straight west, two left bends of 50 m
// joined by the west straight, back onto the main straight: about 1.12 km. 12 m of road with
// kerbs in the bends, grass, barriers 16 m either side of the centreline; the pit lane runs
// north of the main straight, leaves it after the last bend and rejoins it before the start
// line. The course node (MergeCore) carries the gates "trackpoint1".."trackpoint24"
// (checkpoints 1 to 4, 1 at the start line; 18 leads on to 19 or into the pit lane, 21 to 24,
// which rejoin at 20, the lap's last gate), "Grid01".."Grid12", "Pit01".."Pit12",
// "Camera1".."Camera4", "SunPosition" and one light.
//
//     WritePineValley("Asset/Course/PineValley");   // every export of the course
//
// Everything is computed from the constants below, so the exports are the same on every run.

#include "core/Vector.h"
#include "tools/coursegen/CourseParts.h"

#include <string>
#include <vector>

namespace pine_valley {

constexpr float kRoadHalfWidth = 6.0f;    // m
constexpr float kKerbWidth = 1.0f;        // m, in the bends
constexpr float kWallOffset = 16.0f;      // m either side of the centreline
constexpr float kStartLineX = 30.0f;      // m east on the main straight (y = 0)
constexpr float kPitLaneY = 18.0f;        // the pit lane's middle, north of the main straight
constexpr float kHairpinRadius = 25.0f;   // m

// The centreline's length.
float Perimeter();
// The centreline point and the driving direction at distance s from the main straight's start.
void CentreAt(float s, Vector3* position, Vector3* direction);

}  // namespace pine_valley

// Writes every export of the course into folder; false (logged) when a file cannot be written.
bool WritePineValley(const std::string& folder);
// Draws the course's icon (the lap seen from above) as a PNG picture, the source of the texture
// "icon.tex" ("Asset/Course/PineValley/resource.g").
bool DrawPineValleyIcon(const std::string& path);
// The ground the course's luminance maps cover ("luminanceArea" of course.pineValley).
constexpr course_parts::LuminanceArea kPineValleyLightArea{-320.0f, -160.0f, 240.0f, 400.0f};
// Draws the course's luminance maps into folder ("light.png", "N_light.png"): at night the main
// straight under the stand's floodlights and the pit lane are lit, the forest is dark.
bool DrawPineValleyLuminance(const std::string& folder);
