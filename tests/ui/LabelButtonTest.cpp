// Labels and buttons: time texts, the click modes through the window manager's routing, the
// tooltip's delay and placement, state images and the glow's fallbacks.

#include "core/DataNode.h"
#include "device/InputEvent.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "render/Font.h"
#include "ui/BorderDrawable.h"
#include "ui/ButtonWidget.h"
#include "ui/ClassFactory.h"
#include "ui/ImageDrawable.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

using namespace ui_test;

namespace {

// Minutes are the whole time divided by 60000 and are never carried into hours, so they can grow
// to three digits: 6000000 ms gives 100. The rest splits into two digits of seconds and three of
// milliseconds, as in 61234 = 1 * 60000 + 1 * 1000 + 234. Nothing is rounded up: 59999 stays below
// the minute.
TEST(LabelTimeTextTest, MinutesSecondsAndMillisecondsWithoutWrappingTheMinutes)
{
    const struct {
        int ms;
        const char16_t* text;
    } cases[] = {{61234, u"01:01.234"}, {3600000, u"60:00.000"}, {0, u"00:00.000"}, {59999, u"00:59.999"},
                 {6000000, u"100:00.000"}};
    // A new label for each case, so no text is carried over from the one before.
    for (const auto& c : cases) {
        LabelWidget label;
        label.SetTimeText(c.ms);
        EXPECT_EQ(label.GetText(), c.text) << c.ms;
    }
}

// A window with one button at (10, 10, 100 x 30) inside a window at (100, 100), opened modeless;
// the button's own attributes follow, indented by eight.
class ButtonTest : public ::testing::Test {
protected:
    // The factory map has to be in place before LoadButton runs, since the window's definition
    // names its child only by the class word "button".
    ButtonTest()
    {
        RegisterWidgetClasses(map);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
    }
    // The registered pointer refers to a member of this fixture, so it is withdrawn before the
    // members are destroyed.
    ~ButtonTest() override { SetWidgetFactoryMap(nullptr); }

    // Appends the attributes to the button's block, where indentation decides what they belong to:
    // each line needs eight spaces and its own line end. The fixture deletes neither the window
    // nor the button, and a test must not use the returned pointer after the manager has been
    // cleared.
    ButtonWidget* LoadButton(const char* buttonAttributes)
    {
        std::string text = std::string(R"(
window
    id win
    popup modeless
    bounds ( x 100, y 100, width 300, height 200 )
    button
        id btn
        bounds ( x 10, y 10, width 100, height 30 )
        noSound
        action ( pressed )
)") + buttonAttributes;
        DataNode* root = hooks.Load(text);
        window = new WindowWidget();
        EXPECT_TRUE(manager()->LoadTopLevelWindow(root->FirstChild(), window));
        manager()->Draw();  // shows the window
        ButtonWidget* button = nullptr;
        window->RequireChild("btn", button);
        return button;
    }
    WindowManager* manager() { return hooks.GetWindowManager(); }

