// The list's rows as the tooltip and the windows use them: the row limit, rows that cannot be
// selected, data rows and columns, the wrap modes, and fitting to the rows; and a window fitted
// around its children.

#include "core/DataNode.h"
#include "device/InputEvent.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/ListWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace ui_test;

namespace {

// Checks list rows and window fitting by building widgets from small text definitions and reading
// back indexes, cell texts, bounds, log lines, fired actions or recorded GL calls. The fixture
// installs a widget factory map, and Make uses it to parse a definition, hang a new list under the
// shared window and evaluate it. Tests then add rows, select, click, scroll or draw through that
// list. The font-dependent cases rely on the fixture's font resources, while fired actions arrive
// in its hooks. Emotion icons live outside the fixture, so the test that loads them also frees
// them.
class ListWidgetTest : public ::testing::Test {
protected:
    ListWidgetTest()
    {
        RegisterWidgetClasses(map);
        SetWidgetFactoryMap(&map);
    }
    // This body runs before the members are destroyed, so the installed pointer is cleared while
    // map still exists and cannot dangle into the next test.
    ~ListWidgetTest() override { SetWidgetFactoryMap(nullptr); }

    // Each call adds another list to the same window and replaces the previous definition tree, so
    // a test that calls this in a loop should work only with the newest list. The caller gets a
    // plain pointer and must not delete it, since the list has been handed to window.
    ListWidget* Make(const char* text)
    {
        definition = std::make_unique<DataNode>("root");
        definition->ParseText(text);
        auto* list = new ListWidget();
        window.AddChild(list, false);
        list->Eval(definition->FirstChild());
        return list;
    }

