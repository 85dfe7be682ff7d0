// The colour picker on Mesa: the pixel under the pointer is read from the frame being drawn and
// announced when that frame ends, at one UI unit a pixel and at two; the swatch's popup picks
// from its colour image and goes back to the colour it opened with.

#include "core/DataNode.h"
#include "device/GlDeviceHooks.h"
#include "device/RenderTarget.h"
#include "platform/Gl.h"
#include "render/RenderDevice.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "tools/ui_textures/UiTextures.h"
#include "ui/ClassFactory.h"
#include "ui/ColorPicker.h"
#include "ui/NumberSlider.h"
#include "ui/WidgetClasses.h"
#include "ui/WidgetData.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui_test;
using render_test::GlTest;

namespace {

// Hears what a picker announces, as "colorChanged r g b".
class Listener : public Widget {
public:
    bool OnStateChanged(int) override { return false; }
    bool HandleAction(Widget*, DataNode* action) override
    {
        std::string text = action ? action->NameString() : "(null)";
        for (DataNode* arg = action ? action->FirstChild() : nullptr; arg; arg = arg->Next())
            text += " " + arg->NameString();
        heard.push_back(text);
        return true;
    }
    std::vector<std::string> heard;
};

// A virtual screen of scale times the viewport.
class ScaledScreen : public GlDeviceHooks {
public:
    bool HasSceneManager() override { return true; }
    bool GetVirtualScreen(int& left, int& top, int& right, int& bottom) override
    {
        left = 0;
        bottom = 0;
        right = width;
        top = height;
        return true;
    }
    int width = 0, height = 0;
};

class ColorPickerGlTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        device->GetDisplaySettings().useShaders = false;
        ASSERT_TRUE(device->CheckCapabilities());
        gl.Disable(GL_VERTEX_PROGRAM_ARB);
        gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
        device->ResetTextureUnits();
        RegisterWidgetClasses(widgets);
        SetWidgetFactoryMap(&widgets);
        const std::int32_t* viewport = device->GetViewport();
        width = viewport[2] - viewport[0];
        height = viewport[1] - viewport[3];
        ASSERT_GT(width, 200);
        ASSERT_GT(height, 200);
    }
    void TearDown() override
    {
        hooks.GetWindowManager()->Clear();
        SetWidgetFactoryMap(nullptr);
        device->SetHooks(nullptr);
        device->SetViewportSize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
        device->ClearCaches();
        device->GetDisplaySettings().useShaders = true;
        GlTest::TearDown();
    }

    // The virtual screen at scale UI units a pixel.
    void SetScale(int scale)
    {
        screen.width = width * scale;
        screen.height = height * scale;
        hooks.SetScreen(screen.width, screen.height);
        device->SetHooks(&screen);
        device->SetViewportSize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
        ASSERT_FLOAT_EQ(device->GetUiScaleX(), static_cast<float>(scale));
    }
    WindowWidget* Open(DataNode* node)
    {
        auto* window = new WindowWidget();
        EXPECT_TRUE(hooks.GetWindowManager()->LoadTopLevelWindow(node, window));
        hooks.GetWindowManager()->OpenWindow(window);
        return window;
    }
    // One frame as the scene draws it, into the window, ended by the device.
    void DrawFrame()
    {
        RenderTarget::Bind(nullptr);
        gl.Viewport(0, 0, width, height);
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.Ortho(0, screen.width, 0, screen.height, -2, 2);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        hooks.GetWindowManager()->Draw();
        device->EndFrame();
    }
    void Mouse(InputEvent::Type type, float x, float y)
    {
        hooks.GetWindowManager()->OnMouse(ui_test::Mouse(type, x, y));
    }

    LogCapture log;
    WidgetFactoryMap widgets;
    ScaledScreen screen;
    UiHooks hooks;
    int width = 0;
    int height = 0;
};

