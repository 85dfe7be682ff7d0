/*
 * Builds what race courses have in common: road bands, kerbs and walls swept along a centreline,
 * the stand, gantry, props, gates, lap icon and light maps. SampleCentreline turns a centreline
 * function into samples, and AddBand, AddKerbs and AddWall join each sample to the next and the
 * last to the first, so a lap must be closed. Offsets across the road are in metres, positive to
 * the left as LeftOf gives it, with z up. Gates must go from CircuitGates to AddGateLocators in
 * the same order, since their numbers come from their places. SaveCourseFiles finally runs a
 * course's maker functions and writes the meshes.
 */
#include "tools/coursegen/CourseParts.h"

#include "render/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace course_parts {

// A quarter turn anticlockwise seen from above: (1, 0, 0) gives (0, 1, 0). The result is level and
// keeps the length of the direction's level part, so offsets multiplied by it are true metres only
// for a level unit direction.
Vector3 LeftOf(const Vector3& direction)
{
    return Vector3(-direction.y, direction.x, 0.0f);
}

Matrix4 At(float x, float y, float z)
{
    return Matrix4::Translation(Vector3(x, y, z));
}

// A right-handed frame with y along forward, x to its right and z as near to up as a right angle
// allows: forward (0, 1, 0) with up (0, 0, 1) gives the identity's axes. forward must not be zero
// or parallel to up, since the cross product would then have no direction.
Matrix4 Frame(const Vector3& position, const Vector3& forward, const Vector3& up)
{
    const Vector3 y = forward.Normalized();
    const Vector3 x = Vector3::Cross(y, up).Normalized();
    // x and y are already unit vectors at right angles, so this product needs no normalising.
    const Vector3 z = Vector3::Cross(x, y);
    Matrix4 m = Matrix4::Identity();
    m.SetColumn(0, x);
    m.SetColumn(1, y);
    m.SetColumn(2, z);
    m.SetTranslation(position);
    return m;
}

// Cuts each section into equal steps no longer than the step for its kind: 100 m at a step of 30 m
// gives 4 samples 25 m apart. A section's end is left out because the next one starts there, and
// the end of the last is the lap's first sample; adding it would make a segment of no length.
std::vector<CentreSample> SampleCentreline(const std::vector<CentreSection>& sections, CentreFunction centreAt,
                                           double straightStep, double bendStep)
{
    std::vector<CentreSample> samples;
    double start = 0.0;
    for (const CentreSection& section : sections) {
        // The small subtraction keeps a quotient that rounding has put just above a whole number
        // from gaining an extra step. A very short section still gets one sample.
        const int count =
            std::max(1, int(std::ceil(section.length / (section.bend ? bendStep : straightStep) - 1e-9)));
        for (int i = 0; i < count; ++i) {
            CentreSample sample;
            sample.s = float(start + section.length * i / count);
            centreAt(sample.s, &sample.position, &sample.direction);
            // The first sample of a bend is also the end of the section before it, so it is not
            // marked. AddKerbs looks at both ends of a segment; with the mark, a kerb would start
            // on the last segment of the straight.
            sample.bend = section.bend && i > 0;
            samples.push_back(sample);
        }
        start += section.length;
    }
    return samples;
}

// The corners run anticlockwise seen from above, so the quad faces up only when x0 < x1 and y0 <
// y1.
void AddFlatQuad(VrtWriter& out, const std::string& material, float x0, float y0, float x1, float y1, float z)
{
    out.AddQuad(out.Material(material), Vector3(x0, y0, z), Vector3(x1, y0, z), Vector3(x1, y1, z),
                Vector3(x0, y1, z));
}

// Lays a closed strip between two offsets from the centreline, z above it. from must be the
// smaller offset, the right-hand edge, or the triangles face down. A road 10 m wide is from -5 to
// 5.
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
        // Each sample gives one vertex on either edge, and the quads before and after it share
        // them, so the strip has no cracks where the direction changes.
        right[i] = out.AddVertex(m, base + side * from, Vector3(0, 0, 1));
        left[i] = out.AddVertex(m, base + side * to, Vector3(0, 0, 1));
    }
    for (std::size_t i = 0; i < n; ++i) {
        // The last sample joins back to the first. With no samples the loop never runs, so the
        // remainder by zero is not reached.
        const std::size_t j = (i + 1) % n;
        out.AddTriangle(m, right[i], right[j], left[j]);
        out.AddTriangle(m, right[i], left[j], left[i]);
    }
}

// Lays a flat kerb along both road edges wherever either end of a segment is marked as bend. The
// quads lie at the samples' own height, and one stripe is one segment long, so bendStep in
// SampleCentreline sets the length of the stripes.
void AddKerbs(VrtWriter& out, const std::vector<CentreSample>& samples, float roadHalfWidth, float kerbWidth)
{
    const int red = out.Material(kKerbRed);
    const int white = out.Material(kKerbWhite);
    const std::size_t n = samples.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        if (!samples[i].bend && !samples[j].bend)
            continue;
        // The colour follows the sample's index in the whole lap and not its place in the bend, so
        // a bend may begin with either colour.
        const int material = i % 2 == 0 ? red : white;
        for (float side : {1.0f, -1.0f}) {
            const float inner = side * roadHalfWidth;
            const float outer = side * (roadHalfWidth + kerbWidth);
            const Vector3 li = LeftOf(samples[i].direction);
            const Vector3 lj = LeftOf(samples[j].direction);
            // from is kept the smaller offset on both sides, so both kerbs face up. With a half
            // width of 5 and a kerb of 1 the left one runs from 5 to 6, and the right one from -6
            // to -5.
            const float from = side > 0 ? inner : outer;
            const float to = side > 0 ? outer : inner;
            out.AddQuad(material, samples[i].position + li * from, samples[j].position + lj * from,
                        samples[j].position + lj * to, samples[i].position + li * to);
        }
    }
}

