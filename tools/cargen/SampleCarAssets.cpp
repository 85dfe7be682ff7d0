#include "tools/cargen/SampleCarAssets.h"

#include "tools/cargen/DecalPictures.h"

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

constexpr float kPi = 3.14159265f;
constexpr int kTyreSegments = 20;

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
        const float a0 = 2.0f * kPi * float(i) / float(segments);
        const float a1 = 2.0f * kPi * float(i + 1) / float(segments);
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

// A flat textured quad a-b-c-d (counter-clockwise seen from the side it faces) with a texture
// coordinate per corner.
void AddTexturedQuad(VrtWriter& out, int material, const Vector3 (&p)[4], const Vector2 (&uv)[4])
{
    const Vector3 normal = Vector3::Cross(p[1] - p[0], p[2] - p[0]).Normalized();
    out.ReserveVertices(material, 4, true);
    int index[4];
    for (int i = 0; i < 4; ++i)
        index[i] = out.AddVertex(material, p[i], normal, uv[i], true);
    out.AddTriangle(material, index[0], index[1], index[2], true);
    out.AddTriangle(material, index[0], index[2], index[3], true);
}

// The livery: a skin just outside each side of the lower body that shows the car texture's
// livery band, where the car paints its decals (number, sponsors). The band is clear where no
// decal is, so the paint shows through. Both sides show the same band, each read left to right.
constexpr float kLiveryOffset = 0.001f;  // m outside the body's side
void Livery(VrtWriter& out, const CarShape& car)
{
    const int m = out.Material("material.car.livery");
    const float size = float(kSampleTextureSize);
    const float vTop = 1.0f - float(kSampleLiveryTop) / size;
    const float vBottom = 1.0f - float(kSampleLiveryTop + kSampleLiveryRows) / size;
    const float x = car.halfWidth + kLiveryOffset;
    const float rear = BodyRear(car), front = BodyFront(car), bottom = car.sillHeight, top = car.waistHeight;
    // Right side, seen from the right: the rear on the left (u 0), the front on the right.
    AddTexturedQuad(out, m, {Vector3{x, rear, bottom}, Vector3{x, front, bottom}, Vector3{x, front, top}, Vector3{x, rear, top}},
                    {Vector2{0.0f, vBottom}, Vector2{1.0f, vBottom}, Vector2{1.0f, vTop}, Vector2{0.0f, vTop}});
    // Left side, seen from the left: the front on the left, u 0 there too, so that numbers and
    // letters read the right way round (what sits ahead of the middle on the right sits behind
    // it on the left).
    AddTexturedQuad(out, m, {Vector3{-x, front, bottom}, Vector3{-x, rear, bottom}, Vector3{-x, rear, top}, Vector3{-x, front, top}},
                    {Vector2{0.0f, vBottom}, Vector2{1.0f, vBottom}, Vector2{1.0f, vTop}, Vector2{0.0f, vTop}});
}

void Body(VrtWriter& out, const CarShape& car)
{
    const int paint = out.Material("material.car.body");
    const int roof = out.Material("material.car.bodyRoof");
    const int glass = out.Material("material.car.glass");
    const int trim = out.Material("material.car.trim");
    const float front = BodyFront(car), rear = BodyRear(car), w = car.halfWidth;
    // The lower body from sill to waist, the cabin above it set back from the bonnet.
    AddSpan(out, paint, Vector3{-w, rear, car.sillHeight}, Vector3{w, front, car.waistHeight});
    AddSpan(out, glass, Vector3{-(w - 0.12f), rear + car.glassRearInset, car.waistHeight},
            Vector3{w - 0.12f, front - car.glassFrontInset, car.roofHeight - 0.06f});
    AddSpan(out, roof, Vector3{-(w - 0.16f), rear + car.glassRearInset + 0.2f, car.roofHeight - 0.06f},
            Vector3{w - 0.16f, front - car.glassFrontInset - 0.3f, car.roofHeight});
    // Bumpers and grille.
    const float bumper = w + 0.02f, bumperTop = car.sillHeight + 0.18f;
    AddSpan(out, trim, Vector3{-bumper, front - 0.12f, car.sillHeight}, Vector3{bumper, front + 0.04f, bumperTop});
    AddSpan(out, trim, Vector3{-bumper, rear - 0.04f, car.sillHeight}, Vector3{bumper, rear + 0.12f, bumperTop});
    AddSpan(out, trim, Vector3{-0.4f, front - 0.02f, car.lampLow - 0.17f}, Vector3{0.4f, front + 0.02f, car.lampLow});
    Livery(out, car);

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
    out.AddLocator("loc_bonnet", At(0.0f, front - 0.9f, car.waistHeight + 0.3f));
    // Where the car stands on a garage lift: the ground under the body's origin.
    out.AddLocator("loc_grid", At(0.0f, 0.0f, 0.0f));
    out.SetPhysicsShape(car.mass, 0.0f, 1);  // a box the size of the body
}

