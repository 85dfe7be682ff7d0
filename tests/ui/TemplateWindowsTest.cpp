// Windows built from templates: the item list stamped from "item" with its separators, its
// selection colours and its item actions; the tabbed window's tab row and page switching, also
// by the keyboard's tab commands; the grid window's rows and cells, and the definitions it refuses.

#include "core/DataNode.h"
#include "device/InputEvent.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/AnchorGrid.h"
#include "ui/ButtonWidget.h"
#include "ui/ClassFactory.h"
#include "ui/GridWindow.h"
#include "ui/TabbedWindowWidget.h"
#include "ui/WListWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WidgetDrawable.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ui_test;

namespace {

// A top-level window that keeps a copy of every action reaching it.
class Catcher : public WindowWidget {
public:
    // The clone belongs to this window, so a test can read it after the call has returned,
    // whatever the sender does with its node. A null action is kept as a null entry, so the count
    // still shows the call.
    bool HandleAction(Widget*, DataNode* action) override
    {
        caught.emplace_back(action ? action->Clone() : nullptr);
        return true;
    }
    std::vector<std::unique_ptr<DataNode>> caught;
};

// The factory map is a member handed over by pointer, so the destructor body withdraws it before
// the members go. The window is declared last and is therefore destroyed first, with its widgets.
class TemplateWindowsTest : public ::testing::Test {
protected:
    TemplateWindowsTest()
    {
        RegisterWidgetClasses(map);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
    }
    ~TemplateWindowsTest() override { SetWidgetFactoryMap(nullptr); }

    // The cast gives null for a missing id as well as for a widget of another class, so tests
    // assert the result before using it. Repeated calls evaluate into the same window, and a test
    // goes on with the pointer from its latest call.
    template <class T>
    T* Load(const char* text, const char* id)
    {
        hooks.Load(text);
        window.Eval(hooks.Root()->FirstChild());
        return dynamic_cast<T*>(window.FindWidget(id));
    }

    LogCapture log;
    GlRecorder recorder{GlRecorder::Mode::Count};
    FontResources fonts{"templates"};
    WidgetFactoryMap map;
    UiHooks hooks;
    Catcher window;
};

// Items are 40 high and separators 2, so three items and two separators take 124 of the list's 300
// units. Coming down from 300, item 0 covers 260 to 300, separator 0 covers 258 to 260 and item 1
// covers 218 to 258.
constexpr const char* kList = R"(
window
    bounds ( x 0, y 0, width 500, height 500 )
    wlist
        id cars
        bounds ( x 10, y 10, width 200, height 300 )
        anchorNode ( level 0 )
        item ( window ( visible, bounds ( width 200, height 40 ), background ( color "#10203040" ), button ( id buy, bounds ( x 5, y 5, width 50, height 20 ), action ( buy car ) ) ) )
        separator ( label ( bounds ( width 200, height 2 ) ) )
        empty ( label ( id none, text "empty" ) )
        numItems 3
)";

TEST_F(TemplateWindowsTest, ItemsStackFromTheTopWithSeparatorsAndTheLastCountsAsSelected)
{
    auto* list = Load<WListWidget>(kList, "cars");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 3);
    ASSERT_EQ(list->GetSeparatorCount(), 2);
    EXPECT_EQ(list->GetSelected(), 2);
    // Top to bottom: item 0, separator 0, item 1, separator 1, item 2; the content's top at the
    // list's top.
    EXPECT_FLOAT_EQ(list->GetItem(0)->GetBounds().max.y, 300);
    EXPECT_FLOAT_EQ(list->GetSeparator(0)->GetBounds().max.y, list->GetItem(0)->GetBounds().min.y);
    EXPECT_FLOAT_EQ(list->GetItem(1)->GetBounds().max.y, list->GetSeparator(0)->GetBounds().min.y);
    EXPECT_FLOAT_EQ(list->GetSeparator(1)->GetBounds().max.y, list->GetItem(1)->GetBounds().min.y);
    EXPECT_FLOAT_EQ(list->GetItem(2)->GetBounds().max.y, list->GetSeparator(1)->GetBounds().min.y);
    // The placeholder went with the first item and comes back when the list is emptied.
    EXPECT_EQ(list->FindWidget("none"), nullptr);
    // Deleting the children must clear the selection too, or it would still name item 2, which is
    // gone.
    list->DeleteChildren();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetSelected(), -1);
    EXPECT_NE(list->FindWidget("none"), nullptr);
    list->AddItem();
    EXPECT_EQ(list->FindWidget("none"), nullptr);
    EXPECT_EQ(list->GetItem(7), nullptr);
    // One item has been added since the list was emptied, so index 0 is the one valid choice and 1
    // is refused.
    EXPECT_FALSE(list->Select(1));
}

