#pragma once
// A car's body as the dealer's cars wear it: a loft of cross-sections along the car (a rounded
// lower body with wheel arches cut into its sides, the cabin's glass and roof rising out of it),
// closed at both ends, with what sits on it: bumpers, grille, number plates, door mirrors, the
// sills' and arches' dark trim. What lies on the body (lamps, the livery, decal placements) is
// laid onto its surface by casting rays at it (ShapeMesh::Raycast), so it follows the curves.
//
//     ShapeMesh body, shell;
//     BuildBody(car, body, &shell);          // paint, glass, trim, chrome ... groups
//     ShapeMesh hull;
//     BuildShadowHull(car, hull);            // the few faces the stencil shadow is cast from
//     ShapeMesh lens;
//     DrapeLamp(car, shell, true, 0.004f, 0.0f, limit, "material.car.sampleLamp", true, lens);
//
// Everything is computed from the car's shape alone. The body's box is the car's physical box:
// its ends, sides, sill and roof are where the car data's collision box and measured size expect
// them (see BodyBox), so a new look leaves the car's physics as it was.

#include "core/MathGeometry.h"
#include "tools/cargen/ShapeMesh.h"

#include <string>

struct CarShape;

// The box the body's meshes fill exactly: the bumpers' faces 4 cm beyond the body's ends, the
// widest point 2 cm beyond its half width, from the sill to the roof.
BoundingBox BodyBox(const CarShape& car);

// The body; shell (when given) gets the loft alone, before what sits on it, for laying the lamps,
// the livery and the decal placements onto.
void BuildBody(const CarShape& car, ShapeMesh& body, ShapeMesh* shell = nullptr);
// A closed, coarse copy of the body for its stencil shadow (hidden when drawn).
void BuildShadowHull(const CarShape& car, ShapeMesh& hull);

// The lamps laid onto the body: the head lamps on its front, the tail lamps on its back, each
// within the car's lamp band (lampLow..lampHigh, lampInner..lampOuter either side), lifted off
// the surface by lift along the car's length; their texture coordinates span the lamp's picture
// in the car's texture (the layout's "headlight" or "taillight" rectangle) when textured. A lamp
// never reaches past limit along the car. With skirt, walls of that material close the gap
// between the lifted lens and the body.
void DrapeLamp(const CarShape& car, const ShapeMesh& body, bool front, float lift, float grow, float limit,
               const std::string& material, bool textured, ShapeMesh& out, const char* skirt = nullptr);

// How far the bumpers' bars stand out of the body's ends: the body's shell ends this much short
// of the box, the bars reach it.
constexpr float kBumperBarDepth = 0.015f;

// The livery skin: the body's painted sides (its own facets, lifted by offset along their
// normals), showing the car texture's livery band from the sill to the waist (left to right: rear
// to front on the right side, front to rear on the left).
void DrapeLivery(const CarShape& car, const ShapeMesh& body, float offset, const std::string& material, ShapeMesh& out);

// A decal placement: a patch of the side (side -1 left, +1 right) around (y, z), halfLength by
// halfHeight, lifted by 2 mm, its picture upright and reading from the front on both sides.
void DrapeSideDecal(const ShapeMesh& body, float side, float y, float z, float halfLength, float halfHeight,
                    const std::string& material, ShapeMesh& out);
