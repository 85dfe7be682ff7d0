// The whole program's start-up and idle cost, measured from outside as a player sees it: the
// time from starting the process to the first drawn frame of the logo scene, and the CPU time
// one idle frame costs afterwards. Needs an X server (run it under xvfb-run) and the built game.
//
//     xvfb-run -a -s "-screen 0 1024x768x24" build/bench/bench_app_startup
//
// BM_PairedStartToFirstFrame sets the game beside the bare program (bench/support/BareWindow.cpp:
// a window with a GL context, cleared and swapped once), both timed from outside from the start
// of the process to their first-frame line; each repetition runs both, the order alternating, so
// the median of "ratio" over the repetitions holds against a machine whose load changes:
//
//     xvfb-run -a -s "-screen 0 1024x768x24" build/bench/bench_app_startup --benchmark_filter=Paired
//
// BM_StartToGarageWithProfile times a returning player's start to the garage, split into the
// start to the logo's first frame and the logo skipped to the garage loaded.
#include "tests/app/ProcessSupport.h"
#include "tests/support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>
#include <thread>

using namespace process_test;

namespace {

constexpr const char kFirstFrame[] = "Client: first frame drawn; scene=logo";
constexpr const char kBareFirstFrame[] = "BareWindow: first frame drawn";

// Whether this machine has any sound output OpenAL could open: a sound card, or a PulseAudio or
// PipeWire server. The same test as scripts/play.sh.
bool HasSoundOutput()
{
    std::ifstream cards("/proc/asound/cards");
    std::string line;
    while (std::getline(cards, line)) {
        if (line.find_first_of("0123456789") != std::string::npos)
            return true;
    }
    if (std::getenv("PULSE_SERVER"))
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string dir = runtime ? runtime : "/run/user/" + std::to_string(::getuid());
    std::error_code error;
    return fs::exists(dir + "/pulse/native", error) || fs::exists(dir + "/pipewire-0", error);
}

// The environment the game gets from scripts/play.sh: its X window, and, on a machine without
// sound output, OpenAL's null device, so that the logo movies play (silently) as a player sees
// them and their cost is in the figures. ALSOFT_DRIVERS set by the caller is kept.
std::vector<std::string> GameEnvironment()
{
    std::vector<std::string> environment = {"SDL_VIDEODRIVER=x11", "XDG_RUNTIME_DIR"};
    if (!std::getenv("ALSOFT_DRIVERS") && !HasSoundOutput())
        environment.push_back("ALSOFT_DRIVERS=null");
    return environment;
}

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
        GameProcess game(run, GameEnvironment());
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

// The game's time to its first frame, its window then closed; nothing when it drew none.
std::optional<double> GameFirstFrameSeconds(const fs::path& run)
{
    GameProcess game(run, GameEnvironment());
    const auto firstFrame = game.WaitForLine(kFirstFrame, std::chrono::seconds(60));
    if (!firstFrame)
        return std::nullopt;
    CloseWindowByTitle(" Tarvenne");
    game.Wait(std::chrono::seconds(60));
    return std::chrono::duration<double>(*firstFrame).count();
}

// The bare program's time to its first swap (it ends by itself).
std::optional<double> BareFirstFrameSeconds(const fs::path& run)
{
    GameProcess bare(run, {"SDL_VIDEODRIVER=x11", "XDG_RUNTIME_DIR"}, BareWindowPath());
    const auto firstFrame = bare.WaitForLine(kBareFirstFrame, std::chrono::seconds(60));
    bare.Wait(std::chrono::seconds(60));
    if (!firstFrame)
        return std::nullopt;
    return std::chrono::duration<double>(*firstFrame).count();
}

// Both programs in every iteration, the order alternating; wall time from the process's start.
void BM_PairedStartToFirstFrame(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X server");
        return;
    }
    const fs::path run = MakeRunDirectory("benchRun");
    // One start before timing, so that both find the same warm file cache and saved settings.
    if (!GameFirstFrameSeconds(run) || !BareFirstFrameSeconds(run)) {
        state.SkipWithError("no first frame");
        return;
    }
    double game = 0;
    double bare = 0;
    int calls = 0;
    for (auto _ : state) {
        std::optional<double> gameSeconds;
        std::optional<double> bareSeconds;
        if (calls % 2 == 0) {
            gameSeconds = GameFirstFrameSeconds(run);
            bareSeconds = BareFirstFrameSeconds(run);
        } else {
            bareSeconds = BareFirstFrameSeconds(run);
            gameSeconds = GameFirstFrameSeconds(run);
        }
        if (!gameSeconds || !bareSeconds) {
            state.SkipWithError("no first frame");
            return;
        }
        game += *gameSeconds;
        bare += *bareSeconds;
        ++calls;
        state.SetIterationTime(*gameSeconds + *bareSeconds);
    }
    state.counters["game_ms"] = 1000.0 * game / calls;
    state.counters["bare_ms"] = 1000.0 * bare / calls;
    state.counters["ratio"] = bare > 0 ? game / bare : 0.0;
}

// A returning player's start: a profile with a car in the run directory; the time from the
// process's start to the logo's first frame, then (Space pressed at once, as an impatient
// player does) from that frame to the garage loaded with the profile. The split is reported
// as counters; the iteration time is the whole.
void BM_StartToGarageWithProfile(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X server");
        return;
    }
    const fs::path run = MakeRunDirectory("benchGarage");
    fs::create_directories(run / "save");
    const std::string tool = std::string(ProfileToolPath()) + " --resources " + (run / "Resource").string();
    const std::string profile = (run / "save" / "player.g").string();
    if (std::system((tool + " new Racer " + profile + " > /dev/null").c_str()) != 0 ||
        std::system((tool + " give-car car.sample " + profile + " > /dev/null").c_str()) != 0) {
        state.SkipWithError("the profile tool failed");
        return;
    }
    double toLogo = 0;
    double toGarage = 0;
    int runs = 0;
    for (auto _ : state) {
        GameProcess game(run, GameEnvironment());
        const auto firstFrame = game.WaitForLine(kFirstFrame, std::chrono::seconds(60));
        if (!firstFrame) {
            state.SkipWithError("no first frame");
            return;
        }
        SendKeyByTitle(" Tarvenne", SpaceKeysym());
        const auto garage = game.WaitForLine("SceneManager: scene loaded; name=newGarage", std::chrono::seconds(60));
        if (!garage) {
            state.SkipWithError("no garage");
            return;
        }
        toLogo += std::chrono::duration<double>(*firstFrame).count();
        toGarage += std::chrono::duration<double>(*garage - *firstFrame).count();
        ++runs;
        state.SetIterationTime(std::chrono::duration<double>(*garage).count());
        CloseWindowByTitle(" Tarvenne");
        game.Wait(std::chrono::seconds(60));
    }
    state.counters["start_to_logo_ms"] = runs ? 1000.0 * toLogo / runs : 0.0;
    state.counters["logo_to_garage_ms"] = runs ? 1000.0 * toGarage / runs : 0.0;
}

}  // namespace

// Five starts with a profile, each reported, with their median.
BENCHMARK(BM_StartToGarageWithProfile)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Five runs, each reported, with their median.
BENCHMARK(BM_StartToFirstFrame)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Ten repetitions of two pairs each, every repetition reported, with their median.
BENCHMARK(BM_PairedStartToFirstFrame)->Iterations(2)->Repetitions(10)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
