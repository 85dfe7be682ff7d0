// The debug scene's sample window of the game's own UI data (Asset/Data/ui.g), drawn on Mesa into
// a 256 x 128 framebuffer, against the committed picture tests/ui/data/sample_window.png.
#include "core/DataNode.h"
#include "core/Error.h"
#include "device/RenderTarget.h"
#include "device/Screenshot.h"
#include "platform/Gl.h"
#include "render/Image.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "tools/ui_textures/UiTextures.h"
#include "ui/ClassFactory.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace ui_test;

namespace {

using render_test::GlTest;

constexpr int kWidth = 256;
constexpr int kHeight = 128;
constexpr int kTolerance = 8;            // levels a channel may differ by
constexpr double kAllowedShare = 0.01;   // of the pixels that may differ by more
constexpr const char* kGolden = TEST_SOURCE_DIR "/data/sample_window.png";
constexpr const char* kActual = "sample_window.actual.png";

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class SampleWindowGlTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // The fixed-function path: the picture does not depend on the UI shader program.
        device->GetDisplaySettings().useShaders = false;
        ASSERT_TRUE(device->CheckCapabilities());
        gl.Disable(GL_VERTEX_PROGRAM_ARB);
        gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
        device->ResetTextureUnits();
        ASSERT_TRUE(fonts.opened);
        ASSERT_TRUE(MakeUiTextures("sample/Resource"));
        RenderTarget::SetUseFramebufferObjects(true);
        RegisterWidgetClasses(widgets);
        RegisterClass<WindowWidget>(widgets, "debugWin");  // the game's class is a plain window
        SetWidgetFactoryMap(&widgets);
        hooks.SetScreen(1024, 768);
        hooks.Load(ReadText(std::string(GAME_SOURCE_DIR) + "/Asset/Data/ui.g"), "client");
    }
    void TearDown() override
    {
        SetWidgetFactoryMap(nullptr);
        device->ClearCaches();
        device->GetDisplaySettings().useShaders = true;
        GlTest::TearDown();
    }

    // The debug scene's "debugWin", drawn at the framebuffer's origin; RGBA rows bottom-up.
    std::vector<std::uint8_t> DrawSample()
    {
        DataNode* scene = hooks.GetById("scene", "debug");
        EXPECT_NE(scene, nullptr);
        DataNode* definition = scene ? scene->FindChild("debugWin") : nullptr;
        EXPECT_NE(definition, nullptr);
        auto* window = new WindowWidget();
        WindowManager* manager = hooks.GetWindowManager();
        EXPECT_TRUE(manager->LoadTopLevelWindow(definition, window));
        manager->ApplyHinges();
        window->SetPosition(0, 0);

        RenderTarget* target = RenderTarget::Create(kWidth, kHeight);
        EXPECT_NE(target, nullptr);
        std::vector<std::uint8_t> rgba;
        if (target && RenderTarget::Bind(target)) {
            gl.Viewport(0, 0, kWidth, kHeight);
            gl.ClearColor(0.5f, 0.5f, 0.5f, 1.0f);
            gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            gl.MatrixMode(GL_PROJECTION);
            gl.LoadIdentity();
            gl.Ortho(0, kWidth, 0, kHeight, -2, 2);
            gl.MatrixMode(GL_MODELVIEW);
            gl.LoadIdentity();
            manager->Draw();
            EXPECT_TRUE(ReadFramebufferRgba(0, 0, kWidth, kHeight, rgba));
        }
        RenderTarget::Bind(nullptr);
        RenderTarget::Destroy(&target);
        return rgba;
    }

    FontResources fonts{"sample"};
    LogCapture log;
    WidgetFactoryMap widgets;
    UiHooks hooks;
};

TEST_F(SampleWindowGlTest, MatchesTheCommittedPicture)
{
    const std::vector<std::uint8_t> rgba = DrawSample();
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(kWidth) * kHeight * 4);
    EXPECT_TRUE(log.Errors().empty()) << log.All();

    Image golden;
    try {
        golden.LoadPng(kGolden);
    } catch (const Error& error) {
        ADD_FAILURE() << error.Message();
    }
    bool same = golden.info.width == kWidth && golden.info.height == kHeight && golden.info.format == IF_RGB;
    int off = 0;
    if (same) {
        // The picture is stored B, G, R with its bottom row first, as the read pixels come.
        const std::uint8_t* expected = golden.GetLevelData(0);
        for (int i = 0; i < kWidth * kHeight; ++i) {
            const std::uint8_t* e = expected + i * 3;
            const std::uint8_t* a = rgba.data() + i * 4;
            const int diffs[3] = {std::abs(e[2] - a[0]), std::abs(e[1] - a[1]), std::abs(e[0] - a[2])};
            off += diffs[0] > kTolerance || diffs[1] > kTolerance || diffs[2] > kTolerance;
        }
        same = off <= static_cast<int>(kAllowedShare * kWidth * kHeight);
    }
    if (!same) {
        EXPECT_TRUE(WriteRgbaPngFile(kActual, kWidth, kHeight, rgba.data()));
    }
    EXPECT_TRUE(same) << off << " pixels differ by more than " << kTolerance
                      << " levels (or the picture is missing); the drawn picture is in " << kActual;
}

TEST_F(SampleWindowGlTest, TheDisabledBoxIsCoveredAtHalfItsBackgroundColour)
{
    const std::vector<std::uint8_t> rgba = DrawSample();
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(kWidth) * kHeight * 4);
    // "disabledBox": (164, 12) to (242, 34) in the window, bgColor #80C0FF.
    const std::uint8_t* centre = rgba.data() + (static_cast<std::size_t>(23) * kWidth + 203) * 4;
    EXPECT_NEAR(centre[0], 0x80 / 2, 1);
    EXPECT_NEAR(centre[1], 0xC0 / 2, 1);
    EXPECT_NEAR(centre[2], 0xFF / 2, 1);
    // Outside the window's frame the background stays as cleared.
    const std::uint8_t* corner = rgba.data() + (static_cast<std::size_t>(kHeight - 1) * kWidth + kWidth - 1) * 4;
    EXPECT_NEAR(corner[0], 128, 1);
}

}  // namespace
