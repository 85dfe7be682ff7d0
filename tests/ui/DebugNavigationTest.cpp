// The debug scene's navigation windows of the game's own UI data (Asset/Data/ui.g), walked by
// the keyboard as the menu input walks them: the couplings, the nested grid, the list, the value
// bar and the scrolled lines must keep leading where the data means them to.
#include "core/DataNode.h"
#include "device/InputSystem.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/AnchorGrid.h"
#include "ui/ClassFactory.h"
#include "ui/ListWidget.h"
#include "ui/ScrollWidgets.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using namespace ui_test;

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class DebugNavigationTest : public ::testing::Test {
protected:
    DebugNavigationTest()
    {
        RegisterWidgetClasses(map);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
        hooks.Load(ReadText(std::string(GameSourceDir()) + "/Asset/Data/ui.g"), "client");
        DataNode* scene = hooks.GetById("scene", "debug");
        EXPECT_NE(scene, nullptr);
        // The two navigation windows, in the order of the data (the second opens last).
        for (DataNode* node = scene ? scene->FirstChild() : nullptr; node; node = node->Next()) {
            const char* id = node->GetString("id", "");
            if (std::strcmp(id, "navWin") != 0 && std::strcmp(id, "navSide") != 0)
                continue;
            auto* window = new WindowWidget();
            if (!manager()->LoadTopLevelWindow(node, window))
                delete window;
        }
        manager()->Draw();
    }
    ~DebugNavigationTest() override { SetWidgetFactoryMap(nullptr); }

    WindowManager* manager() { return hooks.GetWindowManager(); }
    Widget* Find(const char* window, const char* id)
    {
        WindowWidget* w = manager()->FindWindow(window);
        return w ? w->FindWidget(id) : nullptr;
    }
    std::string Active()
    {
        Widget* active = manager()->GetActiveAnchor();
        return active ? active->GetId() : std::string("(none)");
    }
    // What the scene's menu input does with a key: 0..3 a direction, 4 Escape.
    void Press(int key)
    {
        ASSERT_TRUE(manager()->RestoreAnchor());
        SetControllerNavigation(true);
        if (key == 4)
            manager()->GetActiveGrid()->Escape();
        else
            manager()->GetActiveGrid()->Navigate(key);
        SetControllerNavigation(false);
    }

    LogCapture log;
    GlRecorder recorder{GlRecorder::Mode::Count};
    WidgetFactoryMap map;
    UiHooks hooks;
};

TEST_F(DebugNavigationTest, TheKeysWalkBothWindowsTheNestedGridAndBack)
{
    ASSERT_NE(manager()->FindWindow("navWin"), nullptr) << log.All();
    ASSERT_NE(manager()->FindWindow("navSide"), nullptr) << log.All();
    // The test loads no fonts, pictures or string table; the grids' own complaints must not come.
    for (const std::string& line : log.Errors()) {
        for (const char* word : {"anchor", "assoc", "window(", "Could not find", "column widths"})
            EXPECT_EQ(line.find(word), std::string::npos) << line;
    }
    auto* list = dynamic_cast<ListWidget*>(Find("navWin", "navList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->FindRow(u"&-", 0), 3);
    list->SetRowEnabled(4, false);  // as the debug scene does at load

    constexpr int kUp = AnchorGrid::kUp, kDown = AnchorGrid::kDown, kLeft = AnchorGrid::kLeft,
                  kRight = AnchorGrid::kRight, kEscape = 4;
    ASSERT_EQ(Active(), "navLine1");  // the window opened last holds the first anchor
    struct Step {
        int key;
        const char* expected;
    };
    const Step steps[] = {
        {kDown, "navLine2"},     {kUp, "navLine1"},
        {kLeft, "navLevel"},     // nothing left of the lines: back by the cyclic coupling, the last cell
        {kRight, "navLevel"},    // the value bar takes left and right for itself
        {kUp, "navSecond"},      {kLeft, "navFirst"},  {kLeft, "navFirst"},
        {kDown, "navList"},      // entering selects nothing ("retainSel")
        {kDown, "navList"},      {kDown, "navList"},   {kDown, "navList"},  // rows 0, 1, 2
        {kDown, "navInnerA"},    // the separator and the disabled row stop the selection: out of the list
        {kRight, "navInnerB"},   {kRight, "navInnerC"}, {kRight, "navInnerC"},
        {kEscape, "navFirst"},   // the nested grid's escape names the first window
        {kRight, "navSecond"},   {kRight, "navThird"},
        {kRight, "navLine1"},    // on into the second window
    };
    for (const Step& s : steps) {
        Press(s.key);
        EXPECT_EQ(Active(), s.expected) << "key " << s.key << " (step " << (&s - steps) << ")";
    }
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    auto* bar = dynamic_cast<ScrollBarWidget*>(Find("navWin", "navLevel"));
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR(bar->GetSlider()->GetFraction(), 0.1f, 1e-4f);
}

TEST_F(DebugNavigationTest, WalkingDownTheLinesScrollsThemIntoView)
{
    auto* scroller = dynamic_cast<ScrollWindowWidget*>(Find("navSide", "navScroll"));
    ASSERT_NE(scroller, nullptr) << log.All();
    ASSERT_NE(scroller->GetScrollBar(), nullptr);
    EXPECT_TRUE(scroller->GetScrollBar()->IsVisible());  // twenty lines do not fit
    ASSERT_EQ(Active(), "navLine1");
    for (int i = 0; i < 19; ++i)
        Press(AnchorGrid::kDown);
    EXPECT_EQ(Active(), "navLine20");
    EXPECT_GT(scroller->GetPosition(), 0.0f);
    // The last line lies inside the window's height.
    Widget* last = Find("navSide", "navLine20");
    ASSERT_NE(last, nullptr);
    EXPECT_GE(last->GetBounds().min.y, 0.0f);
    EXPECT_LE(last->GetBounds().max.y, scroller->GetHeight());
}

}  // namespace
