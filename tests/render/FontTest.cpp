// Fonts and the text rasterizer on the faces the game installs (DejaVu for Latin, Nanum Gothic as
// the fallback face with Hangul and Hanja), and drawing on Mesa.
#include "render/Font.h"
#include "render/TextRasterizer.h"
#include "tests/support/TestPaths.h"

#include "core/DataRoot.h"
#include "core/ResourceManager.h"
#include "render/RenderDevice.h"
#include "device/GlDeviceHooks.h"
#include "platform/Gl.h"
#include "platform/Window.h"
#include "RenderTestSupport.h"
#include "device/RenderTarget.h"
#include "device/Screenshot.h"
#include "render/Texture.h"
#include "render/UiBatch.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kRoot = "font_test/Resource";
const char* const kLatinFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kHangulFace = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

// Each render hands its texture to the caller. One is made whenever a GL context is current,
// as it is once a GL test of this program has opened the window.
void ReleaseRendered(TextRasterizer& raster)
{
    if (Texture* texture = raster.GetTexture())
        texture->Release();
}

void WriteText(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// A resource directory with the two faces and a "font" entry.
void MakeResources(bool withFallback, const std::string& fonts)
{
    fs::remove_all("font_test");
    fs::create_directories(std::string(kRoot) + "/Font");
    fs::create_symlink(kLatinFace, std::string(kRoot) + "/Font/DejaVuSans.ttf");
    if (withFallback)
        fs::create_symlink(kHangulFace, std::string(kRoot) + "/Font/h2gtre.ttf");
    WriteText(std::string(kRoot) + "/Data/font.g", fonts);
    CreateResourceManager(kRoot);
    CreateDataRoot((std::string(kRoot) + "/Data").c_str());
}

const char* const kFonts = R"(
default
    file Font/DejaVuSans.ttf
    size 16
big
    file Font/DejaVuSans.ttf
    size 32
)";

class FontTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ShutdownFonts();
        DestroyDataRoot();
        DestroyResourceManager();
    }
    LogCapture log;
};

// The device's UI scale comes from the current scene's virtual screen: 1024 x 768 units.
class VirtualScreen : public GlDeviceHooks {
public:
    bool HasSceneManager() override { return true; }
    bool GetVirtualScreen(int& left, int& top, int& right, int& bottom) override
    {
        left = 0, top = 768, right = 1024, bottom = 0;
        return true;
    }
    void RescaleFonts(float pixelsPerUnit) override { ResizeAllFonts(pixelsPerUnit); }
};

TEST_F(FontTest, PixelSizeFollowsTheUiScale)
{
    MakeResources(true, kFonts);
    RenderDevice device;
    VirtualScreen hooks;
    device.SetHooks(&hooks);
    RenderDevice* const testDevice = gRenderDevice;
    gRenderDevice = &device;
    device.SetViewportSize(1280, 960);  // 0.8 units per pixel
    ASSERT_TRUE(InitFonts());
    Font* font = GetFont("default");
    EXPECT_EQ(font->GetPixelSize(), 20);  // truncate(16 / 0.8)
    EXPECT_EQ(font->GetSize(), 16.0f);
    const float advanceAt20 = font->GetGlyph(u'M')->GetAdvance();

    device.SetViewportSize(1024, 768);  // one unit per pixel: every font is rendered again
    EXPECT_EQ(font->GetPixelSize(), 16);
    const float advanceAt16 = font->GetGlyph(u'M')->GetAdvance();
    // In units the glyph keeps (nearly) its size; hinting rounds each to whole pixels.
    EXPECT_NEAR(advanceAt20, advanceAt16, 1.0f);
    EXPECT_NE(advanceAt20 / 0.8f, advanceAt16);  // and it was rendered anew
    font->Release();
    gRenderDevice = testDevice;
}

TEST_F(FontTest, ChineseAndHangulComeFromTheFallbackFace)
{
    MakeResources(true, kFonts);
    ASSERT_TRUE(InitFonts());
    Font* font = GetFont("default");
    ASSERT_TRUE(font->HasFallbackFace());
    EXPECT_TRUE(font->GetGlyph(u'\u4E00')->fromFallback);   // a Chinese character, always
    EXPECT_TRUE(font->GetGlyph(u'\uF900')->fromFallback);
    EXPECT_TRUE(font->GetGlyph(u'\uAC00')->fromFallback);   // a Hangul syllable the face lacks
    EXPECT_TRUE(font->GetGlyph(u'\uD55C')->fromFallback);
    EXPECT_FALSE(font->GetGlyph(u'A')->fromFallback);
    EXPECT_GT(font->GetGlyph(u'\uAC00')->GetAdvance(), 0.0f);
    EXPECT_EQ(log.Count("Failed to load glyph '\xEA\xB0\x80'"), 0);
    font->Release();
}