// The tyre about its centre; the connection points of the front and back wheels and of the
// rims at its centre.
void Tyre(VrtWriter& out, const CarShape& car)
{
    AddWheelCylinder(out, out.Material("material.car.tyre"), Vector3{}, car.tyreRadius, car.tyreHalfWidth, kTyreSegments);
    for (const char* name : {"loc_fl", "loc_bl", "loc_rimF", "loc_rimB"})
        out.AddLocator(name, Matrix4::Identity());
}

// A five-spoke rim inside the tyre (the sample's 16-inch one of radius 0.2 m at scale 1); the
// low detail is the disc alone.
void Rim(VrtWriter& out, const CarShape& car, bool high, float scale = 1.0f)
{
    const int metal = out.Material("material.car.rim");
    AddWheelCylinder(out, metal, Vector3{0.0f, 0.0f, 0.0f}, 0.2f * scale, car.tyreHalfWidth + 0.005f, high ? 20 : 10);
    if (high) {
        const int dark = out.Material("material.car.trim");
        for (int s = 0; s < 5; ++s) {
            const float a = 2.0f * kPi * float(s) / 5.0f;
            const float r = 0.1f * scale;
            const Matrix4 frame =
                Matrix4::MultiplyAffine(Matrix4::Translation(Vector3{car.tyreHalfWidth + 0.01f, r * std::cos(a), r * std::sin(a)}),
                                        Matrix4::FromAxisAngle(Vector3{1.0f, 0.0f, 0.0f}, a));
            out.AddBox(dark, frame, Vector3{0.004f, 0.09f * scale, 0.02f});
        }
    }
    out.AddLocator("loc_rim", Matrix4::Identity());
}

void Disc(VrtWriter& out, const CarShape& car, const char* material)
{
    AddWheelCylinder(out, out.Material(material), Vector3{-0.04f, 0.0f, 0.0f}, 0.16f * car.rimScale, 0.012f, 16);
    out.AddLocator("loc_disc", Matrix4::Identity());
}

void Caliper(VrtWriter& out, const CarShape& car)
{
    const float s = car.rimScale;
    AddSpan(out, out.Material("material.car.caliper"), Vector3{-0.07f, -0.16f * s, 0.06f * s}, Vector3{-0.01f, -0.06f * s, 0.18f * s});
    out.AddLocator("loc_caliper", Matrix4::Identity());
}

void Hub(VrtWriter& out)
{
    AddWheelCylinder(out, out.Material("material.car.hub"), Vector3{-0.08f, 0.0f, 0.0f}, 0.07f, 0.04f, 12);
    out.AddLocator("loc_fl", Matrix4::Identity());
    out.AddLocator("loc_bl", Matrix4::Identity());
    out.AddLocator("loc_hubF", At(-0.08f, 0.0f, 0.0f));
    out.AddLocator("loc_hubB", At(-0.08f, 0.0f, 0.0f));
}

