#include "tools/coursegen/HarbourLoop.h"

#include "core/Log.h"
#include "core/Matrix.h"
#include "render/Image.h"
#include "tools/coursegen/CourseParts.h"
#include "tools/coursegen/VrtWriter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace harbour_loop {

namespace {

using namespace course_parts;

constexpr double kPiD = 3.14159265358979323846;
constexpr double kBend = kPiD * kRadius;

// Sampling of the centreline: coarse on the straights, fine in the bends.
constexpr double kStraightStep = 20.0;
constexpr double kBendStep = 4.0;

constexpr float kOuterWall = 22.0f;     // m right of the centreline (outside the oval)
constexpr float kInnerWall = 32.0f;     // m left of it (inside): room for the pit lane

// The harbour's own materials; the rest are every course's (CourseParts.h).
const std::string kWater = "material.course.water";
const std::string kCrane = "material.course.crane";

// The sun: the direction its light shines in.
const Vector3 kSunDirection = Vector3(-0.35f, -0.25f, -0.9f).Normalized();

// The centreline sampled with the given steps; the last sample is the one before the start.
std::vector<CentreSample> SampleCentreline(double straightStep, double bendStep)
{
    return course_parts::SampleCentreline({{kStraight, false}, {kBend, true}, {kStraight, false}, {kBend, true}},
                                          &CentreAt, straightStep, bendStep);
}

// ---- The gates ----

constexpr float kMainGateHalfWidth = 11.0f;
constexpr float kPitGateHalfWidth = 5.0f;
constexpr float kPitLaneY = -78.0f;
// Where the main path's gates stand, along the centreline from the main straight's start.
constexpr float kMainGates[16] = {250, 320, 390, 460, 530, 600, 680, 760, 840, 910, 980, 1050, 1120, 1203, 80, 210};
constexpr int kSplitGate = 14;  // its nexts: the main straight, or the pit lane; the 16th is the lap's last
// The pit lane's gates. The first stands well inside the entry funnel, beyond the reach of a car
// on the road's inside edge, so that a car is held to the lane's speed and begins to brake some
// 55 m before the first box (it needs to be
// under 10 m/s within 2 m of its box to stop there); the others keep the way down the lane
// straight along its middle.
const std::vector<PitGate> kPitGates = {
    {-123.5f, -85.2f, 25.5f, 16.0f}, {-100.0f, kPitLaneY}, {-35.0f, kPitLaneY}, {25.0f, kPitLaneY}};
// The boxes, a metre to the infield side of the way down the lane (a car pulls in without
// leaving it), from 54 m past the funnel's gate on.
constexpr float kFirstPitX = -70.0f;
constexpr float kPitSpacing = 8.0f;
constexpr float kPitRowY = kPitLaneY + 1.0f;

std::vector<Gate> MakeGates()
{
    std::vector<MainGate> mainGates;
    for (int i = 0; i < 16; ++i) {
        const int number = i + 1;
        const int checkpoint = number == 1 ? 1 : number == 5 ? 2 : number == 9 ? 3 : number == 12 ? 4 : 0;
        const bool bend = (kMainGates[i] > kStraight && kMainGates[i] < kStraight + kBend) ||
                          kMainGates[i] > 2 * kStraight + kBend;
        mainGates.push_back({kMainGates[i], checkpoint, number == 1 ? 0 : bend ? 2 : 1});  // straight, or "leftEasy"
    }
    return CircuitGates(mainGates, &CentreAt, kMainGateHalfWidth, kSplitGate, kPitGates, kPitGateHalfWidth);
}

// The stopping test on the main straight: its start, the box (entered at "stopBoxIn", left at
// "stopBoxOut"), where its marking lies and the cones along its sides.
constexpr float kLicenseStart = 90.0f;      // m along the centreline
constexpr float kStopBoxStart = 210.0f;
constexpr float kStopBoxLength = 15.0f;     // m
constexpr float kStopBoxWidth = 6.0f;       // m
constexpr float kConeOffset = 3.6f;         // m either side of the centreline

void AddLicenseLocators(VrtWriter& out)
{
    const auto frameAt = [](float s, float left, float z) {
        Vector3 position, direction;
        CentreAt(s, &position, &direction);
        position += LeftOf(direction) * left;
        position.z = z;
        return Frame(position, direction);
    };
    out.AddLocator("licenseStop", frameAt(kLicenseStart, 0.0f, kLocatorHeight));
    out.AddLocator("stopBoxIn", frameAt(kStopBoxStart, 0.0f, kLocatorHeight));
    out.AddLocator("stopBoxOut", frameAt(kStopBoxStart + kStopBoxLength, 0.0f, kLocatorHeight));
    out.AddLocator("stopBox", frameAt(kStopBoxStart, 0.0f, 0.0f));
    int cone = 1;
    for (float along : {0.0f, kStopBoxLength / 2.0f, kStopBoxLength})
        for (float side : {kConeOffset, -kConeOffset})
            out.AddLocator("stopCone" + std::to_string(cone++), frameAt(kStopBoxStart + along, side, 0.0f));
}

VrtWriter StopBox()
{
    return StopBoxMarking(kStopBoxWidth, kStopBoxLength);
}

// Cones where a car that strays hits them: along the grass between the straight and the
// pit-lane entry (the entry funnel's outer edge, half a metre onto the grass), and on the
// run-off outside the first bend, where a car that brakes too late runs wide; tyre stacks at the
// pit-lane exit.
void AddCones(VrtWriter& out)
{
    int next = 1;
    const Vector3 edgeFrom(-125.0f, -94.0f, 0.0f);
    const Vector3 edgeTo(-112.0f, -83.0f, 0.0f);
    const Vector3 grass = -LeftOf((edgeTo - edgeFrom).Normalized()) * 0.5f;
    AddConeRow(out, next, edgeFrom + (edgeTo - edgeFrom) * 0.25f + grass, edgeTo + grass, 5);
    AddConeRowBeside(out, next, &CentreAt, kStraight + 30.0f, kStraight + 90.0f, kRoadHalfWidth + kKerbWidth + 1.5f, 7);
    // Tyre stacks on the grass where the pit lane's exit funnel meets the straight.
    int stack = 1;
    const Vector3 exitFrom(32.0f, -83.0f, 0.0f);
    const Vector3 exitTo(45.0f, -94.0f, 0.0f);
    const Vector3 exitGrass = -LeftOf((exitTo - exitFrom).Normalized()) * 0.7f;
    AddTyreStackRow(out, stack, exitFrom + exitGrass, exitFrom + (exitTo - exitFrom) * 0.7f + exitGrass, 3);
}

void AddLocators(VrtWriter& out)
{
    AddGateLocators(out, MakeGates());

    // The grid behind the start line, in pairs 8 m apart.
    AddNumberedLocators(out, "Grid", 12, [](int n) {
        Vector3 position, direction;
        CentreAt(kStartLine - 6.0f - 8.0f * float(n - 1), &position, &direction);
        position += LeftOf(direction) * (n % 2 == 1 ? 3.0f : -3.0f);
        position.z = kLocatorHeight;
        return Frame(position, direction);
    });
    // The pits, along the infield side of the pit lane.
    AddNumberedLocators(out, "Pit", 12, [](int n) {
        return Frame(Vector3(kFirstPitX + kPitSpacing * float(n - 1), kPitRowY, kLocatorHeight),
                     Vector3(1, 0, 0));
    });
    // Trackside cameras; the first attribute is the first gate each watches.
    // Camera 1 stands on a pole over the road's outer edge before the pit lane, down the straight.
    out.AddLocator("Camera1", Frame(Vector3(-120.0f, -104.0f, 4.0f), Vector3(1.0f, 0.06f, -0.08f)), {"14"});
    out.AddLocator("Camera2", Frame(Vector3(275.0f, 0.0f, 6.0f), Vector3(-1.0f, 0.0f, -0.08f)), {"1"});
    out.AddLocator("Camera3", Frame(Vector3(0.0f, 118.0f, 5.0f), Vector3(-1.0f, -0.1f, -0.05f)), {"6"});
    AddSunLocator(out, kSunDirection);
    AddLicenseLocators(out);
    AddCones(out);
}

// ---- The files ----

// The road, kerbs, grass, barriers, pit lane and start line, with the course's locators and light.
VrtWriter MergeCore()
{
    VrtWriter out;
    const std::vector<CentreSample> samples = SampleCentreline(kStraightStep, kBendStep);
    AddBand(out, kRoad, samples, -kRoadHalfWidth, kRoadHalfWidth, 0.0f);
    AddKerbs(out, samples, kRoadHalfWidth, kKerbWidth);
    AddGroundGrid(out, kGrass, -280.0f, -140.0f, 280.0f, 140.0f, 40.0f, -kGroundDrop);
    AddBoundary(out, -280.0f, -140.0f, 280.0f, 140.0f);
    AddWall(out, samples, [](const CentreSample&) { return -kOuterWall; });
    AddWall(out, samples, [](const CentreSample&) { return kInnerWall; });

    // The pit lane: a funnel off the road's inner edge, 10 m of lane, a funnel back.
    const Vector3 right[4] = {{-125, -94, 0}, {-112, -83, 0}, {32, -83, 0}, {45, -94, 0}};
    const Vector3 left[4] = {{-150, -94, 0}, {-112, -73, 0}, {32, -73, 0}, {70, -94, 0}};
    AddPitLaneSurface(out, right, left);
    out.AddBox(out.Material(kBarrier), At(-40.0f, -88.5f, 0.5f), Vector3(60.0f, 0.25f, 0.5f));  // pit wall

    Vector3 line, direction;
    CentreAt(kStartLine, &line, &direction);
    AddStartLine(out, line, kRoadHalfWidth);

    AddLocators(out);
    out.AddLight(kSunDirection);
    return out;
}

// The main grandstand outside the main straight, in three tiers.
VrtWriter FrillLow()
{
    VrtWriter out;
    AddGrandstand(out, 3, -10.0f, -128.0f, 70.0f);
    return out;
}

VrtWriter FrillHigh()
{
    VrtWriter out = FrillLow();
    const int roof = out.Material(kRoof);
    out.AddBox(out.Material(kBuilding), At(-10.0f, -141.0f, 5.0f), Vector3(70.0f, 0.5f, 5.0f));  // back wall
    out.AddBox(roof, At(-10.0f, -133.0f, 10.2f), Vector3(72.0f, 9.0f, 0.2f));
    for (int i = 0; i < 8; ++i)
        out.AddBox(roof, At(-78.0f + 20.0f * float(i), -140.0f, 5.0f), Vector3(0.3f, 0.3f, 5.0f));
    // Light towers at the bends.
    for (float x : {-150.0f, 150.0f})
        out.AddBox(out.Material(kGantry), At(x, 0.0f, 12.0f), Vector3(0.6f, 0.6f, 12.0f));
    return out;
}

// The start gantry over the start line and the pit building behind the pit lane.
VrtWriter NoMergeNear()
{
    VrtWriter out;
    Vector3 line, direction;
    CentreAt(kStartLine, &line, &direction);
    AddStartGantry(out, Vector3(line.x, line.y, 0.0f), Vector3(0, 1, 0), Vector3(-1, 0, 0), 8.5f, 6.8f, 4.6f);
    out.AddBox(out.Material(kBuilding), At(-40.0f, -62.75f, 3.0f), Vector3(70.0f, 4.75f, 3.0f));
    out.AddBox(out.Material(kRoof), At(-40.0f, -63.5f, 6.1f), Vector3(71.0f, 6.0f, 0.1f));
    return out;
}

// The harbour to the north, the land around, warehouses and cranes.
VrtWriter NoMergeFar()
{
    VrtWriter out;
    const float inner = 280.0f;
    const float far = 1500.0f;
    const float z = -0.6f;
    // Land south, east and west of the grass; the harbour water north of y = 300.
    AddFlatQuad(out, kFarGround, -far, -far, far, -140.0f, z);
    AddFlatQuad(out, kFarGround, -far, -140.0f, -inner, 300.0f, z);
    AddFlatQuad(out, kFarGround, inner, -140.0f, far, 300.0f, z);
    AddFlatQuad(out, kFarGround, -inner, 140.0f, inner, 300.0f, z);
    AddFlatQuad(out, kWater, -far, 300.0f, far, far, -1.0f);
    const int building = out.Material(kBuilding);
    const int roof = out.Material(kRoof);
    for (int i = 0; i < 8; ++i) {
        const float x = -350.0f + 100.0f * float(i);
        const float height = 6.0f + float(i % 3) * 3.0f;
        out.AddBox(building, At(x, 265.0f, height), Vector3(35.0f, 15.0f, height));
        out.AddBox(roof, At(x, 265.0f, 2.0f * height + 0.2f), Vector3(36.0f, 16.0f, 0.2f));
    }
    const int crane = out.Material(kCrane);
    for (int i = 0; i < 4; ++i) {
        const float x = -240.0f + 160.0f * float(i);
        out.AddBox(crane, At(x, 292.0f, 18.0f), Vector3(1.0f, 1.0f, 18.0f));
        out.AddBox(crane, At(x, 305.0f, 35.0f), Vector3(0.8f, 22.0f, 0.8f));
    }
    return out;
}

// Spectators on the grandstand's tiers.
VrtWriter NoMergeCrowds()
{
    VrtWriter out;
    AddCrowds(out, 3, 14, -75.0f, -127.5f);
    return out;
}

// The low-detail course: the road and the grass.
VrtWriter MergeLess()
{
    VrtWriter out;
    AddBand(out, kRoad, SampleCentreline(kStraight, 20.0), -kRoadHalfWidth, kRoadHalfWidth, 0.0f);
    AddFlatQuad(out, kGrass, -280.0f, -140.0f, 280.0f, 140.0f, -kGroundDrop);
    return out;
}

VrtWriter MiniMap()
{
    VrtWriter out;
    AddBand(out, kMiniMap, SampleCentreline(kStraight / 3.0, 20.0), -kRoadHalfWidth, kRoadHalfWidth, 0.0f);
    return out;
}

// One start light: five lamps on the gantry's beam, facing the cars on the grid.
VrtWriter Signal(const std::string& lamp)
{
    Vector3 line, direction;
    CentreAt(kStartLine, &line, &direction);
    return StartLight(lamp, 2, Vector3(line.x - 0.5f, line.y, 6.8f), Vector3(0.0f, 2.0f, 0.0f),
                      Vector3(0.1f, 0.5f, 0.35f));
}

}  // namespace

