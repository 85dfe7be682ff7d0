// The spin's stepping at its ends, its keyboard moves and its arrows' visibility; the gauge's lit
// segments over straight and reversed ranges and its segment layout; the two-value gauge's bars.

#include "core/DataNode.h"
#include "render/Animation.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ButtonWidget.h"
#include "ui/GaugeWidgets.h"
#include "ui/LabelWidget.h"
#include "ui/SpinWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui_test;

namespace {

class SpinGaugeTest : public ::testing::Test {
protected:
    SpinGaugeTest() { hooks.SetScreen(1024, 768); }
    // The widgets are deleted in the destructor body, while hooks, fonts and recorder still exist.
    ~SpinGaugeTest() override { window.DeleteChildren(); }

    // Creates the widget directly, without a factory map, and puts it under the window before
    // evaluating the text, so it already has a parent while it reads its definition. The window
    // deletes it later; callers just borrow the pointer.
    template <class T>
    T* Make(const char* text)
    {
        DataNode* root = hooks.Load(text);
        auto* widget = new T();
        window.AddChild(widget, false);
        widget->Eval(root->LastChild());
        return widget;
    }

    LogCapture log;
    GlRecorder recorder;
    FontResources fonts{"spingauge"};
    UiHooks hooks;
    WindowWidget window;
};

// The values 3, 5 and 7 differ from the indexes 0, 1 and 2, so a value taken for an index would
// show. The middle item starts selected, which leaves one step to either side.
constexpr const char* kSpin = R"(
spin
    id laps
    bounds ( x 0, y 0, width 160, height 20 )
    label ( font default )
    item ( text "three", value 3 )
    item ( text "five", value 5, selected )
    item ( text "seven", value 7 )
    action ( lapsChanged )
)";

TEST_F(SpinGaugeTest, ArrowsStepUntilTheEndsAndOnlyAChangeFiresTheAction)
{
    auto* spin = Make<SpinWidget>(kSpin);
    EXPECT_EQ(spin->GetSelection(), 1);
    EXPECT_EQ(spin->GetLabel()->GetText(), u"five");
    // Right twice (the second at the last item), then left three times.
    struct Step {
        bool right;
        int selection;
        std::size_t actions;
    };
    // The actions column is a running total, not a number per click. From item 1 the first right
    // click gives item 2 and total 1; the second is stopped at the end, so both numbers stay.
    const Step steps[] = {{true, 2, 1}, {true, 2, 1}, {false, 1, 2}, {false, 0, 3}, {false, 0, 3}};
    for (const Step& step : steps) {
        ButtonWidget* button = step.right ? spin->GetRightButton() : spin->GetLeftButton();
        button->Click();
        EXPECT_EQ(spin->GetSelection(), step.selection);
        EXPECT_EQ(hooks.actions.size(), step.actions);
    }
    EXPECT_EQ(hooks.actions.back(), "lapsChanged");
    EXPECT_EQ(spin->GetLabel()->GetText(), u"three");

    spin->SelectValue("7");
    EXPECT_EQ(spin->GetSelection(), 2);
    // An unknown value falls back to item 0, while FindItemByText answers -1 for an unknown text.
    // None of these calls sends an action, so the total stays 3.
    spin->SelectValue("unknown");
    EXPECT_EQ(spin->GetSelection(), 0);
    EXPECT_EQ(spin->FindItemByText(u"seven"), 2);
    EXPECT_EQ(spin->FindItemByText(u"nine"), -1);
    EXPECT_EQ(hooks.actions.size(), 3u);

    // Keyboard moves step only while focused, and fire nothing.
    EXPECT_FALSE(spin->HandleAnchorMove(1, 0));
    spin->SetState(Widget::kStatePushed);
    EXPECT_TRUE(spin->GetRightButton()->IsVisible());
    EXPECT_TRUE(spin->HandleAnchorMove(1, 0));
    // A move across the spin is reported as handled but leaves the selection at 1.
    EXPECT_TRUE(spin->HandleAnchorMove(0, 1));
    EXPECT_EQ(spin->GetSelection(), 1);
    EXPECT_EQ(hooks.actions.size(), 3u);
    spin->SetState(Widget::kStateNormal);
    EXPECT_FALSE(spin->GetRightButton()->IsVisible());
}

TEST_F(SpinGaugeTest, ASpinWithoutItemsLogsAndNeverSteps)
{
    auto* spin = Make<SpinWidget>("spin ( id empty, bounds ( x 0, y 0, width 100, height 20 ), action ( changed ) )\n");
    EXPECT_TRUE(log.Has("SpinWidget(empty) has no item.")) << log.All();
    spin->GetRightButton()->Click();
    spin->GetLeftButton()->Click();
    // Without items the selection stays at 0 whatever is asked for, so a selection of 0 does not
    // prove that an item exists.
    spin->SetSelection(3);
    spin->SelectValue("x");
    EXPECT_EQ(spin->GetSelection(), 0);
    EXPECT_TRUE(hooks.actions.empty());
}

