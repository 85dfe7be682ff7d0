// What drawing the course's core in squares saves: "Course/HarbourLoop/MergeCore.nod" as the build
// makes it (its ground, kerbs and walls in squares of their material's "piece" size, each square
// culled on its own) against the same triangles merged back into one mesh per material (which a
// view culls only whole), paired in one process (bench/Paired.h), on the device (SDL's offscreen
// driver on Mesa; llvmpipe on LP_NUM_THREADS threads).
//
// One call draws the core from every track point round the lap, 1.5 m above it, looking
// along the track:
//   BM_CoursePieces/0  the race's view ahead, 1024 x 768, 45 degrees, 700 m deep;
//   BM_CoursePieces/1  the room mirror's view back, 320 x 80, 20 degrees, 190 m deep (its range
//                      at the default 0.3).
// Counters (Paired.h): ours_ms (in squares) and reference_ms (merged) on the thread's CPU clock,
// ratio and wall_ratio; with LP_NUM_THREADS=0 the shading runs on the timed thread, so the CPU
// ratio holds all of the work and the machine's load moves it least:
//
//     LP_NUM_THREADS=0 bench_world_course_pieces --benchmark_repetitions=5
//
// Also per call: "triangles_ours" and "triangles_reference", what the two sent to the GL.
//
// BM_GroundDrawnLast: the same round of the race's view ahead, the core in squares both times:
// the materials' draw orders as the data gives them (the road and kerbs after the walls and
// boards standing on them, the grass after the road; ours) against every material at order 0
// (reference: by programs and names alone, which puts the grass before the road, so that every
// road pixel is shaded twice). Counter: "ground_materials", those the data draws late.

#include "bench/support/GameResources.h"
#include "bench/Paired.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/MaterialCache.h"
#include "render/Mesh.h"
#include "render/MeshDrawable.h"
#include "render/Node.h"
#include "render/NodeFileLoad.h"
#include "render/RenderDevice.h"
#include "render/RenderQueue.h"
#include "render/StandardMaterial.h"
#include "render/TextureCache.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Shared {
    RenderDevice* device = nullptr;
    Node* pieces = nullptr;  // as the build makes it
    Node* merged = nullptr;  // one mesh per material
    std::vector<Vector3> points;
};

// The node file's form of a mesh's vertex layout.
VertexFormatDesc DescOf(const VertexFormat& format)
{
    VertexFormatDesc desc;
    desc.stride = format.GetStride();
    for (int slot = 0; slot < kVertexSlotCount; ++slot) {
        const VertexFormat::Attribute& a = format.GetAttribute(slot);
        if (!a.enabled)
            continue;
        std::uint32_t kind = kComponentUByte4;
        if (a.type == GL_FLOAT)
            kind = a.components == 2 ? kComponentFloat2 : a.components == 3 ? kComponentFloat3 : kComponentFloat4;
        desc.slots[slot] = {kind, a.offset};
    }
    return desc;
}

// A node holding node's meshes merged into one per material (and vertex layout), as long as the
// merged vertices fit 16-bit indices.
Node* MergePerMaterial(Node& node)
{
    struct Merged {
        const Mesh* first = nullptr;
        std::vector<std::uint8_t> vertices;
        std::vector<std::uint16_t> indices;
        std::uint32_t vertexCount = 0;
        BoundingBox box = BoundingBox::Empty();
    };
    std::map<std::pair<Material*, std::uint32_t>, Merged> byMaterial;
    std::vector<std::pair<Material*, std::uint32_t>> order;
    for (int i = 0; i < node.GetMeshCount(); ++i) {
        const Mesh* mesh = node.GetMesh(i)->GetMesh();
        Material* material = node.GetMesh(i)->GetMaterial();
        if (!mesh || !material)
            continue;
        const auto key = std::make_pair(material, mesh->GetFormat().GetStride());
        Merged& merged = byMaterial[key];
        if (!merged.first) {
            merged.first = mesh;
            order.push_back(key);
        }
        const std::uint32_t base = merged.vertexCount;
        const std::uint32_t stride = mesh->GetFormat().GetStride();
        merged.vertices.insert(merged.vertices.end(), mesh->GetVertexData(),
                               mesh->GetVertexData() + std::size_t(mesh->GetVertexCount()) * stride);
        for (std::uint32_t k = 0; k < mesh->GetIndexCount(); ++k)
            merged.indices.push_back(std::uint16_t(base + mesh->GetIndexData()[k]));
        merged.vertexCount += mesh->GetVertexCount();
        merged.box = BoundingBox::Union(merged.box, mesh->GetBox());
    }
    auto* out = new Node;
    for (const auto& key : order) {
        Merged& merged = byMaterial[key];
        if (merged.vertexCount > 0xFFFF)
            return nullptr;
        MeshGeometryDesc desc;
        desc.format = DescOf(merged.first->GetFormat());
        desc.box = merged.box;
        desc.vertexCount = merged.vertexCount;
        desc.vertexData = merged.vertices.data();
        desc.indexCount = std::uint32_t(merged.indices.size());
        desc.indexData = merged.indices.data();
        auto* mesh = new Mesh;
        if (!mesh->Init(desc))
            return nullptr;
        out->AddMesh(mesh, key.first);
        mesh->Release();
    }
    return out;
}