float Perimeter()
{
    return static_cast<float>(2.0 * kStraight + 2.0 * kBend);
}

void CentreAt(float distance, Vector3* position, Vector3* direction)
{
    const double perimeter = 2.0 * kStraight + 2.0 * kBend;
    double s = std::fmod(static_cast<double>(distance), perimeter);
    if (s < 0.0)
        s += perimeter;
    const double half = kStraight / 2.0;
    double x, y, dx, dy;
    if (s < kStraight) {
        x = -half + s, y = -kRadius, dx = 1.0, dy = 0.0;
    } else if (s < kStraight + kBend) {
        const double angle = -kPiD / 2.0 + (s - kStraight) / kRadius;
        x = half + kRadius * std::cos(angle), y = kRadius * std::sin(angle);
        dx = -std::sin(angle), dy = std::cos(angle);
    } else if (s < 2.0 * kStraight + kBend) {
        x = half - (s - kStraight - kBend), y = kRadius, dx = -1.0, dy = 0.0;
    } else {
        const double angle = kPiD / 2.0 + (s - 2.0 * kStraight - kBend) / kRadius;
        x = -half + kRadius * std::cos(angle), y = kRadius * std::sin(angle);
        dx = -std::sin(angle), dy = std::cos(angle);
    }
    *position = Vector3(static_cast<float>(x), static_cast<float>(y), 0.0f);
    *direction = Vector3(static_cast<float>(dx), static_cast<float>(dy), 0.0f);
}

}  // namespace harbour_loop