// The lights sit in the body's frame at its corners; the lit and brake meshes lie just outside
// the lamp so that they show over it.
void Lamp(VrtWriter& out, const CarShape& car, const char* material, bool front, float grow, float out_)
{
    const int m = out.Material(material);
    for (float side : {-1.0f, 1.0f}) {
        const float inner = side * (car.lampInner - grow);
        const float outer = side * (car.lampOuter + grow);
        const float face = front ? BodyFront(car) : BodyRear(car);
        const float dir = front ? 1.0f : -1.0f;
        AddSpan(out, m, Vector3{std::min(inner, outer), std::min(face, face + dir * (0.03f + out_)), car.lampLow - grow},
                Vector3{std::max(inner, outer), std::max(face, face + dir * (0.03f + out_)), car.lampHigh + grow});
    }
    out.AddLocator(front ? "loc_headlight" : "loc_taillight", At(0.0f, front ? BodyFront(car) : BodyRear(car), LampMiddle(car)));
}

// Two tail pipes under the rear bumper; their mouths are where the boost flames burn.
void Muffler(VrtWriter& out, const CarShape& car)
{
    const int steel = out.Material("material.car.muffler");
    const float rear = BodyRear(car), low = car.sillHeight - 0.02f, high = car.sillHeight + 0.07f;
    for (float x : {-0.5f, 0.5f}) {
        AddSpan(out, steel, Vector3{x - 0.05f, rear - 0.08f, low}, Vector3{x + 0.05f, rear + 0.5f, high});
    }
    out.AddLocator("loc_boost1", At(-0.5f, rear - 0.1f, 0.5f * (low + high)));
    out.AddLocator("loc_boost2", At(0.5f, rear - 0.1f, 0.5f * (low + high)));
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

// A decal's placement: a thin quad on the surface it sits on, outward along normal, its decal
// picture spread over it upright and reading from the front on both sides.
void DecalQuad(VrtWriter& out, const Vector3& centre, float halfLength, float halfHeight, float side)
{
    const int m = out.Material("material.car.decal");
    const float x = centre.x + side * 0.002f;
    const Vector3 a{x, centre.y - halfLength, centre.z - halfHeight}, b{x, centre.y + halfLength, centre.z - halfHeight};
    const Vector3 c{x, centre.y + halfLength, centre.z + halfHeight}, d{x, centre.y - halfLength, centre.z + halfHeight};
    if (side > 0.0f)
        AddTexturedQuad(out, m, {a, b, c, d}, {Vector2{0.0f, 0.0f}, Vector2{1.0f, 0.0f}, Vector2{1.0f, 1.0f}, Vector2{0.0f, 1.0f}});
    else
        AddTexturedQuad(out, m, {b, a, d, c}, {Vector2{0.0f, 0.0f}, Vector2{1.0f, 0.0f}, Vector2{1.0f, 1.0f}, Vector2{0.0f, 1.0f}});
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

// A lamp lens: rings of light about the middle over a dark housing.
Rgba Lens(int x, int y, int size, Rgba light, Rgba housing)
{
    const float dx = float(x) + 0.5f - 0.5f * float(size), dy = float(y) + 0.5f - 0.5f * float(size);
    const float r = std::sqrt(dx * dx + dy * dy) / (0.5f * float(size));
    if (r > 0.9f)
        return housing;
    const float t = 0.6f + 0.4f * std::cos(r * 12.0f);
    return Rgba{std::uint8_t(light.r * t), std::uint8_t(light.g * t), std::uint8_t(light.b * t), 255};
}

// A rim seen from the side: five spokes, blurred more with each blur level (0 = sharp).
Rgba RimFace(int x, int y, int size, int blur)
{
    const float dx = float(x) + 0.5f - 0.5f * float(size), dy = float(y) + 0.5f - 0.5f * float(size);
    const float r = std::sqrt(dx * dx + dy * dy) / (0.5f * float(size));
    if (r > 1.0f)
        return Rgba{0, 0, 0, 0};
    if (r > 0.85f || r < 0.15f)
        return Rgba{190, 192, 198, 255};
    const float angle = std::atan2(dy, dx);
    const float spoke = 0.5f + 0.5f * std::cos(5.0f * angle);
    const float sharpness = 16.0f / float(1 << blur * 2);
    const float s = std::clamp((spoke - 0.8f) * sharpness + 0.5f, 0.0f, 1.0f);
    const float v = 40.0f + s * 150.0f;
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

// A car seen from its left side, as the shops show it: the body in its paint, the cabin's glass,
// the wheels; scale in pixels per metre, the same for every car so that their sizes compare.
// Transparent where no car is, unless background is opaque; the ground on pixel row ground.
Rgba SideView(const CarShape& car, int x, int y, int width, float ground, float scale, Rgba background)
{
    // The picture's middle is the body's middle.
    const float front = BodyFront(car), rear = BodyRear(car);
    const float along = 0.5f * (front + rear) + (float(x) + 0.5f - 0.5f * float(width)) / scale;  // y of the car, forward to the right
    const float up = (ground - (float(y) + 0.5f)) / scale;                          // z of the car
    for (float axle : {car.frontAxle, car.frontAxle - car.wheelbase}) {
        const float dx = along - axle, dz = up - car.tyreRadius;
        const float r = std::sqrt(dx * dx + dz * dz);
        if (r <= 0.2f * car.rimScale * 0.9f)
            return Rgba{190, 192, 198, 255};
        if (r <= car.tyreRadius)
            return Rgba{24, 24, 26, 255};
    }
    const Rgba paint{car.paint[0], car.paint[1], car.paint[2], 255};
    if (along >= rear && along <= front && up >= car.sillHeight && up <= car.waistHeight)
        return up >= LampMiddle(car) - 0.05f && up <= LampMiddle(car) + 0.05f && along > front - 0.15f ? Rgba{255, 246, 214, 255}
                                                                                                    : paint;
    const float cabinRear = rear + car.glassRearInset, cabinFront = front - car.glassFrontInset;
    if (along >= cabinRear && along <= cabinFront && up > car.waistHeight && up <= car.roofHeight) {
        const bool pillar = along < cabinRear + 0.12f || along > cabinFront - 0.12f || up > car.roofHeight - 0.08f;
        return pillar ? paint : Rgba{60, 80, 110, 255};
    }
    return background;
}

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
        const float p = 2.0f * kPi * f * float(i);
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
            v += std::sin(2.0f * kPi * f * t) > 0.0f ? 1.0f : -1.0f;  // a reedy square
        const float fade = std::min({1.0f, t * 50.0f, (seconds - t) * 50.0f});
        out[i] = level * fade * v / float(frequencies.size());
    }
    return out;
}

}  // namespace

