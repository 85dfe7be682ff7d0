// How widgets read definitions: colours, the attribute lookup with style and "ref", and the
// drawable a definition names.
#include "core/DataNode.h"
#include "render/Font.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/CompositeDrawable.h"
#include "ui/ImageDrawable.h"
#include "ui/TextDrawable.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ui_test;

namespace {

// Fonts asked for by names the tests never opened are registered (empty) for the rest of the run;
// the registry is emptied when the program ends, so the leak checker sees every font freed.
class FontRegistryEnvironment : public ::testing::Environment {
public:
    // Runs once after the last test, not after each one, because the registered fonts are shared
    // between tests.
    void TearDown() override { ShutdownFonts(); }
};

// The initializer registers the environment before the tests start, which is the reason for a
// global here. GoogleTest owns the object and deletes it, so nothing else may.
const auto* const gFontRegistry = ::testing::AddGlobalTestEnvironment(new FontRegistryEnvironment);

// One text with the result expected from the parser and the four components it must write, also
// when it fails.
struct ColorCase {
    std::string text;
    bool wellFormed;
    float rgba[4];
};

class ParseColorTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ParseColorTest, ReadsNineCharacterHexTextsAndGivesOpaqueBlackForAnythingElse)
{
    const ColorCase& c = GetParam();
    // Exactly the text's bytes, so the sanitizer sees any read past them.
    const std::unique_ptr<char[]> bytes(new char[c.text.size()]);
    // No terminator is copied, so a parser that relies on one instead of the view's length reads
    // out of bounds.
    std::copy(c.text.begin(), c.text.end(), bytes.get());
    // -1 is no valid component, so one that the parser leaves unwritten shows up.
    float rgba[4] = {-1, -1, -1, -1};
    EXPECT_EQ(ParseColor(std::string_view(bytes.get(), c.text.size()), rgba), c.wellFormed);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(rgba[i], c.rgba[i]) << c.text << " component " << i;
}

// The first three texts are well formed; 80 in hex is 128, hence 128 / 255. The others fail by
// length, by a digit that isn't hex or by the missing "#". "#FF0000F-" goes wrong at its last
// character and must still give black, not the red read before it.
INSTANTIATE_TEST_SUITE_P(Texts, ParseColorTest,
                         ::testing::Values(ColorCase{"#FF000080", true, {1, 0, 0, 128.0f / 255.0f}},
                                           ColorCase{"#ff0000ff", true, {1, 0, 0, 1}},
                                           ColorCase{"#00FF00FF", true, {0, 1, 0, 1}},
                                           ColorCase{"#FF0000", false, {0, 0, 0, 1}},
                                           ColorCase{"#GG0000FF", false, {0, 0, 0, 1}},
                                           ColorCase{"#FF0000F-", false, {0, 0, 0, 1}},
                                           ColorCase{"#########", false, {0, 0, 0, 1}},
                                           ColorCase{"FF000080F", false, {0, 0, 0, 1}},
                                           ColorCase{"#FF000080 ", false, {0, 0, 0, 1}},
                                           ColorCase{"", false, {0, 0, 0, 1}}));

// The style "label" applies to label nodes by name, while "fancy" has to be asked for and names
// "label" in turn. The frame "x" is the target of the two "ref" backgrounds, one in a label and
// one in a window.
const char* const kDefinitions = R"(
style
    id label
    font big
    fgColor "#00FF00FF"
    border raised
style
    id fancy
    style label
    align center
frame
    id x
    file Interface/frame.tex
label
    id title
    text x
label
    id styled
    style fancy
label
    id stray
    style nothing
    text y
label
    id indirect
    background
        ref x
window
    id framed
    background
        ref x
)";

class AttributeTest : public ::testing::Test {
protected:
    // Loaded anew for each test, so what one test adds doesn't reach the next.
    AttributeTest() { hooks.Load(kDefinitions); }
    DataNode* Definition(const char* id) { return hooks.GetById("", id); }

