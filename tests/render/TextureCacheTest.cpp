// The device's texture cache, its slots and built-in textures, and the engine's own textures as
// the build makes them.
#include "render/TextureCache.h"
#include "tests/support/TestPaths.h"

#include "tests/render/RenderTestSupport.h"
#include "TestSupport.h"
#include "core/ResourceManager.h"
#include "render/Image.h"
#include "render/Texture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using render_test::GlTest;

namespace fs = std::filesystem;

const char* const kRoot = "texture_cache/Resource";

// A 4 x 4 rgb texture of one colour (B, G, R bytes). Once a resource manager has made kRoot a
// root of case-insensitive lookups, a file saved there under "ROAD.TEX" would land on an
// existing "road.tex": the file is saved outside the root and moved to its exact name.
void WriteTex(const std::string& name, std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    const std::string path = std::string(kRoot) + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    Image image;
    image.Init(4, 4, 1, 1, IF_RGB);
    std::uint8_t* texel = image.GetLevelData(0);
    for (int i = 0; i < 16; ++i, texel += 3)
        texel[0] = b, texel[1] = g, texel[2] = r;
    image.info.mipFilter = IFT_NONE;
    const std::string staged = "texture_cache/staged.tex";
    ASSERT_TRUE(image.info.SaveTex(staged.c_str()));
    fs::rename(staged, path);
}

// Level 0 of a 2-D texture (or one cube face) as B, G, R, A bytes.
std::vector<std::uint8_t> ReadTexels(Texture* texture, GLenum target = GL_TEXTURE_2D, GLenum face = GL_TEXTURE_2D)
{
    gl.BindTexture(target, texture->GetGlName());
    GLint width = 0, height = 0;
    gl.GetTexLevelParameteriv(face, 0, GL_TEXTURE_WIDTH, &width);
    gl.GetTexLevelParameteriv(face, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<std::uint8_t> texels(static_cast<size_t>(width) * height * 4);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.GetTexImage(face, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    gl.BindTexture(target, 0);
    return texels;
}

class TextureCacheTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        fs::remove_all("texture_cache");
        WriteTex("Texture/road.tex", 10, 20, 30);
        WriteTex("Course/light.tex", 200, 200, 200);
        WriteTex("Course/N_dark.tex", 40, 40, 40);
        WriteTex("Course/dark.tex", 210, 210, 210);
        WriteTex("Texture/ROAD.TEX", 1, 2, 3);
        CreateResourceManager(kRoot);
    }
    void TearDown() override
    {
        device->SetNight(false);
        ReleaseBuiltInTextures(*device);
        device->ClearCaches();
        device->GetRegisteredTextures().Clear();
        DestroyResourceManager();
        GlTest::TearDown();
    }
};

TEST_F(TextureCacheTest, OnePathGivesOneTexture)
{
    Texture* first = device->LoadTexture("Texture/road.tex");
    Texture* second = device->LoadTexture("Texture/road.tex");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->RefCount(), 3);  // the cache and two callers
    EXPECT_EQ(first->GetName(), "Texture/road.tex");
    EXPECT_EQ(ReadTexels(first)[2], 30);
    first->Release();
    second->Release();
}

TEST_F(TextureCacheTest, MissingFileGivesTheCachedCheckerboard)
{
    LogCapture log;
    Texture* missing = device->LoadTexture("Texture/none.tex");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetWidth(), 16);
    EXPECT_EQ(missing->GetHeight(), 16);
    EXPECT_TRUE(log.Contains("Failed to open memory map for"));
    const size_t lines = log.Lines().size();
    Texture* again = device->LoadTexture("Texture/none.tex");
    EXPECT_EQ(again, missing);  // cached under its path: no second attempt
    EXPECT_EQ(log.Lines().size(), lines);
    missing->Release();
    again->Release();
}

TEST_F(TextureCacheTest, OnlyTheExactExtensionTexIsRead)
{
    LogCapture log;
    Texture* upper = device->LoadTexture("Texture/ROAD.TEX");
    EXPECT_TRUE(log.Contains("unsupported engine image format: Texture/ROAD.TEX"));
    EXPECT_EQ(upper->GetWidth(), 16);  // the checkerboard, though the file exists
    upper->Release();
}

