// The options window and the player's music, on a GL table that only counts the calls and the
// null audio device's loopback.
//
// ShowOptions: OptionWindow::Show of the game's own window (every option, the five binding
// grids' cell texts, the macros); aim 5 ms.
// CaptureFrame: one frame of a capture that waits for a key, on the real default bindings;
// aim 50 us.
// LoadPlaylist: "music.g" of 1,000 names, each checked on disk, warm; aim 10 ms.
// PlayMusic: a 5-minute Ogg Vorbis file started until the call returns; aim 20 ms.
#include "bench/BenchText.h"
#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/OptionCatalogue.h"
#include "core/StringTable.h"
#include "device/Audio.h"
#include "game/CustomMusic.h"
#include "game/DrivingControls.h"
#include "game/session/GameSession.h"
#include "platform/AudioDevice.h"
#include "screens/CustomMusicWindow.h"
#include "screens/OptionWindow.h"
#include "tests/support/ControlsTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/WidgetClasses.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The game's bindings, texts and window definition, a test keyboard and a session.
class OptionsBench : public controls_test::ControlsScope {
public:
    // The order matters: the data files are copied before the loads that name them, the widget
    // classes are registered before the definitions are loaded, and the options before the window
    // is. The benchmark library may call a benchmark function several times to settle its
    // iteration count, so all of this must be repeatable.
    OptionsBench()
    {
        // copy_file creates no directories, so Resource/Data must exist by now. Without
        // overwrite_existing the copy would throw when an earlier set-up had left the file behind.
        fs::copy_file(GameSourcePath("/Asset/Data/racingConfig.g"), "Resource/Data/racingConfig.g",
                      fs::copy_options::overwrite_existing);
        fs::create_directories("Resource/Data/string");
        fs::copy_file(GameSourcePath("/Asset/Data/string/english.g"), "Resource/Data/string/english.g",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(GameSourcePath("/Asset/Data/macro.g"), "Resource/Data/macro.g",
                      fs::copy_options::overwrite_existing);
        fonts = std::make_unique<ui_test::FontResources>(".");
        LoadStringTable("Data/string/english.g");
        LoadInputConfig();
        RegisterWidgetClasses(map);
        ClassFactory::Register(map, "optionWindow", &CreateInstance<Widget, OptionWindow>);
        // The map is passed by address, so the destructor unsets it before the member is
        // destroyed.
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
        uiText = ReadBenchText(GameSourcePath("/Asset/Data/ui.g"));
        hooks.Load(uiText, "client");
        CreateGameSession(nullptr, 0);
        RegisterUserOptions();
        RegisterGraphicsOptions();
        window = new OptionWindow();
        // On success the window manager takes the window over. On failure it is deleted here, and
        // the null pointer makes the benchmarks skip.
        if (!hooks.GetWindowManager()->LoadTopLevelWindow(hooks.GetById("optionWindow", "newOptionWin"), window)) {
            delete window;
            window = nullptr;
        }
    }
    // The windows go first, while the session, the widget classes, the string table and the fonts
    // are still there.
    ~OptionsBench() override
    {
        hooks.GetWindowManager()->Clear();
        DestroyGameSession();
        SetWidgetFactoryMap(nullptr);
        ClearStringTable();
        fonts.reset();
    }

    // Declared first, so it is built before the other members and destroyed after them.
    ui_test::GlRecorder counting{ui_test::GlRecorder::Mode::Count};
    std::unique_ptr<ui_test::FontResources> fonts;
    WidgetFactoryMap map;
    ui_test::UiHooks hooks;
    std::string uiText;
    OptionWindow* window = nullptr;  // owned by the window manager
};

void ShowOptions(benchmark::State& state)
{
    OptionsBench bench;
    if (!bench.window) {
        state.SkipWithError("no option window");
        return;
    }
    for (auto _ : state) {
        bench.window->Show();
        // Hiding happens off the clock, so each timed Show starts from a hidden window.
        state.PauseTiming();
        bench.window->Hide();
        state.ResumeTiming();
    }
}
BENCHMARK(ShowOptions)->Unit(benchmark::kMillisecond);

void CaptureFrame(benchmark::State& state)
{
    OptionsBench bench;
    if (!bench.window) {
        state.SkipWithError("no option window");
        return;
    }
    bench.window->Show();
    // The action on the cell starts the capture. The check after it keeps the loop from timing
    // plain updates when no capture began.
    bench.window->HandleAction(bench.window->FindBindingCell("horn", 0), nullptr);
    if (bench.window->GetDetectMode() != OptionWindow::kDetectButton) {
        state.SkipWithError("no capture");
        return;
    }
    for (auto _ : state)
        bench.window->Update(16);
    bench.window->Hide();
}
BENCHMARK(CaptureFrame)->Unit(benchmark::kMicrosecond);

void LoadPlaylistOf1000(benchmark::State& state)
{
    fs::remove_all(kMusicFolder);
    fs::create_directories(kMusicFolder);
    std::string list = "playList\n";
    for (int i = 0; i < 1000; ++i) {
        const std::string name = "track " + std::to_string(i) + ".ogg";
        std::ofstream(fs::path(kMusicFolder) / name) << "x";
        // The name holds a space, so it is quoted: i = 7 adds the indented entry "track 7.ogg"
        // under playList.
        list += "    \"" + name + "\"\n";
    }
    std::ofstream(fs::path(kMusicFolder) / kPlaylistFile) << list;
    for (auto _ : state)
        LoadPlaylist(kMusicFolder, kPlaylistFile);
    // A count of 1000 means that every name was kept and that repeated loads replaced the list
    // instead of adding to it.
    state.counters["tracks"] = static_cast<double>(GetPlaylist().size());
    ClearPlaylist();
    fs::remove_all(kMusicFolder);
}
BENCHMARK(LoadPlaylistOf1000)->Unit(benchmark::kMillisecond);

void PlayFiveMinutes(benchmark::State& state)
{
    constexpr int kRate = 22050;
    const char* path = "bench_music_5min.ogg";
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    if (!file) {
        state.SkipWithError("no Ogg writer");
        return;
    }
    // One second of interleaved stereo, 22050 * 2 = 44100 floats, refilled for each of the 300
    // seconds.
    std::vector<float> second(kRate * 2);
    for (int s = 0; s < 300; ++s) {
        // The phase comes from the sample's index in the whole file, s * kRate + i, so the tone
        // runs on without a jump between seconds. The largest index, 299 * 22050 + 22049 =
        // 6614999, fits an int.
        for (int i = 0; i < kRate; ++i)
            second[2 * i] = second[2 * i + 1] = 0.3f * static_cast<float>(std::sin(6.2831853 * 220.0 * (s * kRate + i) / kRate));
        // sf_write_float counts single values, not stereo frames, so the vector's full size is
        // right.
        sf_write_float(file, second.data(), static_cast<sf_count_t>(second.size()));
    }
    sf_close(file);
    if (!StartAudio(AudioDevice::OpenLoopback(kRate))) {
        state.SkipWithError("no loopback device");
        return;
    }
    for (auto _ : state) {
        PlayMusic(path, false);
        // Stopping is not timed, but it must happen so that the next PlayMusic does not start over
        // a running track.
        state.PauseTiming();
        StopMusic();
        state.ResumeTiming();
    }
    StopAudio();
    fs::remove(path);
}
BENCHMARK(PlayFiveMinutes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
