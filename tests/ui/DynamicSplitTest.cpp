// Windows that change shape: the dynamic window's layouts in auto mode (alternating, the handle's
// drag within its limits, the restacked children) and in manual mode (stepping round all of
// them); the split window's bands and the separators that move them, their limits and the
// separators that never move.

#include "core/DataNode.h"
#include "device/InputEvent.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ButtonWidget.h"
#include "ui/ClassFactory.h"
#include "ui/DynamicWindowWidget.h"
#include "ui/SplitWindowWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui_test;

namespace {

class DynamicSplitTest : public ::testing::Test {
protected:
    // The factory map must be filled and installed before a test loads its window, because the
    // child widgets are created through it.
    DynamicSplitTest()
    {
        RegisterWidgetClasses(map);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
    }
    // The host is closed before its children are deleted, so the window manager no longer has it
    // open while they go. Tests that never opened it pass through here too. The global map pointer
    // is cleared before the map itself is destroyed.
    ~DynamicSplitTest() override
    {
        hooks.GetWindowManager()->CloseWindow(&host);
        host.DeleteChildren();
        SetWidgetFactoryMap(nullptr);
    }

    // The host window holds the one widget of text (a full-screen window at the origin, so its
    // children's coordinates are the screen's).
    template <class T>
    T* Load(const char* text, const char* id)
    {
        hooks.Load(std::string("window ( bounds ( x 0, y 0, width 1024, height 768 ) )\n"));
        // The host must take its bounds before the next Load, because hooks.Root() then gives the
        // tree of the new text.
        host.Eval(hooks.Root()->FirstChild());
        hooks.Load(text);
        // Evaluating from the root makes the top-level nodes of the text children of the host.
        host.EvalChildren(hooks.Root());
        // Gives null both when the id is not found and when the widget has another type, so the
        // tests check the pointer before they use it.
        auto* widget = dynamic_cast<T*>(host.FindWidget(id));
        if (widget)
            widget->SetVisible(true);
        return widget;
    }
    // Draws once after opening, so the mouse events that follow meet a window that has already
    // been through a frame.
    void Open()
    {
        hooks.GetWindowManager()->OpenWindow(&host);
        hooks.GetWindowManager()->Draw();
    }
    // Coordinates are the screen's, with y counted upwards from the bottom. A widget inside a
    // nested window lies at its own position plus that window's.
    void Send(InputEvent::Type type, float x, float y) { hooks.GetWindowManager()->OnMouse(Mouse(type, x, y)); }
    // The id must exist, as the result of the search is used without a check.
    bool Shown(Widget* window, const char* id) { return window->FindWidget(id)->IsVisible(); }

    // The host comes last, so it is destroyed first, while the hooks and the factory map it was
    // built with are still alive.
    LogCapture log;
    GlRecorder recorder{GlRecorder::Mode::Count};
    WidgetFactoryMap map;
    UiHooks hooks;
    WindowWidget host;
};

// Takes the edges, not a size: bounds with x 100 and width 300 are expected as 100 and 400.
void ExpectRect(const Rect& r, float x0, float y0, float x1, float y1, const char* what)
{
    EXPECT_FLOAT_EQ(r.min.x, x0) << what;
    EXPECT_FLOAT_EQ(r.min.y, y0) << what;
    EXPECT_FLOAT_EQ(r.max.x, x1) << what;
    EXPECT_FLOAT_EQ(r.max.y, y1) << what;
}

// Small by default; grown, the title hangs from the top with the handle, the lines fill the room
// between them and the grow button, and the top can be dragged between 250 and 400.
constexpr const char* kAuto = R"(
dynamicWindow
    id chat
    bounds ( x 100, y 50, width 300, height 60 )
    button ( id grow, bounds ( x 0, y 0, width 40, height 20 ), action ( minimize window ) )
    label ( id note, bounds ( x 0, y 20, width 100, height 20 ) )
    label ( id title, bounds ( x 0, y 0, width 200, height 20 ) )
    button ( id handle, bounds ( x 250, y 0, width 50, height 10 ) )
    label ( id lines, bounds ( x 0, y 0, width 300, height 40 ) )
    resize auto
        children ( bounds ( x 100, y 50, width 300, height 60 ), fixed ( grow, note, nobody ) )
        children ( bounds ( x 100, y 50, width 300, height 200 ), maxTop 400, draggable handle, fixed ( grow ), unfixed ( title ( topMost, bounds ( x 10 ) ), lines ( vertical_margin ), ghost ( topMost ) ) )
)";