Shared* Prepare()
{
    static Shared* shared = nullptr;
    if (shared)
        return shared->merged ? shared : nullptr;
    shared = new Shared;
    shared->device = OpenGameResources(kWidth, kHeight, kBenchDrawing);
    if (!shared->device)
        return nullptr;
    shared->pieces = LoadNode("Course/HarbourLoop/MergeCore.nod");
    if (!shared->pieces)
        return nullptr;
    for (int i = 1;; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "trackpoint%d", i);
        const Locator* locator = shared->pieces->FindLocator(name);
        if (!locator)
            break;
        shared->points.push_back(locator->transform.GetTranslation());
    }
    if (shared->points.size() < 2)
        return nullptr;
    shared->merged = MergePerMaterial(*shared->pieces);
    return shared->merged ? shared : nullptr;
}

// Draws node's opaque and decal meshes from every track point; the triangles sent.
std::uint32_t DrawRound(Shared& shared, Node& node, bool mirror)
{
    const FrameStats before = shared.device->CurrentFrameStats();
    const int width = mirror ? 320 : kWidth;
    const int height = mirror ? 80 : kHeight;
    const Matrix4 projection = mirror ? Matrix4::Perspective(20.0f * 3.14159265f / 180.0f, 4.0f, 0.1f, 190.0f)
                                      : Matrix4::Perspective(0.785f, 4.0f / 3.0f, 0.1f, 700.0f);
    RefPtr<Camera> camera = RefPtr<Camera>::Adopt(
        new Camera(Vector3(), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), projection));
    RenderQueue queue;
    queue.SetCamera(camera.Get());
    gl.Viewport(0, 0, width, height);
    // The clears cover the view alone, as the mirror's do in the race.
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(0, 0, width, height);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthMask(GL_TRUE);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadMatrixf(projection.m);
    gl.MatrixMode(GL_MODELVIEW);
    const std::size_t count = shared.points.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Vector3 here = shared.points[i];
        const Vector3 ahead = (shared.points[(i + 1) % count] - here).Normalized();
        camera->SetPosition(here + Vector3(0.0f, 0.0f, 1.5f));
        camera->SetDirection(mirror ? -ahead : ahead);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        queue.Reset();
        node.Submit(queue, camera->GetViewMatrix());
        queue.Flush(RenderQueue::kOpaque, RenderQueue::kSortMaterial);
        queue.Flush(RenderQueue::kDecal, RenderQueue::kSortMaterial);
    }
    gl.Disable(GL_SCISSOR_TEST);
    gl.Finish();
    return shared.device->CurrentFrameStats().triangles - before.triangles;
}

void BM_CoursePieces(benchmark::State& state)
{
    Shared* shared = Prepare();
    if (!shared) {
        state.SkipWithError("no GL device, course core or track points");
        return;
    }
    const bool mirror = state.range(0) == 1;
    std::uint32_t ours = 0, reference = 0;
    RunPaired(
        state, [&] { ours = DrawRound(*shared, *shared->pieces, mirror); },
        [&] { reference = DrawRound(*shared, *shared->merged, mirror); });
    state.counters["triangles_ours"] = double(ours);
    state.counters["triangles_reference"] = double(reference);
}
BENCHMARK(BM_CoursePieces)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The distinct materials of node's meshes.
std::vector<Material*> MaterialsOf(Node& node)
{
    std::vector<Material*> found;
    for (int i = 0; i < node.GetMeshCount(); ++i) {
        Material* material = node.GetMesh(i)->GetMaterial();
        if (material && std::find(found.begin(), found.end(), material) == found.end())
            found.push_back(material);
    }
    return found;
}

void BM_GroundDrawnLast(benchmark::State& state)
{
    Shared* shared = Prepare();
    const std::vector<Material*> materials = shared ? MaterialsOf(*shared->pieces) : std::vector<Material*>();
    std::vector<int> dataOrders;
    int ground = 0;
    for (Material* material : materials) {
        dataOrders.push_back(material->GetDrawOrder());
        ground += material->GetDrawOrder() > 0;
    }
    if (ground == 0) {
        state.SkipWithError("no GL device, course core or ground drawn last");
        return;
    }
    auto setOrders = [&](bool fromData) {
        for (std::size_t i = 0; i < materials.size(); ++i)
            materials[i]->SetDrawOrder(fromData ? dataOrders[i] : 0);
    };
    RunPaired(
        state, [&] { setOrders(true); DrawRound(*shared, *shared->pieces, false); },
        [&] { setOrders(false); DrawRound(*shared, *shared->pieces, false); });
    setOrders(true);
    state.counters["ground_materials"] = double(ground);
}
BENCHMARK(BM_GroundDrawnLast)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
