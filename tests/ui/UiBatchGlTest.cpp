// The interface's quad batch on Mesa: a window of every kind of quad (nine-tile frames, plates,
// glyphs with shadows, images, a rotated image, a dimmed disabled plate) between lines (borders)
// and scissor boxes (a list, a scroll window) comes out pixel for pixel the same whether the
// window manager draws it in a batch or the window draws each quad on its own, in the
// fixed-function path and with the engine's UI program (there with a hovered button whose glow
// is rendered into its targets in the middle of the frame).

#include "core/DataNode.h"
#include "device/RenderTarget.h"
#include "platform/Gl.h"
#include "render/Program.h"
#include "render/RenderDevice.h"
#include "render/UiBatch.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/UiGlTest.h"
#include "tests/ui/UiTestSupport.h"
#include "tools/ui_textures/UiTextures.h"
#include "render/Font.h"
#include "ui/ButtonWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ClassFactory.h"
#include "ui/Glow.h"
#include "ui/ScrollWidgets.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace ui_test;

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 160;

constexpr const char* kShared = R"(
image ( id frameLeftBottom, file Interface/frame.tex, x 0, y 20, width 12, height 12 )
image ( id frameBottom, file Interface/frame.tex, x 12, y 20, width 8, height 12 )
image ( id frameRightBottom, file Interface/frame.tex, x 20, y 20, width 12, height 12 )
image ( id frameLeft, file Interface/frame.tex, x 0, y 12, width 12, height 8 )
image ( id frameCenter, file Interface/frame.tex, x 12, y 12, width 8, height 8 )
image ( id frameRight, file Interface/frame.tex, x 20, y 12, width 12, height 8 )
image ( id frameLeftTop, file Interface/frame.tex, x 0, y 0, width 12, height 12 )
image ( id frameTop, file Interface/frame.tex, x 12, y 0, width 8, height 12 )
image ( id frameRightTop, file Interface/frame.tex, x 20, y 0, width 12, height 12 )
image ( id sampleImage, file Interface/sample.tex )
tiledImage ( id windowFrame, left_bottom frameLeftBottom, bottom frameBottom, right_bottom frameRightBottom, left frameLeft, center frameCenter, right frameRight, left_top frameLeftTop, top frameTop, right_top frameRightTop )
)";

// Quads of three textures and flat plates, interleaved with border lines and two clips.
constexpr const char* kWindow =
    "window ( id mixed, popup modeless, bounds ( x 0, y 0, width 256, height 160 ),"
    "  background ( tiledImage ( ref windowFrame ) ),"
    "  button ( id b0, bounds ( x 8, y 128, width 100, height 22 ), text \"Button 0\","
    "    background ( tiledImage ( ref windowFrame ) ) ),"
    "  button ( id b1, bounds ( x 112, y 128, width 100, height 22 ), text \"Button 1\","
    "    background ( tiledImage ( ref windowFrame ) ), border ( color, color.thick 2 ) ),"
    "  button ( id lit, bounds ( x 198, y 20, width 54, height 24 ), text GLOW, background ( color \"#3060C0FF\" ) ),"
    "  label ( id shadowed, bounds ( x 8, y 104, width 120, height 20 ), text \"Lap 01:23.456\", shadow outline ),"
    "  label ( id plate, bounds ( x 132, y 104, width 60, height 20 ), background ( color \"#20A0E0C0\" ),"
    "    border ( color, color.thick 1 ), text Plate ),"
    "  label ( id turned, bounds ( x 200, y 96, width 40, height 24 ), rotate 30, image ( ref sampleImage ) ),"
    "  label ( id off, bounds ( x 200, y 60, width 40, height 24 ), enable false, background ( color \"#E04040FF\" ) ),"
    "  list ( id rows, bounds ( x 8, y 8, width 110, height 90 ), rowHeight 16, font default_small,"
    "    column ( width 70 ), column ( width 30, align right ), grid ( color1 \"#FFFFFF30\", color2 \"#00000060\" ),"
    "    text ( One, 1 ), text ( Two, 2 ), text ( Three, 3 ), text ( Four, 4 ), text ( Five, 5 ), text ( Six, 6 ),"
    "    text ( Seven, 7 ) ),"
    "  scrollWindow ( id scroller, visible, bounds ( x 124, y 8, width 70, height 80 ),"
    "    label ( id s0, bounds ( x 0, y 90, width 70, height 30 ), background ( color \"#C04040FF\" ), text Top ),"
    "    label ( id s1, bounds ( x 0, y 60, width 70, height 30 ), image ( ref sampleImage ) ),"
    "    label ( id s2, bounds ( x 0, y 30, width 70, height 30 ), background ( color \"#4040C0FF\" ), text Mid ),"
    "    label ( id s3, bounds ( x 0, y 0, width 70, height 30 ), background ( color \"#C0C040FF\" ) ) ) )";

