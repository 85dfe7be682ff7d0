// Keyboard and controller navigation through anchor grids: cell keys, moves over cells that
// cannot be used, couplings into other windows' grids, entering a grid, pressing and querying the
// active anchor, backing out, and grids that go away while others still point at them.

#include "core/DataNode.h"
#include "device/InputSystem.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/AnchorGrid.h"
#include "ui/ButtonWidget.h"
#include "ui/ClassFactory.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <string>

using namespace ui_test;

namespace {

// Builds whole windows from UI text and checks where the active anchor ends up. Load hands the
// parsed windows to the window manager and draws once; a test then opens windows or sets the
// active anchor, Move plays one direction on the active grid, and Active names the widget reached.
// The manager holds the active anchor, so each move starts where the last one ended. The widget
// factory map and the controller navigation switch live outside the fixture, so whatever sets them
// here also puts them back.
class AnchorGridTest : public ::testing::Test {
protected:
    AnchorGridTest()
    {
        // The map is filled before it is installed, because Load creates its windows by class name
        // through CreateWidget.
        RegisterWidgetClasses(map);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
    }
    // Runs before the members are destroyed, so the factory pointer is already cleared when the
    // map it pointed to goes away.
    ~AnchorGridTest() override { SetWidgetFactoryMap(nullptr); }

    // Each window is written over several lines for reading; inside parentheses a line end
    // separates siblings like a comma.
    void Load(const char* text)
    {
        // Line ends at depth 0 are kept, since they separate top-level windows. Inside parentheses
        // a line end becomes ", ", except just after "(" or just before ")", where a comma would
        // stand next to no sibling. So "height 200 )" followed by a line with "anchorNode" is
        // joined by a comma, while the line that holds only the closing ")" is joined by a space.
        std::string joined;
        int depth = 0;
        for (const char* p = text; *p; ++p) {
            // The depth is updated before the line end is tested, so a ")" that closes the window
            // brings the depth to 0 and the line end after it survives.
            depth += *p == '(' ? 1 : *p == ')' ? -1 : 0;
            if (*p != '\n' || depth == 0) {
                joined += *p;
                continue;
            }
            // Only spaces are skipped in the look ahead, so the texts must be indented with spaces
            // for a closing parenthesis to be noticed.
            const char* next = p + 1;
            while (*next == ' ')
                ++next;
            const std::size_t last = joined.find_last_not_of(' ');
            const bool open = last != std::string::npos && joined[last] == '(';
            joined += open || *next == ')' ? " " : ", ";
        }
        DataNode* root = hooks.Load(joined);
        for (DataNode* node = root->FirstChild(); node; node = node->Next()) {
            // The node's name is the widget class. A class that is unknown or not a window gives
            // null here, and the assertion then leaves Load only: the calling test goes on, which
            // is why some tests assert again that their windows exist.
            auto* window = dynamic_cast<WindowWidget*>(CreateWidget(node->Name()));
            ASSERT_NE(window, nullptr) << node->Name();
            // A window the manager refuses still belongs to this function, so it is deleted here.
            if (!manager()->LoadTopLevelWindow(node, window))
                delete window;
        }
        manager()->Draw();
    }
    WindowWidget* Window(const char* name) { return manager()->FindWindow(name); }
    Widget* Find(const char* window, const char* id) { return Window(window)->FindWidget(id); }
    WindowManager* manager() { return hooks.GetWindowManager(); }
    // Returns text even without an active anchor, so a failed comparison prints "(none)" and no
    // null is followed.
    std::string Active()
    {
        Widget* active = manager()->GetActiveAnchor();
        return active ? active->GetId() : std::string("(none)");
    }
    // What the scene's menu input does with a direction.
    void Move(int direction)
    {
        // Navigate needs an active grid, so the move is given up when no anchor can be restored.
        // The check comes before the switch is turned on, so leaving early cannot leave it on for
        // later tests.
        ASSERT_TRUE(manager()->RestoreAnchor());
        SetControllerNavigation(true);
        manager()->GetActiveGrid()->Navigate(direction);
        SetControllerNavigation(false);
    }