TEST_F(TemplateWindowsTest, ASelectedItemGivesItsOwnColourBack)
{
    auto* list = Load<WListWidget>(kList, "cars");
    ASSERT_NE(list, nullptr);
    const float own[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Item 2 is the selected one at this point, so this sets item 0's own colour and does not
    // touch a highlight.
    list->GetItem(0)->SetBackgroundColor(own);
    const std::vector<float> original(list->GetItem(2)->GetBgColor(), list->GetItem(2)->GetBgColor() + 4);
    // Selected by "numItems" without a highlight, then selected and left again.
    for (int n : {2, 0, 1}) {
        // Selecting 2 highlights it, selecting 0 must give 2 its colour back, and selecting 1 must
        // do the same for 0. Item 1 ends up highlighted, so both others can be checked afterwards.
        ASSERT_TRUE(list->Select(n));
        EXPECT_FLOAT_EQ(list->GetItem(n)->GetBgColor()[1], 0.8f);
    }
    EXPECT_EQ(std::vector<float>(list->GetItem(2)->GetBgColor(), list->GetItem(2)->GetBgColor() + 4), original);
    EXPECT_FLOAT_EQ(list->GetItem(0)->GetBgColor()[0], 0.25f);
    EXPECT_FLOAT_EQ(list->GetItem(0)->GetBgColor()[2], 0.75f);
}

TEST_F(TemplateWindowsTest, AClickSendsOneItemActionAndAChildActionReplacesTheClick)
{
    auto* list = Load<WListWidget>(kList, "cars");
    ASSERT_NE(list, nullptr);
    // A press and release inside item 1, away from its button.
    const Rect item = list->GetItem(1)->GetBounds();
    // Item bounds are relative to the list, which sits at 10, 10 in its window, so both offsets
    // are added. With item 1 starting at 218 the point is 160, 248; 150 across the item is well to
    // the right of the button, which ends at 55.
    const float x = 10 + item.min.x + 150, y = 10 + item.min.y + 20;
    list->HandleMouse(Mouse(InputEvent::kButtonDown, x, y));
    list->HandleMouse(Mouse(InputEvent::kButtonUp, x, y));
    ASSERT_EQ(window.caught.size(), 1u);
    EXPECT_STREQ(window.caught[0]->Name(), "cars");
    EXPECT_EQ(window.caught[0]->GetInt("index", -1), 1);
    EXPECT_STREQ(window.caught[0]->GetString("type", ""), "click");
    EXPECT_EQ(list->GetSelected(), 1);

    // The button inside item 2, clicked through the window manager (press captures, release clicks).
    window.caught.clear();
    // Each stamped item has its own button with the id "buy", so the search starts at item 2 and
    // not at the list.
    auto* button = dynamic_cast<ButtonWidget*>(list->GetItem(2)->FindWidget("buy"));
    ASSERT_NE(button, nullptr);
    float bx = 10, by = 10;
    // The point 10, 10 lies inside the 50 by 20 button and is turned into screen coordinates in
    // place, for the window manager's mouse events.
    button->LocalToScreen(bx, by);
    hooks.GetWindowManager()->OpenWindow(&window);
    hooks.GetWindowManager()->Draw();
    hooks.GetWindowManager()->OnMouse(Mouse(InputEvent::kButtonDown, bx, by));
    hooks.GetWindowManager()->OnMouse(Mouse(InputEvent::kButtonUp, bx, by));
    ASSERT_EQ(window.caught.size(), 1u);
    EXPECT_EQ(window.caught[0]->GetInt("index", -1), 2);
    EXPECT_STREQ(window.caught[0]->GetString("type", ""), "childAction");
    // The button's own action travels inside the item action, below "action", so the receiver
    // learns both which item it was and what was pressed.
    EXPECT_NE(window.caught[0]->FindPath("action.buy"), nullptr);
    // The window is a fixture member destroyed before the hooks, so it is taken out of the window
    // manager first.
    hooks.GetWindowManager()->CloseWindow(&window);
}

TEST_F(TemplateWindowsTest, AListWithoutItemTemplateLogsAndStaysEmpty)
{
    auto* list = Load<WListWidget>("window ( wlist ( id bare, numItems 4 ) )\n", "bare");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(log.Has("WListWidget(bare) does not have item field.")) << log.All();
    EXPECT_EQ(list->AddItem(), nullptr);
    EXPECT_EQ(list->GetItemCount(), 0);

    // A count no screen needs is refused rather than stamped out.
    auto* huge = Load<WListWidget>("window ( wlist ( id huge, item ( label ( bounds ( width 10, height 10 ) ) ), numItems 2000000 ) )\n", "huge");
    ASSERT_NE(huge, nullptr);
    EXPECT_TRUE(log.Has("WListWidget(huge): numItems out of range; numItems=2000000")) << log.All();
    // The count is refused as a whole, not cut down to a limit, so not one item is made.
    EXPECT_EQ(huge->GetItemCount(), 0);
}

constexpr const char* kTabs = R"(
window
    bounds ( x 0, y 0, width 600, height 400 )
    tabbedWindow
        id tabs
        bounds ( x 0, y 0, width 400, height 300 )
        tabStyle
            size ( width 100, height 20 )
            startMargin 5
            margin 2
            tab ( id t0, windowId p0, text "One" )
            tab ( id t1, windowId p1, text "Two" )
            tab ( id t2, windowId p2, text "Three" )
            tab ( id ghost, windowId missing )
        window ( id p0, anchorNode ( level 1 ), button ( id b0, anchor ( r 0, c 0 ) ) )
        window ( id p1, background ( color "#112233FF" ) )
        window ( id p2 )
)";

