/*
 * Turns a command line into an unattended run of the engine: options and scripted inputs are
 * parsed first, then the engine starts, one scene is shown, and a counted loop updates it, plays
 * one input and draws. Inputs become the mouse and key messages the scene manager takes, and keys
 * it leaves unhandled go to the anchor grids. The window height is shared state: parsing stores it
 * and each mouse event reads it, so parsing has to come before any playing. A single success flag
 * runs through start-up, scene lookup and picture writing and ends as the exit status.
 */
#include "tools/demo/UiDemo.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "device/InputEvent.h"
#include "device/InputSystem.h"
#include "device/Screenshot.h"
#include "engine/EngineStartUp.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "scenes/debug/DebugScene.h"
#include "platform/Gl.h"
#include "render/RenderDevice.h"
#include "ui/AnchorGrid.h"
#include "ui/BgLoadingScreen.h"
#include "ui/ClassFactory.h"
#include "ui/KeyMessage.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kUiDefinitions = "ui.client";
constexpr const char* kStringTable = "Data/string/english.g";

// A pointer position as the command line gives it: window pixels from the top-left corner, as in
// the screenshots. The toolkit counts y from the bottom; MouseEvent turns it over.
struct Point {
    float x = 0;
    float y = 0;
};

// One scripted input, played in its own frame.
struct Step {
    // The kind decides which fields count: the pointer kinds use the position, a key step the key
    // number, a text step the text. The others keep their defaults.
    enum Kind { kMove, kClick, kRightClick, kKey, kText } kind = kMove;
    Point at;
    int key = 0;
    std::string text;
};

struct Options {
    std::string runDirectory = ".";
    std::string scene = "debug";
    // At least 1, since the last frame is drawn apart from the others so that it can be read back.
    int frames = 10;
    // The least length of a frame in milliseconds; 0 lets frames follow each other without
    // waiting.
    int frameMs = 0;
    int width = 1024;
    int height = 768;
    std::string screenshot;
    std::string loadingFrame;   // a frame of the loading screen, after a load from the scene
    std::string session;        // the login server the session calls ("host:port"); empty: none
    std::vector<Step> steps;
};

// A key by number or by one of the names the navigation uses.
int ParseKey(const char* text)
{
    const struct {
        const char* name;
        int key;
    } names[] = {{"up", kVkUp},       {"down", kVkDown},     {"left", kVkLeft},
                 {"right", kVkRight}, {"enter", kVkReturn}, {"escape", kVkEscape}};
    // Names match exactly, in lower case; "up" gives kVkUp. Anything else goes through atoi, so
    // "13" gives 13 and a word outside the table gives 0.
    for (const auto& entry : names) {
        if (std::strcmp(text, entry.name) == 0)
            return entry.key;
    }
    return std::atoi(text);
}

// The window's height, for turning the command line's top-down y over.
int gWindowHeight = 768;

bool ParsePoint(const char* text, Point& point)
{
    // Both numbers must be there with a comma straight after the first: "100,200" is taken, "100"
    // converts one number and is refused.
    return std::sscanf(text, "%f,%f", &point.x, &point.y) == 2;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    // Arguments are read in pairs, a name and its value. A name at the end of the line has no
    // value and refuses the whole command line; with no arguments the loop does not run and the
    // defaults stand.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value)
            return false;
        ++i;
        // A new step for each pair, so nothing from an earlier input carries over into the next.
        Step step;
        if (arg == "--run-dir") {
            options.runDirectory = value;
        } else if (arg == "--scene") {
            options.scene = value;
        } else if (arg == "--frames") {
            options.frames = std::atoi(value);
        } else if (arg == "--frame-ms") {
            options.frameMs = std::atoi(value);
        } else if (arg == "--width") {
            options.width = std::atoi(value);
        } else if (arg == "--height") {
            options.height = std::atoi(value);
        } else if (arg == "--loading-frame") {
            options.loadingFrame = value;
        } else if (arg == "--session") {
            options.session = value;
        } else if (arg == "--screenshot") {
            options.screenshot = value;
        } else if (arg == "--mouse" || arg == "--click" || arg == "--right-click") {
            step.kind = arg == "--mouse" ? Step::kMove : arg == "--click" ? Step::kClick : Step::kRightClick;
            if (!ParsePoint(value, step.at))
                return false;
            options.steps.push_back(step);
        } else if (arg == "--key") {
            step.kind = Step::kKey;
            step.key = ParseKey(value);
            options.steps.push_back(step);
        } else if (arg == "--text") {
            step.kind = Step::kText;
            step.text = value;
            options.steps.push_back(step);
        } else {
            return false;
        }
    }
    // Has to be set before the first mouse event is built. It is the height asked for on the
    // command line, not one read back from the window.
    gWindowHeight = options.height;
    return options.frames >= 1 && options.frameMs >= 0 && options.width > 0 && options.height > 0;
}

