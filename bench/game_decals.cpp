// The car's number and sponsor decals painted into a 512 x 512 body picture as a car's loading
// does it: the sample car's number (its plate sheet) and its two sponsors, read once from the run
// directory's resources; each iteration paints all three into a fresh copy of the picture.

#include "car/looks/CarDecal.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "render/Image.h"
#include "tests/support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void NumberAndTwoSponsorsInto512(benchmark::State& state)
{
    CreateResourceManager(GameRunPath("/Resource"));
    IdCatalog::Load("Data/id.g");
    CreateDataRoot(GameRunPath("/Resource/Data"));
    const DataNode* car = GetDataRoot() ? GetDataRoot()->Find("car.sample") : nullptr;
    const DataNode* list = car ? car->FindChild("carDecal") : nullptr;
    if (!list) {
        state.SkipWithError("no sample car decals in the run directory");
        return;
    }
    DecalFactoryMap factory;
    std::vector<std::unique_ptr<CarDecal>> decals;
    for (const DataNode* node = list->FirstChild(); node; node = node->Next()) {
        std::unique_ptr<CarDecal> decal(factory.Create(node->GetInt("type", 0)));
        if (!decal)
            continue;
        decal->SetValue(decal->GetKind() == CarDecal::kNumberKind ? 7
                                                                   : IdCatalog::IdOf("sponsor", node->GetString("sponsor", "")));
        decal->Load(car, node);
        // The layout is the 256 texture's: twice as far in on the 512 picture.
        decal->SetRect(decal->GetLeft() * 2, decal->GetTop() * 2, decal->GetWidth() * 2, decal->GetHeight() * 2);
        decals.push_back(std::move(decal));
    }
    Image blank;
    blank.Init(512, 512, 1, 1, IF_RGBA);
    Image body;
    int painted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        body = blank;
        state.ResumeTiming();
        painted = 0;
        for (const auto& decal : decals)
            painted += decal->Blend(&body, "sample") ? 1 : 0;
        benchmark::DoNotOptimize(body.info.data);
    }
    state.counters["painted"] = painted;
    DestroyDataRoot();
    IdCatalog::Clear();
}
BENCHMARK(NumberAndTwoSponsorsInto512)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
