// The debug scene's sample window and widget gallery of the game's own UI data (Asset/Data/ui.g),
// drawn on Mesa at one pixel per UI unit, against the committed pictures
// tests/ui/data/sample_window.png (256 x 128) and tests/ui/data/gallery_window.png (640 x 480).
//
// When a window's look changes on purpose, its picture is taken over by one run with
// GAME_WRITE_GOLDEN set, from the build directory's tests/ui/work:
//
//     GAME_WRITE_GOLDEN=1 SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 ../test_ui --gtest_filter='SampleWindowGl*'
//
// (then look at the written PNG files under tests/ui/data before committing them).
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "device/RenderTarget.h"
#include "scenes/debug/DebugScene.h"
#include "platform/Gl.h"
#include "render/Image.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/GoldenPicture.h"
#include "tests/ui/UiGlTest.h"
#include "tests/ui/UiTestSupport.h"
#include "world/ScenePhysics.h"
#include "tools/ui_textures/UiTextures.h"
#include "ui/ButtonWidget.h"
#include "ui/CheckWidget.h"
#include "ui/ClassFactory.h"
#include "ui/ColorPicker.h"
#include "ui/ComboWidget.h"
#include "ui/DynamicWindowWidget.h"
#include "ui/EffectWidget.h"
#include "ui/GaugeWidgets.h"
#include "ui/GridWindow.h"
#include "ui/ImageTextWidget.h"
#include "ui/ListWidget.h"
#include "ui/NumberSlider.h"
#include "ui/PopupMenuWindow.h"
#include "ui/PriceWidget.h"
#include "ui/ProgressWidget.h"
#include "ui/SpinWidget.h"
#include "ui/SplitWindowWidget.h"
#include "ui/TabbedWindowWidget.h"
#include "ui/ToggleWidget.h"
#include "ui/WListWidget.h"
#include "ui/WidgetAnimations.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace ui_test;

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 128;
constexpr int kGalleryWidth = 640;
constexpr int kGalleryHeight = 480;

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class SampleWindowGlTest : public UiGlTest {
protected:
    void SetUp() override
    {
        UiGlTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(fonts.opened);
        ASSERT_TRUE(MakeUiTextures("sample/Resource"));
        RegisterClass<WindowWidget>(widgets, "debugWin");  // the game's class is a plain window
        // The game registers these two of the toolkit's classes itself.
        RegisterClass<PopupMenuWindow>(widgets, "popupMenuWindow");
        RegisterClass<PriceWidget>(widgets, "price");
        hooks.Load(ReadText(std::string(GameSourceDir()) + "/Asset/Data/ui.g"), "client");
    }

    // A window of the debug scene loaded as the scene loads it (opened only when its "popup" says
    // so), at the origin; null after a failed expectation.
    WindowWidget* LoadWindow(const char* name)
    {
        DataNode* scene = hooks.GetById("scene", "debug");
        EXPECT_NE(scene, nullptr);
        DataNode* definition = nullptr;
        for (DataNode* child = scene ? scene->FirstChild() : nullptr; child && !definition; child = child->Next()) {
            if (std::string_view(child->GetString("id", "")) == name)
                definition = child;
        }
        EXPECT_NE(definition, nullptr) << name;
        if (!definition)
            return nullptr;
        Widget* made = CreateWidget(definition->Name());
        auto* window = dynamic_cast<WindowWidget*>(made);
        EXPECT_NE(window, nullptr) << definition->Name();
        if (!window) {
            delete made;
            return nullptr;
        }
        WindowManager* manager = hooks.GetWindowManager();
        EXPECT_TRUE(manager->LoadTopLevelWindow(definition, window));
        manager->ApplyHinges();
        window->SetPosition(0, 0);
        return window;
    }

    // What the window manager draws, at the framebuffer's origin; RGBA rows bottom-up.
    std::vector<std::uint8_t> DrawWindows(int width, int height)
    {
        RenderTarget* target = RenderTarget::Create(width, height);
        EXPECT_NE(target, nullptr);
        std::vector<std::uint8_t> rgba;
        if (target && RenderTarget::Bind(target)) {
            gl.Viewport(0, 0, width, height);
            gl.ClearColor(0.5f, 0.5f, 0.5f, 1.0f);
            gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            gl.MatrixMode(GL_PROJECTION);
            gl.LoadIdentity();
            gl.Ortho(0, width, 0, height, -2, 2);
            gl.MatrixMode(GL_MODELVIEW);
            gl.LoadIdentity();
            hooks.GetWindowManager()->Draw();
            EXPECT_TRUE(ReadFramebufferRgba(0, 0, width, height, rgba));
        }
        RenderTarget::Bind(nullptr);
        RenderTarget::Destroy(&target);
        return rgba;
    }

    // The debug scene's "debugWin".
    std::vector<std::uint8_t> DrawSample()
    {
        LoadWindow("debugWin");
        return DrawWindows(kWidth, kHeight);
    }

    FontResources fonts{"sample"};
};