// Plain windows for the classes of the scene's definition that no one registered.
void RegisterStandIns(DataNode* definition, WidgetFactoryMap& widgets)
{
    for (DataNode* child = definition->FirstChild(); child; child = child->Next()) {
        // Only children with an "id" are considered, and a class already in the map is left alone,
        // so the game's own classes must be registered before this runs.
        if (!child->FindChild("id") || widgets.count(child->NameString()))
            continue;
        LogInfo("ui_demo: '%s' is shown as a plain window", child->Name());
        RegisterClass<WindowWidget>(widgets, child->NameString());
    }
}

InputEvent MouseEvent(InputEvent::Type type, const Point& at, InputEvent::Button button = InputEvent::kLeft)
{
    InputEvent event;
    event.type = type;
    event.x = at.x;
    // With a height of 768, a command-line y of 100 becomes 668 measured from the bottom.
    event.y = static_cast<float>(gWindowHeight) - at.y;
    // A move carries no button and no click count. leftDown is true only for a left press, so the
    // release that follows reports the button as up.
    event.button = type == InputEvent::kMove ? InputEvent::kNoButton : button;
    event.clickCount = type == InputEvent::kMove ? 0 : 1;
    event.leftDown = type == InputEvent::kButtonDown && button == InputEvent::kLeft;
    return event;
}

// wParam holds the virtual key for key-down and key-up messages and one UTF-16 unit for character
// messages.
KeyMessage Key(std::uint32_t message, std::uintptr_t wParam)
{
    KeyMessage key;
    key.message = message;
    key.wParam = wParam;
    return key;
}

// Until the scenes read the menu input themselves, the demo drives the anchor grids from the
// arrow keys, Enter and Escape the way that input does: restore a usable grid, then move,
// press or back out with the controller-navigation flag set.
void DriveAnchors(SceneManager& manager, int key)
{
    // Stays -1 for Enter and Escape, which are told apart by the key further down; any key outside
    // these six returns before a grid is touched.
    int direction = -1;
    switch (key) {
    case kVkUp:
        direction = AnchorGrid::kUp;
        break;
    case kVkDown:
        direction = AnchorGrid::kDown;
        break;
    case kVkLeft:
        direction = AnchorGrid::kLeft;
        break;
    case kVkRight:
        direction = AnchorGrid::kRight;
        break;
    case kVkReturn:
    case kVkEscape:
        break;
    default:
        return;
    }
    WindowManager* windows = manager.GetWindowManager();
    if (!windows)
        return;
    // Comes before the active grid is fetched, because restoring may change which grid and anchor
    // are active.
    if (!windows->RestoreAnchor()) {
        LogError("failed to validate anchor!");
        return;
    }
    AnchorGrid* grid = windows->GetActiveGrid();
    // The flag covers only the one action below. The early returns all lie above this line, so no
    // path leaves it set.
    SetControllerNavigation(true);
    if (direction >= 0 && grid)
        grid->Navigate(direction);
    else if (key == kVkReturn)
        AnchorCommand(1);
    else if (key == kVkEscape && grid)
        grid->Escape();
    SetControllerNavigation(false);
    // Read after the action, so the log names the anchor the key led to rather than the one it
    // started from.
    Widget* active = windows->GetActiveAnchor();
    LogInfo("ui_demo: active anchor; id=%s", active ? active->GetId().c_str() : "(none)");
}

// Names the widget under the pointer after a pointer step, so that a script can tell what it hit.
void ReportHover(SceneManager& manager, const Step& step)
{
    const WindowManager* windows = manager.GetWindowManager();
    const Widget* hovered = windows ? windows->GetHovered() : nullptr;
    LogInfo("ui_demo: pointer; at=%g,%g widget=%s", step.at.x, step.at.y,
            hovered ? hovered->GetId().c_str() : "(none)");
}

