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
constexpr float kHalfTrack = 0.5f * kSampleTrack;
constexpr float kRearAxle = kSampleFrontAxle - kSampleWheelbase;
constexpr float kBodyFront = kSampleFrontAxle + 0.9f;  // 4.4 m long: 0.9 m front and rear overhang
constexpr float kBodyRear = kRearAxle - 0.9f;
constexpr float kBodyHalfWidth = 0.9f;                 // 1.8 m wide
constexpr float kSillHeight = 0.2f;
constexpr float kWaistHeight = 0.85f;
constexpr float kRoofHeight = kSillHeight + 1.3f;      // 1.3 m tall
constexpr float kTyreHalfWidth = 0.1f;
constexpr int kTyreSegments = 20;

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
void Livery(VrtWriter& out, float rear, float front, float bottom, float top)
{
    const int m = out.Material("material.car.livery");
    const float size = float(kSampleTextureSize);
    const float vTop = 1.0f - float(kSampleLiveryTop) / size;
    const float vBottom = 1.0f - float(kSampleLiveryTop + kSampleLiveryRows) / size;
    const float x = kBodyHalfWidth + kLiveryOffset;
    // Right side, seen from the right: the rear on the left (u 0), the front on the right.
    AddTexturedQuad(out, m, {Vector3{x, rear, bottom}, Vector3{x, front, bottom}, Vector3{x, front, top}, Vector3{x, rear, top}},
                    {Vector2{0.0f, vBottom}, Vector2{1.0f, vBottom}, Vector2{1.0f, vTop}, Vector2{0.0f, vTop}});
    // Left side, seen from the left: the front on the left, u 0 there too, so that numbers and
    // letters read the right way round (what sits ahead of the middle on the right sits behind
    // it on the left).
    AddTexturedQuad(out, m, {Vector3{-x, front, bottom}, Vector3{-x, rear, bottom}, Vector3{-x, rear, top}, Vector3{-x, front, top}},
                    {Vector2{0.0f, vBottom}, Vector2{1.0f, vBottom}, Vector2{1.0f, vTop}, Vector2{0.0f, vTop}});
}

void Body(VrtWriter& out)
{
    const int paint = out.Material("material.car.body");
    const int roof = out.Material("material.car.bodyRoof");
    const int glass = out.Material("material.car.glass");
    const int trim = out.Material("material.car.trim");
    // The lower body from sill to waist, the cabin above it set back from the bonnet.
    AddSpan(out, paint, Vector3{-kBodyHalfWidth, kBodyRear, kSillHeight}, Vector3{kBodyHalfWidth, kBodyFront, kWaistHeight});
    AddSpan(out, glass, Vector3{-0.78f, kBodyRear + 0.9f, kWaistHeight}, Vector3{0.78f, kBodyFront - 1.5f, kRoofHeight - 0.06f});
    AddSpan(out, roof, Vector3{-0.74f, kBodyRear + 1.1f, kRoofHeight - 0.06f}, Vector3{0.74f, kBodyFront - 1.8f, kRoofHeight});
    // Bumpers and grille.
    AddSpan(out, trim, Vector3{-0.92f, kBodyFront - 0.12f, kSillHeight}, Vector3{0.92f, kBodyFront + 0.04f, 0.38f});
    AddSpan(out, trim, Vector3{-0.92f, kBodyRear - 0.04f, kSillHeight}, Vector3{0.92f, kBodyRear + 0.12f, 0.38f});
    AddSpan(out, trim, Vector3{-0.4f, kBodyFront - 0.02f, 0.45f}, Vector3{0.4f, kBodyFront + 0.02f, 0.62f});
    Livery(out, kBodyRear, kBodyFront, kSillHeight, kWaistHeight);

    const char* wheels[4] = {"loc_fl", "loc_fr", "loc_bl", "loc_br"};
    const char* arms[4] = {"loc_armFL", "loc_armFR", "loc_armBL", "loc_armBR"};
    for (int i = 0; i < 4; ++i) {
        const float x = (i % 2 == 0 ? -1.0f : 1.0f) * kHalfTrack;
        const float y = i < 2 ? kSampleFrontAxle : kRearAxle;
        out.AddLocator(wheels[i], At(x, y, kSampleTyreRadius));
        out.AddLocator(arms[i], At(0.45f * x, y, kSampleTyreRadius + 0.05f));
    }
    // Where a toy hangs from: the middle of the cabin's roof lining.
    out.AddLocator("loc_toy", At(0.0f, kBodyFront - 2.2f, kRoofHeight - 0.2f));
    // The racing camera's eyes: the driver's (left seat, behind the windscreen) and the bonnet's.
    out.AddLocator("loc_pilot", At(-0.35f, kBodyFront - 2.3f, kRoofHeight - 0.35f));
    out.AddLocator("loc_bonnet", At(0.0f, kBodyFront - 0.9f, kWaistHeight + 0.3f));
    // Where the car stands on a garage lift: the ground under the body's origin.
    out.AddLocator("loc_grid", At(0.0f, 0.0f, 0.0f));
    out.SetPhysicsShape(1150.0f, 0.0f, 1);  // a box the size of the body
}

