#include "tools/cargen/CarBody.h"

#include "core/Matrix.h"
#include "tools/cargen/SampleCarAssets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

constexpr float kBodyPi = 3.14159265f;
constexpr float kBumperReach = 0.04f;  // m the bumpers stand beyond the body's ends
constexpr float kFlareReach = 0.02f;   // m the widest point stands beyond the half width
constexpr float kArchGap = 0.06f;      // m between the tyre and its arch
constexpr float kWellMargin = 0.05f;   // m between the tyre's inner wall and the wheel well's
constexpr float kRailHeight = 0.05f;   // m roof rails stand above the roof
constexpr float kBarDepth = kBumperBarDepth;

const char* const kPaint = "material.car.body";
const char* const kGlass = "material.car.glass";
const char* const kTrim = "material.car.trim";
const char* const kChrome = "material.car.chrome";
const char* const kPlate = "material.car.plate";
const char* const kUnder = "material.car.underbody";

float Front(const CarShape& c)
{
    return c.frontAxle + c.frontOverhang;
}
float Rear(const CarShape& c)
{
    return c.frontAxle - c.wheelbase - c.rearOverhang;
}
float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
float Clamp01(float t)
{
    return std::clamp(t, 0.0f, 1.0f);
}
float SmoothStep(float t)
{
    t = Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

// A monotone cubic through the profile's knots (Fritsch-Carlson tangents); flat beyond its ends.
float Evaluate(const Profile& p, float y)
{
    const int n = p.count;
    if (n <= 0)
        return 0.0f;
    if (n == 1 || y <= p.knots[0].y)
        return p.knots[0].value;
    if (y >= p.knots[n - 1].y)
        return p.knots[n - 1].value;
    float d[kMaxProfileKnots], m[kMaxProfileKnots];
    for (int i = 0; i + 1 < n; ++i)
        d[i] = (p.knots[i + 1].value - p.knots[i].value) / (p.knots[i + 1].y - p.knots[i].y);
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    for (int i = 1; i + 1 < n; ++i) {
        if (d[i - 1] * d[i] <= 0.0f) {
            m[i] = 0.0f;
        } else {
            const float h0 = p.knots[i].y - p.knots[i - 1].y, h1 = p.knots[i + 1].y - p.knots[i].y;
            const float w1 = 2.0f * h1 + h0, w2 = h1 + 2.0f * h0;
            m[i] = (w1 + w2) / (w1 / d[i - 1] + w2 / d[i]);
        }
    }
    int i = 0;
    while (y > p.knots[i + 1].y)
        ++i;
    const float h = p.knots[i + 1].y - p.knots[i].y;
    const float t = (y - p.knots[i].y) / h;
    const float t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p.knots[i].value + (t3 - 2 * t2 + t) * h * m[i] + (-2 * t3 + 3 * t2) * p.knots[i + 1].value +
           (t3 - t2) * h * m[i + 1];
}

// ---- The loft ----

// The ring's points on the right half, from the bottom's middle round to the roof's middle.
enum RingPoint {
    kBottomMiddle,
    kWellFloor,       // the wheel well's inner wall, at the bottom
    kWellTop,         // ... at the arch's height
    kArchLip,         // the arch's edge under the side
    kSide0,           // the side, from the sill (or the arch) up to the belt
    kSideLast = kSide0 + 4,
    kShoulder,        // the belt's rounding
    kGlassFoot,       // the side window's sill
    kGlassTop,
    kRoofEdge,
    kRoofOuter,
    kRoofMiddle,
    kRingPoints
};
constexpr int kSidePoints = kSideLast - kSide0 + 1;
constexpr int kRingCells = kRingPoints - 1;

// What a cell of the ring is drawn as.
enum CellKind { kUnderCell, kWellCell, kLipCell, kSideCell, kSillCell, kSideGlassCell, kRoofEdgeCell, kRoofCell };

CellKind KindOf(int cell)
{
    if (cell == kBottomMiddle)
        return kUnderCell;
    if (cell < kArchLip)
        return kWellCell;
    if (cell == kArchLip)
        return kLipCell;
    if (cell < kShoulder)
        return kSideCell;   // up to the belt's rounding
    if (cell == kShoulder)
        return kSillCell;
    if (cell < kGlassTop)
        return kSideGlassCell;
    if (cell == kGlassTop)
        return kRoofEdgeCell;
    return kRoofCell;
}

// Shading groups: normals are smoothed within a group only, so the body's edges at the wheel
// wells and the underside stay crisp.
int SmoothGroupOf(CellKind kind)
{
    return kind == kUnderCell ? 0 : kind == kWellCell ? 1 : 2;
}

struct Station {
    float y = 0.0f;
    float cabin = 0.0f;   // 0 over the bonnet and boot, 1 under the roof, between on the glass
    Vector3 points[kRingPoints];
};

class BodyLoft {
public:
    explicit BodyLoft(const CarShape& car) : car(car), lines(car.lines)
    {
        front = Front(car) + kBumperReach;
        rear = Rear(car) - kBumperReach;
    }

    // The stations along the car: close together round the arches and at the ends, where the
    // shape turns fast, and at every line the glass and pillars need.
    std::vector<float> StationYs() const
    {
        // The lines the glass and the pillars need come first; the others give way to them.
        std::vector<float> features;
        for (float y : {lines.rearGlassFoot, lines.rearGlassTop, lines.screenTop, ScreenFoot(), lines.sideGlassRear,
                        lines.sideGlassFront, lines.pillarB - 0.04f, lines.pillarB + 0.04f, lines.pillarC - 0.05f,
                        lines.pillarC + 0.05f})
            if (y > rear + 0.05f && y < front - 0.05f)
                features.push_back(y);
        std::vector<float> ys;
        const int plain = int(std::ceil((front - rear) / 0.55f));
        for (int i = 0; i <= plain; ++i)
            ys.push_back(Lerp(rear, front, float(i) / float(plain)));
        for (float axle : {car.frontAxle, car.frontAxle - car.wheelbase}) {
            const float r = ArchRadius();
            for (int i = -3; i <= 3; ++i)
                ys.push_back(axle + r * std::sin(0.5f * kBodyPi * float(i) / 3.0f));
        }
        for (int i = 1; i <= 2; ++i) {
            const float t = 1.0f - std::cos(0.5f * kBodyPi * float(i) / 3.0f);
            ys.push_back(front - lines.frontRound * t);
            ys.push_back(rear + lines.rearRound * t);
        }
        std::vector<float> kept = features;
        for (float y : ys) {
            bool close = false;
            for (float f : features)
                close = close || std::fabs(y - f) < 0.04f;
            if (!close || y == rear || y == front)
                kept.push_back(y);
        }
        std::sort(kept.begin(), kept.end());
        std::vector<float> merged;
        for (float y : kept) {
            if (merged.empty() || y - merged.back() > 0.012f)
                merged.push_back(y);
        }
        merged.front() = rear;
        merged.back() = front;
        return merged;
    }

    float ScreenFoot() const { return Front(car) - car.glassFrontInset; }
    float ArchRadius() const { return car.tyreRadius + kArchGap; }

    // 0 at the ends, 1 once the plan's rounding is behind.
    float EndRound(float y) const
    {
        const float f = (front - y) / lines.frontRound, r = (y - rear) / lines.rearRound;
        const float e = Clamp01(std::min(f, r));
        return std::sqrt(1.0f - (1.0f - e) * (1.0f - e));
    }

    // The cabin's share: 0 outside it, 1 under the roof, rising along the windscreen and the
    // rear window (a fastback's bows out).
    float Cabin(float y) const
    {
        if (y >= ScreenFoot() || y <= lines.rearGlassFoot)
            return 0.0f;
        if (y > lines.screenTop)
            return std::pow((ScreenFoot() - y) / (ScreenFoot() - lines.screenTop), 0.85f);
        if (y < lines.rearGlassTop) {
            const float t = (y - lines.rearGlassFoot) / (lines.rearGlassTop - lines.rearGlassFoot);
            return 1.0f - std::pow(1.0f - t, 1.6f);
        }
        return 1.0f;
    }

    // The arches' height at y: the sill outside them.
    float ArchHeight(float y, float bottom) const
    {
        float z = bottom;
        for (float axle : {car.frontAxle, car.frontAxle - car.wheelbase}) {
            const float dy = y - axle, r = ArchRadius();
            if (std::fabs(dy) < r)
                z = std::max(z, car.tyreRadius + std::sqrt(r * r - dy * dy) * 0.97f);
        }
        return z;
    }

    // How far the arches stand out at y: 1 over an axle.
    float FlareAt(float y) const
    {
        float f = 0.0f;
        for (float axle : {car.frontAxle, car.frontAxle - car.wheelbase}) {
            const float t = 1.0f - std::fabs(y - axle) / (ArchRadius() * 1.9f);
            f = std::max(f, SmoothStep(t));
        }
        return f;
    }

    // The side's width at height share t (0 sill, 1 belt), as a share of the widest.
    float SideShape(float t) const
    {
        const float tuck = lines.tuck;
        if (t < 0.4f) {
            const float u = t / 0.4f;
            return 1.0f - tuck * (1.0f - u) * (1.0f - u);
        }
        const float u = (t - 0.4f) / 0.6f;
        return 1.0f - 0.045f * u * u;
    }

    // How far a point at height z of the end faces leans back from the bumper's line (m): not at
    // all from the bumper up to flat, then more and more towards the top; the chin a little.
    float Rake(float z, float bottom, float top, bool atFront) const
    {
        const float rake = atFront ? lines.frontRake : lines.rearRake;
        const float bumper = lines.bumperHeight;
        const float flat = atFront ? bumper : std::max(bumper, car.lampHigh + 0.03f);
        if (z >= flat) {
            const float t = Clamp01((z - flat) / std::max(top - flat, 0.05f));
            return rake * t * t;
        }
        if (z >= bumper)
            return 0.0f;
        const float t = Clamp01((bumper - z) / std::max(bumper - bottom, 0.05f));
        return 0.08f * t * t;
    }

    Station Build(float y, bool arches = true) const
    {
        Station s;
        s.y = y;
        const float round = EndRound(y);
        const float halfWidth = (car.halfWidth + lines.flare * FlareAt(y)) * Lerp(lines.endWidth, 1.0f, round);
        const float bottom = car.sillHeight + 0.07f * (1.0f - round) * (1.0f - round);
        const float deck = Evaluate(lines.deck, y);
        const float belt = std::min(Evaluate(lines.belt, y), deck - 0.01f);
        const float roof = Evaluate(lines.roof, y);
        const float cabin = Cabin(y);
        s.cabin = cabin;
        const float arch = arches ? std::min(ArchHeight(y, bottom), belt - 0.12f) : bottom;
        const float well = 0.5f * car.track - car.tyreHalfWidth - kWellMargin;

        Vector3* p = s.points;
        p[kBottomMiddle] = Vector3(0.0f, y, bottom);
        p[kWellFloor] = Vector3(std::min(well, halfWidth * 0.8f), y, bottom);
        p[kWellTop] = Vector3(p[kWellFloor].x, y, arch);
        const float archT = Clamp01((arch - bottom) / (belt - bottom));
        for (int i = 0; i < kSidePoints; ++i) {
            // The first point a little above the sill or the arch, so that the sill rounds.
            const float t = Lerp(archT, 1.0f, float(i) / float(kSidePoints - 1)) + (i == 0 ? 0.02f : 0.0f);
            p[kSide0 + i] = Vector3(halfWidth * SideShape(Clamp01(t)), y, Lerp(bottom, belt, Clamp01(t)));
        }
        p[kArchLip] = Vector3(p[kSide0].x - 0.03f, y, arch);

        // The top: from the belt over the deck's crown, or up the glass and over the roof.
        const float xBelt = p[kSideLast].x;
        const float xGlass = xBelt - 0.07f;
        const float xTop = xGlass - lines.tumblehome;
        const float xs[kRingPoints - kShoulder] = {xBelt - 0.035f, xGlass, xTop, xTop - 0.07f, (xTop - 0.07f) * 0.5f, 0.0f};
        const float glassFoot = belt + 0.03f, glassTop = roof - 0.075f;
        const float cabinZ[kRingPoints - kShoulder] = {belt + 0.02f, glassFoot, glassTop, roof - 0.018f, roof - 0.004f, roof};
        for (int k = 0; k < kRingPoints - kShoulder; ++k) {
            const float u = Clamp01(xs[k] / std::max(xBelt, 0.01f));
            const float deckZ = belt + std::max((deck - belt) * (1.0f - std::pow(u, 2.2f)), k == 0 ? 0.012f : 0.0f);
            p[kShoulder + k] = Vector3(xs[k], y, Lerp(deckZ, cabinZ[k], cabin));
        }

        // The ends: the faces lean back from the bumper's line, and the last stretch of the body
        // is spread over what is left so that no station folds over the next.
        const float toFront = front - y, toRear = y - rear;
        for (Vector3& q : s.points) {
            if (toFront < lines.frontRound) {
                const float lean = Rake(q.z, bottom, deck, true);
                q.y = front - (lean + toFront * (1.0f - lean / lines.frontRound));
            } else if (toRear < lines.rearRound) {
                const float lean = Rake(q.z, bottom, deck, false);
                q.y = rear + (lean + toRear * (1.0f - lean / lines.rearRound));
            }
        }
        return s;
    }

private:
    const CarShape& car;
    const BodyLines& lines;
    float front, rear;
};

// The material of a ring cell at a station.
const char* CellMaterial(const CarShape& car, const Station& a, const Station& b, int cell)
{
    const BodyLines& lines = car.lines;
    const float y = 0.5f * (a.y + b.y);
    const float cabin = std::min(a.cabin, b.cabin);
    switch (KindOf(cell)) {
    case kUnderCell:
        return kUnder;
    case kWellCell:
        return kTrim;
    case kLipCell:
        return lines.cladding ? kTrim : kPaint;
    case kSideCell:
        // An off-roader's dark sills, which rise over the arches as flares: the sides' lowest
        // cells, which run from the sill or from the arch's edge.
        return lines.cladding && cell <= kSide0 + 1 ? kTrim : kPaint;
    case kSillCell:
        return kPaint;
    case kSideGlassCell: {
        if (cabin <= 0.0f || y < lines.sideGlassRear || y > lines.sideGlassFront)
            return kPaint;
        if (std::fabs(y - lines.pillarB) < 0.04f || std::fabs(y - lines.pillarC) < 0.05f)
            return lines.cladding ? kTrim : kPaint;
        return kGlass;
    }
    case kRoofEdgeCell:
        return kPaint;
    case kRoofCell:
        return cabin > 0.0f && std::max(a.cabin, b.cabin) < 0.999f ? kGlass : kPaint;
    }
    return kPaint;
}

// Adds the loft of the stations to mesh: both halves, their shared middle, the end caps.
void AddLoft(const CarShape& car, const std::vector<Station>& stations, ShapeMesh& mesh, bool coarse)
{
    const int n = int(stations.size());
    // Area-weighted face normals of the right half's cells.
    std::vector<Vector3> faceNormal(std::size_t(n) * kRingCells);
    auto at = [&](int i, int j) -> const Vector3& { return stations[std::size_t(i)].points[j]; };
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = 0; j < kRingCells; ++j) {
            const Vector3 d1 = at(i + 1, j + 1) - at(i, j), d2 = at(i, j + 1) - at(i + 1, j);
            faceNormal[std::size_t(i) * kRingCells + j] = Vector3::Cross(d1, d2);
        }
    }
    // A vertex's normal in a shading group: the sum of the normals of the cells round it there.
    auto vertexNormal = [&](int i, int j, int group) {
        Vector3 sum;
        for (int ci = i - 1; ci <= i; ++ci) {
            for (int cj = j - 1; cj <= j; ++cj) {
                if (ci < 0 || ci + 1 >= n || cj < 0 || cj >= kRingCells)
                    continue;
                if (!coarse && SmoothGroupOf(KindOf(cj)) != group)
                    continue;
                sum += faceNormal[std::size_t(ci) * kRingCells + cj];
            }
        }
        if (j == kBottomMiddle || j == kRingPoints - 1)
            sum.x = 0.0f;  // the left half's cells mirror the right's
        if (sum.LengthSquared() < 1e-20f)
            return Vector3(0.0f, 0.0f, j < kSide0 ? -1.0f : 1.0f);
        return sum.Normalized();
    };

    std::unordered_map<long long, int> made;
    auto vertex = [&](int material, int i, int j, int half, int group) {
        const long long key = ((((long long)material * 2 + half) * n + i) * kRingPoints + j) * 3 + group;
        const auto found = made.find(key);
        if (found != made.end())
            return found->second;
        Vector3 p = at(i, j), normal = vertexNormal(i, j, group);
        if (half == 1) {
            p.x = -p.x;
            normal.x = -normal.x;
        }
        const int index = mesh.Vertex(material, p, normal);
        made.emplace(key, index);
        return index;
    };

    for (int i = 0; i + 1 < n; ++i) {
        for (int j = 0; j < kRingCells; ++j) {
            const char* name = coarse ? "material.car.shadowHull" : CellMaterial(car, stations[std::size_t(i)], stations[std::size_t(i + 1)], j);
            const int material = mesh.Material(name);
            const int group = coarse ? 2 : SmoothGroupOf(KindOf(j));
            // Cells without area (a notch of the wheel well away from the arches) are left out.
            if (faceNormal[std::size_t(i) * kRingCells + j].LengthSquared() < 1e-14f)
                continue;
            for (int half = 0; half < 2; ++half) {
                const int a = vertex(material, i, j, half, group), b = vertex(material, i + 1, j, half, group);
                const int c = vertex(material, i + 1, j + 1, half, group), d = vertex(material, i, j + 1, half, group);
                if (half == 0) {
                    mesh.Triangle(material, a, b, c);
                    mesh.Triangle(material, a, c, d);
                } else {
                    mesh.Triangle(material, a, c, b);
                    mesh.Triangle(material, a, d, c);
                }
            }
        }
    }

    // The end faces: bands across the car between the ring's points at one height and the next
    // (the ring climbs on both sides alike), so that the face lies flat where the ring does.
    for (int end = 0; end < 2; ++end) {
        const Station& s = stations[end == 0 ? 0 : std::size_t(n - 1)];
        const int material = mesh.Material(coarse ? "material.car.shadowHull" : kPaint);
        const float facing = end == 0 ? -1.0f : 1.0f;
        auto mirror = [](Vector3 v) {
            v.x = -v.x;
            return v;
        };
        std::vector<Vector3> bandNormal(kRingCells);
        for (int j = 0; j < kRingCells; ++j) {
            const Vector3& a = s.points[j];
            const Vector3& b = s.points[j + 1];
            Vector3 normal = Vector3::Cross(b - mirror(a), a - mirror(b));
            if (Vector3::Dot(normal, Vector3(0.0f, facing, 0.0f)) < 0.0f)
                normal = -normal;
            bandNormal[std::size_t(j)] = normal;
        }
        std::vector<int> right(kRingPoints), left(kRingPoints);
        for (int j = 0; j < kRingPoints; ++j) {
            Vector3 sum;
            if (j > 0)
                sum += bandNormal[std::size_t(j - 1)];
            if (j < kRingCells)
                sum += bandNormal[std::size_t(j)];
            sum.x = 0.0f;
            const Vector3 normal = sum.LengthSquared() > 1e-20f ? sum.Normalized() : Vector3(0.0f, facing, 0.0f);
            right[std::size_t(j)] = mesh.Vertex(material, s.points[j], normal);
            left[std::size_t(j)] = mesh.Vertex(material, mirror(s.points[j]), normal);
        }
        for (int j = 0; j < kRingCells; ++j) {
            const int ra = right[std::size_t(j)], rb = right[std::size_t(j + 1)];
            const int la = left[std::size_t(j)], lb = left[std::size_t(j + 1)];
            // The middle points at the bottom and the top are one point: a triangle there.
            const bool bottom = j == 0, top = j + 1 == kRingCells;
            // Seen from in front the car's right is on the left: right, left, then up.
            const Vector3 pa = s.points[j], pb = s.points[j + 1];
            auto triangle = [&](int a, int b, int c, const Vector3& p, const Vector3& q, const Vector3& r) {
                if (Vector3::Cross(q - p, r - p).LengthSquared() < 1e-14f)
                    return;  // a band of no height
                if (end == 1)
                    mesh.Triangle(material, a, b, c);
                else
                    mesh.Triangle(material, a, c, b);
            };
            if (!bottom)
                triangle(ra, la, lb, pa, mirror(pa), mirror(pb));
            if (!top)
                triangle(ra, lb, rb, pa, mirror(pb), pb);
        }
    }
}