void Play(SceneManager& manager, const Step& step)
{
    switch (step.kind) {
    case Step::kMove:
        manager.OnMouse(MouseEvent(InputEvent::kMove, step.at));
        ReportHover(manager, step);
        break;
    case Step::kClick:
        // Press and release are both sent within one frame, with no update or drawing between
        // them.
        manager.OnMouse(MouseEvent(InputEvent::kButtonDown, step.at));
        manager.OnMouse(MouseEvent(InputEvent::kButtonUp, step.at));
        ReportHover(manager, step);
        break;
    case Step::kRightClick:
        manager.OnMouse(MouseEvent(InputEvent::kButtonDown, step.at, InputEvent::kRight));
        manager.OnMouse(MouseEvent(InputEvent::kButtonUp, step.at, InputEvent::kRight));
        ReportHover(manager, step);
        break;
    case Step::kKey:
        // The key state is changed before the message goes out, so code that asks for the state
        // while handling the message finds the key down. It is cleared again before the key-up
        // message for the same reason.
        SetVirtualKeyDown(step.key, true);
        if (!manager.OnKey(Key(kWmKeyDown, static_cast<std::uintptr_t>(step.key))))
            DriveAnchors(manager, step.key);
        SetVirtualKeyDown(step.key, false);
        manager.OnKey(Key(kWmKeyUp, static_cast<std::uintptr_t>(step.key)));
        break;
    case Step::kText:
        // The whole text arrives in one frame, as character messages without key-down or key-up. A
        // character beyond the basic plane takes two UTF-16 units and so two messages.
        for (char16_t unit : Utf8ToUtf16(step.text))
            manager.OnKey(Key(kWmChar, unit));
        break;
    }
}

// A load from the scene runs with the loader drawing for a while; then the screen of that load
// is drawn once more on the main thread, at 40 % progress, and written out.
bool WriteLoadingFrame(RenderDevice& device, const std::string& scene, const std::string& file)
{
    // The viewport holds left, top, right and bottom with y counted upwards, so the height is top
    // minus bottom: 0, 768, 1024, 0 gives 1024 by 768.
    const std::int32_t* viewport = device.GetViewport();
    const int width = viewport[2] - viewport[0];
    const int height = viewport[1] - viewport[3];
    LoadingRecord record;
    {
        // The inner block ends the loader's screen before the main thread draws its own. The
        // record is declared outside it because it has to outlive that screen.
        BgLoadingScreen loading(device.GetWindow());
        loading.BeginLoading(scene, "newGarage");
        // Holds the main thread so that the loader has time to draw frames, which the log line
        // below counts.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        loading.EndLoading();
        record = loading.GetRecord();
        LogInfo("ui_demo: the loader drew %d frames", loading.GetFramesDrawn());
    }
    // The screen is given its size in UI units, the pixel size times the device's UI scale, while
    // Draw takes the size in pixels.
    LoadingScreen screen(record, static_cast<float>(width) * device.GetUiScaleX(),
                         static_cast<float>(height) * device.GetUiScaleY(), true);
    screen.Draw(0.4f, width, height);
    std::vector<std::uint8_t> rgba;
    return ReadFramebufferRgba(0, 0, width, height, rgba) && WriteRgbaPngFile(file.c_str(), width, height, rgba.data());
}

