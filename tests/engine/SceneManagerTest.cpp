/*
 * These tests drive a SceneManager by hand through ShowScene, Render, Update and the input calls,
 * and check the outcome on recording doubles instead of on a screen. CountingScene stands in for
 * the registered scenes, while RecordingWindow notes what reaches the widgets. A switch takes two
 * steps throughout: ShowScene only files the request, and the next Render carries it out. Times
 * are passed in as plain numbers, so elapsed time is exact except in the last test, which reads a
 * device clock. Tests that set process-wide state, such as the render device, the profiler or a
 * held key, must put it back for the tests after them.
 */
#include "device/InputEvent.h"
#include "render/RenderDevice.h"
#include "render/AnimationManager.h"
#include "render/Font.h"
#include "render/FrameProfiler.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "world/SceneEnv.h"
#include "tests/engine/SceneTestSupport.h"
#include "ui/BgLoadingScreen.h"
#include "ui/LabelWidget.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"

#include <gtest/gtest.h>

#include <thread>

using namespace scene_test;

namespace {

// Windows without a font take "default", which the font registry keeps (empty, as no font system
// runs here) for the rest of the run; it is emptied when the program ends.
class FontRegistryEnvironment : public ::testing::Environment {
public:
    // googletest calls this once after the last test has finished, so no fixture still holds a
    // window that uses a registered font.
    void TearDown() override { ShutdownFonts(); }
};

// The initializer runs before main, which gets the environment registered before the tests start.
// googletest takes ownership of the object and deletes it, so it must not be deleted here.
const auto* const gFontRegistry = ::testing::AddGlobalTestEnvironment(new FontRegistryEnvironment);

// A scene that counts what the manager asks of it.
class CountingScene : public Scene {
public:
    // The manager makes and frees scenes itself, so a test has no object to ask once one is gone.
    // The two counters are therefore static, and created minus destroyed gives the number of
    // scenes alive.
    CountingScene() { ++created; }
    ~CountingScene() override { ++destroyed; }

    void Draw() override { ++draws; }
    // The base class runs first, so the time is recorded only after the scene's own update. The
    // profiler depth is read while the manager is still inside its call, which is the only moment
    // an enclosing section can be seen open.
    void Update(std::uint32_t now) override
    {
        Scene::Update(now);
        updates.push_back(now);
        // Most tests run without a profiler; the depth then stays at -1, which differs from the 0
        // of a profiler that has no section open.
        if (gFrameProfiler)
            profilerDepthInUpdate = gFrameProfiler->GetDepth();
    }
    bool UpdateInput() override
    {
        ++inputUpdates;
        return false;
    }
    // Returning true marks the key as handled. The key code travels in wParam and is narrowed to
    // int so tests can compare it with character literals.
    bool OnKey(const KeyMessage& message) override
    {
        keys.push_back(static_cast<int>(message.wParam));
        return true;
    }
    bool OnMouse(const InputEvent&) override
    {
        ++mice;
        return true;
    }
    // A null action is stored as an empty string, so the length of the list still equals the
    // number of calls.
    bool OnAction(Widget*, DataNode* action) override
    {
        actions.push_back(action ? action->NameString() : std::string());
        return true;
    }

    static inline int created = 0;
    static inline int destroyed = 0;
    int draws = 0;
    int inputUpdates = 0;
    int mice = 0;
    int profilerDepthInUpdate = -1;  // open profiler sections around the last update
    std::vector<std::uint32_t> updates;
    std::vector<int> keys;
    std::vector<std::string> actions;
};

// The text holds "garage" twice with different dimensions, which lets a test tell which of the two
// the registry kept. Nesting follows indentation, so the recordingWindow belongs to the first
// garage.
constexpr const char* kDefinitions = R"(
scene
    id garage
    dimension ( 800, 600 )
    recordingWindow
        id garageWin
scene
    id logo
scene
    id broken
scene
    id garage
    dimension ( 10, 10 )
style
    id label
)";