TEST_F(FontTest, CharacterNeitherFaceHasShowsADotCachedUnderItsCode)
{
    MakeResources(true, kFonts);
    ASSERT_TRUE(InitFonts());
    Font* font = GetFont("default");
    // U+9FA6 lies beyond the fallback range and neither face has it.
    Glyph* missing = font->GetGlyph(u'\u9FA6');
    EXPECT_EQ(log.Count("Failed to load glyph '\xE9\xBE\xA6'"), 1);
    EXPECT_FALSE(missing->fromFallback);
    Glyph* dot = font->GetGlyph(u'.');
    EXPECT_EQ(missing->GetAdvance(), dot->GetAdvance());
    EXPECT_EQ(missing->width, dot->width);
    EXPECT_EQ(missing->code, u'\u9FA6');
    EXPECT_EQ(font->GetGlyph(u'\u9FA6'), missing);  // no second attempt, no second line
    EXPECT_EQ(log.Count("Failed to load glyph '\xE9\xBE\xA6'"), 1);
    font->Release();
}

TEST_F(FontTest, WithoutTheFallbackFaceChineseShowsADot)
{
    MakeResources(false, kFonts);
    ASSERT_TRUE(InitFonts());
    EXPECT_EQ(log.Count("Failed to load font Font/h2gtre.ttf."), 1);  // once, however many fonts use it
    Font* font = GetFont("default");
    EXPECT_FALSE(font->HasFallbackFace());
    EXPECT_EQ(font->GetGlyph(u'\u4E00')->GetAdvance(), font->GetGlyph(u'.')->GetAdvance());
    EXPECT_EQ(log.Count("Failed to load glyph '\xE4\xB8\x80'"), 1);
    font->Release();
}

TEST_F(FontTest, KerningRememberedForOneSizeIsMeasuredAgainForTheNext)
{
    MakeResources(true, kFonts);
    RenderDevice device;
    VirtualScreen hooks;
    device.SetHooks(&hooks);
    RenderDevice* const testDevice = gRenderDevice;
    gRenderDevice = &device;
    device.SetViewportSize(2048, 1536);  // half a unit per pixel: 32 pixels
    ASSERT_TRUE(InitFonts());
    Font* font = GetFont("default");
    const float large = font->Kerning(font->GetGlyph(u'A'), font->GetGlyph(u'V'));
    EXPECT_LT(large, 0.0f);
    EXPECT_EQ(font->Kerning(font->GetGlyph(u'A'), font->GetGlyph(u'V')), large);  // remembered
    device.SetViewportSize(1024, 768);  // 16 pixels
    const float small = font->Kerning(font->GetGlyph(u'A'), font->GetGlyph(u'V'));
    font->Release();
    // A font opened at 16 pixels from the start measures the pair the same (the 32-pixel pair
    // is two whole pixels, the 16-pixel one a single pixel).
    ShutdownFonts();
    ASSERT_TRUE(InitFonts());
    font = GetFont("default");
    EXPECT_EQ(small, font->Kerning(font->GetGlyph(u'A'), font->GetGlyph(u'V')));
    font->Release();
    gRenderDevice = testDevice;
}

