// The race display's labels in the interface's batch, old against new in one process
// (bench/Paired.h): forty labels of ten characters with a drop shadow, as the clock, the
// standings and the gauges show them, unchanged from frame to frame.
//
//     bench_ui_label_text --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
//
// BM_UnchangedLabels: ours is each label's TextDrawable drawing, which hands the batch the glyph
// quads it laid out in the last frame; the reference lays the same two layers out again with
// Font::DrawText, as every frame did before. Both hand their quads to a batch whose empty clip
// cuts every one away, so only the work before the batch differs. Counters from bench/Paired.h.

#include "bench/BenchFonts.h"
#include "bench/Paired.h"
#include "core/MathGeometry.h"
#include "platform/Gl.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/UiBatch.h"
#include "ui/TextDrawable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLabels = 40;

// The game's "default" font on the text benchmarks' device, opened once; null without either.
Font* DefaultFont()
{
    static Font* font = [] {
        Font* opened = OpenBenchFontDevice() ? GetFont("default") : nullptr;
        return opened && opened->HasFace() ? opened : nullptr;
    }();
    if (font) {
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
    }
    return font;
}

// A batch whose clip is empty: every quad handed to it is cut away, so nothing is drawn.
void BeginEmptyBatch()
{
    const float nothing[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    SetUiBatchClip(nothing);
    BeginUiBatch();
}

void EndEmptyBatch()
{
    EndUiBatch();
    SetUiBatchClip(nullptr);
}

void BM_UnchangedLabels(benchmark::State& state)
{
    Font* font = DefaultFont();
    if (!font) {
        state.SkipWithError("no device or fonts");
        return;
    }
    const float white[4] = {1, 1, 1, 1};
    std::vector<std::unique_ptr<TextDrawable>> labels;
    std::vector<Rect> places;
    for (int i = 0; i < kLabels; ++i) {
        const std::string text = "Lap " + std::to_string(i) + " 01:2" + std::to_string(i % 10);
        labels.push_back(std::make_unique<TextDrawable>(font, white, std::u16string(text.begin(), text.end()),
                                                        TextDrawable::kAlignLeft | TextDrawable::kAlignMiddle));
        labels.back()->SetShadow(TextDrawable::kShadowDrop);
        places.emplace_back(8.0f + float(i % 4) * 250.0f, 700.0f - float(i / 4) * 24.0f, 240.0f + float(i % 4) * 250.0f,
                            722.0f - float(i / 4) * 24.0f);
    }
    // The labels lay out once, as in the frame before.
    BeginEmptyBatch();
    for (int i = 0; i < kLabels; ++i)
        labels[std::size_t(i)]->Draw(places[std::size_t(i)]);
    EndEmptyBatch();
    const float* shade = TextDrawable::ShadowColorFor(white);
    const float px = gRenderDevice->GetUiScaleX(), py = gRenderDevice->GetUiScaleY();
    RunPaired(
        state,
        [&] {
            BeginEmptyBatch();
            for (int i = 0; i < kLabels; ++i)
                labels[std::size_t(i)]->Draw(places[std::size_t(i)]);
            EndEmptyBatch();
        },
        [&] {
            BeginEmptyBatch();
            for (int i = 0; i < kLabels; ++i) {
                const std::u16string& text = labels[std::size_t(i)]->GetShownText();
                const Rect& r = places[std::size_t(i)];
                const float y = r.min.y + font->GetDescender() + (r.Height() - font->GetLineHeight()) * 0.5f;
                font->DrawText(r.min.x + px, y - py, text.data(), int(text.size()), shade);
                font->DrawText(r.min.x, y, text.data(), int(text.size()), white);
            }
            EndEmptyBatch();
        });
}
BENCHMARK(BM_UnchangedLabels)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
