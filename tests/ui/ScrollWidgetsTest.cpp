// The scroll conversation: sizes and positions a list and a scroll window announce, the slider's
// page clicks and its value mode, a scroll window's range, clamping, and bringing a child into
// view; the messages are recorded by a listening widget.

#include "core/DataNode.h"
#include "device/InputEvent.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ButtonWidget.h"
#include "ui/ClassFactory.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/ScrollWidgets.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ui_test;

namespace {

// Hears messages as "name value" or "name (k v, ...)" texts.
class Ear : public LabelWidget {
public:
    bool HandleAction(Widget*, DataNode* action) override
    {
        std::string text = action->NameString();
        if (DataNode* first = action->FirstChild()) {
            // In "setOrigin 100" the child node is itself the value and has nothing below it,
            // while in "setSize ( pageSize 100, ... )" the first child is a key with its value
            // underneath. The grandchild therefore decides which form is written out.
            if (first->FirstChild()) {
                text += " (";
                // Values are rounded to whole units, so 99.6 and 100 both read "100" and a small
                // error does not show in these texts. A key without a value counts as 0.
                for (DataNode* c = first; c; c = c->Next())
                    text += std::string(c == first ? "" : ", ") + c->NameString() + " " +
                            std::to_string(std::lround(std::atof(c->Value("0"))));
                text += ")";
            } else {
                text += " " + std::to_string(std::lround(std::atof(first->Name())));
            }
        }
        heard.push_back(text);
        return true;
    }
    std::vector<std::string> heard;
};

// Builds widgets from text through a factory map the fixture owns. The factory gets a pointer to
// that member, so the map is set before any text is evaluated and withdrawn in the destructor
// body, before the map itself is destroyed.
class ScrollWidgetsTest : public ::testing::Test {
protected:
    ScrollWidgetsTest()
    {
        RegisterWidgetClasses(map);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
    }
    ~ScrollWidgetsTest() override { SetWidgetFactoryMap(nullptr); }

    // Evaluates the first top-level node of the text into the fixture's own window. The returned
    // pointer is to that member, so callers must not delete it.
    WindowWidget* Window(const char* text)
    {
        hooks.Load(text);
        window.Eval(hooks.Root()->FirstChild());
        return &window;
    }

