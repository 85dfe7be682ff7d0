// make_engine_textures: writes the pictures of the textures the engine itself loads by name into
// a source asset directory, for the resource build to make into "Temp/SkyBox.tex", the
// environment cube map reflective materials see before a scene renders its own (six faces
// "Temp/SkyBox_posx.png" ... "Temp/SkyBox_negz.png"), "Common/white.tex", the course lightmap
// of a scene without a course ("Common/white.png"), and "Effect/headLight.tex", the beam a car's
// headlights throw on the road at night ("Effect/headLight.png"). The build scripts beside them
// keep the texture settings: rgb, the full mip chain, the cube map and the beam clamped to their
// edges.
//
//     make_engine_textures build/Asset
//
// The sky box is a six-face cube map of a clear day in the world's axes (z up): a blue zenith
// fading to a pale horizon, and grey-brown ground below it. Each face's
// texel is coloured by the direction it stands for, worked out as OpenGL addresses cube faces,
// so the picture is seamless whatever face a reflection vector falls on.

#include "core/FileSystem.h"
#include "core/Log.h"
#include "render/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kSkyFaceSize = 64;  // texels on a side of each face
constexpr int kWhiteSize = 4;

// The beam's patch as the car's headlight camera sees it from above: s across the car from 4 m
// left to 4 m right, t along it from the car's middle to 20 m ahead.
constexpr int kBeamWidth = 128;
constexpr int kBeamLength = 256;
constexpr float kBeamHalfWidthM = 4.0f;
constexpr float kBeamReachM = 20.0f;
constexpr float kLampSideM = 0.7f;      // each lamp this far from the middle
constexpr float kLampAheadM = 2.1f;     // at the car's nose
constexpr float kBeamSpread = 0.36f;    // the cone's half width grows this much a metre
constexpr float kBeamPeakM = 7.0f;      // brightest this far in front of the lamps

struct Rgb {
    float r, g, b;
};