// Stretches the mesh so that its box is exactly box (the loft comes out within a few millimetres
// of it), then clamps what rounding leaves outside.
void FitToBox(ShapeMesh& mesh, const BoundingBox& box)
{
    const BoundingBox is = mesh.Bounds();
    const float sx = box.max.x / is.max.x;
    const float front = box.max.y / is.max.y, rear = box.min.y / is.min.y;
    const float sz = (box.max.z - box.min.z) / (is.max.z - box.min.z);
    for (ShapeMesh::Group& group : mesh.MutableGroups()) {
        for (ShapeMesh::Point& v : group.vertices) {
            Vector3& p = v.position;
            p.x *= sx;
            p.y *= p.y > 0.0f ? front : rear;
            p.z = box.min.z + (p.z - box.min.z) * sz;
            p.x = std::clamp(p.x, box.min.x, box.max.x);
            p.y = std::clamp(p.y, box.min.y, box.max.y);
            p.z = std::clamp(p.z, box.min.z, box.max.z);
        }
    }
}

bool IsShell(const std::string& material)
{
    return material == kPaint || material == kTrim || material == kGlass;
}
bool IsPaint(const std::string& material)
{
    return material == kPaint;
}

// A patch of the surface: a grid over a rectangle of a plane across the ray direction, each
// point moved onto the surface where the ray from outside meets it, then lifted along lift.
// corner(u, v) gives the point off the body for u, v in 0..1; false where a ray misses or meets
// the surface facing away.
struct DrapedPoint {
    bool ok = false;
    Vector3 position;
    Vector3 surface;
    Vector3 normal;
};