TEST_F(FontTest, HitTestWalksAdvancesAndKerning)
{
    MakeResources(true, kFonts);
    ASSERT_TRUE(InitFonts());
    Font* font = GetFont("default");
    const float a = font->GetGlyph(u'A')->GetAdvance();
    const float b = font->GetGlyph(u'B')->GetAdvance();
    const float c = font->GetGlyph(u'C')->GetAdvance();
    float size[2] = {-1, -1};
    EXPECT_EQ(font->HitTest(u"ABC", 1000.0f, size), -1);  // past the end
    EXPECT_FLOAT_EQ(size[0], a + b + c + font->Kerning(font->GetGlyph(u'A'), font->GetGlyph(u'B')) +
                                 font->Kerning(font->GetGlyph(u'B'), font->GetGlyph(u'C')));
    EXPECT_FLOAT_EQ(size[1], font->GetLineHeight());
    EXPECT_EQ(font->HitTest(u"ABC", 0.0f, nullptr), 0);
    EXPECT_EQ(font->HitTest(u"ABC", a + 1.0f, nullptr), 1);
    EXPECT_EQ(font->HitTest(u"ABC", size[0] - 0.5f, nullptr), 2);
    EXPECT_EQ(font->HitTest(u"", 5.0f, size), -1);
    EXPECT_EQ(size[0], 0.0f);

    // "AV" is a kerned pair of the face: the two stand closer than their advances.
    const float kerning = font->Kerning(font->GetGlyph(u'A'), font->GetGlyph(u'V'));
    EXPECT_LT(kerning, 0.0f);
    font->MeasureText(size, u"AV");
    EXPECT_FLOAT_EQ(size[0], a + font->GetGlyph(u'V')->GetAdvance() + kerning);
    // No kerning between faces: a Latin letter and a Hangul syllable.
    EXPECT_EQ(font->Kerning(font->GetGlyph(u'A'), font->GetGlyph(u'\uAC00')), 0.0f);
    font->Release();
}

TEST_F(FontTest, MetricsComeFromThePrimaryFace)
{
    MakeResources(true, kFonts);
    ASSERT_TRUE(InitFonts());
    Font* small = GetFont("default");
    Font* big = GetFont("big");
    EXPECT_GT(small->GetAscender(), 10.0f);
    EXPECT_GT(small->GetDescender(), 2.0f);
    EXPECT_GE(small->GetLineHeight(), small->GetAscender() + small->GetDescender() - 1.0f);
    EXPECT_NEAR(big->GetLineHeight() / small->GetLineHeight(), 2.0f, 0.15f);
    small->Release();
    big->Release();
}

// Sizes from the data outside 4-256 pixels are refused with a line naming the font and the
// size, and the font draws at the default pixel size (at one unit per pixel here).
TEST_F(FontTest, SizeOutsideTheSaneRangeFallsBackToTheDefault)
{
    struct Case {
        const char* size;
        int pixels;  // the pixel size used
        bool refused;
    };
    const Case cases[] = {{"-11", 16, true}, {"0", 16, true},   {"3", 16, true},      {"4", 4, false},
                          {"256", 256, false}, {"257", 16, true}, {"1000000", 16, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        MakeResources(false, std::string("odd\n    file Font/DejaVuSans.ttf\n    size ") + c.size + "\n");
        ASSERT_TRUE(InitFonts());
        Font* font = GetFont("odd");
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetPixelSize(), c.pixels);
        // A new window size resizes every font; a refused size is not said again.
        ResizeAllFonts(1.0f);
        EXPECT_EQ(font->GetPixelSize(), c.pixels);
        std::vector<std::string> lines;
        for (const std::string& line : log.Errors())
            if (line.find("Font odd: size") != std::string::npos)
                lines.push_back(line);
        if (c.refused) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(std::string("size ") + c.size + " "), std::string::npos) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty());
        }
        const Glyph* glyph = font->GetGlyph(u'M');
        ASSERT_NE(glyph, nullptr);
        EXPECT_GT(glyph->height, 0.5f * c.pixels);
        EXPECT_LE(glyph->height, 1.5f * c.pixels);
        EXPECT_LE(glyph->width, 1.5f * c.pixels);
        font->Release();
        ShutdownFonts();
        DestroyDataRoot();
        DestroyResourceManager();
        log.Clear();
    }
}

TEST_F(FontTest, RegistryFailures)
{
    MakeResources(true, kFonts + std::string("broken\n    file Font/none.ttf\n    size 12\n"
                                             "broken_big\n    file Font/none.ttf\n    size 24\n"));
    ASSERT_TRUE(InitFonts());
    EXPECT_EQ(log.Count("Failed to load font Font/none.ttf."), 1);  // one line for the file, not one per font
    // The unopened font is not registered: asking for it gives an empty font, once logged.
    Font* broken = GetFont("broken");
    EXPECT_EQ(log.Count("Cannot find font broken."), 1);
    EXPECT_FALSE(broken->HasFace());
    EXPECT_EQ(broken->GetGlyph(u'A')->GetAdvance(), 0.0f);
    EXPECT_EQ(broken->GetLineHeight(), 0.0f);
    Font* again = GetFont("broken");
    EXPECT_EQ(again, broken);
    EXPECT_EQ(log.Count("Cannot find font broken."), 1);
    again->Release();
    broken->Release();
}

