// The window manager drawing on Mesa: the kinds of window stack in their order, a clipped child
// leaves nothing outside its scissor box, and a button's glow spreads light around it.

#include "core/DataNode.h"
#include "render/RenderDevice.h"
#include "device/RenderTarget.h"
#include "device/Screenshot.h"
#include "platform/Gl.h"
#include "render/Animation.h"
#include "render/AnimationManager.h"
#include "render/Texture.h"
#include "render/UiBatch.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/UiGlTest.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ButtonWidget.h"
#include "ui/ClassFactory.h"
#include "ui/Glow.h"
#include "ui/ListWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

using namespace ui_test;

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 64;

// Plays for as long as the test wants: a window closing with it stays in the closing list.
class EndlessAnimation : public Animation {
public:
    int Update(int) override { return 0; }
    bool IsFinished() const override { return false; }
};

// Draws a quad far larger than itself inside a clip of its own rectangle less 10 units a side.
class ClippedWidget : public Widget {
public:
    bool OnStateChanged(int) override { return false; }
    void DrawContent() override
    {
        if (!PushClip(10, 10, 10, 10))
            return;
        static const float kRed[4] = {1, 0, 0, 1};
        DrawRect(-1000, -1000, 3000, 3000, kRed);
        PopClip();
    }
};

class WindowManagerGlTest : public UiGlTest {
protected:
    void SetUp() override
    {
        UiGlTest::SetUp();
        if (HasFatalFailure())
            return;
        hooks.GetAnimationManager()->RegisterClass("endless", []() -> Animation* { return new EndlessAnimation(); });
    }

    WindowWidget* Load(DataNode* node)
    {
        auto* window = new WindowWidget();
        EXPECT_TRUE(hooks.GetWindowManager()->LoadTopLevelWindow(node, window));
        return window;
    }
    // The manager's drawing in a kWidth x kHeight framebuffer cleared to black; RGBA rows
    // bottom-up.
    std::vector<std::uint8_t> Draw()
    {
        RenderTarget* target = RenderTarget::Create(kWidth, kHeight);
        EXPECT_NE(target, nullptr);
        std::vector<std::uint8_t> rgba;
        if (target && RenderTarget::Bind(target)) {
            gl.Viewport(0, 0, kWidth, kHeight);
            gl.ClearColor(0, 0, 0, 1);
            gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            gl.MatrixMode(GL_PROJECTION);
            gl.LoadIdentity();
            gl.Ortho(0, kWidth, 0, kHeight, -2, 2);
            gl.MatrixMode(GL_MODELVIEW);
            gl.LoadIdentity();
            hooks.GetWindowManager()->Draw();
            EXPECT_TRUE(ReadFramebufferRgba(0, 0, kWidth, kHeight, rgba));
        }
        RenderTarget::Bind(nullptr);
        RenderTarget::Destroy(&target);
        return rgba;
    }
    static std::vector<int> Pixel(const std::vector<std::uint8_t>& rgba, int x, int y)
    {
        const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * kWidth + x) * 4;
        return {p[0], p[1], p[2]};
    }

};

