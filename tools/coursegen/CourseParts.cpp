#include "tools/coursegen/CourseParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace course_parts {

Vector3 LeftOf(const Vector3& direction)
{
    return Vector3(-direction.y, direction.x, 0.0f);
}

Matrix4 At(float x, float y, float z)
{
    return Matrix4::Translation(Vector3(x, y, z));
}

Matrix4 Frame(const Vector3& position, const Vector3& forward, const Vector3& up)
{
    const Vector3 y = forward.Normalized();
    const Vector3 x = Vector3::Cross(y, up).Normalized();
    const Vector3 z = Vector3::Cross(x, y);
    Matrix4 m = Matrix4::Identity();
    m.SetColumn(0, x);
    m.SetColumn(1, y);
    m.SetColumn(2, z);
    m.SetTranslation(position);
    return m;
}

std::vector<CentreSample> SampleCentreline(const std::vector<CentreSection>& sections, CentreFunction centreAt,
                                           double straightStep, double bendStep)
{
    std::vector<CentreSample> samples;
    double start = 0.0;
    for (const CentreSection& section : sections) {
        const int count =
            std::max(1, int(std::ceil(section.length / (section.bend ? bendStep : straightStep) - 1e-9)));
        for (int i = 0; i < count; ++i) {
            CentreSample sample;
            sample.s = float(start + section.length * i / count);
            centreAt(sample.s, &sample.position, &sample.direction);
            sample.bend = section.bend && i > 0;
            samples.push_back(sample);
        }
        start += section.length;
    }
    return samples;
}

void AddFlatQuad(VrtWriter& out, const std::string& material, float x0, float y0, float x1, float y1, float z)
{
    out.AddQuad(out.Material(material), Vector3(x0, y0, z), Vector3(x1, y0, z), Vector3(x1, y1, z),
                Vector3(x0, y1, z));
}

void AddBand(VrtWriter& out, const std::string& material, const std::vector<CentreSample>& samples, float from,
             float to, float z)
{
    const int m = out.Material(material);
    const std::size_t n = samples.size();
    out.ReserveVertices(m, 2 * n);
    std::vector<int> right(n), left(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3 side = LeftOf(samples[i].direction);
        const Vector3 base = samples[i].position + Vector3(0, 0, z);
        right[i] = out.AddVertex(m, base + side * from, Vector3(0, 0, 1));
        left[i] = out.AddVertex(m, base + side * to, Vector3(0, 0, 1));
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        out.AddTriangle(m, right[i], right[j], left[j]);
        out.AddTriangle(m, right[i], left[j], left[i]);
    }
}

void AddKerbs(VrtWriter& out, const std::vector<CentreSample>& samples, float roadHalfWidth, float kerbWidth)
{
    const int red = out.Material(kKerbRed);
    const int white = out.Material(kKerbWhite);
    const std::size_t n = samples.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        if (!samples[i].bend && !samples[j].bend)
            continue;
        const int material = i % 2 == 0 ? red : white;
        for (float side : {1.0f, -1.0f}) {
            const float inner = side * roadHalfWidth;
            const float outer = side * (roadHalfWidth + kerbWidth);
            const Vector3 li = LeftOf(samples[i].direction);
            const Vector3 lj = LeftOf(samples[j].direction);
            const float from = side > 0 ? inner : outer;
            const float to = side > 0 ? outer : inner;
            out.AddQuad(material, samples[i].position + li * from, samples[j].position + lj * from,
                        samples[j].position + lj * to, samples[i].position + li * to);
        }
    }
}

void AddWall(VrtWriter& out, const std::vector<CentreSample>& samples,
             const std::function<float(const CentreSample&)>& offsetOf)
{
    const int m = out.Material(kBarrier);
    const std::size_t n = samples.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const Vector3 li = LeftOf(samples[i].direction);
        const Vector3 lj = LeftOf(samples[j].direction);
        const float oi = offsetOf(samples[i]);
        const float oj = offsetOf(samples[j]);
        const Vector3 up(0, 0, kWallHeight);
        const Vector3 drop(0, 0, -kGroundDrop);
        // a: the face on the right of the driving direction, b: the one on the left.
        const Vector3 ai = samples[i].position + li * (oi - kWallHalfThickness);
        const Vector3 aj = samples[j].position + lj * (oj - kWallHalfThickness);
        const Vector3 bi = samples[i].position + li * (oi + kWallHalfThickness);
        const Vector3 bj = samples[j].position + lj * (oj + kWallHalfThickness);
        out.AddQuad(m, aj + drop, aj + up, ai + up, ai + drop);
        out.AddQuad(m, bi + drop, bi + up, bj + up, bj + drop);
        out.AddQuad(m, ai + up, aj + up, bj + up, bi + up);
    }
}

