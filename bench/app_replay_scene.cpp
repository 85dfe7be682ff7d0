// The replay scene whole, as the results' "Replay" button opens it, over a ten-minute race of
// eight sample cars on the first course (bench/TenMinuteReplay.h), every display window on:
// standings, mini-map, dials, mirror, drift, inputs, chat and name tags. The engine starts as the
// game does (its resources from the run directory, the game's scenes and window classes) on
// SDL's offscreen driver.
//
// BM_ReplaySceneLoad: the switch to the scene: its windows, the course, the eight cars, the
//   recorded laps and ranks, the static reflection and the display set up for the followed car;
//   its counters are the parts of the scene's own "load times" line, a load's mean.
// BM_ReplaySceneFrameAt16x: one 16 ms frame at 16x apart from drawing: the scene's update (the
//   player's clock and cars, rank rows, map markers, dials and gauges, the mirror's camera, the
//   drift display, knocks, the camera), without the followed car's moving reflection map
//   (rendering it is drawing).
// BM_ReplaySceneFrameDrawnAt16x: the same frame drawn as well (the world, the mirror, the
//   dials, the windows, the name tags), the moving reflection at "reflectionLevel" 1.
#include "app/Registry.h"
#include "bench/TenMinuteReplay.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "device/DisplaySettings.h"
#include "engine/EngineStartUp.h"
#include "engine/SceneManager.h"
#include "game/session/GameSession.h"
#include "game/OfflineSession.h"
#include "game/PresentationData.h"
#include "game/RacingCamera.h"
#include "render/RenderDevice.h"
#include "scenes/replay/ReplayScene.h"
#include "tests/support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kPath = "bench_replay_scene.qvr";
constexpr std::uint32_t kFrameMs = 16;

// The scene's own account of each load ("ReplayScene: load times; ..."): its parts summed over
// the loads, for the counters of BM_ReplaySceneLoad.
class LoadTimesHandler : public LogHandler {
public:
    static constexpr int kParts = 7;
    static constexpr const char* kNames[kParts] = {"set_up_ms", "read_ms",       "world_ms",  "annotate_ms",
                                                   "other_ms",  "reflection_ms", "display_ms"};
    LoadTimesHandler() : LogHandler(LOG_INFO) {}
    void Write(int, const char*, int, const char* text) override
    {
        if (std::strstr(text, "ReplayScene: load times;") == nullptr)
            return;
        for (int i = 0; i < kParts; ++i) {
            const std::string key = std::string(kNames[i]) + "=";
            if (const char* at = std::strstr(text, key.c_str()))
                sums[i] += std::strtod(at + key.size(), nullptr);
        }
        ++loads;
    }
    double sums[kParts] = {};
    int loads = 0;
};

LoadTimesHandler* gLoadTimes = nullptr;

// The engine started once for the program; null when it could not start.
SceneManager* Start()
{
    static int ready = -1;
    static DisplaySettings settings;
    static RenderDevice device;
    if (ready >= 0)
        return ready == 1 ? GetSceneManager() : nullptr;
    ready = 0;
    // What keeps the engine or the replay from starting is said on stderr.
    AddLogHandler(new StderrLogHandler(LOG_ERROR));
    gLoadTimes = new LoadTimesHandler;
    AddLogHandler(gLoadTimes);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::string resources = GameRunPath("/Resource");
    CreateResourceManager(resources.c_str());
    LoadStringTable("Data/string/english.g");
    settings.fullscreen = false;
    settings.windowWidth = 1024;
    settings.windowHeight = 768;
    device.SetDisplaySettings(&settings);
    gRenderDevice = &device;
    if (!EngineStartUp(device, u" Tarvenne replay bench", (resources + "/Data").c_str()))
        return nullptr;
    FinishEngineStartUp();
    SceneManager& manager = *GetSceneManager();
    RegisterGameClasses(manager);
    // The courses' list, the decals' kinds and the particles, as the game's start-up reads them:
    // the cars wear their sponsors and race numbers.
    InitPresentationData();
    manager.BuildIdRegistry(GetDataRoot() ? GetDataRoot()->Find("ui.client") : nullptr);
    CreateGameSession(nullptr, device.GetTimeMs());
    if (!bench_replay::WriteTenMinuteRace(kPath))
        return nullptr;
    ReplayScene::SetReturnScene("debug");
    ready = 1;
    return &manager;
}

// The replay shown and loaded; null when it did not load.
ReplayScene* ShowReplay(SceneManager& manager)
{
    GetGameSession()->SetReplayToPlay(kPath);
    manager.ShowScene("replay", true);
    manager.Render();
    auto* scene = dynamic_cast<ReplayScene*>(manager.GetCurrentScene());
    return scene && scene->Player().IsLoaded() ? scene : nullptr;
}

void BM_ReplaySceneLoad(benchmark::State& state)
{
    SceneManager* manager = Start();
    if (!manager) {
        state.SkipWithError("the engine did not start");
        return;
    }
    SetOption(kOptionReflectionLevel, 0);
    const LoadTimesHandler before = *gLoadTimes;
    for (auto _ : state) {
        if (!ShowReplay(*manager)) {
            state.SkipWithError("the replay did not load");
            break;
        }
        state.PauseTiming();
        manager->ShowScene("debug", true);
        manager->Render();
        state.ResumeTiming();
    }
    // The scene's parts of the wait, a load's mean in milliseconds.
    const int loads = gLoadTimes->loads - before.loads;
    for (int i = 0; loads > 0 && i < LoadTimesHandler::kParts; ++i)
        state.counters[LoadTimesHandler::kNames[i]] = (gLoadTimes->sums[i] - before.sums[i]) / loads;
}
BENCHMARK(BM_ReplaySceneLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

// Frames at 16x over the whole HUD, drawn or not, with the reflection level given.
void RunFrames(benchmark::State& state, bool draw, int reflectionLevel)
{
    SceneManager* manager = Start();
    if (!manager) {
        state.SkipWithError("the engine did not start");
        return;
    }
    SetOption(kOptionReflectionLevel, reflectionLevel);
    ReplayScene* scene = ShowReplay(*manager);
    if (!scene) {
        state.SkipWithError("the replay did not load");
        return;
    }
    scene->Player().SetLoop(true);
    scene->SetSpeedStep(4);
    // The view behind the car, which shows the mirror.
    scene->SetCameraMode(kCameraFollow);
    std::uint32_t now = 1000;
    for (int warm = 0; warm < 10; ++warm) {
        manager->Update(now += kFrameMs);
        manager->Render();
    }
    for (auto _ : state) {
        manager->Update(now += kFrameMs);
        if (draw)
            manager->Render();
    }
    state.counters["speed"] = double(scene->Player().GetSpeed());
    manager->ShowScene("debug", true);
    manager->Render();
}

void BM_ReplaySceneFrameAt16x(benchmark::State& state)
{
    RunFrames(state, false, 0);
}
BENCHMARK(BM_ReplaySceneFrameAt16x)->Unit(benchmark::kMicrosecond);

void BM_ReplaySceneFrameDrawnAt16x(benchmark::State& state)
{
    RunFrames(state, true, 1);
}
BENCHMARK(BM_ReplaySceneFrameDrawnAt16x)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