TEST_F(WindowManagerGlTest, TheKindsOfWindowStackGenuineModelessModalClosingPopupTooltipOverlay)
{
    // Seven squares of 40, each 10 to the right of the one before: at x = 10 i + 5 only squares
    // i - 3 to i overlap, and square i must be on top.
    DataNode* root = hooks.Load(R"(
window ( id closing, popup modeless, bounds ( x 30, y 10, width 40, height 40 ), background ( color "#FFFF00FF" ), anim ( type endless, onOpen false, onClose true ) )
window ( id genuine, popup modelessGenuine, bounds ( x 0, y 10, width 40, height 40 ), background ( color "#FF0000FF" ) )
window ( id modeless, popup modeless, bounds ( x 10, y 10, width 40, height 40 ), background ( color "#00FF00FF" ) )
window ( id modal, popup modal, bounds ( x 20, y 10, width 40, height 40 ), background ( color "#0000FFFF" ) )
window ( id popupWin, bounds ( x 40, y 10, width 40, height 40 ), background ( color "#FF00FFFF" ) )
window ( id imeCandidateWin, visible, bounds ( x 60, y 10, width 40, height 40 ), background ( color "#FFFFFFFF" ) )
list ( id tip, bounds ( x 50, y 10, width 40, height 40 ), background ( color "#00FFFFFF" ) )
)");
    WindowManager* manager = hooks.GetWindowManager();
    WindowWidget* closing = Load(root->ChildAt(0));
    manager->Draw();  // the window that will close opens first
    for (int i = 1; i <= 5; ++i)
        Load(root->ChildAt(i));
    manager->Draw();
    manager->CloseWindow(closing);
    ASSERT_TRUE(manager->IsClosing(closing));
    manager->OpenPopup(manager->FindWindow("popupWin"));
    ListWidget tip;
    tip.Eval(root->ChildAt(6));
    manager->ShowTooltip(&tip);
    ASSERT_NE(manager->GetOverlay(), nullptr);

    const std::vector<std::uint8_t> rgba = Draw();
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(kWidth) * kHeight * 4);
    const std::vector<std::vector<int>> colours = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {255, 255, 0},
                                                   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    const char* names[] = {"genuine", "modeless", "modal", "closing", "popup", "tooltip", "overlay"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Pixel(rgba, 10 * i + 5, 30), colours[static_cast<std::size_t>(i)]) << names[i];
    // Drawing off: nothing at all.
    manager->ToggleDrawEnabled();
    EXPECT_EQ(Pixel(Draw(), 65, 30), (std::vector<int>{0, 0, 0}));
    manager->ToggleDrawEnabled();
    manager->HideTooltip(&tip);
}

TEST_F(WindowManagerGlTest, AClippedChildLeavesNoPixelOutsideItsScissorBox)
{
    DataNode* root = hooks.Load("window ( id w, popup modeless, bounds ( x 20, y 4, width 60, height 50 ) )\n");
    WindowWidget* window = Load(root->FirstChild());
    auto* child = new ClippedWidget();
    window->AddChild(child, false);
    child->SetBounds(0, 0, 60, 50);
    hooks.GetWindowManager()->Draw();
    const std::vector<std::uint8_t> rgba = Draw();
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(kWidth) * kHeight * 4);
    // The box: (30, 14) to (70, 44).
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool red = Pixel(rgba, x, y)[0] > 128;
            const bool inBox = x >= 30 && x < 70 && y >= 14 && y < 44;
            (inBox ? inside : outside) += red;
        }
    }
    EXPECT_EQ(inside, 40 * 30);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(hooks.GetWindowManager()->GetClipDepth(), 0);
}

TEST_F(WindowManagerGlTest, SiblingsClippedEachToItsOwnBoxShareOneDrawAndStayInTheirBoxes)
{
    // Two clipped children side by side and a third over both, unclipped: the clips change
    // twice, yet the batch needs no flush, and each red quad stays in its own box.
    DataNode* root = hooks.Load("window ( id w, popup modeless, bounds ( x 0, y 0, width 128, height 64 ) )\n");
    WindowWidget* window = Load(root->FirstChild());
    auto* left = new ClippedWidget();
    auto* right = new ClippedWidget();
    window->AddChild(left, false);
    window->AddChild(right, false);
    left->SetBounds(0, 0, 50, 40);
    right->SetBounds(60, 10, 110, 50);
    hooks.GetWindowManager()->Draw();
    TakeUiBatchCounts();
    const std::vector<std::uint8_t> rgba = Draw();
    EXPECT_EQ(TakeUiBatchCounts().draws, 1);
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(kWidth) * kHeight * 4);
    // The boxes: (10, 10) to (40, 30) and (70, 20) to (100, 40).
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool red = Pixel(rgba, x, y)[0] > 128;
            const bool inBox = (x >= 10 && x < 40 && y >= 10 && y < 30) || (x >= 70 && x < 100 && y >= 20 && y < 40);
            (inBox ? inside : outside) += red;
        }
    }
    EXPECT_EQ(inside, 2 * 30 * 20);
    EXPECT_EQ(outside, 0);
}

