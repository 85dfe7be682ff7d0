// The frame profiler's overlay drawn on Mesa, with its fonts from the DejaVu face.
#include "render/FrameProfiler.h"

#include "core/DataRoot.h"
#include "core/ResourceManager.h"
#include "device/Screenshot.h"
#include "platform/Window.h"
#include "render/Font.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using render_test::GlTest;

namespace fs = std::filesystem;

std::uint64_t gTicks = 0;
std::uint64_t Ticks()
{
    return gTicks;
}

class FrameProfilerGlTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        fs::remove_all("profiler_test");
        fs::create_directories("profiler_test/Resource/Font");
        fs::create_directories("profiler_test/Resource/Data");
        fs::create_symlink("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "profiler_test/Resource/Font/DejaVuSans.ttf");
        std::ofstream("profiler_test/Resource/Data/font.g")
            << "perf_small\n    file Font/DejaVuSans.ttf\n    size 9\nperf_big\n    file Font/DejaVuSans.ttf\n    size 14\n";
        CreateResourceManager("profiler_test/Resource");
        CreateDataRoot("profiler_test/Resource/Data");
        device->SetViewportSize(1024, 768);
        ASSERT_TRUE(InitFonts());
    }
    void TearDown() override
    {
        ShutdownFonts();
        DestroyDataRoot();
        DestroyResourceManager();
        device->ResetTextureUnits();
        GlTest::TearDown();
    }
};

}  // namespace

TEST_F(FrameProfilerGlTest, TheOverlayDrawsPanelBarsAndText)
{
    FrameProfiler profiler;
    profiler.SetTickSource(&Ticks, 1000000);
    profiler.Init();
    profiler.SetEnabled(true);
    // A frame: a 20 ms scene draw holding a 10 ms world pass, and a value row.
    static const char* const kScene = "Scene::Draw";
    static const char* const kWorld = "SceneEnv::Draw";
    static const char* const kContacts = "contacts";
    profiler.Begin(kScene);
    profiler.Begin(kWorld);
    gTicks += 10000;
    profiler.End();
    gTicks += 10000;
    profiler.End();
    profiler.AddValue(kContacts, 0, 3.0f);

    gl.Viewport(0, 0, 1024, 768);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.Enable(GL_DEPTH_TEST);
    profiler.EndFrame(1024, 768);
    EXPECT_TRUE(gl.IsEnabled(GL_DEPTH_TEST));  // the state is given back

    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(ReadFramebufferRgba(0, 0, 1024, 768, rgba));
    std::vector<std::uint8_t> bgr(1024 * 768 * 3);
    for (std::size_t i = 0; i < 1024 * 768; ++i) {
        bgr[i * 3] = rgba[i * 4 + 2];
        bgr[i * 3 + 1] = rgba[i * 4 + 1];
        bgr[i * 3 + 2] = rgba[i * 4];
    }
    EXPECT_TRUE(WritePngFile("profiler_overlay.png", 1024, 768, bgr.data()));

    auto red = [&](int x, int y) { return rgba[(static_cast<std::size_t>(y) * 1024 + x) * 4]; };
    const int panelLeft = 1024 - static_cast<int>(1024 / 3.5f);
    // Outside the panel: untouched black. The panel: 0.25 grey at 0.85 alpha over black.
    EXPECT_EQ(red(panelLeft - 10, 700), 0);
    EXPECT_NEAR(red(1020, 760), 54, 2);
    // Three rows from the top: row 0 spans y 745 to 763; its bar (20 ms) ends half way. The
    // samples lie below the text.
    const float usable = 1024 / 3.5f - 10.0f;
    const int barEnd = panelLeft + 5 + static_cast<int>(usable / 2);
    EXPECT_GT(red(barEnd - 3, 746), 100);  // bar over panel
    EXPECT_NEAR(red(barEnd + 40, 746), 54, 2);  // panel beyond the bar
    // The second row is indented by 8 and half as long; the panel ends below the third row.
    EXPECT_GT(red(panelLeft + 5 + 8 + static_cast<int>(usable / 4) - 3, 723), 100);
    EXPECT_NEAR(red(panelLeft + 5 + 8 + static_cast<int>(usable / 4) + 60, 723), 54, 2);
    EXPECT_NEAR(red(1020, 768 - 5 - 3 * 23 + 2), 54, 2);
    EXPECT_EQ(red(1020, 768 - 5 - 3 * 23 - 4), 0);
    // White text on each row: some pixels near full white inside the row's band.
    for (int row = 0; row < 3; ++row) {
        const int rowTop = 768 - 5 - row * 23;
        int white = 0;
        for (int y = rowTop - 18; y < rowTop; ++y)
            for (int x = panelLeft; x < 1024; ++x)
                white += red(x, y) > 200;
        EXPECT_GT(white, 20) << "row " << row;
    }
}

TEST_F(FrameProfilerGlTest, ADisabledProfilerDrawsNothing)
{
    FrameProfiler profiler;
    profiler.Init();
    static const char* const kName = "x";
    profiler.AddValue(kName, 0, 1.0f);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    profiler.EndFrame(1024, 768);
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(ReadFramebufferRgba(1000, 750, 1, 1, rgba));
    EXPECT_EQ(rgba[0], 0);
}