// The sample coupe; the light hatchback, short and narrow, its weight on the driven front
// wheels; the heavy estate, long, wide and tall on big wheels, with a long cabin.
const CarShape kCarShapes[3] = {
    {"Sample", "sample", kSampleWheelbase, kSampleTrack, kSampleFrontAxle, kSampleTyreRadius, 0.1f, 1.0f,
     0.9f, 0.9f, 0.9f, 0.2f, 0.85f, 1.5f, 0.9f, 1.5f, 0.62f, 0.76f, 0.45f, 0.82f, 1150.0f, {184, 26, 20},
     false, 0.0f, 0.0f, 0.0f, 0.0f},
    {"Compact", "compact", 2.4f, 1.42f, 0.38f * 2.4f, 0.28f, 0.095f, 0.9f,
     0.75f, 0.55f, 0.83f, 0.18f, 0.8f, 1.45f, 0.25f, 1.25f, 0.58f, 0.7f, 0.4f, 0.76f, 880.0f, {236, 184, 28},
     true, 0.52f, 0.812f, 0.85f, 0.915f},
    {"Tundra", "tundra", 2.85f, 1.62f, 0.48f * 2.85f, 0.36f, 0.11f, 1.15f,
     0.95f, 1.0f, 0.97f, 0.4f, 1.12f, 1.88f, 0.3f, 1.7f, 0.85f, 1.0f, 0.5f, 0.88f, 1780.0f, {40, 96, 64},
     true, 0.42f, 0.93f, 0.82f, 0.93f},
};