// The glow on the real targets, with the engine's glow program.
class GlowGlTest : public WindowManagerGlTest {
protected:
    void SetUp() override
    {
        WindowManagerGlTest::SetUp();
        namespace fs = std::filesystem;
        std::error_code error;
        fs::create_directory_symlink(fs::path(GameSourceDir()) / "Asset/Shader", "glow/Resource/Shader", error);
        device->GetDisplaySettings().useShaders = true;
        ASSERT_TRUE(device->CheckCapabilities());
        ASSERT_TRUE(device->UseShaders());
        // As a scene switches them on for a device that uses programs.
        gl.Enable(GL_VERTEX_PROGRAM_ARB);
        gl.Enable(GL_FRAGMENT_PROGRAM_ARB);
        device->CreateProgramCache();
        device->LoadEnginePrograms();
        ASSERT_NE(device->GetGlowProgram(), nullptr);
        ASSERT_TRUE(device->CreateIconGlowTargets());
        ASSERT_TRUE(CanGlow(false));
    }
    void TearDown() override
    {
        device->DestroyIconGlowTargets();
        device->DestroyProgramCache();
        gl.Disable(GL_VERTEX_PROGRAM_ARB);
        gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
        WindowManagerGlTest::TearDown();
    }

    FontResources fonts{"glow"};
};

// A button loaded while the targets are only wanted (as the first scene's are) may glow and
// makes none; its first glow makes them.
TEST_F(GlowGlTest, AButtonLoadedBeforeTheTargetsAreMadeGlowsOnceTheyAre)
{
    ASSERT_TRUE(fonts.opened);
    device->DestroyIconGlowTargets();
    device->WantIconGlowTargets();
    const int framebuffers = RenderTarget::GetFramebufferUsers(512, 128);
    DataNode* root = hooks.Load(R"(
window
    id w
    popup modeless
    bounds ( x 0, y 0, width 400, height 200 )
    button ( id glowing, bounds ( x 10, y 10, width 120, height 40 ), text GLOW, font default )
)");
    WindowWidget* window = Load(root->FirstChild());
    ButtonWidget* button = nullptr;
    window->RequireChild("glowing", button);
    EXPECT_TRUE(button->IsGlowEnabled());
    EXPECT_EQ(RenderTarget::GetFramebufferUsers(512, 128), framebuffers);
    EXPECT_TRUE(RenderGlow(*button, false));
    EXPECT_EQ(RenderTarget::GetFramebufferUsers(512, 128), framebuffers + 6);
}

