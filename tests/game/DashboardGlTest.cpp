// The dashboards of the game's data drawn on Mesa from their meshes: the speedometer's needle at
// 0, half and full scale (pixel probes along the needle's direction), the scale rendered into its
// texture under it, the red-line lamp, and the tachometer placed left of the speedometer by the
// data's margin.

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/MathUtil.h"
#include "core/OptionCatalogue.h"
#include "game/Dashboard.h"
#include "device/Screenshot.h"
#include "platform/Gl.h"
#include "render/Node.h"
#include "render/RenderDevice.h"
#include "render/RenderedTextures.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/GameDataGlTest.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr float kArea = 256.0f;      // the drawing area, pixels
constexpr float kScreen = 600.0f;    // one mesh unit: a screen height of 600 pixels

class DashboardGlTest : public GameDataGlTest {
protected:
    void SetUp() override
    {
        GameDataGlTest::SetUp();
        gl.Viewport(0, 0, int(kArea), int(kArea));
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.Ortho(0.0, kArea, 0.0, kArea, -1.0, 1.0);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
    }
    void TearDown() override
    {
        dashboard.ReleaseTextures();
        GameDataGlTest::TearDown();
    }

    // The data's dashboard with the speedometer in the middle of the area.
    void Build(const char* name, bool centred)
    {
        DataNode* node = GetDataRoot()->FindPathf("dashboard.%s", name);
        ASSERT_NE(node, nullptr) << name;
        DashboardConfig config;
        config.Load(node);
        if (centred) {
            config.speedometer.x = 0.5f;
            config.speedometer.y = 0.5f;
            config.margin = 0.0f;
            config.tachometer.x = 5.0f;   // out of the picture
        }
        dashboard.Create(config);
    }

