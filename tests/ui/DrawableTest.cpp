// The drawables without a GL context: what they draw is read from the recorded GL calls.
#include "core/DataNode.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/BorderDrawable.h"
#include "ui/CompositeDrawable.h"
#include "ui/ImageDrawable.h"
#include "ui/TextDrawable.h"
#include "ui/Widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui_test;

namespace {

// A widget whose state and pressed flag the tests set.
class PlainWidget : public Widget {
public:
    bool OnStateChanged(int) override { return true; }
    bool IsPressed() const override { return pressed; }
    // BorderDrawTest writes this directly, and IsPressed() hands it on, so a border can be drawn
    // for a pressed widget without sending any mouse input.
    bool pressed = false;
};

// A device without a window (its texture units are none) whose registered textures stand for
// the interface's pictures; draws are recorded.
class DrawableTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the global can already point at a complete
    // device. The 1024 x 768 screen gives a tile scale of 1: a 12-pixel tile stays 12 pixels wide,
    // against 6 on a screen of half that size.
    DrawableTest()
    {
        gRenderDevice = &device;
        hooks.SetScreen(1024, 768);
        RegisterTexture("Interface/sample.tex", 64, 32);
        RegisterTexture("Interface/frame.tex", 32, 32);
    }
    // The body runs before the members are destroyed, so the textures are dropped while the device
    // and the recorder still exist. The global is cleared last, so that it does not outlive the
    // device it points at.
    ~DrawableTest() override
    {
        device.GetRegisteredTextures().Clear();
        gRenderDevice = nullptr;
    }
    // The reference that comes with new is released once the device has the texture, so the test
    // owns nothing here and emptying the device's registry is the only cleanup needed.
    void RegisterTexture(const char* name, int width, int height)
    {
        auto* texture = new Texture();
        texture->AllocateStorage(width, height);
        device.RegisterTexture(name, texture);
        texture->Release();
    }
    // A drawable of the given type evaluated from the first node of text.
    template <class T>
    T* Evaluated(const char* type, const char* text)
    {
        // Only the first node is evaluated. Further top-level nodes in the text, such as images or
        // styles, stay in the loaded tree, where the first node's references find them by id.
        DataNode* root = hooks.Load(text);
        // The cast is unchecked, so type must name the drawable that T stands for. The caller owns
        // the result and ends its test with Release().
        auto* drawable = static_cast<T*>(NewWidgetDrawable(type));
        // An EXPECT is used because the fatal ASSERT macros return without a value and so cannot
        // stand in a function that returns one. The drawable therefore comes back even after a
        // failed Eval.
        EXPECT_TRUE(drawable->Eval(root->FirstChild())) << text;
        return drawable;
    }

    // Members are destroyed in reverse order, so the device goes first, while the hooks, the log
    // and the recorder are still there.
    GlRecorder recorder;
    LogCapture log;
    UiHooks hooks;
    RenderDevice device;
};

// ---- Nine-tile layout ----

struct SpanCase {
    const char* mode;
    // Natural sizes of the first, middle and last tile, counted from the left for columns and from
    // the bottom for rows.
    float sizes[3];
    float total;
    // Only the first two spans are expected values; the last is what remains, total - first -
    // middle.
    float first;
    float middle;
};

class SplitSpanTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SplitSpanTest, GivesTheFirstAndMiddleSpans)
{
    const SpanCase& c = GetParam();
    // No case expects -1, so a span that SplitSpan leaves unwritten fails the comparison.
    float first = -1, middle = -1;
    SplitSpan(ParseVariableMode(c.mode), c.sizes, c.total, first, middle);
    // A tolerance is needed because shares such as 70 / 3 have no exact float value.
    EXPECT_NEAR(first, c.first, 1e-4f) << c.mode;
    EXPECT_NEAR(middle, c.middle, 1e-4f) << c.mode;
}

