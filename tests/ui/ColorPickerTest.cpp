// The colour swatch and its popup without a picture: the popup's layout and names, typed
// components (clamped), the sliders, the old and new colour, the swatch's two triangles, where
// the popup opens and what deleting an open one leaves; the picker's press counting and the
// pixel it asks for at any UI scale; the number slider's marker across a resolution change.

#include "core/DataNode.h"
#include "device/GlDeviceHooks.h"
#include "device/InputEvent.h"
#include "device/MessageNumbers.h"
#include "render/RenderDevice.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ColorPicker.h"
#include "ui/EditWidget.h"
#include "ui/KeyMessage.h"
#include "ui/LabelWidget.h"
#include "ui/NumberSlider.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ui_test;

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

// A device whose virtual screen is scale times its viewport, offset by (left, bottom); resizes
// reach the window manager as the scene manager passes them on.
class ScaledScreen : public GlDeviceHooks {
public:
    bool HasSceneManager() override { return true; }
    bool GetVirtualScreen(int& l, int& t, int& r, int& b) override
    {
        l = left;
        b = bottom;
        r = left + width;
        t = bottom + height;
        return true;
    }
    void OnResize() override
    {
        if (manager)
            manager->RefreshAllMetrics();
    }
    int left = 0, bottom = 0, width = 1024, height = 768;
    WindowManager* manager = nullptr;
};

// The widget hooks with the same virtual screen.
class OffsetHooks : public UiHooks {
public:
    bool GetVirtualScreen(int& l, int& t, int& r, int& b) override { return screen->GetVirtualScreen(l, t, r, b); }
    ScaledScreen* screen = nullptr;
};

class ColorPickerTest : public ::testing::Test {
protected:
    ColorPickerTest()
    {
        RegisterWidgetClasses(map);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
        // The swatches live in a modeless window over the whole screen.
        window.SetBounds(0, 0, 1024, 768);
        hooks.GetWindowManager()->OpenWindow(&window);
        hooks.GetWindowManager()->Draw();
    }
    ~ColorPickerTest() override
    {
        window.DeleteChildren();
        SetWidgetFactoryMap(nullptr);
    }

    ColorSwatch* MakeSwatch(float x, float y)
    {
        char text[160];
        std::snprintf(text, sizeof(text),
                      "colorSwatch ( id tint, bounds ( x %g, y %g, width 40, height 20 ), action ( tintChanged ) )\n", x, y);
        DataNode* root = hooks.Load(text);
        auto* swatch = new ColorSwatch();
        window.AddChild(swatch, false);
        swatch->Eval(root->LastChild());
        return swatch;
    }
    static KeyMessage Key(std::uint32_t message, int code)
    {
        KeyMessage key;
        key.message = message;
        key.wParam = static_cast<std::uintptr_t>(code);
        return key;
    }
    // A click in the middle of a widget, through the window manager.
    void ClickOn(Widget* widget)
    {
        float x = 0.0f, y = 0.0f;
        widget->LocalToScreen(x, y);
        x += widget->GetWidth() / 2.0f;
        y += widget->GetHeight() / 2.0f;
        WindowManager* manager = hooks.GetWindowManager();
        manager->OnMouse(Mouse(InputEvent::kButtonDown, x, y));
        manager->OnMouse(Mouse(InputEvent::kButtonUp, x, y));
    }
    // Clicks the edit and types text over what it shows, then Enter.
    void Type(EditWidget* edit, const std::u16string& text)
    {
        ClickOn(edit);
        WindowManager* manager = hooks.GetWindowManager();
        edit->SetText(u"");
        for (char16_t c : text)
            manager->HandleKey(Key(kWmChar, c));
        manager->HandleKey(Key(kWmKeyDown, kVkReturn));
    }
    static Vector4 ColorOf(const ColorSwatch* swatch)
    {
        Vector4 rgba;
        swatch->GetColor(rgba);
        return rgba;
    }

    LogCapture log;
    GlRecorder recorder{GlRecorder::Mode::Count};
    FontResources fonts{"colors", R"(
default
    file Font/DejaVuSans.ttf
    size 14
attribute_small
    file Font/DejaVuSans.ttf
    size 11
)"};
    WidgetFactoryMap map;
    UiHooks hooks;
    WindowWidget window;
};

