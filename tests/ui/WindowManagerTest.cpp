// The window manager: opening and closing with the pending and closing lists, the modal stack,
// mouse routing among the kinds of window, the overlay, frontable windows, dragging, captures,
// clipping, cursors and what it forgets of a widget that goes away.

#include "core/DataNode.h"
#include "device/Cursor.h"
#include "device/InputEvent.h"
#include "device/InputSystem.h"
#include "render/RenderDevice.h"
#include "device/GlDeviceHooks.h"
#include "render/Animation.h"
#include "render/AnimationManager.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ButtonWidget.h"
#include "ui/ClassFactory.h"
#include "ui/KeyMessage.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ui_test;

namespace {

// A window that records the mouse events over it and the keys it is given.
class ProbeWindow : public WindowWidget {
public:
    // The hook runs for events outside the window as well, and before the base class handles them,
    // so a test can act in the middle of the manager's dispatch.
    bool HandleMouse(const InputEvent& event) override
    {
        // Only positions inside the bounds are recorded, so an entry in mice means the event
        // reached this window and also lay over it.
        if (IsInside(event.x, event.y))
            mice.push_back(event.type);
        if (onMouse)
            onMouse(event);
        // The base class is called first so that its handling runs whatever takesMouse holds; the
        // flag can only turn a false result into true.
        return WindowWidget::HandleMouse(event) || takesMouse;
    }
    bool HandleKey(const KeyMessage& message) override
    {
        // The key is kept as its wParam and not passed to the base class; returning true reports
        // it as handled.
        keys.push_back(static_cast<int>(message.wParam));
        return true;
    }
    std::vector<int> mice;
    std::vector<int> keys;
    bool takesMouse = false;
    // Optional: left empty, it is skipped.
    std::function<void(const InputEvent&)> onMouse;
};

// A window whose class needs a label "title" among its children.
class TitledWindow : public WindowWidget {
public:
    // The base class evaluates the node first, because the children must exist before one can be
    // looked up by id. The label is then used without a null check, so this relies on RequireChild
    // not returning normally when the child is missing.
    void Eval(DataNode* node) override
    {
        WindowWidget::Eval(node);
        LabelWidget* title = nullptr;
        RequireChild("title", title);
        title->SetTextF(u"%d", 1);
    }
};

// An animation of a fixed length, a test stand-in for the widget animation classes.
class TimedAnimation : public Animation {
public:
    static constexpr int kLengthMs = 500;
    void Start(bool playForward) override
    {
        Animation::Start(playForward);
        elapsed = 0;
    }
    // Takes what it still needs of ms and returns the rest. With 300 of the 500 ms played,
    // Update(300) uses 200 and returns 100; once finished it uses nothing and returns all of ms.
    int Update(int ms) override
    {
        const int used = std::min(ms, kLengthMs - elapsed);
        elapsed += used;
        return ms - used;
    }
    bool IsFinished() const override { return elapsed >= kLengthMs; }
    // Starts at the full length so that an animation that was never started counts as finished;
    // Start sets it to 0.
    int elapsed = kLengthMs;
};

// Sets up a manager on a 1024 by 768 screen with the test classes registered beside the normal
// ones. Tests describe windows as text, load them with Load, fetch them by id with Window, and
// call Draw to let a frame pass.
class WindowManagerTest : public ::testing::Test {
protected:
    WindowManagerTest()
    {
        RegisterWidgetClasses(map);
        RegisterClass<ProbeWindow>(map, "probe");
        RegisterClass<TitledWindow>(map, "titled");
        // CreateWidget is given only a class name, so the map has to be installed here before a
        // test loads anything.
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
        hooks.GetAnimationManager()->RegisterClass("timed", []() -> Animation* { return new TimedAnimation(); });
    }
    // The destructor body runs before the members are destroyed, so the global pointer is cleared
    // while the map it refers to still exists.
    ~WindowManagerTest() override { SetWidgetFactoryMap(nullptr); }

    // Loads every top-level definition of text as a window of its class.
    void Load(const char* text)
    {
        DataNode* root = hooks.Load(text);
        for (DataNode* node = root->FirstChild(); node; node = node->Next()) {
            // The node's name is the class to create: "probe ( id board )" gives a ProbeWindow
            // whose id is board.
            Widget* made = CreateWidget(node->Name());
            auto* window = dynamic_cast<WindowWidget*>(made);
            // A fatal assertion leaves only this function, not the test that called it; a
            // definition that is not a window ends the load here.
            ASSERT_NE(window, nullptr) << node->Name();
            // When the load succeeds the manager keeps the window; when it is refused it stays
            // with the caller, which has to delete it.
            if (!manager()->LoadTopLevelWindow(node, window))
                delete window;
        }
    }
    // Returns null, after a non-fatal failure, both when no window has that id and when the window
    // found is not a T. The calling test goes on, so one that must not use null asserts it itself.
    template <class T = WindowWidget>
    T* Window(const char* name)
    {
        auto* window = dynamic_cast<T*>(manager()->FindWindow(name));
        EXPECT_NE(window, nullptr) << name;
        return window;
    }
    WindowManager* manager() { return hooks.GetWindowManager(); }

