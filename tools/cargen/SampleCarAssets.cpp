#include "tools/cargen/SampleCarAssets.h"

#include "tools/cargen/CarBody.h"
#include "tools/cargen/CarWheels.h"
#include "tools/cargen/DecalPictures.h"
#include "tools/cargen/ShapeMesh.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/Matrix.h"
#include "render/Image.h"
#include "tools/WaveFile.h"
#include "tools/coursegen/VrtWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr float kSamplePi = 3.14159265f;
constexpr float kSampleBumperReach = 0.04f;   // m the bumpers stand beyond the body's ends (CarBody.h)
constexpr float kLiveryOffset = 0.002f; // m the livery lies off the body's sides

// The body's ends and the windscreen's foot.
float BodyFront(const CarShape& c)
{
    return c.frontAxle + c.frontOverhang;
}
float BodyRear(const CarShape& c)
{
    return c.frontAxle - c.wheelbase - c.rearOverhang;
}
float Windscreen(const CarShape& c)
{
    return BodyFront(c) - c.glassFrontInset;
}
float LampMiddle(const CarShape& c)
{
    return 0.5f * (c.lampLow + c.lampHigh);
}

Matrix4 At(float x, float y, float z)
{
    return Matrix4::Translation(Vector3{x, y, z});
}

// A closed cylinder about the x axis through centre.
void AddWheelCylinder(VrtWriter& out, int material, const Vector3& centre, float radius, float halfWidth, int segments)
{
    out.ReserveVertices(material, std::size_t(segments) * 6 + 2);
    const Vector3 left{centre.x - halfWidth, centre.y, centre.z};
    const Vector3 right{centre.x + halfWidth, centre.y, centre.z};
    const int leftHub = out.AddVertex(material, left, Vector3{-1.0f, 0.0f, 0.0f});
    const int rightHub = out.AddVertex(material, right, Vector3{1.0f, 0.0f, 0.0f});
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * kSamplePi * float(i) / float(segments);
        const float a1 = 2.0f * kSamplePi * float(i + 1) / float(segments);
        const Vector3 d0{0.0f, std::cos(a0), std::sin(a0)};
        const Vector3 d1{0.0f, std::cos(a1), std::sin(a1)};
        const Vector3 l0 = left + d0 * radius, l1 = left + d1 * radius;
        const Vector3 r0 = right + d0 * radius, r1 = right + d1 * radius;
        // Tread, facing out.
        const int a = out.AddVertex(material, l0, d0), b = out.AddVertex(material, r0, d0);
        const int c = out.AddVertex(material, r1, d1), d = out.AddVertex(material, l1, d1);
        out.AddTriangle(material, a, c, b);
        out.AddTriangle(material, a, d, c);
        // Side walls.
        const int ls0 = out.AddVertex(material, l0, Vector3{-1.0f, 0.0f, 0.0f});
        const int ls1 = out.AddVertex(material, l1, Vector3{-1.0f, 0.0f, 0.0f});
        out.AddTriangle(material, leftHub, ls1, ls0);
        const int rs0 = out.AddVertex(material, r0, Vector3{1.0f, 0.0f, 0.0f});
        const int rs1 = out.AddVertex(material, r1, Vector3{1.0f, 0.0f, 0.0f});
        out.AddTriangle(material, rightHub, rs0, rs1);
    }
}

// A box between two corners.
void AddSpan(VrtWriter& out, int material, const Vector3& low, const Vector3& high)
{
    const Vector3 centre = (low + high) * 0.5f;
    out.AddBox(material, Matrix4::Translation(centre), (high - low) * 0.5f);
}

// ---- Meshes ----

// Writes a shaped part into out.
void Write(VrtWriter& out, const std::function<void(ShapeMesh&)>& build)
{
    ShapeMesh mesh;
    build(mesh);
    mesh.WriteTo(out);
}

// The car's own materials: its livery and lamps show its texture, whose name is the car's.
std::string CarMaterial(const CarShape& car, const char* what)
{
    return std::string("material.car.") + car.texture + what;
}

// The body: its shell with what sits on it, the livery over its sides, the hull its stencil
// shadow is cast from, the locators the wheels, cameras and toys hang from, and its physics box
// (the box of its meshes: the car's collision box).
void Body(VrtWriter& out, const CarShape& car, const ShapeMesh& body)
{
    body.WriteTo(out);
    // The livery stays within the body's box, which is the car's collision box.
    Write(out, [&](ShapeMesh& m) {
        DrapeLivery(car, body, kLiveryOffset, CarMaterial(car, "Livery"), m);
        m.ClampTo(BodyBox(car));
    });
    Write(out, [&](ShapeMesh& m) { BuildShadowHull(car, m); });

    const char* wheels[4] = {"loc_fl", "loc_fr", "loc_bl", "loc_br"};
    const char* arms[4] = {"loc_armFL", "loc_armFR", "loc_armBL", "loc_armBR"};
    for (int i = 0; i < 4; ++i) {
        const float x = (i % 2 == 0 ? -1.0f : 1.0f) * 0.5f * car.track;
        const float y = i < 2 ? car.frontAxle : car.frontAxle - car.wheelbase;
        out.AddLocator(wheels[i], At(x, y, car.tyreRadius));
        out.AddLocator(arms[i], At(0.45f * x, y, car.tyreRadius + 0.05f));
    }
    // Where a toy hangs from: the middle of the cabin's roof lining.
    out.AddLocator("loc_toy", At(0.0f, Windscreen(car) - 0.7f, car.roofHeight - 0.2f));
    // The racing camera's eyes: the driver's (left seat, behind the windscreen) and the bonnet's.
    out.AddLocator("loc_pilot", At(-0.35f, Windscreen(car) - 0.8f, car.roofHeight - 0.35f));
    out.AddLocator("loc_bonnet", At(0.0f, BodyFront(car) - 0.9f, car.waistHeight + 0.3f));
    // Where the car stands on a garage lift: the ground under the body's origin.
    out.AddLocator("loc_grid", At(0.0f, 0.0f, 0.0f));
    out.SetPhysicsShape(car.mass, 0.0f, 1);  // a box the size of the body
}

// The tyre about its centre; the connection points of the front and back wheels and of the
// rims at its centre.
void Tyre(VrtWriter& out, const CarShape& car)
{
    Write(out, [&](ShapeMesh& m) { BuildTyre(car, m); });
    for (const char* name : {"loc_fl", "loc_bl", "loc_rimF", "loc_rimB"})
        out.AddLocator(name, Matrix4::Identity());
}

