// The whole program's start-up and idle cost, measured from outside as a player sees it: the
// time from starting the process to the first drawn frame of the logo scene, and the CPU time
// one idle frame costs afterwards. Needs an X server (run it under xvfb-run) and the built game.
//
//     xvfb-run -a -s "-screen 0 1024x768x24" build/bench/bench_app_startup
#include "tests/app/ProcessSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <thread>

using namespace process_test;

namespace {

constexpr const char kFirstFrame[] = "Client: first frame drawn; scene=logo";

// Starts the game in a fresh run directory (the saved settings of the run before stay, as on a
// player's machine), waits for the first frame, idles, closes the window.
void BM_StartToFirstFrame(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    if (!display) {
        state.SkipWithError("needs an X server");
        return;
    }
    const fs::path run = MakeRunDirectory("benchRun");
    double idleCpu = 0;
    double idleFrames = 0;
    for (auto _ : state) {
        GameProcess game(run, {"SDL_VIDEODRIVER=x11", "XDG_RUNTIME_DIR"});
        const auto firstFrame = game.WaitForLine(kFirstFrame, std::chrono::seconds(60));
        if (!firstFrame) {
            state.SkipWithError("no first frame");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(*firstFrame).count());
        const double cpuBefore = game.CpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double cpuAfter = game.CpuSeconds();
        CloseWindowByTitle(" Tarvenne");
        game.Wait(std::chrono::seconds(60));
        // The frame count of the whole run, from the shut-down's line.
        for (const std::string& line : game.Output()) {
            const std::size_t at = line.find("Client: frames=");
            if (at != std::string::npos)
                idleFrames += std::atof(line.c_str() + at + 15);
        }
        idleCpu += cpuAfter - cpuBefore;
    }
    state.counters["idle_cpu_ms_per_frame"] = idleFrames > 0 ? 1000.0 * idleCpu / idleFrames : 0.0;
}

}  // namespace

// Five runs, each reported, with their median.
BENCHMARK(BM_StartToFirstFrame)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