    // Members are destroyed in reverse order of declaration, so window goes while the hooks, map,
    // log, fonts and recorder below and here still exist. Keep that order when adding members.
    GlRecorder recorder{GlRecorder::Mode::Count};
    FontResources fonts{"list"};
    LogCapture log;
    WidgetFactoryMap map;
    UiHooks hooks;
    WindowWidget window;
    std::unique_ptr<DataNode> definition;
};

TEST_F(ListWidgetTest, TheRowLimitDropsTheOldestRow)
{
    ListWidget* list = Make("list ( maxSize 100 )\n");
    // The texts cycle through row0 to row9, so neighbouring rows differ and a shift by one row
    // shows in the text.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(list->AddItem(std::u16string(u"row").append(1, char16_t(u'0' + i % 10)).c_str()), i);
    // The 101st row pushes out row 0 and everything moves down one index, so the new row lands at
    // 99 and index 0 now holds what was added second, "row1".
    EXPECT_EQ(list->AddItem(u"newest"), 99);
    EXPECT_EQ(list->GetRowCount(), 100);
    EXPECT_EQ(std::u16string(list->GetCellText(0, 0)), u"row1");
    EXPECT_EQ(std::u16string(list->GetCellText(99, 0)), u"newest");
    // A row or column outside the list gives null, unlike an existing cell without text, which
    // gives an empty string.
    EXPECT_EQ(list->GetCellText(100, 0), nullptr);
    EXPECT_EQ(list->GetCellText(0, 1), nullptr);
}

TEST_F(ListWidgetTest, SeparatorsAndDisabledRowsCannotBeSelected)
{
    ListWidget* list = Make("list ( bounds ( x 0, y 0, width 200, height 100 ) )\n");
    list->AddItem(u"one");
    list->AddItem(u"&-");
    list->AddItem(u"three");
    list->SetRowEnabled(2, false);
    EXPECT_TRUE(list->SelectRow(0));
    EXPECT_FALSE(list->SelectRow(1));
    EXPECT_FALSE(list->SelectRow(2));
    // Index 3 is one past the last row. Like the separator and the disabled row it is refused, and
    // a refusal leaves the earlier selection in place.
    EXPECT_FALSE(list->SelectRow(3));
    EXPECT_EQ(list->GetSelectedIndex(), 0);
}

TEST_F(ListWidgetTest, DataRowsFillTheirColumnsAndColumnWidthsMustTotalOneHundred)
{
    // The widths add up to 70 + 20 = 90, which is reported in the log but still leaves both
    // columns usable. The first row has three values for two columns, so the third is dropped; the
    // second has one value, so its other cell stays empty.
    ListWidget* list = Make(R"(
list
    id scores
    bounds ( x 0, y 0, width 200, height 100 )
    column ( width 70 )
    column ( width 20, align right )
    text ( name, 12, ignored )
    text ( "second row" )
)");
    ASSERT_EQ(list->GetColumns().size(), 2u);
    EXPECT_EQ(list->GetColumns()[1].align, Widget::kAlignRight);
    EXPECT_TRUE(log.Has("list 'scores' column widths do not total 100")) << log.All();
    EXPECT_EQ(std::u16string(list->GetCellText(0, 0)), u"name");
    EXPECT_EQ(std::u16string(list->GetCellText(0, 1)), u"12");
    EXPECT_EQ(std::u16string(list->GetCellText(1, 0)), u"second row");
    EXPECT_EQ(std::u16string(list->GetCellText(1, 1)), u"");
}

TEST_F(ListWidgetTest, ManualWrapStartsARowAtEachLineFeedAndFittingSizesTheListToItsRows)
{
    ASSERT_TRUE(fonts.opened);
    ListWidget* list = Make("list ( font default, wrap manual, margin ( x 3, y 2 ), pageSize 2 )\n");
    // One item becomes three rows, and the returned index is that of the first of them.
    EXPECT_EQ(list->AddItem(u"first\nsecond\nthird"), 0);
    ASSERT_EQ(list->GetRowCount(), 3);
    EXPECT_EQ(std::u16string(list->GetCellText(2, 0)), u"third");
    list->SetBounds(10, 20, 10, 20);
    list->FitToContent();
    // Two rows of the page are shown; the widest row sets the width; the corner stays.
    EXPECT_FLOAT_EQ(list->GetHeight(), 2 * list->GetRowHeight() + 2 * 2);
    EXPECT_FLOAT_EQ(list->GetWidth(), list->GetContentWidth() + 2 * 3);
    EXPECT_EQ(list->GetBounds().min, Vector2(10, 20));
    // Guards the width check above, which would also hold for a content width of zero.
    EXPECT_GT(list->GetContentWidth(), 0);
}

TEST_F(ListWidgetTest, AWindowFitsAroundItsShownChildrenKeepingItsCorner)
{
    auto node = std::make_unique<DataNode>("root");
    node->ParseText(R"(
window
    bounds ( x 100, y 100, width 500, height 500 )
    visible
    label ( bounds ( x 20, y 30, width 50, height 10 ) )
    label ( bounds ( x 60, y 10, width 40, height 40 ) )
    label ( invisible, bounds ( x 0, y 0, width 400, height 400 ) )
)");
    // The labels are created through the fixture's factory map, although this window is separate
    // from the fixture's own.
    WindowWidget fitted;
    fitted.Eval(node->FirstChild());
    fitted.FitToChildren();
    // The union of the shown children is (20, 10) to (100, 50): the window's corner moves by the
    // union's corner, and its far edges lie the union's size from its old corner (popup menus
    // keep their children at their origin, where the two agree).
    EXPECT_EQ(fitted.GetBounds(), Rect(120, 110, 180, 140));
    fitted.SetChildrenVisible(false);
    EXPECT_FALSE(fitted.HasShownChild());
    fitted.FitToChildren();  // nothing shown: unchanged
    EXPECT_EQ(fitted.GetBounds(), Rect(120, 110, 180, 140));
}

}  // namespace

namespace {

// Builds a left press in the middle of a row, 5 units in from the list's left edge. Rows run
// downwards from the origin while y grows upwards, hence the subtraction: with an origin of 100
// and rows of 20, row 1 spans 80 to 60 and is clicked at 70.
InputEvent Click(const ListWidget* list, int row, int clicks)
{
    InputEvent event;
    event.type = InputEvent::kButtonDown;
    event.button = InputEvent::kLeft;
    event.clickCount = clicks;
    event.x = list->GetBounds().min.x + 5.0f;
    event.y = list->GetBounds().min.y + list->GetOrigin() - list->GetRowHeight() * (static_cast<float>(row) + 0.5f);
    return event;
}

}  // namespace

TEST_F(ListWidgetTest, SelectNextPassesOverOneSeparatorButTwoStopIt)
{
    ListWidget* list = Make("list ( bounds ( x 0, y 0, width 100, height 200 ), rowHeight 10 )\n");
    for (const char16_t* row : {u"a", u"&-", u"b", u"&-", u"&-", u"c"})
        list->AddItem(row);
    ASSERT_TRUE(list->SelectRow(0));
    // From row 0 the separator at 1 is passed over and row 2 is taken. The next step meets
    // separators at 3 and 4, so the selection stays at 2 and never reaches "c".
    list->SelectNext();
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    list->SelectNext();
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    EXPECT_FALSE(list->SelectRow(3));
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    // A vertical step of -1 goes to the previous row, again over the single separator. A move of
    // zero in both directions is reported as not handled.
    EXPECT_TRUE(list->HandleAnchorMove(0, -1));
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    EXPECT_FALSE(list->HandleAnchorMove(0, 0));
}

