#include "tools/coursegen/PineValley.h"

#include "core/Matrix.h"
#include "tools/coursegen/CourseParts.h"
#include "tools/coursegen/VrtWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace pine_valley {

namespace {

using namespace course_parts;

constexpr double kPiD = 3.14159265358979323846;

// The lap as pieces of constant curvature (1/m, positive turning left), from (-180, 0) heading
// east. The esses' straight tail brings them out at y = 200, so the lap closes exactly.
constexpr double kEssesRadius = 40.0;
constexpr double kEssesAngle = 40.0 * kPiD / 180.0;
const ArcPiece kPieces[] = {
    {280.0, 0.0},                                       // main straight
    {kPiD * kHairpinRadius, 1.0 / kHairpinRadius},      // the hairpin
    {100.0, 0.0},                                       // back straight
    {kPiD / 2.0 * 30.0, -1.0 / 30.0},                   // right bend into the esses
    {kEssesAngle * kEssesRadius, -1.0 / kEssesRadius},  // the esses: right,
    {2.0 * kEssesAngle * kEssesRadius, 1.0 / kEssesRadius},  // left,
    {kEssesAngle * kEssesRadius, -1.0 / kEssesRadius},  // right
    {120.0 - 4.0 * kEssesRadius * std::sin(kEssesAngle), 0.0},
    {kPiD / 2.0 * 50.0, 1.0 / 50.0},                    // left onto the top straight
    {100.0, 0.0},
    {kPiD / 2.0 * 50.0, 1.0 / 50.0},                    // left onto the west straight
    {150.0, 0.0},
    {kPiD / 2.0 * 50.0, 1.0 / 50.0},                    // left onto the main straight
};
constexpr int kPieceCount = int(sizeof(kPieces) / sizeof(kPieces[0]));
constexpr double kStartX = -180.0;

constexpr float kPitWallOffset = 30.0f; // the left wall beside the pit lane
constexpr float kPitWallFrom = -176.0f; // x on the main straight where the left wall moves out
constexpr float kPitWallTo = 0.0f;      // and where it comes back

// The pit lane: a funnel off the road's left edge, the lane, a funnel back.
constexpr float kLaneFrom = -145.0f;
constexpr float kLaneTo = -35.0f;
constexpr float kLaneHalfWidth = 5.0f;

// The grass under the lap.
constexpr float kGrassX0 = -280.0f;
constexpr float kGrassY0 = -60.0f;
constexpr float kGrassX1 = 200.0f;
constexpr float kGrassY1 = 300.0f;

const std::string kPine = "material.course.pine";

const Vector3 kSunDirection = Vector3(0.3f, -0.35f, -0.88f).Normalized();

// The lap's pieces as the sections it is sampled in.
std::vector<CentreSample> SampleCentreline(double straightStep, double bendStep)
{
    std::vector<CentreSection> sections;
    for (const ArcPiece& piece : kPieces)
        sections.push_back({piece.length, piece.curvature != 0.0});
    return course_parts::SampleCentreline(sections, &CentreAt, straightStep, bendStep);
}

// The left wall's offset at a sample: out beyond the pit lane beside it.
float LeftWallOffset(const CentreSample& sample)
{
    const bool mainStraight = sample.s < float(kPieces[0].length);
    const bool besidePit = mainStraight && sample.position.x >= kPitWallFrom && sample.position.x <= kPitWallTo;
    return besidePit ? kPitWallOffset : kWallOffset;
}

float RightWallOffset(const CentreSample&)
{
    return -kWallOffset;
}

// ---- The gates ----

constexpr float kMainGateHalfWidth = 11.0f;
constexpr float kPitGateHalfWidth = 5.0f;
// The main path's gates, along the centreline from the main straight's start, with their corner
// signs (what the driver meets next). The 18th leads on along the main straight or into the pit
// lane; the 20th, where the pit lane rejoins, is the lap's last.
constexpr int kStraightSign = 1, kLeftEasy = 2, kLeftHairpin = 4, kLeftS = 6, kRightS = 7, kRightHard = 9;
const std::vector<MainGate> kMainGates = {
    {210, 1, 0},              {265, 0, kLeftHairpin},   {300, 0, kLeftHairpin},  {340, 0, kStraightSign},
    {400, 2, kRightHard},     {470, 0, kRightS},        {520, 0, kLeftS},        {560, 0, kRightS},
    {600, 0, kStraightSign},  {645, 0, kLeftEasy},      {680, 0, kStraightSign}, {760, 3, kLeftEasy},
    {850, 0, kStraightSign},  {920, 0, kStraightSign},  {980, 4, kLeftEasy},     {1050, 0, kLeftEasy},
    {1085, 0, kLeftEasy},     {1110, 0, kStraightSign}, {60, 0, kStraightSign},  {190, 0, kStraightSign},
};
constexpr int kSplitGate = 18;
// The pit lane's gates. The first stands well inside the entry funnel, beyond the reach of a car
// on the road's inside edge, so that a car is held to the lane's speed and begins to brake some
// 53 m before the first box (it needs to be
// under 10 m/s within 2 m of its box to stop there); the others keep the way down the lane
// straight along its middle.
const std::vector<PitGate> kPitGates = {
    {-154.6f, 13.2f, 24.0f, 12.0f}, {-140.0f, kPitLaneY}, {-85.0f, kPitLaneY}, {-38.0f, kPitLaneY}};
// The boxes, a metre to the far side of the way down the lane (a car pulls in without leaving
// it), from 43 m into the lane to its end.
constexpr float kFirstPitX = -102.0f;
constexpr float kPitSpacing = 6.2f;
constexpr float kPitRowY = kPitLaneY + 1.0f;

std::vector<Gate> MakeGates()
{
    return CircuitGates(kMainGates, &CentreAt, kMainGateHalfWidth, kSplitGate, kPitGates, kPitGateHalfWidth);
}

// Cones where a car that strays hits them: along the grass between the main straight and the
// pit-lane entry (the entry funnel's outer edge, half a metre onto the grass), and on the run-off
// outside the hairpin, where a car that brakes too late runs straight on; tyre stacks at the
// pit-lane exit.
void AddCones(VrtWriter& out)
{
    int next = 1;
    const Vector3 edgeFrom(-160.0f, kRoadHalfWidth, 0.0f);
    const Vector3 edgeTo(kLaneFrom, kPitLaneY - kLaneHalfWidth, 0.0f);
    const Vector3 grass = -LeftOf((edgeTo - edgeFrom).Normalized()) * 0.5f;
    AddConeRow(out, next, edgeFrom + (edgeTo - edgeFrom) * 0.25f + grass, edgeTo + grass, 5);
    constexpr float kHairpinFrom = 280.0f;  // along the lap: the main straight's end
    AddConeRowBeside(out, next, &CentreAt, kHairpinFrom + 5.0f, kHairpinFrom + 35.0f, kRoadHalfWidth + kKerbWidth + 1.5f,
                     6);
    // Tyre stacks on the grass where the pit lane's exit funnel meets the straight.
    int stack = 1;
    const Vector3 exitFrom(kLaneTo, kPitLaneY - kLaneHalfWidth, 0.0f);
    const Vector3 exitTo(-15.0f, kRoadHalfWidth, 0.0f);
    const Vector3 exitGrass = -LeftOf((exitTo - exitFrom).Normalized()) * 0.7f;
    AddTyreStackRow(out, stack, exitFrom + exitGrass, exitFrom + (exitTo - exitFrom) * 0.7f + exitGrass, 3);
}

void AddLocators(VrtWriter& out)
{
    AddGateLocators(out, MakeGates());
    // The grid behind the start line, in pairs 8 m apart.
    AddNumberedLocators(out, "Grid", 12, [](int n) {
        const Vector3 position(kStartLineX - 6.0f - 8.0f * float(n - 1), n % 2 == 1 ? 3.0f : -3.0f, kLocatorHeight);
        return Frame(position, Vector3(1, 0, 0));
    });
    // The pits, on the lane's far half.
    AddNumberedLocators(out, "Pit", 12, [](int n) {
        return Frame(Vector3(kFirstPitX + kPitSpacing * float(n - 1), kPitRowY, kLocatorHeight),
                     Vector3(1, 0, 0));
    });
    // Trackside cameras; the first attribute is the first gate each watches.
    out.AddLocator("Camera1", Frame(Vector3(-70.0f, -24.0f, 6.0f), Vector3(1.0f, 0.2f, -0.08f)), {"18"});
    out.AddLocator("Camera2", Frame(Vector3(150.0f, 25.0f, 7.0f), Vector3(-1.0f, 0.0f, -0.12f)), {"2"});
    out.AddLocator("Camera3", Frame(Vector3(12.0f, 140.0f, 6.0f), Vector3(-0.6f, -0.8f, -0.1f)), {"5"});
    out.AddLocator("Camera4", Frame(Vector3(-252.0f, 272.0f, 8.0f), Vector3(0.7f, -0.7f, -0.1f)), {"11"});
    AddSunLocator(out, kSunDirection);
    AddCones(out);
}

// ---- The files ----

// The road, kerbs, grass, barriers, pit lane and start line, with the course's locators and light.
VrtWriter MergeCore()
{
    VrtWriter out;
    const std::vector<CentreSample> samples = SampleCentreline(20.0, 4.0);
    AddBand(out, kRoad, samples, -kRoadHalfWidth, kRoadHalfWidth, 0.0f);
    AddKerbs(out, samples, kRoadHalfWidth, kKerbWidth);
    AddGroundGrid(out, kGrass, kGrassX0, kGrassY0, kGrassX1, kGrassY1, 40.0f, -kGroundDrop);
    AddBoundary(out, kGrassX0, kGrassY0, kGrassX1, kGrassY1);
    AddWall(out, samples, &RightWallOffset);
    AddWall(out, samples, &LeftWallOffset);

    const float near = kPitLaneY - kLaneHalfWidth;
    const float far = kPitLaneY + kLaneHalfWidth;
    const Vector3 right[4] = {{-160, kRoadHalfWidth, 0}, {kLaneFrom, near, 0}, {kLaneTo, near, 0}, {-15, kRoadHalfWidth, 0}};
    const Vector3 left[4] = {{-178, kRoadHalfWidth, 0}, {kLaneFrom, far, 0}, {kLaneTo, far, 0}, {5, kRoadHalfWidth, 0}};
    AddPitLaneSurface(out, right, left);
    out.AddBox(out.Material(kBarrier), At(0.5f * (kLaneFrom + kLaneTo), 9.5f, 0.5f),
               Vector3(0.5f * (kLaneTo - kLaneFrom), 0.25f, 0.5f));  // pit wall
    AddStartLine(out, Vector3(kStartLineX, 0.0f, 0.0f), kRoadHalfWidth);
    AddLocators(out);
    out.AddLight(kSunDirection);
    return out;
}

// The grandstand south of the main straight, in two tiers.
VrtWriter FrillLow()
{
    VrtWriter out;
    AddGrandstand(out, 2, -10.0f, -24.0f, 50.0f);
    return out;
}

VrtWriter FrillHigh()
{
    VrtWriter out = FrillLow();
    out.AddBox(out.Material(kRoof), At(-10.0f, -26.0f, 7.2f), Vector3(52.0f, 5.0f, 0.2f));
    for (int i = 0; i < 6; ++i)
        out.AddBox(out.Material(kGantry), At(-58.0f + 19.2f * float(i), -30.5f, 3.6f), Vector3(0.3f, 0.3f, 3.6f));
    return out;
}

// The start gantry over the start line and the pit building behind the pit lane's wall.
VrtWriter NoMergeNear()
{
    VrtWriter out;
    AddStartGantry(out, Vector3(kStartLineX, 0.0f, 0.0f), Vector3(0, 1, 0), Vector3(-1, 0, 0), 8.5f, 6.8f, 4.6f);
    out.AddBox(out.Material(kBuilding), At(-90.0f, 36.0f, 3.0f), Vector3(50.0f, 4.0f, 3.0f));
    out.AddBox(out.Material(kRoof), At(-90.0f, 35.0f, 6.1f), Vector3(51.0f, 5.5f, 0.1f));
    return out;
}

// The distance from a point to the nearest centreline sample, in the ground plane.
float DistanceToRoad(const std::vector<CentreSample>& samples, float x, float y)
{
    float best = 1e9f;
    for (const CentreSample& sample : samples)
        best = std::min(best, std::hypot(sample.position.x - x, sample.position.y - y));
    return best;
}

// A pine: a four-sided cone of the given height over a foot 2.4 m across, standing at foot.
void AddPine(VrtWriter& out, const Vector3& foot, float height)
{
    const int m = out.Material(kPine);
    constexpr float kHalf = 2.4f;
    const Vector3 apex = foot + Vector3(0.0f, 0.0f, height);
    const Vector3 corners[4] = {foot + Vector3(kHalf, -kHalf, 0.3f), foot + Vector3(kHalf, kHalf, 0.3f),
                                foot + Vector3(-kHalf, kHalf, 0.3f), foot + Vector3(-kHalf, -kHalf, 0.3f)};
    out.ReserveVertices(m, 12);
    for (int i = 0; i < 4; ++i) {
        const Vector3& a = corners[i];
        const Vector3& b = corners[(i + 1) % 4];
        const Vector3 normal = Vector3::Cross(b - a, apex - a).Normalized();
        const int ia = out.AddVertex(m, a, normal);
        const int ib = out.AddVertex(m, b, normal);
        const int ic = out.AddVertex(m, apex, normal);
        out.AddTriangle(m, ia, ib, ic);
    }
}

// The land round the clearing and the pines, inside it away from the road and in rings outside.
VrtWriter NoMergeFar()
{
    VrtWriter out;
    const float far = 1500.0f;
    const float z = -0.6f;
    AddFlatQuad(out, kFarGround, -far, -far, far, kGrassY0, z);
    AddFlatQuad(out, kFarGround, -far, kGrassY1, far, far, z);
    AddFlatQuad(out, kFarGround, -far, kGrassY0, kGrassX0, kGrassY1, z);
    AddFlatQuad(out, kFarGround, kGrassX1, kGrassY0, far, kGrassY1, z);
    const std::vector<CentreSample> samples = SampleCentreline(4.0, 4.0);
    std::uint32_t seed = 12345u;
    const auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (float y = -160.0f; y <= 420.0f; y += 36.0f) {
        for (float x = -400.0f; x <= 300.0f; x += 36.0f) {
            const float px = x + (next() - 0.5f) * 20.0f;
            const float py = y + (next() - 0.5f) * 20.0f;
            const float height = 9.0f + next() * 7.0f;
            const bool buildings = px > -200.0f && px < 80.0f && py > -45.0f && py < 45.0f;
            if (buildings || DistanceToRoad(samples, px, py) < 28.0f)
                continue;
            const float ground = px > kGrassX0 && px < kGrassX1 && py > kGrassY0 && py < kGrassY1 ? -kGroundDrop : z;
            AddPine(out, Vector3(px, py, ground), height);
        }
    }
    return out;
}

// Spectators on the grandstand's tiers.
VrtWriter NoMergeCrowds()
{
    VrtWriter out;
    AddCrowds(out, 2, 10, -55.0f, -23.5f);
    return out;
}

// The low-detail course: the road and the grass.
VrtWriter MergeLess()
{
    VrtWriter out;
    AddBand(out, kRoad, SampleCentreline(280.0, 12.0), -kRoadHalfWidth, kRoadHalfWidth, 0.0f);
    AddFlatQuad(out, kGrass, kGrassX0, kGrassY0, kGrassX1, kGrassY1, -kGroundDrop);
    return out;
}

VrtWriter MiniMap()
{
    VrtWriter out;
    AddBand(out, kMiniMap, SampleCentreline(40.0, 8.0), -kRoadHalfWidth, kRoadHalfWidth, 0.0f);
    return out;
}

// One start light: five lamps on the gantry's beam, facing the cars on the grid.
VrtWriter Signal(const std::string& lamp)
{
    return StartLight(lamp, 2, Vector3(kStartLineX - 0.5f, 0.0f, 6.8f), Vector3(0.0f, 2.0f, 0.0f),
                      Vector3(0.1f, 0.5f, 0.35f));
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

}  // namespace pine_valley

bool WritePineValley(const std::string& folder)
{
    using namespace pine_valley;
    return SaveCourseFiles(folder, {.mergeCore = &MergeCore, .frillLow = &FrillLow, .frillHigh = &FrillHigh,
                                    .noMergeNear = &NoMergeNear, .noMergeFar = &NoMergeFar,
                                    .noMergeCrowds = &NoMergeCrowds, .mergeLess = &MergeLess, .miniMap = &MiniMap,
                                    .signal = &Signal, .pitStop = &PitCrewFrame,
                                    .objects = {{"Cone.vrt", &TrafficCone}, {"TyreStack.vrt", &TyreStack}}});
}

bool DrawPineValleyLuminance(const std::string& folder)
{
    using namespace pine_valley;
    std::vector<course_parts::LightPool> pools;
    for (float x = -170.0f; x <= 71.0f; x += 40.0f)
        pools.push_back({x, -3.0f, 22.0f, 0.85f});
    for (float x = -140.0f; x <= -39.0f; x += 25.0f)
        pools.push_back({x, kPitLaneY, 15.0f, 1.0f});
    pools.push_back({kStartLineX, 0.0f, 18.0f, 0.7f});
    return course_parts::DrawLuminanceMaps(folder, kPineValleyLightArea, pools);
}

bool DrawPineValleyIcon(const std::string& path)
{
    using namespace pine_valley;
    // Pine green under a pale line (blue, green, red).
    const std::uint8_t background[3] = {40, 85, 35};
    const std::uint8_t line[3] = {235, 235, 235};
    return course_parts::DrawLapIcon(path, &CentreAt, Perimeter(), Vector3(-52.0f, 125.0f, 0.0f), 0.15f, background,
                                     line);
}