    // Members are destroyed in reverse order: the hooks with the manager go first, while the
    // widget map, the recorder and the log they may use still exist.
    LogCapture log;
    GlRecorder recorder{GlRecorder::Mode::Count};
    WidgetFactoryMap map;
    UiHooks hooks;
};

// Opening takes two steps: the window is made visible and put on the pending list at once, and the
// next Draw moves it to the list of its kind and runs its onOpen action.
TEST_F(WindowManagerTest, WindowsOpenedAtLoadJoinTheirListsAtTheNextDraw)
{
    Load(R"(
window ( id plain )
window ( id board, popup modeless, onOpen ( opened board ) )
window ( id chat, popup modelessGenuine )
window ( id ask, popup modal )
window ( id top, popup modeless, alwaysTop )
)");
    WindowWidget* plain = Window("plain");
    EXPECT_FALSE(plain->IsVisible());  // registered, closed
    WindowWidget* board = Window("board");
    EXPECT_TRUE(board->IsVisible());
    EXPECT_TRUE(manager()->IsPending(board));
    EXPECT_FALSE(manager()->IsWindowOpen(board));
    EXPECT_TRUE(hooks.actions.empty());
    manager()->Draw();
    EXPECT_TRUE(manager()->GetPendingWindows().empty());
    // The list runs from front to back. The always-on-top window keeps index 0, and a newly opened
    // one is inserted right behind it.
    EXPECT_EQ(manager()->GetModelessWindows(), (std::vector<WindowWidget*>{Window("top"), board}));
    EXPECT_EQ(manager()->GetGenuineWindows(), (std::vector<WindowWidget*>{Window("chat")}));
    EXPECT_EQ(manager()->GetModalWindows(), (std::vector<WindowWidget*>{Window("ask")}));
    EXPECT_EQ(hooks.actions, (std::vector<std::string>{"opened board"}));
    // A window opened later goes in front of the others, behind the always-on-top one.
    manager()->OpenWindow(plain);
    manager()->Draw();
    EXPECT_EQ(manager()->GetModelessWindows(), (std::vector<WindowWidget*>{Window("top"), plain, board}));
}

// A window closed before the frame that would show it stays hidden: it is in no list and says so.
TEST_F(WindowManagerTest, AWindowClosedBeforeItIsShownStaysHidden)
{
    Load(R"(
window ( id board, popup modeless )
window ( id ask )
)");
    WindowWidget* board = Window("board");
    ASSERT_TRUE(manager()->IsPending(board));
    manager()->CloseWindow(board);
    EXPECT_FALSE(manager()->IsPending(board));
    EXPECT_FALSE(board->IsVisible());
    WindowWidget* ask = Window("ask");
    // This window has no popup kind in its definition; OpenModal makes it modal, and CloseTopModal
    // also finds it while it is still pending.
    manager()->OpenModal(ask);
    manager()->CloseTopModal();
    EXPECT_FALSE(ask->IsVisible());
    // A frame has to pass here, since a stale pending entry would only show itself when Draw turns
    // it into an open window.
    manager()->Draw();
    EXPECT_FALSE(manager()->IsWindowOpen(board));
    EXPECT_FALSE(board->IsVisible());
    EXPECT_FALSE(manager()->HasModal());
}

TEST_F(WindowManagerTest, AModalIsOpenedOnceAndClosingItInTheSameFrameCancelsIt)
{
    Load("window ( id ask )\n");
    WindowWidget* ask = Window("ask");
    manager()->OpenModal(ask);
    // The second call must add no second entry, or the same window would be put on the modal stack
    // twice by the next Draw.
    manager()->OpenModal(ask);
    EXPECT_EQ(manager()->GetPendingWindows().size(), 1u);
    manager()->Draw();
    EXPECT_EQ(manager()->GetModalWindows(), (std::vector<WindowWidget*>{ask}));
    // The window is already open as a modal, so this call queues nothing.
    manager()->OpenModal(ask);
    EXPECT_TRUE(manager()->GetPendingWindows().empty());

    manager()->CloseTopModal();
    EXPECT_FALSE(manager()->HasModal());
    EXPECT_FALSE(ask->IsVisible());  // no close animation: hidden at once
    manager()->Draw();
    EXPECT_TRUE(manager()->GetClosingWindows().empty());

    // The name lookup returns the window it queued, or null for an unknown name. Closing in the
    // same frame empties the pending list, so the Draw below finds nothing to open.
    EXPECT_EQ(manager()->OpenModalByName("ask"), ask);
    manager()->CloseTopModal();
    EXPECT_TRUE(manager()->GetPendingWindows().empty());
    manager()->Draw();
    EXPECT_FALSE(manager()->HasModal());
    EXPECT_EQ(manager()->OpenModalByName("nothing"), nullptr);
}

// The animation manager is given absolute times: the close begins at 1000, so 1499 is 499 ms into
// the animation and 1500 is exactly its length of 500 ms.
TEST_F(WindowManagerTest, AWindowWithAFiveHundredMillisecondCloseAnimationStaysVisibleThatLong)
{
    Load("window ( id slide, popup modeless, anim ( type timed, onOpen false, onClose true ) )\n");
    WindowWidget* slide = Window("slide");
    AnimationManager* animations = hooks.GetAnimationManager();
    // The clock is set before the window opens and closes, so that the close animation counts from
    // 1000.
    animations->Update(1000);
    manager()->Draw();
    ASSERT_TRUE(manager()->IsWindowOpen(slide));

    manager()->CloseWindow(slide);
    // From the moment of the close the window is no longer open, though it stays visible on the
    // closing list until its animation ends.
    EXPECT_FALSE(manager()->IsWindowOpen(slide));
    EXPECT_TRUE(manager()->IsClosing(slide));
    EXPECT_TRUE(slide->IsVisible());
    animations->Update(1499);
    manager()->Draw();
    EXPECT_TRUE(slide->IsVisible());
    EXPECT_TRUE(manager()->IsClosing(slide));
    animations->Update(1500);
    // The update that finishes the animation hides the window; the Draw after it takes the window
    // off the closing list.
    EXPECT_FALSE(slide->IsVisible());
    manager()->Draw();
    EXPECT_FALSE(manager()->IsClosing(slide));
}

// Pending windows wait while another window is closing. At 1300 the slide has played 300 of its
// 500 ms, so the modal is held back; at 1500 the slide is done and the same Draw shows the modal.
TEST_F(WindowManagerTest, AModalOpenedDuringACloseAnimationIsShownWhenTheAnimationEnds)
{
    Load(R"(
window ( id slide, popup modeless, anim ( type timed, onOpen false, onClose true ) )
window ( id ask )
)");
    AnimationManager* animations = hooks.GetAnimationManager();
    animations->Update(1000);
    manager()->Draw();
    manager()->CloseWindow(Window("slide"));
    manager()->OpenModal(Window("ask"));
    animations->Update(1300);
    manager()->Draw();
    EXPECT_FALSE(manager()->HasModal());
    EXPECT_TRUE(manager()->IsPending(Window("ask")));
    animations->Update(1500);
    manager()->Draw();
    EXPECT_EQ(manager()->GetModalWindows(), (std::vector<WindowWidget*>{Window("ask")}));
}

// The log line comes one frame after a window has been drawn settled, not when it is opened. For a
// window without an animation this takes three Draws: one to show it, one that draws it settled
// and one that logs it.
TEST_F(WindowManagerTest, AShownWindowIsLoggedOnceDrawnWithItsOpenAnimationEndedAndAClosedOneOnceGone)
{
    Load(R"(
window ( id slide, anim ( type timed, onOpen true, onClose false ) )
window ( id plain )
window ( id brief )
)");
    const std::string slideShown = "WindowManager: window shown; name=slide";
    const std::string plainShown = "WindowManager: window shown; name=plain";
    AnimationManager* animations = hooks.GetAnimationManager();
    animations->Update(1000);
    manager()->OpenWindow(Window("slide"));
    manager()->OpenModal(Window("plain"));
    manager()->OpenWindow(Window("brief"));
    manager()->Draw();   // shown, the slide's animation starts
    // Closed after one Draw, before it has settled: its close is logged further down although it
    // was never logged as shown.
    manager()->CloseWindow(Window("brief"));
    manager()->Draw();   // the plain window is drawn settled
    EXPECT_EQ(log.Count(plainShown), 0);
    manager()->Draw();
    EXPECT_EQ(log.Count(plainShown), 1);
    // Half-way through its open animation the slide is not where it will take clicks yet.
    animations->Update(1250);
    manager()->Draw();
    manager()->Draw();
    EXPECT_EQ(log.Count(slideShown), 0);
    // The animation started at 1000 and ends at 1500, so at 1600 the slide is at its final place.
    // The next Draw only draws it there; the one after that logs it.
    animations->Update(1600);
    manager()->Draw();   // drawn at its place
    EXPECT_EQ(log.Count(slideShown), 0);
    // Three more frames show that the line is written once and not repeated while the window stays
    // open.
    for (int frame = 0; frame < 3; ++frame)
        manager()->Draw();
    EXPECT_EQ(log.Count(slideShown), 1);
    EXPECT_EQ(log.Count(plainShown), 1);
    // A window closed before it settled is never reported; one opened again is, once more.
    EXPECT_FALSE(log.HasPrefix("WindowManager: window shown; name=brief")) << log.All();
    manager()->CloseTopModal();
    manager()->Draw();
    EXPECT_EQ(log.Count("WindowManager: window closed; name=plain"), 1);
    EXPECT_EQ(log.Count("WindowManager: window closed; name=brief"), 1);
    manager()->OpenModal(Window("plain"));
    for (int frame = 0; frame < 3; ++frame)
        manager()->Draw();
    EXPECT_EQ(log.Count(plainShown), 2);
}

// A child window is shown with SetVisible and not through the manager's open calls, yet it follows
// the same rule: shown is logged after settled frames, closed at once.
TEST_F(WindowManagerTest, AChildWindowTheGameShowsOrHidesIsReportedAsAWindowThatOpensOrCloses)
{
    Load(R"(
window
    id shop
    window ( id card )
)");
    manager()->OpenWindow(Window("shop"));
    manager()->Draw();
    auto* card = dynamic_cast<WindowWidget*>(Window("shop")->FindWidget("card"));
    ASSERT_NE(card, nullptr);
    ASSERT_FALSE(card->IsVisible());
    card->SetVisible(true);
    card->SetVisible(true);   // already shown: nothing new
    for (int frame = 0; frame < 3; ++frame)
        manager()->Draw();
    EXPECT_EQ(log.Count("WindowManager: window shown; name=card"), 1) << log.All();
    card->SetVisible(false);
    // No Draw is needed in between: hiding the window writes the line immediately.
    EXPECT_EQ(log.Count("WindowManager: window closed; name=card"), 1);
    // Shown and hidden again before a frame drew it: closed, never reported shown.
    card->SetVisible(true);
    card->SetVisible(false);
    for (int frame = 0; frame < 3; ++frame)
        manager()->Draw();
    EXPECT_EQ(log.Count("WindowManager: window shown; name=card"), 1);
    EXPECT_EQ(log.Count("WindowManager: window closed; name=card"), 2);
}

// The three windows lie side by side at x 0, 300 and 600, each 200 wide, so a click falls on only
// one of them and the result shows whether that kind of window may receive it.
TEST_F(WindowManagerTest, WhileAModalIsOpenModelessWindowsGetNoClicksButGenuineOnesDo)
{
    Load(R"(
probe ( id board, popup modeless, bounds ( x 0, y 0, width 200, height 200 ) )
probe ( id chat, popup modelessGenuine, bounds ( x 300, y 0, width 200, height 200 ) )
probe ( id ask, popup modal, bounds ( x 600, y 0, width 200, height 200 ) )
)");
    manager()->Draw();
    auto* board = Window<ProbeWindow>("board");
    auto* chat = Window<ProbeWindow>("chat");
    auto* ask = Window<ProbeWindow>("ask");
    // The modal blocks the board: the click is reported as not handled and the board never sees
    // it.
    EXPECT_FALSE(manager()->OnMouse(Mouse(InputEvent::kButtonDown, 100, 100)));
    EXPECT_TRUE(board->mice.empty());
    EXPECT_TRUE(manager()->OnMouse(Mouse(InputEvent::kButtonDown, 400, 100)));
    EXPECT_EQ(chat->mice, (std::vector<int>{InputEvent::kButtonDown}));
    EXPECT_TRUE(manager()->OnMouse(Mouse(InputEvent::kButtonDown, 700, 100)));
    EXPECT_EQ(ask->mice, (std::vector<int>{InputEvent::kButtonDown}));
    EXPECT_TRUE(board->mice.empty());
    manager()->CloseTopModal();
    manager()->Draw();
    EXPECT_TRUE(manager()->OnMouse(Mouse(InputEvent::kButtonDown, 100, 101)));
    EXPECT_EQ(board->mice.size(), 1u);
}

// A window with the id imeCandidateWin becomes the manager's overlay. While hidden it takes no
// part in routing; while visible it is asked before the ordinary windows, which then receive
// nothing.
TEST_F(WindowManagerTest, AClickOutsideTheShownOverlaySendsItEscapeAndAMoveDoesNot)
{
    Load(R"(
probe ( id imeCandidateWin, bounds ( x 0, y 0, width 100, height 100 ) )
probe ( id board, popup modeless, bounds ( x 0, y 0, width 1024, height 768 ) )
)");
    manager()->Draw();
    auto* overlay = static_cast<ProbeWindow*>(manager()->GetOverlay());
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(manager()->FindWindow("imeCandidateWin"), nullptr);  // the overlay is not registered
    auto* board = Window<ProbeWindow>("board");
    // Hidden, it is passed over.
    manager()->OnMouse(Mouse(InputEvent::kButtonDown, 500, 500));
    EXPECT_TRUE(overlay->keys.empty());
    // This one click came through while the overlay was hidden; the same count further down proves
    // that nothing more reached the board afterwards.
    EXPECT_EQ(board->mice.size(), 1u);

    overlay->SetVisible(true);
    // The point is outside the overlay's 100 by 100 box. A move there is still swallowed, but only
    // a button press sends Escape.
    EXPECT_TRUE(manager()->OnMouse(Mouse(InputEvent::kMove, 600, 600)));
    EXPECT_TRUE(overlay->keys.empty());
    EXPECT_TRUE(manager()->OnMouse(Mouse(InputEvent::kButtonDown, 600, 600)));
    EXPECT_EQ(overlay->keys, (std::vector<int>{kVkEscape}));
    // The overlay takes every event while it shows, and every key.
    EXPECT_EQ(board->mice.size(), 1u);
    KeyMessage key;
    key.message = kWmKeyDown;
    key.wParam = 'A';
    EXPECT_TRUE(manager()->HandleKey(key));
    EXPECT_EQ(overlay->keys.back(), 'A');
    // Owned by the manager: a scene switch deletes it.
    manager()->Clear();
    EXPECT_EQ(manager()->GetOverlay(), nullptr);
}

TEST_F(WindowManagerTest, AMoveToTheSamePlaceIsDroppedButEveryWheelEventIsHandled)
{
    Load("probe ( id board, popup modeless, bounds ( x 0, y 0, width 200, height 200 ) )\n");
    manager()->Draw();
    auto* board = Window<ProbeWindow>("board");
    // Makes the board claim what it receives, so a false result from OnMouse means the event was
    // dropped before it reached the window.
    board->takesMouse = true;
    EXPECT_TRUE(manager()->OnMouse(Mouse(InputEvent::kMove, 50, 50)));
    EXPECT_FALSE(manager()->OnMouse(Mouse(InputEvent::kMove, 50, 50)));
    EXPECT_TRUE(manager()->OnMouse(Mouse(InputEvent::kWheel, 50, 50)));
    EXPECT_TRUE(manager()->OnMouse(Mouse(InputEvent::kWheel, 50, 50)));
    // Three entries for four events: the repeated move is missing, while both wheel events at the
    // same place are there.
    EXPECT_EQ(board->mice, (std::vector<int>{InputEvent::kMove, InputEvent::kWheel, InputEvent::kWheel}));
}

// Each window opens in front of the earlier ones, so back, defined first, starts as the last in
// the list. A click brings it to index 1, since index 0 belongs to the always-on-top window.
TEST_F(WindowManagerTest, AClickedFrontableWindowComesToTheFrontBehindAnAlwaysOnTopWindow)
{
    Load(R"(
window ( id back, popup modeless, frontable, bounds ( x 0, y 0, width 300, height 300 ) )
window ( id front, popup modeless, bounds ( x 100, y 100, width 300, height 300 ) )
window ( id pinned, popup modeless, alwaysTop, bounds ( x 800, y 600, width 100, height 100 ) )
window ( id fixed, popup modeless, bounds ( x 500, y 0, width 100, height 100 ) )
)");
    manager()->Draw();
    WindowWidget* back = Window("back");
    ASSERT_EQ(manager()->GetModelessWindows().back(), back);
    // The point (50, 50) lies only in back, because front begins at (100, 100).
    manager()->OnMouse(Mouse(InputEvent::kButtonDown, 50, 50));
    EXPECT_EQ(manager()->GetModelessWindows()[0], Window("pinned"));
    EXPECT_EQ(manager()->GetModelessWindows()[1], back);
    EXPECT_EQ(back->GetState(), Widget::kStatePushed);
    EXPECT_EQ(manager()->GetFocus(), back);
    // A window that is not frontable stays where it is.
    const std::vector<WindowWidget*> order = manager()->GetModelessWindows();
    manager()->OnMouse(Mouse(InputEvent::kButtonDown, 550, 50));
    EXPECT_EQ(manager()->GetModelessWindows(), order);
}

// The window follows the pointer at the distance where it was grabbed, and the result is limited
// to the 1024 by 768 screen. The y axis grows upward, so min.y is the bottom edge.
TEST_F(WindowManagerTest, ADraggedWindowStopsOnTheScreensEdgesAndOneTooLargeKeepsItsLeftAndBottom)
{
    Load(R"(
window ( id mover, popup modeless, movable, bounds ( x 100, y 100, width 200, height 100 ) )
window ( id huge, popup modeless, movable, bounds ( x 0, y 0, width 1500, height 1000 ) )
)");
    manager()->Draw();
    WindowWidget* mover = Window("mover");
    WindowWidget* huge = Window("huge");
    // The large window was opened later and covers the place of the other one, so it has to go
    // before the click can reach mover.
    manager()->CloseWindow(huge);
    manager()->Draw();
    // Grabbed 50 units in from its left, dragged far to the right and up.
    manager()->OnMouse(Mouse(InputEvent::kButtonDown, 150, 150));
    // The capture is what lets the moves below reach the window after the pointer has left it; the
    // button release ends it, even outside the screen.
    EXPECT_EQ(manager()->GetCaptures(), (std::vector<Widget*>{mover}));
    manager()->OnMouse(Mouse(InputEvent::kMove, 2000, 2000));
    // Unlimited, the left edge would land at 2000 - 50 = 1950. The window stops with its right
    // edge at 1024, its left edge then being at 824.
    EXPECT_EQ(mover->GetBounds().max.x, 1024);
    EXPECT_EQ(mover->GetBounds().max.y, 768);
    manager()->OnMouse(Mouse(InputEvent::kMove, -500, -500));
    EXPECT_EQ(mover->GetBounds().min.x, 0);
    EXPECT_EQ(mover->GetBounds().min.y, 0);
    manager()->OnMouse(Mouse(InputEvent::kButtonUp, -500, -500));
    EXPECT_TRUE(manager()->GetCaptures().empty());

    manager()->CloseWindow(mover);
    manager()->OpenWindow(huge);
    manager()->Draw();
    manager()->OnMouse(Mouse(InputEvent::kButtonDown, 500, 500));
    // Grabbed at (500, 500), these targets would put the corner at (400, 200), (-400, -400) and
    // (-800, 400). At 1500 by 1000 the window cannot fit, so it is held at (0, 0) each time, and
    // its width is not cut down.
    for (const Vector2 to : {Vector2(900, 700), Vector2(100, 100), Vector2(-300, 900)}) {
        manager()->OnMouse(Mouse(InputEvent::kMove, to.x, to.y));
        EXPECT_EQ(huge->GetBounds().min.x, 0) << to.x;
        EXPECT_EQ(huge->GetBounds().min.y, 0) << to.y;
        EXPECT_EQ(huge->GetWidth(), 1500);
    }
}

// Clear deletes shared widgets and ordinary windows but keeps persistent ones. A persistent window
// that refers to a shared widget must drop that child, or its next Draw would use freed memory.
TEST_F(WindowManagerTest, ClearKeepsAPersistentWindowRegisteredInNoListWithoutTheSharedWidgetsItDrew)
{
    DataNode* root = hooks.Load(R"(
label ( id sharedTitle, text Shared )
window ( id chat, popup modeless, label ( ref sharedTitle ), label ( id own ) )
window ( id garage, popup modeless, label ( ref sharedTitle ) )
)");
    // The windows are made by hand because the root also holds a label, which the fixture's Load
    // would reject, and because chat has to be marked persistent.
    auto* chat = new WindowWidget();
    chat->SetPersistent(true);
    // Child 0 is the shared label's definition, so the windows are children 1 and 2.
    ASSERT_TRUE(manager()->LoadTopLevelWindow(root->ChildAt(1), chat));
    ASSERT_TRUE(manager()->LoadTopLevelWindow(root->ChildAt(2), new WindowWidget()));
    manager()->Draw();
    Widget* shared = manager()->FindInstance("label", "sharedTitle");
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(chat->GetChildren().size(), 2u);
    manager()->SetFocus(chat);

    manager()->Clear();
    EXPECT_EQ(manager()->GetWindowCount(), 1);
    EXPECT_EQ(manager()->FindWindow("chat"), chat);
    EXPECT_FALSE(manager()->IsWindowOpen(chat));
    EXPECT_EQ(manager()->GetFocus(), nullptr);
    EXPECT_EQ(manager()->FindInstance("label", "sharedTitle"), nullptr);
    // The shared widget was deleted: the surviving window no longer holds it.
    ASSERT_EQ(chat->GetChildren().size(), 1u);
    EXPECT_EQ(chat->GetChildren()[0]->GetId(), "own");
    chat->SetVisible(true);
    chat->Draw();  // draws nothing deleted (the sanitizer run checks)
    // It can be opened again.
    manager()->OpenWindow(chat);
    manager()->Draw();
    EXPECT_TRUE(manager()->IsWindowOpen(chat));
}

// The manager keeps plain pointers to widgets it may not own. Deleting a widget has to clear each
// of them, including one that is in use while a click is being handled.
TEST_F(WindowManagerTest, AWidgetThatGoesAwayLeavesNoPointerInTheManager)
{
    Load(R"(
probe ( id popupWin, bounds ( x 0, y 0, width 100, height 100 ) )
probe ( id owner, popup modeless, bounds ( x 0, y 0, width 1024, height 768 ) )
)");
    manager()->Draw();
    auto* popup = Window<ProbeWindow>("popupWin");
    auto* owner = Window<ProbeWindow>("owner");
    // Hover, capture, focus and the popup.
    manager()->OpenPopup(popup);
    EXPECT_EQ(manager()->GetPopup(), popup);
    manager()->AddCapture(popup);
    manager()->SetFocus(popup);
    manager()->SetHovered(popup);
    // One widget fills the popup, capture, focus and hover slots and is also registered by name,
    // so this single delete tests all five.
    delete popup;
    EXPECT_EQ(manager()->GetPopup(), nullptr);
    EXPECT_TRUE(manager()->GetCaptures().empty());
    EXPECT_EQ(manager()->GetFocus(), nullptr);
    EXPECT_EQ(manager()->GetHovered(), nullptr);
    EXPECT_EQ(manager()->FindWindow("popupWin"), nullptr);

    // A combo deletes its drop-down while the click that closed it is being handled.
    auto* dropDown = new WindowWidget();
    dropDown->SetBounds(0, 0, 50, 50);
    manager()->OpenPopup(dropDown);
    WindowWidget* seenClosedByClick = nullptr;
    // The lambda holds references to locals of this test, so no mouse event may reach owner after
    // the test body ends.
    owner->onMouse = [&](const InputEvent&) {
        // The click at (500, 500) is outside the 50 by 50 popup, so the manager closes the popup
        // first and still names it while the windows below handle the same click.
        if (manager()->GetPopupClosedByClick() == dropDown) {
            delete dropDown;
            dropDown = nullptr;
            seenClosedByClick = manager()->GetPopupClosedByClick();
        }
    };
    manager()->OnMouse(Mouse(InputEvent::kButtonDown, 500, 500));
    // The null here proves that the hook ran and found its popup; seenClosedByClick starts as null
    // and could not show that alone.
    EXPECT_EQ(dropDown, nullptr);
    EXPECT_EQ(seenClosedByClick, nullptr);
    EXPECT_EQ(manager()->GetPopup(), nullptr);

    // A tooltip list shown by the manager.
    auto* tip = new ListWidget();
    manager()->ShowTooltip(tip);
    delete tip;
    EXPECT_EQ(manager()->GetTooltip(), nullptr);
    // A frame after the deletions would touch a pointer that had been left behind.
    manager()->Draw();
}

TEST_F(WindowManagerTest, TheCursorIsTheMovableWindowsOrTheWidgetsAndCursorControlHidesIt)
{
    Load(R"(
window
    id mover
    popup modeless
    movable
    bounds ( x 0, y 0, width 300, height 300 )
    button ( id btn, bounds ( x 10, y 10, width 100, height 30 ) )
window ( id plain, popup modeless, bounds ( x 500, y 0, width 300, height 300 ) )
)");
    manager()->Draw();
    SetCursor(kCursorArrow);
    // Inside the movable window but off its button, which covers x 10 to 110 and y 10 to 40, so
    // the window's own move cursor is used.
    manager()->OnMouse(Mouse(InputEvent::kMove, 200, 200));
    EXPECT_EQ(GetCursorKind(), kCursorMove);
    manager()->OnMouse(Mouse(InputEvent::kMove, 50, 20));
    EXPECT_EQ(GetCursorKind(), kCursorKey);  // the button's own
    manager()->OnMouse(Mouse(InputEvent::kMove, 600, 200));
    EXPECT_EQ(GetCursorKind(), kCursorKey);

    manager()->SetCursorControl(true);
    manager()->Draw();
    EXPECT_EQ(GetCursorKind(), kCursorHidden);
    manager()->OnMouse(Mouse(InputEvent::kMove, 200, 201));  // hovering changes nothing now
    EXPECT_EQ(GetCursorKind(), kCursorHidden);
    SetCursor(kCursorArrow);
    manager()->Draw();  // hidden again every frame
    EXPECT_EQ(GetCursorKind(), kCursorHidden);

    // Off: the key pointer, then the cursor of what lies under the pointer.
    manager()->SetCursorControl(false);
    // The last move went to (200, 201), over the movable window. That position was tracked even
    // while the cursor was hidden, so the right cursor returns without a new move.
    EXPECT_EQ(GetCursorKind(), kCursorMove);
    manager()->Draw();
    EXPECT_EQ(GetCursorKind(), kCursorMove);
    SetCursor(kCursorKey);
}

TEST_F(WindowManagerTest, AnAnchorUnderThePointerBecomesActiveOnlyWhileHoverIsAllowed)
{
    Load(R"(
window
    id grid
    popup modeless
    anchorNode ( )
    bounds ( x 0, y 0, width 400, height 100 )
    button ( id first, anchor ( r 0, c 0 ), bounds ( x 10, y 10, width 100, height 30 ) )
    button ( id second, anchor ( r 0, c 1 ), bounds ( x 200, y 10, width 100, height 30 ) )
)");
    manager()->Draw();
    WindowWidget* grid = Window("grid");
    Widget* first = grid->FindWidget("first");
    Widget* second = grid->FindWidget("second");
    // Opening a window with a grid makes its entry the active anchor; so does entering it.
    EXPECT_EQ(manager()->GetActiveAnchor(), first);
    // Over the window but on neither button, so the anchor stays where it was.
    manager()->OnMouse(Mouse(InputEvent::kMove, 150, 80));
    EXPECT_EQ(manager()->GetHoveredWindow(), grid);
    EXPECT_EQ(manager()->GetActiveAnchor(), first);
    manager()->OnMouse(Mouse(InputEvent::kMove, 250, 20));
    EXPECT_EQ(manager()->GetActiveAnchor(), second);
    EXPECT_EQ(first->GetState(), Widget::kStateNormal);
    // While the keyboard navigates, the pointer only highlights.
    SetControllerNavigation(true);
    manager()->OnMouse(Mouse(InputEvent::kMove, 50, 20));
    SetControllerNavigation(false);
    // The pointer is now on first, which is only highlighted; the active anchor stays on second.
    EXPECT_EQ(manager()->GetActiveAnchor(), second);
    EXPECT_EQ(first->GetState(), Widget::kStateOver);
}

// By the time the missing title is noticed, the children have been read, among them a hinge and an
// anchor grid. Refusing the window must also undo what they left in the manager, or the next frame
// would use deleted widgets.
TEST_F(WindowManagerTest, AWindowWithoutAChildItsClassNeedsIsRefusedWithOneLine)
{
    Load(R"(
titled
    id needy
    popup modeless
    bounds ( x 0, y 0, width 100, height 40 )
    label ( id other, hinge ( bounds ( x 0, y 0, width 10, height 10 ) ) )
    window ( id inner, anchorNode ( ), button ( id b, anchor ( r 0, c 0 ) ) )
)");
    EXPECT_EQ(log.Count("Could not find widget 'title'; window=needy"), 1) << log.All();
    EXPECT_EQ(manager()->FindWindow("needy"), nullptr);
    EXPECT_EQ(manager()->FindAnchorNode("inner"), nullptr);
    // The next frame runs, and the name is free for a definition that has the child.
    manager()->ApplyHinges();
    manager()->Draw();
    // The point lies within the refused window's bounds, so a leftover entry for it would be hit
    // here.
    manager()->OnMouse(Mouse(InputEvent::kMove, 5, 5));
    Load("titled ( id needy, popup modeless, label ( id title ) )\n");
    manager()->Draw();
    WindowWidget* loaded = Window("needy");
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(manager()->IsWindowOpen(loaded));
}

// Opening a window with a grid saves the grid that was active before. After three openings the
// saved ones are back and then closed; RestoreAnchor tries the newest first and skips those whose
// window is hidden.
TEST_F(WindowManagerTest, RestoreAnchorGoesBackToTheNewestGridWhoseWindowIsStillShown)
{
    Load(R"(
window ( id back, popup modeless, anchorNode ( ), button ( id b1, anchor ( r 0, c 0 ) ) )
window ( id closed, anchorNode ( ), button ( id c1, anchor ( r 0, c 0 ) ) )
window ( id front, anchorNode ( ), button ( id f1, anchor ( r 0, c 0 ) ) )
)");
    manager()->Draw();
    EXPECT_EQ(manager()->GetActiveAnchor(), Window("back")->FindWidget("b1"));
    manager()->OpenWindow(Window("closed"));
    manager()->Draw();
    manager()->OpenWindow(Window("front"));
    manager()->Draw();
    EXPECT_EQ(manager()->GetActiveAnchor(), Window("front")->FindWidget("f1"));
    EXPECT_TRUE(manager()->RestoreAnchor());  // the active grid is still usable
    // The newest saved grid's window is closed too: the one before it comes back.
    manager()->CloseWindow(Window("closed"));
    // Without a close animation the windows are hidden at once, so RestoreAnchor can be called
    // without a Draw in between.
    manager()->CloseWindow(Window("front"));
    EXPECT_TRUE(manager()->RestoreAnchor());
    EXPECT_EQ(manager()->GetActiveAnchor(), Window("back")->FindWidget("b1"));
    manager()->CloseWindow(Window("back"));
    // No grid is left whose window is shown, so there is nothing to restore.
    EXPECT_FALSE(manager()->RestoreAnchor());
}

// A render device whose UI is 1024 x 768 units on a 512 x 384 viewport: two units a pixel.
class HalfSizeDevice : public GlDeviceHooks {
public:
    bool HasSceneManager() override { return true; }
    bool GetVirtualScreen(int& left, int& top, int& right, int& bottom) override
    {
        // Bottom is 0 and top is 768, so y grows upward. Divided by the 512 by 384 viewport this
        // gives a scale of 2 both ways.
        left = 0;
        bottom = 0;
        right = 1024;
        top = 768;
        return true;
    }
};

// A push cuts the new rectangle to the current clip and is refused when nothing is left. A refused
// push changes neither the depth nor the scissor, so it must not be matched by a pop.
TEST(WindowManagerClipTest, AClipOutsideTheCurrentOneIsRefusedAndTheScissorIsInWholePixels)
{
    GlRecorder recorder;
    HalfSizeDevice deviceHooks;
    RenderDevice device;
    device.SetHooks(&deviceHooks);
    device.SetViewportSize(512, 384);
    ASSERT_EQ(device.GetUiScaleX(), 2.0f);
    gRenderDevice = &device;
    WindowManager manager;
    EXPECT_TRUE(manager.PushClipRect(Rect(10.7f, 20.3f, 301.0f, 200.9f)));
    EXPECT_TRUE(manager.PushClipRect(Rect(100.0f, 100.0f, 500.0f, 500.0f)));  // cut to the first
    // The current clip ends at (301, 200.9), so a rectangle starting at (400, 400) has no part in
    // it.
    EXPECT_FALSE(manager.PushClipRect(Rect(400.0f, 400.0f, 500.0f, 500.0f)));
    EXPECT_EQ(manager.GetClipDepth(), 2);
    manager.PopClipRect();
    EXPECT_FALSE(manager.PushClipRect(Rect(400.0f, 400.0f, 500.0f, 500.0f)));
    EXPECT_EQ(manager.GetClipDepth(), 1);
    const auto scissors = recorder.Of("Scissor");
    // Two accepted pushes and one pop make three calls; the two refused pushes add none.
    ASSERT_EQ(scissors.size(), 3u);
    // In pixels the edges are 5.35, 10.15, 150.5 and 100.45; without their fractions they give a
    // box at (5, 10) of 145 by 90.
    EXPECT_EQ(scissors[0].args, (std::vector<float>{5, 10, 145, 90}));   // (10.7 / 2, 20.3 / 2) to (301 / 2, 200.9 / 2)
    EXPECT_EQ(scissors[1].args, (std::vector<float>{50, 50, 100, 50}));  // (100, 100) to (301, 200.9)
    EXPECT_EQ(scissors[2].args, scissors[0].args);                        // the first again after the pop
    manager.PopClipRect();
    EXPECT_EQ(manager.GetClipDepth(), 0);
    // The scissor test is switched on by the first push and off by the last pop, not at the levels
    // in between.
    EXPECT_EQ(recorder.Count("Enable"), 1);
    EXPECT_EQ(recorder.Count("Disable"), 1);
    // The device is a local of this test, so the global pointer must be cleared before it goes out
    // of scope.
    gRenderDevice = nullptr;
}

// Edges of 1e12 do not fit in an int, and converting such a float is undefined in C++, so they
// have to be limited first. The box must still start left of the screen and stay very wide.
TEST(WindowManagerClipTest, ClipsFarOffTheScreenGiveScissorBoxesOfWholePixelsStill)
{
    GlRecorder recorder;
    WindowManager manager;
    EXPECT_TRUE(manager.PushClipRect(Rect(-1e12f, -1e12f, 1e12f, 1e12f)));
    const auto huge = recorder.Of("Scissor");
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_LT(huge[0].args[0], 0);
    EXPECT_GT(huge[0].args[2], 1e8f);
    EXPECT_TRUE(manager.PushClipRect(Rect(10, 10, 20, 20)));
    // A normal clip inside the huge one keeps its exact numbers: from (10, 10) to (20, 20) is a
    // box at (10, 10) of 10 by 10, one unit being one pixel here.
    EXPECT_EQ(recorder.Of("Scissor")[1].args, (std::vector<float>{10, 10, 10, 10}));
    manager.PopClipRect();
    manager.PopClipRect();
}

}  // namespace