bool WriteHarbourLoop(const std::string& folder)
{
    using namespace harbour_loop;
    return SaveCourseFiles(folder, {.mergeCore = &MergeCore, .frillLow = &FrillLow, .frillHigh = &FrillHigh,
                                    .noMergeNear = &NoMergeNear, .noMergeFar = &NoMergeFar,
                                    .noMergeCrowds = &NoMergeCrowds, .mergeLess = &MergeLess, .miniMap = &MiniMap,
                                    .signal = &Signal, .pitStop = &PitCrewFrame,
                                    .objects = {{"Cone.vrt", &TrafficCone}, {"StopBox.vrt", &StopBox}, {"TyreStack.vrt", &TyreStack}}});
}

namespace harbour_loop {

// The lamps of the night: the grandstand's floodlights along the main straight, the pit
// building's lights over the pit lane, the start gantry's, and the light towers' floods on the
// bends; the back straight by the harbour stays dark.
std::vector<course_parts::LightPool> NightLamps()
{
    std::vector<course_parts::LightPool> pools;
    for (float x = -140.0f; x <= 141.0f; x += 40.0f)
        pools.push_back({x, -104.0f, 24.0f, 0.85f});
    for (float x = -100.0f; x <= 31.0f; x += 26.0f)
        pools.push_back({x, kPitLaneY, 16.0f, 1.0f});
    Vector3 line, direction;
    CentreAt(kStartLine, &line, &direction);
    pools.push_back({line.x, line.y, 18.0f, 0.7f});
    constexpr float kDegrees = float(kPiD / 180.0);
    for (float degrees : {-60.0f, -20.0f, 20.0f, 60.0f}) {
        const float a = degrees * kDegrees;
        pools.push_back({150.0f + kRadius * std::cos(a), kRadius * std::sin(a), 26.0f, 0.8f});
        pools.push_back({-150.0f - kRadius * std::cos(a), kRadius * std::sin(a), 26.0f, 0.8f});
    }
    return pools;
}

}  // namespace harbour_loop