TEST_F(FontTest, NoFontDataStopsTheFontSystem)
{
    MakeResources(true, kFonts);
    fs::remove(std::string(kRoot) + "/Data/font.g");
    CreateDataRoot((std::string(kRoot) + "/Data").c_str());
    EXPECT_FALSE(InitFonts());
    EXPECT_EQ(log.Count("Failed to initialize font system. No font data."), 1);
}

TEST_F(FontTest, FontHeldPastShutdownDrawsNothing)
{
    MakeResources(true, kFonts);
    ASSERT_TRUE(InitFonts());
    Font* font = GetFont("default");
    ShutdownFonts();
    EXPECT_FALSE(font->HasFace());
    EXPECT_EQ(font->GetGlyph(u'A')->GetAdvance(), 0.0f);
    font->Release();
}

TEST_F(FontTest, EveryFontOfTheGamesDataOpens)
{
    // The run directory's resources, fonts as the build installs them, data as written.
    const std::string resources = std::string(TestBinaryDir()) + "/../../run/Resource";
    ASSERT_TRUE(fs::exists(resources + "/Font/h2gtre.ttf")) << "the resources target builds the fonts";
    CreateResourceManager(resources.c_str());
    CreateDataRoot((std::string(GameSourceDir()) + "/Asset/Data").c_str());
    ASSERT_TRUE(InitFonts());
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});
    for (const char* name : {"default", "perf_small", "perf_big", "attribute_small", "korean"}) {
        Font* font = GetFont(name);
        EXPECT_TRUE(font->HasFace()) << name;
        EXPECT_TRUE(font->HasFallbackFace()) << name;
        EXPECT_GT(font->GetGlyph(u'\uD55C')->GetAdvance(), 0.0f) << name;
        font->Release();
    }
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});
    TextRasterizer loading("Font/2002.ttf", 20, 1);
    EXPECT_TRUE(loading.HasFace());
}

// ---- The text rasterizer ----

TEST_F(FontTest, RasterizerOutlineGrowsThePictureByTwiceItsWidth)
{
    MakeResources(true, kFonts);
    TextRasterizer plain("Font/DejaVuSans.ttf", 24, 0);
    TextRasterizer outlined("Font/DejaVuSans.ttf", 24, 2);
    plain.Render(u"W");
    outlined.Render(u"W");
    ReleaseRendered(plain);
    ReleaseRendered(outlined);
    EXPECT_EQ(outlined.width, plain.width + 4);
    EXPECT_EQ(outlined.height, plain.height + 4);
    EXPECT_GT(plain.width, 2 * TextRasterizer::kMargin);
    EXPECT_EQ(plain.GetTextureWidth() & (plain.GetTextureWidth() - 1), 0);
    EXPECT_FLOAT_EQ(plain.uMax, static_cast<float>(plain.width) / plain.GetTextureWidth());

    // Without an outline the text is white with its coverage as alpha; with one, the alpha
    // reaches beyond the letters (the dark border) while the luminance stays the letters'.
    auto count = [](const TextRasterizer& r, int channel) {
        int n = 0;
        for (size_t i = channel; i < r.GetPixels().size(); i += 2)
            n += r.GetPixels()[i] > 0;
        return n;
    };
    EXPECT_EQ(count(plain, 0), plain.GetTextureWidth() * plain.GetTextureHeight());
    const int letterPixels = count(plain, 1);
    EXPECT_GT(letterPixels, 20);
    EXPECT_EQ(count(outlined, 0), letterPixels);
    EXPECT_GT(count(outlined, 1), letterPixels * 3 / 2);
    // Nothing touches the margin.
    const auto& p = plain.GetPixels();
    for (int x = 0; x < plain.width; ++x)
        ASSERT_EQ(p[(static_cast<size_t>(0) * plain.GetTextureWidth() + x) * 2 + 1], 0);
}