TEST_F(TextureCacheTest, RegisteredTexturesAnswerFirst)
{
    static const float kRed[4] = {1, 0, 0, 1};
    Texture* red = CreateSolidTexture("red", kRed);
    device->RegisterTexture("Texture/road.tex", red);
    Texture* found = device->LoadTexture("Texture/road.tex");
    EXPECT_EQ(found, red);
    EXPECT_EQ(device->GetTextureCache().Size(), 0u);
    found->Release();
    red->Release();
}

TEST_F(TextureCacheTest, SweepFreesWhatOnlyTheCacheHolds)
{
    const int before = device->GetResourceTotals().textureBytes;
    Texture* kept = device->LoadTexture("Texture/road.tex");
    Texture* dropped = device->LoadTexture("Course/light.tex");
    const int loaded = device->GetResourceTotals().textureBytes;
    EXPECT_EQ(loaded - before, 2 * 4 * 4 * 3);
    dropped->Release();
    device->SweepCaches();
    EXPECT_EQ(device->GetTextureCache().Size(), 1u);
    EXPECT_EQ(device->GetResourceTotals().textureBytes, loaded - 4 * 4 * 3);  // its GL texture is gone
    // After the sweep the path is read again.
    Texture* reloaded = device->LoadTexture("Course/light.tex");
    EXPECT_EQ(reloaded->RefCount(), 2);
    reloaded->Release();
    kept->Release();
    device->SweepCaches();
    EXPECT_EQ(device->GetTextureCache().Size(), 0u);
    EXPECT_EQ(device->GetResourceTotals().textureBytes, before);
}

TEST_F(TextureCacheTest, NightModeLooksForTheNightLightmapFirst)
{
    device->SetNight(true);
    LogCapture log;
    // No night variant: logged, and the day lightmap is used.
    device->SetLightmap("Course/light.tex");
    EXPECT_TRUE(log.Contains("Cannot find night lightmap Course/N_light.tex."));
    ASSERT_NE(device->GetLightmap(), nullptr);
    EXPECT_EQ(device->GetLightmap()->GetName(), "Course/light.tex");
    // A loose night variant is found.
    log.Clear();
    Texture* dark = device->LoadLightmapTexture("Course/dark.tex");
    EXPECT_EQ(dark->GetName(), "Course/N_dark.tex");
    EXPECT_FALSE(log.Contains("Cannot find night lightmap"));
    dark->Release();
    // By day the day lightmap, with no lookup.
    device->SetNight(false);
    Texture* day = device->LoadLightmapTexture("Course/dark.tex");
    EXPECT_EQ(day->GetName(), "Course/dark.tex");
    day->Release();
}

TEST_F(TextureCacheTest, SlotsHoldTheirTexture)
{
    Texture* light = device->LoadTexture("Course/light.tex");
    device->SetLightmap("Course/light.tex");
    EXPECT_EQ(device->GetLightmap(), light);
    EXPECT_EQ(light->RefCount(), 3);  // cache, slot, this test
    device->SetLightmap("Texture/road.tex");
    EXPECT_EQ(light->RefCount(), 2);
    Texture* headlight = device->SetHeadlightTexture("Effect/headLight.tex");
    EXPECT_EQ(device->GetHeadlightTexture(), headlight);
    EXPECT_EQ(headlight->RefCount(), 2);  // cache and slot
    light->Release();
}