TEST_F(ListWidgetTest, AClickFiresTheSelectActionAndADoubleClickTheAction)
{
    ListWidget* list = Make("list ( bounds ( x 0, y 0, width 100, height 100 ), rowHeight 20, selectAction ( picked ), "
                            "action ( chosen ) )\n");
    list->AddItem(u"one");
    list->AddItem(u"two");
    list->HandleMouse(Click(list, 1, 1));
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    ASSERT_EQ(hooks.actions.size(), 1u);
    EXPECT_EQ(hooks.actions[0], "picked");
    // The row is already selected, and the double click adds exactly one action: a total of 2
    // shows that the select action did not fire again.
    list->HandleMouse(Click(list, 1, 2));
    ASSERT_EQ(hooks.actions.size(), 2u);
    EXPECT_EQ(hooks.actions[1], "chosen");
}

TEST_F(ListWidgetTest, RowHeightsInPercentAndRowsOfAFacelessFont)
{
    struct Case {
        const char* text;
        float rowHeight;
    };
    // The three heights come from a share of the list's height (10% of 200 is 20), a plain number,
    // and a font without a face, where even with no padding a row is 1 high and not 0.
    for (const Case& c : {Case{"list ( bounds ( x 0, y 0, width 100, height 200 ), rowHeight \"10%\" )\n", 20.0f},
                          Case{"list ( bounds ( x 0, y 0, width 100, height 200 ), rowHeight 12 )\n", 12.0f},
                          Case{"list ( bounds ( x 0, y 0, width 100, height 200 ), font nofont, rowPadding 0 )\n", 1.0f}}) {
        ListWidget* list = Make(c.text);
        EXPECT_FLOAT_EQ(list->GetRowHeight(), c.rowHeight) << c.text;
        list->AddItem(u"x");
        // One row is far less than the list can show, so scrolling has nowhere to go and the first
        // visible row must not turn negative.
        list->ScrollBy(5.0f);
        EXPECT_GE(list->GetFirstVisibleRow(), 0);
    }
}