    // Declared first, so it is built before the other members and destroyed after them, and
    // messages from their setup and teardown are captured too.
    LogCapture log;
    GlRecorder recorder{GlRecorder::Mode::Count};
    // Must stand before the hooks: members are destroyed in reverse order, so the map outlives the
    // hooks and their window manager.
    WidgetFactoryMap map;
    UiHooks hooks;
};

// Row 0: a b (c disabled) (d hidden) e _ f; row 1: a shared cell; row 2: g. The right side
// couples to "side" (cyclic); "side" is not open until a test opens it.
constexpr const char* kGrids = R"(
window ( id main, popup modeless, bounds ( x 0, y 0, width 600, height 200 )
    anchorNode ( coupling ( right ( window side, cyclic ) ) )
    button ( id a, bounds ( x 0, y 100, width 20, height 20 ), anchor ( r 0, c 0 ) )
    button ( id b, bounds ( x 30, y 100, width 20, height 20 ), anchor ( r 0, c 1 ) )
    button ( id c, bounds ( x 60, y 100, width 20, height 20 ), anchor ( r 0, c 2 ), enable false )
    button ( id d, bounds ( x 90, y 100, width 20, height 20 ), anchor ( r 0, c 3 ), invisible )
    button ( id e, bounds ( x 120, y 100, width 20, height 20 ), anchor ( r 0, c 4 ) )
    button ( id f, bounds ( x 180, y 100, width 20, height 20 ), anchor ( r 0, c 6 ) )
    button ( id s1, bounds ( x 0, y 60, width 20, height 20 ), anchor ( r 1, c 0, shared ), invisible )
    button ( id s2, bounds ( x 0, y 60, width 20, height 20 ), anchor ( r 1, c 0, shared ), invisible )
    button ( id g, bounds ( x 0, y 20, width 20, height 20 ), anchor ( r 2, c 0 ) )
    button ( id plain, bounds ( x 300, y 20, width 20, height 20 ) )
)
window ( id side, bounds ( x 600, y 0, width 200, height 200 ), anchorNode ( )
    button ( id t0, bounds ( x 0, y 100, width 20, height 20 ), anchor ( r 0, c 0 ) )
    button ( id t1, bounds ( x 30, y 100, width 20, height 20 ), anchor ( r 0, c 1 ) )
)
)";

TEST_F(AnchorGridTest, CellKeysPackTheRowAboveTheColumnsByte)
{
    Load(kGrids);
    // 2 * 256 + 3 = 515. A row of -1 gives -256, and column -1 keeps only its low byte, 255, which
    // together make -1. Column 256 has a low byte of 0 and so falls on column 0 of the same row.
    EXPECT_EQ(AnchorGrid::CellKey(2, 3), 515);
    EXPECT_EQ(AnchorGrid::CellKey(-1, -1), -1);
    EXPECT_EQ(AnchorGrid::CellKey(0, 256), AnchorGrid::CellKey(0, 0));
    ASSERT_NE(Window("main"), nullptr) << log.All();
    ASSERT_NE(Find("main", "a"), nullptr) << log.All();
    EXPECT_EQ(Find("main", "a")->GetAnchorIndex(), 0);
    EXPECT_EQ(Find("main", "g")->GetAnchorIndex(), AnchorGrid::CellKey(2, 0));
    // A widget without an anchor entry has index -1, the same number as the key of row -1, column
    // -1.
    EXPECT_EQ(Find("main", "plain")->GetAnchorIndex(), -1);
}