TEST_F(TemplateWindowsTest, TabsLineUpFromTheStartMarginAndSwitchPages)
{
    auto* tabs = Load<TabbedWindowWidget>(kTabs, "tabs");
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetTabCount(), 3);  // a tab without its page is skipped
    EXPECT_EQ(tabs->GetSelectedTab(), 0);
    // The selected tab is grown by the extends (0 sideways); the others stand where they were put.
    EXPECT_FLOAT_EQ(tabs->GetTab(0)->button->GetBounds().min.x, 5);
    // A tab starts 100 plus the margin of 2 after the one before it: 5, 107, 209. The tab height
    // of 20 leaves 280 of the 300 units for the page. Unselected tabs end at 299, one unit short
    // of the top, and the selected one reaches 300.
    EXPECT_FLOAT_EQ(tabs->GetTab(1)->button->GetBounds().min.x, 107);
    EXPECT_FLOAT_EQ(tabs->GetTab(2)->button->GetBounds().min.x, 209);
    EXPECT_FLOAT_EQ(tabs->GetTab(1)->button->GetBounds().min.y, 280);
    EXPECT_FLOAT_EQ(tabs->GetTab(1)->button->GetBounds().max.y, 299);
    EXPECT_FLOAT_EQ(tabs->GetTab(0)->button->GetBounds().max.y, 300);
    EXPECT_FLOAT_EQ(tabs->GetTab(0)->page->GetBounds().max.y, 280);
    EXPECT_TRUE(tabs->GetTab(0)->page->IsVisible());
    EXPECT_FALSE(tabs->GetTab(1)->page->IsVisible());

    // A click on tab 1 switches and still bubbles; a second click changes nothing and bubbles.
    WidgetDrawable* plain = tabs->GetTab(1)->page->GetBackground();
    for (int click = 0; click < 2; ++click) {
        window.caught.clear();
        tabs->GetTab(1)->button->SendAction("tab1");
        EXPECT_EQ(window.caught.size(), 1u);
        EXPECT_EQ(tabs->GetSelectedTab(), 1);
        EXPECT_TRUE(tabs->GetTab(1)->page->IsVisible());
        EXPECT_FALSE(tabs->GetTab(0)->page->IsVisible());
        EXPECT_FLOAT_EQ(tabs->GetTab(0)->button->GetBounds().max.y, 299);
        EXPECT_FLOAT_EQ(tabs->GetTab(1)->button->GetBounds().max.y, 300);
        // Showing a page must leave its own background object in place, and p1 is the page that
        // defines one.
        EXPECT_EQ(tabs->GetTab(1)->page->GetBackground(), plain);
    }
}