TEST_F(ColorPickerTest, ThePopupHasFourRowsAColourImageAndTwoPreviewsUnderItsOwnNames)
{
    ColorSwatch* swatch = MakeSwatch(100, 400);
    ColorPickerWindowWidget* popup = swatch->GetPickerWindow();
    EXPECT_FLOAT_EQ(popup->GetWidth(), 180);
    EXPECT_FLOAT_EQ(popup->GetHeight(), 140);
    // "<n>_colorSwatchWindow" and its previews and picker after it.
    const std::string name = popup->GetId();
    const std::string suffix = "_colorSwatchWindow";
    ASSERT_GT(name.size(), suffix.size());
    EXPECT_EQ(name.substr(name.size() - suffix.size()), suffix);
    EXPECT_EQ(popup->GetPicker()->GetId(), name + "_picker");
    EXPECT_EQ(popup->GetOldColorPreview()->GetId(), name + "_oldColor");
    EXPECT_EQ(popup->GetNewColorPreview()->GetId(), name + "_newColor");
    // Another swatch's popup counts on.
    auto* other = new ColorSwatch();
    window.AddChild(other, false);
    other->Create(0, 0, 10, 10);
    EXPECT_EQ(other->GetPickerWindow()->GetId(), std::to_string(std::stoi(name) + 1) + suffix);

    // The rows from the top: label, slider and edit on one baseline 20 apart.
    const char16_t* names[] = {u"R", u"G", u"B", u"A"};
    for (int i = 0; i < 4; ++i) {
        const float base = 140.0f - (22.0f + 20.0f * static_cast<float>(i));
        EXPECT_EQ(popup->GetLabel(i)->GetText(), names[i]);
        const Rect& label = popup->GetLabel(i)->GetBounds();
        const Rect& slider = popup->GetSlider(i)->GetBounds();
        const Rect& edit = popup->GetEdit(i)->GetBounds();
        EXPECT_EQ(label, Rect(5, base, 20, base + 19)) << i;
        EXPECT_EQ(slider, Rect(20, base, 130, base + 18)) << i;
        EXPECT_EQ(edit, Rect(130, base, 177, base + 19)) << i;
    }
    EXPECT_EQ(popup->GetOldColorPreview()->GetBounds(), Rect(0, 0, 90, 10));
    EXPECT_EQ(popup->GetNewColorPreview()->GetBounds(), Rect(90, 0, 180, 10));
    EXPECT_EQ(popup->GetPicker()->GetBounds(), Rect(0, 10, 180, 57));
    EXPECT_EQ(popup->GetPicker()->GetCursor(), 1);
    // The picker and the old colour tell the window; the new colour tells nobody.
    EXPECT_EQ(popup->GetPicker()->GetListeners(), std::vector<Widget*>{popup});
    EXPECT_EQ(popup->GetOldColorPreview()->GetListeners(), std::vector<Widget*>{popup});
    EXPECT_TRUE(popup->GetNewColorPreview()->GetListeners().empty());
}

TEST_F(ColorPickerTest, TheSwatchOpensItsPopupBelowOrAboveAndOnlyOnce)
{
    WindowManager* manager = hooks.GetWindowManager();
    struct Case {
        float y;      // the swatch's bottom
        float top;    // where the popup's top edge lands
    } cases[] = {{400, 400}, {150, 150}, {100, 100 + 20 + 140}, {0, 0 + 20 + 140}};
    for (const Case& c : cases) {
        ColorSwatch* swatch = MakeSwatch(30, c.y);
        ClickOn(swatch);
        ColorPickerWindowWidget* popup = swatch->GetPickerWindow();
        ASSERT_EQ(manager->GetPopup(), popup) << c.y;
        EXPECT_FLOAT_EQ(popup->GetBounds().max.y, c.top) << c.y;
        EXPECT_FLOAT_EQ(popup->GetBounds().min.x, 30) << c.y;
        // A click on the swatch while it is open only closes it.
        ClickOn(swatch);
        EXPECT_EQ(manager->GetPopup(), nullptr) << c.y;
        window.DeleteChildren();
    }
    // Opening it is no colour change: the swatch fired nothing.
    EXPECT_TRUE(hooks.actions.empty());
}

