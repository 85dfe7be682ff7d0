#include "tools/coursegen/NightCity.h"

#include "core/Matrix.h"
#include "tools/coursegen/CourseParts.h"
#include "tools/coursegen/VrtWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace night_city {

namespace {

using namespace course_parts;

constexpr double kPiD = 3.14159265358979323846;

// The lap from (-175, 0) heading east: four streets joined by four left corners.
constexpr double kCorner = kPiD / 2.0 * kCornerRadius;
const ArcPiece kPieces[] = {
    {350.0, 0.0}, {kCorner, 1.0 / kCornerRadius},   // south street, south-east corner
    {150.0, 0.0}, {kCorner, 1.0 / kCornerRadius},   // east street, north-east corner
    {350.0, 0.0}, {kCorner, 1.0 / kCornerRadius},   // north street, north-west corner
    {150.0, 0.0}, {kCorner, 1.0 / kCornerRadius},   // west street, south-west corner
};
constexpr int kPieceCount = int(sizeof(kPieces) / sizeof(kPieces[0]));
constexpr double kStartX = -175.0;

// Each side's lap line lies at x = 0 on its start street: the first side's on the south street,
// the second side's on the north street (distances along the first side's way round).
constexpr float kFirstLine = 175.0f;
constexpr float kSecondLine = float(350.0 + kCorner + 150.0 + kCorner + 175.0);

// The ground of the block and the streets round it.
constexpr float kGroundX0 = -330.0f;
constexpr float kGroundY0 = -140.0f;
constexpr float kGroundX1 = 330.0f;
constexpr float kGroundY1 = 350.0f;

const Vector3 kSunDirection = Vector3(0.25f, 0.4f, -0.88f).Normalized();

std::vector<CentreSample> SampleCentreline(double straightStep, double bendStep)
{
    std::vector<CentreSection> sections;
    for (const ArcPiece& piece : kPieces)
        sections.push_back({piece.length, piece.curvature != 0.0});
    return course_parts::SampleCentreline(sections, &CentreAt, straightStep, bendStep);
}

// ---- The gates ----

constexpr float kGateHalfWidth = 6.0f;   // a lane and a little: the other lane is not the way
constexpr int kLeftHard = 8, kRightHard = 9;

// Where the gates stand along the centreline: each street every 60 m or so from its start, each
// corner at its start and its middle.
struct GatePoint {
    float s;
    bool streetStart;   // a street's first point (a corner's end)
    bool cornerStart;
};

std::vector<GatePoint> GatePoints()
{
    std::vector<GatePoint> points;
    double s = 0.0;
    for (const ArcPiece& piece : kPieces) {
        if (piece.curvature == 0.0) {
            const int steps = std::max(2, int(std::lround(piece.length / 60.0)));
            for (int k = 0; k < steps; ++k)
                points.push_back({float(s + piece.length * k / steps), k == 0, false});
        } else {
            points.push_back({float(s), false, true});
            points.push_back({float(s + piece.length / 2.0), false, false});
        }
        s += piece.length;
    }
    return points;
}

// One side's gates, numbered from its lap line in its driving order: in its lane (the right one
// of its way round), a checkpoint every quarter of the lap, the sign of the corner ahead.
std::vector<Gate> SideGates(bool second)
{
    const std::vector<GatePoint> points = GatePoints();
    const int count = int(points.size());
    const float line = second ? kSecondLine : kFirstLine;
    int first = 0;
    for (int i = 0; i < count; ++i)
        if (std::fabs(points[std::size_t(i)].s - line) < std::fabs(points[std::size_t(first)].s - line))
            first = i;
    std::vector<Gate> gates;
    for (int k = 0; k < count; ++k) {
        const int at = second ? (first - k + count) % count : (first + k) % count;
        const int ahead = second ? (at - 1 + count) % count : (at + 1) % count;
        Gate gate;
        Vector3 direction;
        CentreAt(points[std::size_t(at)].s, &gate.position, &direction);
        gate.direction = second ? -direction : direction;
        gate.position = gate.position - LeftOf(gate.direction) * kLaneOffset;
        gate.position.z = kLocatorHeight;
        gate.halfWidth = kGateHalfWidth;
        const int quarter = 4 * k / count;
        gate.checkpoint = k == (quarter * count + 3) / 4 ? quarter + 1 : 0;
        gate.pit = false;
        // The second side meets each corner where the first side leaves it.
        const GatePoint& next = points[std::size_t(ahead)];
        gate.sign = second ? (next.streetStart ? kRightHard : 0) : (next.cornerStart ? kLeftHard : 0);
        gate.nexts = {k + 1 < count ? k + 2 : 1};
        gates.push_back(gate);
    }
    return gates;
}

// A side's grid behind its lap line in its lane, in pairs 8 m apart, facing its way round.
Matrix4 GridFrame(bool second, int n)
{
    const float laneY = second ? kNorthStreetY - kLaneOffset : -kLaneOffset;
    const float x = -6.0f - 8.0f * float((n - 1) / 2);
    const float y = laneY + (n % 2 == 1 ? 1.9f : -1.9f);
    return Frame(Vector3(x, y, kLocatorHeight), Vector3(1, 0, 0));
}

void AddLocators(VrtWriter& out)
{
    AddGateLocators(out, SideGates(false));
    AddGateLocators(out, SideGates(true), "rtrackpoint");
    AddNumberedLocators(out, "Grid", 12, [](int n) { return GridFrame(false, n); });
    AddNumberedLocators(out, "rGrid", 12, [](int n) { return GridFrame(true, n); });
    // Trackside cameras at the corners; the first attribute is the first gate each watches.
    out.AddLocator("Camera1", Frame(Vector3(190.0f, -20.0f, 9.0f), Vector3(-1.0f, 0.3f, -0.15f)), {"4"});
    out.AddLocator("Camera2", Frame(Vector3(220.0f, 225.0f, 9.0f), Vector3(-0.6f, -0.8f, -0.15f)), {"9"});
    out.AddLocator("Camera3", Frame(Vector3(-190.0f, 230.0f, 9.0f), Vector3(1.0f, -0.3f, -0.15f)), {"15"});
    out.AddLocator("Camera4", Frame(Vector3(-222.0f, -16.0f, 9.0f), Vector3(0.6f, 0.8f, -0.15f)), {"20"});
    AddSunLocator(out, kSunDirection);
}

// ---- The files ----

// The street, its kerbs, the median, the barriers, the pavement round it, both start lines, with
// the course's locators and light.
VrtWriter MergeCore()
{
    VrtWriter out;
    const std::vector<CentreSample> samples = SampleCentreline(20.0, 4.0);
    AddBand(out, kRoad, samples, -kRoadHalfWidth, kRoadHalfWidth, 0.0f);
    AddKerbs(out, samples, kRoadHalfWidth, 1.0f);
    AddGroundGrid(out, kPitLane, kGroundX0, kGroundY0, kGroundX1, kGroundY1, 40.0f, -kGroundDrop);
    AddBoundary(out, kGroundX0, kGroundY0, kGroundX1, kGroundY1);
    AddWall(out, samples, [](const CentreSample&) { return kWallOffset; });
    AddWall(out, samples, [](const CentreSample&) { return -kWallOffset; });
    AddWall(out, samples, [](const CentreSample&) { return 0.0f; });   // the median
    AddStartLine(out, Vector3(0.0f, -kLaneOffset, 0.0f), kLaneOffset - 0.5f);
    AddStartLine(out, Vector3(0.0f, kNorthStreetY - kLaneOffset, 0.0f), kLaneOffset - 0.5f);
    AddLocators(out);
    out.AddLight(kSunDirection);
    return out;
}

// The stand south of the first side's start.
VrtWriter FrillLow()
{
    VrtWriter out;
    AddGrandstand(out, 2, 0.0f, -26.0f, 45.0f);
    return out;
}

VrtWriter FrillHigh()
{
    VrtWriter out = FrillLow();
    out.AddBox(out.Material(kRoof), At(0.0f, -28.0f, 7.2f), Vector3(47.0f, 5.0f, 0.2f));
    return out;
}

// The start gantries over both lap lines.
VrtWriter NoMergeNear()
{
    VrtWriter out;
    AddStartGantry(out, Vector3(0.0f, 0.0f, 0.0f), Vector3(0, 1, 0), Vector3(-1, 0, 0), 10.2f, 6.8f, 4.6f);
    AddStartGantry(out, Vector3(0.0f, kNorthStreetY, 0.0f), Vector3(0, 1, 0), Vector3(-1, 0, 0), 10.2f, 6.8f, 4.6f);
    return out;
}

// One tower: walls of the building's colour, a flat roof.
void AddTower(VrtWriter& out, float x, float y, float halfX, float halfY, float height)
{
    out.AddBox(out.Material(kBuilding), At(x, y, height * 0.5f), Vector3(halfX, halfY, height * 0.5f));
    out.AddBox(out.Material(kRoof), At(x, y, height + 0.3f), Vector3(halfX + 0.4f, halfY + 0.4f, 0.3f));
}

// The towers: in the block inside the lap and in rows beyond the barriers, and the land beyond.
VrtWriter NoMergeFar()
{
    VrtWriter out;
    const float far = 1500.0f;
    const float z = -0.6f;
    AddFlatQuad(out, kFarGround, -far, -far, far, kGroundY0, z);
    AddFlatQuad(out, kFarGround, -far, kGroundY1, far, far, z);
    AddFlatQuad(out, kFarGround, -far, kGroundY0, kGroundX0, kGroundY1, z);
    AddFlatQuad(out, kFarGround, kGroundX1, kGroundY0, far, kGroundY1, z);
    std::uint32_t seed = 4242u;
    const auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    // The block: two rows of towers well inside the corners.
    for (float x = -140.0f; x <= 140.0f; x += 40.0f)
        for (float y : {55.0f, 155.0f})
            AddTower(out, x, y, 12.0f + 4.0f * next(), 12.0f + 4.0f * next(), 25.0f + 45.0f * next());
    // Beyond the streets: south and north rows, east and west columns.
    for (float x = -280.0f; x <= 280.0f; x += 45.0f) {
        if (std::fabs(x) > 60.0f)   // the stand south of the start
            AddTower(out, x, -60.0f, 14.0f, 14.0f + 6.0f * next(), 20.0f + 50.0f * next());
        AddTower(out, x, kNorthStreetY + 55.0f, 14.0f, 14.0f + 6.0f * next(), 20.0f + 50.0f * next());
    }
    for (float y = 0.0f; y <= kNorthStreetY; y += 45.0f) {
        AddTower(out, 270.0f, y, 14.0f + 6.0f * next(), 14.0f, 20.0f + 50.0f * next());
        AddTower(out, -270.0f, y, 14.0f + 6.0f * next(), 14.0f, 20.0f + 50.0f * next());
    }
    return out;
}

VrtWriter NoMergeCrowds()
{
    VrtWriter out;
    AddCrowds(out, 2, 9, -45.0f, -25.5f);
    return out;
}

// The low-detail course: the street and the pavement.
VrtWriter MergeLess()
{
    VrtWriter out;
    AddBand(out, kRoad, SampleCentreline(350.0, 12.0), -kRoadHalfWidth, kRoadHalfWidth, 0.0f);
    AddFlatQuad(out, kPitLane, kGroundX0, kGroundY0, kGroundX1, kGroundY1, -kGroundDrop);
    return out;
}

VrtWriter MiniMap()
{
    VrtWriter out;
    AddBand(out, kMiniMap, SampleCentreline(50.0, 8.0), -kRoadHalfWidth, kRoadHalfWidth, 0.0f);
    return out;
}

// One start light: five lamps on the first side's gantry, facing its grid.
VrtWriter Signal(const std::string& lamp)
{
    return StartLight(lamp, 2, Vector3(-0.5f, 0.0f, 6.8f), Vector3(0.0f, 2.0f, 0.0f), Vector3(0.1f, 0.5f, 0.35f));
}

}  // namespace