TEST_F(FontTest, RasterizerTakesHangulFromTheFallbackAndDescendersBelowTheBaseline)
{
    MakeResources(true, kFonts);
    TextRasterizer raster("Font/DejaVuSans.ttf", 24, 0);
    raster.Render(u"\uD55C");
    ReleaseRendered(raster);
    const int hangulWidth = raster.width;
    EXPECT_GT(hangulWidth, 2 * TextRasterizer::kMargin + 10);  // a real syllable, not a dot
    raster.Render(u"x");
    ReleaseRendered(raster);
    EXPECT_EQ(raster.baseline, 0);
    raster.Render(u"g");
    ReleaseRendered(raster);
    EXPECT_GT(raster.baseline, 2);
}

TEST_F(FontTest, RasterizerWithoutItsFaceRendersNothing)
{
    MakeResources(true, kFonts);
    TextRasterizer raster("Font/none.ttf", 24, 0);
    EXPECT_EQ(log.Count("Could not load 'Font/none.ttf'"), 1);
    EXPECT_FALSE(raster.HasFace());
    raster.Render(u"abc");
    EXPECT_EQ(raster.width, 0);
    EXPECT_EQ(raster.GetTexture(), nullptr);
}

// ---- Drawing on Mesa ----

// On the renderer tests' device (a 256 x 256 window).
class FontGlTest : public render_test::GlTest {
protected:
    void SetUp() override
    {
        render_test::GlTest::SetUp();
        MakeResources(true, kFonts);
        ASSERT_TRUE(InitFonts());
        // UI units are pixels, y up.
        gl.Viewport(0, 0, 256, 256);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.Ortho(0, 256, 0, 256, -1, 1);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.Disable(GL_DEPTH_TEST);
        // Text is modulated by its colour, as the interface's drawing has it; a material suite
        // before this one may have left the first unit combining.
        gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.ClearColor(0, 0, 0, 0);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override
    {
        ShutdownFonts();
        DestroyDataRoot();
        DestroyResourceManager();
        gl.Disable(GL_BLEND);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.MatrixMode(GL_MODELVIEW);
        device->ResetTextureUnits();
        render_test::GlTest::TearDown();
    }
    // Draws into a render target of its own, cleared to transparent black, with UI units as pixels.
    RenderTarget* BeginTarget(int width, int height)
    {
        RenderTarget::SetUseFramebufferObjects(true);
        RenderTarget* target = RenderTarget::Create(width, height);
        if (!target || !RenderTarget::Bind(target))
            return nullptr;
        gl.Viewport(0, 0, width, height);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.Ortho(0, width, 0, height, -1, 1);
        gl.MatrixMode(GL_MODELVIEW);
        gl.ClearColor(0, 0, 0, 0);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        return target;
    }
    LogCapture log;
};

TEST_F(FontGlTest, AbcLeavesAlphaInsideItsBoxOnly)
{
    RenderTarget* target = BeginTarget(512, 128);
    ASSERT_NE(target, nullptr);

    Font* font = GetFont("big");
    const float white[4] = {1, 1, 1, 1};
    const float x = 100.25f, y = 40.0f;  // the pen snaps to x = 100
    font->DrawText(x, y, u"ABC", 3, white);
    float size[2];
    font->MeasureText(size, u"ABC");
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(ReadFramebufferRgba(0, 0, 512, 128, rgba));
    RenderTarget::Bind(nullptr);
    RenderTarget::Destroy(&target);
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));

    int inside = 0, outside = 0, minX = 512, maxX = -1, minY = 128, maxY = -1;
    for (int py = 0; py < 128; ++py) {
        for (int px = 0; px < 512; ++px) {
            if (rgba[(static_cast<size_t>(py) * 512 + px) * 4 + 3] == 0)
                continue;
            minX = std::min(minX, px), maxX = std::max(maxX, px);
            minY = std::min(minY, py), maxY = std::max(maxY, py);
            const bool inBox = px >= 100 && px < 100 + size[0] + 1 && py >= y - font->GetDescender() &&
                               py < y + font->GetAscender();
            (inBox ? inside : outside)++;
        }
    }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
    // The capitals stand on the baseline and fill most of the measured width.
    EXPECT_EQ(minY, 40);
    EXPECT_LE(minX, 103);
    EXPECT_GE(maxX, 100 + static_cast<int>(size[0]) - 6);
    EXPECT_GE(maxY, 60);
    font->Release();
}