// The tyre about its centre: radius 0.3 m, 0.2 m wide; the connection points of the front and
// back wheels and of the rims at its centre.
void Tyre(VrtWriter& out)
{
    AddWheelCylinder(out, out.Material("material.car.tyre"), Vector3{}, kSampleTyreRadius, kTyreHalfWidth, kTyreSegments);
    for (const char* name : {"loc_fl", "loc_bl", "loc_rimF", "loc_rimB"})
        out.AddLocator(name, Matrix4::Identity());
}

// A five-spoke rim inside the tyre (the 16-inch one of radius 0.2 m, or the 17-inch one, 17/16 of
// it); the low detail is the disc alone.
void Rim(VrtWriter& out, bool high, float scale = 1.0f)
{
    const int metal = out.Material("material.car.rim");
    AddWheelCylinder(out, metal, Vector3{0.0f, 0.0f, 0.0f}, 0.2f * scale, kTyreHalfWidth + 0.005f, high ? 20 : 10);
    if (high) {
        const int dark = out.Material("material.car.trim");
        for (int s = 0; s < 5; ++s) {
            const float a = 2.0f * kPi * float(s) / 5.0f;
            const float r = 0.1f * scale;
            const Matrix4 frame =
                Matrix4::MultiplyAffine(Matrix4::Translation(Vector3{kTyreHalfWidth + 0.01f, r * std::cos(a), r * std::sin(a)}),
                                        Matrix4::FromAxisAngle(Vector3{1.0f, 0.0f, 0.0f}, a));
            out.AddBox(dark, frame, Vector3{0.004f, 0.09f * scale, 0.02f});
        }
    }
    out.AddLocator("loc_rim", Matrix4::Identity());
}

void Disc(VrtWriter& out, const char* material)
{
    AddWheelCylinder(out, out.Material(material), Vector3{-0.04f, 0.0f, 0.0f}, 0.16f, 0.012f, 16);
    out.AddLocator("loc_disc", Matrix4::Identity());
}

