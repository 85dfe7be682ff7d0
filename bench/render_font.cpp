// Text on the device: drawing cached glyphs, rendering new ones, measuring, whole-string pictures.
//
//     bench_render_font           (SDL's offscreen driver unless SDL_VIDEODRIVER says; needs the
//                                  "resources" target built: the fonts of build/run/Resource)
//
// BM_DrawGlyphs: one frame of 5,000 glyphs (100 lines of 50, Latin and Hangul mixed) from a warm
// glyph cache at 1024 x 768, glFinish included, so llvmpipe's drawing counts.
// BM_FirstHangulGlyphs: the hitch of 2,000 distinct Hangul syllables rendered for the first time
// (FreeType rendering and one small texture upload each), the glyph cache emptied before each run.
// BM_HitTest: measuring a 50-character line.
// BM_RasterizeLine: a 30-character line with a 2-pixel outline into one picture and its texture.
// BM_OutlinedNumbers: the mini-map's twelve car numbers (1 to 12, black outlined in white) in the
// interface's batch, glFinish included (no clear: the text's own cost): Arg(0) lays each as five copies (four outline copies
// and the text), Arg(1) as its composed outlined string, one quad. Counter quads: per frame.

#include "core/DataRoot.h"
#include "core/ResourceManager.h"
#include "platform/Gl.h"
#include "platform/Window.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/TextRasterizer.h"
#include "render/Texture.h"
#include "render/UiBatch.h"
#include "tests/support/TestPaths.h"

#include "bench/BenchFonts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

RenderDevice* device = nullptr;
Font* font = nullptr;

bool OpenDevice()
{
    if (device)
        return font != nullptr;
    device = OpenBenchFontDevice();
    if (!device)
        return false;
    font = GetFont("default");
    gl.Viewport(0, 0, 1024, 768);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(0, 1024, 0, 768, -1, 1);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return font->HasFace();
}

// 50 characters: Latin with a few Hangul syllables, as a mixed UI line reads.
const std::u16string kLine = u"Lap 3/5  Best 01:23.456  \uD55C\uAD6D\uC5B4 Player_Name  Speed 214 km/h ";

void BM_DrawGlyphs(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no device or fonts");
        return;
    }
    const float white[4] = {1, 1, 1, 1};
    const std::u16string line = kLine.substr(0, 50);
    for (auto _ : state) {
        gl.Clear(GL_COLOR_BUFFER_BIT);
        for (int row = 0; row < 100; ++row)
            font->DrawText(4.0f, 760.0f - 7.5f * static_cast<float>(row), line.data(), 50, white);
        gl.Finish();
    }
    state.counters["glyphs"] = 5000;
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawGlyphs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OutlinedNumbers(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no device or fonts");
        return;
    }
    const bool composed = state.range(0) == 1;
    const float white[4] = {1, 1, 1, 1};
    const float black[4] = {0, 0, 0, 1};
    std::u16string numbers[12];
    for (int n = 0; n < 12; ++n) {
        const std::string digits = std::to_string(n + 1);
        numbers[n].assign(digits.begin(), digits.end());
    }
    long quads = 0;
    TakeUiBatchCounts();
    for (auto _ : state) {
        BeginUiBatch();
        for (int n = 0; n < 12; ++n) {
            const float x = 40.0f + 13.0f * static_cast<float>(n), y = 200.0f + 7.0f * static_cast<float>(n % 5);
            const int length = static_cast<int>(numbers[n].size());
            if (composed) {
                font->DrawOutlinedText(x, y, numbers[n].data(), length, white);
                continue;
            }
            for (int k = 0; k < 4; ++k)
                font->DrawText(x + ((k & 1) ? 1.0f : -1.0f), y + ((k & 2) ? 1.0f : -1.0f), numbers[n].data(), length,
                               white);
            font->DrawText(x, y, numbers[n].data(), length, black);
        }
        EndUiBatch();
        gl.Finish();
        quads += TakeUiBatchCounts().quads;
    }
    state.counters["quads"] = static_cast<double>(quads) / static_cast<double>(std::max<long>(1, state.iterations()));
}
BENCHMARK(BM_OutlinedNumbers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FirstHangulGlyphs(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no device or fonts");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        font->Resize(1.0f);  // empties the glyph cache
        state.ResumeTiming();
        for (char16_t c = 0xAC00; c < 0xAC00 + 2000; ++c)
            benchmark::DoNotOptimize(font->GetGlyph(c));
        gl.Finish();
    }
    state.counters["glyphs"] = 2000;
}
BENCHMARK(BM_FirstHangulGlyphs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_HitTest(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no device or fonts");
        return;
    }
    const std::u16string line = kLine.substr(0, 50);
    float size[2];
    for (auto _ : state)
        benchmark::DoNotOptimize(font->HitTest(line.c_str(), 300.0f, size));
}
BENCHMARK(BM_HitTest);

void BM_RasterizeLine(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no device or fonts");
        return;
    }
    TextRasterizer raster("Font/2002.ttf", 24, 2);
    const std::u16string line = kLine.substr(0, 30);
    for (auto _ : state) {
        raster.Render(line.c_str());
        raster.GetTexture()->Release();  // the caller's
    }
}
BENCHMARK(BM_RasterizeLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