    UiHooks hooks;
};

TEST_F(AttributeTest, AMissingAttributeComesFromTheStyleNamedLikeTheNode)
{
    // This node names no style, so the one whose id equals the node's own name, "label", fills the
    // gaps.
    DataNode* title = Definition("title");
    EXPECT_STREQ(GetWidgetAttributeText(title, "text", ""), "x");
    EXPECT_STREQ(GetWidgetAttributeText(title, "font", ""), "big");
    EXPECT_STREQ(GetWidgetAttributeText(title, "fgColor", ""), "#00FF00FF");
    // "align" is set in "fancy" but not in "label", so the caller's fallback comes back.
    EXPECT_STREQ(GetWidgetAttributeText(title, "align", "none"), "none");
}

TEST_F(AttributeTest, AStyleThatNamesNothingLeavesMissingAttributesMissing)
{
    DataNode* stray = Definition("stray");
    // The node is a label, but naming a style replaces the one found by node name, even when the
    // named one doesn't exist; otherwise "big" would be found here.
    EXPECT_EQ(GetWidgetAttribute(stray, "font"), nullptr);
    EXPECT_EQ(GetWidgetAttribute(stray, "fgColor"), nullptr);
    EXPECT_STREQ(GetWidgetAttributeText(stray, "text", ""), "y");
}

TEST_F(AttributeTest, OnlyOneLevelOfStyleIsFollowed)
{
    DataNode* styled = Definition("styled");
    EXPECT_STREQ(GetWidgetAttributeText(styled, "align", ""), "center");
    // "fancy" names "label" as its own style; that is not followed.
    EXPECT_EQ(GetWidgetAttribute(styled, "font"), nullptr);
}

TEST_F(AttributeTest, AnAttributeHoldingRefStandsForTheDefinitionOfThatId)
{
    // What comes back is the frame node itself, not a copy and not the "background" node that
    // holds the reference.
    EXPECT_EQ(GetWidgetAttribute(Definition("indirect"), "background"), Definition("x"));
    EXPECT_EQ(GetWidgetAttribute(Definition("framed"), "background"), Definition("x"));
    hooks.Load("label\n    id a\n    background\n        ref missing\n");
    // A reference that can't be resolved counts as a missing attribute; the node holding it is not
    // returned instead.
    EXPECT_EQ(GetWidgetAttribute(hooks.GetById("", "a"), "background"), nullptr);
}

TEST(CreateDrawableTest, TheFirstDrawableKeyInTheTestOrderDecidesTheKind)
{
    UiHooks hooks;
    // In the first two definitions the key that wins is written second, so the result can't come
    // from the order in the text.
    DataNode* root = hooks.Load(R"(
background
    image
        file none.tex
    color "#FF0000FF"
background
    staticText
        font default
    tiledImage
background
    border raised
)");
    WidgetDrawable* both = CreateDrawable(root->ChildAt(0));
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->GetKind(), WidgetDrawable::kColor);
    EXPECT_EQ(static_cast<ColorDrawable*>(both)->GetColor()[0], 1.0f);
    // The caller holds a reference to what CreateDrawable returns and gives it back with Release,
    // not with delete.
    both->Release();
    WidgetDrawable* tiled = CreateDrawable(root->ChildAt(1));
    ASSERT_NE(tiled, nullptr);
    EXPECT_EQ(tiled->GetKind(), WidgetDrawable::kTiledImage);
    tiled->Release();
    // "border" is read by the widget, not here.
    EXPECT_EQ(CreateDrawable(root->ChildAt(2)), nullptr);
}