TEST_F(SpinGaugeTest, GaugeLightsSegmentsUpToTheValueFromEitherEnd)
{
    struct Case {
        const char* range;
        float value;
        int lit;  // the highest lit segment; -1 none
    };
    // With ten segments over 0 to 100, the value 5 is half a segment and lights index 0, and 85
    // lights 8. Over the reversed range the half counts upwards instead: 95 gives 1 and 5 gives
    // 10. A value of 0 lights nothing in either direction. With low equal to high, 50 gives -1 and
    // 60 gives 10.
    const Case cases[] = {
        {"low 0, high 100", 0, -1},  {"low 0, high 100", -5, -1}, {"low 0, high 100", 5, 0},
        {"low 0, high 100", 85, 8},  {"low 0, high 100", 90, 9},  {"low 0, high 100", 150, 10},
        {"low 100, high 0", 5, 10},  {"low 100, high 0", 95, 1},  {"low 100, high 0", 0, -1},
        {"low 50, high 50", 50, -1}, {"low 50, high 50", 60, 10},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("gauge ( bounds ( x 0, y 0, width 20, height 100 ), properties ( step 10, value ( ") +
                                 c.range + " ), color ( low \"#00FF00FF\", high \"#FF0000FF\" ) ) )\n";
        auto* gauge = Make<GaugeWidget>(text.c_str());
        gauge->SetValue(c.value);
        EXPECT_EQ(gauge->GetLit(), c.lit) << c.range << " value " << c.value;
        recorder.Clear();
        gauge->DrawContent();
        // Segments are drawn from index 0 through the lit one, with one Begin each, so the count
        // is lit + 1. A lit of 10 is already past the last index, 9, and the ten existing segments
        // cap the count.
        EXPECT_EQ(recorder.Count("Begin"), std::min(c.lit + 1, 10)) << c.range << " value " << c.value;
    }
}

TEST_F(SpinGaugeTest, SegmentsStackLargeBelowAndPixelSnappedAbove)
{
    // Seven segments in 100 units of a 768-unit-high screen (one pixel is one unit when the
    // device is missing): the bottom three larger, the top four whole pixels.
    auto* gauge = Make<GaugeWidget>("gauge ( bounds ( x 0, y 0, width 20, height 100 ), properties ( step 7, value ( low 0, high 7 ), color ( low \"#00FF00FF\", high \"#FF0000FF\" ) ) )\n");
    ASSERT_EQ(gauge->GetCount(), 7);
    // Six gaps of 1 leave 94 units for seven segments, about 13.4 each. In whole pixels that is 13
    // for the upper four, and the remaining 94 - 52 = 42 goes to the lower three, 14 each.
    const float small = gauge->GetSegmentRect(6).Height();
    EXPECT_FLOAT_EQ(small, std::floor(small));
    EXPECT_LT(small, (100.0f - 6.0f) / 7.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(gauge->GetSegmentRect(i).Height(), small) << i;
    for (int i = 3; i < 7; ++i)
        EXPECT_FLOAT_EQ(gauge->GetSegmentRect(i).Height(), small) << i;
    EXPECT_NEAR(gauge->GetSegmentRect(6).max.y, 100.0f, 0.01f);
    EXPECT_FLOAT_EQ(gauge->GetSegmentRect(1).min.y, gauge->GetSegmentRect(0).max.y + 1.0f);
    // Without "properties" a gauge has nothing to light; more than ten steps are cut to ten.
    auto* bare = Make<GaugeWidget>("gauge ( bounds ( x 0, y 0, width 20, height 100 ) )\n");
    bare->SetValue(50);
    EXPECT_EQ(bare->GetLit(), -1);
    auto* many = Make<GaugeWidget>("gauge ( properties ( step 40 ) )\n");
    EXPECT_EQ(many->GetCount(), 10);
}

TEST_F(SpinGaugeTest, Gauge2DrawsTheDifferenceInTheOverOrUnderColour)
{
    auto* gauge = Make<Gauge2Widget>(R"(
gauge2 ( bounds ( x 0, y 0, width 200, height 10 ), fgColor "#0000FFFF",
         overColor "#00FF00FF", underColor "#FF0000FF", blinkColor "#FFFFFFFF" )
)");
    struct Case {
        float v1, v2;
        bool blinking;
        std::vector<std::vector<float>> bars;  // x0, x1, r, g, b per bar
    };
    // No range is given, and 0 to 100 across 200 units doubles a value: 40 ends at 80 and 60 at
    // 120. For 60 and 40 the main bar reaches 120 and the red part is drawn after it, over 80 to
    // 120, so the order of the bars matters.
    const Case cases[] = {
        {40, 60, false, {{0, 80, 0, 0, 1}, {80, 120, 0, 1, 0}}},
        {60, 40, false, {{0, 120, 0, 0, 1}, {80, 120, 1, 0, 0}}},
        {40, 60, true, {{0, 120, 1, 1, 1}}},
        {-20, 150, false, {{0, 200, 0, 1, 0}}},   // clamped to 0 and 100
    };
    for (const Case& c : cases) {
        gauge->SetValues(c.v1, c.v2, false);
        // Blinking is switched on by calling the animation callback directly. The matching end
        // call at the bottom of the loop is needed, or the next case would start out blinking.
        if (c.blinking)
            gauge->OnAnimationStart(nullptr);
        recorder.Clear();
        gauge->DrawContent();
        std::vector<std::vector<float>> bars;
        for (const GlRecorder::Primitive& p : recorder.Primitives()) {
            // xy holds x and y in turn, so a step of 2 picks out the x values and reduces a
            // primitive to its left and right edges.
            float lo = 1e9f, hi = -1e9f;
            for (std::size_t i = 0; i < p.xy.size(); i += 2) {
                lo = std::min(lo, p.xy[i]);
                hi = std::max(hi, p.xy[i]);
            }
            bars.push_back({lo, hi, p.color[0], p.color[1], p.color[2]});
        }
        EXPECT_EQ(bars, c.bars) << c.v1 << " " << c.v2;
        if (c.blinking)
            gauge->OnAnimationEnd(nullptr);
    }
    // An empty range divides by nothing: everything sits at the minimum.
    auto* flat = Make<Gauge2Widget>("gauge2 ( bounds ( x 0, y 0, width 200, height 10 ), minValue 5, maxValue 5 )\n");
    flat->SetValues(5, 5, false);
    recorder.Clear();
    flat->DrawContent();
    EXPECT_EQ(recorder.Count("Begin"), 0);
}

}  // namespace