DrapedPoint DrapeAt(const ShapeMesh& body, const Vector3& outside, const Vector3& direction, const Vector3& lift,
                    bool (*accept)(const std::string&), float minFacing)
{
    DrapedPoint d;
    ShapeMesh::Hit hit;
    if (!body.Raycast(outside, direction, hit, accept))
        return d;
    if (Vector3::Dot(hit.normal, direction) > -minFacing)
        return d;
    d.ok = true;
    d.surface = hit.position;
    d.position = hit.position + lift;
    d.normal = hit.normal;
    return d;
}

// The grid's cells whose four corners all lie on the surface, as quads of material.
void AddDrapedGrid(ShapeMesh& out, int material, const std::vector<DrapedPoint>& grid, const std::vector<Vector2>& uv,
                   int columns, int rows, bool flip)
{
    std::vector<int> index(grid.size(), -1);
    for (std::size_t k = 0; k < grid.size(); ++k) {
        if (grid[k].ok)
            index[k] = out.Vertex(material, grid[k].position, grid[k].normal, uv[k]);
    }
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c + 1 < columns; ++c) {
            const int a = index[std::size_t(r * columns + c)], b = index[std::size_t(r * columns + c + 1)];
            const int cc = index[std::size_t((r + 1) * columns + c + 1)], d = index[std::size_t((r + 1) * columns + c)];
            if (a < 0 || b < 0 || cc < 0 || d < 0)
                continue;
            if (flip) {
                out.Triangle(material, a, cc, b);
                out.Triangle(material, a, d, cc);
            } else {
                out.Triangle(material, a, b, cc);
                out.Triangle(material, a, cc, d);
            }
        }
    }
}

