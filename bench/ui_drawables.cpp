// What a frame of interface drawing costs: 100 nine-tile button frames (the window frame of the
// UI data, each its own drawable made from data) and 200 labels of 30 characters fitted to their
// rectangles (every second one cut to end in ".."), each on a GL table that only counts the calls
// (the toolkit's own cost) and on Mesa's llvmpipe (each frame finished with glFinish).
//
// Counters: time_per_draw (per nine-tile or label draw), gl_calls_per_frame (calls through
// the entries the widgets use, for the 100 or 200 draws of one frame) and allocs_per_frame (heap
// allocations during the timed frames; the glyphs are made before timing starts).
#include "bench/AllocationCount.h"
#include "bench/BenchDevice.h"
#include "core/DataNode.h"
#include "platform/Gl.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "tests/ui/UiTestSupport.h"
#include "tools/ui_textures/UiTextures.h"
#include "ui/TextDrawable.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using ui_test::FontResources;
using ui_test::GlRecorder;
using ui_test::UiHooks;

constexpr int kButtons = 100;
constexpr int kLabels = 200;

const char* const kDefinitions = R"(
image ( id frameLeftBottom, file Interface/frame.tex, x 0, y 20, width 12, height 12 )
image ( id frameBottom, file Interface/frame.tex, x 12, y 20, width 8, height 12 )
image ( id frameRightBottom, file Interface/frame.tex, x 20, y 20, width 12, height 12 )
image ( id frameLeft, file Interface/frame.tex, x 0, y 12, width 12, height 8 )
image ( id frameCenter, file Interface/frame.tex, x 12, y 12, width 8, height 8 )
image ( id frameRight, file Interface/frame.tex, x 20, y 12, width 12, height 8 )
image ( id frameLeftTop, file Interface/frame.tex, x 0, y 0, width 12, height 12 )
image ( id frameTop, file Interface/frame.tex, x 12, y 0, width 8, height 12 )
image ( id frameRightTop, file Interface/frame.tex, x 20, y 0, width 12, height 12 )
button
    tiledImage
        left_bottom frameLeftBottom
        bottom frameBottom
        right_bottom frameRightBottom
        left frameLeft
        center frameCenter
        right frameRight
        left_top frameLeftTop
        top frameTop
        right_top frameRightTop
)";

// The run's resource folder (fonts linked from the system's, textures made by the tool), in the
// system's temporary folder and removed when the run's scene goes.
class ScratchFolder {
public:
    ScratchFolder()
        : path((std::filesystem::temp_directory_path() / ("bench_ui_" + std::to_string(getpid()))).string())
    {
    }
    ~ScratchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string path;
};

// Everything one benchmark run draws with: the UI definitions, the fonts, the textures and the
// device (a context-less one for the counting table, the bench window's for llvmpipe).
class Scene {
public:
    explicit Scene(bool llvmpipe) : previousDevice(gRenderDevice), fonts(folder.path)
    {
        hooks.SetScreen(1024, 768);
        DataNode* root = hooks.Load(kDefinitions);
        if (llvmpipe) {
            device = OpenBenchDevice<RenderDevice>(1024, 768);
            gRenderDevice = device;
            device->GetWindow()->MakeCurrent();
            MakeUiTextures((folder.path + "/Resource").c_str());
        } else {
            ownDevice = std::make_unique<RenderDevice>();
            device = ownDevice.get();
            gRenderDevice = device;
            for (const auto& [name, width, height] :
                 {std::tuple{"Interface/frame.tex", 32, 32}, std::tuple{"Interface/sample.tex", 64, 32}}) {
                auto* texture = new Texture();
                texture->AllocateStorage(width, height);
                device->RegisterTexture(name, texture);
                texture->Release();
            }
        }
        DataNode* button = root->FindChild("button");
        for (int i = 0; i < kButtons; ++i)
            frames.push_back(CreateDrawable(button));
        Font* font = GetFont("default");
        const float white[4] = {1, 1, 1, 1};
        for (int i = 0; i < kLabels; ++i) {
            char text[64];
            std::snprintf(text, sizeof text, "Championship ticket number %03d", i);  // 30 characters
            std::u16string wide(text, text + 30);
            labels.push_back(new TextDrawable(font, white, wide, TextDrawable::kAlignLeft | TextDrawable::kAlignMiddle));
        }
        font->Release();
        ready = fonts.opened && frames.front() != nullptr;
    }
    ~Scene()
    {
        for (WidgetDrawable* frame : frames)
            SafeRelease(frame);
        for (TextDrawable* label : labels)
            label->Release();
        device->GetTextureCache().Clear();
        device->GetRegisteredTextures().Clear();
        gRenderDevice = previousDevice;
    }