// The rim inside the tyre; the low detail is the textured disc the rim's pictures go on.
void Rim(VrtWriter& out, const CarShape& car, bool high, float scale = 1.0f)
{
    Write(out, [&](ShapeMesh& m) {
        if (high)
            BuildRimHigh(car, scale, m);
        else
            BuildRimLow(car, scale, m);
    });
    out.AddLocator("loc_rim", Matrix4::Identity());
}

void SampleDisc(VrtWriter& out, const CarShape& car, const char* material)
{
    Write(out, [&](ShapeMesh& m) { BuildDisc(car, material, m); });
    out.AddLocator("loc_disc", Matrix4::Identity());
}

void Caliper(VrtWriter& out, const CarShape& car)
{
    Write(out, [&](ShapeMesh& m) { BuildCaliper(car, m); });
    out.AddLocator("loc_caliper", Matrix4::Identity());
}

void Hub(VrtWriter& out)
{
    AddWheelCylinder(out, out.Material("material.car.hub"), Vector3{-0.08f, 0.0f, 0.0f}, 0.07f, 0.04f, 6);
    out.AddLocator("loc_fl", Matrix4::Identity());
    out.AddLocator("loc_bl", Matrix4::Identity());
    out.AddLocator("loc_hubF", At(-0.08f, 0.0f, 0.0f));
    out.AddLocator("loc_hubB", At(-0.08f, 0.0f, 0.0f));
}

// The lamps laid onto the body's ends: the lens shows the lamp's picture in the car's texture,
// walled down to the body; the lit and brake meshes lie a little further out so that they show
// over it. The tail lamps stand proud of the tail, the brake lamps' outermost where they always
// stood (a centimetre behind the bumper): the car's measured length.
enum LampLayer { kLens, kLit, kBrake };
void Lamp(VrtWriter& out, const CarShape& car, const ShapeMesh& shell, const std::string& material, bool front,
          LampLayer layer)
{
    constexpr float kFrontLift[3] = {0.012f, 0.015f, 0.015f};
    constexpr float kBrakeReach = 0.01f;
    const float rearLift[3] = {kBumperBarDepth + kBrakeReach - 0.006f, kBumperBarDepth + kBrakeReach - 0.003f,
                               kBumperBarDepth + kBrakeReach};
    const float lift = front ? kFrontLift[layer] : rearLift[layer];
    const float limit = front ? BodyFront(car) + kSampleBumperReach : BodyRear(car) - kSampleBumperReach - kBrakeReach;
    Write(out, [&](ShapeMesh& m) {
        DrapeLamp(car, shell, front, lift, 0.0f, limit, material, layer == kLens, m, layer == kLens ? "material.car.trim" : nullptr);
    });
    out.AddLocator(front ? "loc_headlight" : "loc_taillight", At(0.0f, front ? BodyFront(car) : BodyRear(car), LampMiddle(car)));
}

// Two round tail pipes under the rear bumper, chrome at their mouths, where the boost flames
// burn.
void Muffler(VrtWriter& out, const CarShape& car)
{
    const float rear = BodyRear(car), middle = car.sillHeight + 0.025f;
    Write(out, [&](ShapeMesh& m) {
        for (float x : {-0.5f, 0.5f}) {
            m.Cylinder(m.Material("material.car.muffler"), Vector3{x, rear + 0.02f, middle}, Vector3{0.0f, 1.0f, 0.0f}, 0.48f,
                       0.035f, 12);
            m.Cylinder(m.Material("material.car.chrome"), Vector3{x, rear - 0.08f, middle}, Vector3{0.0f, 1.0f, 0.0f}, 0.1f,
                       0.045f, 12);
        }
    });
    out.AddLocator("loc_boost1", At(-0.5f, rear - 0.1f, middle));
    out.AddLocator("loc_boost2", At(0.5f, rear - 0.1f, middle));
}

// A little dice hanging by its top corner.
void Toy(VrtWriter& out)
{
    out.AddBox(out.Material("material.car.toy"), Matrix4::Identity(), Vector3{0.03f, 0.03f, 0.03f});
    out.AddLocator("loc_toy", At(0.0f, 0.0f, 0.03f));
}

void ChainLink(VrtWriter& out)
{
    out.AddBox(out.Material("material.car.chain"), Matrix4::Identity(), Vector3{0.004f, 0.004f, 0.01f});
}

// The driver in the left seat, behind the windscreen; a taller car seats them higher.
void Driver(VrtWriter& out, const CarShape& car)
{
    const int suit = out.Material("material.car.driver");
    const float screen = Windscreen(car), seat = car.sillHeight - 0.2f;
    AddSpan(out, suit, Vector3{-0.55f, screen - 1.1f, seat + 0.45f}, Vector3{-0.15f, screen - 0.85f, seat + 1.1f});
    AddSpan(out, suit, Vector3{-0.45f, screen - 1.05f, seat + 1.12f}, Vector3{-0.25f, screen - 0.85f, seat + 1.32f});
}

void Dashboard(VrtWriter& out, const CarShape& car)
{
    const float w = car.halfWidth - 0.15f, screen = Windscreen(car);
    AddSpan(out, out.Material("material.car.dashboard"), Vector3{-w, screen - 0.25f, car.waistHeight - 0.1f},
            Vector3{w, screen, car.waistHeight + 0.1f});
}

// A room mirror drawn flat over the screen (x, y in screen units, part/roomMirror.g): its glass,
// and a frame of bars round it.
void MirrorMask(VrtWriter& out, const CarShape& car)
{
    out.AddQuad(out.Material("material.car.roomMirror"), Vector3{car.mirrorLeft, car.mirrorBottom, 0.0f},
                Vector3{car.mirrorRight, car.mirrorBottom, 0.0f}, Vector3{car.mirrorRight, car.mirrorTop, 0.0f},
                Vector3{car.mirrorLeft, car.mirrorTop, 0.0f});
}

