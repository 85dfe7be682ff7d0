#pragma once
// The AI oval picture: two AI cars race on the test oval (the second with 1.3 times the torque,
// starting 15 m behind the first) and the oval is drawn from above: road and walls, the main
// line as dots coloured by target speed (blue slowest, red fastest), and each car's path (car 1
// yellow, car 2 green).
//
//   OvalRace race;
//   if (RunOvalRace(60000, race)) {
//       int width = 0, height = 0;
//       std::vector<unsigned char> rgba = DrawOvalPicture(race, width, height);
//   }
//   WriteOvalPicture("oval.png", 60000, &race);   // both steps, and the PNG file
//
// The physics SDK and the data root (surfaces) must exist.

#include "car/ReferenceLine.h"
#include "core/Vector.h"

#include <vector>

class RaceWorld;

struct OvalRace {
    ReferenceLine line;                        // the main line both cars drove
    std::vector<std::vector<Vector3>> paths;   // per car, its position every 50 ms
    int resets = 0;                            // times a car was put back on the course
};

constexpr float kOvalPicturePixelsPerMetre = 4.0f;
constexpr float kOvalPictureMargin = 10.0f;    // m around the oval's outer walls

// The oval's race (the main line, both cars on their slots, their AI drivers) in world; false,
// after a log line, when it cannot be made.
bool StartOvalRace(RaceWorld& world);

// Races the two cars for ms of simulated time; false, after a log line, when the oval, the
// cars or the line cannot be made.
bool RunOvalRace(int ms, OvalRace& race);

// The picture as width x height RGBA pixels, rows bottom-up (y up in the world is up in it).
std::vector<unsigned char> DrawOvalPicture(const OvalRace& race, int& width, int& height);
// Where the world point lands in the picture (column, row counted from the bottom).
void OvalPicturePixel(const Vector3& point, int& column, int& row);
// The colour of a target speed between the line's slowest and fastest: blue to red.
void SpeedColour(float speed, float slowest, float fastest, unsigned char rgb[3]);

// Races for ms and writes the picture to path through the safe writer; false after a log line.
bool WriteOvalPicture(const char* path, int ms, OvalRace* race = nullptr);
