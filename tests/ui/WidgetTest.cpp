/*
 * Tests how widgets are made from text definitions by class name, how the window manager registers
 * windows and routes mouse and keys, and the small global helpers for loading state, key state and
 * input flushing. The ToolkitTest fixture fills a factory map, then a test parses text into nodes
 * and hands them to a window's Eval or to LoadTopLevelWindow, which find the creators by name.
 * Focus, hover and the last pointer position belong to each WindowManager, so every test builds
 * its own. Key state, the IME composition and the flush hook are global, and the test that sets
 * them clears them again.
 */
#include "core/DataNode.h"
#include "core/Error.h"
#include "device/InputEvent.h"
#include "tests/engine/SceneTestSupport.h"
#include "ui/BgLoadingScreen.h"
#include "ui/ClassFactory.h"
#include "ui/KeyMessage.h"
#include "ui/LabelWidget.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

using namespace scene_test;

namespace {

class MouseWindow : public WindowWidget {
public:
    bool HandleMouse(const InputEvent&) override
    {
        ++mice;
        // Claiming the event makes OnMouse return true, so a false result there means the window
        // was never asked.
        return true;
    }
    int mice = 0;
};

class ToolkitTest : public ::testing::Test {
protected:
    ToolkitTest()
    {
        RegisterClass<LabelWidget>(factories.map, "label");
        RegisterClass<MouseWindow>(factories.map, "mouseWindow");
    }
    LogCapture log;
    FactoryMapScope factories;
};

TEST(ClassFactoryTest, RegisteringANameTwiceKeepsTheFirstCreator)
{
    WidgetFactoryMap map;
    EXPECT_TRUE(RegisterClass<LabelWidget>(map, "label"));
    EXPECT_FALSE(RegisterClass<WindowWidget>(map, "label"));
    // Create hands back a raw pointer that the caller must delete, hence the unique_ptr.
    std::unique_ptr<Widget> made(ClassFactory::Create(map, "label"));
    EXPECT_NE(dynamic_cast<LabelWidget*>(made.get()), nullptr);
    EXPECT_EQ(ClassFactory::Create(map, "button"), nullptr);
    // Without an installed map nothing is made.
    EXPECT_EQ(CreateWidget("label"), nullptr);
}

TEST_F(ToolkitTest, AWindowMakesTheChildrenThatNameClassesAndSkipsItsAttributes)
{
    auto definition = Parse(R"(window
    id garageWin
    bounds
        x 10
    label
        id title
        text "Garage 차고"
    window
        id inner
        label
            id deep
)");
    WindowWidget window;
    window.Eval(definition->FirstChild());
    EXPECT_EQ(window.GetId(), "garageWin");
    // The two are title and inner: id and bounds name no class and make no widget, and deep
    // belongs to inner.
    ASSERT_EQ(window.GetChildren().size(), 2u);
    LabelWidget* title = nullptr;
    window.RequireChild("title", title);
    EXPECT_EQ(title->GetText(), u"Garage 차고");
    EXPECT_EQ(title->GetParent(), &window);
    LabelWidget* deep = nullptr;
    // The search goes below the direct children: deep sits one level down, inside inner.
    window.RequireChild("deep", deep);
    EXPECT_NE(deep, nullptr);
}

TEST_F(ToolkitTest, AMissingRequiredChildThrowsTheWidgetError)
{
    WindowWidget window;
    LabelWidget* version = nullptr;
    try {
        window.RequireChild("version", version);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.Message(), "Could not find widget 'version'");
    }
    // A widget of another class under the name does not count either.
    auto definition = Parse("window\n    window\n        id version\n");
    // A child named version now exists, but it is a window while the pointer asks for a
    // LabelWidget, so the lookup must still throw.
    window.Eval(definition->FirstChild());
    EXPECT_THROW(window.RequireChild("version", version), Error);
}

TEST(LabelWidgetTest, SetTextFFormatsWideTextWithCheckedArguments)
{
    LabelWidget label;
    // In %003d the zeros are flags and 3 is the width, so 5 becomes 005.
    label.SetTextF(u"Ver. %d.%d.%003d", 1, 0, 5);
    EXPECT_EQ(label.GetText(), u"Ver. 1.0.005");
    label.SetTextF(u"%s님 %d등", u"드라이버", 3);
    EXPECT_EQ(label.GetText(), u"드라이버님 3등");
    std::u16string longText(3000, u'x');
    label.SetTextF(u"%s", longText.c_str());
    // Text that is too long is cut, not refused: 3000 units shrink to one less than the limit.
    EXPECT_EQ(label.GetText().size(), static_cast<std::size_t>(LabelWidget::kMaxFormattedText - 1));
}

TEST_F(ToolkitTest, TopLevelWindowsNeedAnIdOfTheirOwn)
{
    WindowManager manager;
    auto definitions = Parse("window\n    id a\nwindow\n    id a\nwindow\n    text none\n");
    // The manager keeps and later deletes a window it accepts, so this one is on the heap. The two
    // it refuses stay with the caller and can live on the stack.
    auto* first = new WindowWidget();
    EXPECT_TRUE(manager.LoadTopLevelWindow(definitions->ChildAt(0), first));
    WindowWidget second;
    EXPECT_FALSE(manager.LoadTopLevelWindow(definitions->ChildAt(1), &second));
    EXPECT_TRUE(log.Has("same window 'a' exists."));
    WindowWidget third;
    EXPECT_FALSE(manager.LoadTopLevelWindow(definitions->ChildAt(2), &third));
    EXPECT_TRUE(log.Has("top level window should have id."));
    EXPECT_EQ(manager.GetWindowCount(), 1);
    EXPECT_EQ(manager.FindWindow("a"), first);
}

