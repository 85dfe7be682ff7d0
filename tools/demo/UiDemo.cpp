// ui_demo: starts the engine on a run directory, shows one scene of the UI data by name for a few
// frames, optionally with scripted mouse, key and text input, and writes the last frame as a PNG.
//
//     ui_demo [--run-dir DIR] [--scene NAME] [--frames N] [--screenshot FILE.png]
//             [--width W] [--height H] [--mouse X,Y] [--click X,Y] [--key VK] [--text UTF8]
//
// The run directory holds "Resource/" as the build lays it out (build/run). The scene is made as
// the engine's debug scene for "debug" and as a plain scene for any other name; the game's own
// window classes belong to the application, so a window class of the scene's definition that
// the toolkit does not know is shown as a plain window (each is named on the log). Positions are
// in the scene's UI units (origin at the lower left); the events go through the scene manager as
// the window procedure sends them, one kind per frame from the second frame on: the pointer
// moves, clicks, a key goes down and up, the text's characters arrive. The last frame is read
// before the buffer swap. Exit status 0 when the scene was shown (and the picture written).

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "device/InputEvent.h"
#include "device/Screenshot.h"
#include "engine/EngineStartUp.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "platform/Gl.h"
#include "render/RenderDevice.h"
#include "ui/ClassFactory.h"
#include "ui/KeyMessage.h"
#include "ui/WindowWidget.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kUiDefinitions = "ui.client";
constexpr const char* kStringTable = "Data/string/english.g";

struct Point {
    float x = 0;
    float y = 0;
    bool set = false;
};

struct Options {
    std::string runDirectory = ".";
    std::string scene = "debug";
    int frames = 10;
    int width = 1024;
    int height = 768;
    std::string screenshot;
    Point mouse;
    Point click;
    int key = -1;
    std::string text;
};

bool ParsePoint(const char* text, Point& point)
{
    return std::sscanf(text, "%f,%f", &point.x, &point.y) == 2 && (point.set = true);
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value)
            return false;
        ++i;
        if (arg == "--run-dir")
            options.runDirectory = value;
        else if (arg == "--scene")
            options.scene = value;
        else if (arg == "--frames")
            options.frames = std::atoi(value);
        else if (arg == "--width")
            options.width = std::atoi(value);
        else if (arg == "--height")
            options.height = std::atoi(value);
        else if (arg == "--screenshot")
            options.screenshot = value;
        else if (arg == "--mouse" && ParsePoint(value, options.mouse))
            continue;
        else if (arg == "--click" && ParsePoint(value, options.click))
            continue;
        else if (arg == "--key")
            options.key = std::atoi(value);
        else if (arg == "--text")
            options.text = value;
        else
            return false;
    }
    return options.frames >= 1 && options.width > 0 && options.height > 0;
}

// Plain windows for the classes of the scene's definition that no one registered.
void RegisterStandIns(DataNode* definition, WidgetFactoryMap& widgets)
{
    for (DataNode* child = definition->FirstChild(); child; child = child->Next()) {
        if (!child->FindChild("id") || widgets.count(child->NameString()))
            continue;
        LogInfo("ui_demo: '%s' is shown as a plain window", child->Name());
        RegisterClass<WindowWidget>(widgets, child->NameString());
    }
}

InputEvent MouseEvent(InputEvent::Type type, const Point& at)
{
    InputEvent event;
    event.type = type;
    event.x = at.x;
    event.y = at.y;
    event.button = type == InputEvent::kMove ? InputEvent::kNoButton : InputEvent::kLeft;
    event.clickCount = type == InputEvent::kMove ? 0 : 1;
    event.leftDown = type == InputEvent::kButtonDown;
    return event;
}

KeyMessage Key(std::uint32_t message, std::uintptr_t wParam)
{
    KeyMessage key;
    key.message = message;
    key.wParam = wParam;
    return key;
}