TEST_F(DynamicSplitTest, AutoModeAlternatesBetweenTheFirstTwoLayouts)
{
    // The first layout is applied on loading, before any click. The layouts also name two widgets
    // that do not exist, "nobody" and "ghost".
    auto* chat = Load<DynamicWindowWidget>(kAuto, "chat");
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->GetResizeMode(), DynamicWindowWidget::kModeAuto);
    ASSERT_EQ(chat->GetLayoutCount(), 2);
    // Names that do not resolve are skipped.
    EXPECT_EQ(chat->GetLayout(0).shown.size(), 2u);
    EXPECT_EQ(chat->GetLayout(1).placements.size(), 2u);

    ExpectRect(chat->GetBounds(), 100, 50, 400, 110, "layout 0");
    EXPECT_TRUE(Shown(chat, "grow") && Shown(chat, "note"));
    // A layout hides the children it does not mention, so these three are hidden although nothing
    // in the text says so.
    EXPECT_FALSE(Shown(chat, "title") || Shown(chat, "handle") || Shown(chat, "lines"));

    auto* grow = dynamic_cast<ButtonWidget*>(chat->FindWidget("grow"));
    // The click sends the button's "minimize window" action to the enclosing dynamic window, which
    // answers it by switching layouts.
    grow->Click();
    EXPECT_TRUE(chat->IsAlternate());
    ExpectRect(chat->GetBounds(), 100, 50, 400, 250, "layout 1");
    EXPECT_FALSE(Shown(chat, "note"));
    // The new height is 200, so the 20-pixel title lies at 180 to 200. Its placement gives only x,
    // and the width of 200 is kept: 10 to 210.
    ExpectRect(chat->FindWidget("title")->GetBounds(), 10, 180, 210, 200, "title hangs from the top");
    // The handle is not among the unfixed names; being the draggable of this layout is enough to
    // show it and hang it from the top.
    ExpectRect(chat->FindWidget("handle")->GetBounds(), 250, 190, 300, 200, "handle hangs from the top");
    // Between the grow button's top (20) and the highest bottom edge hanging from the top (the
    // handle's, 190), less 3 pixels each side.
    ExpectRect(chat->FindWidget("lines")->GetBounds(), 0, 23, 300, 187, "lines restacked");
    EXPECT_TRUE(Shown(chat, "lines") && Shown(chat, "title") && Shown(chat, "handle"));

    grow->Click();
    EXPECT_FALSE(chat->IsAlternate());
    ExpectRect(chat->GetBounds(), 100, 50, 400, 110, "back to layout 0");
    EXPECT_FALSE(Shown(chat, "lines"));
    // The window took the action: nothing reached the scene.
    EXPECT_TRUE(hooks.actions.empty());
}

TEST_F(DynamicSplitTest, AutoModeWithOneLayoutKeepsItAndAlternateStaysClear)
{
    auto* one = Load<DynamicWindowWidget>(R"(
dynamicWindow
    id one
    bounds ( x 0, y 0, width 10, height 10 )
    button ( id grow, bounds ( x 0, y 0, width 40, height 20 ), action ( minimize window ) )
    label ( id extra, bounds ( x 0, y 20, width 40, height 20 ) )
    resize ( auto, children ( bounds ( x 5, y 6, width 200, height 100 ), fixed ( grow ) ) )
)", "one");
    ASSERT_NE(one, nullptr);
    // Clicking twice matters: if the flag flipped on each click, a single check after an even
    // number of clicks would miss it.
    for (int click = 0; click < 2; ++click) {
        dynamic_cast<ButtonWidget*>(one->FindWidget("grow"))->Click();
        EXPECT_FALSE(one->IsAlternate());
        // The layout's bounds replace the window's own 10 x 10 and stay in force after each click.
        ExpectRect(one->GetBounds(), 5, 6, 205, 106, "layout 0");
        EXPECT_TRUE(Shown(one, "grow"));
        EXPECT_FALSE(Shown(one, "extra"));
    }
    EXPECT_TRUE(hooks.actions.empty());
}