float Perimeter()
{
    return float(course_parts::PiecesLength(kPieces, kPieceCount));
}

void CentreAt(float distance, Vector3* position, Vector3* direction)
{
    course_parts::CentreAlongPieces(kPieces, kPieceCount, kStartX, distance, position, direction);
}

}  // namespace night_city

bool WriteNightCity(const std::string& folder)
{
    using namespace night_city;
    return course_parts::SaveCourseFiles(folder, {.mergeCore = &MergeCore, .frillLow = &FrillLow,
                                                  .frillHigh = &FrillHigh, .noMergeNear = &NoMergeNear,
                                                  .noMergeFar = &NoMergeFar, .noMergeCrowds = &NoMergeCrowds,
                                                  .mergeLess = &MergeLess, .miniMap = &MiniMap, .signal = &Signal});
}

bool DrawNightCityLuminance(const std::string& folder)
{
    using namespace night_city;
    constexpr float kLampSpacing = 30.0f;   // m along the centreline
    constexpr float kLampOffset = 7.0f;     // m beside it, alternately left and right
    std::vector<course_parts::LightPool> pools;
    int lamp = 0;
    for (float s = 0.0f; s < Perimeter(); s += kLampSpacing, ++lamp) {
        Vector3 position, direction;
        CentreAt(s, &position, &direction);
        const float side = lamp % 2 == 0 ? kLampOffset : -kLampOffset;
        pools.push_back({position.x - direction.y * side, position.y + direction.x * side, 19.0f, 0.9f});
    }
    pools.push_back({0.0f, 0.0f, 20.0f, 0.7f});
    pools.push_back({0.0f, kNorthStreetY, 20.0f, 0.7f});
    return course_parts::DrawLuminanceMaps(folder, kNightCityLightArea, pools);
}

bool DrawNightCityIcon(const std::string& path)
{
    using namespace night_city;
    // Night blue under the streets' amber (blue, green, red).
    const std::uint8_t background[3] = {70, 30, 20};
    const std::uint8_t line[3] = {90, 200, 250};
    return course_parts::DrawLapIcon(path, &CentreAt, Perimeter(), Vector3(0.0f, kNorthStreetY * 0.5f, 0.0f), 0.11f,
                                     background, line);
}
