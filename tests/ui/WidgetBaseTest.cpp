// The widget base class: what Eval reads, geometry and hit tests, state, actions, clipping and
// capture, hinges, and what a widget draws (recorded, without a context).
#include "core/DataNode.h"
#include "device/InputEvent.h"
#include "render/RenderDevice.h"
#include "device/GlDeviceHooks.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/AnchorGrid.h"
#include "ui/BorderDrawable.h"
#include "ui/ClassFactory.h"
#include "ui/LabelWidget.h"
#include "ui/TextDrawable.h"
#include "ui/UiContext.h"
#include "ui/WidgetClasses.h"
#include "ui/WidgetDrawable.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace ui_test;

namespace {

// Drives real widgets and checks what they read from definitions, where they stand, which actions
// and mouse events reach them and which GL calls they make. A definition text goes through the
// fixture's Load into a window registered with the window manager, and Find then picks widgets out
// by id; other tests build widgets by hand. Recorders sit at the ends of the paths: FocusWidget
// notes what bubbles up to it, UiHooks what reaches the scene, and GlRecorder the drawing. The
// factory map, UI context and render device are shared through global state, so a test that swaps
// one puts it back before the object behind it is gone.
constexpr float kQuarterTurn = 1.5707964f;

// A widget that takes focus (its state changes concern its parent) and records the actions and
// focus notes that reach it.
class FocusWidget : public WindowWidget {
public:
    // True makes SetState tell the parent, which records the call in its own focused list.
    bool OnStateChanged(int) override { return true; }
    // Records first and decides afterwards, so an action shows up in the list whether or not it
    // goes on to the next ancestor.
    bool HandleAction(Widget*, DataNode* action) override
    {
        // A null action gets a marker text, so it can't be mistaken for a node with an empty name.
        actions.push_back(action ? action->NameString() : std::string("(none)"));
        return takesActions;
    }
    bool HandleMouse(const InputEvent& event) override
    {
        // Keeps a copy of the event, coordinates included, so a test can check which space they
        // were converted to.
        mice.push_back(event);
        return true;
    }
    // The pointers are for comparison and are not owned; the children must outlive any check that
    // uses them.
    void OnChildFocused(Widget* child) override { focused.push_back(child); }
    std::vector<std::string> actions;
    std::vector<InputEvent> mice;
    std::vector<Widget*> focused;
    // While false, the action carries on to the next ancestor; a test sets it to true to end the
    // walk here.
    bool takesActions = false;
};

// A plain widget that keeps its state changes to itself.
class QuietWidget : public Widget {
public:
    bool OnStateChanged(int) override { return false; }
};

// The toolkit's classes and "focus" installed as the widget factory for one test.
class WidgetTest : public ::testing::Test {
protected:
    // The map is filled before it is installed, and the factory receives its address, so the map
    // has to stay alive as long as it is installed.
    WidgetTest()
    {
        RegisterWidgetClasses(map);
        RegisterClass<FocusWidget>(map, "focus");
        SetWidgetFactoryMap(&map);
    }
    // Runs before the members are destroyed, so the factory never points at a dead map.
    ~WidgetTest() override { SetWidgetFactoryMap(nullptr); }

    // A window made from the first definition of text, registered with the window manager and
    // shown (a new window is hidden until it is opened).
    WindowWidget* Load(const char* text)
    {
        DataNode* root = hooks.Load(text);
        auto* window = new WindowWidget();
        // EXPECT is used because ASSERT returns without a value and can't stand in a function that
        // returns a pointer. The window passes to the manager here, and the tests don't delete it.
        EXPECT_TRUE(hooks.GetWindowManager()->LoadTopLevelWindow(root->FirstChild(), window));
        // Hinge targets are looked up at this point, so a hinge to a window loaded later can't be
        // tested through Load; the hinge test calls the manager itself.
        hooks.GetWindowManager()->ApplyHinges();
        window->SetVisible(true);
        return window;
    }
    template <class T>
    T* Find(WindowWidget* window, const char* id)
    {
        // RequireChild takes this pointer by reference and fills it in; T decides which pointer
        // type it is asked for.
        T* found = nullptr;
        window->RequireChild(id, found);
        return found;
    }