void AddStartLine(VrtWriter& out, const Vector3& line, float roadHalfWidth)
{
    AddFlatQuad(out, kStartLineMaterial, line.x - 0.5f, line.y - roadHalfWidth, line.x + 0.5f, line.y + roadHalfWidth,
                0.005f);
}

void AddPitLaneSurface(VrtWriter& out, const Vector3 (&right)[4], const Vector3 (&left)[4])
{
    const int pit = out.Material(kPitLane);
    for (int k = 0; k < 3; ++k)
        out.AddQuad(pit, right[k], right[k + 1], left[k + 1], left[k]);
}

void AddGroundGrid(VrtWriter& out, const std::string& material, float x0, float y0, float x1, float y1, float cell,
                   float z)
{
    const int m = out.Material(material);
    const int nx = static_cast<int>(std::lround((x1 - x0) / cell));
    const int ny = static_cast<int>(std::lround((y1 - y0) / cell));
    out.ReserveVertices(m, std::size_t(nx + 1) * std::size_t(ny + 1));
    std::vector<int> index(std::size_t(nx + 1) * std::size_t(ny + 1));
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            index[std::size_t(j * (nx + 1) + i)] =
                out.AddVertex(m, Vector3(x0 + cell * i, y0 + cell * j, z), Vector3(0, 0, 1));
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const int a = index[std::size_t(j * (nx + 1) + i)];
            const int b = index[std::size_t(j * (nx + 1) + i + 1)];
            const int c = index[std::size_t((j + 1) * (nx + 1) + i + 1)];
            const int d = index[std::size_t((j + 1) * (nx + 1) + i)];
            out.AddTriangle(m, a, b, c);
            out.AddTriangle(m, a, c, d);
        }
    }
}

std::vector<Gate> CircuitGates(const std::vector<MainGate>& mainGates, CentreFunction centreAt, float halfWidth,
                               int splitGate, const std::vector<float>& pitXs, float pitY, float pitHalfWidth)
{
    const int lapEndGate = int(mainGates.size());
    const int firstPitGate = lapEndGate + 1;
    std::vector<Gate> gates;
    for (int i = 0; i < lapEndGate; ++i) {
        Gate gate;
        centreAt(mainGates[std::size_t(i)].s, &gate.position, &gate.direction);
        gate.position.z = kLocatorHeight;
        gate.halfWidth = halfWidth;
        gate.checkpoint = mainGates[std::size_t(i)].checkpoint;
        gate.pit = false;
        gate.sign = mainGates[std::size_t(i)].sign;
        const int number = i + 1;
        if (number == lapEndGate)
            gate.nexts = {1};
        else if (number == splitGate)
            gate.nexts = {number + 1, firstPitGate};
        else
            gate.nexts = {number + 1};
        gates.push_back(gate);
    }
    for (std::size_t i = 0; i < pitXs.size(); ++i) {
        Gate gate;
        gate.position = Vector3(pitXs[i], pitY, kLocatorHeight);
        gate.direction = Vector3(1, 0, 0);
        gate.halfWidth = pitHalfWidth;
        gate.checkpoint = 0;
        gate.pit = true;
        gate.sign = 0;
        gate.nexts = {i + 1 < pitXs.size() ? firstPitGate + int(i) + 1 : lapEndGate};
        gates.push_back(gate);
    }
    return gates;
}

std::vector<std::string> GateAttributes(float halfWidth, int checkpoint, bool pit, int sign,
                                        const std::vector<int>& nexts)
{
    const std::string half = FormatNumber(halfWidth);
    std::vector<std::string> attributes = {half, half, std::to_string(checkpoint), pit ? "1" : "0",
                                           std::to_string(sign)};
    for (int next : nexts)
        attributes.push_back("trackpoint" + std::to_string(next));
    return attributes;
}