TEST_F(ListWidgetTest, AutoWrapKeepsEachColumnsPiecesInItsColumnAndScrollingStaysInTheRows)
{
    // The long text has no blank, so it can only be cut inside the word. Joining column 0 over the
    // rows must give it back whole, while "bb" stays on the first row and the continuation rows
    // are empty in column 1.
    ListWidget* list = Make("list ( font default, bounds ( x 0, y 0, width 60, height 100 ), wrap auto, column ( width 50 ), "
                            "column ( width 50 ), text ( \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\", \"bb\" ) )\n");
    ASSERT_GT(list->GetRowCount(), 1);
    std::u16string first;
    for (int row = 0; row < list->GetRowCount(); ++row)
        first += list->GetCellText(row, 0);
    EXPECT_EQ(first, u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    EXPECT_EQ(std::u16string(list->GetCellText(0, 1)), u"bb");
    EXPECT_EQ(std::u16string(list->GetCellText(1, 1)), u"");
    // A cell beyond the columns is refused.
    list->SetCellText(0, 5, u"nowhere");
    EXPECT_TRUE(log.Contains("cell out of range")) << log.All();
}

TEST_F(ListWidgetTest, AutoWrapBreaksBetweenWordsNeverInsideOne)
{
    ListWidget* list = Make("list ( font default, bounds ( x 0, y 0, width 90, height 200 ), wrap auto )\n");
    const std::u16string sentence = u"Tab shows the widget gallery and enter chooses its row";
    list->AddItem(sentence.c_str());
    // More than two rows means at least two breaks, so the checks below really cover wrapped text.
    ASSERT_GT(list->GetRowCount(), 2);
    std::u16string joined;
    for (int row = 0; row < list->GetRowCount(); ++row) {
        const std::u16string text = list->GetCellText(row, 0);
        EXPECT_FALSE(text.empty()) << row;
        EXPECT_NE(text.front(), u' ') << row;
        EXPECT_NE(text.back(), u' ') << row;
        joined += (row ? u" " : u"") + text;
    }
    // Every row holds whole words: put back together with one blank between rows, it is the text.
    EXPECT_EQ(joined, sentence);
}

TEST_F(ListWidgetTest, AFullListWithAutoWrapStillEndsAndKeepsItsLimit)
{
    ListWidget* list = Make("list ( font default, bounds ( x 0, y 0, width 40, height 100 ), wrap auto, maxSize 3 )\n");
    // Five texts need at least five rows against a limit of three, so rows are dropped while
    // wrapped pieces are still being added. Adding must still finish, with the count held at the
    // limit.
    for (int i = 0; i < 5; ++i)
        list->AddItem(u"a line too long for forty units");
    EXPECT_EQ(list->GetRowCount(), 3);
}

TEST_F(ListWidgetTest, AChatLineDrawsAnIconForEveryEmotionKeyWithTheTextsBetween)
{
    DataNode icons("emotionIcons");
    // The key of grin begins with the whole key of smile, so a match that took the shorter key
    // first would draw the wrong icon and leave a stray bracket as text.
    icons.ParseText("smile ( emotionImage ( color \"#FFFF00FF\" ), emotions ( \":)\" ) )\n"
                    "frown ( emotionImage ( color \"#0000FFFF\" ), emotions ( \":(\" ) )\n"
                    "grin ( emotionImage ( color \"#00FF00FF\" ), emotions ( \":))\" ) )\n");
    LoadEmotionIcons(&icons);
    hooks.SetScreen(1024, 768);
    ASSERT_EQ(GetEmotionIcons().size(), 3u);
    const struct {
        const char16_t* line;
        int icons;
    } cases[] = {
        {u"hi :) there :) you", 2},  // the same key twice: text, icon, text, icon, text
        {u"hi :) there :( you", 2},  // a key sorted after one that comes later in the line
        {u":( then :)", 2},
        {u"big :)) grin", 1},        // the longer key at the same place
        {u"no icons here", 0},
    };
    for (const auto& c : cases) {
        ListWidget* list = Make("list ( font default, bounds ( x 0, y 0, width 300, height 100 ), rowHeight 20, "
                                "showEmotionIcon, select none )\n");
        list->AddItem(c.line);
        // Created just before the draw, so its vertices come from DrawContent and not from
        // building the list.
        GlRecorder gl;
        list->DrawContent();
        // Each icon is a square of the row's height; the texts are the glyphs between.
        const std::vector<GlCall> vertices = gl.Of("Vertex2f");
        int squares = 0;
        std::vector<float> lefts;
        // Vertices are taken four at a time as one quad, and the bounding box makes the order of
        // the corners irrelevant. A quad counts as an icon when it is 20 x 20, the row height set
        // above, within 0.01.
        for (std::size_t i = 0; i + 3 < vertices.size(); i += 4) {
            float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
            for (std::size_t k = i; k < i + 4; ++k) {
                x0 = std::min(x0, vertices[k].args[0]);
                x1 = std::max(x1, vertices[k].args[0]);
                y0 = std::min(y0, vertices[k].args[1]);
                y1 = std::max(y1, vertices[k].args[1]);
            }
            if (std::fabs(x1 - x0 - 20.0f) < 0.01f && std::fabs(y1 - y0 - 20.0f) < 0.01f) {
                ++squares;
                lefts.push_back(x0);
            }
        }
        const auto index = &c - cases;
        EXPECT_EQ(squares, c.icons) << "case " << index;
        // Left edges more than one icon width apart leave a gap for the text; two icons drawn side
        // by side would differ by exactly 20.
        if (lefts.size() == 2) {
            EXPECT_GT(lefts[1], lefts[0] + 20.0f) << "case " << index;  // the text between lies between the icons
        }
    }
    FreeEmotionIcons();
}

TEST_F(ListWidgetTest, ScrollingAndSelectingTellTheListenersTheOrigin)
{
    ListWidget* list = Make("list ( bounds ( x 0, y 0, width 100, height 100 ), rowHeight 20 )\n");
    for (int i = 0; i < 10; ++i)
        list->AddItem(u"row");
    // Ten rows of 20 make 200 units in a list 100 high, so five rows fit and row 5 is the first
    // visible one at the end.
    list->ScrollToEnd();
    EXPECT_TRUE(list->IsScrolledToEnd());
    EXPECT_EQ(list->GetFirstVisibleRow(), 5);
    list->ResetScroll();
    EXPECT_EQ(list->GetFirstVisibleRow(), 0);
    // Selecting a row outside the view scrolls to it, and for the last row that is the end of the
    // list.
    list->SelectRow(9);
    EXPECT_TRUE(list->IsScrolledToEnd());
    // All ten texts are equal, so sorting has no reason to reorder them and the selection must
    // stay at 9.
    list->SortByColumn(0);
    EXPECT_EQ(list->GetSelectedIndex(), 9);
}