TEST_F(FontGlTest, LineOfLatinAndHangulForAPersonToLookAt)
{
    // Writes "font_sample.png" into the test's working directory: white text on dark blue.
    RenderTarget* target = BeginTarget(640, 80);
    ASSERT_NE(target, nullptr);
    gl.ClearColor(0.1f, 0.12f, 0.25f, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    Font* font = GetFont("big");
    const float white[4] = {1, 1, 1, 1};
    const std::u16string line = u"Tarvenne \uD0C0\uBCA0\uB124 \uB808\uC774\uC2A4 AV Wa 1:23.456 \u4E00\u5927";
    font->DrawText(20, 40, line.data(), static_cast<int>(line.size()), white);
    Font* small = GetFont("default");
    const std::u16string second = u"default 16: \uAC00\uB098\uB2E4 The quick brown fox";
    small->DrawText(20, 10, second.data(), static_cast<int>(second.size()), white);
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(ReadFramebufferRgba(0, 0, 640, 80, rgba));
    RenderTarget::Bind(nullptr);
    RenderTarget::Destroy(&target);
    std::vector<std::uint8_t> bgr(640 * 80 * 3);
    for (size_t i = 0; i < 640 * 80; ++i) {
        bgr[i * 3] = rgba[i * 4 + 2];
        bgr[i * 3 + 1] = rgba[i * 4 + 1];
        bgr[i * 3 + 2] = rgba[i * 4];
    }
    EXPECT_TRUE(WritePngFile("font_sample.png", 640, 80, bgr.data()));
    EXPECT_EQ(log.Count("Failed to load glyph '\xE4\xB8\x80'"), 0);
    small->Release();
    font->Release();
}

TEST_F(FontGlTest, RasterizedTextBecomesATexture)
{
    TextRasterizer raster("Font/DejaVuSans.ttf", 24, 2);
    raster.Render(u"Go \uAC00");
    Texture* texture = raster.GetTexture();
    ASSERT_NE(texture, nullptr);
    std::vector<std::uint8_t> texels(static_cast<size_t>(raster.GetTextureWidth()) * raster.GetTextureHeight() * 2);
    gl.BindTexture(GL_TEXTURE_2D, texture->GetGlName());
    GLint format = 0;
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_LUMINANCE8_ALPHA8);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, texels.data());
    gl.BindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(texels, raster.GetPixels());
    // A second text is a second texture; the first stays the caller's.
    raster.Render(u"x");
    EXPECT_NE(raster.GetTexture(), texture);
    raster.GetTexture()->Release();
    texture->Release();
}

