#pragma once
// The jump course, "course.jumpField": a straight run-up over a ramp onto a landing field, raced
// as a jump contest (one car at a time), written as the text exports the mesh build turns into the
// course's node files.
//
// Driving north (+y): 50 m of road from the start gate (a car reaches the lip in about six
// seconds of its eight), a ramp of 20 m rising to 2.5 m whose lip is the jump gate, a landing
// field of 40 m by 170 m marked every 10 m, and a barrier across its end. The course node (MergeCore) carries the gates "trackpoint1".."trackpoint6" (1 the start
// gate, 2 and 3 on the run-up, 4 the jump gate at the lip, 5 and 6 on the landing field; no lap
// line: a jump is no lap), "Grid01".."Grid12" (all on the start gate: only one car is out at a
// time), "Camera1".."Camera2", "SunPosition" and one light. The course data's jump block names
// gate 0 as the start and gate 3 as the jump.
//
//     WriteJumpField("Asset/Course/JumpField");   // every export of the course
//
// Everything is computed from the constants below, so the exports are the same on every run.

#include <string>

namespace jump_field {

constexpr float kRoadHalfWidth = 6.0f;     // m, the run-up
constexpr float kRampStart = 50.0f;        // m north of the start gate
constexpr float kRampLip = 70.0f;          // the jump gate
constexpr float kRampHeight = 2.5f;        // m at the lip
constexpr float kFieldHalfWidth = 20.0f;   // m, the landing field
constexpr float kFieldEnd = 240.0f;        // the barrier across the field's end
constexpr int kStartGateIndex = 0;
constexpr int kJumpGateIndex = 3;

}  // namespace jump_field

// Writes every export of the course into folder; false (logged) when a file cannot be written.
bool WriteJumpField(const std::string& folder);
// Draws the course's icon (the run-up, ramp and field seen from above) as a PNG picture, the
// source of the texture "icon.tex" ("Asset/Course/JumpField/resource.g").
bool DrawJumpFieldIcon(const std::string& path);
