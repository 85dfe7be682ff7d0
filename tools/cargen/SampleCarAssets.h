#pragma once
// The cars' pictures and sounds, drawn by the program instead of a modelling tool: the sample
// coupe and the other cars of the dealer, each one shape (CarShape) drawn by the same code.
//
// Two halves, as the course generator has them:
//   - WriteCarExports writes a car's text mesh exports (".vrt") into its folder of the
//     repository (Asset/Car/<folder>/); they are committed, and the mesh build turns them into
//     the node files the car data names ("body.nod", "tire.nod", "rim_H.nod" ...).
//     WriteSampleCarExports is the sample's.
//   - WriteSampleCarSources draws every car's pictures (".tga") into "Car/<folder>/", the toys'
//     shop pictures into "toy/", and writes the cars' sounds (".wav") into "Sound/Car/", and
//     the race's signal tones into "Sound/Race/" ("countdown", "start", "gasWarning": the
//     data's "sound.countdown", ...), of a source asset tree; the build runs it on the tree
//     beside the run directory, whose resource build makes them into the ".tex" and ".snd"
//     files the game reads (Asset/Car/*/resource.g, Asset/Sound/*/resource.g). Each picture and
//     each sound is one row of a table.
//
//     for (const CarShape& car : kCarShapes)
//         WriteCarExports(car, "Asset/Car/" + std::string(car.folder));
//     WriteSampleCarSources("build/Asset");
//
// A car's frame: x to the right, y forward, z up, the ground at z = 0; the body's origin lies
// between the axles (the sample's wheel centres at wheelbase 2.6 m and tracks 1.5 m, 0.3 m
// above the ground). Both write the same bytes on every run; each returns false after a log
// line naming the file it could not write.

#include <cstdint>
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

// A knot of a profile along the car: the value at y (m, the car's frame). Profiles are smooth
// curves through their knots (monotone between them: no overshoot past a knot).
struct ProfileKnot {
    float y;
    float value;
};
constexpr int kMaxProfileKnots = 8;
struct Profile {
    ProfileKnot knots[kMaxProfileKnots];
    int count;
};

// The lines a body is drawn along, seen from the side and from above. Heights are at the car's
// centreline unless said otherwise.
struct BodyLines {
    Profile deck;          // the lower body's top: bonnet in front, boot or tail behind
    Profile belt;          // the shoulder: where the sides meet the top (the windows' sills)
    Profile roof;          // the roof over the cabin
    float rearGlassFoot;   // y where the rear window meets the tail (the cabin ends)
    float rearGlassTop;    // y where it meets the roof
    float screenTop;       // y where the windscreen meets the roof (its foot: Windscreen())
    float sideGlassRear;   // the side windows' extent
    float sideGlassFront;
    float pillarB;         // y of the middle pillar, or a value behind the car for none
    float pillarC;         // y of a pillar between rear door and rear quarter window, or none
    float tumblehome;      // how far the glass leans in from its sill to the roof (m)
    float flare;           // how far the arches stand out over the doors (m)
    float tuck;            // share of the width the sill tucks in
    float frontRound;      // plan-view rounding of the nose and of the tail (m of length)
    float rearRound;
    float endWidth;        // the end faces' half width as a share of the body's
    float frontRake;       // how far the nose's top edge leans back from the bumper (m)
    float rearRake;
    float bumperHeight;    // where the bumpers stand farthest out
    bool cladding;         // dark sills, arch flares and bumpers (an off-roader's)
    bool roofRails;
    int spokes;            // of the rims
    int face;              // the front's grille: 0 slim over a wide intake, 1 small, 2 tall and barred
};

// One car's shape. Lengths in metres.
struct CarShape {
    const char* folder;          // under "Car/" of the asset tree
    const char* texture;         // the car texture's picture ("<texture>.tga"), the data's dynamicTexture
    float wheelbase;
    float track;
    float frontAxle;             // y of the front wheels
    float tyreRadius;
    float tyreHalfWidth;
    float rimScale;              // the rims' size against the sample's 16-inch one (radius 0.2 m)
    float frontOverhang;         // body ahead of the front axle
    float rearOverhang;          // body behind the rear axle
    float halfWidth;
    float sillHeight;            // the body's underside
    float waistHeight;           // the top of the lower body (the bonnet)
    float roofHeight;
    float glassRearInset;        // the cabin's glass from the body's rear end
    float glassFrontInset;       // the windscreen's foot from the body's front end
    float lampLow, lampHigh;     // the lamps' band
    float lampInner, lampOuter;  // the lamps' span from the middle
    float mass;                  // kg: the body's physics shape
    std::uint8_t paint[3];       // the body's colour in the shop's pictures (icon, screen)
    bool roomMirror;             // draws a room mirror of its own (roomMirrorMask, roomMirrorFrame)
    float mirrorLeft, mirrorRight, mirrorBottom, mirrorTop;  // its glass, in screen units (see part/roomMirror.g)
    float rimInches;             // the tyre's bead: the data's orgWheelDiameter
    BodyLines lines;
};

// The dealer's cars: the sample coupe, the light front-driven hatchback, the heavy four-wheel-
// driven estate.
extern const CarShape kCarShapes[3];

bool WriteCarExports(const CarShape& car, const std::string& folder);
bool WriteSampleCarExports(const std::string& folder);
bool WriteSampleCarSources(const std::string& assetDir);