namespace {

// A textured quad standing on the ground line p0-p1, from height z0 to z1, facing normal; its
// texture's u runs from u0 at p0 to u1 at p1, v from v0 at the bottom to v1 at the top.
void AddPanel(VrtWriter& out, int material, Vector3 p0, Vector3 p1, float z0, float z1, const Vector3& normal, float u0,
              float u1, float v0, float v1)
{
    // The cross product is the way the panel would face with its corners taken in the order given.
    // When that is against normal the ends change places, and their u values go with them, so u0
    // stays at the ground point it was given for.
    if (Vector3::Dot(Vector3::Cross(p1 - p0, Vector3(0, 0, 1)), normal) < 0.0f) {
        std::swap(p0, p1);
        std::swap(u0, u1);
    }
    out.ReserveVertices(material, 4, true);
    const int a = out.AddVertex(material, p0 + Vector3(0, 0, z0), normal, Vector2(u0, v0), true);
    const int b = out.AddVertex(material, p1 + Vector3(0, 0, z0), normal, Vector2(u1, v0), true);
    const int c = out.AddVertex(material, p1 + Vector3(0, 0, z1), normal, Vector2(u1, v1), true);
    const int d = out.AddVertex(material, p0 + Vector3(0, 0, z1), normal, Vector2(u0, v1), true);
    out.AddTriangle(material, a, b, c, true);
    out.AddTriangle(material, a, c, d, true);
}

// A box between two points of its axis, of half sizes across (side) and up (height).
void AddBar(VrtWriter& out, int material, const Vector3& from, const Vector3& to, float side, float height)
{
    const Vector3 axis = to - from;
    const float length = axis.Length();
    // Two equal points give no direction for Frame to normalise, so nothing is added.
    if (length <= 0.0f)
        return;
    // Frame can't use an up that is parallel to the bar. For bars within about 8 degrees of the
    // vertical the x axis stands in, and height is then measured along x.
    Vector3 up(0, 0, 1);
    if (std::fabs(Vector3::Dot(axis * (1.0f / length), up)) > 0.99f)
        up = Vector3(1, 0, 0);
    // The frame's y axis runs along the bar, which is why half the length is the middle one of the
    // box's half sizes.
    out.AddBox(material, Frame((from + to) * 0.5f, axis, up), Vector3(side, 0.5f * length, height));
}

constexpr float kBoardLength = 3.2f;   // m of barrier one sponsor's logo covers
constexpr float kStripePeriod = 2.0f;  // m of one red and one white stripe
constexpr float kBoardGap = 0.02f;     // m the dressing stands off the wall's face

// The wall's face towards the road (the side nearer the centreline) dressed with sponsors'
// boards, a different sponsor every 10 m or so, and a red and white band along its top.
void DressWall(VrtWriter& out, const std::vector<CentreSample>& samples,
               const std::function<float(const CentreSample&)>& offsetOf)
{
    const int boards = out.Material(kBoards);
    const int stripe = out.Material(kBarrierStripe);
    const std::size_t n = samples.size();
    // The distance dressed so far gives the pictures' u. It runs on across pieces and segments, so
    // boards and stripes carry on over the joints and do not start afresh at each one.
    float along = 0.0f;
    // Counted over the whole wall and not per segment, so the sponsors keep changing even where
    // each segment is a single piece.
    int board = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const Vector3 li = LeftOf(samples[i].direction);
        const Vector3 lj = LeftOf(samples[j].direction);
        const float oi = offsetOf(samples[i]);
        const float oj = offsetOf(samples[j]);
        // A wall at a negative offset stands right of the centreline and shows its left face to
        // the road, so the sign is +1; a wall on the left gets -1. The same sign moves the
        // dressing out of the wall's face and turns its normal to the road.
        const float si = oi < 0.0f ? 1.0f : -1.0f, sj = oj < 0.0f ? 1.0f : -1.0f;
        const Vector3 fi = samples[i].position + li * (oi + si * (kWallHalfThickness + kBoardGap));
        const Vector3 fj = samples[j].position + lj * (oj + sj * (kWallHalfThickness + kBoardGap));
        const Vector3 normal = (li * si + lj * sj).Normalized();
        const float length = (fj - fi).Length();
        // The nearest whole number of pieces of about 10 m: 27 m gives 3 pieces of 9 m. A segment
        // under 5 m rounds to none, so one is the least.
        const int pieces = std::max(1, int(std::lround(length / 10.0f)));
        for (int k = 0; k < pieces; ++k) {
            const Vector3 p0 = fi + (fj - fi) * (float(k) / float(pieces));
            const Vector3 p1 = fi + (fj - fi) * (float(k + 1) / float(pieces));
            const float piece = length / float(pieces);
            // The board's quarter of the boards' picture, a texel in from its edges.
            const int b = board++ % 4;
            // Sponsor 0 has the top quarter of v and sponsor 3 the bottom one. For b = 1 the range
            // is 0.5078 to 0.7422, just inside 0.5 to 0.75, so that filtering does not bring in
            // the neighbouring sponsor's edge.
            const float v0 = 1.0f - float(b + 1) / 4.0f + 1.0f / 128.0f, v1 = 1.0f - float(b) / 4.0f - 1.0f / 128.0f;
            // The boards take 0.15 to 0.95 m of the wall's height and the stripe starts at 1.02 m,
            // so the two never overlap. A piece of 8 m runs u on by 2.5, which is two and a half
            // logos.
            AddPanel(out, boards, p0, p1, 0.15f, 0.95f, normal, along / kBoardLength, (along + piece) / kBoardLength, v0, v1);
            AddPanel(out, stripe, p0, p1, 1.02f, kWallHeight - 0.02f, normal, along / kStripePeriod,
                     (along + piece) / kStripePeriod, 0.0f, 1.0f);
            along += piece;
        }
    }
}

}  // namespace