TEST_F(TextureCacheTest, MissingEnvironmentIsACubeCheckerboard)
{
    Texture* cube = device->LoadEnvironmentCubeMap("Temp/none.tex");
    EXPECT_EQ(cube->GetTarget(), static_cast<unsigned>(GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(device->GetEnvironmentCubeMap(), cube);
    // A 2-D texture asked for as the environment is replaced by a cube map as well.
    Texture* flat = device->LoadEnvironmentCubeMap("Texture/road.tex");
    EXPECT_EQ(flat->GetTarget(), static_cast<unsigned>(GL_TEXTURE_CUBE_MAP));
}

TEST_F(TextureCacheTest, BuiltInTextures)
{
    CreateBuiltInTextures(*device);
    Texture* white = device->GetWhiteTextureObject();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->GetName(), "<white>");
    EXPECT_EQ(device->GetWhiteTexture(), white->GetGlName());
    EXPECT_EQ(ReadTexels(white), (std::vector<std::uint8_t>{255, 255, 255, 255}));

    Texture* line = device->GetLineGradationTexture();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetName(), "<lineGradation>");
    const std::vector<std::uint8_t> texels = ReadTexels(line);
    ASSERT_EQ(texels.size(), 128u * 4);
    auto alpha = [&](int i) { return texels[static_cast<size_t>(i) * 4 + 3]; };
    EXPECT_EQ(texels[0], 178);
    EXPECT_EQ(texels[1], 178);
    EXPECT_EQ(texels[2], 178);
    EXPECT_EQ(alpha(0), 0);
    EXPECT_EQ(alpha(19), 126);   // 255 * (19/128) / 0.3 = 126.2
    EXPECT_EQ(alpha(39), 255);   // 0.305: past the rise
    EXPECT_EQ(alpha(64), 255);
    EXPECT_EQ(alpha(96), 213);   // 255 * (1 - 0.75) / 0.3 = 212.5
    EXPECT_EQ(alpha(127), 7);    // 255 * (1 - 127/128) / 0.3 = 6.6
}

// Its whole chain, 4 x 4 down to 1 x 1, reads back as transparent black; there is no level past it.
TEST_F(TextureCacheTest, TheDefaultTransparentTextureIsClearAtEveryLevel)
{
    Texture* clear = CreateDefaultTransparentTexture();
    EXPECT_EQ(clear->GetName(), "_default_transparent_");
    EXPECT_EQ(clear->RefCount(), 1);
    EXPECT_EQ(clear->GetTarget(), static_cast<unsigned>(GL_TEXTURE_2D));
    gl.BindTexture(GL_TEXTURE_2D, clear->GetGlName());
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int level = 0; level < 3; ++level) {
        GLint width = 0, height = 0;
        gl.GetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        gl.GetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        ASSERT_EQ(width, 4 >> level) << level;
        ASSERT_EQ(height, 4 >> level) << level;
        std::vector<std::uint8_t> texels(static_cast<std::size_t>(width * height) * 4, 0xAB);
        gl.GetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        EXPECT_EQ(texels, std::vector<std::uint8_t>(texels.size(), 0)) << level;
    }
    GLint beyond = -1;
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &beyond);
    EXPECT_EQ(beyond, 0);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    clear->Release();
}

// ---- The engine's own textures, as the build writes them into the run directory ----

class EngineTexturesTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        CreateResourceManager((std::string(TestBinaryDir()) + "/../../run/Resource").c_str());
    }
    void TearDown() override
    {
        ReleaseBuiltInTextures(*device);
        device->ClearCaches();
        DestroyResourceManager();
        GlTest::TearDown();
    }
};

TEST_F(EngineTexturesTest, SkyBoxIsACubeWithSkyAboveAndGroundBelow)
{
    LogCapture log;
    Texture* sky = device->LoadEnvironmentCubeMap("Temp/SkyBox.tex");
    EXPECT_EQ(log.All(), "");
    ASSERT_EQ(sky->GetTarget(), static_cast<unsigned>(GL_TEXTURE_CUBE_MAP));
    ASSERT_EQ(sky->GetWidth(), 64);  // the texels below are read at 64 x 64 places
    // The +z face (up in the world) is blue; the -z face (down) is grey-brown; a side face
    // turns from pale at the horizon to blue towards the top.
    auto centre = [&](GLenum face) {
        std::vector<std::uint8_t> texels = ReadTexels(sky, GL_TEXTURE_CUBE_MAP, face);
        return std::vector<int>(texels.begin() + (32 * 64 + 32) * 4, texels.begin() + (32 * 64 + 32) * 4 + 3);
    };
    const std::vector<int> up = centre(GL_TEXTURE_CUBE_MAP_POSITIVE_Z);
    const std::vector<int> down = centre(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z);
    EXPECT_GT(up[0], up[2] + 80);     // blue well above red
    EXPECT_LT(down[0], down[2]);      // the ground is warmer than it is blue
    EXPECT_LT(down[0] + down[1] + down[2], up[0] + up[1] + up[2]);
    // The +x face: OpenGL's s runs down the world's z on it (s = -z), so its first column looks
    // up towards the zenith, its last down to the ground, and the horizon lies between.
    std::vector<std::uint8_t> side = ReadTexels(sky, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X);
    auto red = [&](int row, int column) { return static_cast<int>(side[(static_cast<size_t>(row) * 64 + column) * 4 + 2]); };
    auto blue = [&](int row, int column) { return static_cast<int>(side[(static_cast<size_t>(row) * 64 + column) * 4]); };
    EXPECT_GT(blue(32, 0), red(32, 0) + 60);   // sky
    EXPECT_GT(red(32, 63), blue(32, 63));      // ground
    EXPECT_GT(red(32, 31), 180);               // the pale horizon
    EXPECT_GT(red(32, 31), red(32, 0) + 60);
}

