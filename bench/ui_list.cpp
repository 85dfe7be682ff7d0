// Lists and keyboard navigation, on a GL table that only counts the calls (the toolkit's own cost).
//
// DrawList/0 and DrawList/1: one DrawContent of a list of 10,000 rows (two text columns, grid
// colours, a scroll bar) 400 x 300 at the top and scrolled to the end; the end may cost at most
// 1.2 x the top (only the visible rows are visited). Counter: gl_calls_per_draw.
// AddChatLine: AddItem of a 200-character chat line with three emotion keys into a list of
// automatic wrap (the oldest rows go at "maxSize" 200); aim 20 us. Counter: rows_per_line.
// Navigate: one move in a 16 x 16 grid of buttons (along a row, across to the next row, back);
// aim 2 us per move.
#include "core/DataNode.h"
#include "device/InputSystem.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/AnchorGrid.h"
#include "ui/ClassFactory.h"
#include "ui/ListWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using ui_test::FontResources;
using ui_test::GlRecorder;
using ui_test::UiHooks;

constexpr int kRows = 10000;
constexpr int kGridSide = 16;

// A window with a list made from data, fonts and hooks in place.
class ListBench {
public:
    explicit ListBench(const char* definition) : fonts("bench_list")
    {
        RegisterWidgetClasses(widgets);
        SetWidgetFactoryMap(&widgets);
        hooks.SetScreen(1024, 768);
        node.ParseText(definition);
        window.SetBounds(0.0f, 0.0f, 1024.0f, 768.0f);
        list = new ListWidget();
        window.AddChild(list, false);
        list->Eval(node.FirstChild());
    }
    ~ListBench() { SetWidgetFactoryMap(nullptr); }

    GlRecorder counting{GlRecorder::Mode::Count};
    FontResources fonts;
    WidgetFactoryMap widgets;
    UiHooks hooks;
    DataNode node{"root"};
    WindowWidget window;
    ListWidget* list = nullptr;
};

void DrawList(benchmark::State& state)
{
    const bool atEnd = state.range(0) != 0;
    ListBench bench("list ( font default, bounds ( x 0, y 0, width 400, height 300 ), rowHeight 16, "
                    "column ( width 70 ), column ( width 30, align right ), scrollBar ( width \"6\" ), "
                    "grid ( color1 \"#FFFFFF20\", color2 \"#00000040\" ) )\n");
    if (!bench.fonts.opened) {
        state.SkipWithError("no fonts");
        return;
    }
    // Rows of the same length at both ends, so that only the visiting differs.
    char narrow[32];
    char16_t text[32];
    for (int i = 0; i < kRows; ++i) {
        const int length = std::snprintf(narrow, sizeof narrow, "Player %05d", i);
        for (int k = 0; k <= length; ++k)
            text[k] = static_cast<char16_t>(narrow[k]);
        const int row = bench.list->AddItem(text);
        bench.list->SetCellText(row, 1, u"1:02.345");
    }
    if (atEnd)
        bench.list->ScrollToEnd();
    bench.list->DrawContent();  // the glyphs are made once
    bench.counting.ResetCount();
    for (auto _ : state)
        bench.list->DrawContent();
    state.counters["gl_calls_per_draw"] =
        static_cast<double>(bench.counting.CallCount()) / static_cast<double>(state.iterations());
}

void AddChatLine(benchmark::State& state)
{
    DataNode icons("emotionIcons");
    icons.ParseText("smile ( emotionImage ( color \"#FFFF00FF\" ), emotions ( \":)\" ) )\n"
                    "frown ( emotionImage ( color \"#0000FFFF\" ), emotions ( \":(\" ) )\n");
    LoadEmotionIcons(&icons);
    ListBench bench("list ( font default, bounds ( x 0, y 0, width 300, height 200 ), rowHeight 16, wrap auto, "
                    "showEmotionIcon, maxSize 200 )\n");
    if (!bench.fonts.opened) {
        state.SkipWithError("no fonts");
        FreeEmotionIcons();
        return;
    }
    // 200 characters: words, three keys, a long name.
    std::u16string line = u"Racer_Number_Nine: nice overtake in the harbour chicane :) but the wall got me on the "
                          u"second lap :( see you at the cliff road, last one buys :) ok? go go go go go go go go";
    line.resize(200, u'!');
    const int before = bench.list->GetRowCount();
    for (int i = 0; i < 10; ++i)
        bench.list->AddItem(line.c_str());
    const double rowsPerLine = static_cast<double>(bench.list->GetRowCount() - before) / 10.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.list->AddItem(line.c_str()));
    state.counters["rows_per_line"] = rowsPerLine;
    FreeEmotionIcons();
}

void Navigate(benchmark::State& state)
{
    GlRecorder counting(GlRecorder::Mode::Count);
    WidgetFactoryMap widgets;
    RegisterWidgetClasses(widgets);
    SetWidgetFactoryMap(&widgets);
    {
        UiHooks hooks;
        hooks.SetScreen(1024, 768);
        std::string text = "window ( id grid, popup modeless, bounds ( x 0, y 0, width 1000, height 700 ), anchorNode ( )";
        char cell[160];
        for (int r = 0; r < kGridSide; ++r) {
            for (int c = 0; c < kGridSide; ++c) {
                std::snprintf(cell, sizeof cell,
                              ", button ( id b%d_%d, bounds ( x %d, y %d, width 50, height 30 ), anchor ( r %d, c %d ) )", r,
                              c, c * 60, 660 - r * 40, r, c);
                text += cell;
            }
        }
        text += " )\n";
        DataNode* root = hooks.Load(text);
        auto* window = new WindowWidget();
        WindowManager* manager = hooks.GetWindowManager();
        if (!manager->LoadTopLevelWindow(root->FirstChild(), window)) {
            delete window;
            state.SkipWithError("the grid did not load");
        } else {
            manager->Draw();
            manager->SetActiveAnchor(window->FindWidget("b0_0"), window->GetAnchorGrid());
            // Right along the row, down, left along it, down; from the last row back up to the top.
            int row = 0;
            int column = 0;
            int step = 1;
            for (auto _ : state) {
                int direction;
                if ((step > 0 && column == kGridSide - 1) || (step < 0 && column == 0)) {
                    direction = row == kGridSide - 1 ? AnchorGrid::kUp : AnchorGrid::kDown;
                    row += direction == AnchorGrid::kUp ? -(kGridSide - 1) : 1;
                    step = -step;
                } else {
                    direction = step > 0 ? AnchorGrid::kRight : AnchorGrid::kLeft;
                    column += step;
                }
                SetControllerNavigation(true);
                if (direction == AnchorGrid::kUp) {
                    // From the last row back to the first in one jump of the benchmark's own.
                    manager->SetActiveAnchor(window->FindWidget("b0_" + std::to_string(column)), window->GetAnchorGrid());
                } else {
                    manager->GetActiveGrid()->Navigate(direction);
                }
                SetControllerNavigation(false);
            }
            Widget* active = manager->GetActiveAnchor();
            const std::string expected = "b" + std::to_string(row) + "_" + std::to_string(column);
            if (!active || active->GetId() != expected)
                state.SkipWithError("the walk went astray");
        }
    }
    SetWidgetFactoryMap(nullptr);
}

BENCHMARK(DrawList)->ArgName("atEnd")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(AddChatLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(Navigate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
