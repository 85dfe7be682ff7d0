// The combo's drop-down (first entry, Escape, choosing a row, opening above near the bottom, the
// combo deleted while open); the check's toggling by mouse and keyboard and its box placement;
// the number slider and the scrub pinned at their ends.

#include "core/DataNode.h"
#include "device/InputEvent.h"
#include "device/MessageNumbers.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/CheckWidget.h"
#include "ui/ComboWidget.h"
#include "ui/KeyMessage.h"
#include "ui/ListWidget.h"
#include "ui/NumberSlider.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <string>

using namespace ui_test;

namespace {

class InputWidgetsTest : public ::testing::Test {
protected:
    InputWidgetsTest()
    {
        RegisterWidgetClasses(map);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
    }
    ~InputWidgetsTest() override
    {
        window.DeleteChildren();
        SetWidgetFactoryMap(nullptr);
    }

    template <class T>
    T* Make(const char* text)
    {
        DataNode* root = hooks.Load(text);
        auto* widget = new T();
        window.AddChild(widget, false);
        widget->Eval(root->LastChild());
        return widget;
    }

    static KeyMessage Key(int code)
    {
        KeyMessage message;
        message.message = kWmKeyDown;
        message.wParam = static_cast<std::uintptr_t>(code);
        return message;
    }