TEST_F(EngineTexturesTest, WhiteLightmapIsWhite)
{
    LogCapture log;
    device->SetLightmap("Common/white.tex");
    EXPECT_EQ(log.All(), "");
    Texture* white = device->GetLightmap();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->GetTarget(), static_cast<unsigned>(GL_TEXTURE_2D));
    for (std::uint8_t byte : ReadTexels(white))
        ASSERT_EQ(byte, 255);
}

// The beam a car's lights throw, as its headlight camera spreads it over the road: s across the
// car (8 m), t ahead (20 m from the car's middle). Bright in front of the lamps, dark under the
// car and at every edge, which the clamp stretches over all the road outside the patch.
TEST_F(EngineTexturesTest, TheHeadlightBeamLightsTheRoadAheadAndNothingOutsideIt)
{
    LogCapture log;
    Texture* beam = device->SetHeadlightTexture("Effect/headLight.tex");
    EXPECT_EQ(log.All(), "");
    ASSERT_EQ(beam->GetTarget(), static_cast<unsigned>(GL_TEXTURE_2D));
    const int width = beam->GetWidth(), length = beam->GetHeight();
    ASSERT_GT(width, 16);
    ASSERT_GT(length, 16);
    // Clamped to its edges (the wrap the texture is uploaded with).
    std::ifstream file(std::string(TestBinaryDir()) + "/../../run/Resource/Effect/headLight.tex", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ImageInfo info;
    ASSERT_TRUE(info.ParseTex(bytes.data(), bytes.size(), "Effect/headLight.tex"));
    EXPECT_EQ(info.clamp, IC_EDGE);
    const std::vector<std::uint8_t> texels = ReadTexels(beam);
    // r + g + b at metres across (negative: left) and ahead of the car's middle.
    const auto light = [&](float across, float ahead) {
        const int column = std::clamp(int((across / 8.0f + 0.5f) * float(width)), 0, width - 1);
        const int row = std::clamp(int(ahead / 20.0f * float(length)), 0, length - 1);
        const std::uint8_t* t = &texels[(static_cast<size_t>(row) * width + column) * 4];
        return int(t[0]) + t[1] + t[2];
    };
    for (int i = 0; i < width; ++i) {
        EXPECT_EQ(light(-4.0f + 8.0f * float(i) / float(width), 0.0f), 0) << "the car's end, column " << i;
        EXPECT_EQ(light(-4.0f + 8.0f * float(i) / float(width), 20.0f), 0) << "the far end, column " << i;
    }
    for (int i = 0; i < length; ++i) {
        EXPECT_EQ(light(-4.0f, 20.0f * float(i) / float(length)), 0) << "the left edge, row " << i;
        EXPECT_EQ(light(4.0f, 20.0f * float(i) / float(length)), 0) << "the right edge, row " << i;
    }
    EXPECT_LT(light(0.0f, 1.0f), 20) << "under the car";
    EXPECT_GT(light(0.0f, 8.0f), 500) << "the road ahead";
    EXPECT_GT(light(0.0f, 8.0f), light(0.0f, 16.0f) + 150) << "fading with the distance";
    EXPECT_GT(light(0.0f, 8.0f), light(3.6f, 8.0f) + 300) << "beside the beam";
    EXPECT_NEAR(light(-1.5f, 10.0f), light(1.5f, 10.0f), 12) << "both lamps alike";
    // Warm white: red before blue.
    const std::uint8_t* ahead = &texels[(static_cast<size_t>(length * 2 / 5) * width + width / 2) * 4];
    EXPECT_GT(ahead[2], ahead[0]);
}

}  // namespace