// The scripted input of frame n (from 1 on).
void SendInput(SceneManager& manager, const Options& options, int frame)
{
    switch (frame) {
    case 1:
        if (options.mouse.set)
            manager.OnMouse(MouseEvent(InputEvent::kMove, options.mouse));
        break;
    case 2:
        if (options.click.set) {
            manager.OnMouse(MouseEvent(InputEvent::kButtonDown, options.click));
            manager.OnMouse(MouseEvent(InputEvent::kButtonUp, options.click));
        }
        break;
    case 3:
        if (options.key >= 0) {
            SetVirtualKeyDown(options.key, true);
            manager.OnKey(Key(kWmKeyDown, static_cast<std::uintptr_t>(options.key)));
            SetVirtualKeyDown(options.key, false);
            manager.OnKey(Key(kWmKeyUp, static_cast<std::uintptr_t>(options.key)));
        }
        break;
    case 4:
        for (char16_t unit : Utf8ToUtf16(options.text))
            manager.OnKey(Key(kWmChar, unit));
        break;
    default:
        break;
    }
}

bool Run(const Options& options)
{
    const std::string resources = options.runDirectory + "/Resource";
    CreateResourceManager(resources.c_str());
    if (!LoadStringTable(kStringTable))
        LogError("ui_demo: no string table; texts show their keys");

    DisplaySettings settings;
    settings.fullscreen = false;
    settings.windowWidth = options.width;
    settings.windowHeight = options.height;
    RenderDevice device;
    device.SetDisplaySettings(&settings);
    gRenderDevice = &device;
    bool shown = false;
    if (EngineStartUp(device, u" Tarvenne UI demo", (resources + "/Data").c_str())) {
        SceneManager& manager = *GetSceneManager();
        DataNode* definitions = GetDataRoot() ? GetDataRoot()->Find(kUiDefinitions) : nullptr;
        manager.BuildIdRegistry(definitions);
        if (DataNode* definition = manager.GetById("scene", options.scene.c_str())) {
            RegisterStandIns(definition, *GetWidgetFactoryMap());
            if (options.scene == "debug")
                RegisterClass<DebugScene>(manager.GetSceneRegistry(), options.scene);
            else
                RegisterClass<Scene>(manager.GetSceneRegistry(), options.scene);
            manager.ShowScene(options.scene, true);
            manager.Render();  // the switch
            shown = manager.GetCurrentScene() != nullptr;
        } else {
            LogError("ui_demo: no scene of that name; scene=%s", options.scene.c_str());
        }
        for (int frame = 1; shown && frame <= options.frames; ++frame) {
            const std::uint32_t now = device.GetTimeMs();
            device.CountFrame(now);
            manager.Update(now);
            SendInput(manager, options, frame);
            if (frame < options.frames) {
                manager.Render();
                continue;
            }
            // The last frame is read before its swap.
            manager.GetCurrentScene()->Draw();
            if (!options.screenshot.empty()) {
                std::vector<std::uint8_t> rgba;
                const std::int32_t* viewport = device.GetViewport();
                const int width = viewport[2] - viewport[0];
                const int height = viewport[1] - viewport[3];
                shown = ReadFramebufferRgba(0, 0, width, height, rgba) &&
                        WriteRgbaPngFile(options.screenshot.c_str(), width, height, rgba.data());
            }
            device.EndFrame();
        }
    }
    EngineShutDown(device);
    gRenderDevice = nullptr;
    DestroyResourceManager();
    return shown;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--run-dir DIR] [--scene NAME] [--frames N] [--screenshot FILE.png] [--width W]\n"
                     "          [--height H] [--mouse X,Y] [--click X,Y] [--key VK] [--text UTF8]\n",
                     argv[0]);
        return 2;
    }
    AddLogHandler(new DebugLogHandler(LOG_INFO));
    const bool ok = Run(options);
    RemoveLogHandlers();
    return ok ? 0 : 1;
}