class UiBatchGlTest : public UiGlTest {
protected:
    void SetUp() override
    {
        UiGlTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(fonts.opened);
        ASSERT_TRUE(MakeUiTextures("ui_batch/Resource"));
        PrepareDevice();
        if (HasFatalFailure())
            return;
        DataNode* root = hooks.Load(std::string(kShared) + WindowText());
        window = new WindowWidget();
        WindowManager* manager = hooks.GetWindowManager();
        ASSERT_TRUE(manager->LoadTopLevelWindow(root->FindChild("window"), window));
        manager->ApplyHinges();
        window->SetPosition(0, 0);
        // The mixed window's scroll box scrolled, and the pointer over its button: with glow
        // targets it glows.
        if (auto* scroller = dynamic_cast<ScrollWindowWidget*>(window->FindWidget("scroller")))
            scroller->ScrollBy(20.0f);
        lit = dynamic_cast<ButtonWidget*>(window->FindWidget("lit"));
        if (lit)
            lit->SetState(Widget::kStateOver);
        DrawFrame(true);  // opens the window, renders the glyphs and uses the programs once
    }
    // Sets the device up as the frames are drawn (before the window is loaded).
    virtual void PrepareDevice() {}
    // The window drawn.
    virtual std::string WindowText() const { return kWindow; }

    // One frame, RGBA rows bottom-up: through the window manager
    // (batched), or the window drawn straight in the state the manager sets (each quad on its
    // own).
    std::vector<std::uint8_t> DrawFrame(bool batched)
    {
        if (lit)
            lit->SetGlowDirty();  // rendered again in the middle of this frame
        // The window's own framebuffer: the glow pass binds that one again when it ends.
        std::vector<std::uint8_t> rgba;
        RenderTarget::Bind(nullptr);
        gl.Viewport(0, 0, kWidth, kHeight);
        gl.ClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.Ortho(0, kWidth, 0, kHeight, -2, 2);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        if (batched) {
            hooks.GetWindowManager()->Draw();
        } else {
            gl.PushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
            gl.Disable(GL_DEPTH_TEST);
            gl.Disable(GL_CULL_FACE);
            gl.Disable(GL_LIGHTING);
            gl.Enable(GL_BLEND);
            gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            window->Draw();
            gl.PopAttrib();
        }
        EXPECT_TRUE(ReadFramebufferRgba(0, 0, kWidth, kHeight, rgba));
        return rgba;
    }

