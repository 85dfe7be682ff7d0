// Texts drawn from glyph images: times in minutes, seconds and milliseconds, fixed cells against
// packed glyphs, alignment, and characters or definitions that are missing.

#include "core/DataNode.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ImageTextWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace ui_test;

namespace {

// Digits 10 texels wide (the one 4), a colon and a dot 4 wide, a dash 10, all 20 high, on a
// 128 x 32 picture.
constexpr const char* kGlyphs = R"(
image ( id d0, file Interface/digits.tex, x 0, y 0, width 10, height 20 )
image ( id d1, file Interface/digits.tex, x 10, y 0, width 4, height 20 )
image ( id d2, file Interface/digits.tex, x 20, y 0, width 10, height 20 )
image ( id d3, file Interface/digits.tex, x 30, y 0, width 10, height 20 )
image ( id d4, file Interface/digits.tex, x 40, y 0, width 10, height 20 )
image ( id d5, file Interface/digits.tex, x 50, y 0, width 10, height 20 )
image ( id d6, file Interface/digits.tex, x 60, y 0, width 10, height 20 )
image ( id colon, file Interface/digits.tex, x 70, y 0, width 4, height 20 )
image ( id dot, file Interface/digits.tex, x 80, y 0, width 4, height 20 )
image ( id dash, file Interface/digits.tex, x 90, y 0, width 10, height 20, color "#FF0000FF" )
digits
    id digits
    imageTextDef ( 0 d0, 1 d1, 2 d2, 3 d3, 4 d4, 5 d5, 6 d6, ":" colon, "." dot, "-" dash, 7 nowhere, xy d0 )
)";

class ImageTextTest : public ::testing::Test {
protected:
    ImageTextTest()
    {
        gRenderDevice = &device;
        hooks.SetScreen(1024, 768);
        auto* texture = new Texture();
        texture->AllocateStorage(128, 32);
        device.RegisterTexture("Interface/digits.tex", texture);
        texture->Release();
    }
    ~ImageTextTest() override
    {
        device.GetRegisteredTextures().Clear();
        gRenderDevice = nullptr;
    }

    // A widget 40 high (twice the glyphs) and 200 wide at (100, 50), with extra keys.
    template <class T>
    T* Make(const std::string& keys)
    {
        std::string text = std::string(kGlyphs) + "widget ( style digits, bounds ( x 100, y 50, width 200, height 40 ), " + keys + " )\n";
        DataNode* root = hooks.Load(text);
        auto* widget = new T();
        window.AddChild(widget, false);
        widget->Eval(root->LastChild());
        return widget;
    }

    static std::u16string Shown(const ImageTextWidget& widget)
    {
        std::u16string text;
        for (const ImageTextWidget::Glyph& glyph : widget.GetLine())
            text += glyph.character;
        return text;
    }

    // The x extents of the quads drawn.
    std::vector<std::pair<float, float>> DrawnSpans(ImageTextWidget& widget)
    {
        recorder.Clear();
        widget.Draw();
        std::vector<std::pair<float, float>> spans;
        for (const GlRecorder::Primitive& p : recorder.Primitives()) {
            float lo = 1e9f, hi = -1e9f;
            for (std::size_t i = 0; i < p.xy.size(); i += 2) {
                lo = std::min(lo, p.xy[i]);
                hi = std::max(hi, p.xy[i]);
            }
            spans.emplace_back(lo, hi);
        }
        return spans;
    }

    LogCapture log;
    GlRecorder recorder;
    RenderDevice device;
    UiHooks hooks;
    WindowWidget window;
};

TEST_F(ImageTextTest, TimesShowMinutesWithinTheHourSecondsAndMilliseconds)
{
    auto* time = Make<ImageTimeWidget>("text \"--:--.---\"");
    window.SetVisible(true);
    struct Case {
        int ms;
        const char16_t* shown;
    };
    const Case cases[] = {
        {83456, u"01:23.456"},
        {3723456, u"02:03.456"},   // the hour is dropped
        {0, u"--:--.---"},         // the data's text
        {-83456, u"-01:23.456"},
        {5, u"00:00.005"},
    };
    for (const Case& c : cases) {
        time->SetTime(c.ms);
        EXPECT_EQ(Shown(*time), c.shown) << c.ms;
        EXPECT_EQ(time->GetTime(), c.ms);
    }
    // The most negative time has an absolute value too; nothing here has a glyph for 7 or 8.
    time->SetTime(-2147483647 - 1);
    EXPECT_EQ(Shown(*time), u"-31:23.64");
    EXPECT_TRUE(log.Has("imageText[]: no image for character 8")) << log.All();
}

TEST_F(ImageTextTest, FixedCellsLineDigitsUpAndVariableWidthPacksThem)
{
    // The widget is twice the glyph height: the widest glyph's cell is 20, a one is 8 wide.
    auto* fixed = Make<ImageTextWidget>("text \"1:0\"");
    EXPECT_FLOAT_EQ(fixed->GetGlyphWidth(), 10);
    EXPECT_FLOAT_EQ(fixed->GetGlyphHeight(), 20);
    window.SetVisible(true);
    using Spans = std::vector<std::pair<float, float>>;
    EXPECT_EQ(DrawnSpans(*fixed), (Spans{{106, 114}, {126, 134}, {140, 160}}));

    auto* packed = Make<ImageTextWidget>("text \"1:0\", variableWidth");
    EXPECT_EQ(DrawnSpans(*packed), (Spans{{100, 108}, {108, 116}, {116, 136}}));

    auto* right = Make<ImageTextWidget>("text \"1:0\", align right, variableWidth");
    EXPECT_EQ(DrawnSpans(*right), (Spans{{280, 300}, {272, 280}, {264, 272}}));
    right->SetText(u"21:0");
    EXPECT_EQ(DrawnSpans(*right), (Spans{{280, 300}, {272, 280}, {264, 272}, {244, 264}}));

    auto* centred = Make<ImageTextWidget>("text \"00\", align center");
    EXPECT_EQ(DrawnSpans(*centred), (Spans{{180, 200}, {200, 220}}));
}

TEST_F(ImageTextTest, MissingGlyphsAndDefinitionsAreLoggedAndSkipped)
{
    auto* widget = Make<ImageTextWidget>("text \"1x2\"");
    EXPECT_EQ(Shown(*widget), u"12");
    EXPECT_TRUE(log.Has("imageText[]: no image for character x")) << log.All();
    EXPECT_TRUE(log.Has("imageText[]: can't find image [nowhere]")) << log.All();
    // Names longer than one character are not glyphs; the smallest character's colour is the
    // widget's (the dash, red).
    EXPECT_EQ(widget->GetGlyphCount(), 10);
    EXPECT_FLOAT_EQ(widget->GetColor()[1], 0.0f);

    DataNode* root = hooks.Load("imageText ( id bare, text \"12\" )\n");
    ImageTextWidget bare;
    bare.Eval(root->FirstChild());
    EXPECT_TRUE(log.Has("imageText[bare]: can't find imageTextDef")) << log.All();
    bare.SetText(u"123");
    EXPECT_TRUE(bare.GetLine().empty());
    recorder.Clear();
    bare.Draw();
    EXPECT_EQ(recorder.Count("Begin"), 0);
}

}  // namespace