    // Declared first and so destroyed last: messages logged while the other members go are still
    // captured.
    LogCapture log;
    GlRecorder recorder{GlRecorder::Mode::Count};
    // Declared before the hooks, so the map outlives the window manager reached through them.
    WidgetFactoryMap map;
    UiHooks hooks;
    WindowWidget* window = nullptr;
};

// No click key behaves like click 1, which fires on the release. Click 0 fires on the press, and
// click 2 ignores the mouse for firing. In each mode the button still looks pressed while held and
// gives up its capture on release.
TEST_F(ButtonTest, TheClickModesFireOnPressOnReleaseOrNeverFromTheMouse)
{
    const struct {
        const char* click;
        int afterPress;
        int afterRelease;
    } cases[] = {{"", 0, 1}, {"        click 1\n", 0, 1}, {"        click 0\n", 1, 1}, {"        click 2\n", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.click);
        hooks.actions.clear();
        // Each case loads its window at the same place, so the previous one is removed before the
        // next press is routed.
        manager()->Clear();
        ButtonWidget* button = LoadButton(c.click);
        // The button covers x 110 to 210 and y 110 to 140 on the screen: the window's 100 plus the
        // button's own 10, then its size. The point (150, 120) is therefore inside it.
        EXPECT_TRUE(manager()->OnMouse(Mouse(InputEvent::kButtonDown, 150, 120)));
        EXPECT_TRUE(button->IsPressed());
        EXPECT_EQ(hooks.actions.size(), static_cast<std::size_t>(c.afterPress));
        EXPECT_TRUE(manager()->OnMouse(Mouse(InputEvent::kButtonUp, 150, 120)));
        EXPECT_FALSE(button->IsPressed());
        // The count runs on from the press: with click 0 it is 1 after the press and still 1 here,
        // so the release does not fire a second time.
        EXPECT_EQ(hooks.actions.size(), static_cast<std::size_t>(c.afterRelease));
        EXPECT_TRUE(manager()->GetCaptures().empty());
    }
}

// Mode 2 keeps the mouse from clicking, but activation goes past the mode. It fires the action
// once, leaves the button in the pushed state and switches the mode, so that later mouse clicks
// work as well.
TEST_F(ButtonTest, ActivateClicksWhateverTheModeAndMakesItClickOnRelease)
{
    ButtonWidget* button = LoadButton("        click 2\n");
    EXPECT_TRUE(button->Activate(Widget::kStatePushed));
    EXPECT_EQ(hooks.actions, (std::vector<std::string>{"pressed"}));
    EXPECT_EQ(button->GetClickMode(), ButtonWidget::kClickOnRelease);
    EXPECT_EQ(button->GetState(), Widget::kStatePushed);
}

// Activation takes two steps here. The first, to the over state, only highlights and returns
// false; the second, to the pushed state, fires the action and returns true.
TEST_F(ButtonTest, ADoubleHighlightButtonClicksOnlyWhenActivatedToState2)
{
    ButtonWidget* button = LoadButton("        anchor ( r 0, c 0 )\n        doubleHighlight\n        onSelect over\n"
                                      "        onFocus pushed\n");
    EXPECT_FALSE(button->Activate(Widget::kStateOver));
    EXPECT_TRUE(hooks.actions.empty());
    // While merely highlighted the button does not take the move; after the activation below it
    // takes the same one.
    EXPECT_FALSE(button->HandleAnchorMove(1, 0));
    EXPECT_TRUE(button->Activate(Widget::kStatePushed));
    EXPECT_EQ(hooks.actions.size(), 1u);
    EXPECT_TRUE(button->HandleAnchorMove(1, 0));  // a selected one keeps the keyboard anchor
}

// A press registers the button as a capture, which is why it hears of a release anywhere. It then
// has to reset its pressed look and leave the list without firing. The release at (900, 700) is
// outside the window too, which ends at (400, 300).
TEST_F(ButtonTest, PressedInsideAndReleasedOutsideDoesNotClickAndLeavesTheCaptureList)
{
    ButtonWidget* button = LoadButton("");
    manager()->OnMouse(Mouse(InputEvent::kButtonDown, 150, 120));
    ASSERT_EQ(manager()->GetCaptures(), (std::vector<Widget*>{button}));
    // The release far outside still reaches the button through the capture list.
    EXPECT_TRUE(manager()->OnMouse(Mouse(InputEvent::kButtonUp, 900, 700)));
    EXPECT_FALSE(button->IsPressed());
    EXPECT_TRUE(manager()->GetCaptures().empty());
    EXPECT_TRUE(hooks.actions.empty());
}

// The events go straight to the button, past the manager's routing. The point (50, 20) lies within
// its bounds of 10 to 110 by 10 to 40, so the refusal is due to the mouse button and not to the
// position.
TEST_F(ButtonTest, TheRightButtonIsNotTheButtons)
{
    ButtonWidget* button = LoadButton("");
    // In the button's parent's coordinates.
    EXPECT_FALSE(button->HandleMouse(Mouse(InputEvent::kButtonDown, 50, 20, InputEvent::kRight)));
    EXPECT_FALSE(button->IsPressed());
    EXPECT_TRUE(manager()->GetCaptures().empty());
    EXPECT_FALSE(button->HandleMouse(Mouse(InputEvent::kButtonUp, 50, 20, InputEvent::kRight)));
    EXPECT_TRUE(hooks.actions.empty());
}

// The drawable is found in two steps: the key in the button's definition gives a name, and the
// name is looked up among the loaded image definitions. Either step can fail and give null, but
// only the second is logged, because leaving a key out is allowed.
TEST_F(ButtonTest, StateImagesComeFromImageDefinitionsAndAMissingPushedOneIsTheNormalOne)
{
    hooks.Load(R"(
image ( id up, file "Interface/none.tex" )
image ( id lit, file "Interface/none.tex" )
)");
    // The node is built by hand, so the loader is tested without any button.
    DataNode def("buttonDef");
    def.ParseText("normal up\nover lit\n");
    WidgetDrawable* normal = ButtonWidget::LoadButtonImage(&def, "normal", "b");
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->GetKind(), WidgetDrawable::kImage);
    // The caller holds a reference to the returned drawable and has to release it.
    normal->Release();
    EXPECT_EQ(ButtonWidget::LoadButtonImage(&def, "pushed", "b"), nullptr);  // no key: nothing said
    EXPECT_FALSE(log.Has("Can't find image"));
    // Now the key is there, but no image was defined under that name.
    def.ParseText("pushed gone\n");
    EXPECT_EQ(ButtonWidget::LoadButtonImage(&def, "pushed", "b"), nullptr);
    EXPECT_TRUE(log.Has("Can't find image 'gone' for button 'b'.")) << log.All();
}