// The commands enter through the anchor grid of page 0, which p0 has because of its anchorNode,
// and must reach the tabbed window above it. The same grid is used after page 0 is hidden, yet the
// steps go on from the current tab: 0, 1, 2, then 2 again at the end.
TEST_F(TemplateWindowsTest, TabCommandsStepThroughTheTabsWithoutWrapping)
{
    auto* tabs = Load<TabbedWindowWidget>(kTabs, "tabs");
    ASSERT_NE(tabs, nullptr);
    auto* page = dynamic_cast<WindowWidget*>(tabs->GetTab(0)->page);
    ASSERT_NE(page, nullptr);
    AnchorGrid* grid = page->GetAnchorGrid();
    ASSERT_NE(grid, nullptr);
    grid->Navigate(AnchorGrid::kPreviousTab);
    EXPECT_EQ(tabs->GetSelectedTab(), 0);
    const int expected[] = {1, 2, 2};
    for (int want : expected) {
        grid->Navigate(AnchorGrid::kNextTab);
        EXPECT_EQ(tabs->GetSelectedTab(), want);
    }
    grid->Navigate(AnchorGrid::kPreviousTab);
    EXPECT_EQ(tabs->GetSelectedTab(), 1);
}

TEST_F(TemplateWindowsTest, GridRowsMakeTheirWidgetsAndCellsCountOnlyThose)
{
    auto* grid = Load<GridWindow>(R"(
window
    gridWindow
        id races
        bounds ( x 0, y 0, width 400, height 200 )
        cells
            numCols 3
            next 30
            column0 ( class title )
            column1 ( class staticText, offset 10, bounds ( width 150, height 20 ) )
            column2 ( class button, offset 200, bounds ( width 60, height 20 ) )
        item ( first, col1 "First race", col2 "Go" )
        item ( second, col1 "Second race", col2 "Go" )
)",
                                   "races");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetNumRows(), 2);
    // Column 0 has the class title and makes no widget; its text goes to GetTitles instead. Two
    // rows with two widget columns each give 4 children. Cell numbers skip the title column too,
    // so cell 0 is column1, cell 1 is column2, and cell 2 does not exist although three columns
    // are defined.
    EXPECT_EQ(grid->GetChildren().size(), 4u);
    ASSERT_EQ(grid->GetTitles().size(), 2u);
    EXPECT_EQ(grid->GetTitles()[1], "second");
    auto* button = dynamic_cast<ButtonWidget*>(grid->GetCell(1, 1));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetText(), u"Go");
    EXPECT_FLOAT_EQ(button->GetBounds().min.x, 200);
    // Rows go down by "next", 30 units each, from the top at 200, so the second row's button
    // stands at 200 - 2 * 30 = 140.
    EXPECT_FLOAT_EQ(button->GetBounds().min.y, 140);
    auto* label = dynamic_cast<LabelWidget*>(grid->GetCell(0, 0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), u"First race");
    EXPECT_EQ(grid->GetCell(2, 0), nullptr);
    EXPECT_EQ(grid->GetCell(0, 2), nullptr);
}

TEST_F(TemplateWindowsTest, AGridWithoutItsLayoutIsRefused)
{
    struct Case {
        const char* cells;
        const char* logged;
    };
    // The text around the cells is the same in each case, so the refusal comes from the cells
    // alone: absent, without numCols, without next, or with too many columns.
    const Case cases[] = {
        {"", "GridWindow(g): missing cells"},
        {"cells ( next 20 )", "GridWindow(g): missing cells.numCols"},
        {"cells ( numCols 2 )", "GridWindow(g): missing cells.next"},
        {"cells ( numCols 100000, next 1 )", "GridWindow(g): bad numCols; numCols=100000"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("window ( gridWindow ( id g, ") + c.cells +
                                 ", item ( a, col0 x ), label ( id kept ) ) )\n";
        auto* grid = Load<GridWindow>(text.c_str(), "g");
        ASSERT_NE(grid, nullptr) << c.cells;
        EXPECT_TRUE(log.Has(c.logged)) << c.cells << "\n" << log.All();
        EXPECT_EQ(grid->GetNumRows(), 0);
        // A refused grid ends up without children, so even the label written beside the bad cells
        // is not made.
        EXPECT_TRUE(grid->GetChildren().empty());
        EXPECT_EQ(grid->GetCell(0, 0), nullptr);
    }
}

}  // namespace
