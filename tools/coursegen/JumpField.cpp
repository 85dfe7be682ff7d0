#include "tools/coursegen/JumpField.h"

#include "core/Matrix.h"
#include "core/Vector.h"
#include "render/Image.h"
#include "tools/coursegen/CourseParts.h"
#include "tools/coursegen/VrtWriter.h"

#include <cmath>
#include <string>
#include <vector>

namespace jump_field {

namespace {

using namespace course_parts;

constexpr float kRunUpStart = -20.0f;     // m: the road begins behind the start gate
constexpr float kGateHalfWidth = 8.0f;
constexpr float kFieldGateHalfWidth = 22.0f;

// The field's marks are painted as the start line is.
const std::string& kMark = kStartLineMaterial;

const Vector3 kSunDirection = Vector3(-0.35f, -0.25f, -0.9f).Normalized();

// A frame facing north (+y) at position.
Matrix4 North(const Vector3& position)
{
    Matrix4 m = Matrix4::Identity();
    m.SetTranslation(position);
    return m;
}

// A wall along x = const from y0 to y1.
void AddSideWall(VrtWriter& out, float x, float y0, float y1)
{
    out.AddBox(out.Material(kBarrier), At(x, 0.5f * (y0 + y1), kWallHeight * 0.5f),
               Vector3(kWallHalfThickness, 0.5f * (y1 - y0), kWallHeight * 0.5f));
}

// The ramp: its driving surface from the road up to the lip, its two sides and its front face
// down to the field.
void AddRamp(VrtWriter& out)
{
    const int road = out.Material(kRoad);
    const float w = kRoadHalfWidth;
    const Vector3 a(-w, kRampStart, 0.0f);
    const Vector3 b(w, kRampStart, 0.0f);
    const Vector3 c(w, kRampLip, kRampHeight);
    const Vector3 d(-w, kRampLip, kRampHeight);
    out.AddQuad(road, a, b, c, d);
    const int side = out.Material(kKerbRed);
    // The right side (facing +x) and the left (facing -x), one triangle each.
    const auto triangle = [&](const Vector3& p, const Vector3& q, const Vector3& r, const Vector3& normal) {
        out.ReserveVertices(side, 3);
        const int i = out.AddVertex(side, p, normal);
        const int j = out.AddVertex(side, q, normal);
        const int k = out.AddVertex(side, r, normal);
        out.AddTriangle(side, i, j, k);
    };
    triangle(b, Vector3(w, kRampLip, 0.0f), c, Vector3(1.0f, 0.0f, 0.0f));
    triangle(a, d, Vector3(-w, kRampLip, 0.0f), Vector3(-1.0f, 0.0f, 0.0f));
    // The front face at the lip, facing north.
    out.AddQuad(side, Vector3(w, kRampLip, 0.0f), Vector3(-w, kRampLip, 0.0f), d, c);
}

struct Gate {
    float y;
    float z;
    float halfWidth;
};

const Gate kGates[6] = {
    {0.0f, 0.0f, kGateHalfWidth},        // the start gate
    {20.0f, 0.0f, kGateHalfWidth},
    {40.0f, 0.0f, kGateHalfWidth},
    {kRampLip, kRampHeight, kGateHalfWidth},   // the jump gate at the lip
    {150.0f, 0.0f, kFieldGateHalfWidth},
    {225.0f, 0.0f, kFieldGateHalfWidth},
};

void AddLocators(VrtWriter& out)
{
    for (int i = 0; i < 6; ++i) {
        const Gate& gate = kGates[i];
        // No checkpoints and no lap line; the last gate leads back to the start.
        const std::vector<std::string> attributes = GateAttributes(gate.halfWidth, 0, false, 0, {i < 5 ? i + 2 : 1});
        out.AddLocator("trackpoint" + std::to_string(i + 1), North(Vector3(0.0f, gate.y, gate.z + kLocatorHeight)),
                       attributes);
    }
    // Every car waits on the start gate (only the jumper is out; the others are ghosts there).
    AddNumberedLocators(out, "Grid", 12,
                        [](int) { return North(Vector3(0.0f, kGates[kStartGateIndex].y, kLocatorHeight)); });
    // Camera 1 beside the ramp looking across the field; camera 2 behind the barrier.
    out.AddLocator("Camera1", North(Vector3(-26.0f, 60.0f, 8.0f)), {"3"});
    out.AddLocator("Camera2", North(Vector3(0.0f, kFieldEnd + 20.0f, 10.0f)), {"4"});
    AddSunLocator(out, kSunDirection);
}

VrtWriter MergeCore()
{
    VrtWriter out;
    // The grass all round, the run-up road and the landing field.
    AddFlatQuad(out, kGrass, -80.0f, -60.0f, 80.0f, kFieldEnd + 40.0f, -kGroundDrop);
    AddBoundary(out, -80.0f, -60.0f, 80.0f, kFieldEnd + 40.0f);
    AddFlatQuad(out, kRoad, -kRoadHalfWidth, kRunUpStart, kRoadHalfWidth, kRampStart, 0.0f);
    AddFlatQuad(out, kPitLane, -kFieldHalfWidth, kRampLip, kFieldHalfWidth, kFieldEnd, 0.0f);
    AddRamp(out);
    // The start line and the field's marks every 10 m past the lip.
    AddFlatQuad(out, kMark, -kRoadHalfWidth, -0.5f, kRoadHalfWidth, 0.5f, 0.005f);
    for (float y = kRampLip + 10.0f; y < kFieldEnd; y += 10.0f)
        AddFlatQuad(out, kMark, -kFieldHalfWidth, y - 0.15f, kFieldHalfWidth, y + 0.15f, 0.005f);
    // Walls beside the run-up and the field, the barrier across the field's end.
    AddSideWall(out, -kRoadHalfWidth - 2.0f, kRunUpStart, kRampStart);
    AddSideWall(out, kRoadHalfWidth + 2.0f, kRunUpStart, kRampStart);
    AddSideWall(out, -kFieldHalfWidth - 1.0f, kRampLip, kFieldEnd);
    AddSideWall(out, kFieldHalfWidth + 1.0f, kRampLip, kFieldEnd);
    out.AddBox(out.Material(kBarrier), At(0.0f, kFieldEnd, kWallHeight * 0.5f),
               Vector3(kFieldHalfWidth + 1.25f, kWallHalfThickness * 2.0f, kWallHeight * 0.5f));
    AddLocators(out);
    out.AddLight(kSunDirection);
    return out;
}

// A stand beside the landing field.
VrtWriter FrillLow()
{
    VrtWriter out;
    for (int tier = 0; tier < 2; ++tier) {
        const float height = 1.0f + float(tier);
        out.AddBox(out.Material(kGrandstand), At(-34.0f - 4.0f * float(tier), 150.0f, height),
                   Vector3(2.0f, 40.0f, height));
    }
    return out;
}

VrtWriter FrillHigh()
{
    VrtWriter out = FrillLow();
    for (float y : {110.0f, 190.0f})
        out.AddBox(out.Material(kGantry), At(30.0f, y, 8.0f), Vector3(0.5f, 0.5f, 8.0f));
    return out;
}

// The start gantry over the start gate.
VrtWriter NoMergeNear()
{
    VrtWriter out;
    AddStartGantry(out, Vector3(0.0f, 0.0f, 0.0f), Vector3(1, 0, 0), Vector3(0, -1, 0), 8.0f, 6.8f, 2.6f);
    return out;
}

VrtWriter NoMergeFar()
{
    VrtWriter out;
    AddFlatQuad(out, kFarGround, -1500.0f, -1500.0f, 1500.0f, 1500.0f, -0.6f);
    return out;
}

// Spectators on the stand.
VrtWriter NoMergeCrowds()
{
    VrtWriter out;
    for (int tier = 0; tier < 2; ++tier) {
        for (int block = 0; block < 8; ++block) {
            const std::string& material = (block + tier) % 2 == 0 ? kCrowdA : kCrowdB;
            out.AddBox(out.Material(material), At(-33.5f - 4.0f * float(tier), 115.0f + 10.0f * float(block),
                                                  2.5f + 2.0f * float(tier)),
                       Vector3(1.0f, 4.6f, 0.5f));
        }
    }
    return out;
}

VrtWriter MergeLess()
{
    VrtWriter out;
    AddFlatQuad(out, kGrass, -80.0f, -60.0f, 80.0f, kFieldEnd + 40.0f, -kGroundDrop);
    AddBoundary(out, -80.0f, -60.0f, 80.0f, kFieldEnd + 40.0f);
    AddFlatQuad(out, kRoad, -kRoadHalfWidth, kRunUpStart, kRoadHalfWidth, kRampStart, 0.0f);
    AddFlatQuad(out, kRoad, -kFieldHalfWidth, kRampLip, kFieldHalfWidth, kFieldEnd, 0.0f);
    AddRamp(out);
    return out;
}

VrtWriter MiniMap()
{
    VrtWriter out;
    AddFlatQuad(out, kMiniMap, -kRoadHalfWidth, kRunUpStart, kRoadHalfWidth, kRampLip, 0.0f);
    AddFlatQuad(out, kMiniMap, -kFieldHalfWidth, kRampLip, kFieldHalfWidth, kFieldEnd, 0.0f);
    return out;
}

// One start light: three lamps on the gantry's beam, facing the start gate.
VrtWriter Signal(const std::string& lamp)
{
    return StartLight(lamp, 1, Vector3(0.0f, -0.5f, 6.8f), Vector3(2.0f, 0.0f, 0.0f), Vector3(0.5f, 0.1f, 0.35f));
}

}  // namespace

}  // namespace jump_field

