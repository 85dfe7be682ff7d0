// What each feature of the world pass costs: a race-like scene drawn at 1024 x 768 by the
// scene environment (SDL's offscreen driver on Mesa unless SDL_VIDEODRIVER says otherwise;
// llvmpipe keeps to 2 threads unless LP_NUM_THREADS says otherwise, as on a 2-core machine).
//
// The scene: a 48 x 36 ground grid (3,456 triangles), 40 roadside boxes and 8 car-sized boxes
// (a shadow volume each), a light from above at a slant, a chase camera behind the cars.
//
// BM_WorldFrame/<feature>: milliseconds per frame (submit, world pass, filters, glFinish):
//   0 nothing, 1 shadow volumes, 2 projected shadows, 3 glow, 4 motion blur,
//   5/6/7 environment map (256 x 256 faces) at update levels 0/1/2, 8 all of shadow volumes, glow,
//   motion blur and the environment map at level 0 together.
// "allocations_per_frame" counts the heap allocations through new of a frame on the drawing
// thread (bench/AllocationCount.h). The CPU column is the drawing thread's alone; llvmpipe shades
// on threads of its own, so "process_cpu_ms" gives the CPU time of all the process's threads per
// frame.
//
// BM_FilterStep/<step>: milliseconds of one step of the screen filters alone, over the scene's
// picture (each step ends with glFinish), to see where their time goes:
//   0 the window scaled into a half-size target (the filters' first step), 1 the window copied
//   into the full-size copy texture (the way without a framebuffer blit), 2 the glow's bright
//   part blurred along x (half size, 13 nearest taps), 3 its blur along y (the same), 4 the glow's
//   composite (full size, one linear tap, additive blending), 5 a full-size textured quad without
//   blending and 6 a half-size one (llvmpipe's floor per pixel for a one-tap pass).
// With BENCH_PICTURES set, each feature's frame is also written as "worldpass_<feature>.png" in
// the working directory, to see that the scene draws what it should.

#include "device/Screenshot.h"
#include "render/RenderDevice.h"
#include "tests/support/TestPaths.h"
#include "world/EnvironmentMap.h"
#include "world/SceneEnv.h"
#include "world/WorldPass.h"

#include "core/DataNode.h"
#include "core/ResourceManager.h"
#include "device/RenderTarget.h"
#include "platform/Gl.h"
#include "platform/Window.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/Node.h"
#include "render/ShadowVolume.h"
#include "render/ShadowVolumeBuilder.h"
#include "render/StandardMaterial.h"
#include "render/TextureCache.h"

#include "bench/AllocationCount.h"
#include "bench/BenchDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr std::int32_t kViewport[4] = {0, kHeight, kWidth, 0};
constexpr int kGridX = 48;
constexpr int kGridY = 36;
constexpr float kCell = 4.0f;  // metres
constexpr int kProps = 40;
constexpr int kCars = 8;
const Vector3 kCarHalfExtents(0.9f, 2.2f, 0.7f);

enum Feature {
    kNothing,
    kShadowVolumes,
    kProjectedShadows,
    kGlow,
    kMotionBlur,
    kEnvMapLevel0,
    kEnvMapLevel1,
    kEnvMapLevel2,
    kEverything,
};

RenderDevice* device = nullptr;

bool OpenDevice()
{
    if (device)
        return true;
    setenv("LP_NUM_THREADS", "2", 0);
    device = OpenBenchDevice<RenderDevice>(kWidth, kHeight);
    if (!device)
        return false;
    gRenderDevice = device;
    device->CreateProgramCache();
    const std::string resources = std::string(GameSourceDir()) + "/Asset";
    CreateResourceManager(resources.c_str());
    device->LoadEnginePrograms();
    CreateBuiltInTextures(*device);
    return CreatePhysicsSdk();
}

Material* NewMaterial(const char* text)
{
    DataNode root("__none__");
    root.ParseText((std::string("material ( ") + text + " )").c_str());
    auto* material = new StandardMaterial;
    material->Load(root.FirstChild());
    return material;
}

Mesh* NewGroundMesh()
{
    MeshBuilder builder;
    builder.SetNormal(Vector3(0, 0, 1));
    builder.SetTexCoord(0, 0);
    for (int y = 0; y <= kGridY; ++y) {
        for (int x = 0; x <= kGridX; ++x) {
            builder.SetTexCoord(float(x), float(y));
            builder.AddVertex((float(x) - kGridX / 2.0f) * kCell, (float(y) - 4.0f) * kCell, 0.0f);
        }
    }
    for (int y = 0; y < kGridY; ++y) {
        for (int x = 0; x < kGridX; ++x) {
            const auto i = std::uint16_t(y * (kGridX + 1) + x);
            const auto up = std::uint16_t(i + kGridX + 1);
            for (std::uint16_t index : {i, std::uint16_t(i + 1), std::uint16_t(up + 1), i, std::uint16_t(up + 1), up})
                builder.AddIndex(index);
        }
    }
    auto* mesh = new Mesh;
    builder.Build(*mesh, kPrimitiveTriangles);
    return mesh;
}