// Sweeps an upright wall round the lap; offsetOf gives the distance of its middle from the
// centreline. It is asked about the same sample several times, as the start of one segment, the
// end of another and again for the dressing, so it must give the same answer each time or the
// pieces come apart.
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
        // The foot goes kGroundDrop below the centreline, the level at which AddGrassRow stands
        // its props, so no gap shows under the wall where the grass lies lower than the road.
        const Vector3 drop(0, 0, -kGroundDrop);
        // a: the face on the right of the driving direction, b: the one on the left.
        const Vector3 ai = samples[i].position + li * (oi - kWallHalfThickness);
        const Vector3 aj = samples[j].position + lj * (oj - kWallHalfThickness);
        const Vector3 bi = samples[i].position + li * (oi + kWallHalfThickness);
        const Vector3 bj = samples[j].position + lj * (oj + kWallHalfThickness);
        // The corner order of these two quads is mirrored so that each face looks away from the
        // wall's middle. The third closes the top; the underside is left open.
        out.AddQuad(m, aj + drop, aj + up, ai + up, ai + drop);
        out.AddQuad(m, bi + drop, bi + up, bj + up, bj + drop);
        out.AddQuad(m, ai + up, aj + up, bj + up, bi + up);
    }
    DressWall(out, samples, offsetOf);
}

// A stripe 1 m along x and the full road wide along y, so it suits a lap that crosses its line
// along the x axis. It lies 5 mm above zero, whatever line.z is, to keep it from flickering
// against the road.
void AddStartLine(VrtWriter& out, const Vector3& line, float roadHalfWidth)
{
    AddFlatQuad(out, kStartLineMaterial, line.x - 0.5f, line.y - roadHalfWidth, line.x + 0.5f, line.y + roadHalfWidth,
                0.005f);
}

// Three quads between four pairs of edge points, at the points' own heights. The pairs must follow
// the driving direction with right and left as seen that way, or the surface faces down.
void AddPitLaneSurface(VrtWriter& out, const Vector3 (&right)[4], const Vector3 (&left)[4])
{
    const int pit = out.Material(kPitLane);
    for (int k = 0; k < 3; ++k)
        out.AddQuad(pit, right[k], right[k + 1], left[k + 1], left[k]);
}