TEST_F(GlowGlTest, TheGlowLeavesLightInTargetCAroundTheButton)
{
    ASSERT_TRUE(fonts.opened);
    DataNode* root = hooks.Load(R"(
window
    id w
    popup modeless
    bounds ( x 0, y 0, width 400, height 200 )
    button ( id glowing, bounds ( x 10, y 10, width 120, height 40 ), text GLOW, font default, background ( color "#FFFFFFFF" ) )
)");
    WindowWidget* window = Load(root->FirstChild());
    ButtonWidget* button = nullptr;
    window->RequireChild("glowing", button);
    ASSERT_TRUE(button->IsGlowEnabled());
    ASSERT_TRUE(RenderGlow(*button, false));

    RenderTarget* c = device->GetIconGlowTarget(kGlowSmall, 2);
    ASSERT_TRUE(RenderTarget::Bind(c));
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(ReadFramebufferRgba(0, 0, 512, 128, rgba));
    RenderTarget::Bind(nullptr);
    // The button lies centred in the 512 x 128 target: x 196 to 316, y 44 to 84.
    auto brightness = [&](int x, int y) {
        const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * 512 + x) * 4;
        return p[0] + p[1] + p[2];
    };
    int lit = 0, total = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 512; ++x) {
            if (x >= 196 && x < 316 && y >= 44 && y < 84)
                continue;
            ++total;
            lit += brightness(x, y) > 0;
        }
    }
    // The text "GLOW" starts at the button's left edge, in the middle of its height.
    EXPECT_GT(lit, 0);
    EXPECT_GT(brightness(191, 64), 0) << "left of the button";
    EXPECT_EQ(brightness(10, 10), 0) << "far away";
    EXPECT_EQ(brightness(500, 120), 0);
    EXPECT_LT(lit, total / 4);
    int brightest = 0;
    for (int x = 196; x < 316; ++x)
        brightest = std::max(brightest, brightness(x, 64));
    EXPECT_GT(brightest, 3 * 150);  // the sharp grey text on top of its blur
}

// A lit button's glow is rendered once and drawn from its kept copy in the frames after; again
// only when its text or size changed or the pointer enters it anew, whatever other glows the
// shared targets made since.
TEST_F(GlowGlTest, AGlowIsRenderedOnceAndKeptUntilItsPictureOrOwnerChanges)
{
    ASSERT_TRUE(fonts.opened);
    DataNode* root = hooks.Load(R"(
window
    id w
    popup modeless
    bounds ( x 0, y 0, width 400, height 200 )
    button ( id first, bounds ( x 10, y 10, width 120, height 40 ), text ONE, font default, onSelect glow )
    button ( id second, bounds ( x 200, y 10, width 120, height 40 ), text TWO, font default, anchor ( r 0, c 0 ), onSelect glow )
)");
    WindowWidget* window = Load(root->FirstChild());
    ButtonWidget* first = nullptr;
    ButtonWidget* second = nullptr;
    window->RequireChild("first", first);
    window->RequireChild("second", second);
    ASSERT_TRUE(first->IsGlowEnabled());
    WindowManager* manager = hooks.GetWindowManager();
    manager->Draw();
    const auto pointAt = [&](float x, float y) {
        InputEvent move;
        move.type = InputEvent::kMove;
        move.x = x;
        move.y = y;
        manager->OnMouse(move);
    };
    const auto rendersOver = [&](int frames) {
        const unsigned before = GetGlowRenderCount();
        for (int i = 0; i < frames; ++i)
            manager->Draw();
        return GetGlowRenderCount() - before;
    };
    EXPECT_EQ(rendersOver(5), 0u);  // nothing lit
    pointAt(50, 30);                // over the first
    EXPECT_EQ(rendersOver(10), 1u);
    first->SetText(u"UNO");
    EXPECT_EQ(rendersOver(10), 1u);
    first->SetBounds(10, 10, 150, 50);
    EXPECT_EQ(rendersOver(10), 1u);
    // The second lights up; the first, entered again, renders once.
    pointAt(250, 30);
    EXPECT_EQ(rendersOver(10), 1u);
    pointAt(50, 30);
    EXPECT_EQ(rendersOver(10), 1u);

    // As the keyboard's anchor (the "onSelect glow" highlight) it is not rendered every frame
    // either.
    pointAt(390, 190);
    second->SetAnchorIndex(0);  // its cell in the window's grid
    second->SetStateDirect(Widget::kStateOver);
    EXPECT_EQ(rendersOver(10), 1u);
    // Both lit at once (the pointer over the first, the second the anchor), each from its own
    // copy: nothing is rendered frame after frame.
    pointAt(50, 30);
    second->SetStateDirect(Widget::kStateOver);
    rendersOver(1);
    EXPECT_EQ(rendersOver(10), 0u);
    second->SetStateDirect(Widget::kStateNormal);
}

}  // namespace
