// The reward widget and list over the game's own UI definitions and English texts: where each
// kind of reward puts its icon, what the session says a reward gives, the list's order and gaps,
// selection swapping only the background, and the definitions' errors.

#include "tests/screens/ScreensTestSupport.h"
#include "tests/support/TestPaths.h"

#include "core/IdCatalog.h"
#include "device/GlDevice.h"
#include "net/ProtocolRecords.h"
#include "screens/RewardWidget.h"
#include "tests/support/GlTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace screens_test;

namespace {

// Builds reward records from bare numbers, hands them to reward widgets, a reward list and the
// session, and compares the bounds, texts, backgrounds and children that result. The fixture
// registers both widget classes and fills the id catalogue before each test, because evaluating
// definitions and describing rewards come after that. A widget is evaluated against a definition
// first and given its reward second; the definition is either parsed from text in the test or
// looked up as a template through the hooks. Payload numbers left out of a record are zero.
RewardRecord Reward(std::int32_t kind, std::int32_t p0 = 0, std::int32_t p1 = 0, std::int32_t p2 = 0,
                    std::int32_t p3 = 0)
{
    RewardRecord reward;
    reward.kind = kind;
    reward.payload[0] = p0;
    reward.payload[1] = p1;
    reward.payload[2] = p2;
    reward.payload[3] = p3;
    return reward;
}

// Set-up and tear-down are chained by hand to GlTestOf: its SetUp runs before anything here and
// its TearDown after everything here, so the fixture's own work happens while the device test base
// is up.
class RewardWidgetTest : public GlTestOf<GlDevice>, public ScreenScope {
public:
    void SetUp() override
    {
        GlTestOf<GlDevice>::SetUp();
        // The names registered here are the same type words the tests pass to hooks.GetById when
        // they fetch the templates.
        ClassFactory::Register(map, "reward", &CreateInstance<Widget, RewardWidget>);
        ClassFactory::Register(map, "rewardList", &CreateInstance<Widget, RewardListWidget>);
        // The copy has to come before the load, which names the file relative to the resource
        // directory. Overwriting matters because this runs before each test: copy_file would
        // otherwise throw on a file left by the previous one.
        fs::copy_file(GameSourcePath("/Asset/Data/id.g"), "Resource/Data/id.g", fs::copy_options::overwrite_existing);
        ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    }
    void TearDown() override
    {
        // The catalogue is reached through static calls, so its entries would outlast this fixture
        // object if they were not cleared.
        IdCatalog::Clear();
        GlTestOf<GlDevice>::TearDown();
    }
    // The caller owns the returned node. A parse failure is recorded without ending the test, and
    // the node is returned even then.
    std::unique_ptr<DataNode> Parse(const char* text)
    {
        auto node = std::make_unique<DataNode>("reward");
        EXPECT_TRUE(node->ParseBuffer(text, std::strlen(text)));
        return node;
    }
};

TEST_F(RewardWidgetTest, MoneyAndLicenceIconsStandSquareInTheMiddleCarsAndPartsFillTheBounds)
{
    auto definition = Parse("bounds ( x 0, y 0, width 300, height 60 )\n"
                            "imageBounds ( x 10, y 5, width 100, height 50 )\n"
                            "textBounds ( x 120, y 0, width 180, height 60 )\n"
                            "normalBg ( color \"#202020FF\" )\n"
                            "textFormat ( font default )\n");
    struct Case {
        const char* name;
        RewardRecord reward;
        // Expected left and right edges of the icon's bounds; the top and bottom are the same for
        // each case and are checked as constants.
        float x0, x1;
        bool icon;
    };
    // The image bounds are 100 wide and 50 high, starting at x 10. A square icon takes the height
    // as its side, which leaves 50 of the width, 25 on each side: 10 + 25 = 35 to 35 + 50 = 85.
    // The other kinds keep the whole width, 10 to 110, even where no icon is made.
    const Case cases[] = {
        {"money", Reward(1, 500), 35.0f, 85.0f, true},
        {"licence", Reward(2, 3), 35.0f, 85.0f, true},
        {"car", Reward(3, 101, 7), 10.0f, 110.0f, false},   // the sample car names no icon file
        {"part", Reward(4, 9, 0, 5, 2), 10.0f, 110.0f, true},
        {"part unlock", Reward(6, 0, 101, 1, 1), 10.0f, 110.0f, true},
        {"quest reward", Reward(7, 1), 10.0f, 110.0f, false},
        {"extension points", Reward(8, 40), 10.0f, 110.0f, false},
        {"unknown kind", Reward(42), 10.0f, 110.0f, false},
    };
    RewardWidget widget;
    widget.Eval(definition.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // After a square icon, a wide one goes back to the full bounds, and back again.
        widget.SetReward(Reward(1, 1), 0);
        widget.SetReward(c.reward, 2);
        EXPECT_FLOAT_EQ(widget.GetCurrentImageBounds().min.x, c.x0);
        EXPECT_FLOAT_EQ(widget.GetCurrentImageBounds().max.x, c.x1);
        EXPECT_FLOAT_EQ(widget.GetCurrentImageBounds().min.y, 5.0f);
        EXPECT_FLOAT_EQ(widget.GetCurrentImageBounds().max.y, 55.0f);
        EXPECT_EQ(widget.GetIcon() != nullptr, c.icon);
        EXPECT_EQ(widget.GetSelectable(), 2);
    }
    // Checked once after all the cases: moving the icon's bounds must leave the text's bounds
    // where the definition put them.
    EXPECT_FLOAT_EQ(widget.GetTextBounds().min.x, 120.0f);
}

TEST_F(RewardWidgetTest, TheSessionSaysWhatEachRewardGives)
{
    struct Case {
        RewardRecord reward;
        const char16_t* text;
    };
    // For a part (kind 4) the third number picks the part type and the fourth the part: 5 and 2
    // give "Engine (Turbo engine)". A fourth number of 0 drops the brackets, while one that is not
    // found, 999, shows as "?". An unknown car also becomes "?", and kinds with no wording of
    // their own, such as -1, fall back to "A reward".
    const Case cases[] = {
        {Reward(1, 1820), u"1820 money"},
        {Reward(2, 1), u"The Beginner licence"},
        {Reward(3, 101, 7), u"The car Sample Coupe"},
        {Reward(5, 101), u"The Sample Coupe unlocked for sale"},
        {Reward(4, 9, 0, 5, 2), u"A part: Engine (Turbo engine)"},
        {Reward(4, 9, 101, 21, 999), u"A part: Paint (?)"},
        {Reward(4, 9, 0, 5, 0), u"A part: Engine"},
        {Reward(6, 0, 101, 1, 3), u"Tyres (Hatchback tyres) unlocked for sale"},
        {Reward(3, 999), u"The car ?"},
        {Reward(8, 40), u"40 extension points"},
        {Reward(7, 3), u"A reward"},
        {Reward(-1), u"A reward"},
    };
    const GameSession* session = GetGameSession();
    ASSERT_NE(session, nullptr);
    for (const Case& c : cases) {
        // The kind alone does not identify a row, since three rows share kind 4 and two share kind
        // 3; the compared texts tell those apart.
        SCOPED_TRACE(c.reward.kind);
        EXPECT_EQ(session->DescribeReward(c.reward), c.text);
    }
    // The widget shows the same text.
    auto definition = Parse("bounds ( x 0, y 0, width 300, height 40 )\ntextFormat ( font default )\n");
    RewardWidget widget;
    widget.Eval(definition.get());
    widget.SetReward(Reward(1, 75), 0);
    EXPECT_EQ(widget.GetText(), u"75 money");
}

TEST_F(RewardWidgetTest, SelectingSwapsOnlyTheBackground)
{
    RewardWidget widget;
    widget.Eval(hooks.GetById("reward", "rewardTemplate"));
    widget.SetReward(Reward(1, 100), 1);
    ASSERT_NE(widget.GetNormalBackground(), nullptr);
    ASSERT_NE(widget.GetSelectedBackground(), nullptr);
    // Bounds, text and icon are remembered before the first selection. The icon is compared by
    // pointer, so building an equal icon anew would fail the test as well.
    const Rect image = widget.GetCurrentImageBounds();
    const std::u16string text = widget.GetText();
    WidgetDrawable* icon = widget.GetIcon();
    EXPECT_EQ(widget.GetBackground(), widget.GetNormalBackground());
    widget.SetSelected(true);
    EXPECT_TRUE(widget.IsSelected());
    EXPECT_EQ(widget.GetBackground(), widget.GetSelectedBackground());
    widget.SetSelected(false);
    EXPECT_EQ(widget.GetBackground(), widget.GetNormalBackground());
    EXPECT_EQ(widget.GetIcon(), icon);
    EXPECT_EQ(widget.GetText(), text);
    EXPECT_FLOAT_EQ(widget.GetCurrentImageBounds().min.x, image.min.x);
    EXPECT_FLOAT_EQ(widget.GetCurrentImageBounds().max.x, image.max.x);
    EXPECT_EQ(widget.GetSelectable(), 1);
}

TEST_F(RewardWidgetTest, AListShowsRewardZeroOnTopSeparatedByTheGap)
{
    RewardListWidget list;
    list.Eval(hooks.GetById("rewardList", "rewardListTemplate"));
    ASSERT_TRUE(list.HasTemplate());
    EXPECT_FLOAT_EQ(list.GetGap(), 2.0f);
    const RewardRecord rewards[] = {Reward(1, 10), Reward(1, 20), Reward(1, 30)};
    list.SetRewards(3, rewards);
    ASSERT_EQ(list.GetChildren().size(), 3u);
    // Indexed by the reward's place in the input, not by the child's place in the list, so the
    // test does not depend on the order of GetChildren.
    float lower[3] = {};
    for (Widget* child : list.GetChildren()) {
        auto* reward = dynamic_cast<RewardWidget*>(child);
        ASSERT_NE(reward, nullptr);
        EXPECT_EQ(reward->GetSelectable(), 0);
        EXPECT_FLOAT_EQ(reward->GetHeight(), 40.0f);
        const std::u16string text = reward->GetText();
        // The text is what ties a child to its reward. An unexpected text gives -1, and the
        // assertion below stops the test before that could index the array.
        const int index = text == u"10 money" ? 0 : text == u"20 money" ? 1 : text == u"30 money" ? 2 : -1;
        ASSERT_GE(index, 0) << std::string(text.begin(), text.end());
        lower[index] = reward->GetBounds().min.y;
    }
    // Measured from the last reward's lower edge: 84, 42, 0.
    EXPECT_FLOAT_EQ(lower[0] - lower[2], 84.0f);
    // One step is the height of 40 plus the gap of 2, so reward 1 lies 42 above reward 2 and
    // reward 0 lies 84 above it. A larger y is higher up.
    EXPECT_FLOAT_EQ(lower[1] - lower[2], 42.0f);

    // A new set replaces the old one; an empty set leaves none.
    list.SetRewards(1, rewards);
    EXPECT_EQ(list.GetChildren().size(), 1u);
    list.SetRewards(0, rewards);
    EXPECT_TRUE(list.GetChildren().empty());
}

TEST_F(RewardWidgetTest, DefinitionsWithoutTextOrTemplateSayWhatIsMissing)
{
    // Leaves out both textFormat and imageBounds, so one definition covers the missing text and
    // the fallback for the icon's bounds.
    auto noText = Parse("bounds ( x 0, y 0, width 300, height 40 )\n");
    RewardWidget widget;
    widget.Eval(noText.get());
    // The missing attribute is logged during Eval, and the widget still accepts a reward
    // afterwards; its text just stays empty.
    EXPECT_TRUE(log.Has("reward widget must have text attribute.")) << log.All();
    widget.SetReward(Reward(1, 5), 0);
    EXPECT_TRUE(widget.GetText().empty());
    // Without image bounds the icon takes the widget's own.
    EXPECT_FLOAT_EQ(widget.GetImageBounds().max.x, 300.0f);

    // The id is given because the logged message names the list by it.
    auto noTemplate = Parse("id bareList\nbounds ( x 0, y 0, width 300, height 100 )\n");
    RewardListWidget list;
    list.Eval(noTemplate.get());
    EXPECT_TRUE(log.Has("RewardListWidget(bareList) does not have template field.")) << log.All();
    EXPECT_FALSE(list.HasTemplate());
    const RewardRecord rewards[] = {Reward(1, 10)};
    list.SetRewards(1, rewards);   // widgets from no template: no text, no crash
    EXPECT_EQ(list.GetChildren().size(), 1u);
}

}  // namespace
