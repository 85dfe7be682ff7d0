// The race room's car icon: the sample car drawn from the side into its 256 x 64 icon on the GL
// device (Mesa), as a seat's car change does. Warm: the car's data, meshes and textures already
// in the device's caches (a second player with the same car); cold: the caches emptied before
// each icon (the first car of its kind the room sees). Each icon is waited for (glFinish).
// Resources from the run directory.
#include "bench/BenchDevice.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "game/CarIcon.h"
#include "platform/Gl.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureCache.h"
#include "tests/support/TestPaths.h"
#include "world/ScenePhysics.h"

#include <benchmark/benchmark.h>

namespace {

constexpr std::uint32_t kSampleCar = 101;

RenderDevice* Ready(benchmark::State& state)
{
    static RenderDevice* ready = nullptr;
    if (ready)
        return ready;
    RenderDevice* device = OpenBenchDevice<RenderDevice>(320, 240);
    if (!device) {
        state.SkipWithError("no GL device");
        return nullptr;
    }
    gRenderDevice = device;
    if (!GetPhysicsSdk())
        CreatePhysicsSdk();
    RegisterStandardMaterialClass();
    CreateResourceManager(GameRunPath("/Resource"));
    IdCatalog::Load("Data/id.g");
    CreateDataRoot(GameRunPath("/Resource/Data"));
    device->CreateProgramCache();
    CreateBuiltInTextures(*device);
    ready = device;
    return ready;
}

void RenderCarIconBench(benchmark::State& state)
{
    RenderDevice* device = Ready(state);
    if (!device)
        return;
    const bool cold = state.range(0) != 0;
    // One icon first: the shaders compiled, and the caches warm for the warm case.
    if (Texture* first = RenderCarIcon(kSampleCar, nullptr, nullptr))
        first->Release();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            device->ClearCaches();
            state.ResumeTiming();
        }
        Texture* icon = RenderCarIcon(kSampleCar, nullptr, nullptr);
        gl.Finish();
        if (!icon) {
            state.SkipWithError("no icon");
            return;
        }
        icon->Release();
    }
}
BENCHMARK(RenderCarIconBench)->Name("RenderCarIcon")->Arg(0)->Arg(1)->ArgName("cold")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