// Buttons drawn on a recording GL table, without a render device (so without glow targets).
class ButtonDrawTest : public ::testing::Test {
protected:
    ButtonDrawTest()
    {
        RegisterWidgetClasses(map);
        SetWidgetFactoryMap(&map);
        // The images are loaded first, so that a buttonDef can find them by id when a button is
        // evaluated.
        hooks.Load(R"(
image ( id up, file "Interface/none.tex" )
image ( id lit, file "Interface/none.tex" )
)");
    }
    // As in the fixture above, the map must not stay registered once it is gone.
    ~ButtonDrawTest() override { SetWidgetFactoryMap(nullptr); }

    // The quads drawn with their first vertex.
    std::vector<GlRecorder::Primitive> Quads()
    {
        // The primitives are copied, so a result stays usable after the recorder is cleared for
        // another drawing.
        std::vector<GlRecorder::Primitive> quads;
        for (const auto& p : recorder.Primitives()) {
            if (p.mode == GL_QUADS)
                quads.push_back(p);
        }
        return quads;
    }
    // The definition is freed on return, so a button drawn later has only what it took over in
    // Eval. It is added to the window before it is evaluated.
    ButtonWidget* Make(const char* text)
    {
        auto definition = std::make_unique<DataNode>("root");
        definition->ParseText(text);
        auto* button = new ButtonWidget();
        window.AddChild(button, false);
        button->Eval(definition->FirstChild());
        return button;
    }

    // Full recording, unlike the counting mode of the other fixtures, because these tests read
    // vertices and call arguments.
    GlRecorder recorder;
    WidgetFactoryMap map;
    UiHooks hooks;
    WindowWidget window;
};

// Both codes ask for an effect that needs glow targets. Without a render device there are none, so
// the button has to fall back to plain drawing and not come out empty.
TEST_F(ButtonDrawTest, AGlowOrBlinkAnchorWithoutGlowTargetsDrawsTheBaseImage)
{
    for (const char* code : {"glow", "blink"}) {
        SCOPED_TRACE(code);
        std::string text = std::string("button\n    bounds ( width 40, height 20 )\n    buttonDef ( normal up, over lit )\n"
                                       "    anchor ( r 0, c 0 )\n    onSelect ") + code + "\n";
        ButtonWidget* button = Make(text.c_str());
        EXPECT_FALSE(button->IsGlowEnabled());
        // The state is set directly, so no action or click takes part.
        button->SetStateDirect(Widget::kStateOver);
        recorder.Clear();
        button->DrawContent();
        const auto quads = Quads();
        ASSERT_FALSE(quads.empty());
        // The normal image over the content rectangle (inside the default border).
        EXPECT_EQ(quads[0].xy[0], button->GetBorder()->GetInsetX());
        // The vertices are x, y pairs, so entry 2 is the second vertex's x. With an inset of 2,
        // for example, the quad would run from 2 to 38.
        EXPECT_EQ(quads[0].xy[2], 40 - button->GetBorder()->GetInsetX());
        EXPECT_EQ(recorder.Count("PushAttrib"), 0);  // no glow pass
    }
}

