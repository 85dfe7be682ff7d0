#include "tools/cargen/CarWheels.h"

#include "core/Matrix.h"
#include "tools/cargen/SampleCarAssets.h"

#include <cmath>
#include <vector>

namespace {

constexpr float kWheelPi = 3.14159265f;
constexpr float kInch = 0.0254f;
constexpr int kTyreSegments = 12;  // a multiple of 4: the tread's top, bottom and ends lie on the box
constexpr int kRimSegments = 12;

struct ProfilePoint {
    float x;  // along the axle
    float r;  // from the axle
};

// The profile turned about the x axis: a band of quads per pair of neighbouring points, seen
// from the side the profile's left faces when it runs with x growing over its top. Normals are
// smoothed along the profile unless crease is set.
void Revolve(ShapeMesh& out, int material, const std::vector<ProfilePoint>& profile, int segments, bool crease = false)
{
    const std::size_t n = profile.size();
    // Each point's normal in the profile's plane (x, r): the turn of the profile's direction.
    std::vector<ProfilePoint> segmentNormal(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const float dx = profile[k + 1].x - profile[k].x, dr = profile[k + 1].r - profile[k].r;
        const float length = std::sqrt(dx * dx + dr * dr);
        segmentNormal[k] = {length > 0.0f ? -dr / length : 0.0f, length > 0.0f ? dx / length : 1.0f};
    }
    auto pointNormal = [&](std::size_t k, std::size_t segment) {
        if (crease)
            return segmentNormal[segment];
        ProfilePoint sum{0.0f, 0.0f};
        if (k > 0)
            sum = {sum.x + segmentNormal[k - 1].x, sum.r + segmentNormal[k - 1].r};
        if (k + 1 < n)
            sum = {sum.x + segmentNormal[k].x, sum.r + segmentNormal[k].r};
        const float length = std::sqrt(sum.x * sum.x + sum.r * sum.r);
        return length > 0.0f ? ProfilePoint{sum.x / length, sum.r / length} : ProfilePoint{0.0f, 1.0f};
    };
    for (std::size_t k = 0; k + 1 < n; ++k) {
        // Vertices of this band: its two profile points all round.
        std::vector<int> lower, upper;
        for (int i = 0; i <= segments; ++i) {
            const float a = 2.0f * kWheelPi * float(i % segments) / float(segments);
            const float c = std::cos(a), s = std::sin(a);
            const ProfilePoint n0 = pointNormal(k, k), n1 = pointNormal(k + 1, k);
            lower.push_back(out.Vertex(material, Vector3(profile[k].x, profile[k].r * c, profile[k].r * s),
                                       Vector3(n0.x, n0.r * c, n0.r * s)));
            upper.push_back(out.Vertex(material, Vector3(profile[k + 1].x, profile[k + 1].r * c, profile[k + 1].r * s),
                                       Vector3(n1.x, n1.r * c, n1.r * s)));
        }
        for (int i = 0; i < segments; ++i) {
            const int a = lower[std::size_t(i)], b = upper[std::size_t(i)];
            const int c = upper[std::size_t(i + 1)], d = lower[std::size_t(i + 1)];
            out.Triangle(material, a, d, c);
            out.Triangle(material, a, c, b);
        }
    }
}

// A flat disc across the axle at x, facing +x (facing -1: -x), a fan of segments.
void Disc(ShapeMesh& out, int material, float x, float radius, int segments, float facing, bool textured)
{
    const Vector3 normal(facing, 0.0f, 0.0f);
    const int hub = out.Vertex(material, Vector3(x, 0.0f, 0.0f), normal, Vector2(0.5f, 0.5f));
    std::vector<int> ring;
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * kWheelPi * float(i) / float(segments);
        const float c = std::cos(a), s = std::sin(a);
        // The picture upright and unmirrored seen from either face.
        const Vector2 uv = textured ? Vector2(0.5f - 0.5f * facing * c, 0.5f + 0.5f * s) : Vector2();
        ring.push_back(out.Vertex(material, Vector3(x, radius * c, radius * s), normal, uv));
    }
    for (int i = 0; i < segments; ++i) {
        const int a = ring[std::size_t(i)], b = ring[std::size_t((i + 1) % segments)];
        if (facing > 0.0f)
            out.Triangle(material, hub, a, b);
        else
            out.Triangle(material, hub, b, a);
    }
}

