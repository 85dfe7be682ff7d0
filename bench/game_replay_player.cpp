// The replay player on a ten-minute race of eight sample cars on the first course as the build
// makes it (the GL device loads the course and the cars' pictures).
//
// BM_ReplayLoad: loading the replay as the replay scene does: reading and checking the file,
//   building the course and the eight cars, and rebuilding the race's laps and ranks.
// BM_ReplayFrameAt16x: one 16 ms frame at 16x, the part of a frame that does not draw: the clock,
//   every car placed at its interpolated record with its wheels' contacts, effects and skid
//   marks, the recorded knocks and the physics world stepped by the replay time.

#include "game/ReplayPlayer.h"

#include "bench/BenchDevice.h"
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

constexpr int kUsers = 8;
constexpr int kIntervalMs = 100;
constexpr int kFrames = 10 * 60 * 1000 / kIntervalMs;   // ten minutes
constexpr const char* kPath = "bench_replay_player.qvr";

bool WriteTenMinuteRace()
{
    ReplayInfo info{};
    info.interval = kIntervalMs;
    info.field67Value = 5000;
    info.courseId = 1;
    info.userCount = kUsers;
    info.teamCount = 1;
    info.recorderSlot = 0;
    info.lapCount = 3;
    info.roomFlagA = true;
    info.clampMethod = ClampMethodFromName("B");
    info.collisionShape = CollisionShapeFromName("mesh");
    info.carCount = kUsers;
    std::vector<ReplayUser> users(kUsers);
    for (int u = 0; u < kUsers; ++u) {
        users[std::size_t(u)] = ReplayUser{};
        users[std::size_t(u)].name[0] = char16_t(u'A' + u);
        users[std::size_t(u)].slot = u;
        users[std::size_t(u)].carId = 101;
    }
    std::vector<CarStateRecord> states;
    states.reserve(std::size_t(kFrames) * kUsers);
    for (int f = 0; f < kFrames; ++f) {
        for (int u = 0; u < kUsers; ++u) {
            CarStateRecord& r = states.emplace_back();
            r.Clear();
            // Round a circle of 150 m, a car every few metres, 20 m/s.
            const float angle = float(f) * 0.0133f + float(u) * 0.05f;
            r.position = Vector3(150.0f * std::cos(angle), 150.0f * std::sin(angle), 0.5f);
            r.orientation = Quaternion::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), angle);
            r.velocity = Vector3(-20.0f * std::sin(angle), 20.0f * std::cos(angle), 0.0f);
            r.throttle = 0.8f;
            r.engineSpeed = 500.0f;
            r.gear = 3;
            r.fuel = 0.8f;
            r.durability = 90.0f;
            // A knock now and then.
            if ((f + u) % 97 == 0)
                r.flags |= 0x800u;
        }
    }
    return WriteReplayCopy(kPath, info, users, states, kFrames);
}

bool Prepare()
{
    static int ready = -1;
    if (ready >= 0)
        return ready == 1;
    ready = 0;
    RenderDevice* device = OpenBenchDevice<RenderDevice>(1024, 768);
    if (!device)
        return false;
    gRenderDevice = device;
    CreateResourceManager(GAME_RUN_DIR "/Resource");
    IdCatalog::Load("Data/id.g");
    CreateDataRoot(GAME_RUN_DIR "/Resource/Data");
    RegisterStandardMaterialClass();
    CreateAnimationRegistry();
    device->CreateProgramCache();
    CreateBuiltInTextures(*device);
    if (!CreatePhysicsSdk() || !WriteTenMinuteRace())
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
