// The replay's graph on a 400 x 200 widget with its GL calls recorded: the value ranges of flat and
// flag curves, each curve on its own scale; the mouse (a right drag selects a stretch of time, in the strip it
// moves the shown stretch, the wheel zooms, the middle button shows everything, Ctrl pans, a left
// press moves the cursor and fires the action); P; the cursor line at the end; only the samples
// of the window are sent; a graph without curves or with one sample draws without dividing by 0.

#include "core/DataNode.h"
#include "device/InputEvent.h"
#include "scenes/replay/ReplayGraph.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/KeyMessage.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace ui_test;

namespace {

const float kGreen[4] = {0, 1, 0, 1};

class ReplayGraphTest : public ::testing::Test {
protected:
    ReplayGraphTest()
    {
        RegisterWidgetClasses(map);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
        hooks.Load("window\n    bounds ( x 0, y 0, width 400, height 200 )\n"
                   "graph\n    bounds ( x 0, y 0, width 400, height 200 )\n    action ( seek )\n");
        window.Eval(hooks.Root()->FirstChild());
        graph = new ReplayGraph();
        window.AddChild(graph, false);
        graph->Eval(hooks.Root()->FindChild("graph"));
    }
    ~ReplayGraphTest() override { SetWidgetFactoryMap(nullptr); }

    void Mouse(InputEvent::Type type, float x, float y, int button = InputEvent::kNoButton, bool ctrl = false,
               float wheel = 0.0f, float dx = 0.0f, float dy = 0.0f)
    {
        InputEvent event;
        event.type = type;
        event.x = x;
        event.y = y;
        event.button = button;
        event.controlDown = ctrl ? 1 : 0;
        event.wheel = wheel;
        event.dx = dx;
        event.dy = dy;
        graph->HandleMouse(event);
    }
    void Window(float start, float end)
    {
        graph->SetWindowStart(start);
        graph->SetWindowEnd(end);
    }

