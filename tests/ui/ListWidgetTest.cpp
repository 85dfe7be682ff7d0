// The list's rows as the tooltip and the windows use them: the row limit, rows that cannot be
// selected, data rows and columns, the wrap modes, and fitting to the rows; and a window fitted
// around its children.

#include "core/DataNode.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/ListWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <string>

using namespace ui_test;

namespace {

class ListWidgetTest : public ::testing::Test {
protected:
    ListWidgetTest()
    {
        RegisterWidgetClasses(map);
        SetWidgetFactoryMap(&map);
    }
    ~ListWidgetTest() override { SetWidgetFactoryMap(nullptr); }

    ListWidget* Make(const char* text)
    {
        definition = std::make_unique<DataNode>("root");
        definition->ParseText(text);
        auto* list = new ListWidget();
        window.AddChild(list, false);
        list->Eval(definition->FirstChild());
        return list;
    }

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
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(list->AddItem(std::u16string(u"row").append(1, char16_t(u'0' + i % 10)).c_str()), i);
    EXPECT_EQ(list->AddItem(u"newest"), 99);
    EXPECT_EQ(list->GetRowCount(), 100);
    EXPECT_EQ(std::u16string(list->GetCellText(0, 0)), u"row1");
    EXPECT_EQ(std::u16string(list->GetCellText(99, 0)), u"newest");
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
    EXPECT_FALSE(list->SelectRow(3));
    EXPECT_EQ(list->GetSelectedIndex(), 0);
}

TEST_F(ListWidgetTest, DataRowsFillTheirColumnsAndColumnWidthsMustTotalOneHundred)
{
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
    EXPECT_EQ(list->AddItem(u"first\nsecond\nthird"), 0);
    ASSERT_EQ(list->GetRowCount(), 3);
    EXPECT_EQ(std::u16string(list->GetCellText(2, 0)), u"third");
    list->SetBounds(10, 20, 10, 20);
    list->FitToContent();
    // Two rows of the page are shown; the widest row sets the width; the corner stays.
    EXPECT_FLOAT_EQ(list->GetHeight(), 2 * list->GetRowHeight() + 2 * 2);
    EXPECT_FLOAT_EQ(list->GetWidth(), list->GetContentWidth() + 2 * 3);
    EXPECT_EQ(list->GetBounds().min, Vector2(10, 20));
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