// Tiles without a star keep their size, and the starred ones share the rest in proportion to
// theirs. For "*.*" the middle keeps 30, and the remaining 70 is split 10 : 20, so the first gets
// 70 / 3. For ".**" the 90 left is split 30 : 20, giving the middle 54. Starred tiles whose sizes
// are all zero share equally: {0, 0, 20} leaves 80, so 40 each.
INSTANTIATE_TEST_SUITE_P(
    Modes, SplitSpanTest,
    ::testing::Values(SpanCase{"**.", {10, 30, 20}, 100, 20, 60},      // first and middle scale by 80 / 40
                      SpanCase{"right", {10, 30, 20}, 100, 10, 30},    // the last takes 60
                      SpanCase{"right", {10, 30, 20}, 30, 10, 30},     // overfull: the last is -10, not clamped
                      SpanCase{"center", {10, 30, 20}, 100, 10, 70},
                      SpanCase{"left", {10, 30, 20}, 100, 50, 30},
                      SpanCase{"bottom", {10, 30, 20}, 100, 50, 30},
                      SpanCase{"*.*", {10, 30, 20}, 100, 70.0f / 3.0f, 30},
                      SpanCase{".**", {10, 30, 20}, 100, 10, 54},
                      SpanCase{"***", {10, 30, 20}, 120, 20, 60},
                      SpanCase{"**.", {0, 0, 20}, 100, 40, 40},
                      SpanCase{"*.*", {0, 30, 0}, 100, 35, 30},
                      // A mask without a star stretches the middle; three stars over nothing
                      // give three equal spans.
                      SpanCase{"...", {10, 30, 20}, 100, 10, 70},
                      SpanCase{"***", {0, 0, 0}, 90, 30, 30}));

TEST(ParseVariableModeTest, NamesAndMasks)
{
    // The mode is a bit set: a star in the first, second or third place adds 1, 2 or 4, so "*.*"
    // is 1 + 4 = 5. Left and bottom share one value, as do right and top, which lets one parser
    // serve columns and rows. Names are case sensitive, and an unknown one gives 0.
    const std::pair<const char*, int> cases[] = {{"left", 1},  {"bottom", 1}, {"center", 2}, {"right", 4}, {"top", 4},
                                                 {"**.", 3},   {"***", 7},    {"*.*", 5},    {".**", 6},   {"...", 0},
                                                 {"*", 1},     {"", 0},       {"Center", 0}};
    for (const auto& [text, mode] : cases)
        EXPECT_EQ(ParseVariableMode(text), mode) << text;
}

TEST_F(DrawableTest, LeftCentreAndRightTilesDrawOneBandOverTheWholeHeight)
{
    // With no tiles above or below the band, the middle row takes the full height of the
    // rectangle. Across, only the centre stretches: 200 - 12 - 12 = 176 pixels, from 112 to 288.
    auto* tiled = Evaluated<TiledImageDrawable>("tiledImage", R"(
band
    left frameLeft
    center frameCenter
    right frameRight
    variableCol center
image
    id frameLeft
    file Interface/frame.tex
    x 0
    y 12
    width 12
    height 8
image
    id frameCenter
    file Interface/frame.tex
    x 12
    y 12
    width 8
    height 8
image
    id frameRight
    file Interface/frame.tex
    x 20
    y 12
    width 12
    height 8
)");
    // Clearing after the load leaves only the calls made by Draw in the record.
    recorder.Clear();
    tiled->Draw(Rect(100, 50, 300, 150));
    const auto quads = recorder.Primitives();
    ASSERT_EQ(quads.size(), 3u);
    // Edges rather than widths: tile i runs from columns[i] to columns[i + 1], so neighbours meet
    // without a gap.
    const float columns[4] = {100, 112, 288, 300};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(quads[i].mode, GL_QUADS);
        // Corners are listed from the lower left, counterclockwise with y pointing up. The other
        // quads in these tests use the same order.
        EXPECT_EQ(quads[i].xy, (std::vector<float>{columns[i], 50, columns[i + 1], 50, columns[i + 1], 150, columns[i], 150}))
            << "tile " << i;
    }
    tiled->Release();
}

