// The shop lists and the maker selector, on no device at all (drawables are only built).
//
// FillList/N: a list emptied and filled with N buttons, laid out and its page buttons set; aim
// 5 ms for 200.
// TurnPage: one "next" or "prev" of a list of 200; aim 1 ms.
// ScrollFrame: one frame of a running scroll of the 38 part categories; aim 50 us.
#include "core/DataNode.h"
#include "screens/lists/MakerListWidget.h"
#include "screens/lists/NewListWindow.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/WidgetClasses.h"
#include "ui/WidgetDrawable.h"
#include "ui/WindowManager.h"

#include <benchmark/benchmark.h>

namespace {

// The class names must match those registered in ShopsBench, and the ids grid, host and makers are
// the ones its constructor looks up. The grid has 3 * 4 = 12 cells.
const char kUi[] = R"(client
    newCarListWindow
        id grid
        bounds ( x 0, y 0, width 400, height 300 )
        rows 3
        cols 4
        anchorNode ( )
        button ( id prev, action ( prev ) )
        button ( id next, action ( next ) )
    window
        id host
        bounds ( x 0, y 0, width 400, height 600 )
        makerList ( id makers, type part, bounds ( x 0, y 0, width 160, height 400 ), displayButton 9 )
)";

// Holds the two widgets under test, each in its own top-level window, and one drawable shared by
// all the list's buttons.
class ShopsBench {
public:
    ShopsBench()
    {
        RegisterWidgetClasses(map);
        ClassFactory::Register(map, "newCarListWindow", &CreateInstance<Widget, NewCarListWindow>);
        ClassFactory::Register(map, "makerList", &CreateInstance<Widget, MakerListWidget>);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
        hooks.Load(kUi, "client");
        list = new NewCarListWindow();
        hooks.GetWindowManager()->LoadTopLevelWindow(hooks.GetById("newCarListWindow", "grid"), list);
        auto* host = new WindowWidget();
        hooks.GetWindowManager()->LoadTopLevelWindow(hooks.GetById("window", "host"), host);
        makers = dynamic_cast<MakerListWidget*>(host->FindWidget("makers"));
        makers->BuildPartButtons(0);
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        plate = new ColorDrawable(grey);
    }
    // The windows are cleared while the factory map is still set, and the map is unset before the
    // member is destroyed.
    ~ShopsBench()
    {
        plate->Release();
        hooks.GetWindowManager()->Clear();
        SetWidgetFactoryMap(nullptr);
    }
    // Clearing first keeps repeated calls from piling up buttons: Fill(50) leaves ids 1 to 50 each
    // time. The page buttons are updated last, once the layout is done.
    void Fill(int count)
    {
        list->Clear();
        for (int i = 0; i < count; ++i)
            list->AddDrawableButton(i + 1, plate, NewListWindow::kUnlocked, "pick", nullptr, nullptr);
        list->LayoutButtons();
        list->UpdatePageButtons();
    }

    WidgetFactoryMap map;
    ui_test::UiHooks hooks;
    NewCarListWindow* list = nullptr;
    MakerListWidget* makers = nullptr;
    WidgetDrawable* plate = nullptr;
};

// The first pass fills an empty list; later passes also pay for clearing the buttons of the pass
// before.
void FillList(benchmark::State& state)
{
    ShopsBench bench;
    for (auto _ : state)
        bench.Fill(static_cast<int>(state.range(0)));
}
BENCHMARK(FillList)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

void TurnPage(benchmark::State& state)
{
    ShopsBench bench;
    bench.Fill(200);
    bool forward = true;
    for (auto _ : state) {
        if (forward)
            bench.list->NextPage();
        else
            bench.list->PrevPage();
        // Turns round at either end: forward until the next button is hidden, then back until the
        // first column is 0 again, so the loop keeps turning pages however long it runs.
        if (bench.list->GetFirstColumn() == 0 || !bench.list->GetNextButton()->IsVisible())
            forward = !forward;
    }
}
BENCHMARK(TurnPage)->Unit(benchmark::kMicrosecond);

void ScrollFrame(benchmark::State& state)
{
    ShopsBench bench;
    MakerListWidget* makers = bench.makers;
    const int first = makers->GetLeadingDummies();
    // Takes as many dummies at the end as at the start. With 4 at each end of 38 categories there
    // would be 46 buttons, and the real ones would run from 4 to 41.
    const int last = makers->GetButtonCount() - first - 1;
    for (auto _ : state) {
        // When a scroll has ended, a new one to the opposite end starts, so the updates timed here
        // have a scroll to advance.
        if (!makers->IsScrolling())
            makers->SelectMakerAt(makers->GetSelectedIndex() == first ? last : first);
        makers->Update(1);
    }
}
BENCHMARK(ScrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