void MirrorFrame(VrtWriter& out, const CarShape& car)
{
    constexpr float kBar = 0.01f;
    const int m = out.Material("material.car.roomMirrorFrame");
    const float l = car.mirrorLeft - kBar, r = car.mirrorRight + kBar, b = car.mirrorBottom - kBar, t = car.mirrorTop + kBar;
    const auto bar = [&](float x0, float y0, float x1, float y1) {
        out.AddQuad(m, Vector3{x0, y0, 0.0f}, Vector3{x1, y0, 0.0f}, Vector3{x1, y1, 0.0f}, Vector3{x0, y1, 0.0f});
    };
    bar(l, car.mirrorTop, r, t);
    bar(l, b, r, car.mirrorBottom);
    bar(l, car.mirrorBottom, car.mirrorLeft, car.mirrorTop);
    bar(car.mirrorRight, car.mirrorBottom, r, car.mirrorTop);
}

// A decal's placement: a patch of the side it sits on, its decal picture spread over it upright
// and reading from the front on both sides.
void DecalPlacement(VrtWriter& out, const CarShape& car, const ShapeMesh& shell, float side, float y, float z, float halfLength, float halfHeight)
{
    Write(out, [&](ShapeMesh& m) {
        DrapeSideDecal(shell, side, y, z, halfLength, halfHeight, "material.car.decal", m);
        m.ClampTo(BodyBox(car));
    });
}

// ---- Pictures ----

struct Rgba {
    std::uint8_t r, g, b, a;
};