TEST_F(ToolkitTest, ResetDeletesTheFinishedScenesWindowsButKeepsPersistentOnes)
{
    WindowManager manager;
    auto definitions = Parse("window\n    id chat\nwindow\n    id garage\n");
    auto* chat = new WindowWidget();
    chat->SetPersistent(true);
    ASSERT_TRUE(manager.LoadTopLevelWindow(definitions->ChildAt(0), chat));
    ASSERT_TRUE(manager.LoadTopLevelWindow(definitions->ChildAt(1), new WindowWidget()));
    // The focus is on the window that survives, so the null focus below shows that Clear drops it
    // even when its window stays.
    manager.SetFocus(chat);
    manager.Clear();
    EXPECT_EQ(manager.GetWindowCount(), 1);
    EXPECT_EQ(manager.FindWindow("chat"), chat);
    EXPECT_EQ(manager.GetFocus(), nullptr);
}

TEST_F(ToolkitTest, ForgetHoverClearsFocusAndHover)
{
    WindowManager manager;
    WindowWidget window;
    manager.SetFocus(&window);
    manager.SetHovered(&window);
    manager.ForgetHover(&window);
    EXPECT_EQ(manager.GetFocus(), nullptr);
    EXPECT_EQ(manager.GetHovered(), nullptr);
}

TEST_F(ToolkitTest, AMoveToThePreviousPositionIsDropped)
{
    WindowManager manager;
    auto definition = Parse("mouseWindow\n    id board\n    popup modeless\n");
    auto* window = new MouseWindow();
    ASSERT_TRUE(manager.LoadTopLevelWindow(definition->FirstChild(), window));
    manager.Draw();  // the window opened at load joins its list
    ASSERT_TRUE(manager.IsWindowOpen(window));
    InputEvent move;
    move.type = InputEvent::kMove;
    move.x = 10;
    move.y = 20;
    EXPECT_TRUE(manager.OnMouse(move));
    EXPECT_FALSE(manager.OnMouse(move));
    move.x = 11;
    EXPECT_TRUE(manager.OnMouse(move));
    // The click has the same position as the last move (11, 20) and still arrives: only moves are
    // compared with the previous position.
    InputEvent click = move;
    click.type = InputEvent::kButtonDown;
    EXPECT_TRUE(manager.OnMouse(click));
    // Three are the moves to x 10 and x 11 and the click; the repeated move never reached the
    // window.
    EXPECT_EQ(window->mice, 3);
}

TEST_F(ToolkitTest, KeysGoToTheWindowWithTheFocusOnly)
{
    WindowManager manager;
    auto definitions = Parse("recordingWindow\n    id lower\nrecordingWindow\n    id upper\n");
    auto* lower = new RecordingWindow();
    auto* upper = new RecordingWindow();
    ASSERT_TRUE(manager.LoadTopLevelWindow(definitions->ChildAt(0), lower));
    ASSERT_TRUE(manager.LoadTopLevelWindow(definitions->ChildAt(1), upper));
    KeyMessage key;
    key.message = kWmKeyDown;
    key.wParam = 'A';
    // Without a focus the key goes to no window, not even the one loaded last.
    EXPECT_FALSE(manager.HandleKey(key));
    EXPECT_TRUE(upper->keys.empty());
    EXPECT_TRUE(lower->keys.empty());
    manager.SetFocus(upper);
    EXPECT_TRUE(manager.HandleKey(key));
    EXPECT_EQ(upper->keys.size(), 1u);
    EXPECT_TRUE(lower->keys.empty());
    manager.SetFocus(lower);
    EXPECT_TRUE(manager.HandleKey(key));
    EXPECT_EQ(lower->keys.size(), 1u);
    EXPECT_EQ(upper->keys.size(), 1u);
}

TEST(BgLoadingScreenTest, KnowsItsTargetWhileActive)
{
    BgLoadingScreen loading;
    EXPECT_FALSE(loading.IsLoading());
    loading.BeginLoading("logo", "newGarage");
    EXPECT_TRUE(loading.IsLoading());
    EXPECT_TRUE(loading.IsPendingScene("newGarage"));
    // Only the second argument of BeginLoading is the pending scene; the first is not.
    EXPECT_FALSE(loading.IsPendingScene("logo"));
    loading.EndLoading();
    EXPECT_FALSE(loading.IsLoading());
    EXPECT_FALSE(loading.IsPendingScene("newGarage"));
}

TEST(KeyStateTest, KeysAndTheCompositionAreKeptForTheWidgets)
{
    SetVirtualKeyDown(kVkShift, true);
    EXPECT_TRUE(IsVirtualKeyDown(kVkShift));
    EXPECT_FALSE(IsVirtualKeyDown(300));
    SetVirtualKeyDown(-1, true);  // outside the table: ignored
    ClearVirtualKeys();
    EXPECT_FALSE(IsVirtualKeyDown(kVkShift));
    SetImeComposition(u"한", 1);
    EXPECT_EQ(GetImeCompositionText(), u"한");
    EXPECT_EQ(GetImeCompositionCursor(), 1);
    // The composition is global, so it is emptied here to keep it from later tests.
    SetImeComposition(u"", 0);

    // Statics can be used by a lambda without captures, which is what converts to a plain function
    // pointer.
    static const std::uint32_t* seen = nullptr;
    static int calls = 0;
    SetInputFlushHook([](const std::uint32_t* combo) {
        seen = combo;
        ++calls;
    });
    const std::uint32_t combo = 0x75757510u;
    FlushInputDevices(&combo);
    EXPECT_EQ(seen, &combo);
    SetInputFlushHook(nullptr);
    FlushInputDevices(nullptr);
    // Still one call: the flush after the hook was removed reached no hook.
    EXPECT_EQ(calls, 1);
}

}  // namespace