    LogCapture log;
    GlRecorder recorder{GlRecorder::Mode::Record};
    FontResources fonts{"replaygraph"};
    WidgetFactoryMap map;
    UiHooks hooks;
    WindowWidget window;
    ReplayGraph* graph = nullptr;
};

TEST_F(ReplayGraphTest, EachCurveHasItsOwnRange)
{
    struct Sample {
        std::int32_t word;
        float value;
    };
    std::vector<Sample> samples(10);
    for (int i = 0; i < 10; ++i)
        samples[std::size_t(i)] = {i >= 5 ? 4 : 0, 7.0f};
    graph->SetSampleCount(10);
    graph->AddCurve(&samples[0].value, sizeof(Sample), kGreen, 1, 0);
    EXPECT_FLOAT_EQ(graph->GetCurveBottom(0), 6.9f);
    EXPECT_FLOAT_EQ(graph->GetCurveTop(0), 7.1f);
    graph->Clear();
    graph->AddCurve(&samples[0].word, sizeof(Sample), kGreen, 2, 8);   // never set
    EXPECT_FLOAT_EQ(graph->GetCurveBottom(0), -0.1f);
    EXPECT_FLOAT_EQ(graph->GetCurveTop(0), 0.1f);
    graph->Clear();
    graph->AddCurve(&samples[0].word, sizeof(Sample), kGreen, 2, 4);   // changing
    EXPECT_FLOAT_EQ(graph->GetCurveBottom(0), 0.0f);
    EXPECT_FLOAT_EQ(graph->GetCurveTop(0), 1.0f);
    graph->AddCurve(&samples[0].value, sizeof(Sample), kGreen, 1, 0);  // another keeps its own
    EXPECT_FLOAT_EQ(graph->GetCurveBottom(0), 0.0f);
    EXPECT_FLOAT_EQ(graph->GetCurveTop(0), 1.0f);
    EXPECT_FLOAT_EQ(graph->GetCurveBottom(1), 6.9f);
    EXPECT_FLOAT_EQ(graph->GetCurveTop(1), 7.1f);
    EXPECT_EQ(graph->GetCurveCount(), 2);
}

// Speed (tens of km/h) beside rpm (thousands): each fills the plot's height on its own scale,
// and each writes its own range in its own colour.
TEST_F(ReplayGraphTest, ASmallValueIsNotFlatUnderALargeOne)
{
    std::vector<float> speed(100);
    std::vector<float> rpm(100);
    for (int i = 0; i < 100; ++i) {
        speed[std::size_t(i)] = 0.6f * float(i);         // 0 .. 59.4
        rpm[std::size_t(i)] = 1000.0f + 60.0f * float(i); // 1000 .. 6940
    }
    const float kRed[4] = {1, 0, 0, 1};
    graph->SetSampleCount(100);
    graph->AddCurve(rpm.data(), sizeof(float), kRed, 1, 0);
    graph->AddCurve(speed.data(), sizeof(float), kGreen, 1, 0);
    recorder.Clear();
    graph->DrawContent();
    const float foot = 200.0f * 0.15f;
    const float top = foot + 200.0f * 0.845f;
    int strips = 0;
    for (const auto& primitive : recorder.Primitives()) {
        if (primitive.mode != GL_LINE_STRIP)
            continue;
        ++strips;
        float lowest = top;
        float highest = foot;
        for (std::size_t k = 1; k < primitive.xy.size(); k += 2) {
            lowest = std::min(lowest, primitive.xy[k]);
            highest = std::max(highest, primitive.xy[k]);
        }
        EXPECT_NEAR(lowest, foot, 0.01f) << "curve " << strips;
        EXPECT_NEAR(highest, top, 0.01f) << "curve " << strips;
    }
    EXPECT_EQ(strips, 2);
    EXPECT_FLOAT_EQ(graph->GetCurveTop(0), 6940.0f);
    EXPECT_FLOAT_EQ(graph->GetCurveTop(1), 59.4f);
}

TEST_F(ReplayGraphTest, TheMouseSelectsMovesZoomsAndShowsEverything)
{
    std::vector<float> values(100, 1.0f);
    values[50] = 3.0f;
    graph->SetSampleCount(100);
    graph->AddCurve(values.data(), sizeof(float), kGreen, 1, 0);
    // A right drag outside the strip from the middle to three quarters.
    Mouse(InputEvent::kButtonDown, 200, 150, InputEvent::kRight);
    Mouse(InputEvent::kMove, 300, 150);
    Mouse(InputEvent::kButtonUp, 300, 150, InputEvent::kRight);
    EXPECT_FLOAT_EQ(graph->GetWindowStart(), 0.5f);
    EXPECT_FLOAT_EQ(graph->GetWindowEnd(), 0.75f);
    // A right click alone changes nothing.
    Mouse(InputEvent::kButtonDown, 100, 150, InputEvent::kRight);
    Mouse(InputEvent::kButtonUp, 100, 150, InputEvent::kRight);
    EXPECT_FLOAT_EQ(graph->GetWindowStart(), 0.5f);
    EXPECT_FLOAT_EQ(graph->GetWindowEnd(), 0.75f);
    // A right drag in the strip moves the window, keeps its span and stops at the ends.
    Mouse(InputEvent::kButtonDown, 100, 10, InputEvent::kRight);
    EXPECT_FLOAT_EQ(graph->GetWindowStart(), 0.25f);
    EXPECT_FLOAT_EQ(graph->GetWindowEnd(), 0.5f);
    Mouse(InputEvent::kMove, 390, 10);
    EXPECT_FLOAT_EQ(graph->GetWindowStart(), 0.75f);
    EXPECT_FLOAT_EQ(graph->GetWindowEnd(), 1.0f);
    Mouse(InputEvent::kButtonUp, 390, 10, InputEvent::kRight);
    // The wheel at [0, 1]: forward narrows, backward stops at the ends.
    Window(0.0f, 1.0f);
    Mouse(InputEvent::kWheel, 200, 100, InputEvent::kNoButton, false, 1.0f);
    EXPECT_FLOAT_EQ(graph->GetWindowStart(), 0.1f);
    EXPECT_FLOAT_EQ(graph->GetWindowEnd(), 0.9f);
    Window(0.0f, 1.0f);
    Mouse(InputEvent::kWheel, 200, 100, InputEvent::kNoButton, false, -1.0f);
    EXPECT_FLOAT_EQ(graph->GetWindowStart(), 0.0f);
    EXPECT_FLOAT_EQ(graph->GetWindowEnd(), 1.0f);
    // Ctrl and the wheel zoom the values; the middle button shows everything again.
    Mouse(InputEvent::kWheel, 200, 100, InputEvent::kNoButton, true, 1.0f);
    EXPECT_FLOAT_EQ(graph->GetCurveBottom(0), 1.2f);
    EXPECT_FLOAT_EQ(graph->GetCurveTop(0), 2.8f);
    Window(0.3f, 0.4f);
    Mouse(InputEvent::kButtonDown, 200, 100, InputEvent::kMiddle);
    Mouse(InputEvent::kButtonUp, 200, 100, InputEvent::kMiddle);
    EXPECT_FLOAT_EQ(graph->GetWindowStart(), 0.0f);
    EXPECT_FLOAT_EQ(graph->GetWindowEnd(), 1.0f);
    EXPECT_FLOAT_EQ(graph->GetCurveBottom(0), 1.0f);
    EXPECT_FLOAT_EQ(graph->GetCurveTop(0), 3.0f);
}

TEST_F(ReplayGraphTest, LeftMovesTheCursorAndFiresWithCtrlItPans)
{
    std::vector<float> values(100, 1.0f);
    values[0] = 0.0f;
    graph->SetSampleCount(100);
    graph->AddCurve(values.data(), sizeof(float), kGreen, 1, 0);
    Window(0.5f, 0.75f);
    Mouse(InputEvent::kButtonDown, 100, 20, InputEvent::kLeft, true);
    Mouse(InputEvent::kMove, 60, 20, InputEvent::kNoButton, false, 0.0f, -40.0f, 0.0f);
    Mouse(InputEvent::kButtonUp, 60, 20, InputEvent::kLeft);
    EXPECT_FLOAT_EQ(graph->GetCursorValue(), 0.0f);
    EXPECT_TRUE(hooks.actions.empty());
    EXPECT_FLOAT_EQ(graph->GetWindowStart(), 0.525f);   // 40 of 400 units: a tenth of the span
    EXPECT_FLOAT_EQ(graph->GetWindowEnd(), 0.775f);
    Window(0.0f, 1.0f);
    Mouse(InputEvent::kButtonDown, 100, 150, InputEvent::kLeft);
    EXPECT_TRUE(graph->IsDragging());
    EXPECT_FLOAT_EQ(graph->GetCursorValue(), 0.25f);
    ASSERT_FALSE(hooks.actions.empty());
    EXPECT_EQ(hooks.actions.back(), "seek");
    Mouse(InputEvent::kButtonUp, 100, 150, InputEvent::kLeft);
    EXPECT_FALSE(graph->IsDragging());
    // Without a curve Ctrl changes nothing: no infinite or reversed range.
    graph->Clear();
    Mouse(InputEvent::kWheel, 200, 100, InputEvent::kNoButton, true, 1.0f);
    Mouse(InputEvent::kButtonDown, 100, 150, InputEvent::kLeft, true);
    Mouse(InputEvent::kMove, 120, 170, InputEvent::kNoButton, false, 0.0f, 20.0f, 20.0f);
    Mouse(InputEvent::kButtonUp, 120, 170, InputEvent::kLeft);
    EXPECT_FALSE(std::isnan(graph->GetViewTop()));
    EXPECT_FALSE(std::isnan(graph->GetViewBottom()));
    EXPECT_FALSE(std::isnan(graph->GetWindowStart()));
    // P swaps points and steps.
    KeyMessage p;
    p.message = kWmKeyDown;
    p.wParam = 'P';
    EXPECT_TRUE(graph->IsPoints());
    EXPECT_FALSE(graph->HandleKey(p));
    EXPECT_FALSE(graph->IsPoints());
}

TEST_F(ReplayGraphTest, OnlyTheWindowsSamplesAreSentAndTheCursorStaysVisibleAtTheEnd)
{
    std::vector<float> values(6000);
    for (int i = 0; i < 6000; ++i)
        values[std::size_t(i)] = float(i);
    graph->SetSampleCount(6000);
    graph->AddCurve(values.data(), sizeof(float), kGreen, 1, 0);
    Window(0.5f, 0.6f);
    recorder.Clear();
    graph->DrawContent();
    int strips = 0;
    for (const auto& primitive : recorder.Primitives()) {
        if (primitive.mode != GL_LINE_STRIP)
            continue;
        ++strips;
        ASSERT_EQ(primitive.xy.size(), 2u * 602);   // samples 2999 .. 3600
        const float height = 200.0f * 0.845f;
        // The first vertex is sample 2999: its value gives its height.
        EXPECT_NEAR(primitive.xy[1], (2999.0f) / 5999.0f * height + 30.0f, 0.05f);
    }
    EXPECT_EQ(strips, 1);
    // The cursor at the end of a window ending at 1: a line at width - 1.
    Window(0.0f, 1.0f);
    graph->SetCursor(1.0f);
    recorder.Clear();
    graph->DrawContent();
    bool found = false;
    for (const auto& primitive : recorder.Primitives())
        if (primitive.xy.size() >= 8 && primitive.xy[0] == 399.0f && primitive.xy[2] == 400.0f)
            found = true;
    EXPECT_TRUE(found);
}

TEST_F(ReplayGraphTest, WithoutCurvesOrWithOneSampleNothingDividesByZero)
{
    // Cleared, no curve: strip, window marker and cursor, no value labels.
    graph->Clear();
    recorder.Clear();
    graph->DrawContent();
    EXPECT_GE(recorder.Primitives().size(), 3u);
    EXPECT_TRUE(recorder.Of("BindTexture").empty());   // no text drawn
    // One sample: one flat line.
    float one = 5.0f;
    graph->SetSampleCount(1);
    graph->AddCurve(&one, sizeof(float), kGreen, 1, 0);
    recorder.Clear();
    graph->DrawContent();
    for (const auto& primitive : recorder.Primitives())
        for (float v : primitive.xy)
            EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
