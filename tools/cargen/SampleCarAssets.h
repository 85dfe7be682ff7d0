#pragma once
// The sample car's picture and sounds, drawn by the program instead of a modelling tool.
//
// Two halves, as the course generator has them:
//   - WriteSampleCarExports writes the car's text mesh exports (".vrt") into a folder of the
//     repository (Asset/Car/Sample/); they are committed, and the mesh build turns them into the
//     node files the car data names ("body.nod", "tire.nod", "rim_H.nod" ...).
//   - WriteSampleCarSources draws the car's pictures (".tga") into "Car/Sample/" and writes its
//     sounds (".wav") into "Sound/Car/", and the race's signal tones into "Sound/Race/"
//     ("countdown", "start", "gasWarning": the data's "sound.countdown", ...), of a source asset
//     tree; the build runs it on the tree
//     beside the run directory, whose resource build makes them into the ".tex" and ".snd"
//     files the game reads (Asset/Car/Sample/resource.g, Asset/Sound/*/resource.g). Each
//     picture and each sound is one row of a table.
//
//     WriteSampleCarExports("Asset/Car/Sample");
//     WriteSampleCarSources("build/Asset");
//
// The car's frame: x to the right, y forward, z up, the ground at z = 0; the wheel centres at
// wheelbase 2.6 m and tracks 1.5 m, 0.3 m above the ground. Both write the same bytes on every
// run; each returns false after a log line naming the file it could not write.

#include <string>

// Geometry the car data and the tests rely on.
constexpr float kSampleWheelbase = 2.6f;
constexpr float kSampleTrack = 1.5f;
constexpr float kSampleTyreRadius = 0.3f;
constexpr float kSampleFrontAxle = 0.45f * kSampleWheelbase;  // y of the front wheels: the weight 55 % in front
constexpr int kSampleTextureSize = 256;                       // the car texture, square
// The livery band of the car texture, rows from the top: the lower body's sides (sill to waist,
// rear to front) show it at one texel per 1/58 m each way, so decal rectangles keep their shape.
constexpr int kSampleLiveryTop = 140;
constexpr int kSampleLiveryRows = 38;

bool WriteSampleCarExports(const std::string& folder);
bool WriteSampleCarSources(const std::string& assetDir);
