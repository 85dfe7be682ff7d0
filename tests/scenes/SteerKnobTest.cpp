// The mouse-steering knob the race and the licence tests share: its gauge window opens only while
// the mouse steers, the knob stands at the gauge's middle when straight and at either end at full
// lock (left is positive), and a gauge without its knob is named in the log and not built.

#include "core/DataNode.h"
#include "scenes/hud/SteerKnob.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace ui_test;

namespace {

// The gauge spans x 6..174 of its window, the knob is 16 wide.
const char* const kGaugeWindow =
    "window ( id steerGaugeWin, bounds ( x 316, y 150, width 180, height 30 ), "
    "label ( id steerGauge, bounds ( x 6, y 9, width 168, height 12 ) ), "
    "label ( id steerKnob, bounds ( x 82, y 3, width 16, height 24 ) ) )";
const char* const kGaugeWithoutKnob =
    "window ( id steerGaugeWin, bounds ( x 316, y 150, width 180, height 30 ), "
    "label ( id steerGauge, bounds ( x 6, y 9, width 168, height 12 ) ) )";

class SteerKnobTest : public ::testing::Test {
protected:
    SteerKnobTest()
    {
        RegisterWidgetClasses(classes);
        SetWidgetFactoryMap(&classes);
        hooks.SetScreen(1024, 768);
    }
    ~SteerKnobTest() override
    {
        hooks.GetWindowManager()->Clear();
        SetWidgetFactoryMap(nullptr);
    }

    void Load(const char* text)
    {
        DataNode* root = hooks.Load(text);
        for (DataNode* node = root->FirstChild(); node; node = node->Next()) {
            auto* window = dynamic_cast<WindowWidget*>(CreateWidget(node->Name()));
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(hooks.GetWindowManager()->LoadTopLevelWindow(node, window));
            hooks.GetWindowManager()->OpenWindow(window);
        }
        hooks.GetWindowManager()->Draw();
    }
    static std::unique_ptr<DataNode> Bindings(const char* text)
    {
        auto tree = std::make_unique<DataNode>("input");
        tree->ParseBuffer(text, std::strlen(text));
        return tree;
    }
    bool GaugeOpen()
    {
        WindowManager& windows = *hooks.GetWindowManager();
        WindowWidget* window = windows.FindWindow("steerGaugeWin");
        return window && (windows.IsWindowOpen(window) || windows.IsPending(window));
    }
    float KnobCentre() { return 0.5f * (Knob().min.x + Knob().max.x); }
    const Rect& Knob() { return hooks.GetWindowManager()->FindWidget("steerKnob")->GetBounds(); }

    WidgetFactoryMap classes;
    LogCapture log;
    GlRecorder recorder{GlRecorder::Mode::Count};
    UiHooks hooks;
};

TEST_F(SteerKnobTest, TheKnobFollowsTheMouseAcrossItsGauge)
{
    Load(kGaugeWindow);
    const auto mouse = Bindings("steer ( keyboard ( inc left, dec right ), mouse ( axis x, speed 2 ) )");
    SteerKnob knob;
    ASSERT_TRUE(knob.Build(*hooks.GetWindowManager(), mouse.get()));
    EXPECT_TRUE(knob.IsMouseSteering());
    EXPECT_TRUE(GaugeOpen());
    const float width = Knob().max.x - Knob().min.x;
    const struct {
        float axis;
        float centre;   // the knob's centre along its window
    } cases[] = {
        {0.0f, 90.0f},     // straight: the gauge's middle
        {1.0f, 14.0f},     // full left: the knob's left edge on the gauge's left end
        {-1.0f, 166.0f},   // full right
        {0.5f, 52.0f},
        {3.0f, 14.0f},     // beyond full lock: held at the end
        {-3.0f, 166.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axis);
        knob.Update(c.axis);
        EXPECT_FLOAT_EQ(KnobCentre(), c.centre);
        EXPECT_FLOAT_EQ(Knob().max.x - Knob().min.x, width);
    }
}

TEST_F(SteerKnobTest, WithoutTheMouseTheGaugeStaysClosedAndTheKnobStill)
{
    Load(kGaugeWindow);
    const auto keys = Bindings("steer ( keyboard ( inc left, dec right ) )");
    SteerKnob knob;
    ASSERT_TRUE(knob.Build(*hooks.GetWindowManager(), keys.get()));
    EXPECT_FALSE(knob.IsMouseSteering());
    EXPECT_FALSE(GaugeOpen());
    knob.Update(1.0f);
    EXPECT_FLOAT_EQ(KnobCentre(), 90.0f);
    // No configuration at all reads as no mouse.
    ASSERT_TRUE(knob.Build(*hooks.GetWindowManager(), nullptr));
    EXPECT_FALSE(GaugeOpen());
}

TEST_F(SteerKnobTest, AGaugeWithoutItsKnobIsNamedAndNotBuilt)
{
    Load(kGaugeWithoutKnob);
    const auto mouse = Bindings("steer ( mouse ( axis x ) )");
    SteerKnob knob;
    EXPECT_FALSE(knob.Build(*hooks.GetWindowManager(), mouse.get()));
    EXPECT_TRUE(log.Has("Could not find widget 'steerKnob'")) << log.All();
    knob.Update(1.0f);   // nothing to move, nothing broken
}

}  // namespace
