// A list with grid colours, a selected row, a separator and image cells beside a scrolled scroll
// window, drawn on Mesa into a 256 x 128 framebuffer, against the committed picture
// tests/ui/data/list_scroll.png; and the scroll window's clip checked pixel by pixel.
#include "core/DataNode.h"
#include "core/Error.h"
#include "device/RenderTarget.h"
#include "device/Screenshot.h"
#include "platform/Gl.h"
#include "render/Image.h"
#include "render/RenderDevice.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/GoldenPicture.h"
#include "tests/ui/UiGlTest.h"
#include "tests/ui/UiTestSupport.h"
#include "tools/ui_textures/UiTextures.h"
#include "ui/ClassFactory.h"
#include "ui/ListWidget.h"
#include "ui/ScrollWidgets.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace ui_test;

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 128;
const char* const kGolden = TestSourcePath("/data/list_scroll.png");
constexpr const char* kActual = "list_scroll.actual.png";

// Six rows of 20 (one a separator, one without an image) in a list 120 high; four bands of 30
// in a scroll window 80 high, scrolled by 30 so that the first band is half hidden above.
constexpr const char* kWindow =
    "window ( id listScroll, popup modeless, bounds ( x 0, y 0, width 256, height 128 ),"
    "  background ( color \"#202830FF\" ),"
    "  list ( id sampleList, bounds ( x 4, y 4, width 140, height 120 ), margin ( x 2, y 2 ), rowHeight 20,"
    "    font default_small, column ( type string, width 70 ), column ( type image, width 30, size ( y 80 ) ),"
    "    grid ( color1 \"#FFFFFF30\", color2 \"#00000060\" ), fgColor \"#E0C060FF\", bgColor \"#101820FF\","
    "    imageList ( a ( name sample, path ( image ( file Interface/sample.tex ) ) ) ),"
    "    text ( One, sample ), text ( Two, sample ), text ( \"&-\" ), text ( Three, sample ), text ( Four ),"
    "    text ( Five, sample ) ),"
    "  scrollWindow ( id scroller, visible, bounds ( x 152, y 24, width 96, height 80 ),"
    "    label ( id b0, bounds ( x 0, y 90, width 96, height 30 ), background ( color \"#C04040FF\" ) ),"
    "    label ( id b1, bounds ( x 0, y 60, width 96, height 30 ), background ( color \"#40C040FF\" ) ),"
    "    label ( id b2, bounds ( x 0, y 30, width 96, height 30 ), background ( color \"#4040C0FF\" ) ),"
    "    label ( id b3, bounds ( x 0, y 0, width 96, height 30 ), background ( color \"#C0C040FF\" ) ) ) )";

class ListScrollGlTest : public UiGlTest {
protected:
    void SetUp() override
    {
        UiGlTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(fonts.opened);
        ASSERT_TRUE(MakeUiTextures("list_scroll/Resource"));
    }

    // The window with row 1 selected and the scroll window scrolled by 30; RGBA rows bottom-up.
    std::vector<std::uint8_t> Draw()
    {
        DataNode* root = hooks.Load(kWindow);
        DataNode* definition = root->FindChild("window");
        auto* window = new WindowWidget();
        WindowManager* manager = hooks.GetWindowManager();
        EXPECT_TRUE(manager->LoadTopLevelWindow(definition, window));
        manager->ApplyHinges();
        window->SetPosition(0, 0);
        auto* list = dynamic_cast<ListWidget*>(window->FindWidget("sampleList"));
        auto* scroller = dynamic_cast<ScrollWindowWidget*>(window->FindWidget("scroller"));
        EXPECT_NE(list, nullptr);
        EXPECT_NE(scroller, nullptr);
        if (!list || !scroller)
            return {};
        EXPECT_TRUE(list->SelectRow(1));
        EXPECT_FALSE(list->SelectRow(2));  // the separator
        scroller->ScrollBy(30.0f);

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
    static const std::uint8_t* Pixel(const std::vector<std::uint8_t>& rgba, int x, int y)
    {
        return rgba.data() + (static_cast<std::size_t>(y) * kWidth + x) * 4;
    }

    FontResources fonts{"list_scroll"};
};

TEST_F(ListScrollGlTest, MatchesTheCommittedPicture)
{
    const std::vector<std::uint8_t> rgba = Draw();
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(kWidth) * kHeight * 4);
    EXPECT_TRUE(log.Errors().empty()) << log.All();

    EXPECT_TRUE(MatchesGolden(kGolden, kActual, kWidth, kHeight, rgba));
}

TEST_F(ListScrollGlTest, TheScrolledWindowShowsOnlyWhatLiesInsideIt)
{
    const std::vector<std::uint8_t> rgba = Draw();
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(kWidth) * kHeight * 4);
    // The scroll window spans y 24..104 at x 152..248. Aligning the content's top moved the bands
    // by 80 - 120 = -40, scrolling by 30 moved them up again: red 104..134 (hidden above), green
    // 74..104, blue 44..74, yellow 14..44 (cut at 24).
    struct Case {
        int y;
        std::uint8_t r, g, b;
    };
    const Case cases[] = {
        {100, 0x40, 0xC0, 0x40},  // green, inside at the top
        {70, 0x40, 0x40, 0xC0},   // blue
        {40, 0xC0, 0xC0, 0x40},   // yellow
        {110, 0x20, 0x28, 0x30},  // above the window: the background, not green
        {16, 0x20, 0x28, 0x30},   // below it: the background, not the band under yellow
    };
    for (const Case& c : cases) {
        const std::uint8_t* p = Pixel(rgba, 200, c.y);
        EXPECT_NEAR(p[0], c.r, 2) << "y " << c.y;
        EXPECT_NEAR(p[1], c.g, 2) << "y " << c.y;
        EXPECT_NEAR(p[2], c.b, 2) << "y " << c.y;
    }
    // Without "selectedColor" the selected row (the second: 102..82 under the margin) is a bar
    // in the list's colour (its text in the list's "bgColor"), here right of its short text inside the text column (x 6..101); the
    // row under it is the separator, whose line lies only at its middle.
    const std::uint8_t* selected = Pixel(rgba, 80, 92);
    EXPECT_NEAR(selected[0], 0xE0, 2);
    EXPECT_NEAR(selected[1], 0xC0, 2);
    EXPECT_NEAR(selected[2], 0x60, 2);
    const std::uint8_t* separator = Pixel(rgba, 80, 76);
    EXPECT_NEAR(separator[0], 0x20, 2);  // the window's background
    EXPECT_NEAR(separator[2], 0x30, 2);
}

}  // namespace
