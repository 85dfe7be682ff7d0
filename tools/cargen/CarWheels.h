#pragma once
// A car's wheels as the generator draws them, each about the wheel's centre with the axle along x:
// the tyre (a revolved profile: tread with its grooves, rounded shoulders, sidewalls down to the
// bead the rim sits in), the rims (spokes in a dish inside a polished lip, on both faces, since
// the same rim turns on both sides of the car; the low detail a textured disc the rim pictures go
// on), the brake disc, the caliper and the hub.
//
// The tyre's box is the tyre's size the car model measures: its radius up and along, its half
// width across; its bead lies at the rim's radius of the tyre's data (orgWheelDiameter), where
// a larger rim moves it out.

#include "tools/cargen/ShapeMesh.h"

struct CarShape;

void BuildTyre(const CarShape& car, ShapeMesh& out);
// scale: the rim's size against the car's own (17 / 16 for the sample's 17-inch rim).
void BuildRimHigh(const CarShape& car, float scale, ShapeMesh& out);
void BuildRimLow(const CarShape& car, float scale, ShapeMesh& out);
void BuildDisc(const CarShape& car, const char* material, ShapeMesh& out);
void BuildCaliper(const CarShape& car, ShapeMesh& out);