    // Draws the dials at a speed over a clear picture; samples, when given, receives the pixels
    // the dials' draws covered (blended or not).
    void DrawAt(float kmh, unsigned* samples = nullptr)
    {
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DashboardReading reading;
        reading.hasCar = true;
        reading.speed = kmh / 3.6f;
        reading.gear = 3;
        dashboard.SetReadings(reading);
        dashboard.Layout(kArea, kArea, kScreen);
        GLuint query = 0;
        if (samples && LoadGlOcclusionQueryEntryPoints()) {
            gl.GenQueriesARB(1, &query);
            gl.BeginQueryARB(GL_SAMPLES_PASSED_ARB, query);
        }
        dashboard.Draw();
        if (query) {
            gl.EndQueryARB(GL_SAMPLES_PASSED_ARB);
            GLuint covered = 0;
            gl.GetQueryObjectuivARB(query, GL_QUERY_RESULT_ARB, &covered);
            gl.DeleteQueriesARB(1, &query);
            *samples = covered;
        }
        gl.Finish();
        if (const char* dump = std::getenv("DASHBOARD_TEST_PICTURE")) {
            std::vector<std::uint8_t> rgba(std::size_t(kArea * kArea * 4));
            gl.ReadPixels(0, 0, int(kArea), int(kArea), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            WriteRgbaPngFile(dump, int(kArea), int(kArea), rgba.data());
        }
    }

    // The pixel at distance (a share of the arc's radius) from the dial's centre, in the
    // direction the needle points at value.
    std::vector<std::uint8_t> Along(float value, float share)
    {
        const Dashboard::Gauge& g = dashboard.Speedometer();
        const float angle = Dashboard::ValueToAngle(g, value);
        const Vector3 toStart = g.start - g.pivot;
        const float radius = std::sqrt(toStart.x * toStart.x + toStart.y * toStart.y) * g.unit * share;
        const Vector3 offset = g.pivot - g.dial.Center();
        const float x = g.centre.x + offset.x * g.unit - std::sin(angle) * radius;
        const float y = g.centre.y + offset.y * g.unit + std::cos(angle) * radius;
        return render_test::ReadPixel(int(std::lround(x)), int(std::lround(y)));
    }

    static bool IsNeedle(const std::vector<std::uint8_t>& p) { return p[0] > 200 && p[1] < 120 && p[2] < 80; }

    Dashboard dashboard;
};

TEST_F(DashboardGlTest, TheNeedlePointsAtZeroHalfAndFullScale)
{
    LogCapture log;
    Build("dashboard01", true);
    const Dashboard::Gauge& speed = dashboard.Speedometer();
    ASSERT_NE(speed.root, nullptr);
    ASSERT_NE(speed.needle, nullptr);
    ASSERT_TRUE(speed.hasArc);
    EXPECT_FLOAT_EQ(speed.maxValue, 216.0f);   // 60 m/s of the data
    // The arc runs from the lower left over the top to the lower right.
    EXPECT_NEAR(speed.startAngle, 0.25f * kPi, 1e-4f);
    EXPECT_NEAR(speed.endAngle, 1.75f * kPi, 1e-4f);
    const float max = speed.maxValue;
    const float values[3] = {0.0f, 0.5f * max, max};
    for (int shown = 0; shown < 3; ++shown) {
        SCOPED_TRACE(values[shown]);
        DrawAt(values[shown]);
        for (int probe = 0; probe < 3; ++probe) {
            const std::vector<std::uint8_t> p = Along(values[probe], 0.4f);
            EXPECT_EQ(IsNeedle(p), probe == shown)
                << "probe " << values[probe] << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
        }
    }
    // Past the end the needle holds at the end.
    DrawAt(max * 2.0f);
    EXPECT_TRUE(IsNeedle(Along(max, 0.4f)));
    EXPECT_EQ(log.Errors(), std::vector<std::string>{}) << log.All();
}

// Every mark of the scale went into the scale texture, and the texture shows: the 0 mark (white
// on the dark face) sits at the start of the arc while the needle is elsewhere.
TEST_F(DashboardGlTest, TheScaleIsRenderedUnderTheNeedle)
{
    Build("dashboard01", true);
    const Dashboard::Gauge& speed = dashboard.Speedometer();
    EXPECT_EQ(speed.marksDrawn, int(speed.marks.size()));
    EXPECT_GT(speed.marksDrawn, 10);
    DrawAt(0.5f * speed.maxValue);
    const std::vector<std::uint8_t> mark = Along(0.0f, 0.95f);
    EXPECT_GT(mark[0], 180) << int(mark[0]) << " " << int(mark[1]) << " " << int(mark[2]);
    EXPECT_GT(mark[1], 180);
    EXPECT_GT(mark[2], 180);
    // Between the marks' ring and the labels the face is dark.
    const std::vector<std::uint8_t> face = Along(0.25f * speed.maxValue, 0.3f);
    EXPECT_LT(face[0], 60);
}

// A dial's scale is rendered once for its face, range and marks: the next dashboard of the kind
// (the next car, the next replay) shows the same picture without rendering it, a scene switch
// does not drop it, and another range renders a scale of its own.
TEST_F(DashboardGlTest, EachScaleIsRenderedOnceAndServesTheNextDashboardOfItsKind)
{
    ClearRenderedTextures();
    Dashboard first;
    {
        DataNode* node = GetDataRoot()->FindPathf("dashboard.%s", "dashboard01");
        ASSERT_NE(node, nullptr);
        DashboardConfig config;
        config.Load(node);
        first.Create(config);
        EXPECT_EQ(RenderedTextureCount(), 2u);
        // A faster car: its speedometer's scale is its own, its tachometer's the same.
        config.speedometer.maxValue *= 1.5f;
        Dashboard faster;
        faster.Create(config);
        EXPECT_GT(faster.Speedometer().maxValue, first.Speedometer().maxValue);
        EXPECT_EQ(RenderedTextureCount(), 3u);
    }
    device->SweepCaches();
    EXPECT_EQ(RenderedTextureCount(), 3u);
    Build("dashboard01", true);
    EXPECT_EQ(RenderedTextureCount(), 3u);
    const Dashboard::Gauge& speed = dashboard.Speedometer();
    EXPECT_EQ(speed.marksDrawn, first.Speedometer().marksDrawn);
    EXPECT_EQ(speed.marksDrawn, int(speed.marks.size()));
    // The kept picture shows: the 0 mark, white on the dark face, at the start of the arc.
    DrawAt(0.5f * speed.maxValue);
    const std::vector<std::uint8_t> mark = Along(0.0f, 0.95f);
    EXPECT_GT(mark[0], 180) << int(mark[0]) << " " << int(mark[1]) << " " << int(mark[2]);
    EXPECT_GT(mark[1], 180);
    EXPECT_GT(mark[2], 180);
}

// Below the highest detail the scale's picture is filled only where its marks and labels are:
// far fewer pixels, and the same picture but for a step of one in a few pixels' colours, where
// the cut quads' texture coordinates round otherwise. At the highest detail the whole quad.
TEST_F(DashboardGlTest, BelowTheHighestDetailTheScaleFillsOnlyWhereItsMarksAre)
{
    struct Shot {
        unsigned samples = 0;
        std::vector<std::uint8_t> rgba;
    };
    const auto shoot = [&](int detail) {
        SetOption(kOptionGraphicDetail, detail);
        Build("dashboard01", true);
        Shot shot;
        DrawAt(0.3f * dashboard.Speedometer().maxValue, &shot.samples);
        EXPECT_TRUE(ReadFramebufferRgba(0, 0, int(kArea), int(kArea), shot.rgba));
        return shot;
    };
    if (!LoadGlOcclusionQueryEntryPoints())
        GTEST_SKIP() << "no occlusion query";
    // Blended as the window manager draws the head-up display.
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const Shot whole = shoot(2);
    const Shot cut = shoot(0);
    const Shot middle = shoot(1);
    gl.Disable(GL_BLEND);
    SetOption(kOptionGraphicDetail, 1);
    ASSERT_EQ(whole.rgba.size(), cut.rgba.size());
    // The dial fills about a third of the area's pixels; its scale about as many again.
    std::printf("dial pixels covered: whole scale %u, cut %u\n", whole.samples, cut.samples);
    EXPECT_GT(whole.samples, unsigned(kArea * kArea * 0.4f));
    EXPECT_LT(cut.samples, whole.samples - unsigned(kArea * kArea * 0.12f));
    EXPECT_EQ(middle.samples, cut.samples);
    int changed = 0, most = 0;
    for (std::size_t i = 0; i < whole.rgba.size(); i += 4) {
        int step = 0;
        for (std::size_t c = 0; c < 3; ++c)
            step = std::max(step, std::abs(int(whole.rgba[i + c]) - int(cut.rgba[i + c])));
        changed += step > 0 ? 1 : 0;
        most = std::max(most, step);
    }
    EXPECT_LE(most, 1);
    EXPECT_LT(changed, int(kArea * kArea) / 200) << "pixels changed";
    // The marks still show where they did: the 0 mark white at the start of the arc.
    const std::vector<std::uint8_t> mark = Along(0.0f, 0.95f);
    EXPECT_GT(mark[0], 180);
}

// Above the red line the tachometer's lamp blinks; the sports dashboard's tachometer stands left
// of its speedometer by the data's margin.
TEST_F(DashboardGlTest, TheRedLampBlinksAndTheMarginPlacesTheTachometer)
{
    Build("dashboard02", false);
    const Dashboard::Gauge& rpm = dashboard.Tachometer();
    ASSERT_NE(rpm.red, nullptr);
    EXPECT_FALSE(rpm.red->IsVisible());
    DashboardReading reading;
    reading.hasCar = true;
    reading.engineSpeed = (rpm.redValue + 100.0f) / 9.54929631978034f;
    dashboard.SetReadings(reading);
    dashboard.UpdateLamps(100);
    EXPECT_TRUE(rpm.red->IsVisible());
    dashboard.UpdateLamps(300);
    EXPECT_FALSE(rpm.red->IsVisible());
    dashboard.Layout(512.0f, 240.0f, 768.0f);
    const Dashboard::Gauge& speed = dashboard.Speedometer();
    const float expected =
        0.85f * 512.0f - (speed.dial.SizeX() + rpm.dial.SizeX()) * 768.0f * 0.5f - 0.02f * 768.0f;
    EXPECT_NEAR(rpm.centre.x, expected, 1e-3f);
    EXPECT_NEAR(rpm.centre.y, 0.5f * 240.0f, 1e-3f);
}

}  // namespace