    // Draws the window quad by quad and batched, and compares the pictures pixel by pixel; the
    // batched frame's counts.
    UiBatchCounts ExpectTheSamePicture()
    {
        EXPECT_FALSE(IsUiBatching());
        const std::vector<std::uint8_t> single = DrawFrame(false);
        TakeUiBatchCounts();
        const std::vector<std::uint8_t> batched = DrawFrame(true);
        const UiBatchCounts counts = TakeUiBatchCounts();
        EXPECT_FALSE(IsUiBatching());
        EXPECT_EQ(single.size(), static_cast<std::size_t>(kWidth) * kHeight * 4);
        if (batched.size() != single.size()) {
            ADD_FAILURE() << "the two frames differ in size";
            return counts;
        }

        int differing = 0;
        int firstX = -1, firstY = -1;
        for (std::size_t i = 0; i < single.size(); i += 4) {
            if (single[i] != batched[i] || single[i + 1] != batched[i + 1] || single[i + 2] != batched[i + 2]) {
                if (differing++ == 0) {
                    firstX = static_cast<int>(i / 4) % kWidth;
                    firstY = static_cast<int>(i / 4) / kWidth;
                }
            }
        }
        EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << ")";
        // Something was drawn, and the quads of a run went to GL together.
        int lit = 0;
        for (std::size_t i = 0; i < single.size(); i += 4)
            lit += single[i] != 128 || single[i + 1] != 128 || single[i + 2] != 128;
        EXPECT_GT(lit, kWidth * kHeight / 8);
        EXPECT_LT(counts.draws * 3, counts.quads);
        EXPECT_TRUE(log.Errors().empty()) << log.All();
        return counts;
    }

    FontResources fonts{"ui_batch"};
    WindowWidget* window = nullptr;
    ButtonWidget* lit = nullptr;
};

// The same with shader programs, as the game draws.
class UiBatchShaderGlTest : public UiBatchGlTest {
protected:
    void PrepareDevice() override
    {
        namespace fs = std::filesystem;
        std::error_code error;
        fs::create_directories("ui_batch/Resource", error);
        fs::create_directory_symlink(fs::path(GameSourceDir()) / "Asset/Shader", "ui_batch/Resource/Shader", error);
        device->GetDisplaySettings().useShaders = true;
        ASSERT_TRUE(device->CheckCapabilities());
        ASSERT_TRUE(device->UseShaders());
        gl.Enable(GL_VERTEX_PROGRAM_ARB);
        gl.Enable(GL_FRAGMENT_PROGRAM_ARB);
        device->CreateProgramCache();
        device->LoadEnginePrograms();
        ASSERT_NE(device->GetEngineProgram(RenderDevice::kProgramUiDt), nullptr);
        ASSERT_TRUE(device->CreateIconGlowTargets());
        ASSERT_TRUE(CanGlow(false));
    }
    void TearDown() override
    {
        device->DestroyIconGlowTargets();
        device->DestroyProgramCache();
        gl.Disable(GL_VERTEX_PROGRAM_ARB);
        gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
        UiBatchGlTest::TearDown();
    }
};

// Eight rows as the race's standings show them: a numbered plate, a name and an icon each.
class UiBatchRowsGlTest : public UiBatchShaderGlTest {
protected:
    std::string WindowText() const override
    {
        std::string text = "window ( id rows, popup modeless, bounds ( x 0, y 0, width 256, height 160 )";
        for (int row = 0; row < 8; ++row) {
            const std::string y = std::to_string(4 + row * 19);
            const std::string n = std::to_string(row + 1);
            text += ", label ( id no" + n + ", bounds ( x 4, y " + y + ", width 22, height 17 ), background ( color \"#2060C0FF\" ), text " + n + " )";
            text += ", label ( id name" + n + ", bounds ( x 30, y " + y + ", width 120, height 17 ), text \"Driver " + n + "\" )";
            text += ", label ( id icon" + n + ", bounds ( x 160, y " + y + ", width 30, height 17 ), image ( ref sampleImage ) )";
        }
        return text + " )";
    }
};