TEST_F(ColorPickerGlTest, TheColourUnderThePointerIsAnnouncedWhenTheNextFrameEnds)
{
    for (int scale : {1, 2}) {
        SetScale(scale);
        // A red and a green quad of 40 x 40 pixels under a clear picker over both.
        const float s = static_cast<float>(scale);
        char text[512];
        std::snprintf(text, sizeof(text), R"(
window ( id w, popup modeless, bounds ( x %g, y %g, width %g, height %g ),
         label ( id red, bounds ( x 0, y 0, width %g, height %g ), background ( color "#FF0000FF" ) ),
         label ( id green, bounds ( x %g, y 0, width %g, height %g ), background ( color "#00FF00FF" ) ),
         colorPicker ( id pick, bounds ( x 0, y 0, width %g, height %g ), action ( picked ) ) )
)",
                      20 * s, 30 * s, 80 * s, 40 * s, 40 * s, 40 * s, 40 * s, 40 * s, 40 * s, 80 * s, 40 * s);
        WindowWidget* window = Open(hooks.Load(text)->FirstChild());
        auto* picker = dynamic_cast<ColorPicker*>(window->FindWidget("pick"));
        ASSERT_NE(picker, nullptr);
        Listener listener;
        picker->AddListener(&listener);
        DrawFrame();  // the window opens

        // Pressed over the red quad: asked now, heard when the next frame ends.
        Mouse(InputEvent::kButtonDown, 35 * s, 45 * s);
        EXPECT_TRUE(listener.heard.empty());
        DrawFrame();
        EXPECT_EQ(listener.heard, std::vector<std::string>{"colorChanged 1 0 0"}) << scale;
        // Dragged over the green one (twice in one frame: read once, where it stands last).
        Mouse(InputEvent::kMove, 45 * s, 45 * s);
        Mouse(InputEvent::kMove, 85 * s, 45 * s);
        DrawFrame();
        EXPECT_EQ(listener.heard, (std::vector<std::string>{"colorChanged 1 0 0", "colorChanged 0 1 0"})) << scale;
        // Dragged off the window and the screen: nothing read there.
        Mouse(InputEvent::kMove, -10 * s, 45 * s);
        DrawFrame();
        EXPECT_EQ(listener.heard.size(), 2u);
        // The release fires the picker's action and reads nothing more.
        hooks.actions.clear();
        Mouse(InputEvent::kButtonUp, 35 * s, 45 * s);
        DrawFrame();
        EXPECT_EQ(listener.heard.size(), 2u);
        EXPECT_EQ(hooks.actions, std::vector<std::string>{"picked"});
        hooks.GetWindowManager()->Clear();
    }
}

TEST_F(ColorPickerGlTest, TheSwatchPicksFromItsColourImageAndGoesBackToItsOldColour)
{
    FontResources fonts("pick", R"(
default
    file Font/DejaVuSans.ttf
    size 14
attribute_small
    file Font/DejaVuSans.ttf
    size 11
)");
    ASSERT_TRUE(MakeUiTextures("pick/Resource"));
    SetScale(1);
    WindowWidget* window = Open(hooks.Load(R"(
window ( id w, popup modeless, bounds ( x 0, y 0, width 400, height 400 ),
         colorSwatch ( id tint, bounds ( x 20, y 300, width 40, height 20 ), action ( tintChanged ) ) )
)")->FirstChild());
    auto* swatch = dynamic_cast<ColorSwatch*>(window->FindWidget("tint"));
    ASSERT_NE(swatch, nullptr);
    swatch->SetColor(Vector4(0.2f, 0.4f, 0.6f, 0.5f));
    DrawFrame();
    Mouse(InputEvent::kButtonDown, 30, 310);
    Mouse(InputEvent::kButtonUp, 30, 310);
    ColorPickerWindowWidget* popup = swatch->GetPickerWindow();
    ASSERT_EQ(hooks.GetWindowManager()->GetPopup(), popup);
    DrawFrame();

    // A third of the way across the image, halfway up: green.
    ColorPicker* picker = popup->GetPicker();
    float x = 0.0f, y = 0.0f;
    picker->LocalToScreen(x, y);
    hooks.actions.clear();
    Mouse(InputEvent::kButtonDown, x + picker->GetWidth() / 3.0f, y + picker->GetHeight() / 2.0f);
    DrawFrame();
    Mouse(InputEvent::kButtonUp, x + picker->GetWidth() / 3.0f, y + picker->GetHeight() / 2.0f);
    Vector4 rgba;
    swatch->GetColor(rgba);
    EXPECT_LT(rgba.x, 0.1f);
    EXPECT_GT(rgba.y, 0.9f);
    EXPECT_LT(rgba.z, 0.1f);
    EXPECT_FLOAT_EQ(rgba.w, 0.5f);  // the alpha is the A slider's
    EXPECT_FLOAT_EQ(popup->GetSlider(1)->value, rgba.y);
    EXPECT_FALSE(hooks.actions.empty());

    // The old colour's preview gives the colour back, though it shows it half blended into black.
    ColorPicker* old = popup->GetOldColorPreview();
    x = y = 0.0f;
    old->LocalToScreen(x, y);
    Mouse(InputEvent::kButtonDown, x + 5, y + 5);
    Mouse(InputEvent::kButtonUp, x + 5, y + 5);
    DrawFrame();
    swatch->GetColor(rgba);
    EXPECT_EQ(rgba, Vector4(0.2f, 0.4f, 0.6f, 0.5f));
    EXPECT_EQ(hooks.GetWindowManager()->GetPopup(), popup);
}

}  // namespace