// A level grid of square cells with shared vertices. The cell size is kept exactly and the count
// rounded, so a side that is not a whole number of cells misses its far edge: 104 m in cells of 10
// m gives 10 cells and ends at 100 m.
void AddGroundGrid(VrtWriter& out, const std::string& material, float x0, float y0, float x1, float y1, float cell,
                   float z)
{
    const int m = out.Material(material);
    const int nx = static_cast<int>(std::lround((x1 - x0) / cell));
    const int ny = static_cast<int>(std::lround((y1 - y0) / cell));
    out.ReserveVertices(m, std::size_t(nx + 1) * std::size_t(ny + 1));
    // The vertices' numbers row by row, nx + 1 to a row: with nx = 10, the vertex i = 3, j = 2 is
    // at 2 * 11 + 3 = 25.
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

// Four boxes round the rectangle. Their centres are half the wall's height up and their half
// height is the same, so they stand on z = 0.
void AddBoundary(VrtWriter& out, float x0, float y0, float x1, float y1)
{
    const int m = out.Material(kBarrier);
    const float t = kWallHalfThickness;
    const float h = kWallHeight * 0.5f;
    const float cx = 0.5f * (x0 + x1);
    const float cy = 0.5f * (y0 + y1);
    // The extra t makes each box run past the corner, so the four overlap there and leave no gap.
    const float hx = 0.5f * (x1 - x0) + t;
    const float hy = 0.5f * (y1 - y0) + t;
    // Just inside the rectangle, so that the ground runs under the wall.
    out.AddBox(m, At(cx, y0 + t, h), Vector3(hx, t, h));
    out.AddBox(m, At(cx, y1 - t, h), Vector3(hx, t, h));
    out.AddBox(m, At(x0 + t, cy, h), Vector3(t, hy, h));
    out.AddBox(m, At(x1 - t, cy, h), Vector3(t, hy, h));
}

// Links the gates into a graph. Gates are numbered from 1, the main ones first and the pit ones
// after them, and nexts holds the numbers that may follow. With 10 main gates, splitGate 8 and 3
// pit gates: 8 leads to 9 and 11, then 11 to 12, 12 to 13, and 13 back to 10, the last main gate,
// which leads to 1.
std::vector<Gate> CircuitGates(const std::vector<MainGate>& mainGates, CentreFunction centreAt, float halfWidth,
                               int splitGate, const std::vector<PitGate>& pitGates, float pitHalfWidth)
{
    const int lapEndGate = int(mainGates.size());
    const int firstPitGate = lapEndGate + 1;
    std::vector<Gate> gates;
    for (int i = 0; i < lapEndGate; ++i) {
        Gate gate;
        centreAt(mainGates[std::size_t(i)].s, &gate.position, &gate.direction);
        // Whatever height the centreline gives is replaced, so main and pit gates are all at
        // kLocatorHeight.
        gate.position.z = kLocatorHeight;
        gate.halfWidth = halfWidth;
        gate.checkpoint = mainGates[std::size_t(i)].checkpoint;
        gate.pit = false;
        gate.sign = mainGates[std::size_t(i)].sign;
        const int number = i + 1;
        // The last gate is tested first, so it leads only to gate 1. A splitGate must therefore
        // come before it to open the way to the pits, and 0 means no split.
        if (number == lapEndGate)
            gate.nexts = {1};
        else if (number == splitGate)
            gate.nexts = {number + 1, firstPitGate};
        else
            gate.nexts = {number + 1};
        gates.push_back(gate);
    }
    for (std::size_t i = 0; i < pitGates.size(); ++i) {
        const PitGate& pit = pitGates[i];
        Gate gate;
        gate.position = Vector3(pit.x, pit.y, kLocatorHeight);
        gate.direction = Vector3(pit.dx, pit.dy, 0.0f).Normalized();
        gate.halfWidth = pitHalfWidth;
        gate.checkpoint = 0;
        gate.pit = true;
        gate.sign = 0;
        // The last pit gate leads to the last main gate, so a lap through the pits still passes
        // that one before gate 1.
        gate.nexts = {i + 1 < pitGates.size() ? firstPitGate + int(i) + 1 : lapEndGate};
        gates.push_back(gate);
    }
    return gates;
}

// The attributes are read by position: the half width twice, the checkpoint, the pit flag, the
// sign, then the names of the gates that follow. Those come last because their number varies;
// nexts of 9 and 11 end the list with prefix9 and prefix11.
std::vector<std::string> GateAttributes(float halfWidth, int checkpoint, bool pit, int sign,
                                        const std::vector<int>& nexts, const std::string& prefix)
{
    const std::string half = FormatNumber(halfWidth);
    std::vector<std::string> attributes = {half, half, std::to_string(checkpoint), pit ? "1" : "0",
                                           std::to_string(sign)};
    for (int next : nexts)
        attributes.push_back(prefix + std::to_string(next));
    return attributes;
}

// The name's number is the place in the list plus one, which is what nexts refers to. Sorting,
// dropping or inserting gates after CircuitGates would point the links at the wrong ones.
void AddGateLocators(VrtWriter& out, const std::vector<Gate>& gates, const std::string& prefix)
{
    for (std::size_t i = 0; i < gates.size(); ++i) {
        const Gate& gate = gates[i];
        out.AddLocator(prefix + std::to_string(i + 1), Frame(gate.position, gate.direction),
                       GateAttributes(gate.halfWidth, gate.checkpoint, gate.pit, gate.sign, gate.nexts, prefix));
    }
}

// Names have at least two digits, so 7 becomes 07 while 100 keeps its three. frameOf is called
// with numbers from 1, not 0.
void AddNumberedLocators(VrtWriter& out, const char* prefix, int count, const std::function<Matrix4(int n)>& frameOf)
{
    for (int n = 1; n <= count; ++n) {
        // Room for a prefix of 13 characters, two digits and the closing zero. snprintf cuts
        // anything longer, and names that are cut could then be the same.
        char name[16];
        std::snprintf(name, sizeof name, "%s%02d", prefix, n);
        out.AddLocator(name, frameOf(n));
    }
}

// sunDirection is the way the light travels, so the locator goes 300 m the opposite way from the
// origin: light straight down, (0, 0, -1), puts it at (0, 0, 300).
void AddSunLocator(VrtWriter& out, const Vector3& sunDirection)
{
    out.AddLocator("SunPosition", At(-sunDirection.x * 300.0f, -sunDirection.y * 300.0f, -sunDirection.z * 300.0f));
}

// A stepped stand that faces +y and rises towards -y, centred on x. With 3 tiers it has 6 rows,
// reaches from frontY + 2 back to frontY - 10, and is 6 m high at the back.
void AddGrandstand(VrtWriter& out, int tiers, float x, float frontY, float halfLength)
{
    const int concrete = out.Material(kGrandstand);
    const float x0 = x - halfLength, x1 = x + halfLength;
    const float front = frontY + 2.0f;
    const float back = frontY - 4.0f * float(tiers) + 2.0f;
    // Two rows of seats a tier, each 2 m deep and 1 m above the one in front.
    const int rows = 2 * tiers;
    for (int row = 0; row < rows; ++row) {
        // Row 0 is the front one. Its seats are at 1 m, and each riser starts at the height of the
        // row in front, so the steps close without gaps.
        const float y0 = front - 2.0f * float(row + 1), y1 = front - 2.0f * float(row);
        const float top = 1.0f + float(row), below = float(row);
        AddFlatQuad(out, row % 2 == 0 ? kSeatA : kSeatB, x0, y0, x1, y1, top);
        // The riser in front of the row, towards the track.
        out.AddQuad(concrete, Vector3(x1, y1, below), Vector3(x0, y1, below), Vector3(x0, y1, top), Vector3(x1, y1, top));
        // The side walls under the row.
        out.AddQuad(concrete, Vector3(x1, y0, 0.0f), Vector3(x1, y1, 0.0f), Vector3(x1, y1, top), Vector3(x1, y0, top));
        // The mirror image of the wall at x1, with the corners taken the other way round so that
        // it faces outwards at x0.
        out.AddQuad(concrete, Vector3(x0, y1, 0.0f), Vector3(x0, y0, 0.0f), Vector3(x0, y0, top), Vector3(x0, y1, top));
    }
    // The back wall behind the last row (the first row's riser is the front wall).
    const float top = float(rows);
    out.AddQuad(concrete, Vector3(x0, back, 0.0f), Vector3(x1, back, 0.0f), Vector3(x1, back, top), Vector3(x0, back, top));
    // A railing along the front.
    const int rail = out.Material(kGantry);
    // The rail runs 0.95 m above the front row's seats, which are at 1 m, and its posts start from
    // that level. The 0.01 m in the posts' loop keeps rounding from losing the one at x1.
    AddBar(out, rail, Vector3(x0, front - 0.1f, 1.95f), Vector3(x1, front - 0.1f, 1.95f), 0.03f, 0.03f);
    for (float px = x0; px <= x1 + 0.01f; px += 5.0f)
        AddBar(out, rail, Vector3(px, front - 0.1f, 1.0f), Vector3(px, front - 0.1f, 1.95f), 0.03f, 0.03f);
}

// Stands one strip of crowd picture on each row of AddGrandstand, so tiers and frontY must be the
// ones given there. The panels are half a metre behind the rows' middles and face +y only. Blocks
// are 10 m apart and reach 4.6 m either way: 3 blocks from firstX = 0 give a strip from -4.6 to
// 24.6.
void AddCrowds(VrtWriter& out, int tiers, int blocks, float firstX, float frontY)
{
    constexpr float kTile = 8.0f;      // m of stand one crowd picture covers
    constexpr float kStanding = 1.1f;  // m from the seat to the heads
    const int crowd = out.Material(kCrowd);
    const float x0 = firstX - 4.6f, x1 = firstX + 10.0f * float(blocks - 1) + 4.6f;
    for (int row = 0; row < 2 * tiers; ++row) {
        // The row's middle and its seats' height, as the grandstand's rows lie.
        const float y = frontY + 1.0f - 2.0f * float(row) - 0.5f;
        const float seat = 1.0f + float(row);
        // Each row's people a little along from the row in front.
        const float shift = 0.37f * float(row);
        AddPanel(out, crowd, Vector3(x0, y, 0.0f), Vector3(x1, y, 0.0f), seat, seat + kStanding, Vector3(0, 1, 0),
                 shift, shift + (x1 - x0) / kTile, 0.0f, 1.0f);
    }
}

// base is the ground point midway between the towers and height the level of the beam's middle.
// across and facing should be level unit vectors at right angles, since sizes in metres are
// multiplied straight onto them.
void AddStartGantry(VrtWriter& out, const Vector3& base, const Vector3& across, const Vector3& facing, float halfSpan,
                    float height, float housingHalf)
{
    const int steel = out.Material(kGantry);
    const Vector3 up(0, 0, 1);
    // Slightly above the beam's upper chord, which is at height + 0.32, so the towers reach past
    // it.
    const float top = height + 0.4f;
    constexpr float kTower = 0.28f;  // m from a tower's middle to its corner posts
    for (float side : {-1.0f, 1.0f}) {
        const Vector3 middle = base + across * (side * halfSpan);
        // The corners go round the square in order, so corner k and the next one always share a
        // face. In another order the rings and braces would cut through the tower's middle.
        const Vector3 corners[4] = {middle + across * kTower + facing * kTower, middle - across * kTower + facing * kTower,
                                    middle - across * kTower - facing * kTower, middle + across * kTower - facing * kTower};
        for (const Vector3& c : corners)
            AddBar(out, steel, c, c + up * top, 0.045f, 0.045f);
        // Rings of bars up the tower, a brace across each face between them.
        for (float z = 0.3f; z < top; z += 1.7f) {
            for (int k = 0; k < 4; ++k) {
                const Vector3& a = corners[k];
                const Vector3& b = corners[(k + 1) % 4];
                AddBar(out, steel, a + up * z, b + up * z, 0.03f, 0.03f);
                // A brace climbs to the next ring, so the top ring has none. With top at 6.4 the
                // rings are at 0.3, 2.0, 3.7 and 5.4, and a brace from 5.4 would end at 7.1, above
                // the posts.
                if (z + 1.7f < top)
                    AddBar(out, steel, a + up * z, b + up * (z + 1.7f), 0.02f, 0.02f);
            }
        }
        out.AddBox(steel, Frame(middle + up * 0.05f, across), Vector3(0.45f, 0.45f, 0.05f));  // the foot
    }
    // The beam: four chords and a zigzag of braces on its front and back.
    const Vector3 left = base - across * halfSpan, right = base + across * halfSpan;
    for (float f : {-0.32f, 0.32f}) {
        for (float z : {height - 0.32f, height + 0.32f})
            AddBar(out, steel, left + facing * f + up * z, right + facing * f + up * z, 0.04f, 0.04f);
        // Panels of about 1.4 m, rounded to fill the span exactly: a half span of 7 gives 10.
        const int panels = int(std::lround(2.0f * halfSpan / 1.4f));
        for (int k = 0; k < panels; ++k) {
            const float t0 = float(k) / float(panels), t1 = float(k + 1) / float(panels);
            const Vector3 a = left + (right - left) * t0 + facing * f, b = left + (right - left) * t1 + facing * f;
            // Even braces rise and odd ones fall, so each starts at the height where the last one
            // ended and the zigzag is unbroken.
            const bool rising = k % 2 == 0;
            AddBar(out, steel, a + up * (rising ? height - 0.32f : height + 0.32f), b + up * (rising ? height + 0.32f : height - 0.32f),
                   0.025f, 0.025f);
        }
    }
    // The chequered banner hung on both faces, under the beam's lower chord.
    const int banner = out.Material(kGantryBanner);
    // Ends 0.6 m short of each tower's middle, which clears the posts standing 0.28 m from it.
    const float bannerHalf = halfSpan - 0.6f;
    for (float f : {-1.0f, 1.0f}) {
        const Vector3 normal = facing * f;
        // 0.36 is the chord's 0.32 plus its half thickness of 0.04, so the banner hangs level with
        // the front of the beam. Its u grows by one for each metre, which keeps the chequers the
        // same size on any span.
        AddPanel(out, banner, base - across * bannerHalf + facing * (0.36f * f), base + across * bannerHalf + facing * (0.36f * f),
                 height - 0.75f, height - 0.3f, normal, 0.0f, 2.0f * bannerHalf / 1.0f, 0.0f, 1.0f);
    }
    // The start lights' dark board, behind the lamps on the face towards the grid.
    out.AddBox(out.Material(kLampHousing), Frame(base + facing * 0.38f + up * height, across), Vector3(0.02f, housingHalf, 0.42f));
}

// A row of 2 * lampsEachSide + 1 boxes of one lamp material, centred on centre: 2 gives five
// lamps, 0 just one. They all keep the centre's height; step.z is not used.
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
    // The end strips are 1.4 m in half length, the 1.3 of the side strips' middles plus their 0.1,
    // so the outer corners are square. The frame measures 2.8 by 5.2 m and lies 6 cm high on the
    // ground.
    out.AddBox(m, At(0.0f, 2.5f, 0.03f), Vector3(1.4f, 0.1f, 0.03f));
    out.AddBox(m, At(0.0f, -2.5f, 0.03f), Vector3(1.4f, 0.1f, 0.03f));
    out.AddBox(m, At(-2.2f, 0.0f, 1.0f), Vector3(0.05f, 0.05f, 1.0f));  // the lollipop's pole
    // The sign board, thin along x, reaches from 1.8 to 2.4 m and so covers the pole's top at 2 m.
    out.AddBox(m, At(-2.2f, 0.0f, 2.1f), Vector3(0.05f, 0.3f, 0.3f));
    return out;
}