TEST_F(ColorPickerTest, ThePopupOpensAt180By140PixelsOfTheResolutionItOpensAt)
{
    ColorSwatch* swatch = MakeSwatch(100, 400);
    ColorPickerWindowWidget* popup = swatch->GetPickerWindow();
    swatch->SetColor(Vector4(0.5f, 0.5f, 0.5f, 1.0f));
    ScaledScreen screen;
    RenderDevice device;
    device.SetHooks(&screen);
    gRenderDevice = &device;
    for (unsigned width : {512u, 2048u}) {
        device.SetViewportSize(width, width * 3 / 4);
        const float px = device.GetUiScaleX(), py = device.GetUiScaleY();
        ClickOn(swatch);
        ASSERT_EQ(hooks.GetWindowManager()->GetPopup(), popup);
        EXPECT_FLOAT_EQ(popup->GetWidth(), 180 * px) << width;
        EXPECT_FLOAT_EQ(popup->GetHeight(), 140 * py) << width;
        EXPECT_FLOAT_EQ(popup->GetSlider(0)->GetArrowWidth(), 16 * px) << width;
        EXPECT_FLOAT_EQ(popup->GetEdit(3)->GetBounds().min.y, (140 - 82) * py) << width;
        // Laid out again, the previews keep their colours.
        EXPECT_FLOAT_EQ(popup->GetNewColorPreview()->GetBgColor()[0], 0.5f) << width;
        EXPECT_FLOAT_EQ(popup->GetOldColorPreview()->GetBgColor()[0], 0.5f) << width;
        hooks.GetWindowManager()->ClosePopup();
    }
    gRenderDevice = nullptr;
}

TEST_F(ColorPickerTest, TypedComponentsAreClampedAndMoveTheirSliders)
{
    const struct {
        const char16_t* typed;
        float value;
        const char16_t* shownAfterwards;  // when the colour comes back to the edits
    } cases[] = {
        {u"128", 128.0f / 255.0f, u"128"}, {u"999", 1.0f, u"255"}, {u"-4", 0.0f, u"0"}, {u"nan", 0.0f, u"0"},
        {u"inf", 1.0f, u"255"},            {u"12.6", 12.6f / 255.0f, u"13"}, {u"", 0.0f, u"0"}, {u"abc", 0.0f, u"0"},
    };
    ColorSwatch* swatch = MakeSwatch(100, 400);
    swatch->SetColor(Vector4(0.0f, 0.2f, 0.4f, 1.0f));
    ColorPickerWindowWidget* popup = swatch->GetPickerWindow();
    for (const auto& c : cases) {
        const std::string label(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed));
        hooks.actions.clear();
        ClickOn(swatch);
        Type(popup->GetEdit(0), c.typed);
        const Vector4 rgba = ColorOf(swatch);
        EXPECT_FLOAT_EQ(rgba.x, c.value) << label;
        EXPECT_FLOAT_EQ(rgba.y, 0.2f) << label;
        EXPECT_FLOAT_EQ(rgba.z, 0.4f) << label;
        EXPECT_FLOAT_EQ(popup->GetSlider(0)->value, c.value) << label;
        EXPECT_FLOAT_EQ(swatch->GetBgColor()[0], c.value) << label;
        EXPECT_EQ(hooks.actions, std::vector<std::string>{"tintChanged"}) << label;
        // Closed, the popup's edit no longer takes the keyboard.
        hooks.GetWindowManager()->ClosePopup();
        EXPECT_EQ(GetFocusedEdit(), nullptr) << label;
        // Opened again, the edits show the colour back, rounded.
        ClickOn(swatch);
        EXPECT_EQ(std::u16string(popup->GetEdit(0)->GetText()), c.shownAfterwards) << label;
        EXPECT_EQ(std::u16string(popup->GetEdit(1)->GetText()), u"51") << label;
        hooks.GetWindowManager()->ClosePopup();
    }
}

