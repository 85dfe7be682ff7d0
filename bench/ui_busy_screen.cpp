// A busy screen of the toolkit: twelve framed windows, each with ten buttons on nine-tile plates,
// ten labels and four images: 300 widgets and about 2,000 glyphs, loaded from data into the scene
// manager's window manager and opened. Two windows also hold a list of 40 rows with a scroll bar
// (grid colours, two columns) and one a scroll window of 20 labels with its scroll bar.
//
// Frame: one scene-manager update plus WindowManager::Draw, on a GL table that only counts the
// calls (the toolkit's own cost) and on Mesa's llvmpipe (glFinish after each frame, outside the
// timing; the time with it is reported apart). Counters: gl_calls_per_frame,
// texture_binds_per_frame, draws_per_frame (glDrawArrays and glBegin), allocs_in_100_frames
// (heap allocations in 100 frames of the unchanged screen before timing), allocs_per_frame (in
// the timed frames, the benchmark's own included) and, on llvmpipe, finish_ms_per_frame.
// MouseMove: 10,000 pointer moves over the screen through SceneManager::OnMouse (hover tracking
// and routing), per event.
// RenderGlow: one glow pass of a button into the small targets on llvmpipe, with the glow program.
#include "bench/AllocationCount.h"
#include "bench/BenchDevice.h"
#include "core/DataNode.h"
#include "device/InputEvent.h"
#include "render/RenderDevice.h"
#include "device/RenderTarget.h"
#include "engine/SceneManager.h"
#include "platform/Gl.h"
#include "render/Texture.h"
#include "tests/ui/UiTestSupport.h"
#include "tools/ui_textures/UiTextures.h"
#include "ui/ButtonWidget.h"
#include "ui/ClassFactory.h"
#include "ui/Glow.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using ui_test::FontResources;
using ui_test::GlRecorder;

constexpr int kWindows = 12;
constexpr int kMouseMoves = 10000;
constexpr const char* kFolder = "bench_busy";

// The nine frame tiles, the frame, a plate for buttons and an image.
const char* const kShared = R"(
image ( id frameLeftBottom, file Interface/frame.tex, x 0, y 20, width 12, height 12 )
image ( id frameBottom, file Interface/frame.tex, x 12, y 20, width 8, height 12 )
image ( id frameRightBottom, file Interface/frame.tex, x 20, y 20, width 12, height 12 )
image ( id frameLeft, file Interface/frame.tex, x 0, y 12, width 12, height 8 )
image ( id frameCenter, file Interface/frame.tex, x 12, y 12, width 8, height 8 )
image ( id frameRight, file Interface/frame.tex, x 20, y 12, width 12, height 8 )
image ( id frameLeftTop, file Interface/frame.tex, x 0, y 0, width 12, height 12 )
image ( id frameTop, file Interface/frame.tex, x 12, y 0, width 8, height 12 )
image ( id frameRightTop, file Interface/frame.tex, x 20, y 0, width 12, height 12 )
image ( id sampleImage, file Interface/sample.tex )
tiledImage
    id windowFrame
    left_bottom frameLeftBottom
    bottom frameBottom
    right_bottom frameRightBottom
    left frameLeft
    center frameCenter
    right frameRight
    left_top frameLeftTop
    top frameTop
    right_top frameRightTop
style ( id label, font default )
style ( id button, font default, align center, noSound )
)";

