#pragma once
// The parts every course generator builds the same way: the course's materials, the road sampled
// along its centreline, bands, kerbs, barrier walls, the pit lane, the start line and ground laid
// on it, grandstands and their crowds, the gates, grid places and pits as locators, the start
// lights and the pit crew's frame, and the writing of a course's export files. A generator
// describes its own course (its centreline, where things stand) and hands those facts to these
// parts:
//
//     const std::vector<CentreSample> samples = SampleCentreline(kSections, &CentreAt, 20.0, 4.0);
//     AddBand(out, kRoad, samples, -kRoadHalfWidth, kRoadHalfWidth, 0.0f);
//     AddGateLocators(out, MakeGates());
//     return SaveCourseFiles(folder, {.mergeCore = &MergeCore, ..., .signal = &Signal});
//
// Every part is computed from its arguments alone, so the exports stay the same on every run.

#include "core/Matrix.h"
#include "core/Vector.h"
#include "tools/coursegen/VrtWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace course_parts {

// The course materials ("material.course.*" in Data/material.g).
const std::string kRoad = "material.course.road";
const std::string kKerbRed = "material.course.kerbRed";
const std::string kKerbWhite = "material.course.kerbWhite";
const std::string kGrass = "material.course.grass";
const std::string kBarrier = "material.course.barrier";
const std::string kPitLane = "material.course.pitLane";
const std::string kStartLineMaterial = "material.course.startLine";
const std::string kBuilding = "material.course.building";
const std::string kRoof = "material.course.roof";
const std::string kGrandstand = "material.course.grandstand";
const std::string kCrowdA = "material.course.crowdA";
const std::string kCrowdB = "material.course.crowdB";
const std::string kFarGround = "material.course.farGround";
const std::string kGantry = "material.course.gantry";
const std::string kLampRed = "material.course.lampRed";
const std::string kLampYellow = "material.course.lampYellow";
const std::string kLampGreen = "material.course.lampGreen";
const std::string kPitStop = "material.course.pitStop";
const std::string kMiniMap = "material.course.miniMap";
// The trackside's dressing (textured with Course/Common's pictures): sponsors' boards and the red
// and white band on the barriers, the grandstands' seats and crowds, the start gantry's
// chequered banner and the start lights' housing.
const std::string kBoards = "material.course.boards";
const std::string kBarrierStripe = "material.course.barrierStripe";
const std::string kSeatA = "material.course.seatA";
const std::string kSeatB = "material.course.seatB";
const std::string kCrowd = "material.course.crowd";
const std::string kGantryBanner = "material.course.gantryBanner";
const std::string kLampHousing = "material.course.lampHousing";
const std::string kCone = "material.course.cone";
const std::string kConeBand = "material.course.coneBand";
const std::string kConeFoot = "material.course.coneFoot";
const std::string kStopBoxPaint = "material.course.stopBox";

constexpr float kGroundDrop = 0.04f;         // m: the grass lies this far below the road
constexpr float kLocatorHeight = 0.5f;       // m: gates, grid and pits stand this far above the surface
constexpr float kWallHeight = 1.2f;          // m, every barrier
constexpr float kWallHalfThickness = 0.25f;  // m

// A point of the centreline with its driving direction.
struct CentreSample {
    Vector3 position;
    Vector3 direction;
    bool bend;  // inside a bend (not its first sample): kerbs run beside it
    float s;    // m along the centreline
};

// A stretch of the centreline: its length and whether it bends.
struct CentreSection {
    double length;  // m
    bool bend;
};

// A course's centreline: the point and the driving direction at distance s from its start.
using CentreFunction = void (*)(float s, Vector3* position, Vector3* direction);

// The direction to the left of direction, in the ground plane.
Vector3 LeftOf(const Vector3& direction);
// A translation to (x, y, z).
Matrix4 At(float x, float y, float z);
// A frame at position whose y axis is forward and z axis up (x points to the right).
Matrix4 Frame(const Vector3& position, const Vector3& forward, const Vector3& up = Vector3(0, 0, 1));

// A piece of a lap of constant curvature (1/m, positive turning left).
struct ArcPiece {
    double length;     // m
    double curvature;
};
// The length of a lap of pieces.
double PiecesLength(const ArcPiece* pieces, int count);
// The point and the driving direction at distance (taken round the lap) along a lap of pieces that
// starts at (startX, 0) heading east (+x).
void CentreAlongPieces(const ArcPiece* pieces, int count, double startX, float distance, Vector3* position,
                       Vector3* direction);
// A course's icon: the lap drawn from above as a PNG picture of size x size pixels, scale pixels a
// metre about middle, in lineColour on background (both blue, green, red).
bool DrawLapIcon(const std::string& path, CentreFunction centreAt, float perimeter, const Vector3& middle, float scale,
                 const std::uint8_t (&background)[3], const std::uint8_t (&lineColour)[3], int size = 64);

