// Name tags on Mesa: a racer's name rendered onto its plate in a render target of its own, and
// the tag drawn at the screen's border in the colour of the car's distance (red near, green far,
// fading beyond 50 m, none beyond 60 m). A tag without texture draws nothing.

#include "game/NameTag.h"
#include "game/NameTags.h"
#include "tests/support/TestPaths.h"

#include "core/ResourceManager.h"
#include "platform/Gl.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "render/TextRasterizer.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class NameTagGlTest : public render_test::GlTest {
protected:
    static void SetUpTestSuite()
    {
        GlTest::SetUpTestSuite();
        CreateResourceManager(GameRunPath("/Resource"));
    }
    void SetUp() override
    {
        GlTest::SetUp();
        device->CreateProgramCache();
        CreateBuiltInTextures(*device);
        text = std::make_unique<TextRasterizer>("Font/DejaVuSans.ttf", 18, 1);
        ASSERT_TRUE(text->HasFace());
        const std::int32_t* viewport = device->GetViewport();
        width = viewport[2] - viewport[0];
        height = viewport[1] - viewport[3];
        ASSERT_GT(width, 100);
        ASSERT_GT(height, 100);
        gl.Viewport(0, 0, width, height);
    }
    void TearDown() override
    {
        text.reset();
        ReleaseBuiltInTextures(*device);
        device->ClearCaches();
        device->DestroyProgramCache();
        GlTest::TearDown();
    }
    void ClearScreen()
    {
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    std::vector<std::uint8_t> Pixel(float x, float y) { return render_test::ReadPixel(int(x), int(y)); }

    std::unique_ptr<TextRasterizer> text;
    int width = 0;
    int height = 0;
};

// The plate's margin leaves 0.35 of the room the name leaves on either side, at most a quarter of
// the width; a name wider than the texture fills it whole.
TEST_F(NameTagGlTest, ThePlateLeavesItsMarginAndALongNameFillsTheTexture)
{
    NameTag shortTag;
    EXPECT_TRUE(shortTag.Create(*text, u"Al", Vector4(1.0f, 1.0f, 1.0f, 1.0f)));
    ASSERT_TRUE(shortTag.HasTexture());
    EXPECT_EQ(shortTag.GetTextureWidth(), NameTag::kWidth);
    EXPECT_EQ(shortTag.GetTextureHeight(), NameTag::kHeight);
    const float textWidth = float(text->width - 2 * TextRasterizer::kMargin);
    EXPECT_FLOAT_EQ(shortTag.GetMargin(), std::min(0.35f * (256.0f - textWidth), 64.0f));
    EXPECT_FLOAT_EQ(shortTag.GetTagWidth(), 256.0f - 2.0f * shortTag.GetMargin());
    EXPECT_FLOAT_EQ(shortTag.GetRatio(), shortTag.GetTagWidth() / 32.0f);
    EXPECT_FLOAT_EQ(shortTag.GetRegion()[0], shortTag.GetMargin() / 256.0f);
    EXPECT_FLOAT_EQ(shortTag.GetRegion()[2], 1.0f - shortTag.GetMargin() / 256.0f);

    NameTag longTag;
    EXPECT_TRUE(longTag.Create(*text, u"Wolfgang Amadeus Mozart the Racer", Vector4(1.0f, 1.0f, 1.0f, 1.0f)));
    EXPECT_GT(text->width - 2 * TextRasterizer::kMargin, 256);
    EXPECT_FLOAT_EQ(longTag.GetMargin(), 0.0f);
    EXPECT_FLOAT_EQ(longTag.GetTagWidth(), 256.0f);
    EXPECT_FLOAT_EQ(longTag.GetRegion()[0], 0.0f);
    EXPECT_FLOAT_EQ(longTag.GetRegion()[2], 1.0f);
}

// A plate with a padding hugs the name, that much room either side, inside a darker frame; the
// name stays white.
TEST_F(NameTagGlTest, APaddedPlateHugsTheNameInsideAFrame)
{
    NameTag tag;
    EXPECT_TRUE(tag.Create(*text, u"Al", Vector4(0.0f, 1.0f, 1.0f, 1.0f), 1.0f, 8.0f));
    ASSERT_TRUE(tag.HasTexture());
    const float textWidth = float(text->width - 2 * TextRasterizer::kMargin);
    EXPECT_FLOAT_EQ(tag.GetTagWidth(), textWidth + 16.0f);
    EXPECT_FLOAT_EQ(tag.GetRatio(), tag.GetTagWidth() / 32.0f);
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(tag.ReadPixels(rgba));
    auto at = [&](int x, int y) { return &rgba[(std::size_t(y) * 256 + std::size_t(x)) * 4]; };
    const int left = int(tag.GetMargin());
    EXPECT_EQ(at(left - 1, 16)[3], 0);                 // outside: clear
    EXPECT_LT(at(left, 16)[1], 120);                   // the frame: darker than the plate
    EXPECT_GT(at(left + 2, 16)[1], 240);               // the plate's own cyan
    EXPECT_LT(at(left + 2, 16)[0], 40);
    bool white = false;
    for (int x = left + 8; x < 256 - left - 8; ++x)
        for (int y = 8; y < 24; ++y)
            white = white || (at(x, y)[0] > 200 && at(x, y)[1] > 200 && at(x, y)[2] > 200);
    EXPECT_TRUE(white) << "no name on the plate";
}