// Members are built from top to bottom and destroyed in reverse. The manager therefore dies first,
// while the physics SDK, the log capture, the factory map and the definitions still exist; keep it
// the last member.
class SceneManagerTest : public ::testing::Test {
protected:
    // All members exist by the time this body runs, so the log already captures what
    // BuildIdRegistry reports about the duplicate garage. The static counters are reset because
    // they carry over from the test before.
    SceneManagerTest()
    {
        CountingScene::created = 0;
        CountingScene::destroyed = 0;
        RegisterClass<CountingScene>(manager.GetSceneRegistry(), "garage");
        RegisterClass<CountingScene>(manager.GetSceneRegistry(), "logo");
        // "orphan" is registered but has no definition.
        RegisterClass<CountingScene>(manager.GetSceneRegistry(), "orphan");
        // The registry is built from the "ui" node, whose children are the scene and style
        // entries, and not from the root above it.
        manager.BuildIdRegistry(definitions->FindChild("ui"));
    }

    // Gives null when there is no current scene and also when the scene is not a CountingScene.
    // Fetch it again after a switch, because the old pointer then refers to a freed scene.
    CountingScene* Current() { return dynamic_cast<CountingScene*>(manager.GetCurrentScene()); }

    // Requests an immediate switch and performs it with one Render. That Render draws nothing, so
    // a test that calls this starts with a draw count of 0.
    void SwitchNow(const char* name)
    {
        manager.ShowScene(name, true);
        manager.Render();
    }

    // The physics SDK outlives the scenes the manager frees.
    struct PhysicsScope {
        PhysicsScope() { CreatePhysicsSdk(); }
        ~PhysicsScope() { ReleasePhysicsSdk(); }
    };

    // Declared first so that it is destroyed last, after the manager.
    PhysicsScope physics;
    LogCapture log;
    FactoryMapScope factories;
    // The lambda is called on the spot, which lets the tree be complete before the manager below
    // is constructed. The parsed text hangs under "ui", giving root, then ui, then the scene and
    // style nodes.
    std::unique_ptr<DataNode> definitions = [] {
        auto root = std::make_unique<DataNode>("root");
        DataNode* ui = new DataNode("ui");
        ui->ParseText(kDefinitions);
        root->AppendChild(ui);
        return root;
    }();
    SceneManager manager;
};

// The request alone leaves no current scene. The first Render creates and loads garage but skips
// drawing, and only the second one draws, so the count goes from 0 to 1.
TEST_F(SceneManagerTest, TheFirstRenderPerformsTheImmediateSwitchWithoutDrawing)
{
    manager.ShowScene("garage", true);
    EXPECT_EQ(manager.GetCurrentScene(), nullptr);
    ASSERT_NE(manager.GetLoadingScreen(), nullptr);
    // An immediate switch does not raise the loading screen, although the screen object already
    // exists.
    EXPECT_FALSE(manager.GetLoadingScreen()->IsLoading());

    manager.Render();
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->GetId(), "garage");
    EXPECT_EQ(Current()->draws, 0);
    EXPECT_FALSE(manager.DrewLastFrame());
    // The scene's windows came from its definition.
    EXPECT_NE(manager.GetWindowManager()->FindWindow("garageWin"), nullptr);

    manager.Render();
    EXPECT_EQ(Current()->draws, 1);
    EXPECT_TRUE(manager.DrewLastFrame());
}

// With false as second argument the switch is still made by the next Render, but the loading
// screen is up in between and knows both the source and the target scene.
TEST_F(SceneManagerTest, ASwitchByNameHappensAtTheNextRenderBehindTheLoadingScreen)
{
    SwitchNow("logo");
    CountingScene* logo = Current();
    manager.ShowScene("garage", false);
    // Until the next render the old scene goes on; the loading screen is up.
    EXPECT_EQ(Current(), logo);
    EXPECT_TRUE(manager.GetLoadingScreen()->IsLoading());
    EXPECT_TRUE(manager.GetLoadingScreen()->IsPendingScene("garage"));
    EXPECT_EQ(manager.GetLoadingScreen()->GetSource(), "logo");

    manager.Render();
    EXPECT_EQ(Current()->GetId(), "garage");
    EXPECT_FALSE(manager.GetLoadingScreen()->IsLoading());
    // Two scenes were created here and one destroyed, so garage is the one still alive.
    EXPECT_EQ(CountingScene::destroyed, 1);  // the logo scene was released
    EXPECT_EQ(Current()->draws, 0);
}

