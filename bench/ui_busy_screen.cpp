// A busy screen of the toolkit: twelve framed windows, each with ten buttons on nine-tile plates,
// ten labels and four images: 300 widgets and about 2,000 glyphs, loaded from data into the scene
// manager's window manager and opened. Two windows also hold a list of 40 rows with a scroll bar
// (grid colours, two columns) and one a scroll window of 20 labels with its scroll bar; ten hold a
// lap time in image digits along their top, and the other nine a spin of three items, a level
// meter of ten segments, a before-and-after bar and a check box with its tick in the free corner.
//
// Frame: the ten lap times and the meters are set (as a race's head-up display sets them every
// frame), then one scene-manager update plus WindowManager::Draw, on a GL table that only counts the
// calls (the toolkit's own cost) and on Mesa's llvmpipe (glFinish after each frame, outside the
// timing; the time with it is reported apart). Counters: gl_calls_per_frame,
// texture_binds_per_frame, draws_per_frame (glDrawArrays and glBegin), allocs_in_100_frames
// (heap allocations in 100 frames of the unchanged screen before timing), allocs_per_frame (in
// the timed frames, the benchmark's own included) and, on llvmpipe, finish_ms_per_frame.
// MouseMove: 10,000 pointer moves over the screen through SceneManager::OnMouse (hover tracking
// and routing), per event.
// RenderGlow: one glow pass of a button into the small targets on llvmpipe, with the glow program.
// HoveredButtonFrame: a frame on llvmpipe with one button lit by the pointer or as the keyboard
// anchor, after its first lit frame, beside the unlit screen ("glow_ms").
#include "bench/AllocationCount.h"
#include "bench/BenchDevice.h"
#include "core/DataNode.h"
#include "device/InputEvent.h"
#include "device/InputSystem.h"
#include "render/RenderDevice.h"
#include "device/RenderTarget.h"
#include "engine/SceneManager.h"
#include "platform/Gl.h"
#include "render/Texture.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/UiTestSupport.h"
#include "tools/ui_textures/UiTextures.h"
#include "ui/ButtonWidget.h"
#include "ui/ClassFactory.h"
#include "ui/GaugeWidgets.h"
#include "ui/Glow.h"
#include "ui/ImageTextWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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
image ( id digit0, file Interface/digits.tex, x 0, y 4, width 16, height 24 )
image ( id digit1, file Interface/digits.tex, x 16, y 4, width 16, height 24 )
image ( id digit2, file Interface/digits.tex, x 32, y 4, width 16, height 24 )
image ( id digit3, file Interface/digits.tex, x 48, y 4, width 16, height 24 )
image ( id digit4, file Interface/digits.tex, x 64, y 4, width 16, height 24 )
image ( id digit5, file Interface/digits.tex, x 80, y 4, width 16, height 24 )
image ( id digit6, file Interface/digits.tex, x 96, y 4, width 16, height 24 )
image ( id digit7, file Interface/digits.tex, x 112, y 4, width 16, height 24 )
image ( id digit8, file Interface/digits.tex, x 128, y 4, width 16, height 24 )
image ( id digit9, file Interface/digits.tex, x 144, y 4, width 16, height 24 )
image ( id digitColon, file Interface/digits.tex, x 160, y 4, width 8, height 24 )
image ( id digitDot, file Interface/digits.tex, x 168, y 4, width 8, height 24 )
image ( id digitDash, file Interface/digits.tex, x 176, y 4, width 16, height 24 )
style
    id imageTime
    imageTextDef ( 0 digit0, 1 digit1, 2 digit2, 3 digit3, 4 digit4, 5 digit5, 6 digit6, 7 digit7, 8 digit8, 9 digit9, ":" digitColon, "." digitDot, "-" digitDash )
    align right
image ( id checkBox, file Interface/check.tex, x 0, y 0, width 16, height 16 )
image ( id checkTick, file Interface/check.tex, x 16, y 0, width 16, height 16 )
)";