TEST_F(SampleWindowGlTest, MatchesTheCommittedPicture)
{
    const std::vector<std::uint8_t> rgba = DrawSample();
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(kWidth) * kHeight * 4);
    EXPECT_TRUE(log.Errors().empty()) << log.All();
    EXPECT_TRUE(MatchesGolden(TestSourcePath("/data/sample_window.png"), "sample_window.actual.png", kWidth, kHeight, rgba));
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

namespace {

class GalleryWindowGlTest : public SampleWindowGlTest {
protected:
    // The effect view keeps a world of its own, which needs the process's physics SDK, and its
    // sparks are an effect animation naming "effect.uiSparkle" of the data: as in the game.
    void SetUp() override
    {
        ASSERT_TRUE(CreatePhysicsSdk());
        SampleWindowGlTest::SetUp();
        ASSERT_NE(CreateDataRoot(GameSourcePath("/Asset/Data")), nullptr);
        RegisterWidgetAnimations(*hooks.GetAnimationManager());
    }
    void TearDown() override
    {
        SampleWindowGlTest::TearDown();
        DestroyDataRoot();
        ReleasePhysicsSdk();
    }

    // "galleryWin" with the values the scene gives it, drawn at the framebuffer's origin.
    std::vector<std::uint8_t> DrawGallery()
    {
        gallery = LoadWindow("galleryWin");
        if (gallery) {
            DebugScene::FillGallery(*gallery);
            hooks.GetWindowManager()->OpenWindow(gallery);  // as G opens it
        }
        return DrawWindows(kGalleryWidth, kGalleryHeight);
    }
    const std::uint8_t* Pixel(const std::vector<std::uint8_t>& rgba, int x, int y) const
    {
        return rgba.data() + (static_cast<std::size_t>(y) * kGalleryWidth + x) * 4;
    }

    WindowWidget* gallery = nullptr;
};

TEST_F(GalleryWindowGlTest, MatchesTheCommittedPicture)
{
    const std::vector<std::uint8_t> rgba = DrawGallery();
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(kGalleryWidth) * kGalleryHeight * 4);
    const std::vector<std::string> errors = log.Errors();
    EXPECT_TRUE(errors.empty()) << errors[0];
    EXPECT_TRUE(MatchesGolden(TestSourcePath("/data/gallery_window.png"), "gallery_window.actual.png", kGalleryWidth,
                              kGalleryHeight, rgba));
}