// The origin is on the ground in the middle of the foot, so a frame at ground level stands the
// cone there. The drawn mesh has 12 sides, while the physics hull is a simpler and wider shape of
// 16 points.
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
    // Fractions of the part above the foot, which is 0.67 m high: the white band runs from about
    // 0.26 to 0.40 m. Each neighbouring pair bounds one entry of materials, so the two arrays must
    // change together.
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
            // The corners run anticlockwise seen from outside, so every face looks away from the
            // axis.
            out.AddQuad(materials[band], p00, p01, p11, p10);
        }
    }
    // Physics type 1: the mass, and the hull of the foot and the tip, standing on the ground (a
    // box of the bounds would float: its height is taken shorter than the bounds').
    std::vector<Vector3> hull;
    // Eight corners of the foot, then eight points round the tip. A convex hull spans the space
    // between them, so the cone's side needs no points of its own.
    for (const float z : {0.0f, kFootHeight})
        for (const float x : {-kFootHalf, kFootHalf})
            for (const float y : {-kFootHalf, kFootHalf})
                hull.emplace_back(x, y, z);
    for (int side = 0; side < 8; ++side) {
        const float a = 2.0f * 3.14159265f * float(side) / 8.0f;
        hull.emplace_back(kTopRadius * std::cos(a), kTopRadius * std::sin(a), kHeight);
    }
    out.SetPhysicsHull(kConeMass, 0.0f, hull);
    out.AddLocator("cone", Matrix4::Identity());
    return out;
}