Rgb Mix(const Rgb& a, const Rgb& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The sky's colour in a direction whose up component (after normalising) is z.
Rgb SkyColor(float z)
{
    const Rgb zenith{0.22f, 0.42f, 0.78f};
    const Rgb horizon{0.78f, 0.86f, 0.93f};
    const Rgb ground{0.36f, 0.33f, 0.29f};
    const Rgb groundHorizon{0.55f, 0.52f, 0.48f};
    if (z >= 0.0f)
        return Mix(horizon, zenith, std::pow(z, 0.6f));
    return Mix(groundHorizon, ground, std::min(1.0f, -z * 4.0f));
}

// The direction of texel (s, t) in [-1, 1] on cube face f, as OpenGL's cube map lookup has it.
void FaceDirection(int face, float s, float t, float& x, float& y, float& z)
{
    switch (face) {
    case 0: x = 1, y = -t, z = -s; break;   // +x
    case 1: x = -1, y = -t, z = s; break;   // -x
    case 2: x = s, y = 1, z = t; break;     // +y
    case 3: x = s, y = -1, z = -t; break;   // -y
    case 4: x = s, y = -t, z = 1; break;    // +z
    default: x = -s, y = -t, z = -1; break; // -z
    }
}

std::uint8_t Byte(float v)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

bool SaveSkyBox(const std::string& pattern)
{
    static const char* const kFaceNames[kCubeFaces] = {"posx", "negx", "posy", "negy", "posz", "negz"};
    for (int f = 0; f < kCubeFaces; ++f) {
        Image face;
        face.Init(kSkyFaceSize, kSkyFaceSize, 1, 1, IF_RGB);
        std::uint8_t* texels = face.GetLevelData(0);
        for (int row = 0; row < kSkyFaceSize; ++row) {
            for (int column = 0; column < kSkyFaceSize; ++column) {
                // Memory row 0 is texture coordinate t = 0.
                const float s = (static_cast<float>(column) + 0.5f) / kSkyFaceSize * 2.0f - 1.0f;
                const float t = (static_cast<float>(row) + 0.5f) / kSkyFaceSize * 2.0f - 1.0f;
                float x, y, z;
                FaceDirection(f, s, t, x, y, z);
                const Rgb color = SkyColor(z / std::sqrt(x * x + y * y + z * z));
                std::uint8_t* texel = texels + (static_cast<size_t>(row) * kSkyFaceSize + column) * 3;
                texel[0] = Byte(color.b);
                texel[1] = Byte(color.g);
                texel[2] = Byte(color.r);
            }
        }
        std::string path = pattern;
        path.replace(path.find("%s"), 2, kFaceNames[f]);
        if (!face.SavePng(path.c_str()))
            return false;
    }
    return true;
}

bool SaveWhite(const std::string& path)
{
    Image white;
    white.Init(kWhiteSize, kWhiteSize, 1, 1, IF_RGB);
    std::fill(white.GetLevelData(0), white.GetLevelData(0) + kWhiteSize * kWhiteSize * 3, std::uint8_t{255});
    return white.SavePng(path.c_str());
}

// How much of the lamps' light reaches the road at (x across, y ahead) in metres: each lamp a
// soft cone widening ahead, rising from the nose to its brightest a few metres on and dying
// away before the patch ends, so the clamped edge is dark.
float BeamLight(float x, float y)
{
    const float ahead = y - kLampAheadM;
    if (ahead <= 0.0f)
        return 0.0f;
    const float reach = kBeamReachM - kLampAheadM;
    // Brightest at the peak; no light left at the far edge.
    const float along = ahead < kBeamPeakM ? std::sqrt(ahead / kBeamPeakM)
                                           : std::max(0.0f, 1.0f - (ahead - kBeamPeakM) / (reach - kBeamPeakM));
    float sum = 0.0f;
    for (float side : {-kLampSideM, kLampSideM}) {
        const float halfWidth = 0.25f + kBeamSpread * ahead;
        const float off = (x - side) / halfWidth;
        sum += std::exp(-off * off * 1.6f);
    }
    return std::min(1.0f, 0.75f * sum) * along * along * (3.0f - 2.0f * along);
}

bool SaveHeadlight(const std::string& path)
{
    const Rgb warm{1.0f, 0.94f, 0.8f};
    Image beam;
    beam.Init(kBeamWidth, kBeamLength, 1, 1, IF_RGB);
    std::uint8_t* texels = beam.GetLevelData(0);
    for (int row = 0; row < kBeamLength; ++row) {
        for (int column = 0; column < kBeamWidth; ++column) {
            const bool edge = row == 0 || column == 0 || row == kBeamLength - 1 || column == kBeamWidth - 1;
            const float x = ((static_cast<float>(column) + 0.5f) / kBeamWidth * 2.0f - 1.0f) * kBeamHalfWidthM;
            const float y = (static_cast<float>(row) + 0.5f) / kBeamLength * kBeamReachM;
            const float light = edge ? 0.0f : BeamLight(x, y);
            std::uint8_t* texel = texels + (static_cast<size_t>(row) * kBeamWidth + column) * 3;
            texel[0] = Byte(warm.b * light);
            texel[1] = Byte(warm.g * light);
            texel[2] = Byte(warm.r * light);
        }
    }
    return beam.SavePng(path.c_str());
}

bool MakeDirectories(const std::string& root)
{
    return MakeDirectory(root.c_str()) && MakeDirectory((root + "/Temp").c_str()) &&
           MakeDirectory((root + "/Common").c_str()) && MakeDirectory((root + "/Effect").c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <source asset directory>\n", argv[0]);
        return 2;
    }
    AddLogHandler(new DebugLogHandler(LOG_INFO));
    const std::string root = argv[1];
    const bool ok = MakeDirectories(root) && SaveSkyBox(root + "/Temp/SkyBox_%s.png") &&
                    SaveWhite(root + "/Common/white.png") && SaveHeadlight(root + "/Effect/headLight.png");
    RemoveLogHandlers();
    return ok ? 0 : 1;
}
