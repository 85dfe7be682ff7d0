// Windows making their children from data: plain children, copies of shared definitions ("inst")
// and shared widgets ("ref"), Tab focus among them, and top-level windows that stand for a shared
// definition.
#include "core/DataNode.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/KeyMessage.h"
#include "ui/LabelWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ui_test;

namespace {

// A label that counts its evaluations.
class CountingLabel : public LabelWidget {
public:
    void Eval(DataNode* node) override
    {
        ++evaluations;
        // The base call still sets the text and the rest, so the label behaves as usual while it
        // counts.
        LabelWidget::Eval(node);
    }
    int evaluations = 0;
};

// A widget that takes the focus (and no keys).
class Focusable : public Widget {
public:
    // Accepting the state change is what makes a widget a stop for Tab; the labels in the tests
    // below are passed over.
    bool OnStateChanged(int) override { return true; }
};

class WindowChildrenTest : public ::testing::Test {
protected:
    WindowChildrenTest()
    {
        // Registered before the stock classes because the first creator under a name wins. In the
        // other order a stock "label" would take the name and the casts to CountingLabel would
        // give null.
        RegisterClass<CountingLabel>(map, "label");
        RegisterClass<Focusable>(map, "focusable");
        RegisterWidgetClasses(map);
        SetWidgetFactoryMap(&map);
    }
    // The installed pointer refers to the member map, so it is withdrawn before the members are
    // destroyed. Of these, hooks goes first, while map and log still exist.
    ~WindowChildrenTest() override { SetWidgetFactoryMap(nullptr); }

    WindowWidget* LoadWindow(DataNode* definition)
    {
        auto* window = new WindowWidget();
        // The manager owns the window from here on, so tests must not delete it. EXPECT is used
        // because ASSERT cannot return from a function with a result.
        EXPECT_TRUE(hooks.GetWindowManager()->LoadTopLevelWindow(definition, window));
        return window;
    }
    static bool Holds(const WindowWidget* window, const Widget* child)
    {
        // Compares pointers among the direct children only; a widget nested deeper is not found.
        const auto& children = window->GetChildren();
        return std::find(children.begin(), children.end(), child) != children.end();
    }

    LogCapture log;
    WidgetFactoryMap map;
    UiHooks hooks;
};

const char* const kShared = R"(
label
    id shared
    text "shared text"
label
    id copied
    text "a copy"
window
    id garage
    label ( ref shared )
    label ( inst copied )
    label ( inst copied )
window
    id lobby
    label ( ref shared )
)";

TEST_F(WindowChildrenTest, ARefChildIsOneSharedWidgetEvaluatedOnceAndInstChildrenAreCopies)
{
    DataNode* root = hooks.Load(kShared);
    WindowWidget* garage = LoadWindow(hooks.GetById("", "garage"));
    // Loaded after garage on purpose: the later window to name the shared label becomes its
    // parent.
    WindowWidget* lobby = LoadWindow(hooks.GetById("", "lobby"));
    WindowManager* manager = hooks.GetWindowManager();

    auto* shared = dynamic_cast<CountingLabel*>(manager->FindInstance("label", "shared"));
    ASSERT_NE(shared, nullptr);
    // Two windows name the widget, yet its definition was evaluated only for the first.
    EXPECT_EQ(shared->evaluations, 1);
    EXPECT_EQ(shared->GetText(), u"shared text");
    // Drawn in both windows; its parent is the window that named it last.
    EXPECT_TRUE(Holds(garage, shared));
    EXPECT_TRUE(Holds(lobby, shared));
    EXPECT_EQ(shared->GetParent(), lobby);

    // Every "inst" is a new widget from the shared definition.
    ASSERT_EQ(garage->GetChildren().size(), 3u);
    // Children keep the order of the definition: index 0 is the ref, 1 and 2 are the copies.
    auto* first = dynamic_cast<CountingLabel*>(garage->GetChildren()[1]);
    auto* second = dynamic_cast<CountingLabel*>(garage->GetChildren()[2]);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetText(), u"a copy");
    EXPECT_EQ(second->GetText(), u"a copy");
    EXPECT_STREQ(first->GetName(), "copied");

    // The windows do not own the shared widget: the registry frees it at the scene switch (the
    // sanitizer sees a double or missing delete).
    manager->Clear();
    EXPECT_EQ(manager->FindInstance("label", "shared"), nullptr);
    // Clear has deleted both windows and the shared label, so from here the test only asks the
    // manager and no longer touches the old pointers.
    EXPECT_EQ(manager->GetWindowCount(), 0);
    (void)root;
}