// Three tyres of 0.24 m, 0.72 m in all, standing on the origin. The middle one has a painted
// tread; the rest of it is rubber like the others.
VrtWriter TyreStack()
{
    constexpr int kSides = 14;
    constexpr float kOuter = 0.32f;
    constexpr float kInner = 0.17f;
    constexpr float kTyreHeight = 0.24f;
    VrtWriter out;
    const int rubber = out.Material(kConeFoot);
    const int paint = out.Material(kConeBand);
    std::vector<Vector3> hull;
    for (int tyre = 0; tyre < 3; ++tyre) {
        const int side = tyre == 1 ? paint : rubber;
        const float z0 = kTyreHeight * float(tyre);
        const float z1 = z0 + kTyreHeight;
        for (int k = 0; k < kSides; ++k) {
            const float a0 = 2.0f * 3.14159265f * float(k) / float(kSides);
            const float a1 = 2.0f * 3.14159265f * float(k + 1) / float(kSides);
            const Vector3 d0(std::cos(a0), std::sin(a0), 0.0f);
            const Vector3 d1(std::cos(a1), std::sin(a1), 0.0f);
            // The tread, then the top of the tyre round its hole (the tyres below show through it).
            out.AddQuad(side, d0 * kOuter + Vector3(0, 0, z0), d1 * kOuter + Vector3(0, 0, z0), d1 * kOuter + Vector3(0, 0, z1),
                        d0 * kOuter + Vector3(0, 0, z1));
            out.AddQuad(rubber, d0 * kOuter + Vector3(0, 0, z1), d1 * kOuter + Vector3(0, 0, z1),
                        d1 * kInner + Vector3(0, 0, z1), d0 * kInner + Vector3(0, 0, z1));
            // The wall of the hole. Its corners start at the top and go down, the reverse of the
            // tread, so that it faces the axis and is seen from above through the hole.
            out.AddQuad(rubber, d0 * kInner + Vector3(0, 0, z1), d1 * kInner + Vector3(0, 0, z1),
                        d1 * kInner + Vector3(0, 0, z0), d0 * kInner + Vector3(0, 0, z0));
        }
    }
    // Only the outer circle at the ground and at the top goes into the hull, 28 points. The hole
    // is filled in for physics, as a convex shape can't have one.
    for (int k = 0; k < kSides; ++k) {
        const float a = 2.0f * 3.14159265f * float(k) / float(kSides);
        for (const float z : {0.0f, 3.0f * kTyreHeight})
            hull.emplace_back(kOuter * std::cos(a), kOuter * std::sin(a), z);
    }
    out.SetPhysicsHull(kTyreStackMass, 0.0f, hull);
    out.AddLocator("tyres", Matrix4::Identity());
    return out;
}

