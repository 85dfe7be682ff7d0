// Costs of the replay scene's own work on a ten-minute race of twelve cars (6,000 frames, 72,000
// records) going round a square loop of gates: rebuilding the race from the records after a load,
// a crop with its new rebuild, and the viewer's clock at 16x with the interpolation of every car
// of a frame (the part of a frame that does not draw).

#include "bench/AllocationCount.h"
#include "course/Trackpoint.h"
#include "game/ReplayPlayback.h"
#include "game/ReplayRebuild.h"
#include "render/Node.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kUsers = 12;
constexpr int kIntervalMs = 100;
constexpr int kFrames = 10 * 60 * 1000 / kIntervalMs;   // ten minutes

const Vector3 kCorners[4] = {{0, 0, 0}, {400, 0, 0}, {400, 400, 0}, {0, 400, 0}};

// Maps a distance to a point on the 1,600 m square. The 200 puts distance 0 in the middle of the
// first side, at the first gate, and the 16000 (ten laps) keeps the remainder positive for cars
// that start behind it. Along(-20) gives s = 180 and the point (180, 0, 0).
Vector3 Along(float metres)
{
    const float s = std::fmod(metres + 200.0f + 16000.0f, 1600.0f);
    const int side = int(s / 400.0f) % 4;
    const float f = (s - 400.0f * float(side)) / 400.0f;
    return kCorners[side] + (kCorners[(side + 1) % 4] - kCorners[side]) * f;
}

// Builds four gates, one at the middle of each side, with y along the direction of travel, x
// across it and z up. On the first side y is (1, 0, 0), x is (0, -1, 0) and z is (0, 0, 1).
struct Loop {
    Loop()
    {
        std::vector<Locator> locators;
        for (int k = 0; k < 4; ++k) {
            const Vector3 y = (kCorners[(k + 1) % 4] - kCorners[k]).Normalized();
            const Vector3 x = Vector3::Cross(y, Vector3(0, 0, 1)).Normalized();
            Locator locator;
            locator.name = "trackpoint" + std::to_string(k + 1);
            locator.transform = Matrix4::Identity();
            locator.transform.SetColumn(0, x);
            locator.transform.SetColumn(1, y);
            locator.transform.SetColumn(2, Vector3::Cross(x, y));
            locator.transform.SetTranslation((kCorners[k] + kCorners[(k + 1) % 4]) * 0.5f);
            // Must follow the axes and the translation, since it inverts the finished transform.
            locator.inverse = locator.transform.InverseAffine();
            // The third value is "1" for the first gate only, and the last one names the gate that
            // follows, so the fourth leads back to trackpoint1.
            locator.attributes = {"40", "40", k == 0 ? "1" : "0", "0", "0", "trackpoint" + std::to_string((k + 1) % 4 + 1)};
            locators.push_back(locator);
        }
        node.SetLocators(locators);
        gates.Load(node, "trackpoint", GateMaterials{});
    }
    Node node;
    TrackpointSet gates;
};

struct Race {
    Race()
    {
        info.interval = kIntervalMs;
        info.field67Value = 5000;
        info.userCount = info.carCount = kUsers;
        info.teamCount = 1;
        info.lapCount = 10;
        for (int u = 0; u < kUsers; ++u) {
            ReplayUser user{};
            user.slot = u;
            user.name[0] = char16_t('A' + u);
            users.push_back(user);
        }
        // One flat array, frame after frame: car u of frame f is at f * kUsers + u. The readers
        // below rely on this layout.
        states.resize(std::size_t(kFrames) * kUsers);
        for (int f = 0; f < kFrames; ++f)
            for (int u = 0; u < kUsers; ++u) {
                CarStateRecord& r = states[std::size_t(f) * kUsers + std::size_t(u)];
                r.Clear();
                // Car u starts 20 + 3u metres before the first gate and covers 4 + 0.05u metres
                // per 100 ms frame, so cars further back are faster and overtake. Car 0 drives
                // nearly 24,000 m, about 15 laps, which is more than the 10 laps set above.
                const float metres = -20.0f - 3.0f * float(u) + (4.0f + 0.05f * float(u)) * float(f);
                r.position = Along(metres);
                r.velocity = Vector3(40.0f, 0.0f, 0.0f);
                r.engineSpeed = 600.0f;
            }
    }
    ReplayInfo info{};
    std::vector<ReplayUser> users;
    std::vector<CarStateRecord> states;
};

void BM_RebuildTenMinutesOfTwelveCars(benchmark::State& state)
{
    // Static, so the gates are built once even when the library calls the function again with
    // another iteration count.
    static Loop loop;
    Race race;
    ReplayRebuildInput input;
    input.forward = &loop.gates;
    ReplayRaceResults results;
    for (auto _ : state) {
        RebuildReplayRace(race.info, race.users, race.states, kFrames, input, results);
        benchmark::DoNotOptimize(results.users.data());
    }
    state.counters["records"] = double(race.states.size());
    // Shows 1 when the first user was given a finish time and 0 otherwise, a quick check that the
    // rebuild followed the laps.
    state.counters["finishers"] = double(results.users[0].finishTime > 0);
}
BENCHMARK(BM_RebuildTenMinutesOfTwelveCars)->Unit(benchmark::kMillisecond);

void BM_CropAndRebuild(benchmark::State& state)
{
    static Loop loop;
    const Race race;
    ReplayRebuildInput input;
    input.forward = &loop.gates;
    ReplayRaceResults results;
    for (auto _ : state) {
        state.PauseTiming();
        // The crop works on the records it is given, so each iteration starts from a new copy,
        // with the frame count and start reset. Copying 72,000 records is kept out of the timing.
        std::vector<CarStateRecord> states = race.states;
        int frames = kFrames;
        std::int32_t start = race.info.field67Value;
        state.ResumeTiming();
        // Runs before the rebuild, which takes the cropped records together with their new frame
        // count.
        CropReplayFrames(states, kUsers, frames, 0.1f, 0.9f, start, kIntervalMs);
        RebuildReplayRace(race.info, race.users, states, frames, input, results);
        benchmark::DoNotOptimize(results.users.data());
    }
}
BENCHMARK(BM_CropAndRebuild)->Unit(benchmark::kMillisecond);

void BM_FrameAt16x(benchmark::State& state)
{
    const Race race;
    ReplayClock clock;
    clock.SetReplay(kFrames, kIntervalMs);
    clock.SetSpeedStep(kMaxReplaySpeedStep);
    // At 16x each 16 ms step covers 256 ms of replay, so the ten minutes are used up after about
    // 2,344 iterations. Looping lets the benchmark run on.
    clock.SetLoop(true);
    std::vector<CarStateRecord> live(kUsers);
    // One advance before counting, so the first step after the start stays out of the figures.
    clock.Advance(16, false);
    const std::uint64_t before = AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        clock.Advance(16, false);
        // The pair names two frames and the fraction between them. Each car is blended from its
        // own record in both, at the same offset u.
        const ReplayFramePair pair = clock.Frames();
        for (int u = 0; u < kUsers; ++u)
            CarStateRecord::Interpolate(live[std::size_t(u)], race.states[std::size_t(pair.first) * kUsers + std::size_t(u)],
                                        race.states[std::size_t(pair.next) * kUsers + std::size_t(u)], pair.fraction);
        benchmark::DoNotOptimize(live.data());
        ++frames;
    }
    state.counters["allocations/frame"] = double(AllocationCount() - before) / double(frames > 0 ? frames : 1);
}
BENCHMARK(BM_FrameAt16x)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