// One framed window at (x, y), 250 x 250: ten buttons on frame plates, ten labels, four images.
std::string WindowDefinition(int index, int x, int y)
{
    char line[512];
    std::string text;
    std::snprintf(line, sizeof line,
                  "window\n    id win%d\n    popup modeless\n    bounds ( x %d, y %d, width 250, height 250 )\n"
                  "    background ( tiledImage ( ref windowFrame ) )\n",
                  index, x, y);
    text += line;
    for (int i = 0; i < 10; ++i) {
        std::snprintf(line, sizeof line,
                      "    button ( id b%d_%d, bounds ( x %d, y %d, width 110, height 22 ), text \"Button %02d\","
                      " background ( tiledImage ( ref windowFrame ) ) )\n",
                      index, i, 8 + (i % 2) * 120, 8 + (i / 2) * 26, i);
        text += line;
    }
    for (int i = 0; i < 10; ++i) {
        std::snprintf(line, sizeof line,
                      "    label ( id l%d_%d, bounds ( x 8, y %d, width 150, height 12 ), text \"Lap time %02d: 01:%02d.%03d\" )\n",
                      index, i, 140 + i * 10, i, i, i * 7);
        text += line;
    }
    for (int i = 0; i < 4; ++i) {
        std::snprintf(line, sizeof line,
                      "    label ( id i%d_%d, bounds ( x %d, y 200, width 36, height 18 ), image ( ref sampleImage ) )\n",
                      index, i, 160 + (i % 2) * 40);
        text += line;
    }
    // The free corner under the images: a list in the first two windows, a scroll window in the third.
    if (index < 2) {
        std::snprintf(line, sizeof line,
                      "    list ( id list%d, bounds ( x 162, y 140, width 80, height 56 ), font default, rowHeight 12,"
                      " column ( width 60 ), column ( width 40, align right ), scrollBar ( width \"6\" ),"
                      " grid ( color1 \"#FFFFFF20\", color2 \"#00000040\" )",
                      index);
        text += line;
        for (int row = 0; row < 40; ++row) {
            std::snprintf(line, sizeof line, ", text ( \"Racer %02d\", \"%d\" )", row, 100 - row);
            text += line;
        }
        text += " )\n";
    } else if (index == 2) {
        text += "    scrollWindow ( id scroller, visible, bounds ( x 162, y 140, width 64, height 56 )";
        for (int row = 0; row < 20; ++row) {
            std::snprintf(line, sizeof line, ", label ( id s%d, bounds ( x 0, y %d, width 60, height 12 ), text \"Line %02d\" )",
                          row, (19 - row) * 14, row);
            text += line;
        }
        text += " )\n    scroll ( id scrollerBar, assoc scroller, bounds ( x 228, y 140, width 12, height 56 ) )\n";
    }
    return text;
}

// The busy screen in the scene manager's window manager.
class BusyScreen {
public:
    explicit BusyScreen(bool llvmpipe) : previousDevice(gRenderDevice), fonts(kFolder)
    {
        RegisterWidgetClasses(widgets);
        SetWidgetFactoryMap(&widgets);
        if (llvmpipe) {
            device = OpenBenchDevice<RenderDevice>(1024, 768);
            gRenderDevice = device;
            device->GetWindow()->MakeCurrent();
            MakeUiTextures((std::string(kFolder) + "/Resource").c_str());
        } else {
            ownDevice = std::make_unique<RenderDevice>();
            device = ownDevice.get();
            gRenderDevice = device;
            for (const auto& [name, width, height] :
                 {std::tuple{"Interface/frame.tex", 32, 32}, std::tuple{"Interface/sample.tex", 64, 32},
                  std::tuple{"Interface/uparrow.tex", 16, 16}, std::tuple{"Interface/downarrow.tex", 16, 16}}) {
                auto* texture = new Texture();
                texture->CreateEmpty(width, height);
                device->RegisterTexture(name, texture);
                texture->Release();
            }
        }
        std::string text = kShared;
        for (int i = 0; i < kWindows; ++i)
            text += WindowDefinition(i, (i % 4) * 255, (i / 4) * 255);
        root.ParseText(text.c_str());
        scenes.BuildIdRegistry(&root);
        WindowManager* windows = scenes.GetWindowManager();
        for (DataNode* node = root.FindChild("window"); node; node = node->FindNextSibling("window")) {
            auto* window = new WindowWidget();
            if (!windows->LoadTopLevelWindow(node, window))
                delete window;
        }
        ready = fonts.opened && windows->GetWindowCount() == kWindows;
    }
    ~BusyScreen()
    {
        scenes.GetWindowManager()->Clear();
        device->GetTextureCache().Clear();
        device->GetRegisteredTextures().Clear();
        SetWidgetFactoryMap(nullptr);
        gRenderDevice = previousDevice;
    }

    void Frame(std::uint32_t now)
    {
        if (!ownDevice) {
            gl.Viewport(0, 0, 1024, 768);
            gl.Clear(GL_COLOR_BUFFER_BIT);
            gl.MatrixMode(GL_PROJECTION);
            gl.LoadIdentity();
            gl.Ortho(0, 1024, 0, 768, -2, 2);
            gl.MatrixMode(GL_MODELVIEW);
            gl.LoadIdentity();
        }
        scenes.Update(now);
        scenes.GetWindowManager()->Draw();
    }
    void Finish()
    {
        if (!ownDevice)
            gl.Finish();
    }
    SceneManager& Scenes() { return scenes; }
    RenderDevice* Device() { return device; }