// While garage is pending, a second request for garage is only logged. A request for a different
// scene replaces the pending target, so the Render that follows goes to logo.
TEST_F(SceneManagerTest, TheSecondOfTwoRequestsWinsAndARepeatOfTheTargetIsRefused)
{
    SwitchNow("logo");
    manager.ShowScene("garage", false);
    manager.ShowScene("garage", false);
    EXPECT_TRUE(log.Has("show scene called twice; second scene=garage"));
    manager.ShowScene("logo", false);
    EXPECT_TRUE(manager.GetLoadingScreen()->IsPendingScene("logo"));
    manager.Render();
    EXPECT_EQ(Current()->GetId(), "logo");
}

// Covers the two ways a switch can fail: "nowhere" has no registered class, so no scene can be
// made, while "orphan" has a class but no definition to load. In both cases the old scene object
// itself stays, which the pointer comparison proves.
TEST_F(SceneManagerTest, AnUnregisteredNameOrAMissingDefinitionKeepsTheCurrentScene)
{
    SwitchNow("logo");
    CountingScene* logo = Current();

    manager.ShowScene("nowhere", false);
    manager.Render();
    EXPECT_EQ(Current(), logo);
    EXPECT_TRUE(log.Has("SceneManager: no scene registered; name=nowhere"));
    // The failed switch must also take the loading screen down, or it would stay up with no switch
    // left to end it.
    EXPECT_FALSE(manager.GetLoadingScreen()->IsLoading());

    manager.ShowScene("orphan", true);
    manager.Render();
    EXPECT_EQ(Current(), logo);
    EXPECT_TRUE(log.Has("SceneManager: scene has no definition; name=orphan"));
    // The scene made for the refused switch was freed again.
    EXPECT_EQ(CountingScene::created - CountingScene::destroyed, 1);

    // Neither the switching Render in SwitchNow nor the two refused switches drew anything. This
    // fourth Render has no request pending and makes the first draw, hence 1.
    manager.Render();
    EXPECT_EQ(logo->draws, 1);
}

// The first garage is 800 wide and the second 10, so reading "800" shows that the later one did
// not overwrite it. The values of dimension are child nodes, and ChildName(0, "") gives the name
// of the first.
TEST_F(SceneManagerTest, ADuplicateIdKeepsTheFirstDefinition)
{
    EXPECT_TRUE(log.Has("Duplicate id garage"));
    DataNode* garage = manager.GetById("scene", "garage");
    ASSERT_NE(garage, nullptr);
    EXPECT_STREQ(garage->FindChild("dimension")->ChildName(0, ""), "800");
    EXPECT_NE(manager.GetById("style", "label"), nullptr);
    EXPECT_EQ(manager.GetById("scene", "nothing"), nullptr);
}

// Uses no fixture, because the fixture's constructor already builds the registry. An unbuilt
// registry and an empty one both answer null, and only the log message tells them apart.
TEST(SceneManagerRegistryTest, GetByIdBeforeTheRegistryIsBuiltLogsAndGivesNull)
{
    LogCapture log;
    SceneManager manager;
    EXPECT_EQ(manager.GetById("scene", "logo"), nullptr);
    EXPECT_TRUE(log.Has("SceneManager::GetById() called when _data is NULL"));
    // A missing UI node gives an empty registry, not a walk over nothing.
    manager.BuildIdRegistry(nullptr);
    // Without this the message from the first lookup would still be in the log and the last check
    // would fail.
    log.Clear();
    EXPECT_EQ(manager.GetById("scene", "logo"), nullptr);
    EXPECT_FALSE(log.Has("SceneManager::GetById() called when _data is NULL"));
}

// Widgets are given the time since the previous update, while the scene and the animation manager
// are given the absolute time. From 1000 to 1016 the widget therefore sees 16 and the scene sees
// 1016.
TEST_F(SceneManagerTest, UpdateRunsWidgetsTimedEventsAndTheSceneWithElapsedTime)
{
    SwitchNow("garage");
    RecordingWindow widget;
    manager.AddUpdatedWidget(&widget);
    manager.AddUpdatedWidget(&widget);
    // Adding the same widget twice keeps one entry; otherwise it would be updated twice per frame
    // and the size check below would find 4 instead of 2.
    EXPECT_EQ(manager.GetUpdatedWidgetCount(), 1);

    manager.Update(1000);
    manager.Update(1016);
    ASSERT_EQ(widget.updates.size(), 2u);
    EXPECT_EQ(widget.updates[1], 16u);
    EXPECT_EQ(Current()->updates, (std::vector<std::uint32_t>{1000, 1016}));
    EXPECT_EQ(Current()->inputUpdates, 2);
    EXPECT_EQ(manager.GetAnimationManager()->GetLastUpdateTime(), 1016u);
}

