// The replay player on a ten-minute race of eight sample cars on the first course as the build
// makes it (the GL device loads the course and the cars' pictures).
//
// BM_ReplayLoad: loading the replay as the replay scene does: reading and checking the file,
//   building the course and the eight cars, and rebuilding the race's laps and ranks.
// BM_ReplayFrameAt16x: one 16 ms frame at 16x, the part of a frame that does not draw: the clock,
//   every car placed at its interpolated record with its wheels' contacts, effects and skid
//   marks, the recorded knocks and the physics world stepped by the replay time.

#include "game/ReplayPlayer.h"

#include "bench/support/GameResources.h"
#include "bench/TenMinuteReplay.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "game/ReplayPlayback.h"
#include "render/AnimationRegistry.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "world/SceneEnv.h"
#include "world/ScenePhysics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using bench_replay::kUsers;
constexpr const char* kPath = "bench_replay_player.qvr";

bool Prepare()
{
    static int ready = -1;
    if (ready >= 0)
        return ready == 1;
    ready = 0;
    if (!OpenGameResources(1024, 768, kBenchRace) || !bench_replay::WriteTenMinuteRace(kPath))
        return false;
    ready = 1;
    return true;
}

void BM_ReplayLoad(benchmark::State& state)
{
    if (!Prepare()) {
        state.SkipWithError("no GL device or replay");
        return;
    }
    SceneEnv* env = SceneEnv::Create(0.0f);
    for (auto _ : state) {
        ReplayPlayer player;
        if (!player.Load(kPath, env)) {
            state.SkipWithError("the replay did not load");
            break;
        }
        state.PauseTiming();
        player.Unload();
        state.ResumeTiming();
    }
    SceneEnv::Destroy(env);
}
BENCHMARK(BM_ReplayLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReplayFrameAt16x(benchmark::State& state)
{
    if (!Prepare()) {
        state.SkipWithError("no GL device or replay");
        return;
    }
    SceneEnv* env = SceneEnv::Create(0.0f);
    {
        ReplayPlayer player;
        if (!player.Load(kPath, env)) {
            state.SkipWithError("the replay did not load");
        } else {
            player.SetSpeedStep(4);
            player.SetLoop(true);
            player.Advance(16, false);   // the first frame after a start does not move
            for (auto _ : state) {
                player.Advance(16, false);
                for (int u = 0; u < kUsers; ++u) {
                    Vector3 at;
                    benchmark::DoNotOptimize(player.TakeContactSounds(u, at));
                }
            }
        }
    }
    SceneEnv::Destroy(env);
}
BENCHMARK(BM_ReplayFrameAt16x)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