// The walls from a lifted grid's edge down to the surface it was laid on, so that a raised
// patch (a lamp, a bumper) stands on the body instead of floating over it.
void AddSkirt(ShapeMesh& out, int material, const std::vector<DrapedPoint>& grid, int columns, int rows)
{
    std::vector<int> ring;
    for (int c = 0; c < columns; ++c)
        ring.push_back(c);
    for (int r = 1; r < rows; ++r)
        ring.push_back(r * columns + columns - 1);
    for (int c = columns - 2; c >= 0; --c)
        ring.push_back((rows - 1) * columns + c);
    for (int r = rows - 2; r > 0; --r)
        ring.push_back(r * columns);
    Vector3 centre;
    int count = 0;
    for (const DrapedPoint& d : grid) {
        if (d.ok) {
            centre += d.position;
            ++count;
        }
    }
    if (count == 0)
        return;
    centre = centre * (1.0f / float(count));
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const DrapedPoint& a = grid[std::size_t(ring[k])];
        const DrapedPoint& b = grid[std::size_t(ring[(k + 1) % ring.size()])];
        if (!a.ok || !b.ok || (a.position - a.surface).LengthSquared() < 1e-8f)
            continue;
        Vector3 normal = Vector3::Cross(b.surface - a.surface, a.position - a.surface);
        if (normal.LengthSquared() < 1e-14f)
            continue;
        normal = normal.Normalized();
        const Vector3 outward = (a.position + b.position) * 0.5f - centre;
        if (Vector3::Dot(normal, outward) >= 0.0f)
            out.Quad(material, {a.surface, normal, Vector2()}, {b.surface, normal, Vector2()}, {b.position, normal, Vector2()},
                     {a.position, normal, Vector2()});
        else
            out.Quad(material, {b.surface, -normal, Vector2()}, {a.surface, -normal, Vector2()},
                     {a.position, -normal, Vector2()}, {b.position, -normal, Vector2()});
    }
}

