// The garage's preview: showing a car as the garage window does (the shown car's and the racing
// car's CarSpecs, then the car on the lift of the garage stage), and one frame of the preview at
// 1024 x 768 (the lift's update and the stage drawn through the widget), and picking the decal
// location under the pointer among 144 locations of 100 vertices each. Resources from the run
// directory; Mesa.

#include "bench/BenchDevice.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "game/CarStats.h"
#include "platform/Gl.h"
#include "render/MaterialCache.h"
#include "render/Mesh.h"
#include "screens/DecalPick.h"
#include "render/RenderDevice.h"
#include "screens/PreviewWidget.h"
#include "tests/support/TestPaths.h"
#include "world/SceneEnv.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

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
    CreateResourceManager(GameRunPath("/Resource"));
    IdCatalog::Load("Data/id.g");
    CreateDataRoot(GameRunPath("/Resource/Data"));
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

// 144 locations, each a strip of 100 vertices (49 quads) wrapped round the car at its own angle,
// all facing out; the pointer over one of them in the middle of the view.
void PickAmong144Decals(benchmark::State& state)
{
    if (!Preview(state))
        return;
    constexpr int kVertices = 100;
    std::vector<RefPtr<Mesh>> meshes;
    DecalPickTarget targets[kDecalSlotCount];
    for (int slot = 0; slot < kDecalSlotCount; ++slot) {
        std::vector<float> positions;
        std::vector<std::uint16_t> indices;
        for (int v = 0; v < kVertices; ++v) {
            positions.push_back(0.2f * float(v / 2) / float(kVertices / 2) - 0.1f);
            positions.push_back(v % 2 == 0 ? -0.1f : 0.1f);
            positions.push_back(0.0f);
        }
        for (int q = 0; q + 3 < kVertices; q += 2)
            indices.insert(indices.end(), {std::uint16_t(q), std::uint16_t(q + 2), std::uint16_t(q + 3), std::uint16_t(q),
                                           std::uint16_t(q + 3), std::uint16_t(q + 1)});
        MeshGeometryDesc desc;
        desc.format.stride = 3 * sizeof(float);
        desc.format.slots[0] = {2, 0};   // float3 positions
        desc.vertexCount = kVertices;
        desc.indexCount = std::uint32_t(indices.size());
        desc.vertexData = reinterpret_cast<std::uint8_t*>(positions.data());
        desc.indexData = indices.data();
        desc.box = BoundingBox{Vector3{-0.1f, -0.1f, 0.0f}, Vector3{0.1f, 0.1f, 0.0f}};
        auto mesh = RefPtr<Mesh>::Adopt(new Mesh);
        mesh->Init(desc);
        const float angle = 6.2831853f * float(slot) / float(kDecalSlotCount);
        targets[slot] = {mesh.Get(), Matrix4::Translation(Vector3{0.6f * std::cos(angle), 0.4f * std::sin(angle),
                                                                  -0.5f - 0.001f * float(slot)})};
        meshes.push_back(mesh);
    }
    int picked = -1;
    for (auto _ : state) {
        picked = PickDecalSlot(targets, Matrix4::Identity(), 1024.0f, 768.0f, 512.0f + 0.6f * 512.0f, 384.0f);
        benchmark::DoNotOptimize(picked);
    }
    state.counters["picked"] = picked;
}
BENCHMARK(PickAmong144Decals)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
