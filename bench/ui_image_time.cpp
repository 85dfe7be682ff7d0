// What the head-up display's time counters cost: ImageTimeWidget::SetTime on a widget of eleven
// glyphs (the race calls it every frame for each counter), and ten counters set and drawn as one
// frame on a GL table that only counts the calls.
//
// Counters: allocs_per_call (heap allocations during the timed calls: none once the widget exists).
#include "bench/AllocationCount.h"
#include "core/DataNode.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ImageTextWidget.h"
#include "ui/WindowWidget.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Glyphs 0-9, ':', '.', '-' on one picture, and ten counters.
struct Counters {
    Counters()
    {
        gRenderDevice = &device;
        hooks.SetScreen(1024, 768);
        auto* texture = new Texture();
        texture->AllocateStorage(256, 32);
        device.RegisterTexture("Interface/digits.tex", texture);
        texture->Release();
        std::string text;
        const char* names = "0123456789:.-";
        std::string def = "glyphs ( id glyphs, imageTextDef ( ";
        for (int i = 0; names[i]; ++i) {
            text += "image ( id g" + std::to_string(i) + ", file Interface/digits.tex, x " + std::to_string(i * 16) +
                    ", y 0, width 16, height 24 )\n";
            def += std::string("\"") + names[i] + "\" g" + std::to_string(i) + " ";
        }
        text += def + ") )\n";
        text += "time ( style glyphs, bounds ( x 0, y 0, width 200, height 30 ), text \"--:--.---\" )\n";
        DataNode* root = hooks.Load(text);
        window.SetVisible(true);
        for (int i = 0; i < 10; ++i) {
            auto* widget = new ImageTimeWidget();
            window.AddChild(widget, false);
            widget->Eval(root->LastChild());
            widgets.push_back(widget);
        }
    }
    ~Counters()
    {
        window.DeleteChildren();
        device.GetRegisteredTextures().Clear();
        gRenderDevice = nullptr;
    }

    RenderDevice device;
    ui_test::UiHooks hooks;
    WindowWidget window;
    std::vector<ImageTimeWidget*> widgets;
};

void BM_ImageTimeSetTime(benchmark::State& state)
{
    ui_test::GlRecorder gl(ui_test::GlRecorder::Mode::Count);
    Counters counters;
    ImageTimeWidget* widget = counters.widgets.front();
    int ms = 83456;
    const std::uint64_t before = AllocationCount();
    for (auto _ : state) {
        widget->SetTime(ms);
        ms += 17;
    }
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(AllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ImageTimeSetTime);

void BM_TenCountersSetAndDrawn(benchmark::State& state)
{
    ui_test::GlRecorder gl(ui_test::GlRecorder::Mode::Count);
    Counters counters;
    int ms = 1000;
    const std::uint64_t before = AllocationCount();
    for (auto _ : state) {
        for (ImageTimeWidget* widget : counters.widgets) {
            widget->SetTime(ms);
            widget->Draw();
        }
        ms += 16;
    }
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(AllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TenCountersSetAndDrawn);

}  // namespace

BENCHMARK_MAIN();