bool DrawHarbourLoopLuminance(const std::string& folder)
{
    return course_parts::DrawLuminanceMaps(folder, kHarbourLightArea, harbour_loop::NightLamps());
}

bool DrawHarbourLoopIcon(const std::string& path)
{
    using namespace harbour_loop;
    constexpr int kSize = 64;
    constexpr float kScale = 0.16f;  // pixels per metre
    Image image;
    image.Init(kSize, kSize, 1, 1, IF_RGB);
    std::uint8_t* texels = image.GetLevelData(0);
    for (int i = 0; i < kSize * kSize; ++i) {  // harbour blue
        texels[3 * i + 0] = 110;
        texels[3 * i + 1] = 70;
        texels[3 * i + 2] = 30;
    }
    const float perimeter = Perimeter();
    for (float s = 0.0f; s < perimeter; s += 1.0f) {
        Vector3 position, direction;
        CentreAt(s, &position, &direction);
        for (int offset = -1; offset <= 1; ++offset) {
            const int x = int(std::lround(kSize / 2.0f + position.x * kScale)) + (direction.y != 0.0f ? offset : 0);
            const int y = int(std::lround(kSize / 2.0f + position.y * kScale)) + (direction.y != 0.0f ? 0 : offset);
            if (x < 0 || y < 0 || x >= kSize || y >= kSize)
                continue;
            std::uint8_t* texel = texels + 3 * (y * kSize + x);
            texel[0] = texel[1] = texel[2] = 240;
        }
    }
    return image.SavePng(path.c_str());
}