    bool ready = false;

private:
    RenderDevice* previousDevice;
    FontResources fonts;
    WidgetFactoryMap widgets;
    SceneManager scenes;
    DataNode root{"ui"};
    std::unique_ptr<RenderDevice> ownDevice;
    RenderDevice* device = nullptr;
};

void Frame(benchmark::State& state)
{
    const bool llvmpipe = state.range(0) != 0;
    if (llvmpipe && !OpenBenchDevice<RenderDevice>(1024, 768)) {
        state.SkipWithError("no GL device");
        return;
    }
    GlRecorder counting(llvmpipe ? GlRecorder::Mode::Forward : GlRecorder::Mode::Count);
    auto screen = std::make_unique<BusyScreen>(llvmpipe);
    if (!screen->ready) {
        state.SkipWithError("no fonts, or the windows did not load");
        return;
    }
    std::uint32_t now = 1000;
    // The first frames open the windows, make the glyphs and bind the textures.
    for (int i = 0; i < 3; ++i) {
        screen->Frame(now += 16);
        screen->Finish();
    }
    // An unchanged screen: 100 frames, counted apart from the benchmark's own bookkeeping.
    const long unchangedBefore = AllocationCount();
    for (int i = 0; i < 100; ++i)
        screen->Frame(now += 16);
    screen->Finish();
    state.counters["allocs_in_100_frames"] = static_cast<double>(AllocationCount() - unchangedBefore);
    counting.ResetCount();
    const long allocationsBefore = AllocationCount();
    double finishSeconds = 0;
    for (auto _ : state) {
        screen->Frame(now += 16);
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        screen->Finish();
        finishSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["gl_calls_per_frame"] = static_cast<double>(counting.CallCount()) / frames;
    state.counters["texture_binds_per_frame"] = static_cast<double>(counting.CallCountOf("BindTexture")) / frames;
    state.counters["draws_per_frame"] =
        static_cast<double>(counting.CallCountOf("DrawArrays") + counting.CallCountOf("Begin")) / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(AllocationCount() - allocationsBefore) / frames;
    if (llvmpipe)
        state.counters["finish_ms_per_frame"] = finishSeconds * 1000.0 / frames;
}

void MouseMove(benchmark::State& state)
{
    GlRecorder counting(GlRecorder::Mode::Count);
    auto screen = std::make_unique<BusyScreen>(false);
    if (!screen->ready) {
        state.SkipWithError("no fonts, or the windows did not load");
        return;
    }
    screen->Frame(1000);
    // A walk over the whole screen that never repeats the previous position.
    std::vector<InputEvent> moves;
    for (int i = 0; i < kMouseMoves; ++i) {
        InputEvent move;
        move.type = InputEvent::kMove;
        move.x = static_cast<float>((i * 37) % 1020);
        move.y = static_cast<float>((i * 53 + i / 7) % 765);
        moves.push_back(move);
    }
    for (auto _ : state) {
        for (const InputEvent& move : moves)
            benchmark::DoNotOptimize(screen->Scenes().OnMouse(move));
    }
    state.counters["time_per_event"] = benchmark::Counter(static_cast<double>(state.iterations()) * kMouseMoves,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RenderGlowPass(benchmark::State& state)
{
    RenderDevice* device = OpenBenchDevice<RenderDevice>(1024, 768);
    if (!device) {
        state.SkipWithError("no GL device");
        return;
    }
    auto screen = std::make_unique<BusyScreen>(true);  // makes the device gRenderDevice
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directory_symlink(fs::path(GAME_SOURCE_DIR) / "Asset/Shader", fs::path(kFolder) / "Resource/Shader", error);
    device->GetDisplaySettings().useShaders = true;
    device->CheckCapabilities();
    device->CreateProgramCache();
    device->LoadEnginePrograms();
    gl.Enable(GL_VERTEX_PROGRAM_ARB);
    gl.Enable(GL_FRAGMENT_PROGRAM_ARB);
    device->CreateIconGlowTargets();
    auto* button = dynamic_cast<ButtonWidget*>(screen->Scenes().GetWindowManager()->FindWidget("b0_0"));
    if (!screen->ready || !button || !device->GetGlowProgram() || !CanGlow(false)) {
        state.SkipWithError("no button, glow program or glow targets");
    } else {
        RenderGlow(*button, false);
        gl.Finish();
        for (auto _ : state) {
            RenderGlow(*button, false);
            gl.Finish();
        }
    }
    device->DestroyIconGlowTargets();
    device->DestroyProgramCache();
}

BENCHMARK(Frame)->ArgName("llvmpipe")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(MouseMove)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderGlowPass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
