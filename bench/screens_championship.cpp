// The championship screen over the game's own window definitions, English texts and data, on a
// GL table that only counts the calls, offline, with 48 generated cups of the licence classes the
// screen lists first.
//
// PageChange: the list turned to its next page (wrapping to the first) and a cup of the new page
// picked, which fills its race list and the restrictions panel against the selected car; aim 2 ms.
#include "bench/BenchText.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/StringTable.h"
#include "game/CarStats.h"
#include "game/Championships.h"
#include "game/session/GameSession.h"
#include "screens/champ/ChampRaceListWindow.h"
#include "screens/champ/ChampionshipListWidget.h"
#include "screens/champ/ChampionshipListWindow.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/WidgetClasses.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kCups = 48;
constexpr int kSampleCar = 101;

// The game's id catalogue with kCups championships in place of its own.
std::string CatalogueWithCups(std::string text)
{
    const std::string own = "    1 championship.harbourCup\n";
    std::string cups;
    for (int n = 1; n <= kCups; ++n)
        cups += "    " + std::to_string(n) + " championship.cup" + std::to_string(n) + "\n";
    const std::size_t at = text.find(own);
    if (at != std::string::npos)
        text.replace(at, own.size(), cups);
    return text;
}

// kCups cups of two races each, open to every car, for licence class "none".
std::string Cups()
{
    std::string text = "championship\n    NonTunePart\n        2\n";
    for (int n = 1; n <= kCups; ++n) {
        text += "    cup" + std::to_string(n) + "\n";
        text += "        title str_champ_harbour_cup\n        laps 0\n        series true\n";
        text += "        course\n            harbourLoop\n            harbourLoop\n";
        text += "        ai\n            count 3\n";
        text += "        reward ( gold 3000, silver 2000, bronze 1000 )\n";
        text += "        limited\n            license none\n            drivetrain ( FR )\n";
        text += "            weight\n                800\n                    over\n                2000\n";
    }
    return text;
}

class ChampionshipBench {
public:
    ChampionshipBench()
    {
        fonts = std::make_unique<ui_test::FontResources>(".");
        fs::create_directories("Resource/Data/string");
        fs::copy_file(GameSourcePath("/Asset/Data/string/english.g"), "Resource/Data/string/english.g",
                      fs::copy_options::overwrite_existing);
        std::ofstream(("Resource/Data/id.g")) << CatalogueWithCups(ReadBenchText(GameSourcePath("/Asset/Data/id.g")));
        LoadStringTable("Data/string/english.g");
        IdCatalog::Clear();
        IdCatalog::Load("Data/id.g");
        CreateDataRoot(GameSourcePath("/Asset/Data"));
        delete GetDataRoot()->RemoveChildNamed("championship");
        const std::string cups = Cups();
        loaded = GetDataRoot()->ParseText(cups.c_str()) && LoadChampionships() && GetChampionshipCount() > kCups;
        CarStat stat;
        stat.carId = kSampleCar;
        stat.carClass = 2;
        stat.grade = 100;
        stat.drivetrain = 1;
        stat.mass = 1150.0f;
        stat.power = 234.0f;
        SetCarStat(kSampleCar, stat);
        RegisterWidgetClasses(map);
        ClassFactory::Register(map, "championshipListWindow", &CreateInstance<Widget, ChampionshipListWindow>);
        ClassFactory::Register(map, "championshipListWidget", &CreateInstance<Widget, ChampionshipListWidget>);
        ClassFactory::Register(map, "championshipListItem", &CreateInstance<Widget, ChampionshipListItemWidget>);
        ClassFactory::Register(map, "champRaceListWindow", &CreateInstance<Widget, ChampRaceListWindow>);
        ClassFactory::Register(map, "champRaceListItem", &CreateInstance<Widget, ChampRaceListItemWidget>);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
        uiText = ReadBenchText(GameSourcePath("/Asset/Data/ui.g"));
        hooks.Load(uiText, "client");
        CreateGameSession(nullptr, 0);
        GameSession& session = *GetGameSession();
        session.StartOfflineRace();
        session.Garage().AddOwnedCar(OwnedCar{kSampleCar, 2, 0, 0}, false);
        session.SelectCar(2, 1);
        window = new ChampionshipListWindow();
        if (!hooks.GetWindowManager()->LoadTopLevelWindow(hooks.GetById("championshipListWindow", "championshipListWin"),
                                                          window)) {
            delete window;
            window = nullptr;
            return;
        }
        window->Show();
    }
    ~ChampionshipBench()
    {
        hooks.GetWindowManager()->Clear();
        DestroyGameSession();
        ClearChampionships();
        ClearCarStats();
        DestroyDataRoot();
        IdCatalog::Clear();
        SetWidgetFactoryMap(nullptr);
        ClearStringTable();
        fonts.reset();
    }

    ui_test::GlRecorder counting{ui_test::GlRecorder::Mode::Count};
    std::unique_ptr<ui_test::FontResources> fonts;
    WidgetFactoryMap map;
    ui_test::UiHooks hooks;
    std::string uiText;
    bool loaded = false;
    ChampionshipListWindow* window = nullptr;   // owned by the window manager
};

void PageChange(benchmark::State& state)
{
    ChampionshipBench bench;
    ChampionshipListWidget* list = bench.window ? bench.window->GetList() : nullptr;
    if (!bench.loaded || !list || list->GetPageCount() < 2) {
        state.SkipWithError("no championship pages");
        return;
    }
    // The first item's click, as a player's: the window fills the cup's races and its panel.
    DataNode pick("__none__");
    pick.ParseText("pickChampionship 0");
    for (auto _ : state) {
        if (list->GetPage() + 1 >= list->GetPageCount()) {
            while (list->GetPage() > 0)
                list->PreviousPage();
        } else {
            list->NextPage();
        }
        list->HandleAction(nullptr, pick.FirstChild());
    }
    state.counters["selected"] = list->GetSelectedChampionship();
    state.counters["races"] = bench.window->GetRaceList()->GetItemCountShown();
    state.counters["items"] = list->GetPageSize();
    state.counters["pages"] = list->GetPageCount();
}
BENCHMARK(PageChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