// Fills a picture of size with paint(x, y) (y counted from the top) and saves it as a TGA file
// (rgba, alpha kept).
bool SavePicture(const std::string& path, int width, int height, const std::function<Rgba(int, int)>& paint)
{
    Image picture;
    picture.Init(width, height, 1, 1, IF_RGBA);
    std::uint8_t* p = picture.GetLevelData(0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = p + 4 * std::size_t(height - 1 - y) * std::size_t(width);  // stored bottom up
        for (int x = 0; x < width; ++x) {
            const Rgba c = paint(x, y);
            row[4 * x + 0] = c.b;
            row[4 * x + 1] = c.g;
            row[4 * x + 2] = c.r;
            row[4 * x + 3] = c.a;
        }
    }
    if (!picture.SaveTga(path.c_str())) {
        LogError("cargen: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

// The lamps' pictures, spread over the lens (wide and low on the car: a texel is about 2.5 times
// as wide there as it is tall): u runs from the car's middle outwards, v from the bottom up.
// A dark housing round the edge; inside, a head lamp's chrome reflector with two round
// projectors and a strip of running light under them, an amber indicator at the inner end; a
// tail lamp's red lens with ribs, darker at its rim, a white reversing lamp at the inner end.
Rgba Mix(Rgba a, Rgba b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return Rgba{std::uint8_t(a.r + (b.r - a.r) * t), std::uint8_t(a.g + (b.g - a.g) * t), std::uint8_t(a.b + (b.b - a.b) * t),
                std::uint8_t(a.a + (b.a - a.a) * t)};
}

constexpr float kLensAspect = 2.6f;  // the lens's width over its height on the car

Rgba HeadLamp(int x, int y, int size)
{
    const Rgba housing{30, 30, 34, 255};
    const float u = (float(x) + 0.5f) / float(size), v = 1.0f - (float(y) + 0.5f) / float(size);
    if (u < 0.06f || u > 0.94f || v < 0.08f || v > 0.92f)
        return housing;
    // The reflector: bright chrome, lighter towards the top.
    Rgba colour = Mix(Rgba{168, 170, 178, 255}, Rgba{226, 228, 232, 255}, v);
    // The indicator at the inner end.
    if (u < 0.16f)
        colour = Rgba{236, 150, 40, 255};
    // The running light along the bottom.
    if (v > 0.14f && v < 0.24f && u > 0.18f && u < 0.9f)
        colour = Rgba{250, 250, 255, 255};
    // Two projectors, round on the car.
    for (const float cu : {0.42f, 0.72f}) {
        const float du = (u - cu) * kLensAspect, dv = v - 0.56f;
        const float r = std::sqrt(du * du + dv * dv) / 0.3f;
        if (r < 1.0f) {
            const float glow = 1.0f - r * r;
            colour = r > 0.82f ? Rgba{70, 72, 78, 255} : Mix(Rgba{205, 200, 185, 255}, Rgba{255, 246, 214, 255}, glow);
        }
    }
    return colour;
}

Rgba TailLamp(int x, int y, int size)
{
    const Rgba housing{30, 30, 34, 255};
    const float u = (float(x) + 0.5f) / float(size), v = 1.0f - (float(y) + 0.5f) / float(size);
    if (u < 0.05f || u > 0.95f || v < 0.08f || v > 0.92f)
        return housing;
    // The reversing lamp at the inner end.
    if (u < 0.2f && v > 0.2f && v < 0.8f)
        return Rgba{235, 235, 240, 255};
    // The red lens: darker at its rim, ribbed across.
    const float edge = std::min({u - 0.05f, 0.95f - u, (v - 0.08f) * 0.4f, (0.92f - v) * 0.4f});
    const float rib = 0.85f + 0.15f * std::cos(v * 40.0f);
    const float shade = (edge < 0.05f ? 0.6f : 1.0f) * rib;
    return Rgba{std::uint8_t(225 * shade), std::uint8_t(18 * shade), std::uint8_t(16 * shade), 255};
}

// A rim seen from the side: spokes (as many as the car's rims have) in a dark dish inside a
// bright lip, blurred more with each blur level (0 = sharp).
Rgba RimFace(int x, int y, int size, int blur, int spokes)
{
    const float dx = float(x) + 0.5f - 0.5f * float(size), dy = float(y) + 0.5f - 0.5f * float(size);
    const float r = std::sqrt(dx * dx + dy * dy) / (0.5f * float(size));
    if (r > 1.0f)
        return Rgba{0, 0, 0, 0};
    if (r > 0.86f)
        return Rgba{205, 207, 212, 255};  // the lip
    if (r < 0.1f)
        return Rgba{225, 226, 230, 255};  // the centre cap
    if (r < 0.27f)
        return Rgba{170, 172, 178, 255};  // the hub
    const float angle = std::atan2(dy, dx);
    const float spoke = 0.5f + 0.5f * std::cos(float(spokes) * angle);
    const float sharpness = 16.0f / float(1 << blur * 2);
    const float s = std::clamp((spoke - 0.75f) * sharpness + 0.5f, 0.0f, 1.0f);
    const float v = 45.0f + s * 145.0f;
    return Rgba{std::uint8_t(v), std::uint8_t(v), std::uint8_t(v + 6.0f), 255};
}

// The car texture: the body's livery band in the lower half, clear so that the paint shows
// where the car paints no decal; the parts' own textures are composed into the upper rows when
// the car loads.
Rgba CarTexture(int, int y)
{
    if (y >= 128)
        return Rgba{255, 255, 255, 0};
    return Rgba{40, 40, 44, 255};
}

// A car seen from its right side, as the shops show it: its own meshes (body, lamps, wheels)
// drawn flat onto the picture, the nearest in front, lit from above; scale in pixels per metre,
// the same for every car so that their sizes compare, the front to the right, the ground on
// pixel row ground. Drawn three times as fine and averaged, so that small pictures keep their
// edges smooth. Where no car is the picture is background.
class SideView {
public:
    SideView(const CarShape& car, int width, int height, float ground, float scale)
        : car(car), width(width), height(height), ground(ground), scale(scale)
    {
        ShapeMesh body, shell;
        BuildBody(car, body, &shell);
        Draw(body, Matrix4::Identity());
        const float front = BodyFront(car) + kSampleBumperReach, rear = BodyRear(car) - kSampleBumperReach;
        ShapeMesh lamps;
        DrapeLamp(car, shell, true, 0.004f, 0.0f, front, "headlight", false, lamps);
        DrapeLamp(car, shell, false, 0.02f, 0.0f, rear - 0.01f, "taillight", false, lamps);
        Draw(lamps, Matrix4::Identity());
        ShapeMesh tyre, rim;
        BuildTyre(car, tyre);
        BuildRimHigh(car, 1.0f, rim);
        for (float axle : {car.frontAxle, car.frontAxle - car.wheelbase}) {
            const Matrix4 at = Matrix4::Translation(Vector3{0.5f * car.track, axle, car.tyreRadius});
            Draw(tyre, at);
            Draw(rim, at);
        }
    }

    Rgba At(int x, int y, Rgba background) const
    {
        float sum[4] = {};
        for (int sy = 0; sy < kFine; ++sy) {
            for (int sx = 0; sx < kFine; ++sx) {
                const std::size_t i = std::size_t((y * kFine + sy) * width * kFine + x * kFine + sx);
                const bool drawn = depth[i] > -1e8f;
                const Rgba c = drawn ? colour[i] : background;
                sum[0] += c.r;
                sum[1] += c.g;
                sum[2] += c.b;
                sum[3] += c.a;
            }
        }
        const float n = float(kFine * kFine);
        return Rgba{std::uint8_t(sum[0] / n + 0.5f), std::uint8_t(sum[1] / n + 0.5f), std::uint8_t(sum[2] / n + 0.5f),
                    std::uint8_t(sum[3] / n + 0.5f)};
    }

private:
    static constexpr int kFine = 3;

    Rgba ColourOf(const std::string& material, const Vector3& normal) const
    {
        Rgba base{car.paint[0], car.paint[1], car.paint[2], 255};
        if (material.find("glass") != std::string::npos)
            base = Rgba{52, 66, 88, 255};
        else if (material.find("trim") != std::string::npos || material.find("underbody") != std::string::npos ||
                 material.find("rimDark") != std::string::npos)
            base = Rgba{26, 26, 30, 255};
        else if (material.find("tyre") != std::string::npos)
            base = Rgba{24, 24, 26, 255};
        else if (material.find("rim") != std::string::npos || material.find("chrome") != std::string::npos)
            base = Rgba{196, 198, 204, 255};
        else if (material.find("plate") != std::string::npos)
            base = Rgba{232, 232, 222, 255};
        else if (material == "headlight")
            base = Rgba{255, 246, 214, 255};
        else if (material == "taillight")
            base = Rgba{210, 30, 24, 255};
        const Vector3 light = Vector3{0.35f, 0.3f, 0.89f}.Normalized();
        const float shade = 0.55f + 0.55f * std::max(0.0f, Vector3::Dot(normal, light));
        const auto lit = [shade](std::uint8_t v) { return std::uint8_t(std::min(255.0f, float(v) * shade)); };
        return Rgba{lit(base.r), lit(base.g), lit(base.b), 255};
    }

    void Draw(const ShapeMesh& mesh, const Matrix4& at)
    {
        const int w = width * kFine, h = height * kFine;
        if (depth.empty()) {
            depth.assign(std::size_t(w * h), -1e9f);
            colour.assign(std::size_t(w * h), Rgba{0, 0, 0, 0});
        }
        const float middle = 0.5f * (BodyFront(car) + BodyRear(car));
        for (const ShapeMesh::Group& group : mesh.Groups()) {
            if (group.material.find("shadowHull") != std::string::npos)
                continue;
            for (std::size_t t = 0; t + 2 < group.indices.size(); t += 3) {
                Vector3 p[3], n[3];
                float sx[3], sy[3];
                for (int k = 0; k < 3; ++k) {
                    const ShapeMesh::Point& v = group.vertices[std::size_t(group.indices[t + std::size_t(k)])];
                    p[k] = at.TransformPoint(v.position);
                    n[k] = at.TransformVector(v.normal);
                    sx[k] = (0.5f * float(width) + (p[k].y - middle) * scale) * float(kFine);
                    sy[k] = (ground - p[k].z * scale) * float(kFine);
                }
                const float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
                if (std::fabs(area) < 1e-6f)
                    continue;
                const int x0 = std::max(0, int(std::floor(std::min({sx[0], sx[1], sx[2]}))));
                const int x1 = std::min(w - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
                const int y0 = std::max(0, int(std::floor(std::min({sy[0], sy[1], sy[2]}))));
                const int y1 = std::min(h - 1, int(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
                for (int y = y0; y <= y1; ++y) {
                    for (int x = x0; x <= x1; ++x) {
                        const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                        const float b0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
                        const float b1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
                        const float b2 = 1.0f - b0 - b1;
                        if (b0 < 0.0f || b1 < 0.0f || b2 < 0.0f)
                            continue;
                        const float nearness = p[0].x * b0 + p[1].x * b1 + p[2].x * b2;  // the viewer is at +x
                        const std::size_t i = std::size_t(y * w + x);
                        if (nearness <= depth[i])
                            continue;
                        Vector3 normal = n[0] * b0 + n[1] * b1 + n[2] * b2;
                        normal = normal.LengthSquared() > 1e-12f ? normal.Normalized() : Vector3{1.0f, 0.0f, 0.0f};
                        if (normal.x < -0.2f)
                            continue;  // a face turned away
                        depth[i] = nearness;
                        colour[i] = ColourOf(group.material, normal);
                    }
                }
            }
        }
    }

    const CarShape& car;
    int width, height;
    float ground, scale;
    std::vector<float> depth;
    std::vector<Rgba> colour;
};

// The hanging toy's shop picture: a yellow dice on its chain, three pips on the face in view.
Rgba ToyPicture(int x, int y)
{
    const float px = float(x) + 0.5f, py = float(y) + 0.5f;
    if (px > 30.5f && px < 33.5f && py < 22.0f)
        return (int(py) / 4) % 2 == 0 ? Rgba{200, 200, 205, 255} : Rgba{140, 140, 150, 255};  // the chain's links
    if (px < 16.0f || px > 48.0f || py < 22.0f || py > 54.0f)
        return Rgba{0, 0, 0, 0};
    if (px < 18.0f || px > 46.0f || py < 24.0f || py > 52.0f)
        return Rgba{150, 110, 10, 255};  // the edge
    for (const float pip : {0.0f, 1.0f, 2.0f}) {
        const float cx = 23.0f + 9.0f * pip, cy = 45.0f - 9.0f * pip;
        if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= 9.0f)
            return Rgba{30, 30, 34, 255};
    }
    return Rgba{255, 216, 50, 255};
}

// What the wheels throw up, drawn as sprites: a soft puff of smoke or dust (white: the
// particle's own colour tints it) whose edge fades out unevenly like a cloud's, and a small
// hard-edged grain for grit and grass.
Rgba Puff(int x, int y, int size)
{
    const float dx = (float(x) + 0.5f) / float(size) * 2.0f - 1.0f, dy = (float(y) + 0.5f) / float(size) * 2.0f - 1.0f;
    const float r = std::sqrt(dx * dx + dy * dy);
    // A few lumps round the edge and inside, always the same.
    float lumps = 0.0f;
    const float angle = std::atan2(dy, dx);
    lumps += 0.08f * std::sin(5.0f * angle + 1.3f) + 0.05f * std::sin(9.0f * angle + 0.4f);
    lumps += 0.06f * std::sin(7.0f * dx + 3.0f * dy) * std::cos(6.0f * dy - 2.0f * dx);
    const float edge = std::clamp((1.0f - r + lumps) / 0.75f, 0.0f, 1.0f);
    const float alpha = edge * edge * (3.0f - 2.0f * edge);
    return Rgba{255, 255, 255, std::uint8_t(std::lround(255.0f * alpha))};
}

Rgba Grain(int x, int y, int size)
{
    const float dx = (float(x) + 0.5f) / float(size) * 2.0f - 1.0f, dy = (float(y) + 0.5f) / float(size) * 2.0f - 1.0f;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float alpha = std::clamp((1.0f - r) / 0.3f, 0.0f, 1.0f);
    const auto shade = std::uint8_t(std::lround(200.0f + 55.0f * std::clamp(0.5f - 0.5f * (dx + dy), 0.0f, 1.0f)));
    return Rgba{shade, shade, shade, std::uint8_t(std::lround(255.0f * alpha))};
}

// ---- Sounds ----

constexpr std::uint32_t kMainRate = 22050;  // the main engine loop's rate the pitch mapping assumes
constexpr std::uint32_t kLoopRate = 44100;  // the low and high engine loops'

// Deterministic noise in [-1, 1].
struct Noise {
    std::uint32_t state = 0x2545F491u;
    float Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
};

// Saves samples in [-1, 1] as a 16-bit mono WAVE file.
bool SaveSound(const std::string& path, std::uint32_t rate, const std::vector<float>& samples)
{
    std::vector<std::int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 30000.0f));
    if (!WriteWaveFile(path.c_str(), rate, 16, 1, pcm.data(), std::uint32_t(pcm.size() * 2))) {
        LogError("cargen: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

// An engine loop of whole firing cycles at base Hz, so it loops without a click.
std::vector<float> EngineLoop(std::uint32_t rate, float base, float roughness)
{
    const int cycles = int(base * 0.5f);  // about half a second
    const std::size_t length = std::size_t(std::lround(double(cycles) * rate / base));
    const float f = float(cycles) * float(rate) / float(length) / float(rate);  // exact cycles per sample
    std::vector<float> out(length);
    Noise noise;
    for (std::size_t i = 0; i < length; ++i) {
        const float p = 2.0f * kSamplePi * f * float(i);
        float v = 0.45f * std::sin(p) + 0.25f * std::sin(2.0f * p) + 0.15f * std::sin(3.0f * p) + 0.1f * std::sin(4.0f * p);
        v += roughness * 0.12f * noise.Next();
        out[i] = 0.8f * v;
    }
    return out;
}

// Noise through a one-pole low pass of coefficient k (small k: dull), shaped by envelope(t).
std::vector<float> Shaped(std::uint32_t rate, float seconds, float k, const std::function<float(float)>& envelope,
                          std::uint32_t seed)
{
    std::vector<float> out(std::size_t(float(rate) * seconds));
    Noise noise;
    noise.state = seed;
    float y = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        y += k * (noise.Next() - y);
        out[i] = y * envelope(float(i) / float(rate)) / std::sqrt(k);
    }
    return out;
}

std::vector<float> Tone(std::uint32_t rate, float seconds, std::initializer_list<float> frequencies, float level)
{
    std::vector<float> out(std::size_t(float(rate) * seconds));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / float(rate);
        float v = 0.0f;
        for (float f : frequencies)
            v += std::sin(2.0f * kSamplePi * f * t) > 0.0f ? 1.0f : -1.0f;  // a reedy square
        const float fade = std::min({1.0f, t * 50.0f, (seconds - t) * 50.0f});
        out[i] = level * fade * v / float(frequencies.size());
    }
    return out;
}

}  // namespace

// The sample coupe; the light hatchback, short and narrow, its weight on the driven front
// wheels; the heavy estate, long, wide and tall on big wheels, with a long cabin.
const CarShape kCarShapes[3] = {
    // A long, low nose, a fastback falling to a short tail with a lip, wide rear arches.
    {"Sample", "sample", kSampleWheelbase, kSampleTrack, kSampleFrontAxle, kSampleTyreRadius, 0.1f, 1.0f,
     0.9f, 0.9f, 0.9f, 0.2f, 0.85f, 1.5f, 0.9f, 1.5f, 0.62f, 0.76f, 0.45f, 0.82f, 1150.0f, {184, 26, 20},
     false, 0.0f, 0.0f, 0.0f, 0.0f, 16.0f,
     {{{{-2.37f, 0.93f}, {-2.2f, 1.0f}, {-1.9f, 0.98f}, {-1.0f, 0.97f}, {0.3f, 0.93f}, {1.0f, 0.9f}, {1.6f, 0.85f}, {2.11f, 0.785f}}, 8},
      {{{-2.37f, 0.9f}, {-1.5f, 0.94f}, {0.5f, 0.87f}, {2.11f, 0.76f}}, 4},
      {{{-1.85f, 1.05f}, {-1.2f, 1.4f}, {-0.6f, 1.5f}, {-0.3f, 1.49f}, {0.3f, 1.38f}}, 5},
      -1.85f, -0.75f, -0.35f, -1.35f, 0.45f, -10.0f, -10.0f,
      0.2f, 0.04f, 0.07f, 0.45f, 0.35f, 0.82f, 0.22f, 0.15f, 0.42f, false, false, 5, 0}},
    // Short and tall: a stubby bonnet, an upright hatch, a long roof.
    {"Compact", "compact", 2.4f, 1.42f, 0.38f * 2.4f, 0.28f, 0.095f, 0.9f,
     0.75f, 0.55f, 0.83f, 0.18f, 0.8f, 1.45f, 0.25f, 1.25f, 0.58f, 0.7f, 0.4f, 0.76f, 880.0f, {236, 184, 28},
     true, 0.52f, 0.812f, 0.85f, 0.915f, 15.0f,
     {{{{-2.078f, 0.9f}, {-1.8f, 0.93f}, {-0.5f, 0.93f}, {0.3f, 0.9f}, {0.8f, 0.87f}, {1.3f, 0.82f}, {1.702f, 0.745f}}, 7},
      {{{-2.078f, 0.86f}, {-1.0f, 0.86f}, {0.4f, 0.83f}, {1.702f, 0.72f}}, 4},
      {{{-1.95f, 1.2f}, {-1.5f, 1.4f}, {-0.8f, 1.45f}, {-0.2f, 1.44f}, {0.2f, 1.38f}}, 5},
      -1.98f, -1.5f, -0.15f, -1.5f, 0.32f, -0.55f, -10.0f,
      0.12f, 0.025f, 0.06f, 0.45f, 0.32f, 0.84f, 0.18f, 0.08f, 0.38f, false, false, 4, 1}},
    // Tall and square: an upright windscreen and tailgate, a flat roof with rails, dark cladding
    // over the sills and arches, big wheels.
    {"Tundra", "tundra", 2.85f, 1.62f, 0.48f * 2.85f, 0.36f, 0.11f, 1.15f,
     0.95f, 1.0f, 0.97f, 0.4f, 1.12f, 1.88f, 0.3f, 1.7f, 0.85f, 1.0f, 0.5f, 0.88f, 1780.0f, {40, 96, 64},
     true, 0.42f, 0.93f, 0.82f, 0.93f, 18.0f,
     {{{{-2.522f, 1.2f}, {-2.3f, 1.22f}, {0.6f, 1.24f}, {1.2f, 1.22f}, {1.9f, 1.17f}, {2.358f, 1.1f}}, 6},
      {{{-2.522f, 1.14f}, {0.6f, 1.14f}, {2.358f, 1.06f}}, 3},
      {{{-2.4f, 1.81f}, {-1.5f, 1.835f}, {0.0f, 1.835f}, {0.25f, 1.8f}}, 4},
      -2.51f, -2.43f, 0.2f, -2.3f, 0.5f, -0.42f, -1.55f,
      0.08f, 0.05f, 0.03f, 0.2f, 0.18f, 0.93f, 0.06f, 0.04f, 0.62f, true, true, 6, 2}},
};

bool WriteCarExports(const CarShape& car, const std::string& folder)
{
    ShapeMesh body, shell;
    BuildBody(car, body, &shell);
    // The body's box is the car's collision box: a look that moved it would change the car.
    const BoundingBox box = body.Bounds(), expected = BodyBox(car);
    const Vector3 off[2] = {box.min - expected.min, box.max - expected.max};
    for (const Vector3& d : off) {
        if (std::fabs(d.x) > 1e-4f || std::fabs(d.y) > 1e-4f || std::fabs(d.z) > 1e-4f) {
            LogError("cargen: the body of %s does not fill its box (%g %g %g - %g %g %g)", car.folder, box.min.x, box.min.y,
                     box.min.z, box.max.x, box.max.y, box.max.z);
            return false;
        }
    }
    const std::string lamp = CarMaterial(car, "Lamp");
    const struct {
        const char* file;
        std::function<void(VrtWriter&)> build;
    } exports[] = {
        {"body.vrt", [&](VrtWriter& out) { Body(out, car, body); }},
        {"tire.vrt", [&](VrtWriter& out) { Tyre(out, car); }},
        {"rim_H.vrt", [&](VrtWriter& out) { Rim(out, car, true); }},
        {"rim_L.vrt", [&](VrtWriter& out) { Rim(out, car, false); }},
        {"disc.vrt", [&](VrtWriter& out) { SampleDisc(out, car, "material.car.disc"); }},
        {"discHeated.vrt", [&](VrtWriter& out) { SampleDisc(out, car, "material.car.discHeated"); }},
        {"caliper.vrt", [&](VrtWriter& out) { Caliper(out, car); }},
        {"hub.vrt", Hub},
        {"headlight.vrt", [&](VrtWriter& out) { Lamp(out, car, shell, lamp, true, kLens); }},
        {"headlightLit.vrt", [&](VrtWriter& out) { Lamp(out, car, shell, "material.car.headlightLit", true, kLit); }},
        {"taillight.vrt", [&](VrtWriter& out) { Lamp(out, car, shell, lamp, false, kLens); }},
        {"taillightLit.vrt", [&](VrtWriter& out) { Lamp(out, car, shell, "material.car.taillightLit", false, kLit); }},
        {"taillightBrake.vrt", [&](VrtWriter& out) { Lamp(out, car, shell, "material.car.taillightBrake", false, kBrake); }},
        {"muffler.vrt", [&](VrtWriter& out) { Muffler(out, car); }},
        {"toy.vrt", Toy},
        {"chain.vrt", ChainLink},
        {"driver.vrt", [&](VrtWriter& out) { Driver(out, car); }},
        {"dashboard.vrt", [&](VrtWriter& out) { Dashboard(out, car); }},
        {"decalBodyLeft.vrt", [&](VrtWriter& out) { DecalPlacement(out, car, shell, -1.0f, -0.2f, car.sillHeight + 0.35f, 0.6f, 0.15f); }},
        {"decalBodyRight.vrt", [&](VrtWriter& out) { DecalPlacement(out, car, shell, 1.0f, -0.2f, car.sillHeight + 0.35f, 0.6f, 0.15f); }},
        {"decalHeadlightLeft.vrt",
         [&](VrtWriter& out) {
             DecalPlacement(out, car, shell, -1.0f, BodyFront(car) - car.lines.frontRound - 0.08f, LampMiddle(car), 0.06f, 0.05f);
         }},
    };
    for (const auto& e : exports) {
        VrtWriter out;
        e.build(out);
        if (!out.Save(folder + "/" + e.file))
            return false;
    }
    // The sample's room mirrors are drawn by hand (Asset/Car/Sample/roomMirror*.vrt).
    if (car.roomMirror) {
        for (const auto& e : {std::make_pair("roomMirrorMask.vrt", MirrorMask), std::make_pair("roomMirrorFrame.vrt", MirrorFrame)}) {
            VrtWriter out;
            e.second(out, car);
            if (!out.Save(folder + "/" + e.first))
                return false;
        }
    }
    // The sample's 17-inch rims, which its wheel part fits.
    if (std::strcmp(car.folder, "Sample") == 0) {
        for (const auto& e : {std::make_pair("rim17_H.vrt", true), std::make_pair("rim17_L.vrt", false)}) {
            VrtWriter out;
            Rim(out, car, e.second, 17.0f / 16.0f);
            if (!out.Save(folder + "/" + e.first))
                return false;
        }
    }
    return true;
}

bool WriteSampleCarExports(const std::string& folder)
{
    return WriteCarExports(kCarShapes[0], folder);
}

bool WriteSampleCarSources(const std::string& assetDir)
{
    for (const std::string& dir : {assetDir + "/Car", assetDir + "/toy", assetDir + "/Sound", assetDir + "/Sound/Car",
                                   assetDir + "/Sound/Race"}) {
        if (!MakeDirectory(dir.c_str())) {
            LogError("cargen: cannot make %s", dir.c_str());
            return false;
        }
    }

    // The pictures, one a row: "Car/<folder>/<name>.tga" of every car, made into textures by
    // the folder's resource.g. The shop's pictures (icon, screen) show each car from the side
    // at one scale, so the dealer's cars compare in size.
    constexpr float kIconScale = 64.0f / 5.6f;     // pixels per metre: the longest car fits
    constexpr float kScreenScale = 232.0f / 5.6f;
    const CarShape* current = nullptr;
    const auto rimBlur = [&](int blur) {
        return [blur, &current](int x, int y) { return RimFace(x, y, 64, blur, current->lines.spokes); };
    };
    for (const CarShape& shape : kCarShapes) {
        current = &shape;
        const std::string car = assetDir + "/Car/" + shape.folder + "/";
        if (!MakeDirectory(car.c_str())) {
            LogError("cargen: cannot make %s", car.c_str());
            return false;
        }
        const bool sample = std::strcmp(shape.folder, "Sample") == 0;
        const SideView icon(shape, 64, 64, 48.0f, kIconScale), screen(shape, 256, 128, 120.0f, kScreenScale);
        const struct {
            const char* name;
            int width;
            int height;
            std::function<Rgba(int, int)> paint;
            bool sampleOnly;
        } pictures[] = {
            {shape.texture, kSampleTextureSize, kSampleTextureSize, CarTexture, false},
            {"headlight", 64, 64, [](int x, int y) { return HeadLamp(x, y, 64); }, false},
            {"taillight", 64, 64, [](int x, int y) { return TailLamp(x, y, 64); }, false},
            {"muffler", 64, 64,
             [](int x, int) {
                 const auto v = std::uint8_t(150 + 40 * ((x / 8) % 2));
                 return Rgba{v, v, std::uint8_t(v + 10), 255};
             },
             false},
            {"rim_L", 64, 64, rimBlur(0), false},
            {"rim_B0", 64, 64, rimBlur(0), false},
            {"rim_B1", 64, 64, rimBlur(1), false},
            {"rim_B2", 64, 64, rimBlur(2), false},
            {"rim_B3", 64, 64, rimBlur(3), false},
            {"rim17_L", 64, 64, rimBlur(0), true},
            {"rim17_B0", 64, 64, rimBlur(0), true},
            {"rim17_B1", 64, 64, rimBlur(1), true},
            {"rim17_B2", 64, 64, rimBlur(2), true},
            {"rim17_B3", 64, 64, rimBlur(3), true},
            // The wheel page's pictures of the rims ("<meshBase>_Icon"): the rim's face.
            {"rim_Icon", 64, 64, rimBlur(0), true},
            {"rim17_Icon", 64, 64, rimBlur(0), true},
            {"icon", 64, 64, [&](int x, int y) { return icon.At(x, y, Rgba{0, 0, 0, 0}); }, false},
            {"screen", 256, 128,
             [&](int x, int y) {
                 const Rgba sky{std::uint8_t(60 + y / 4), std::uint8_t(70 + y / 4), 90, 255};
                 return screen.At(x, y, y >= 120 ? Rgba{70, 70, 74, 255} : sky);
             },
             false},
            {"mirrorMask", 128, 32,
             [](int x, int y) {
                 const float dx = (float(x) - 63.5f) / 64.0f, dy = (float(y) - 15.5f) / 16.0f;
                 const std::uint8_t v = dx * dx + dy * dy <= 1.0f ? 255 : 0;
                 return Rgba{v, v, v, v};
             },
             true},
            {"mirrorDecoration", 128, 32,
             [](int x, int y) {
                 const float dx = (float(x) - 63.5f) / 64.0f, dy = (float(y) - 15.5f) / 16.0f;
                 const float r = dx * dx + dy * dy;
                 return r <= 1.0f && r > 0.8f ? Rgba{20, 20, 22, 255} : Rgba{0, 0, 0, 0};
             },
             true},
        };
        for (const auto& picture : pictures) {
            if (picture.sampleOnly && !sample)
                continue;
            if (!SavePicture(car + picture.name + ".tga", picture.width, picture.height, picture.paint))
                return false;
        }
    }
    // The tuning shop's pictures of the toys ("toy/<part>_icon.tga").
    if (!SavePicture(assetDir + "/toy/sampleToy_icon.tga", 64, 64, ToyPicture))
        return false;
    // The wheels' smoke, dust and grit ("Car/Effect/").
    if (!MakeDirectory((assetDir + "/Car/Effect").c_str()) ||
        !SavePicture(assetDir + "/Car/Effect/puff.tga", 64, 64, [](int x, int y) { return Puff(x, y, 64); }) ||
        !SavePicture(assetDir + "/Car/Effect/grain.tga", 16, 16, [](int x, int y) { return Grain(x, y, 16); })) {
        LogError("cargen: cannot write the effects' pictures in %s/Car/Effect", assetDir.c_str());
        return false;
    }
    if (!WriteDecalPictures(assetDir))
        return false;

    // The sounds, one a row: "Sound/<folder>/<name>.wav", 16-bit mono, made into ".snd" files by
    // the folder's resource.g (which says which of them loop). The engine's main loop is at
    // 22050 Hz, its low and high loops at 44100 Hz: the rates the pitch mapping assumes. "Race"
    // holds the race's signals: the countdown's beeps, the start's higher and longer one, the
    // fuel warning's double note; and the knocks of a car hitting the course or another car.
    const auto swell = [](float seconds) { return [seconds](float t) { return std::min({1.0f, t * 20.0f, (seconds - t) * 20.0f}); }; };
    const auto burst = [](float t) { return std::exp(-t * 30.0f) * std::min(1.0f, t * 400.0f); };
    const struct {
        const char* folder;
        const char* name;
        std::uint32_t rate;
        std::function<std::vector<float>()> make;
    } sounds[] = {
        {"Car", "engine", kMainRate, [] { return EngineLoop(kMainRate, 60.0f, 0.5f); }},
        {"Car", "engineLow", kLoopRate, [] { return EngineLoop(kLoopRate, 40.0f, 0.8f); }},
        {"Car", "engineHigh", kLoopRate, [] { return EngineLoop(kLoopRate, 110.0f, 0.3f); }},
        {"Car", "horn", kMainRate, [] { return Tone(kMainRate, 0.6f, {440.0f, 554.0f}, 0.6f); }},
        {"Car", "wind", kMainRate, [&] { return Shaped(kMainRate, 2.0f, 0.05f, swell(2.0f), 11u); }},
        {"Car", "gearShift", kMainRate, [] { return Shaped(kMainRate, 0.15f, 0.5f, [](float t) { return std::exp(-t * 40.0f); }, 12u); }},
        {"Car", "backfire1", kMainRate, [&] { return Shaped(kMainRate, 0.25f, 0.08f, burst, 21u); }},
        {"Car", "backfire2", kMainRate, [&] { return Shaped(kMainRate, 0.25f, 0.12f, burst, 22u); }},
        {"Car", "backfire3", kMainRate, [&] { return Shaped(kMainRate, 0.3f, 0.05f, burst, 23u); }},
        {"Car", "skidRoad", kMainRate,
         [] {
             std::vector<float> s = Tone(kMainRate, 1.0f, {900.0f, 1230.0f}, 0.25f);
             Noise n;
             for (float& v : s)
                 v += 0.2f * n.Next();
             return s;
         }},
        {"Car", "skidGrass", kMainRate, [&] { return Shaped(kMainRate, 1.0f, 0.15f, swell(1.0f), 31u); }},
        {"Car", "skidSand", kMainRate, [&] { return Shaped(kMainRate, 1.0f, 0.4f, swell(1.0f), 32u); }},
        {"Car", "slipRoad", kMainRate, [] { return Tone(kMainRate, 1.0f, {620.0f}, 0.2f); }},
        {"Car", "slipGrass", kMainRate, [&] { return Shaped(kMainRate, 1.0f, 0.1f, swell(1.0f), 33u); }},
        {"Car", "slipSand", kMainRate, [&] { return Shaped(kMainRate, 1.0f, 0.3f, swell(1.0f), 34u); }},
        {"Car", "spinRoad", kMainRate, [] { return Tone(kMainRate, 1.0f, {760.0f, 1010.0f}, 0.3f); }},
        {"Car", "spinGrass", kMainRate, [&] { return Shaped(kMainRate, 1.0f, 0.2f, swell(1.0f), 35u); }},
        {"Car", "spinSand", kMainRate, [&] { return Shaped(kMainRate, 1.0f, 0.5f, swell(1.0f), 36u); }},
        {"Car", "rocket", kMainRate, [] { return EngineLoop(kMainRate, 180.0f, 0.4f); }},
        {"Car", "rocketBegin", kMainRate, [&] { return Shaped(kMainRate, 0.4f, 0.6f, swell(0.4f), 51u); }},
        {"Car", "rocketEnd", kMainRate, [&] { return Shaped(kMainRate, 0.3f, 0.4f, burst, 52u); }},
        {"Race", "countdown", kMainRate, [] { return Tone(kMainRate, 0.25f, {880.0f}, 0.5f); }},
        {"Race", "start", kMainRate, [] { return Tone(kMainRate, 0.8f, {1760.0f}, 0.5f); }},
        {"Race", "gasWarning", kMainRate, [] { return Tone(kMainRate, 0.5f, {660.0f, 990.0f}, 0.4f); }},
        {"Race", "driftSucceed", kMainRate, [] { return Tone(kMainRate, 0.4f, {1320.0f, 1760.0f}, 0.4f); }},
        {"Race", "driftFailed", kMainRate, [] { return Tone(kMainRate, 0.4f, {220.0f, 233.0f}, 0.4f); }},
        {"Race", "carToTerrain", kMainRate, [&] { return Shaped(kMainRate, 0.4f, 0.5f, burst, 41u); }},
        {"Race", "weakCarToCar", kMainRate, [] { return Shaped(kMainRate, 0.2f, 0.3f, [](float t) { return std::exp(-t * 25.0f); }, 42u); }},
        {"Race", "strongCarToCar", kMainRate, [&] { return Shaped(kMainRate, 0.6f, 0.8f, burst, 43u); }},
        {"Race", "click", kMainRate, [] { return Shaped(kMainRate, 0.05f, 0.4f, [](float t) { return std::exp(-t * 80.0f); }, 44u); }},
    };
    for (const auto& entry : sounds) {
        if (!SaveSound(assetDir + "/Sound/" + entry.folder + "/" + entry.name + ".wav", entry.rate, entry.make()))
            return false;
    }
    return true;
}