void AddGateLocators(VrtWriter& out, const std::vector<Gate>& gates)
{
    for (std::size_t i = 0; i < gates.size(); ++i) {
        const Gate& gate = gates[i];
        out.AddLocator("trackpoint" + std::to_string(i + 1), Frame(gate.position, gate.direction),
                       GateAttributes(gate.halfWidth, gate.checkpoint, gate.pit, gate.sign, gate.nexts));
    }
}

void AddNumberedLocators(VrtWriter& out, const char* prefix, int count, const std::function<Matrix4(int n)>& frameOf)
{
    for (int n = 1; n <= count; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%s%02d", prefix, n);
        out.AddLocator(name, frameOf(n));
    }
}

void AddSunLocator(VrtWriter& out, const Vector3& sunDirection)
{
    out.AddLocator("SunPosition", At(-sunDirection.x * 300.0f, -sunDirection.y * 300.0f, -sunDirection.z * 300.0f));
}

void AddGrandstand(VrtWriter& out, int tiers, float x, float frontY, float halfLength)
{
    const int stand = out.Material(kGrandstand);
    for (int tier = 0; tier < tiers; ++tier) {
        const float height = 1.0f + float(tier);
        out.AddBox(stand, At(x, frontY - 4.0f * float(tier), height), Vector3(halfLength, 2.0f, height));
    }
}

void AddCrowds(VrtWriter& out, int tiers, int blocks, float firstX, float frontY)
{
    for (int tier = 0; tier < tiers; ++tier) {
        const float top = 2.0f + 2.0f * float(tier);
        for (int block = 0; block < blocks; ++block) {
            const std::string& material = (block + tier) % 2 == 0 ? kCrowdA : kCrowdB;
            const Matrix4 place = At(firstX + 10.0f * float(block), frontY - 4.0f * float(tier), top + 0.5f);
            out.AddBox(out.Material(material), place, Vector3(4.6f, 1.0f, 0.5f));
        }
    }
}

VrtWriter StartLight(const std::string& lamp, int lampsEachSide, const Vector3& centre, const Vector3& step,
                     const Vector3& halfSize)
{
    VrtWriter out;
    const int m = out.Material(lamp);
    for (int i = -lampsEachSide; i <= lampsEachSide; ++i)
        out.AddBox(m, At(centre.x + step.x * float(i), centre.y + step.y * float(i), centre.z), halfSize);
    return out;
}

VrtWriter PitCrewFrame()
{
    VrtWriter out;
    const int m = out.Material(kPitStop);
    out.AddBox(m, At(-1.3f, 0.0f, 0.03f), Vector3(0.1f, 2.5f, 0.03f));
    out.AddBox(m, At(1.3f, 0.0f, 0.03f), Vector3(0.1f, 2.5f, 0.03f));
    out.AddBox(m, At(0.0f, 2.5f, 0.03f), Vector3(1.4f, 0.1f, 0.03f));
    out.AddBox(m, At(0.0f, -2.5f, 0.03f), Vector3(1.4f, 0.1f, 0.03f));
    out.AddBox(m, At(-2.2f, 0.0f, 1.0f), Vector3(0.05f, 0.05f, 1.0f));  // the lollipop's pole
    out.AddBox(m, At(-2.2f, 0.0f, 2.1f), Vector3(0.05f, 0.3f, 0.3f));
    return out;
}