namespace {

// count locators prefix<n> standing in a row on the grass from `from` to `to`.
void AddGrassRow(VrtWriter& out, const char* prefix, int& next, const Vector3& from, const Vector3& to, int count)
{
    const Vector3 along = to - from;
    // With both ends at the same point there is no direction to normalise, so the props face +y.
    const Vector3 forward = along.LengthSquared() > 0.0f ? along.Normalized() : Vector3(0, 1, 0);
    for (int i = 0; i < count; ++i) {
        // Both ends are included: 5 props over 20 m stand 5 m apart. A single one stands at from,
        // which also avoids a division by zero.
        const float t = count > 1 ? float(i) / float(count - 1) : 0.0f;
        Vector3 position = from + along * t;
        // The height of from and to is dropped, so props stand on the grass even when the points
        // are taken from the road's centreline.
        position.z = -kGroundDrop;
        // next belongs to the caller and is moved on for each prop, so a second row carries on the
        // numbers and no name is used twice. The direction is levelled to keep the props upright.
        out.AddLocator(prefix + std::to_string(next++), Frame(position, Vector3(forward.x, forward.y, 0.0f)));
    }
}

}  // namespace

void AddConeRow(VrtWriter& out, int& next, const Vector3& from, const Vector3& to, int count)
{
    AddGrassRow(out, "cone", next, from, to, count);
}

// Uses another prefix than the cones, so stacks and cones each need their own counter if both are
// to be numbered without gaps.
void AddTyreStackRow(VrtWriter& out, int& next, const Vector3& from, const Vector3& to, int count)
{
    AddGrassRow(out, "tyres", next, from, to, count);
}

// Follows the centreline, so the row bends with the road. A positive offset is to the right, the
// opposite of AddWall's. Distances include both ends: 4 cones from 100 to 130 stand at 100, 110,
// 120 and 130.
void AddConeRowBeside(VrtWriter& out, int& next, void (*centreAt)(float, Vector3*, Vector3*), float s0, float s1,
                      float offset, int count)
{
    for (int i = 0; i < count; ++i) {
        const float s = count > 1 ? s0 + (s1 - s0) * float(i) / float(count - 1) : s0;
        Vector3 position, direction;
        centreAt(s, &position, &direction);
        position -= LeftOf(direction) * offset;
        // A row of one stands at its first point, so the second only gives the direction it faces,
        // along the road.
        AddConeRow(out, next, position, position + direction, 1);
    }
}

// The origin is the middle of the entry line's outer edge, and the box runs from there along +y. A
// locator placing the mark must therefore be at the entry and point into the box.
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
    // The sides start and stop at the inner edges of the two cross lines. Overlapping paint at the
    // same height would flicker.
    quad(-w, kLine, -w + kLine, length - kLine);      // the sides
    quad(w - kLine, kLine, w, length - kLine);
    // Chevrons inside, pointing the way in.
    for (float y = 3.0f; y + 1.0f < length; y += 4.0f) {
        // Each row is two bars with a 0.4 m gap between them, repeated every 4 m while at least a
        // metre is left: a 12 m box gets rows at 3 and 7. They reach 1.2 m out whatever the width,
        // so the box must be at least 2.8 m wide to keep them off the side lines.
        quad(-1.2f, y, -0.2f, y + 0.3f);
        quad(0.2f, y, 1.2f, y + 0.3f);
    }
    out.AddLocator("stopBox", Matrix4::Identity());
    return out;
}

double PiecesLength(const ArcPiece* pieces, int count)
{
    double length = 0.0;
    for (int i = 0; i < count; ++i)
        length += pieces[i].length;
    return length;
}

// Walks the pieces from (startX, 0), heading along +x, until the distance is used up. Positive
// curvature turns left. The pieces' total length must be above zero, as the distance is wrapped by
// it.
void CentreAlongPieces(const ArcPiece* pieces, int count, double startX, float distance, Vector3* position,
                       Vector3* direction)
{
    // The lap's length as the courses give it (a float), so that the exports stay as they were.
    const double perimeter = double(float(PiecesLength(pieces, count)));
    // fmod keeps the sign of its first argument, so a distance behind the line needs a lap added:
    // -10 on a lap of 1000 becomes 990.
    double s = std::fmod(double(distance), perimeter);
    if (s < 0.0)
        s += perimeter;
    double x = startX, y = 0.0, heading = 0.0;
    for (int i = 0; i < count; ++i) {
        const ArcPiece& piece = pieces[i];
        const double t = std::min(s, piece.length);
        const double k = piece.curvature;
        // A straight is taken apart because the arc's formula divides by the curvature.
        if (k == 0.0) {
            x += t * std::cos(heading);
            y += t * std::sin(heading);
        } else {
            // The exact integral of the heading along the arc, so no error builds up from small
            // steps. With k = 0.01 and t = 157.08 the heading turns a quarter circle to the left,
            // and x and y both grow by 100, the radius.
            x += (std::sin(heading + k * t) - std::sin(heading)) / k;
            y -= (std::cos(heading + k * t) - std::cos(heading)) / k;
            heading += k * t;
        }
        // Heading and position now belong to the point asked for. Should rounding leave a little
        // distance after the last piece, the loop ends anyway and the result is the end of the
        // lap.
        if (s <= piece.length)
            break;
        s -= piece.length;
    }
    *position = Vector3(float(x), float(y), 0.0f);
    *direction = Vector3(float(std::cos(heading)), float(std::sin(heading)), 0.0f);
}