TEST_F(ColorPickerTest, DraggingTheAlphaSliderChangesOnlyAlphaAndTheSwatchShowsItAgainstBlack)
{
    ColorSwatch* swatch = MakeSwatch(100, 400);
    swatch->SetColor(Vector4(1.0f, 0.5f, 0.0f, 1.0f));
    ClickOn(swatch);
    ColorPickerWindowWidget* popup = swatch->GetPickerWindow();
    NumberSlider* alpha = popup->GetSlider(3);
    // To a quarter of the track: x = left + 4 + 0.25 (width - 9).
    float x = 0.0f, y = 0.0f;
    alpha->LocalToScreen(x, y);
    const float at = x + 4.0f + 0.25f * (alpha->GetWidth() - 9.0f);
    WindowManager* manager = hooks.GetWindowManager();
    manager->OnMouse(Mouse(InputEvent::kButtonDown, at, y + 5));
    manager->OnMouse(Mouse(InputEvent::kButtonUp, at, y + 5));
    const Vector4 rgba = ColorOf(swatch);
    EXPECT_EQ(rgba, Vector4(1.0f, 0.5f, 0.0f, 0.25f));
    EXPECT_EQ(std::u16string(popup->GetEdit(3)->GetText()), u"64");
    EXPECT_EQ(std::u16string(popup->GetEdit(1)->GetText()), u"128");
    EXPECT_FLOAT_EQ(swatch->GetBgColor()[3], 1.0f);  // the swatch's own ground stays opaque
    EXPECT_EQ(hooks.actions, std::vector<std::string>{"tintChanged"});

    // Drawn: black, the lower-right triangle at alpha 0.25, the upper-left one opaque.
    GlRecorder drawing;
    swatch->DrawContent();
    const auto drawn = drawing.Primitives();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].mode, GL_QUADS);
    EXPECT_EQ(drawn[0].color, (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(drawn[0].xy, (std::vector<float>{0, 0, 40, 0, 40, 20, 0, 20}));
    EXPECT_EQ(drawn[1].mode, GL_TRIANGLES);
    EXPECT_EQ(drawn[1].color, (std::vector<float>{1, 0.5f, 0, 0.25f}));
    EXPECT_EQ(drawn[1].xy, (std::vector<float>{0, 0, 40, 0, 40, 20}));
    EXPECT_EQ(drawn[2].mode, GL_TRIANGLES);
    EXPECT_EQ(drawn[2].color, (std::vector<float>{1, 0.5f, 0, 1}));
    EXPECT_EQ(drawn[2].xy, (std::vector<float>{0, 0, 40, 20, 0, 20}));
}

TEST_F(ColorPickerTest, AnnouncedColoursKeepTheAlphaAndTheOldColourComesBack)
{
    ColorSwatch* swatch = MakeSwatch(100, 400);
    swatch->SetColor(Vector4(0.2f, 0.4f, 0.6f, 0.5f));
    ClickOn(swatch);
    ColorPickerWindowWidget* popup = swatch->GetPickerWindow();
    // The picker's announcement: the colour with the A slider's alpha.
    DataNode message("__none__");
    message.ParseText("colorChanged (1, 0, 0)");
    popup->GetPicker()->NotifyListeners(&message);
    EXPECT_EQ(ColorOf(swatch), Vector4(1, 0, 0, 0.5f));
    EXPECT_EQ(std::u16string(popup->GetEdit(0)->GetText()), u"255");
    EXPECT_FLOAT_EQ(popup->GetSlider(0)->value, 1.0f);
    // The old colour stays what the popup opened with; announcing it goes back (alpha kept).
    EXPECT_FLOAT_EQ(popup->GetOldColorPreview()->GetBgColor()[0], 0.2f);
    DataNode back("__none__");
    back.ParseText("colorChanged (0.2, 0.4, 0.6)");
    popup->GetOldColorPreview()->NotifyListeners(&back);
    EXPECT_EQ(ColorOf(swatch), Vector4(0.2f, 0.4f, 0.6f, 0.5f));
    EXPECT_EQ(hooks.actions, (std::vector<std::string>{"tintChanged", "tintChanged"}));
}

TEST_F(ColorPickerTest, APickerShowsTheColourItIsToldAndIgnoresOtherActions)
{
    const struct {
        const char* text;
        bool handled;
        std::vector<float> background;
    } cases[] = {
        {"colorChanged (0.5, 0.25, 1)", true, {0.5f, 0.25f, 1, 1}},
        {"colorChanged (0.5, 0.25, 1, 0.75)", true, {0.5f, 0.25f, 1, 0.75f}},
        {"colorChanged", true, {0, 0, 0, 1}},
        {"somethingElse (1, 1, 1)", false, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        ColorPicker picker;
        DataNode message("__none__");
        message.ParseText(c.text);
        EXPECT_EQ(picker.HandleAction(nullptr, message.FirstChild()), c.handled) << c.text;
        const float* bg = picker.GetBgColor();
        EXPECT_EQ(std::vector<float>(bg, bg + 4), c.background) << c.text;
    }
    ColorPicker picker;
    EXPECT_FALSE(picker.HandleAction(nullptr, nullptr));
}

TEST_F(ColorPickerTest, ThePickerCountsItsPressesAndFiresOnTheLastRelease)
{
    DataNode* root = hooks.Load("colorPicker ( bounds ( x 10, y 10, width 100, height 50 ), action ( picked ) )\n");
    auto* picker = new ColorPicker();
    window.AddChild(picker, false);
    picker->Eval(root->FirstChild());
    WindowManager* manager = hooks.GetWindowManager();
    EXPECT_TRUE(picker->HandleMouse(Mouse(InputEvent::kButtonDown, 20, 20)));
    EXPECT_TRUE(picker->HandleMouse(Mouse(InputEvent::kButtonDown, 20, 20)));
    EXPECT_EQ(picker->GetPressCount(), 2);
    EXPECT_EQ(manager->GetCaptures().size(), 1u);
    EXPECT_TRUE(picker->HandleMouse(Mouse(InputEvent::kButtonUp, 20, 20)));
    EXPECT_TRUE(hooks.actions.empty());
    EXPECT_TRUE(picker->HandleMouse(Mouse(InputEvent::kButtonUp, 20, 20)));
    EXPECT_EQ(hooks.actions, std::vector<std::string>{"picked"});
    EXPECT_TRUE(manager->GetCaptures().empty());
    // A stray release and any other event: consumed, nothing more.
    EXPECT_TRUE(picker->HandleMouse(Mouse(InputEvent::kButtonUp, 20, 20)));
    EXPECT_TRUE(picker->HandleMouse(Mouse(InputEvent::kMove, 30, 20)));
    EXPECT_EQ(picker->GetPressCount(), 0);
    EXPECT_EQ(hooks.actions.size(), 1u);
}

TEST_F(ColorPickerTest, ThePixelAskedForIsTheOneUnderThePointerAtAnyScale)
{
    ScaledScreen screen;
    OffsetHooks offsetHooks;  // installed over the fixture's hooks while it lives
    offsetHooks.screen = &screen;
    RenderDevice device;
    device.SetHooks(&screen);
    gRenderDevice = &device;
    const struct {
        int left, bottom, width, height;  // the virtual screen over a 512 x 384 viewport
        float x, y;                       // the event, in the picker's parent's coordinates
        int pixelX, pixelY;
    } cases[] = {
        {0, 0, 512, 384, 15.5f, 20.9f, 115, 220},       // one unit a pixel; parent at (100, 200)
        {0, 0, 1024, 768, 15.5f, 20.9f, 57, 110},       // two units a pixel
        {0, 0, 256, 192, 15.5f, 20.9f, 231, 441},       // half a unit a pixel
        {-100, -50, 1024, 768, 15.5f, 20.9f, 107, 135}, // a virtual screen starting off the origin
        {0, 0, 1024, 768, -150.0f, 20.9f, -1, 110},     // left of the screen stays left of it
        {0, 0, 1024, 768, 1e30f, std::nanf(""), 1000000000, -1},  // far off, or no number: off the screen
    };
    for (const auto& c : cases) {
        screen.left = c.left;
        screen.bottom = c.bottom;
        screen.width = c.width;
        screen.height = c.height;
        device.SetViewportSize(512, 384);
        WindowWidget parent;
        parent.SetBounds(100, 200, 400, 400);
        auto* picker = new ColorPicker();
        parent.AddChild(picker, false);
        picker->SetBounds(0, 0, 50, 50);
        int x = 0, y = 0;
        picker->PixelUnder(c.x, c.y, x, y);
        EXPECT_EQ(x, c.pixelX) << c.width << " " << c.left;
        EXPECT_EQ(y, c.pixelY) << c.width << " " << c.left;
        // A press asks for that pixel; the picker's end takes the question back.
        EXPECT_TRUE(picker->HandleMouse(Mouse(InputEvent::kButtonDown, c.x, c.y)));
        EXPECT_TRUE(device.GetPixelReads().IsWaiting(picker));
        parent.DeleteChildren();
        EXPECT_TRUE(device.GetPixelReads().IsEmpty());
    }
    gRenderDevice = nullptr;
}

TEST_F(ColorPickerTest, ASwatchDeletedWithItsPopupOpenLeavesNothingBehind)
{
    RenderDevice device;
    gRenderDevice = &device;
    device.SetViewportSize(1024, 768);
    ColorSwatch* swatch = MakeSwatch(100, 400);
    ClickOn(swatch);
    WindowManager* manager = hooks.GetWindowManager();
    ASSERT_EQ(manager->GetPopup(), swatch->GetPickerWindow());
    // Pressing on the colour image: captured, and a pixel asked for.
    ColorPicker* picker = swatch->GetPickerWindow()->GetPicker();
    float x = 0.0f, y = 0.0f;
    picker->LocalToScreen(x, y);
    manager->OnMouse(Mouse(InputEvent::kButtonDown, x + 10, y + 10));
    EXPECT_EQ(picker->GetPressCount(), 1);
    EXPECT_FALSE(device.GetPixelReads().IsEmpty());
    window.DeleteChildren();
    EXPECT_EQ(manager->GetPopup(), nullptr);
    EXPECT_TRUE(manager->GetCaptures().empty());
    EXPECT_TRUE(device.GetPixelReads().IsEmpty());
    // The manager goes on without it.
    manager->OnMouse(Mouse(InputEvent::kMove, x + 20, y + 10));
    manager->OnMouse(Mouse(InputEvent::kButtonUp, x + 20, y + 10));
    manager->Draw();
    gRenderDevice = nullptr;
}

TEST_F(ColorPickerTest, TheSliderMarkerKeeps16By16PixelsWhenTheResolutionChanges)
{
    DataNode* root = hooks.Load(R"(
window ( id sliders, popup modeless, bounds ( x 0, y 0, width 400, height 100 ),
         numberSlider ( id level, bounds ( x 10, y 10, width 200, height 24 ) ) )
)");
    auto* sliders = new WindowWidget();
    ASSERT_TRUE(hooks.GetWindowManager()->LoadTopLevelWindow(root->FirstChild(), sliders));
    hooks.GetWindowManager()->OpenWindow(sliders);
    hooks.GetWindowManager()->Draw();  // open from here on
    ScaledScreen screen;
    screen.manager = hooks.GetWindowManager();
    RenderDevice device;
    device.SetHooks(&screen);
    gRenderDevice = &device;
    auto* slider = dynamic_cast<NumberSlider*>(sliders->FindWidget("level"));
    ASSERT_NE(slider, nullptr);
    for (const auto& viewport : {std::pair{1024u, 768u}, std::pair{512u, 384u}, std::pair{1600u, 1200u}, std::pair{800u, 300u}}) {
        device.SetViewportSize(viewport.first, viewport.second);
        EXPECT_FLOAT_EQ(slider->GetArrowWidth() / device.GetUiScaleX(), 16.0f) << viewport.first;
        EXPECT_FLOAT_EQ(slider->GetArrowHeight() / device.GetUiScaleY(), 16.0f) << viewport.first;
    }
    gRenderDevice = nullptr;
}

}  // namespace
