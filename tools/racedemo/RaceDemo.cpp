#include "tools/racedemo/RaceDemo.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "device/InputEvent.h"
#include "device/Screenshot.h"
#include "engine/EngineStartUp.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "game/OfflineSession.h"
#include "net/GameSession.h"
#include "net/OfflineRules.h"
#include "platform/Gl.h"
#include "render/RenderDevice.h"
#include "scenes/race/RacingScene.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string runDirectory = ".";
    std::string pictures = "race";
    std::string replay;
    int laps = 1;
    int ai = 3;
    int frameMs = 40;
    int width = 1024;
    int height = 768;
    bool verbose = false;
};

class ConsoleLog : public LogHandler {
public:
    explicit ConsoleLog(int threshold) : LogHandler(threshold) {}
    void Write(int, const char*, int, const char* text) override { std::fputs(text, stderr); }
};

const char* StateName(RaceState state)
{
    static const char* const names[] = {"loading",  "clockSync", "transfer", "readyDelay", "waitBegin",
                                        "countdown", "racing",   "jumpTurnOver", "finished", "ended",
                                        "results",   "toGarage", "transferOut"};
    return state >= 0 && state <= kRaceTransferOut ? names[state] : "unknown";
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        if (arg == "--run-dir")
            options.runDirectory = value;
        else if (arg == "--pictures")
            options.pictures = value;
        else if (arg == "--replay")
            options.replay = value;
        else if (arg == "--laps")
            options.laps = std::atoi(value);
        else if (arg == "--ai")
            options.ai = std::atoi(value);
        else if (arg == "--frame-ms")
            options.frameMs = std::atoi(value);
        else if (arg == "--width")
            options.width = std::atoi(value);
        else if (arg == "--height")
            options.height = std::atoi(value);
        else
            return false;
    }
    return options.laps > 0 && options.frameMs > 0 && options.ai >= 0;
}

// How often a race frame drew its world more than once (the filters work on the one picture).
int gExtraWorldDraws = 0;
int gRaceFrames = 0;

bool WritePicture(RenderDevice& device, SceneManager& manager, const std::string& file)
{
    auto* race = dynamic_cast<RacingScene*>(manager.GetCurrentScene());
    const int drawsBefore = race ? race->GetWorldDrawCount() : 0;
    manager.GetCurrentScene()->Draw();
    if (race) {
        ++gRaceFrames;
        gExtraWorldDraws += race->GetWorldDrawCount() - drawsBefore - 1;
    }
    std::vector<std::uint8_t> rgba;
    const std::int32_t* viewport = device.GetViewport();
    const int width = viewport[2] - viewport[0];
    const int height = viewport[1] - viewport[3];
    const bool ok = ReadFramebufferRgba(0, 0, width, height, rgba) &&
                    WriteRgbaPngFile(file.c_str(), width, height, rgba.data());
    device.EndFrame();
    if (ok)
        std::printf("race_demo: wrote %s\n", file.c_str());
    return ok;
}

// The middle of a widget of the current scene's windows, in window pixels from the top left.
bool WidgetCentre(SceneManager& manager, const char* window, int windowHeight, float& x, float& y)
{
    WindowWidget* win = manager.GetWindowManager()->FindWindow(window);
    if (!win)
        return false;
    int rect[4] = {};
    win->GetScreenRect(rect);
    x = 0.5f * float(rect[0] + rect[2]);
    y = 0.5f * float(rect[1] + rect[3]);
    (void)windowHeight;
    return true;
}