TEST_F(DynamicSplitTest, DraggingTheHandleMovesTheTopWithinItsLimits)
{
    auto* chat = Load<DynamicWindowWidget>(kAuto, "chat");
    ASSERT_NE(chat, nullptr);
    Open();
    WindowManager* manager = hooks.GetWindowManager();

    // Not grown: a press on the window drags nothing and holds nothing.
    Send(InputEvent::kButtonDown, 300, 100);
    Send(InputEvent::kButtonUp, 300, 100);
    // An empty capture list shows that the window did not keep the mouse, which would take later
    // input away from other widgets.
    EXPECT_TRUE(manager->GetCaptures().empty());

    dynamic_cast<ButtonWidget*>(chat->FindWidget("grow"))->Click();
    // Grown, a press away from the handle leaves no capture behind either.
    Send(InputEvent::kButtonDown, 300, 150);
    Send(InputEvent::kButtonUp, 300, 150);
    EXPECT_TRUE(manager->GetCaptures().empty());
    // An offset of -1 marks that no drag is going on.
    EXPECT_FLOAT_EQ(chat->GetDragOffset(), -1.0f);

    // The handle lies at x 350..400, y 240..250 on the screen.
    Send(InputEvent::kButtonDown, 375, 245);
    // The offset is the distance from the pointer to the window's top at the press, 250 - 245 = 5.
    // It keeps the edge from jumping to the pointer when the drag starts.
    EXPECT_FLOAT_EQ(chat->GetDragOffset(), 5.0f);
    struct Step {
        float pointerY;
        float top;
    };
    // The top is the pointer plus 5, held between 250, the top the layout starts with, and maxTop
    // 400: 500 would give 505 and becomes 400, 100 would give 105 and becomes 250. The last step
    // shows that the offset survives the clamping, as 330 gives 335 again.
    const Step steps[] = {{300, 305}, {500, 400}, {100, 250}, {330, 335}};
    for (const Step& step : steps) {
        Send(InputEvent::kMove, 375, step.pointerY);
        EXPECT_FLOAT_EQ(chat->GetBounds().max.y, step.top) << "pointer " << step.pointerY;
        // Only the top edge moves; the window grows and shrinks above a fixed bottom.
        EXPECT_FLOAT_EQ(chat->GetBounds().min.y, 50.0f);
        // The title and the handle keep hanging from the top edge.
        EXPECT_FLOAT_EQ(chat->FindWidget("title")->GetBounds().max.y, step.top - 50.0f);
        // Children are measured from the window's bottom at 50, so the screen position of the top
        // is reduced by that.
        EXPECT_FLOAT_EQ(chat->FindWidget("handle")->GetBounds().max.y, step.top - 50.0f);
        // The lines end 3 pixels below the handle, which is 10 high: with the top at 305 that is
        // 305 - 50 - 10 - 3 = 242.
        EXPECT_FLOAT_EQ(chat->FindWidget("lines")->GetBounds().max.y, step.top - 50.0f - 10.0f - 3.0f);
    }
    Send(InputEvent::kButtonUp, 375, 330);
    EXPECT_FLOAT_EQ(chat->GetDragOffset(), -1.0f);
    EXPECT_TRUE(manager->GetCaptures().empty());
    // After the release moves change nothing.
    Send(InputEvent::kMove, 375, 200);
    // The top stays where the last step of the drag left it, because the release ended the drag.
    EXPECT_FLOAT_EQ(chat->GetBounds().max.y, 335.0f);
}