// A rectangle of the end faces (front or back) seen along the car: x0..x1, z0..z1, laid onto the
// shell and lifted by lift along the car; rounded corners when round > 0.
void DrapeEndPatch(const ShapeMesh& shell, bool atFront, float x0, float x1, float z0, float z1, float lift, float round,
                   float limit, const std::string& material, bool textured, const Vector2& uv0, const Vector2& uv1,
                   ShapeMesh& out, const char* skirt = nullptr, int columns = 5, int rows = 4)
{
    const float dir = atFront ? -1.0f : 1.0f;  // the ray's direction along y
    const float far = atFront ? 10.0f : -10.0f;
    std::vector<DrapedPoint> grid;
    std::vector<Vector2> uv;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            float u = float(c) / float(columns - 1), v = float(r) / float(rows - 1);
            // A square pulled towards a rounded one.
            const float su = 2.0f * u - 1.0f, sv = 2.0f * v - 1.0f;
            const float ru = su * std::sqrt(1.0f - 0.5f * sv * sv), rv = sv * std::sqrt(1.0f - 0.5f * su * su);
            const float pu = 0.5f + 0.5f * Lerp(su, ru, round), pv = 0.5f + 0.5f * Lerp(sv, rv, round);
            const float x = Lerp(x0, x1, pu), z = Lerp(z0, z1, pv);
            DrapedPoint d = DrapeAt(shell, Vector3(x, far, z), Vector3(0.0f, dir, 0.0f), Vector3(0.0f, -dir * lift, 0.0f), IsShell, 0.05f);
            if (d.ok)
                d.position.y = atFront ? std::min(d.position.y, limit) : std::max(d.position.y, limit);
            grid.push_back(d);
            uv.push_back(Vector2(Lerp(uv0.x, uv1.x, pu), Lerp(uv0.y, uv1.y, pv)));
        }
    }
    // Seen from the front, x runs to the viewer's left.
    AddDrapedGrid(out, out.Material(material, textured), grid, uv, columns, rows, atFront);
    if (skirt)
        AddSkirt(out, out.Material(skirt), grid, columns, rows);
}

// A rectangle of one side (side +1 right, -1 left) seen across the car: y0..y1, z0..z1.
void DrapeSidePatch(const ShapeMesh& shell, float side, float y0, float y1, float z0, float z1, float lift, int columns,
                    int rows, const std::string& material, bool textured, const Vector2& uv0, const Vector2& uv1,
                    ShapeMesh& out, bool (*accept)(const std::string&), float minFacing)
{
    std::vector<DrapedPoint> grid;
    std::vector<Vector2> uv;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const float u = float(c) / float(columns - 1), v = float(r) / float(rows - 1);
            const float y = Lerp(y0, y1, u), z = Lerp(z0, z1, v);
            DrapedPoint d = DrapeAt(shell, Vector3(side * 10.0f, y, z), Vector3(-side, 0.0f, 0.0f), Vector3(), accept, minFacing);
            if (d.ok)
                d.position = d.surface + d.normal * lift;
            grid.push_back(d);
            uv.push_back(Vector2(Lerp(uv0.x, uv1.x, u), Lerp(uv0.y, uv1.y, v)));
        }
    }
    AddDrapedGrid(out, out.Material(material, textured), grid, uv, columns, rows, side < 0.0f);
}