bool Run(const Options& options, RaceDemoRegistration registerGame)
{
    const std::string resources = options.runDirectory + "/Resource";
    CreateResourceManager(resources.c_str());
    LoadStringTable("Data/string/english.g");
    DisplaySettings settings;
    settings.fullscreen = false;
    settings.windowWidth = options.width;
    settings.windowHeight = options.height;
    RenderDevice device;
    device.SetDisplaySettings(&settings);
    gRenderDevice = &device;
    bool home = false;
    if (EngineStartUp(device, u" Tarvenne race demo", (resources + "/Data").c_str())) {
        SceneManager& manager = *GetSceneManager();
        if (registerGame)
            registerGame(manager);
        manager.BuildIdRegistry(GetDataRoot() ? GetDataRoot()->Find("ui.client") : nullptr);
        CreateGameSession(nullptr, device.GetTimeMs());
        SetOfflineRules(GetGameOfflineRules());
        GameSession* session = GetGameSession();
        session->SetAiCount(options.ai);
        RacingScene::SetLocalAutopilot(true);
        std::uint32_t now = 1000;
        manager.ShowScene("debug", true);
        manager.Render();   // the switch
        manager.Update(now);
        manager.Render();   // the windows it opened show
        // The quick race button, pressed as a player would.
        float x = 0.0f;
        float y = 0.0f;
        if (!WidgetCentre(manager, "quickRaceWin", options.height, x, y)) {
            LogError("race_demo: the debug scene has no quick race window");
        } else {
            std::printf("race_demo: pressing \"quick race\" at %.0f,%.0f\n", x, y);
            InputEvent move;
            move.type = InputEvent::kMove;
            move.x = x;
            move.y = y;
            manager.OnMouse(move);
            manager.Update(now += 20);
            manager.Render();
            InputEvent press;
            press.type = InputEvent::kButtonDown;
            press.x = x;
            press.y = y;
            press.button = InputEvent::kLeft;
            press.clickCount = 1;
            press.leftDown = true;
            manager.OnMouse(press);
            manager.Update(now += 20);
            manager.Render();
            InputEvent release = press;
            release.type = InputEvent::kButtonUp;
            release.leftDown = false;
            manager.OnMouse(release);
        }
        // The race's lap count for the demo.
        session->Room().SetCourse(int(session->GetCourseId()), 0, options.laps);
        manager.Render();   // the switch to "racing"
        auto* race = dynamic_cast<RacingScene*>(manager.GetCurrentScene());
        if (!race) {
            LogError("race_demo: the quick race did not start");
        } else {
            RaceState shown = RaceState(-1);
            const int maxFrames = 30 * 60 * 1000 / options.frameMs;
            for (int frame = 0; frame < maxFrames; ++frame) {
                now += std::uint32_t(options.frameMs);
                manager.Update(now);
                if (manager.GetCurrentScene() != race) {
                    home = true;
                    break;
                }
                const RaceState state = race->GetFlow().GetState();
                // A state's picture once it has shown for a second (the countdown at "3").
                static int since = 0;
                since = state == shown ? since + options.frameMs : 0;
                if (state != shown) {
                    shown = state;
                    std::printf("race_demo: %s at %d ms simulated\n", StateName(state), race->GetSimulatedTime());
                    if (state == kRaceCountdown && race->GetRacingCamera())
                        std::printf("race_demo: camera mode %d\n", race->GetRacingCamera()->GetMode());
                }
                if (since == 2000 || (state == kRaceLoading && since == 0))
                    WritePicture(device, manager, options.pictures + "_" + StateName(state) + ".png");
                else if (state == kRaceRacing && since == 20000)
                    WritePicture(device, manager, options.pictures + "_racing20s.png");
            }
            if (!home) {
                manager.Render();
                home = manager.GetCurrentScene() != race;
            }
        }
        if (home) {
            manager.Render();   // the garage: the race scene is gone and its replay kept
            const char* replay = session->GetReplayToPlay();
            if (replay && !options.replay.empty()) {
                if (SafeCopyFile(replay, options.replay.c_str()))
                    std::printf("race_demo: replay %s\n", options.replay.c_str());
            }
        }
        if (gRaceFrames > 0)
            std::printf("race_demo: %d race frames drew their world %d extra times\n", gRaceFrames, gExtraWorldDraws);
        SetOfflineRules(nullptr);
        DestroyGameSession();
    }
    EngineShutDown(device);
    gRenderDevice = nullptr;
    DestroyResourceManager();
    return home;
}

}  // namespace

int RunRaceDemo(int argc, char** argv, RaceDemoRegistration registerGame)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--run-dir DIR] [--laps N] [--ai N] [--frame-ms MS] [--pictures PREFIX] "
                     "[--replay FILE] [--width W] [--height H] [--verbose]\n",
                     argv[0]);
        return 2;
    }
    AddLogHandler(new ConsoleLog(options.verbose ? LOG_INFO : LOG_WARNING));
    const bool ok = Run(options, registerGame);
    RemoveLogHandlers();
    return ok ? 0 : 1;
}