    // Members are destroyed in reverse order: the window with its widgets goes first, while hooks,
    // map and fonts still exist, and the log goes last. Keep the window at the end when adding
    // members.
    LogCapture log;
    GlRecorder recorder{GlRecorder::Mode::Count};
    FontResources fonts{"scroll"};
    WidgetFactoryMap map;
    UiHooks hooks;
    WindowWidget window;
};

// Three rows of 20 make a range of 60 in a page of 100, so there is nothing to scroll. The slider
// then hides its thumb and a scroll request on it sends no message.
TEST_F(ScrollWidgetsTest, AShortListAnnouncesItsSizeAndTheSliderHidesItsThumb)
{
    Window("window ( bounds ( x 0, y 0, width 300, height 300 ), list ( id l, bounds ( x 0, y 0, width 100, height 100 ), "
           "rowHeight 20, scrollBar ( width 6 ) ) )\n");
    auto* list = dynamic_cast<ListWidget*>(window.FindWidget("l"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->GetScrollBar(), nullptr);
    Ear ear;
    // The ear is attached before the rows go in, because the sizes are announced while they are
    // added.
    list->AddListener(&ear);
    for (const char16_t* row : {u"one", u"two", u"three"})
        list->AddItem(row);
    ASSERT_FALSE(ear.heard.empty());
    EXPECT_EQ(ear.heard.back(), "setSize (pageSize 100, range 60, lineSize 1)");
    SliderWidget* slider = list->GetScrollBar()->GetSlider();
    EXPECT_FALSE(slider->GetThumb()->IsVisible());
    ear.heard.clear();
    slider->ScrollTo(50.0f);
    EXPECT_TRUE(ear.heard.empty());
    // Scrolled down anyway, the origin stays at the inner top.
    list->ScrollBy(50.0f);
    EXPECT_FLOAT_EQ(list->GetOrigin(), 100.0f);
}

// On a page click the slider only asks: it sends "scroll 100" and keeps its thumb where it is
// until "setOrigin" comes back. The test plays the scrolled widget and hands over both messages
// itself, so request and answer are checked apart.
TEST_F(ScrollWidgetsTest, APageClickAsksToScrollAndTheThumbWaitsForTheAnswer)
{
    SliderWidget slider;
    slider.Create(0, 0, 10, 200);
    Ear ear;
    slider.AddListener(&ear);
    DataNode size("m");
    size.ParseText("setSize ( pageSize 100, range 500, lineSize 1 )");
    slider.HandleAction(nullptr, size.FirstChild());
    // y grows upwards, so at position 0 the thumb touches the track's top at 200, and scrolling
    // down makes its max.y smaller.
    const float top = slider.GetThumb()->GetBounds().max.y;
    EXPECT_FLOAT_EQ(top, 200.0f);
    InputEvent press;
    press.type = InputEvent::kButtonDown;
    press.button = InputEvent::kLeft;
    press.clickCount = 1;
    press.x = 5;
    press.y = 20;  // below the thumb
    slider.HandleMouse(press);
    ASSERT_EQ(ear.heard.size(), 1u);
    EXPECT_EQ(ear.heard[0], "scroll 100");
    EXPECT_FLOAT_EQ(slider.GetThumb()->GetBounds().max.y, top);
    InputEvent release = press;
    release.type = InputEvent::kButtonUp;
    slider.HandleMouse(release);
    EXPECT_FLOAT_EQ(slider.GetThumb()->GetBounds().max.y, top);
    DataNode origin("m");
    origin.ParseText("setOrigin 100");
    slider.HandleAction(nullptr, origin.FirstChild());
    EXPECT_FLOAT_EQ(slider.GetPosition(), 100.0f);
    EXPECT_LT(slider.GetThumb()->GetBounds().max.y, top);
}

// In a 10 by 10 track the square thumb has 10 - 10 = 0 units of travel, and a fraction taken over
// that travel would divide by zero. The slider must report 0 and keep finite bounds although half
// way was asked for.
TEST_F(ScrollWidgetsTest, AThumbFillingItsTrackDoesNotMove)
{
    SliderWidget slider;
    slider.Create(0, 0, 10, 10);  // the square thumb is the whole track
    slider.SetValueMode(true);
    slider.SetRange(0.0f, 1000.0f, 1.0f);
    slider.SetFraction(0.5f);
    EXPECT_FLOAT_EQ(slider.GetFraction(), 0.0f);
    EXPECT_TRUE(std::isfinite(slider.GetThumb()->GetBounds().min.y));
}

// One label lies at the bottom and the other ends at span. With topMargin 10 the extent comes out
// 20 larger, so 300 gives 320, and a window height of 200 leaves 120 to scroll. For 150 the extent
// of 170 fits, so the maximum position is 0 and the bar is hidden.
TEST_F(ScrollWidgetsTest, AScrollWindowMeasuresItsChildrenAndHidesItsBarWhenAllFits)
{
    struct Case {
        float span;
        float extent;
        float maxPosition;
        bool barShown;
    };
    for (const Case& c : {Case{300, 320, 120, true}, Case{150, 170, 0, false}}) {
        const std::string text =
            "window ( bounds ( x 0, y 0, width 400, height 400 ), scrollWindow ( id sw, visible, bounds ( x 0, y 0, "
            "width 100, height 200 ), topMargin 10, autoHideScrollBar, label ( id top, bounds ( x 0, y " +
            std::to_string(c.span - 20) + ", width 80, height 20 ) ), label ( id bottom, bounds ( x 0, y 0, width 80, "
            "height 20 ) ) ), scroll ( id bar, assoc sw, bounds ( x 100, y 0, width 8, height 200 ) ) )\n";
        // A new window for each case keeps the lookups of "sw", "top" and "bar" from meeting
        // widgets of the case before.
        WindowWidget fresh;
        hooks.Load(text);
        fresh.Eval(hooks.Root()->FirstChild());
        auto* sw = dynamic_cast<ScrollWindowWidget*>(fresh.FindWidget("sw"));
        ASSERT_NE(sw, nullptr);
        sw->UpdateScrollRange();
        EXPECT_FLOAT_EQ(sw->GetExtent(), c.extent);
        EXPECT_FLOAT_EQ(sw->GetMaxPosition(), c.maxPosition);
        EXPECT_EQ(fresh.FindWidget("bar")->IsVisible(), c.barShown);
        // The content's top with its margin is at the window's top.
        EXPECT_FLOAT_EQ(fresh.FindWidget("top")->GetBounds().max.y, 190.0f);
    }
}

// The content runs from 0 to 200 in a window 100 high. Position 20 moved by -50 would be -30; it
// is held at 0, and listeners are told the held value rather than the wanted one.
TEST_F(ScrollWidgetsTest, ScrollingIsClampedToTheContentAndToldToListeners)
{
    Window("window ( bounds ( x 0, y 0, width 400, height 400 ), scrollWindow ( id sw, visible, bounds ( x 0, y 0, "
           "width 100, height 100 ), label ( bounds ( x 0, y 0, width 80, height 20 ) ), label ( bounds ( x 0, y 180, "
           "width 80, height 20 ) ) ) )\n");
    auto* sw = dynamic_cast<ScrollWindowWidget*>(window.FindWidget("sw"));
    ASSERT_NE(sw, nullptr);
    Ear ear;
    sw->AddListener(&ear);
    sw->ScrollBy(20.0f);
    sw->ScrollBy(-50.0f);
    EXPECT_FLOAT_EQ(sw->GetPosition(), 0.0f);
    ASSERT_EQ(ear.heard.size(), 2u);
    EXPECT_EQ(ear.heard[1], "setOrigin 0");
    sw->ScrollBy(500.0f);
    EXPECT_FLOAT_EQ(sw->GetPosition(), sw->GetMaxPosition());
}

// Twenty labels stack down from l0 at 380 to l19 at 0, 400 units in a window 200 high. Putting the
// content's top at 200 shifts them by about -200, so l15, written at 80, starts near -120 and out
// of sight.
TEST_F(ScrollWidgetsTest, KeyboardNavigationScrollsAChildIntoView)
{
    std::string text = "window ( bounds ( x 0, y 0, width 400, height 600 ), scrollWindow ( id sw, visible, bounds ( x 10, "
                       "y 50, width 100, height 200 )";
    for (int i = 0; i < 20; ++i)
        text += ", label ( id l" + std::to_string(i) + ", bounds ( x 0, y " + std::to_string(380 - 20 * i) +
                ", width 80, height 20 ) )";
    text += " ), scroll ( id bar, assoc sw, bounds ( x 110, y 50, width 8, height 200 ) ) )\n";
    Window(text.c_str());
    auto* sw = dynamic_cast<ScrollWindowWidget*>(window.FindWidget("sw"));
    ASSERT_NE(sw, nullptr);
    ASSERT_NE(sw->GetScrollBar(), nullptr);
    Widget* far = window.FindWidget("l15");
    EXPECT_LT(far->GetBounds().max.y, 0.0f);  // below the visible area
    sw->ScrollToChild(far);
    EXPECT_GE(far->GetBounds().min.y, 0.0f);
    EXPECT_LE(far->GetBounds().max.y, 200.0f);
    Widget* first = window.FindWidget("l0");
    // With l15 in view l0 is above the window, so this checks scrolling in the other direction.
    sw->ScrollToChild(first);
    EXPECT_GE(first->GetBounds().min.y, 0.0f);
    EXPECT_LE(first->GetBounds().max.y, 200.0f);
}

TEST_F(ScrollWidgetsTest, AValueSliderMovesInTenthsAndStopsAtItsEnds)
{
    Window("window ( bounds ( x 0, y 0, width 400, height 400 ), scroll ( id v, type hori, mimicNumberSlider, "
           "bounds ( x 0, y 0, width 200, height 10 ) ) )\n");
    auto* bar = dynamic_cast<ScrollBarWidget*>(window.FindWidget("v"));
    ASSERT_NE(bar, nullptr);
    SliderWidget* slider = bar->GetSlider();
    // A bar never moved stands at its low end: the first step is a tenth.
    EXPECT_NEAR(slider->GetFraction(), 0.0f, 1e-4f);
    EXPECT_TRUE(bar->HandleAnchorMove(1, 0));
    EXPECT_NEAR(slider->GetFraction(), 0.1f, 1e-4f);
    slider->SetFraction(0.0f);
    for (int i = 1; i <= 12; ++i) {
        // Steps 11 and 12 still return true although the slider stays at 1: a step against the end
        // counts as handled.
        EXPECT_TRUE(bar->HandleAnchorMove(1, 0));
        EXPECT_NEAR(slider->GetFraction(), std::min(i, 10) * 0.1f, 1e-4f) << i;
    }
    // Twelve steps down from 1 are two more than needed, so the low end is tested as a stop too.
    for (int i = 1; i <= 12; ++i)
        bar->HandleAnchorMove(-1, 0);
    EXPECT_NEAR(slider->GetFraction(), 0.0f, 1e-4f);
    EXPECT_FALSE(bar->HandleAnchorMove(0, 1));  // across the bar: not its move
}

// An assoc name is looked up while widgets are evaluated in text order. Here the scroll window
// stands after the bar and does not exist yet, so the lookup fails and both ids are logged; the
// other tests write the bar second.
TEST_F(ScrollWidgetsTest, AnAssocNamingALaterWidgetIsLogged)
{
    Window("window ( bounds ( x 0, y 0, width 400, height 400 ), scroll ( id bar, assoc later, bounds ( x 0, y 0, "
           "width 8, height 100 ) ), scrollWindow ( id later, bounds ( x 10, y 0, width 100, height 100 ) ) )\n");
    EXPECT_TRUE(log.Contains("Could not find 'assoc' 'later' referenced by 'bar'")) << log.All();
}

}  // namespace
