// What a pixel of car paint costs: a square of the dealer car's body material ("material.car.body",
// "reflect" .25) filling a 1024 x 768 picture, drawn through the world pass as the race draws
// the cars, with the cheap paint of the lowest detail (the surroundings' three colours worked out
// at the vertices, Shader/ReflectionLow_DC_SC.vfp; ours) against the cube-mapped paint of every
// other detail (Shader/Reflection_DC_SC.vfp; reference), the course's static map standing in
// for the reflection texture. Paired in one process (bench/Paired.h); the counters ours_ns_pixel
// and reference_ns_pixel give the CPU time per pixel drawn. With LP_NUM_THREADS=0 the shading
// runs on the timed thread:
//
//     LP_NUM_THREADS=0 bench_game_car_paint --benchmark_repetitions=5

#include "bench/Paired.h"
#include "bench/support/GameResources.h"
#include "game/CarReflectionMaps.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/Image.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/Node.h"
#include "render/Texture.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kFrames = 4;  // pictures per call

struct Shared {
    RenderDevice* device = nullptr;
    SceneEnv* cheap = nullptr;
    SceneEnv* mapped = nullptr;
    RefPtr<Camera> camera;
    RefPtr<Texture> cube;
};

// A square facing the camera that fills the picture, with its own clone of the body's material.
SceneEnv* PaintedScene(RenderDevice& device, bool cheap)
{
    MeshBuilder builder;
    builder.SetNormal(Vector3(0.0f, -0.3f, 1.0f).Normalized());
    builder.AddVertex(-4.0f, -3.0f, 0.0f);
    builder.AddVertex(4.0f, -3.0f, 0.0f);
    builder.AddVertex(4.0f, 3.0f, 0.0f);
    builder.AddVertex(-4.0f, 3.0f, 0.0f);
    auto* mesh = new Mesh;
    if (!builder.Build(*mesh, kPrimitiveQuads))
        return nullptr;
    auto* node = new Node();
    RefPtr<Material> body = RefPtr<Material>::Adopt(device.GetMaterial("material.car.body"));
    Material* own = body->Clone();
    node->AddMesh(mesh, own);
    own->Release();
    mesh->Release();
    if (cheap && UseLowDetailPaint(node) != 1)
        return nullptr;
    SceneEnv* scene = SceneEnv::Create(0.0f);
    if (!scene)
        return nullptr;
    scene->CreateEntity(kEntityGroupZero)->SetNode(node);
    node->Release();
    return scene;
}

Shared* Prepare()
{
    static Shared* shared = nullptr;
    if (shared)
        return shared->cheap && shared->mapped ? shared : nullptr;
    shared = new Shared;
    shared->device = OpenGameResources(kWidth, kHeight, kBenchRace);  // a scene needs the physics SDK
    if (!shared->device)
        return nullptr;
    // A sky-like cube: blue above, pale sides, grey below.
    std::vector<std::uint8_t> texels;
    constexpr int kFace = 128;
    for (int face = 0; face < kCubeFaces; ++face)
        for (int i = 0; i < kFace * kFace; ++i) {
            const std::uint8_t shade = std::uint8_t(120 + (i % kFace) / 2);
            texels.insert(texels.end(), face == 4   ? std::initializer_list<std::uint8_t>{230, 140, 60}
                                        : face == 5 ? std::initializer_list<std::uint8_t>{90, 90, 90}
                                                    : std::initializer_list<std::uint8_t>{shade, shade, shade});
        }
    ImageInfo info;
    info.SetDefaults();
    info.format = IF_RGB;
    info.width = info.height = kFace;
    info.faces = kCubeFaces;
    info.data = texels.data();
    shared->cube = RefPtr<Texture>::Adopt(new Texture);
    shared->cube->SetImage("benchCube", &info, false);
    shared->device->SetEnvironmentCubeMap(shared->cube.Get());
    if (!SetPaintSurroundings(shared->cube.Get()))
        return nullptr;
    shared->cheap = PaintedScene(*shared->device, true);
    shared->mapped = PaintedScene(*shared->device, false);
    shared->camera = RefPtr<Camera>::Adopt(new Camera(Vector3(0.0f, 0.0f, 3.0f), Vector3(0.0f, 0.0f, -1.0f),
                                                      Vector3(0.0f, 1.0f, 0.0f),
                                                      Matrix4::Perspective(1.2f, 4.0f / 3.0f, 0.1f, 100.0f)));
    return shared->cheap && shared->mapped ? shared : nullptr;
}

void DrawFrames(Shared& shared, SceneEnv& scene)
{
    const std::int32_t viewport[4] = {0, kHeight, kWidth, 0};
    for (int frame = 0; frame < kFrames; ++frame) {
        gl.DepthMask(GL_TRUE);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.Submit(*shared.camera);
        scene.Draw(*shared.camera, viewport);
    }
    gl.Finish();
}

void BM_CarPaint(benchmark::State& state)
{
    Shared* shared = Prepare();
    if (!shared) {
        state.SkipWithError("no GL device or paint");
        return;
    }
    RunPaired(state, [&] { DrawFrames(*shared, *shared->cheap); }, [&] { DrawFrames(*shared, *shared->mapped); });
    const double pixels = double(kWidth) * kHeight * kFrames;
    state.counters["ours_ns_pixel"] = state.counters["ours_ms"] * 1e6 / pixels;
    state.counters["reference_ns_pixel"] = state.counters["reference_ms"] * 1e6 / pixels;
}
BENCHMARK(BM_CarPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
