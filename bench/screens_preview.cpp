// The garage's preview: showing a car as the garage window does (the shown car's and the racing
// car's CarSpecs, then the car on the lift of the garage stage), and one frame of the preview at
// 1024 x 768 (the lift's update and the stage drawn through the widget). Resources from the run
// directory; Mesa.

#include "bench/BenchDevice.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "game/CarStats.h"
#include "platform/Gl.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "screens/PreviewWidget.h"
#include "world/SceneEnv.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

constexpr int kSampleCar = 101;

PreviewWidget* Preview(benchmark::State& state)
{
    static std::unique_ptr<PreviewWidget> preview;
    if (preview)
        return preview.get();
    RenderDevice* device = OpenBenchDevice<RenderDevice>(1024, 768);
    if (!device) {
        state.SkipWithError("no GL device");
        return nullptr;
    }
    gRenderDevice = device;
    CreatePhysicsSdk();
    RegisterStandardMaterialClass();
    CreateResourceManager(GAME_RUN_DIR "/Resource");
    IdCatalog::Load("Data/id.g");
    CreateDataRoot(GAME_RUN_DIR "/Resource/Data");
    DataNode root("__none__");
    const char* text = "preview ( id preview, bounds ( x 0, y 0, width 1024, height 768 ), rotationSpeed 0.01, "
                       "initAngVel 0.5 )";
    root.ParseBuffer(text, std::strlen(text));
    preview = std::make_unique<PreviewWidget>();
    preview->Eval(root.FirstChild());
    preview->SetVisible(true);
    preview->SetGarageStage("garage.Garage01");
    return preview.get();
}

void ShowCarAsTheGarageDoes(benchmark::State& state)
{
    PreviewWidget* preview = Preview(state);
    if (!preview)
        return;
    for (auto _ : state) {
        const CarSpec shown(kSampleCar, false);
        const CarSpec racing(kSampleCar, false);
        benchmark::DoNotOptimize(shown.grade + racing.grade);
        if (!preview->ShowShownCar(0, kSampleCar)) {
            state.SkipWithError("the car was not shown");
            return;
        }
    }
}
BENCHMARK(ShowCarAsTheGarageDoes)->Unit(benchmark::kMillisecond);

void PreviewFrame(benchmark::State& state)
{
    PreviewWidget* preview = Preview(state);
    if (!preview)
        return;
    preview->ShowShownCar(0, kSampleCar);
    for (auto _ : state) {
        preview->Update(16);
        preview->Draw();
        gl.Finish();
    }
}
BENCHMARK(PreviewFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