// The centreline sampled section by section, each straight in steps of about straightStep, each
// bend of about bendStep; the last sample is the one before the start.
std::vector<CentreSample> SampleCentreline(const std::vector<CentreSection>& sections, CentreFunction centreAt,
                                           double straightStep, double bendStep);

// A flat rectangle at height z, facing up.
void AddFlatQuad(VrtWriter& out, const std::string& material, float x0, float y0, float x1, float y1, float z);
// A band along the samples between two lateral offsets (positive to the left), at height z,
// facing up; the last segment closes the loop.
void AddBand(VrtWriter& out, const std::string& material, const std::vector<CentreSample>& samples, float from,
             float to, float z);
// Kerbs of alternating colour, kerbWidth wide, on both edges of the bends of a road
// roadHalfWidth either side of the samples.
void AddKerbs(VrtWriter& out, const std::vector<CentreSample>& samples, float roadHalfWidth, float kerbWidth);
// A barrier wall along the samples at a lateral offset each (positive to the left): both faces
// and the top, which the cars hit; on the face towards the road sponsors' boards and a red and
// white band along the top, which they do not.
void AddWall(VrtWriter& out, const std::vector<CentreSample>& samples,
             const std::function<float(const CentreSample&)>& offsetOf);
// The start line across a road roadHalfWidth either side of line, 1 m deep.
void AddStartLine(VrtWriter& out, const Vector3& line, float roadHalfWidth);
// The pit lane's surface through the points on its right and on its left edge, in driving order
// (off the road, along the lane, back onto the road).
void AddPitLaneSurface(VrtWriter& out, const Vector3 (&right)[4], const Vector3 (&left)[4]);
// A flat grid of cells at height z over the rectangle, facing up.
void AddGroundGrid(VrtWriter& out, const std::string& material, float x0, float y0, float x1, float y1, float cell,
                   float z);
// The world's edge made solid: a barrier round the rectangle (x0, y0) .. (x1, y1) of the driven
// ground, so that a car leaving the course meets a wall there instead of falling off the ground
// into nothing.
void AddBoundary(VrtWriter& out, float x0, float y0, float x1, float y1);

// A gate of the course node: "trackpoint<n>", n from 1 in the order given.
struct Gate {
    Vector3 position;
    Vector3 direction;
    float halfWidth;         // m
    int checkpoint;          // 1..4, 0 for none
    bool pit;
    int sign;                // the corner sign the driver meets next, 0 for none
    std::vector<int> nexts;  // gate numbers
};

// A gate on a circuit's main path: where it stands along the centreline and what it marks.
struct MainGate {
    float s;         // m along the centreline
    int checkpoint;  // 1..4, 0 for none
    int sign;        // the corner sign the driver meets next, 0 for none
};

// A gate of the pit lane: where it stands on the ground and the way the cars drive through it.
struct PitGate {
    float x, y;
    float dx = 1.0f, dy = 0.0f;   // the heading (not normalised); east unless given
};

// A circuit's gates: first the main path's along centreAt, halfWidth either side, numbered from 1
// (the last, the lap's end, leads back to the start line; splitGate leads on along the road or
// into the pit lane); then the pit lane's, pitHalfWidth either side, in driving order, the last
// rejoining the main path at the lap's end.
std::vector<Gate> CircuitGates(const std::vector<MainGate>& mainGates, CentreFunction centreAt, float halfWidth,
                               int splitGate, const std::vector<PitGate>& pitGates, float pitHalfWidth);
// A gate locator's attributes: half widths, checkpoint, pit, sign and the gates that follow (named
// prefix<n>).
std::vector<std::string> GateAttributes(float halfWidth, int checkpoint, bool pit, int sign,
                                        const std::vector<int>& nexts, const std::string& prefix = "trackpoint");
// The gates as locators "trackpoint1".. (the second side of a course raced both ways round:
// "rtrackpoint1"..), each facing its direction.
void AddGateLocators(VrtWriter& out, const std::vector<Gate>& gates, const std::string& prefix = "trackpoint");
// The locators prefix01..prefix<count> ("Grid01", "Pit01"), numbered from 1, at frameOf(n).
void AddNumberedLocators(VrtWriter& out, const char* prefix, int count, const std::function<Matrix4(int n)>& frameOf);
// "SunPosition", 300 m up the sun's light from the course's middle.
void AddSunLocator(VrtWriter& out, const Vector3& sunDirection);

// A grandstand of tiers 4 m deep facing north (+y), halfLength either side of x along the
// ground; its front tier's middle at frontY, each tier 2 m taller than the one in front. Each
// tier is two rows of seats in the stand's colours, on concrete steps closed by side walls and a
// back wall, a railing along the front.
void AddGrandstand(VrtWriter& out, int tiers, float x, float frontY, float halfLength);
// Spectators on such a grandstand: along each row of seats of every tier, blocks of 10 m from
// firstX, the front row's middle at frontY; a picture of people standing shoulder to shoulder.
void AddCrowds(VrtWriter& out, int tiers, int blocks, float firstX, float frontY);