VrtWriter TrafficCone()
{
    // A square rubber foot, then the cone in kConeSides flat faces: orange, with a white band.
    constexpr int kConeSides = 12;
    constexpr float kFootHalf = 0.2f;
    constexpr float kFootHeight = 0.03f;
    constexpr float kHeight = 0.7f;
    constexpr float kBaseRadius = 0.16f;
    constexpr float kTopRadius = 0.025f;
    constexpr float kBandFrom = 0.35f;   // of the height
    constexpr float kBandTo = 0.55f;
    VrtWriter out;
    out.AddBox(out.Material(kConeFoot), At(0.0f, 0.0f, kFootHeight / 2.0f), Vector3(kFootHalf, kFootHalf, kFootHeight / 2.0f));
    const float rings[4] = {0.0f, kBandFrom, kBandTo, 1.0f};
    const int materials[3] = {out.Material(kCone), out.Material(kConeBand), out.Material(kCone)};
    const float slope = (kBaseRadius - kTopRadius) / kHeight;
    for (int band = 0; band < 3; ++band) {
        const float z0 = kFootHeight + rings[band] * (kHeight - kFootHeight);
        const float z1 = kFootHeight + rings[band + 1] * (kHeight - kFootHeight);
        const float r0 = kBaseRadius - slope * (z0 - kFootHeight);
        const float r1 = kBaseRadius - slope * (z1 - kFootHeight);
        for (int side = 0; side < kConeSides; ++side) {
            const float a0 = 2.0f * 3.14159265f * float(side) / float(kConeSides);
            const float a1 = 2.0f * 3.14159265f * float(side + 1) / float(kConeSides);
            const Vector3 p00(r0 * std::cos(a0), r0 * std::sin(a0), z0);
            const Vector3 p01(r0 * std::cos(a1), r0 * std::sin(a1), z0);
            const Vector3 p10(r1 * std::cos(a0), r1 * std::sin(a0), z1);
            const Vector3 p11(r1 * std::cos(a1), r1 * std::sin(a1), z1);
            out.AddQuad(materials[band], p00, p01, p11, p10);
        }
    }
    // Physics type 1: the mass, and a box of the node's bounds.
    out.SetPhysicsShape(kConeMass, 0.0f, 1);
    out.AddLocator("cone", Matrix4::Identity());
    return out;
}

VrtWriter StopBoxMarking(float width, float length)
{
    // A painted line 0.2 m wide round the box, a hair above the road.
    constexpr float kLine = 0.2f;
    constexpr float kPaintHeight = 0.01f;
    VrtWriter out;
    const int m = out.Material(kStopBoxPaint);
    const float w = width / 2.0f;
    const auto quad = [&](float x0, float y0, float x1, float y1) {
        out.AddQuad(m, Vector3(x0, y0, kPaintHeight), Vector3(x1, y0, kPaintHeight), Vector3(x1, y1, kPaintHeight),
                    Vector3(x0, y1, kPaintHeight));
    };
    quad(-w, 0.0f, w, kLine);                         // the entry line
    quad(-w, length - kLine, w, length);              // the end line
    quad(-w, kLine, -w + kLine, length - kLine);      // the sides
    quad(w - kLine, kLine, w, length - kLine);
    // Chevrons inside, pointing the way in.
    for (float y = 3.0f; y + 1.0f < length; y += 4.0f) {
        quad(-1.2f, y, -0.2f, y + 0.3f);
        quad(0.2f, y, 1.2f, y + 0.3f);
    }
    out.AddLocator("stopBox", Matrix4::Identity());
    return out;
}

bool SaveCourseFiles(const std::string& folder, const CourseExports& exports)
{
    const struct {
        const char* file;
        VrtWriter (*make)();
    } files[] = {
        {"MergeCore.vrt", exports.mergeCore},      {"MergeFrillLow.vrt", exports.frillLow},
        {"MergeFrillHigh.vrt", exports.frillHigh}, {"NoMergeNear.vrt", exports.noMergeNear},
        {"NoMergeFar.vrt", exports.noMergeFar},    {"NoMergeCrowds.vrt", exports.noMergeCrowds},
        {"Merge_less.vrt", exports.mergeLess},     {"miniMap.vrt", exports.miniMap},
        {"PitStop.vrt", exports.pitStop},
    };
    bool written = true;
    for (const auto& entry : files)
        if (entry.make)
            written = entry.make().Save(folder + "/" + entry.file) && written;
    written = exports.signal(kLampRed).Save(folder + "/Signal_R.vrt") && written;
    written = exports.signal(kLampYellow).Save(folder + "/Signal_Y.vrt") && written;
    written = exports.signal(kLampGreen).Save(folder + "/Signal_G.vrt") && written;
    for (const auto& [file, make] : exports.objects)
        written = make().Save(folder + "/" + file) && written;
    return written;
}

}  // namespace course_parts