    void DrawFrames()
    {
        BeginFrame();
        for (int i = 0; i < kButtons; ++i) {
            const float x = static_cast<float>(i % 8) * 125.0f;
            const float y = static_cast<float>(i / 8) * 58.0f;
            frames[static_cast<std::size_t>(i)]->Draw(Rect(x, y, x + 120.0f, y + 40.0f));
        }
        EndFrame();
    }
    void DrawLabels()
    {
        BeginFrame();
        for (int i = 0; i < kLabels; ++i) {
            const float x = static_cast<float>(i % 4) * 250.0f;
            const float y = static_cast<float>(i / 4) * 15.0f;
            // Every second label is half as wide as its text.
            const float width = i % 2 ? 110.0f : 245.0f;
            labels[static_cast<std::size_t>(i)]->Draw(Rect(x, y, x + width, y + 14.0f));
        }
        EndFrame();
    }

    bool ready = false;

private:
    void BeginFrame()
    {
        if (!ownDevice) {
            gl.Viewport(0, 0, 1024, 768);
            gl.Clear(GL_COLOR_BUFFER_BIT);
            gl.MatrixMode(GL_PROJECTION);
            gl.LoadIdentity();
            gl.Ortho(0, 1024, 0, 768, -2, 2);
            gl.MatrixMode(GL_MODELVIEW);
            gl.LoadIdentity();
            gl.Disable(GL_DEPTH_TEST);
            gl.Enable(GL_BLEND);
            gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
    }
    void EndFrame()
    {
        if (!ownDevice)
            gl.Finish();
    }

    RenderDevice* previousDevice;
    ScratchFolder folder;  // goes after the fonts read from it
    FontResources fonts;
    UiHooks hooks;
    std::unique_ptr<RenderDevice> ownDevice;
    RenderDevice* device = nullptr;
    std::vector<WidgetDrawable*> frames;
    std::vector<TextDrawable*> labels;
};

template <void (Scene::*Draw)(), int kDraws>
void BM_Draw(benchmark::State& state)
{
    const bool llvmpipe = state.range(0) != 0;
    if (llvmpipe && !OpenBenchDevice<RenderDevice>(1024, 768)) {
        state.SkipWithError("no GL device");
        return;
    }
    // Counts the calls through the entries the widgets use; only llvmpipe's pass on to GL.
    GlRecorder counting(llvmpipe ? GlRecorder::Mode::Forward : GlRecorder::Mode::Count);
    auto scene = std::make_unique<Scene>(llvmpipe);
    if (!scene->ready) {
        state.SkipWithError("no fonts or textures");
        return;
    }
    (scene.get()->*Draw)();  // glyphs and texture binds are made before timing
    counting.ResetCount();
    const long allocationsBefore = AllocationCount();
    for (auto _ : state)
        (scene.get()->*Draw)();
    const double frames = static_cast<double>(state.iterations());
    state.counters["time_per_draw"] =
        benchmark::Counter(frames * kDraws, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["gl_calls_per_frame"] = static_cast<double>(counting.CallCount()) / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(AllocationCount() - allocationsBefore) / frames;
}

void NineTile(benchmark::State& state)
{
    BM_Draw<&Scene::DrawFrames, kButtons>(state);
}

void FittedLabel(benchmark::State& state)
{
    BM_Draw<&Scene::DrawLabels, kLabels>(state);
}

BENCHMARK(NineTile)->ArgName("llvmpipe")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(FittedLabel)->ArgName("llvmpipe")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