constexpr int kFirstTimeWindow = 2;   // windows 2..11 show a lap time
constexpr int kFirstValueWindow = 3;  // windows 3..11 hold the value widgets

// One framed window at (x, y), 250 x 250: ten buttons on frame plates, ten labels, four images.
std::string WindowDefinition(int index, int x, int y)
{
    char line[1024];
    std::string text;
    std::snprintf(line, sizeof line,
                  "window\n    id win%d\n    popup modeless\n    bounds ( x %d, y %d, width 250, height 250 )\n"
                  "    background ( tiledImage ( ref windowFrame ) )\n",
                  index, x, y);
    text += line;
    for (int i = 0; i < 10; ++i) {
        std::snprintf(line, sizeof line,
                      "    button ( id b%d_%d, bounds ( x %d, y %d, width 110, height 22 ), text \"Button %02d\","
                      " anchor ( r %d, c %d ), onSelect glow, background ( tiledImage ( ref windowFrame ) ) )\n",
                      index, i, 8 + (i % 2) * 120, 8 + (i / 2) * 26, i, i / 2, i % 2);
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
    } else {
        std::snprintf(line, sizeof line,
                      "    spin ( id spin%d, bounds ( x 162, y 180, width 80, height 16 ), alwaysShowButtons,"
                      " label ( font default, align center ), item ( text Easy ), item ( text Normal, selected ),"
                      " item ( text Hard ) )\n"
                      "    gauge ( id gauge%d, bounds ( x 162, y 140, width 12, height 36 ), properties ( step 10,"
                      " value ( low 0, high 100 ), color ( low \"#20C040FF\", high \"#F04020FF\" ) ) )\n"
                      "    gauge2 ( id bar%d, bounds ( x 178, y 164, width 64, height 10 ), minValue 0, maxValue 100,"
                      " overColor \"#40E060FF\", underColor \"#E04040FF\" )\n"
                      "    check ( id check%d, bounds ( x 178, y 142, width 64, height 18 ), text Ghost, check true,"
                      " checkHeight 14, checkDef ( checkImage checkTick, backImage checkBox ) )\n",
                      index, index, index, index);
        text += line;
    }
    if (index >= kFirstTimeWindow) {
        std::snprintf(line, sizeof line, "    imageTime ( id time%d, style imageTime, bounds ( x 160, y 224, width 82, height 16 ) )\n",
                      index);
        text += line;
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
                  std::tuple{"Interface/uparrow.tex", 16, 16}, std::tuple{"Interface/downarrow.tex", 16, 16},
                  std::tuple{"Interface/leftarrow.tex", 16, 16}, std::tuple{"Interface/rightarrow.tex", 16, 16},
                  std::tuple{"Interface/digits.tex", 256, 32}, std::tuple{"Interface/check.tex", 32, 16}}) {
                auto* texture = new Texture();
                texture->AllocateStorage(width, height);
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
        for (int i = kFirstTimeWindow; i < kWindows; ++i)
            times.push_back(dynamic_cast<ImageTimeWidget*>(windows->FindWidget(("time" + std::to_string(i)).c_str())));
        for (int i = kFirstValueWindow; i < kWindows; ++i) {
            gauges.push_back(dynamic_cast<GaugeWidget*>(windows->FindWidget(("gauge" + std::to_string(i)).c_str())));
            bars.push_back(dynamic_cast<Gauge2Widget*>(windows->FindWidget(("bar" + std::to_string(i)).c_str())));
        }
        const auto missing = [](auto& list) { return std::find(list.begin(), list.end(), nullptr) != list.end(); };
        ready = fonts.opened && windows->GetWindowCount() == kWindows && !missing(times) && !missing(gauges) &&
                !missing(bars);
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
        for (std::size_t i = 0; i < times.size(); ++i)
            times[i]->SetTime(static_cast<int>(now * 7 + i * 1000));
        for (std::size_t i = 0; i < gauges.size(); ++i) {
            const float value = static_cast<float>((now / 16 + i * 11) % 100);
            gauges[i]->SetValue(value);
            bars[i]->SetValues(50.0f, value, false);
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
    std::vector<ImageTimeWidget*> times;  // set every frame
    std::vector<GaugeWidget*> gauges;
    std::vector<Gauge2Widget*> bars;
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
    fs::create_directory_symlink(fs::path(GameSourceDir()) / "Asset/Shader", fs::path(kFolder) / "Resource/Shader", error);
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

// A frame of the busy screen on llvmpipe with one button lit, after its first lit frame: none
// (0), the pointer over it (1), or it the keyboard anchor (2). glFinish is inside the timing: the
// glow's passes are GPU work. "glow_ms" is the time over the unlit screen's.
void HoveredButtonFrame(benchmark::State& state)
{
    RenderDevice* device = OpenBenchDevice<RenderDevice>(1024, 768);
    if (!device) {
        state.SkipWithError("no GL device");
        return;
    }
    auto screen = std::make_unique<BusyScreen>(true);
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directory_symlink(fs::path(GameSourceDir()) / "Asset/Shader", fs::path(kFolder) / "Resource/Shader", error);
    device->GetDisplaySettings().useShaders = true;
    device->CheckCapabilities();
    device->CreateProgramCache();
    device->LoadEnginePrograms();
    device->CreateIconGlowTargets();
    // The buttons learn at their loading whether they can glow: load the screen again, as the
    // game loads its scenes after start-up made the targets.
    screen.reset();
    screen = std::make_unique<BusyScreen>(true);
    WindowManager* windows = screen->Scenes().GetWindowManager();
    auto* button = dynamic_cast<ButtonWidget*>(windows->FindWidget("b0_0"));
    if (!screen->ready || !button || !device->GetGlowProgram() || !CanGlow(false)) {
        state.SkipWithError("no button, glow program or glow targets");
        return;
    }
    std::uint32_t now = 1000;
    for (int i = 0; i < 3; ++i) {
        screen->Frame(now += 16);
        gl.Finish();
    }
    const auto timeFrames = [&](int count) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            screen->Frame(now += 16);
            gl.Finish();
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / count;
    };
    const double unlit = timeFrames(20);
    const int mode = static_cast<int>(state.range(0));
    if (mode == 1) {
        float x = 0.0f, y = 0.0f;
        button->LocalToScreen(x, y);
        InputEvent move;
        move.type = InputEvent::kMove;
        move.x = x + button->GetWidth() / 2.0f;
        move.y = y + button->GetHeight() / 2.0f;
        screen->Scenes().OnMouse(move);
    } else if (mode == 2) {
        // The keyboard's anchor: its cell of the window's grid, in its selected state, lit by
        // its "onSelect glow".
        SetControllerNavigation(true);
        button->SetAnchorIndex(0);
        button->SetStateDirect(Widget::kStateOver);
    }
    const double firstLit = timeFrames(1);  // the first lit frame renders the glow
    state.counters["first_lit_ms"] = firstLit;
    double lit = 0.0;
    int frames = 0;
    const unsigned rendersBefore = GetGlowRenderCount();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        screen->Frame(now += 16);
        gl.Finish();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        lit += seconds * 1000.0;
        ++frames;
    }
    state.counters["glow_ms"] = frames > 0 ? lit / frames - unlit : 0.0;
    state.counters["glow_renders_per_frame"] =
        frames > 0 ? static_cast<double>(GetGlowRenderCount() - rendersBefore) / frames : 0.0;
    SetControllerNavigation(false);
    device->DestroyIconGlowTargets();
    device->DestroyProgramCache();
}

BENCHMARK(Frame)->ArgName("llvmpipe")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(HoveredButtonFrame)->ArgName("lit")->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MouseMove)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderGlowPass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
