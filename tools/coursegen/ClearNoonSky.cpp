#include "tools/coursegen/ClearNoonSky.h"

#include "core/FileSystem.h"
#include "core/Matrix.h"
#include "render/Image.h"
#include "tools/coursegen/VrtWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr double kPiD = 3.14159265358979323846;
constexpr float kDomeRadius = 20.0f;   // m: well inside the nearest fog, so the sky is never fogged
constexpr int kDomeSegments = 24;      // around
constexpr int kDomeRings = 12;         // from the nadir to the zenith
constexpr float kCloudRadius = 18.0f;
constexpr int kCloudSegments = 16;
constexpr double kCloudLow = 4.0 * kPiD / 180.0;   // elevation of the band's lower edge
constexpr double kCloudHigh = 24.0 * kPiD / 180.0;

constexpr int kSkyFaceSize = 64;
constexpr int kCloudWidth = 256;
constexpr int kCloudHeight = 64;

struct Rgb {
    float r, g, b;
};

Rgb Mix(const Rgb& a, const Rgb& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

std::uint8_t Byte(float v)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

Vector3 OnSphere(double azimuth, double elevation, float radius)
{
    return Vector3(static_cast<float>(radius * std::cos(elevation) * std::cos(azimuth)),
                   static_cast<float>(radius * std::cos(elevation) * std::sin(azimuth)),
                   static_cast<float>(radius * std::sin(elevation)));
}

VrtWriter Dome(const char* material)
{
    VrtWriter out;
    const int m = out.Material(material);
    out.ReserveVertices(m, std::size_t(kDomeSegments + 1) * (kDomeRings + 1));
    int index[kDomeRings + 1][kDomeSegments + 1];
    for (int ring = 0; ring <= kDomeRings; ++ring) {
        const double elevation = -kPiD / 2.0 + kPiD * ring / kDomeRings;
        for (int segment = 0; segment <= kDomeSegments; ++segment) {
            const Vector3 p = OnSphere(2.0 * kPiD * segment / kDomeSegments, elevation, kDomeRadius);
            index[ring][segment] = out.AddVertex(m, p, (p * -1.0f).Normalized());
        }
    }
    // Wound counter-clockwise seen from the middle.
    for (int ring = 0; ring < kDomeRings; ++ring) {
        for (int segment = 0; segment < kDomeSegments; ++segment) {
            const int a = index[ring][segment];
            const int b = index[ring][segment + 1];
            const int c = index[ring + 1][segment + 1];
            const int d = index[ring + 1][segment];
            if (ring > 0)
                out.AddTriangle(m, a, c, b);
            if (ring < kDomeRings - 1)
                out.AddTriangle(m, a, d, c);
        }
    }
    return out;
}

VrtWriter Clouds()
{
    VrtWriter out;
    const int m = out.Material("material.sky.clearNoon.clouds");
    out.ReserveVertices(m, std::size_t(kCloudSegments + 1) * 2, true);
    int low[kCloudSegments + 1];
    int high[kCloudSegments + 1];
    for (int segment = 0; segment <= kCloudSegments; ++segment) {
        const double azimuth = 2.0 * kPiD * segment / kCloudSegments;
        const float u = 4.0f * float(segment) / kCloudSegments;  // the picture four times around
        const Vector3 a = OnSphere(azimuth, kCloudLow, kCloudRadius);
        const Vector3 b = OnSphere(azimuth, kCloudHigh, kCloudRadius);
        low[segment] = out.AddVertex(m, a, (a * -1.0f).Normalized(), Vector2(u, 0.0f), true);
        high[segment] = out.AddVertex(m, b, (b * -1.0f).Normalized(), Vector2(u, 1.0f), true);
    }
    for (int segment = 0; segment < kCloudSegments; ++segment) {
        out.AddTriangle(m, low[segment], high[segment + 1], low[segment + 1], true);
        out.AddTriangle(m, low[segment], high[segment], high[segment + 1], true);
    }
    return out;
}

// The sky's colour in a unit direction: blue overhead, pale at the horizon, a glow round the sun.
Rgb SkyColour(float x, float y, float z)
{
    const Rgb zenith{0.20f, 0.40f, 0.80f};
    const Rgb horizon{0.74f, 0.82f, 0.90f};
    const Rgb below{0.70f, 0.76f, 0.80f};
    Rgb colour = z >= 0.0f ? Mix(horizon, zenith, std::pow(z, 0.55f)) : below;
    const Vector3 sun = Vector3(0.35f, 0.25f, 0.9f).Normalized();
    const float toSun = std::max(0.0f, x * sun.x + y * sun.y + z * sun.z);
    return Mix(colour, Rgb{1.0f, 0.97f, 0.88f}, 0.6f * std::pow(toSun, 64.0f));
}

// The direction of texel (s, t) in [-1, 1] on cube face f, as OpenGL's cube map lookup has it.
void FaceDirection(int face, float s, float t, float& x, float& y, float& z)
{
    switch (face) {
    case 0: x = 1, y = -t, z = -s; break;
    case 1: x = -1, y = -t, z = s; break;
    case 2: x = s, y = 1, z = t; break;
    case 3: x = s, y = -1, z = -t; break;
    case 4: x = s, y = -t, z = 1; break;
    default: x = -s, y = -t, z = -1; break;
    }
}

// The six faces, each a picture of its own named by the pattern's "%s".
bool SaveSky(const std::string& pattern)
{
    static const char* const kFaceNames[kCubeFaces] = {"posx", "negx", "posy", "negy", "posz", "negz"};
    for (int f = 0; f < kCubeFaces; ++f) {
        Image face;
        face.Init(kSkyFaceSize, kSkyFaceSize, 1, 1, IF_RGB);
        std::uint8_t* texels = face.GetLevelData(0);
        for (int row = 0; row < kSkyFaceSize; ++row) {
            for (int column = 0; column < kSkyFaceSize; ++column) {
                const float s = (float(column) + 0.5f) / kSkyFaceSize * 2.0f - 1.0f;
                const float t = (float(row) + 0.5f) / kSkyFaceSize * 2.0f - 1.0f;
                float x, y, z;
                FaceDirection(f, s, t, x, y, z);
                const float length = std::sqrt(x * x + y * y + z * z);
                const Rgb colour = SkyColour(x / length, y / length, z / length);
                std::uint8_t* texel = texels + (std::size_t(row) * kSkyFaceSize + std::size_t(column)) * 3;
                texel[0] = Byte(colour.b);
                texel[1] = Byte(colour.g);
                texel[2] = Byte(colour.r);
            }
        }
        std::string path = pattern;
        path.replace(path.find("%s"), 2, kFaceNames[f]);
        if (!face.SavePng(path.c_str()))
            return false;
    }
    return true;
}

// Value noise on a lattice that wraps every period cells across, from a fixed integer hash.
float Lattice(int x, int y, int period)
{
    std::uint32_t h = std::uint32_t((x % period + period) % period) * 374761393u + std::uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

float Noise(float x, float y, int period)
{
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
    const float fx = x - float(x0);
    const float fy = y - float(y0);
    const float sx = fx * fx * (3.0f - 2.0f * fx);
    const float sy = fy * fy * (3.0f - 2.0f * fy);
    const float top = Lattice(x0, y0, period) + (Lattice(x0 + 1, y0, period) - Lattice(x0, y0, period)) * sx;
    const float bottom =
        Lattice(x0, y0 + 1, period) + (Lattice(x0 + 1, y0 + 1, period) - Lattice(x0, y0 + 1, period)) * sx;
    return top + (bottom - top) * sy;
}

bool SaveClouds(const std::string& path)
{
    Image image;
    image.Init(kCloudWidth, kCloudHeight, 1, 1, IF_RGBA);
    std::uint8_t* texels = image.GetLevelData(0);
    for (int row = 0; row < kCloudHeight; ++row) {
        const float v = (float(row) + 0.5f) / kCloudHeight;
        const float edge = std::min(1.0f, std::min(v, 1.0f - v) * 5.0f);  // soft top and bottom
        for (int column = 0; column < kCloudWidth; ++column) {
            const float u = (float(column) + 0.5f) / kCloudWidth;
            float n = 0.0f;
            float weight = 0.5f;
            for (int octave = 0; octave < 4; ++octave) {
                const int cells = 8 << octave;
                n += weight * Noise(u * float(cells), v * float(cells) / 4.0f, cells);
                weight *= 0.5f;
            }
            const float cover = std::clamp((n - 0.42f) * 3.5f, 0.0f, 1.0f) * edge;
            const float shade = 0.86f + 0.14f * n;
            std::uint8_t* texel = texels + (std::size_t(row) * kCloudWidth + std::size_t(column)) * 4;
            texel[0] = texel[1] = texel[2] = Byte(shade);
            texel[3] = Byte(cover * 0.9f);
        }
    }
    return image.SaveTga(path.c_str());
}

}  // namespace

bool WriteClearNoonSky(const std::string& folder)
{
    const bool dome = Dome("material.sky.clearNoon.dome").Save(folder + "/dome.vrt");
    const bool clouds = Clouds().Save(folder + "/clouds.vrt");
    return dome && clouds;
}

bool WriteHarbourNightSky(const std::string& folder)
{
    return Dome("material.sky.harbourNight.dome").Save(folder + "/dome.vrt");
}

bool DrawClearNoonTextures(const std::string& assetDirectory)
{
    const std::string sky = assetDirectory + "/Sky";
    const std::string folder = sky + "/ClearNoon";
    return MakeDirectory(sky.c_str()) && MakeDirectory(folder.c_str()) && SaveSky(folder + "/sky_%s.png") &&
           SaveClouds(folder + "/clouds.tga");
}