TEST(CreateDrawableTest, FailuresAreLoggedAndGiveNull)
{
    LogCapture log;
    UiHooks hooks;
    DataNode* root = hooks.Load(R"(
label
    composite
        image
            file a.tex
        foo
label
    image
        ref missing
label
    image
        scale 2
)");
    // One part that can't be made refuses the composite as a whole, although an image stands
    // before it.
    EXPECT_EQ(CreateDrawable(root->ChildAt(0)), nullptr);
    EXPECT_TRUE(log.Has("can't create foo for composite")) << log.All();
    EXPECT_TRUE(log.Has("Widget failed to Eval().")) << log.All();
    EXPECT_EQ(CreateDrawable(root->ChildAt(1)), nullptr);
    EXPECT_TRUE(log.Contains("Could not find drawable data 'image' in 'label")) << log.All();
    // The image has a "scale" but no "file", and without a file there is nothing to draw.
    EXPECT_EQ(CreateDrawable(root->ChildAt(2)), nullptr);
    EXPECT_TRUE(log.Has("ImageDrawable: no file attribute")) << log.All();
}

TEST(NewWidgetDrawableTest, MakesEmptyDrawablesByTypeName)
{
    // Type names as definitions write them, paired with the kind that the new drawable must
    // report.
    const struct {
        const char* type;
        int kind;
    } cases[] = {{"color", WidgetDrawable::kColor},           {"staticText", WidgetDrawable::kText},
                 {"image", WidgetDrawable::kImage},           {"tiledImage", WidgetDrawable::kTiledImage},
                 {"tabbedImage", WidgetDrawable::kTabbedImage}, {"border", WidgetDrawable::kBorder},
                 {"composite", WidgetDrawable::kComposite}};
    for (const auto& c : cases) {
        WidgetDrawable* drawable = NewWidgetDrawable(c.type);
        ASSERT_NE(drawable, nullptr) << c.type;
        EXPECT_EQ(drawable->GetKind(), c.kind) << c.type;
        drawable->Release();
    }
    // An unknown name, a name in the wrong case and a null name each give null, so callers have to
    // check the result.
    EXPECT_EQ(NewWidgetDrawable("material"), nullptr);
    EXPECT_EQ(NewWidgetDrawable("Color"), nullptr);
    EXPECT_EQ(NewWidgetDrawable(nullptr), nullptr);
    // A text drawable whose data gives no colour draws white.
    auto* text = static_cast<TextDrawable*>(NewWidgetDrawable("staticText"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(text->GetColor()[i], 1.0f);
    text->Release();
}

TEST(CompositeDrawableTest, ACompositeThatHoldsItselfIsRefusedInsteadOfRecursing)
{
    LogCapture log;
    UiHooks hooks;
    // The composite's "ref" leads back to the node that contains it, so following it blindly would
    // never end.
    hooks.Load(R"(
loop
    composite
        ref loop
    id loop
)");
    auto* composite = new CompositeDrawable();
    EXPECT_FALSE(composite->Eval(hooks.GetById("", "loop")));
    EXPECT_TRUE(log.Contains("CompositeDrawable: composite holds itself")) << log.All();
    // A failed Eval doesn't free the drawable; the reference is still the test's to give back.
    composite->Release();
}

TEST(CompositeDrawableTest, ChainsOfCompositesStopAtTheNestingLimit)
{
    LogCapture log;
    UiHooks hooks;
    std::string text;
    // Builds c0 to c29, each holding a composite that refers to the next. The last one names c30,
    // which doesn't exist, but the limit of sixteen stops the descent well before that.
    for (int i = 0; i < 30; ++i)
        text += "c\n    composite ( ref c" + std::to_string(i + 1) + " )\n    id c" + std::to_string(i) + "\n";
    hooks.Load(text);
    auto* composite = new CompositeDrawable();
    // The failure deep in the chain travels back up through each level, so the outermost Eval
    // returns false as well.
    EXPECT_FALSE(composite->Eval(hooks.GetById("", "c0")));
    // The sixteen composites that could nest each report the one inside it that could not.
    EXPECT_EQ(log.Count("can't eval drawable composite"), CompositeDrawable::kMaxNesting) << log.All();
    EXPECT_TRUE(log.Contains("CompositeDrawable: composites nested too deeply")) << log.All();
    composite->Release();
}

}  // namespace