// Translucent panels as the race's display has them, with text in two fonts on them, and two
// icons in opposite corners between them: the icons' draw reaches across the whole window, yet
// touches none of the panels after it.
class UiBatchPanelsGlTest : public UiBatchShaderGlTest {
protected:
    std::string WindowText() const override
    {
        return "window ( id panels, popup modeless, bounds ( x 0, y 0, width 256, height 160 ),"
               "  label ( id clock, bounds ( x 4, y 100, width 100, height 30 ), background ( color \"#10182880\" ),"
               "    font default, text \"01:23.456\", shadow drop ),"
               "  label ( id iconA, bounds ( x 4, y 136, width 24, height 20 ), image ( ref sampleImage ) ),"
               "  label ( id iconB, bounds ( x 228, y 4, width 24, height 20 ), image ( ref sampleImage ) ),"
               "  label ( id fuel, bounds ( x 140, y 40, width 100, height 30 ), background ( color \"#10182880\" ),"
               "    font default_small, text \"Fuel 42\", shadow drop ),"
               "  label ( id gauge, bounds ( x 140, y 76, width 60, height 8 ), background ( color \"#40C0FFFF\" ) ) )";
    }
};

// A label of the display, a plate behind its outlined text, in the batch.
class UiBatchLabelGlTest : public UiBatchGlTest {
protected:
    std::string WindowText() const override
    {
        return "window ( id one, popup modeless, bounds ( x 0, y 0, width 256, height 160 ),"
               "  background ( color \"#203040FF\" ),"
               "  label ( id lap, bounds ( x 20, y 60, width 200, height 40 ), background ( color \"#10182880\" ),"
               "    font default, text \"Lap 1\", shadow outline ) )";
    }
};

TEST_F(UiBatchGlTest, TheBatchedFrameIsThePictureOfQuadsDrawnOneByOne)
{
    ASSERT_NE(window->FindWidget("scroller"), nullptr);
    ASSERT_NE(lit, nullptr);
    EXPECT_GT(ExpectTheSamePicture().quads, 100);
}

TEST_F(UiBatchShaderGlTest, TheBatchedFrameIsThePictureOfQuadsDrawnOneByOne)
{
    ASSERT_NE(lit, nullptr);
    EXPECT_GT(ExpectTheSamePicture().quads, 100);
}

TEST_F(UiBatchRowsGlTest, RowsThatDoNotOverlapAreDrawnARunAKindNotARunARow)
{
    const UiBatchCounts counts = ExpectTheSamePicture();
    EXPECT_GT(counts.quads, 8 * 3);
    // The plates, the glyphs and the icons.
    EXPECT_LE(counts.draws, 3);
}

// The panels and the gauge go in one draw, the text of both fonts in another, the two icons in
// a third, and the picture is the one the quads leave drawn one by one.
TEST_F(UiBatchPanelsGlTest, PanelsShareOneDrawAndTheirTextInTwoFontsAnother)
{
    const UiBatchCounts counts = ExpectTheSamePicture();
    EXPECT_GT(counts.quads, 20);
    EXPECT_EQ(counts.draws, 3);
}

// With shader programs the flat panels draw with the plain program (the vertex colour alone, no
// texture read) and the text and icons with the UI program, and each panel comes out its
// colour blended over the grey behind it.
TEST_F(UiBatchPanelsGlTest, FlatPanelsDrawWithThePlainProgramInTheirBlendedColour)
{
    ProgramPair* plain = device->GetEngineProgram(RenderDevice::kProgramUiPlain);
    ProgramPair* textured = device->GetEngineProgram(RenderDevice::kProgramUiDt);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(textured, nullptr);
    // Every fragment program the frame binds, through the GL's own entry point.
    static std::vector<GLuint> bound;
    static decltype(gl.BindProgramARB) bind = nullptr;
    bound.clear();
    bind = gl.BindProgramARB;
    gl.BindProgramARB = [](GLenum target, GLuint program) {
        if (target == GL_FRAGMENT_PROGRAM_ARB)
            bound.push_back(program);
        bind(target, program);
    };
    struct Restore {
        ~Restore() { gl.BindProgramARB = bind; }
    } restore;
    const std::vector<std::uint8_t> rgba = DrawFrame(true);
    gl.BindProgramARB = bind;
    ASSERT_NE(plain->fragment->id, 0u);
    ASSERT_NE(textured->fragment->id, 0u);
    EXPECT_NE(std::find(bound.begin(), bound.end(), plain->fragment->id), bound.end());
    EXPECT_NE(std::find(bound.begin(), bound.end(), textured->fragment->id), bound.end());
    // #10182880 over the grey clear (128): alpha 128/255 of the panel's colour, the rest grey.
    const double a = 128.0 / 255.0;
    const int expected[3] = {int(std::lround(a * 0x10 + (1.0 - a) * 128.0)), int(std::lround(a * 0x18 + (1.0 - a) * 128.0)),
                             int(std::lround(a * 0x28 + (1.0 - a) * 128.0))};
    int panel = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        bool match = true;
        for (int c = 0; c < 3; ++c)
            match = match && std::abs(int(rgba[i + std::size_t(c)]) - expected[c]) <= 1;
        panel += match ? 1 : 0;
    }
    // Two panels of 100 x 30 pixels, less their text.
    EXPECT_GT(panel, 2 * 100 * 30 * 3 / 4) << expected[0] << " " << expected[1] << " " << expected[2];
    EXPECT_LE(panel, 2 * 100 * 30);
}