// The start gantry: two lattice towers halfSpan either side of base (on the ground) along
// across, a lattice beam between them at height with a chequered banner on both faces, and a
// dark board housingHalf either side of the middle behind the start lights, on the side facing
// the grid (facing, horizontal; the lights hang 0.4 to 0.6 m out that way).
void AddStartGantry(VrtWriter& out, const Vector3& base, const Vector3& across, const Vector3& facing, float halfSpan,
                    float height, float housingHalf);

// One start light: 2 * lampsEachSide + 1 lamp boxes of halfSize, the middle one at centre, the
// others step apart from it.
VrtWriter StartLight(const std::string& lamp, int lampsEachSide, const Vector3& centre, const Vector3& step,
                     const Vector3& halfSize);
// The pit crew's frame on the ground, modelled about the origin for a car facing +y.
VrtWriter PitCrewFrame();
// A traffic cone standing on the origin, 0.7 m high, with its one locator ("cone") at its foot:
// a movable object of kConeMass kilograms that a car knocks over.
constexpr float kConeMass = 3.0f;   // kg
VrtWriter TrafficCone();
// A stack of three old tyres standing on the origin, 0.72 m high, the middle one painted white,
// with its one locator ("tyres") at its foot: a movable object of kTyreStackMass kilograms that a
// car shoves aside.
constexpr float kTyreStackMass = 24.0f;   // kg
VrtWriter TyreStack();
// count cones standing in a row on the grass from `from` to `to` (both ends included), as the
// locators "cone<n>" numbered on from next (advanced past them): the course's own movable cones,
// which its data lists as "dynamicMesh" Cone.nod (whose one locator is "cone").
void AddConeRow(VrtWriter& out, int& next, const Vector3& from, const Vector3& to, int count);
// The same for tyre stacks ("tyres<n>", TyreStack.nod).
void AddTyreStackRow(VrtWriter& out, int& next, const Vector3& from, const Vector3& to, int count);
// A row along the outside of a bend or the edge of the road: count cones offset metres right of
// the centreline, from distance s0 to s1 along it.
void AddConeRowBeside(VrtWriter& out, int& next, void (*centreAt)(float, Vector3*, Vector3*), float s0, float s1,
                      float offset, int count);
// The painted outline of a stopping box, width by length metres, on the ground from its one
// locator ("stopBox") forward along +y; nothing collides with paint.
VrtWriter StopBoxMarking(float width, float length);

// What makes each export file of a course.
struct CourseExports {
    VrtWriter (*mergeCore)();                     // "MergeCore.vrt": the road and the locators
    VrtWriter (*frillLow)();                      // "MergeFrillLow.vrt"
    VrtWriter (*frillHigh)();                     // "MergeFrillHigh.vrt"
    VrtWriter (*noMergeNear)();                   // "NoMergeNear.vrt"
    VrtWriter (*noMergeFar)();                    // "NoMergeFar.vrt"
    VrtWriter (*noMergeCrowds)();                 // "NoMergeCrowds.vrt"
    VrtWriter (*mergeLess)();                     // "Merge_less.vrt": the low-detail course
    VrtWriter (*miniMap)();                       // "miniMap.vrt"
    VrtWriter (*signal)(const std::string& lamp); // "Signal_R.vrt", "Signal_Y.vrt", "Signal_G.vrt"
    VrtWriter (*pitStop)() = nullptr;             // "PitStop.vrt", on a course with a pit lane
    // More objects that scenes place on the course's locators ("Cone.vrt"), by file name.
    std::vector<std::pair<std::string, VrtWriter (*)()>> objects = {};
};
// Writes every export file of the course into folder; false (logged) when a file cannot be
// written.
bool SaveCourseFiles(const std::string& folder, const CourseExports& exports);

// Where a lamp lights the ground: its centre (world x, y), the radius of its pool (m) and how
// bright the pool's middle is (1: the whole light of the night).
struct LightPool {
    float x, y;
    float radius;
    float strength;
};
// The ground a course's luminance maps cover (world x and y), as "luminanceArea" in course.g.
struct LuminanceArea {
    float left, bottom, right, top;
};
// The course's luminance maps as PNG pictures in folder, the sources of "light.tex" and
// "N_light.tex": by day "light.png", white (the sun lights the course evenly); by night
// "N_light.png", size x size texels over area: dark ground with warm pools of light under the
// lamps. Row 0 lies along the area's bottom edge, column 0 along its left edge.
bool DrawLuminanceMaps(const std::string& folder, const LuminanceArea& area, const std::vector<LightPool>& pools,
                       int size = 512);
// The night's light at world (x, y) on the ground, 0..1 in each of blue, green and red, as
// DrawLuminanceMaps paints it.
void NightLightAt(const std::vector<LightPool>& pools, float x, float y, float bgr[3]);

}  // namespace course_parts