// The scene and its environment; every feature switched by Configure.
struct RaceScene {
    SceneEnv* env = nullptr;
    Camera* camera = nullptr;
    Light* light = nullptr;
    Mesh* ground = nullptr;
    Mesh* box = nullptr;
    std::vector<Material*> materials;
    std::vector<Node*> nodes;
    std::vector<Entity*> cars;
    EnvironmentMap envMap;
    bool glow = false;
    bool motionBlur = false;
    bool environmentMap = false;
    bool ready = false;  // the filter buffers and the cube target exist

    RaceScene()
    {
        env = SceneEnv::Create(0.0f);
        materials.push_back(NewMaterial("diffuse color ( r 0.45, g 0.55, b 0.35 )"));
        materials.push_back(NewMaterial("diffuse color ( r 0.7, g 0.7, b 0.75 ), specular color ( r 1, g 1, b 1 )"));
        materials.push_back(NewMaterial("reflect 0.3, diffuse color ( r 0.8, g 0.1, b 0.1 )"));
        ground = NewGroundMesh();
        box = new Mesh;
        MakeCubeMesh(*box);

        AddEntity(ground, materials[0], Matrix4::Identity(), Vector3(0, 0, 0));
        for (int i = 0; i < kProps; ++i) {
            const float side = (i % 2 == 0) ? -1.0f : 1.0f;
            const Vector3 at(side * (14.0f + float(i % 5) * 3.0f), float(i / 2) * 6.0f, 3.0f);
            AddEntity(box, materials[1], Matrix4::Scaling(Vector3(1.5f, 1.5f, 3.0f)), at);
        }
        ShadowVolumeBlocks blocks;
        // The unit cube's volume: the node's local transform scales it with the mesh.
        BuildBoxShadowVolumeBlocks(Vector3(0, 0, 0), Vector3(1, 1, 1), blocks);
        for (int i = 0; i < kCars; ++i) {
            const Vector3 at(float(i % 4) * 3.5f - 5.25f, 10.0f + float(i / 4) * 7.0f, kCarHalfExtents.z + 0.1f);
            Node* node = AddEntity(box, materials[2], Matrix4::Scaling(kCarHalfExtents), at);
            auto* volume = new ShadowVolume;
            volume->Init(blocks.View());
            node->SetShadowVolume(volume);
            volume->Release();
            node->SetMarkedRecursive(true);
            cars.push_back(env->GetEntities().back());
        }

        LightDesc desc;
        desc.direction = Vector3(0.3f, 0.4f, -1.0f).Normalized();
        light = new Light;
        light->SetDesc(desc);
        env->SetLight(light);
        camera = new Camera(Vector3(0, -6, 5), Vector3(0, 1, -0.25f).Normalized(), Vector3(0, 0, 1),
                            Matrix4::Perspective(0.9f, float(kWidth) / float(kHeight), 0.5f, 1000.0f));
        env->ResizeScreenFilters(kViewport);
        ready = env->GetFilterTarget(0) && envMap.Create(256, 256, 500.0f);
        envMap.SetEnvironment(env);
        envMap.SetPosition(cars[0]->GetPosition());
    }

    ~RaceScene()
    {
        envMap.Release();
        SceneEnv::Destroy(env);
        for (Node* node : nodes)
            node->Release();
        for (Material* material : materials)
            material->Release();
        ground->Release();
        box->Release();
        camera->Release();
        light->Release();
    }

    // A static entity (not in the physics world) drawing mesh with material.
    Node* AddEntity(Mesh* mesh, Material* material, const Matrix4& local, const Vector3& at)
    {
        auto* node = new Node;
        node->AddMesh(mesh, material);
        node->SetLocalTransform(local);
        Entity* entity = env->CreateEntity(0);
        entity->SetNode(node);
        entity->SetPosition(at);
        nodes.push_back(node);
        return node;
    }

    void Configure(Feature feature)
    {
        const bool volumes = feature == kShadowVolumes || feature == kEverything;
        const bool projected = feature == kProjectedShadows;
        env->SetShadowsEnabled(volumes || projected);
        for (Entity* car : cars)
            car->SetShadowMode(volumes ? 1 : projected ? 2 : 0);
        glow = feature == kGlow || feature == kEverything;
        motionBlur = feature == kMotionBlur || feature == kEverything;
        environmentMap = feature >= kEnvMapLevel0;
        envMap.SetUpdateLevel(feature == kEnvMapLevel1 ? 1 : feature == kEnvMapLevel2 ? 2 : 0);
    }

    void Frame()
    {
        if (environmentMap)
            envMap.Update();
        gl.Viewport(0, 0, kWidth, kHeight);
        gl.ClearColor(0.55f, 0.7f, 0.9f, 1.0f);
        gl.DepthMask(GL_TRUE);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        env->Submit(*camera);
        env->Draw(*camera, kViewport);
        if (glow)
            env->ApplyScreenGlow(camera, kViewport);
        if (motionBlur)
            env->ApplyMotionBlur(*camera, kViewport, Vector3(0.0f, 0.0f, -30.0f), 0.5f, 0);
        gl.Finish();
    }
};