// A label that shows what it showed in the last frame hands the batch the quads it laid out
// then; whatever changes its text, colour, place or glyphs shows in the next frame.
TEST_F(UiBatchLabelGlTest, ALabelThatChangesShowsTheChangeInTheNextFrame)
{
    auto* lap = dynamic_cast<LabelWidget*>(window->FindWidget("lap"));
    ASSERT_NE(lap, nullptr);
    const float red[4] = {1.0f, 0.2f, 0.1f, 1.0f};
    struct Case {
        const char* name;
        std::function<void()> change;
        bool shows;   // the picture changes (glyphs made again lie in new pages, but may look the same)
    };
    const Case cases[] = {
        {"text", [&] { lap->SetText(u"Lap 2"); }, true},
        {"longer text", [&] { lap->SetText(u"Lap 3 of 3"); }, true},
        {"colour", [&] { lap->SetColorRGBA(red); }, true},
        {"label moved", [&] { lap->Move(3.0f, -2.0f); }, true},
        {"window moved", [&] { window->Move(5.0f, 1.0f); }, true},
        {"glyphs made again", [&] { ResizeAllFonts(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> before = DrawFrame(true);
        EXPECT_EQ(DrawFrame(true), before) << "an unchanged label draws the same";
        c.change();
        ExpectTheSamePicture();
        if (c.shows) {
            EXPECT_NE(DrawFrame(true), before);
        }
    }
}

}  // namespace

// The pixels the batch counts are the area its quads cover after their modelview and clip: what
// the rasteriser fills for them.
TEST_F(UiBatchGlTest, TheBatchCountsThePixelsItsQuadsCover)
{
    const float quad[8] = {0, 0, 40, 0, 40, 20, 0, 20};   // 40 x 20
    const float white[4] = {1, 1, 1, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float doubled[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 10, 10, 0, 1};
    // Turned by 30 degrees about z: the area stays.
    const float c = 0.8660254f, s = 0.5f;
    const float turned[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 100, 50, 0, 1};
    const float half[4] = {0, 0, 20, 100};
    const float away[4] = {200, 200, 250, 250};
    struct Case {
        const char* name;
        const float* modelview;
        const float* clip;
        double pixels;
    };
    const Case cases[] = {
        {"as it is", identity, nullptr, 800.0},
        {"scaled twice", doubled, nullptr, 3200.0},
        {"turned", turned, nullptr, 800.0},
        {"half inside its clip", identity, half, 400.0},
        {"outside its clip", identity, away, 0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TakeUiBatchCounts();
        BeginUiBatch();
        SetUiBatchClip(k.clip);
        ASSERT_TRUE(SetUiBatchState(0, 0));
        ASSERT_TRUE(AddUiBatchQuad(quad, nullptr, white, k.modelview));
        SetUiBatchClip(nullptr);
        EndUiBatch();
        EXPECT_NEAR(TakeUiBatchCounts().pixels, k.pixels, 0.01);
    }
}