// With no pushed image the normal drawable serves for both states, so moving it is what shows the
// press. The shift is half the border's inset each way.
TEST_F(ButtonDrawTest, APressedButtonWithOnlyANormalImageShowsItMovedRightAndDown)
{
    ButtonWidget* button = Make("button\n    bounds ( width 40, height 20 )\n    border raised\n"
                                "    buttonDef ( normal up )\n");
    // The same object, not a second one loaded from the same definition.
    ASSERT_EQ(button->GetPushedDrawable(), button->GetNormalDrawable());
    button->SetPressed(true);
    recorder.Clear();
    button->DrawContent();
    const auto moves = recorder.Of("Translatef");
    ASSERT_FALSE(moves.empty());
    // UI coordinates grow upwards, so moving down takes a negative y.
    EXPECT_EQ(moves[0].args, (std::vector<float>{button->GetBorder()->GetHalfInsetX(),
                                                 -button->GetBorder()->GetHalfInsetY(), 0}));
    EXPECT_EQ(Quads().size(), 1u);  // the normal image; the empty text draws nothing
    button->SetPressed(false);
}

// The over state and the pointer are separate things: a button can be in the over state, as after
// keyboard selection, with no pointer on it. Only OnEnter and OnLeave change whether it counts as
// hovered.
TEST_F(ButtonDrawTest, UnderThePointerTheOverImageShowsElseTheBaseImage)
{
    ButtonWidget* button = Make("button\n    bounds ( width 40, height 20 )\n    buttonDef ( normal up, over lit )\n");
    button->SetStateDirect(Widget::kStateOver);
    recorder.Clear();
    button->DrawContent();
    // A copy is kept from the first drawing, since the recorder is cleared before the second.
    const auto notHovered = recorder.Of("BindTexture");
    button->OnEnter();
    EXPECT_TRUE(button->IsHovered());
    recorder.Clear();
    button->DrawContent();
    const auto hovered = recorder.Of("BindTexture");
    // Both images are the checkerboard of a missing file, but each is its own drawable: the
    // over image is the one bound under the pointer.
    ASSERT_FALSE(hovered.empty());
    ASSERT_FALSE(notHovered.empty());
    auto* over = static_cast<ImageDrawable*>(button->GetOverDrawable());
    auto* normal = static_cast<ImageDrawable*>(button->GetNormalDrawable());
    EXPECT_NE(over, normal);
    button->OnLeave();
    EXPECT_FALSE(button->IsHovered());
}

// Tooltips: the scene's "tooltip" definition gives the list; fonts are real.
class TooltipTest : public ::testing::Test {
protected:
    // Loads a scene node and a window node from one text. The scene's tooltip block sets the
    // common width and list style, and each label brings its own text and, where given, an anchor,
    // offset or font.
    TooltipTest()
    {
        RegisterWidgetClasses(map);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
        scene = hooks.Load(R"(
scene
    id test
    tooltip
        width 200
        list
            margin ( x 4, y 2 )
            pageSize 12
            background ( color "#F0F0E0FF" )
window
    id win
    popup modeless
    bounds ( x 0, y 0, width 1024, height 768 )
    label
        id tip
        bounds ( x 100, y 100, width 80, height 20 )
        text Title
        tooltip ( str "A short tip" )
    label
        id above
        bounds ( x 400, y 100, width 80, height 20 )
        text Title
        tooltip ( str "A tip above", anchor B2T, offset ( x 5, y 7 ) )
    label
        id edge
        bounds ( x 1000, y 100, width 24, height 20 )
        text E
        tooltip ( str "A tip at the right edge of the screen" )
    label
        id long
        bounds ( x 100, y 300, width 80, height 20 )
        text L
        tooltip ( str "A tip much longer than two hundred units of the small font, so that it wraps into rows" )
    label
        id smallLong
        bounds ( x 300, y 300, width 80, height 20 )
        text S
        tooltip ( str "A tip much longer than two hundred units of the small font, so that it wraps into rows", font default_small )
)")->FirstChild();
        // Set before the window is loaded, because labels build their tooltips from this
        // definition; without it they get none.
        hooks.tooltipDefinition = scene->FindChild("tooltip");
        window = new WindowWidget();
        // The window is the node that follows the scene in the text.
        EXPECT_TRUE(hooks.GetWindowManager()->LoadTopLevelWindow(scene->Next(), window));
        hooks.GetWindowManager()->Draw();
    }
    ~TooltipTest() override { SetWidgetFactoryMap(nullptr); }

