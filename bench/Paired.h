#pragma once
// Paired timing of our code against a reference that does the same work, for a machine whose
// load changes from one second to the next: every iteration runs both, the order alternating,
// each timed on the thread's CPU clock and on the wall clock. The counters give the times per
// call and their ratios, so a run with repetitions reports the medians of the ratios:
//
//     void BM_Parse(benchmark::State& state)
//     {
//         RunPaired(state, [&] { ours(); }, [&] { reference(); });
//     }
//     BENCHMARK(BM_Parse)->UseManualTime();
//
//     bench_x --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
//
// Counters: ours_ms and reference_ms (CPU per call), ratio (ours / reference on the CPU clock),
// wall_ratio (the same on the wall clock). The iteration time is the wall time of both calls.
// A step that should not be timed (freeing what the call made) goes in the optional third
// argument, run after each call of ours, and the fourth, after each call of the reference.

#include <benchmark/benchmark.h>

#include <ctime>

namespace paired {

inline double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

inline double WallSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Totals {
    double cpu = 0;
    double wall = 0;
};

template <class Work>
void Timed(Work& work, Totals& totals)
{
    const double wall = WallSeconds();
    const double cpu = ThreadCpuSeconds();
    work();
    totals.cpu += ThreadCpuSeconds() - cpu;
    totals.wall += WallSeconds() - wall;
}

struct Nothing {
    void operator()() const {}
};

}  // namespace paired

template <class Ours, class Reference, class AfterOurs = paired::Nothing, class AfterReference = paired::Nothing>
void RunPaired(benchmark::State& state, Ours&& ours, Reference&& reference, AfterOurs&& afterOurs = {},
               AfterReference&& afterReference = {})
{
    paired::Totals mine, theirs;
    bool oursFirst = true;
    for (auto _ : state) {
        const double before = mine.wall + theirs.wall;
        if (oursFirst) {
            paired::Timed(ours, mine);
            afterOurs();
            paired::Timed(reference, theirs);
            afterReference();
        } else {
            paired::Timed(reference, theirs);
            afterReference();
            paired::Timed(ours, mine);
            afterOurs();
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(mine.wall + theirs.wall - before);
    }
    const double calls = double(state.iterations());
    if (calls == 0)
        return;
    state.counters["ours_ms"] = 1e3 * mine.cpu / calls;
    state.counters["reference_ms"] = 1e3 * theirs.cpu / calls;
    state.counters["ratio"] = theirs.cpu > 0 ? mine.cpu / theirs.cpu : 0.0;
    state.counters["wall_ratio"] = theirs.wall > 0 ? mine.wall / theirs.wall : 0.0;
}