TEST_F(DrawableTest, TilesScaleWithTheVirtualScreenAndMissingTileImagesAreLogged)
{
    hooks.SetScreen(512, 384);  // half the screen the tiles were drawn for
    // Here the first row and the last column are the variable ones, so the two corner tiles keep
    // their scaled size only along the other axis.
    auto* tiled = Evaluated<TiledImageDrawable>("tiledImage", R"(
corners
    left_bottom corner
    right_top corner
    center nowhere
    variableRow "*.."
    variableCol "..*"
image
    id corner
    file Interface/frame.tex
    width 12
    height 12
)");
    // A tile whose image cannot be found does not fail the Eval. It is logged and counts as a tile
    // of size 0, which is why the middle column below is empty.
    EXPECT_TRUE(log.Has("TiledImageDrawable: no image [nowhere]")) << log.All();
    // LayoutTiles fills one rectangle per tile position, present or not. Index 0 is the lower left
    // and 8 the upper right, row by row from the bottom.
    Rect layout[TiledImageDrawable::kTileCount];
    tiled->LayoutTiles(Rect(0, 0, 100, 100), layout);
    // Columns: left 6 (12 x 0.5), middle 0, right the rest; rows: top 6, bottom the rest.
    EXPECT_EQ(layout[0], Rect(0, 0, 6, 94));
    // The rest is 100 - 6 = 94: the right column is 94 wide from x = 6, and the top row is 6 high
    // from y = 94.
    EXPECT_EQ(layout[8], Rect(6, 94, 100, 100));
    tiled->Release();
}

// ---- Images ----

struct RegionCase {
    // Lines appended to the image node. They need the four-space indent to become its children.
    const char* keys;
    // Natural size after rotation and scale; a flip makes the size of its axis negative.
    float width, height;
    // Texture coordinates per corner, in the order of the drawn quad: lower left, lower right,
    // upper right, upper left.
    float u[4], v[4];
};

// DrawableTest already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ImageRegionTest : public DrawableTest, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(ImageRegionTest, RegionRotationFlipAndScaleGiveCoordinatesAndNaturalSize)
{
    const RegionCase& c = GetParam();
    const std::string text = std::string("image\n    file Interface/sample.tex\n") + c.keys;
    auto* image = Evaluated<ImageDrawable>("image", text.c_str());
    EXPECT_FLOAT_EQ(image->GetWidth(), c.width) << c.keys;
    EXPECT_FLOAT_EQ(image->GetHeight(), c.height) << c.keys;
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(image->GetTexCoordU()[i], c.u[i]) << c.keys << " corner " << i;
        EXPECT_FLOAT_EQ(image->GetTexCoordV()[i], c.v[i]) << c.keys << " corner " << i;
    }
    image->Release();
}

// Each quarter turn moves the coordinates on by one corner: at 90 degrees the lower left corner
// gets (0, 1), which was the upper left one's. Turns of 90 and 270 also swap width and height,
// while 45 is ignored. A region of width 0 falls back to the whole picture. In the last case a 32
// x 16 region turns into 16 x 32, and scale 2 makes it 32 x 64 without touching the coordinates.
INSTANTIATE_TEST_SUITE_P(
    Keys, ImageRegionTest,
    ::testing::Values(
        RegionCase{"", 64, 32, {0, 1, 1, 0}, {0, 0, 1, 1}},
        RegionCase{"    rotate 90\n", 32, 64, {0, 0, 1, 1}, {1, 0, 0, 1}},
        RegionCase{"    rotate 180\n", 64, 32, {1, 0, 0, 1}, {1, 1, 0, 0}},
        RegionCase{"    rotate 270\n", 32, 64, {1, 1, 0, 0}, {0, 1, 1, 0}},
        RegionCase{"    rotate 45\n", 64, 32, {0, 1, 1, 0}, {0, 0, 1, 1}},
        RegionCase{"    flip \"horizontal vertical\"\n", -64, -32, {1, 0, 0, 1}, {1, 1, 0, 0}},
        RegionCase{"    flip vertical\n", 64, -32, {0, 1, 1, 0}, {1, 1, 0, 0}},
        // y counts down from the picture's top: texels 8 to 24 are v 0.75 down to 0.25.
        RegionCase{"    x 16\n    y 8\n    width 32\n    height 16\n", 32, 16, {0.25f, 0.75f, 0.75f, 0.25f},
                   {0.25f, 0.25f, 0.75f, 0.75f}},
        RegionCase{"    x 16\n    y 8\n    width 0\n    height 16\n", 64, 32, {0, 1, 1, 0}, {0, 0, 1, 1}},
        RegionCase{"    x 16\n    y 8\n    width 32\n    height 16\n    rotate 90\n    scale 2\n", 32, 64,
                   {0.25f, 0.25f, 0.75f, 0.75f}, {0.75f, 0.25f, 0.25f, 0.75f}}));