TEST_F(AnchorGridTest, MovesPassOverUnusableCellsAndStopAtEmptyOnes)
{
    Load(kGrids);
    ASSERT_EQ(Active(), "a");  // the window opened with its first anchor
    struct Case {
        int direction;
        const char* expected;
    };
    // Right: b, then over the disabled c and the hidden d to e; the empty cell 5 stops the search
    // and the coupling's window is not open: no move. Down from e: nothing below (empty). Left
    // walks back; down from a: the all-hidden shared cell is passed over to g; up: the same.
    const Case cases[] = {
        {AnchorGrid::kRight, "b"}, {AnchorGrid::kRight, "e"}, {AnchorGrid::kRight, "e"}, {AnchorGrid::kDown, "e"},
        {AnchorGrid::kLeft, "b"},  {AnchorGrid::kLeft, "a"},  {AnchorGrid::kLeft, "a"},  {AnchorGrid::kUp, "a"},
        {AnchorGrid::kDown, "g"},  {AnchorGrid::kUp, "a"},
    };
    // The cases form one walk and depend on their order. In keys it goes 0, 1, over 2 and 3 to 4,
    // and stays there because 5 is empty; down would be 260, also empty. Later, down from 0 passes
    // 256, whose widgets are both hidden, and lands on 512.
    for (const Case& c : cases) {
        Move(c.direction);
        EXPECT_EQ(Active(), c.expected) << "direction " << c.direction;
    }
    // One shown widget of the shared cell is the cell's widget.
    Find("main", "s2")->SetVisible(true);
    // The walk ended on "a", key 0. Cell 256 now has a usable widget, so the same move that
    // reached "g" before stops one row earlier.
    Move(AnchorGrid::kDown);
    EXPECT_EQ(Active(), "s2");
}

TEST_F(AnchorGridTest, LeftFromColumnZeroLooksAtColumn255AndUpFromRowZeroAtRowMinusOne)
{
    Load(R"(
window ( id w, popup modeless, bounds ( x 0, y 0, width 600, height 200 ), anchorNode ( )
    button ( id a, bounds ( x 0, y 100, width 20, height 20 ), anchor ( r 0, c 0 ) )
    button ( id wrapped, bounds ( x 40, y 100, width 20, height 20 ), anchor ( r 0, c 255 ) )
    button ( id above, bounds ( x 80, y 100, width 20, height 20 ), anchor ( r -1, c 0 ) )
)
)");
    // From key 0, one column left keeps the low byte of -1, so the key looked up is 255. One row
    // up gives -256, the key of row -1, column 0. Widgets placed on those keys are therefore
    // reachable from "a".
    manager()->SetActiveAnchor(Find("w", "a"), nullptr);
    Move(AnchorGrid::kLeft);
    EXPECT_EQ(Active(), "wrapped");
    // The move to the left has changed the active anchor, so "a" is set again before the upward
    // move.
    manager()->SetActiveAnchor(Find("w", "a"), nullptr);
    Move(AnchorGrid::kUp);
    EXPECT_EQ(Active(), "above");
}

TEST_F(AnchorGridTest, ACouplingEntersTheOpenWindowAndCyclicLeadsBack)
{
    Load(kGrids);
    manager()->SetActiveAnchor(Find("main", "f"), nullptr);
    // "f" is at column 6 and column 7 is empty, so the move falls through to the coupling.
    Move(AnchorGrid::kRight);  // "side" is neither shown nor opening
    EXPECT_EQ(Active(), "f");
    manager()->OpenWindow(Window("side"));
    // The coupling names its window by id, and resetting the anchors resolves it again now that
    // "side" is open. "f" is then made active once more, so the move starts at the right edge
    // whatever the opening and the reset did to the active anchor.
    Window("main")->ResetAnchors();
    manager()->SetActiveAnchor(Find("main", "f"), nullptr);
    Move(AnchorGrid::kRight);  // entering rightwards: the smallest key
    EXPECT_EQ(Active(), "t0");
    EXPECT_EQ(manager()->GetActiveGrid(), Window("side")->GetAnchorGrid());
    Move(AnchorGrid::kLeft);  // off side's left edge: back through the cyclic link, largest key
    // The way back is an entry into the grid and not a return to the cell that was left: moving
    // left takes the largest key, so "g" with 512 wins over "f" with 6, from which the walk set
    // out.
    EXPECT_EQ(Active(), "g");
}