    LogCapture log;
    GlRecorder recorder{GlRecorder::Mode::Count};
    FontResources fonts{"inputs"};
    WidgetFactoryMap map;
    UiHooks hooks;
    WindowWidget window;
};

TEST_F(InputWidgetsTest, AComboShowsItsFirstEntryAndCommitsAChosenRowOnce)
{
    auto* combo = Make<ComboWidget>(R"(
combo ( id cam, bounds ( x 100, y 400, width 160, height 20 ), font default,
        text ( Near, Far ), list ( font default, pageSize 5 ), action ( camChanged ) )
)");
    EXPECT_EQ(combo->selected, 0);
    EXPECT_EQ(combo->GetText(), u"Near");
    combo->AddItem(u"Top");
    EXPECT_EQ(combo->selected, 0);
    EXPECT_EQ(combo->GetItemCount(), 3);
    EXPECT_EQ(combo->FindItem(u"Top"), 2);

    WindowManager* manager = hooks.GetWindowManager();
    EXPECT_TRUE(combo->HandleKey(Key(kVkReturn)));
    ListExpansionWindow* drop = combo->GetDropDown();
    ASSERT_EQ(manager->GetPopup(), drop);
    // Room below: the drop-down hangs from the combo's lower edge.
    EXPECT_FLOAT_EQ(drop->GetBounds().max.y, 400);
    // Escape closes without a change or an action.
    EXPECT_TRUE(combo->HandleKey(Key(kVkEscape)));
    EXPECT_EQ(manager->GetPopup(), nullptr);
    EXPECT_TRUE(hooks.actions.empty());
    EXPECT_EQ(combo->selected, 0);

    // A row clicked in the open drop-down: the combo takes it and fires once.
    combo->HandleMouse(Mouse(InputEvent::kButtonDown, 110, 410));
    ASSERT_EQ(manager->GetPopup(), drop);
    ListWidget* list = drop->GetList();
    const float rowY = drop->GetBounds().min.y + list->GetBounds().max.y - list->GetRowHeight() * 2.5f;
    InputEvent press = Mouse(InputEvent::kButtonDown, drop->GetBounds().min.x + 10, rowY);
    manager->OnMouse(press);
    EXPECT_EQ(combo->selected, 2) << rowY;
    EXPECT_EQ(combo->GetText(), u"Top");
    EXPECT_EQ(hooks.actions, std::vector<std::string>{"camChanged"});
    EXPECT_EQ(manager->GetPopup(), nullptr);
}

TEST_F(InputWidgetsTest, AClickOnTheComboClosesItsOpenDropDownAndOnlyThat)
{
    auto* combo = Make<ComboWidget>("combo ( bounds ( x 100, y 400, width 160, height 20 ), font default, text ( a, b, c ) )\n");
    window.SetBounds(0, 0, 1024, 768);
    WindowManager* manager = hooks.GetWindowManager();
    manager->OpenWindow(&window);
    manager->Draw();
    // A click opens it, the next click on the combo closes it, the one after opens it again.
    const bool open[] = {true, false, true};
    for (bool expected : open) {
        manager->OnMouse(Mouse(InputEvent::kButtonDown, 110, 410));
        manager->OnMouse(Mouse(InputEvent::kButtonUp, 110, 410));
        EXPECT_EQ(manager->GetPopup() == combo->GetDropDown(), expected);
        EXPECT_EQ(manager->GetPopupClosedByClick(), nullptr);  // only while its press is handled
        manager->Draw();
    }
    manager->ClosePopup();
    manager->CloseWindow(&window);
}

TEST_F(InputWidgetsTest, AComboNearTheBottomOpensAboveAndGoesWithItsDropDown)
{
    auto* combo = Make<ComboWidget>("combo ( bounds ( x 100, y 10, width 160, height 20 ), font default, text ( a, b, c, d ) )\n");
    combo->OpenDropDown();
    WindowManager* manager = hooks.GetWindowManager();
    ASSERT_EQ(manager->GetPopup(), combo->GetDropDown());
    EXPECT_FLOAT_EQ(combo->GetDropDown()->GetBounds().min.y, 30);
    // Deleting the combo takes its open drop-down out of the window manager.
    window.DeleteChildren();
    EXPECT_EQ(manager->GetPopup(), nullptr);
    manager->Draw();
}

TEST_F(InputWidgetsTest, ACheckTogglesOnAReleaseOverItAndOnKeyboardActivation)
{
    auto* check = Make<CheckWidget>("check ( bounds ( x 10, y 10, width 100, height 20 ), text \"Ghost\", font default, action ( ghost ) )\n");
    EXPECT_FALSE(check->isChecked);
    // Pressed on it, released outside: nothing.
    EXPECT_TRUE(check->HandleMouse(Mouse(InputEvent::kButtonDown, 20, 20)));
    EXPECT_TRUE(check->HandleMouse(Mouse(InputEvent::kButtonUp, 300, 300)));
    EXPECT_FALSE(check->isChecked);
    EXPECT_TRUE(hooks.GetWindowManager()->GetCaptures().empty());
    // Pressed and released on it.
    check->HandleMouse(Mouse(InputEvent::kButtonDown, 20, 20));
    check->HandleMouse(Mouse(InputEvent::kButtonUp, 20, 20));
    EXPECT_TRUE(check->isChecked);
    // The keyboard toggles too, and leaves the mouse free.
    check->Activate(Widget::kStatePushed);
    EXPECT_FALSE(check->isChecked);
    EXPECT_TRUE(hooks.GetWindowManager()->GetCaptures().empty());
    EXPECT_EQ(hooks.actions, (std::vector<std::string>{"ghost", "ghost"}));
}

TEST_F(InputWidgetsTest, TheBoxSitsWhereCheckPositionSays)
{
    struct Case {
        const char* position;
        Rect box;
    };
    // A 100 x 20 widget with a 10-unit box, no border.
    const Case cases[] = {
        {"left", Rect(0, 5, 10, 15)},
        {"right", Rect(90, 5, 100, 15)},
        {"top", Rect(45, 10, 55, 20)},
        {"bottom", Rect(45, 0, 55, 10)},
        {"sideways", Rect(0, 5, 10, 15)},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("check ( bounds ( x 0, y 0, width 100, height 20 ), border none, checkHeight 10, checkPosition ") +
                                 c.position + " )\n";
        auto* check = Make<CheckWidget>(text.c_str());
        EXPECT_EQ(check->GetCheckRect(), c.box) << c.position;
    }
}

TEST_F(InputWidgetsTest, SlidersArePinnedAtTheirEnds)
{
    auto* slider = Make<NumberSlider>("numberSlider ( bounds ( x 100, y 0, width 209, height 24 ), action ( moved ) )\n");
    slider->SetRange(0, 255);
    // The track starts 4 pixels in and is 9 pixels shorter than the widget.
    struct Drag {
        InputEvent::Type type;
        float x;
        float value;
    };
    const Drag drags[] = {
        {InputEvent::kButtonDown, 104, 0}, {InputEvent::kMove, 204, 127.5f}, {InputEvent::kMove, 900, 255},
        {InputEvent::kMove, -50, 0},       {InputEvent::kButtonUp, 204, 0},  {InputEvent::kMove, 204, 0},
    };
    for (const Drag& d : drags) {
        EXPECT_TRUE(slider->HandleMouse(Mouse(d.type, d.x, 10)));
        EXPECT_FLOAT_EQ(slider->value, d.value) << d.x;
    }
    EXPECT_EQ(hooks.actions.size(), 4u);
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_FLOAT_EQ(slider->GetArrowWidth(), 16);
    // An empty range divides by nothing: the marker and the value stay at the minimum.
    slider->SetRange(7, 7);
    slider->HandleMouse(Mouse(InputEvent::kButtonDown, 250, 10));
    EXPECT_FLOAT_EQ(slider->value, 7);
    EXPECT_FLOAT_EQ(slider->MarkerX(), 0);
    slider->HandleMouse(Mouse(InputEvent::kButtonUp, 250, 10));

    auto* scrub = Make<ScrubWidget>("scrub ( bounds ( x 0, y 0, width 120, height 20 ), color \"#FFFFFFFF\" )\n");
    scrub->HandleMouse(Mouse(InputEvent::kButtonDown, 500, 10));
    EXPECT_FLOAT_EQ(scrub->GetValue(), 1);
    scrub->HandleMouse(Mouse(InputEvent::kMove, 60, 10));
    EXPECT_FLOAT_EQ(scrub->GetValue(), 0.5f);
    scrub->HandleMouse(Mouse(InputEvent::kButtonUp, 60, 10));
    scrub->SetValue(1);
    GlRecorder draw;
    scrub->DrawContent();
    float right = 0;
    for (const GlRecorder::Primitive& p : draw.Primitives())
        for (std::size_t i = 0; i < p.xy.size(); i += 2)
            right = std::max(right, p.xy[i]);
    EXPECT_FLOAT_EQ(right, 120);
}

}  // namespace