void Caliper(VrtWriter& out)
{
    AddSpan(out, out.Material("material.car.caliper"), Vector3{-0.07f, -0.16f, 0.06f}, Vector3{-0.01f, -0.06f, 0.18f});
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
void Lamp(VrtWriter& out, const char* material, bool front, float grow, float out_)
{
    const int m = out.Material(material);
    for (float side : {-1.0f, 1.0f}) {
        const float inner = side * (0.45f - grow);
        const float outer = side * (0.82f + grow);
        const float face = front ? kBodyFront : kBodyRear;
        const float dir = front ? 1.0f : -1.0f;
        AddSpan(out, m, Vector3{std::min(inner, outer), std::min(face, face + dir * (0.03f + out_)), 0.62f - grow},
                Vector3{std::max(inner, outer), std::max(face, face + dir * (0.03f + out_)), 0.76f + grow});
    }
    out.AddLocator(front ? "loc_headlight" : "loc_taillight", At(0.0f, front ? kBodyFront : kBodyRear, 0.69f));
}

// Two tail pipes under the rear bumper; their mouths are where the boost flames burn.
void Muffler(VrtWriter& out)
{
    const int steel = out.Material("material.car.muffler");
    for (float x : {-0.5f, 0.5f}) {
        AddSpan(out, steel, Vector3{x - 0.05f, kBodyRear - 0.08f, 0.18f}, Vector3{x + 0.05f, kBodyRear + 0.5f, 0.27f});
    }
    out.AddLocator("loc_boost1", At(-0.5f, kBodyRear - 0.1f, 0.225f));
    out.AddLocator("loc_boost2", At(0.5f, kBodyRear - 0.1f, 0.225f));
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

void Driver(VrtWriter& out)
{
    const int suit = out.Material("material.car.driver");
    AddSpan(out, suit, Vector3{-0.55f, kBodyFront - 2.6f, 0.45f}, Vector3{-0.15f, kBodyFront - 2.35f, 1.1f});
    AddSpan(out, suit, Vector3{-0.45f, kBodyFront - 2.55f, 1.12f}, Vector3{-0.25f, kBodyFront - 2.35f, 1.32f});
}

void Dashboard(VrtWriter& out)
{
    AddSpan(out, out.Material("material.car.dashboard"), Vector3{-0.75f, kBodyFront - 1.75f, 0.75f},
            Vector3{0.75f, kBodyFront - 1.5f, 0.95f});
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

bool WriteSampleCarExports(const std::string& folder)
{
    const struct {
        const char* file;
        std::function<void(VrtWriter&)> build;
    } exports[] = {
        {"body.vrt", Body},
        {"tire.vrt", Tyre},
        {"rim_H.vrt", [](VrtWriter& out) { Rim(out, true); }},
        {"rim_L.vrt", [](VrtWriter& out) { Rim(out, false); }},
        {"rim17_H.vrt", [](VrtWriter& out) { Rim(out, true, 17.0f / 16.0f); }},
        {"rim17_L.vrt", [](VrtWriter& out) { Rim(out, false, 17.0f / 16.0f); }},
        {"disc.vrt", [](VrtWriter& out) { Disc(out, "material.car.disc"); }},
        {"discHeated.vrt", [](VrtWriter& out) { Disc(out, "material.car.discHeated"); }},
        {"caliper.vrt", Caliper},
        {"hub.vrt", Hub},
        {"headlight.vrt", [](VrtWriter& out) { Lamp(out, "material.car.headlight", true, 0.0f, 0.0f); }},
        {"headlightLit.vrt", [](VrtWriter& out) { Lamp(out, "material.car.headlightLit", true, 0.01f, 0.01f); }},
        {"taillight.vrt", [](VrtWriter& out) { Lamp(out, "material.car.taillight", false, 0.0f, 0.0f); }},
        {"taillightLit.vrt", [](VrtWriter& out) { Lamp(out, "material.car.taillightLit", false, 0.01f, 0.01f); }},
        {"taillightBrake.vrt", [](VrtWriter& out) { Lamp(out, "material.car.taillightBrake", false, 0.02f, 0.02f); }},
        {"muffler.vrt", Muffler},
        {"toy.vrt", Toy},
        {"chain.vrt", ChainLink},
        {"driver.vrt", Driver},
        {"dashboard.vrt", Dashboard},
        {"decalBodyLeft.vrt",
         [](VrtWriter& out) { DecalQuad(out, Vector3{-kBodyHalfWidth, -0.2f, 0.55f}, 0.6f, 0.15f, -1.0f); }},
        {"decalBodyRight.vrt",
         [](VrtWriter& out) { DecalQuad(out, Vector3{kBodyHalfWidth, -0.2f, 0.55f}, 0.6f, 0.15f, 1.0f); }},
        {"decalHeadlightLeft.vrt",
         [](VrtWriter& out) { DecalQuad(out, Vector3{-0.82f, kBodyFront - 0.1f, 0.69f}, 0.06f, 0.05f, -1.0f); }},
    };
    for (const auto& e : exports) {
        VrtWriter out;
        e.build(out);
        if (!out.Save(folder + "/" + e.file))
            return false;
    }
    return true;
}

bool WriteSampleCarSources(const std::string& assetDir)
{
    const std::string car = assetDir + "/Car/Sample/";
    for (const std::string& dir : {assetDir + "/Car", car, assetDir + "/Sound", assetDir + "/Sound/Car",
                                   assetDir + "/Sound/Race"}) {
        if (!MakeDirectory(dir.c_str())) {
            LogError("cargen: cannot make %s", dir.c_str());
            return false;
        }
    }

    // The pictures, one a row: "Car/Sample/<name>.tga", made into textures by its resource.g.
    const Rgba warmWhite{255, 246, 214, 255}, red{220, 24, 18, 255}, housing{30, 30, 34, 255};
    const auto rimBlur = [](int blur) { return [blur](int x, int y) { return RimFace(x, y, 64, blur); }; };
    const struct {
        const char* name;
        int width;
        int height;
        std::function<Rgba(int, int)> paint;
    } pictures[] = {
        {"sample", kSampleTextureSize, kSampleTextureSize, CarTexture},
        {"headlight", 64, 64, [&](int x, int y) { return Lens(x, y, 64, warmWhite, housing); }},
        {"taillight", 64, 64, [&](int x, int y) { return Lens(x, y, 64, red, housing); }},
        {"muffler", 64, 64,
         [](int x, int) {
             const auto v = std::uint8_t(150 + 40 * ((x / 8) % 2));
             return Rgba{v, v, std::uint8_t(v + 10), 255};
         }},
        {"rim_L", 64, 64, rimBlur(0)},
        {"rim_B0", 64, 64, rimBlur(0)},
        {"rim_B1", 64, 64, rimBlur(1)},
        {"rim_B2", 64, 64, rimBlur(2)},
        {"rim_B3", 64, 64, rimBlur(3)},
        {"rim17_L", 64, 64, rimBlur(0)},
        {"rim17_B0", 64, 64, rimBlur(0)},
        {"rim17_B1", 64, 64, rimBlur(1)},
        {"rim17_B2", 64, 64, rimBlur(2)},
        {"rim17_B3", 64, 64, rimBlur(3)},
        {"icon", 64, 64,
         [](int x, int y) {
             const bool car = y > 24 && y < 48 && x > 6 && x < 58 && (y > 34 || (x > 18 && x < 46));
             return car ? Rgba{184, 26, 20, 255} : Rgba{0, 0, 0, 0};
         }},
        {"screen", 256, 128,
         [](int x, int y) {
             const bool car = y > 50 && y < 96 && x > 30 && x < 226 && (y > 70 || (x > 80 && x < 180));
             return car ? Rgba{184, 26, 20, 255} : Rgba{std::uint8_t(60 + y / 4), std::uint8_t(70 + y / 4), 90, 255};
         }},
        {"mirrorMask", 128, 32,
         [](int x, int y) {
             const float dx = (float(x) - 63.5f) / 64.0f, dy = (float(y) - 15.5f) / 16.0f;
             const std::uint8_t v = dx * dx + dy * dy <= 1.0f ? 255 : 0;
             return Rgba{v, v, v, v};
         }},
        {"mirrorDecoration", 128, 32,
         [](int x, int y) {
             const float dx = (float(x) - 63.5f) / 64.0f, dy = (float(y) - 15.5f) / 16.0f;
             const float r = dx * dx + dy * dy;
             return r <= 1.0f && r > 0.8f ? Rgba{20, 20, 22, 255} : Rgba{0, 0, 0, 0};
         }},
    };
    for (const auto& picture : pictures) {
        if (!SavePicture(car + picture.name + ".tga", picture.width, picture.height, picture.paint))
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
