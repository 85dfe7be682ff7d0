// The replay's options window built from its definition: bullet rows between check rows leave the
// check marks numbered 0..8 in their order; a tick reaches the listener with its option and state,
// and setting a mark from the scene tells nobody; more check rows than options, fewer, a missing
// template and a second evaluation with fewer rows (the slots cleared with the children).

#include "core/DataNode.h"
#include "scenes/replay/ReplayOptionWindow.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/CheckWidget.h"
#include "ui/LabelWidget.h"
#include "ui/WidgetClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace ui_test;

namespace {

std::string Definition(int checks, bool bulletsBetween, bool withCheckTemplate = true)
{
    std::string text = R"(
replayOptionWindow
    bounds ( x 0, y 0, width 300, height 400 )
    cells
        circle ( class label, bounds ( x 0, y 0, width 16, height 18 ), text "-" )
)";
    if (withCheckTemplate)
        text += "        check ( class check, bounds ( x 0, y 0, width 18, height 18 ), action ( option ) )\n";
    text += R"(        column1 ( class label, bounds ( x 0, y 0, width 50, height 18 ) )
        column2 ( class label, bounds ( x 0, y 0, width 200, height 18 ) )
        col0 2
        col1 26
        col2 76
        y 370
        next 20
)";
    for (int k = 0; k < checks; ++k) {
        text += "    item ( col1 \"^" + std::string(1, char('A' + k)) + "\", col2 \"option " + std::to_string(k) +
                "\", check )\n";
        if (bulletsBetween && k % 3 == 1)
            text += "    item ( col1 \"key\", col2 \"a key\" )\n";
    }
    return text;
}

class Listener : public ReplayOptionListener {
public:
    void OnReplayOptionTicked(int option, bool on) override { ticks.emplace_back(option, on); }
    std::vector<std::pair<int, bool>> ticks;
};

class ReplayOptionWindowTest : public ::testing::Test {
protected:
    ReplayOptionWindowTest()
    {
        RegisterWidgetClasses(map);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
        window.SetListener(&listener);
    }
    ~ReplayOptionWindowTest() override { SetWidgetFactoryMap(nullptr); }

    void Load(const std::string& text)
    {
        hooks.Load(text.c_str());
        window.Eval(hooks.Root()->FirstChild());
    }

    LogCapture log;
    GlRecorder recorder{GlRecorder::Mode::Count};
    FontResources fonts{"replayoptions"};
    WidgetFactoryMap map;
    UiHooks hooks;
    Listener listener;
    ReplayOptionWindow window;
};

TEST_F(ReplayOptionWindowTest, BulletRowsBetweenChecksLeaveTheSlotsInOrder)
{
    Load(Definition(9, true));
    ASSERT_EQ(window.GetCheckCount(), 9);
    float lastY = 1e9f;
    for (int k = 0; k < kReplayOptionChecks; ++k) {
        CheckWidget* check = window.GetCheck(k);
        ASSERT_NE(check, nullptr) << k;
        EXPECT_LT(check->GetBounds().min.y, lastY) << k;   // each lower than the one before
        lastY = check->GetBounds().min.y;
    }
    // Rows: 9 checks and 3 bullets, three widgets each.
    EXPECT_EQ(int(window.GetChildren().size()), 12 * 3);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ReplayOptionWindowTest, ATickReachesTheListenerAndTheScenesMarksTellNobody)
{
    Load(Definition(9, false));
    window.SetChecked(3, true);
    EXPECT_TRUE(window.GetCheck(3)->isChecked);
    EXPECT_TRUE(listener.ticks.empty());
    window.GetCheck(3)->Toggle();
    EXPECT_EQ(listener.ticks, (std::vector<std::pair<int, bool>>{{3, false}}));
    window.GetCheck(8)->Toggle();
    EXPECT_EQ(listener.ticks.back(), (std::pair<int, bool>{8, true}));
}

TEST_F(ReplayOptionWindowTest, WrongCountsMissingTemplatesAndASecondEvaluation)
{
    Load(Definition(10, false));
    EXPECT_EQ(window.GetCheckCount(), 9);
    EXPECT_EQ(log.Count("ReplayOptionWindow: more check rows than options; id="), 1);
    log.Clear();
    // Fewer rows the second time: the slots past them are null, not left pointing at deleted marks.
    Load(Definition(8, false));
    EXPECT_EQ(window.GetCheckCount(), 8);
    EXPECT_EQ(window.GetCheck(8), nullptr);
    window.SetChecked(8, true);   // nothing to set, nothing breaks
    EXPECT_TRUE(log.Errors().empty());
    Load(Definition(9, false, false));
    EXPECT_EQ(window.GetCheckCount(), 0);
    EXPECT_EQ(int(window.GetChildren().size()), 0);
    EXPECT_EQ(log.Count("ReplayOptionWindow: a cell template is missing; id="), 1);
}

}  // namespace