TEST_F(GalleryWindowGlTest, HoldsOneWidgetOfEachClassWithTheValuesOfTheScene)
{
    DrawGallery();
    ASSERT_NE(gallery, nullptr);
    const struct {
        const char* id;
        bool (*isClass)(Widget*);
    } widgets[] = {
        {"galleryWList", [](Widget* w) { return dynamic_cast<WListWidget*>(w) != nullptr; }},
        {"galleryList", [](Widget* w) { return dynamic_cast<ListWidget*>(w) != nullptr; }},
        {"galleryTabs", [](Widget* w) { return dynamic_cast<TabbedWindowWidget*>(w) != nullptr; }},
        {"galleryGrid", [](Widget* w) { return dynamic_cast<GridWindow*>(w) != nullptr; }},
        {"galleryTime", [](Widget* w) { return dynamic_cast<ImageTimeWidget*>(w) != nullptr; }},
        {"galleryPrice", [](Widget* w) { return dynamic_cast<PriceWidget*>(w) != nullptr; }},
        {"gallerySpin", [](Widget* w) { return dynamic_cast<SpinWidget*>(w) != nullptr; }},
        {"galleryGauge", [](Widget* w) { return dynamic_cast<GaugeWidget*>(w) != nullptr; }},
        {"galleryGaugeOver", [](Widget* w) { return dynamic_cast<Gauge2Widget*>(w) != nullptr; }},
        {"galleryCombo", [](Widget* w) { return dynamic_cast<ComboWidget*>(w) != nullptr; }},
        {"galleryCheckOn", [](Widget* w) { return dynamic_cast<CheckWidget*>(w) != nullptr; }},
        {"gallerySlider", [](Widget* w) { return dynamic_cast<NumberSlider*>(w) != nullptr; }},
        {"galleryScrub", [](Widget* w) { return dynamic_cast<ScrubWidget*>(w) != nullptr; }},
        {"galleryDynamic", [](Widget* w) { return dynamic_cast<DynamicWindowWidget*>(w) != nullptr; }},
        {"gallerySplit", [](Widget* w) { return dynamic_cast<SplitWindowWidget*>(w) != nullptr; }},
        {"galleryProgress", [](Widget* w) { return dynamic_cast<ProgressWidget*>(w) != nullptr; }},
        {"galleryToggle", [](Widget* w) { return dynamic_cast<ToggleWidget*>(w) != nullptr; }},
        {"galleryEffect", [](Widget* w) { return dynamic_cast<EffectWidget*>(w) != nullptr; }},
        {"gallerySwatch", [](Widget* w) { return dynamic_cast<ColorSwatch*>(w) != nullptr; }},
    };
    for (const auto& entry : widgets)
        EXPECT_TRUE(entry.isClass(gallery->FindWidget(entry.id))) << entry.id;

    auto* wlist = dynamic_cast<WListWidget*>(gallery->FindWidget("galleryWList"));
    ASSERT_NE(wlist, nullptr);
    EXPECT_EQ(wlist->GetItemCount(), 3);
    auto* tabs = dynamic_cast<TabbedWindowWidget*>(gallery->FindWidget("galleryTabs"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetTabCount(), 3);
    auto* grid = dynamic_cast<GridWindow*>(gallery->FindWidget("galleryGrid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_NE(dynamic_cast<ButtonWidget*>(grid->GetCell(2, 1)), nullptr);  // a row: text, button
    auto* spin = dynamic_cast<SpinWidget*>(gallery->FindWidget("gallerySpin"));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetItemCount(), 3);
    EXPECT_EQ(spin->GetSelection(), 1);
    auto* combo = dynamic_cast<ComboWidget*>(gallery->FindWidget("galleryCombo"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetItemCount(), 3);
    EXPECT_EQ(combo->selected, 0);
    // The menu that the list's right click names is a popup menu of the scene.
    EXPECT_NE(LoadWindow("galleryMenu"), nullptr);
    EXPECT_NE(dynamic_cast<PopupMenuWindow*>(hooks.GetWindowManager()->FindWindow("galleryMenu")), nullptr);
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(GalleryWindowGlTest, TheDigitsTheTickAndTheIconsComeFromTheBuildsPictures)
{
    const std::vector<std::uint8_t> rgba = DrawGallery();
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(kGalleryWidth) * kGalleryHeight * 4);
    // White figure strokes in the lap time's row (x 436..628, y 388..412), none left of the text.
    auto whiteIn = [&](int x0, int x1, int y0, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += Pixel(rgba, x, y)[0] > 200 && Pixel(rgba, x, y)[1] > 200 && Pixel(rgba, x, y)[2] > 200;
        return count;
    };
    EXPECT_GT(whiteIn(520, 628, 388, 412), 100);
    EXPECT_EQ(whiteIn(436, 476, 388, 412), 0);  // "01:23.456" is right-aligned
    // The checked box shows the green tick; the unchecked one only its light face.
    auto greenIn = [&](int x0, int y0) {
        int count = 0;
        for (int y = y0; y < y0 + 16; ++y)
            for (int x = x0; x < x0 + 16; ++x)
                count += Pixel(rgba, x, y)[1] > Pixel(rgba, x, y)[0] + 40 && Pixel(rgba, x, y)[1] > Pixel(rgba, x, y)[2] + 40;
        return count;
    };
    EXPECT_GT(greenIn(436, 190), 4);
    EXPECT_EQ(greenIn(502, 190), 0);
    // The gold coin sits before the money amount and the green note before the cash.
    int gold = 0;
    for (int x = 436; x < 628; ++x)
        gold += Pixel(rgba, x, 368)[0] > 200 && Pixel(rgba, x, 368)[1] > 150 && Pixel(rgba, x, 368)[2] < 120;
    EXPECT_GT(gold, 4);
}

}  // namespace