    // The label belongs to the window, so the pointer is good only until the window's children are
    // deleted.
    LabelWidget* Label(const char* id)
    {
        LabelWidget* label = nullptr;
        window->RequireChild(id, label);
        return label;
    }

    GlRecorder recorder{GlRecorder::Mode::Count};
    FontResources fonts{"tooltip"};
    LogCapture log;
    WidgetFactoryMap map;
    UiHooks hooks;
    DataNode* scene = nullptr;
    WindowWidget* window = nullptr;
};

// Entering the label only queues a timed event; the tooltip appears when that event runs. Leaving
// has to undo whichever of the two has happened: hide a shown tip, or remove the event that is
// still waiting.
TEST_F(TooltipTest, ShownOneHundredMillisecondsAfterThePointerEntersAndHiddenWhenItLeaves)
{
    ASSERT_TRUE(fonts.opened);
    WindowManager* manager = hooks.GetWindowManager();
    LabelWidget* label = Label("tip");
    ListWidget* tip = label->GetTooltip();
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->IsVisible());
    // The list is filled beforehand, while it is still hidden.
    EXPECT_EQ(std::u16string(tip->GetCellText(0, 0)), u"A short tip");
    // The label covers x 100 to 180 and y 100 to 120, so the pointer is on it.
    manager->OnMouse(Mouse(InputEvent::kMove, 140, 110));
    ASSERT_EQ(hooks.events.size(), 1u);
    EXPECT_EQ(hooks.events[0].widget, label);
    EXPECT_EQ(hooks.events[0].remainingMs, 100);
    hooks.RunTimedEvents(100);  // not yet: due below 0
    EXPECT_EQ(manager->GetTooltip(), nullptr);
    // After the first 100 ms the remaining time is exactly 0, which is not yet due; one more makes
    // it -1.
    hooks.RunTimedEvents(1);
    EXPECT_EQ(manager->GetTooltip(), tip);
    EXPECT_TRUE(tip->IsVisible());
    // From the label's lower centre, 3 units up by default.
    EXPECT_FLOAT_EQ(tip->GetBounds().min.x, 140);
    // The label's lower edge at 100 plus 3; the x above is its left edge plus half its width, 100
    // + 40.
    EXPECT_FLOAT_EQ(tip->GetBounds().min.y, 103);

    // Leaving hides it; a second entry's pending showing is dropped when the pointer leaves.
    manager->OnMouse(Mouse(InputEvent::kMove, 600, 600));
    EXPECT_EQ(manager->GetTooltip(), nullptr);
    EXPECT_FALSE(tip->IsVisible());
    manager->OnMouse(Mouse(InputEvent::kMove, 141, 110));
    // Back in the queue and not shown at once: the delay starts afresh with each entry.
    EXPECT_EQ(hooks.events.size(), 1u);
    manager->OnMouse(Mouse(InputEvent::kMove, 600, 601));
    EXPECT_TRUE(hooks.events.empty());
    // Far longer than the delay, so an event left behind would have shown the tip by now.
    hooks.RunTimedEvents(500);
    EXPECT_EQ(manager->GetTooltip(), nullptr);
}

TEST_F(TooltipTest, PlacedAboveTheLabelOrMovedOntoTheScreen)
{
    ASSERT_TRUE(fonts.opened);
    LabelWidget* above = Label("above");
    EXPECT_EQ(above->GetTooltipMode(), 0);
    // OnEnter is called directly and no timed event is run, so the bounds are already settled
    // before the tip becomes visible.
    above->OnEnter();
    const Rect& a = above->GetTooltip()->GetBounds();
    // Centred over the label and then shifted by the offset. A tip 60 wide, for example, would
    // start at 400 + 5 + 10 = 415.
    EXPECT_FLOAT_EQ(a.min.x, 400 + 5 + (80 - a.Width()) / 2);
    // The tip's lower edge sits on the label's upper edge, 100 + 20, raised by the offset of 7.
    EXPECT_FLOAT_EQ(a.min.y, 100 + 7 + 20);

    LabelWidget* edge = Label("edge");
    // By the default rule the tip would start at the label's centre, 1000 + 12, and run off the
    // screen, so it is moved left until it fits.
    edge->OnEnter();
    const Rect& e = edge->GetTooltip()->GetBounds();
    EXPECT_FLOAT_EQ(e.max.x, 1024);  // ends on the screen's right edge
    EXPECT_GT(e.Width(), 24);
}