bool WriteJumpField(const std::string& folder)
{
    using namespace jump_field;
    return SaveCourseFiles(folder, {.mergeCore = &MergeCore, .frillLow = &FrillLow, .frillHigh = &FrillHigh,
                                    .noMergeNear = &NoMergeNear, .noMergeFar = &NoMergeFar,
                                    .noMergeCrowds = &NoMergeCrowds, .mergeLess = &MergeLess, .miniMap = &MiniMap,
                                    .signal = &Signal});
}

bool DrawJumpFieldIcon(const std::string& path)
{
    using namespace jump_field;
    constexpr int kSize = 64;
    constexpr float kScale = 0.16f;  // pixels per metre
    Image image;
    image.Init(kSize, kSize, 1, 1, IF_RGB);
    std::uint8_t* texels = image.GetLevelData(0);
    for (int i = 0; i < kSize * kSize; ++i) {  // grass green
        texels[3 * i + 0] = 60;
        texels[3 * i + 1] = 130;
        texels[3 * i + 2] = 50;
    }
    const auto fill = [&](float x0, float y0, float x1, float y1, std::uint8_t grey) {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const float wx = (float(x) - kSize / 2.0f) / kScale;
                const float wy = float(y) / kScale * 2.0f - 20.0f;
                if (wx < x0 || wx > x1 || wy < y0 || wy > y1)
                    continue;
                std::uint8_t* texel = texels + 3 * (y * kSize + x);
                texel[0] = texel[1] = texel[2] = grey;
            }
        }
    };
    fill(-kRoadHalfWidth, -20.0f, kRoadHalfWidth, kRampStart, 200);
    fill(-kRoadHalfWidth, kRampStart, kRoadHalfWidth, kRampLip, 240);
    fill(-kFieldHalfWidth, kRampLip + 4.0f, kFieldHalfWidth, kFieldEnd, 170);
    return image.SavePng(path.c_str());
}