TEST_F(WindowChildrenTest, MissingSharedDefinitionsAreLoggedAndSkipped)
{
    hooks.Load(R"(
window
    id w
    label ( inst nothing )
    label ( ref nowhere )
    window ( inst nothing )
    unknownClass ( inst nothing )
)");
    WindowWidget* window = LoadWindow(hooks.GetById("", "w"));
    EXPECT_TRUE(log.Has("'label' instance 'nothing' not found")) << log.All();
    EXPECT_TRUE(log.Has("'window' instance 'nothing' not found")) << log.All();
    EXPECT_TRUE(log.Has("'label' reference 'nowhere' not found")) << log.All();
    // The shared widget of a missing definition stays, unevaluated.
    ASSERT_EQ(window->GetChildren().size(), 1u);
    // Of the four children only the ref made a widget; an inst without a definition makes none.
    EXPECT_FALSE(window->GetChildren()[0]->IsEvaluated());
    EXPECT_EQ(hooks.GetWindowManager()->FindInstance("label", "nowhere"), window->GetChildren()[0]);
}

TEST_F(WindowChildrenTest, ASharedWindowThatWouldHoldItselfIsRefused)
{
    hooks.Load(R"(
window
    id loop
    label ( id inside )
    window ( ref loop )
window
    id host
    window ( ref loop )
)");
    // Loading host makes the shared loop, whose own definition names loop again. That inner ref is
    // met while loop is being filled and must be refused.
    WindowWidget* host = LoadWindow(hooks.GetById("", "host"));
    Widget* loop = hooks.GetWindowManager()->FindInstance("window", "loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(Holds(host, loop));
    EXPECT_FALSE(Holds(static_cast<WindowWidget*>(loop), loop));
    // The refused ref must not change the parent either, or loop would become its own parent.
    EXPECT_EQ(loop->GetParent(), host);
    EXPECT_TRUE(log.Has("WindowWidget: shared widget would contain itself; class=window ref=loop window=loop")) << log.All();
}

TEST_F(WindowChildrenTest, ADefinitionThatMakesItselfAgainIsRefused)
{
    hooks.Load(R"(
window
    id again
    label ( id level )
    window ( inst other )
window
    id other
    window ( inst again )
    window ( inst again )
)");
    // The outer window is itself made from again, so the chain is again, other, again: the third
    // step is refused. The two children left are the label and other.
    WindowWidget* window = LoadWindow(hooks.GetById("", "again"));
    ASSERT_EQ(window->GetChildren().size(), 2u);
    auto* other = dynamic_cast<WindowWidget*>(window->GetChildren()[1]);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->GetChildren().empty());
    // Both inst lines in other are refused, and each one is reported.
    EXPECT_EQ(log.Count("WindowWidget: instance holds itself; class=window inst=again window=other"), 2) << log.All();
}

TEST_F(WindowChildrenTest, ChainsOfDefinitionsStopAtTheNestingLimit)
{
    std::string text;
    // Each definition holds a copy of the next. With 80 of them the nesting limit is reached long
    // before w79, whose successor w80 does not exist.
    for (int i = 0; i < 80; ++i)
        text += "window\n    id w" + std::to_string(i) + "\n    window ( inst w" + std::to_string(i + 1) + " )\n";
    hooks.Load(text);
    WindowWidget* window = LoadWindow(hooks.GetById("", "w0"));
    int depth = 0;
    // Follows the first child down and counts every window on the way, the outermost included. The
    // cast holds because the chain has only windows.
    for (Widget* w = window; w; ++depth) {
        const auto& children = static_cast<WindowWidget*>(w)->GetChildren();
        w = children.empty() ? nullptr : children[0];
    }
    // The outer window and 64 nested ones: the last makes no children of its own.
    EXPECT_EQ(depth, WindowWidget::kMaxNesting + 1);
    EXPECT_TRUE(log.Contains("WindowWidget: windows nested too deeply")) << log.All();
}

TEST_F(WindowChildrenTest, DefinitionsThatMultiplyStopAtTheWidgetBudget)
{
    // Each level makes four copies of the next: 4^10 windows if nothing stopped it.
    std::string text;
    for (int i = 0; i < 10; ++i) {
        const std::string next = "    window ( inst w" + std::to_string(i + 1) + " )\n";
        text += "window\n    id w" + std::to_string(i) + "\n" + next + next + next + next;
    }
    // The last level exists but is empty, so only the budget can end the multiplication, not a
    // missing definition. Unlimited, the levels would add up to 4 + 16 + ... + 4^10 = 1398100
    // windows.
    text += "window\n    id w10\n";
    hooks.Load(text);
    WindowWidget* window = LoadWindow(hooks.GetById("", "w0"));
    int made = 0;
    // Walks the tree with its own stack. Only children are counted, so the loaded window itself is
    // not part of made.
    std::vector<WindowWidget*> open{window};
    while (!open.empty()) {
        WindowWidget* w = open.back();
        open.pop_back();
        for (Widget* child : w->GetChildren()) {
            ++made;
            open.push_back(static_cast<WindowWidget*>(child));
        }
    }
    EXPECT_EQ(made, WindowWidget::kMaxWidgetsMade);
    int reports = 0;
    for (const std::string& line : log.Lines())
        reports += line.rfind("WindowWidget: definition makes too many widgets; window=", 0) == 0;
    EXPECT_EQ(reports, 1);  // once per definition, not once per refused widget
}