TEST_F(AnchorGridTest, EntryTakesTheDefaultFocusChildElseTheSmallestOrLargestKey)
{
    Load(R"(
window ( id plainWin, bounds ( x 0, y 0, width 100, height 100 ), anchorNode ( )
    button ( id first, bounds ( x 0, y 0, width 10, height 10 ), anchor ( r 0, c 1 ) )
    button ( id last, bounds ( x 20, y 0, width 10, height 10 ), anchor ( r 3, c 0 ) )
)
window ( id focusWin, bounds ( x 0, y 0, width 100, height 100 ), focus middle, anchorNode ( )
    button ( id top, bounds ( x 0, y 0, width 10, height 10 ), anchor ( r 0, c 0 ) )
    button ( id middle, bounds ( x 20, y 0, width 10, height 10 ), anchor ( r 1, c 0 ) )
)
)");
    // Neither window is declared as a popup, so the test shows them itself before asking for entry
    // widgets.
    for (WindowWidget* w : {Window("plainWin"), Window("focusWin")})
        w->SetVisible(true);
    AnchorGrid* plain = Window("plainWin")->GetAnchorGrid();
    AnchorGrid* focus = Window("focusWin")->GetAnchorGrid();
    // The keys are 1 for "first" and 3 * 256 = 768 for "last". Down and right enter at the
    // smallest key, up and left at the largest.
    EXPECT_EQ(plain->FindEntryWidget(AnchorGrid::kDown)->GetId(), "first");
    EXPECT_EQ(plain->FindEntryWidget(AnchorGrid::kRight)->GetId(), "first");
    EXPECT_EQ(plain->FindEntryWidget(AnchorGrid::kUp)->GetId(), "last");
    EXPECT_EQ(plain->FindEntryWidget(AnchorGrid::kLeft)->GetId(), "last");
    // This is the case that tells the focus child from the key order: the smallest key is "top"
    // with 0, yet "middle" with 256 is chosen. Going up, "middle" would also be the largest key.
    EXPECT_EQ(focus->FindEntryWidget(AnchorGrid::kDown)->GetId(), "middle");
    EXPECT_EQ(focus->FindEntryWidget(AnchorGrid::kUp)->GetId(), "middle");
}

TEST_F(AnchorGridTest, AnExtremeSharedCellWithNothingUsableFallsBackToTheOrdinaryCellsThenTheChildGrids)
{
    Load(R"(
window ( id outer, popup modeless, bounds ( x 0, y 0, width 300, height 300 ), anchorNode ( )
    button ( id hiddenShared, bounds ( x 0, y 0, width 10, height 10 ), anchor ( r 0, c 0, shared ), invisible )
    button ( id ordinary, bounds ( x 20, y 0, width 10, height 10 ), anchor ( r 1, c 0 ) )
    window ( id inner, visible, bounds ( x 100, y 100, width 100, height 100 ), anchorNode ( level 1 )
        button ( id nested, bounds ( x 0, y 0, width 10, height 10 ), anchor ( r 0, c 0 ) )
    )
)
)");
    AnchorGrid* grid = Window("outer")->GetAnchorGrid();
    ASSERT_EQ(grid->GetChildren().size(), 1u);
    // The smallest key, 0, is the shared cell, and its only widget is hidden, so the search goes
    // on to the ordinary cell with key 256, which is also the largest.
    EXPECT_EQ(grid->FirstAnchor(), Find("outer", "ordinary"));
    EXPECT_EQ(grid->LastAnchor(), Find("outer", "ordinary"));
    Find("outer", "ordinary")->SetEnabled(false);
    // With no usable cell left in the grid itself, the search goes down into the child grid. The
    // last check shows the other side: one usable shared widget is enough to keep the answer in
    // the outer grid.
    EXPECT_EQ(grid->FirstAnchor(), Find("outer", "nested"));
    Find("outer", "hiddenShared")->SetVisible(true);
    EXPECT_EQ(grid->FirstAnchor(), Find("outer", "hiddenShared"));
}