    // Members are destroyed in reverse order: hooks goes first, while the factory map and the log
    // still exist.
    LogCapture log;
    WidgetFactoryMap map;
    UiHooks hooks;
};

TEST_F(WidgetTest, EvalReadsTheSharedAttributes)
{
    // Three labels share one window: one sets nearly everything, one nothing but its id, and one
    // turns sound and input off. The window's colour, alignment and font are there to be inherited
    // or overridden.
    WindowWidget* window = Load(R"(
window
    id win
    fgColor "#FF0000FF"
    bgColor "#00000080"
    align right
    label
        id full
        description "a label"
        bounds
            x 10
            y 20
            width 100
            height 30
        font default_small
        align center
        fgColor "#00FF00FF"
        rotate 90
        background
            color "#0000FFFF"
        border sunken
        action
            buy car1
        enteredAction ( hover )
        sound sound.other
        invisible
        passthruMouseEvent
    label
        id bare
    label
        id quiet
        noSound
        sound sound.other
        enable false
)");
    LabelWidget* full = Find<LabelWidget>(window, "full");
    EXPECT_EQ(full->GetDescription(), "a label");
    // Rect holds edges, not sizes: x 10 plus width 100 gives the right edge 110, and y 20 plus
    // height 30 gives the top edge 50.
    EXPECT_EQ(full->GetBounds(), Rect(10, 20, 110, 50));
    EXPECT_STREQ(full->GetName(), "full");
    // The label's own "align center" wins over the window's "align right", which the bare label
    // below does inherit.
    EXPECT_EQ(full->GetAlign(), Widget::kAlignCenter);
    // Definitions give degrees and the widget keeps radians. The comparison is exact, so the
    // product here must be formed with the same float factor.
    EXPECT_EQ(full->GetRotation(), 90 * 0.017453292f);
    ASSERT_NE(full->GetBackground(), nullptr);
    EXPECT_EQ(full->GetBackground()->GetKind(), WidgetDrawable::kColor);
    EXPECT_EQ(full->GetBorder()->GetThickness(), 2);
    // The border keeps a pointer back to the widget it belongs to.
    EXPECT_EQ(full->GetBorder()->GetWidget(), full);
    ASSERT_NE(full->GetAction(), nullptr);
    // The action node is a container: the command "buy" is its first child, not its own name.
    EXPECT_STREQ(full->GetAction()->FirstChild()->Name(), "buy");
    EXPECT_NE(full->GetEnteredAction(), nullptr);
    EXPECT_EQ(full->GetLeavedAction(), nullptr);
    EXPECT_TRUE(full->IsSoundEnabled());
    EXPECT_EQ(full->GetSound(), "sound.other");
    EXPECT_FALSE(full->IsVisible());
    EXPECT_TRUE(full->IsPassthruMouseEvent());
    EXPECT_TRUE(full->IsEnabled());
    EXPECT_TRUE(full->IsEvaluated());
    // -1 marks a widget that has no "anchor" in its definition.
    EXPECT_EQ(full->GetAnchorIndex(), -1);

    // Without "bounds" a widget keeps no area but takes its parent's colours, alignment and font.
    LabelWidget* bare = Find<LabelWidget>(window, "bare");
    EXPECT_EQ(bare->GetBounds(), Rect());
    EXPECT_EQ(bare->GetAlign(), Widget::kAlignRight);
    // The alpha byte 80 of the window's bgColor is 128 of 255, so this value can have come from
    // the parent alone.
    EXPECT_EQ(bare->GetBgColor()[3], 128.0f / 255.0f);
    EXPECT_EQ(bare->GetFont(), window->GetFont());
    // Without a "sound" attribute the widget falls back to the default click, and sound stays
    // enabled unless "noSound" is given.
    EXPECT_EQ(bare->GetSound(), "sound.click");

    LabelWidget* quiet = Find<LabelWidget>(window, "quiet");
    EXPECT_FALSE(quiet->IsSoundEnabled());
    // "noSound" wins over the "sound" that follows it in the definition: the name stays empty.
    EXPECT_EQ(quiet->GetSound(), "");
    EXPECT_FALSE(quiet->IsEnabled());
}

TEST_F(WidgetTest, OnlyTheExactTextTrueEnables)
{
    // The match is on case and whole text, so "True", "1" and "yes" disable a widget just as
    // "false" does.
    for (const auto& [text, enabled] : std::vector<std::pair<const char*, bool>>{
             {"true", true}, {"True", false}, {"1", false}, {"yes", false}, {"false", false}, {"", false}}) {
        const std::string definition = std::string("window\n    id w\n    enable \"") + text + "\"\n";
        DataNode* root = hooks.Load(definition.c_str());
        // Evaluated directly on the stack and never handed to the manager, since the flag needs no
        // registration.
        WindowWidget window;
        window.Eval(root->FirstChild());
        EXPECT_EQ(window.IsEnabled(), enabled) << "enable '" << text << "'";
    }
}

TEST_F(WidgetTest, AnchorsRegisterInTheGridAndSetTheHighlightCodes)
{
    // The window becomes a grid through "anchorNode", and its labels then register themselves by
    // row and column. The four anchored labels cover no highlight words, two words with
    // "doubleHighlight", two without it, and a word that isn't known.
    WindowWidget* window = Load(R"(
window
    id grid
    anchorNode
    label
        id plain
        anchor
            r 2
            c 3
    label
        id double
        anchor
            r 0
            c 0
        doubleHighlight
        onSelect gradation
        onFocus pushed
    label
        id single
        anchor
            r 0
            c 1
        onSelect over
        onFocus pushed
    label
        id odd
        anchor
            r 0
            c 2
        onSelect sparkle
    label
        id none
)");
    Widget* plain = Find<Widget>(window, "plain");
    // Row and column are packed into one number: 2 * 256 + 3 = 515.
    EXPECT_EQ(plain->GetAnchorIndex(), 515);
    EXPECT_EQ(plain->GetOnSelectAction(), 0);
    EXPECT_EQ(plain->GetOnFocusAction(), 0);
    Widget* twin = Find<Widget>(window, "double");
    EXPECT_EQ(twin->GetOnSelectAction(), Widget::kHighlightGradation);
    // "doubleHighlight" is what lets the two codes differ; here "onFocus pushed" is honoured.
    EXPECT_EQ(twin->GetOnFocusAction(), Widget::kHighlightPushed);
    // Without "doubleHighlight" the focus code follows the select code.
    Widget* single = Find<Widget>(window, "single");
    EXPECT_EQ(single->GetOnSelectAction(), Widget::kHighlightOver);
    EXPECT_EQ(single->GetOnFocusAction(), Widget::kHighlightOver);
    // An unknown word is logged and leaves the code at 0, the same value as no highlight at all.
    EXPECT_EQ(Find<Widget>(window, "odd")->GetOnSelectAction(), 0);
    EXPECT_TRUE(log.Has("unknown highlight action sparkle")) << log.All();
    EXPECT_EQ(Find<Widget>(window, "none")->GetAnchorIndex(), -1);
    ASSERT_NE(window->GetAnchorGrid(), nullptr);
    EXPECT_EQ(window->GetAnchorGrid()->GetAnchorAt(2, 3, true), plain);
    // The window manager finds the grid by the window's id, which is how hinges in other windows
    // reach it.
    EXPECT_EQ(hooks.GetWindowManager()->FindAnchorNode("grid"), window->GetAnchorGrid());
    // A hidden anchor is blocked: the cell exists but nothing in it can be used.
    plain->SetVisible(false);
    // With true as the last argument the grid hands back a disabled widget in place of the hidden
    // anchor, so a caller can tell a blocked cell from an empty one.
    Widget* blocked = window->GetAnchorGrid()->GetAnchorAt(2, 3, true);
    ASSERT_NE(blocked, nullptr);
    EXPECT_FALSE(blocked->IsEnabled());
    // With false the visibility is ignored and the real anchor comes back.
    EXPECT_EQ(window->GetAnchorGrid()->GetAnchorAt(2, 3, false), plain);
}

TEST_F(WidgetTest, LinksNameEarlierSiblingsAndLinksOrAnchorsWithoutAParentAreSkipped)
{
    // Links are resolved while the definition is read from top to bottom. When "second" is
    // evaluated "first" exists already but "later" does not, so "later" fails exactly like a name
    // that exists nowhere.
    WindowWidget* window = Load(R"(
window
    id w
    label
        id first
    label
        id second
        link first
        link later
        link nowhere
    label
        id later
)");
    Widget* second = Find<Widget>(window, "second");
    // The two failed links add no null entries; the list holds just the one that was found.
    ASSERT_EQ(second->GetListeners().size(), 1u);
    EXPECT_EQ(second->GetListeners()[0], Find<Widget>(window, "first"));
    EXPECT_TRUE(log.Has("Could not find link 'later' referenced by 'second' (Make sure referenced Widget appears "
                        "before reference in .g file.)"))
        << log.All();
    EXPECT_TRUE(log.Has("Could not find link 'nowhere' referenced by 'second' (Make sure referenced Widget appears "
                        "before reference in .g file.)"));

    // The orphan is evaluated with no parent, so there are no siblings to search and no grid to
    // register in. Both attributes are dropped with a log line and the rest of Eval goes on.
    DataNode* root = hooks.Load("label\n    id orphan\n    link first\n    anchor\n        r 1\n        c 1\n");
    LabelWidget orphan;
    orphan.Eval(root->FirstChild());
    EXPECT_TRUE(log.Has("Widget: link without a parent is skipped; id=orphan link=first")) << log.All();
    EXPECT_TRUE(log.Has("Widget: anchor without a parent is skipped; id=orphan")) << log.All();
    EXPECT_TRUE(orphan.GetListeners().empty());
    EXPECT_EQ(orphan.GetAnchorIndex(), -1);
}

// ---- Geometry ----

TEST_F(WidgetTest, PlacingAWidget)
{
    QuietWidget widget;
    widget.Create(0, 0, 50, 20);
    // The y axis points up: top 100 less the height 20 gives the bottom edge 80, and the size is
    // kept.
    widget.SetTopLeft(10, 100);
    EXPECT_EQ(widget.GetBounds(), Rect(10, 80, 60, 100));
    // SetPosition places the lower left corner instead: -5 + 50 = 45 on the right and 7 + 20 = 27
    // at the top.
    widget.SetPosition(-5, 7);
    EXPECT_EQ(widget.GetBounds(), Rect(-5, 7, 45, 27));
    // Move adds to the current place, so (-5, 7) becomes (0, 10).
    widget.Move(5, 3);
    EXPECT_EQ(widget.GetBounds(), Rect(0, 10, 50, 30));
}

// A fraction of the widget's own width and height, wherever it stands; without a widget, of the
// scene's virtual screen, and 0 while there is no screen.
TEST_F(WidgetTest, RelativePlacesAreFractionsOfTheWidgetOrTheScreen)
{
    QuietWidget widget;
    // Create takes edges, so this widget is 400 wide and 200 high. A quarter of 400 is 100 and
    // three quarters of 200 is 150; the corner at (30, 10) is not added.
    widget.Create(30, 10, 430, 210);
    hooks.SetScreen(1024, 768);
    EXPECT_FLOAT_EQ(RelativeX(&widget, 0.25f), 100.0f);
    EXPECT_FLOAT_EQ(RelativeY(&widget, 0.75f), 150.0f);
    EXPECT_FLOAT_EQ(RelativeX(nullptr, 0.5f), 512.0f);
    EXPECT_FLOAT_EQ(RelativeY(nullptr, 0.25f), 192.0f);
    // A screen without size must give 0, not a leftover of the 1024 x 768 set above.
    hooks.SetScreen(0, 0);
    EXPECT_FLOAT_EQ(RelativeX(nullptr, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(RelativeY(nullptr, 0.5f), 0.0f);
}

// One point to test against a 100 x 50 rectangle whose lower left corner is at (0, 0), with the
// answer expected after the turn.
struct HitCase {
    float rotation;   // radians
    float x, y;
    bool inside;
};

class RotatedHitTest : public ::testing::TestWithParam<HitCase> {};

// A quarter turn takes (x, y) to (-y, x), so the 100 x 50 rectangle then covers x from -50 to 0
// and y from 0 to 100. That puts (-25, 50) inside and (1, 50) outside. The point (50, 25) is the
// centre of the unturned rectangle and would stay inside if the turn went about the centre.
TEST_P(RotatedHitTest, TheRectangleTurnsAboutItsLowerLeftCornerAndEdgesCount)
{
    const HitCase& c = GetParam();
    QuietWidget widget;
    widget.Create(0, 0, 100, 50);
    widget.SetRotation(c.rotation);
    EXPECT_EQ(widget.IsInside(c.x, c.y), c.inside) << c.rotation << " (" << c.x << ", " << c.y << ")";
}

// The half turn covers x from -100 to 0 and y from -50 to 0, so the old centre (50, 25) is outside
// and its mirror (-50, -25) is inside. The unturned cases sit exactly on the edges or 0.01 beyond
// them.
INSTANTIATE_TEST_SUITE_P(Points, RotatedHitTest,
                         ::testing::Values(HitCase{kQuarterTurn, -25, 50, true},   // turned about (0, 0)
                                           HitCase{kQuarterTurn, 50, 25, false},   // not about the centre
                                           HitCase{kQuarterTurn, -49, 99, true},
                                           HitCase{kQuarterTurn, 1, 50, false},
                                           HitCase{0, 0, 0, true},                 // edges included
                                           HitCase{0, 100, 50, true},
                                           HitCase{0, 100, 0, true},
                                           HitCase{0, 100.01f, 50, false},
                                           HitCase{0, 50, -0.01f, false},
                                           HitCase{kQuarterTurn * 2, -50, -25, true},
                                           HitCase{kQuarterTurn * 2, 50, 25, false}));

TEST_F(WidgetTest, AChildsHitTestUsesTheRotationOfItsAncestorsToo)
{
    // The label has no rotation of its own; the 90 degrees come from the window. The points are
    // the first two of the rotated cases above and must give the same answers.
    WindowWidget* window = Load("window\n    id w\n    rotate 90\n    label\n        id l\n        bounds\n            "
                                "width 100\n            height 50\n");
    Widget* label = Find<Widget>(window, "l");
    EXPECT_FLOAT_EQ(label->GetAbsoluteRotation(), 90 * 0.017453292f);
    EXPECT_TRUE(label->IsInside(-25, 50));
    EXPECT_FALSE(label->IsInside(50, 25));
}

// The device sees the current scene's screen: 512 x 384 units over its 1024 x 768 pixels.
class HalfScreen : public GlDeviceHooks {
public:
    bool HasSceneManager() override { return true; }
    bool GetVirtualScreen(int& left, int& top, int& right, int& bottom) override
    {
        // The top is the larger number because y grows upwards.
        left = 0, top = 384, right = 512, bottom = 0;
        return true;
    }
};

TEST_F(WidgetTest, ScreenPositionsFollowTheParentsOriginAndRotation)
{
    // Only the outer window is turned. The offsets differ at each level, so a step that is skipped
    // or turned wrongly shows up in the sums below.
    WindowWidget* window = Load(R"(
window
    id outer
    bounds
        x 100
        y 50
        width 200
        height 200
    rotate 90
    window
        id inner
        bounds
            x 10
            y 0
            width 40
            height 20
        label
            id deep
            bounds
                x 5
                y 6
                width 10
                height 10
)");
    Widget* inner = Find<Widget>(window, "inner");
    float x = 0, y = 0;
    // Starts from the local point (0, 0): the outer origin (100, 50) plus the turned offset (0,
    // 10) gives (100, 60).
    inner->LocalToScreen(x, y);
    // The inner window's offset (10, 0) turns with the outer window: (0, 10).
    EXPECT_NEAR(x, 100, 1e-4f);
    EXPECT_NEAR(y, 60, 1e-4f);
    // Overwrites x and y with where the parent's origin lies, which leaves out the inner window's
    // own offset.
    inner->GetParentOrigin(x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    Widget* deep = Find<Widget>(window, "deep");
    x = 1, y = 2;
    // Adds the label's offset (5, 6) and the point (1, 2) to the inner origin: 100 + 5 + 1 = 106
    // and 60 + 6 + 2 = 68.
    deep->LocalToScreen(x, y);
    EXPECT_NEAR(x, 106, 1e-4f);  // the point itself is not turned; the inner window has no turn
    EXPECT_NEAR(y, 68, 1e-4f);

    RenderDevice device;
    HalfScreen screen;
    device.SetHooks(&screen);
    // 1024 pixels over 512 units and 768 over 384 make 2 pixels per unit on both axes, which is
    // the factor in the checks below.
    device.SetViewportSize(1024, 768);
    // The global points at a local object from here on. The checks that follow use EXPECT, so a
    // failed one doesn't leave the test before the pointer is cleared.
    gRenderDevice = &device;
    hooks.SetScreen(512, 384);
    // The order is left, top, right, bottom, as the four checks show.
    int rect[4];
    inner->GetScreenRect(rect);
    EXPECT_EQ(rect[0], 200);         // left = 2 x 100
    EXPECT_EQ(rect[3], 120);         // bottom = 2 x 60
    EXPECT_EQ(rect[1], 120 + 40);    // top = bottom + 2 x height
    EXPECT_EQ(rect[2], 200 + 80);    // right = left + 2 x width
    // Must come before the device goes out of scope, because the fixture and its widgets are torn
    // down after it.
    gRenderDevice = nullptr;
}

// ---- State and actions ----

TEST_F(WidgetTest, SetStateTellsTheParentOnlyWhenTheChangeConcernsIt)
{
    // The parent is a FocusWidget so that its focused list shows each time a child reports to it.
    FocusWidget parent;
    auto* talker = new FocusWidget();
    auto* quiet = new QuietWidget();
    parent.AddChild(talker, false);
    parent.AddChild(quiet, false);
    // SetState returns what OnStateChanged answered: true for the talker, false for the quiet
    // widget further down.
    EXPECT_TRUE(talker->SetState(Widget::kStateOver));
    EXPECT_TRUE(talker->SetState(Widget::kStateOver));  // unchanged: nothing runs
    EXPECT_EQ(parent.focused, std::vector<Widget*>{talker});
    EXPECT_TRUE(talker->SetState(Widget::kStateNormal));  // back to 0: the parent is not told
    EXPECT_EQ(parent.focused.size(), 1u);
    EXPECT_FALSE(quiet->SetState(Widget::kStatePushed));
    // The answer false keeps the parent from being told but doesn't undo the change; the new state
    // is stored.
    EXPECT_EQ(quiet->GetState(), Widget::kStatePushed);
    EXPECT_EQ(parent.focused.size(), 1u);
}

TEST_F(WidgetTest, ActionsGoUpThroughTheAncestorsToTheScene)
{
    FocusWidget outer;
    auto* inner = new FocusWidget();
    auto* button = new QuietWidget();
    outer.AddChild(inner, false);
    inner->AddChild(button, false);

    // Both ancestors answer false, so the action passes inner, then outer, and ends at the scene.
    // The ancestors record the node's name and the hooks its full text, hence "buy" against "buy
    // car1".
    button->SendAction("buy car1");
    EXPECT_EQ(inner->actions, std::vector<std::string>{"buy"});
    EXPECT_EQ(outer.actions, std::vector<std::string>{"buy"});
    EXPECT_EQ(hooks.actions, std::vector<std::string>{"buy car1"});
    // The scene is given the widget that sent the action, not the last ancestor it passed.
    EXPECT_EQ(hooks.sources, std::vector<Widget*>{button});

    // A parent that handles the action ends the walk.
    inner->takesActions = true;
    button->SendAction("closeModal");
    EXPECT_EQ(inner->actions.back(), "closeModal");
    // The counts are still those of the first action: neither the outer widget nor the scene saw
    // "closeModal".
    EXPECT_EQ(outer.actions.size(), 1u);
    EXPECT_EQ(hooks.actions.size(), 1u);

    // Each top-level node of the text is one action; a null node sends one empty action.
    inner->takesActions = false;
    // The text is parsed as nodes, so the line break separates two actions and the parentheses
    // make "x" a child of "second". The hooks write that child after a space.
    button->SendAction("first\nsecond ( x )");
    EXPECT_EQ(hooks.actions, (std::vector<std::string>{"buy car1", "first", "second x"}));
    button->DispatchAction(nullptr);
    EXPECT_EQ(hooks.actions.back(), "");

    // Without a toolkit context the walk ends unhandled at the top.
    SetUiContext(nullptr);
    EXPECT_FALSE(button->BubbleAction(button, nullptr));
    // Put back while the widgets still exist, so that their destruction finds the toolkit context
    // again.
    SetUiContext(&hooks.Context());
}

TEST_F(WidgetTest, ListenersGetEveryChildOfACopy)
{
    FocusWidget speaker, a, b;
    speaker.AddListener(&a);
    speaker.AddListener(&b);
    // The outer node is just a carrier: its name "n" reaches no listener, while its two children
    // arrive as separate actions in their order.
    auto node = std::make_unique<DataNode>("n");
    node->ParseText("setOrigin 5\nscroll 1\n");
    speaker.NotifyListeners(node.get());
    EXPECT_EQ(a.actions, (std::vector<std::string>{"setOrigin", "scroll"}));
    // The first listener's turn takes nothing away from the second, which gets the same two
    // actions.
    EXPECT_EQ(b.actions, a.actions);
}

TEST(SplitActionArgsTest, TheWordAndUpToThreeArguments)
{
    DataNode root("r");
    // Each argument is the child of the one before it, so the split walks down a chain: buy, car1,
    // red, 2.
    root.ParseText("buy ( car1 ( red ( 2 ) ) )\nopen\n");
    // The dashes show which strings were written and which were left alone.
    std::string a0 = "-", a1 = "-", a2 = "-", a3 = "-";
    Widget::SplitActionArgs(root.ChildAt(0), a0, a1, a2, a3);
    EXPECT_EQ(a0, "buy");
    EXPECT_EQ(a1, "car1");
    EXPECT_EQ(a2, "red");
    EXPECT_EQ(a3, "2");
    a1 = "-";
    Widget::SplitActionArgs(root.ChildAt(1), a0, a1, a2, a3);
    EXPECT_EQ(a0, "open");
    EXPECT_EQ(a1, "-");  // missing arguments are left alone
}

// The widget is entered in four places that keep raw pointers: the update list, the timed events
// (twice), the hover slot and the captures. Its destructor has to remove it from each of them, or
// the next tick or mouse event would use freed memory.
TEST_F(WidgetTest, DestroyingAWidgetMakesTheToolkitForgetIt)
{
    auto* widget = new QuietWidget();
    hooks.AddUpdatedWidget(widget);
    auto action = std::make_unique<DataNode>("a");
    action->ParseText("tooltip\n");
    // Two events for the same widget, so a clean-up that stops at the first match would leave one
    // behind.
    hooks.AddTimedEvent(widget, 10, action.get());
    hooks.AddTimedEvent(widget, 20, action.get());
    hooks.GetWindowManager()->SetHovered(widget);
    hooks.GetWindowManager()->AddCapture(widget);
    delete widget;
    EXPECT_TRUE(hooks.events.empty());
    EXPECT_TRUE(hooks.updated.empty());
    EXPECT_EQ(hooks.GetWindowManager()->GetHovered(), nullptr);
    EXPECT_TRUE(hooks.GetWindowManager()->GetCaptures().empty());
}

// ---- Mouse ----

TEST_F(WidgetTest, AButtonDownHitPushesTheWidgetUnlessItIsAnAnchor)
{
    QuietWidget widget;
    widget.Create(0, 0, 10, 10);
    InputEvent down;
    down.type = InputEvent::kButtonDown;
    down.x = 5;
    down.y = 5;
    // Same point as the button press, so the event type alone decides whether the state changes.
    InputEvent move = down;
    move.type = InputEvent::kMove;
    // A move over the widget is a hit as well but leaves the state at 0.
    EXPECT_EQ(widget.HitTest(move), &widget);
    EXPECT_EQ(widget.GetState(), 0);
    EXPECT_EQ(widget.HitTest(down), &widget);
    EXPECT_EQ(widget.GetState(), Widget::kStatePushed);
    widget.SetEnabled(false);
    EXPECT_EQ(widget.HitTest(down), nullptr);
    // Enabled again first, so that the next miss can come from being hidden and from nothing else.
    widget.SetEnabled(true);
    widget.SetVisible(false);
    EXPECT_EQ(widget.HitTest(down), nullptr);
}

TEST_F(WidgetTest, ACapturedWidgetGetsEveryMouseEventInItsParentsCoordinates)
{
    WindowWidget* window = Load(R"(
window
    id w
    bounds
        x 100
        y 200
        width 50
        height 50
    focus
        id catcher
        bounds
            x 10
            y 10
            width 5
            height 5
)");
    auto* catcher = Find<FocusWidget>(window, "catcher");
    catcher->CaptureMouse();
    // A second entry would deliver the event twice, or survive the single ReleaseMouse below.
    catcher->CaptureMouse();  // not twice
    InputEvent up;
    up.type = InputEvent::kButtonUp;
    // Far outside both the window and the widget, so the event can arrive through the capture
    // alone.
    up.x = 500;
    up.y = 600;
    EXPECT_TRUE(hooks.GetWindowManager()->OnMouse(up));
    ASSERT_EQ(catcher->mice.size(), 1u);
    // Only the window's origin is taken off: 500 - 100 = 400 and 600 - 200 = 400. The widget's own
    // offset of 10 stays in, because a widget's bounds are in its parent's space too.
    EXPECT_EQ(catcher->mice[0].x, 400);
    EXPECT_EQ(catcher->mice[0].y, 400);
    // After the release the normal hit test applies again, and 501 lies beyond the window's right
    // edge at 150.
    catcher->ReleaseMouse();
    up.x = 501;
    EXPECT_FALSE(hooks.GetWindowManager()->OnMouse(up));  // outside the window now
    EXPECT_EQ(catcher->mice.size(), 1u);
}

// ---- Clipping ----

TEST_F(WidgetTest, ClipsNestWithinEachOtherAndAClipOutsideIsRefused)
{
    // Stands in for GL, so the scissor calls can be checked as left, bottom, width and height.
    GlRecorder recorder;
    WindowWidget* window = Load(R"(
window
    id w
    bounds
        x 100
        y 100
        width 200
        height 100
    border flat
    label
        id inner
        bounds
            x 10
            y 10
            width 50
            height 20
)");
    ASSERT_TRUE(window->PushClip(0, 0, 0, 0));
    // The window's absolute rectangle less its border of 2 units.
    EXPECT_EQ(recorder.Of("Scissor").back().args, (std::vector<float>{102, 102, 196, 96}));
    Widget* inner = Find<Widget>(window, "inner");
    // The insets are left, bottom, right, top. From the label's absolute rectangle (110, 110, 50 x
    // 20) that leaves 110 + 1, 110 + 2, 50 - 1 - 3 = 46 and 20 - 2 - 4 = 14.
    ASSERT_TRUE(inner->PushClip(1, 2, 3, 4));
    EXPECT_EQ(recorder.Of("Scissor").back().args, (std::vector<float>{111, 112, 46, 14}));
    EXPECT_EQ(hooks.GetWindowManager()->GetClipDepth(), 2);
    inner->PopClip();
    // Outside the current clip: nothing is pushed.
    EXPECT_FALSE(hooks.GetWindowManager()->PushClipRect(Rect(400, 400, 500, 500)));
    // A refused push leaves the depth alone, so a caller that gets false must not call PopClip for
    // it.
    EXPECT_EQ(hooks.GetWindowManager()->GetClipDepth(), 1);
    window->PopClip();
    EXPECT_EQ(hooks.GetWindowManager()->GetClipDepth(), 0);
    // Two clips were pushed, but the scissor test goes on with the first and off when the last is
    // popped; the nested one just changes the rectangle.
    EXPECT_EQ(recorder.Count("Enable"), 1);
    EXPECT_EQ(recorder.Count("Disable"), 1);
    EXPECT_EQ(recorder.Of("Enable")[0].args[0], static_cast<float>(GL_SCISSOR_TEST));
}

TEST_F(WidgetTest, AnEditClipsItsTextToItsMarginsInsideItsBorderOnce)
{
    WindowWidget* window = Load(R"(
window
    id w
    bounds ( x 100, y 100, width 200, height 100 )
    edit
        id field
        bounds ( x 10, y 10, width 50, height 20 )
        border flat
        margin ( x 3, y 1 )
        text Harbour
)");
    Widget* field = Find<Widget>(window, "field");
    GlRecorder recorder;
    // Called directly, without the window's Draw, so the first scissor recorded belongs to the
    // edit itself.
    field->DrawContent();
    ASSERT_FALSE(recorder.Of("Scissor").empty());
    // The edit's absolute rectangle (110, 110, 50 x 20) less the border of 2 and the margins.
    EXPECT_EQ(recorder.Of("Scissor").front().args, (std::vector<float>{115, 113, 40, 14}));
}

// ---- Hinges ----

TEST_F(WidgetTest, HingesAreAppliedOnceEveryWindowExists)
{
    // The first window refers to the second, which is loaded after it. Its three labels hinge to a
    // cell in a grid, to a window as a whole, and to a grid that doesn't exist.
    DataNode* root = hooks.Load(R"(
window
    id first
    label
        id hinged
        hinge
            bounds
                x 1
                y 2
                width 3
                height 4
            target
                anchorNode second
                anchor
                    r 0
                    c 1
    label
        id toWindow
        hinge
            target
                anchorNode second
    label
        id lost
        hinge
            target
                anchorNode third
window
    id second
    anchorNode
    label
        id anchor
        anchor
            r 0
            c 1
)");
    WindowManager* manager = hooks.GetWindowManager();
    auto* first = new WindowWidget();
    auto* second = new WindowWidget();
    // The manager is called directly because the fixture's Load would apply the hinges after the
    // first window, before the target exists.
    ASSERT_TRUE(manager->LoadTopLevelWindow(root->ChildAt(0), first));
    ASSERT_TRUE(manager->LoadTopLevelWindow(root->ChildAt(1), second));
    Widget* hinged = Find<Widget>(first, "hinged");
    EXPECT_EQ(hinged->GetHinge(), nullptr);  // not before the scene's windows are all loaded
    manager->ApplyHinges();
    ASSERT_NE(hinged->GetHinge(), nullptr);
    // The hinge's bounds turn into edges too: 1 + 3 = 4 and 2 + 4 = 6.
    EXPECT_EQ(hinged->GetHinge()->area, Rect(1, 2, 4, 6));
    EXPECT_EQ(hinged->GetHinge()->target, Find<Widget>(second, "anchor"));
    EXPECT_TRUE(hinged->IsHingedTo(Find<Widget>(second, "anchor")));
    // A target without "anchor" means the window that holds the grid.
    EXPECT_EQ(Find<Widget>(first, "toWindow")->GetHinge()->target, second);
    // The hinge itself is still made when the lookup fails, so code that uses a hinge has to check
    // its target for null.
    EXPECT_EQ(Find<Widget>(first, "lost")->GetHinge()->target, nullptr);
    EXPECT_TRUE(log.Has("Widget: hinge target has no anchor grid; id=lost anchorNode=third")) << log.All();
}

// ---- Drawing ----

class WidgetDrawTest : public WidgetTest {
protected:
    // Made after the base fixture and destroyed before it, so it also records calls made while a
    // test loads its window; the tests clear it before they draw.
    GlRecorder recorder;
};

TEST_F(WidgetDrawTest, BackgroundThenTurnedContentThenBorder)
{
    WindowWidget* window = Load(R"(
window
    id w
    bounds
        x 10
        y 20
        width 100
        height 40
    rotate 90
    background
        color "#FF0000FF"
    border blackFlat
)");
    // Puts the window in the normal state, whatever loading and showing it left behind.
    window->SetStateDirect(0);
    recorder.Clear();
    window->Draw();
    std::vector<std::string> names;
    for (const GlCall& call : recorder.Calls()) {
        const std::string name = call.name;
        // Vertices, colours and End are dropped, which leaves the order of primitives and matrix
        // calls.
        if (name != "Vertex2f" && name != "Color4f" && name != "End")
            names.push_back(name);
    }
    // The first Begin stands before PushMatrix, so the background is not turned. The last two come
    // before PopMatrix and are drawn inside the turned space.
    EXPECT_EQ(names, (std::vector<std::string>{"Begin", "PushMatrix", "Translatef", "Translatef", "Rotatef", "Translatef",
                                               "Begin", "Begin", "PopMatrix"}));
    const auto quads = recorder.Primitives();
    EXPECT_EQ(quads[0].xy, (std::vector<float>{10, 20, 110, 20, 110, 60, 10, 60}));  // in the parent's space
    const auto translations = recorder.Of("Translatef");
    // The first translation moves to the widget's corner. The next two go to the centre, half of
    // 100 x 40, and back again around the rotation.
    EXPECT_EQ(translations[0].args, (std::vector<float>{10, 20, 0}));
    EXPECT_EQ(translations[1].args, (std::vector<float>{50, 20, 0}));   // about the centre
    EXPECT_EQ(translations[2].args, (std::vector<float>{-50, -20, 0}));
    // GL takes degrees while the widget stores radians, so the value has been converted twice and
    // is compared with a tolerance.
    EXPECT_NEAR(recorder.Of("Rotatef")[0].args[0], 90.0f, 1e-4f);
}

TEST_F(WidgetDrawTest, ADisabledWidgetWithoutContentIsCoveredAtHalfItsBackgroundColour)
{
    // Three disabled widgets with different looks: a window with nothing but a bgColor, a child
    // window with a colour background, and a label with text.
    WindowWidget* window = Load(R"(
window
    id w
    bounds
        width 100
        height 40
    bgColor "#80C0FFFF"
    border flat
    enable false
    window
        id dimmable
        visible
        bounds
            width 10
            height 10
        background
            color "#FFFFFFFF"
        enable false
    label
        id text
        bounds
            width 10
            height 10
        text x
        enable false
)");
    recorder.Clear();
    window->Draw();
    const auto primitives = recorder.Primitives();
    // The child window's colour background, then its dimmed look; the label draws as it is; the
    // outer window's overlay comes last, inside its border of 2 units.
    ASSERT_GE(primitives.size(), 3u);
    EXPECT_EQ(primitives[0].color, (std::vector<float>{1, 1, 1, 1}));
    // The dimmed look halves all four components, alpha included, unlike the overlay below, which
    // keeps its alpha at 1.
    EXPECT_EQ(primitives[1].color, (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    const auto& overlay = primitives.back();
    EXPECT_EQ(overlay.mode, GL_QUADS);
    // The 100 x 40 window less 2 units on each side: x from 2 to 98 and y from 2 to 38.
    EXPECT_EQ(overlay.xy, (std::vector<float>{2, 2, 98, 2, 98, 38, 2, 38}));
    // Half of the bgColor bytes 80, C0 and FF, which are 128, 192 and 255, gives 64, 96 and 127.5.
    EXPECT_EQ(overlay.color, (std::vector<float>{64.0f / 255, 96.0f / 255, 127.5f / 255, 1}));
    int quads = 0;
    for (const auto& primitive : primitives)
        quads += primitive.mode == GL_QUADS;
    // The three are the child's background, its dimmed copy and the outer overlay.
    EXPECT_EQ(quads, 3);  // nothing over the label
}

TEST_F(WidgetDrawTest, NothingIsDrawnUnderAHiddenAncestor)
{
    WindowWidget* window = Load(R"(
window
    id w
    label
        id l
        bounds
            width 10
            height 10
        background
            color "#FFFFFFFF"
)");
    window->SetVisible(false);
    recorder.Clear();
    // The label is drawn directly and is itself still visible, so Draw has to look up the chain of
    // parents to find the hidden window.
    Find<Widget>(window, "l")->Draw();
    EXPECT_TRUE(recorder.Calls().empty());
}

}  // namespace