// A clock that moves 1000 ticks on every reading. A section reads it at least at its start and
// end, so its measured time is above zero however fast the code runs.
std::uint64_t NextTick()
{
    static std::uint64_t ticks = 0;
    return ticks += 1000;
}

// While the frame profiler is on, each stage of the update is a section of its own at the top
// level, and the scene updates inside its section; while it is off nothing is recorded.
TEST_F(SceneManagerTest, UpdateTimesItsFourStagesWhileTheProfilerIsOn)
{
    SwitchNow("garage");
    // The global pointer is cleared in the destructor body, before the profiler member is
    // destroyed, so no later test sees a dangling profiler.
    struct ProfilerScope {
        ProfilerScope()
        {
            profiler.Init();
            profiler.SetTickSource(&NextTick, 1000000);  // a millisecond per reading
            gFrameProfiler = &profiler;
        }
        ~ProfilerScope() { gFrameProfiler = nullptr; }
        FrameProfiler profiler;
    } scope;
    FrameProfiler& profiler = scope.profiler;

    // The profiler is installed but switched off: the scene records depth 0, not -1, and no row is
    // written.
    manager.Update(10);
    EXPECT_EQ(profiler.GetRecordedCount(), 0);
    EXPECT_EQ(Current()->profilerDepthInUpdate, 0);

    profiler.SetEnabled(true);
    manager.Update(20);
    EXPECT_EQ(profiler.GetDepth(), 0) << "every section closed";
    // Depth 1 means that just the "Scene::Update" section was open around the scene.
    EXPECT_EQ(Current()->profilerDepthInUpdate, 1);
    const ProfileEntry* rows = profiler.GetRecording();
    std::vector<std::string> names;
    for (int i = 0; i < profiler.GetRecordedCount(); ++i) {
        // Sections nested inside a stage may add rows of their own, so only the rows at depth 0
        // are compared with the four stage names.
        if (rows[i].depth == 0) {
            names.push_back(rows[i].name);
            EXPECT_GT(rows[i].value, 0.0f) << rows[i].name;
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Widget::Update", "Timed Events", "Animation::Update", "Scene::Update"}));
}

// A delay runs down only when time passes, so even a delay of 0 needs an update with a time later
// than the last. Update(100) after Update(100) has 0 ms elapsed and leaves both events queued;
// Update(101) has 1 ms and runs them.
TEST_F(SceneManagerTest, ATimedEventWithDelayZeroRunsInTheNextUpdate)
{
    SwitchNow("garage");
    RecordingWindow widget;
    auto action = Parse("open\nclose\n");
    manager.Update(100);
    manager.AddTimedEvent(&widget, 0, action.get());
    // An event without a widget is delivered to the current scene.
    manager.AddTimedEvent(nullptr, 0, action.get());

    manager.Update(100);  // no time passed: it waits one more frame
    EXPECT_TRUE(widget.actions.empty());
    EXPECT_EQ(manager.GetTimedEventCount(), 2);

    manager.Update(101);
    // One event sends every child of its action node in order, so two names arrive from a single
    // event.
    EXPECT_EQ(widget.actions, (std::vector<std::string>{"open", "close"}));
    EXPECT_EQ(Current()->actions, (std::vector<std::string>{"open", "close"}));
    EXPECT_EQ(manager.GetTimedEventCount(), 0);
}

// The update must reread the event list while walking it, because an action can append to it. The
// first event adds one with a delay of 5; the same pass reaches it, subtracts the frame's 10 ms
// and finds it due.
TEST_F(SceneManagerTest, AnEventAddedByADueEventIsExaminedInTheSamePass)
{
    SwitchNow("garage");
    // onAction is a plain function pointer, so the lambda cannot capture, and what it needs is
    // handed over through statics.
    static SceneManager* sManager = nullptr;
    static RecordingWindow* sWidget = nullptr;
    static std::unique_ptr<DataNode> sFollowUp;
    RecordingWindow first;
    RecordingWindow second;
    sManager = &manager;
    sWidget = &second;
    sFollowUp = Parse("followUp\n");
    first.onAction = [](DataNode*) { sManager->AddTimedEvent(sWidget, 5, sFollowUp.get()); };

    auto action = Parse("start\n");
    manager.Update(0);
    manager.AddTimedEvent(&first, 0, action.get());
    manager.Update(10);
    // The follow-up's 5 ms were taken from this frame's 10 at once.
    EXPECT_EQ(first.actions, (std::vector<std::string>{"start"}));
    EXPECT_EQ(second.actions, (std::vector<std::string>{"followUp"}));
    // The queued event has run by now, so the tree it pointed to can go.
    sFollowUp.reset();
}

// The widget is deleted by its own first action, in the middle of its event. Its destruction must
// remove the update entry, the running event and the one still waiting, and the dispatch loop must
// notice this before sending "second".
TEST_F(SceneManagerTest, DestroyingAWidgetDropsItsUpdatesAndEventsEvenWhileItsEventRuns)
{
    SwitchNow("garage");
    static RecordingWindow* sDoomed = nullptr;
    // Made on the heap because its own action deletes it.
    auto* doomed = new RecordingWindow();
    sDoomed = doomed;
    doomed->onAction = [](DataNode*) {
        delete sDoomed;
        sDoomed = nullptr;
    };
    manager.AddUpdatedWidget(doomed);
    auto action = Parse("first\nsecond\n");
    manager.Update(0);
    manager.AddTimedEvent(doomed, 0, action.get());
    manager.AddTimedEvent(doomed, 50, action.get());
    manager.Update(1);  // the first action deletes the widget; the second must not reach it
    EXPECT_EQ(sDoomed, nullptr);
    EXPECT_EQ(manager.GetUpdatedWidgetCount(), 0);
    EXPECT_EQ(manager.GetTimedEventCount(), 0);
    // Goes past the 50 ms of the second event, so an entry left behind would now be run on the
    // deleted widget.
    manager.Update(100);
}

// Each list is offered one entry more than its limit. The extra one is refused with a single log
// line and the count stays at the limit.
TEST_F(SceneManagerTest, TheListsHoldAtMost256Entries)
{
    std::vector<std::unique_ptr<RecordingWindow>> widgets;
    for (int i = 0; i < SceneManager::MAX_UPDATED_WIDGETS + 1; ++i) {
        widgets.push_back(std::make_unique<RecordingWindow>());
        manager.AddUpdatedWidget(widgets.back().get());
    }
    EXPECT_EQ(manager.GetUpdatedWidgetCount(), SceneManager::MAX_UPDATED_WIDGETS);
    EXPECT_EQ(log.Count("MAX_UPDATED_WIDGETS exceeded."), 1);

    auto action = Parse("tick\n");
    // The action has no target widget and no Update follows, so the events just fill the list and
    // none comes due.
    for (int i = 0; i < SceneManager::MAX_TIMED_EVENTS + 1; ++i)
        manager.AddTimedEvent(nullptr, 1000, action.get());
    EXPECT_EQ(manager.GetTimedEventCount(), SceneManager::MAX_TIMED_EVENTS);
    EXPECT_EQ(log.Count("MAX_TIMED_EVENTS exceeded."), 1);

    // Removal moves the last entry into the hole.
    manager.RemoveUpdatedWidget(widgets[0].get());
    EXPECT_EQ(manager.GetUpdatedWidgetCount(), SceneManager::MAX_UPDATED_WIDGETS - 1);
    // Each widget takes itself off the list when destroyed. The set includes one already removed
    // and one that was never accepted, and the count must still end at exactly 0.
    widgets.clear();
    EXPECT_EQ(manager.GetUpdatedWidgetCount(), 0);
}

// A widget can have several events waiting, and one call takes out one of them, so the count goes
// from 2 to 1. The widget's destruction clears the remaining one.
TEST_F(SceneManagerTest, RemoveTimedEventDropsOnlyTheFirstEventOfTheWidget)
{
    RecordingWindow widget;
    auto action = Parse("tooltip\n");
    manager.AddTimedEvent(&widget, 10, action.get());
    manager.AddTimedEvent(&widget, 20, action.get());
    manager.RemoveTimedEvent(&widget);
    EXPECT_EQ(manager.GetTimedEventCount(), 1);
}

// Builds a key-down message with the virtual key code in wParam; the other fields keep their
// defaults.
KeyMessage KeyDown(int virtualKey)
{
    KeyMessage message;
    message.message = kWmKeyDown;
    message.wParam = static_cast<std::uintptr_t>(virtualKey);
    return message;
}

// Follows a key along its route: the manager's Ctrl combinations first, then the focused window,
// and the scene last if no window takes it.
TEST_F(SceneManagerTest, CtrlDebugKeysAreTakenByTheManagerAndOtherKeysReachTheWindows)
{
    RenderDevice device;
    // Ctrl with minus switches a mode on the render device, so the test needs one installed in the
    // global pointer.
    gRenderDevice = &device;
    SwitchNow("garage");
    auto* window = dynamic_cast<RecordingWindow*>(manager.GetWindowManager()->FindWindow("garageWin"));
    ASSERT_NE(window, nullptr);
    // Keys go to the focused window; without focus the recording window could not show which keys
    // got past the manager.
    manager.GetWindowManager()->SetFocus(window);

    SetVirtualKeyDown(kVkControl, true);
    EXPECT_TRUE(manager.GetWindowManager()->IsDrawEnabled());
    EXPECT_TRUE(manager.OnKey(KeyDown('0')));
    EXPECT_FALSE(manager.GetWindowManager()->IsDrawEnabled());
    EXPECT_TRUE(manager.OnKey(KeyDown(kVkOemPlus)));
    EXPECT_TRUE(manager.IsProfilerOn());
    EXPECT_TRUE(manager.OnKey(KeyDown(kVkOemMinus)));
    EXPECT_TRUE(device.IsUntexturedMode());
    // All three combinations were handled by the manager, so the window has seen nothing yet.
    EXPECT_TRUE(window->keys.empty());
    // Other keys with Ctrl still go to the windows.
    EXPECT_TRUE(manager.OnKey(KeyDown('S')));
    EXPECT_EQ(window->keys, (std::vector<int>{'S'}));

    // The key state is global, so releasing Ctrl matters for the tests after this one as well as
    // for the next checks.
    SetVirtualKeyDown(kVkControl, false);
    window->keys.clear();
    for (int key : {int('0'), kVkOemPlus, kVkOemMinus})
        EXPECT_TRUE(manager.OnKey(KeyDown(key)));
    EXPECT_EQ(window->keys, (std::vector<int>{'0', kVkOemPlus, kVkOemMinus}));
    // Drawing was turned off by Ctrl+0 above. That it is still off shows that the plain '0' did
    // not toggle it again.
    EXPECT_FALSE(manager.GetWindowManager()->IsDrawEnabled());

    // A key no window takes reaches the scene.
    window->takesKeys = false;
    EXPECT_TRUE(manager.OnKey(KeyDown('Q')));
    EXPECT_EQ(Current()->keys, (std::vector<int>{'Q'}));
    // The device is a local object, so the global pointer must not outlive this function.
    gRenderDevice = nullptr;
}

// OnMouse and OnKey return true for input that is swallowed too, so the return value does not say
// whether it was delivered; the scene's counters do.
TEST_F(SceneManagerTest, IgnoredInputAndMouseMessagesWithoutActionAreConsumedUnrouted)
{
    SwitchNow("garage");
    InputEvent other;
    other.type = InputEvent::kOther;
    EXPECT_TRUE(manager.OnMouse(other));
    EXPECT_EQ(Current()->mice, 0);

    InputEvent move;
    move.type = InputEvent::kMove;
    move.x = 3;
    EXPECT_TRUE(manager.OnMouse(move));
    EXPECT_EQ(Current()->mice, 1);

    manager.SetIgnoreInput(true);
    // The position changes so that this event is not a mere repeat of the last one.
    move.x = 4;
    EXPECT_TRUE(manager.OnMouse(move));
    EXPECT_TRUE(manager.OnKey(KeyDown('A')));
    EXPECT_EQ(Current()->mice, 1);
    EXPECT_TRUE(Current()->keys.empty());
    // A switch behind the loading screen lets input through again.
    manager.ShowScene("logo", false);
    // The flag is cleared by the request itself, before any Render has performed the switch.
    EXPECT_FALSE(manager.IsIgnoringInput());
}

// Before the first switch there is no scene to take an action, so DispatchAction gives false.
// Later an action sent up from a window without a parent passes through the toolkit context to the
// manager and on to the scene.
TEST_F(SceneManagerTest, ActionsPastTheTopWindowReachTheScene)
{
    EXPECT_FALSE(manager.DispatchAction(nullptr, nullptr));
    SwitchNow("garage");
    auto action = Parse("closeModal\n");
    WindowWidget window;
    window.BubbleAction(&window, action->FirstChild());
    EXPECT_EQ(Current()->actions, (std::vector<std::string>{"closeModal"}));
}

// The widget toolkit reaches the manager only through the context it installs.
TEST_F(SceneManagerTest, TheToolkitContextAnswersForTheManagerAndItsCurrentScene)
{
    // The fixture's manager installed itself as the context when it was constructed, so both ways
    // of reaching it must give the same object.
    UiContext* hooks = GetUiContext();
    ASSERT_EQ(hooks, &manager.GetUiContext());
    int left = -1, top = -1, right = -1, bottom = -1;
    EXPECT_FALSE(hooks->GetVirtualScreen(left, top, right, bottom));  // no scene yet
    SwitchNow("garage");
    ASSERT_TRUE(hooks->GetVirtualScreen(left, top, right, bottom));
    EXPECT_EQ(right - left, 800);
    // The virtual screen has y pointing up, so top is the larger value and the height is top minus
    // bottom.
    EXPECT_EQ(top - bottom, 600);
    EXPECT_EQ(hooks->GetById("style", "label"), manager.GetById("style", "label"));
    EXPECT_EQ(hooks->GetWindowManager(), manager.GetWindowManager());
    EXPECT_EQ(hooks->GetAnimationManager(), manager.GetAnimationManager());
    EXPECT_TRUE(hooks->IsTabNavigation());
    manager.SetTabNavigation(false);
    EXPECT_FALSE(hooks->IsTabNavigation());

    // A label destroyed with two pending timed events leaves neither behind (the sanitizer
    // would see the second run on a freed widget).
    auto* label = new LabelWidget();
    auto action = Parse("tooltip\n");
    hooks->AddTimedEvent(label, 10, action.get());
    hooks->AddTimedEvent(label, 20, action.get());
    hooks->AddUpdatedWidget(label);
    EXPECT_EQ(manager.GetTimedEventCount(), 2);
    delete label;
    EXPECT_EQ(manager.GetTimedEventCount(), 0);
    EXPECT_EQ(manager.GetUpdatedWidgetCount(), 0);
    manager.Update(100);
}

// A switch behind the loading screen moves the manager's last update time up to the end of the
// loading, so the next update does not see the load as one huge frame. The animation clock must be
// moved with it, or the two would disagree.
TEST_F(SceneManagerTest, AfterALoadingScreenSwitchTheLoadingTimeIsNotElapsedTime)
{
    RenderDevice device;
    gRenderDevice = &device;
    SwitchNow("logo");
    manager.Update(device.GetTimeMs());
    manager.ShowScene("garage", false);
    // Makes sure that at least 50 ms lie between the update and the switch, far more than the 5 ms
    // allowed below.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    manager.Render();
    const std::uint32_t before = device.GetTimeMs();
    // The subtraction is unsigned: a last update time later than "before" would wrap to a huge
    // number and fail too.
    EXPECT_LE(before - manager.GetLastUpdateTime(), 5u);
    EXPECT_EQ(manager.GetAnimationManager()->GetLastUpdateTime(), manager.GetLastUpdateTime());

    // An immediate switch leaves the clock alone: its loading is seen.
    const std::uint32_t last = manager.GetLastUpdateTime();
    manager.ShowScene("logo", true);
    manager.Render();
    EXPECT_EQ(manager.GetLastUpdateTime(), last);
    gRenderDevice = nullptr;
}

}  // namespace
