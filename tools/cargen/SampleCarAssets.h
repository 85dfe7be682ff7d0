#pragma once
// The sample car's picture and sounds, drawn by the program instead of a modelling tool.
//
// Two halves, as the course generator has them:
//   - WriteSampleCarExports writes the car's text mesh exports (".vrt") into a folder of the
//     repository (Asset/Car/Sample/); they are committed, and the mesh build turns them into the
//     node files the car data names ("body.nod", "tire.nod", "rim_H.nod" ...).
//   - DrawSampleCarResources draws the car's pictures (".tex") into "Car/Sample/" and writes its
//     sounds (".snd") into "Sound/Car/" of a resource directory; the build runs it.
//
//     WriteSampleCarExports("Asset/Car/Sample");
//     DrawSampleCarResources("build/run/Resource");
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

bool WriteSampleCarExports(const std::string& folder);
bool DrawSampleCarResources(const std::string& resourceDir);
// The race's signal tones into "Sound/Race/" of a resource directory: "countdown.snd",
// "start.snd" and "gasWarning.snd" (the data's "sound.countdown", "sound.start" and
// "sound.gasWarning").
bool WriteRaceSignalSounds(const std::string& resourceDir);