TEST_F(DrawableTest, APartialImageDrawsAFractionOfItsRangeOverTheWholeRectangle)
{
    auto* image = Evaluated<ImageDrawable>("image", "image\n    file Interface/sample.tex\n    partial true\n");
    image->SetPartial(0.5f, 2.0f);  // y clamps to 1
    recorder.Clear();
    image->Draw(Rect(0, 0, 100, 100));
    const auto quads = recorder.Primitives();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].xy, (std::vector<float>{0, 0, 100, 0, 100, 100, 0, 100}));
    // Only the texture range shrinks: u stops at 0.5 while the quad keeps its full width, so the
    // left half of the picture is stretched to twice its width.
    EXPECT_EQ(quads[0].uv, (std::vector<float>{0, 0, 0.5f, 0, 0.5f, 1, 0, 1}));
    image->Release();
}

TEST_F(DrawableTest, KeepRatioCentresTheFittedImageAndDimmedHalvesTheColour)
{
    // The picture is 64 x 32, twice as wide as high. Fitted into 100 x 100 it becomes 100 x 50,
    // with (100 - 50) / 2 = 25 pixels free below and above.
    auto* image = Evaluated<ImageDrawable>("image", "image\n    file Interface/sample.tex\n    keepRatio true\n"
                                                   "    color \"#FF8040FF\"\n");
    recorder.Clear();
    image->Draw(Rect(0, 0, 100, 100));
    image->DrawDimmed(Rect(0, 0, 100, 100));
    const auto quads = recorder.Primitives();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].xy, (std::vector<float>{0, 25, 100, 25, 100, 75, 0, 75}));
    EXPECT_EQ(quads[0].color, (std::vector<float>{1, 128.0f / 255, 64.0f / 255, 1}));
    // Vector equality is exact. That works here because halving a float only changes its exponent,
    // so no rounding error creeps in.
    EXPECT_EQ(quads[1].color, (std::vector<float>{0.5f, 64.0f / 255, 32.0f / 255, 0.5f}));
    image->Release();
}

// ---- Borders ----

struct BorderCase {
    const char* border;      // the border node's text
    // In the cases below, states 1 and 2 bring a focus line on borders thicker than one line;
    // state 0 brings none.
    int state;
    bool pressed;
    int loops;               // focus lines
    int strips;              // bevel strips (two per line)
    int firstStripVertices;  // of the upper-left strip
    int secondStripVertices; // of the lower-right strip
    bool swapped;            // the upper-left strip in the lower-right colour
};

class BorderDrawTest : public DrawableTest, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(BorderDrawTest, FocusLinesAndBevelsFollowTheWidget)
{
    const BorderCase& c = GetParam();
    auto* border = Evaluated<BorderDrawable>("border", c.border);
    PlainWidget widget;
    // State and pressed flag must be set before Draw, which reads them through the widget. The
    // widget is a local that outlives the drawing, and the border is released before it goes out
    // of scope.
    widget.SetStateDirect(c.state);
    widget.pressed = c.pressed;
    border->SetWidget(&widget);
    recorder.Clear();
    border->Draw(Rect(10, 10, 50, 30));
    int loops = 0, strips = 0;
    // Keeps the strips in drawing order, so index 0 is the upper-left strip of the first bevel
    // line and index 1 its lower-right partner.
    std::vector<GlRecorder::Primitive> stripList;
    for (const auto& primitive : recorder.Primitives()) {
        // The primitive mode tells the two parts of a border apart: focus lines are closed loops,
        // bevel lines are open strips.
        if (primitive.mode == GL_LINE_LOOP) {
            ++loops;
            const float* focus = border->GetFocusColor();
            EXPECT_EQ(primitive.color, (std::vector<float>(focus, focus + 4)));
            // The first focus line runs round the widget's own space from (0, 0).
            if (loops == 1) {
                EXPECT_EQ(primitive.xy, (std::vector<float>{0, 0, 40, 0, 40, 20, 0, 20}));
            }
        } else if (primitive.mode == GL_LINE_STRIP) {
            ++strips;
            stripList.push_back(primitive);
        }
    }
    EXPECT_EQ(loops, c.loops) << c.border;
    // A fatal check, since the lines below index the first two strips. Every case expects at least
    // two.
    ASSERT_EQ(strips, c.strips) << c.border;
    // xy holds two floats per vertex. A full strip has three vertices, two sides joined at a
    // corner; a strip that has lost a side has two.
    EXPECT_EQ(static_cast<int>(stripList[0].xy.size()) / 2, c.firstStripVertices) << c.border;
    EXPECT_EQ(static_cast<int>(stripList[1].xy.size()) / 2, c.secondStripVertices) << c.border;
    const float* expected = c.swapped ? border->GetLowerRightColor() : border->GetUpperLeftColor();
    EXPECT_EQ(stripList[0].color, (std::vector<float>(expected, expected + 4))) << c.border;
    border->Release();
}