// A rounded pod: an ellipsoid of half sizes half about centre, its back (the side facing -y)
// flattened, in material.
void AddPod(ShapeMesh& mesh, int material, const Vector3& centre, const Vector3& half)
{
    constexpr int kAround = 6, kAlong = 3;
    std::vector<int> index;
    for (int i = 0; i <= kAlong; ++i) {
        const float a = kBodyPi * float(i) / float(kAlong);  // from the top down
        for (int j = 0; j < kAround; ++j) {
            const float b = 2.0f * kBodyPi * float(j) / float(kAround);
            Vector3 d(std::sin(a) * std::cos(b), std::sin(a) * std::sin(b), std::cos(a));
            Vector3 p(d.x * half.x, std::max(d.y, -0.35f) * half.y, d.z * half.z);
            Vector3 n(d.x / half.x, d.y / half.y, d.z / half.z);
            index.push_back(mesh.Vertex(material, centre + p, n.Normalized()));
        }
    }
    for (int i = 0; i < kAlong; ++i) {
        for (int j = 0; j < kAround; ++j) {
            const int a = index[std::size_t(i * kAround + j)], b = index[std::size_t(i * kAround + (j + 1) % kAround)];
            const int c = index[std::size_t((i + 1) * kAround + (j + 1) % kAround)], d = index[std::size_t((i + 1) * kAround + j)];
            mesh.Triangle(material, a, d, c);
            mesh.Triangle(material, a, c, b);
        }
    }
}

// The door mirrors: a rounded housing on a short arm from the door's top at the windscreen's
// foot, the glass facing back.
void AddDoorMirrors(const CarShape& car, const ShapeMesh& shell, ShapeMesh& body)
{
    const float y = Front(car) - car.glassFrontInset - 0.1f;
    const float belt = Evaluate(car.lines.belt, y);
    ShapeMesh::Hit hit;
    if (!shell.Raycast(Vector3(10.0f, y, belt - 0.03f), Vector3(-1.0f, 0.0f, 0.0f), hit, IsShell))
        return;
    const float outer = car.halfWidth + kFlareReach - 0.004f;
    const float root = hit.position.x - 0.03f;
    const float reach = std::min(0.2f, outer - root);
    const Vector3 half(0.5f * reach, 0.05f, 0.055f);
    const int housing = body.Material(car.lines.cladding ? kTrim : kPaint);
    for (float side : {-1.0f, 1.0f}) {
        const Vector3 centre(side * (outer - half.x), y - 0.02f, belt + 0.085f);
        AddPod(body, housing, centre, half);
        // The arm down to the door.
        body.Box(body.Material(kTrim), Matrix4::Translation(Vector3(side * (root + 0.04f), y, belt + 0.03f)),
                 Vector3(0.045f, 0.025f, 0.03f));
        // The glass on the pod's flat back.
        const float gy = centre.y - 0.35f * half.y - 0.002f;
        const float gx0 = centre.x - 0.8f * half.x, gx1 = centre.x + 0.8f * half.x;
        const float gz0 = centre.z - 0.75f * half.z, gz1 = centre.z + 0.75f * half.z;
        const Vector3 a(side > 0 ? gx1 : gx0, gy, gz0), b(side > 0 ? gx0 : gx1, gy, gz0);
        const Vector3 c(side > 0 ? gx0 : gx1, gy, gz1), d(side > 0 ? gx1 : gx0, gy, gz1);
        if (side > 0)
            body.FlatQuad(body.Material(kChrome), a, b, c, d);
        else
            body.FlatQuad(body.Material(kChrome), b, a, d, c);
    }
}

// An off-roader's rails along the roof's edges, on three feet each.
void AddRoofRails(const CarShape& car, const ShapeMesh& shell, ShapeMesh& body)
{
    const float y0 = car.lines.rearGlassTop + 0.12f, y1 = car.lines.screenTop - 0.12f;
    ShapeMesh::Hit hit;
    if (!shell.Raycast(Vector3(0.0f, 0.5f * (y0 + y1), 10.0f), Vector3(0.0f, 0.0f, -1.0f), hit, IsShell))
        return;
    const float top = car.roofHeight, roof = hit.position.z;
    const float railHeight = 0.03f;
    for (float side : {-1.0f, 1.0f}) {
        ShapeMesh::Hit edge;
        const float x = shell.Raycast(Vector3(side * 10.0f, 0.5f * (y0 + y1), roof - 0.03f), Vector3(-side, 0.0f, 0.0f),
                                      edge, IsShell)
                            ? edge.position.x - side * 0.09f
                            : side * 0.6f;
        body.Box(body.Material(kChrome), Matrix4::Translation(Vector3(x, 0.5f * (y0 + y1), top - 0.5f * railHeight)),
                 Vector3(0.025f, 0.5f * (y1 - y0), 0.5f * railHeight));
        for (float y : {y0 + 0.05f, 0.5f * (y0 + y1), y1 - 0.05f}) {
            const float foot = top - railHeight - roof + 0.01f;
            body.Box(body.Material(kTrim), Matrix4::Translation(Vector3(x, y, roof - 0.01f + 0.5f * foot)),
                     Vector3(0.03f, 0.05f, 0.5f * foot));
        }
    }
}

}  // namespace