// The tyre's bead: the radius of the rim it was made for.
float BeadRadius(const CarShape& car)
{
    return 0.5f * car.rimInches * kInch;
}

}  // namespace

void BuildTyre(const CarShape& car, ShapeMesh& out)
{
    const float hw = car.tyreHalfWidth, r = car.tyreRadius, bead = BeadRadius(car);
    const float wall = bead + 0.5f * (r - bead);
    const std::vector<ProfilePoint> profile = {
        {-0.80f * hw, bead}, {-hw, wall}, {-0.72f * hw, r}, {0.72f * hw, r}, {hw, wall}, {0.80f * hw, bead},
    };
    Revolve(out, out.Material("material.car.tyre"), profile, kTyreSegments);
}

void BuildRimHigh(const CarShape& car, float scale, ShapeMesh& out)
{
    const float rim = BeadRadius(car) * scale * 0.99f;
    const float face = 0.78f * car.tyreHalfWidth;
    const int metal = out.Material("material.car.rim");
    const int chrome = out.Material("material.car.chrome");
    const int spokes = car.lines.spokes > 0 ? car.lines.spokes : 5;
    for (float side : {-1.0f, 1.0f}) {
        // The polished lip: from the barrel out over the edge and down into the dish.
        std::vector<ProfilePoint> lip = {{side * face, rim}, {side * (face - 0.006f), rim * 0.86f}};
        if (side < 0.0f)
            lip = {lip[1], lip[0]};
        Revolve(out, metal, lip, kRimSegments, true);
        // The spokes: plates rising from the dish to the hub.
        for (int k = 0; k < spokes; ++k) {
            const float a = 2.0f * kWheelPi * (float(k) + 0.25f) / float(spokes);
            const Vector3 along(0.0f, std::cos(a), std::sin(a)), across(0.0f, -std::sin(a), std::cos(a));
            const float outerX = side * (face - 0.022f), innerX = side * (face + 0.002f);
            const float outerHalf = 0.03f * scale, innerHalf = 0.02f * scale;
            const Vector3 o0 = along * (rim * 0.87f) - across * outerHalf + Vector3(outerX, 0, 0);
            const Vector3 o1 = along * (rim * 0.87f) + across * outerHalf + Vector3(outerX, 0, 0);
            const Vector3 i0 = along * (rim * 0.27f) - across * innerHalf + Vector3(innerX, 0, 0);
            const Vector3 i1 = along * (rim * 0.27f) + across * innerHalf + Vector3(innerX, 0, 0);
            if (side > 0.0f)
                out.FlatQuad(metal, i0, o0, o1, i1);
            else
                out.FlatQuad(metal, i1, o1, o0, i0);
        }
        // The hub's plate and its chrome cap.
        Disc(out, metal, side * (face + 0.002f), rim * 0.3f, 8, side, false);
        Disc(out, chrome, side * (face + 0.006f), 0.032f * scale, 6, side, false);
    }
}

void BuildRimLow(const CarShape& car, float scale, ShapeMesh& out)
{
    const float rim = BeadRadius(car) * scale * 0.99f;
    const float face = 0.78f * car.tyreHalfWidth;
    const int picture = out.Material("material.car.rimFace", true);
    for (float side : {-1.0f, 1.0f})
        Disc(out, picture, side * face, rim, kRimSegments, side, true);
}

void BuildDisc(const CarShape& car, const char* material, ShapeMesh& out)
{
    out.Cylinder(out.Material(material), Vector3(-0.052f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), 0.024f,
                 0.16f * car.rimScale, 8);
}

void BuildCaliper(const CarShape& car, ShapeMesh& out)
{
    // A block hugging the disc's rear edge, its ends rounded off.
    const float s = car.rimScale;
    const int m = out.Material("material.car.caliper");
    const float a = 0.72f * kWheelPi;  // behind and above the axle
    const Vector3 at(-0.04f, 0.125f * s * std::cos(a), 0.125f * s * std::sin(a));
    const Matrix4 frame = Matrix4::MultiplyAffine(Matrix4::Translation(at), Matrix4::FromAxisAngle(Vector3(1.0f, 0.0f, 0.0f), a));
    out.Box(m, frame, Vector3(0.03f, 0.035f * s, 0.06f * s));
}