TEST_F(DynamicSplitTest, ManualModeStepsRoundEveryLayout)
{
    auto* steps = Load<DynamicWindowWidget>(R"(
dynamicWindow
    id steps
    bounds ( x 0, y 0, width 10, height 10 )
    button ( id next, bounds ( x 0, y 0, width 20, height 20 ), action ( minimize window ) )
    label ( id a, bounds ( x 0, y 0, width 10, height 10 ) )
    label ( id b, bounds ( x 0, y 0, width 10, height 10 ) )
    resize manual
        children ( bounds ( x 0, y 0, width 100, height 50 ), fixed ( next, a ) )
        children ( bounds ( x 0, y 0, width 200, height 50 ), fixed ( next ), unfixed ( b ( none, bounds ( x 30, y 5, width 60, height 15 ) ) ) )
        children ( bounds ( x 10, y 10, width 300, height 80 ), fixed ( next, a, b ) )
)", "steps");
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->GetResizeMode(), DynamicWindowWidget::kModeManual);
    // Loading applies the first layout, so the first click below leads to index 1.
    EXPECT_EQ(steps->GetLayoutIndex(), 0);
    struct Expected {
        int index;
        float right;
        bool a, b;
    };
    // Four clicks over three layouts: the third wraps round to 0, and the fourth shows that the
    // round starts again. The right edge is x plus width, so layout 2 gives 10 + 300 = 310.
    const Expected cycle[] = {{1, 200, false, true}, {2, 310, true, true}, {0, 100, true, false}, {1, 200, false, true}};
    auto* next = dynamic_cast<ButtonWidget*>(steps->FindWidget("next"));
    for (const Expected& e : cycle) {
        next->Click();
        EXPECT_EQ(steps->GetLayoutIndex(), e.index);
        EXPECT_FLOAT_EQ(steps->GetBounds().max.x, e.right) << "layout " << e.index;
        // Visibility is set anew by each layout: a is named in layouts 0 and 2, b in 1 and 2, and
        // the button in all three, so it can always be clicked.
        EXPECT_EQ(Shown(steps, "a"), e.a) << "layout " << e.index;
        EXPECT_EQ(Shown(steps, "b"), e.b) << "layout " << e.index;
        EXPECT_TRUE(Shown(steps, "next"));
    }
    // Layout 1 placed b at its placement's bounds.
    ExpectRect(steps->FindWidget("b")->GetBounds(), 30, 5, 90, 20, "placed b");
    // The window keeps its own visibility through the switches.
    steps->SetVisible(false);
    // A switch sets the visibility of the children only, so it must not bring back a window that
    // was hidden.
    next->Click();
    EXPECT_FALSE(steps->IsVisible());
}

TEST_F(DynamicSplitTest, ManualModeWithoutLayoutsTakesTheActionAndDoesNothing)
{
    auto* bare = Load<DynamicWindowWidget>(R"(
dynamicWindow
    id bare
    bounds ( x 1, y 2, width 30, height 40 )
    button ( id next, bounds ( x 0, y 0, width 20, height 20 ), action ( minimize window ) )
    resize manual
)", "bare");
    ASSERT_NE(bare, nullptr);
    // An index of -1 stands for no layout. The click must leave it there, as there is nothing to
    // step to.
    EXPECT_EQ(bare->GetLayoutIndex(), -1);
    dynamic_cast<ButtonWidget*>(bare->FindWidget("next"))->Click();
    EXPECT_EQ(bare->GetLayoutIndex(), -1);
    ExpectRect(bare->GetBounds(), 1, 2, 31, 42, "unchanged");
    EXPECT_TRUE(Shown(bare, "next"));
    // Manual mode takes the action even when it has no layout to show, so nothing is passed on.
    EXPECT_TRUE(hooks.actions.empty());

    // Without a mode the action goes on to the scene.
    auto* plain = Load<DynamicWindowWidget>(R"(
dynamicWindow
    id plain
    button ( id next, bounds ( x 0, y 0, width 20, height 20 ), action ( minimize window ) )
)", "plain");
    ASSERT_NE(plain, nullptr);
    dynamic_cast<ButtonWidget*>(plain->FindWidget("next"))->Click();
    // A fatal check, because the next line reads the first entry.
    ASSERT_EQ(hooks.actions.size(), 1u);
    EXPECT_EQ(hooks.actions[0], "minimize window");
}