TEST_F(WindowChildrenTest, ATopLevelRefWindowStandsForTheSharedDefinition)
{
    DataNode* root = hooks.Load(R"(
window
    id chatTemplate
    label ( id line )
scene
    window
        id chat
        ref chatTemplate
    window
        ref chatTemplate
    window
        id other
        ref missing
)");
    // Child 0 of the root is the template; child 1 is the scene with the three windows.
    DataNode* scene = root->ChildAt(1);
    WindowManager* manager = hooks.GetWindowManager();
    WindowWidget* chat = LoadWindow(scene->ChildAt(0));
    // The window answers to the template's id as well, while its own id stays chat.
    EXPECT_EQ(manager->FindWindow("chatTemplate"), chat);
    EXPECT_EQ(chat->GetId(), "chat");
    EXPECT_NE(chat->FindWidget("line"), nullptr);
    WindowWidget noId;
    // The template's id does not stand in for a missing id: a window with only a ref is refused.
    EXPECT_FALSE(manager->LoadTopLevelWindow(scene->ChildAt(1), &noId));
    EXPECT_TRUE(log.Has("top level window should have id.")) << log.All();
    WindowWidget missing;
    EXPECT_FALSE(manager->LoadTopLevelWindow(scene->ChildAt(2), &missing));
    EXPECT_TRUE(log.Has("'window' reference 'missing' not found")) << log.All();
    EXPECT_EQ(manager->GetWindowCount(), 1);
}

TEST_F(WindowChildrenTest, AddingNothingIsLoggedAndChangesNothing)
{
    WindowWidget window;
    window.SetName("board");
    window.AddChild(nullptr, false);
    EXPECT_TRUE(window.GetChildren().empty());
    EXPECT_TRUE(log.Has("invalid widget is added to window board.")) << log.All();
}

// ---- Tab focus ----

KeyMessage Tab()
{
    // The message carries no Shift; the window reads that from the global key table, which the
    // test below sets.
    KeyMessage key;
    key.message = kWmKeyDown;
    key.wParam = static_cast<std::uintptr_t>(kVkTab);
    return key;
}

TEST_F(WindowChildrenTest, TabMovesTheFocusAmongChildrenThatTakeIt)
{
    hooks.Load("window\n    id w\n    focus b\n    focusable ( id a )\n    label ( id text )\n"
               "    focusable ( id b )\n    focusable ( id c )\n");
    WindowWidget* window = LoadWindow(hooks.GetById("", "w"));
    Widget* a = window->FindWidget("a");
    Widget* b = window->FindWidget("b");
    Widget* c = window->FindWidget("c");
    // The definition's focus line picks the starting child, so the first Tab goes on from b.
    ASSERT_EQ(window->GetFocusChild(), b);

    EXPECT_TRUE(window->HandleKey(Tab()));
    EXPECT_EQ(window->GetFocusChild(), c);
    EXPECT_EQ(c->GetState(), Widget::kStateOver);
    EXPECT_EQ(b->GetState(), Widget::kStateNormal);
    EXPECT_TRUE(window->HandleKey(Tab()));  // wraps, passing over the label
    EXPECT_EQ(window->GetFocusChild(), a);
    // With Shift the focus goes backwards: from a, the first, it wraps to c, the last. Shift is
    // released at once because the key table outlives the test.
    SetVirtualKeyDown(kVkShift, true);
    EXPECT_TRUE(window->HandleKey(Tab()));
    SetVirtualKeyDown(kVkShift, false);
    EXPECT_EQ(window->GetFocusChild(), c);

    // Without Tab navigation the key is not the window's.
    hooks.SetTabNavigation(false);
    EXPECT_FALSE(window->HandleKey(Tab()));
    EXPECT_EQ(window->GetFocusChild(), c);
}

TEST_F(WindowChildrenTest, AWindowCannotBeItsOwnFocus)
{
    hooks.Load("window\n    id self\n    focus self\n    focusable ( id a )\n    focusable ( id b )\n");
    WindowWidget* window = LoadWindow(hooks.GetById("", "self"));
    EXPECT_EQ(window->GetFocusChild(), nullptr);
    EXPECT_TRUE(log.Has("WindowWidget: focus names the window itself; window=self")) << log.All();
    // The window itself is put in the over state, and Tab must still start with its first child
    // that takes the focus.
    window->SetStateDirect(Widget::kStateOver);
    EXPECT_TRUE(window->HandleKey(Tab()));  // Tab still moves the focus among the children
    EXPECT_EQ(window->GetFocusChild(), window->FindWidget("a"));
}

TEST_F(WindowChildrenTest, TabAmongLabelsOnlyChangesNothingButIsHandled)
{
    hooks.Load("window\n    id w\n    label ( id one )\n    label ( id two )\n    label ( id three )\n");
    WindowWidget* window = LoadWindow(hooks.GetById("", "w"));
    // No label takes the focus, so the search must end after finding none; the key still counts as
    // handled.
    EXPECT_TRUE(window->HandleKey(Tab()));
    EXPECT_EQ(window->GetFocusChild(), nullptr);
}

}  // namespace