bool WriteCarExports(const CarShape& car, const std::string& folder)
{
    const struct {
        const char* file;
        std::function<void(VrtWriter&)> build;
    } exports[] = {
        {"body.vrt", [&](VrtWriter& out) { Body(out, car); }},
        {"tire.vrt", [&](VrtWriter& out) { Tyre(out, car); }},
        {"rim_H.vrt", [&](VrtWriter& out) { Rim(out, car, true, car.rimScale); }},
        {"rim_L.vrt", [&](VrtWriter& out) { Rim(out, car, false, car.rimScale); }},
        {"disc.vrt", [&](VrtWriter& out) { Disc(out, car, "material.car.disc"); }},
        {"discHeated.vrt", [&](VrtWriter& out) { Disc(out, car, "material.car.discHeated"); }},
        {"caliper.vrt", [&](VrtWriter& out) { Caliper(out, car); }},
        {"hub.vrt", Hub},
        {"headlight.vrt", [&](VrtWriter& out) { Lamp(out, car, "material.car.headlight", true, 0.0f, 0.0f); }},
        {"headlightLit.vrt", [&](VrtWriter& out) { Lamp(out, car, "material.car.headlightLit", true, 0.01f, 0.01f); }},
        {"taillight.vrt", [&](VrtWriter& out) { Lamp(out, car, "material.car.taillight", false, 0.0f, 0.0f); }},
        {"taillightLit.vrt", [&](VrtWriter& out) { Lamp(out, car, "material.car.taillightLit", false, 0.01f, 0.01f); }},
        {"taillightBrake.vrt", [&](VrtWriter& out) { Lamp(out, car, "material.car.taillightBrake", false, 0.02f, 0.02f); }},
        {"muffler.vrt", [&](VrtWriter& out) { Muffler(out, car); }},
        {"toy.vrt", Toy},
        {"chain.vrt", ChainLink},
        {"driver.vrt", [&](VrtWriter& out) { Driver(out, car); }},
        {"dashboard.vrt", [&](VrtWriter& out) { Dashboard(out, car); }},
        {"decalBodyLeft.vrt",
         [&](VrtWriter& out) { DecalQuad(out, Vector3{-car.halfWidth, -0.2f, car.sillHeight + 0.35f}, 0.6f, 0.15f, -1.0f); }},
        {"decalBodyRight.vrt",
         [&](VrtWriter& out) { DecalQuad(out, Vector3{car.halfWidth, -0.2f, car.sillHeight + 0.35f}, 0.6f, 0.15f, 1.0f); }},
        {"decalHeadlightLeft.vrt",
         [&](VrtWriter& out) { DecalQuad(out, Vector3{-car.lampOuter, BodyFront(car) - 0.1f, LampMiddle(car)}, 0.06f, 0.05f, -1.0f); }},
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
    const Rgba warmWhite{255, 246, 214, 255}, red{220, 24, 18, 255}, housing{30, 30, 34, 255};
    const auto rimBlur = [](int blur) { return [blur](int x, int y) { return RimFace(x, y, 64, blur); }; };
    for (const CarShape& shape : kCarShapes) {
        const std::string car = assetDir + "/Car/" + shape.folder + "/";
        if (!MakeDirectory(car.c_str())) {
            LogError("cargen: cannot make %s", car.c_str());
            return false;
        }
        const bool sample = std::strcmp(shape.folder, "Sample") == 0;
        const struct {
            const char* name;
            int width;
            int height;
            std::function<Rgba(int, int)> paint;
            bool sampleOnly;
        } pictures[] = {
            {shape.texture, kSampleTextureSize, kSampleTextureSize, CarTexture, false},
            {"headlight", 64, 64, [&](int x, int y) { return Lens(x, y, 64, warmWhite, housing); }, false},
            {"taillight", 64, 64, [&](int x, int y) { return Lens(x, y, 64, red, housing); }, false},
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
            {"icon", 64, 64, [&](int x, int y) { return SideView(shape, x, y, 64, 48.0f, kIconScale, Rgba{0, 0, 0, 0}); }, false},
            {"screen", 256, 128,
             [&](int x, int y) {
                 const Rgba sky{std::uint8_t(60 + y / 4), std::uint8_t(70 + y / 4), 90, 255};
                 return SideView(shape, x, y, 256, 120.0f, kScreenScale, y >= 120 ? Rgba{70, 70, 74, 255} : sky);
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
