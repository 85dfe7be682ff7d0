// Loading a 50-node model from a ".nod" file on the device (SDL's offscreen driver on Mesa
// unless SDL_VIDEODRIVER says otherwise).
//
// The model: 50 mesh groups of one instance each (50 child nodes), each group one mesh of 529
// vertices (position, normal, tangent, binormal, one texture set: 56 bytes) and 968 triangles,
// five shared materials; the file is about 1.8 MB.
//
// BM_LoadNodeCold: the node cache emptied before each load: map, read, build (50 meshes
// uploaded into buffers of their own), copy to the requester. Milliseconds per load.
// BM_LoadNodeWarm: the master is cached: the request is a copy of it (static meshes shared).
// BM_ReadNodeRecord: the reader alone over the image in memory (no GL work).

#include "core/FileSystem.h"
#include "core/ResourceManager.h"
#include "platform/Gl.h"
#include "platform/Window.h"
#include "render/Material.h"
#include "render/Node.h"
#include "render/NodeFile.h"
#include "render/NodeFileLoad.h"
#include "render/RenderDevice.h"
#include "render/StandardMaterial.h"

#include "bench/BenchDevice.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kGroups = 50;
constexpr int kGrid = 23;  // vertices per side of each mesh's grid
constexpr const char* kModelPath = "Bench/model.nod";

RenderDevice* device = nullptr;
std::vector<std::uint8_t> image;

// One shared material per name, made once: the benchmark measures nodes, not materials.
class SharedMaterials : public NodeResources {
public:
    ~SharedMaterials() override
    {
        for (Material* material : made)
            material->Release();
    }
    Material* GetMaterial(const char* name) override
    {
        for (Material* material : made) {
            if (material->GetName() == name) {
                material->AddRef();
                return material;
            }
        }
        auto* material = new StandardMaterial;
        material->SetName(name);
        made.push_back(material);
        material->AddRef();
        return material;
    }
    Texture* LoadTexture(const char*, bool) override { return nullptr; }
    Texture* LoadLightmapTexture(const char*) override { return nullptr; }

    std::vector<Material*> made;
};
SharedMaterials* materials = nullptr;

// A grid mesh of kGrid x kGrid vertices in the layout of text meshes with one texture set.
void MakeGrid(std::vector<float>& vertices, std::vector<std::uint16_t>& indices)
{
    for (int y = 0; y < kGrid; ++y) {
        for (int x = 0; x < kGrid; ++x) {
            const float u = float(x) / float(kGrid - 1), v = float(y) / float(kGrid - 1);
            const float vertex[14] = {u, v, 0.1f * u * v, 0, 0, 1, 1, 0, 0, 0, 1, 0, u, v};
            vertices.insert(vertices.end(), vertex, vertex + 14);
        }
    }
    for (int y = 0; y + 1 < kGrid; ++y) {
        for (int x = 0; x + 1 < kGrid; ++x) {
            const auto i = std::uint16_t(y * kGrid + x);
            const std::uint16_t quad[6] = {i, std::uint16_t(i + 1), std::uint16_t(i + kGrid + 1),
                                           i, std::uint16_t(i + kGrid + 1), std::uint16_t(i + kGrid)};
            indices.insert(indices.end(), quad, quad + 6);
        }
    }
}

bool WriteModel()
{
    std::vector<float> vertices;
    std::vector<std::uint16_t> indices;
    MakeGrid(vertices, indices);
    NodeRecord record;
    for (int g = 0; g < kGroups; ++g) {
        MeshGroupRecord group;
        group.materials.push_back({"material.bench." + std::to_string(g % 5), ""});
        MeshRecord mesh;
        mesh.materialIndex = 0;
        MeshGeometryDesc& geometry = mesh.geometry;
        geometry.format.stride = 56;
        geometry.format.slots[kSlotPosition] = {kComponentFloat3, 0};
        geometry.format.slots[kSlotNormal] = {kComponentFloat3, 12};
        geometry.format.slots[kSlotTangent] = {kComponentFloat3, 24};
        geometry.format.slots[kSlotBinormal] = {kComponentFloat3, 36};
        geometry.format.slots[kSlotTexCoord0] = {kComponentFloat2, 48};
        geometry.box = BoundingBox(Vector3(0, 0, 0), Vector3(1, 1, 0.1f));
        geometry.vertexCount = kGrid * kGrid;
        geometry.vertexData = reinterpret_cast<std::uint8_t*>(vertices.data());
        geometry.indexCount = std::uint32_t(indices.size());
        geometry.indexData = indices.data();
        group.meshes.push_back(mesh);
        group.instances.push_back(Matrix4::Translation(Vector3(float(g % 10), float(g / 10), 0)));
        record.groups.push_back(group);
    }
    std::filesystem::create_directories("bench_node/Bench");
    return record.Write(image) && record.Save("bench_node/Bench/model.nod");
}

bool Open()
{
    if (device)
        return true;
    device = OpenBenchDevice<RenderDevice>(1024, 768);
    if (!device)
        return false;
    gRenderDevice = device;
    CreateResourceManager("bench_node");
    materials = new SharedMaterials;
    SetNodeResources(materials);
    return WriteModel();
}

void BM_LoadNodeCold(benchmark::State& state)
{
    if (!Open()) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        device->GetNodeCache().Clear();
        Node* node = LoadNode(kModelPath);
        benchmark::DoNotOptimize(node->GetChildCount());
        node->Release();
        gl.Finish();  // the uploads are part of the load
    }
    state.counters["children"] = double(kGroups);
}
BENCHMARK(BM_LoadNodeCold)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadNodeWarm(benchmark::State& state)
{
    if (!Open()) {
        state.SkipWithError("no device");
        return;
    }
    LoadNode(kModelPath)->Release();  // the master stays in the cache
    for (auto _ : state) {
        Node* node = LoadNode(kModelPath);
        benchmark::DoNotOptimize(node->GetChildCount());
        node->Release();
    }
}
BENCHMARK(BM_LoadNodeWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadNodeRecord(benchmark::State& state)
{
    if (!Open()) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        NodeRecord record;
        benchmark::DoNotOptimize(record.Load(image.data(), image.size()));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(image.size()));
}
BENCHMARK(BM_ReadNodeRecord)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