// Three bands of 300 x 100 between two separators of height 10: the bottom (0..100), the
// middle (110..200) and the top (210..300); the lower separator (at 100) may go from 50 to 180.
constexpr const char* kSplit = R"(
splitWindow
    id split
    bounds ( x 0, y 0, width 300, height 300 )
    label ( id bottom, bounds ( x 0, y 0, width 300, height 100 ) )
    label ( id middle, bounds ( x 0, y 110, width 300, height 90 ) )
    label ( id top, bounds ( x 0, y 210, width 300, height 90 ) )
    label ( id aside, bounds ( x 400, y 0, width 50, height 50 ) )
    separator ( id upper, bounds ( x 0, y 200, width 300, height 10 ), background ( color "#808080FF" ) )
    separator ( id lower, bounds ( x 0, y 100, width 300, height 10 ), limit ( min 50, max 180 ) )
)";

TEST_F(DynamicSplitTest, DraggingTheLowerSeparatorMovesOnlyTheBottomMiddleEdge)
{
    auto* split = Load<SplitWindowWidget>(kSplit, "split");
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(split->GetSeparators().size(), 2u);
    // The separators are ordered by height and not by their place in the text, where the upper one
    // comes first.
    SeparatorWidget* lower = split->GetSeparators()[0];
    SeparatorWidget* upper = split->GetSeparators()[1];
    EXPECT_EQ(lower->GetId(), "lower");
    EXPECT_FLOAT_EQ(lower->GetMinY(), 50.0f);
    EXPECT_FLOAT_EQ(lower->GetMaxY(), 180.0f);
    // Without "limit" the whole height of the window.
    EXPECT_FLOAT_EQ(upper->GetMaxY(), 300.0f);
    EXPECT_EQ(upper->GetCursor(), 5);
    EXPECT_EQ(lower->GetCursor(), 4);
    // A band holds the widgets between two neighbouring separators, or beyond the outermost one.
    // The widget "aside" starts at x 400, outside the separators' 300 pixels, and so belongs to
    // none.
    ASSERT_EQ(split->GetBand(0).size(), 1u);
    EXPECT_EQ(split->GetBand(0)[0]->GetId(), "bottom");
    ASSERT_EQ(split->GetBand(1).size(), 1u);
    EXPECT_EQ(split->GetBand(1)[0]->GetId(), "middle");
    ASSERT_EQ(split->GetBand(2).size(), 1u);
    EXPECT_EQ(split->GetBand(2)[0]->GetId(), "top");

    Open();
    // The press falls inside the lower separator, which covers y 100 to 110.
    Send(InputEvent::kButtonDown, 150, 105);
    EXPECT_TRUE(lower->IsDragging());
    struct Step {
        float pointerY;
        float edge;  // the lower separator's bottom: the bottom band's top
    };
    // Up, past its upper limit, down past its lower one.
    const Step steps[] = {{140, 140}, {195, 180}, {20, 50}, {80, 80}};
    for (const Step& step : steps) {
        Send(InputEvent::kMove, 150, step.pointerY);
        EXPECT_FLOAT_EQ(lower->GetBounds().min.y, step.edge) << "pointer " << step.pointerY;
        EXPECT_FLOAT_EQ(lower->GetBounds().max.y, step.edge + 10.0f);
        ExpectRect(split->FindWidget("bottom")->GetBounds(), 0, 0, 300, step.edge, "bottom");
        // The middle band gives up what the bottom one gains: at edge 140 it runs from 150 to 200.
        // Its top stays at the upper separator.
        ExpectRect(split->FindWidget("middle")->GetBounds(), 0, step.edge + 10.0f, 300, 200, "middle");
        ExpectRect(split->FindWidget("top")->GetBounds(), 0, 210, 300, 300, "top never moves");
        ExpectRect(upper->GetBounds(), 0, 200, 300, 210, "upper separator");
        ExpectRect(split->FindWidget("aside")->GetBounds(), 400, 0, 450, 50, "outside every band");
    }
    Send(InputEvent::kButtonUp, 150, 80);
    EXPECT_FALSE(lower->IsDragging());
    EXPECT_TRUE(hooks.GetWindowManager()->GetCaptures().empty());
    Send(InputEvent::kMove, 150, 150);
    // The separator stays at the last dragged position, 80, because the release ended the drag.
    EXPECT_FLOAT_EQ(lower->GetBounds().min.y, 80.0f);
    // The separators' actions stay in the split window.
    EXPECT_TRUE(hooks.actions.empty());
}

