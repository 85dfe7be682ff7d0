// The culling tester's frame at 320 x 240 on SDL's offscreen driver (Mesa): 40 boxes on a ring
// round a tested camera, queued with its culling and drawn through a viewing camera from above,
// with the tested frustum's lines (llvmpipe keeps to 2 threads unless LP_NUM_THREADS says
// otherwise). Milliseconds per frame, glFinish included. Counters: entities (every entity
// submitted) and drawn (the opaque queue's entries after the tested camera's culling).
// With BENCH_PICTURES set the frame is also written as "culling_tester.png".

#include "bench/AllocationCount.h"
#include "bench/BenchDevice.h"
#include "core/DataNode.h"
#include "core/ResourceManager.h"
#include "device/Screenshot.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/Node.h"
#include "render/RenderDevice.h"
#include "render/RenderQueue.h"
#include "render/StandardMaterial.h"
#include "render/TextureCache.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/UiTestSupport.h"
#include "tools/dataeditor/CullingTesterWidget.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"
#include "world/ScenePhysics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The 4:3 shape matches both the tested camera's aspect and the viewer's 64 x 48 world units,
// which gives 5 pixels per unit each way.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kBoxes = 40;

// Kept for the whole process, so repeated calls of the benchmark function reuse the one device.
RenderDevice* device = nullptr;

bool OpenDevice()
{
    if (device)
        return true;
    // Must come before the device is opened, since llvmpipe reads the variable when it starts. The
    // last argument 0 leaves a value that is already set alone.
    setenv("LP_NUM_THREADS", "2", 0);
    device = OpenBenchDevice<RenderDevice>(kWidth, kHeight);
    if (!device)
        return false;
    gRenderDevice = device;
    device->CreateProgramCache();
    const std::string resources = std::string(GameSourceDir()) + "/Asset";
    // The resource manager has to exist before the engine's programs are loaded from it.
    CreateResourceManager(resources.c_str());
    device->LoadEnginePrograms();
    CreateBuiltInTextures(*device);
    return CreatePhysicsSdk();
}

void CullingTesterFrame(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no GL device");
        return;
    }
    ui_test::UiHooks hooks;
    hooks.SetScreen(kWidth, kHeight);
    SceneEnv* env = SceneEnv::Create(0.0f);
    DataNode root("__none__");
    root.ParseText("material ( diffuse color ( r 0.7, g 0.7, b 0.75 ) )");
    auto* material = new StandardMaterial;
    material->Load(root.FirstChild());
    // One mesh and one material serve all the boxes; the references held here are released at the
    // end.
    auto* box = new Mesh;
    MakeCubeMesh(*box);
    std::vector<Node*> nodes;
    for (int i = 0; i < kBoxes; ++i) {
        // The boxes stand 360 / 40 = 9 degrees apart. Box 0 is at (20, 0, 1), straight ahead of
        // the tested camera; box 10 is at (0, 20, 1), to its side; box 20 is behind it. So the
        // culling has both boxes to keep and boxes to drop.
        const float angle = static_cast<float>(i) * 6.2831853f / kBoxes;
        auto* node = new Node;
        node->AddMesh(box, material);
        Entity* entity = env->CreateEntity(0);
        entity->SetNode(node);
        entity->SetPosition(Vector3(20.0f * std::cos(angle), 20.0f * std::sin(angle), 1.0f));
        nodes.push_back(node);
    }
    auto* light = new Light;
    LightDesc desc;
    desc.direction = Vector3(0.3f, 0.4f, -1.0f).Normalized();
    light->SetDesc(desc);
    env->SetLight(light);
    auto* tested = new Camera(Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 0, 1),
                              Matrix4::Perspective(0.8f, 4.0f / 3.0f, 1.0f, 40.0f));
    // Looks straight down with +y up, so the picture is a plan of the ring with +x to the right.
    // The identity projection is only a start value; SetOrthoCamera is given the real extent,
    // which leaves room round the ring's radius of 20.
    auto* viewer = new Camera(Vector3(0, 0, 100), Vector3(0, 0, -1), Vector3(0, 1, 0), Matrix4::Identity());
    {
        // The inner block ends the widget's life before the environment and the cameras it was
        // given are let go.
        CullingTesterWidget widget;
        widget.Create(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
        widget.SetEnvironment(env);
        widget.SetOrthoCamera(viewer, -32.0f, 32.0f, -24.0f, 24.0f, false);
        widget.AddView(tested, env);
        for (auto _ : state) {
            gl.Viewport(0, 0, kWidth, kHeight);
            gl.ClearColor(0.1f, 0.1f, 0.15f, 1.0f);
            gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            widget.DrawContent();
            // Waits until the drawing is done; otherwise the loop could time little more than the
            // issuing of commands.
            gl.Finish();
        }
        state.counters["entities"] = static_cast<double>(env->GetEntities().size());
        // Reads the queue as the last frame left it, so it must come before the environment is
        // destroyed.
        state.counters["drawn"] = static_cast<double>(env->GetRenderQueue().GetCount(RenderQueue::kOpaque));
        // Only the variable's presence counts, not its value. The last frame is read back outside
        // the timed loop.
        if (std::getenv("BENCH_PICTURES")) {
            std::vector<std::uint8_t> rgba;
            if (ReadFramebufferRgba(0, 0, kWidth, kHeight, rgba))
                WriteRgbaPngFile("culling_tester.png", kWidth, kHeight, rgba.data());
        }
        widget.RemoveView(tested);
    }
    // The environment goes first, then the references this function kept from creating the
    // objects.
    SceneEnv::Destroy(env);
    for (Node* node : nodes)
        node->Release();
    box->Release();
    material->Release();
    light->Release();
    tested->Release();
    viewer->Release();
}
BENCHMARK(CullingTesterFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