// A glyph page is made without texels (a driver may hand it over holding anything): each bitmap
// brings the ring of white texels without coverage that linear filtering at its edge reads.
TEST_F(FontGlTest, EachBitmapBringsTheTransparentRingItsEdgesAreFilteredWith)
{
    static decltype(gl.TexImage2D) make = nullptr;
    make = gl.TexImage2D;
    gl.TexImage2D = [](GLenum target, GLint level, GLint format, GLsizei width, GLsizei height, GLint border,
                       GLenum pixelFormat, GLenum type, const void* pixels) {
        // New storage full of rubbish, where the page is made without texels.
        std::vector<unsigned char> rubbish;
        if (!pixels && pixelFormat == GL_LUMINANCE_ALPHA) {
            rubbish.assign(static_cast<size_t>(width) * height * 2, 0x5A);
            pixels = rubbish.data();
        }
        make(target, level, format, width, height, border, pixelFormat, type, pixels);
    };
    struct Restore {
        ~Restore() { gl.TexImage2D = make; }
    } restore;

    Font* font = GetFont("big");
    const std::u16string text = u"Wag|\uAC00";
    for (char16_t c : text)
        font->GetGlyph(c);
    const Glyph* first = font->GetGlyph(text[0]);
    GLint size = 0;
    gl.BindTexture(GL_TEXTURE_2D, first->texture);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size);
    ASSERT_GT(size, 0);
    std::vector<std::uint8_t> page(static_cast<size_t>(size) * size * 2);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, page.data());
    gl.BindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(page[(static_cast<size_t>(size) * size - 1) * 2], 0x5A) << "the page was filled after all";

    for (char16_t c : text) {
        const Glyph* glyph = font->GetGlyph(c);
        ASSERT_EQ(glyph->texture, first->texture);
        const int x0 = static_cast<int>(std::lround(glyph->uMin * size));
        const int x1 = static_cast<int>(std::lround(glyph->uMax * size));
        const int y0 = static_cast<int>(std::lround(glyph->vMin * size));
        const int y1 = static_cast<int>(std::lround(glyph->vMax * size));
        ASSERT_GE(x0, 1);
        ASSERT_GE(y0, 1);
        int ringTexels = 0, wrong = 0;
        for (int y = y0 - 1; y <= y1; ++y) {
            for (int x = x0 - 1; x <= x1; ++x) {
                const std::uint8_t* texel = &page[(static_cast<size_t>(y) * size + x) * 2];
                const bool ring = x < x0 || x >= x1 || y < y0 || y >= y1;
                ringTexels += ring;
                // Every texel is white; the ring has no coverage.
                wrong += texel[0] != 255 || (ring && texel[1] != 0);
            }
        }
        EXPECT_EQ(ringTexels, 2 * (x1 - x0) + 2 * (y1 - y0) + 4) << static_cast<int>(c);
        EXPECT_EQ(wrong, 0) << static_cast<int>(c);
    }
    font->Release();
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FontGlTest, GlyphsOfSeveralPagesDrawInOneLine)
{
    Font* font = GetFont("big");
    // Enough 32-pixel syllables to fill the first page and start another.
    for (char16_t c = 0xAC00; c < 0xAC00 + 600; ++c)
        font->GetGlyph(c);
    ASSERT_GE(font->GetPageCount(), 2);
    const Glyph* first = font->GetGlyph(u'\uAC00');
    const Glyph* last = font->GetGlyph(static_cast<char16_t>(0xAC00 + 599));
    ASSERT_NE(first->texture, last->texture);

    const char16_t text[] = {u'\uAC00', static_cast<char16_t>(0xAC00 + 599), u'\uAC00', 0};
    const float white[4] = {1, 1, 1, 1};
    RenderTarget* target = BeginTarget(1024, 512);
    ASSERT_NE(target, nullptr);
    font->DrawText(100, 300, text, 3, white);
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(ReadFramebufferRgba(0, 0, 1024, 512, rgba));
    RenderTarget::Bind(nullptr);
    RenderTarget::Destroy(&target);
    // Each of the three syllables left coverage in its own advance cell.
    float pen = 100;
    for (int i = 0; i < 3; ++i) {
        const Glyph* glyph = font->GetGlyph(text[i]);
        int covered = 0;
        for (int py = 300; py < 300 + 32; ++py)
            for (int px = static_cast<int>(pen); px < static_cast<int>(pen + glyph->GetAdvance()); ++px)
                covered += rgba[(static_cast<size_t>(py) * 1024 + px) * 4 + 3] > 128;
        EXPECT_GT(covered, 30) << "syllable " << i;
        pen += glyph->GetAdvance();
    }
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));

    font->Resize(1.0f);
    EXPECT_EQ(font->GetPageCount(), 0);
    font->Release();
}