// Focus lines and bevel lines together make up the thickness: "flat" is 2 thick, so state 1 gives
// one loop and one bevel line (2 strips), and state 0 gives two bevel lines (4 strips). With thick
// 3 it is one loop and two bevel lines. A one-line border such as blackFlat keeps its bevel and
// shows no focus. "attached" drops the side it names: bottom shortens the lower-right strip, top
// the upper-left one.
INSTANTIATE_TEST_SUITE_P(
    Styles, BorderDrawTest,
    ::testing::Values(BorderCase{"border blackFlat\n", 1, false, 0, 2, 3, 3, false},
                      BorderCase{"border flat\n", 1, false, 1, 2, 3, 3, false},
                      BorderCase{"border flat\n", 0, false, 0, 4, 3, 3, false},
                      BorderCase{"border raised\n    attached bottom\n", 0, false, 0, 4, 3, 2, false},
                      BorderCase{"border raised\n    attached top\n", 0, false, 0, 4, 2, 3, false},
                      BorderCase{"border sunken\n", 2, true, 1, 2, 3, 3, true},
                      BorderCase{"border\n    color\n        thick 3\n", 1, false, 1, 4, 3, 3, false}));

TEST_F(DrawableTest, BorderStylesAndInsets)
{
    struct Case {
        const char* style;
        float upperLeft, lowerRight;
        int thickness;
    } cases[] = {{"flat", 0.5f, 0.5f, 2},    {"sunken", 0.5f, 1, 2}, {"thinGrayFlat", 0.4f, 0.4f, 1},
                 {"blackFlat", 0, 0, 1},     {"raised", 1, 0.5f, 2}, {"default", 1, 0.5f, 2},
                 {"Raised", 0, 0, 0}};
    // Style names are case sensitive: "Raised" is unknown and leaves a border of thickness 0, so
    // its colours are not compared.
    for (const Case& c : cases) {
        BorderDrawable border;
        border.SetStyle(c.style);
        EXPECT_EQ(border.GetThickness(), c.thickness) << c.style;
        if (c.thickness) {
            EXPECT_EQ(border.GetUpperLeftColor()[0], c.upperLeft) << c.style;
            EXPECT_EQ(border.GetLowerRightColor()[1], c.lowerRight) << c.style;
        }
        // The insets follow the thickness in screen pixels, so content placed inside them clears
        // the border at any interface scale.
        EXPECT_EQ(border.GetInsetX(), static_cast<float>(c.thickness) * device.GetUiScaleX()) << c.style;
        EXPECT_EQ(border.GetInsetY(), border.GetInsetX()) << c.style;
    }
    // Custom colours with their defaults; a drawable without a widget draws nothing.
    auto* custom = Evaluated<BorderDrawable>("border", "border\n    color\n        upperLeft \"#FF0000FF\"\n");
    // A colour block without "thick" still gives a border two lines thick.
    EXPECT_EQ(custom->GetThickness(), 2);
    EXPECT_EQ(custom->GetUpperLeftColor()[0], 1.0f);
    EXPECT_FLOAT_EQ(custom->GetLowerRightColor()[0], 125.0f / 255.0f);
    EXPECT_FLOAT_EQ(custom->GetFocusColor()[0], 8.0f / 255.0f);
    recorder.Clear();
    custom->Draw(Rect(0, 0, 10, 10));
    // Each primitive starts with a Begin, so a count of 0 means nothing at all was drawn.
    EXPECT_EQ(recorder.Count("Begin"), 0);
    custom->Release();
}

