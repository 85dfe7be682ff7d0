// What the race modes add to a race step, without the physics: for 8 racers each 5 ms step the
// pit update, two contacts classified, the jump measure, and every 20th step the time attack's
// lap record (aim 20 us per step on average, no heap allocation once racing); a replay frame of
// 12 car states written (aim 30 us); the ghost's state sampled for a frame (aim 5 us).

#include "bench/AllocationCount.h"
#include "car/ReplayFile.h"
#include "game/JumpContest.h"
#include "game/PitService.h"
#include "game/RaceBooster.h"
#include "game/TimeAttack.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kCars = 8;

// x moves the position, so records made with different values differ: State(3) lies at (3, 6,
// 0.5). Clear comes first because it would wipe the fields set after it.
CarStateRecord State(float x)
{
    CarStateRecord state;
    state.Clear();
    state.orientation = Quaternion::Identity();
    state.position = Vector3{x, 2.0f * x, 0.5f};
    state.velocity = Vector3{30.0f, 0.0f, 0.0f};
    return state;
}

void BM_ModesStep(benchmark::State& state)
{
    PitRecord pits[kCars];
    PitCar cars[kCars];
    for (int i = 0; i < kCars; ++i) {
        // Car 3 stands in for a pit stop, slow and near its own pit, while the other seven drive
        // at 40.
        cars[i].mode = i == 3 ? kPitModeLane : kPitModeDriving;
        cars[i].speed = i == 3 ? 5.0f : 40.0f;
        cars[i].nearOwnPit = i == 3;
        cars[i].fuel = 0.4f;
    }
    int drawn = 0;
    const PitDraw draw = [&drawn](int low, int high) { return low + (++drawn % std::max(high - low, 1)); };
    TimeAttack attack;
    attack.StartLap();
    std::vector<Jumper> jumpers(kCars);
    for (int i = 0; i < kCars; ++i)
        jumpers[std::size_t(i)].slot = i;
    JumpContest contest;
    contest.Setup(jumpers, 0, 8000, JumpPlane{});
    const Vector3 wheels[4] = {{-1, -2, 0}, {1, -2, 0}, {-1, -3, 0}, {1, -3, 0}};
    const bool touching[4] = {true, true, true, true};
    const CarStateRecord record = State(1.0f);
    std::int32_t now = 0;
    int step = 0;
    float volume = 0.0f;
    // Read after the setup, so the vectors and the contest's preparation do not count towards the
    // steps.
    const std::uint64_t before = AllocationCount();
    for (auto _ : state) {
        now += 5;
        for (int i = 0; i < kCars; ++i) {
            const PitReport report = UpdatePitStop(pits[i], cars[i], true, false, 20, now, 5, draw);
            benchmark::DoNotOptimize(report);
            // Puts a car that is leaving back in the lane with its starting fuel, so pit stops go
            // on repeating for as long as the benchmark runs.
            if (cars[i].mode == kPitModeLeaving) {
                cars[i].mode = kPitModeLane;
                cars[i].fuel = 0.4f;
            }
        }
        volume += ClassifyContact(1, 1200.0f, 150000.0f).volume;
        volume += ClassifyContact(2, 2400.0f, 90000.0f).volume;
        JumpOutcome result;
        benchmark::DoNotOptimize(contest.MeasureLanding(wheels, touching, 4, result));
        // 20 steps of 5 ms make one record every 100 ms of race time.
        if (++step % 20 == 0) {
            attack.Record(record);
            // No lap ever finishes here and the number of iterations is open, so a full buffer is
            // answered by starting a new lap.
            if (attack.Recording().size() >= kLapBufferStates)
                attack.StartLap();
        }
    }
    benchmark::DoNotOptimize(volume);
    state.counters["allocations/step"] =
        benchmark::Counter(double(AllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ModesStep);

void BM_ReplayFrameOf12(benchmark::State& state)
{
    std::unique_ptr<ReplayFile> file = ReplayFile::OpenMemoryWrite();
    file->WriteHeader();
    ReplayInfo info{};
    info.interval = 100;
    info.userCount = 12;
    info.carCount = 12;
    file->WriteInfo(info);
    ReplayUser user{};
    for (int i = 0; i < 12; ++i) {
        user.slot = i;
        file->WriteUser(user);
    }
    CarStateRecord states[12];
    for (int i = 0; i < 12; ++i)
        states[i] = State(float(i));
    int frames = 0;
    for (auto _ : state) {
        // The mask has its twelve low bits set, one for each car state written after it.
        file->WriteFrame(0xFFFu);
        for (const CarStateRecord& each : states)
            file->WriteCarState(each);
        // A race of about 20 minutes, then a fresh file (outside the timing).
        if (++frames == 12000) {
            // Replacing the file also releases the old one, and that cost is kept out of the
            // timing too.
            state.PauseTiming();
            file = ReplayFile::OpenMemoryWrite();
            file->WriteHeader();
            file->WriteInfo(info);
            frames = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_ReplayFrameOf12);

void BM_GhostPlayback(benchmark::State& state)
{
    TimeAttack attack;
    ReplayData lap;
    lap.info.userCount = 1;
    lap.info.interval = 100;
    lap.users.resize(1);
    // 900 states at 100 ms apart cover 90 seconds, which is where the sample time below wraps.
    for (int i = 0; i < 900; ++i)
        lap.states.push_back(State(float(i)));
    attack.SetGhost(kGhostModeCar, std::move(lap));
    attack.SetGhostMode(kGhostModeCar);
    CarStateRecord out;
    std::int32_t t = 0;
    for (auto _ : state) {
        // Steps of 16 ms fall mostly between two records. As 90000 is 5625 * 16, t returns to
        // exactly 0 after 5,625 samples. Change the limit together with the number of states.
        t = (t + 16) % 90000;
        benchmark::DoNotOptimize(attack.SampleGhost(t, out));
    }
}
BENCHMARK(BM_GhostPlayback);

}  // namespace

BENCHMARK_MAIN();