// Every bitmap a font renders is one upload into a glyph page, and an upload into a page that the
// frame's text already uses makes a CPU rasteriser finish the frame so far: a race's timer, its
// scores and counters must not upload a digit at a time as new numbers show. The font's first
// glyph brings its numbers; after that only other characters upload, and a resize starts over.
TEST_F(FontGlTest, AFontsFirstGlyphBringsItsNumbers)
{
    static int uploads = 0;
    static decltype(gl.TexSubImage2D) upload = nullptr;
    upload = gl.TexSubImage2D;
    gl.TexSubImage2D = [](GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                          GLenum type, const void* pixels) {
        ++uploads;
        upload(target, level, x, y, width, height, format, type, pixels);
    };
    struct Restore {
        ~Restore() { gl.TexSubImage2D = upload; }
    } restore;
    const char16_t* const numbers = Font::kNumberCharacters;
    const std::u16string numberText(numbers);
    const float white[4] = {1, 1, 1, 1};

    Font* font = GetFont("big");
    uploads = 0;
    font->GetGlyph(u'L');
    const int firstUploads = uploads;
    // 'L' and the number characters, each an upload of its own.
    EXPECT_GE(firstUploads, static_cast<int>(numberText.size()));
    font->DrawText(10, 100, u"12:34.56", 8, white);
    font->DrawText(10, 60, numbers, static_cast<int>(numberText.size()), white);
    float size[2];
    font->HitTest(u"+1,470!  98%  3/8  -0.25", 0.0f, size);
    EXPECT_EQ(uploads, firstUploads) << "a number uploaded a glyph of its own";
    font->GetGlyph(u'Q');
    EXPECT_EQ(uploads, firstUploads + 1) << "any other character comes on first use";

    // The glyphs forgotten at a new UI scale: the first glyph again brings the numbers.
    font->Resize(1.5f);
    uploads = 0;
    font->GetGlyph(u'7');
    const int again = uploads;
    EXPECT_GE(again, static_cast<int>(numberText.size()));
    font->HitTest(u"05:59.99", 0.0f, size);
    EXPECT_EQ(uploads, again);

    // Each font brings its own numbers (the pages are shared, the glyphs are not).
    Font* other = GetFont("default");
    uploads = 0;
    other->GetGlyph(u'1');
    EXPECT_GE(uploads, static_cast<int>(numberText.size()));
    other->Release();
    font->Release();
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A small label on a busy picture: black text over four white copies a pixel off on each
// diagonal. The outlined string composed once must leave the picture the five copies leave, in
// one quad, whether drawn alone or inside the interface's batch.
TEST_F(FontGlTest, OutlinedTextLeavesWhatItsFiveCopiesLeaveInOneQuad)
{
    struct Case {
        const char16_t* text;
        bool batched;
    };
    const Case cases[] = {{u"12", false}, {u"12", true}, {u"AV7", true}, {u"8 0", false}};
    Font* font = GetFont("big");
    const float white[4] = {1, 1, 1, 1};
    const float black[4] = {0, 0, 0, 1};
    const int width = 256, height = 96;
    // A background of several colours, so that blending mistakes show.
    auto drawBackground = [&] {
        gl.ClearColor(0.1f, 0.5f, 0.25f, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Disable(GL_TEXTURE_2D);
        gl.Color4f(0.8f, 0.2f, 0.1f, 1);
        gl.Begin(GL_QUADS);
        gl.Vertex2f(0, 0), gl.Vertex2f(120, 0), gl.Vertex2f(120, 96), gl.Vertex2f(0, 96);
        gl.End();
        gl.Enable(GL_TEXTURE_2D);  // as the device's state cache has it for the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "batched " << c.batched);
        const int count = static_cast<int>(std::char_traits<char16_t>::length(c.text));
        const float x = 100.25f, y = 40.0f;
        RenderTarget* target = BeginTarget(width, height);
        ASSERT_NE(target, nullptr);
        drawBackground();
        for (int k = 0; k < 4; ++k)
            font->DrawText(x + ((k & 1) ? 1.0f : -1.0f), y + ((k & 2) ? 1.0f : -1.0f), c.text, count, white);
        font->DrawText(x, y, c.text, count, black);
        std::vector<std::uint8_t> copies;
        ASSERT_TRUE(ReadFramebufferRgba(0, 0, width, height, copies));

        drawBackground();
        TakeUiBatchCounts();
        if (c.batched)
            BeginUiBatch();
        font->DrawOutlinedText(x, y, c.text, count, white);
        if (c.batched) {
            EndUiBatch();
            EXPECT_EQ(TakeUiBatchCounts().quads, 1);
        }
        std::vector<std::uint8_t> outlined;
        ASSERT_TRUE(ReadFramebufferRgba(0, 0, width, height, outlined));
        RenderTarget::Bind(nullptr);
        RenderTarget::Destroy(&target);
        EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));

        // The colours seen (the target's alpha is not): eight-bit blending rounds at each of the
        // five layers, a level or two apart at most.
        int worst = 0, whiteOutline = 0;
        for (std::size_t i = 0; i < copies.size(); i += 4) {
            for (std::size_t channel = 0; channel < 3; ++channel)
                worst = std::max(worst, std::abs(int(copies[i + channel]) - int(outlined[i + channel])));
            whiteOutline += std::min({outlined[i], outlined[i + 1], outlined[i + 2]}) > 200;
        }
        EXPECT_LE(worst, 2);
        EXPECT_GT(whiteOutline, 40);  // the outline is there at all
    }
    // Each string is composed once and kept: drawing it again adds no page.
    const int pages = font->GetPageCount();
    RenderTarget* target = BeginTarget(width, height);
    ASSERT_NE(target, nullptr);
    font->DrawOutlinedText(10, 10, u"12", 2, white);
    RenderTarget::Bind(nullptr);
    RenderTarget::Destroy(&target);
    EXPECT_EQ(font->GetPageCount(), pages);
    font->Release();
}

}  // namespace