TEST_F(AnchorGridTest, AnchorCommandsPressDeleteAndQueryTheActiveAnchor)
{
    Load(kGrids);
    // Opening the window made an anchor active, so it is removed first. Without one, command 0
    // still answers true and commands 1 to 9 answer false.
    manager()->SetActiveAnchor(nullptr, nullptr);
    EXPECT_TRUE(AnchorCommand(0));
    for (int command = 1; command < 10; ++command)
        EXPECT_FALSE(AnchorCommand(command)) << command;
    Widget* b = Find("main", "b");
    manager()->SetActiveAnchor(b, nullptr);
    // Command 3 reports whether the active anchor is pushed. The state is set directly on the
    // widget, so the answer does not depend on any input having been played.
    EXPECT_FALSE(AnchorCommand(3));
    b->SetState(Widget::kStatePushed);
    EXPECT_TRUE(AnchorCommand(3));
    EXPECT_TRUE(AnchorCommand(2));
    // Calling back() on an empty vector is undefined, so the test stops here if command 2 recorded
    // no action.
    ASSERT_FALSE(hooks.actions.empty());
    EXPECT_EQ(hooks.actions.back(), "delete");
    EXPECT_FALSE(AnchorActivate(nullptr));
}

TEST_F(AnchorGridTest, EscapeClosesTheTopModalOrGoesToTheNamedGrid)
{
    Load(R"(
window ( id home, popup modeless, bounds ( x 0, y 0, width 100, height 100 ), anchorNode ( )
    button ( id h0, bounds ( x 0, y 0, width 10, height 10 ), anchor ( r 0, c 0 ) )
)
window ( id dialog, bounds ( x 0, y 0, width 100, height 100 ), anchorNode ( )
    button ( id d0, bounds ( x 0, y 0, width 10, height 10 ), anchor ( r 0, c 0 ) )
)
window ( id lost, popup modeless, bounds ( x 200, y 0, width 100, height 100 ), anchorNode ( escape nowhere )
    button ( id l0, bounds ( x 0, y 0, width 10, height 10 ), anchor ( r 0, c 0 ) )
)
window ( id back, popup modeless, bounds ( x 400, y 0, width 100, height 100 ), anchorNode ( escape home )
    button ( id b0, bounds ( x 0, y 0, width 10, height 10 ), anchor ( r 0, c 0 ) )
)
)");
    // "dialog" names no escape target, so escaping closes it as the top modal. A draw runs between
    // each change and its check, so the test holds whether the manager applies the change at once
    // or with the next frame.
    manager()->OpenModal(Window("dialog"));
    manager()->Draw();
    ASSERT_TRUE(manager()->IsModalOpen(Window("dialog")));
    Window("dialog")->GetAnchorGrid()->Escape();
    manager()->Draw();
    EXPECT_FALSE(manager()->IsModalOpen(Window("dialog")));

    // An escape target that does not exist is only reported in the log.
    Window("lost")->GetAnchorGrid()->Escape();
    EXPECT_TRUE(log.Contains("Can't find anchor node nowhere"));
    Window("back")->GetAnchorGrid()->Escape();
    // "home" has a single anchor, so entering its grid can only end on "h0".
    EXPECT_EQ(Active(), "h0");
}

TEST_F(AnchorGridTest, ClearingTheGridOfTheActiveAnchorLeavesNoActiveAnchor)
{
    Load(kGrids);
    manager()->SetActiveAnchor(Find("main", "e"), nullptr);
    // Checked before the clearing, so the last check shows a change and not a grid that was empty
    // from the start.
    EXPECT_TRUE(Window("main")->GetAnchorGrid()->HasEntries());
    Window("main")->GetAnchorGrid()->Clear();
    EXPECT_EQ(manager()->GetActiveAnchor(), nullptr);
    // Key 0 was the cell of "a"; its widget still exists, but the grid no longer knows it.
    EXPECT_EQ(Window("main")->GetAnchorGrid()->FindCell(0, false), nullptr);
    EXPECT_FALSE(Window("main")->GetAnchorGrid()->HasEntries());
}