void SavePicture(const std::string& file)
{
    std::vector<std::uint8_t> rgba;
    if (!ReadFramebufferRgba(0, 0, kWidth, kHeight, rgba))
        return;
    WriteRgbaPngFile(file.c_str(), kWidth, kHeight, rgba.data());
}

void BM_WorldFrame(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no GL device");
        return;
    }
    RaceScene scene;
    if (!scene.ready) {
        state.SkipWithError("no filter buffers or cube target");
        return;
    }
    scene.Configure(static_cast<Feature>(state.range(0)));
    scene.Frame();  // the first frame compiles and uploads what it needs
    if (std::getenv("BENCH_PICTURES"))
        SavePicture("worldpass_" + std::to_string(state.range(0)) + ".png");
    const std::uint64_t before = AllocationCount();
    const std::clock_t cpuBefore = std::clock();  // all of the process's threads
    for (auto _ : state)
        scene.Frame();
    const double frames = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    // Heap allocations through new on this thread per frame.
    state.counters["allocations_per_frame"] = double(AllocationCount() - before) / frames;
    state.counters["process_cpu_ms"] = 1000.0 * double(std::clock() - cpuBefore) / CLOCKS_PER_SEC / frames;
    if (gl.GetError() != GL_NO_ERROR)
        state.SkipWithError("GL error");
}
BENCHMARK(BM_WorldFrame)->DenseRange(kNothing, kEverything)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

enum FilterStep {
    kStepScaleWindow,
    kStepCopyWindow,
    kStepReduce,
    kStepBlur,
    kStepComposite,
    kStepFullQuad,
    kStepHalfQuad,
    kStepCount,
};

// One step of the filters as ApplyScreenGlow runs it, with its programs and blending.
void RunFilterStep(RaceScene& scene, FilterStep step)
{
    RenderTarget* a = scene.env->GetFilterTarget(0);
    RenderTarget* b = scene.env->GetFilterTarget(1);
    const std::int32_t half[4] = {0, RenderTarget::GetHeight(a), RenderTarget::GetWidth(a), 0};
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_FALSE);
    gl.Disable(GL_BLEND);
    switch (step) {
    case kStepScaleWindow:
        RenderTarget::CopyFromWindow(a, 0, 0, kWidth, kHeight);
        break;
    case kStepCopyWindow:
        scene.env->CopyScreen(kViewport);
        break;
    case kStepReduce:
    case kStepBlur:
        // Whole texels, sampled nearest as the filter does.
        RenderTarget::Bind(b);
        device->BindTexture(GL_TEXTURE0, GL_TEXTURE_2D, RenderTarget::GetTextureName(a));
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (step == kStepReduce) {
            gl.ProgramEnvParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 0, 0.2f, 0.3f, 0.0f, 0.0f);
            gl.ProgramEnvParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 1, 1.0f / float(half[2]), 0.0f, 0.0f, 0.0f);
        } else {
            gl.ProgramEnvParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 0, 0.0f, 1.0f / float(half[1]), 0.0f, 0.0f);
        }
        device->UseProgram(device->GetScreenGlowProgram(step == kStepReduce ? 0 : 1));
        DrawScreenQuad(half, 1.0f, 1.0f);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        break;
    case kStepComposite:
    case kStepFullQuad:
    case kStepHalfQuad:
        if (step == kStepHalfQuad) {
            RenderTarget::Bind(b);
        } else {
            RenderTarget::Bind(nullptr);
        }
        if (step == kStepComposite) {
            gl.Enable(GL_BLEND);
            gl.BlendFunc(GL_SRC_ALPHA, GL_ONE);
        }
        device->SetupUiDrawing(1);
        device->BindTexture(GL_TEXTURE0, GL_TEXTURE_2D, RenderTarget::GetTextureName(a));
        DrawScreenQuad(step == kStepHalfQuad ? half : kViewport, 1.0f, 1.0f);
        break;
    case kStepCount:
        break;
    }
    RenderTarget::Bind(nullptr);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.DepthMask(GL_TRUE);
    gl.Finish();
}

void BM_FilterStep(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no GL device");
        return;
    }
    RaceScene scene;
    if (!scene.ready) {
        state.SkipWithError("no filter buffers");
        return;
    }
    scene.Configure(kNothing);
    scene.Frame();
    const auto step = static_cast<FilterStep>(state.range(0));
    RunFilterStep(scene, kStepScaleWindow);  // a picture in the targets for the later steps
    RunFilterStep(scene, step);              // compiles what the step needs
    const std::clock_t cpuBefore = std::clock();
    for (auto _ : state)
        RunFilterStep(scene, step);
    const double steps = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["process_cpu_ms"] = 1000.0 * double(std::clock() - cpuBefore) / CLOCKS_PER_SEC / steps;
    if (gl.GetError() != GL_NO_ERROR)
        state.SkipWithError("GL error");
}
BENCHMARK(BM_FilterStep)->DenseRange(0, kStepCount - 1)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