bool Run(const Options& options, UiDemoRegistration registerGame)
{
    const std::string resources = options.runDirectory + "/Resource";
    CreateResourceManager(resources.c_str());
    if (!LoadStringTable(kStringTable))
        LogError("ui_demo: no string table; texts show their keys");

    // Declared before the device, which is handed a pointer to it, so the settings are destroyed
    // after the device.
    DisplaySettings settings;
    settings.fullscreen = false;
    settings.windowWidth = options.width;
    settings.windowHeight = options.height;
    RenderDevice device;
    device.SetDisplaySettings(&settings);
    gRenderDevice = &device;
    // Stays false when the engine does not start or the scene is not found. The frame loop is then
    // skipped, while the shutdown at the end still runs.
    bool shown = false;
    if (EngineStartUp(device, u" Tarvenne UI demo", (resources + "/Data").c_str())) {
        FinishEngineStartUp();
        SceneManager& manager = *GetSceneManager();
        if (registerGame)
            registerGame(manager);
        // With a session the login scene logs in for real: the first entry of the server list
        // ("Main Server") names the given login server, and the network runs every frame.
        if (!options.session.empty()) {
            StartNetwork();
            CreateGameSession(nullptr, device.GetTimeMs());
            SetNetEvents(GetGameSession());
            DataNode* servers = GetDataRoot() ? GetDataRoot()->FindPath("server.servers") : nullptr;
            // Changes the address in the loaded data tree only, and does so before the scene is
            // shown, so that the scene finds the new address there.
            if (servers && servers->FirstChild())
                servers->FirstChild()->SetString("address", options.session.c_str());
            else
                LogError("ui_demo: no server list to point at the session's server");
        }
        DataNode* definitions = GetDataRoot() ? GetDataRoot()->Find(kUiDefinitions) : nullptr;
        // The lookup by id on the next line relies on this registry.
        manager.BuildIdRegistry(definitions);
        if (DataNode* definition = manager.GetById("scene", options.scene.c_str())) {
            // Runs after the game's registration, so plain windows fill only the gaps it left.
            RegisterStandIns(definition, *GetWidgetFactoryMap());
            if (options.scene == "debug")
                RegisterClass<DebugScene>(manager.GetSceneRegistry(), options.scene);  // kept when registered
            RegisterClass<Scene>(manager.GetSceneRegistry(), options.scene);
            manager.ShowScene(options.scene, true);
            manager.Render();  // the switch
            // Tested only after the Render call above, since ShowScene alone does not make the
            // switch.
            shown = manager.GetCurrentScene() != nullptr;
        } else {
            LogError("ui_demo: no scene of that name; scene=%s", options.scene.c_str());
        }
        for (int frame = 1; shown && frame <= options.frames; ++frame) {
            const auto frameStart = std::chrono::steady_clock::now();
            const std::uint32_t now = device.GetTimeMs();
            device.CountFrame(now);
            if (!options.session.empty())
                UpdateNetwork(now);
            manager.Update(now);
            // The windows a scene opens at its load are shown by the first frame's drawing.
            const int step = frame - 2;
            // Frame 1 gives -1 and plays nothing, frame 2 plays step 0. Ten frames therefore play
            // at most nine steps, and later ones are left out; the last frame plays its step
            // before it is drawn.
            if (step >= 0 && step < static_cast<int>(options.steps.size()))
                Play(manager, options.steps[static_cast<std::size_t>(step)]);
            if (frame < options.frames) {
                manager.Render();
                // The wait counts from the start of the frame: with 20 ms asked for and 5 ms of
                // work it sleeps about 15 ms, and a frame that ran longer does not wait.
                std::this_thread::sleep_until(frameStart + std::chrono::milliseconds(options.frameMs));
                continue;
            }
            // The last frame is read before its swap.
            manager.GetCurrentScene()->Draw();
            if (!options.screenshot.empty()) {
                std::vector<std::uint8_t> rgba;
                const std::int32_t* viewport = device.GetViewport();
                const int width = viewport[2] - viewport[0];
                const int height = viewport[1] - viewport[3];
                // A failed read or write turns the result false, which also skips the loading
                // frame and makes the exit status 1.
                shown = ReadFramebufferRgba(0, 0, width, height, rgba) &&
                        WriteRgbaPngFile(options.screenshot.c_str(), width, height, rgba.data());
            }
            device.EndFrame();
        }
    }
    // Needs the device and its window, so it comes before the shutdown below.
    if (shown && !options.loadingFrame.empty())
        shown = WriteLoadingFrame(device, options.scene, options.loadingFrame);
    if (!options.session.empty()) {
        // The network goes first, then its event receiver is cleared, and only then is the session
        // destroyed, so no network event can reach a session that is gone.
        DestroyNetwork();
        SetNetEvents(nullptr);
        DestroyGameSession();
    }
    EngineShutDown(device);
    // The global pointer stays valid during the engine's shutdown and is cleared before the local
    // device goes out of scope. The resource manager, created first, goes last.
    gRenderDevice = nullptr;
    DestroyResourceManager();
    if (shown)
        LogInfo("ui_demo: done");
    return shown;
}

}  // namespace

int RunUiDemo(int argc, char** argv, UiDemoRegistration registerGame)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--run-dir DIR] [--scene NAME] [--frames N] [--frame-ms MS] [--screenshot FILE.png]\n"
                     "          [--width W] [--height H] [--mouse X,Y] [--click X,Y] [--right-click X,Y] [--key VK]\n"
                     "          [--text UTF8] ...\n"
                     "          [--loading-frame FILE.png] [--session HOST:PORT]\n"
                     "X,Y are window pixels from the top-left corner, as in the screenshots.\n",
                     argc > 0 ? argv[0] : "ui_demo");
        return 2;
    }
    // Added before the run so that start-up messages are logged too; a refused command line
    // returns earlier, with status 2 and only the usage text.
    AddLogHandler(new DebugLogHandler(LOG_INFO));
    const bool ok = Run(options, registerGame);
    RemoveLogHandlers();
    return ok ? 0 : 1;
}