TEST_F(DynamicSplitTest, FixedSeparatorsNeverMove)
{
    struct Case {
        const char* what;
        const char* separators;
    };
    // There are two ways to a fixed separator: the word "fixed" on its node, or a window with as
    // many as six separators, where s is fixed without being marked.
    const Case cases[] = {
        {"fixed", "separator ( id s, fixed, bounds ( x 0, y 100, width 300, height 10 ) )\n"},
        {"six separators",
         "separator ( id s, bounds ( x 0, y 100, width 300, height 10 ) )\n"
         "    separator ( bounds ( x 0, y 10, width 300, height 2 ) )\n"
         "    separator ( bounds ( x 0, y 20, width 300, height 2 ) )\n"
         "    separator ( bounds ( x 0, y 30, width 300, height 2 ) )\n"
         "    separator ( bounds ( x 0, y 40, width 300, height 2 ) )\n"
         "    separator ( bounds ( x 0, y 50, width 300, height 2 ) )\n"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("splitWindow\n    id split\n    bounds ( x 0, y 0, width 300, height 300 )\n"
                                             "    label ( id bottom, bounds ( x 0, y 0, width 300, height 100 ) )\n    ") +
                                 c.separators;
        // The widgets of the case before must go first; they use the same ids, and the searches
        // below could find them instead.
        host.DeleteChildren();
        auto* split = Load<SplitWindowWidget>(text.c_str(), "split");
        ASSERT_NE(split, nullptr) << c.what;
        auto* s = dynamic_cast<SeparatorWidget*>(split->FindWidget("s"));
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_TRUE(s->IsFixed()) << c.what;
        Open();
        Send(InputEvent::kButtonDown, 150, 105);
        // The pointer is pulled 55 pixels up from a press on the separator, a distance that would
        // move a free one.
        Send(InputEvent::kMove, 150, 160);
        Send(InputEvent::kButtonUp, 150, 160);
        EXPECT_FLOAT_EQ(s->GetBounds().min.y, 100.0f) << c.what;
        ExpectRect(split->FindWidget("bottom")->GetBounds(), 0, 0, 300, 100, c.what);
        EXPECT_TRUE(hooks.GetWindowManager()->GetCaptures().empty()) << c.what;
        // Closed again so that the next round can delete the children of a window that is not
        // open.
        hooks.GetWindowManager()->CloseWindow(&host);
    }
}

TEST_F(DynamicSplitTest, ALimitWithMinAboveMaxIsLoggedAndIgnored)
{
    auto* split = Load<SplitWindowWidget>(R"(
splitWindow
    id split
    bounds ( x 0, y 0, width 300, height 240 )
    separator ( id bad, bounds ( x 0, y 100, width 300, height 10 ), limit ( min 200, max 20 ) )
)", "split");
    ASSERT_NE(split, nullptr);
    EXPECT_TRUE(log.Has("SeparatorWidget: limit min above max, limit ignored; id=bad min=200 max=20")) << log.All();
    // at() throws on an empty list, so a missing separator fails the test instead of reading past
    // the end.
    SeparatorWidget* bad = split->GetSeparators().at(0);
    // With the limit ignored, the range is the same as for a separator that has none: from 0 to
    // the window's height.
    EXPECT_FLOAT_EQ(bad->GetMinY(), 0.0f);
    EXPECT_FLOAT_EQ(bad->GetMaxY(), 240.0f);
    // It still drags, within the window.
    Open();
    Send(InputEvent::kButtonDown, 150, 105);
    Send(InputEvent::kMove, 150, 400);
    // The pointer at 400 is held to 240. The limit applies to the separator's bottom edge, so its
    // 10 pixels of height then lie above the window's top.
    EXPECT_FLOAT_EQ(bad->GetBounds().min.y, 240.0f);
    Send(InputEvent::kButtonUp, 150, 400);
}

}  // namespace