// ---- Text ----

class TextFitTest : public ::testing::Test {
protected:
    GlRecorder recorder;
    FontResources fonts{"text_fit"};
};

TEST_F(TextFitTest, ATextTooWideIsCutToEndInTwoDotsButTwoCharactersStayWhole)
{
    // Stops the test here if the fonts did not open, before a font pointer is used.
    ASSERT_TRUE(fonts.opened);
    Font* font = GetFont("default");
    const float white[4] = {1, 1, 1, 1};
    TextDrawable text(font, white, u"Championship", TextDrawable::kAlignLeft);
    float size[2];
    text.Measure(size);
    // Fits: unchanged.
    text.Draw(Rect(0, 0, size[0] + 1, 20));
    EXPECT_EQ(text.GetShownText(), u"Championship");
    // Half the width: the characters before (index - 2), then "..".
    const int index = font->HitTest(u"Championship", size[0] * 0.5f, nullptr);
    // Guards the expected string below: a negative index - 2 would turn into a huge unsigned
    // length, and substr would then return the whole text.
    ASSERT_GE(index, 2);
    text.Draw(Rect(0, 0, size[0] * 0.5f, 20));
    // With an index of 6, for example, this expects "Cham..": two more characters give way to make
    // room for the dots.
    EXPECT_EQ(text.GetShownText(), std::u16string(u"Championship").substr(0, index - 2) + u"..");
    // Two characters are never cut.
    text.SetText(u"WW");
    // Three pixels are too few for both letters, so the text is left overflowing rather than
    // replaced by dots alone.
    text.Draw(Rect(0, 0, 3, 20));
    EXPECT_EQ(text.GetShownText(), u"WW");
    // A fit is remembered, but not across a new text, width or font.
    text.SetText(u"Championship");
    text.Draw(Rect(0, 0, size[0] * 0.5f, 20));
    text.SetText(u"Cup");
    text.Draw(Rect(0, 0, size[0] * 0.5f, 20));
    // The width is the same as in the draw before, so a fit remembered by width alone would still
    // show the shortened "Championship".
    EXPECT_EQ(text.GetShownText(), u"Cup");
    text.SetText(u"Championship");
    text.Draw(Rect(0, 0, size[0] * 0.5f, 20));
    text.Draw(Rect(0, 0, size[0] + 1, 20));
    EXPECT_EQ(text.GetShownText(), u"Championship");
    Font* small = GetFont("default_small");
    text.Draw(Rect(0, 0, size[0] * 0.8f, 20));
    // Makes sure the text really is cut at this width in the first font; otherwise the check after
    // SetFont would prove nothing.
    ASSERT_NE(text.GetShownText(), u"Championship");
    text.SetFont(small);  // narrower: the whole text fits now
    text.Draw(Rect(0, 0, size[0] * 0.8f, 20));
    EXPECT_EQ(text.GetShownText(), u"Championship");
    small->Release();
    font->Release();
}

TEST_F(TextFitTest, TextEvalReadsItsKeysWithStyleFallback)
{
    ASSERT_TRUE(fonts.opened);
    LogCapture log;
    UiHooks hooks;
    // The root has three children: the text under test, the style it names and, at index 2, a text
    // with neither font nor style.
    DataNode* root = hooks.Load(R"(
staticText
    style caption
    str "Lap $str_none"
    align
        h right
        v top
style
    id caption
    font default_small
    color "#00FF00FF"
    shadow outline
staticText
    str "no font"
)");
    TextDrawable text;
    ASSERT_TRUE(text.Eval(root->ChildAt(0)));
    // The node itself has no font, so this name can only come from the style. Colour and shadow
    // are found the same way.
    EXPECT_STREQ(text.GetFont()->GetName(), "default_small");
    EXPECT_EQ(text.GetColor()[1], 1.0f);
    EXPECT_EQ(text.GetColor()[0], 0.0f);
    EXPECT_EQ(text.GetAlign(), TextDrawable::kAlignRight | TextDrawable::kAlignTop);
    EXPECT_EQ(text.GetShadow(), TextDrawable::kShadowOutline);
    // Only the literal start is compared, because what follows depends on how the $ name is looked
    // up.
    EXPECT_EQ(text.GetText().substr(0, 4), u"Lap ");
    TextDrawable fontless;
    // A font is required: without one, on the node or through a style, Eval fails and logs the
    // reason.
    EXPECT_FALSE(fontless.Eval(root->ChildAt(2)));
    EXPECT_TRUE(log.Has("TextDrawable: no font attribute")) << log.All();
}

