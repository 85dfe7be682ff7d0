#pragma once
// The sample car's picture and sounds, drawn and synthesised at build time into the run
// directory's "Resource/" (nothing of them is committed but this generator).
//
//     WriteSampleCarNodes("build/run/Resource");     // Car/Sample/*.nod through the mesh build
//     DrawSampleCarTextures("build/run/Resource");   // Car/Sample/*.tex, Car/Decal/*.tex
//     WriteSampleCarSounds("build/run/Resource");    // Sound/*.snd
//
// The car: a 4.4 x 1.8 x 1.3 m coupe (x right, y forward, z up, the origin on the ground under
// the centre of gravity) with its wheel locators at wheelbase 2.6 m and tracks 1.5 m, arm
// locators, "body" materials the paint colours, and a box collision shape; a tyre of radius
// 0.30 m and width 0.2 m; the rim in its details ("rim_H", "rim_L" with "rim_L.tex" and the blur
// textures "rim_B0".."rim_B3"); disc, glowing disc, caliper and hub; head and tail lights with
// connection points and their lit and brake meshes; a muffler with two "loc_boost" locators; the
// 256 x 256 "sample.tex" whose lower quarter holds the light and muffler textures (the car's
// "textureLayout"); a toy with "loc_toy" and its chain link; the driver; decal placements.
// Every output is written through the safe writer; the same run gives the same bytes.

#include <string>

class VrtWriter;

// Every node file of the car; false (logged) when one could not be built or written.
bool WriteSampleCarNodes(const std::string& resourceDirectory);
bool DrawSampleCarTextures(const std::string& resourceDirectory);
bool WriteSampleCarSounds(const std::string& resourceDirectory);
// All three.
bool WriteSampleCarAssets(const std::string& resourceDirectory);

// The body's export, with or without its wheel and arm locators (tests make a body without).
void MakeSampleCarBody(VrtWriter& out, bool wheelLocators);
// Builds an export through the mesh build into a node file at path.
bool SaveNodeFile(const VrtWriter& source, const std::string& path);