// Fills a square picture with the background, then walks the lap and stamps a dot at each step.
// scale is in pixels to the metre: at 0.1 in a picture of 256, a point 300 m along x from middle
// falls in column 128 + 30 = 158.
bool DrawLapIcon(const std::string& path, CentreFunction centreAt, float perimeter, const Vector3& middle, float scale,
                 const std::uint8_t (&background)[3], const std::uint8_t (&lineColour)[3], int size)
{
    Image image;
    image.Init(size, size, 1, 1, IF_RGB);
    std::uint8_t* texels = image.GetLevelData(0);
    for (int i = 0; i < size * size; ++i)
        for (int c = 0; c < 3; ++c)
            texels[3 * i + c] = background[c];
    // Half a metre at a time. The dots are two pixels wide, so the line stays whole up to a scale
    // of about 4.
    for (float s = 0.0f; s < perimeter; s += 0.5f) {
        Vector3 position, direction;
        centreAt(s, &position, &direction);
        const int cx = int(std::lround(float(size) / 2.0f + (position.x - middle.x) * scale));
        const int cy = int(std::lround(float(size) / 2.0f + (position.y - middle.y) * scale));
        for (int dx = 0; dx <= 1; ++dx) {
            for (int dy = 0; dy <= 1; ++dy) {
                const int x = cx + dx;
                const int y = cy + dy;
                // Tested for each pixel and not for the dot, so a dot on the border is partly
                // drawn and a lap larger than the picture never writes outside it.
                if (x < 0 || y < 0 || x >= size || y >= size)
                    continue;
                for (int c = 0; c < 3; ++c)
                    texels[3 * (y * size + x) + c] = lineColour[c];
            }
        }
    }
    return image.SavePng(path.c_str());
}

// Calls each maker and saves its mesh under a fixed file name in folder. The makers in the table
// may be null, and their files are then not written; signal is called without a test, so every
// course must give one.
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
    // Each Save stands before the &&, so it runs even after an earlier failure. One bad file does
    // not stop the others, but the result is then false.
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

// ---- Luminance maps ----

namespace {

// The ground away from every lamp: starlight and the town's glow, a fifth of the night's light.
constexpr float kNightGround[3] = {0.24f, 0.2f, 0.18f};   // blue, green, red
// The sodium lamps' warm light.
constexpr float kLampColour[3] = {0.62f, 0.86f, 1.0f};    // blue, green, red

// The clamp must come first: overlapping pools can add up to more than 1, which would not fit in a
// byte. A value of 0.5 gives 127.5 and rounds to 128.
std::uint8_t Texel(float value)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

// Starts from the ground's light and adds every pool that reaches the point. The sum is not
// limited here; Texel does that when the picture is written. A pool's radius must be above zero.
void NightLightAt(const std::vector<LightPool>& pools, float x, float y, float bgr[3])
{
    for (int c = 0; c < 3; ++c)
        bgr[c] = kNightGround[c];
    for (const LightPool& pool : pools) {
        const float dx = x - pool.x;
        const float dy = y - pool.y;
        // Falls from 1 under the lamp to 0 at the radius, without a square root. Halfway out t is
        // 0.75, so a lamp of strength 1 gives 0.5625 of its colour, and red becomes 0.18 + 0.5625
        // = 0.7425.
        const float t = 1.0f - (dx * dx + dy * dy) / (pool.radius * pool.radius);
        // Beyond the edge t is negative, and squaring it would turn it into light that grows with
        // distance, so the pool has to be skipped.
        if (t <= 0.0f)
            continue;
        // Bright under the lamp, fading smoothly to nothing at the pool's edge.
        const float light = pool.strength * t * t;
        for (int c = 0; c < 3; ++c)
            bgr[c] += light * kLampColour[c];
    }
}

// Writes a plain white map for the day, light.png, and the lamps' map for the night, N_light.png.
// Both are tried even if the first fails. The work grows with size squared times the number of
// pools.
bool DrawLuminanceMaps(const std::string& folder, const LuminanceArea& area, const std::vector<LightPool>& pools,
                       int size)
{
    // One colour all over, so a few pixels are enough.
    constexpr int kDaySize = 4;
    Image day;
    day.Init(kDaySize, kDaySize, 1, 1, IF_RGB);
    std::fill(day.GetLevelData(0), day.GetLevelData(0) + kDaySize * kDaySize * 3, std::uint8_t(255));
    bool written = day.SavePng((folder + "/light.png").c_str());

    Image night;
    night.Init(size, size, 1, 1, IF_RGB);
    std::uint8_t* texels = night.GetLevelData(0);
    for (int row = 0; row < size; ++row) {
        // The half takes the middle of each pixel: an area 100 m high in 4 rows is read at 12.5,
        // 37.5, 62.5 and 87.5 m above its bottom. Row 0 is the bottom edge of the area.
        const float y = area.bottom + (area.top - area.bottom) * (float(row) + 0.5f) / float(size);
        for (int column = 0; column < size; ++column) {
            const float x = area.left + (area.right - area.left) * (float(column) + 0.5f) / float(size);
            float bgr[3];
            NightLightAt(pools, x, y, bgr);
            std::uint8_t* texel = texels + 3 * (row * size + column);
            for (int c = 0; c < 3; ++c)
                texel[c] = Texel(bgr[c]);
        }
    }
    return night.SavePng((folder + "/N_light.png").c_str()) && written;
}

}  // namespace course_parts
