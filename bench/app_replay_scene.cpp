// The replay scene whole, as the results' "Replay" button opens it, over a ten-minute race of
// eight sample cars on the first course (bench/TenMinuteReplay.h), every display window on:
// standings, mini-map, dials, mirror, drift, inputs, chat and name tags. The engine starts as the
// game does (its resources from the run directory, the game's scenes and window classes) on
// SDL's offscreen driver.
//
// BM_ReplaySceneLoad: the switch to the scene: its windows, the course, the eight cars, the
//   recorded laps and ranks, the static reflection and the display set up for the followed car.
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
#include "game/RacingCamera.h"
#include "render/RenderDevice.h"
#include "scenes/replay/ReplayScene.h"
#include "tests/support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

constexpr const char* kPath = "bench_replay_scene.qvr";
constexpr std::uint32_t kFrameMs = 16;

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
    SceneManager& manager = *GetSceneManager();
    RegisterGameClasses(manager);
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