// ---- Composites and colours ----

TEST_F(DrawableTest, ACompositeDrawsItsChildrenInOrderInsideItsRegion)
{
    // Region values are fractions of the rectangle passed to Draw: in 200 x 100, left 0.5 gives x
    // = 100 and top 0.5 gives y = 50. The image child has no file of its own and takes its data
    // from the node that ref names.
    auto* composite = Evaluated<CompositeDrawable>("composite", R"(
composite
    region
        left 0.5
        bottom 0
        right 1
        top 0.5
    color "#FF0000FF"
    image
        ref picture
image
    id picture
    file Interface/sample.tex
)");
    ASSERT_EQ(composite->GetChildren().size(), 2u);
    recorder.Clear();
    composite->Draw(Rect(0, 0, 200, 100));
    const auto quads = recorder.Primitives();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].color, (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(quads[0].xy, (std::vector<float>{100, 0, 200, 0, 200, 50, 100, 50}));
    EXPECT_EQ(quads[1].xy, quads[0].xy);
    // Eight values are four corners of u and v, so the second quad is the textured one and was
    // drawn over the colour.
    EXPECT_EQ(quads[1].uv.size(), 8u);

    // Colours: only images, only the first child, or every child.
    const float blue[4] = {0, 0, 1, 1};
    composite->SetImageColor(blue);
    EXPECT_EQ(static_cast<ImageDrawable*>(composite->GetChildren()[1])->GetColor()[2], 1.0f);
    // The colour child is still red: SetImageColor passes over children that are not images.
    EXPECT_EQ(static_cast<ColorDrawable*>(composite->GetChildren()[0])->GetColor()[0], 1.0f);
    const float green[4] = {0, 1, 0, 1};
    composite->SetFirstChildColorOnly(true);
    composite->SetColor(green);
    EXPECT_EQ(static_cast<ColorDrawable*>(composite->GetChildren()[0])->GetColor()[1], 1.0f);
    // The image keeps the blue it got above, so its green stays 0.
    EXPECT_EQ(static_cast<ImageDrawable*>(composite->GetChildren()[1])->GetColor()[1], 0.0f);

    // A clone shares the children.
    auto* clone = static_cast<CompositeDrawable*>(composite->Clone());
    EXPECT_EQ(clone->GetChildren(), composite->GetChildren());
    // One reference from each composite. Releasing the clone gives back its own, and the original
    // can still use its children.
    EXPECT_EQ(composite->GetChildren()[0]->RefCount(), 2);
    clone->Release();
    composite->Release();
}

TEST_F(DrawableTest, AFailingCompositeKeepsTheChildrenBeforeTheFailure)
{
    // The middle child refers to a node that does not exist, with a good child on either side of
    // it.
    DataNode* root = hooks.Load("composite\n    color \"#FFFFFFFF\"\n    image\n        ref none\n    color\n");
    CompositeDrawable composite;
    EXPECT_FALSE(composite.Eval(root->FirstChild()));
    EXPECT_TRUE(log.Has("no data for drawable image")) << log.All();
    // One child, not two: evaluation stops at the failure, so the colour after the image is not
    // added.
    EXPECT_EQ(composite.GetChildren().size(), 1u);
}