BoundingBox BodyBox(const CarShape& car)
{
    const float w = car.halfWidth + kFlareReach;
    return BoundingBox(Vector3(-w, Rear(car) - kBumperReach, car.sillHeight),
                       Vector3(w, Front(car) + kBumperReach, car.roofHeight));
}

void BuildBody(const CarShape& car, ShapeMesh& body, ShapeMesh* shellOut)
{
    const BodyLoft loft(car);
    std::vector<Station> stations;
    for (float y : loft.StationYs())
        stations.push_back(loft.Build(y));
    AddLoft(car, stations, body, false);
    // The shell stops short of the box's ends by the bumper bars' depth; roof rails stand on
    // the roof and reach the box's top themselves.
    const BoundingBox box = BodyBox(car);
    BoundingBox shellBox = box;
    shellBox.min.y += kBarDepth;
    shellBox.max.y -= kBarDepth;
    if (car.lines.roofRails)
        shellBox.max.z -= kRailHeight;
    FitToBox(body, shellBox);

    // What sits on the shell is laid onto it.
    const ShapeMesh shell = body;
    if (shellOut)
        *shellOut = shell;
    const BodyLines& lines = car.lines;
    const float front = box.max.y, rear = box.min.y;
    const float bumper = lines.bumperHeight;
    const Vector2 none(0.0f, 0.0f);
    constexpr float kAny = 1e3f;  // no limit along the car: the bars keep the box
    // The bumpers' bars across both ends: the body's farthest points.
    for (bool atFront : {true, false}) {
        const char* bar = lines.cladding ? kTrim : kPaint;
        DrapeEndPatch(shell, atFront, -car.halfWidth, car.halfWidth, bumper - 0.07f, bumper + 0.03f, kBarDepth, 0.25f,
                      atFront ? front : rear, bar, false, none, none, body, bar, 5, 3);
    }
    // The grille between the head lamps, framed in chrome, and the air intake under the bumper:
    // a slim grille over a wide intake, a small one, or a tall barred one over a skid plate.
    const float grilleHalf = car.lampInner - (lines.face == 1 ? 0.1f : 0.04f);
    const float grilleLow = lines.face == 0 ? car.lampLow - 0.05f : lines.face == 1 ? car.lampLow - 0.01f : car.lampLow - 0.12f;
    const float grilleHigh = lines.face == 0 ? car.lampLow + 0.05f : car.lampHigh - (lines.face == 1 ? 0.03f : 0.0f);
    DrapeEndPatch(shell, true, -grilleHalf - 0.02f, grilleHalf + 0.02f, grilleLow - 0.02f, grilleHigh + 0.015f, 0.003f,
                  0.45f, kAny, kChrome, false, none, none, body);
    DrapeEndPatch(shell, true, -grilleHalf, grilleHalf, grilleLow, grilleHigh, 0.005f, 0.4f, kAny, kTrim, false, none,
                  none, body);
    if (lines.face == 2) {
        for (int bar = 1; bar <= 3; ++bar) {
            const float z = Lerp(grilleLow, grilleHigh, float(bar) / 4.0f);
            DrapeEndPatch(shell, true, -grilleHalf, grilleHalf, z - 0.012f, z + 0.012f, 0.007f, 0.0f, kAny, kChrome, false,
                          none, none, body);
        }
    }
    const float intakeHalf = lines.face == 0 ? car.halfWidth * 0.7f : car.halfWidth * 0.5f;
    DrapeEndPatch(shell, true, -intakeHalf, intakeHalf, car.sillHeight + 0.05f, bumper - 0.09f, 0.003f, 0.5f, kAny, kTrim,
                  false, none, none, body);
    if (lines.face == 2)
        DrapeEndPatch(shell, true, -car.halfWidth * 0.45f, car.halfWidth * 0.45f, car.sillHeight + 0.01f,
                      car.sillHeight + 0.07f, 0.005f, 0.2f, kAny, kChrome, false, none, none, body);
    // Number plates over the bars.
    DrapeEndPatch(shell, true, -0.24f, 0.24f, bumper + 0.04f, bumper + 0.14f, 0.004f, 0.1f, kAny, kPlate, false, none,
                  none, body);
    DrapeEndPatch(shell, false, -0.24f, 0.24f, bumper + 0.04f, std::min(bumper + 0.15f, car.lampLow - 0.02f), 0.004f, 0.1f,
                  -kAny, kPlate, false, none, none, body);
    // The rear's dark lower edge.
    DrapeEndPatch(shell, false, -car.halfWidth * 0.8f, car.halfWidth * 0.8f, car.sillHeight + 0.02f, bumper - 0.09f,
                  0.003f, 0.4f, -kAny, kTrim, false, none, none, body);
    // The doors' seams and handles on both sides.
    const float doorFront = Front(car) - car.glassFrontInset - 0.02f;
    const float doorRear = lines.pillarB > rear + 0.2f ? lines.pillarC > rear + 0.2f ? lines.pillarC : lines.pillarB - 0.05f
                                                       : lines.sideGlassRear + 0.1f;
    for (float side : {-1.0f, 1.0f}) {
        for (float y : {doorFront, doorRear, lines.pillarB > rear + 0.2f && lines.pillarC > rear + 0.2f ? lines.pillarB : 1e3f}) {
            if (y > front)
                continue;
            const float top = Evaluate(lines.belt, y) - 0.01f;
            DrapeSidePatch(shell, side, y - 0.003f, y + 0.003f, car.sillHeight + 0.06f, top, 0.0025f, 2, 6, kTrim, false,
                           none, none, body, IsPaint, 0.3f);
        }
        const float handle = doorRear + 0.16f;
        const float z = Evaluate(lines.belt, handle) - 0.07f;
        DrapeSidePatch(shell, side, handle - 0.07f, handle + 0.07f, z - 0.015f, z + 0.015f, 0.004f, 3, 2, kChrome, false,
                       none, none, body, IsPaint, 0.3f);
    }
    AddDoorMirrors(car, shell, body);
    if (lines.roofRails)
        AddRoofRails(car, shell, body);
    // The bars meet the box's ends within a millimetre or so: stretched the rest of the way.
    FitToBox(body, box);
}