TEST_F(AnchorGridTest, ADeletedCoupledGridLeavesNoLinkBehind)
{
    // A persistent window coupled both ways to a window of the finished scene: after the switch
    // navigation must not reach the freed grid (the sanitizer build checks the reads).
    Load(R"(
window ( id keep, popup modeless, bounds ( x 0, y 0, width 100, height 100 )
    anchorNode ( coupling ( right ( window gone, cyclic ) ) )
    button ( id k0, bounds ( x 0, y 0, width 10, height 10 ), anchor ( r 0, c 0 ) )
)
window ( id gone, popup modeless, bounds ( x 200, y 0, width 100, height 100 ), anchorNode ( )
    button ( id g0, bounds ( x 0, y 0, width 10, height 10 ), anchor ( r 0, c 0 ) )
)
)");
    WindowWidget* keep = Window("keep");
    // Resolves the coupling by window name, now that both windows are loaded. The assertion that
    // follows makes sure there is a link to lose, or the later null checks would prove nothing.
    keep->ResetAnchors();
    AnchorGrid* grid = keep->GetAnchorGrid();
    ASSERT_NE(grid->GetLink(AnchorGrid::kRight), nullptr);
    // Keeps this window, and with it the two raw pointers above, alive through the manager's
    // Clear, which deletes "gone".
    keep->SetPersistent(true);
    manager()->Clear();
    EXPECT_EQ(grid->GetLink(AnchorGrid::kRight), nullptr);
    manager()->OpenWindow(keep);
    manager()->Draw();
    manager()->SetActiveAnchor(keep->FindWidget("k0"), nullptr);
    // "k0" is the only cell and the link is empty, so the move must end where it began.
    Move(AnchorGrid::kRight);
    EXPECT_EQ(Active(), "k0");
    // Resolving again finds nothing and leaves the link empty.
    keep->ResetAnchors();
    EXPECT_TRUE(log.Contains("can't find window(gone) found"));
    EXPECT_EQ(grid->GetLink(AnchorGrid::kRight), nullptr);
}

TEST_F(AnchorGridTest, ANestedGridDestroyedFirstLeavesItsParentWithoutIt)
{
    Load(R"(
window ( id outer, popup modeless, bounds ( x 0, y 0, width 300, height 300 ), anchorNode ( )
    window ( id inner, visible, bounds ( x 100, y 100, width 100, height 100 ), anchorNode ( level 1 )
        button ( id nested, bounds ( x 0, y 0, width 10, height 10 ), anchor ( r 0, c 0 ) )
    )
)
window ( id orphan, bounds ( x 0, y 0, width 10, height 10 ), anchorNode ( level 2 ) )
)");
    // A grid of level 2 needs an enclosing anchor grid. "orphan" is a top-level window and has
    // none, so loading reports it; "inner" finds "outer" and becomes its child.
    EXPECT_TRUE(log.Contains("can't find ancestor anchor root for orphan"));
    AnchorGrid* outer = Window("outer")->GetAnchorGrid();
    ASSERT_EQ(outer->GetChildren().size(), 1u);
    // Deletes the inner window while the outer grid lives on, so the child has to take itself out
    // of the parent's list. "outer" has no cells of its own, so afterwards it has no first anchor
    // either.
    Window("outer")->DeleteChildren();
    EXPECT_TRUE(outer->GetChildren().empty());
    EXPECT_EQ(outer->FirstAnchor(), nullptr);
}

TEST_F(AnchorGridTest, ShowLastCellsShowsTheHighestKeysAndHidesTheRest)
{
    Load(kGrids);
    AnchorGrid* grid = Window("main")->GetAnchorGrid();
    // Counting down from the highest key, the two cells are 512, "g", and 256, shared by "s1" and
    // "s2". Both shared buttons were loaded invisible, so the call shows widgets as well as hiding
    // the whole of row 0.
    grid->ShowLastCells(true, 2);
    EXPECT_TRUE(Find("main", "g")->IsVisible());
    EXPECT_TRUE(Find("main", "s1")->IsVisible());  // the shared cell of row 1 counts as one
    EXPECT_TRUE(Find("main", "s2")->IsVisible());
    EXPECT_FALSE(Find("main", "f")->IsVisible());
    EXPECT_FALSE(Find("main", "a")->IsVisible());
}

}  // namespace