TEST_F(DrawableTest, ColourQuadsAndTheirDimmedLook)
{
    auto* color = Evaluated<ColorDrawable>("color", "color \"#80402000\"\n");
    recorder.Clear();
    color->Draw(Rect(1, 2, 3, 4));
    EXPECT_TRUE(color->DrawDimmed(Rect(1, 2, 3, 4)));
    const auto quads = recorder.Primitives();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].xy, (std::vector<float>{1, 2, 3, 2, 3, 4, 1, 4}));
    EXPECT_EQ(quads[0].color, (std::vector<float>{128.0f / 255, 64.0f / 255, 32.0f / 255, 0}));
    // The colour channels halve, but alpha becomes 0.5 although the colour's own alpha is 0, so a
    // fully transparent colour still shows when dimmed.
    EXPECT_EQ(quads[1].color, (std::vector<float>{64.0f / 255, 32.0f / 255, 16.0f / 255, 0.5f}));
    color->Release();
    // A value-less colour node is opaque black.
    DataNode bare("color");
    ColorDrawable black;
    const float red[4] = {1, 0, 0, 1};
    // Red is set first so that the black checked below can only have been written by Eval.
    black.SetColor(red);
    EXPECT_TRUE(black.Eval(&bare));
    EXPECT_EQ(black.GetColor()[0], 0.0f);
    EXPECT_EQ(black.GetColor()[3], 1.0f);
}

TEST_F(DrawableTest, TiledClonesShareTilesAndTheTabbedCloneIsTiled)
{
    auto* tabbed = Evaluated<TabbedImageDrawable>("tabbedImage", R"(
frame
    left edge
    top edge
    variableRow top
image
    id edge
    file Interface/frame.tex
)");
    ASSERT_NE(tabbed->GetTile(3), nullptr);
    WidgetDrawable* clone = tabbed->Clone();
    // The clone of a tabbed frame is a plain tiled image, so it must be cast to TiledImageDrawable
    // and not to the tabbed type.
    EXPECT_EQ(clone->GetKind(), WidgetDrawable::kTiledImage);
    EXPECT_EQ(static_cast<TiledImageDrawable*>(clone)->GetTile(3), tabbed->GetTile(3));
    EXPECT_EQ(static_cast<TiledImageDrawable*>(clone)->GetVariableRow(), 4);
    // The tile is held by both drawables; releasing the clone leaves it alive for the original.
    EXPECT_EQ(tabbed->GetTile(3)->RefCount(), 2);
    clone->Release();
    // The tabbed frame has no dimmed look of its own but says it drew one.
    recorder.Clear();
    EXPECT_TRUE(tabbed->DrawDimmed(Rect(0, 0, 100, 100)));
    EXPECT_EQ(recorder.Count("Begin"), 0);
    tabbed->Release();
}

TEST_F(DrawableTest, ATabFlushLeftLeavesAGapInTheTopRow)
{
    auto* tabbed = Evaluated<TabbedImageDrawable>("tabbedImage", R"(
frame
    left_top corner
    top corner
    right_top corner
    left corner
    center corner
    variableCol center
    variableRow center
image
    id corner
    file Interface/frame.tex
    width 10
    height 10
)");
    // The tab is 40 wide and 5 high and lies along the top edge from the frame's left corner. The
    // gap in the top row ends at its right end less its height, 40 - 5 = 35.
    tabbed->SetTab(Rect(0, 95, 40, 100), true);
    recorder.Clear();
    tabbed->Draw(Rect(0, 0, 200, 100));
    std::vector<std::vector<float>> drawn;
    for (const auto& quad : recorder.Primitives())
        drawn.push_back(quad.xy);
    // No bottom tiles: rows 0..0, 0..90 (the middle) and 90..100; columns 0..10, 10..190, 190..200.
    const std::vector<std::vector<float>> expected = {
        {0, 0, 10, 0, 10, 90, 0, 90},             // left, middle row
        {10, 0, 190, 0, 190, 90, 10, 90},         // centre, middle row
        {0, 90, 10, 90, 10, 95, 0, 95},           // the edge tile in the left top tile's place, up to the tab
        {35, 90, 190, 90, 190, 100, 35, 100},     // the top from the tab's end less its height
        {10, 90, 35, 90, 35, 95, 10, 95},         // the fill from the left tile's end to there, up to the tab
        {190, 90, 200, 90, 200, 100, 190, 100},   // right top
    };
    // Comparing the whole list also fixes the drawing order and shows that positions without a
    // tile, here the right one of the middle row, add no quad.
    EXPECT_EQ(drawn, expected);
    tabbed->Release();
}

}  // namespace