void BuildShadowHull(const CarShape& car, ShapeMesh& hull)
{
    const BodyLoft loft(car);
    std::vector<Station> stations;
    const BoundingBox box = BodyBox(car);
    constexpr int kStations = 12;
    for (int i = 0; i < kStations; ++i) {
        Station s = loft.Build(Lerp(box.min.y + 0.02f, box.max.y - 0.02f, float(i) / float(kStations - 1)), false);
        // No wheel wells: a closed outline whose corners all differ.
        const float bottom = s.points[kBottomMiddle].z;
        s.points[kWellFloor] = Vector3(s.points[kSide0].x * 0.5f, s.y, bottom + 0.002f);
        s.points[kWellTop] = Vector3(s.points[kSide0].x * 0.75f, s.y, bottom + 0.004f);
        s.points[kArchLip] = Vector3(s.points[kSide0].x * 0.9f, s.y, bottom + 0.008f);
        // Every point higher than the one before, so that no band of the end faces is flat.
        for (int j = kSide0; j < kRingPoints; ++j)
            s.points[j].z = std::max(s.points[j].z, s.points[j - 1].z + 0.004f);
        for (Vector3& p : s.points)
            p.y = s.y;
        stations.push_back(s);
    }
    AddLoft(car, stations, hull, true);
}

void DrapeLamp(const CarShape& car, const ShapeMesh& body, bool front, float lift, float grow, float limit,
               const std::string& material, bool textured, ShapeMesh& out, const char* skirt)
{
    // The lamp's picture in the car's texture: 64 x 64 texels at the top, the head lamp's at the
    // left, the tail lamp's beside it; two texels in from its edges.
    const float size = float(kSampleTextureSize);
    const float left = front ? 0.0f : 64.0f;
    const Vector2 uv0((left + 2.0f) / size, 1.0f - 62.0f / size), uv1((left + 62.0f) / size, 1.0f - 2.0f / size);
    for (float side : {-1.0f, 1.0f}) {
        const float inner = side * (car.lampInner - grow), outer = side * (car.lampOuter + grow);
        // Both lamps' pictures read from the car's middle outwards.
        DrapeEndPatch(body, front, std::min(inner, outer), std::max(inner, outer), car.lampLow - grow, car.lampHigh + grow,
                      lift, 0.45f, limit, material, textured, side > 0 ? uv0 : Vector2(uv1.x, uv0.y),
                      side > 0 ? uv1 : Vector2(uv0.x, uv1.y), out, skirt, 5, 3);
    }
}

void DrapeLivery(const CarShape& car, const ShapeMesh& body, float offset, const std::string& material, ShapeMesh& out)
{
    // The body's own side triangles, lifted along their normals: a skin of the same facets as
    // the paint under it cannot dip below it anywhere.
    const float size = float(kSampleTextureSize);
    const float vTop = 1.0f - float(kSampleLiveryTop) / size;
    const float vBottom = 1.0f - float(kSampleLiveryTop + kSampleLiveryRows) / size;
    const float rear = Rear(car), front = Front(car);
    const int skin = out.Material(material, true);
    for (const ShapeMesh::Group& group : body.Groups()) {
        if (group.material != kPaint)
            continue;
        // Each of the paint's vertices lifted once, shared by its triangles as in the paint.
        std::vector<int> lifted(group.vertices.size(), -1);
        for (std::size_t t = 0; t + 2 < group.indices.size(); t += 3) {
            const ShapeMesh::Point* corner[3];
            bool side = true;
            for (int k = 0; k < 3; ++k) {
                corner[k] = &group.vertices[std::size_t(group.indices[t + std::size_t(k)])];
                const Vector3& p = corner[k]->position;
                side = side && std::fabs(corner[k]->normal.x) > 0.5f && p.y >= rear && p.y <= front &&
                       p.z <= car.waistHeight + 0.1f;
            }
            // One side's facets only, all three corners on it.
            side = side && corner[0]->normal.x * corner[1]->normal.x > 0.0f && corner[0]->normal.x * corner[2]->normal.x > 0.0f;
            if (!side)
                continue;
            const bool right = corner[0]->normal.x > 0.0f;
            int index[3];
            for (int k = 0; k < 3; ++k) {
                int& shared = lifted[std::size_t(group.indices[t + std::size_t(k)])];
                if (shared >= 0) {
                    index[k] = shared;
                    continue;
                }
                const Vector3& p = corner[k]->position;
                // Right side: the rear at u 0; left side: the front, so that both read from the front.
                const float along = (p.y - rear) / (front - rear);
                const float up = (p.z - car.sillHeight) / (car.waistHeight - car.sillHeight);
                const Vector2 uv(right ? along : 1.0f - along, vBottom + up * (vTop - vBottom));
                index[k] = shared = out.Vertex(skin, p + corner[k]->normal * offset, corner[k]->normal, uv);
            }
            out.Triangle(skin, index[0], index[1], index[2]);
        }
    }
}

void DrapeSideDecal(const ShapeMesh& body, float side, float y, float z, float halfLength, float halfHeight,
                    const std::string& material, ShapeMesh& out)
{
    const Vector2 uv0 = side > 0.0f ? Vector2(0.0f, 0.0f) : Vector2(1.0f, 0.0f);
    const Vector2 uv1 = side > 0.0f ? Vector2(1.0f, 1.0f) : Vector2(0.0f, 1.0f);
    DrapeSidePatch(body, side, y - halfLength, y + halfLength, z - halfHeight, z + halfHeight, 0.003f, 7, 3, material,
                   true, uv0, uv1, out, IsShell, 0.2f);
}