// A white plate drawn for cars at several distances: at the plate's left end (clear of the name)
// the tag shows the distance's colour over the black screen, or nothing.
TEST_F(NameTagGlTest, TheTagTakesTheColourOfTheCarsDistance)
{
    NameTag tag;
    ASSERT_TRUE(tag.Create(*text, u"Al", Vector4(1.0f, 1.0f, 1.0f, 1.0f)));
    ASSERT_TRUE(tag.HasTexture());
    struct Case {
        const char* what;
        Vector3 relative;
        bool drawn;
        int r, g, b;   // over black
    };
    const Case cases[] = {
        {"5 m behind: red", Vector3(0.0f, -5.0f, 0.0f), true, 255, 0, 0},
        {"10 m behind: half red, half green", Vector3(0.0f, -10.0f, 0.0f), true, 128, 128, 0},
        {"55 m behind: half faded", Vector3(0.0f, -55.0f, 0.0f), true, 12, 116, 0},
        {"61 m behind: none", Vector3(0.0f, -61.0f, 0.0f), false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearScreen();
        EXPECT_EQ(tag.Draw(c.relative, float(width), float(height)), c.drawn);
        // Straight behind: the tag's centre at the bottom middle; its plate's left end 3 pixels in.
        const BorderTag placed = PlaceBorderTag(Vector3(0.0f, -5.0f, 0.0f), tag.GetTagWidth(), float(width), float(height));
        const std::vector<std::uint8_t> p = Pixel(placed.x - placed.halfWidth + 3.0f, placed.y);
        EXPECT_NEAR(p[0], c.r, 6);
        EXPECT_NEAR(p[1], c.g, 6);
        EXPECT_NEAR(p[2], c.b, 6);
        // Outside the tag the screen stays black.
        const std::vector<std::uint8_t> outside = Pixel(placed.x - placed.halfWidth - 4.0f, placed.y);
        EXPECT_EQ(outside[0] + outside[1] + outside[2], 0);
    }
    // Straight to the right: at the right edge, level with the middle.
    ClearScreen();
    EXPECT_TRUE(tag.Draw(Vector3(5.0f, 0.0f, 0.0f), float(width), float(height)));
    const std::vector<std::uint8_t> right = Pixel(float(width) - 0.6f * tag.GetTagWidth() + 3.0f, float(height) * 0.5f);
    EXPECT_GT(right[0], 240);
    EXPECT_LT(right[1], 10);
}

// The name itself shows on the plate: a dark plate's middle, where the name stands, holds lighter
// pixels than its ends.
TEST_F(NameTagGlTest, TheNameStandsInTheMiddleOfThePlate)
{
    NameTag tag;
    ASSERT_TRUE(tag.Create(*text, u"MMMM", Vector4(0.0f, 0.0f, 0.4f, 1.0f)));
    ClearScreen();
    // 5 m ahead at full red: the plate's blue is taken away, the white name stays red.
    ASSERT_TRUE(tag.Draw(Vector3(0.0f, 5.0f, 0.0f), float(width), float(height)));
    const BorderTag placed = PlaceBorderTag(Vector3(0.0f, 5.0f, 0.0f), tag.GetTagWidth(), float(width), float(height));
    int lit = 0;
    for (int dx = -10; dx <= 10; ++dx) {
        for (int dy = -3; dy <= 3; ++dy) {
            const std::vector<std::uint8_t> p = Pixel(placed.x + float(dx), placed.y + float(dy));
            lit += p[0] > 128;
        }
    }
    EXPECT_GT(lit, 10);
    const std::vector<std::uint8_t> end = Pixel(placed.x - placed.halfWidth + 2.0f, placed.y);
    EXPECT_LT(end[0], 20);
}

// Without a texture (never made, or given back) a tag draws nothing, wherever the car is.
TEST_F(NameTagGlTest, ATagWithoutTextureDrawsNothing)
{
    NameTag never;
    NameTag released;
    ASSERT_TRUE(released.Create(*text, u"Al", Vector4(1.0f, 1.0f, 1.0f, 1.0f)));
    released.Release();
    for (NameTag* tag : {&never, &released}) {
        EXPECT_FALSE(tag->HasTexture());
        ClearScreen();
        EXPECT_FALSE(tag->Draw(Vector3(0.0f, -5.0f, 0.0f), float(width), float(height)));
        std::vector<std::uint8_t> rgba;
        ASSERT_TRUE(ReadFramebufferRgba(0, 0, width, 40, rgba));
        int lit = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 0;
        EXPECT_EQ(lit, 0);
    }
}

}  // namespace