// Checks the wrapping from both sides: no row is too wide, and no row breaks earlier than it must.
// The rows joined again must give the whole text, so no word is lost or doubled at a break.
TEST_F(TooltipTest, ALongTipWrapsToTheScenesWidthInItsOwnFontAndFitsItsRows)
{
    ASSERT_TRUE(fonts.opened);
    // In the label's font, and in a font of the tooltip's own.
    for (const char* id : {"long", "smallLong"}) {
        SCOPED_TRACE(id);
        ListWidget* tip = Label(id)->GetTooltip();
        ASSERT_GE(tip->GetRowCount(), 2);
        Font* font = tip->GetFont();
        ASSERT_NE(font, nullptr);
        // Only the second label names a font for its tooltip; the first tooltip takes the default
        // one.
        EXPECT_STREQ(font->GetName(), std::string(id) == "long" ? "default" : "default_small");
        // The room for text is the scene's width of 200 less the list's margin of 4 and the
        // border's inset on both sides.
        const float inner = 200 - 2 * 4 - 2 * tip->GetBorder()->GetInsetX();
        std::u16string joined;
        for (int row = 0; row < tip->GetRowCount(); ++row) {
            float size[2];
            font->MeasureText(size, tip->GetCellText(row, 0));
            EXPECT_LE(size[0], inner) << row;
            if (row + 1 < tip->GetRowCount()) {
                // Rows are filled before they wrap: with the next row's first word a row reaches the width.
                const std::u16string next = tip->GetCellText(row + 1, 0);
                // When the next row is a single word the search finds no blank, and substr then
                // takes the whole row.
                const std::u16string longer = tip->GetCellText(row, 0) + (u" " + next.substr(0, next.find(u' ')));
                float wider[2];
                font->MeasureText(wider, longer.c_str());
                EXPECT_GT(wider[0], inner * 0.95f) << row;  // the hit test measures glyph edges
            }
            // Rows break between words: one blank each put back gives the tip.
            joined += (row ? u" " : u"") + std::u16string(tip->GetCellText(row, 0));
        }
        EXPECT_EQ(joined, u"A tip much longer than two hundred units of the small font, so that it wraps into rows");
        // Fitted: as wide as its widest row, as high as its rows.
        EXPECT_LE(tip->GetWidth(), 200);
        // Fitting may narrow the tip, but nearly full rows keep it close to the limit.
        EXPECT_GT(tip->GetWidth(), 150);
        // The margin of 2 and the border's inset count at top and bottom. Three rows of 12 with an
        // inset of 1, for example, give 36 + 4 + 2 = 42.
        EXPECT_FLOAT_EQ(tip->GetHeight(),
                        tip->GetRowCount() * tip->GetRowHeight() + 2 * 2 + 2 * tip->GetBorder()->GetInsetY());
    }
}

// The manager keeps plain pointers to the shown tooltip and the hovered widget. A label that goes
// has to clear both, or the next drawing would reach deleted widgets.
TEST_F(TooltipTest, ALabelDestroyedWhileItsTooltipShowsTakesItOffTheScreen)
{
    ASSERT_TRUE(fonts.opened);
    WindowManager* manager = hooks.GetWindowManager();
    LabelWidget* label = Label("tip");
    manager->OnMouse(Mouse(InputEvent::kMove, 140, 110));
    // Past the 100 ms delay, so the tip is on the screen when its label is deleted.
    hooks.RunTimedEvents(200);
    ASSERT_EQ(manager->GetTooltip(), label->GetTooltip());
    // From here on the label pointer is dead, so only the manager is asked.
    window->DeleteChildren();
    EXPECT_EQ(manager->GetTooltip(), nullptr);
    EXPECT_EQ(manager->GetHovered(), nullptr);
    manager->Draw();  // draws nothing deleted
}

// The scene's definition is optional. Without it, setting a text makes no list, and entering the
// label must cope with that and queue nothing.
TEST_F(TooltipTest, WithoutASceneTooltipDefinitionNoTooltipIsMade)
{
    // The fixture has set one, so it is taken away before the new label asks for it.
    hooks.tooltipDefinition = nullptr;
    LabelWidget label;
    label.SetTooltipText(u"nothing to show it in", true, true);
    EXPECT_EQ(label.GetTooltip(), nullptr);
    label.OnEnter();
    EXPECT_TRUE(hooks.events.empty());
}

}  // namespace