bool DrawHarbourLoopSnapshot(const std::string& path)
{
    using namespace harbour_loop;
    constexpr int kWidth = 256;
    constexpr int kHeight = 128;
    constexpr int kHorizon = 88;     // rows of water from the bottom; the sky above them
    constexpr float kScale = 0.2f;   // pixels per metre of the loop
    Image image;
    image.Init(kWidth, kHeight, 1, 1, IF_RGB);
    std::uint8_t* texels = image.GetLevelData(0);
    // Texels are blue, green, red, as the icon's; row 0 is the bottom of the picture.
    for (int y = 0; y < kHeight; ++y) {
        const int fromTop = kHeight - 1 - y;
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* texel = texels + 3 * (y * kWidth + x);
            if (fromTop < kHeight - kHorizon) {
                const int shade = 40 * fromTop / (kHeight - kHorizon);
                texel[0] = static_cast<std::uint8_t>(230 - shade);
                texel[1] = static_cast<std::uint8_t>(190 - shade);
                texel[2] = static_cast<std::uint8_t>(140 - shade);
            } else {
                texel[0] = 120;
                texel[1] = 80;
                texel[2] = 35;
            }
        }
    }
    const float perimeter = Perimeter();
    for (float s = 0.0f; s < perimeter; s += 0.5f) {
        Vector3 position, direction;
        CentreAt(s, &position, &direction);
        // The loop seen from above, squeezed into the water's band.
        const int cx = int(std::lround(kWidth / 2.0f + position.x * kScale));
        const int cy = int(std::lround(kHorizon / 2.0f + position.y * kScale * 0.35f));
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                const int x = cx + dx;
                const int y = cy + dy;
                if (x < 0 || y < 0 || x >= kWidth || y >= kHorizon)
                    continue;
                std::uint8_t* texel = texels + 3 * (y * kWidth + x);
                texel[0] = texel[1] = texel[2] = (dx == 0 && dy == 0) ? 250 : 90;
            }
        }
    }
    return image.SavePng(path.c_str());
}
